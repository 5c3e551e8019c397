#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

// The slow listing: the path of every folder of the named enabled accounts (of every enabled account
// and then the local folders when no name is given). Arguments: account names.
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
    for (const MailStandIn::AccountRecord& account : context.store().accounts()) {
        if (account.isLocal()) {
            hasLocal = true;
            continue;
        }
        if (!account.enabled || (!only.isEmpty() && !only.contains(account.name)))
            continue;
        records.append((QStringList{account.name} + StandInMail::boxPaths(context, account.name)).join(us));
    }
    if (only.isEmpty()) {
        records.append(
            (QStringList{QString()} + (hasLocal ? StandInMail::boxPaths(context, QString()) : QStringList{}))
                .join(us));
    }
    return records.join(MailScripts::recordSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ListFoldersSlow, "ListFoldersSlow.applescript", listFoldersSlow)
