#include "Core/Mail/MailScriptSupport.h"
#include "Platform/OsascriptStandIn/StandInMail.h"

#include <QSet>

// The fast listing: per enabled account its folder names and their containers' names (two bulk
// requests), with samples of the containers that are not folders themselves; then the local folders.
// Account and folder names come with their separators cleaned. No arguments.
namespace {

using namespace Corvelle;
using namespace Corvelle::OsascriptStandIn;

QString listFolders(ProgramContext& context)
{
    context.requireMail();
    const QChar us = MailScripts::unitSeparator;
    const QChar gs = MailScripts::groupSeparator;
    const QChar fs = MailScripts::fileSeparator;
    QStringList records;
    std::optional<MailStandIn::AccountRecord> local;
    context.sendRequests(1); // every account whose enabled is true
    for (const MailStandIn::AccountRecord& account : context.store().accounts()) {
        if (account.isLocal()) {
            local = account;
            continue;
        }
        if (!account.enabled)
            continue;
        // The account's name, its folders' names and their containers' names: three requests,
        // whatever the number of folders.
        context.sendRequests(3);
        const QString accountName = ProgramContext::cleanName(account.name);
        QStringList names;
        QStringList parents;
        QStringList paths;
        for (const MailStandIn::FolderRecord& folder : context.store().folders(account.name)) {
            if (folder.isContainer)
                continue; // container-only nodes are not mailboxes
            names.append(ProgramContext::cleanName(folder.components.back()));
            // The container of a top folder is the account itself.
            parents.append(folder.components.size() > 1
                               ? ProgramContext::cleanName(folder.components[folder.components.size() - 2])
                               : accountName);
            paths.append(folder.path);
        }
        const QSet<QString> nameSet(names.cbegin(), names.cend());
        QStringList samples;
        QSet<QString> seen;
        for (qsizetype i = 0; i < parents.size(); ++i) {
            const QString& parent = parents[i];
            if (parent == u"missing value" || parent == accountName || parent.isEmpty() ||
                nameSet.contains(parent) || seen.contains(parent))
                continue;
            seen.insert(parent);
            context.sendRequests(1); // mailbox i of acct
            samples.append(parent + fs + names[i] + fs + StandInMail::boxPath(context, paths[i]));
        }
        records.append(accountName + gs + names.join(us) + gs + parents.join(us) + gs + samples.join(us));
    }
    QStringList localPaths;
    if (local)
        localPaths = StandInMail::boxPaths(context, local->name);
    else
        context.sendRequests(1); // every mailbox: none
    const QStringList localParents(localPaths.size(), QString());
    records.append(QString() + gs + localPaths.join(us) + gs + localParents.join(us));
    return records.join(MailScripts::recordSeparator);
}

} // namespace

CORVELLE_STANDIN_PROGRAM(ListFolders, "ListFolders.applescript", listFolders)
