/*
 * Exercises the clean-up model from account loading through scan, selection and trash run, using a
 * recording service that counts calls and can hold scans back or run a hook after each question of
 * a run. A typical test builds a store on disk, lets the model reach a phase through the event
 * loop, then compares the model's state with the service's counters and the messages in the store.
 * Phase changes made inside a call are checked at once, later ones by polling up to a deadline.
 * The store path travels through an environment variable, so a store has to exist before the model
 * loads its accounts. Model, service and owner are replaced between tests, and a test ends only
 * when the started service calls have finished.
 */
#include "Core/Mail/Cleanup/CleanupFixture.h"
#include "Core/Mail/CleanupAnalyzer.h"
#include "Core/Mail/MailTypes.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "RecordingCleanupService.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;
using Kind = CleanupModel::Phase::Kind;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");
const QString trashFolder = QStringLiteral("Corbeille");
// An upper bound, not a delay: the QTRY macros return as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int deadline = Testing::hangBoundMs;

// The phases a model goes through, in order, each recorded once.
struct PhaseLog
{
    QList<CleanupModel::Phase> phases;
    QMetaObject::Connection connection;
    explicit PhaseLog(CleanupModel& model)
    {
        // The lambda keeps this log's address and reads the phase when the signal fires, so the
        // log must stay where it was built. Phases passed before construction are not recorded,
        // which is why tests create the log just before clean().
        connection = QObject::connect(&model, &CleanupModel::phaseChanged, &model,
                                      [this, &model] { phases.append(model.phase()); });
    }
    // The model normally outlives the log, as it is declared first. Without the disconnect, a
    // later phase change would append to a destroyed list.
    ~PhaseLog() { QObject::disconnect(connection); }
};

} // namespace

