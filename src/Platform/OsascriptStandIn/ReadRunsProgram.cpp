#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

// The sources of runs of positions. Arguments: account, folder path, source cap, then "a:b" per run.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString readRuns(ProgramContext& context)
{
    context.requireMail();
    const QString account = context.item(1);
    const QString path = context.item(2);
    const qint64 cap = ProgramContext::asInteger(context.item(3));
    const int runCount = context.argumentCount() - 3;
    QStringList records;
    const StandInMail::Box box = StandInMail::targetBox(context, account, path);
    // One listing serves every request of this run of the program.
    const QList<MailStandIn::MessageRecord> messages = StandInMail::messages(context, box);
    for (int k = 1; k <= runCount; ++k) {
        const auto [a, b] = StandInMail::integerPair(context.item(k + 3));
        // "messages a thru b of mb" fails when a position does not exist; the run then adds nothing.
        const qint64 low = qMin(a, b);
        const qint64 high = qMax(a, b);
        context.sendRequests(1); // the run's ids
        if (low >= 1 && high <= messages.size()) {
            context.sendRequests(1); // the run's sources
            for (qint64 position = low; position <= high; ++position)
                records.append(StandInMail::sourceRecord(context, box, messages[position - 1], cap));
        }
        context.report((k * 100) / runCount);
    }
    return records.join(MailScripts::recordSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ReadRuns, "ReadRuns.applescript", readRuns)
