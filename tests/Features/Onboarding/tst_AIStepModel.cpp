/*
 * Drives AIStepModel through a real AIService and HTTP transport against a loopback server, so a
 * run is followed from the typed key to the request the vendor receives. A run saves the key
 * first, then asks the vendor about one model, and writes the provider to the settings only on
 * success. Runs are asynchronous: a test calls saveAndTest(), finds the model in the testing
 * phase, then waits for ready or failed before reading the outcome. The model works on the
 * fixture's service and settings, so the fixture is declared before it and outlives it.
 */
#include "Core/AI/AIError.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Security/KeychainService.h"
#include "Core/Security/SecretStore.h"
#include "Features/Onboarding/AIStepModel.h"
#include "support/FlakySecretStore.h"
#include "support/HangBound.h"
#include "support/HeldSecretStore.h"
#include "support/LoopTurns.h"
#include "support/LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Corvelle;
using Kind = AIStepModel::Phase::Kind;

namespace {

// Inside the private keyring wrapper the keys go to a real Secret Service under a service name of the
// test's own; run directly, to the in-memory store.
std::shared_ptr<SecretStore> makeSecrets()
{
    // Only the exact value 1 selects the keyring; with the variable unset or different, keys stay
    // in memory and vanish with the process.
    if (qgetenv("CORVELLE_PRIVATE_KEYRING") == "1")
        return std::make_shared<KeychainService>(QStringLiteral("com.lumeroc.Corvelle.test.onboarding"));
    return std::make_shared<InMemorySecretStore>();
}

// Gives a URL where connections are refused: listening without naming a port lets the system pick
// a free one, and closing the server leaves nobody behind it.
QUrl closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // Read while the server still listens, since serverPort() returns 0 once it is closed.
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

// Members are built from top to bottom: settings is built on defaults, and the constructor body
// needs vendor and secrets ready before it makes the service.
struct Fixture
{
    LoopbackHttpServer vendor;
    InMemoryDefaults defaults;
    AISettingsStore settings{defaults};
    std::shared_ptr<SecretStore> secrets = makeSecrets();
    std::unique_ptr<AIService> ai;

    // Without a base both providers call the fixture's own loopback server; with one they call
    // that URL instead, and vendor receives nothing.
    explicit Fixture(std::optional<QUrl> base = std::nullopt)
    {
        const QUrl url = base.value_or(vendor.baseUrl());
        // Both vendors share one URL, and the request path tells them apart: /v1/models/ followed
        // by the id of the model being checked.
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<OpenAIProvider>(std::make_shared<URLSessionTransport>(), url),
            std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(), url)};
        ai = std::make_unique<AIService>(providers, SecretWorker::make(secrets));
        // A real keyring outlives the process, so a key left by an interrupted run could still be
        // there; both accounts are emptied before the test as well as after it.
        for (AIProviderKind kind : AIProviderKinds::allCases())
            secrets->remove(AIProviderKinds::keyAccount(kind));
    }
    ~Fixture()
    {
        for (AIProviderKind kind : AIProviderKinds::allCases())
            secrets->remove(AIProviderKinds::keyAccount(kind));
    }
    // Reads the store directly, not through the service or the model, so a test sees what was
    // really saved; nullopt means the provider has no key.
    std::optional<QString> storedKey(AIProviderKind kind)
    {
        return secrets->read(AIProviderKinds::keyAccount(kind));
    }
};

// The condition of the timed waits: true for the two phases that end a run. It is false while
// testing, so a failed run stops the wait too, and each test then compares the exact phase.
bool ended(const AIStepModel& model)
{
    return model.phase().kind == Kind::ready || model.phase().kind == Kind::failed;
}

} // namespace

class TestAIStepModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") == "1") {
            try {
                // The value read is ignored; only a KeychainError counts, as the sign that no key
                // store answers. A skip in initTestCase() skips the tests of the whole class.
                KeychainService(QStringLiteral("com.lumeroc.Corvelle.probe")).read(QStringLiteral("probe"));
            } catch (const KeychainError& e) {
                QSKIP(qPrintable(QStringLiteral("no Secret Service available: ") + e.description()));
            }
        }
    }

    void button_needsTextAndNoRunning()
    {
        Fixture f;
        AIStepModel model(*f.ai, &f.settings);
        QVERIFY(!model.canSaveAndTest());
        // Text made only of spaces, a newline and a tab counts as no key, in line with the
        // trimming done before a key is saved.
        model.setKey(QStringLiteral(" \n\t "));
        QVERIFY(!model.canSaveAndTest());
        model.setKey(QStringLiteral("sk"));
        QVERIFY(model.canSaveAndTest());
        // Typed text allows a test but not yet the next step with a key; that takes a run that
        // ended in ready.
        QVERIFY(!model.continuesWithKey());
    }

    void provider_startsAsTheSettingsDefault()
    {
        Fixture f;
        // Set before the model is built, because this test is about the value the model starts
        // with, not about a later change of the settings.
        f.settings.setDefaultProvider(AIProviderKind::openAI);
        AIStepModel model(*f.ai, &f.settings);
        QCOMPARE(model.provider(), AIProviderKind::openAI);
    }

    // Each row holds the provider, the path its check must request and the sentence shown
    // afterwards. Only the classification model is requested: for Anthropic that is
    // claude-haiku-5-5, while claude-sonnet-5-5 appears in the sentence alone, since the test body
    // accepts a single request.
    void success_savesTheTrimmedKeyChecksTheModelAndAppliesTheProvider_data()
    {
        QTest::addColumn<AIProviderKind>("provider");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("message");
        QTest::addRow("anthropic") << AIProviderKind::anthropic << QByteArray("/v1/models/claude-haiku-5-5")
                                   << QStringLiteral(
                                          "Clé valide. Classement : claude-haiku-5-5 · rédaction : "
                                          "claude-sonnet-5-5.");
        QTest::addRow("openai") << AIProviderKind::openAI << QByteArray("/v1/models/gpt-5.6-luna")
                                << QStringLiteral(
                                       "Clé valide. Classement : gpt-5.6-luna · rédaction : gpt-5.5.");
    }
    void success_savesTheTrimmedKeyChecksTheModelAndAppliesTheProvider()
    {
        QFETCH(AIProviderKind, provider);
        QFETCH(QByteArray, path);
        QFETCH(QString, message);
        Fixture f;
        f.vendor.setRoute(path, {200, {}, QByteArrayLiteral("{\"id\":\"m\"}")});
        // The settings start on the other provider, so the comparison at the end can pass only if
        // the run itself wrote the chosen one.
        f.settings.setDefaultProvider(provider == AIProviderKind::anthropic ? AIProviderKind::openAI
                                                                            : AIProviderKind::anthropic);
        AIStepModel model(*f.ai, &f.settings);
        model.setProvider(provider);
        // Two leading spaces and a trailing newline surround the key; the store must end up with
        // sk-key-1 alone.
        model.setKey(QStringLiteral("  sk-key-1\n"));
        model.saveAndTest();
        // Read before the event loop turns again, so the testing phase must be set inside
        // saveAndTest() itself. That phase also blocks a second run on top of the first.
        QCOMPARE(model.phase().kind, Kind::testing);
        QVERIFY(!model.canSaveAndTest());
        QTRY_VERIFY_WITH_TIMEOUT(ended(model), Testing::hangBoundMs);

        QCOMPARE(model.phase().kind, Kind::ready);
        QCOMPARE(model.phase().message, message);
        // The field is emptied after a success, so continuesWithKey() has to follow from the
        // finished run and not from the text in the field.
        QCOMPARE(model.key(), QString());
        QVERIFY(model.continuesWithKey());
        QCOMPARE(f.storedKey(provider), QStringLiteral("sk-key-1"));
        QCOMPARE(f.settings.defaultProvider(), provider);
        QCOMPARE(f.vendor.received.size(), 1);
        QCOMPARE(f.vendor.received[0].target, path);
    }

    // status is the vendor's answer, while offline replaces the vendor with a closed port, so the
    // network row's 0 is never sent. description is only the beginning of the expected text,
    // because a network failure goes on with the system's own words.
    void failure_keepsTheKeySavedAndTheSettings_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("description");
        QTest::addRow("refused key")
            << 401 << false
            << QStringLiteral(
                   "Clé API refusée par le fournisseur. Vérifiez qu'elle est complète et toujours active.");
        QTest::addRow("model unavailable")
            << 404 << false
            << QStringLiteral(
                   "Le modèle « claude-haiku-5-5 » est introuvable ou inaccessible avec cette clé.");
        QTest::addRow("network") << 0 << true << QStringLiteral("Réseau indisponible : ");
    }
    void failure_keepsTheKeySavedAndTheSettings()
    {
        QFETCH(int, status);
        QFETCH(bool, offline);
        QFETCH(QString, description);
        // closedPort() is wrapped in an optional because the conditional operator finds no common
        // type for a plain QUrl and nullopt.
        Fixture f(offline ? std::optional<QUrl>(closedPort()) : std::nullopt);
        f.vendor.setRoute("/v1/models/claude-haiku-5-5", {status, {}, QByteArrayLiteral("{}")});
        // Differs from the provider under test, so a failed run that wrote its provider to the
        // settings would show at the end.
        f.settings.setDefaultProvider(AIProviderKind::openAI);
        AIStepModel model(*f.ai, &f.settings);
        model.setProvider(AIProviderKind::anthropic);
        model.setKey(QStringLiteral("sk-bad"));
        model.saveAndTest();
        QTRY_VERIFY_WITH_TIMEOUT(ended(model), Testing::hangBoundMs);

        QCOMPARE(model.phase().kind, Kind::failed);
        const QString text = model.phase().message;
        QVERIFY2(text.startsWith(QStringLiteral("Clé refusée ou modèle inaccessible : ") + description),
                 qPrintable(text));
        // The description ends its sentence with one full stop, a network failure's system text too.
        QVERIFY2(text.endsWith(QStringLiteral(". Vérifiez la clé et le crédit du compte.")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("..")), qPrintable(text));
        // The key is saved before the vendor is asked, so a refused key remains both in the field
        // and in the store, and the user can correct it or try again at once. Only the settings
        // wait for a success.
        QCOMPARE(model.key(), QStringLiteral("sk-bad"));
        QVERIFY(model.canSaveAndTest());
        QVERIFY(!model.continuesWithKey());
        QCOMPARE(f.storedKey(AIProviderKind::anthropic), QStringLiteral("sk-bad"));
        QCOMPARE(f.settings.defaultProvider(), AIProviderKind::openAI);
    }

    // The failure sentence puts the description in as a sentence of its own: ended with a full stop
    // where it has none (a network failure ends on the system's text), never with a second one.
    void failedMessage_endsTheDescriptionOnce_data()
    {
        // The descriptions come from the error types themselves, so the rows follow their real
        // wording. shown is the same text with exactly one closing full stop: "Connection refused"
        // gains one, while the 32 Mo sentence already has its own and gains none.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::addRow("network failure")
            << AIError::network(QStringLiteral("Connection refused")).description()
            << QStringLiteral("Réseau indisponible : Connection refused.");
        QTest::addRow("network failure ending with its own full stop")
            << AIError::network(QStringLiteral("La réponse du fournisseur dépasse 32 Mo : le transfert a "
                                               "été interrompu."))
                   .description()
            << QStringLiteral("Réseau indisponible : La réponse du fournisseur dépasse 32 Mo : le transfert "
                              "a été interrompu.");
        QTest::addRow("server error") << AIError::server(503).description()
                                      << QStringLiteral("Le fournisseur est momentanément indisponible "
                                                        "(erreur 503).");
        QTest::addRow("key store's unknown status")
            << KeychainError(-67000).description() << QStringLiteral("Erreur du trousseau : code -67000.");
    }
    void failedMessage_endsTheDescriptionOnce()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(AIStepModel::failedMessage(description),
                 QStringLiteral("Clé refusée ou modèle inaccessible : ") + shown +
                     QStringLiteral(" Vérifiez la clé et le crédit du compte."));
    }

    // A save that fails ends the run before the vendor step. The test builds its own service over
    // the failing store and takes only the server and the settings from the fixture; the server is
    // there to prove that no request arrives.
    void keychainFailure_savesNothing()
    {
        Fixture f;
        auto flaky = std::make_shared<Testing::FlakySecretStore>();
        flaky->failSaves = true;
        AIService ai(QList<std::shared_ptr<const AIProvider>>{std::make_shared<AnthropicProvider>(
                         std::make_shared<URLSessionTransport>(), f.vendor.baseUrl())},
                     SecretWorker::make(flaky));
        AIStepModel model(ai, &f.settings);
        model.setProvider(AIProviderKind::anthropic);
        model.setKey(QStringLiteral("sk"));
        model.saveAndTest();
        QTRY_VERIFY_WITH_TIMEOUT(ended(model), Testing::hangBoundMs);
        // The step's one failure sentence, naming the key store's cause; no vendor was asked.
        QCOMPARE(model.phase().message,
                 QStringLiteral("Clé refusée ou modèle inaccessible : keyring unavailable. "
                                "Vérifiez la clé et le crédit du compte."));
        QVERIFY(f.vendor.received.isEmpty());
    }

    // A keyring that blocks (prompting, locked, cancelled): the window's loop keeps turning while the
    // step shows "testing", then the key store's French text, before any vendor call.
    void keyStoreFailure_whileTheLoopRuns_data()
    {
        // status is the code the key store fails with, and message the beginning of the text it
        // must lead to; the last row stops before its sentence ends, so the test body compares
        // with startsWith().
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("Clé refusée ou modèle inaccessible : Erreur du trousseau : ");
        QTest::addRow("locked") << int(KeychainError::interactionNotAllowed)
                                << failed + QStringLiteral("il est verrouillé.");
        QTest::addRow("prompt cancelled")
            << int(KeychainError::userCanceled) << failed + QStringLiteral("la demande a été annulée.");
        QTest::addRow("no key store")
            << int(KeychainError::notAvailable) << failed + QStringLiteral("aucun service de mots de passe");
    }
    void keyStoreFailure_whileTheLoopRuns()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        auto held = std::make_shared<Testing::HeldSecretStore>();
        // Chosen before the run starts, since the store gives its answer only once letThrough() is
        // called.
        held->failure = status;
        AIService ai(QList<std::shared_ptr<const AIProvider>>{std::make_shared<AnthropicProvider>(
                         std::make_shared<URLSessionTransport>(), f.vendor.baseUrl())},
                     SecretWorker::make(held));
        AIStepModel model(ai, &f.settings);
        model.setProvider(AIProviderKind::anthropic);
        model.setKey(QStringLiteral("sk-held-key"));
        // The store is released from the third turn of this thread's loop. If the save blocked
        // this thread, that turn could not come and the run would not end, so reaching the outcome
        // shows that the wait happens elsewhere.
        Testing::LoopTurns turns(std::chrono::milliseconds(5));
        turns.at(3, [&] { held->letThrough(); });
        model.saveAndTest();
        QCOMPARE(model.phase().kind, Kind::testing);
        QTRY_VERIFY_WITH_TIMEOUT(ended(model), Testing::hangBoundMs);
        // At least three, not exactly three: the loop may turn again between the release and the
        // end of the run.
        QVERIFY(turns.count() >= 3);
        QCOMPARE(model.phase().kind, Kind::failed);
        QVERIFY2(model.phase().message.startsWith(message), qPrintable(model.phase().message));
        QVERIFY(model.phase().message.endsWith(QStringLiteral(" Vérifiez la clé et le crédit du compte.")));
        QVERIFY(!model.phase().message.contains(QStringLiteral("Secret Service")));
        QVERIFY(f.vendor.received.isEmpty());
        QCOMPARE(model.key(), QStringLiteral("sk-held-key"));
    }

    // A run keeps the provider it started with and does not need the model to finish: the key and
    // the default both land on OpenAI, although the picker moved to Anthropic and the model was
    // destroyed in between.
    void run_staysOnItsProviderAndEndsAfterTheModelIsGone()
    {
        Fixture f;
        LoopbackHttpServer::Route slow{200, {}, QByteArrayLiteral("{}")};
        // The late answer keeps the run under way while the picker changes and the model is
        // destroyed.
        slow.delayMs = 200;
        f.vendor.setRoute("/v1/models/gpt-5.6-luna", slow);
        auto model = std::make_unique<AIStepModel>(*f.ai, &f.settings);
        model->setProvider(AIProviderKind::openAI);
        model->setKey(QStringLiteral("sk-openai"));
        model->saveAndTest();
        // The picker changes while the run waits for the vendor, then the step goes away.
        model->setProvider(AIProviderKind::anthropic);
        QCOMPARE(model->phase().kind, Kind::testing);
        model.reset();
        // With the model gone there is no phase to wait for, so the settings serve as the sign of
        // the end. They are written after the key is saved, which lets the stored keys be compared
        // straight away.
        QTRY_COMPARE_WITH_TIMEOUT(f.settings.defaultProvider(), AIProviderKind::openAI, Testing::hangBoundMs);
        QCOMPARE(f.storedKey(AIProviderKind::openAI), QStringLiteral("sk-openai"));
        QCOMPARE(f.storedKey(AIProviderKind::anthropic), std::nullopt);
    }

    void texts_followTheProviderAndTheLimit()
    {
        QCOMPARE(AIStepModel::consoleInstruction(AIProviderKind::openAI),
                 QStringLiteral("Ouvrez la console OpenAI et connectez-vous, ou créez un compte."));
        QCOMPARE(AIStepModel::keyFieldTitle(AIProviderKind::anthropic), QStringLiteral("Clé API Anthropic"));
        // Only the two ends of the note are compared: the beginning carries the vendor's name, the
        // end the daily limit passed in, 120 here.
        const QString note = AIStepModel::costNote(AIProviderKind::anthropic, 120);
        QVERIFY(note.startsWith(
            QStringLiteral("L'IA est facturée par Anthropic, à part de l'abonnement Brivane")));
        QVERIFY(note.endsWith(
            QStringLiteral("limite aussi l'analyse à 120 messages par jour (Paramètres › Général).")));
    }
};

// The test class is declared in a .cpp with Q_OBJECT, so moc's output has to be included after it
// for the program to link.
QTEST_MAIN(TestAIStepModel)
#include "tst_AIStepModel.moc"