// The clean-up model over the real clean-up service, driving the stand-in script tool on a fixture
// store: account list, scan, groups and selection, the trash run in batches with its stop, its
// banners, and the model going away while its work runs.
class TestCleanupModel : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<MailStore> m_store;
    QList<qint64> m_ids;
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<RecordingCleanupService> m_service;

    // A fresh store of `count` inbox messages (message i is i days old, so 730 and more are old).
    void freshStore(int count)
    {
        // The replace applies to the data tag alone, so row "other folder" of a test gives a
        // folder ending in "other-folder". A test without data rows has a null tag, which adds
        // nothing. Each test and row thus gets its own store inside the shared temporary
        // directory.
        m_root = m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction()) +
                 QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        // Set before anything is read, and replaced by the next test's path. The failure test
        // points it at an absent folder and back again.
        qputenv("CORVELLE_MAIL_STORE", m_root.toUtf8());
        m_store = std::make_unique<MailStore>(m_root);
        m_ids = CleanupFixture::createStore(*m_store, count);
    }

    // Holds plain pointers to the current owner and service, so it is built afresh for each call
    // and must not be kept past the test.
    CleanupContext context() const { return CleanupContext{m_owner.get(), m_service.get()}; }

    void waitFor(CleanupModel& model, Kind kind)
    {
        // On failure the macro returns from the enclosing function without a value, so it needs a
        // void function. Keeping it here lets runFolder, which returns a pair, wait as well. A
        // timeout leaves only this helper; the caller carries on with the failure recorded.
        QTRY_VERIFY_WITH_TIMEOUT(model.phase().kind() == kind, deadline);
    }

    // Accounts read, inbox chosen and scanned: the model shows its results.
    void scanned(CleanupModel& model)
    {
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        // Setup is also the phase after a failed read, so reaching it does not prove that accounts
        // arrived. The list has to be non-empty before the mailbox is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!model.accounts().isEmpty(), deadline);
        QCOMPARE(model.mailbox(), std::optional<QString>(inbox));
        model.scan(context());
        waitFor(model, Kind::results);
    }

    // Selects `count` distinct candidates, in group order.
    QList<qint64> select(CleanupModel& model, int count)
    {
        // Tracks only what this call picked, not what the model already has selected. Start from
        // an empty selection: toggling a message selected earlier would take it out.
        QList<qint64> chosen;
        for (const CleanupGroup& group : model.groups()) {
            for (const MailboxMessage& message : group.messages) {
                // The same message can appear in more than one group. Toggling it a second time
                // would deselect it, so ids already chosen are skipped and the count stays one of
                // distinct messages. The list is shorter than count when the groups hold too few,
                // which is why a test checks for 45.
                if (chosen.size() < count && !chosen.contains(message.id)) {
                    chosen.append(message.id);
                    model.toggle(message);
                }
            }
        }
        return chosen;
    }

    // Where a run over the shown results goes: the account and folder they were scanned from,
    // whatever the pickers hold. One candidate goes to the trash to find out.
    QPair<QString, QString> runFolder(CleanupModel& model)
    {
        // Needs at least one candidate in the groups and an empty selection. It really moves a
        // message, so tests call it last, after their counts are checked.
        select(model, 1);
        model.clean(context());
        waitFor(model, Kind::results);
        return {m_service->trashAccount, m_service->trashMailbox};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fixes the default locale so that text formatted through it does not vary with the
        // machine; the notices are compared with French wording.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        qputenv("CORVELLE_STANDIN_FAULTS", "1");
    }

    void init()
    {
        // QTest calls this before each test function and each data row. A new service brings back
        // zero counters and drops the hooks of the previous test, whose lambdas refer to local
        // variables that are gone.
        m_owner = std::make_unique<QObject>();
        m_service = std::make_unique<RecordingCleanupService>(QStringLiteral(CLEANUP_STANDIN_TOOL));
    }

    // Compares calls started with calls finished. A test that holds a scan must therefore open the
    // gate itself, or this wait runs to the deadline and fails.
    void cleanup()
    {
        // Anything a test left running ends before its service goes.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls,
                                  m_service->accountCalls + m_service->scanCalls + m_service->trashCalls,
                                  deadline);
    }

    void loadAccounts_readsOncePicksTheInboxAndHidesTheTrash()
    {
        freshStore(3);
        CleanupModel model;
        QCOMPARE(model.phase(), CleanupModel::Phase::setup());
        model.loadAccounts(context());
        // Checked without returning to the event loop: the phase has to change inside the call.
        // This also keeps the following wait honest, since the model was in setup before and would
        // otherwise match at once.
        QCOMPARE(model.phase().kind(), Kind::loadingAccounts);
        waitFor(model, Kind::setup);
        QCOMPARE(model.accountName(), std::optional<QString>(account));
        QCOMPARE(model.mailbox(), std::optional<QString>(inbox));
        QVERIFY(model.mailboxes().contains(QStringLiteral("Archives")));
        QVERIFY(!model.mailboxes().contains(trashFolder));
        QVERIFY(!model.notice());

        // A second load after a success is a no-op: the phase stays in setup and the service still
        // counts one call.
        model.loadAccounts(context());
        QCOMPARE(model.phase().kind(), Kind::setup);
        QCOMPARE(m_service->accountCalls, 1);

        model.setAccountName(QStringLiteral("Perso"));
        model.pickDefaultMailbox();
        QCOMPARE(model.mailbox(), std::optional<QString>(inbox));
        // Hiding the trash cannot rest on one fixed name: it is "Corbeille" for the first account
        // and "Trash" is checked for this one.
        QVERIFY(!model.mailboxes().contains(QStringLiteral("Trash")));
    }

    void loadAccounts_failureShowsTheErrorAndReadsAgainNextTime()
    {
        freshStore(1);
        // Nothing creates this folder, so the account read fails. It has to be set before
        // loadAccounts.
        qputenv("CORVELLE_MAIL_STORE", (m_root + QStringLiteral("-absent")).toUtf8());
        CleanupModel model;
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, true);
        QCOMPARE(model.notice()->text, MailError::mailNotRunning().description());
        QVERIFY(!model.accountName());

        qputenv("CORVELLE_MAIL_STORE", m_root.toUtf8());
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        QTRY_VERIFY_WITH_TIMEOUT(!model.accounts().isEmpty(), deadline);
        // Two calls show that a failed read is not remembered as done, unlike the successful one
        // in the previous test.
        QCOMPARE(m_service->accountCalls, 2);
    }

    void scan_reportsRisingProgressAndBuildsTheGroups()
    {
        freshStore(800);
        CleanupModel model;
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        QList<int> progress;
        // Connected after the accounts are read and before the scan starts, so the list covers the
        // scan's progress from its first report.
        connect(&model, &CleanupModel::scanProgressChanged, this,
                [&] { progress.append(model.scanProgress()); });
        model.scan(context());
        QCOMPARE(model.phase().kind(), Kind::scanning);
        waitFor(model, Kind::results);

        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), 100);
        // Accepts equal neighbours: progress may repeat a value but must not fall, as in 10, 10,
        // 40, 100.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        // The reference scan goes to the inner service rather than through the recorder, and reads
        // the same unchanged inbox. Totals and groups computed from it are then independent of
        // what the model stored.
        const QList<MailboxMessage> messages = Testing::await(m_service->inner.scan(account, inbox, {}, {}));
        qint64 bytes = 0;
        qint64 protectedCount = 0;
        for (const MailboxMessage& m : messages) {
            bytes += m.sizeBytes;
            protectedCount += CleanupAnalyzer::isProtected(m) ? 1 : 0;
        }
        QCOMPARE(model.scannedCount(), 800);
        QCOMPARE(model.scannedBytes(), bytes);
        QCOMPARE(model.protectedCount(), protectedCount);
        // Guards the comparison above, which would also hold if both sides were zero.
        QVERIFY(protectedCount > 0);
        // The same groups of the same ids (a second scan's ages in seconds differ).
        auto shape = [](const QList<CleanupGroup>& groups) {
            QList<QPair<CleanupKind, QList<qint64>>> result;
            for (const CleanupGroup& group : groups) {
                QList<qint64> ids;
                for (const MailboxMessage& m : group.messages)
                    ids.append(m.id);
                result.append({group.kind, ids});
            }
            return result;
        };
        QCOMPARE(shape(model.groups()), shape(CleanupAnalyzer::groups(messages, CleanupModel::settings())));
        QVERIFY(!model.groups().isEmpty());

        // A report that comes in after the result changes nothing.
        m_service->lastProgress(55);
        // Gives a queued report the chance to arrive. Without it, the check for 100 could pass
        // merely because the 55 was still waiting.
        QCoreApplication::processEvents();
        QCOMPARE(model.scanProgress(), 100);
        QCOMPARE(runFolder(model), qMakePair(account, inbox));
    }

    void scan_elapsedTimeRunsFromItsStartByTheModelsClock()
    {
        freshStore(20);
        QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        // The model reads the time through this lambda, which refers to the local variable, so
        // changing now moves the model's clock without real waiting.
        CleanupModel model([&now] { return now; });
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        QTRY_VERIFY_WITH_TIMEOUT(model.mailbox().has_value(), deadline);
        now = now.addSecs(30);
        // The clock has moved 30 seconds, but no scan has started, so nothing has elapsed.
        QCOMPARE(model.scanElapsedSeconds(), 0);
        // Has to be set before scan(). Holding the scan keeps it under way while the clock is
        // moved, however fast the tool is.
        m_service->holdScans = true;
        model.scan(context());
        QCOMPARE(model.scanElapsedSeconds(), 0);
        now = now.addSecs(7);
        QCOMPARE(model.scanElapsedSeconds(), 7);
        // The scan began at 9:00:30 and the clock now reads 8:59:37, a difference of -53 seconds.
        // The model reports 0 rather than a negative time.
        now = now.addSecs(-60); // the system clock set back
        QCOMPARE(model.scanElapsedSeconds(), 0);
        // A signal is not stored for later listeners, so the gate may open only once the scan is
        // known to be waiting. Opened earlier, it could leave the scan held for good.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldScans, 1, deadline);
        Q_EMIT m_service->gate.opened();
        waitFor(model, Kind::results);
        QCOMPARE(model.scanElapsedSeconds(), 0);
        // The next scan counts from its own start.
        m_service->holdScans = false;
        now = now.addSecs(100);
        model.scan(context());
        now = now.addSecs(3);
        // Counts from the second start, 9:01:17, and gives 3. Counting from the first start would
        // give 50.
        QCOMPARE(model.scanElapsedSeconds(), 3);
        waitFor(model, Kind::results);
    }

    void selection_groupsAndSizes()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        const CleanupGroup group = model.groups().constFirst();
        QVERIFY(!model.isFullySelected(group));
        // One message is selected first so that the group toggle meets a partly filled group.
        // Inverting each message would then drop this one, and the size check would show it.
        model.toggle(group.messages.at(0));
        model.toggle(group); // adds the rest, clears nothing
        QVERIFY(model.isFullySelected(group));
        QCOMPARE(model.selection().size(), group.messages.size());
        QCOMPARE(model.selectedBytes(), CleanupPresentation::groupBytes(group));
        model.toggle(group.messages.at(1));
        QVERIFY(!model.isFullySelected(group));
        // The group lacks one message, so the first toggle fills it again. The second finds it
        // full and clears it. The two calls together end with an empty selection.
        model.toggle(group);
        model.toggle(group);
        QVERIFY(model.selection().isEmpty());
        // An empty group counts as not fully selected, although "all of its messages are selected"
        // holds trivially for it.
        QVERIFY(!model.isFullySelected(CleanupGroup{}));

        model.toggle(group.messages.at(0));
        model.restart();
        QCOMPARE(model.phase().kind(), Kind::setup);
        QVERIFY(model.groups().isEmpty());
        QVERIFY(model.selection().isEmpty());
    }

    void scan_failureShowsTheErrorAndReturnsToSetup()
    {
        freshStore(5);
        CleanupModel model;
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        // Written after the accounts are read, so that only the scan meets the changed mailbox.
        FaultControl::write(
            m_root, QJsonObject{{QStringLiteral("cleanup"),
                                 QJsonObject{{QStringLiteral("scanChange"), QStringLiteral("add")}}}});
        model.scan(context());
        // Waits for the notice, since the phase alone cannot tell a failed scan from a cancelled
        // one: both return to setup, but cancelling leaves no notice.
        QTRY_VERIFY_WITH_TIMEOUT(model.notice().has_value(), deadline);
        QCOMPARE(model.phase().kind(), Kind::setup);
        QCOMPARE(model.notice()->text, CleanupError::mailboxChanged().description());
    }

    void scan_cancelledShowsNothingAndItsLateResultIsDropped()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        const QList<CleanupGroup> before = model.groups();
        // The service delivers this scan's result even though it was cancelled, after the cancel.
        m_service->ignoreStop = true;
        m_service->holdScans = true;
        model.scan(context());
        model.cancel();
        // Cancelling takes effect at once for the user, while the service call is still held.
        QCOMPARE(model.phase().kind(), Kind::setup);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldScans, 1, deadline);
        Q_EMIT m_service->gate.opened();
        // One account read and two scans, the held one included. The event loop then runs once
        // more, so that a late result would have had its chance to replace the groups.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls, 3, deadline);
        QCoreApplication::processEvents();
        QCOMPARE(model.phase().kind(), Kind::setup);
        QCOMPARE(model.groups(), before);
        QVERIFY(!model.notice());
    }

    void scan_aNewScanSupersedesTheAbandonedOne()
    {
        freshStore(800); // enough for candidates to move; Archives stays empty
        CleanupModel model;
        model.loadAccounts(context());
        waitFor(model, Kind::setup);
        // The first scan is held back; the second, of another folder, is not.
        m_service->ignoreStop = true;
        m_service->holdScans = true;
        model.setMailbox(QStringLiteral("Archives"));
        model.scan(context());
        model.cancel();
        // Lowered before the second scan, so that only the abandoned one waits at the gate and the
        // inbox scan can finish first.
        m_service->holdScans = false;
        model.setMailbox(inbox);
        model.scan(context());
        waitFor(model, Kind::results);
        QCOMPARE(model.scannedCount(), 800);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldScans, 1, deadline);
        Q_EMIT m_service->gate.opened();
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls, 3, deadline);
        QCoreApplication::processEvents();
        QCOMPARE(model.phase().kind(), Kind::results);
        // The abandoned scan read a folder with no messages, so accepting its late result would
        // turn 800 into 0.
        QCOMPARE(model.scannedCount(), 800);
        // The late end of the abandoned scan left the results the inbox's: a run goes there.
        QCOMPARE(runFolder(model), qMakePair(account, inbox));
    }

    void run_movesTheSelectionInBatchesAskingBeforeEach()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        const QList<qint64> chosen = select(model, 45);
        QCOMPARE(chosen.size(), 45);
        const QSet<qint64> chosenSet(chosen.cbegin(), chosen.cend());
        const qint64 bytes = model.selectedBytes();
        // A snapshot of the inbox without the chosen ids, taken before the run. Afterwards the
        // whole inbox is compared with it, which catches both a chosen message left behind and
        // another one moved or altered.
        const auto remaining = CleanupFixture::folderState(*m_store, account, inbox, chosenSet);
        const qint64 groupedBefore = model.reclaimableBytes();

        PhaseLog log(model);
        QList<bool> trashingSeen;
        m_service->afterQuestion = [&](int) { trashingSeen.append(model.isTrashing()); };
        model.clean(context());
        QVERIFY(model.isTrashing());
        waitFor(model, Kind::results);

        using P = CleanupModel::Phase;
        // Batches hold 20 messages, so 45 go as 20, 20 and 5. Each cleaning phase carries the
        // number handled so far, and the service asks before each batch, which gives three
        // questions.
        QCOMPARE(log.phases, (QList<P>{P::cleaning(0, 45), P::cleaning(20, 45), P::cleaning(40, 45),
                                       P::cleaning(45, 45), P::results()}));
        QCOMPARE(m_service->questions, 3);
        QCOMPARE(trashingSeen, (QList<bool>{true, true, true}));
        QVERIFY(!model.isTrashing());
        QCOMPARE(m_service->trashAccount, account);
        QCOMPARE(m_service->trashMailbox, inbox);
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, false);
        QCOMPARE(model.notice()->text, CleanupPresentation::completeRunNotice(45, 45, bytes).text);
        QVERIFY(model.notice()->text.startsWith(QStringLiteral("45 messages mis à la corbeille (")));
        QVERIFY(model.selection().isEmpty());
        for (const CleanupGroup& group : model.groups()) {
            for (const MailboxMessage& message : group.messages)
                QVERIFY(!chosenSet.contains(message.id));
        }
        // The moved bytes leave the reclaimable total exactly once, even though a message may
        // appear in several groups.
        QCOMPARE(model.reclaimableBytes(), groupedBefore - bytes);
        QCOMPARE(CleanupFixture::folderState(*m_store, account, inbox), remaining);
        QCOMPARE(m_store->messages(account, trashFolder).size(), 45);
    }

    void run_stopAskedDuringASecondBatchEndsAfterIt()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        select(model, 45);
        PhaseLog log(model);
        // The user clicks stop while the second batch runs.
        m_service->afterQuestion = [&](int question) {
            // Runs after the second question has been answered, so the second batch still goes
            // through. The phase turns to stopping at 20, reaches 40 when that batch ends, and the
            // third question is where the run stops.
            if (question == 2)
                model.cancel();
        };
        model.clean(context());
        waitFor(model, Kind::setup);

        using P = CleanupModel::Phase;
        QCOMPARE(log.phases, (QList<P>{P::cleaning(0, 45), P::cleaning(20, 45), P::stopping(20, 45),
                                       P::stopping(40, 45), P::setup()}));
        QCOMPARE(m_service->questions, 3);
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, true);
        QCOMPARE(
            model.notice()->text,
            QStringLiteral("Arrêt effectif après le lot en cours : 40 messages mis à la corbeille, 5 non "
                           "traités. Relancez l'analyse avant toute nouvelle action."));
        QVERIFY(model.groups().isEmpty());
        QVERIFY(model.selection().isEmpty());
        QCOMPARE(m_store->messages(account, trashFolder).size(), 40);
        // The account and folder stay chosen: a new scan can start at once.
        QCOMPARE(model.mailbox(), std::optional<QString>(inbox));
        model.scan(context());
        waitFor(model, Kind::results);
        // 800 minus the 40 already in the trash. The 5 messages not handled are still in the inbox
        // and are scanned again.
        QCOMPARE(model.scannedCount(), 760);
    }

    // A stopped run counts as not handled only the ids never handed to Mail: a message that Mail no
    // longer found was handed over, so it is neither moved nor "non traité".
    void run_stoppedWithAMissingMessage_countsOnlyTheIdsNeverHandedOver()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        const QList<qint64> chosen = select(model, 45);
        // Moved away in Mail after the scan: six ids, so at least one lies in the two batches that
        // are handed over before the stop (the run takes the ids in no particular order).
        m_store->moveMessages(account, inbox, chosen.mid(0, 6), account, QStringLiteral("Archives"));
        m_service->afterQuestion = [&](int question) {
            if (question == 2)
                model.cancel();
        };
        model.clean(context());
        waitFor(model, Kind::setup);

        const qsizetype moved = m_store->messages(account, trashFolder).size();
        // The two batches hand over 40 ids. The last 5 places can hide at most five of the six
        // missing ids, so between one and six fall among the 40, leaving 34 to 39 moved. The five
        // not handled stay five in each case.
        QVERIFY2(moved >= 34 && moved < 40, qPrintable(QString::number(moved)));
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, true);
        QCOMPARE(
            model.notice()->text,
            QStringLiteral("Arrêt effectif après le lot en cours : %1 messages mis à la corbeille, 5 non "
                           "traités. Relancez l'analyse avant toute nouvelle action.")
                .arg(moved));
    }

    void run_stopAskedDuringTheLastBatchCompletes()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        select(model, 25);
        m_service->afterQuestion = [&](int question) {
            // With 25 messages the second batch holds the last 5. Nothing remains for the stop to
            // prevent, so the run ends as complete, with results and no error.
            if (question == 2)
                model.cancel();
        };
        model.clean(context());
        waitFor(model, Kind::results);
        QCOMPARE(model.notice()->isError, false);
        QVERIFY(model.notice()->text.startsWith(QStringLiteral("25 messages mis à la corbeille (")));
        QCOMPARE(model.phase(), CleanupModel::Phase::results());
    }

    void run_aMissingMessageIsReportedWithoutTheSelectionsSizeAsMoved()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        const QList<qint64> chosen = select(model, 3);
        // Moved away in Mail after the scan.
        m_store->moveMessages(account, inbox, {chosen.at(1)}, account, QStringLiteral("Archives"));
        model.clean(context());
        waitFor(model, Kind::results);
        QVERIFY(model.notice());
        // The run reaches results, yet the notice counts as an error because one of the three
        // messages was not found. That message also leaves the selection and the groups, so it
        // cannot be chosen again from stale results.
        QCOMPARE(model.notice()->isError, true);
        QCOMPARE(model.notice()->text,
                 QStringLiteral("2 messages mis à la corbeille. 1 introuvable : déjà déplacé ? L'espace est "
                                "libéré quand vous videz la corbeille de Mail."));
        QVERIFY(model.selection().isEmpty());
        for (const CleanupGroup& group : model.groups()) {
            for (const MailboxMessage& message : group.messages)
                QVERIFY(!chosen.contains(message.id));
        }
        QCOMPARE(m_store->messages(account, trashFolder).size(), 2);
    }

    void run_failingBatchSaysHowFarItGot()
    {
        freshStore(800);
        CleanupModel model;
        scanned(model);
        select(model, 45);
        // Index 24 in ascending order lies between 20 and 39, the places of the second batch. The
        // expected text counts 20 handled messages, so the failing id has to fall there, after one
        // full batch.
        const QList<qint64> order = [&] {
            QList<qint64> ids(model.selection().cbegin(), model.selection().cend());
            std::sort(ids.begin(), ids.end());
            return ids;
        }();
        FaultControl::write(m_root,
                            QJsonObject{{QStringLiteral("cleanup"),
                                         QJsonObject{{QStringLiteral("trashError"),
                                                      QJsonObject{{QStringLiteral("id"), order.at(24)},
                                                                  {QStringLiteral("number"), -1712}}}}}});
        model.clean(context());
        waitFor(model, Kind::setup);
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, true);
        QVERIFY2(model.notice()->text.contains(QStringLiteral("(-1712)")), qPrintable(model.notice()->text));
        // The count covers finished batches only. How far the failing batch got is unknown, hence
        // the wording "peut-être davantage" and the groups being cleared until a new scan.
        QVERIFY2(model.notice()->text.endsWith(QStringLiteral(
                     " 20 messages sur 45 traités avant l'arrêt, peut-être davantage. Relancez "
                     "l'analyse avant toute nouvelle action.")),
                 qPrintable(model.notice()->text));
        QVERIFY(model.groups().isEmpty());
        QVERIFY(!model.isTrashing());
    }

    void run_isRefusedWhenTheChosenFolderIsNotTheScannedOne_data()
    {
        QTest::addColumn<QString>("accountName");
        QTest::addColumn<QString>("folder");
        QTest::addRow("other folder") << account << QStringLiteral("Archives");
        // Both accounts have an inbox of the same name, so this row fails if the model compares
        // folder names without the account.
        QTest::addRow("other account") << QStringLiteral("Perso") << inbox;
    }
    void run_isRefusedWhenTheChosenFolderIsNotTheScannedOne()
    {
        QFETCH(QString, accountName);
        QFETCH(QString, folder);
        freshStore(800);
        CleanupModel model;
        scanned(model);
        select(model, 5);
        model.setAccountName(accountName);
        model.setMailbox(folder);
        model.clean(context());
        // Checked straight after the call: the refusal happens before the service is reached, with
        // the phase and the five selected messages kept. That is what lets the second clean() work
        // without selecting again.
        QCOMPARE(model.phase(), CleanupModel::Phase::results());
        QVERIFY(model.notice());
        QCOMPARE(model.notice()->isError, true);
        QCOMPARE(model.notice()->text, CleanupPresentation::folderChangedSinceScan());
        QCOMPARE(m_service->trashCalls, 0);
        QCOMPARE(model.selection().size(), 5);

        // Back on the scanned folder, the run goes there.
        model.setAccountName(account);
        model.setMailbox(inbox);
        model.clean(context());
        waitFor(model, Kind::results);
        QCOMPARE(m_service->trashMailbox, inbox);
        QCOMPARE(m_store->messages(account, trashFolder).size(), 5);
    }

    void operations_outsideTheirPhaseDoNothing()
    {
        freshStore(800);
        CleanupModel model;
        model.clean(context()); // setup, no selection
        model.scan(context());  // no folder chosen
        QCOMPARE(model.phase().kind(), Kind::setup);
        QCOMPARE(m_service->scanCalls + m_service->trashCalls, 0);

        scanned(model);
        model.clean(context()); // empty selection
        QCOMPARE(m_service->trashCalls, 0);
        select(model, 30);
        model.clean(context());
        // These three calls come while the first run is under way. A second run, a restart or a
        // scan would each change the groups or the counters, which the checks below show to be
        // unchanged.
        model.clean(context()); // a run is under way
        model.restart();
        model.scan(context());
        QVERIFY(model.isTrashing());
        QVERIFY(!model.groups().isEmpty());
        waitFor(model, Kind::results);
        QCOMPARE(m_service->trashCalls, 1);
        QCOMPARE(m_service->scanCalls, 1);
    }

    void destroyingTheModel_midScanStopsTheScan()
    {
        freshStore(20);
        auto model = std::make_unique<CleanupModel>();
        model->loadAccounts(context());
        waitFor(*model, Kind::setup);
        FaultControl::write(m_root,
                            QJsonObject{{QStringLiteral("osascript"),
                                         QJsonObject{{QStringLiteral("FolderScan.applescript"),
                                                      QJsonObject{{QStringLiteral("hang"), true}}}}}});
        model->scan(context());
        // Gives the scan time to start its child process, so that destroying the model has
        // something running to end.
        QTest::qWait(50);
        model.reset();
        // The hanging child is ended: the call finishes instead of running on.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls, 2, deadline);
    }

    void destroyingTheModel_midRunEndsAfterTheBatchUnderWay()
    {
        freshStore(800);
        auto model = std::make_unique<CleanupModel>();
        scanned(*model);
        select(*model, 45);
        m_service->afterQuestion = [&](int question) {
            if (question == 1)
                model.reset();
        };
        model->clean(context());
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls, 3, deadline);
        // The first batch of 20 was already allowed and completes. The second question is still
        // asked and, with the model gone, ends the run, so the other 25 messages stay in the
        // inbox.
        QCOMPARE(m_service->questions, 2);
        QCOMPARE(m_store->messages(account, trashFolder).size(), 20);
    }
};

// Runs on a QCoreApplication, so no display is needed. The include after it is required because a
// Q_OBJECT class declared in a .cpp file has its generated code compiled in the same unit.
QTEST_GUILESS_MAIN(TestCleanupModel)
#include "tst_CleanupModel.moc"
