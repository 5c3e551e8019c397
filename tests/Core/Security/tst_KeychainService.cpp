#include "Core/Security/KeychainSchema.h"
#include "Core/Security/KeychainService.h"
#include "Core/Security/SecretWorker.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"
#include "support/keyring/MockPrompter.h"
#include "support/keyring/SilentSecretService.h"

#include <QtTest>

using namespace Corvelle;
using namespace std::chrono_literals;

namespace {

GDBusMessage* replyTo(GDBusMessage* call, GVariant* body)
{
    GDBusMessage* reply = g_dbus_message_new_method_reply(call);
    g_dbus_message_set_body(reply, body);
    return reply;
}

// A Secret Service that lets a client connect and search (it holds nothing, and no default collection)
// but refuses to create a collection, as some password managers do.
GDBusMessage* refuseNewCollections(GDBusMessage* call)
{
    const QByteArray member = g_dbus_message_get_member(call);
    GVariant* arguments = g_dbus_message_get_body(call);
    if (member == "GetAll")
        return replyTo(call, g_variant_new("(a{sv})", nullptr));
    if (member == "OpenSession") {
        const gchar* algorithm = "";
        g_variant_get_child(arguments, 0, "&s", &algorithm);
        if (qstrcmp(algorithm, "plain") == 0)
            return replyTo(
                call, g_variant_new("(vo)", g_variant_new_string(""), "/org/freedesktop/secrets/session/s1"));
    }
    if (member == "SearchItems")
        return replyTo(call, g_variant_new("(aoao)", nullptr, nullptr));
    if (member == "ReadAlias")
        return replyTo(call, g_variant_new("(o)", "/"));
    return g_dbus_message_new_method_error_literal(call, "org.freedesktop.DBus.Error.NotSupported",
                                                   "Not supported by this password manager");
}

} // namespace

// Runs against a real Secret Service, only inside the private keyring session that
// tests/support/keyring/with-private-keyring.sh sets up; never against the user's keyring. Launched in
// its bare mode (a new account's bus, with no keyring yet), only the bare desktop's cases run.
class TestKeychainService : public QObject
{
    Q_OBJECT

private:
    bool m_available = false;
    QString m_why;
    // On a bare desktop's bus: answers the keyring daemon's prompts.
    Testing::MockPrompter m_prompter;
    QString m_noPrompter;

    // The attribute table of the item of `service` and `account`.
    static GHashTable* attributesOf(const QString& service, const QString& account)
    {
        const QByteArray s = service.toUtf8(), a = account.toUtf8();
        return secret_attributes_build(keychainSchema(), "service", s.constData(), "account", a.constData(),
                                       nullptr);
    }

    // The items of `service` and `account` whatever their schema, searched straight on the service.
    static GList* itemsOf(SecretService* secrets, const QString& service, const QString& account,
                          GError** error)
    {
        GHashTable* attributes = attributesOf(service, account);
        GList* items =
            secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_UNLOCK, nullptr, error);
        g_hash_table_unref(attributes);
        return items;
    }

    // The label of the stored item, read straight from the service.
    static QString labelOf(const QString& service, const QString& account)
    {
        GError* error = nullptr;
        SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error) {
            g_error_free(error);
            return {};
        }
        GList* items = itemsOf(secrets, service, account, &error);
        QString label;
        if (!error && items) {
            gchar* raw = secret_item_get_label(SECRET_ITEM(items->data));
            label = QString::fromUtf8(raw);
            g_free(raw);
        }
        g_clear_error(&error);
        g_list_free_full(items, g_object_unref);
        g_object_unref(secrets);
        return label;
    }

    // The label of the default collection, read straight from the service; empty when there is none.
    static QString defaultCollectionLabel()
    {
        GError* error = nullptr;
        SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        g_clear_error(&error);
        if (!secrets)
            return {};
        SecretCollection* collection =
            secret_collection_for_alias_sync(secrets, "default", SECRET_COLLECTION_NONE, nullptr, &error);
        g_clear_error(&error);
        QString label;
        if (collection) {
            gchar* raw = secret_collection_get_label(collection);
            label = QString::fromUtf8(raw);
            g_free(raw);
            g_object_unref(collection);
        }
        g_object_unref(secrets);
        return label;
    }

    // What the bus and the keyring daemon it started have written (with-private-keyring.sh's bare
    // mode), from the byte `from` on.
    static QByteArray keyringLog(qint64 from = 0)
    {
        QFile file(qEnvironmentVariable("CORVELLE_KEYRING_LOG"));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
            return {};
        return file.readAll();
    }

#define REQUIRE_KEYRING()                                                                                    \
    if (!m_available)                                                                                        \
    QSKIP(qPrintable(m_why))

