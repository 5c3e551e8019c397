#include "App/MainWindow.h"

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/RootView.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/Fonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace Corvelle {

MainWindow::MainWindow(AppState& state, AppDelegate& delegate, Options options, QWidget* parent)
    : QMainWindow(parent), m_state(&state), m_delegate(delegate), m_options(std::move(options))
{
    setObjectName(QStringLiteral("main"));
    setMinimumSize(720, 520);
    resize(defaultSize());

    m_undo = new QUndoStack(this);
    m_root = new RootView(state, m_undo, m_options.trashRunning, m_options.parts, this);
    setCentralWidget(m_root);
    // The title bar names where the user is, and only that.
    connect(m_root, &RootView::titleChanged, this, &MainWindow::refreshTitle);
    refreshTitle();

    menuBar()->setFont(DS::Font::body());
    buildMenus();
    connect(state.flowModel().sources(), &FlowSources::sourceChanged, this, &MainWindow::refreshEnabled);
    connect(state.flowModel().replies(), &FlowReplies::isReviewingChanged, this, &MainWindow::refreshEnabled);
    connect(&state.mailReadModel(), &MailReadModel::phaseChanged, this, &MainWindow::refreshEnabled);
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
    // The window's undo history (moves of messages), in an Edit menu of its own.
    QMenu* edit = new QMenu(tr("Édition"), this);
    edit->setObjectName(QStringLiteral("editMenu"));
    QAction* undo = m_undo->createUndoAction(edit, tr("Annuler"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undo->createRedoAction(edit, tr("Rétablir"));
    // Shift+Ctrl+Z always redoes, whatever redo keys the desktop adds beside it.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    }
    redo->setShortcuts(redoKeys);
    edit->addAction(undo);
    edit->addAction(redo);
    menuBar()->insertMenu(menus.value(AppCommands::Menu::flow)->menuAction(), edit);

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
        // The application menu's commands belong to the whole application, not to the window's
        // content: they stay live while a sheet is open over the window (quitting still asks the guard).
        if (menu == menus.value(AppCommands::Menu::application))
            action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, id] { perform(id); });
        m_actions.insert(id, action);
    }
}

AppCommands::Conditions MainWindow::conditions() const
{
    AppCommands::Conditions conditions;
    if (!m_state)
        return conditions;
    conditions.hasUpdateController = m_state->updater().controller() != nullptr;
    conditions.isReadingFolder = m_state->mailReadModel().phase().isReading();
    conditions.sourceIsMail = m_state->flowModel().sources()->source().isMail();
    conditions.isReviewing = m_state->flowModel().replies()->isReviewing();
    return conditions;
}

QString MainWindow::titleFor(const QString& navigationTitle)
{
    return navigationTitle;
}

void MainWindow::refreshTitle()
{
    setWindowTitle(titleFor(m_root->title()));
}

void MainWindow::refreshEnabled()
{
    const AppCommands::Conditions now = conditions();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(AppCommands::isEnabled(it.key(), now));
}

void MainWindow::perform(AppCommands::Id id)
{
    if (id == AppCommands::Id::quit) {
        m_delegate.requestQuit();
        return;
    }
    // A shortcut of a disabled command never reaches here, but a stale menu might.
    if (!m_state || !AppCommands::isEnabled(id, conditions()))
        return;
    switch (id) {
    case AppCommands::Id::checkForUpdates:
        m_state->updater().checkForUpdates();
        return;
    case AppCommands::Id::showOnboarding:
        m_state->setShowsOnboarding(true);
        return;
    case AppCommands::Id::showSettings:
        m_state->setShowsSettings(true);
        return;
    case AppCommands::Id::readFolder:
        m_state->setShowsReadSheet(true);
        return;
    case AppCommands::Id::backToDemo:
        m_state->mailReadModel().useDemo(m_state->flowContext());
        return;
    case AppCommands::Id::quit:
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
