#include "Core/Mail/AppleScriptCleanupService.h"

// Placeholders until the folder scan and the trash batches land in this file.
namespace Corvelle {

QCoro::Task<QList<MailboxMessage>> AppleScriptCleanupService::scan(QString, QString, ScanProgress, std::stop_token)
{
    throw MailError::script(-1, QStringLiteral("scan is not available yet"));
    co_return {};
}

QCoro::Task<TrashOutcome> AppleScriptCleanupService::trash(QString, QString, QList<qint64>, TrashShouldContinue,
                                                           TrashProgress, std::stop_token)
{
    throw MailError::script(-1, QStringLiteral("trash is not available yet"));
    co_return {};
}

} // namespace Corvelle
