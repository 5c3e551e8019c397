#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Chrome/SourceMenuModel.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/DraftService.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "MailReadFixtures.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/HeldSecretStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Reading a folder: progress, merge and remembered folder, the limit, cached analyses, refusals and
// failures, stopping, stale results, re-reading, resuming at launch, and the state going away.
using namespace Corvelle;
using namespace Corvelle::MailReadFixtures;
using Phase = MailReadModel::Phase;

namespace {

const QString inbox = QStringLiteral("INBOX");
const QString archives = QStringLiteral("Archives");

// True for an empty flow as well, so callers check the number of items separately.
bool allFrom(const FlowModel& flow, const QString& folder)
{
    return std::all_of(flow.items().cbegin(), flow.items().cend(),
                       [&](const WorkItem& item) { return item.isReal && item.folder == folder; });
}

// The ids of the flow's analysed items, in the flow's order.
QStringList analysedIds(const FlowModel& flow)
{
    QStringList ids;
    for (const WorkItem& item : flow.items())
        if (item.processing.isAnalysed())
            ids.append(item.id);
    return ids;
}

// Shared by the cache tests, which store it under a message's content hash and then look for it on
// the matching item.
FlowAnalysis cachedAnalysis()
{
    FlowAnalysis analysis;
    analysis.nature = MailNature::clientRequest;
    analysis.action = ExpectedAction::reply;
    analysis.urgency = Urgency::today;
    analysis.summary = QStringLiteral("Résumé gardé en cache");
    return analysis;
}

// The folder's newest messages as an earlier launch read them, straight from the reading service.
QList<ReadMessage> readDirectly(const QString& folder, int limit)
{
    // The service and its runner are temporaries that live until the end of this statement, so the
    // task must be awaited within it. The content hashes taken from these messages must equal
    // those of the model's own read, or the cache would find nothing.
    return Testing::await(AppleScriptReadingService(OsascriptRunner(tool()))
                              .recentMessages(travail, folder, limit, 8000, {}, {}),
                          deadline);
}

// The folder's reading as Mail may give it: the newest messages, the first `repeats` of them listed a
// second time in place of as many others, so that the read returns as many messages as asked for.
class RepeatingReader final : public MailReadingService
{
public:
    // Keeps a reference to `inner`, which must outlive this reader and a read in progress.
    explicit RepeatingReader(MailReadingService& inner, int repeats) : m_inner(inner), m_repeats(repeats) {}

    // The strings are taken by value because a coroutine's parameters are kept in its frame:
    // references could dangle once the read is suspended.
    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit, int maxBody,
                                                   Progress progress, std::stop_token stop) override
    {
        QList<ReadMessage> messages =
            co_await m_inner.recentMessages(account, mailbox, limit, maxBody, std::move(progress), stop);
        // With 30 messages and 4 repeats this joins the first 26 with the first 4 again: still 30
        // entries, but 26 distinct messages. The inner read must return at least `m_repeats`
        // messages for this to hold.
        messages = messages.mid(0, messages.size() - m_repeats) + messages.mid(0, m_repeats);
        co_return messages;
    }

private:
    MailReadingService& m_inner;
    int m_repeats;
};

} // namespace

// A macro rather than a function, because QTRY_VERIFY leaves the enclosing function on a timeout
// and must therefore end the test itself. It only waits for reading to stop: done, failed and
// cancelled all satisfy it, as does a read that never began, so the tests check the phase
// afterwards.
#define WAIT_FOR_END(state) QTRY_VERIFY_WITH_TIMEOUT(!(state).model.phase().isReading(), deadline)

