#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Settings/SourceMenuModel.h"
#include "FlowFixtures.h"
#include "support/AwaitTask.h"
#include "support/HeldSecretStore.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Corvelle;
using Phase = MailReadModel::Phase;

namespace {

const QString travail = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");
const QString archives = QStringLiteral("Archives");
constexpr int deadline = 30000;

QString tool()
{
    return QStringLiteral(CORVELLE_OSASCRIPT);
}

// Counts that outlive the services, so that a test can wait for a call that ends after the
// application state is gone.
struct Calls
{
    int started = 0;
    int finished = 0;
};

// The real reading service seen from outside: counts its calls and, when asked, reads on through a
// cancel so that a stale result really arrives at the model.
class WatchedReader final : public MailReadingService
{
public:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    bool readsThroughCancel = false;

    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit, int maxBody,
                                                   Progress progress, std::stop_token stop) override
    {
        return run(AppleScriptReadingService(OsascriptRunner(tool())), calls, account, mailbox, limit,
                   maxBody, std::move(progress), readsThroughCancel ? std::stop_token{} : stop);
    }

private:
    static QCoro::Task<QList<ReadMessage>> run(AppleScriptReadingService reader, std::shared_ptr<Calls> calls,
                                               QString account, QString mailbox, int limit, int maxBody,
                                               Progress progress, std::stop_token stop)
    {
        ++calls->started;
        try {
            QList<ReadMessage> messages =
                co_await reader.recentMessages(account, mailbox, limit, maxBody, std::move(progress), stop);
            ++calls->finished;
            co_return messages;
        } catch (...) {
            ++calls->finished;
            throw;
        }
    }
};

// The real clean-up service's listing, counted the same way.
class WatchedCleanup final : public MailCleanupService
{
public:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token stop) override
    {
        return list(AppleScriptCleanupService(OsascriptRunner(tool())), calls, std::move(stop));
    }
    QCoro::Task<QList<MailboxMessage>> scan(QString, QString, ScanProgress, std::stop_token) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<TrashOutcome> trash(QString, QString, QList<qint64>, TrashShouldContinue, TrashProgress,
                                    std::stop_token) override
    {
        throw std::logic_error("not used");
    }

private:
    static QCoro::Task<QList<CleanupAccount>> list(AppleScriptCleanupService service,
                                                   std::shared_ptr<Calls> calls, std::stop_token stop)
    {
        ++calls->started;
        try {
            QList<CleanupAccount> accounts = co_await service.accounts(std::move(stop));
            ++calls->finished;
            co_return accounts;
        } catch (...) {
            ++calls->finished;
            throw;
        }
    }
};

// What the application state holds, as far as reading a folder goes. Destroying it mid-read is what
// quitting the application does.
struct State : QObject
{
    InMemoryDefaults defaults;
    PreferencesStore preferences{defaults};
    QTemporaryDir cacheDir;
    AnalysisCache cache{cacheDir.path(), std::make_shared<InMemorySecretStore>()};
    WatchedReader reader;
    WatchedCleanup cleanup;
    FlowModel flow{DemoMailbox::items()};
    MailReadModel model;

    FlowContext context()
    {
        FlowContext c;
        c.owner = this;
        c.cleanup = &cleanup;
        c.reader = &reader;
        c.preferences = &preferences;
        c.analysisCache = &cache;
        c.flowModel = &flow;
        c.mailReadModel = &model;
        return c;
    }

    void choose(const QString& mailbox, int limit)
    {
        model.setAccount(travail);
        model.setMailbox(mailbox);
        model.setLimit(limit);
    }
};

// Adds `count` messages to a folder, the first one the newest (ages 100, 200, ... seconds).
void fill(Fixture::Store& mail, const QString& folder, int count)
{
    mail.store().createFolder(travail, folder);
    QList<Fixture::NewMessage> batch;
    for (int i = 0; i < count; ++i)
        batch.append(Fixture::received(Fixture::message(QStringLiteral("%1 %2").arg(folder).arg(i),
                                                        QStringLiteral("%1-%2@x").arg(folder).arg(i),
                                                        QStringLiteral("Bonjour,\nmessage %1.").arg(i)),
                                       qint64(i + 1) * 100));
    mail.store().addMessages(travail, folder, batch, false);
}

