#pragma once

// What the main window's tests share: a window over a fresh application state, and how they find its
// commands and sheets.

#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/Persistence/Defaults.h"
#include "support/NamedChild.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QtTest>
#include <memory>

namespace MainWindowTesting {

using namespace Corvelle;
using AppCommands::Id;

// A main window over a fresh application state (demonstration flow, settings in memory), with a
// delegate whose alert and quit are recorded.
struct Fixture
{
    InMemoryDefaults defaults;
    std::unique_ptr<AppState> state = makeState(defaults);
    FlowModel& flow = state->flowModel();
    AppDelegate delegate;
    QStringList alerts;
    int terminations = 0;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(MainWindow::Options options = {})
    {
        delegate.setAlertPresenter(
            [this](const QString& message, const QString&) { alerts.append(message); });
        delegate.setTerminateAction([this] { ++terminations; });
        window = std::make_unique<MainWindow>(*state, delegate, std::move(options));
    }

    bool showActive()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

// The window's first size.
inline const QSize defaultSize(1200, 760);

// The window's command `id`, found in its menus by its title.
inline QAction* commandAction(const MainWindow* window, Id id)
{
    const QString text = AppCommands::title(id).replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The sheet named `name` open over `window`; a sheet closed is hidden until it goes.
inline QDialog* openSheet(const QWidget* window, const QString& name)
{
    return Testing::shownChild<QDialog>(window, name);
}

inline MainWindow::Options options(bool closingKeepsRunning, RootView::TrashRunProbe trashRunning)
{
    MainWindow::Options result;
    result.closingKeepsRunning = closingKeepsRunning;
    result.trashRunning = std::move(trashRunning);
    return result;
}

} // namespace MainWindowTesting
