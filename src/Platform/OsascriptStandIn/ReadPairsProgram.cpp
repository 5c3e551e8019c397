#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

// Single messages by position, checked against their id, with a search by id as fallback.
// Arguments: account, folder path, source cap, then "position:id" per wanted message.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString readPairs(ProgramContext& context)
{
    context.requireMail();
    const QString account = context.item(1);
    const QString path = context.item(2);
    const qint64 cap = ProgramContext::asInteger(context.item(3));
    const int pairCount = context.argumentCount() - 3;
    QStringList records;
    const StandInMail::Box box = StandInMail::targetBox(context, account, path);
    // One listing serves every request of this run of the program.
    const QList<MailStandIn::MessageRecord> messages = StandInMail::messages(context, box);
    for (int k = 1; k <= pairCount; ++k) {
        const auto [position, wanted] = StandInMail::integerPair(context.item(k + 3));

        std::optional<MailStandIn::MessageRecord> found;
        context.sendRequests(1); // message pos of mb
        if (position >= 1 && position <= messages.size()) {
            context.sendRequests(1); // its id
            if (messages[position - 1].id == wanted)
                found = messages[position - 1];
        }
        if (!found) {
            context.sendRequests(1); // messages of mb whose id is wanted
            // The folder moved: search by id, and use the message only when exactly one matches.
            QList<MailStandIn::MessageRecord> matches;
            for (const MailStandIn::MessageRecord& message : messages) {
                if (message.id == wanted)
                    matches.append(message);
            }
            if (matches.size() == 1)
                found = matches.front();
        }
        if (found) {
            context.sendRequests(1); // its source
            records.append(StandInMail::sourceRecord(context, box, *found, cap));
        }
        context.report((k * 100) / pairCount);
    }
    return records.join(MailScripts::recordSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ReadPairs, "ReadPairs.applescript", readPairs)
