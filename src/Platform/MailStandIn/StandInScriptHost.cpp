/*
 * Answers a fixed set of script handlers from a mail store, with the result lists and error
 * numbers a scripted Mail would give. The host makes a script object from a source text; that
 * object must be compiled before a handler is run, and it opens its own store on the host's root.
 * A call goes through the injected faults first, then to the handler picked by name, which reads
 * or changes the store. Handlers signal failure by throwing, and executeSubroutine() turns both
 * kinds of exception into the error map, so callers see an empty result plus a number and message.
 */
#include "Platform/MailStandIn/StandInScriptHost.h"

#include "Core/Mail/MailAutomationService.h"
#include "Core/Support/Text.h"
#include "Platform/MailStandIn/DraftComposer.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MessageText.h"

#include <QThread>

namespace Corvelle::MailStandIn {

namespace {

// A handler failure as the script reports it: number and message.
struct ScriptFailure
{
    int number;
    QString message;
};

// Builds the map through which compile() and executeSubroutine() report failure, under the keys
// that callers look up.
QVariantMap errorInfo(int number, const QString& message)
{
    return {{ScriptErrorKeys::number, number}, {ScriptErrorKeys::message, message}};
}

// A required text argument. An absent one, a list or a missing value raises -1703, while another
// descriptor with no string form passes as an empty string.
QString textArgument(const ScriptDescriptor& args, qsizetype index)
{
    const std::optional<ScriptDescriptor> d = args.atIndex(index);
    if (!d || d->type() == ScriptDescriptor::Type::list || d->isMissing())
        throw ScriptFailure{-1703, QStringLiteral("Type de données incorrect.")};
    return d->stringValue().value_or(QString());
}

// An optional integer argument (the picked message's Mail id): 0 when the caller left it out.
qint64 integerArgument(const ScriptDescriptor& args, qsizetype index)
{
    const std::optional<ScriptDescriptor> d = args.atIndex(index);
    if (!d)
        return 0;
    // A wrong type is refused rather than read as 0, because 0 makes findPicked() search by
    // Message-ID instead of by the message picked.
    if (d->type() != ScriptDescriptor::Type::integer)
        throw ScriptFailure{-1703, QStringLiteral("Type de données incorrect.")};
    return d->int32Value();
}

// Mail's answer to a store failure under a handler: a store whose lock a stuck holder keeps answers
// as a Mail that does not respond (the Apple event times out).
ScriptFailure storeFailure(const StoreError& e, int number, const QString& prefix = {})
{
    if (e.kind() == StoreError::Kind::timedOut)
        return ScriptFailure{appleEventTimedOutNumber, appleEventTimedOutMessage()};
    return ScriptFailure{number, prefix + e.message()};
}

// A located message with its account and folder. The members are copies, so they outlive the store
// lists that the search walked through.
struct Found
{
    AccountRecord account;
    QString folder;
    MessageRecord record;
};

// One script instance. Lookups go back to the store on each call; the only state the script itself
// changes is the compiled flag.
class StandInScript final : public HostScript
{
public:
    StandInScript(QString source, QString root, std::function<void(int)> pause)
        : m_source(std::move(source)), m_store(std::move(root)), m_pause(std::move(pause))
    {
    }

    bool compile(std::optional<QVariantMap>& info) override
    {
        // Faults are loaded here and again for each handler call instead of being kept in a
        // member, so a script that has already been made does not hold on to an old set.
        const InProcessFaults faults = InProcessFaults::load(m_store.root());
        // No script text is ever interpreted: the handlers are written in C++ below, so only the
        // exact library text is accepted. A source that differs by one character gets the same
        // syntax error as the injected compile fault.
        if (faults.compileFails || m_source != MailAutomationService::libraryText()) {
            info =
                errorInfo(-2741, QStringLiteral("Erreur de syntaxe : le script ne peut pas être compilé."));
            return false;
        }
        m_compiled = true;
        return true;
    }