void delayPrograms(Fixture::Store& mail, int ms)
{
    mail.setProgramFaults(QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("delayMs"), ms}}}});
}

bool allFrom(const FlowModel& flow, const QString& folder)
{
    return std::all_of(flow.items().cbegin(), flow.items().cend(),
                       [&](const WorkItem& item) { return item.isReal && item.folder == folder; });
}

FlowAnalysis cachedAnalysis()
{
    FlowAnalysis analysis;
    analysis.nature = MailNature::clientRequest;
    analysis.action = ExpectedAction::reply;
    analysis.urgency = Urgency::today;
    analysis.summary = QStringLiteral("Résumé gardé en cache");
    return analysis;
}

} // namespace

#define WAIT_FOR_END(state) QTRY_VERIFY_WITH_TIMEOUT(!(state).model.phase().isReading(), deadline)

class TestMailReadModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void read_reportsProgressMergesAndRemembersTheFolder();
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
    void resumeLastFolder_data();
    void resumeLastFolder();
    void loadAccounts_listsAndCaches();
    void loadAccounts_failure_data();
    void loadAccounts_failure();
    void folders_data();
    void folders();
    void favorites_data();
    void favorites();
    void folderList_followsQueryChoiceStarsAndListing();
    void destroyingTheStateMidway_crashesNothing_data();
    void destroyingTheStateMidway_crashesNothing();
};

void TestMailReadModel::read_reportsProgressMergesAndRemembersTheFolder()
{
    Fixture::Store mail;
    fill(mail, inbox, 12);
    State state;
    state.choose(inbox, 10);
    QList<Phase> phases;
    connect(&state.model, &MailReadModel::phaseChanged, this, [&] { phases.append(state.model.phase()); });

    const QDateTime before = QDateTime::currentDateTime();
    state.model.read(state.context());
    QCOMPARE(state.model.phase(), Phase::reading(0));
    QCOMPARE(state.model.generation(), 1u);
    WAIT_FOR_END(state);
    const QDateTime after = QDateTime::currentDateTime();

    // Progress climbs while reading, then the read ends done with the number of messages returned.
    QVERIFY(phases.size() >= 3);
    for (qsizetype i = 1; i + 1 < phases.size(); ++i) {
        QVERIFY(phases[i].isReading());
        QVERIFY(phases[i].progress() > phases[i - 1].progress());
    }
    const Phase done = state.model.phase();
    QCOMPARE(done.kind(), Phase::Kind::done);
    QCOMPARE(done.count(), 10);
    QVERIFY(done.at() >= before && done.at() <= after);

    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    QCOMPARE(state.flow.items().size(), 10);
    QVERIFY(allFrom(state.flow, inbox));
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{10, 0, 0, 0}));
    QCOMPARE(state.preferences.lastReadFolder(), (PreferencesStore::LastRead{{travail, inbox}, 10}));
}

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
    Fixture::Store mail;
    fill(mail, inbox, 55);
    State state;
    state.choose(inbox, limit);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().count(), read);
    QCOMPARE(state.flow.items().size(), read);
    QCOMPARE(state.model.limit(), limit);
    QCOMPARE(state.preferences.lastReadFolder()->limit, read);
}

void TestMailReadModel::read_appliesCachedAnalyses_andReReadKeepsThem()
{
    Fixture::Store mail;
    fill(mail, inbox, 6);
    State state;
    // An earlier launch analysed the second newest message.
    const QList<ReadMessage> direct = Testing::await(
        AppleScriptReadingService(OsascriptRunner(tool())).recentMessages(travail, inbox, 5, 8000, {}, {}),
        deadline);
    const ReadMessage& known = direct.at(1);
    state.cache.store(cachedAnalysis(), known.contentHash(), QDateTime::currentDateTime());

    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);

    const auto analysed = [&state] {
        QStringList ids;
        for (const WorkItem& item : state.flow.items())
            if (item.processing.isAnalysed())
                ids.append(item.id);
        return ids;
    };
    QCOMPARE(analysed(), QStringList{known.identity()});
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
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{1, 4, 0, 1}));
    QCOMPARE(analysed(), QStringList{known.identity()});
}

