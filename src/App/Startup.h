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
class AlertSheet;
enum class AppearanceSetting;
} // namespace DS

namespace Startup {

// The one line to print when the process cannot show a window: none when the Qt platform needs no
// display (offscreen, minimal, vnc…), or when $DISPLAY or $WAYLAND_DISPLAY is set. `arguments` are the
// raw launch arguments (a "-platform <name>" there counts like QT_QPA_PLATFORM).
QString missingDisplayMessage(const QProcessEnvironment& environment, const QStringList& arguments);
// Whether a window of the process reaches a screen someone looks at: false on the platforms that draw
// nowhere (offscreen, minimal), and on a desktop's platform (xcb, wayland, the default) without DISPLAY
// or WAYLAND_DISPLAY. Same arguments as missingDisplayMessage().
bool showsWindows(const QProcessEnvironment& environment, const QStringList& arguments);

// The interface language of a launch that goes no further: the preferred localisations the settings
// file at `filePath` asks for, as InterfaceLanguage::preferredLocalizations() reads them, the system's
// when it names none or cannot be read. Only reads: the running instance may be saving that file (a
// save replaces it whole, so this sees the old file or the new one), and nothing is set aside,
// created or written here.
QStringList storedLocalizations(const QString& filePath);

// The window that says why this launch goes no further: the kit's alert with `text` as it stands and
// its one button "OK", which Return, Enter or Space presses; Escape or the window's close button close
// it too. Titled "Brivane". Built, not shown. Needs the application object.
DS::AlertSheet* refusalWindow(const QString& text, QWidget* parent = nullptr);
// Shows refusalWindow(text) as a window of its own and runs the event loop until it is closed, however
// it is; then returns `exitCode`, for the process to end with.
int showRefusal(const QString& text, int exitCode);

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
