#pragma once

#include "Core/Models/WorkItem.h"

#include <QList>
#include <QString>

namespace Corvelle {

// The queues of the flow. Queues overlap; only `all` ignores the state. The sidebar lists every
// queue but `all`.
enum class WorkQueue
{
    toProcess,
    priority,
    quickReplies,
    toVerify,
    draftsReady,
    waiting,
    noAction,
    done,
    all
};

namespace WorkQueues {
const QList<WorkQueue>& allCases();
// Looked up in the translation table.
QString label(WorkQueue queue);
// The membership rule of the queue.
bool contains(WorkQueue queue, const WorkItem& item);
} // namespace WorkQueues

// The address a reply to the item goes to: `replyTo` when not empty, else `senderAddress`.
QString replyTarget(const WorkItem& item);

// The flow order: urgency (most urgent first); then, among dated items, the more recent first;
// items without a reception date after the dated ones; remaining ties by id in plain text order.
// A strict weak ordering (items with equal ids and equal dates are equivalent).
bool flowOrderBefore(const WorkItem& a, const WorkItem& b);

} // namespace Corvelle
