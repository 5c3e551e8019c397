/*
 * Runs single Mail operations on request and keeps their results: the accounts, the message read,
 * the chosen destination and a journal. The four Mail actions go through run(), which turns a
 * returned text or a standard exception into one journal line. Reading supplies the message that
 * moving and drafting need, and a successful move clears it again. The folder timing takes another
 * path: a coroutine works on its own copy of the service and reaches the model only if its ticket
 * is still current.
 */
#include "Features/Settings/MailDiagnosticsModel.h"

#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Settings/FolderTiming.h"

#include <QDateTime>

namespace Corvelle {

namespace {

// Seconds elapsed since a wall-clock time in milliseconds.
double secondsSince(qint64 startMs)
{
    // Dividing by 1000.0 keeps the fraction: 1500 ms give 1.5 s.
    return double(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;
}

} // namespace

MailDiagnosticsModel::MailDiagnosticsModel(MailIntegrationService& mail, MailCleanupService& cleanup,
                                           QObject* parent)
    : QObject(parent), m_mail(mail), m_cleanup(cleanup)
{
}

// Initial value of m_replyText, so a draft can be created before anything is typed. It does not go
// through tr(), so it stays French in every interface language.
QString MailDiagnosticsModel::defaultReplyText()
{
    return QStringLiteral("Bonjour,\n\nCeci est un brouillon de test créé par Brivane.\n\nCordialement,");
}

// Only the shown label is replaced. The account keeps its empty name, which destinations()
// compares with the message's account name.
QString MailDiagnosticsModel::accountLabel(const QString& name)
{
    return name.isEmpty() ? tr("Sur mon Mac") : name;
}

QString MailDiagnosticsModel::accountValue(const MailAccountInfo& account)
{
    const QString count = QString::number(account.mailboxes.size());
    // Type and count go in through one arg() call, so a "%2" inside the type text would not be
    // filled in a second time.
    return account.isEnabled ? tr("%1 · %2 dossiers").arg(account.type, count)
                             : tr("%1 · %2 dossiers · désactivé").arg(account.type, count);
}

QString MailDiagnosticsModel::placeValue(const MailMessageSnapshot& message)
{
    return accountLabel(message.accountName) + QStringLiteral(" / ") + message.mailboxName;
}

// The count is that of the body held in the snapshot, so for a truncated message it is the length
// read, not the full length.
QString MailDiagnosticsModel::bodyValue(const MailMessageSnapshot& message)
{
    const QString count = QString::number(Text::graphemeCount(message.body));
    return message.bodyWasTruncated ? tr("%1 caractères (tronqué)").arg(count)
                                    : tr("%1 caractères").arg(count);
}

void MailDiagnosticsModel::setDestination(const std::optional<QString>& destination)
{
    if (m_destination == destination)
        return;
    m_destination = destination;
    Q_EMIT destinationChanged();
}

void MailDiagnosticsModel::setReplyText(const QString& text)
{
    if (m_replyText == text)
        return;
    m_replyText = text;
    Q_EMIT replyTextChanged();
}

void MailDiagnosticsModel::setReplyAll(bool replyAll)
{
    m_replyAll = replyAll;
}

void MailDiagnosticsModel::setMessage(const std::optional<MailMessageSnapshot>& message)
{
    // An equal value emits nothing, so clearing a message that is already absent causes no redraw.
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void MailDiagnosticsModel::setAccounts(const QList<MailAccountInfo>& accounts)
{
    m_accounts = accounts;
    // A new listing always announces itself: it may hold the same accounts with new folders.
    Q_EMIT accountsChanged();
}

void MailDiagnosticsModel::setBenchmark(const QString& text)
{
    // There is no equality test here: a second timing that gives the same text is announced too.
    m_benchmark = text;
    Q_EMIT benchmarkChanged();
}

void MailDiagnosticsModel::setMeasuring(bool measuring)
{
    if (m_measuring == measuring)
        return;
    m_measuring = measuring;
    Q_EMIT measuringChanged();
}

void MailDiagnosticsModel::run(const QString& title, const Action& action)
{
    // The line starts as failed and becomes ok only once the action has returned, so an exception
    // leaves it marked as a failure.
    LogLine line{QUuid::createUuid(), false, {}};
    try {
        line.text = title + QStringLiteral(" : ") + action();
        line.ok = true;
    } catch (const std::exception& failure) {
        line.text = title + QStringLiteral(" : ") + describe(failure);
    }
    // The entry must be in front before the signal goes out, because the view's handler reads the
    // first entry of the log.
    m_log.prepend(line);
    Q_EMIT logInserted();
}

void MailDiagnosticsModel::loadAccounts()
{
    run(QStringLiteral("Comptes"), [this]() -> QString {
        // The listing goes into a local first: if Mail refuses, the accounts already shown stay.
        const QList<MailAccountInfo> accounts = m_mail.listAccounts();
        setAccounts(accounts);
        return QString::number(accounts.size()) + QStringLiteral(" comptes");
    });
}

void MailDiagnosticsModel::readSelection()
{
    run(QStringLiteral("Lecture"), [this]() -> QString {
        // The old message and destination go before the read, so a failed read cannot leave an
        // earlier message ready to be moved.
        setMessage(std::nullopt);
        setDestination(std::nullopt);
        const MailMessageSnapshot snapshot = m_mail.readSelectedMessage(maxBodyCharacters);
        setMessage(snapshot);
        // destinations() needs the accounts, so they are fetched if none are held yet. If this
        // listing throws, the journal shows a failure although the message just read stays set.
        if (m_accounts.isEmpty())
            setAccounts(m_mail.listAccounts());
        return QStringLiteral("message lu (") + QString::number(Text::graphemeCount(snapshot.body)) +
               QStringLiteral(" caractères)");
    });
}

void MailDiagnosticsModel::move()
{
    run(QStringLiteral("Déplacement"), [this]() -> QString {
        // Returning normally makes this an ok line in the journal, not a failure.
        if (!m_message || !m_destination)
            return QStringLiteral("rien à faire");
        // A copy, because the destination is emptied before the journal text is built from it.
        const QString path = *m_destination;
        m_mail.moveMessage(*m_message, path);
        // Reached only when the move did not throw; after a failure the message and destination
        // remain for another try. After a success the snapshot would still name the old folder.
        setMessage(std::nullopt);
        setDestination(std::nullopt);
        return QStringLiteral("message retrouvé dans « ") + path + QStringLiteral(" » après déplacement");
    });
}

void MailDiagnosticsModel::createDraft()
{
    run(QStringLiteral("Brouillon"), [this]() -> QString {
        if (!m_message)
            return QStringLiteral("rien à faire");
        m_mail.createReplyDraft(*m_message, m_replyText, m_replyAll);
        return QStringLiteral(
            "réponse ouverte dans Mail avec le texte et une citation en texte brut — relisez "
            "avant d'envoyer");
    });
}

QStringList MailDiagnosticsModel::destinations(const QList<MailAccountInfo>& accounts,
                                               const std::optional<MailMessageSnapshot>& message)
{
    if (!message)
        return {};
    // Accounts are matched by name and the first match counts. For a message in "INBOX" of an
    // account holding "INBOX", "Projets" and "Trash", the result is just "Projets".
    const auto account = std::find_if(accounts.begin(), accounts.end(), [&](const MailAccountInfo& a) {
        return a.name == message->accountName;
    });
    if (account == accounts.end())
        return {};
    QStringList result;
    for (const QString& path : account->mailboxes) {
        if (path != message->mailboxName && !MailSafety::isForbidden(path) && !MailSafety::isSystem(path))
            result.append(path);
    }
    return result;
}

void MailDiagnosticsModel::measureFolders()
{
    if (m_measuring)
        return;
    // Only the script-based service has the listings to compare; with any other implementation the
    // cast gives null and a fixed text is shown instead.
    const auto* concrete = dynamic_cast<const AppleScriptCleanupService*>(&m_cleanup);
    if (!concrete) {
        setBenchmark(FolderTiming::unavailableText());
        return;
    }
    // Set before the call, because the coroutine starts running at once, inside measure(), up to
    // its first suspension.
    setMeasuring(true);
    // The frame keeps itself alive until it ends (a discarded task is detached).
    measure(this, m_timing.start(), *concrete);
}

QCoro::Task<void> MailDiagnosticsModel::measure(MailDiagnosticsModel* model, OperationSlot::Ticket ticket,
                                                AppleScriptCleanupService service)
{
    FolderTiming::Measurement m;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    try {
        m.old = co_await service.accountsSlow({}, {});
    } catch (const std::exception&) {
        // A failed old method shows as no folders and makes the results differ.
    }
    // Taken after a failure as well, so it then holds the time until the error.
    m.oldSeconds = secondsSince(start);

    const qint64 second = QDateTime::currentMSecsSinceEpoch();
    try {
        const AppleScriptCleanupService::FastListing bulk = co_await service.accountsFastDetailed({});
        m.bulkSeconds = secondsSince(second);
        m.ambiguous = bulk.ambiguous;
        m.fresh = co_await service.accounts({});
        // Both listings share one start time, so the first one's share is taken off: 3.0 s in
        // total with 1.2 s for the bulk listing leaves 1.8 s.
        m.newSeconds = secondsSince(second) - m.bulkSeconds;
    } catch (const std::exception& failure) {
        m.refusal = describe(failure);
    }
    // No timing replaces one under way: a ticket no longer current means the model is gone.
    if (!ticket.finish())
        co_return;
    // The result is in place before the button becomes available again.
    model->setBenchmark(FolderTiming::report(m));
    model->setMeasuring(false);
}

} // namespace Corvelle
