/*
 * Lists mail accounts with the slash-separated paths of their mailboxes by running two scripts.
 * The fast one gives, for each account, folder names and container names in parallel lists, from
 * which the paths are rebuilt; an account whose folders cannot be placed without doubt is set
 * aside as ambiguous. The slow one gives finished paths and is run just for the ambiguous
 * accounts, or for everything when the fast tier failed. Both results are then merged in the order
 * of the fast listing.
 */
#include "Core/Mail/AppleScriptCleanupService.h"

#include "Core/Mail/MailScriptSupport.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace Corvelle {

namespace {

// The text AppleScript shows for an absent value; as a container name it marks a top-level folder
// in folderPaths.
const QString missingValue = QStringLiteral("missing value");

QStringList splitNonEmptyField(const QString& field, QChar separator)
{
    // QString::split turns an empty text into one empty piece, which would count as a nameless
    // folder. Empty pieces inside a longer field are kept, so names and parents stay aligned by
    // index.
    if (field.isEmpty())
        return {};
    return field.split(separator);
}

// Runs one of the listing programs: no progress callback.
QCoro::Task<QString> runListing(OsascriptRunner runner, QString program, QStringList arguments,
                                std::stop_token stop)
{
    // Reported before the runner starts anything; in the fast tier this error leads to the slow
    // listing.
    if (program.isEmpty())
        throw MailError::script(-1, QStringLiteral("missing listing program"));
    co_return co_await runner.run(std::move(program), std::move(arguments), OsascriptRunner::Progress(),
                                  std::move(stop));
}

// The listing coroutines take the runner by value: a running listing never reaches back into the
// service, which may go away meanwhile.
QCoro::Task<AppleScriptCleanupService::FastListing> listFast(OsascriptRunner runner, std::stop_token stop)
{
    const QString output = co_await runListing(
        std::move(runner), AppleScriptCleanupService::fastListingScript(), QStringList(), std::move(stop));
    co_return AppleScriptCleanupService::parseFastListing(MailScripts::trimLineBreaks(output));
}

// Each record is an account name followed by its mailbox paths, parted by unit separators. `only`
// becomes the program's arguments, and an empty list asks for every account.
QCoro::Task<QList<CleanupAccount>> listSlow(OsascriptRunner runner, QStringList only, std::stop_token stop)
{
    const QString output = co_await runListing(
        std::move(runner), AppleScriptCleanupService::slowListingScript(), std::move(only), std::move(stop));
    QList<CleanupAccount> result;
    for (const QString& record : MailScripts::trimLineBreaks(output).split(MailScripts::recordSeparator)) {
        const QStringList pieces = record.split(MailScripts::unitSeparator);
        CleanupAccount account;
        // split returns at least one piece, so front() exists even when the output is empty.
        account.name = pieces.front();
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty())
                account.mailboxes.append(pieces[i]);
        }
        // Drops accounts without mailboxes, and also the single empty record that an empty output
        // splits into.
        if (account.mailboxes.isEmpty())
            continue;
        AppleScriptCleanupService::sortPaths(account.mailboxes);
        result.append(account);
    }
    co_return result;
}

QCoro::Task<QList<CleanupAccount>> listAccounts(OsascriptRunner runner, std::stop_token stop)
{
    AppleScriptCleanupService::FastListing fast;
    // A flag is needed because C++ does not allow co_await inside a catch handler.
    bool fastFailed = false;
    try {
        // The runner and the stop token are copied, not moved, since the slow listing may need
        // them afterwards.
        fast = co_await listFast(runner, stop);
    } catch (const Cancelled&) {
        // This handler must stay ahead of the catch-all, or a cancelled listing would start the
        // slow script instead of ending.
        throw;
    } catch (...) {
        // Any failure of the fast tier is silent: the slow listing of everything replaces it.
        fastFailed = true;
    }
    if (fastFailed)
        co_return co_await listSlow(runner, {}, stop);
    if (fast.ambiguous.isEmpty())
        co_return fast.accounts;
    const QList<CleanupAccount> slow = co_await listSlow(runner, fast.ambiguous, stop);
    co_return AppleScriptCleanupService::merge(fast.accounts, slow, fast.order);
}

} // namespace

AppleScriptCleanupService::AppleScriptCleanupService(OsascriptRunner runner) : m_runner(std::move(runner)) {}

QCoro::Task<QList<CleanupAccount>> AppleScriptCleanupService::accounts(std::stop_token stop)
{
    return listAccounts(m_runner, std::move(stop));
}

QString AppleScriptCleanupService::fastListingScript()
{
    return MailScripts::programText(MailScripts::fastListingProgram);
}

QString AppleScriptCleanupService::slowListingScript()
{
    return MailScripts::programText(MailScripts::slowListingProgram);
}

QCoro::Task<AppleScriptCleanupService::FastListing>
AppleScriptCleanupService::accountsFastDetailed(std::stop_token stop) const
{
    return listFast(m_runner, std::move(stop));
}

QCoro::Task<QList<CleanupAccount>> AppleScriptCleanupService::accountsSlow(QStringList only,
                                                                           std::stop_token stop) const
{
    return listSlow(m_runner, std::move(only), std::move(stop));
}

