/*
 * Exercises a FlowModel through its public parts: filtering, search, order, ticks, counts, moves
 * with undo, corrections, analysis results and the switch between demonstration and mail folder.
 * Each test builds its own flow, mostly from the five items of mixed(), so tests share no state
 * and can run in any order. Changes go in through the flow or its helper objects, and results are
 * read back as ids in display order, as queue or level counts, or as raw items. Signal spies show
 * that a call which changes nothing notifies nobody. Raw items keep the order they were given in,
 * while filtered lists are sorted, so an index into one says nothing about the other.
 */
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "FlowFixtures.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;

namespace {

// Keeps the order of the list it is given, so comparing its result checks the sorting as well as
// the choice of items.
QStringList ids(const QList<WorkItem>& items)
{
    QStringList out;
    for (const WorkItem& w : items)
        out << w.id;
    return out;
}

// a: incident, call, now; b: invoice, verify, today, dossiers X/Y (ambiguous);
// c: invoice, reply, planned, dossier X confirmed; d: notification, none, unspecified; e: done.
QList<WorkItem> mixed()
{
    // The one critical item of the set, and the one with accents in its subject, which the search
    // rows rely on.
    WorkItem a = item(QStringLiteral("a"), Urgency::now, ExpectedAction::call);
    a.nature = MailNature::incident;
    a.subject = QStringLiteral("Fuite d'eau à l'École");
    // Two candidates and none confirmed put b in the toVerify queue until confirmDossier settles
    // it.
    WorkItem b = item(QStringLiteral("b"), Urgency::today, ExpectedAction::verify);
    b.nature = MailNature::invoice;
    b.dossier.candidates = {QStringLiteral("Résidence Les Pins"), QStringLiteral("Quai Sud")};
    // Same candidates as b but already settled, so the two together show what a confirmation
    // changes for the dossier filter and the toVerify queue.
    WorkItem c = item(QStringLiteral("c"), Urgency::planned, ExpectedAction::reply);
    c.nature = MailNature::invoice;
    c.dossier.candidates = {QStringLiteral("Résidence Les Pins"), QStringLiteral("Quai Sud")};
    c.dossier.confirmed = QStringLiteral("Quai Sud");
    // Expecting no action keeps d out of toProcess and puts it in noAction, even though it is not
    // done.
    WorkItem d = item(QStringLiteral("d"), Urgency::unspecified, ExpectedAction::none);
    d.nature = MailNature::notification;
    WorkItem e = item(QStringLiteral("e"), Urgency::today, ExpectedAction::reply);
    e.nature = MailNature::invoice;
    e.state = WorkState::done;
    // Nearly the reverse of display order, so a missing sort cannot pass. Tests index into items()
    // by these positions: e is 0, d 1, c 2, b 3 and a 4. Adding or reordering items here breaks
    // those indexes.
    return {e, d, c, b, a};
}

} // namespace

class FlowModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_combine_data()
    {
        QTest::addColumn<WorkQueue>("queue");
        QTest::addColumn<std::optional<MailNature>>("nature");
        QTest::addColumn<std::optional<ExpectedAction>>("action");
        QTest::addColumn<std::optional<PriorityLevel>>("level");
        QTest::addColumn<std::optional<QString>>("dossier");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Empty optionals mean the filter is off. They are typed constants because a data row must
        // receive exactly its column's type, which a bare std::nullopt does not have.
        const std::optional<MailNature> anyNature;
        const std::optional<ExpectedAction> anyAction;
        const std::optional<PriorityLevel> anyLevel;
        const std::optional<QString> anyDossier;
        // e is left out as done and d as needing no action; the other three come by urgency: now,
        // today, planned.
        QTest::addRow("queue only, in flow order")
            << WorkQueue::toProcess << anyNature << anyAction << anyLevel << anyDossier << QString()
            << list({"a", "b", "c"});
        // b and e are both today and b comes first; d, unspecified, goes last.
        QTest::addRow("all queue") << WorkQueue::all << anyNature << anyAction << anyLevel << anyDossier
                                   << QString() << list({"a", "b", "e", "c", "d"});
        QTest::addRow("nature") << WorkQueue::all << std::optional(MailNature::invoice) << anyAction
                                << anyLevel << anyDossier << QString() << list({"b", "e", "c"});
        // b is an invoice too but expects verify, so only the two invoices expecting a reply
        // remain.
        QTest::addRow("nature and action")
            << WorkQueue::all << std::optional(MailNature::invoice) << std::optional(ExpectedAction::reply)
            << anyLevel << anyDossier << QString() << list({"e", "c"});
        // Level medium stands for urgency today here, which only b and e have.
        QTest::addRow("level") << WorkQueue::all << anyNature << anyAction
                               << std::optional(PriorityLevel::medium) << anyDossier << QString()
                               << list({"b", "e"});
        // b passes through an open candidate and c through its confirmed dossier.
        QTest::addRow("dossier: candidate or confirmed")
            << WorkQueue::all << anyNature << anyAction << anyLevel
            << std::optional(QStringLiteral("Quai Sud")) << QString() << list({"b", "c"});
        // c still lists this name among its candidates, but once Quai Sud is confirmed the filter
        // looks at that alone.
        QTest::addRow("dossier: a confirmed item leaves its other candidates")
            << WorkQueue::all << anyNature << anyAction << anyLevel
            << std::optional(QStringLiteral("Résidence Les Pins")) << QString() << list({"b"});
        // b satisfies all six conditions at once, so no filter may wrongly reject an item because
        // another is set.
        QTest::addRow("every filter must pass")
            << WorkQueue::toProcess << std::optional(MailNature::invoice)
            << std::optional(ExpectedAction::verify) << std::optional(PriorityLevel::medium)
            << std::optional(QStringLiteral("Quai Sud")) << QStringLiteral("sender b") << list({"b"});
        // b passes queue, nature and action, but its level is medium, not low; filters are joined
        // by "and", so nothing is left.
        QTest::addRow("one failing filter empties")
            << WorkQueue::toProcess << std::optional(MailNature::invoice)
            << std::optional(ExpectedAction::verify) << std::optional(PriorityLevel::low) << anyDossier
            << QString() << list({});
    }

    // Sets every filter on a fresh flow, including the ones that are off, so a row also checks
    // that setting an empty filter does no harm.
    void filters_combine()
    {
        QFETCH(WorkQueue, queue);
        QFETCH(std::optional<MailNature>, nature);
        QFETCH(std::optional<ExpectedAction>, action);
        QFETCH(std::optional<PriorityLevel>, level);
        QFETCH(std::optional<QString>, dossier);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        FlowModel flow(mixed());
        flow.filters()->setQueue(queue);
        flow.filters()->setNatureFilter(nature);
        flow.filters()->setActionFilter(action);
        flow.filters()->setPriorityFilter(level);
        flow.filters()->setDossierFilter(dossier);
        flow.filters()->setSearchText(search);
        QCOMPARE(ids(flow.filters()->filteredItems(true)), expected);
        // The priority bar's list ignores only the level filter.
        flow.filters()->setPriorityFilter(std::nullopt);
        // Takes the list with the level filter lifted, then puts the filter back and asks with
        // false. Equal lists mean that false drops the level filter and keeps the other five.
        const QStringList withoutLevel = ids(flow.filters()->filteredItems(true));
        flow.filters()->setPriorityFilter(level);
        QCOMPARE(ids(flow.filters()->filteredItems(false)), withoutLevel);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("empty") << QString() << list({"a", "b", "e", "c", "d"});
        // A query of white space alone is trimmed to nothing and so matches everything, yet it
        // still counts as a filter in hasFilters().
        QTest::addRow("spaces match all") << QStringLiteral("  \n ") << list({"a", "b", "e", "c", "d"});
        QTest::addRow("case and accents") << QStringLiteral("ECOLE") << list({"a"});
        // The query spells é as e followed by a combining accent, the subject as a single
        // character; both must reduce to the same text.
        QTest::addRow("decomposed query, composed subject") << QStringLiteral("e\u0301cole") << list({"a"});
        // c matches too, through a candidate, although its confirmed dossier is Quai Sud: the
        // search reads more than the dossier filter does.
        QTest::addRow("composed query, decomposed dossier")
            << QStringLiteral("résidence") << list({"b", "c"});
        // Only the outer spaces go; the one between the words is part of the match.
        QTest::addRow("trimmed") << QStringLiteral("  summary c ") << list({"c"});
        QTest::addRow("sender address") << QStringLiteral("d@EXAMPLE") << list({"d"});
        QTest::addRow("body is not searched") << QStringLiteral("Body") << list({});
        QTest::addRow("account is not searched") << QStringLiteral("Agence") << list({});
        // Each text is searched by itself. Were they joined with spaces, one text ending in "a"
        // followed by one starting with "a" would match by accident.
        QTest::addRow("no match across two texts") << QStringLiteral("a a") << list({});
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Position 3 is b. Its candidate is rewritten below so that b is stored decomposed and c
        // composed, and one query has to find both spellings.
        QList<WorkItem> items = mixed();
        // b's candidate written decomposed: "Re\u0301sidence".
        items[3].dossier.candidates[0] = QStringLiteral("Re\u0301sidence Les Pins");
        FlowModel flow(items);
        // The starting queue hides d and e, which several rows expect to find.
        flow.filters()->setQueue(WorkQueue::all);
        flow.filters()->setSearchText(query);
        QCOMPARE(ids(flow.filters()->filteredItems(true)), expected);
        // Follows the raw query and not the trimmed one, so the row made of spaces expects true
        // here while its list is complete.
        QCOMPARE(flow.filters()->hasFilters(), !query.isEmpty());
    }

    // Urgency decides first, then the newer date, then the id.
    void order_urgencyThenDateThenId()
    {
        WorkItem late = item(QStringLiteral("m2"), Urgency::today);
        late.receivedAt = at(10, 12);
        WorkItem early = item(QStringLiteral("m1"), Urgency::today);
        early.receivedAt = at(10, 8);
        WorkItem sameA = item(QStringLiteral("s1"), Urgency::planned);
        WorkItem sameB = item(QStringLiteral("s2"), Urgency::planned);
        sameA.receivedAt = sameB.receivedAt = at(9, 8);
        // Each tied or dated pair is given in the wrong order (s2 before s1, demo-02 before
        // demo-01, m1 before m2), so keeping the input order would fail.
        FlowModel flow({item(QStringLiteral("demo-02"), Urgency::today), sameB, early,
                        item(QStringLiteral("demo-01"), Urgency::today),
                        item(QStringLiteral("z"), Urgency::now), late, sameA});
        // z leads as now. Among the today items m2 (12 h) precedes m1 (8 h), and the two demo
        // items, left with the fixture's date, follow by id. s1 and s2 share a date, so the id
        // decides.
        QCOMPARE(ids(flow.filters()->filteredItems(true)),
                 (list({"z", "m2", "m1", "demo-01", "demo-02", "s1", "s2"})));
    }

    void selection_prunedByFilters_andSignalsOnlyOnChange()
    {
        FlowModel flow(mixed());
        QSignalSpy selection(flow.filters(), &FlowFilters::selectionChanged);
        QSignalSpy queue(flow.filters(), &FlowFilters::queueChanged);
        // Both are visible in the starting queue. Each tick sends one signal, and checkedVisible()
        // below returns them in display order.
        flow.filters()->toggleSelection(QStringLiteral("a"));
        flow.filters()->toggleSelection(QStringLiteral("c"));
        QCOMPARE(selection.count(), 2);
        QCOMPARE(ids(flow.filters()->checkedVisible()), (list({"a", "c"})));

        flow.filters()->setQueue(
            WorkQueue::toProcess); // same queue: no queue signal, still prunes (nothing to prune)
        QCOMPARE(queue.count(), 0);
        QCOMPARE(selection.count(), 2);

        // c is planned and leaves the view, so its tick is dropped with one more signal; a is
        // critical and keeps its tick.
        flow.filters()->setQueue(WorkQueue::priority);
        QCOMPARE(queue.count(), 1);
        QCOMPARE(flow.filters()->selection(), QSet<QString>{QStringLiteral("a")});
        QCOMPARE(selection.count(), 3);

        // Setting the same queue again prunes a tick made invisible by an item change.
        flow.filters()->toggleSelection(QStringLiteral("c")); // c is not visible here but may be ticked
        flow.filters()->setQueue(WorkQueue::priority);
        QCOMPARE(flow.filters()->selection(), QSet<QString>{QStringLiteral("a")});
        QCOMPARE(queue.count(), 1);

        flow.filters()->setSelection(flow.filters()->selection()); // equal set: nobody notified
        // Two first ticks, the pruning of c, its second tick and its second pruning make five; the
        // equal set adds none.
        QCOMPARE(selection.count(), 5);
        flow.filters()->toggleSelection(QStringLiteral("a"));
        QVERIFY(flow.filters()->selection().isEmpty());
    }

    // Each setter is called with a value it already holds, at the start or on a repeat, so one
    // signal too many shows a missing equality check.
    void setters_notifyOnlyOnRealChange()
    {
        FlowModel flow(mixed());
        QSignalSpy search(flow.filters(), &FlowFilters::searchTextChanged);
        QSignalSpy intent(flow.replies(), &FlowReplies::batchIntentChanged);
        QSignalSpy focus(flow.filters(), &FlowFilters::focusedIDChanged);
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        QSignalSpy nature(flow.filters(), &FlowFilters::natureFilterChanged);
        flow.filters()->setSearchText(QStringLiteral("x"));
        flow.filters()->setSearchText(QStringLiteral("x"));
        // Acknowledge is the starting intent, so only the change to followUp is signalled.
        flow.replies()->setBatchIntent(ReplyIntent::acknowledge);
        flow.replies()->setBatchIntent(ReplyIntent::followUp);
        flow.filters()->setFocusedID(QStringLiteral("a"));
        flow.filters()->setFocusedID(QStringLiteral("a"));
        // Handing back an equal list is no change, which spares views and counts a needless
        // refresh.
        flow.setItems(flow.items());
        flow.filters()->setNatureFilter(std::nullopt);
        QCOMPARE(search.count(), 1);
        QCOMPARE(intent.count(), 1);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(items.count(), 0);
        QCOMPARE(nature.count(), 0);
        QCOMPARE(flow.filters()->focused()->id, QStringLiteral("a"));
        // An id that no item has can be focused; focused() then finds nothing, so callers must
        // test its result before using it.
        flow.filters()->setFocusedID(QStringLiteral("gone"));
        QVERIFY(!flow.filters()->focused());
    }

    void move_tokenHoldsOnlyRealChanges_andRestoreSkipsGoneItems()
    {
        FlowModel flow(mixed());
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        // Only the first a counts: "unknown" matches no item, e is already done, and the second a
        // has by then been moved. The token holds each moved id with its earlier state, so an undo
        // cannot touch the others.
        const auto token = flow.moves()->move(
            {QStringLiteral("a"), QStringLiteral("unknown"), QStringLiteral("e"), QStringLiteral("a")},
            WorkState::done);
        QCOMPARE(token, (FlowMoves::UndoToken{{QStringLiteral("a"), WorkState::toDecide}}));
        // One signal for the whole call, however many ids it was given.
        QCOMPARE(items.count(), 1);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::done), 2);

        // An empty token tells the caller that nothing happened and there is nothing to undo.
        QVERIFY(flow.moves()->move({QStringLiteral("e")}, WorkState::done).isEmpty());
        QVERIFY(flow.moves()->move({}, WorkState::waiting).isEmpty());
        QCOMPARE(items.count(), 1);

        // a goes back to toDecide. e was not in the token, so it stays done though it was named in
        // the move.
        flow.moves()->restore(token);
        QCOMPARE(flow.items().at(4).state, WorkState::toDecide);
        QCOMPARE(flow.items().at(0).state, WorkState::done); // e untouched
        QCOMPARE(items.count(), 2);

        const auto second =
            flow.moves()->move({QStringLiteral("b"), QStringLiteral("c")}, WorkState::waiting);
        // Removing b at position 3 shifts only a; c stays at position 2, where the last check
        // reads it. Four items at the end show that restore did not bring b back.
        QList<WorkItem> remaining = flow.items();
        remaining.removeAt(3); // b leaves the flow (a folder read)
        flow.setItems(remaining);
        flow.moves()->restore(second);
        QCOMPARE(flow.items().size(), 4);
        QCOMPARE(flow.items().at(2).state, WorkState::toDecide);
    }

    // urgencyCorrectedFrom remembers the analysed urgency, not the previous one, so a user who
    // corrects twice can still see what the analysis said.
    void correctUrgency_keepsAnalysedValue()
    {
        WorkItem w = item(QStringLiteral("x"), Urgency::today);
        FlowModel flow({w});
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        // Equal to the current urgency: no correction is recorded and no signal sent.
        flow.correctUrgency(QStringLiteral("x"), Urgency::today);
        QCOMPARE(items.count(), 0);
        flow.correctUrgency(QStringLiteral("x"), Urgency::now);
        // Second correction: the urgency becomes planned, while the remembered value stays today
        // and does not become now.
        flow.correctUrgency(QStringLiteral("x"), Urgency::planned);
        QCOMPARE(flow.items().at(0).urgency, Urgency::planned);
        QCOMPARE(flow.items().at(0).urgencyCorrectedFrom, std::optional(Urgency::today));
        // Back to the analysed value, so the item no longer counts as corrected. With now and
        // planned before it, that makes three signals.
        flow.correctUrgency(QStringLiteral("x"), Urgency::today);
        QCOMPARE(flow.items().at(0).urgencyCorrectedFrom, std::nullopt);
        QCOMPARE(items.count(), 3);

        // An unanalysed item whose urgency the user set to now is critical and in the priority queue.
        WorkItem fresh = realItem(QStringLiteral("f"));
        fresh.processing = ProcessingStatus::notAnalysed();
        fresh.urgency = Urgency::unspecified;
        flow.setItems({fresh});
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::priority), 0);
        flow.correctUrgency(QStringLiteral("f"), Urgency::now);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::priority), 1);
        // Level counts are taken within the current queue, so the widest one is chosen to count
        // the item whatever queue holds it.
        flow.filters()->setQueue(WorkQueue::all);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::critical), 1);
    }

    void confirmDossier_onlyACandidate()
    {
        FlowModel flow(mixed());
        flow.filters()->setQueue(WorkQueue::toVerify);
        // c has the same two candidates but one is confirmed, so only b waits for a decision.
        QCOMPARE(ids(flow.filters()->filteredItems(true)), list({"b"}));
        // A name outside the candidates is ignored without an error; the item is left unconfirmed.
        flow.confirmDossier(QStringLiteral("b"), QStringLiteral("Elsewhere"));
        QCOMPARE(flow.items().at(3).dossier.confirmed, std::nullopt);
        flow.confirmDossier(QStringLiteral("b"), QStringLiteral("Quai Sud"));
        QCOMPARE(flow.items().at(3).dossier.confirmed, std::optional(QStringLiteral("Quai Sud")));
        // b still expects the verify action, so what held it in this queue was the open dossier.
        QVERIFY(flow.filters()->filteredItems(true).isEmpty());
        // Both b and c are now confirmed to Quai Sud: the name is listed once, and the candidate
        // that was not chosen is no longer offered.
        QCOMPARE(flow.filters()->dossiers(), (list({"Quai Sud"})));
    }

    // Queue counts ignore the other filters, nature counts span the queues, and level counts
    // follow queue and search but not the level filter itself.
    void counts_threeKinds()
    {
        FlowModel flow(mixed());
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::all), 5);
        // a, b and c; with d in noAction and e in done, the five items are accounted for.
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::toProcess), 3);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::noAction), 1);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::done), 1);
        QCOMPARE(flow.filters()->countOfNature(MailNature::invoice), 3); // the done one included
        QCOMPARE(flow.filters()->countOfNature(MailNature::document), 0);
        flow.filters()->setPriorityFilter(PriorityLevel::critical); // ignored by the level counts
        // No level given means the total over all levels: the three items of toProcess, even
        // though the critical filter would show one.
        QCOMPARE(flow.filters()->countAtLevel(std::nullopt), 3);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::critical), 1);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::medium), 1);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::low), 1);
        flow.filters()->setSearchText(QStringLiteral("sender a"));
        // Of a, b and c only a matches the search, so this total drops while the queue counts
        // stay.
        QCOMPARE(flow.filters()->countAtLevel(std::nullopt), 1);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::toProcess), 3); // queue counts ignore the search
        // Counts follow item changes.
        flow.moves()->move({QStringLiteral("b")}, WorkState::done);
        // b joins e in done and leaves a and c in toProcess. The search for a is still on, and
        // does not hide the change.
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::done), 2);
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::toProcess), 2);
    }

    // A late analysis must match the text it was made from, and must not overrule what the user
    // decided meanwhile.
    void apply_andMarkFailed()
    {
        WorkItem w = realItem(QStringLiteral("r"));
        w.processing = ProcessingStatus::notAnalysed();
        FlowModel flow({w});
        // Corrected before the analysis arrives, so that there is a user's choice to protect from
        // the planned urgency below.
        flow.correctUrgency(QStringLiteral("r"), Urgency::now);
        FlowAnalysis analysis;
        analysis.nature = MailNature::invoice;
        analysis.action = ExpectedAction::verify;
        analysis.urgency = Urgency::planned;
        analysis.summary = QStringLiteral("Facture");
        analysis.uncertainty = QStringLiteral("Which building?");
        // The hash ties an analysis to the content it read. With another hash apply() returns
        // false and the item stays unanalysed.
        QVERIFY(!flow.apply(analysis, QStringLiteral("r"), QStringLiteral("other-hash")));
        QVERIFY(flow.items().at(0).processing.isNotAnalysed());
        QVERIFY(flow.apply(analysis, QStringLiteral("r"), w.contentHash));
        const WorkItem& after = flow.items().at(0);
        QCOMPARE(after.urgency, Urgency::now); // the correction stays
        QCOMPARE(after.nature, MailNature::invoice);
        QCOMPARE(after.summary, QStringLiteral("Facture"));
        QVERIFY(after.processing.isAnalysed());
        QCOMPARE(flow.filters()->countInQueue(WorkQueue::toVerify), 1);

        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        // An unknown id is ignored silently, for example when the item left the flow while it was
        // being analysed.
        flow.markAnalysisFailed(QStringLiteral("nobody"), QStringLiteral("x"));
        QCOMPARE(items.count(), 0);
        flow.markAnalysisFailed(QStringLiteral("r"), QStringLiteral("Réseau"));
        QCOMPARE(flow.items().at(0).processing, ProcessingStatus::failed(QStringLiteral("Réseau")));
        // A failure replaces the processing status only; the summary of the earlier analysis stays
        // readable.
        QCOMPARE(flow.items().at(0).summary, QStringLiteral("Facture"));
        QCOMPARE(items.count(), 1);
    }

    void demoMailbox_startCounts()
    {
        FlowModel flow(DemoMailbox::items());
        // The queues overlap, so they do not add up to 50 as listed. The states do: 32 to process,
        // 4 waiting, 11 without action and 3 done make 50, while priority, quickReplies and
        // toVerify are counted on top.
        const QList<QPair<WorkQueue, int>> queues{
            {WorkQueue::toProcess, 32}, {WorkQueue::priority, 3},    {WorkQueue::quickReplies, 18},
            {WorkQueue::toVerify, 5},   {WorkQueue::draftsReady, 0}, {WorkQueue::waiting, 4},
            {WorkQueue::noAction, 11},  {WorkQueue::done, 3},        {WorkQueue::all, 50}};
        for (const auto& [queue, count] : queues)
            QCOMPARE(flow.filters()->countInQueue(queue), count);
        QCOMPARE(flow.filters()->countOfNature(MailNature::clientRequest), 21);
        flow.filters()->setQueue(WorkQueue::all);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::critical), 3);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::medium), 10);
        // The levels split the mailbox without overlap: 3 critical, 10 medium, 37 low and 0
        // unknown make 50.
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::low), 37);
        QCOMPARE(flow.filters()->countAtLevel(PriorityLevel::unknown), 0);
    }

    void demoSource_resetAndSwitch()
    {
        // A new flow is on the demonstration source whatever items it is given. The single item
        // tells it apart from the full demonstration that resetDemo() loads.
        FlowModel flow({item(QStringLiteral("demo-01"))});
        QSignalSpy source(flow.sources(), &FlowSources::sourceChanged);
        flow.sources()->useDemo(); // already on the demonstration
        QCOMPARE(source.count(), 0);
        QCOMPARE(flow.items().size(), 1);

        // Values other than the starting ones, so the checks below can tell what the reset clears
        // from what it keeps.
        flow.filters()->setQueue(WorkQueue::all);
        flow.filters()->setSearchText(QStringLiteral("kept"));
        flow.replies()->setValidatedSlots(QStringLiteral("lundi"));
        flow.filters()->setFocusedID(QStringLiteral("demo-01"));
        flow.sources()->resetDemo();
        QCOMPARE(flow.items(), DemoMailbox::items());
        QCOMPARE(flow.filters()->focusedID(), std::nullopt);
        QVERIFY(flow.replies()->validatedSlots().isEmpty());
        QCOMPARE(flow.filters()->queue(), WorkQueue::all); // queue and search stay
        QCOMPARE(flow.filters()->searchText(), QStringLiteral("kept"));
    }

    // Leaving a folder for the demonstration starts it without the folder's ticks, focus and queue.
    void useDemo_clearsTicksFocusAndQueue()
    {
        FlowModel flow(DemoMailbox::items());
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, at(10, 9)));
        const QString m1 = QStringLiteral("mail:Acc|INBOX|m1");
        // Queue, nature filter, tick and focus are all moved off their starting values; otherwise
        // the checks after useDemo() would pass without anything being cleared.
        flow.filters()->setQueue(WorkQueue::all);
        flow.filters()->setNatureFilter(MailNature::unclassified);
        flow.filters()->toggleSelection(m1);
        flow.filters()->setFocusedID(m1);
        // Confirms that there is a tick and a focus to clear before the switch.
        QCOMPARE(flow.filters()->selection(), QSet<QString>{m1});
        QCOMPARE(flow.filters()->focusedID(), std::optional(m1));

        flow.sources()->useDemo();
        QVERIFY(flow.sources()->source().isDemo());
        QVERIFY(flow.filters()->selection().isEmpty());
        QCOMPARE(flow.filters()->focusedID(), std::nullopt);
        QCOMPARE(flow.filters()->queue(), WorkQueue::toProcess);
        QCOMPARE(flow.filters()->natureFilter(), std::nullopt);
    }

    // The reset is the demonstration's own: with a folder shown it changes nothing.
    void resetDemo_whileAFolderIsShown_leavesItsItems()
    {
        FlowModel flow(DemoMailbox::items());
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, at(10, 9)));
        const QString m1 = QStringLiteral("mail:Acc|INBOX|m1");
        // Makes the folder differ from a fresh read, so a reset that rebuilt its items would be
        // noticed.
        flow.moves()->move({m1}, WorkState::waiting);
        flow.filters()->setFocusedID(m1);
        const QList<WorkItem> folder = flow.items();
        // Attached after the setup, whose folder read and move send signals of their own.
        QSignalSpy items(&flow, &FlowModel::itemsChanged);

        flow.sources()->resetDemo();
        QCOMPARE(flow.items(), folder);
        QCOMPARE(items.count(), 0);
        QCOMPARE(flow.sources()->source(), FlowSource::mail(QStringLiteral("Acc"), QStringLiteral("INBOX")));
        QCOMPARE(flow.filters()->focusedID(), std::optional(m1));
    }

    // A reset while the review of demonstration replies is open closes it with its batch.
    void resetDemo_closesAnOpenReview()
    {
        FlowModel flow(DemoMailbox::items());
        // Opens the review with a batch of one item.
        flow.replies()->prepareReply(QStringLiteral("demo-01"), ReplyIntent::acknowledge);
        QVERIFY(flow.replies()->isReviewing());
        // The item may end up as a proposal or as an exclusion, and the test accepts either. It
        // needs one of them filled, so that both being empty after the reset means something.
        QVERIFY(!flow.replies()->proposals().isEmpty() || !flow.replies()->exclusions().isEmpty());

        flow.sources()->resetDemo();
        QVERIFY(!flow.replies()->isReviewing());
        QVERIFY(flow.replies()->proposals().isEmpty());
        QVERIFY(flow.replies()->exclusions().isEmpty());
        QCOMPARE(flow.items(), DemoMailbox::items());
    }
};

// Defines main(), so this test is an executable of its own and cannot be linked together with
// another test's main.
QTEST_GUILESS_MAIN(FlowModelTest)
#include "tst_FlowModel.moc"
