/*
 * Registers a handler that loads the fault settings from the store's root on each run, then passes
 * them to the shared clean-up scan with the store, the arguments and a callback that reports
 * progress through the context.
 */
#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/OsascriptStandIn/CleanupPrograms.h"
#include "Platform/OsascriptStandIn/StandInProgram.h"

// The clean-up's folder scan. Arguments: account name, folder path.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString folderScan(ProgramContext& context)
{
    const QJsonObject faults = MailStandIn::FaultControl::load(context.store().root());
    return CleanupPrograms::scan(context.store(), context.arguments(), faults,
                                 [&context](int percent) { context.report(percent); });
}

} // namespace

CORVELLE_STANDIN_PROGRAM(FolderScan, "FolderScan.applescript", folderScan)