// Qt Test runs the private slots in the order declared here, and calls a slot ending in `_data`
// first to get the rows of the test it is named after. The tests don't lean on that order, since
// each builds its own Mail and State.
class TestMailReadModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points QStandardPaths at its test locations, so that files written through it stay apart
    // from the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void read_reportsProgressMergesAndRemembersTheFolder();
    void read_countsTheMessagesReadNotTheItemsTheyMergeInto();
    void read_clampsTheLimit_data();
    void read_clampsTheLimit();
    void read_appliesCachedAnalyses_andReReadKeepsThem();
    void read_neverWaitsOnTheKeyStore_cachedAnalysesApplyWhenTheKeyArrives();
    void read_withoutFolderOrWhileReading_doesNothing();
    void read_refusedWhileTheReviewIsOpen_data();
    void read_refusedWhileTheReviewIsOpen();
    void read_failure_showsTheMailErrorAndLeavesTheFlow_data();
    void read_failure_showsTheMailErrorAndLeavesTheFlow();
    void cancel_showsCancelledAndNoError();
    void useDemo_duringARead_stopsItAndTheDemonstrationStays_data();
    void useDemo_duringARead_stopsItAndTheDemonstrationStays();
    void staleResult_isDroppedSilently_data();
    void staleResult_isDroppedSilently();
    void reread_readsTheShownFolderNotTheLastChosen();
    void reread_ofAMessageMovedOutAndBack_keepsTheWorkAndDraftsReachIt();
    void resumeLastFolder_data();
    void resumeLastFolder();
    void destroyingTheStateMidway_crashesNothing_data();
    void destroyingTheStateMidway_crashesNothing();
};

void TestMailReadModel::read_reportsProgressMergesAndRemembersTheFolder()
{
    // Two messages more than the limit of 10, so the limit and not the folder's size decides how
    // many are read.
    Mail mail{{inbox, 12}};
    State state;
    state.choose(inbox, 10);
    QList<Phase> phases;
    connect(&state.model, &MailReadModel::phaseChanged, this, [&] { phases.append(state.model.phase()); });

    const QDateTime before = QDateTime::currentDateTime();
    state.model.read(state.context());
    // The phase is already reading when `read` returns, before the event loop has run.
    // WAIT_FOR_END depends on this, as it would otherwise pass at once.
    QCOMPARE(state.model.phase(), Phase::reading(0));
    WAIT_FOR_END(state);
    const QDateTime after = QDateTime::currentDateTime();

    // Progress climbs while reading, then the read ends done with the number of messages returned.
    QVERIFY(phases.size() >= 3);
    // Leaves out the first phase, reading(0), and the last, done. With the least allowed, three
    // phases, only index 1 is compared, with the 0 before it.
    for (qsizetype i = 1; i + 1 < phases.size(); ++i) {
        QVERIFY(phases[i].isReading());
        QVERIFY(phases[i].progress() > phases[i - 1].progress());
    }
    const Phase done = state.model.phase();
    QCOMPARE(done.kind(), Phase::Kind::done);
    // The time of the read is only known to lie between the two clock readings taken around it.
    QVERIFY(done.at() >= before && done.at() <= after);
    QCOMPARE(done.count(), 10);

    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    QCOMPARE(state.flow.items().size(), 10);
    QVERIFY(allFrom(state.flow, inbox));
    // The first figure counts the items added: the demonstration's items are not merged with the
    // folder's, so all 10 are new.
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{10, 0, 0, 0}));
    QCOMPARE(state.preferences.lastReadFolder(), (PreferencesStore::LastRead{{travail, inbox}, 10}));
}

// 30 messages read, 4 of them listed twice: the flow holds 26 items, and the read is done with 30, the
// number of messages Mail returned.
void TestMailReadModel::read_countsTheMessagesReadNotTheItemsTheyMergeInto()
{
    Mail mail{{inbox, 40}};
    State state;
    RepeatingReader repeating(state.reader, 4);
    FlowContext context = state.context();
    // Only this copy of the context reads through the repeating reader, which passes the call on
    // to the state's own.
    context.reader = &repeating;
    state.choose(inbox, 30);
    state.model.read(context);
    WAIT_FOR_END(state);

    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
    QCOMPARE(state.model.phase().count(), 30);
    QCOMPARE(state.flow.items().size(), 26);
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{26, 0, 0, 0}));
    QCOMPARE(state.preferences.lastReadFolder(), (PreferencesStore::LastRead{{travail, inbox}, 30}));
}

// The limit used for a read is held between 5 and 50; one row crosses each bound.
void TestMailReadModel::read_clampsTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("read");
    QTest::addRow("3 reads 5") << 3 << 5;
    QTest::addRow("80 reads 50") << 80 << 50;
}

