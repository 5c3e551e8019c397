#pragma once

#include "Core/Mail/CleanupTypes.h"

#include <QAbstractListModel>
#include <QPointer>

namespace Corvelle {

class CleanupModel;

// The rows an expanded group section shows: the first visibleRows() messages of one group, in the
// group's order. The list only ever holds that many rows; showMore() adds a page of 120 at the end
// (rows inserted), a new group replaces the whole list (reset). Each row's selection follows the clean-
// up model's selection (one dataChanged over the shown rows, limited to the selected role).
//
// Main thread only. The clean-up model must outlive the list or be destroyed first (it is watched).
class CleanupRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        SubjectRole, // "(sans objet)" for an empty subject
        SenderRole,
        AgeRole,  // the age label
        SizeRole, // the formatted size
        SelectedRole,
    };

    CleanupRowsModel(CleanupModel* model, CleanupGroup group, QObject* parent = nullptr);

    const CleanupGroup& group() const { return m_group; }
    // Replaces the group (after a trash run took messages out); the paging state stays.
    void setGroup(CleanupGroup group);

    // How many of the group's messages are shown: 120 at first, only ever growing (bounded by the
    // group's size in rowCount()).
    qint64 visibleRows() const { return m_visibleRows; }
    // Messages of the group not shown yet.
    qint64 remaining() const;
    // Shows 120 more messages (as many as remain).
    void showMore();

    // The message of a row; none outside the list.
    const MailboxMessage* message(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The shown count or the group changed (the paging block follows).
    void pagingChanged();

private:
    void selectionChanged();

    QPointer<CleanupModel> m_model;
    CleanupGroup m_group;
    qint64 m_visibleRows;
};

} // namespace Corvelle
