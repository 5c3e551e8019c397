// Start-up helpers that come before the main window.
#include "App/Startup.h"

#include "App/AppInfo.h"
#include "App/SingleInstance.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"
#include "Platform/Desktop/DesktopMotion.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace Corvelle {

namespace {

// The Qt platform the process will use: "-platform <name>" among the raw launch arguments, else
// QT_QPA_PLATFORM; its first choice, without options. Empty for Qt's default.
QString platformName(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const qsizetype option = arguments.indexOf(QStringLiteral("-platform"));
    if (option >= 0 && option + 1 < arguments.size())
        platform = arguments.at(option + 1);
    return platform.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
}

// The desktop's platforms, which draw on the display that DISPLAY or WAYLAND_DISPLAY names.
bool needsDisplay(const QString& platform)
{
    return platform.isEmpty() || platform == QLatin1String("xcb") ||
           platform.startsWith(QLatin1String("wayland"));
}

bool hasDisplay(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

} // namespace

QString Startup::missingDisplayMessage(const QProcessEnvironment& environment, const QStringList& arguments)
{
    if (!needsDisplay(platformName(environment, arguments)) || hasDisplay(environment))
        return {};
    return QStringLiteral("Corvelle needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

bool Startup::showsWindows(const QProcessEnvironment& environment, const QStringList& arguments)
{
    const QString platform = platformName(environment, arguments);
    if (needsDisplay(platform))
        return hasDisplay(environment);
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

QStringList Startup::storedLocalizations(const QString& filePath)
{
    const QString key = QStringLiteral("interface.language.v1");
    InMemoryDefaults stored;
    if (const QVariant language = SettingsDefaults::valueInFile(filePath, key); language.isValid())
        stored.setValue(key, language);
    return InterfaceLanguage::preferredLocalizations(stored);
}

DS::AlertSheet* Startup::refusalWindow(const QString& text, QWidget* parent)
{
    auto* window = new DS::AlertSheet(text, QString(), parent);
    window->setObjectName(QStringLiteral("launchRefusal"));
    // The alert is titled with its message, which the title bar would cut: the application's name.
    window->setWindowTitle(QStringLiteral("Brivane"));
    return window;
}

int Startup::showRefusal(const QString& text, int exitCode)
{
    DS::AlertSheet* window = refusalWindow(text);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Closed by its button, a key or the window manager: the loop ends, and so does the launch.
    QObject::connect(window, &QDialog::finished, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
    DS::AlertSheet::present(window, nullptr);
    QCoreApplication::exec();
    return exitCode;
}

void Startup::describeApplication()
{
    QCoreApplication::setOrganizationDomain(QStringLiteral("lumeroc.com"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeroc"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvelle"));
    QCoreApplication::setApplicationVersion(AppInfo::buildVersion());
    // No display name: the platform would append it to every window title, and the main window's title
    // is the navigation title alone. Brivane is named by the desktop entry and the menus.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.lumeroc.Corvelle"));
    DS::ensureResources();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app/com.lumeroc.Corvelle.svg")));
}

DS::AppearanceSetting Startup::appearanceSetting(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::automatic:
        return DS::AppearanceSetting::automatic;
    case AppAppearance::light:
        return DS::AppearanceSetting::light;
    case AppAppearance::dark:
        return DS::AppearanceSetting::dark;
    }
    return DS::AppearanceSetting::automatic;
}

void Startup::followAppearance(PreferencesStore& preferences)
{
    DS::Theme::instance().setSetting(appearanceSetting(preferences.appearance()));
    QObject::connect(
        &preferences, &PreferencesStore::appearanceChanged, &DS::Theme::instance(),
        [store = &preferences] { DS::Theme::instance().setSetting(appearanceSetting(store->appearance())); });
}

void Startup::followDesktopMotion(QObject* owner)
{
    Platform::DesktopMotion::follow(
        owner, [](bool reduceMotion) { DS::Theme::instance().setReduceMotion(reduceMotion); });
}

namespace {

// Milliseconds since the monotonic-clock time `launchedNs` (the launcher's, in nanoseconds); -1 when
// none was given.
double msSinceLaunch(qint64 launchedNs)
{
    if (launchedNs <= 0)
        return -1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - launchedNs) / 1e6;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

class FirstPaintProbe final : public QObject
{
public:
    FirstPaintProbe(QWidget* window, const QElapsedTimer& sinceMain, qint64 launchedNs)
        : QObject(window), m_window(window), m_sinceMain(sinceMain), m_launchedNs(launchedNs)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After the paint event and the flush that follows it.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        std::printf("first-paint %.1f %.1f %.1f\n", msSinceLaunch(m_launchedNs),
                    double(m_sinceMain.nsecsElapsed()) / 1e6, residentMegabytes());
        std::fflush(stdout);
        QTimer::singleShot(1000, this, [] {
            std::printf("settled %.1f\n", residentMegabytes());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

    QPointer<QWidget> m_window;
    QElapsedTimer m_sinceMain;
    qint64 m_launchedNs = 0;
    bool m_painted = false;
};

} // namespace

void Startup::reportStartupWhenAsked(QWidget* window, const QElapsedTimer& sinceMain)
{
    if (!qEnvironmentVariableIsSet("CORVELLE_STARTUP_REPORT") || !window)
        return;
    new FirstPaintProbe(window, sinceMain, qEnvironmentVariable("CORVELLE_STARTUP_REPORT").toLongLong());
}

OpenRequests::OpenRequests(QObject* parent) : QObject(parent) {}

void OpenRequests::listenTo(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::urlReceived, this, &OpenRequests::add);
    connect(&instance, &SingleInstance::activationRequested, this, &OpenRequests::activationRequested);
}

void OpenRequests::add(const QString& raw)
{
    if (m_handler && m_pending.isEmpty()) {
        m_handler(raw);
        return;
    }
    m_pending.append(raw);
}

void OpenRequests::setHandler(Handler handler)
{
    m_handler = std::move(handler);
    while (m_handler && !m_pending.isEmpty())
        m_handler(m_pending.takeFirst());
}

} // namespace Corvelle
