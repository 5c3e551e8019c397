#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "App/Startup.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/AI/VendorClients.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/MailCleanupService.h"
#include "Core/Mail/OsascriptRunner.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/ApplicationSecrets.h"
#include "Features/Chrome/MainToolBar.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SidebarView.h"
#include "Features/Chrome/SourceMenuButton.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "MainWindowFixture.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "Platform/OsascriptStandIn/ToolPath.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <qcoro/qcorosignal.h>

using namespace Corvelle;
using AppCommands::Id;

Q_DECLARE_METATYPE(Corvelle::AppCommands::Id)
Q_DECLARE_METATYPE(std::optional<Corvelle::MailNature>)

using namespace MainWindowTesting;

namespace {

// Mail's clean-up as the clean-up screen sees it, in this process: one account whose inbox holds two
// old messages, and a trash run of one message a batch whose first batch waits until released, so
// that a test acts while messages are going to the trash.
class HeldTrashRun final : public QObject, public MailCleanupService
{
    Q_OBJECT

public:
    bool holding = false; // the first batch is waiting for release()
    qint64 submitted = 0; // ids the run handed to Mail

    void release()
    {
        holding = false;
        Q_EMIT released();
    }

    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token) override
    {
        co_return QList<CleanupAccount>{CleanupAccount{QStringLiteral("Travail"), {QStringLiteral("INBOX")}}};
    }

    QCoro::Task<QList<MailboxMessage>> scan(QString, QString, ScanProgress, std::stop_token) override
    {
        QList<MailboxMessage> messages;
        for (qint64 id : {1, 2})
            messages.append(MailboxMessage{id, QStringLiteral("Archives <archives@example.com>"),
                                           QStringLiteral("Compte rendu %1").arg(id), 2000, 900, false,
                                           QString::number(id)});
        co_return messages;
    }

    QCoro::Task<TrashOutcome> trash(QString, QString, QList<qint64> ids, TrashShouldContinue shouldContinue,
                                    TrashProgress progress, std::stop_token) override
    {
        TrashOutcome outcome;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!co_await shouldContinue())
                break;
            if (i == 0) {
                holding = true;
                co_await qCoro(this, &HeldTrashRun::released);
            }
            submitted = ++outcome.submitted;
            ++outcome.deleted;
            co_await progress(outcome.submitted);
        }
        co_return outcome;
    }

Q_SIGNALS:
    void released();
};