// A keyring that holds the cache's key behind an unanswered prompt: the folder's messages show at
// once, and the analyses kept from an earlier launch apply once the key arrives.
void TestMailReadModel::read_neverWaitsOnTheKeyStore_cachedAnalysesApplyWhenTheKeyArrives()
{
    Fixture::Store mail;
    fill(mail, inbox, 6);
    State state;
    const QList<ReadMessage> direct = Testing::await(
        AppleScriptReadingService(OsascriptRunner(tool())).recentMessages(travail, inbox, 5, 8000, {}, {}),
        deadline);
    const ReadMessage& known = direct.at(1);
    QTemporaryDir folder;
    auto earlier = std::make_shared<InMemorySecretStore>();
    AnalysisCache(folder.path(), earlier)
        .store(cachedAnalysis(), known.contentHash(), QDateTime::currentDateTime());
    auto held = std::make_shared<Testing::HeldSecretStore>();
    held->inner().save(*earlier->read(AnalysisCache::keyAccount()), AnalysisCache::keyAccount());
    AnalysisCache cache(folder.path(), held);
    FlowContext context = state.context();
    context.analysisCache = &cache;

    state.choose(inbox, 5);
    state.model.read(context);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
    QCOMPARE(state.flow.items().size(), 5);
    const auto analysed = [&state] {
        QStringList ids;
        for (const WorkItem& item : state.flow.items())
            if (item.processing.isAnalysed())
                ids.append(item.id);
        return ids;
    };
    QVERIFY(analysed().isEmpty());

    held->letThrough();
    QTRY_COMPARE_WITH_TIMEOUT(analysed(), QStringList{known.identity()}, deadline);
    QVERIFY(!held->ranOnTheMainThread);
}

void TestMailReadModel::read_withoutFolderOrWhileReading_doesNothing()
{
    Fixture::Store mail;
    fill(mail, inbox, 5);
    delayPrograms(mail, 200);
    State state;

    state.model.setAccount(travail); // no folder
    state.model.read(state.context());
    QCOMPARE(state.model.phase(), Phase::idle());
    QCOMPARE(state.model.generation(), 0u);

    state.choose(inbox, 5);
    state.model.read(state.context());
    state.model.read(state.context());
    QCOMPARE(state.model.generation(), 1u);
    WAIT_FOR_END(state);
    QCOMPARE(state.reader.calls->started, 1);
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
    Fixture::Store mail;
    fill(mail, inbox, 5);
    State state;
    state.choose(inbox, 5);
    const QList<WorkItem> demo = state.flow.items();

    if (!openedDuringTheRead)
        state.flow.replies()->setReviewing(true);
    state.model.read(state.context());
    if (openedDuringTheRead) {
        QVERIFY(state.model.phase().isReading());
        state.flow.replies()->setReviewing(true);
    }
    WAIT_FOR_END(state);

    QCOMPARE(state.model.phase(), Phase::failed(MailReadModel::reviewOpenMessage()));
    QCOMPARE(state.reader.calls->started, openedDuringTheRead ? 1 : 0);
    QVERIFY(state.flow.sources()->source().isDemo());
    QCOMPARE(state.flow.items(), demo);
    QVERIFY(!state.preferences.lastReadFolder());
}

void TestMailReadModel::read_failure_showsTheMailErrorAndLeavesTheFlow_data()
{
    QTest::addColumn<int>("error"); // 0: the store is missing (Mail is not open)
    QTest::addColumn<QString>("shown");
    QTest::addRow("Mail not open") << 0 << MailError::mailNotRunning().description();
    QTest::addRow("automation refused") << -1743 << MailError::automationDenied().description();
}

