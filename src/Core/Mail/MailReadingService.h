#pragma once

#include "Core/Mail/ReadMessage.h"

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace Corvelle {

// Bulk reading of the newest messages of one Mail folder.
class MailReadingService
{
public:
    // 0...100. Called on the thread that runs the read (the GUI thread here).
    using Progress = std::function<void(int percent)>;

    virtual ~MailReadingService() = default;

    // The newest `limit` messages (clamped to 5...50) of a folder, newest first, bodies cut to
    // `maxBodyCharacters` user-perceived characters. `account` is empty for the local folders.
    // Throws MailError for a failing program and Cancelled when `stop` is stopped.
    virtual QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit,
                                                           int maxBodyCharacters, Progress progress,
                                                           std::stop_token stop) = 0;
};

} // namespace Corvelle
