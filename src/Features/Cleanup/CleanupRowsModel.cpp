/*
 * Serves a window onto one group's messages: the row count is the smaller of a page limit and the
 * group's size, and row lookups are checked against that count, so a message beyond the window
 * reads as absent although the group holds it. Raising the limit inserts rows, replacing the group
 * resets the list, and a selection change in the clean-up model re-announces the selected role
 * over the shown rows.
 */
#include "Features/Cleanup/CleanupRowsModel.h"

#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"

namespace Corvelle {

CleanupRowsModel::CleanupRowsModel(CleanupModel* model, CleanupGroup group, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_group(std::move(group)),
      m_visibleRows(CleanupPresentation::pageSize)
{
    if (model)
        connect(model, &CleanupModel::selectionChanged, this, &CleanupRowsModel::selectionChanged);
}

void CleanupRowsModel::setGroup(CleanupGroup group)
{
    beginResetModel();
    m_group = std::move(group);
    endResetModel();
    Q_EMIT pagingChanged();
}

qint64 CleanupRowsModel::remaining() const
{
    // The limit grows by whole pages and can pass the group's size: with 130 messages and a limit
    // of 240 the difference is -110, which the clamp turns into 0.
    return qMax<qint64>(0, m_group.messages.size() - m_visibleRows);
}

void CleanupRowsModel::showMore()
{
    const int before = rowCount();
    const int after =
        int(qMin<qint64>(m_visibleRows + CleanupPresentation::pageSize, m_group.messages.size()));
    // With 130 messages and 120 shown, before is 120 and after is 130, so rows 120 to 129 are
    // announced. When nothing is left to show the announcement is skipped, since Qt does not
    // accept an empty insert range.
    if (after > before)
        beginInsertRows({}, before, after - 1);
    // The limit has to change between begin and end, because rowCount() is computed from it.
    m_visibleRows += CleanupPresentation::pageSize;
    if (after > before)
        endInsertRows();
    Q_EMIT pagingChanged();
}

const MailboxMessage* CleanupRowsModel::message(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    // The pointer leads into m_group, so it must not be kept across setGroup().
    return &m_group.messages.at(row);
}

int CleanupRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(qMin<qint64>(m_visibleRows, m_group.messages.size()));
}

QVariant CleanupRowsModel::data(const QModelIndex& index, int role) const
{
    const MailboxMessage* m = index.isValid() ? message(index.row()) : nullptr;
    if (!m)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
        return CleanupPresentation::rowSubject(m->subject);
    case IdRole:
        return m->id;
    case SenderRole:
        return m->sender;
    case AgeRole:
        return CleanupPresentation::ageLabel(m->ageDays);
    case SizeRole:
        return CleanupModel::byteFormatter().string(m->sizeBytes);
    case SelectedRole:
        return m_model && m_model->selection().contains(m->id);
    case Qt::AccessibleTextRole:
        return QString(CleanupPresentation::rowSubject(m->subject) + QStringLiteral(", ") + m->sender);
    default:
        return {};
    }
}

QHash<int, QByteArray> CleanupRowsModel::roleNames() const
{
    return {{IdRole, "id"},   {SubjectRole, "subject"}, {SenderRole, "sender"},
            {AgeRole, "age"}, {SizeRole, "size"},       {SelectedRole, "selected"}};
}

void CleanupRowsModel::selectionChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0), index(rows - 1), {SelectedRole});
}

} // namespace Corvelle
