/*
 * Checks the key and address handling that sits between the user's settings and the vendor
 * clients. The service tests pair stub providers with an in-memory or failing secret store, save a
 * key through the service, then look at the store directly or resolve the key again, so both sides
 * of each step are seen. The address tests go further down: they build a real OpenAI client over a
 * fake transport and read from the recorded requests whether, and where, a call was sent. Each
 * test builds its own store, defaults and transport, so no state passes from one test or data row
 * to the next.
 */
#include "Core/AI/AIError.h"
#include "Core/AI/AIService.h"
#include "Core/AI/AITypes.h"
#include "Core/AI/VendorClients.h"
#include "Core/AI/VendorConstants.h"
#include "Core/Persistence/Defaults.h"
#include "support/AwaitTask.h"
#include "support/FakeTransport.h"
#include "support/FlakySecretStore.h"

#include <QTest>
#include <stdexcept>

using namespace Corvelle;

namespace {

// Answers at once with empty results and never touches the key or the network. The tests rely on
// its kind, and on its identity as a pointer, to see which provider the service picked.
class StubProvider final : public AIProvider
{
public:
    explicit StubProvider(AIProviderKind kind) : m_kind(kind) {}
    AIProviderKind kind() const override { return m_kind; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString, std::stop_token) const override { co_return {}; }
    QCoro::Task<void> verifyAccess(QString, std::optional<QString>, std::stop_token) const override
    {
        co_return;
    }
    QCoro::Task<AIResponse> complete(AIRequest, QString, std::stop_token) const override { co_return {}; }

private:
    AIProviderKind m_kind;
};

// Catches AIError alone, so a store failure or other exception leaves the helper and fails the
// test. An empty result means that the call ended without throwing.
template <typename Fn> std::optional<AIError> aiErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const AIError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestAIService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void providerKind_identifiersAndNames()
    {
        QCOMPARE(AIProviderKinds::allCases(),
                 (QList<AIProviderKind>{AIProviderKind::openAI, AIProviderKind::anthropic}));
        QCOMPARE(AIProviderKinds::rawValue(AIProviderKind::openAI), QStringLiteral("openai"));
        QCOMPARE(AIProviderKinds::fromRawValue(QStringLiteral("anthropic")), AIProviderKind::anthropic);
        // The lookup is by exact text: the display name "OpenAI" is not the identifier "openai",
        // so it yields no kind.
        QVERIFY(!AIProviderKinds::fromRawValue(QStringLiteral("OpenAI")));
        QCOMPARE(AIProviderKinds::displayName(AIProviderKind::openAI), QStringLiteral("OpenAI"));
        // The account is "apikey." followed by the identifier. Tests below use these literal names
        // to reach the store behind the service's back, so a change to the scheme must be made in
        // them too.
        QCOMPARE(AIProviderKinds::keyAccount(AIProviderKind::anthropic), QStringLiteral("apikey.anthropic"));
    }

