/*
 * Takes a clean-up from the account list through a scan to a trash run, as a state machine on
 * m_phase that each operation checks before it starts. Loads and scans are coroutines sharing the
 * slot m_work, while trash runs use m_trash; each carries a ticket, and after its await the result
 * counts only if the ticket is still current. A scan stores the groups, the message sizes and the
 * folder they came from, on which the selection, the totals and the trash run then rely. Published
 * values go through setters whose signals the views follow.
 */
#include "Features/Cleanup/CleanupModel.h"

#include "Core/Mail/CleanupAnalyzer.h"
#include "Core/Mail/MailCleanupService.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Support/Errors.h"
#include "Features/Cleanup/CleanupPresentation.h"

#include <QCoreApplication>
#include <algorithm>

namespace Corvelle {

const ByteCountFormatter& CleanupModel::byteFormatter()
{
    // Built on the first call, so the default locale of that moment stays in use for later texts.
    static const ByteCountFormatter formatter;
    return formatter;
}

// An empty clock is replaced by the current UTC time, so m_clock can be called without a test.
// scan() and scanElapsedSeconds() must read the same clock for their difference to mean anything.
CleanupModel::CleanupModel(std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); })
{
}

CleanupModel::~CleanupModel()
{
    // A load or scan in flight ends its child process; a trash run ends after the batch under way,
    // never in the middle of one. What they report afterwards finds no model and is dropped (the slots
    // stop the load or scan as they go).
    if (m_currentRun)
        m_currentRun->stopRequested = true;
}

// --- derived values

QStringList CleanupModel::mailboxes() const
{
    if (!m_accountName)
        return {};
    // The first account with the chosen name decides. Forbidden folders are left out here, so
    // pickDefaultMailbox() cannot choose one either.
    for (const CleanupAccount& account : m_accounts) {
        if (account.name != *m_accountName)
            continue;
        QStringList paths;
        for (const QString& path : account.mailboxes) {
            if (!MailSafety::isForbidden(path))
                paths.append(path);
        }
        return paths;
    }
    return {};
}

qint64 CleanupModel::selectedBytes() const
{
    qint64 total = 0;
    // The selection is a set of ids, so a message listed in two groups counts once; an id without
    // a known size counts as 0.
    for (qint64 id : m_selection)
        total += m_sizes.value(id, 0);
    return total;
}

qint64 CleanupModel::reclaimableBytes() const
{
    // A message may belong to several groups and is counted at its first sight: groups {1, 2} and
    // {2, 3} with sizes 10, 20 and 30 give 60, not 80.
    QSet<qint64> seen;
    qint64 total = 0;
    for (const CleanupGroup& group : m_groups) {
        for (const MailboxMessage& message : group.messages) {
            if (!seen.contains(message.id)) {
                seen.insert(message.id);
                total += message.sizeBytes;
            }
        }
    }
    return total;
}

bool CleanupModel::isFullySelected(const CleanupGroup& group) const
{
    // For an empty group the loop below would find nothing missing and answer true, and its button
    // would then offer to clear nothing.
    if (group.messages.isEmpty())
        return false;
    for (const MailboxMessage& message : group.messages) {
        if (!m_selection.contains(message.id))
            return false;
    }
    return true;
}

// --- account list

void CleanupModel::loadAccounts(CleanupContext context)
{
    // A list once filled is not loaded again; after a failed or empty load it is still empty, so
    // another call may try again.
    if (!m_accounts.isEmpty() || m_phase.kind() != Phase::Kind::setup || !context.isAlive())
        return;
    // The phase changes before the coroutine starts, so a second call made during the await is
    // turned away by the check above.
    setPhase(Phase::loadingAccounts());
    runLoad(std::move(context), m_work.start());
}