void TestMailReadModel::read_clampsTheLimit()
{
    QFETCH(int, limit);
    QFETCH(int, read);
    // More than 50 messages, so that a result of 50 comes from the clamp and not from the folder
    // running out.
    Mail mail{{inbox, 55}};
    State state;
    state.choose(inbox, limit);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.flow.items().size(), read);
    QCOMPARE(state.model.phase().count(), read);
    // The model keeps the limit as it was chosen, 3 or 80, while the read and the remembered
    // folder use the clamped one.
    QCOMPARE(state.model.limit(), limit);
    QCOMPARE(state.preferences.lastReadFolder()->limit, read);
}

void TestMailReadModel::read_appliesCachedAnalyses_andReReadKeepsThem()
{
    Mail mail{{inbox, 6}};
    State state;
    // An earlier launch analysed the second newest message.
    const QList<ReadMessage> direct = readDirectly(inbox, 5);
    const ReadMessage& known = direct.at(1);
    // The entry is filed under the message's content hash, while the flow knows the item by the
    // message's identity; the test goes from one to the other through `known`.
    state.cache.store(cachedAnalysis(), known.contentHash(), QDateTime::currentDateTime());

    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);

    QCOMPARE(analysedIds(state.flow), QStringList{known.identity()});
    // The result can be dereferenced without a check, since the comparison above has just found an
    // item with this id.
    const WorkItem item = *std::find_if(state.flow.items().cbegin(), state.flow.items().cend(),
                                        [&](const WorkItem& w) { return w.id == known.identity(); });
    QCOMPARE(item.summary, cachedAnalysis().summary);
    QCOMPARE(item.urgency, Urgency::today);

    // A new message arrives; the re-read adds it and the unchanged items keep their analysis.
    mail.store().addMessage(
        travail, inbox,
        Fixture::received(Fixture::message(QStringLiteral("Nouveau"), QStringLiteral("new@x")), 10));
    state.model.read(state.context());
    WAIT_FOR_END(state);
    // The limit is still 5, so the new message pushes the oldest one out of the reading: 1 added,
    // 4 kept, 1 gone.
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{1, 4, 0, 1}));
    QCOMPARE(analysedIds(state.flow), QStringList{known.identity()});
}

// A keyring that holds the cache's key behind an unanswered prompt: the folder's messages show at
// once, and the analyses kept from an earlier launch apply once the key arrives.
void TestMailReadModel::read_neverWaitsOnTheKeyStore_cachedAnalysesApplyWhenTheKeyArrives()
{
    Mail mail{{inbox, 6}};
    State state;
    const QList<ReadMessage> direct = readDirectly(inbox, 5);
    const ReadMessage& known = direct.at(1);
    QTemporaryDir folder;
    auto earlier = std::make_shared<InMemorySecretStore>();
    {
        // This cache lives only in the block, so it is gone before a second one opens the same
        // folder. Its key is awaited before the analysis is stored, and is read back from
        // `earlier` below.
        AnalysisCache previousLaunch(folder.path(), SecretWorker::make(earlier));
        Testing::await(previousLaunch.ready(true));
        previousLaunch.store(cachedAnalysis(), known.contentHash(), QDateTime::currentDateTime());
    }
    auto held = std::make_shared<Testing::HeldSecretStore>();
    // Saved through the inner store, past the hold, so that the setup doesn't wait on the prompt.
    // It has to be the first cache's key, or the second cache could not read what the first one
    // wrote.
    held->inner().save(*earlier->read(AnalysisCache::keyAccount()), AnalysisCache::keyAccount());
    AnalysisCache cache(folder.path(), SecretWorker::make(held));
    FlowContext context = state.context();
    context.analysisCache = &cache;

    state.choose(inbox, 5);
    state.model.read(context);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
    QCOMPARE(state.flow.items().size(), 5);
    // The read is done and the analysis is still absent, which shows that the read did not wait
    // for the key.
    QVERIFY(analysedIds(state.flow).isEmpty());

    held->letThrough();
    // No second read is started: the analysis reaches the items already in the flow, some turns of
    // the event loop after the key is released.
    QTRY_COMPARE_WITH_TIMEOUT(analysedIds(state.flow), QStringList{known.identity()}, deadline);
    QVERIFY(!held->ranOnTheMainThread);
}

