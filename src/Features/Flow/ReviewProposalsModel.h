#pragma once

#include "Core/Models/FlowRecords.h"

#include <QAbstractListModel>
#include <QPointer>

namespace Corvelle {

class FlowModel;

// The rows of the review sheet's list: one row per proposal of the batch, in the batch's order (its
// name, its status, whether it is the current one); then, when the batch left messages out, a header
// "Écartés" over one row per exclusion (its subject and its reason).
//
// Fed by the reply model's signals: a proposal whose name, status or currency changes is a
// dataChanged of its row (typing in the editor changes none of them, so no row hears of it); a change
// of the exclusions removes the rows of the old ones and inserts the new ones. Reset only when the
// proposals are replaced (a new batch, or the batch cleared). Main thread only; the flow model must
// outlive it.
class ReviewProposalsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        proposal,
        header,
        exclusion,
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1, // int: RowKind
        IdRole,                      // QString: the work item's id (empty for the header)
        StatusRole,                  // int: ReplyProposal::Status::Kind of a proposal
        SymbolRole,                  // QString: the status symbol of a proposal
        CurrentRole,                 // bool: the proposal is the review's current one
        ReasonRole,                  // QString: why an exclusion was left out
    };

    explicit ReviewProposalsModel(FlowModel* flow, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: a proposal's name (the item's sender, or its id), the header's title, an
    // exclusion's subject. AccessibleTextRole: a proposal's "name, status".
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    RowKind kind(int row) const;
    // Makes the row's proposal the current one; false for the header, an exclusion or an invalid row.
    bool choose(int row);

private:
    struct Row
    {
        RowKind kind = RowKind::proposal;
        QString id;
        QString text; // the name, the header's title or the subject
        ReplyProposal::Status::Kind status = ReplyProposal::Status::Kind::toReview;
        bool current = false;
        QString reason;

        bool operator==(const Row&) const = default;
    };

    QList<Row> computeRows() const;
    void sync();
    // The rows after the proposals: the header and the exclusions.
    void replaceTail(qsizetype from, const QList<Row>& rows);

    QPointer<FlowModel> m_flow;
    quint64 m_batch = 0;
    QList<Row> m_rows;
    qsizetype m_proposalCount = 0;
};

} // namespace Corvelle
