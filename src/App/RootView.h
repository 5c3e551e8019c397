#pragma once

#include "App/AppDelegate.h"
#include "Features/Flow/FlowWorkspaceView.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QSplitter;
class QStackedWidget;
class QUndoStack;

namespace Corvelle {

class AppState;
class MainToolBar;
class NavigationModel;
class SidebarView;
namespace DS {
class DSEmptyState;
class SheetBinding;
} // namespace DS

// The main window's content: the sidebar of destinations beside the detail area, which carries the
// toolbar above the triage flow (the flow workspace), the clean-up screen or the assistant. It owns the
// window's navigation (destination, sidebar shown, drop target), pushes the destination into the flow, hides
// the sidebar under 960 px of width and switches to the assistant at every compose request the
// application state accepts. When it first comes on screen it opens the onboarding when needed, or
// else reads the remembered folder again, and installs the quit guard's blocker. A reopened window is
// a new root view and starts again from "À traiter". Main thread only; the state and the undo stack
// must outlive it.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    // Whether a trash run is under way (the clean-up model is moving messages or stopping). The quit
    // guard asks it at every quit request, also after the window has closed, so it must not hold
    // the view.
    using TrashRunProbe = std::function<bool()>;

    // The screens and sheets built elsewhere, handed in so that the window wires them in one place
    // (RootParts.cpp). A sheet builder is called each time its flag of the application state turns
    // true; the sheet is drawn inside the window by DS::SheetHost, and closing it by any means turns
    // the flag false again, while the flag turning false closes it. An unset screen builder leaves an
    // empty state; an unset sheet builder shows nothing and leaves the flag as it is.
    using ScreenBuilder = std::function<QWidget*(AppState& state)>;
    using SheetBuilder = std::function<QDialog*(AppState& state, QWidget* parent)>;
    struct Parts
    {
        FlowWorkspaceView::Parts flow;
        ScreenBuilder makeCleanupScreen;
        ScreenBuilder makeAssistantScreen;
        SheetBuilder makeReadSheet;       // while AppState::showsReadSheet
        SheetBuilder makeSettingsSheet;   // while AppState::showsSettings
        SheetBuilder makeOnboardingSheet; // while AppState::showsOnboarding
    };
    // The application's own screens and sheets over `state` (RootParts.cpp).
    static Parts standardParts(AppState& state);

    // `trashRunning` empty: the state's clean-up model tells whether a trash run is under way (tests
    // pass a stub). `parts` unset: standardParts(state).
    RootView(AppState& state, QUndoStack* undoStack, TrashRunProbe trashRunning = {},
             std::optional<Parts> parts = std::nullopt, QWidget* parent = nullptr);
    ~RootView() override;

    // The sidebar column's widths: the user resizes it between the minimum and the maximum.
    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int sidebarIdealWidth = 232;
    static constexpr int sidebarMaximumWidth = 300;

    NavigationModel* navigation() const { return m_navigation; }
    // The window title for the current destination.
    QString title() const;

Q_SIGNALS:
    void titleChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The blocker that the quit guard gets: true while `trashRunning` says so.
    static AppDelegate::Blocker blockerFor(TrashRunProbe trashRunning);
    void appear();
    void destinationChanged();
    DS::SheetBinding* bindSheet(SheetBuilder build, bool (AppState::*shows)() const,
                                void (AppState::*setShows)(bool), void (AppState::*changed)());

    QPointer<AppState> m_state;
    TrashRunProbe m_trashRunning;
    bool m_appeared = false;
    NavigationModel* m_navigation = nullptr;
    SidebarView* m_sidebar = nullptr;
    QSplitter* m_columns = nullptr;
    MainToolBar* m_toolbar = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_flowScreen = nullptr;
    QWidget* m_cleanupScreen = nullptr;
    QWidget* m_assistantScreen = nullptr;
};

} // namespace Corvelle
