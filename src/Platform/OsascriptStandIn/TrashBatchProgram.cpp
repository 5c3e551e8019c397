#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/OsascriptStandIn/CleanupPrograms.h"
#include "Platform/OsascriptStandIn/StandInProgram.h"

// One trash batch of the clean-up. Arguments: account name, folder path, then one id per argument.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString trashBatch(ProgramContext& context)
{
    const QJsonObject faults = MailStandIn::FaultControl::load(context.store().root());
    return QString::number(CleanupPrograms::trash(context.store(), context.arguments(), faults));
}

} // namespace

CORVELLE_STANDIN_PROGRAM(TrashBatch, "TrashBatch.applescript", trashBatch)
