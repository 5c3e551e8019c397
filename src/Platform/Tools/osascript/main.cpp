// corvelle-osascript: the stand-in for the system's script tool. Same command line and output protocol:
//   corvelle-osascript -e <program text> <arguments...>
// The program is recognised by its exact text; see Platform/OsascriptStandIn/StandInProgram.h.
// Every program registers itself from its own file; the platform library is linked whole into this
// tool (see src/CMakeLists.txt) so that no registration is dropped by the linker.
#include "Platform/OsascriptStandIn/StandInProgram.h"

int main(int argc, char** argv)
{
    return Corvelle::OsascriptStandIn::runTool(argc, argv);
}
