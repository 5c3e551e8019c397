// The version label of the settings and the about pane.
#include "App/AppInfo.h"

#include <QCoreApplication>

namespace Corvelle::AppInfo {

QString versionLabel(const QString& shortVersion)
{
    return QStringLiteral("V.") % (shortVersion.isEmpty() ? QStringLiteral("?") : shortVersion);
}

QString versionLabel()
{
    return versionLabel(QCoreApplication::applicationVersion());
}

QString buildVersion()
{
    return QStringLiteral(CORVELLE_VERSION);
}

} // namespace Corvelle::AppInfo
