#pragma once

#include <QString>

namespace Corvelle::OsascriptStandIn {

// The script tool that takes the system's place on this platform: `corvelle-osascript`, installed
// beside the running program. The composition hands it to the script runner.
QString toolPath();

} // namespace Corvelle::OsascriptStandIn