    std::optional<ScriptDescriptor> executeSubroutine(const QString& handler, const ScriptDescriptor& args,
                                                      std::optional<QVariantMap>& info) override
    {
        // Running a handler before a successful compile() is reported as an error, ahead of any
        // fault or store access.
        if (!m_compiled) {
            info = errorInfo(-2741, QStringLiteral("Le script n'est pas compilé."));
            return std::nullopt;
        }
        try {
            const InProcessFaults faults = InProcessFaults::load(m_store.root());
            // The order of these checks decides which error wins: refused automation hides an
            // injected error number, and both hide the absence of a store.
            if (faults.automationRefused)
                throw ScriptFailure{-1743, QStringLiteral("Not authorized to send Apple events to Mail.")};
            // An empty errorHandler applies the injected error to every handler; otherwise only
            // the handler of that exact name fails and the others run normally.
            if (faults.errorNumber && (faults.errorHandler.isEmpty() || faults.errorHandler == handler))
                throw ScriptFailure{*faults.errorNumber, faults.errorMessage};
            if (!m_store.exists())
                throw ScriptFailure{-600, QStringLiteral("L'application n'est pas ouverte.")};
            return dispatch(handler, args, faults);
        } catch (const ScriptFailure& f) {
            info = errorInfo(f.number, f.message);
        } catch (const StoreError& e) {
            // Catches store errors that a handler did not translate itself, for example from
            // reading raw bytes or writing a draft. They become -1728, except a timeout, which
            // keeps the Apple event timeout number.
            const ScriptFailure f = storeFailure(e, -1728);
            info = errorInfo(f.number, f.message);
        }
        return std::nullopt;
    }

private:
    // Maps handler names to methods. Argument positions are one-based and belong to the script's
    // calling convention, so changing one here breaks callers.
    ScriptDescriptor dispatch(const QString& handler, const ScriptDescriptor& args,
                              const InProcessFaults& faults)
    {
        if (handler == QLatin1String("list_accounts"))
            return listAccounts();
        if (handler == QLatin1String("read_selection"))
            return readSelection(args.atIndex(1) ? args.atIndex(1)->int32Value() : 0);
        if (handler == QLatin1String("selection_count"))
            return ScriptDescriptor::integer(selectionCount());
        // The optional Mail id comes after the four texts: position 5 here, but 6 for reply_draft,
        // where 5 holds the reply-to-all flag. An absent flag means a reply to the sender alone.
        if (handler == QLatin1String("move_message"))
            return moveMessage(integerArgument(args, 5), textArgument(args, 1), textArgument(args, 2),
                               textArgument(args, 3), textArgument(args, 4), faults);
        if (handler == QLatin1String("reply_draft"))
            return replyDraft(integerArgument(args, 6), textArgument(args, 1), textArgument(args, 2),
                              textArgument(args, 3), textArgument(args, 4),
                              args.atIndex(5) && args.atIndex(5)->booleanValue());
        if (handler == QLatin1String("echo_text"))
            return ScriptDescriptor::text(textArgument(args, 1));
        // Handlers that take Mail objects cannot be reached with plain values from outside.
        throw ScriptFailure{-1708, QStringLiteral("« ") + handler +
                                       QStringLiteral(" » ne comprend pas ce message.")};
    }

    // Slash-joined paths of the account's folders, leaving out containers, which moveMessage()
    // also refuses as destinations.
    QList<ScriptDescriptor> boxPaths(const QString& account)
    {
        QList<ScriptDescriptor> out;
        for (const FolderRecord& f : m_store.folders(account)) {
            if (f.isContainer)
                continue;
            // The library climbs at most 12 containers above a folder, so deeper ancestors are not named.
            const QStringList components = f.components.mid(std::max<qsizetype>(0, f.components.size() - 13));
            out.append(ScriptDescriptor::text(components.join(QLatin1Char('/'))));
        }
        return out;
    }

    // Returns one row per account: name, type, enabled flag and folder paths. The local folders
    // are held back during the loop so that their row comes last.
    ScriptDescriptor listAccounts()
    {
        QList<ScriptDescriptor> rows;
        std::optional<AccountRecord> local;
        for (const AccountRecord& a : m_store.accounts()) {
            if (a.isLocal()) {
                local = a;
                continue;
            }
            rows.append(ScriptDescriptor::list(
                {ScriptDescriptor::text(a.name), ScriptDescriptor::text(a.type),
                 ScriptDescriptor::boolean(a.enabled), ScriptDescriptor::list(boxPaths(a.name))}));
        }
        // This row is added even when the store has no local account, with an empty folder list,
        // so the last row is always the local one.
        rows.append(ScriptDescriptor::list(
            {ScriptDescriptor::text(QString()), ScriptDescriptor::text(QStringLiteral("local")),
             ScriptDescriptor::boolean(true),
             ScriptDescriptor::list(local ? boxPaths(local->name) : QList<ScriptDescriptor>{})}));
        return ScriptDescriptor::list(rows);
    }

