/*
 * Answers with two parallel lists in one text, ids first and ages in seconds after the record
 * separator, entry n of both belonging to the same message. Arguments and folder are resolved
 * before the listing, so a bad one ends the run without a result.
 */
#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

// The index: Mail ids and ages of every message of a folder. Arguments: account, folder path.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString readIndex(ProgramContext& context)
{
    context.requireMail();
    const QString account = context.item(1);
    const QString path = context.item(2);
    context.report(5);
    const StandInMail::Box box = StandInMail::targetBox(context, account, path);
    const QList<MailStandIn::MessageRecord> messages = StandInMail::messages(context, box);
    context.sendRequests(2); // the ids, then the dates received
    context.report(40);
    context.report(70);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList ids;
    QStringList ages;
    ids.reserve(messages.size());
    ages.reserve(messages.size());
    for (const MailStandIn::MessageRecord& message : messages) {
        ids.append(QString::number(message.id));
        // A date 90 seconds back gives 90 and a future one 0, which leaves -1 to mean no date.
        if (message.dateReceived)
            ages.append(QString::number(qMax<qint64>(0, message.dateReceived->secsTo(now))));
        else
            ages.append(QStringLiteral("-1"));
    }
    context.report(100);
    // An empty folder still yields the record separator alone.
    return ids.join(MailScripts::unitSeparator) + MailScripts::recordSeparator +
           ages.join(MailScripts::unitSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ReadIndex, "ReadIndex.applescript", readIndex)