void TestMailReadModel::read_failure_showsTheMailErrorAndLeavesTheFlow()
{
    QFETCH(int, error);
    QFETCH(QString, shown);
    Fixture::Store mail;
    fill(mail, inbox, 5);
    if (error == 0)
        mail.closeMail();
    else
        mail.setProgramFaults(
            QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("error"), error}}}});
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
    Fixture::Store mail;
    fill(mail, inbox, 5);
    mail.setProgramFaults(QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("hang"), true}}}});
    State state;
    state.choose(inbox, 5);

    state.model.cancel(); // nothing to cancel
    QCOMPARE(state.model.phase(), Phase::idle());
    QCOMPARE(state.model.generation(), 0u);

    QList<Phase> phases;
    connect(&state.model, &MailReadModel::phaseChanged, this, [&] { phases.append(state.model.phase()); });
    state.model.read(state.context());
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->started, 1, deadline);
    state.model.cancel();
    QCOMPARE(state.model.phase(), Phase::cancelled());
    QCOMPARE(state.model.generation(), 2u);

    // The hung child is ended; what comes back changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, 1, deadline);
    QCoreApplication::processEvents();
    QCOMPARE(phases, (QList<Phase>{Phase::reading(0), Phase::cancelled()}));
    QVERIFY(state.flow.sources()->source().isDemo());
    QVERIFY(!state.preferences.lastReadFolder());

    // A later read starts afresh.
    mail.setProgramFaults({});
    state.model.read(state.context());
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
    Fixture::Store mail;
    fill(mail, inbox, 6);
    fill(mail, archives, 7);
    State state;
    if (fromFolder) {
        state.choose(inbox, 10);
        state.model.read(state.context());
        WAIT_FOR_END(state);
        QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    } else {
        state.preferences.rememberLastRead(FolderChoice{travail, inbox}, 10); // an earlier launch's
    }
    QVERIFY(state.preferences.lastReadFolder());

    delayPrograms(mail, 300);
    state.reader.readsThroughCancel = true; // the stopped read's messages really arrive
    state.choose(archives, 10);
    state.model.read(state.context());
    const int reads = fromFolder ? 2 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->started, reads, deadline);
    if (fromMenu) {
        const FolderReadingActions reading{&state.model, [&state] { return state.context(); }, [] {}};
        const SourceMenu::State menu = SourceMenu::currentState(state.flow, &state.preferences, reading);
        const SourceMenu::Entry demo = SourceMenu::sections(menu).at(0).entries.at(0);
        QCOMPARE(demo.action, SourceMenu::Action::useDemo);
        QVERIFY(demo.enabled);
        SourceMenu::perform(demo, menu, state.flow, &state.preferences, reading);
    } else {
        state.model.useDemo(state.context());
    }
    QVERIFY(state.flow.sources()->source().isDemo());
    QCOMPARE(state.model.phase(), Phase::cancelled());
    QVERIFY(!state.preferences.lastReadFolder());

    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, reads, deadline);
    QCoreApplication::processEvents();
    QVERIFY(state.flow.sources()->source().isDemo());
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
    Fixture::Store mail;
    fill(mail, inbox, 6);
    fill(mail, archives, 7);
    delayPrograms(mail, 300);
    State state;
    state.reader.readsThroughCancel = true; // the cancelled read's messages really arrive
    state.choose(archives, 10);

    state.model.read(state.context());
    state.model.cancel();
    if (newReadAfterCancel) {
        state.model.setMailbox(inbox);
        state.model.read(state.context());
        QCOMPARE(state.model.generation(), 3u);
    }
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, newReadAfterCancel ? 2 : 1, deadline);
    QCoreApplication::processEvents();

    if (newReadAfterCancel) {
        QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
        QCOMPARE(state.model.phase().count(), 6);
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
    Fixture::Store mail;
    fill(mail, inbox, 8);
    fill(mail, archives, 7);
    State state;
    state.choose(inbox, 5);
    state.model.read(state.context());
    WAIT_FOR_END(state);
    const QString worked = state.flow.items().first().id;
    state.flow.moves()->setState(worked, WorkState::waiting);

    // The user starts reading another folder and stops.
    mail.setProgramFaults(QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("hang"), true}}}});
    state.model.setMailbox(archives);
    state.model.setLimit(10);
    state.model.read(state.context());
    state.model.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(state.reader.calls->finished, 2, deadline);
    mail.setProgramFaults({});

    state.model.reread(state.context());
    QCOMPARE(state.model.mailbox(), std::optional<QString>(inbox));
    QCOMPARE(state.model.limit(), 10);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().kind(), Phase::Kind::done);
    QCOMPARE(state.model.phase().count(), 8);
    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, inbox));
    QCOMPARE(state.flow.sources()->lastMerge(), (MergeReport{3, 5, 0, 0}));
    const auto it = std::find_if(state.flow.items().cbegin(), state.flow.items().cend(),
                                 [&](const WorkItem& w) { return w.id == worked; });
    QVERIFY(it != state.flow.items().cend());
    QCOMPARE(it->state, WorkState::waiting);
}

