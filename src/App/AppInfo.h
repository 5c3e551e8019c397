#pragma once

#include <QString>

namespace Corvelle::AppInfo {

// "V." followed by the application's version, or "V.?" when it has none.
QString versionLabel();
QString versionLabel(const QString& shortVersion);

// The version this build was made from (the project version), set on the application at start.
QString buildVersion();

} // namespace Corvelle::AppInfo
