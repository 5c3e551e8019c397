#include "Core/Security/KeychainSchema.h"
#include "Core/Security/KeychainService.h"
#include "Core/Security/SecretWorker.h"
#include "support/FlakySecretStore.h"
#include "support/HangBound.h"
#include "support/HeldSecretStore.h"
#include "support/LogCapture.h"
#include "support/LoopTurns.h"
#include "support/keyring/SilentSecretService.h"

#include <QtTest>
#include <csignal>
#include <sys/types.h>
#include <thread>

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

// Has the session bus start the Secret Service when no one holds its name, and waits (at most 25 s)
// until it does: the bus answers once the service has taken its name. False when it could not.
bool startSecretService()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "StartServiceByName",
        g_variant_new("(su)", "org.freedesktop.secrets", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        25000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        qWarning("starting the Secret Service failed: %s", error->message);
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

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
        QTest::addRow("no key store")
            << int(KeychainError::notAvailable)
            << QStringLiteral("Erreur du trousseau : aucun service de mots de passe");
        QTest::addRow("keyring locked")
            << int(KeychainError::interactionNotAllowed)
            << QStringLiteral("Erreur du trousseau : il est verrouillé. Déverrouillez-le");
        QTest::addRow("prompt cancelled")
            << int(KeychainError::userCanceled)
            << QStringLiteral("Erreur du trousseau : la demande a été annulée.");
        QTest::addRow("no default collection")
            << int(KeychainError::noDefaultKeychain)
            << QStringLiteral("Erreur du trousseau : aucune collection par défaut où ranger la clé.");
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
        QTRY_VERIFY_WITH_TIMEOUT(run.done, Testing::hangBoundMs);
        QVERIFY(turns.count() >= 3);
        QVERIFY(!store->ranOnTheMainThread);
        QVERIFY2(run.keychainError, qPrintable(run.otherError));
        QCOMPARE(run.keychainError->status(), status);
        const QString text = run.keychainError->description();
        QVERIFY2(text.startsWith(shown), qPrintable(text));
        // No English of the service in what the user reads; it is in the log, the key is not.
        QVERIFY(!text.contains(QStringLiteral("Secret Service said no")));
        QVERIFY2(LogCapture::all().contains(QStringLiteral("Secret Service said no")),
                 qPrintable(LogCapture::all()));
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
        QTRY_VERIFY_WITH_TIMEOUT(read.done, Testing::hangBoundMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(first.done && second.done, Testing::hangBoundMs);
        for (const Run* run : {&first, &second}) {
            QVERIFY(run->keychainError);
            QCOMPARE(run->keychainError->status(), KeychainError::timedOut);
            QVERIFY(run->keychainError->description().startsWith(
                QStringLiteral("Erreur du trousseau : pas de réponse")));
        }
        // The call under way was stopped. The one waiting its turn may still have been taken up when
        // the first ended a moment before its own limit (a slow machine): then it was stopped too.
        QTRY_VERIFY_WITH_TIMEOUT(store->stopped.load() >= 1, Testing::hangBoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(store->stopped.load(), store->started.load(), Testing::hangBoundMs);
        QVERIFY(store->started.load() <= 2);
        QVERIFY(LogCapture::all().contains(QStringLiteral("got no answer within 200 ms")));
        QVERIFY(!LogCapture::all().contains(secret));
    }

    // A call whose caller gave up (its time limit passed while it waited behind a stuck one) is never
    // run once the thread is free again. The limit also bounds the later call, which must get through
    // within it on a busy machine: a second, not the fraction of one that ends the calls above.
    void queuedCallGivenUp_neverRuns()
    {
        auto store = std::make_shared<Testing::HeldSecretStore>();
        store->ignoresStop = true;
        const auto worker = SecretWorker::make(store, 1s);
        Run stuck, waiting;
        drive(worker->read(QStringLiteral("apikey.openai")), &stuck);
        QTRY_COMPARE_WITH_TIMEOUT(store->started.load(), 1, Testing::hangBoundMs);
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &waiting);
        QTRY_VERIFY_WITH_TIMEOUT(stuck.done && waiting.done, Testing::hangBoundMs);
        QCOMPARE(waiting.keychainError->status(), KeychainError::timedOut);
        store->letThrough();
        // A later call runs: the thread is free, and it ran nothing of the abandoned one.
        Run later;
        drive(worker->read(QStringLiteral("apikey.openai")), &later);
        QTRY_VERIFY_WITH_TIMEOUT(later.done, Testing::hangBoundMs);
        QVERIFY2(!later.keychainError,
                 qPrintable(later.keychainError ? later.keychainError->description() : QString()));
        QCOMPARE(store->started.load(), 2);
        QCOMPARE(later.value, std::nullopt);
        QCOMPARE(store->inner().read(QStringLiteral("apikey.openai")), std::nullopt);
    }

    // The application's end stops the read held in the store and the reads waiting, at once and
    // without waiting for the thread; nothing is asked afterwards.
    void shutDown_stopsTheHeldReadAndTheWaitingOnes()
    {
        auto store = std::make_shared<Testing::HeldSecretStore>();
        const auto worker = SecretWorker::make(store, 60s);
        Run held, waiting;
        drive(worker->read(QStringLiteral("apikey.openai")), &held);
        QTRY_COMPARE_WITH_TIMEOUT(store->started.load(), 1, Testing::hangBoundMs);
        drive(worker->read(QStringLiteral("apikey.anthropic")), &waiting);
        worker->shutDown();
        QTRY_VERIFY_WITH_TIMEOUT(held.done && waiting.done, Testing::hangBoundMs);
        QCOMPARE(store->stopped.load(), 1);
        for (const Run* run : {&held, &waiting}) {
            QVERIFY2(run->keychainError, qPrintable(run->otherError));
            QCOMPARE(run->keychainError->status(), KeychainError::userCanceled);
        }
        Run after;
        drive(worker->read(QStringLiteral("apikey.openai")), &after);
        QTRY_VERIFY_WITH_TIMEOUT(after.done, Testing::hangBoundMs);
        QCOMPARE(after.keychainError->status(), KeychainError::userCanceled);
        QCOMPARE(store->started.load(), 1);
    }

    // A key saved or deleted just before quitting is kept as asked: the write held in the store and
    // the writes waiting behind it still run at the end (which waits for them), while the read among
    // them never runs.
    void shutDown_letsTheWritesAskedBeforeItFinish()
    {
        auto store = std::make_shared<Testing::HeldSecretStore>();
        store->inner().save(QStringLiteral("old"), QStringLiteral("apikey.anthropic"));
        const auto worker = SecretWorker::make(store, 60s);
        Run first, read, second, removal;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &first);
        QTRY_COMPARE_WITH_TIMEOUT(store->started.load(), 1, Testing::hangBoundMs);
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        drive(saved(worker->save(QStringLiteral("sk-second"), QStringLiteral("apikey.mistral"))), &second);
        drive(saved(worker->remove(QStringLiteral("apikey.anthropic"))), &removal);
        // The store answers while the end waits for it.
        std::thread answer([&store] {
            std::this_thread::sleep_for(100ms);
            store->letThrough();
        });
        worker->shutDown();
        answer.join();
        QCOMPARE(store->inner().read(QStringLiteral("apikey.openai")), std::optional<QString>(secret));
        QCOMPARE(store->inner().read(QStringLiteral("apikey.mistral")),
                 std::optional<QString>(u"sk-second"_qs));
        QCOMPARE(store->inner().read(QStringLiteral("apikey.anthropic")), std::nullopt);
        QCOMPARE(store->started.load(), 3);
        QCOMPARE(store->stopped.load(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(read.done, Testing::hangBoundMs);
        QCOMPARE(read.keychainError->status(), KeychainError::userCanceled);
    }

    // A write the store never answers holds the end no longer than the grace: it is stopped then, and
    // the writes behind it fail as cancelled. The time limit is far longer than the grace, so that no
    // caller's own limit can end a call first on a busy machine.
    void shutDown_givesAStuckWriteOnlyItsGrace()
    {
        auto store = std::make_shared<Testing::HeldSecretStore>();
        const auto worker = SecretWorker::make(store, 60s);
        Run stuck, behind;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &stuck);
        QTRY_COMPARE_WITH_TIMEOUT(store->started.load(), 1, Testing::hangBoundMs);
        drive(saved(worker->save(secret, QStringLiteral("apikey.anthropic"))), &behind);
        worker->shutDown();
        QTRY_COMPARE_WITH_TIMEOUT(store->stopped.load(), 1, Testing::hangBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(behind.done && stuck.done, Testing::hangBoundMs);
        QVERIFY2(behind.keychainError.has_value(), qPrintable(behind.otherError));
        QCOMPARE(behind.keychainError->status(), KeychainError::userCanceled);
        QCOMPARE(store->started.load(), 1);
        QVERIFY(store->inner().read(QStringLiteral("apikey.openai")) == std::nullopt);
    }

    // The memory store of the tests goes the keyring's way, on the worker's thread. Only the calls that
    // show the store open count: a save, and a read that returned a stored secret; not a read that
    // found nothing (a locked keyring answers it too), a deletion, or a failed call.
    void memoryStore_goesThroughTheThreadAndCountsTheAnswersShowingItOpen()
    {
        auto store = std::make_shared<Testing::FlakySecretStore>();
        const auto worker = SecretWorker::make(store);
        Run save, read, absent, removal, failed;
        drive(saved(worker->save(secret, QStringLiteral("a"))), &save);
        drive(worker->read(QStringLiteral("a")), &read);
        QTRY_VERIFY(save.done && read.done);
        QCOMPARE(read.value, std::optional<QString>(secret));
        QCOMPARE(worker->openAnswers(), 2u);
        drive(worker->read(QStringLiteral("b")), &absent);
        drive(saved(worker->remove(QStringLiteral("a"))), &removal);
        QTRY_VERIFY(absent.done && removal.done);
        QVERIFY(!absent.keychainError && absent.otherError.isEmpty() && !absent.value);
        QVERIFY(!removal.keychainError && removal.otherError.isEmpty());
        QCOMPARE(worker->openAnswers(), 2u);
        store->failReads = true;
        drive(worker->read(QStringLiteral("a")), &failed);
        QTRY_VERIFY(failed.done);
        QVERIFY(!failed.otherError.isEmpty() || failed.keychainError);
        QCOMPARE(worker->openAnswers(), 2u);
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
        QTRY_VERIFY_WITH_TIMEOUT(save.done && read.done, Testing::hangBoundMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(save.done, Testing::hangBoundMs);
        QVERIFY2(save.keychainError, qPrintable(save.otherError));
        QCOMPARE(save.keychainError->status(), KeychainError::timedOut);
        // The loop kept turning all along (a frozen loop would count none).
        QVERIFY2(turns.count() >= 20, qPrintable(QString::number(turns.count())));
        // The stuck exchange was stopped: the next call gets the thread and its own time limit.
        Run read;
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(read.done, Testing::hangBoundMs);
        QCOMPARE(read.keychainError->status(), KeychainError::timedOut);
        QVERIFY(!LogCapture::all().contains(secret));

        // The silent owner leaves: no connection of the timed-out calls is left pointing at it, and the
        // next call reaches the Secret Service afresh. The bus starts the service again before that call
        // is asked, so that the call's short limit is not raced against a daemon starting on a busy
        // machine.
        silent.stop();
        QVERIFY2(startSecretService(), "the bus did not start the Secret Service again");
        Run afresh;
        drive(worker->read(QStringLiteral("apikey.never")), &afresh);
        QTRY_VERIFY_WITH_TIMEOUT(afresh.done, Testing::hangBoundMs);
        QVERIFY2(!afresh.keychainError,
                 qPrintable((afresh.keychainError ? afresh.keychainError->description() : QString()) +
                            QStringLiteral(" / ") + LogCapture::all()));
        QCOMPARE(afresh.value, std::nullopt);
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
        const auto worker = SecretWorker::make(
            std::make_shared<KeychainService>(QStringLiteral("com.lumeroc.Corvelle.test.locked")), 10s);
        Run save, read;
        drive(saved(worker->save(secret, QStringLiteral("apikey.openai"))), &save);
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(save.done && read.done, Testing::hangBoundMs);
        for (const Run* run : {&save, &read}) {
            QVERIFY2(run->keychainError, qPrintable(run->otherError));
            QCOMPARE(run->keychainError->status(), KeychainError::interactionNotAllowed);
            QVERIFY(run->keychainError->description().startsWith(
                QStringLiteral("Erreur du trousseau : il est verrouillé.")));
        }
        QVERIFY(!LogCapture::all().contains(secret));
    }

    // After the one above: the keyring is locked and its unlock prompt is never answered (the desktop
    // prompter's name is held by an owner that never answers). The read asks the service to unlock,
    // and the time limit ends the wait saying the keyring is locked and its prompt unanswered. The
    // limit must leave the call time to reach the prompt on a busy machine.
    void lockedCollection_promptLeftUnanswered_saysSo()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1")
            QSKIP("not inside a private keyring session (run through with-private-keyring.sh)");
        Testing::SilentSecretService prompter("org.gnome.keyring.SystemPrompter");
        const QString why = prompter.start();
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
        // A GLib assertion on the way (a cancelled prompt once produced one) ends the test.
        const GLogLevelFlags fatal =
            g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
        const auto restore = qScopeGuard([fatal] { g_log_set_always_fatal(fatal); });
        const auto worker = SecretWorker::make(
            std::make_shared<KeychainService>(QStringLiteral("com.lumeroc.Corvelle.test.locked")), 5s);
        const Testing::LoopTurns turns(10ms);
        Run read;
        drive(worker->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(read.done, Testing::hangBoundMs);
        QVERIFY2(read.keychainError, qPrintable(read.otherError));
        QCOMPARE(read.keychainError->status(), KeychainError::unlockUnanswered);
        const QString text = read.keychainError->description();
        QVERIFY2(text.startsWith(QStringLiteral("Erreur du trousseau : il est verrouillé et sa demande de "
                                                "déverrouillage est restée sans réponse.")),
                 qPrintable(text));
        QVERIFY(turns.count() >= 20);
        // The stopped unlock ends on the thread; a later call still gets its own answer. The daemon
        // sometimes goes away after a dismissed prompt (its own fault, logged as GLib criticals in the
        // daemon): the later call then answers that no service runs, which is also its own answer, or
        // reaches the daemon that the bus starts again, which is asked to start before the call so
        // that the call's limit is not raced against a daemon starting on a busy machine.
        QVERIFY(startSecretService());
        Run again;
        drive(worker->read(QStringLiteral("apikey.openai")), &again);
        QTRY_VERIFY_WITH_TIMEOUT(again.done, Testing::hangBoundMs);
        QVERIFY(again.keychainError);
        QVERIFY2(again.keychainError->status() == KeychainError::unlockUnanswered ||
                     again.keychainError->status() == KeychainError::notAvailable,
                 qPrintable(QString::number(again.keychainError->status()) + QLatin1Char(' ') +
                            again.keychainError->systemMessage()));
    }

    // Last: ends the private keyring's daemon. A call after the service went away reaches it afresh
    // (the bus starts it again on demand); no connection keeps pointing at the owner that left.
    void serviceRestarted_nextCallReachesItAfresh()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1")
            QSKIP("not inside a private keyring session (run through with-private-keyring.sh)");
        const auto worker = SecretWorker::make(std::make_shared<KeychainService>(), 10s);
        // The daemon may still be going away after the prompt dismissed in the test before (its own
        // fault, see there); a call that meets it then answers that no service runs. The bus starts
        // the service again once it has gone: the daemon this test ends is one that answers.
        std::optional<KeychainError> refused;
        const QDeadlineTimer deadline(20s);
        while (true) {
            QVERIFY(startSecretService());
            Run before;
            drive(worker->read(QStringLiteral("apikey.never")), &before);
            QTRY_VERIFY_WITH_TIMEOUT(before.done, Testing::hangBoundMs);
            refused = before.keychainError;
            if (!refused || refused->status() != KeychainError::notAvailable || deadline.hasExpired())
                break;
        }
        QVERIFY2(!refused, refused ? qPrintable(refused->description()) : "");

        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        QVERIFY(bus);
        const auto owned = [bus] {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            gboolean has = FALSE;
            if (reply) {
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
            }
            return bool(has);
        };
        GVariant* pidReply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        QVERIFY2(pidReply, error ? error->message : "");
        guint32 pid = 0;
        g_variant_get(pidReply, "(u)", &pid);
        g_variant_unref(pidReply);
        QVERIFY(pid > 1);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!owned(), Testing::hangBoundMs);
        g_object_unref(bus);

        Run after;
        drive(worker->read(QStringLiteral("apikey.never")), &after);
        QTRY_VERIFY_WITH_TIMEOUT(after.done, Testing::hangBoundMs);
        QVERIFY2(!after.keychainError,
                 after.keychainError ? qPrintable(after.keychainError->description()) : "");
        QCOMPARE(after.value, std::nullopt);

        // The restarted service holds the keyring locked: the item stored before is found and its
        // unlock asked (the prompt cannot show here), never read as absent.
        const auto locked = SecretWorker::make(
            std::make_shared<KeychainService>(QStringLiteral("com.lumeroc.Corvelle.test.locked")), 10s);
        Run read;
        drive(locked->read(QStringLiteral("apikey.openai")), &read);
        QTRY_VERIFY_WITH_TIMEOUT(read.done, Testing::hangBoundMs);
        QVERIFY2(read.keychainError, read.value ? qPrintable(*read.value) : "read as absent");
        QCOMPARE(read.keychainError->status(), KeychainError::interactionNotAllowed);
    }
};

QTEST_GUILESS_MAIN(TestSecretWorker)
#include "tst_SecretWorker.moc"
