#include "Core/Security/KeychainSchema.h"
#include "Core/Security/KeychainService.h"
#include "Core/Security/SecretWorker.h"
#include "support/HeldSecretStore.h"
#include "support/LogCapture.h"
#include "support/LoopTurns.h"
#include "support/keyring/SilentSecretService.h"

#include <QtTest>

using namespace Corvelle;
using namespace std::chrono_literals;
using Testing::LogCapture;

namespace {

// One key-store call driven to its end while the test's event loop keeps turning; a timer counts the
// turns, as the window's repaints would.
struct Run
{
    bool done = false;
    std::optional<QString> value;
    std::optional<KeychainError> keychainError;
    QString otherError;
};

QCoro::Task<void> drive(QCoro::Task<std::optional<QString>> call, Run* run)
{
    try {
        run->value = co_await std::move(call);
    } catch (const KeychainError& error) {
        run->keychainError = error;
    } catch (const std::exception& error) {
        run->otherError = QString::fromUtf8(error.what());
    }
    run->done = true;
}

QCoro::Task<std::optional<QString>> saved(QCoro::Task<void> call)
{
    co_await std::move(call);
    co_return std::nullopt;
}

const QString secret = QStringLiteral("sk-never-in-a-log-4242");

} // namespace

// The key-store worker: every call off the window's thread, within a time limit, with French texts for
// the user and the technical text in the log only. Runs over a store that blocks on purpose, and,
// where the launch provides it, over a real Secret Service: locked (inside the private keyring), absent
// (no session bus) and silent (a name owner that never answers). Never reaches the user's keyring.
class TestSecretWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockingStore_failsInFrenchWhileTheLoopRuns_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addRow("no key store") << int(KeychainError::notAvailable)
                                      << QStringLiteral("Aucun trousseau n'est disponible : ");
        QTest::addRow("keyring locked") << int(KeychainError::interactionNotAllowed)
                                        << QStringLiteral("Le trousseau est verrouillé. Déverrouillez-le");
        QTest::addRow("prompt cancelled") << int(KeychainError::userCanceled)
                                          << QStringLiteral("La demande du trousseau a été annulée.");
        QTest::addRow("no default collection")
            << int(KeychainError::noDefaultKeychain)
            << QStringLiteral("Le trousseau n'a pas de trousseau par défaut où ranger la clé.");
        QTest::addRow("unknown status") << -67000 << QStringLiteral("Erreur du trousseau : code -67000");
    }
    void blockingStore_failsInFrenchWhileTheLoopRuns()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        const LogCapture log;
        auto store = std::make_shared<Testing::HeldSecretStore>();
        store->failure = status;
        const auto worker = SecretWorker::make(store, 10s);

        // The store lets the call through only once the loop has turned a few times: a call on the
        // loop's own thread would never see them.
        Testing::LoopTurns turns(5ms);
        turns.at(3, [&] { store->letThrough(); });

        Run run;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &run);
        QVERIFY(!run.done);
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 10000);
        QVERIFY(turns.count() >= 3);
        QVERIFY(!store->ranOnTheMainThread);
        QVERIFY2(run.keychainError, qPrintable(run.otherError));
        QCOMPARE(run.keychainError->status(), status);
        const QString text = run.keychainError->description();
        QVERIFY2(text.startsWith(shown), qPrintable(text));
        // No English of the service in what the user reads; it is in the log, the key is not.
        QVERIFY(!text.contains(QStringLiteral("Secret Service said no")));
        QVERIFY2(LogCapture::all().contains(QStringLiteral("Secret Service said no")), qPrintable(LogCapture::all()));
        QVERIFY(LogCapture::all().contains(QStringLiteral("apikey.openai")));
        QVERIFY(!LogCapture::all().contains(secret));
    }

    void blockingStore_callsRunInOrderAndSucceed()
    {
        auto store = std::make_shared<Testing::HeldSecretStore>();
        const auto worker = SecretWorker::make(store, 10s);
        Run save, read;
        drive(saved(worker->save(secret, QStringLiteral("a"))), &save);
        drive(worker->read(QStringLiteral("a")), &read);
        QVERIFY(!save.done && !read.done);
        store->letThrough();
        QTRY_VERIFY_WITH_TIMEOUT(read.done, 10000);
        QVERIFY(save.done);
        QCOMPARE(read.value, std::optional<QString>(secret));
    }

    void timeLimit_endsACallThatNeverReturns()
    {
        const LogCapture log;
        auto store = std::make_shared<Testing::HeldSecretStore>();
        const auto worker = SecretWorker::make(store, 200ms);
        Run first, second;
        drive(worker->read(QStringLiteral("apikey.anthropic")), &first);
        drive(saved(worker->save(secret, QStringLiteral("apikey.anthropic"))), &second);
        QTRY_VERIFY_WITH_TIMEOUT(first.done && second.done, 10000);
        for (const Run* run : {&first, &second}) {
            QVERIFY(run->keychainError);
            QCOMPARE(run->keychainError->status(), KeychainError::timedOut);
            QVERIFY(run->keychainError->description().startsWith(QStringLiteral("Le trousseau ne répond pas.")));
        }
        // The call under way was stopped. The one waiting its turn may still have been taken up when
        // the first ended a moment before its own limit (a slow machine): then it was stopped too.
        QTRY_VERIFY_WITH_TIMEOUT(store->stopped.load() >= 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(store->stopped.load(), store->started.load(), 10000);
        QVERIFY(store->started.load() <= 2);
        QVERIFY(LogCapture::all().contains(QStringLiteral("got no answer within 200 ms")));
        QVERIFY(!LogCapture::all().contains(secret));
    }

    void memoryStore_isCalledInPlace()
    {
        const auto worker = SecretWorker::make(std::make_shared<InMemorySecretStore>());
        Run save, read;
        drive(saved(worker->save(secret, QStringLiteral("a"))), &save);
        drive(worker->read(QStringLiteral("a")), &read);
        QVERIFY(save.done && read.done);
        QCOMPARE(read.value, std::optional<QString>(secret));
    }

    // --- over a real Secret Service, as the launch provides it

    void noService_saysSoInFrench()
    {
        if (qgetenv("CORVELLE_NO_SECRET_SERVICE") != "1")
            QSKIP("run with no session bus (CORVELLE_NO_SECRET_SERVICE=1)");
        const LogCapture log;
        const auto worker = SecretWorker::make(std::make_shared<KeychainService>(), 10s);
        Run save, read;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &save);
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(save.done && read.done, 15000);
        for (const Run* run : {&save, &read}) {
            QVERIFY2(run->keychainError, qPrintable(run->otherError));
            QCOMPARE(run->keychainError->status(), KeychainError::notAvailable);
        }
        QVERIFY(!LogCapture::all().contains(secret));
    }

    void silentService_endsAtTheTimeLimitWhileTheLoopRuns()
    {
        if (qgetenv("CORVELLE_SILENT_SECRET_SERVICE") != "1")
            QSKIP("run on a private bus without a keyring (CORVELLE_KEYRING_MODE=silent)");
        Testing::SilentSecretService silent;
        const QString why = silent.start();
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
        const LogCapture log;
        const auto worker = SecretWorker::make(std::make_shared<KeychainService>(), 1500ms);
        const Testing::LoopTurns turns(10ms);
        QElapsedTimer clock;
        clock.start();
        Run save;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &save);
        QTRY_VERIFY_WITH_TIMEOUT(save.done, 15000);
        QVERIFY2(save.keychainError, qPrintable(save.otherError));
        QCOMPARE(save.keychainError->status(), KeychainError::timedOut);
        // The loop kept turning all along (a frozen loop would count none).
        QVERIFY2(turns.count() >= 20, qPrintable(QString::number(turns.count())));
        // The stuck exchange was stopped: the next call gets the thread and its own time limit.
        Run read;
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(read.done, 15000);
        QCOMPARE(read.keychainError->status(), KeychainError::timedOut);
        QVERIFY(!LogCapture::all().contains(secret));
    }

    // Last: the private keyring stays locked after it.
    void lockedCollection_saysSoInFrench()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1")
            QSKIP("not inside a private keyring session (run through with-private-keyring.sh)");
        KeychainService keychain(QStringLiteral("com.lumeroc.Corvelle.test.locked"));
        try {
            keychain.save(QStringLiteral("before"), QStringLiteral("apikey.openai"));
        } catch (const KeychainError& error) {
            QSKIP(qPrintable(QStringLiteral("no Secret Service available: ") + error.description()));
        }
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
        QVERIFY(!error);
        GList* collections = secret_service_get_collections(service);
        GList* locked = nullptr;
        secret_service_lock_sync(service, collections, nullptr, &locked, &error);
        QVERIFY2(!error, error ? error->message : "");
        QVERIFY(locked);
        g_list_free_full(locked, g_object_unref);
        g_list_free_full(collections, g_object_unref);
        g_object_unref(service);

        const LogCapture log;
        const auto worker =
            SecretWorker::make(std::make_shared<KeychainService>(QStringLiteral("com.lumeroc.Corvelle.test.locked")), 10s);
        Run save, read;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &save);
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(save.done && read.done, 25000);
        for (const Run* run : {&save, &read}) {
            QVERIFY2(run->keychainError, qPrintable(run->otherError));
            QCOMPARE(run->keychainError->status(), KeychainError::interactionNotAllowed);
            QVERIFY(run->keychainError->description().startsWith(QStringLiteral("Le trousseau est verrouillé.")));
        }
        QVERIFY(!LogCapture::all().contains(secret));
    }
};

QTEST_GUILESS_MAIN(TestSecretWorker)
#include "tst_SecretWorker.moc"
