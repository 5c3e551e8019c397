/*
 * Runs two asynchronous operations for the reading sheet: reading one Mail folder into the flow,
 * and listing the accounts with their folders. For each, a public call checks its preconditions,
 * takes a ticket from that operation's slot, sets the visible state and starts a coroutine. The
 * coroutine holds back its service's outcome until the ticket and the context prove current, and
 * only then changes the model. Observers learn of changes through the setters at the end, which
 * assign before they emit, so a handler reads the new value.
 */
#include "Features/Flow/MailReadModel.h"

#include "Core/Mail/MailCleanupService.h"
#include "Core/Mail/MailReadingService.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Flow/CachedAnalyses.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace Corvelle {

namespace {

bool contains(const QString& text, const QString& foldedQuery)
{
    // Only the text is folded here, so the query must arrive already folded; a raw one would be
    // compared in a different form and miss matches. Callers fold it once per search.
    return Text::fold(text).contains(foldedQuery);
}

} // namespace

// --- Phase

MailReadModel::Phase MailReadModel::Phase::reading(int progress)
{
    // Each factory starts from an idle phase and fills only the fields of its case. The others
    // keep their defaults, so equality depends on the case's own values alone: reading(40) equals
    // another reading(40).
    Phase phase;
    phase.m_kind = Kind::reading;
    phase.m_progress = progress;
    return phase;
}

MailReadModel::Phase MailReadModel::Phase::done(QDateTime at, int count)
{
    Phase phase;
    phase.m_kind = Kind::done;
    phase.m_at = std::move(at);
    phase.m_count = count;
    return phase;
}

MailReadModel::Phase MailReadModel::Phase::failed(QString message)
{
    Phase phase;
    phase.m_kind = Kind::failed;
    phase.m_message = std::move(message);
    return phase;
}

MailReadModel::Phase MailReadModel::Phase::cancelled()
{
    Phase phase;
    phase.m_kind = Kind::cancelled;
    return phase;
}

// --- model

MailReadModel::MailReadModel(QObject* parent) : QObject(parent) {}

// The slots stop the running read and listing, which ends their child processes instead of letting
// them run to completion for nobody; their tickets tell them the model is gone when they resume.
MailReadModel::~MailReadModel() = default;

QString MailReadModel::reviewOpenMessage()
{
    return tr("Fermez la revue des réponses avant de relire le dossier.");
}

QString MailReadModel::shownAccountName(const QString& account)
{
    // A name from Mail, shown as it is, never looked up.
    return account.isEmpty() ? QStringLiteral("Sur mon Mac") : account;
}

int MailReadModel::clampedLimit(int limit)
{
    // A limit of 3 gives 5, 30 stays 30 and 200 gives 50.
    return std::clamp(limit, minimumLimit, maximumLimit);
}

void MailReadModel::read(FlowContext context)
{
    // The phase is what keeps reads to one at a time. The account is tested for being set, not for
    // being empty, because an empty name stands for the local folders.
    if (m_phase.isReading() || !m_account || !m_mailbox)
        return;
    if (!context.isAlive() || !context.flowModel || !context.reader)
        return;
    if (context.flowModel->replies()->isReviewing()) {
        setPhase(Phase::failed(reviewOpenMessage()));
        return;
    }
    // Taken before the phase is announced, so a cancel() made from a phaseChanged handler already
    // applies to this read.
    OperationSlot::Ticket ticket = m_read.start();
    const int limit = clampedLimit(m_limit);
    setPhase(Phase::reading(0));
    // Runs on by itself; it checks its ticket and the context after every suspension.
    runRead(std::move(context), *m_account, *m_mailbox, limit, std::move(ticket));
}

void MailReadModel::reread(FlowContext context)
{
    // Checked here as well as in read(): otherwise the chosen folder would be changed below for a
    // read that is then refused.
    if (m_phase.isReading())
        return;
    // The folder the user sees, not the one last chosen: after a cancelled read of another folder the
    // chosen one differs, and reading it would drop the shown folder's work.
    if (context.isAlive() && context.flowModel && context.flowModel->sources()->source().isMail()) {
        const FlowSource& source = context.flowModel->sources()->source();
        setAccount(source.account());
        setMailbox(source.mailbox());
    }
    read(std::move(context));
}

void MailReadModel::cancel()
{
    if (!m_phase.isReading())
        return;
    // Once stopped, the coroutine finds its ticket out of date and returns without setting a
    // phase, so nothing it brings back can replace `cancelled`.
    m_read.stop();
    setPhase(Phase::cancelled());
}

void MailReadModel::useDemo(const FlowContext& context)
{
    if (!context.isAlive() || !context.flowModel)
        return;
    FlowModel& flow = *context.flowModel;
    // A read started while the demonstration is shown is not stopped here: the source is not Mail
    // yet, so the method returns before cancel().
    if (!flow.sources()->source().isMail() || flow.replies()->isReviewing())
        return;
    cancel();
    flow.sources()->useDemo();
    if (context.preferences)
        context.preferences->forgetLastRead();
}

