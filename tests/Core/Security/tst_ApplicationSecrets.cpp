#include "Core/Security/ApplicationSecrets.h"
#include "Core/Security/KeychainService.h"

#include <QtTest>

using namespace Corvelle;

class TestApplicationSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testRun_usesAnInMemoryStore()
    {
        QVERIFY(qEnvironmentVariableIsSet("XCTestConfigurationFilePath"));
        const auto store = makeApplicationSecretStore();
        QVERIFY(dynamic_cast<InMemorySecretStore*>(store.get()));
        // Each call starts empty: nothing leaks between stores.
        store->save(QStringLiteral("k"), QStringLiteral("apikey.openai"));
        QCOMPARE(makeApplicationSecretStore()->read(QStringLiteral("apikey.openai")), std::nullopt);
    }

    void outsideATestRun_usesTheKeychain()
    {
        const QByteArray marker = qgetenv("XCTestConfigurationFilePath");
        qunsetenv("XCTestConfigurationFilePath");
        const auto store = makeApplicationSecretStore(); // built only, never called
        qputenv("XCTestConfigurationFilePath", marker);
        const auto* keychain = dynamic_cast<KeychainService*>(store.get());
        QVERIFY(keychain);
        // Built with the default service name, under which the keys live.
        QCOMPARE(keychain->service(), QStringLiteral("com.lumeroc.Corvelle.apikeys"));
    }
};

QTEST_GUILESS_MAIN(TestApplicationSecrets)
#include "tst_ApplicationSecrets.moc"
