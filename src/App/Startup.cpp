// Start-up helpers that come before the main window.
#include "App/Startup.h"

#include "App/AppInfo.h"
#include "App/SingleInstance.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"

#include <QGuiApplication>
#include <QIcon>

namespace Corvelle {

QString Startup::missingDisplayMessage(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const qsizetype option = arguments.indexOf(QStringLiteral("-platform"));
    if (option >= 0 && option + 1 < arguments.size())
        platform = arguments.at(option + 1);
    const QString name = platform.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
    const bool needsDisplay =
        name.isEmpty() || name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
    if (!needsDisplay)
        return {};
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    return QStringLiteral("Corvelle needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

void Startup::describeApplication()
{
    QCoreApplication::setOrganizationDomain(QStringLiteral("lumeroc.com"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeroc"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvelle"));
    QCoreApplication::setApplicationVersion(AppInfo::buildVersion());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brivane"));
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
