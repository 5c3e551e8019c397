#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/ReviewProposalsModel.h"
#include "FlowFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
using Kind = ReplyProposal::Status::Kind;
using RowKind = ReviewProposalsModel::RowKind;

namespace {

// Each row as one line: a proposal's name, status and a star when current; the header's title; an
// exclusion's subject and reason.
QStringList shown(const ReviewProposalsModel& model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        switch (RowKind(index.data(ReviewProposalsModel::KindRole).toInt())) {
        case RowKind::proposal:
            lines << index.data().toString() + QLatin1Char('|') +
                         QString::number(index.data(ReviewProposalsModel::StatusRole).toInt()) +
                         (index.data(ReviewProposalsModel::CurrentRole).toBool() ? QStringLiteral("*")
                                                                                 : QString());
            break;
        case RowKind::header:
            lines << QStringLiteral("# ") + index.data().toString();
            break;
        case RowKind::exclusion:
            lines << QStringLiteral("- ") + index.data().toString() + QLatin1Char('|') +
                         index.data(ReviewProposalsModel::ReasonRole).toString();
            break;
        }
    }
    return lines;
}

QString proposal(const char* name, Kind kind, bool current = false)
{
    return QString::fromUtf8(name) + QLatin1Char('|') + QString::number(int(kind)) +
           (current ? QStringLiteral("*") : QString());
}

// Demonstration items a, b asking for a reply; r a real one; x not analysed.
QList<WorkItem> batchItems()
{
    WorkItem x = realItem(QStringLiteral("x"));
    x.processing = ProcessingStatus::notAnalysed();
    x.subject = QStringLiteral("Pas encore lu");
    return {item(QStringLiteral("a")), item(QStringLiteral("b")), realItem(QStringLiteral("r")), x};
}

struct RowSignals
{
    QSignalSpy reset, inserted, removed, changed;
    explicit RowSignals(QAbstractItemModel* model)
        : reset(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    void clear()
    {
        reset.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
    }
    // The rows of the dataChanged signals, in order.
    QList<int> changedRows() const
    {
        QList<int> rows;
        for (const QList<QVariant>& signal : changed) {
            const auto first = signal.at(0).value<QModelIndex>(), last = signal.at(1).value<QModelIndex>();
            for (int row = first.row(); row <= last.row(); ++row)
                rows << row;
        }
        return rows;
    }
};

} // namespace

class ReviewProposalsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The proposals in batch order, then a header over the exclusions; what each row says.
    void rows_showTheBatch()
    {
        FlowModel flow(batchItems());
        flow.replies()->setOnRealProposals(nullptr, [](const QStringList&, ReplyIntent, quint64) {});
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        ReviewProposalsModel model(&flow);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(shown(model), (QStringList{
                                   proposal("Sender a", Kind::toReview, true),
                                   proposal("Sender b", Kind::toReview),
                                   proposal("Sender r", Kind::generating),
                                   QStringLiteral("# Écartés"),
                                   QStringLiteral("- Pas encore lu|Message réel non analysé : lancez "
                                                  "d'abord l'analyse IA"),
                               }));
        QCOMPARE(model.index(2).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Sender r, rédaction…"));
        QCOMPARE(model.index(2).data(ReviewProposalsModel::SymbolRole).toString(),
                 QStringLiteral("ellipsis.circle"));
        QCOMPARE(model.index(4).data(ReviewProposalsModel::IdRole).toString(), QStringLiteral("x"));
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsSelectable);
        QVERIFY(!(model.flags(model.index(3)) & Qt::ItemIsSelectable));
        QVERIFY(!(model.flags(model.index(4)) & Qt::ItemIsSelectable));

        // Only a proposal can be chosen.
        QVERIFY(!model.choose(3));
        QVERIFY(!model.choose(4));
        QVERIFY(!model.choose(-1));
        QVERIFY(model.choose(1));
        QCOMPARE(flow.replies()->reviewIndex(), 1);
    }

    // Within a batch each change reaches the rows that show it, and typing reaches none; only a new
    // batch or a cleared one resets the list.
    void changes_reachTheirRows_resetOnlyForANewBatch()
    {
        FlowModel flow(batchItems());
        quint64 batch = 0;
        flow.replies()->setOnRealProposals(
            nullptr, [&](const QStringList&, ReplyIntent, quint64 serial) { batch = serial; });
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        ReviewProposalsModel model(&flow);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowSignals ops(&model);

        flow.replies()->updateCurrentText(QStringLiteral("Bonjour Anne,"));
        QCOMPARE(ops.changed.count(), 0);

        flow.replies()->validateCurrent(); // a becomes validated, then b current
        QCOMPARE(ops.changedRows(), (QList<int>{0, 0, 1}));
        QCOMPARE(shown(model).mid(0, 2), (QStringList{proposal("Sender a", Kind::validated),
                                                      proposal("Sender b", Kind::toReview, true)}));

        ops.clear();
        flow.replies()->fillProposal(batch, QStringLiteral("r"), QStringLiteral("Bien reçu."));
        QCOMPARE(ops.changedRows(), QList<int>{2});
        flow.replies()->goTo(2);
        QCOMPARE(ops.changedRows(), (QList<int>{2, 1, 2}));
        QCOMPARE(shown(model).at(2), proposal("Sender r", Kind::toReview, true));

        // The item gone from the flow: its row shows the proposal's id.
        ops.clear();
        QList<WorkItem> items = flow.items();
        items.removeFirst();
        flow.setItems(items);
        QCOMPARE(ops.changedRows(), QList<int>{0});
        QCOMPARE(shown(model).at(0), proposal("a", Kind::validated));
        QCOMPARE(ops.reset.count() + ops.inserted.count() + ops.removed.count(), 0);

        // A new batch replaces the list: one reset, then the exclusions it no longer has go.
        flow.replies()->setReviewing(false);
        ops.clear();
        flow.replies()->prepare({flow.items().at(0)}, ReplyIntent::followUp);
        QCOMPARE(ops.reset.count(), 1);
        QCOMPARE(shown(model), QStringList{proposal("Sender b", Kind::toReview, true)});

        // The same items again still make another batch.
        flow.replies()->setReviewing(false);
        ops.clear();
        flow.replies()->prepare({flow.items().at(0)}, ReplyIntent::followUp);
        QCOMPARE(ops.reset.count(), 1);

        // A batch of exclusions only, then the batch cleared.
        flow.replies()->setReviewing(false);
        flow.replies()->prepare({flow.items().at(2)}, ReplyIntent::followUp);
        QCOMPARE(shown(model).size(), 2);
        QCOMPARE(model.kind(0), RowKind::header);
        ops.clear();
        flow.replies()->clearBatch();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(ops.removed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(ReviewProposalsModelTest)
#include "tst_ReviewProposalsModel.moc"
