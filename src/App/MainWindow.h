#pragma once

#include "App/AppCommands.h"
#include "App/RootView.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QUndoStack;

namespace Corvelle {

class AppDelegate;
class AppState;
class AppUpdater;
class FlowModel;

// The main window "Brivane", titled after the destination it shows: the root view as its content, the
// application menu and the menu "Flux" built from the commands, performed on the application state, and the
// quit guard on every quit it starts. Closing it quits the application (through the guard) unless a tray icon
// keeps the application running, in which case it only closes. Main thread only; the delegate and the state
// must outlive it.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    struct Options
    {
        // Closing the window only closes it (a tray icon keeps the application running).
        bool closingKeepsRunning = false;
        // Asked by the quit guard: whether a trash run is under way (none without a clean-up model).
        RootView::TrashRunProbe trashRunning;
        // The root view's screens and sheets; unset: the application's own (RootView::standardParts).
        std::optional<RootView::Parts> parts;
    };

    MainWindow(AppState& state, AppDelegate& delegate, Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView* rootView() const { return m_root; }
    AppCommands::Conditions conditions() const;

    // Brings the window to the front and activates it.
    void bringToFront();

    // The window title: the navigation title of the destination alone.
    static QString titleFor(const QString& navigationTitle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // 1200 × 760 at first.
    static QSize defaultSize() { return QSize(1200, 760); }
    void buildMenus();
    void perform(AppCommands::Id id);
    void refreshEnabled();
    void refreshTitle();

    QPointer<AppState> m_state;
    AppDelegate& m_delegate;
    Options m_options;
    QUndoStack* m_undo = nullptr; // the window's undo history (moves dropped on the sidebar), "Édition"
    RootView* m_root = nullptr;
    QHash<AppCommands::Id, QAction*> m_actions;
};

} // namespace Corvelle
