#include "Features/Flow/FlowListModel.h"

#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"

#include <QHash>
#include <algorithm>

namespace Corvelle {

FlowListModel::FlowListModel(FlowModel* flow, QObject* parent) : QAbstractListModel(parent), m_flow(flow)
{
    m_rows = flow->filters()->filteredItems(true);
    connect(flow, &FlowModel::itemsChanged, this, &FlowListModel::sync);
    for (auto signal : {&FlowFilters::queueChanged, &FlowFilters::natureFilterChanged,
                        &FlowFilters::actionFilterChanged, &FlowFilters::priorityFilterChanged,
                        &FlowFilters::dossierFilterChanged, &FlowFilters::searchTextChanged})
        connect(flow->filters(), signal, this, &FlowListModel::sync);
    connect(flow->filters(), &FlowFilters::selectionChanged, this, &FlowListModel::syncChecks);
}

int FlowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FlowListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WorkItem& item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.subject;
    case Qt::AccessibleTextRole:
        // What a screen reader says for the row: sender, subject and priority.
        return FlowPresentation::rowAccessibleLabel(item);
    case IdRole:
        return item.id;
    case ItemRole:
        return QVariant::fromValue(item);
    case CheckedRole:
        return m_flow && m_flow->filters()->selection().contains(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> FlowListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(ItemRole, "item");
    names.insert(CheckedRole, "checked");
    return names;
}

int FlowListModel::rowOf(const QString& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return row;
    }
    return -1;
}

void FlowListModel::syncChecks()
{
    // A tick changes one role of a row; the view repaints the rows, nothing moves.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {CheckedRole});
}

// Brings m_rows to the flow's list with the fewest row operations: rows that left are removed, rows
// that stay keep their places when they form the longest run already in the new order, every other
// staying row is moved once, new rows are inserted, and rows whose item changed get dataChanged.
void FlowListModel::sync()
{
    if (!m_flow)
        return;
    const QList<WorkItem> target = m_flow->filters()->filteredItems(true);

    QHash<QString, int> targetIndex;
    targetIndex.reserve(target.size());
    for (int i = 0; i < target.size(); ++i)
        targetIndex.insert(target.at(i).id, i);

    bool anySurvives = false;
    for (const WorkItem& row : m_rows) {
        if (targetIndex.contains(row.id)) {
            anySurvives = true;
            break;
        }
    }
    if (!anySurvives) {
        if (m_rows.isEmpty() && target.isEmpty())
            return;
        if (m_rows.isEmpty()) {
            beginInsertRows({}, 0, int(target.size()) - 1);
            m_rows = target;
            endInsertRows();
            return;
        }
        if (target.isEmpty()) {
            beginRemoveRows({}, 0, int(m_rows.size()) - 1);
            m_rows.clear();
            endRemoveRows();
            return;
        }
        beginResetModel();
        m_rows = target;
        endResetModel();
        return;
    }

    // 1. Removals, bottom up, one call per contiguous run.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (targetIndex.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !targetIndex.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // 2. The staying rows that keep their places: a longest increasing run of target positions.
    const int n = int(m_rows.size());
    QList<int> positions(n);
    for (int i = 0; i < n; ++i)
        positions[i] = targetIndex.value(m_rows.at(i).id);
    QList<int> tails;       // tails[k]: index in positions of the last element of a run of length k+1
    QList<int> previous(n); // predecessor in the run
    for (int i = 0; i < n; ++i) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), positions.at(i),
                                         [&](int t, int value) { return positions.at(t) < value; });
        const int k = int(it - tails.begin());
        previous[i] = k > 0 ? tails.at(k - 1) : -1;
        if (it == tails.end())
            tails.append(i);
        else
            *it = i;
    }
    QSet<QString> anchored;
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        anchored.insert(m_rows.at(i).id);

    // 3. In target order: anchors are already in order; every other staying row moves to just after
    // its predecessor in the target; new rows are inserted there.
    const auto currentRow = [this](const QString& id) { return rowOf(id); };
    for (int i = 0; i < target.size(); ++i) {
        const QString& id = target.at(i).id;
        if (anchored.contains(id))
            continue;
        const int destination = i == 0 ? 0 : currentRow(target.at(i - 1).id) + 1;
        const int from = currentRow(id);
        if (from < 0) {
            beginInsertRows({}, destination, destination);
            m_rows.insert(destination, target.at(i));
            endInsertRows();
        } else if (from != destination && from + 1 != destination) {
            beginMoveRows({}, from, from, {}, destination);
            m_rows.move(from, from < destination ? destination - 1 : destination);
            endMoveRows();
        }
    }

    // 4. Rows whose item changed in place.
    Q_ASSERT(m_rows.size() == target.size());
    for (int row = 0; row < target.size(); ++row) {
        if (m_rows.at(row) != target.at(row)) {
            m_rows[row] = target.at(row);
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
}

} // namespace Corvelle
