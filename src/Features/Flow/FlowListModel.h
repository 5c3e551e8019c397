#pragma once

#include "Core/Models/WorkItem.h"

#include <QAbstractListModel>
#include <QPointer>

namespace Corvelle {

class FlowModel;

// The message list's rows: FlowModel::filteredItems(true), kept in step with the flow model by row
// removals, insertions and moves, and data changes for rows whose item or tick changed, so a view
// keeps its scroll position and selection. A reset happens only when no shown item survives a change
// (a switch of source, for instance). Main thread only; the flow model must outlive it or be its parent.
class FlowListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1, // QString
        ItemRole,                  // Corvelle::WorkItem
        CheckedRole,               // bool: the id is in FlowModel::selection()
    };

    explicit FlowListModel(FlowModel* flow, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The item of a row; the row must be valid.
    const WorkItem& itemAt(int row) const { return m_rows.at(row); }
    // The row of an id, or -1.
    int rowOf(const QString& id) const;

private:
    void sync();
    void syncChecks();

    QPointer<FlowModel> m_flow;
    QList<WorkItem> m_rows;
};

} // namespace Corvelle