void TestMailReadModel::read_withoutFolderOrWhileReading_doesNothing()
{
    Mail mail{{inbox, 5}};
    mail.delay(200);
    State state;

    state.model.setAccount(travail); // no folder
    QCOMPARE(state.model.account(), std::optional<QString>(travail));
    state.model.read(state.context());
    // Without a folder the call changes neither the phase nor the generation, so it leaves no
    // trace of a read.
    QCOMPARE(state.model.phase(), Phase{});
    QCOMPARE(state.model.generation(), 0u);

    state.choose(inbox, 5);
    state.model.read(state.context());
    // Made while the first read is running, this call is ignored: the reader is called once and
    // the generation stays at 1.
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.reader.calls->started, 1);
    QCOMPARE(state.model.generation(), 1u);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
}

void TestMailReadModel::read_refusedWhileTheReviewIsOpen_data()
{
    QTest::addColumn<bool>("openedDuringTheRead");
    QTest::addRow("open before the read") << false;
    QTest::addRow("opened while reading") << true;
}

void TestMailReadModel::read_refusedWhileTheReviewIsOpen()
{
    QFETCH(bool, openedDuringTheRead);
    Mail mail{{inbox, 5}};
    State state;
    state.choose(inbox, 5);
    // Taken before the read, to show that a refusal leaves the items exactly as they were.
    const QList<WorkItem> demo = state.flow.items();

    if (!openedDuringTheRead)
        state.flow.replies()->setReviewing(true);
    state.model.read(state.context());
    if (openedDuringTheRead) {
        QVERIFY(state.model.phase().isReading());
        state.flow.replies()->setReviewing(true);
    }
    WAIT_FOR_END(state);

    QCOMPARE(state.model.phase(),
             Phase::failed(QStringLiteral("Fermez la revue des réponses avant de relire le dossier.")));
    // The review is checked twice. Open beforehand, it stops the read before the reader is called,
    // so both counts stay 0; opened during the read, it turns away the messages when they arrive,
    // so both are 1.
    QCOMPARE(state.reader.calls->started, openedDuringTheRead ? 1 : 0);
    QCOMPARE(state.model.generation(), openedDuringTheRead ? 1u : 0u);
    QVERIFY(state.flow.sources()->source().isDemo());
    QCOMPARE(state.flow.items(), demo);
    QVERIFY(!state.preferences.lastReadFolder());
}

void TestMailReadModel::read_failure_showsTheMailErrorAndLeavesTheFlow_data()
{
    QTest::addColumn<int>("error"); // 0: the store is missing (Mail is not open)
    QTest::addColumn<QString>("shown");
    // The expected text comes from MailError itself, so rewording a message doesn't break the
    // test.
    QTest::addRow("Mail not open") << 0 << MailError::mailNotRunning().description();
    QTest::addRow("automation refused") << -1743 << MailError::automationDenied().description();
}

void TestMailReadModel::read_failure_showsTheMailErrorAndLeavesTheFlow()
{
    QFETCH(int, error);
    QFETCH(QString, shown);
    Mail mail{{inbox, 5}};
    if (error == 0)
        mail.closeMail();
    else
        mail.failWith(error);
    State state;
    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase(), Phase::failed(shown));
    QVERIFY(state.flow.sources()->source().isDemo());
    QVERIFY(!state.preferences.lastReadFolder());
}

void TestMailReadModel::cancel_showsCancelledAndNoError()
{
    Mail mail{{inbox, 5}};
    mail.hang();
    State state;
    state.choose(inbox, 5);

    state.model.cancel(); // nothing to cancel
    QCOMPARE(state.model.phase(), Phase{});
    // Cancelling while idle must not move the generation, or the numbers checked further down
    // would be off by one.
    QCOMPARE(state.model.generation(), 0u);

    QList<Phase> phases;
    connect(&state.model, &MailReadModel::phaseChanged, this, [&] { phases.append(state.model.phase()); });
    state.model.read(state.context());
    // Cancelling only once the reader has been called makes sure there is a running child to end.
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->started, 1, deadline);
    QCOMPARE(state.model.generation(), 1u);
    state.model.cancel();
    QCOMPARE(state.model.phase(), Phase::cancelled());
    // A cancel moves the generation on just as a read does: 1 for the read, 2 for the cancel, 3
    // for the later read.
    QCOMPARE(state.model.generation(), 2u);

    // The hung child is ended; what comes back changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, 1, deadline);
    // Gives whatever the finished read has queued a chance to run before the test states that
    // nothing changed.
    QCoreApplication::processEvents();
    // The whole list is compared, so a late progress, failure or done phase after the cancel would
    // show here.
    QCOMPARE(phases, (QList<Phase>{Phase::reading(0), Phase::cancelled()}));
    QVERIFY(state.flow.sources()->source().isDemo());
    QVERIFY(!state.preferences.lastReadFolder());

    // A later read starts afresh.
    mail.behave();
    state.model.read(state.context());
    QCOMPARE(state.model.generation(), 3u);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
}