    // The selected messages that still exist: the application selection, or, when it is empty, every
    // viewer's selection in turn.
    QList<MessageLocation> selectedMessages()
    {
        // Ids that no longer resolve are dropped before the emptiness test below, so an
        // application selection made up only of vanished messages also falls back to the viewers.
        // Results are not deduplicated: viewers holding 7, 8 and 8 give three entries.
        const Selection s = m_store.selection();
        auto resolve = [this](const QList<qint64>& ids) {
            QList<MessageLocation> out;
            for (const qint64 id : ids) {
                if (const std::optional<MessageLocation> loc = m_store.locate(id))
                    out.append(*loc);
            }
            return out;
        };
        QList<MessageLocation> picked = resolve(s.application);
        if (picked.isEmpty()) {
            for (const auto& viewer : s.viewers) {
                if (viewer)
                    picked.append(resolve(*viewer));
            }
        }
        return picked;
    }

    // Counts through selectedMessages(), so it agrees with the count that readSelection() returns
    // for the same selection.
    int selectionCount() { return int(selectedMessages().size()); }

    ScriptDescriptor readSelection(int maxChars)
    {
        const QList<MessageLocation> picked = selectedMessages();
        if (picked.isEmpty())
            throw ScriptFailure{9001, QStringLiteral("NO_SELECTION")};
        // The newest of the selection; the first one on equal dates. An undated message counts as oldest.
        const MessageLocation* best = &picked.first();
        // The strict comparison keeps the earlier entry on a tie. For an undated message followed
        // by two received at the same instant, the second entry wins: it replaces the undated one,
        // and the third is not later.
        for (const MessageLocation& m : picked) {
            const auto& d = m.record.dateReceived;
            const auto& b = best->record.dateReceived;
            if (d && (!b || *d > *b))
                best = &m;
        }
        const QByteArray raw = m_store.rawMessage(best->account, best->folder, best->record);
        const QByteArray headers = MessageText::headerBlock(raw);
        QString content = MessageText::plainText(raw);
        bool cut = false;
        // The limit counts graphemes, not UTF-16 units, so an accented letter or emoji made of
        // several code points is never split. With a limit of 0, which is also what an absent
        // argument gives, any non-empty text is cut to nothing and flagged as cut.
        if (Text::graphemeCount(content) > maxChars) {
            content = Text::graphemePrefix(content, maxChars);
            cut = true;
        }
        return ScriptDescriptor::list({
            ScriptDescriptor::text(MessageText::messageId(headers)),
            ScriptDescriptor::text(MessageText::header(headers, "Subject")),
            ScriptDescriptor::text(MessageText::header(headers, "From")),
            ScriptDescriptor::text(best->account),
            ScriptDescriptor::text(best->folder),
            ScriptDescriptor::text(content),
            ScriptDescriptor::boolean(cut),
            ScriptDescriptor::integer(picked.size()),
            ScriptDescriptor::text(MessageText::header(headers, "Reply-To")),
            ScriptDescriptor::integer(best->record.id),
        });
    }

    // The one message with that Message-ID in the folder; 9003 when the folder or the message is not
    // there, 9006 when several messages of the folder hold it (no telling which one was meant).
    Found findMessage(const QString& expectedId, const QString& accountName, const QString& folder)
    {
        const ScriptFailure notFound{9003, QStringLiteral("MESSAGE_NOT_FOUND")};
        std::optional<Found> found;
        try {
            const std::optional<AccountRecord> account = accountNamed(accountName);
            if (!account)
                throw notFound;
            for (const MessageRecord& r : m_store.messages(account->name, folder)) {
                if (r.messageId != expectedId)
                    continue;
                // The scan goes on after the first match precisely to reach this test; stopping
                // early would act on an arbitrary one of the duplicates.
                if (found)
                    throw ScriptFailure{9006, QStringLiteral("AMBIGUOUS_MESSAGE")};
                found = Found{*account, folder, r};
            }
        } catch (const StoreError& e) {
            // Only a timeout keeps its own error. Other store failures leave the result empty and
            // end as 9003 below.
            if (e.kind() == StoreError::Kind::timedOut)
                throw storeFailure(e, 9003);
        }
        if (!found)
            throw notFound;
        return *found;
    }

    // The message the user picked (find_picked): the one with that Mail id in the folder, still holding
    // the Message-ID read (when one was); 9003 otherwise. Without a Mail id, findMessage().
    Found findPicked(qint64 mailId, const QString& expectedId, const QString& accountName,
                     const QString& folder)
    {
        if (mailId == 0)
            return findMessage(expectedId, accountName, folder);
        const ScriptFailure notFound{9003, QStringLiteral("MESSAGE_NOT_FOUND")};
        try {
            const std::optional<AccountRecord> account = accountNamed(accountName);
            if (!account)
                throw notFound;
            for (const MessageRecord& r : m_store.messages(account->name, folder)) {
                if (r.id != mailId)
                    continue;
                // Guards against an id that now belongs to a different message than the one read.
                // The check is skipped for an empty Message-ID, so messages without that header
                // can still be picked.
                if (!expectedId.isEmpty() && r.messageId != expectedId)
                    throw notFound;
                return Found{*account, folder, r};
            }
        } catch (const StoreError& e) {
            if (e.kind() == StoreError::Kind::timedOut)
                throw storeFailure(e, 9003);
        }
        throw notFound;
    }