QCoro::Task<void> CleanupModel::runLoad(CleanupContext context, OperationSlot::Ticket ticket)
{
    // The await leaves a list, a failure text or neither; neither means the call was cancelled,
    // which is not reported as an error.
    std::optional<QList<CleanupAccount>> accounts;
    std::optional<QString> failure;
    try {
        accounts = co_await context.cleanup->accounts(ticket.token());
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    // A later start, a cancel() or the model's end dropped this load.
    if (!ticket.finish())
        co_return;
    // The ticket lives in the coroutine's own frame, so it could be asked even with the model
    // gone; members may be used only from here on.
    if (accounts) {
        setAccounts(std::move(*accounts));
        // An account already chosen is kept. The name must be set before the default folder is
        // picked, because mailboxes() lists the folders of the chosen account.
        if (!m_accountName && !m_accounts.isEmpty())
            setAccountName(m_accounts.first().name);
        pickDefaultMailbox();
    } else if (failure) {
        setNotice(Notice{true, *failure});
    }
    // Slots of the signals above may have moved the phase on already; only a phase still at
    // loading goes back to setup.
    if (m_phase.kind() == Phase::Kind::loadingAccounts)
        setPhase(Phase::setup());
}

void CleanupModel::pickDefaultMailbox()
{
    const QStringList paths = mailboxes();
    for (const QString& path : paths) {
        // The whole path is compared, regardless of case: "Inbox" matches, "Archive/INBOX" does
        // not. Without a match the first folder is taken, and with no folders the choice is
        // cleared.
        if (path.toUpper() == QLatin1String("INBOX")) {
            setMailbox(path);
            return;
        }
    }
    setMailbox(paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first()));
}

// --- scan

void CleanupModel::scan(CleanupContext context)
{
    if (!m_accountName || !m_mailbox || !context.isAlive())
        return;
    // A new scan may start from the results as well as from setup, but not while another operation
    // is running.
    if (m_phase.kind() != Phase::Kind::setup && m_phase.kind() != Phase::Kind::results)
        return;
    setNotice(std::nullopt);
    // reportScanProgress() lets the value rise only, so without this reset the 100 left by the
    // last scan would hold back the new reports.
    setScanProgress(0);
    m_scanStart = m_clock();
    setPhase(Phase::scanning());
    // The account and folder are passed as copies, so the results are filed under the folder
    // really scanned, whatever the pickers show by then.
    runScan(std::move(context), *m_accountName, *m_mailbox, m_work.start());
}

QCoro::Task<void> CleanupModel::runScan(CleanupContext context, QString account, QString mailbox,
                                        OperationSlot::Ticket ticket)
{
    // Each report reaches the model as a task of its own on the main thread, through the application
    // object, which outlives every model; a report of a scan no longer current is dropped.
    ScanProgress progress = [model = this, ticket](int percent) {
        // The captured model pointer may be stale by the time the task runs. It is used only after
        // ticket.current() agrees, in the same main-thread task, so the model cannot end in
        // between.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, ticket, percent] {
                if (ticket.current())
                    model->reportScanProgress(percent);
            },
            Qt::QueuedConnection);
    };

    std::optional<QList<MailboxMessage>> messages;
    std::optional<QString> failure;
    try {
        messages = co_await context.cleanup->scan(account, mailbox, std::move(progress), ticket.token());
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    // A result that comes in after its scan was replaced or cancelled changes nothing.
    if (!ticket.finish())
        co_return;
    // applyScan() sets the phase itself; the lines after this block serve failure and
    // cancellation, which both end in setup, the latter without a notice.
    if (messages) {
        applyScan(account, mailbox, *messages);
        co_return;
    }
    setPhase(Phase::setup());
    if (failure)
        setNotice(Notice{true, *failure});
}

qint64 CleanupModel::scanElapsedSeconds() const
{
    if (m_phase.kind() != Phase::Kind::scanning || !m_scanStart.isValid())
        return 0;
    // A clock set back during the scan would give a negative duration, which is shown as 0.
    return std::max<qint64>(0, m_scanStart.secsTo(m_clock()));
}