#define REQUIRE_BARE_DESKTOP()                                                                               \
    if (qgetenv("CORVELLE_BARE_KEYRING") != "1")                                                             \
        QSKIP("not on a bare desktop's bus (CORVELLE_KEYRING_MODE=bare)");                                   \
    if (!m_noPrompter.isEmpty())                                                                             \
    QSKIP(qPrintable(m_noPrompter))

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("CORVELLE_BARE_KEYRING") == "1") {
            // Before anything starts the keyring daemon: it takes its prompter from its environment.
            m_noPrompter = m_prompter.start();
            m_why = QStringLiteral("on a bare desktop's bus, only its own cases run");
            return;
        }
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1") {
            m_why =
                QStringLiteral("not inside a private keyring session (run through with-private-keyring.sh)");
            return;
        }
        try {
            KeychainService(QStringLiteral("com.lumeroc.Corvelle.probe")).read(QStringLiteral("probe"));
            m_available = true;
        } catch (const KeychainError& e) {
            m_why = QStringLiteral("no Secret Service available: ") + e.description();
        }
    }

    void error_describesTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The service's own text is for the log: the user reads what to do, in French.
        QTest::addRow("system message")
            << int(KeychainError::interactionNotAllowed) << QStringLiteral("Collection is locked")
            << QStringLiteral(
                   "Erreur du trousseau : il est verrouillé. Déverrouillez-le (souvent avec le mot de "
                   "passe de votre session), puis réessayez.");
        QTest::addRow("no default collection")
            << int(KeychainError::noDefaultKeychain) << QStringLiteral("No such object")
            << QStringLiteral(
                   "Erreur du trousseau : aucune collection par défaut où ranger la clé. Créez-en une ou "
                   "choisissez-en une par défaut dans le gestionnaire de mots de passe de votre bureau, "
                   "puis réessayez.");
        QTest::addRow("no message") << -67000 << QString()
                                    << QStringLiteral("Erreur du trousseau : code -67000");
    }
    void error_describesTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const KeychainError error(status, message);
        QCOMPARE(error.description(), expected);
        QCOMPARE(error.systemMessage(), message);
        // Errors are equal when their statuses are, whatever the service said.
        QVERIFY(error == KeychainError(status));
        QVERIFY(!(error == KeychainError(status + 1, message)));
    }

    // A cancelled request is a cancellation whatever was asked; the creation of a new keyring that the
    // user cancelled says so, and what to do then.
    void error_cancelledKeyringCreation_saysWhatWasCancelled()
    {
        const KeychainError creation = KeychainError::keyringCreationCanceled();
        QCOMPARE(creation.status(), KeychainError::userCanceled);
        QVERIFY(creation == KeychainError(KeychainError::userCanceled));
        QVERIFY(creation.cancelledKeyringCreation());
        QCOMPARE(creation.description(),
                 QStringLiteral("Erreur du trousseau : la création du nouveau trousseau a été annulée. "
                                "Réessayez et choisissez son mot de passe quand il le demande."));
        const KeychainError request(KeychainError::userCanceled);
        QVERIFY(!request.cancelledKeyringCreation());
        QCOMPARE(request.description(),
                 QStringLiteral("Erreur du trousseau : la demande a été annulée. Réessayez et déverrouillez "
                                "le trousseau quand il le demande."));
    }

    // The service name is the one given, the application's by default; no keyring is asked for it.
    void service_isTheNameGiven()
    {
        QCOMPARE(KeychainService().service(), QStringLiteral("com.lumeroc.Corvelle.apikeys"));
        QCOMPARE(KeychainService(QStringLiteral("com.example.other")).service(),
                 QStringLiteral("com.example.other"));
    }

    void readAbsent_givesNoneAndDeletingItIsNoError()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        QCOMPARE(store.read(QStringLiteral("apikey.never")), std::nullopt);
        store.remove(QStringLiteral("apikey.never"));
    }

    void saveUpdateDelete_roundTrip()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        const QString account = QStringLiteral("apikey.anthropic");
        store.save(QStringLiteral("sk-ant-é✓-1"), account);
        QCOMPARE(store.read(account), QStringLiteral("sk-ant-é✓-1"));
        QCOMPARE(labelOf(KeychainService::defaultServiceName(), account),
                 QStringLiteral("Brivane – clé API"));

        store.save(QStringLiteral("sk-ant-2"), account);
        QCOMPARE(store.read(account), QStringLiteral("sk-ant-2"));
        // A second store with the same service sees the same single item.
        QCOMPARE(KeychainService().read(account), QStringLiteral("sk-ant-2"));

        store.remove(account);
        QCOMPARE(store.read(account), std::nullopt);
    }

    void updateKeepsTheItemsLabel()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        const QString account = QStringLiteral("cache.analyses.key");
        store.save(QStringLiteral("one"), account);
        // Relabel the item as another tool might; saving again must leave the label alone.
        GError* error = nullptr;
        SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        QVERIFY(!error);
        GList* items = itemsOf(secrets, KeychainService::defaultServiceName(), account, &error);
        QVERIFY(!error && items);
        secret_item_set_label_sync(SECRET_ITEM(items->data), "renamed", nullptr, &error);
        QVERIFY(!error);
        g_list_free_full(items, g_object_unref);
        g_object_unref(secrets);

        store.save(QStringLiteral("two"), account);
        QCOMPARE(labelOf(KeychainService::defaultServiceName(), account), QStringLiteral("renamed"));
        QCOMPARE(store.read(account), QStringLiteral("two"));
        store.remove(account);
    }

    void secretThatIsNotText_readsAsNone()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        const QString account = QStringLiteral("apikey.openai");
        // Another program may have stored raw bytes under the same attributes.
        GError* error = nullptr;
        SecretValue* value = secret_value_new("\xff\xfe\x80", 3, "application/octet-stream");
        GHashTable* attributes = attributesOf(KeychainService::defaultServiceName(), account);
        secret_service_store_sync(nullptr, keychainSchema(), attributes, SECRET_COLLECTION_DEFAULT, "raw",
                                  value, nullptr, &error);
        g_hash_table_unref(attributes);
        secret_value_unref(value);
        QVERIFY(!error);

        QCOMPARE(store.read(account), std::nullopt);
        store.remove(account);
    }

    // A Secret Service without a default collection: it is asked to create one through its own prompt,
    // which cannot show here (no display), so the request ends cancelled. An item already stored
    // elsewhere is still updated without any prompt.
    void saveWithoutDefaultCollection_asksTheServiceToCreateOne()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        store.save(QStringLiteral("kept"), QStringLiteral("apikey.openai"));
        GError* error = nullptr;
        SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        QVERIFY(!error);
        SecretCollection* collection =
            secret_collection_for_alias_sync(secrets, "default", SECRET_COLLECTION_NONE, nullptr, &error);
        QVERIFY2(!error && collection, error ? error->message : "no default collection to begin with");
        secret_service_set_alias_sync(secrets, "default", nullptr, nullptr, &error);
        QVERIFY2(!error, error ? error->message : "");
        const auto restore = qScopeGuard([&] {
            secret_service_set_alias_sync(secrets, "default", collection, nullptr, nullptr);
            g_object_unref(collection);
            g_object_unref(secrets);
        });

        try {
            store.save(QStringLiteral("sk-new"), QStringLiteral("apikey.anthropic"));
            QFAIL("saved without a default collection");
        } catch (const KeychainError& failure) {
            QCOMPARE(failure.status(), KeychainError::userCanceled);
            QVERIFY2(failure.description().startsWith(QStringLiteral(
                         "Erreur du trousseau : la création du nouveau trousseau a été annulée.")),
                     qPrintable(failure.description()));
        }
        QCOMPARE(store.read(QStringLiteral("apikey.anthropic")), std::nullopt);
        store.save(QStringLiteral("changed"), QStringLiteral("apikey.openai"));
        QCOMPARE(store.read(QStringLiteral("apikey.openai")), QStringLiteral("changed"));
        store.remove(QStringLiteral("apikey.openai"));
    }

    void otherService_seesNothing()
    {
        REQUIRE_KEYRING();
        KeychainService store;
        store.save(QStringLiteral("secret"), QStringLiteral("apikey.openai"));
        KeychainService other(QStringLiteral("com.example.other"));
        QCOMPARE(other.read(QStringLiteral("apikey.openai")), std::nullopt);
        other.remove(QStringLiteral("apikey.openai"));
        QCOMPARE(store.read(QStringLiteral("apikey.openai")), QStringLiteral("secret"));
        store.remove(QStringLiteral("apikey.openai"));
    }

    // --- on a bare desktop's bus: no keyring yet, the daemon started by the bus on the first call

    // First, before the keyring daemon starts: a Secret Service that will not create the default
    // collection leaves the user to make one, and says so.
    void bareDesktop_serviceRefusingToCreate_saysWhatToDo()
    {
        REQUIRE_BARE_DESKTOP();
        Testing::SilentSecretService refusing("org.freedesktop.secrets", refuseNewCollections);
        const QString why = refusing.start();
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
        try {
            KeychainService().save(QStringLiteral("sk-new"), QStringLiteral("apikey.anthropic"));
            QFAIL("saved on a service that creates no collection");
        } catch (const KeychainError& failure) {
            QCOMPARE(failure.status(), KeychainError::noDefaultKeychain);
            QVERIFY2(failure.description().startsWith(QStringLiteral(
                         "Erreur du trousseau : aucune collection par défaut où ranger la clé.")),
                     qPrintable(failure.description()));
        }
    }

    // The service's "new keyring" prompt cancelled, or left unanswered past the key store's time limit:
    // reported as an unlock prompt would be, and nothing is created or stored.
    void bareDesktop_creationPromptNotAnswered_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addRow("cancelled")
            << true << int(KeychainError::userCanceled)
            << QStringLiteral("Erreur du trousseau : la création du nouveau trousseau a été annulée.");
        QTest::addRow("unanswered") << false << int(KeychainError::unlockUnanswered)
                                    << QStringLiteral("Erreur du trousseau : il est verrouillé et sa demande "
                                                      "de déverrouillage est restée sans réponse.");
    }
    void bareDesktop_creationPromptNotAnswered()
    {
        REQUIRE_BARE_DESKTOP();
        QFETCH(bool, cancelled);
        QFETCH(int, status);
        QFETCH(QString, shown);
        if (cancelled) {
            m_prompter.cancel();
        } else {
            // The user is away: the answer would come long after the time limit.
            m_prompter.setDelay(60000);
            m_prompter.answerPassword("too-late");
        }
        const auto undelay = qScopeGuard([this] { m_prompter.setDelay(0); });
        const auto worker = SecretWorker::make(std::make_shared<KeychainService>(), 5s);
        try {
            Testing::await(worker->save(QStringLiteral("sk-new"), QStringLiteral("apikey.anthropic")),
                           Testing::hangBoundMs);
            QFAIL("saved although the new keyring was not made");
        } catch (const KeychainError& failure) {
            QCOMPARE(failure.status(), status);
            QVERIFY2(failure.description().startsWith(shown), qPrintable(failure.description()));
        }
        QVERIFY(!m_prompter.expecting());
        QCOMPARE(defaultCollectionLabel(), QString());
        QCOMPARE(KeychainService().read(QStringLiteral("apikey.anthropic")), std::nullopt);
    }

    // The first key of a new account: the service's own prompt makes the default collection (the user
    // chooses its password), and the key goes there. The next save and read need no prompt.
    //
    // gnome-keyring's daemon and gcr 3's prompter derive the key that carries the typed password each
    // in its own way when their shared value begins with a zero byte (one exchange in 256): the daemon
    // cannot read the password, says "Cannot import an invalid key" and dismisses the prompt although
    // the user answered it. The user is told that the creation was cancelled and to try again, and the
    // next prompt makes the collection; this test does the same then, and only then.
    void bareDesktop_firstKey_createsTheDefaultCollection()
    {
        REQUIRE_BARE_DESKTOP();
        KeychainService store;
        const qint64 logged = keyringLog().size();
        m_prompter.answerPassword("new-keyring-password");
        try {
            store.save(QStringLiteral("sk-ant-first"), QStringLiteral("apikey.anthropic"));
        } catch (const KeychainError& failure) {
            const QByteArray log = keyringLog(logged);
            QVERIFY2(failure.status() == KeychainError::userCanceled &&
                         log.contains("couldn't create new collection: Cannot import an invalid key"),
                     qPrintable(failure.description() + QStringLiteral("\nkeyring daemon: ") +
                                QString::fromUtf8(log)));
            QVERIFY(!m_prompter.expecting());
            QCOMPARE(defaultCollectionLabel(), QString());
            m_prompter.answerPassword("new-keyring-password");
            store.save(QStringLiteral("sk-ant-first"), QStringLiteral("apikey.anthropic"));
        }
        QVERIFY(!m_prompter.expecting());
        QCOMPARE(defaultCollectionLabel(), QStringLiteral("Default keyring"));
        QCOMPARE(labelOf(KeychainService::defaultServiceName(), QStringLiteral("apikey.anthropic")),
                 QStringLiteral("Brivane – clé API"));

        // A prompt now would take this answer; none comes.
        m_prompter.cancel();
        store.save(QStringLiteral("sk-openai"), QStringLiteral("apikey.openai"));
        QCOMPARE(store.read(QStringLiteral("apikey.anthropic")), QStringLiteral("sk-ant-first"));
        QCOMPARE(store.read(QStringLiteral("apikey.openai")), QStringLiteral("sk-openai"));
        QVERIFY(m_prompter.expecting());
    }
};

QTEST_GUILESS_MAIN(TestKeychainService)
#include "tst_KeychainService.moc"
