#include "App/MainWindow.h"

#include "App/AppDelegate.h"
#include "App/AppUpdater.h"
#include "App/RootView.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Shared/Fonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace Corvelle {

MainWindow::MainWindow(AppDelegate& delegate, FlowModel& flow, AppUpdater* updater, Options options,
                       QWidget* parent)
    : QMainWindow(parent), m_delegate(delegate), m_flow(&flow), m_updater(updater), m_options(options)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Brivane"));
    setMinimumSize(720, 520);
    resize(defaultSize());

    m_root = new RootView(flow, m_options.trashRunning, this);
    setCentralWidget(m_root);

    menuBar()->setFont(DS::Font::body());
    buildMenus();
    connect(&flow, &FlowModel::sourceChanged, this, &MainWindow::refreshEnabled);
    connect(&flow, &FlowModel::isReviewingChanged, this, &MainWindow::refreshEnabled);
    refreshEnabled();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    QHash<AppCommands::Menu, QMenu*> menus;
    for (const AppCommands::Menu place : {AppCommands::Menu::application, AppCommands::Menu::flow}) {
        QMenu* menu = menuBar()->addMenu(AppCommands::menuTitle(place));
        menu->setObjectName(place == AppCommands::Menu::application ? QStringLiteral("applicationMenu")
                                                                    : QStringLiteral("flowMenu"));
        menus.insert(place, menu);
    }
    for (const AppCommands::Id id : AppCommands::all()) {
        QMenu* menu = menus.value(AppCommands::menu(id));
        if (AppCommands::startsGroup(id))
            menu->addSeparator();
        // Plain text: an ampersand in a label is shown, never taken as a mnemonic.
        QString text = AppCommands::title(id);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(text);
        action->setShortcut(AppCommands::shortcut(id));
        action->setMenuRole(QAction::NoRole);
        connect(action, &QAction::triggered, this, [this, id] { perform(id); });
        m_actions.insert(id, action);
    }
}

AppCommands::Conditions MainWindow::conditions() const
{
    AppCommands::Conditions conditions;
    conditions.hasUpdateController = m_updater && m_updater->controller() != nullptr;
    if (m_flow) {
        conditions.sourceIsMail = m_flow->source().isMail();
        conditions.isReviewing = m_flow->isReviewing();
    }
    return conditions;
}

void MainWindow::refreshEnabled()
{
    const AppCommands::Conditions now = conditions();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(AppCommands::isEnabled(it.key(), now));
}

void MainWindow::perform(AppCommands::Id id)
{
    // A shortcut of a disabled command never reaches here, but a stale menu might.
    if (!AppCommands::isEnabled(id, conditions()))
        return;
    switch (id) {
    case AppCommands::Id::checkForUpdates:
        if (m_updater)
            m_updater->checkForUpdates();
        return;
    case AppCommands::Id::showOnboarding:
        Q_EMIT onboardingRequested();
        return;
    case AppCommands::Id::showSettings:
        Q_EMIT settingsRequested();
        return;
    case AppCommands::Id::quit:
        m_delegate.requestQuit();
        return;
    case AppCommands::Id::readFolder:
        Q_EMIT readSheetRequested();
        return;
    case AppCommands::Id::backToDemo:
        if (m_flow)
            m_flow->useDemo();
        return;
    }
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With a tray icon the application stays; otherwise closing the window is a quit request, and
    // the window stays open when the guard refuses, so the application is never left without one.
    if (m_options.closingKeepsRunning || m_delegate.isTerminating()) {
        event->accept();
        return;
    }
    event->ignore();
    m_delegate.requestQuit();
}

} // namespace Corvelle
