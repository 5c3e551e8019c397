/*
 * Carries out each mail operation by calling one handler of an AppleScript library and turning its
 * answer, or its error, into C++ values. Each operation goes through `call`, which gets the
 * library from `script` (compiled on first use and kept in `m_compiled`) and runs the handler.
 * Handler results come back as lists read by position, counted from 1. Script errors pass through
 * `mapError` and leave as a thrown MailError. Moves and replies are first checked against the
 * safety rules, so a refused one never reaches Mail.
 */
#include "Core/Mail/MailAutomationService.h"

#include "Core/Mail/MailSafety.h"
#include "Core/Mail/MailScriptSupport.h"

#include <QFile>
#include <algorithm>
#include <limits>

// The scripts are compiled into the core library as resources; a static library needs this once.
static void initScriptResources()
{
    // Qt's macro declares a function of the global namespace, so this wrapper has to stay outside
    // `Corvelle`.
    Q_INIT_RESOURCE(corvelle_scripts);
}

namespace Corvelle {

namespace {

// An absent item and an item without a string value both give an empty string; callers that need
// to tell them apart must look at the descriptor itself.
QString textOf(const std::optional<ScriptDescriptor>& d)
{
    return d ? d->stringValue().value_or(QString()) : QString();
}

// The picked message's Mail id for the handlers (0: unknown, the Message-ID alone finds it). Ids travel
// as 32-bit integers; one outside that range is not Mail's and counts as unknown.
ScriptDescriptor mailIDArgument(const MailMessageSnapshot& message)
{
    // 2147483647 still passes; 2147483648 would wrap in the cast, so it is sent as 0, as are zero
    // and negative ids.
    const bool fits = message.mailID > 0 && message.mailID <= std::numeric_limits<qint32>::max();
    return ScriptDescriptor::integer(fits ? qint32(message.mailID) : 0);
}

} // namespace

MailAutomationService::MailAutomationService(std::shared_ptr<ScriptHost> host) : m_host(std::move(host)) {}

QString MailAutomationService::libraryText()
{
    // Runs once, on first use. An empty text is kept as well, so a resource that could not be
    // opened is not looked for again.
    static const QString text = [] {
        // Must come before the open: until the resources are registered, the ":/scripts" path may
        // not exist.
        initScriptResources();
        QFile file(QStringLiteral(":/scripts/MailLibrary.applescript"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

HostScript& MailAutomationService::script()
{
    if (m_compiled)
        return *m_compiled;
    const QString source = libraryText();
    // Without a source or a host no script is made, and the caller gets the same error as when the
    // host returns none.
    std::unique_ptr<HostScript> created = source.isEmpty() || !m_host ? nullptr : m_host->makeScript(source);
    if (!created)
        throw MailError::script(-1, QStringLiteral("script illisible"));
    std::optional<QVariantMap> errorInfo;
    if (!created->compile(errorInfo))
        throw mapError(errorInfo);
    // Stored only once compiled: a throw above destroys the new script and leaves `m_compiled`
    // empty, so the next call starts again.
    m_compiled = std::move(created);
    return *m_compiled;
}

ScriptDescriptor MailAutomationService::call(const QString& handler, const QList<ScriptDescriptor>& arguments)
{
    const ScriptDescriptor list = ScriptDescriptor::list(arguments);
    HostScript& compiled = script();
    std::optional<QVariantMap> errorInfo;
    std::optional<ScriptDescriptor> result = compiled.executeSubroutine(handler, list, errorInfo);
    // A reported error wins even when a result came with it. No result and no error gives code -1
    // with the default message.
    if (errorInfo || !result)
        throw mapError(errorInfo);
    return *result;
}

QList<MailAccountInfo> MailAutomationService::listAccounts()
{
    const ScriptDescriptor rows = call(QStringLiteral("list_accounts"), {});
    QList<MailAccountInfo> accounts;
    std::optional<MailAccountInfo> local;
    for (qsizetype i = 1; i <= rows.numberOfItems(); ++i) {
        const std::optional<ScriptDescriptor> row = rows.atIndex(i);
        // A row is name, type, enabled flag, mailbox list. One of another shape is skipped, so it
        // does not cost the user the other accounts.
        if (!row || row->isMissing() || row->numberOfItems() != 4)
            continue;
        const std::optional<ScriptDescriptor> first = row->atIndex(1);
        // Only a missing name drops the row. An empty one is kept, because the row of the local
        // folders is recognised by it.
        if (!first || first->isMissing())
            continue;
        MailAccountInfo info;
        info.name = textOf(first);
        info.type = textOf(row->atIndex(2));
        const std::optional<ScriptDescriptor> enabled = row->atIndex(3);
        info.isEnabled = enabled && enabled->booleanValue();
        const std::optional<ScriptDescriptor> boxes = row->atIndex(4);
        if (boxes) {
            for (qsizetype j = 1; j <= boxes->numberOfItems(); ++j) {
                const std::optional<QString> path = boxes->atIndex(j)->stringValue();
                if (path)
                    info.mailboxes.append(*path);
            }
        }
        // Sorted before the row is copied below, so the held-back local entry gets the same order
        // as the accounts.
        MailScripts::sortLikeFinder(info.mailboxes);
        // The local folders always come last, whatever the handler's order.
        if (info.name.isEmpty() && info.type == QLatin1String("local") && !local)
            local = info;
        else
            accounts.append(info);
    }
    // Only the first local row was held back; a further one was appended in its own position.
    if (local)
        accounts.append(*local);
    return accounts;
}

MailMessageSnapshot MailAutomationService::readSelectedMessage(int maxBodyCharacters)
{
    const ScriptDescriptor answer =
        call(QStringLiteral("read_selection"), {ScriptDescriptor::integer(qint32(maxBodyCharacters))});
    // Nine items, or ten with the message's Mail id.
    const qsizetype items = answer.numberOfItems();
    // The count is checked first because the reads below, some of them dereferenced directly, rely
    // on those positions. An answer without a Message-ID is refused, since moving and replying
    // send it to identify the message.
    if ((items != 9 && items != 10) || textOf(answer.atIndex(1)).isEmpty())
        throw MailError::script(-1, QStringLiteral("réponse de Mail illisible"));
    MailMessageSnapshot m;
    m.messageID = textOf(answer.atIndex(1));
    m.subject = textOf(answer.atIndex(2));
    m.sender = textOf(answer.atIndex(3));
    m.accountName = textOf(answer.atIndex(4));
    m.mailboxName = textOf(answer.atIndex(5));
    m.body = textOf(answer.atIndex(6));
    m.bodyWasTruncated = answer.atIndex(7)->booleanValue();
    const ScriptDescriptor count = *answer.atIndex(8);
    // No count in the answer is read as a single selected message.
    m.selectedCount = count.isMissing() ? 1 : count.int32Value();
    m.replyTo = textOf(answer.atIndex(9));
    if (items == 10) {
        const ScriptDescriptor id = *answer.atIndex(10);
        // A negative id becomes 0, the value `mailIDArgument` sends for an unknown one.
        m.mailID = id.isMissing() ? 0 : std::max<qint64>(0, id.int32Value());
    }
    return m;
}

void MailAutomationService::moveMessage(const MailMessageSnapshot& message, const QString& toMailbox)
{
    if (MailSafety::isForbidden(toMailbox) || MailSafety::isSystem(toMailbox))
        throw MailError::forbiddenDestination(toMailbox);
    // The source is tested against the forbidden names only, so a message may leave a system
    // mailbox although none can be moved into one.
    if (MailSafety::isForbidden(message.mailboxName))
        throw MailError::unreliableSource(message.mailboxName);
    ScriptDescriptor arrived;
    try {
        arrived =
            call(QStringLiteral("move_message"),
                 {ScriptDescriptor::text(message.messageID), ScriptDescriptor::text(message.accountName),
                  ScriptDescriptor::text(message.mailboxName), ScriptDescriptor::text(toMailbox),
                  mailIDArgument(message)});
    } catch (const MailError& e) {
        // The error number carries no mailbox name, so `mapError` leaves it empty; the destination
        // is filled in here for the user. Other errors pass unchanged.
        if (e.kind() == MailError::Case::mailboxNotFound)
            throw MailError::mailboxNotFound(toMailbox);
        throw;
    }
    // The handler can end without an error and still not have seen the message arrive; that must
    // not be reported as a success.
    if (!arrived.booleanValue())
        throw MailError::moveNotConfirmed();
}

void MailAutomationService::createReplyDraft(const MailMessageSnapshot& to, const QString& body,
                                             bool replyAll)
{
    if (ReplySafety::replyUnavailable(to))
        throw MailError::noReplyAddress(ReplySafety::replyTarget(to));
    // The handler's result is ignored: a failure arrives as an exception from `call`.
    call(QStringLiteral("reply_draft"),
         {ScriptDescriptor::text(to.messageID), ScriptDescriptor::text(to.accountName),
          ScriptDescriptor::text(to.mailboxName), ScriptDescriptor::text(MailQuote::replyBody(body, to)),
          ScriptDescriptor::boolean(replyAll), mailIDArgument(to)});
}

MailError MailAutomationService::mapError(int code, const QString& message)
{
    switch (code) {
    case -1743:
        return MailError::automationDenied();
    case -600:
        return MailError::mailNotRunning();
    case 9001:
        return MailError::noSelection();
    case 9002:
        return MailError::multipleSelection();
    case 9003:
        return MailError::messageNotFound();
    case 9004:
        return MailError::crossAccount();
    case 9005:
        return MailError::mailboxNotFound(QString());
    case 9006:
        return MailError::ambiguousMessage();
    // Only unlisted codes keep the script's own message; the cases above drop it.
    default:
        return MailError::script(code, message);
    }
}

MailError MailAutomationService::mapError(const std::optional<QVariantMap>& errorInfo)
{
    // The two defaults are replaced independently, so a dictionary with a message but no number
    // gives -1 with that message.
    int code = -1;
    QString message = QStringLiteral("erreur inconnue");
    if (errorInfo) {
        const QVariant number = errorInfo->value(ScriptErrorKeys::number);
        if (number.isValid()) {
            const int type = number.typeId();
            // Only numeric types count. A string such as "9003" would convert with `toInt`, but is
            // left out here and the code stays -1.
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Short ||
                type == QMetaType::Long)
                code = number.toInt();
        }
        const QVariant text = errorInfo->value(ScriptErrorKeys::message);
        if (text.typeId() == QMetaType::QString)
            message = text.toString();
    }
    return mapError(code, message);
}

} // namespace Corvelle