    // The account of a name given to a handler; the empty name is the local folders.
    std::optional<AccountRecord> accountNamed(const QString& name)
    {
        for (const AccountRecord& a : m_store.accounts()) {
            if (a.name == name)
                return a;
        }
        return std::nullopt;
    }

    ScriptDescriptor moveMessage(qint64 mailId, const QString& expectedId, const QString& accountName,
                                 const QString& folder, const QString& destination,
                                 const InProcessFaults& faults)
    {
        const Found found = findPicked(mailId, expectedId, accountName, folder);
        bool destinationExists = false;
        try {
            // Both tests are needed, since isContainer() answers false for a path that does not
            // exist.
            destinationExists = m_store.hasFolder(found.account.name, destination) &&
                                !isContainer(found.account.name, destination);
        } catch (const StoreError&) {
        }
        if (!destinationExists)
            throw ScriptFailure{9005, QStringLiteral("MAILBOX_NOT_FOUND")};
        // `set mailbox of m to dest` fails when Mail cannot move the message: the handler stops with
        // that error. The arrival is then checked on the moved message itself, so a copy with the same
        // Message-ID already in the destination never passes for it.
        qint64 moved = 0;
        // With this fault the store is left untouched and the id stays 0, so the loop below
        // matches nothing and runs through all its attempts.
        if (!faults.moveNeverArrives) {
            try {
                moved = m_store.moveMessage(found.account.name, found.folder, found.record.id,
                                            found.account.name, destination);
            } catch (const StoreError& e) {
                throw storeFailure(e, -10000, QStringLiteral("Mail got an error: "));
            }
            if (moved == 0)
                throw ScriptFailure{-1728, QStringLiteral("Mail got an error: Can’t get message.")};
        }
        // Looks first and pauses after, so a move already visible costs no wait. An interval of 50
        // ms would give up after 20 pauses, about one second, and the answer is then false rather
        // than an error.
        for (int attempt = 0; attempt < 20; ++attempt) {
            for (const MessageRecord& r : m_store.messages(found.account.name, destination)) {
                if (moved != 0 && r.id == moved)
                    return ScriptDescriptor::boolean(true);
            }
            pause(faults.moveCheckIntervalMs);
        }
        return ScriptDescriptor::boolean(false);
    }

    bool isContainer(const QString& account, const QString& path)
    {
        for (const FolderRecord& f : m_store.folders(account)) {
            if (f.path == path)
                return f.isContainer;
        }
        return false;
    }

    // Composes the reply from the original's raw bytes and stores it as a draft in the account
    // that holds the original. True is returned only once writeDraft() has come back without
    // throwing.
    ScriptDescriptor replyDraft(qint64 mailId, const QString& expectedId, const QString& accountName,
                                const QString& folder, const QString& text, bool toAll)
    {
        const Found found = findPicked(mailId, expectedId, accountName, folder);
        const QByteArray original = m_store.rawMessage(found.account.name, found.folder, found.record);
        const QByteArray draft =
            DraftComposer::reply(original, found.account, text, toAll, QDateTime::currentDateTimeUtc());
        m_store.writeDraft(found.account.name, draft);
        return ScriptDescriptor::boolean(true);
    }

    // An injected function replaces the real sleep entirely and receives the value as it is, even
    // 0. Without one, values of zero or less are skipped, as a negative number cast to ulong would
    // become a huge delay.
    void pause(int ms)
    {
        if (m_pause)
            m_pause(ms);
        else if (ms > 0)
            QThread::msleep(ulong(ms));
    }

    QString m_source;
    MailStore m_store;
    std::function<void(int)> m_pause;
    // Set by a successful compile() and required by executeSubroutine().
    bool m_compiled = false;
};

} // namespace

StandInScriptHost::StandInScriptHost(QString storeRoot)
    : m_root(storeRoot.isEmpty() ? MailStore::defaultRoot() : std::move(storeRoot))
{
}

// Returns null for an empty source; any other text gets a script, and a wrong one is only rejected
// by compile(). The pause function is copied in, so replacing it on the host later affects new
// scripts only.
std::unique_ptr<HostScript> StandInScriptHost::makeScript(const QString& source)
{
    if (source.isEmpty())
        return nullptr;
    return std::make_unique<StandInScript>(source, m_root, m_pause);
}

} // namespace Corvelle::MailStandIn
