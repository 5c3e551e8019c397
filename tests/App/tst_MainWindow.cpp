#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/AppUpdater.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using AppCommands::Id;

Q_DECLARE_METATYPE(Corvelle::AppCommands::Id)
Q_DECLARE_METATYPE(Corvelle::AppCommands::Conditions)

namespace {

// A main window over the demonstration flow, with a delegate whose alert and quit are recorded.
struct Fixture
{
    InMemoryDefaults defaults;
    FlowModel flow{DemoMailbox::items()};
    AppUpdater updater{defaults};
    AppDelegate delegate;
    QStringList alerts;
    int terminations = 0;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(MainWindow::Options options = {})
    {
        delegate.setAlertPresenter(
            [this](const QString& message, const QString&) { alerts.append(message); });
        delegate.setTerminateAction([this] { ++terminations; });
        window = std::make_unique<MainWindow>(delegate, flow, &updater, std::move(options));
    }

    bool showActive()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

MainWindow::Options options(bool closingKeepsRunning, RootView::TrashRunProbe trashRunning)
{
    MainWindow::Options result;
    result.closingKeepsRunning = closingKeepsRunning;
    result.trashRunning = std::move(trashRunning);
    return result;
}

QString rendersFolder()
{
    const QString folder =
        qEnvironmentVariable("CORVELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/view-renders");
    QDir().mkpath(folder);
    return folder;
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

    void commands_haveTheirPlaceTitleAndShortcut_data()
    {
        QTest::addColumn<Id>("id");
        QTest::addColumn<AppCommands::Menu>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        const auto app = AppCommands::Menu::application;
        const auto flow = AppCommands::Menu::flow;
        QTest::addRow("updates") << Id::checkForUpdates << app
                                 << QStringLiteral("Rechercher les mises à jour…") << QKeySequence();
        QTest::addRow("onboarding") << Id::showOnboarding << app << QStringLiteral("Présentation de Brivane…")
                                    << QKeySequence();
        QTest::addRow("settings") << Id::showSettings << app << QStringLiteral("Paramètres…")
                                  << QKeySequence(QStringLiteral("Ctrl+,"));
        QTest::addRow("quit") << Id::quit << app << QStringLiteral("Quitter Brivane")
                              << QKeySequence(QStringLiteral("Ctrl+Q"));
        QTest::addRow("read") << Id::readFolder << flow << QStringLiteral("Lire un dossier de Mail…")
                              << QKeySequence(QStringLiteral("Ctrl+Shift+L"));
        QTest::addRow("demo") << Id::backToDemo << flow << QStringLiteral("Revenir à la démo")
                              << QKeySequence();
    }
    void commands_haveTheirPlaceTitleAndShortcut()
    {
        QFETCH(Id, id);
        QFETCH(AppCommands::Menu, menu);
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        QCOMPARE(AppCommands::menu(id), menu);
        QCOMPARE(AppCommands::title(id), title);
        QCOMPARE(AppCommands::shortcut(id), shortcut);
    }

    void commands_areEnabledByTheirConditions_data()
    {
        QTest::addColumn<Id>("id");
        QTest::addColumn<AppCommands::Conditions>("conditions");
        QTest::addColumn<bool>("enabled");
        using C = AppCommands::Conditions;
        QTest::addRow("updates without controller") << Id::checkForUpdates << C{} << false;
        QTest::addRow("updates with controller") << Id::checkForUpdates << C{true} << true;
        QTest::addRow("read when idle") << Id::readFolder << C{} << true;
        QTest::addRow("read while reading") << Id::readFolder << C{false, true} << false;
        QTest::addRow("demo on the demonstration") << Id::backToDemo << C{} << false;
        QTest::addRow("demo on a Mail folder") << Id::backToDemo << C{false, false, true} << true;
        QTest::addRow("demo while reviewing") << Id::backToDemo << C{false, false, true, true} << false;
        QTest::addRow("settings while reading") << Id::showSettings << C{false, true, true, true} << true;
        QTest::addRow("onboarding") << Id::showOnboarding << C{} << true;
        QTest::addRow("quit") << Id::quit << C{} << true;
    }
    void commands_areEnabledByTheirConditions()
    {
        QFETCH(Id, id);
        QFETCH(AppCommands::Conditions, conditions);
        QFETCH(bool, enabled);
        QCOMPARE(AppCommands::isEnabled(id, conditions), enabled);
    }

    void window_buildsBothMenusInOrder()
    {
        Fixture f;
        const QList<QAction*> menus = f.window->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus.at(0)->text(), QStringLiteral("Brivane"));
        QCOMPARE(menus.at(1)->text(), QStringLiteral("Flux"));
        QStringList flowItems;
        for (QAction* action : menus.at(1)->menu()->actions())
            flowItems.append(action->text());
        QCOMPARE(flowItems, QStringList({QStringLiteral("Lire un dossier de Mail…"),
                                         QStringLiteral("Revenir à la démo")}));
        // Under tests there is no self-update controller: the command stays disabled.
        QVERIFY(!f.window->action(Id::checkForUpdates)->isEnabled());
        QCOMPARE(f.window->size(), MainWindow::defaultSize());
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Brivane"));
    }

