#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Corvelle {

class PreferencesStore;
class SingleInstance;
enum class AppAppearance;
namespace DS {
enum class AppearanceSetting;
}

namespace Startup {

// The one line to print when the process cannot show a window: none when the Qt platform needs no
// display (offscreen, minimal, vnc…), or when $DISPLAY or $WAYLAND_DISPLAY is set. `arguments` are the
// raw launch arguments (a "-platform <name>" there counts like QT_QPA_PLATFORM).
QString missingDisplayMessage(const QProcessEnvironment& environment, const QStringList& arguments);

// Names the application for Qt (organisation, name, version, desktop entry, window icon). Needs the
// application object.
void describeApplication();

// The application-wide appearance for the stored choice: automatic follows the desktop.
DS::AppearanceSetting appearanceSetting(AppAppearance appearance);
// Applies the stored appearance to every window now and again at each change of the choice.
void followAppearance(PreferencesStore& preferences);
// Hover transitions and the draft's progressive display follow the desktop's wish for less motion, now
// and at each change, for as long as `owner` lives.
void followDesktopMotion(QObject* owner);

// Start-up timing for the benchmark, only when CORVELLE_STARTUP_REPORT is set (to the launcher's
// CLOCK_MONOTONIC time of the launch, in nanoseconds, or to 0): once `window` has painted for the
// first time, prints on stdout
//   first-paint <ms since the launch, -1 without one> <ms since `sinceMain` started> <resident MB>
// then, a second later, "settled <resident MB>", and ends the application with status 0.
void reportStartupWhenAsked(QWidget* window, const QElapsedTimer& sinceMain);

} // namespace Startup

// The URLs the application is asked to open, as raw texts: those of its own launch, then those that
// later instances forward. They wait until the window installs its handler (which calls
// `AppState::handle(url:)` with the raw text), then go to it in arrival order. Main thread only.
class OpenRequests final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& raw)>;

    explicit OpenRequests(QObject* parent = nullptr);

    // Takes the URLs of a later instance and its requests to come to the front.
    void listenTo(SingleInstance& instance);
    void add(const QString& raw);
    // Delivers what waited, in order, then every later URL as it comes. An empty handler makes them wait.
    void setHandler(Handler handler);
    QStringList pending() const { return m_pending; }

Q_SIGNALS:
    // A later instance was started: bring the main window to the front.
    void activationRequested();

private:
    Handler m_handler;
    QStringList m_pending;
};

} // namespace Corvelle