void CleanupModel::reportScanProgress(int percent)
{
    if (m_phase.kind() != Phase::Kind::scanning)
        return;
    // Reports that repeat or fall back are ignored: after 10, 40 and 30 the progress stays at 40.
    if (percent > m_scanProgress)
        setScanProgress(percent);
}

void CleanupModel::applyScan(const QString& account, const QString& mailbox,
                             const QList<MailboxMessage>& messages)
{
    setScanProgress(100);
    qint64 protectedCount = 0;
    qint64 bytes = 0;
    QHash<qint64, qint64> sizes;
    sizes.reserve(messages.size());
    for (const MailboxMessage& message : messages) {
        if (CleanupAnalyzer::isProtected(message))
            ++protectedCount;
        bytes += message.sizeBytes;
        if (!sizes.contains(message.id)) // a repeated id keeps its first size
            sizes.insert(message.id, message.sizeBytes);
    }
    setProtectedCount(protectedCount);
    setScannedCount(messages.size());
    setScannedBytes(bytes);
    setGroups(CleanupAnalyzer::groups(messages, settings()));
    m_sizes = std::move(sizes);
    // clean() compares the current choice with these two and refuses to run when either differs.
    m_scannedAccount = account;
    m_scannedMailbox = mailbox;
    // Ids selected in earlier results may belong to another folder, so new results start with
    // nothing selected.
    setSelection({});
    setExpanded({});
    // The phase comes last, so slots of phaseChanged find the groups, sizes and counts of this
    // scan complete.
    setPhase(Phase::results());
}

// --- cancel, restart, selection

void CleanupModel::cancel()
{
    if (m_phase.kind() == Phase::Kind::stopping)
        return;
    if (m_phase.kind() == Phase::Kind::cleaning) {
        if (m_currentRun) {
            // A trash run is not cut off: the flag is read between batches, and the stopping phase
            // keeps the counts reached so far until the run ends by itself.
            m_currentRun->stopRequested = true;
            setPhase(Phase::stopping(m_phase.done(), m_phase.total()));
        }
        return;
    }
    abandon();
}

void CleanupModel::abandon()
{
    // Stopping the slot makes the pending ticket stale, so the coroutine returns without touching
    // the phase set here.
    m_work.stop();
    setPhase(Phase::setup());
}

void CleanupModel::restart()
{
    // While an operation is running a restart does nothing; cancel() is the way out of those
    // phases.
    if (m_phase.kind() != Phase::Kind::setup && m_phase.kind() != Phase::Kind::results)
        return;
    setGroups({});
    setSelection({});
    setNotice(std::nullopt);
    setPhase(Phase::setup());
}

void CleanupModel::toggle(const MailboxMessage& message)
{
    QSet<qint64> selection = m_selection;
    // remove() tells whether the id was there, so one call both tests for it and takes it out.
    if (!selection.remove(message.id))
        selection.insert(message.id);
    setSelection(std::move(selection));
}

void CleanupModel::toggle(const CleanupGroup& group)
{
    QSet<qint64> selection = m_selection;
    // Decided once, before the loop changes anything. With 1 of 3 messages selected, the first
    // click selects all 3 and the next clears them; a message shared with another group changes
    // there too.
    const bool clear = isFullySelected(group);
    for (const MailboxMessage& message : group.messages) {
        if (clear)
            selection.remove(message.id);
        else
            selection.insert(message.id);
    }
    setSelection(std::move(selection));
}

// --- the trash run: the selection goes to Mail's trash in batches; the user may ask to stop between
// two batches; the banner says what was moved.