    void shortcuts_triggerTheirCommand_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::addRow("Ctrl+,") << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringLiteral("settings");
        QTest::addRow("Ctrl+Shift+L")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringLiteral("read");
        QTest::addRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringLiteral("quit");
        QTest::addRow("Ctrl+L does nothing")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString();
    }
    void shortcuts_triggerTheirCommand()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, effect);
        Fixture f;
        QVERIFY(f.showActive());
        QSignalSpy settings(f.window.get(), &MainWindow::settingsRequested);
        QSignalSpy read(f.window.get(), &MainWindow::readSheetRequested);
        QSignalSpy onboarding(f.window.get(), &MainWindow::onboardingRequested);

        QTest::keyClick(f.window->rootView(), Qt::Key(key), modifiers);

        QCOMPARE(settings.size(), effect == QLatin1String("settings") ? 1 : 0);
        QCOMPARE(read.size(), effect == QLatin1String("read") ? 1 : 0);
        QCOMPARE(f.terminations, effect == QLatin1String("quit") ? 1 : 0);
        QCOMPARE(onboarding.size(), 0);
    }

    void menuItemsWithoutShortcut_performTheirCommand()
    {
        Fixture f;
        QSignalSpy onboarding(f.window.get(), &MainWindow::onboardingRequested);
        f.window->action(Id::showOnboarding)->trigger();
        QCOMPARE(onboarding.size(), 1);
    }

    void backToDemo_followsTheSourceAndTheReview()
    {
        Fixture f;
        QAction* demo = f.window->action(Id::backToDemo);
        QVERIFY(!demo->isEnabled());
        QVERIFY(
            f.flow.useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {}, QDateTime::currentDateTime()));
        QVERIFY(demo->isEnabled());
        f.flow.setReviewing(true);
        QVERIFY(!demo->isEnabled());
        f.flow.setReviewing(false);
        QVERIFY(demo->isEnabled());

        demo->trigger();
        QVERIFY(f.flow.source().isDemo());
        QVERIFY(!demo->isEnabled());
    }

    void root_switchesScreenAndTitle_data()
    {
        QTest::addColumn<RootView::Screen>("screen");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("title");
        QTest::addRow("cleanup") << RootView::Screen::cleanup << QStringLiteral("cleanupScreen")
                                 << QStringLiteral("Nettoyage");
        QTest::addRow("assistant") << RootView::Screen::assistant << QStringLiteral("assistantScreen")
                                   << QStringLiteral("Message Mail");
    }
    void root_switchesScreenAndTitle()
    {
        QFETCH(RootView::Screen, screen);
        QFETCH(QString, widget);
        QFETCH(QString, title);
        FlowModel flow(DemoMailbox::items());
        RootView root(flow);
        auto* detail = root.findChild<QStackedWidget*>(QStringLiteral("rootDetail"));
        QVERIFY(detail);
        QCOMPARE(root.screen(), RootView::Screen::flow);
        QCOMPARE(detail->currentWidget()->objectName(), QStringLiteral("flowScreen"));
        QCOMPARE(root.title(), WorkQueues::label(WorkQueue::toProcess));
        QSignalSpy titles(&root, &RootView::titleChanged);

        root.setScreen(screen);
        QCOMPARE(detail->currentWidget()->objectName(), widget);
        QCOMPARE(root.title(), title);
        QCOMPARE(titles.size(), 1);
        root.setScreen(screen);
        QCOMPARE(titles.size(), 1);

        // Back on the flow, the title follows the flow's queue.
        root.setScreen(RootView::Screen::flow);
        flow.setQueue(WorkQueue::waiting);
        QCOMPARE(root.title(), WorkQueues::label(WorkQueue::waiting));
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

        // Without a probe there is no trash run to wait for.
        QVERIFY(!RootView::blockerFor({})());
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
        f.window->action(Id::quit)->trigger();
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

    void render_bothAppearancesAndLanguages_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addColumn<QString>("language");
        QTest::addRow("light fr") << DS::Appearance::light << QStringLiteral("fr");
        QTest::addRow("dark fr") << DS::Appearance::dark << QStringLiteral("fr");
        QTest::addRow("light en") << DS::Appearance::light << QStringLiteral("en");
        QTest::addRow("dark en") << DS::Appearance::dark << QStringLiteral("en");
    }
    void render_bothAppearancesAndLanguages()
    {
        QFETCH(DS::Appearance, appearance);
        QFETCH(QString, language);
        InterfaceLanguage::apply({language});
        DS::Theme::instance().setSetting(appearance == DS::Appearance::dark ? DS::AppearanceSetting::dark
                                                                            : DS::AppearanceSetting::light);
        Fixture f;
        QVERIFY(f.showActive());
        const QImage image = f.window->grab().toImage();
        InterfaceLanguage::apply({QStringLiteral("fr")});

        const QString name =
            QStringLiteral("%1/main-window-%2-%3.png")
                .arg(rendersFolder(),
                     appearance == DS::Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                     language);
        QVERIFY(image.save(name));
        QCOMPARE(image.size() / image.devicePixelRatio(), MainWindow::defaultSize());
        // The content's corner is the window background of the appearance.
        const QColor background = DS::Palette::color(DS::Palette::Token::background, f.window.get());
        const QRgb corner = image.pixel(image.width() - 4, image.height() - 4);
        QVERIFY2(qAbs(qRed(corner) - background.red()) <= 3 &&
                     qAbs(qGreen(corner) - background.green()) <= 3 &&
                     qAbs(qBlue(corner) - background.blue()) <= 3,
                 qPrintable(QColor(corner).name() + QStringLiteral(" vs ") + background.name()));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