    // One client per vendor: a second of the same kind is a wiring mistake, said at once.
    void twoProvidersOfOneKind_isAProgrammingError()
    {
        auto store = std::make_shared<InMemorySecretStore>();
        // The two openAI stubs are not neighbours in the list, so the check has to compare beyond
        // adjacent entries.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 AIService({std::make_shared<StubProvider>(AIProviderKind::openAI),
                                            std::make_shared<StubProvider>(AIProviderKind::anthropic),
                                            std::make_shared<StubProvider>(AIProviderKind::openAI)},
                                           SecretWorker::make(store)));
        const auto openAI = std::make_shared<StubProvider>(AIProviderKind::openAI);
        const auto anthropic = std::make_shared<StubProvider>(AIProviderKind::anthropic);
        // A null entry is passed over, neither rejected nor counted as a kind. It stands in the
        // middle to show that the provider after it is still registered.
        const AIService service({openAI, nullptr, anthropic}, SecretWorker::make(store));
        // Both accounts need a key first, because resolving without one throws missingKey before a
        // provider could be compared.
        store->save(QStringLiteral("k"), QStringLiteral("apikey.openai"));
        store->save(QStringLiteral("k"), QStringLiteral("apikey.anthropic"));
        QVERIFY(Testing::await(service.resolveAsync(AIProviderKind::openAI)).first == openAI);
        QVERIFY(Testing::await(service.resolveAsync(AIProviderKind::anthropic)).first == anthropic);
    }

    void resolve_withoutProvider_isMissingKeyEvenWithAKey()
    {
        auto store = std::make_shared<InMemorySecretStore>();
        store->save(QStringLiteral("k"), QStringLiteral("apikey.anthropic"));
        // The key is stored but only the openAI provider is registered, so the error must come
        // from the absent provider.
        AIService service({std::make_shared<StubProvider>(AIProviderKind::openAI)},
                          SecretWorker::make(store));
        const auto error =
            aiErrorOf([&] { Testing::await(service.resolveAsync(AIProviderKind::anthropic)); });
        QVERIFY(error);
        QCOMPARE(*error, AIError::missingKey(AIProviderKind::anthropic));
    }

    void saveKey_trimsAndSpacesOnlyKeyIsStoredEmpty()
    {
        auto store = std::make_shared<InMemorySecretStore>();
        AIService service({std::make_shared<StubProvider>(AIProviderKind::openAI)},
                          SecretWorker::make(store));

        Testing::await(service.saveKeyAsync(QStringLiteral("  sk-abc\n"), AIProviderKind::openAI));
        QCOMPARE(store->read(QStringLiteral("apikey.openai")), QStringLiteral("sk-abc"));
        const auto [provider, key] = Testing::await(service.resolveAsync(AIProviderKind::openAI));
        QCOMPARE(provider->kind(), AIProviderKind::openAI);
        QCOMPARE(key, QStringLiteral("sk-abc"));

        // Three spaces trim down to nothing, yet the save still writes an entry. That gives a
        // third state between "no entry" and "usable key", and the checks below pin how each call
        // treats it.
        Testing::await(service.saveKeyAsync(QStringLiteral("   "), AIProviderKind::openAI));
        QCOMPARE(store->read(QStringLiteral("apikey.openai")), QString());
        // hasKeyAsync reports that an entry exists, even an empty one, whereas resolveAsync
        // refuses the empty key as missing. Code that needs a usable key must therefore go by
        // resolveAsync.
        QVERIFY(Testing::await(service.hasKeyAsync(AIProviderKind::openAI)));
        QCOMPARE(*aiErrorOf([&] { Testing::await(service.resolveAsync(AIProviderKind::openAI)); }),
                 AIError::missingKey(AIProviderKind::openAI));
    }

    void saveKey_trimsOnlyUnicodeWhiteSpaceAndLineBreaks_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        // These characters lie outside ASCII, so trimming only space, tab and line feed would
        // leave them around the key.
        QTest::addRow("no-break and ideographic spaces, line separator")
            << QStringLiteral("\u00A0\u3000sk-1\u2028\u0085") << QStringLiteral("sk-1");
        QTest::addRow("zero-width space is not white space")
            << QStringLiteral("\u200Bsk-1\u200B") << QStringLiteral("\u200Bsk-1\u200B");
        // A high surrogate without its low half must not be read as a pair with the next unit
        // (U+D800 followed by U+0C00 would otherwise decode as U+3000, a space).
        QString broken;
        // Joined blindly, the two units give 0x10000 + (0xD800 - 0xD800) * 0x400 + (0x0C00 -
        // 0xDC00) = 0x3000. The plain space after "k" is still trimmed, which shows that trimming
        // did run on this row.
        broken += QChar(0xD800);
        broken += QChar(0x0C00);
        QTest::addRow("unpaired surrogate kept")
            << broken + QStringLiteral("k ") << broken + QStringLiteral("k");
    }
    void saveKey_trimsOnlyUnicodeWhiteSpaceAndLineBreaks()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        auto store = std::make_shared<InMemorySecretStore>();
        AIService service({std::make_shared<StubProvider>(AIProviderKind::anthropic)},
                          SecretWorker::make(store));
        Testing::await(service.saveKeyAsync(pasted, AIProviderKind::anthropic));
        QCOMPARE(store->read(QStringLiteral("apikey.anthropic")), stored);
    }

    // A store that fails is not a store without a key: every key operation passes its error on.
    void storeReadError_propagatesTheStoreError()
    {
        AIService service({std::make_shared<StubProvider>(AIProviderKind::openAI)},
                          SecretWorker::make(Testing::FlakySecretStore::broken()));
        // Turning the failure into "false" here, or into missingKey in the next check, would tell
        // the user to enter a key that may already be stored.
        QVERIFY_THROWS_EXCEPTION(Testing::KeyringFailure,
                                 Testing::await(service.hasKeyAsync(AIProviderKind::openAI)));
        QVERIFY_THROWS_EXCEPTION(Testing::KeyringFailure,
                                 Testing::await(service.resolveAsync(AIProviderKind::openAI)));
        QVERIFY_THROWS_EXCEPTION(Testing::KeyringFailure, Testing::await(service.saveKeyAsync(
                                                              QStringLiteral("k"), AIProviderKind::openAI)));
    }

    void inMemoryStore_deleteAbsentIsNoErrorAndSecondSaveWins()
    {
        InMemorySecretStore store;
        store.remove(QStringLiteral("nothing"));
        // The value comes first and the account second: both saves go to account "a", and the
        // later value "two" replaces "one".
        store.save(QStringLiteral("one"), QStringLiteral("a"));
        store.save(QStringLiteral("two"), QStringLiteral("a"));
        QCOMPARE(store.read(QStringLiteral("a")), QStringLiteral("two"));
        store.remove(QStringLiteral("a"));
        QVERIFY(!store.read(QStringLiteral("a")));
    }

    // The address setting of a vendor: absent means the public root; present, it is used only when it
    // can serve as written, and otherwise every call fails naming the setting, before any connection.
    void baseAddressSetting_data()
    {
        QTest::addColumn<QVariant>("setting"); // invalid: absent
        QTest::addColumn<QString>("sentTo");   // empty: refused
        const QString publicRoot = QStringLiteral("https://api.openai.com/");
        QTest::addRow("absent: the public root") << QVariant() << publicRoot;
        QTest::addRow("loopback http, as the README writes it")
            << QVariant(QStringLiteral("http://127.0.0.1:8080/")) << QStringLiteral("http://127.0.0.1:8080/");
        QTest::addRow("any 127/8 address")
            << QVariant(QStringLiteral("http://127.3.2.1/")) << QStringLiteral("http://127.3.2.1/");
        QTest::addRow("localhost") << QVariant(QStringLiteral("http://localhost:11434/proxy/"))
                                   << QStringLiteral("http://localhost:11434/proxy/");
        QTest::addRow("IPv6 loopback")
            << QVariant(QStringLiteral("http://[::1]:8080/")) << QStringLiteral("http://[::1]:8080/");
        QTest::addRow("another machine over https")
            << QVariant(QStringLiteral("https://llm.example.org:8443/"))
            << QStringLiteral("https://llm.example.org:8443/");
        QTest::addRow("another machine over http")
            << QVariant(QStringLiteral("http://192.168.1.20:8080/")) << QString();
        QTest::addRow("a name over http") << QVariant(QStringLiteral("http://llm.example.org/")) << QString();
        // Guards against a prefix comparison: the host starts with "localhost" but is a different
        // name, so plain http is refused.
        QTest::addRow("a name that only begins with localhost")
            << QVariant(QStringLiteral("http://localhost.example.org/")) << QString();
        QTest::addRow("no scheme") << QVariant(QStringLiteral("127.0.0.1:8080")) << QString();
        // With a single slash the text parses as a scheme and a path, leaving no host to connect
        // to.
        QTest::addRow("a scheme and no host")
            << QVariant(QStringLiteral("https:/api.example.com/v1")) << QString();
        QTest::addRow("a scheme and an empty host")
            << QVariant(QStringLiteral("https:///api.example.com/v1")) << QString();
        QTest::addRow("leading space") << QVariant(QStringLiteral(" https://api.openai.com/")) << QString();
        QTest::addRow("trailing space") << QVariant(QStringLiteral("https://api.openai.com/ ")) << QString();
        QTest::addRow("misspelt scheme") << QVariant(QStringLiteral("htp://127.0.0.1:8080/")) << QString();
        // A port has 16 bits, so 65535 is the highest and 99999 cannot be used.
        QTest::addRow("port out of range")
            << QVariant(QStringLiteral("http://127.0.0.1:99999/")) << QString();
        QTest::addRow("not an address scheme") << QVariant(QStringLiteral("file:///etc/passwd")) << QString();
        // A QVariant holding a null string is itself valid, so this row does write the setting. It
        // is therefore told apart from the absent row, and it does not fall back to the public
        // root.
        QTest::addRow("empty text") << QVariant(QString()) << QString();
        QTest::addRow("a number") << QVariant(qint64(8080)) << QString();
    }

    void baseAddressSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, sentTo);
        const QString key = QStringLiteral("ai.baseURL.openai");
        InMemoryDefaults defaults;
        // An invalid variant marks the absent row: the key is then left unwritten, rather than
        // written with an empty value.
        if (setting.isValid())
            defaults.setValue(key, setting);
        auto transport = std::make_shared<FakeTransport>();
        // The answer is queued for refused rows as well, so a client that wrongly sent its request
        // would succeed and be caught by the checks below.
        transport->enqueue(200, R"({"data":[{"id":"gpt-test"}]})");
        // Building the client does not report a bad address; the error comes from the call made
        // with it. That is why only listModels stands inside the try block.
        const auto client = makeVendorClient(AIProviderKind::openAI, transport, defaults);
        QCOMPARE(client->kind(), AIProviderKind::openAI);

        std::optional<AIError> error;
        try {
            Testing::await(client->listModels(QStringLiteral("sk-test"), {}));
        } catch (const AIError& e) {
            error = e;
        }
        if (sentTo.isEmpty()) {
            QVERIFY(error);
            QCOMPARE(*error, AIError::unusableBaseURL(key));
            QVERIFY(error->description().contains(QStringLiteral("« ai.baseURL.openai »")));
            QVERIFY(!error->reachedProvider());
            QVERIFY(transport->requests.isEmpty()); // not even a connection was attempted
        } else {
            // The message is built only when there is an error, since the optional must not be
            // dereferenced when it is empty.
            QVERIFY2(!error, error ? qPrintable(error->description()) : "");
            QCOMPARE(transport->requests.size(), 1);
            QCOMPARE(transport->requests.first().url, QUrl(sentTo + QStringLiteral("v1/models")));
        }
        // The other vendor's setting is its own.
        QCOMPARE(Vendor::baseAddress(AIProviderKind::anthropic, defaults).url,
                 QUrl(QStringLiteral("https://api.anthropic.com/")));
    }

    void schemaObject_onlyForJsonObjectsOrArrays_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("present");
        QTest::addRow("object") << QStringLiteral(R"({"type":"object"})") << true;
        QTest::addRow("array") << QStringLiteral("[1]") << true;
        QTest::addRow("not json") << QStringLiteral("{type: object") << false;
        // A bare string or number is well-formed JSON but no container, so parsing without an
        // error is not enough to count as a schema.
        QTest::addRow("bare string") << QStringLiteral(R"("text")") << false;
        QTest::addRow("bare number") << QStringLiteral("42") << false;
    }
    void schemaObject_onlyForJsonObjectsOrArrays()
    {
        QFETCH(QString, schema);
        QFETCH(bool, present);
        AIRequest request;
        request.jsonSchema = schema;
        QCOMPARE(request.schemaObject().has_value(), present);
        // A request with no schema at all gives the same empty result as one whose schema is
        // unusable.
        request.jsonSchema.reset();
        QVERIFY(!request.schemaObject());
    }
};

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestAIService)
#include "tst_AIService.moc"