void TestMailReadModel::useDemo_duringARead_stopsItAndTheDemonstrationStays_data()
{
    QTest::addColumn<bool>("fromMenu");   // the source menu's entry, else the Flux command
    QTest::addColumn<bool>("fromFolder"); // a folder is shown when the read starts
    QTest::addRow("Flux command, from a folder") << false << true;
    QTest::addRow("source menu, from a folder") << true << true;
    QTest::addRow("source menu, from the demonstration") << true << false;
}

// Back to the demonstration while a folder read runs ("Revenir à la démo", or the source menu's
// "Démo : 50 mails fictifs"): the read is stopped, so its result neither takes the flow back to the
// folder nor remembers it for the next launch.
void TestMailReadModel::useDemo_duringARead_stopsItAndTheDemonstrationStays()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, fromFolder);
    Mail mail{{inbox, 6}, {archives, 7}};
    State state;
    if (fromFolder) {
        state.choose(inbox, 10);
        state.model.read(state.context());
        WAIT_FOR_END(state);
        QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    } else {
        // Something must be remembered beforehand, or finding nothing remembered after the return
        // to the demonstration would prove nothing.
        state.preferences.rememberLastRead(FolderChoice{travail, inbox}, 10); // an earlier launch's
    }
    QVERIFY(state.preferences.lastReadFolder());

    // Set after the first folder has been read, so only the read about to be interrupted is slowed
    // down.
    mail.delay(300);
    state.reader.readsThroughCancel = true; // the stopped read's messages really arrive
    state.choose(archives, 10);
    state.model.read(state.context());
    // The counters run on through the whole test: a read from a folder is the second one, a read
    // from the demonstration the first.
    const int reads = fromFolder ? 2 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->started, reads, deadline);
    if (fromMenu) {
        const FolderReadingActions reading{&state.model, [&state] { return state.context(); }, [] {}};
        const SourceMenu::State menu = SourceMenu::currentState(state.flow, &state.preferences, reading);
        const SourceMenu::Entry demo = SourceMenu::sections(menu).at(0).entries.at(0);
        // The entry was picked by its position, so its action is checked before it is performed.
        QCOMPARE(demo.action, SourceMenu::Action::useDemo);
        QVERIFY(demo.enabled);
        SourceMenu::perform(demo, menu, state.flow, &state.preferences, reading);
    } else {
        state.model.useDemo(state.context());
    }
    // These checks come before the event loop runs again: the switch, the cancelled phase and the
    // forgotten folder take effect within the call.
    QVERIFY(state.flow.sources()->source().isDemo());
    QCOMPARE(state.model.phase(), Phase::cancelled());
    QVERIFY(!state.preferences.lastReadFolder());

    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, reads, deadline);
    QCoreApplication::processEvents();
    QVERIFY(state.flow.sources()->source().isDemo());
    // Checked again now that the stopped read has delivered its messages: none of them was merged
    // into the demonstration.
    QCOMPARE(state.flow.items(), DemoMailbox::items());
    QVERIFY(!state.preferences.lastReadFolder());
    QCOMPARE(state.model.phase(), Phase::cancelled());
}

void TestMailReadModel::staleResult_isDroppedSilently_data()
{
    QTest::addColumn<bool>("newReadAfterCancel");
    QTest::addRow("after a cancel") << false;
    QTest::addRow("after a new read") << true;
}

