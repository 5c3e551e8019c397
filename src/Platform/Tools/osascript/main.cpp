// corvelle-osascript: the stand-in for the system's script tool. Same command line and output protocol:
//   corvelle-osascript -e <program text> <arguments...>
// The program is recognised by its exact text; see Platform/OsascriptStandIn/StandInProgram.h.
#include "Platform/OsascriptStandIn/StandInProgram.h"

// Every program registers itself from its own file in the platform library; a static library only
// links the files something refers to, so each program's anchor is referred to here.
#define CORVELLE_LINK_PROGRAM(Tag) extern "C" const int corvelleStandInProgram_##Tag;
CORVELLE_LINK_PROGRAM(ReadIndex)
CORVELLE_LINK_PROGRAM(ReadRuns)
CORVELLE_LINK_PROGRAM(ReadPairs)
CORVELLE_LINK_PROGRAM(ListFolders)
CORVELLE_LINK_PROGRAM(ListFoldersSlow)
// The folder scan and the trash batch, when their files exist under these names.
#if __has_include("Platform/OsascriptStandIn/FolderScanProgram.cpp")
CORVELLE_LINK_PROGRAM(FolderScan)
#define CORVELLE_HAS_FOLDER_SCAN 1
#endif
#if __has_include("Platform/OsascriptStandIn/TrashBatchProgram.cpp")
CORVELLE_LINK_PROGRAM(TrashBatch)
#define CORVELLE_HAS_TRASH_BATCH 1
#endif

int main(int argc, char** argv)
{
    [[maybe_unused]] volatile int linked =
        corvelleStandInProgram_ReadIndex + corvelleStandInProgram_ReadRuns +
        corvelleStandInProgram_ReadPairs + corvelleStandInProgram_ListFolders +
        corvelleStandInProgram_ListFoldersSlow
#ifdef CORVELLE_HAS_FOLDER_SCAN
        + corvelleStandInProgram_FolderScan
#endif
#ifdef CORVELLE_HAS_TRASH_BATCH
        + corvelleStandInProgram_TrashBatch
#endif
        ;
    return Corvelle::OsascriptStandIn::runTool(argc, argv);
}
