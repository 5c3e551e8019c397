#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

// The slow listing: the path of every folder of the named enabled accounts (of every enabled account
// and then the local folders when no name is given), one path request per folder. Arguments: account
// names, compared with the names as the listings give them (separators cleaned).
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString listFoldersSlow(ProgramContext& context)
{
    context.requireMail();
    const QChar us = MailScripts::unitSeparator;
    const QStringList& only = context.arguments();
    QStringList records;
    bool hasLocal = false;
    context.sendRequests(1); // every account whose enabled is true
    for (const MailStandIn::AccountRecord& account : context.store().accounts()) {
        if (account.isLocal()) {
            hasLocal = true;
            continue;
        }
        if (!account.enabled)
            continue;
        context.sendRequests(1); // name of acct
        const QString accountName = ProgramContext::cleanName(account.name);
        if (!only.isEmpty() && !only.contains(accountName))
            continue;
        records.append((QStringList{accountName} + StandInMail::boxPaths(context, account.name)).join(us));
    }
    if (only.isEmpty()) {
        QStringList local{QString()};
        if (hasLocal)
            local += StandInMail::boxPaths(context, QString());
        else
            context.sendRequests(1); // every mailbox: none
        records.append(local.join(us));
    }
    return records.join(MailScripts::recordSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ListFoldersSlow, "ListFoldersSlow.applescript", listFoldersSlow)
