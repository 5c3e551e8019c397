// Merging a folder read into the flow.
#include "Features/Flow/FlowModel.h"

namespace Corvelle {

// Builds the new list in the order of the messages, matching each to its earlier item by identity:
// no match adds, an equal hash keeps, a different hash rebuilds. With A and B before, a read of
// unchanged A and new C reports one added, one unchanged and one removed.
FlowModel::MergeResult FlowModel::merge(const QList<WorkItem>& previous, const QList<ReadMessage>& messages,
                                        const QDateTime& now)
{
    // The pointers refer into previous, which must stay unmodified until the loops below are done.
    QHash<QString, const WorkItem*> byID;
    byID.reserve(previous.size());
    for (const WorkItem& item : previous) {
        if (!byID.contains(item.id)) // the first of two items with one id wins
            byID.insert(item.id, &item);
    }

    MergeResult result;
    result.items.reserve(messages.size());
    QSet<QString> seen;
    seen.reserve(messages.size());
    for (const ReadMessage& message : messages) {
        const QString identity = message.identity();
        if (seen.contains(identity))
            continue;
        seen.insert(identity);

        const WorkItem* earlier = byID.value(identity);
        if (!earlier) {
            result.items.append(WorkItem::fromReading(message, now));
            ++result.report.added;
            continue;
        }
        const QString hash = message.contentHash();
        if (earlier->contentHash == hash) {
            WorkItem kept = *earlier;
            // A label such as "Aujourd'hui" goes stale in a process left running: it is computed
            // again for this read's time from the reception instant, and nothing else changes.
            if (kept.receivedAt) {
                const QDateTime reference = message.readAt.value_or(now);
                kept.receivedLabel =
                    WorkItem::receivedLabelFor(kept.receivedAt->secsTo(reference), reference);
            }
            result.items.append(std::move(kept));
            ++result.report.unchanged;
            continue;
        }
        WorkItem rebuilt = WorkItem::fromReading(message, now);
        // Of the earlier item only the state and the version carry over. A draft that was ready
        // belongs to the old content, so draftReady falls back to toDecide.
        rebuilt.state = earlier->state == WorkState::draftReady ? WorkState::toDecide : earlier->state;
        rebuilt.threadVersion = earlier->threadVersion + 1;
        result.items.append(std::move(rebuilt));
        ++result.report.updated;
    }

    for (auto it = byID.cbegin(); it != byID.cend(); ++it) {
        if (!seen.contains(it.key()))
            ++result.report.removed;
    }
    return result;
}

bool FlowModel::useMail(const QString& account, const QString& mailbox, const QList<ReadMessage>& messages,
                        const QDateTime& now)
{
    if (m_isReviewing)
        return false;

    const FlowSource target = FlowSource::mail(account, mailbox);
    // Compared before setSource replaces m_source; a reread keeps the queue, the filters and the
    // ticks still visible.
    const bool rereading = m_source == target;
    QList<WorkItem> pool;
    if (m_source.isDemo()) {
        m_parkedDemoItems = m_items;
        pool = m_parkedMailItems;
    } else {
        pool = m_items;
    }
    QList<WorkItem> previous;
    // Items of another folder are left out, so opening a different folder does not report them as
    // removed.
    for (const WorkItem& item : pool) {
        if (item.account == account && item.folder == mailbox)
            previous.append(item);
    }

    MergeResult merged = merge(previous, messages, now);
    replaceItems(std::move(merged.items));
    setLastMerge(merged.report);
    // Comes after replaceItems, since pruning goes by the items now shown.
    if (rereading)
        pruneSelection();
    else
        clearTransientState();
    setSource(target);
    return true;
}

} // namespace Corvelle