void TestMailReadModel::resumeLastFolder_data()
{
    QTest::addColumn<QString>("remembered"); // empty: nothing remembered
    QTest::addColumn<int>("rememberedLimit");
    QTest::addColumn<bool>("folderShown");
    QTest::addColumn<int>("expectedCount"); // -1: no read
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
    Fixture::Store mail;
    fill(mail, inbox, 9);
    fill(mail, archives, 7);
    State state;
    if (folderShown) {
        state.choose(inbox, 5);
        state.model.read(state.context());
        WAIT_FOR_END(state);
    }
    if (!remembered.isEmpty())
        state.preferences.rememberLastRead({travail, remembered}, rememberedLimit);
    const quint64 generation = state.model.generation();

    state.model.resumeLastFolder(state.context());
    if (expectedCount < 0) {
        QCOMPARE(state.model.generation(), generation);
        QVERIFY(!state.model.phase().isReading());
        return;
    }
    QCOMPARE(state.model.account(), std::optional<QString>(travail));
    QCOMPARE(state.model.mailbox(), std::optional<QString>(remembered));
    QCOMPARE(state.model.limit(), MailReadModel::maximumLimit);
    WAIT_FOR_END(state);
    QCOMPARE(state.model.phase().count(), expectedCount);
    QCOMPARE(state.flow.sources()->source(), FlowSource::mail(travail, remembered));
}

void TestMailReadModel::loadAccounts_listsAndCaches()
{
    Fixture::Store mail;
    fill(mail, inbox, 1);
    fill(mail, archives, 1);
    State state;
    QSignalSpy loading(&state.model, &MailReadModel::isLoadingAccountsChanged);

    state.model.loadAccounts(state.context());
    QVERIFY(state.model.isLoadingAccounts());
    QVERIFY(!state.model.isRefreshingAccounts());
    state.model.loadAccounts(state.context()); // one listing at a time
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts(), deadline);

    const QList<CleanupAccount> expected{{travail, {archives, inbox}}};
    QCOMPARE(state.model.accounts(), expected);
    QCOMPARE(state.cleanup.calls->started, 1);
    QCOMPARE(loading.size(), 2);
    QVERIFY(state.model.lastAccountsDuration().value_or(-1) >= 0);
    QVERIFY(!state.model.accountsError() && !state.model.refreshError());
    QCOMPARE(state.preferences.cachedFolders(), std::optional(expected));

    // The next launch shows the cached list at once and refreshes it.
    State next;
    next.preferences.saveFolders(expected);
    next.model.loadAccounts(next.context());
    QCOMPARE(next.model.accounts(), expected);
    QVERIFY(next.model.isRefreshingAccounts());
    QVERIFY(!next.model.isLoadingAccounts());
    QTRY_VERIFY_WITH_TIMEOUT(!next.model.isRefreshingAccounts(), deadline);
    QCOMPARE(next.model.accounts(), expected);
}

void TestMailReadModel::loadAccounts_failure_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("error"); // 0: the store is missing (Mail is not open)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<MailReadModel::ListingFailure>("reason");
    const QString notRunning = MailError::mailNotRunning().description();
    QTest::addRow("cached list stays") << true << 0 << notRunning << MailReadModel::ListingFailure::other;
    QTest::addRow("nothing shown") << false << 0 << notRunning << MailReadModel::ListingFailure::other;
    // The sheet tells a refusal from other failures by this reason, never by the text.
    QTest::addRow("automation refused") << false << -1743 << MailError::automationDenied().description()
                                        << MailReadModel::ListingFailure::automationDenied;
}

void TestMailReadModel::loadAccounts_failure()
{
    QFETCH(bool, cached);
    QFETCH(int, error);
    QFETCH(QString, shown);
    QFETCH(MailReadModel::ListingFailure, reason);
    Fixture::Store mail;
    if (error == 0)
        mail.closeMail();
    else
        mail.setProgramFaults(
            QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("error"), error}}}});
    State state;
    const QList<CleanupAccount> list{{travail, {inbox}}};
    if (cached)
        state.preferences.saveFolders(list);

    state.model.loadAccounts(state.context());
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts() && !state.model.isRefreshingAccounts(),
                             deadline);
    QCOMPARE(state.model.accounts(), cached ? list : QList<CleanupAccount>{});
    QCOMPARE(state.model.refreshError(), cached ? std::optional(shown) : std::nullopt);
    QCOMPARE(state.model.accountsError(), cached ? std::nullopt : std::optional(shown));
    QCOMPARE(state.model.accountsFailure(), cached ? std::nullopt : std::optional(reason));
    QVERIFY(!state.model.lastAccountsDuration());

    // A new listing clears the failure with its text.
    if (!cached) {
        state.model.loadAccounts(state.context());
        QVERIFY(!state.model.accountsError() && !state.model.accountsFailure());
    }
}