void TestMailReadModel::staleResult_isDroppedSilently()
{
    QFETCH(bool, newReadAfterCancel);
    Mail mail{{inbox, 6}, {archives, 7}};
    mail.delay(300);
    State state;
    state.reader.readsThroughCancel = true; // the cancelled read's messages really arrive
    state.choose(archives, 10);

    state.model.read(state.context());
    state.model.cancel();
    if (newReadAfterCancel) {
        state.model.setMailbox(inbox);
        state.model.read(state.context());
    }
    // With a new read, both must finish before the checks, so that the cancelled one has had its
    // chance to interfere whichever ends first.
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, newReadAfterCancel ? 2 : 1, deadline);
    QCoreApplication::processEvents();

    if (newReadAfterCancel) {
        QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
        // The folders differ in size, 6 against 7, so messages of the cancelled read would show in
        // the count.
        QCOMPARE(state.flow.items().size(), 6);
        QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
        QVERIFY(allFrom(state.flow, inbox));
        QCOMPARE(state.preferences.lastReadFolder()->folder, (FolderChoice{travail, inbox}));
    } else {
        QCOMPARE(state.model.phase(), Phase::cancelled());
        QVERIFY(state.flow.sources()->source().isDemo());
        QVERIFY(!state.preferences.lastReadFolder());
    }
}

void TestMailReadModel::reread_readsTheShownFolderNotTheLastChosen()
{
    Mail mail{{inbox, 8}, {archives, 7}};
    State state;
    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    const QString worked = state.flow.items().first().id;
    // A change made by the user, which the merge of the later re-read has to carry over.
    state.flow.moves()->setState(worked, WorkState::waiting);

    // The user starts reading another folder and stops.
    mail.hang();
    state.model.setMailbox(archives);
    state.model.setLimit(10);
    state.model.read(state.context());
    // The model's choice is now "Archives" while the flow still shows INBOX, the disagreement that
    // `reread` has to settle.
    state.model.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, 2, deadline);
    mail.behave();

    state.model.reread(state.context());
    QCOMPARE(state.model.account(), std::optional<QString>(travail));
    QCOMPARE(state.model.mailbox(), std::optional<QString>(inbox));
    // The folder goes back to the one shown, but the limit last chosen stays.
    QCOMPARE(state.model.limit(), 10);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
    QCOMPARE(state.flow.items().size(), 8);
    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    // The limit has gone from 5 to 10 and the folder holds 8 messages: the 5 already shown are
    // kept and 3 are added.
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{3, 5, 0, 0}));
    const auto it = std::find_if(state.flow.items().cbegin(), state.flow.items().cend(),
                                 [&](const WorkItem& w) { return w.id == worked; });
    QVERIFY(it != state.flow.items().cend());
    QCOMPARE(it->state, WorkState::waiting);
}

// The user moves a message out of the folder and back in Mail: it comes back under a new Mail id. The
// re-read keeps the work done on it, and a reply draft then reaches the message where it is now.
void TestMailReadModel::reread_ofAMessageMovedOutAndBack_keepsTheWorkAndDraftsReachIt()
{
    Mail mail{{inbox, 3}, {archives, 0}};
    State state;
    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    // The item's id is made of the account, the folder and the message's own identifier, not of
    // Mail's number for it, so it survives the move.
    const QString worked = QStringLiteral("mail:Travail|INBOX|INBOX-1@x");
    state.flow.moves()->setState(worked, WorkState::waiting);

    // Mail's current number for the message, or 0 when it isn't in the folder.
    const auto idInInbox = [&] {
        const QList<MailStandIn::MessageRecord> records = mail.store().messages(travail, inbox);
        const auto it =
            std::find_if(records.cbegin(), records.cend(), [](const MailStandIn::MessageRecord& r) {
                return r.messageId == QStringLiteral("INBOX-1@x");
            });
        return it == records.cend() ? qint64(0) : it->id;
    };
    const qint64 first = idInInbox();
    // The message gets another number in "Archives", and the way back needs that one.
    const qint64 out = mail.store().moveMessage(travail, inbox, first, travail, archives);
    mail.store().moveMessage(travail, archives, out, travail, inbox);
    const qint64 back = idInInbox();
    // Confirms that the number really changed; with the same one, the checks below would pass
    // without testing anything.
    QVERIFY(back != 0 && back != first);

    state.model.reread(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{0, 3, 0, 0}));
    const auto it = std::find_if(state.flow.items().cbegin(), state.flow.items().cend(),
                                 [&](const WorkItem& w) { return w.id == worked; });
    QVERIFY(it != state.flow.items().cend());
    QCOMPARE(it->state, WorkState::waiting);
    // The merge keeps the user's work but takes over the new number, by which the draft finds its
    // message.
    QCOMPARE(it->mailID, back);

    // Works on the same store directory as `mail`, so the draft can be counted there afterwards.
    MailAutomationService service(std::make_shared<MailStandIn::StandInScriptHost>(mail.store().root()));
    FlowContext context = state.context();
    context.mail = &service;
    ReplyProposal proposal;
    proposal.id = worked;
    proposal.text = QStringLiteral("Bien reçu, merci.");
    // Turns a MailError into a test failure that carries its text.
    try {
        DraftService().create(context, proposal, *it);
    } catch (const MailError& error) {
        QFAIL(qPrintable(error.description()));
    }
    const QString drafts = mail.store().draftsFolder(travail);
    QCOMPARE(mail.store().messages(travail, drafts).size(), 1);
}

