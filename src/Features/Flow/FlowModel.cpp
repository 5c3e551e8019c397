/*
 * Holds the flow's items and changes them one at a time or as a whole list. An in-place edit finds
 * the index, leaves when nothing would change, writes, reports to the filters through
 * itemChangedAt and then emits itemsChanged. The filters must hear before the signal goes out,
 * because its listeners read lists and counts that the filters derive from the items.
 */
#include "Features/Flow/FlowModel.h"

#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"

namespace Corvelle {

// Members are built in declaration order, so the items exist before a part receives a reference to
// this model, and the parts are destroyed before the items.
FlowModel::FlowModel(QList<WorkItem> items, QObject* parent)
    : QObject(parent), m_items(std::move(items)), m_filters(std::make_unique<FlowFilters>(*this)),
      m_moves(std::make_unique<FlowMoves>(*this)), m_sources(std::make_unique<FlowSources>(*this)),
      m_replies(std::make_unique<FlowReplies>(*this))
{
}

FlowModel::~FlowModel() = default;

// --- the items

int FlowModel::indexOf(const QString& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void FlowModel::itemChangedAt(int index)
{
    m_filters->itemChangedAt(index);
}

void FlowModel::replaceItems(QList<WorkItem> items, bool knownChanged)
{
    if (!knownChanged && items == m_items)
        return;
    // Must run while m_items still holds the old list and before items is moved from: the filters
    // are handed both.
    m_filters->itemsReplacing(m_items, items);
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void FlowModel::setItems(QList<WorkItem> items)
{
    replaceItems(std::move(items));
}

// --- corrections

void FlowModel::correctUrgency(const QString& id, Urgency urgency)
{
    const int index = indexOf(id);
    if (index < 0 || m_items.at(index).urgency == urgency)
        return;
    WorkItem& item = m_items[index];
    // Only the first correction records the analysed value: A corrected to B, then to C, keeps A.
    // Going back to A clears the record.
    if (!item.urgencyCorrectedFrom)
        item.urgencyCorrectedFrom = item.urgency;
    item.urgency = urgency;
    if (item.urgencyCorrectedFrom == item.urgency)
        item.urgencyCorrectedFrom.reset();
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

void FlowModel::confirmDossier(const QString& id, const QString& name)
{
    const int index = indexOf(id);
    if (index < 0 || !m_items.at(index).dossier.candidates.contains(name) ||
        m_items.at(index).dossier.confirmed == name)
        return;
    m_items[index].dossier.confirmed = name;
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

// --- analysis results

bool FlowModel::apply(const FlowAnalysis& analysis, const QString& id, const QString& contentHash)
{
    // The hash must match as well as the id, so a result computed from earlier content is refused.
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id && m_items.at(i).contentHash == contentHash) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    WorkItem updated = m_items.at(index);
    updated.nature = analysis.nature;
    updated.action = analysis.action;
    if (!updated.urgencyCorrectedFrom)
        updated.urgency = analysis.urgency;
    updated.urgencyReason = analysis.reason;
    updated.deadline = analysis.deadline;
    updated.summary = analysis.summary;
    updated.missingInfo = analysis.missingInfo;
    updated.uncertainty = analysis.uncertainty;
    updated.processing = ProcessingStatus::analysed();
    // The edit is made on a copy so that an identical result returns true without a signal.
    if (updated != m_items.at(index)) {
        m_items[index] = std::move(updated);
        itemChangedAt(index);
        Q_EMIT itemsChanged();
    }
    return true;
}

void FlowModel::markAnalysisFailed(const QString& id, const QString& reason)
{
    const int index = indexOf(id);
    const ProcessingStatus failed = ProcessingStatus::failed(reason);
    if (index < 0 || m_items.at(index).processing == failed)
        return;
    m_items[index].processing = failed;
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

void FlowModel::clearTransientState()
{
    // Emptied first, so the pruning done by the queue and nature setters finds nothing to drop.
    m_filters->setSelection({});
    m_filters->setFocusedID(std::nullopt);
    m_replies->clearBatch();
    m_filters->setQueue(WorkQueue::toProcess);
    m_filters->setNatureFilter(std::nullopt);
}

} // namespace Corvelle
