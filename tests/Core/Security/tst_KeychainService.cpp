#include "Core/Security/KeychainSchema.h"
#include "Core/Security/KeychainService.h"

#include <QtTest>

using namespace Corvelle;

// Runs against a real Secret Service, only inside the private keyring session that
// tests/support/keyring/with-private-keyring.sh sets up; never against the user's keyring.
class TestKeychainService : public QObject
{
    Q_OBJECT

private:
    bool m_available = false;
    QString m_why;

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

#define REQUIRE_KEYRING()                                                                                    \
    if (!m_available)                                                                                        \
    QSKIP(qPrintable(m_why))

private Q_SLOTS:
    void initTestCase()
    {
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
        QVERIFY(error == KeychainError(status));
        QVERIFY(!(error == KeychainError(status + 1, message)));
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
        QCOMPARE(labelOf(store.service(), account), QStringLiteral("Brivane – clé API"));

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
        GList* items = itemsOf(secrets, store.service(), account, &error);
        QVERIFY(!error && items);
        secret_item_set_label_sync(SECRET_ITEM(items->data), "renamed", nullptr, &error);
        QVERIFY(!error);
        g_list_free_full(items, g_object_unref);
        g_object_unref(secrets);

        store.save(QStringLiteral("two"), account);
        QCOMPARE(labelOf(store.service(), account), QStringLiteral("renamed"));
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
        GHashTable* attributes = attributesOf(store.service(), account);
        secret_service_store_sync(nullptr, keychainSchema(), attributes, SECRET_COLLECTION_DEFAULT, "raw",
                                  value, nullptr, &error);
        g_hash_table_unref(attributes);
        secret_value_unref(value);
        QVERIFY(!error);

        QCOMPARE(store.read(account), std::nullopt);
        store.remove(account);
    }

    // A Secret Service without a default collection: a new key has nowhere to go, and the user reads
    // what to do rather than a code. An item already stored elsewhere is still updated.
    void saveWithoutDefaultCollection_saysWhatToDo()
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
            QCOMPARE(failure.status(), KeychainError::noDefaultKeychain);
            QVERIFY2(failure.description().startsWith(QStringLiteral(
                         "Erreur du trousseau : aucune collection par défaut où ranger la clé.")),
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
};

QTEST_GUILESS_MAIN(TestKeychainService)
#include "tst_KeychainService.moc"
