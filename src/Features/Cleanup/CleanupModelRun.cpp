#include "Core/Mail/MailCleanupService.h"
#include "Core/Support/Errors.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"

#include <algorithm>

// The trash run of the clean-up model: the selection goes to Mail's trash in batches; the user may ask
// to stop between two batches; the banner says what was moved.
namespace Corvelle {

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
    const qint64 bytes = selectedBytes();
    auto run = std::make_shared<CleanRun>(ids.size());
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
        failure = CleanupPresentation::interruptedReason();
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    if (!ticket.finish() || m_currentRun != run)
        co_return;
    if (!outcome) {
        const auto notice = CleanupPresentation::failedRunNotice(failure, run->submitted, run->total);
        setNotice(Notice{notice.isError, notice.text});
        finishRun(run, true);
    } else if (outcome->submitted == run->total) {
        remove(QSet<qint64>(ids.cbegin(), ids.cend()));
        const auto notice =
            CleanupPresentation::completeRunNotice(outcome->submitted, outcome->deleted, selectedBytes);
        setNotice(Notice{notice.isError, notice.text});
        finishRun(run, false);
    } else {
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
    setPhase(run->stopRequested ? Phase::stopping(run->submitted, run->total)
                                : Phase::cleaning(run->submitted, run->total));
}

void CleanupModel::remove(const QSet<qint64>& ids)
{
    QList<CleanupGroup> groups;
    for (const CleanupGroup& group : std::as_const(m_groups)) {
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
    m_currentRun.reset();
    if (invalidate) {
        setGroups({});
        setSelection({});
        setPhase(Phase::setup());
    } else {
        setPhase(Phase::results());
    }
}

} // namespace Corvelle