void CleanupModel::clean(CleanupContext context)
{
    if (!m_accountName || !m_mailbox || m_selection.isEmpty() || m_phase.kind() != Phase::Kind::results ||
        m_currentRun || !context.isAlive())
        return;
    // The results and their ids belong to the folder they were scanned from: a run is never sent to
    // another account or folder, whatever the pickers hold now.
    if (m_accountName != m_scannedAccount || m_mailbox != m_scannedMailbox || !m_scannedAccount ||
        !m_scannedMailbox) {
        setNotice(Notice{true, CleanupPresentation::folderChangedSinceScan()});
        return;
    }

    // A set has no order of its own; the run takes the ids in ascending order.
    QList<qint64> ids(m_selection.cbegin(), m_selection.cend());
    std::sort(ids.begin(), ids.end());
    // The size is taken now because remove() takes the ids out of the selection before the final
    // notice is written.
    const qint64 bytes = selectedBytes();
    // The run record is shared by the model, the coroutine and the two hooks, so it lives until
    // the last of them lets go.
    auto run = std::make_shared<CleanRun>(ids.size());
    // While this is set, a second clean() is refused; comparing it with a run's own record also
    // tells whether a late report still belongs to the current run.
    m_currentRun = run;
    setNotice(std::nullopt);
    setPhase(Phase::cleaning(0, run->total));
    runTrash(std::move(context), *m_scannedAccount, *m_scannedMailbox, std::move(ids), bytes, std::move(run),
             m_trash.start());
}

