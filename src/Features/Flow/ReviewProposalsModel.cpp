#include "Features/Flow/ReviewProposalsModel.h"

#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSheetPresentation.h"

#include <QCoreApplication>
#include <QHash>

namespace Corvelle {

ReviewProposalsModel::ReviewProposalsModel(FlowModel* flow, QObject* parent)
    : QAbstractListModel(parent), m_flow(flow)
{
    if (m_flow) {
        const FlowReplies* replies = m_flow->replies();
        // A batch equal to the one before changes no list, but opens the review: it is still a new batch.
        for (auto signal : {&FlowReplies::proposalsChanged, &FlowReplies::exclusionsChanged,
                            &FlowReplies::reviewIndexChanged, &FlowReplies::isReviewingChanged})
            connect(replies, signal, this, &ReviewProposalsModel::sync);
        // A proposal's name is its item's sender.
        connect(m_flow, &FlowModel::itemsChanged, this, &ReviewProposalsModel::sync);
        m_batch = replies->currentBatch();
    }
    m_rows = computeRows();
    m_proposalCount = m_flow ? m_flow->replies()->proposals().size() : 0;
}

int ReviewProposalsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReviewProposalsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    const bool proposal = row.kind == RowKind::proposal;
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case Qt::AccessibleTextRole:
        // The sheet's own text, in its translation context.
        return proposal ? QCoreApplication::translate("Corvelle::ReviewSheet", "%1, %2")
                              .arg(row.text, FlowPresentation::statusLabel(row.status))
                        : row.text;
    case KindRole:
        return int(row.kind);
    case IdRole:
        return row.id;
    case StatusRole:
        return proposal ? QVariant(int(row.status)) : QVariant();
    case SymbolRole:
        return proposal ? FlowPresentation::statusSymbol(row.status) : QString();
    case CurrentRole:
        return row.current;
    case ReasonRole:
        return row.reason;
    default:
        return {};
    }
}

Qt::ItemFlags ReviewProposalsModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Only a proposal can be chosen; the exclusions are there to be read.
    return m_rows.at(index.row()).kind == RowKind::proposal ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                            : Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ReviewProposalsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(IdRole, "itemId");
    names.insert(StatusRole, "status");
    names.insert(SymbolRole, "symbol");
    names.insert(CurrentRole, "current");
    names.insert(ReasonRole, "reason");
    return names;
}

ReviewProposalsModel::RowKind ReviewProposalsModel::kind(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).kind : RowKind::header;
}

bool ReviewProposalsModel::choose(int row)
{
    if (!m_flow || kind(row) != RowKind::proposal)
        return false;
    // Proposal rows come first: the row is the proposal's position.
    m_flow->replies()->goTo(row);
    return true;
}

QList<ReviewProposalsModel::Row> ReviewProposalsModel::computeRows() const
{
    QList<Row> rows;
    if (!m_flow)
        return rows;
    const FlowReplies* replies = m_flow->replies();
    const QList<ReplyProposal>& proposals = replies->proposals();
    for (int i = 0; i < proposals.size(); ++i) {
        const ReplyProposal& proposal = proposals.at(i);
        rows.append({RowKind::proposal,
                     proposal.id,
                     FlowPresentation::proposalName(proposal, m_flow->items()),
                     proposal.status.kind(),
                     i == replies->reviewIndex(),
                     {}});
    }
    if (!replies->exclusions().isEmpty()) {
        Row header;
        header.kind = RowKind::header;
        header.text = QCoreApplication::translate("Localizable", "Écartés");
        rows.append(header);
        for (const BatchExclusion& exclusion : replies->exclusions()) {
            Row row;
            row.kind = RowKind::exclusion;
            row.id = exclusion.id;
            row.text = exclusion.subject;
            row.reason = exclusion.reason;
            rows.append(row);
        }
    }
    return rows;
}

void ReviewProposalsModel::sync()
{
    if (!m_flow)
        return;
    const QList<Row> rows = computeRows();
    const quint64 batch = m_flow->replies()->currentBatch();
    const qsizetype proposalCount = m_flow->replies()->proposals().size();

    // Another batch, or the batch's proposals cleared: the whole list is replaced. Within a batch the
    // proposals keep their places; only what each shows changes.
    bool replaced = batch != m_batch || proposalCount != m_proposalCount;
    for (qsizetype i = 0; !replaced && i < proposalCount; ++i)
        replaced = rows.at(i).id != m_rows.at(i).id;
    if (replaced) {
        beginResetModel();
        m_rows = rows;
        m_batch = batch;
        m_proposalCount = proposalCount;
        endResetModel();
        return;
    }

    for (qsizetype i = 0; i < proposalCount; ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
    replaceTail(proposalCount, rows.mid(proposalCount));
}

void ReviewProposalsModel::replaceTail(qsizetype from, const QList<Row>& rows)
{
    if (m_rows.mid(from) == rows)
        return;
    if (m_rows.size() > from) {
        beginRemoveRows({}, int(from), int(m_rows.size() - 1));
        m_rows.resize(from);
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows({}, int(from), int(from + rows.size() - 1));
        m_rows.append(rows);
        endInsertRows();
    }
}

} // namespace Corvelle
