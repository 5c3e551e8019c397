#pragma once

#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItem.h"
#include "Core/Models/WorkQueue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <array>
#include <optional>

namespace Corvelle {

class FlowModel;

// What the flow's message list shows of the items: the queue, the nature, action, priority and
// dossier filters, the search, the ticked and focused items, the counts of the sidebar and of the
// priority bar, and the filtered list in the flow order. A part of FlowModel (flow->filters()).
//
// The search folds case, accents and Unicode normalisation; the queue rule, level and folded search
// text of each item are kept per item, computed when first asked for and carried over a folder read,
// so that a refresh over 10,000 items stays within a few milliseconds.
//
// Notifications: each change signal only on a real change. A change of the items is reported by the
// flow model (itemsChanged); the lists and counts follow it.
class FlowFilters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Corvelle::WorkQueue queue READ queue WRITE setQueue NOTIFY queueChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    explicit FlowFilters(const FlowModel& flow);
    ~FlowFilters() override;

    WorkQueue queue() const { return m_queue; }
    // The six filter setters store the value and then prune the selection, also when it did not change.
    void setQueue(WorkQueue queue);
    std::optional<MailNature> natureFilter() const { return m_natureFilter; }
    void setNatureFilter(std::optional<MailNature> nature);
    std::optional<ExpectedAction> actionFilter() const { return m_actionFilter; }
    void setActionFilter(std::optional<ExpectedAction> action);
    // Applies to filteredItems(true) only.
    std::optional<PriorityLevel> priorityFilter() const { return m_priorityFilter; }
    void setPriorityFilter(std::optional<PriorityLevel> level);
    std::optional<QString> dossierFilter() const { return m_dossierFilter; }
    void setDossierFilter(std::optional<QString> dossier);
    // An item passes the search when the trimmed text is contained, whatever its case, accents and
    // Unicode normalisation, in the sender's name or address, the subject, the summary, the confirmed
    // dossier or a candidate.
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    const std::optional<QString>& focusedID() const { return m_focusedID; }
    void setFocusedID(std::optional<QString> id);

    // --- counts and lists
    // Items of the source that the queue contains, ignoring filters and search (all: every item).
    int countInQueue(WorkQueue queue) const;
    // Items of that nature in any state, ignoring queue, filters and search.
    int countOfNature(MailNature nature) const;
    // Among filteredItems(false): the items at that level; with no level, their number.
    int countAtLevel(std::optional<PriorityLevel> level) const;
    // Confirmed dossier names, or every candidate where none is confirmed; distinct, ascending.
    QStringList dossiers() const;
    // The items that pass the queue, nature, action, (when applyingPriority) level, search and
    // dossier filters, in the flow order. The list shows filteredItems(true); the priority bar counts
    // filteredItems(false).
    QList<WorkItem> filteredItems(bool applyingPriority) const;
    // True when the action, priority, dossier or nature filter is set, or the search text (untrimmed)
    // is not empty.
    bool hasFilters() const;
    // The ticked items of filteredItems(true), in that order.
    QList<WorkItem> checkedVisible() const;
    std::optional<WorkItem> focused() const;
    // Keeps ticked only the ids of filteredItems(true).
    void pruneSelection();
    void toggleSelection(const QString& id);

Q_SIGNALS:
    void queueChanged();
    void natureFilterChanged();
    void actionFilterChanged();
    void priorityFilterChanged();
    void dossierFilterChanged();
    void searchTextChanged();
    void selectionChanged();
    void focusedIDChanged();

private:
    friend class FlowModel;
    struct Derived;
    static Derived derive(const WorkItem& item);

    // Called by the flow model: before its items are replaced by `after`, and after one item changed.
    void itemsReplacing(const QList<WorkItem>& before, const QList<WorkItem>& after);
    void itemChangedAt(int index);

    // Drop what was computed from the filters (the lists and level counts), and from the items too
    // (every list and count).
    void filtersChanged();
    void contentChanged();
    void ensureDerived() const;
    const QList<int>& filteredIndices(bool applyingPriority) const;
    // Every filter but the level; `search` is null for an empty search.
    bool passesFilters(int index, const QStringMatcher* search) const;
    QString foldedQuery() const;

    const FlowModel& m_flow;
    WorkQueue m_queue = WorkQueue::toProcess;
    std::optional<MailNature> m_natureFilter;
    std::optional<ExpectedAction> m_actionFilter;
    std::optional<PriorityLevel> m_priorityFilter;
    std::optional<QString> m_dossierFilter;
    QString m_searchText;
    QSet<QString> m_selection;
    std::optional<QString> m_focusedID;

    // Derived from the items and filters, computed when first asked for and dropped on change.
    mutable QList<Derived> m_derived;
    mutable bool m_derivedValid = false;
    mutable std::optional<QList<int>> m_filtered[2];
    mutable std::optional<std::array<int, 9>> m_queueCounts;
    mutable std::optional<std::array<int, 9>> m_natureCounts;
    mutable std::optional<std::array<int, 4>> m_levelCounts;
};

} // namespace Corvelle
