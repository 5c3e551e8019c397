#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/Models/WorkItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace Corvelle {

class FlowFilters;
class FlowMoves;
class FlowReplies;
class FlowSources;

// The observable model of the triage flow: the work items of the current source (the demonstration
// mailbox or one Mail folder) and the changes of their content (urgency corrections, confirmed
// dossiers, analysis results). The flow's other jobs are parts it owns, each with its own signals:
//   - filters(): the queue, filters and search of the message list, the ticked and focused items,
//     the counts and the filtered list;
//   - moves(): state moves with their undo token;
//   - sources(): which source is shown, merging a folder read, parking the other side;
//   - replies(): the current batch of reply proposals and its review.
// Nothing of it is saved.
//
// Threading: every member, and every part, belongs to the main thread. Asynchronous work (drafting,
// analysis) comes back to the main thread and calls replies()->fillProposal / failProposal, apply or
// markAnalysisFailed, each of which looks the id up again and does nothing when the item or proposal
// is gone.
//
// Notifications: every observed property has a change signal that is emitted only when the stored
// value really changed (compared by value). An in-place change of one item emits itemsChanged() once
// per operation. Operations that take an id act on the first item with that id and do nothing when no
// item has it. No operation throws.
class FlowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Corvelle::WorkItem> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    // Queue toProcess, no filter, empty search, nothing ticked or focused, no batch, no hooks, source demo.
    explicit FlowModel(QList<WorkItem> items, QObject* parent = nullptr);
    ~FlowModel() override;

    // --- the parts
    FlowFilters* filters() { return m_filters.get(); }
    const FlowFilters* filters() const { return m_filters.get(); }
    FlowMoves* moves() { return m_moves.get(); }
    const FlowMoves* moves() const { return m_moves.get(); }
    FlowSources* sources() { return m_sources.get(); }
    const FlowSources* sources() const { return m_sources.get(); }
    FlowReplies* replies() { return m_replies.get(); }
    const FlowReplies* replies() const { return m_replies.get(); }

    // --- the items
    const QList<WorkItem>& items() const { return m_items; }
    void setItems(QList<WorkItem> items);
    // The position of the first item with this id; -1 when none has it.
    int indexOf(const QString& id) const;

    // --- corrections
    // Keeps the analysed urgency in urgencyCorrectedFrom while a correction is in force.
    void correctUrgency(const QString& id, Urgency urgency);
    // Only a name among the item's candidates.
    void confirmDossier(const QString& id, const QString& name);

    // --- analysis results
    // Writes the analysis into the item with this id and this content hash; false when there is none.
    bool apply(const FlowAnalysis& analysis, const QString& id, const QString& contentHash);
    void markAnalysisFailed(const QString& id, const QString& reason);

    // Nothing ticked or focused, no batch; queue toProcess and no nature filter.
    void clearTransientState();

Q_SIGNALS:
    void itemsChanged();

private:
    friend class FlowMoves;
    friend class FlowSources;
    friend class FlowReplies;

    // Every change of an item goes through one of these so the filters' derived data stay right:
    // edit the item in place, then report it (itemsChanged is the caller's to emit, once).
    WorkItem& itemAt(int index) { return m_items[index]; }
    void itemChangedAt(int index);
    // `knownChanged` skips the comparison with the current items when the caller knows they differ.
    void replaceItems(QList<WorkItem> items, bool knownChanged = false);

    QList<WorkItem> m_items;
    std::unique_ptr<FlowFilters> m_filters;
    std::unique_ptr<FlowMoves> m_moves;
    std::unique_ptr<FlowSources> m_sources;
    std::unique_ptr<FlowReplies> m_replies;
};

} // namespace Corvelle
