/*
 * Builds the tool's path without checking it; a QCoreApplication must already exist.
 */
#include "Platform/OsascriptStandIn/ToolPath.h"

#include <QCoreApplication>

namespace Corvelle::OsascriptStandIn {

QString toolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvelle-osascript");
}

} // namespace Corvelle::OsascriptStandIn