void MailReadModel::reportProgress(int percent)
{
    // A report must not turn a finished or cancelled phase back into reading. Repeated percentages
    // are absorbed by setPhase(): 40, 40, 41 gives two signals.
    if (m_phase.isReading())
        setPhase(Phase::reading(percent));
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references to the caller's variables would dangle after the first suspension.
QCoro::Task<void> MailReadModel::runRead(FlowContext context, QString account, QString mailbox, int limit,
                                         OperationSlot::Ticket ticket)
{
    // The service may report from another thread: each report is posted to the application object,
    // which outlives every model, and reaches this model on the main thread while the read is current.
    MailReadingService::Progress progress = [model = this, ticket](int percent) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [model, ticket, percent] {
            // The raw model pointer may be followed only after this test. The ticket is the
            // lambda's own copy, so it can be asked even when the model is gone.
            if (ticket.current())
                model->reportProgress(percent);
        });
    };

    QList<ReadMessage> messages;
    // Kept aside rather than shown from the handlers, since the phase may be touched only after
    // the ticket and context checks below.
    std::optional<Phase> failure;
    try {
        messages = co_await context.reader->recentMessages(account, mailbox, limit, maxBodyCharacters,
                                                           std::move(progress), ticket.token());
    } catch (const Cancelled&) {
        failure = Phase::cancelled();
    } catch (const std::exception& error) {
        failure = Phase::failed(describe(error));
    }

    // A result that arrives after its generation moved on (a new read, a cancel, the model's end) is
    // dropped silently.
    if (!ticket.finish() || !context.isAlive())
        co_return;
    if (failure) {
        setPhase(*failure);
        co_return;
    }

    // Nothing suspends between the check above and the end of the coroutine, so this reference
    // needs no second check.
    FlowModel& flow = *context.flowModel;
    if (!flow.sources()->useMail(account, mailbox, messages, QDateTime::currentDateTime())) {
        // The review was opened while reading.
        setPhase(Phase::failed(reviewOpenMessage()));
        co_return;
    }
    // The messages show at once; the cached analyses apply when the keyring has given the cache's key.
    applyCachedAnalysesWhenReady(context);
    // Remembers what was actually read, not the current choice, which the sheet may have changed
    // meanwhile. The limit is the clamped one: 50 when the sheet asked for 200.
    if (context.preferences)
        context.preferences->rememberLastRead(FolderChoice{account, mailbox}, limit);
    setPhase(Phase::done(QDateTime::currentDateTime(), int(messages.size())));
}

void MailReadModel::loadAccounts(FlowContext context)
{
    if (m_isLoadingAccounts || m_isRefreshingAccounts)
        return;
    if (!context.isAlive() || !context.cleanup)
        return;
    // The remembered list is consulted only while none is in memory, so it never replaces a
    // fresher one.
    if (m_accounts.isEmpty() && context.preferences) {
        if (std::optional<QList<CleanupAccount>> cached = context.preferences->cachedFolders())
            setAccounts(std::move(*cached));
    }
    // Decided after the cache had its chance: a remembered list that is not empty makes this a
    // refresh, and an absent or empty one a first load.
    if (m_accounts.isEmpty())
        setLoadingAccounts(true);
    else
        setRefreshingAccounts(true);
    setAccountsError(std::nullopt, std::nullopt);
    setRefreshError(std::nullopt);
    runListing(std::move(context), m_listing.start());
}