void TestMailReadModel::resumeLastFolder_data()
{
    QTest::addColumn<QString>("remembered"); // empty: nothing remembered
    QTest::addColumn<int>("rememberedLimit");
    QTest::addColumn<bool>("folderShown");
    QTest::addColumn<int>("expectedCount"); // -1: no read
    // The limit of 80 is brought down to the maximum, and the folder's 9 messages are fewer than
    // that, so 9 are read.
    QTest::addRow("remembered folder, limit clamped") << inbox << 80 << false << 9;
    QTest::addRow("nothing remembered") << QString() << 0 << false << -1;
    QTest::addRow("a folder is shown") << archives << 5 << true << -1;
}

void TestMailReadModel::resumeLastFolder()
{
    QFETCH(QString, remembered);
    QFETCH(int, rememberedLimit);
    QFETCH(bool, folderShown);
    QFETCH(int, expectedCount);
    Mail mail{{inbox, 9}, {archives, 7}};
    State state;
    if (folderShown) {
        state.choose(inbox, 5);
        state.model.read(state.context());
        WAIT_FOR_END(state);
    }
    if (!remembered.isEmpty())
        state.preferences.rememberLastRead({travail, remembered}, rememberedLimit);

    state.model.resumeLastFolder(state.context());
    if (expectedCount < 0) {
        // Checking at once is enough, because a read that starts sets its phase within the call.
        QVERIFY(!state.model.phase().isReading());
        return;
    }
    QCOMPARE(state.model.mailbox(), std::optional<QString>(remembered));
    // Unlike a limit chosen by the user, which the model keeps as given, a remembered one is
    // clamped before it is set.
    QCOMPARE(state.model.limit(), MailReadModel::maximumLimit);
    WAIT_FOR_END(state);
    QCOMPARE(state.flow.items().size(), expectedCount);
    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, remembered));
}

void TestMailReadModel::destroyingTheStateMidway_crashesNothing_data()
{
    QTest::addColumn<bool>("listing");
    QTest::addColumn<bool>("hung");
    QTest::addRow("hung read") << false << true;
    QTest::addRow("read whose result arrives") << false << false;
    QTest::addRow("listing") << true << false;
}

void TestMailReadModel::destroyingTheStateMidway_crashesNothing()
{
    QFETCH(bool, listing);
    QFETCH(bool, hung);
    Mail mail{{inbox, 5}};
    if (hung)
        mail.hang();
    else
        mail.delay(200);
    // On the heap, so that it can be destroyed while its work is still under way.
    auto* state = new State;
    state->reader.readsThroughCancel = !hung; // the messages arrive after the state is gone
    // A copy of the shared pointer, so the counters can still be read once the state is gone.
    // Listing the accounts is counted by the cleanup service, reading by the reader.
    const std::shared_ptr<Calls> calls = listing ? state->cleanup.calls : state->reader.calls;
    state->choose(inbox, 5);
    if (listing)
        state->model.loadAccounts(state->context());
    else
        state->model.read(state->context());
    // Destroying the state before the work has begun would not test an interruption.
    QTRY_COMPARE_WITH_TIMEOUT(calls->started, 1, deadline);

    delete state;
    QTRY_COMPARE_WITH_TIMEOUT(calls->finished, 1, deadline);
    // Runs what the finished work has queued; a continuation that still touched the destroyed
    // model would do so here.
    QCoreApplication::processEvents();
}

// Starts a QCoreApplication only: the model needs an event loop but no widgets.
QTEST_GUILESS_MAIN(TestMailReadModel)
#include "tst_MailReadModel.moc"