QCoro::Task<void> CleanupModel::runTrash(CleanupContext context, QString account, QString mailbox,
                                         QList<qint64> ids, qint64 selectedBytes,
                                         std::shared_ptr<CleanRun> run, OperationSlot::Ticket ticket)
{
    // The service awaits these between batches, on the main thread. They hold the run itself and the
    // model's ticket, so they stay valid whatever becomes of the model.
    TrashShouldContinue shouldContinue = [run] { return TrashHooks::answer(!run->stopRequested); };
    TrashProgress progress = [model = this, ticket, run](qint64 submitted) {
        // The count is recorded before the ticket is checked, since the failure notice needs it if
        // the service throws later.
        run->submitted = submitted;
        if (ticket.current())
            model->reportRunProgress(run);
        return TrashHooks::done();
    };

    std::optional<TrashOutcome> outcome;
    QString failure;
    try {
        // The model never cancels a run: a stop is asked through the run record and honoured between
        // batches.
        outcome = co_await context.cleanup->trash(account, mailbox, ids, std::move(shouldContinue),
                                                  std::move(progress), std::stop_token());
    } catch (const Cancelled&) {
        // Unlike a cancelled load or scan, an interrupted run is reported, because some messages
        // may already have been submitted.
        failure = CleanupPresentation::interruptedReason();
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    // The ticket must be asked first: m_currentRun is a member and may be read only once the model
    // is known to exist.
    if (!ticket.finish() || m_currentRun != run)
        co_return;
    if (!outcome) {
        const auto notice = CleanupPresentation::failedRunNotice(failure, run->submitted, run->total);
        setNotice(Notice{notice.isError, notice.text});
        // Which messages were moved is not known at this point, so the results are dropped and a
        // new scan is needed before the next run.
        finishRun(run, true);
    } else if (outcome->submitted == run->total) {
        // Every id was submitted, so the results stay usable without them. They are removed before
        // finishRun() so that the results phase returns with the shortened groups.
        remove(QSet<qint64>(ids.cbegin(), ids.cend()));
        const auto notice =
            CleanupPresentation::completeRunNotice(outcome->submitted, outcome->deleted, selectedBytes);
        setNotice(Notice{notice.isError, notice.text});
        finishRun(run, false);
    } else {
        // With 100 messages, 60 submitted and 58 deleted, the notice receives 58 moved and 40
        // left.
        const auto notice =
            CleanupPresentation::stoppedRunNotice(outcome->deleted, run->total - outcome->submitted);
        setNotice(Notice{notice.isError, notice.text});
        finishRun(run, true);
    }
}

void CleanupModel::reportRunProgress(const std::shared_ptr<CleanRun>& run)
{
    if (m_currentRun != run)
        return;
    // Reports may still arrive after a stop was asked; testing the flag keeps them from turning
    // the stopping phase back into cleaning.
    setPhase(run->stopRequested ? Phase::stopping(run->submitted, run->total)
                                : Phase::cleaning(run->submitted, run->total));
}

void CleanupModel::remove(const QSet<qint64>& ids)
{
    QList<CleanupGroup> groups;
    for (const CleanupGroup& group : std::as_const(m_groups)) {
        // Each group is rebuilt with its kind and explanation and the messages that are left; a
        // group left empty disappears from the results.
        CleanupGroup kept{group.kind, {}, group.detail};
        for (const MailboxMessage& message : group.messages) {
            if (!ids.contains(message.id))
                kept.messages.append(message);
        }
        if (!kept.messages.isEmpty())
            groups.append(std::move(kept));
    }
    setGroups(std::move(groups));
    setSelection(m_selection - ids);
}

void CleanupModel::finishRun(const std::shared_ptr<CleanRun>& run, bool invalidate)
{
    if (m_currentRun != run)
        return;
    // Cleared before the phase changes, so a slot of phaseChanged that starts a new run is not
    // refused because of the old one.
    m_currentRun.reset();
    if (invalidate) {
        setGroups({});
        setSelection({});
        setPhase(Phase::setup());
    } else {
        setPhase(Phase::results());
    }
}

// --- setters: each notifies only a change (the groups on every write)

void CleanupModel::setPhase(const Phase& phase)
{
    if (phase == m_phase)
        return;
    // Here and in the setters below the value is stored before the signal, so slots that read it
    // back get the new one.
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void CleanupModel::setAccounts(QList<CleanupAccount> accounts)
{
    if (accounts == m_accounts)
        return;
    m_accounts = std::move(accounts);
    Q_EMIT accountsChanged();
}

void CleanupModel::setAccountName(const std::optional<QString>& name)
{
    if (name == m_accountName)
        return;
    m_accountName = name;
    Q_EMIT accountNameChanged();
}

void CleanupModel::setMailbox(const std::optional<QString>& mailbox)
{
    if (mailbox == m_mailbox)
        return;
    m_mailbox = mailbox;
    Q_EMIT mailboxChanged();
}

void CleanupModel::setScanProgress(int progress)
{
    if (progress == m_scanProgress)
        return;
    m_scanProgress = progress;
    Q_EMIT scanProgressChanged();
}

void CleanupModel::setProtectedCount(qint64 count)
{
    if (count == m_protectedCount)
        return;
    m_protectedCount = count;
    Q_EMIT protectedCountChanged();
}

void CleanupModel::setScannedCount(qint64 count)
{
    if (count == m_scannedCount)
        return;
    m_scannedCount = count;
    Q_EMIT scannedCountChanged();
}

void CleanupModel::setScannedBytes(qint64 bytes)
{
    if (bytes == m_scannedBytes)
        return;
    m_scannedBytes = bytes;
    Q_EMIT scannedBytesChanged();
}

void CleanupModel::setGroups(QList<CleanupGroup> groups)
{
    m_groups = std::move(groups);
    Q_EMIT groupsChanged();
}

void CleanupModel::setSelection(QSet<qint64> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

void CleanupModel::setExpanded(const QSet<CleanupKind>& expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

void CleanupModel::toggleExpanded(CleanupKind kind)
{
    // The unfolded state is kept by kind rather than with the groups, so it survives remove(),
    // which rebuilds them; a new scan folds everything again.
    QSet<CleanupKind> expanded = m_expanded;
    if (!expanded.remove(kind))
        expanded.insert(kind);
    setExpanded(expanded);
}

void CleanupModel::setNotice(const std::optional<Notice>& notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void CleanupModel::setConfirmingClean(bool confirming)
{
    if (confirming == m_confirmingClean)
        return;
    // This changes the flag and nothing else; the trash run itself starts with a separate call to
    // clean().
    m_confirmingClean = confirming;
    Q_EMIT confirmingCleanChanged();
}

} // namespace Corvelle