QCoro::Task<void> MailReadModel::runListing(FlowContext context, OperationSlot::Ticket ticket)
{
    QElapsedTimer elapsed;
    elapsed.start();

    std::optional<QList<CleanupAccount>> fresh;
    QString failure;
    // Stays `other` unless Mail refused automation. It is passed on only when no list is shown; a
    // failed refresh reports its text alone.
    ListingFailure reason = ListingFailure::other;
    try {
        fresh = co_await context.cleanup->accounts(ticket.token());
    } catch (const Cancelled&) {
        // Only this model's destruction stops a listing.
    } catch (const MailError& error) {
        failure = describe(error);
        if (error.kind() == MailError::Case::automationDenied)
            reason = ListingFailure::automationDenied;
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    // One listing at a time: a ticket no longer current means the model is gone.
    if (!ticket.finish() || !context.isAlive())
        co_return;
    // A successful listing replaces the shown list and the remembered one even when it is empty. A
    // failed one leaves both as they were.
    if (fresh) {
        setAccounts(*fresh);
        // Nanoseconds to seconds: 2,500,000,000 becomes 2.5.
        setLastAccountsDuration(double(elapsed.nsecsElapsed()) / 1e9);
        if (context.preferences)
            context.preferences->saveFolders(*fresh);
    } else if (!m_accounts.isEmpty()) {
        setRefreshError(failure);
    } else {
        setAccountsError(failure, reason);
    }
    setLoadingAccounts(false);
    setRefreshingAccounts(false);
}

void MailReadModel::resumeLastFolder(FlowContext context)
{
    if (!context.isAlive() || !context.flowModel || !context.preferences)
        return;
    // A Mail folder already shown, or a read under way, takes precedence over the remembered
    // folder.
    if (!context.flowModel->sources()->source().isDemo() || m_phase.isReading())
        return;
    const std::optional<PreferencesStore::LastRead> last = context.preferences->lastReadFolder();
    if (!last)
        return;
    setAccount(last->folder.account);
    setMailbox(last->folder.mailbox);
    // Clamped before it is stored, so that the limit observers see is the one read; read() clamps
    // only its own copy.
    setLimit(clampedLimit(last->limit));
    read(std::move(context));
}

QList<MailReadModel::FolderGroup> MailReadModel::folders(const QString& query) const
{
    // A query of spaces alone becomes empty and therefore keeps every account, even one without
    // folders.
    const QString folded = Text::fold(Text::trimWhitespaceAndNewlines(query));
    QList<FolderGroup> groups;
    for (const CleanupAccount& account : m_accounts) {
        // Matched on the shown name, so "mac" finds the local folders under "Sur mon Mac" although
        // their account name is empty.
        if (folded.isEmpty() || contains(shownAccountName(account.name), folded)) {
            groups.append({account, account.mailboxes});
            continue;
        }
        QStringList matching;
        for (const QString& mailbox : account.mailboxes) {
            if (contains(mailbox, folded))
                matching.append(mailbox);
        }
        // With folders "Inbox" and "Invoices" in an account "Work", "inv" keeps only "Invoices".
        // The group's `mailboxes` holds this filtered list, while its `account` still carries the
        // full one.
        if (!matching.isEmpty())
            groups.append({account, matching});
    }
    return groups;
}

QList<FolderChoice> MailReadModel::favorites(const QList<FolderChoice>& favorites, const QString& query) const
{
    const QString folded = Text::fold(Text::trimWhitespaceAndNewlines(query));
    QList<FolderChoice> shown;
    for (const FolderChoice& favorite : favorites) {
        // Compares the stored account name exactly, not the shown one. While no accounts are
        // loaded, no favourite passes; the caller's list itself is left unchanged.
        const bool listed = std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&](const CleanupAccount& a) {
            return a.name == favorite.account && a.mailboxes.contains(favorite.mailbox);
        });
        if (!listed)
            continue;
        if (folded.isEmpty() || contains(favorite.mailbox, folded) ||
            contains(shownAccountName(favorite.account), folded))
            shown.append(favorite);
    }
    return shown;
}

// --- setters: each notifies only a change

void MailReadModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void MailReadModel::setAccounts(QList<CleanupAccount> accounts)
{
    if (accounts == m_accounts)
        return;
    m_accounts = std::move(accounts);
    Q_EMIT accountsChanged();
}

void MailReadModel::setAccountsError(std::optional<QString> error, std::optional<ListingFailure> reason)
{
    // A reason without an error would mean nothing, so it is dropped before the comparison. One
    // signal covers the pair, and a change of either emits it.
    if (!error)
        reason.reset();
    if (error == m_accountsError && reason == m_accountsFailure)
        return;
    m_accountsError = std::move(error);
    m_accountsFailure = reason;
    Q_EMIT accountsErrorChanged();
}

void MailReadModel::setLoadingAccounts(bool loading)
{
    if (loading == m_isLoadingAccounts)
        return;
    m_isLoadingAccounts = loading;
    Q_EMIT isLoadingAccountsChanged();
}

void MailReadModel::setRefreshingAccounts(bool refreshing)
{
    if (refreshing == m_isRefreshingAccounts)
        return;
    m_isRefreshingAccounts = refreshing;
    Q_EMIT isRefreshingAccountsChanged();
}

void MailReadModel::setLastAccountsDuration(std::optional<double> seconds)
{
    if (seconds == m_lastAccountsDuration)
        return;
    m_lastAccountsDuration = seconds;
    Q_EMIT lastAccountsDurationChanged();
}

void MailReadModel::setRefreshError(std::optional<QString> error)
{
    if (error == m_refreshError)
        return;
    m_refreshError = std::move(error);
    Q_EMIT refreshErrorChanged();
}

void MailReadModel::setAccount(const std::optional<QString>& account)
{
    // No account and an empty account name differ here: going from nothing chosen to the local
    // folders is a change and is announced.
    if (account == m_account)
        return;
    // The mailbox is left as it was, so a caller moving to another folder sets both before read(),
    // as reread() and resumeLastFolder() do.
    m_account = account;
    Q_EMIT accountChanged();
}

void MailReadModel::setMailbox(const std::optional<QString>& mailbox)
{
    if (mailbox == m_mailbox)
        return;
    m_mailbox = mailbox;
    Q_EMIT mailboxChanged();
}

void MailReadModel::setLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    Q_EMIT limitChanged();
}

} // namespace Corvelle
