#pragma once

#include "App/AppCommands.h"
#include "App/RootView.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;

namespace Corvelle {

class AppDelegate;
class AppUpdater;
class FlowModel;

// The main window "Brivane": the root view as its content, the application menu and the menu "Flux"
// built from the commands, and the quit guard on every quit it starts. Closing it quits the
// application (through the guard) unless a tray icon keeps the application running, in which case it
// only closes. Main thread only; the delegate, the models and the updater must outlive it.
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
    };

    MainWindow(AppDelegate& delegate, FlowModel& flow, AppUpdater* updater, Options options,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView* rootView() const { return m_root; }
    QAction* action(AppCommands::Id id) const { return m_actions.value(id); }
    AppCommands::Conditions conditions() const;

    // Brings the window to the front and activates it.
    void bringToFront();

    // 1200 × 760 at first.
    static QSize defaultSize() { return QSize(1200, 760); }

Q_SIGNALS:
    void settingsRequested();
    void onboardingRequested();
    void readSheetRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void perform(AppCommands::Id id);
    void refreshEnabled();

    AppDelegate& m_delegate;
    QPointer<FlowModel> m_flow;
    QPointer<AppUpdater> m_updater;
    Options m_options;
    RootView* m_root = nullptr;
    QHash<AppCommands::Id, QAction*> m_actions;
};

} // namespace Corvelle