namespace {

// Shows a list as the last launch cached it (the listing itself fails: Mail is not open).
void showAccounts(State& state)
{
    state.preferences.saveFolders({
        {travail,
         {inbox, QStringLiteral("Archives/2024"), QStringLiteral("Archives/2025"),
          QStringLiteral("Projets/Été")}},
        {QStringLiteral("Perso"), {inbox, QStringLiteral("Voyages")}},
        {QString(), {QStringLiteral("Notes"), QStringLiteral("Brouillons perso")}},
    });
    state.model.loadAccounts(state.context());
}

} // namespace

void TestMailReadModel::folders_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // "account:folder", account empty for the local folders
    const QStringList all = FlowFixtures::list({"Travail:INBOX", "Travail:Archives/2024",
                                                "Travail:Archives/2025", "Travail:Projets/Été", "Perso:INBOX",
                                                "Perso:Voyages", ":Notes", ":Brouillons perso"});
    QTest::addRow("blank query keeps everything") << QStringLiteral(" \n") << all;
    QTest::addRow("account name keeps all its folders") << QStringLiteral("TRAVAIL") << all.mid(0, 4);
    QTest::addRow("folder paths only")
        << QStringLiteral(" archives ")
        << FlowFixtures::list({"Travail:Archives/2024", "Travail:Archives/2025"});
    QTest::addRow("accents ignored") << QStringLiteral("ete") << FlowFixtures::list({"Travail:Projets/Été"});
    QTest::addRow("local folders by their shown name") << QStringLiteral("mon mac") << all.mid(6);
    QTest::addRow("account and a folder elsewhere")
        << QStringLiteral("perso")
        << FlowFixtures::list({"Perso:INBOX", "Perso:Voyages", ":Brouillons perso"});
    QTest::addRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

void TestMailReadModel::folders()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    Fixture::Store mail;
    mail.closeMail();
    State state;
    showAccounts(state);
    QStringList got;
    for (const MailReadModel::FolderGroup& group : state.model.folders(query))
        for (const QString& mailbox : group.mailboxes)
            got.append(group.account.name + QLatin1Char(':') + mailbox);
    QCOMPARE(got, expected);
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
}

void TestMailReadModel::favorites_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<FolderChoice>>("expected");
    const FolderChoice voyages{QStringLiteral("Perso"), QStringLiteral("Voyages")};
    const FolderChoice notes{QString(), QStringLiteral("Notes")};
    const FolderChoice travailInbox{travail, inbox};
    QTest::addRow("no query: listed ones in order") << QString() << QList{voyages, notes, travailInbox};
    QTest::addRow("shown account name of the local folders") << QStringLiteral("Mac") << QList{notes};
    QTest::addRow("folder path") << QStringLiteral("inbox") << QList{travailInbox};
    QTest::addRow("account name") << QStringLiteral(" PERSO") << QList{voyages};
    QTest::addRow("a folder Mail no longer lists") << QStringLiteral("disparu") << QList<FolderChoice>{};
}

void TestMailReadModel::favorites()
{
    QFETCH(QString, query);
    QFETCH(QList<FolderChoice>, expected);
    Fixture::Store mail;
    mail.closeMail();
    State state;
    showAccounts(state);
    const QList<FolderChoice> favourites{{QStringLiteral("Perso"), QStringLiteral("Voyages")},
                                         {travail, QStringLiteral("Disparu")},
                                         {QString(), QStringLiteral("Notes")},
                                         {travail, inbox}};
    QCOMPARE(state.model.favorites(favourites, query), expected);
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
}

