#include "Features/Flow/FlowSources.h"

#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace Corvelle {

namespace {

// Whether a received label depends on the day it was computed ("Aujourd'hui, …", "Hier, …"). A label
// with the day and month never shows the year, so it stays right however long the process runs.
bool isRelativeLabel(const QString& label)
{
    static const QString today = QCoreApplication::translate("WorkItem", "Aujourd'hui, %1").arg(QString());
    static const QString yesterday = QCoreApplication::translate("WorkItem", "Hier, %1").arg(QString());
    return label.startsWith(today) || label.startsWith(yesterday);
}

// The key of each message's item, in the order of the read; empty for a message listed a second time
// (the same Mail id). Distinct messages may hold one identity, as a sender can reuse a Message-ID
// from the thread: each keeps an item of its own. One of them keeps the plain identity (the one whose
// content the earlier item of that identity had, else the first read) and each other one has its Mail
// id appended, so that a message holding its Message-ID alone keeps the key it always had.
QStringList itemKeys(const QList<ReadMessage>& messages, const QHash<QString, const WorkItem*>& earlier)
{
    QStringList keys;
    keys.reserve(messages.size());
    QHash<QString, qsizetype> firstOf;
    firstOf.reserve(messages.size());
    QHash<QString, QList<qsizetype>> shared; // identity -> positions of the distinct messages holding it
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString identity = messages.at(i).identity();
        keys.append(identity);
        const auto first = firstOf.constFind(identity);
        if (first == firstOf.cend()) {
            firstOf.insert(identity, i);
            continue;
        }
        QList<qsizetype>& holders = shared[identity];
        if (holders.isEmpty())
            holders.append(*first);
        const bool listedTwice = std::any_of(holders.cbegin(), holders.cend(), [&](qsizetype j) {
            return messages.at(j).mailID == messages.at(i).mailID;
        });
        if (listedTwice)
            keys[i].clear();
        else
            holders.append(i);
    }
    for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
        const QList<qsizetype>& holders = it.value();
        if (holders.size() < 2)
            continue;
        qsizetype plain = holders.first();
        if (const WorkItem* item = earlier.value(it.key())) {
            for (const qsizetype i : holders) {
                if (messages.at(i).contentHash() == item->contentHash) {
                    plain = i;
                    break;
                }
            }
        }
        for (const qsizetype i : holders) {
            if (i != plain)
                keys[i] = it.key() + QStringLiteral("|id-") + QString::number(messages.at(i).mailID);
        }
    }
    return keys;
}

} // namespace

FlowSources::FlowSources(FlowModel& flow) : m_flow(flow) {}

FlowSources::~FlowSources() = default;

void FlowSources::setSource(FlowSource source)
{
    if (m_source == source)
        return;
    m_source = std::move(source);
    Q_EMIT sourceChanged();
}

void FlowSources::setLastMerge(std::optional<MergeReport> report)
{
    if (m_lastMerge == report)
        return;
    m_lastMerge = report;
    Q_EMIT lastMergeChanged();
}

FlowSources::MergeResult FlowSources::merge(const QList<WorkItem>& previous,
                                            const QList<ReadMessage>& messages, const QDateTime& now)
{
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
    const QStringList keys = itemKeys(messages, byID);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ReadMessage& message = messages.at(i);
        const QString& key = keys.at(i);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        const auto fromReading = [&] {
            WorkItem item = WorkItem::fromReading(message, now);
            item.id = key;
            return item;
        };

        const WorkItem* earlier = byID.value(key);
        if (!earlier) {
            result.items.append(fromReading());
            ++result.report.added;
            continue;
        }
        const QString hash = message.contentHash();
        if (earlier->contentHash == hash) {
            WorkItem kept = *earlier;
            // The user's work stays, but the message is found in Mail as this read found it: one moved
            // out of the folder and back has a new Mail id, and the old id finds nothing there. (The
            // account, folder and Message-ID are spelled in the key, so they differ only where two
            // spellings meet, as a Message-ID "id-7" and a message without one of Mail id 7.)
            kept.mailID = message.mailID;
            kept.mailMessageID = message.messageID;
            kept.account = message.account;
            kept.folder = message.mailbox;
            // A label such as "Aujourd'hui" goes stale in a process left running: it is computed
            // again for this read's time from the reception instant, and nothing else changes.
            // Only today's and yesterday's labels can change.
            if (kept.receivedAt && isRelativeLabel(kept.receivedLabel)) {
                kept.receivedLabel =
                    WorkItem::receivedLabelAt(*kept.receivedAt, message.readAt.value_or(now));
            }
            result.items.append(std::move(kept));
            ++result.report.unchanged;
            continue;
        }
        WorkItem rebuilt = fromReading();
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

bool FlowSources::useMail(const QString& account, const QString& mailbox, const QList<ReadMessage>& messages,
                          const QDateTime& now)
{
    if (m_flow.replies()->isReviewing())
        return false;

    const FlowSource target = FlowSource::mail(account, mailbox);
    const bool rereading = m_source == target;
    QList<WorkItem> pool;
    if (m_source.isDemo()) {
        m_parkedDemoItems = m_flow.items();
        pool = m_parkedMailItems;
    } else {
        pool = m_flow.items();
    }
    const auto ofFolder = [&](const WorkItem& item) {
        return item.account == account && item.folder == mailbox;
    };
    // Usually every item is of the folder: the pool is then used as it is, without a copy.
    QList<WorkItem> previous = pool;
    if (!std::all_of(pool.cbegin(), pool.cend(), ofFolder)) {
        previous.clear();
        std::copy_if(pool.cbegin(), pool.cend(), std::back_inserter(previous), ofFolder);
    }

    MergeResult merged = merge(previous, messages, now);
    const MergeReport& r = merged.report;
    // Only a read with nothing added, updated or removed needs comparing item by item to tell.
    m_flow.replaceItems(std::move(merged.items),
                        r.added + r.updated + r.removed > 0 || previous.size() != pool.size());
    setLastMerge(merged.report);
    if (rereading)
        m_flow.filters()->pruneSelection();
    else
        m_flow.clearTransientState();
    setSource(target);
    return true;
}

void FlowSources::useDemo()
{
    if (!m_source.isMail() || m_flow.replies()->isReviewing())
        return;
    m_parkedMailItems = m_flow.items();
    m_flow.setItems(m_parkedDemoItems ? *m_parkedDemoItems : DemoMailbox::items());
    setSource(FlowSource::demo());
    m_flow.clearTransientState();
}

void FlowSources::resetDemo()
{
    if (!m_source.isDemo())
        return;
    m_flow.setItems(DemoMailbox::items());
    m_flow.filters()->setSelection({});
    m_flow.filters()->setFocusedID(std::nullopt);
    m_flow.replies()->clearBatch();
    m_flow.replies()->setReviewing(false);
    m_flow.replies()->setValidatedSlots({});
}

void FlowSources::simulateNewMessage(const QString& id)
{
    const int index = m_flow.indexOf(id);
    if (index < 0)
        return;
    WorkItem& item = m_flow.itemAt(index);
    ++item.threadVersion;
    if (item.state == WorkState::draftReady)
        item.state = WorkState::toDecide;
    m_flow.itemChangedAt(index);
    Q_EMIT m_flow.itemsChanged();

    m_flow.replies()->conversationMoved(id);
}

} // namespace Corvelle
