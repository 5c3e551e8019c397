/*
 * Checks that a FlowListModel laid over a FlowModel shows, after a change, the rows the flow's
 * filters give, and that it gets there with row-level signals rather than a model reset where it
 * can. The tests change the flow through its moves, filters, sources or urgency corrections, never
 * through the list, and then compare the list's ids with the flow's own answer. Signal spies count
 * what a view would receive, while QAbstractItemModelTester checks the model's consistency. The
 * list must exist before the change, since only a live list has rows to update.
 */
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowSources.h"
#include "FlowFixtures.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;

namespace {

// Reads the ids through index() and data(), as a view does, so a stale or misplaced row shows up
// here even when the flow itself is right.
QStringList rows(const FlowListModel& list)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << list.data(list.index(row), FlowListModel::IdRole).toString();
    return out;
}

// The expected side of the comparisons: true keeps the level filter applied, so this is the fully
// filtered list in display order.
QStringList visible(const FlowModel& flow)
{
    QStringList out;
    for (const WorkItem& w : flow.filters()->filteredItems(true))
        out << w.id;
    return out;
}

// Urgencies repeat every four items: i000 is now, i001 today, i002 planned, i003 unspecified, i004
// now again. Ids are padded to three digits so that text order is numeric order and a search for
// "i01" finds i010 to i019.
QList<WorkItem> numbered(int count)
{
    static const Urgency urgencies[] = {Urgency::now, Urgency::today, Urgency::planned, Urgency::unspecified};
    QList<WorkItem> items;
    for (int i = 0; i < count; ++i)
        items << item(QStringLiteral("i%1").arg(i, 3, 10, QLatin1Char('0')), urgencies[i % 4]);
    return items;
}

// Counts the kinds of row operations a view would see.
struct RowOps
{
    // A spy's count() gives signals, not rows, as one signal can cover a range. Build this after
    // the list, so that its first filling is not counted.
    explicit RowOps(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), moved(model, &QAbstractItemModel::rowsMoved),
          reset(model, &QAbstractItemModel::modelReset), changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    QSignalSpy inserted, removed, moved, reset, changed;
};

} // namespace

class FlowListModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What a screen reader says for a row: sender, subject and priority, the subject as written.
    void rows_carryAnAccessibleLabel()
    {
        WorkItem w = item(QStringLiteral("a"), Urgency::now);
        w.subject = QStringLiteral("<b>Devis</b>");
        FlowModel flow({w});
        FlowListModel list(&flow);
        QCOMPARE(list.index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Sender a, <b>Devis</b>, priorité critique"));
    }

    void followsMovesFiltersAndCorrections_withoutReset()
    {
        FlowModel flow(numbered(40));
        FlowListModel list(&flow);
        // Declared after the list so that it is destroyed first. In QtTest mode an inconsistency
        // it finds fails the running test.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowOps ops(&list);
        QCOMPARE(rows(list), visible(flow));

        // Both are today items (5 % 4 and 17 % 4 are 1) with others such as i009 between them, so
        // the rows are not adjacent and leave in two removals.
        flow.moves()->move({QStringLiteral("i005"), QStringLiteral("i017")}, WorkState::done);
        QCOMPARE(rows(list), visible(flow));
        QCOMPARE(ops.removed.count(), 2);

        // 3 % 4 makes i003 unspecified, late in the order; as now it belongs in the first group.
        // The move signal carries its new place, dataChanged its new content.
        flow.correctUrgency(QStringLiteral("i003"), Urgency::now); // one row moves up, nothing else
        QCOMPARE(rows(list), visible(flow));
        QCOMPARE(ops.moved.count(), 1);
        QCOMPARE(ops.changed.count(), 1);

        // Leaves i010 to i019 without i017, which is done. Some rows outlive each filter change in
        // this test, which is why no reset is expected at the end.
        flow.filters()->setSearchText(QStringLiteral("sender i01"));
        QCOMPARE(rows(list), visible(flow));
        flow.filters()->setSearchText({});
        QCOMPARE(rows(list), visible(flow));
        flow.filters()->setPriorityFilter(PriorityLevel::critical);
        QCOMPARE(rows(list), visible(flow));
        flow.filters()->setPriorityFilter(std::nullopt);
        flow.moves()->restore({{QStringLiteral("i005"), WorkState::toDecide}});
        QCOMPARE(rows(list), visible(flow));
        QCOMPARE(ops.reset.count(), 0);

        // A tick changes the checked role only.
        ops.changed.clear();
        flow.filters()->toggleSelection(QStringLiteral("i000"));
        QCOMPARE(ops.changed.count(), 1);
        QVERIFY(
            list.data(list.index(list.rowOf(QStringLiteral("i000"))), FlowListModel::CheckedRole).toBool());
    }

    void randomChanges_keepRowsInStep()
    {
        FlowModel flow(numbered(60));
        FlowListModel list(&flow);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowOps ops(&list);
        // A fixed seed gives the same 300 steps in every run, so a failure can be replayed.
        QRandomGenerator random(1234);
        static const Urgency urgencies[] = {Urgency::now, Urgency::today, Urgency::planned,
                                            Urgency::unspecified};
        static const WorkState states[] = {WorkState::toDecide, WorkState::waiting, WorkState::done};
        int expectedResets = 0;
        for (int step = 0; step < 300; ++step) {
            const QStringList before = rows(list);
            const QString id = QStringLiteral("i%1").arg(random.bounded(60), 3, 10, QLatin1Char('0'));
            switch (random.bounded(3)) {
            case 0:
                flow.correctUrgency(id, urgencies[random.bounded(4)]);
                break;
            case 1:
                flow.moves()->move({id}, states[random.bounded(3)]);
                break;
            default:
                // The texts "i00" to "i05" each match a different group of ten ids, so going from
                // "i01" to "i02" keeps no row and needs a reset if both had rows. An empty text
                // lifts the search.
                flow.filters()->setSearchText(
                    random.bounded(2) ? QStringLiteral("i0%1").arg(random.bounded(6)) : QString());
                break;
            }
            const QStringList after = visible(flow);
            QCOMPARE(rows(list), after);
            // A reset only when no shown row survives and both lists have rows.
            const QSet<QString> kept = QSet<QString>(before.begin(), before.end())
                                           .intersect(QSet<QString>(after.begin(), after.end()));
            if (!before.isEmpty() && !after.isEmpty() && kept.isEmpty())
                ++expectedResets;
            // Compared at each step, so a needless reset and a missing one both fail on the step
            // that caused them.
            QCOMPARE(ops.reset.count(), expectedResets);
        }
        // Guards the test itself: with no row moved, the run would have left reordering unchecked.
        QVERIFY(ops.moved.count() > 0);
    }

    // Going straight from one level to another, once the list has shown the first, shows the
    // second level's items: the rows are checked against the items' own levels, not the flow's
    // list of filtered items.
    void priorityFilter_straightToAnotherLevel_data()
    {
        QTest::addColumn<PriorityLevel>("from");
        QTest::addColumn<PriorityLevel>("to");
        QTest::addRow("critical to medium") << PriorityLevel::critical << PriorityLevel::medium;
        QTest::addRow("medium to low") << PriorityLevel::medium << PriorityLevel::low;
        QTest::addRow("low to critical") << PriorityLevel::low << PriorityLevel::critical;
    }
    void priorityFilter_straightToAnotherLevel()
    {
        QFETCH(PriorityLevel, from);
        QFETCH(PriorityLevel, to);
        FlowModel flow(numbered(40));
        FlowListModel list(&flow);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // filteredItems(false) leaves the level filter out and each item is judged by its own
        // priorityLevel(), so the expected ids do not depend on the filter under test.
        const auto atLevel = [&flow](PriorityLevel level) {
            QStringList out;
            for (const WorkItem& w : flow.filters()->filteredItems(false)) {
                if (w.priorityLevel() == level)
                    out << w.id;
            }
            return out;
        };
        // Two empty lists would compare equal and prove nothing.
        QVERIFY(!atLevel(from).isEmpty() && !atLevel(to).isEmpty());

        flow.filters()->setPriorityFilter(from);
        QCOMPARE(rows(list), atLevel(from));
        flow.filters()->setPriorityFilter(to);
        QCOMPARE(rows(list), atLevel(to));
        QCOMPARE(visible(flow), atLevel(to));
    }

    void followsFolderMerges()
    {
        FlowModel flow(numbered(3));
        FlowListModel list(&flow);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowOps ops(&list);
        const QDateTime now = at(10, 9);

        // The demonstration's rows are all replaced by the folder's: one reset.
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2"), message("m3")}, now));
        // The ids i000 to i002 and the "mail:" ids have nothing in common and both lists have
        // rows: the same reset case that randomChanges_keepRowsInStep counts.
        QCOMPARE(rows(list), visible(flow));
        QCOMPARE(ops.reset.count(), 1);

        // A re-read with one message gone, one changed and one new: rows removed, changed, inserted.
        QVERIFY(flow.sources()->useMail(
            QStringLiteral("Acc"), QStringLiteral("INBOX"),
            {message("m1"), message("m3", QStringLiteral("changed")), message("m4")}, now));
        QCOMPARE(rows(list), visible(flow));
        QCOMPARE(ops.reset.count(), 1);
        QCOMPARE(ops.removed.count(), 1);
        QCOMPARE(ops.inserted.count(), 1);
        // A lower bound, unlike the exact counts above: m3 must be signalled, but more dataChanged
        // signals for kept rows are allowed.
        QVERIFY(ops.changed.count() >= 1);

        // An empty read empties the list by removal.
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {}, now));
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(ops.reset.count(), 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include follows
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(FlowListModelTest)
#include "tst_FlowListModel.moc"