// The application state as the program builds it, with `cleanup` as Mail's clean-up.
std::unique_ptr<AppState> stateWithCleanup(Defaults& defaults, std::shared_ptr<MailCleanupService> cleanup)
{
    QList<std::shared_ptr<const AIProvider>> providers;
    for (AIProviderKind kind : {AIProviderKind::openAI, AIProviderKind::anthropic})
        providers.append(makeVendorClient(kind, std::make_shared<URLSessionTransport>(), defaults));
    AIService ai(std::move(providers), SecretWorker::make(makeApplicationSecretStore()));
    auto mail = std::make_shared<MailAutomationService>(std::make_shared<MailStandIn::StandInScriptHost>());
    return std::make_unique<AppState>(
        std::move(ai), std::move(mail), std::move(cleanup),
        std::make_shared<AppleScriptReadingService>(OsascriptRunner(OsascriptStandIn::toolPath())),
        std::make_unique<PreferencesStore>(defaults));
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }

    void cleanup() { AppDelegate::setTerminationBlocker({}); }

    void backToDemo_followsTheSourceAndTheReview()
    {
        Fixture f;
        f.state->preferences().rememberLastRead(FolderChoice{QStringLiteral("Acc"), QStringLiteral("INBOX")},
                                                20);
        QVERIFY(f.state->preferences().lastReadFolder());
        QAction* demo = commandAction(f.window.get(), Id::backToDemo);
        QVERIFY(!demo->isEnabled());
        QVERIFY(f.flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {},
                                          QDateTime::currentDateTime()));
        QVERIFY(demo->isEnabled());
        f.flow.replies()->setReviewing(true);
        QVERIFY(!demo->isEnabled());
        f.flow.replies()->setReviewing(false);
        QVERIFY(demo->isEnabled());

        demo->trigger();
        QVERIFY(f.flow.sources()->source().isDemo());
        QVERIFY(!demo->isEnabled());
        // The next launch stays on the demonstration.
        QVERIFY(!f.state->preferences().lastReadFolder());
        QVERIFY(!f.defaults.value(QStringLiteral("mail.lastReadLimit.v1")).isValid());
    }

    void root_switchesDestinationIntoTheFlowAndTheDetail_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<WorkQueue>("queue");
        QTest::addColumn<std::optional<MailNature>>("nature");
        const auto none = std::optional<MailNature>();
        QTest::addRow("queue") << Destination::ofQueue(WorkQueue::waiting) << QStringLiteral("flowScreen")
                               << WorkQueues::label(WorkQueue::waiting) << WorkQueue::waiting << none;
        QTest::addRow("nature") << Destination::ofNature(MailNature::invoice) << QStringLiteral("flowScreen")
                                << MailNatures::label(MailNature::invoice) << WorkQueue::all
                                << std::optional<MailNature>(MailNature::invoice);
        // The tools leave the flow as it was.
        QTest::addRow("cleanup") << Destination::cleanup() << QStringLiteral("cleanupScreen")
                                 << QStringLiteral("Nettoyage") << WorkQueue::toProcess << none;
        QTest::addRow("assistant") << Destination::assistant() << QStringLiteral("assistantScreen")
                                   << QStringLiteral("Message Mail") << WorkQueue::toProcess << none;
    }
    void root_switchesDestinationIntoTheFlowAndTheDetail()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(WorkQueue, queue);
        QFETCH(std::optional<MailNature>, nature);
        Fixture f;
        QVERIFY(f.showActive());
        RootView* root = f.window->rootView();
        QCOMPARE(Testing::namedChild<QStackedWidget>(root, u"rootDetail"_qs)->currentWidget()->objectName(),
                 QStringLiteral("flowScreen"));
        QCOMPARE(root->title(), WorkQueues::label(WorkQueue::toProcess));
        QSignalSpy titles(root, &RootView::titleChanged);

        root->navigation()->setDestination(destination);
        QCOMPARE(Testing::namedChild<QStackedWidget>(root, u"rootDetail"_qs)->currentWidget()->objectName(),
                 screen);
        QCOMPARE(root->title(), title);
        QVERIFY(!titles.isEmpty());
        // The navigation title is shown in the window's title bar.
        QCOMPARE(f.window->windowTitle(), title);
        QCOMPARE(f.flow.filters()->queue(), queue);
        QCOMPARE(f.flow.filters()->natureFilter(), nature);

        // Back to a queue: the flow with that queue and no nature filter.
        root->navigation()->setDestination(Destination::ofQueue(WorkQueue::done));
        QCOMPARE(Testing::namedChild<QStackedWidget>(root, u"rootDetail"_qs)->currentWidget()->objectName(),
                 QStringLiteral("flowScreen"));
        QCOMPARE(f.flow.filters()->queue(), WorkQueue::done);
        QCOMPARE(f.flow.filters()->natureFilter(), std::optional<MailNature>());
    }

    void root_hidesTheSidebarUnder960()
    {
        Fixture f;
        QVERIFY(f.showActive());
        QVERIFY(Testing::namedChild<SidebarView>(f.window.get(), u"sidebar"_qs)->isVisible());
        f.window->resize(959, 600);
        QTRY_VERIFY(!Testing::namedChild<SidebarView>(f.window.get(), u"sidebar"_qs)->isVisible());
        f.window->resize(1100, 600);
        QTRY_VERIFY(Testing::namedChild<SidebarView>(f.window.get(), u"sidebar"_qs)->isVisible());
    }

    void root_sidebarWidthFollowsTheUserWithinItsBounds_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<int>("width");
        QTest::addRow("wider") << 40 << 272;
        QTest::addRow("narrower") << -20 << 212;
        QTest::addRow("past the maximum") << 200 << RootView::sidebarMaximumWidth;
        QTest::addRow("past the minimum") << -200 << RootView::sidebarMinimumWidth;
    }
    void root_sidebarWidthFollowsTheUserWithinItsBounds()
    {
        QFETCH(int, drag);
        QFETCH(int, width);
        Fixture f;
        QVERIFY(f.showActive());
        SidebarView* sidebar = Testing::namedChild<SidebarView>(f.window.get(), u"sidebar"_qs);
        QCOMPARE(sidebar->width(), RootView::sidebarIdealWidth);

        // The user drags the edge between the sidebar and the detail column.
        QSplitterHandle* edge = Testing::namedChild<QSplitter>(f.window.get(), u"rootColumns"_qs)->handle(1);
        QVERIFY(edge && edge->isVisible());
        // Points in the root view's coordinates: the handle moves under the pointer.
        RootView* root = f.window->rootView();
        const QPoint grab = edge->mapTo(root, edge->contentsRect().center());
        const auto at = [&](int dx) { return edge->mapFrom(root, grab + QPoint(dx, 0)); };
        QTest::mousePress(edge, Qt::LeftButton, {}, at(0));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(edge, at(drag * step / 4));
        QTest::mouseRelease(edge, Qt::LeftButton, {}, at(drag));
        // Qt places a thin handle up to 2 px off the pointer; the bounds are exact.
        QTRY_VERIFY2(qAbs(sidebar->width() - width) <= 2, qPrintable(QString::number(sidebar->width())));
        QVERIFY(sidebar->width() >= RootView::sidebarMinimumWidth);
        QVERIFY(sidebar->width() <= RootView::sidebarMaximumWidth);
        width = sidebar->width();

        // A wider window widens the detail column only; the collapse under 960 px and back keeps the
        // user's width.
        f.window->resize(1400, 760);
        QTRY_COMPARE(f.window->rootView()->width(), 1400);
        QCOMPARE(sidebar->width(), width);
        f.window->resize(900, 760);
        QTRY_VERIFY(!sidebar->isVisible());
        f.window->resize(1200, 760);
        QTRY_VERIFY(sidebar->isVisible());
        QTRY_COMPARE(sidebar->width(), width);
    }

    void sidebar_fadesWhileRowsLieBelowTheFold_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void sidebar_fadesWhileRowsLieBelowTheFold()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        Fixture f;
        f.state->preferences().setOnboardingCompleted(true);
        // One message left unclassified: "Non classé" joins the categories.
        QList<WorkItem> items = f.flow.items();
        items.first().nature = MailNature::unclassified;
        f.flow.setItems(items);
        QVERIFY(f.showActive());
        QCOMPARE(f.window->size(), defaultSize);

        auto* list = Testing::namedChild<SidebarListView>(f.window.get(), u"sidebarList"_qs);
        QWidget* viewport = list->viewport();
        // Rows lie below the visible part, the sign the list scrolls.
        const auto showsMoreBelow = [list] {
            return SidebarLook::moreBelow(list->verticalScrollBar()->value(),
                                          list->verticalScrollBar()->maximum());
        };
        const auto* rows = qobject_cast<const SidebarModel*>(list->model());
        const QModelIndex assistant = rows->index(rows->rowOf(Destination::assistant()), 0);
        // "Message Mail" lies below the fold, and the list says so.
        QTRY_VERIFY(list->visualRect(assistant).bottom() >= viewport->height());
        QVERIFY(showsMoreBelow());
        ViewRenders::save(f.window.get(), QStringLiteral("main-window-sidebar-more-below"));
        const QImage faded = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int fold = viewport->height();

        // The same rows in a window tall enough for all of them: no fade.
        f.window->resize(defaultSize.width(), 1200);
        QTRY_VERIFY(list->visualRect(assistant).bottom() < viewport->height());
        QVERIFY(!showsMoreBelow());
        const QImage plain = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Over the lower half of the fade, the rows cut by the fold melt into the sidebar's colour: the
        // strongest ink of each pixel line is at most half of what it is without the fade, and none is
        // left on the last line.
        const QColor backdrop = DS::Palette::color(DS::Palette::Token::sidebar);
        const auto ink = [&](const QImage& image, int y) {
            int strongest = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                strongest = std::max({strongest, qAbs(c.red() - backdrop.red()),
                                      qAbs(c.green() - backdrop.green()), qAbs(c.blue() - backdrop.blue())});
            }
            return strongest;
        };
        int crossing = 0;
        for (int y = fold - SidebarLook::fadeHeight / 2; y < fold; ++y) {
            const int without = ink(plain, y);
            if (without >= 40)
                ++crossing;
            QVERIFY2(ink(faded, y) <= without / 2 + 2,
                     qPrintable(QStringLiteral("line %1: %2 vs %3").arg(y).arg(ink(faded, y)).arg(without)));
        }
        QVERIFY2(crossing > 0, "no row crosses the fold");
        QVERIFY(ink(faded, fold - 1) <= 3);

        // Scrolled to the end at the default size: the last row is whole and the fade is gone.
        f.window->resize(defaultSize);
        QTRY_VERIFY(showsMoreBelow());
        list->scrollToBottom();
        QTRY_VERIFY(!showsMoreBelow());
        QVERIFY(list->visualRect(assistant).bottom() < viewport->height());
        ViewRenders::save(f.window.get(), QStringLiteral("main-window-sidebar-scrolled-to-end"));
    }

    void sourceMenu_followsAReadStartedFromTheDemonstration()
    {
        Fixture f;
        QVERIFY(f.showActive());
        auto* source = Testing::namedChild<SourceMenuButton>(f.window.get(), u"sourceMenuButton"_qs);
        QCOMPARE(source->accessibleName(), QStringLiteral("Démo · données fictives"));
        const int demoWidth = source->width();

        // What the button shows at the moment the read starts, and once it has ended.
        QStringList whileReading;
        MailReadModel& reading = f.state->mailReadModel();
        connect(&reading, &MailReadModel::phaseChanged, source, [&] {
            if (reading.phase().isReading())
                whileReading << source->accessibleName();
        });
        reading.setAccount(QStringLiteral("Agence"));
        reading.setMailbox(QStringLiteral("Clients/Dossiers en cours de traitement"));
        reading.read(f.state->flowContext());
        const QString title = QStringLiteral("Lecture de « Clients/Dossiers en cours de traitement »…");
        QCOMPARE(whileReading, QStringList{title});
        // The toolbar gives the longer title its whole width: the button is not narrower than its hint,
        // under which the title would be cut.
        QTRY_VERIFY(source->width() > demoWidth);
        QVERIFY(source->width() >= source->sizeHint().width());

        // The read fails in this test's empty Mail: the demonstration's title comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!reading.phase().isReading(), 30000);
        QVERIFY(f.flow.sources()->source().isDemo());
        QCOMPARE(source->accessibleName(), QStringLiteral("Démo · données fictives"));
        QTRY_COMPARE(source->width(), demoWidth);
    }

    void ctrlJ_opensTheAssistantFromEveryDestination()
    {
        Fixture f;
        QVERIFY(f.showActive());
        f.state->setShowsOnboarding(false);
        f.window->rootView()->navigation()->setDestination(Destination::cleanup());
        QTest::keyClick(f.window->rootView(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(Testing::namedChild<QStackedWidget>(f.window->rootView(), u"rootDetail"_qs)
                     ->currentWidget()
                     ->objectName(),
                 QStringLiteral("assistantScreen"));
    }

    void composeURL_switchesToTheAssistantEachTime()
    {
        Fixture f;
        RootView* root = f.window->rootView();
        const auto shows = [root] {
            return Testing::namedChild<QStackedWidget>(root, u"rootDetail"_qs)->currentWidget()->objectName();
        };
        f.state->handle(QStringLiteral("corvelle://compose"));
        QCOMPARE(shows(), QStringLiteral("assistantScreen"));
        root->navigation()->setDestination(Destination::ofQueue(WorkQueue::toProcess));
        // Neither another intent, nor another scheme, nor a URL without host switches.
        for (const QString& other :
             {QStringLiteral("corvelle://settings"), QStringLiteral("corvelle:compose"),
              QStringLiteral("other://compose"), QStringLiteral("CORVELLE://compose")}) {
            f.state->handle(other);
            QCOMPARE(shows(), QStringLiteral("flowScreen"));
        }
        // The same intent again switches again.
        f.state->handle(QStringLiteral("corvelle://compose"));
        QCOMPARE(shows(), QStringLiteral("assistantScreen"));
    }

    void onAppear_opensTheOnboardingOnlyWhenNeeded()
    {
        {
            Fixture f;
            QVERIFY(!f.state->showsOnboarding());
            QVERIFY(f.showActive());
            // The key store answers from its worker thread: a busy machine may bring the answer only
            // after the window is active, and the sheet opens when it comes.
            QTRY_VERIFY(f.state->showsOnboarding());
        }
        {
            Fixture f;
            f.state->preferences().setOnboardingCompleted(true);
            QVERIFY(f.showActive());
            QVERIFY(!f.state->showsOnboarding());
            // Nothing remembered: the flow stays on the demonstration.
            QVERIFY(f.flow.sources()->source().isDemo());
        }
    }

    // A sheet follows its flag both ways: raising the flag opens a fresh sheet, any way out of it
    // lowers the flag, lowering the flag closes it, and a builder that gives nothing lowers the flag.
    void sheets_followTheirFlagBothWays()
    {
        int built = 0;
        bool refuse = false;
        RootView::Parts parts;
        parts.makeSettingsSheet = [&](AppState&, QWidget* parent) -> QDialog* {
            if (refuse)
                return nullptr;
            ++built;
            auto* sheet = new QDialog(parent);
            sheet->setObjectName(QStringLiteral("settingsSheet"));
            return sheet;
        };
        MainWindow::Options withSheets;
        withSheets.parts = parts;
        Fixture f(std::move(withSheets));
        // A sheet is drawn inside its window: it shows once the window does.
        QVERIFY(f.showActive());
        QVERIFY(!openSheet(f.window.get(), u"settingsSheet"_qs));

        f.state->setShowsSettings(true);
        QPointer<QDialog> first = openSheet(f.window.get(), u"settingsSheet"_qs);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowModality(), Qt::WindowModal);
        first->reject();
        QVERIFY(!f.state->showsSettings());
        QVERIFY(!openSheet(f.window.get(), u"settingsSheet"_qs));
        QTRY_VERIFY(!first);

        f.state->setShowsSettings(true);
        QPointer<QDialog> second = openSheet(f.window.get(), u"settingsSheet"_qs);
        QVERIFY(second && second != first);
        QCOMPARE(built, 2);
        f.state->setShowsSettings(false);
        QTRY_VERIFY(!second);

        refuse = true;
        f.state->setShowsSettings(true);
        QVERIFY(!f.state->showsSettings());
        QVERIFY(!openSheet(f.window.get(), u"settingsSheet"_qs));
        // Flags without a builder are left as set.
        f.state->setShowsReadSheet(true);
        QVERIFY(f.state->showsReadSheet());
    }

    void quitGuard_isInstalledWhenTheContentIsShown()
    {
        bool trashRunning = true;
        Fixture f(options(false, [&trashRunning] { return trashRunning; }));
        QVERIFY(!AppDelegate::terminationBlocker());
        QVERIFY(f.showActive());
        QVERIFY(AppDelegate::terminationBlocker());
        QVERIFY(AppDelegate::terminationBlocker()());
        trashRunning = false;
        QVERIFY(!AppDelegate::terminationBlocker()());

        // Without a probe of its own, the window asks the state's clean-up model: no run, no wait.
        Fixture plain;
        QVERIFY(plain.showActive());
        QVERIFY(!AppDelegate::terminationBlocker()());
    }

    void closingTheWindow_isAQuitRequestThroughTheGuard()
    {
        bool trashRunning = true;
        Fixture f(options(false, [&trashRunning] { return trashRunning; }));
        QVERIFY(f.showActive());

        // During a trash run the close is refused with the alert; the window stays.
        QVERIFY(!f.window->close());
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.alerts, QStringList{AppDelegate::alertMessage()});
        QCOMPARE(f.terminations, 0);

        // The menu's quit is refused the same way.
        commandAction(f.window.get(), Id::quit)->trigger();
        QCOMPARE(f.alerts.size(), 2);
        QCOMPARE(f.terminations, 0);

        trashRunning = false;
        f.window->close();
        QCOMPARE(f.terminations, 1);
        QCOMPARE(f.alerts.size(), 2);
    }

    void closingTheWindow_withATray_onlyCloses()
    {
        Fixture f(options(true, [] { return true; }));
        QVERIFY(f.showActive());
        QVERIFY(f.window->close());
        QVERIFY(f.alerts.isEmpty());
        QCOMPARE(f.terminations, 0);
    }

    // Quitting while messages go to the trash shows the alert, and the alert stays until the user
    // dismisses it: the run ending, by itself or stopped after its batch, neither closes it nor quits.
    // Dismissed, it gives the quit up; Ctrl+Q then quits.
    void quitDuringATrashRun_theAlertStaysWhenTheRunEnds_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addColumn<bool>("stopped");
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            for (bool stopped : {false, true})
                QTest::addRow("%s, run %s", qPrintable(ViewRenders::appearanceName(appearance)),
                              stopped ? "stopped" : "ended")
                    << appearance << stopped;
        }
    }
    void quitDuringATrashRun_theAlertStaysWhenTheRunEnds()
    {
        QFETCH(DS::Appearance, appearance);
        QFETCH(bool, stopped);
        const DS::AppearanceSetting appearanceBefore = DS::Theme::instance().setting();
        ViewRenders::setAppearance(appearance);
        InMemoryDefaults defaults;
        const auto trash = std::make_shared<HeldTrashRun>();
        const std::unique_ptr<AppState> state = stateWithCleanup(defaults, trash);
        state->preferences().setOnboardingCompleted(true);
        AppDelegate delegate; // with its own alert
        int terminations = 0;
        delegate.setTerminateAction([&terminations] { ++terminations; });
        MainWindow window(*state, delegate, {});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto keyTarget = [&window]() -> QWidget* {
            return QApplication::focusWidget() ? QApplication::focusWidget() : window.rootView();
        };

        // Two old messages scanned, both selected and sent to the trash; the first batch is under way.
        CleanupModel& cleanup = state->cleanupModel();
        cleanup.loadAccounts(state->cleanupContext());
        QTRY_VERIFY(cleanup.mailbox().has_value());
        cleanup.scan(state->cleanupContext());
        QTRY_COMPARE(cleanup.phase().kind(), CleanupModel::Phase::Kind::results);
        QVERIFY(!cleanup.groups().isEmpty());
        cleanup.toggle(cleanup.groups().constFirst());
        QCOMPARE(cleanup.selection().size(), 2);
        cleanup.clean(state->cleanupContext());
        QTRY_VERIFY(trash->holding);
        QVERIFY(cleanup.isTrashing());

        QTest::keyClick(keyTarget(), Qt::Key_Q, Qt::ControlModifier);
        const QPointer<QDialog> alert = openSheet(&window, u"alertSheet"_qs);
        QVERIFY(alert);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(alert, u"alertMessage"_qs)->text(),
                 AppDelegate::alertMessage());
        QCOMPARE(terminations, 0);

        if (stopped) {
            cleanup.cancel();
            QCOMPARE(cleanup.phase().kind(), CleanupModel::Phase::Kind::stopping);
            QVERIFY(cleanup.isTrashing());
        }
        // The run ends: a whole run shows what is left of the results, a stopped one the set-up.
        trash->release();
        QTRY_VERIFY(!cleanup.isTrashing());
        QCOMPARE(cleanup.phase().kind(),
                 stopped ? CleanupModel::Phase::Kind::setup : CleanupModel::Phase::Kind::results);
        QCOMPARE(trash->submitted, stopped ? 1 : 2);
        QVERIFY(!AppDelegate::terminationBlocker()());
        // Whatever the run's end posted has been handled: the alert is still open, nothing quit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(openSheet(&window, u"alertSheet"_qs), alert.data());
        QCOMPARE(terminations, 0);
        ViewRenders::save(&window, stopped ? u"quit-alert-run-stopped"_qs : u"quit-alert-run-ended"_qs);

        // Return dismisses it, which quits nothing; asked again, the application quits.
        QTRY_VERIFY(alert->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!openSheet(&window, u"alertSheet"_qs));
        QCOMPARE(terminations, 0);
        QTest::keyClick(keyTarget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(terminations, 1);
        QVERIFY(!openSheet(&window, u"alertSheet"_qs));
        DS::Theme::instance().setSetting(appearanceBefore);
    }

    void render_bothAppearancesAndLanguages_data() { ViewRenders::addAppearanceAndLanguageRows(); }
    void render_bothAppearancesAndLanguages()
    {
        QFETCH(DS::Appearance, appearance);
        QFETCH(QString, language);
        InterfaceLanguage::apply({language});
        ViewRenders::setAppearance(appearance);
        Fixture f;
        // The window itself, without the first-run presentation dimming it.
        f.state->preferences().setOnboardingCompleted(true);
        QVERIFY(f.showActive());
        const QImage image = f.window->grab().toImage();

        // The same window with the message-source menu open over it, for a person to look at.
        auto* source = Testing::namedChild<SourceMenuButton>(f.window.get(), u"sourceMenuButton"_qs);
        auto* menu = Testing::namedChild<QMenu>(source, u"sourceMenu"_qs);
        // The toolbar has room for the whole title in either language: the button is not narrower than
        // its hint, under which the title would be cut.
        QVERIFY(source->width() >= source->sizeHint().width());
        QTest::mouseClick(source, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QImage withMenu = image.copy();
        {
            QPainter painter(&withMenu);
            const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - f.window->mapToGlobal(QPoint(0, 0));
            painter.drawImage(at, menu->grab().toImage());
        }
        menu->close();
        InterfaceLanguage::apply({QStringLiteral("fr")});

        const QString name =
            QStringLiteral("%1/main-window-%2-%3.png")
                .arg(ViewRenders::folder(),
                     appearance == DS::Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                     language);
        QVERIFY(image.save(name));
        QVERIFY(
            withMenu.save(QString(name).replace(QStringLiteral(".png"), QStringLiteral("-source-menu.png"))));
        QCOMPARE(image.size() / image.devicePixelRatio(), defaultSize);
        // The content's corner is the window background of the appearance.
        const QColor background = DS::Palette::color(DS::Palette::Token::background);
        const QRgb corner = image.pixel(image.width() - 4, image.height() - 4);
        QVERIFY2(qAbs(qRed(corner) - background.red()) <= 3 &&
                     qAbs(qGreen(corner) - background.green()) <= 3 &&
                     qAbs(qBlue(corner) - background.blue()) <= 3,
                 qPrintable(QColor(corner).name() + QStringLiteral(" vs ") + background.name()));
    }

    // The platform appends the application's display name, when one is set, to every window title:
    // none is, so the title bar shows the navigation title alone. Last here: it names the application.
    void titleBar_showsTheNavigationTitleAlone()
    {
        Startup::describeApplication();
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        Fixture f;
        QCOMPARE(f.window->windowTitle(), WorkQueues::label(WorkQueue::toProcess));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
