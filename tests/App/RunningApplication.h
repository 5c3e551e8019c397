#pragma once

// A running Corvelle inside the test process: the application state over settings in memory, its main
// window, and the single instance listening in a private runtime folder, wired as the entry wires them,
// so that a real `corvelle <url>` started by the test reaches it. Every child process started with
// childEnvironment() finds this instance.

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "Core/Persistence/Defaults.h"
#include "Features/Chrome/NavigationModel.h"
#include "support/NamedChild.h"

#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace Corvelle::Testing {

class RunningApplication
{
public:
    RunningApplication()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_instance = std::make_unique<SingleInstance>(SingleInstance::defaultLocation());
        m_primary = m_instance->claim({}) == SingleInstance::Claim::primary && m_instance->listen();
        m_delegate.setTerminateAction([] {});
        window = std::make_unique<MainWindow>(*state, m_delegate, MainWindow::Options{});
        m_requests.listenTo(*m_instance);
        m_requests.setHandler([this](const QString& raw) { state->handle(raw); });
    }

    // The instance listens and the window is on screen.
    bool start()
    {
        window->show();
        return m_primary && m_runtime.isValid() && QTest::qWaitForWindowExposed(window.get());
    }

    bool showsAssistant() const
    {
        RootView* root = window->rootView();
        return root->navigation()->destination() == Destination::assistant() &&
               ::Testing::namedChild<QStackedWidget>(root, u"rootDetail"_qs)->currentWidget()->objectName() ==
                   QLatin1String("assistantScreen");
    }

    QString runtimeFolder() const { return m_runtime.path(); }

    static QProcessEnvironment childEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

private:
    QTemporaryDir m_runtime;
    InMemoryDefaults m_defaults;
    AppDelegate m_delegate;

public:
    std::unique_ptr<AppState> state = makeState(m_defaults);
    std::unique_ptr<MainWindow> window;

private:
    std::unique_ptr<SingleInstance> m_instance;
    OpenRequests m_requests;
    bool m_primary = false;
};

} // namespace Corvelle::Testing
