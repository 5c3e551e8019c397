#pragma once

#include "App/AppDelegate.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace Corvelle {

class FlowModel;
namespace DS {
class DSEmptyState;
}

// The main window's content: the detail area showing the triage flow, the clean-up screen or the
// assistant, and the window title that goes with it. Each time it comes on screen it installs the
// quit guard's blocker. Main thread only; the flow model must outlive it.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    // What the detail area shows.
    enum class Screen
    {
        flow,
        cleanup,
        assistant
    };

    // Whether a trash run is under way (the clean-up model is moving messages or stopping). The quit
    // guard asks it at every quit request, also after the window has closed, so it must not hold
    // the view.
    using TrashRunProbe = std::function<bool()>;

    // `trashRunning` empty: no trash run can be under way yet (there is no clean-up model), so
    // the blocker installed never refuses.
    explicit RootView(FlowModel& flow, TrashRunProbe trashRunning = {}, QWidget* parent = nullptr);

    Screen screen() const { return m_screen; }
    void setScreen(Screen screen);
    // The window title for the current screen.
    QString title() const;

    // The blocker that the quit guard gets: true while `trashRunning` says so.
    static AppDelegate::Blocker blockerFor(TrashRunProbe trashRunning);

Q_SIGNALS:
    void screenChanged();
    void titleChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFlowPlaceholder();

    QPointer<FlowModel> m_flow;
    TrashRunProbe m_trashRunning;
    Screen m_screen = Screen::flow;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_flowScreen = nullptr;
    DS::DSEmptyState* m_cleanupScreen = nullptr;
    DS::DSEmptyState* m_assistantScreen = nullptr;
};

} // namespace Corvelle