AppleScriptCleanupService::FastListing AppleScriptCleanupService::parseFastListing(const QString& output)
{
    FastListing listing;
    for (const QString& record : output.split(MailScripts::recordSeparator)) {
        const QStringList fields = record.split(MailScripts::groupSeparator);
        // A record is name, folder names, container names and, optionally, container samples. Any
        // other field count, including the single field of an empty output, rejects the whole
        // listing rather than one account, and listAccounts then lists everything slowly.
        if (fields.size() < 3 || fields.size() > 4)
            throw AmbiguousFolders{};
        const QString& name = fields[0];
        const QStringList names = splitNonEmptyField(fields[1], MailScripts::unitSeparator);
        QStringList parents = splitNonEmptyField(fields[2], MailScripts::unitSeparator);
        if (names.isEmpty())
            continue;
        // One folder with an empty container name joins into an empty field: it is still one name.
        // (Without this the local folders vanish whenever there is exactly one.)
        if (parents.isEmpty() && names.size() == 1)
            parents = QStringList{QString()};

        // Recorded before the ambiguity checks, so that merge can put an account listed slowly
        // back in its place. Accounts without folders were skipped above and do not appear at all.
        listing.order.append(name);
        const QHash<QString, QString> containers =
            fields.size() == 4 ? containerPaths(fields[3]) : QHash<QString, QString>{};
        // With unequal lengths, for instance after a name that itself holds a separator, an index
        // no longer pairs a folder with its container.
        if (names.size() != parents.size()) {
            listing.ambiguous.append(name);
            continue;
        }
        // The doubt stays with this account; the others keep their fast result.
        try {
            QStringList paths = folderPaths(names, parents, name, containers);
            sortPaths(paths);
            listing.accounts.append(CleanupAccount{name, paths});
        } catch (const AmbiguousFolders&) {
            listing.ambiguous.append(name);
        }
    }
    return listing;
}

// Finds the full paths of containers from sample folders. The sample container "Projects", folder
// "2024", path "Work/Projects/2024" loses its "/2024" and maps "Projects" to "Work/Projects".
// Samples that do not fit are ignored, and for a repeated container the last one that fits wins.
QHash<QString, QString> AppleScriptCleanupService::containerPaths(const QString& samples)
{
    QHash<QString, QString> map;
    if (samples.isEmpty())
        return map;
    for (const QString& sample : samples.split(MailScripts::unitSeparator)) {
        const QStringList parts = sample.split(MailScripts::fileSeparator);
        if (parts.size() != 3)
            continue;
        const QString& container = parts[0];
        const QString& folder = parts[1];
        const QString& path = parts[2];
        const QString folderEnding = u'/' + folder;
        if (!path.endsWith(folderEnding))
            continue;
        const QString containerPath = path.chopped(folderEnding.size());
        // Cross-checks the stripped path against the container's name. The slash in the comparison
        // keeps "Work/OldProjects" from passing for "Projects".
        if (containerPath == container || containerPath.endsWith(u'/' + container))
            map.insert(container, containerPath);
    }
    return map;
}

// Rebuilds one path per folder, in input order, by climbing from container to container. For
// account "Home", names Inbox, Clients, Paris with parents Home, Home, Clients give "Inbox",
// "Clients" and "Clients/Paris". The two lists must have equal length, which parseFastListing
// checks first. One doubtful folder throws AmbiguousFolders for the whole account.
QStringList AppleScriptCleanupService::folderPaths(const QStringList& names, const QStringList& parents,
                                                   const QString& account,
                                                   const QHash<QString, QString>& containers)
{
    // Containers are known by name alone, so every index of a name is kept to reveal duplicates.
    QHash<QString, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < names.size(); ++i)
        positions[names[i]].append(i);

    // A folder named like its account cannot be told from the account when it is someone's container.
    const bool accountNamedFolder = positions.contains(account);

    std::function<QString(qsizetype, int)> path = [&](qsizetype i, int depth) -> QString {
        // Allows twelve levels, depths 0 to 11, and ends cycles: a lone folder "X" whose container
        // is also "X" would otherwise climb to itself forever.
        if (depth > 11)
            throw AmbiguousFolders{};
        const QString& parent = parents[i];
        if (parent == account || parent.isEmpty() || parent == missingValue) {
            // In account "Work" with a folder "Work", a folder "Bills" inside "Work" could be
            // "Bills" or "Work/Bills". When account and container names are both empty, the folder
            // simply counts as top level.
            if (parent == account && !parent.isEmpty() && accountNamedFolder)
                throw AmbiguousFolders{};
            return names[i];
        }
        const auto found = positions.constFind(parent);
        // The container is not among the listed folders, so only a path learnt from the samples
        // can place this one.
        if (found == positions.cend()) {
            const auto container = containers.constFind(parent);
            if (container == containers.cend())
                throw AmbiguousFolders{};
            return container.value() + u'/' + names[i];
        }
        // Two folders named "Archive" do no harm until one is a container: nothing then tells
        // which of them holds the child.
        if (found->size() != 1)
            throw AmbiguousFolders{};
        return path(found->front(), depth + 1) + u'/' + names[i];
    };

    QStringList result;
    result.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        result.append(path(i, 0));
    return result;
}

QList<CleanupAccount> AppleScriptCleanupService::merge(const QList<CleanupAccount>& fast,
                                                       const QList<CleanupAccount>& slow,
                                                       const QStringList& order)
{
    QHash<QString, CleanupAccount> byName;
    for (const QList<CleanupAccount>* list : {&fast, &slow}) {
        for (const CleanupAccount& account : *list) {
            // The fast list is read first, so its entry wins over a slow one of the same name.
            if (!byName.contains(account.name))
                byName.insert(account.name, account);
        }
    }
    QList<CleanupAccount> result;
    for (const QString& name : order) {
        const auto it = byName.constFind(name);
        // An ambiguous account that the slow listing did not return has no entry and is left out.
        if (it != byName.cend())
            result.append(it.value());
    }
    return result;
}

void AppleScriptCleanupService::sortPaths(QStringList& paths)
{
    MailScripts::sortLikeFinder(paths);
}

} // namespace Corvelle