// The sheet's folder list as rows: every change arrives as row inserts, removes and changes, never
// as a reset, so a row kept across keystrokes stays the same row.
void TestMailReadModel::folderList_followsQueryChoiceStarsAndListing()
{
    Fixture::Store mail;
    fill(mail, inbox, 1);
    State state;
    const QString archives2024 = QStringLiteral("Archives/2024");
    state.preferences.saveFolders({{travail, {inbox, archives2024, QStringLiteral("Projets/Été")}},
                                   {QString(), {QStringLiteral("Notes")}}});
    state.preferences.setFavoriteFolders({{QString(), QStringLiteral("Notes")}});
    FolderListModel list(&state.model, &state.preferences);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy chosen(&list, &FolderListModel::choiceChanged);
    QCOMPARE(list.rowCount(), 0);
    const auto rowOf = [&list](const QString& mailbox) {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.folderAt(row) && list.folderAt(row)->mailbox == mailbox)
                return row;
        }
        return -1;
    };

    // The remembered list shows at once (the listing itself answers later, on the event loop).
    state.model.loadAccounts(state.context());
    const QString mac = QStringLiteral("Sur mon Mac");
    QCOMPARE(list.headerTitles(), (QStringList{QStringLiteral("Favoris"), travail, mac}));
    QCOMPARE(list.rowCount(), 2 + 4 + 2);
    QVERIFY(list.index(1).data(FolderListModel::ShowsAccountRole).toBool());
    QVERIFY(!list.index(rowOf(inbox)).data(FolderListModel::ShowsAccountRole).toBool());
    QVERIFY(list.isHeader(0) && !(list.flags(list.index(0)) & Qt::ItemIsEnabled));

    const QPersistentModelIndex kept = list.index(rowOf(archives2024));
    for (const QString& query :
         {QStringLiteral("ar"), QStringLiteral("arc"), QStringLiteral("e"), QString()}) {
        list.setQuery(query);
        QVERIFY2(kept.isValid(), qPrintable(query));
        QCOMPARE(kept.data(FolderListModel::MailboxRole).toString(), archives2024);
    }
    list.setQuery(QStringLiteral("arc"));
    QCOMPARE(list.headerTitles(), QStringList{travail});
    QCOMPARE(list.rowCount(), 2);
    list.setQuery(QStringLiteral("zzz"));
    QCOMPARE(list.rowCount(), 0); // no folder left: no favourites either
    list.setQuery(QString());
    QCOMPARE(list.rowCount(), 8);

    // Choosing changes the chosen row alone; a header is never chosen.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QVERIFY(!list.choose(0));
    QVERIFY(list.choose(rowOf(archives2024)));
    QCOMPARE(list.choice(), std::optional(FolderChoice{travail, archives2024}));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), rowOf(archives2024));
    QVERIFY(list.index(rowOf(archives2024)).data(FolderListModel::SelectedRole).toBool());

    // A star stores the favourite and the section "Favoris" shows it, chosen there too.
    QVERIFY(list.toggleFavorite(rowOf(archives2024)));
    QVERIFY(state.preferences.favoriteFolders().contains(FolderChoice{travail, archives2024}));
    QCOMPARE(list.rowCount(), 9);
    QVERIFY(list.index(2).data(FolderListModel::SelectedRole).toBool());
    QVERIFY(list.index(2).data(FolderListModel::FavoriteRole).toBool());
    QCOMPARE(list.index(2).data(FolderListModel::StarAccessibleRole).toString(),
             QStringLiteral("Retirer Archives/2024 des favoris"));

    // Mail's own list no longer holds the chosen folder: the choice clears.
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
    QVERIFY(!state.model.refreshError());
    QVERIFY(!list.choice());
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(rowOf(archives2024), -1);
    QVERIFY(rowOf(inbox) >= 0);
    QCOMPARE(resets.count(), 0);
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
    Fixture::Store mail;
    fill(mail, inbox, 5);
    if (hung)
        mail.setProgramFaults(
            QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("hang"), true}}}});
    else
        delayPrograms(mail, 200);
    auto* state = new State;
    state->reader.readsThroughCancel = !hung; // the messages arrive after the state is gone
    const std::shared_ptr<Calls> calls = listing ? state->cleanup.calls : state->reader.calls;
    state->choose(inbox, 5);
    if (listing)
        state->model.loadAccounts(state->context());
    else
        state->model.read(state->context());
    QTRY_COMPARE_WITH_TIMEOUT(calls->started, 1, deadline);

    delete state;
    QTRY_COMPARE_WITH_TIMEOUT(calls->finished, 1, deadline);
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestMailReadModel)
#include "tst_MailReadModel.moc"
