#pragma once

#include "Core/Mail/CleanupAccount.h"
#include "Core/Mail/CleanupTypes.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace Corvelle {

// The bulk folder operations behind the clean-up screen and the folder pickers. Each runs script
// programs in child processes; every operation throws MailError (or CleanupError for a scan) and
// Cancelled when `stop` is stopped.
class MailCleanupService
{
public:
    virtual ~MailCleanupService() = default;

    // Enabled accounts with the full path of every folder; the local folders as the empty name.
    virtual QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token stop) = 0;

    // Every message of one folder, in Mail's order. `progress` is called synchronously while the
    // scan program runs.
    virtual QCoro::Task<QList<MailboxMessage>> scan(QString account, QString mailbox, ScanProgress progress,
                                                    std::stop_token stop) = 0;

    // Moves the messages with these Mail ids to the account's trash in batches, awaiting
    // `shouldContinue` before each batch and `progress` after it.
    virtual QCoro::Task<TrashOutcome> trash(QString account, QString mailbox, QList<qint64> ids,
                                            TrashShouldContinue shouldContinue, TrashProgress progress,
                                            std::stop_token stop) = 0;
};

} // namespace Corvelle
