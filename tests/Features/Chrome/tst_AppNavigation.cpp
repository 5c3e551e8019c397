#include "../Flow/FlowFixtures.h"
#include "Core/Mail/MailReadingService.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SidebarModel.h"
#include "Features/Chrome/SourceMenuModel.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;

// The macro specialises a Qt template, so it has to stay at global scope, before the anonymous
// namespace, and spell the type in full. The first data table below has a column of this type.
Q_DECLARE_METATYPE(std::optional<Corvelle::Destination>)

namespace {

// Everything but state and nature comes from the fixture's item. The default nature is a
// classified one on purpose: an unclassified item would add the "Non classé" row to the sidebar
// and shift the expected rows.
WorkItem itemIn(const QString& id, WorkState state, MailNature nature = MailNature::clientRequest)
{
    WorkItem w = item(id);
    w.state = state;
    w.nature = nature;
    return w;
}

// Position in the returned list equals the row number, which the sidebar test uses to find a row
// by its title.
QStringList titles(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

// A reading service that records each read it is asked for ("read <account>|<folder> <limit>") and finds
// the folder empty.
class RecordingReader final : public MailReadingService
{
public:
    // Nothing is awaited in the body, so the call is recorded while the caller is still starting
    // the read. That lets a test compare the recorded calls right after performing a menu entry,
    // without running an event loop.
    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit, int, Progress,
                                                   std::stop_token) override
    {
        *calls << QStringLiteral("read %1|%2 %3").arg(account, mailbox).arg(limit);
        // This statement is also what makes the function a coroutine; the empty braces give the
        // empty message list.
        co_return {};
    }

    // Not owned, and used without a null check, so it must be set before the first read.
    // FakeReading points it at its own list.
    QStringList* calls = nullptr;
};

// The application's folder-reading model as the menu drives it, recording what the menu asks of it:
// the limit it sets, the reads it starts (through the reading service, into a flow of its own) and the
// sheet it opens.
struct FakeReading
{
    MailReadModel model;
    // Kept apart from the flow a test hands to perform(): a read started by the menu is given this
    // one, so the flow under test changes through the menu's own action alone.
    FlowModel target{DemoMailbox::items()};
    RecordingReader reader;
    // Context object of the connection below and owner in the flow context, so the connection ends
    // when this object is destroyed.
    QObject owner;
    QStringList calls;

    FakeReading()
    {
        // Reads, limit changes and sheet openings all go into one list, so their relative order
        // can be checked, for example "limit 5" before "read |INBOX 5". The pointer refers to this
        // very object, which therefore has to stay where it was built.
        reader.calls = &calls;
        // Changes made by a test itself are recorded too, which is why tests clear the list after
        // preparing the model.
        QObject::connect(&model, &MailReadModel::limitChanged, &owner,
                         [this] { calls << QStringLiteral("limit %1").arg(model.limit()); });
    }

    // The result points into this object and its functions capture it, so it must not outlive the
    // FakeReading. Calling it several times is fine: each result drives the same model and writes
    // to the same list.
    FolderReadingActions actions()
    {
        return FolderReadingActions{&model,
                                    [this] {
                                        // Built anew each time the menu asks for it; fields not
                                        // set here keep their defaults.
                                        FlowContext context;
                                        context.owner = &owner;
                                        context.flowModel = &target;
                                        context.reader = &reader;
                                        return context;
                                    },
                                    [this] { calls << QStringLiteral("sheet"); }};
    }
};

// A QVERIFY inside a helper leaves the helper only. On failure the test is marked as failed, but
// the calling test function goes on to its next line.
void showMailFolder(FlowModel& flow)
{
    QVERIFY(
        flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {message("m1")}, at(10, 9)));
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot ending in _data first to fill the
// table of the slot with the same name. Each test builds its own models, so no state passes from
// one to the next.
class TestAppNavigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void destination_titleAndFlow_data()
    {
        // Names and types of the columns must match the QFETCH lines of the test exactly; a
        // mismatch shows up at run time, not when compiling.
        QTest::addColumn<std::optional<Destination>>("destination");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showsFlow");
        // The value is wrapped because the type streamed in must be the column's type: a bare
        // Destination would not be accepted for an optional column.
        QTest::addRow("queue") << std::optional(Destination::ofQueue(WorkQueue::waiting)) << u"En attente"_qs
                               << true;
        QTest::addRow("nature") << std::optional(Destination::ofNature(MailNature::invoice)) << u"Facture"_qs
                                << true;
        QTest::addRow("cleanup") << std::optional(Destination::cleanup()) << u"Nettoyage"_qs << false;
        QTest::addRow("assistant") << std::optional(Destination::assistant()) << u"Message Mail"_qs << false;
        // Having no destination is a valid case: it has a title of its own and counts as showing
        // the flow, unlike the two tools above.
        QTest::addRow("none") << std::optional<Destination>() << u"Flux"_qs << true;
    }
    void destination_titleAndFlow()
    {
        QFETCH(std::optional<Destination>, destination);
        QFETCH(QString, title);
        QFETCH(bool, showsFlow);
        QCOMPARE(Destination::title(destination), title);
        QCOMPARE(Destination::showsFlow(destination), showsFlow);
    }

    // Queues and natures are told apart by the value they carry, while the tools carry none and
    // differ by kind alone.
    void destination_equalityComparesPayloadOnlyForQueueAndNature()
    {
        QVERIFY(Destination::ofQueue(WorkQueue::done) == Destination::ofQueue(WorkQueue::done));
        QVERIFY(!(Destination::ofQueue(WorkQueue::done) == Destination::ofQueue(WorkQueue::waiting)));
        QVERIFY(!(Destination::ofNature(MailNature::incident) == Destination::ofNature(MailNature::invoice)));
        QVERIFY(Destination::cleanup() == Destination::cleanup());
        QVERIFY(!(Destination::cleanup() == Destination::assistant()));
    }

    void navigation_pushesDestinationIntoFlow()
    {
        FlowModel flow({itemIn(u"a"_qs, WorkState::toDecide), itemIn(u"b"_qs, WorkState::waiting)});
        // Both filters start away from what start() is expected to set, so the checks before and
        // after it can tell a push from no push.
        flow.filters()->setQueue(WorkQueue::done);
        flow.filters()->setNatureFilter(MailNature::incident);
        NavigationModel navigation(&flow);
        QCOMPARE(flow.filters()->queue(), WorkQueue::done); // nothing before start()
        // Pushes the initial destination: the "to process" queue with no nature filter.
        navigation.start();
        QCOMPARE(flow.filters()->queue(), WorkQueue::toProcess);
        QCOMPARE(flow.filters()->natureFilter(), std::nullopt);

        // Created after start(), so only the destination changes made below are counted.
        QSignalSpy changed(&navigation, &NavigationModel::destinationChanged);
        navigation.setDestination(Destination::ofNature(MailNature::clientRequest));
        // A nature covers items in every state, so the queue has to widen to all; otherwise the
        // earlier queue would still hide some of them.
        QCOMPARE(flow.filters()->queue(), WorkQueue::all);
        QCOMPARE(flow.filters()->natureFilter(), MailNature::clientRequest);
        QCOMPARE(navigation.title(), u"Demande client"_qs);

        // The tools leave the flow as it is.
        navigation.setDestination(Destination::cleanup());
        QCOMPARE(flow.filters()->queue(), WorkQueue::all);
        QCOMPARE(flow.filters()->natureFilter(), MailNature::clientRequest);
        QVERIFY(!navigation.showsFlow());

        // Back to a queue: the nature filter goes, and the selection is pruned to what it shows.
        flow.filters()->setSelection({u"a"_qs, u"b"_qs});
        navigation.setDestination(Destination::ofQueue(WorkQueue::waiting));
        QCOMPARE(flow.filters()->queue(), WorkQueue::waiting);
        QCOMPARE(flow.filters()->natureFilter(), std::nullopt);
        // Item a is still to be decided, so the waiting queue does not show it and its tick goes;
        // b is waiting and keeps its tick.
        QCOMPARE(flow.filters()->selection(), QSet<QString>{u"b"_qs});
        // Nature, cleanup, waiting queue: switching to a tool counts as a change although it
        // leaves the filters alone.
        QCOMPARE(changed.count(), 3);

        // The same destination again is no change.
        navigation.setDestination(Destination::ofQueue(WorkQueue::waiting));
        QCOMPARE(changed.count(), 3);
    }

    // The threshold is 960. A width report changes the sidebar only when it lands on the other
    // side from the previous one, so a choice made by hand lasts while the width stays on the same
    // side.
    void navigation_sidebarFollowsOnlyThresholdCrossings()
    {
        FlowModel flow({});
        NavigationModel navigation(&flow);
        QVERIFY(navigation.sidebarShown());
        navigation.setContentWidth(959);
        QVERIFY(!navigation.sidebarShown());
        navigation.toggleSidebar(); // opened by hand while narrow
        // Both 959 and 900 are on the narrow side, so this is no crossing and the sidebar opened
        // by hand stays open.
        navigation.setContentWidth(900);
        QVERIFY(navigation.sidebarShown());
        navigation.setContentWidth(960); // crossing: shown (also exactly at the threshold)
        QVERIFY(navigation.sidebarShown());
        navigation.toggleSidebar(); // hidden by hand while wide
        navigation.setContentWidth(1400);
        QVERIFY(!navigation.sidebarShown());
        // A crossing downwards that finds the sidebar already hidden. It still ends the choice
        // made by hand, so the next crossing upwards shows the sidebar again.
        navigation.setContentWidth(959);
        QVERIFY(!navigation.sidebarShown());
        navigation.setContentWidth(960);
        QVERIFY(navigation.sidebarShown());

        // A new model is needed because the first one already knows a width, and the case here is
        // the very first report.
        NavigationModel wide(&flow);
        wide.toggleSidebar(); // hidden by hand before any width is known
        QVERIFY(!wide.sidebarShown());
        wide.setContentWidth(1200); // the first report acts
        QVERIFY(wide.sidebarShown());
    }

    // The row being left names itself. If a late leave from one row could clear the target after
    // another row had taken it, the new row would lose its highlight in the middle of the drag.
    void navigation_dropTargetLeftOnlyByItsOwnRow()
    {
        FlowModel flow({});
        NavigationModel navigation(&flow);
        navigation.setDropTarget(WorkQueue::waiting);
        navigation.leaveDropTarget(WorkQueue::done);
        QCOMPARE(navigation.dropTarget(), WorkQueue::waiting);
        navigation.leaveDropTarget(WorkQueue::waiting);
        QCOMPARE(navigation.dropTarget(), std::nullopt);
    }

    void sidebar_rowsCountsAndSelection()
    {
        // One item per state, and the finished one is an invoice, so the queue and category counts
        // checked below can be told apart.
        FlowModel flow({itemIn(u"a"_qs, WorkState::toDecide), itemIn(u"b"_qs, WorkState::waiting),
                        itemIn(u"c"_qs, WorkState::done, MailNature::invoice)});
        NavigationModel navigation(&flow);
        SidebarModel model(&flow, &navigation);
        // Checks the consistency of the model now and on each change it signals, and reports a
        // breach as a test failure. It needs no further call.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        const QStringList expected{u"Traitement"_qs,       u"À traiter"_qs,      u"Prioritaires"_qs,
                                   u"Réponses rapides"_qs, u"À vérifier"_qs,     u"Brouillons prêts"_qs,
                                   u"En attente"_qs,       u"Traités"_qs,        u"Sans action"_qs,
                                   u"Catégories"_qs,       u"Demande client"_qs, u"Incident"_qs,
                                   u"Facture"_qs,          u"Document"_qs,       u"Rendez-vous"_qs,
                                   u"Notification"_qs,     u"Publicité"_qs,      u"Administratif"_qs,
                                   u"Outils"_qs,           u"Nettoyage"_qs,      u"Message Mail"_qs};
        QCOMPARE(titles(model), expected); // no "Non classé" while no item has that nature

        // Looks the row up again on each call, so it stays right if rows move. An unknown title
        // gives row -1 and so no valid index. The name hides the fixture function at() inside this
        // test.
        auto at = [&](const QString& title) { return model.index(int(titles(model).indexOf(title)), 0); };
        QCOMPARE(at(u"Traitement"_qs).data(SidebarModel::KindRole).toInt(),
                 int(SidebarModel::RowKind::header));
        // Headers are rows like the others but not enabled, so a view does not let them be chosen;
        // activate() refuses them as well, as checked further down for "Outils".
        QCOMPARE(at(u"Traitement"_qs).flags() & Qt::ItemIsEnabled, Qt::NoItemFlags);
        QCOMPARE(at(u"À traiter"_qs).data(SidebarModel::SymbolRole).toString(), u"tray"_qs);
        // Compared with the filter's own count rather than a number, so the sidebar and the flow
        // have to agree whatever the queue contains.
        QCOMPARE(at(u"À traiter"_qs).data(SidebarModel::CountRole).toInt(),
                 flow.filters()->countInQueue(WorkQueue::toProcess));
        QCOMPARE(at(u"En attente"_qs).data(SidebarModel::CountRole).toInt(), 1);
        QCOMPARE(at(u"Facture"_qs).data(SidebarModel::CountRole).toInt(), 1);
        QCOMPARE(at(u"Incident"_qs).data(SidebarModel::CountRole).toInt(), 0);
        QCOMPARE(at(u"Nettoyage"_qs).data(SidebarModel::CountRole).toInt(), 0);
        // start() is not called here: the selected row comes from the navigation's initial
        // destination, not from the flow's filters.
        QVERIFY(at(u"À traiter"_qs).data(SidebarModel::SelectedRole).toBool());
        // The three queues that a drop can turn into a state. The other rows tested below refuse
        // it, and the row's title is given as the message so that a failure names the row.
        for (const QString& row : {u"À traiter"_qs, u"En attente"_qs, u"Traités"_qs})
            QVERIFY2(at(row).data(SidebarModel::AcceptsDropRole).toBool(), qPrintable(row));
        for (const QString& row : {u"Prioritaires"_qs, u"Sans action"_qs, u"Facture"_qs, u"Nettoyage"_qs})
            QVERIFY2(!at(row).data(SidebarModel::AcceptsDropRole).toBool(), qPrintable(row));

        // Selection follows the destination, with one change per row that flips.
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.activate(at(u"Facture"_qs).row()));
        QCOMPARE(navigation.destination(), Destination::ofNature(MailNature::invoice));
        // One signal for "À traiter" losing the selection and one for "Facture" gaining it.
        QCOMPARE(data.count(), 2);
        QVERIFY(at(u"Facture"_qs).data(SidebarModel::SelectedRole).toBool());
        QVERIFY(!at(u"À traiter"_qs).data(SidebarModel::SelectedRole).toBool());
        QVERIFY(!model.activate(at(u"Outils"_qs).row()));

        // A drag over a drop row highlights that row only.
        data.clear();
        navigation.setDropTarget(WorkQueue::done);
        QVERIFY(at(u"Traités"_qs).data(SidebarModel::DropHighlightRole).toBool());
        QCOMPARE(data.count(), 1);
        // The third argument of dataChanged lists the roles concerned. Naming the highlight alone
        // spares views from refreshing titles and counts during a drag.
        QCOMPARE(data.first().at(2).value<QList<int>>(), QList<int>{SidebarModel::DropHighlightRole});
    }

    // The row must come and go through row signals: a model reset would make an attached view drop
    // its selection and current row.
    void sidebar_unclassifiedRowComesAndGoesByRowChanges()
    {
        FlowModel flow({itemIn(u"a"_qs, WorkState::toDecide)});
        NavigationModel navigation(&flow);
        SidebarModel model(&flow, &navigation);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const int rows = model.rowCount();

        flow.setItems({itemIn(u"a"_qs, WorkState::toDecide),
                       itemIn(u"u"_qs, WorkState::waiting, MailNature::unclassified)});
        QCOMPARE(model.rowCount(), rows + 1);
        QCOMPARE(inserted.count(), 1);
        // The second argument of rowsInserted is the first inserted row.
        const int row = inserted.first().at(1).toInt();
        QCOMPARE(model.index(row, 0).data().toString(), u"Non classé"_qs);
        // The new row goes at the end of the categories, just before the header of the tools.
        QCOMPARE(model.index(row - 1, 0).data().toString(), u"Administratif"_qs);
        QCOMPARE(model.index(row, 0).data(SidebarModel::CountRole).toInt(), 1);
        QCOMPARE(model.rowOf(Destination::ofNature(MailNature::unclassified)), row);

        // One call makes two changes: the last unclassified item goes, which removes its row, and
        // a becomes done, which the count at the end of this test must show.
        flow.setItems({itemIn(u"a"_qs, WorkState::done)});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.rowOf(Destination::ofNature(MailNature::unclassified)), -1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.index(model.rowOf(Destination::ofQueue(WorkQueue::done)), 0)
                     .data(SidebarModel::CountRole)
                     .toInt(),
                 1);
    }

    // Expected id lists are written in alphabetical order, because the test sorts the actual ones
    // before comparing.
    void drop_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<WorkQueue>("queue");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("nowWaiting");
        QTest::addColumn<QStringList>("stillTicked");
        // Items a, b, c, d to decide and shown; h to decide but filtered out by the search below;
        // w already waiting.
        QTest::addRow("one unticked item")
            << list({"c"}) << list({"a"}) << WorkQueue::waiting << true << list({"a", "w"}) << list({"c"});
        // Dragging a ticked item takes the ticked items along, but only those on display: with a,
        // b, c and h ticked and b dropped, a, b and c move. The hidden h keeps both its state and
        // its tick.
        QTest::addRow("ticked item moves the visible batch")
            << list({"a", "b", "c", "h"}) << list({"b"}) << WorkQueue::waiting << true
            << list({"a", "b", "c", "w"}) << list({"h"});
        // The first dropped id decides. Here a is not ticked, so the ticked batch plays no part
        // and exactly a and b move; b loses its tick because it moved.
        QTest::addRow("unticked first id moves only the dropped ids")
            << list({"b"}) << list({"a", "b"}) << WorkQueue::waiting << true << list({"a", "b", "w"})
            << list({});
        QTest::addRow("not a drop queue")
            << list({}) << list({"a"}) << WorkQueue::priority << false << list({"w"}) << list({});
        QTest::addRow("empty list") << list({}) << list({}) << WorkQueue::waiting << false << list({"w"})
                                    << list({});
        // A drop that would change nothing is refused, so no move is announced and the tick stays.
        QTest::addRow("already there")
            << list({"w"}) << list({"w"}) << WorkQueue::waiting << false << list({"w"}) << list({"w"});
        QTest::addRow("unknown id") << list({}) << list({"zz"}) << WorkQueue::done << false << list({"w"})
                                    << list({});
    }
    void drop()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, dropped);
        QFETCH(WorkQueue, queue);
        QFETCH(bool, accepted);
        QFETCH(QStringList, nowWaiting);
        QFETCH(QStringList, stillTicked);

        QList<WorkItem> items;
        for (const char* id : {"a", "b", "c", "d"})
            items << itemIn(QString::fromLatin1(id), WorkState::toDecide);
        // Subject and summary are both replaced, so that the search below finds its word in
        // neither.
        WorkItem hidden = itemIn(u"h"_qs, WorkState::toDecide);
        hidden.subject = u"Autre chose"_qs;
        hidden.summary = u"Autre chose"_qs;
        items << hidden << itemIn(u"w"_qs, WorkState::waiting);
        FlowModel flow(items);
        // With all queues shown, w is visible from the start and items remain visible after moving
        // to waiting, so the search alone hides anything.
        flow.filters()->setQueue(WorkQueue::all);
        flow.filters()->setSearchText(u"Subject"_qs); // hides h, keeps w visible
        // Set after the filters, so that the hidden h can be ticked as the second row of the table
        // requires.
        flow.filters()->setSelection(QSet<QString>(ticked.begin(), ticked.end()));
        // Left without start(), which would replace the queue chosen above.
        NavigationModel navigation(&flow);
        // Set before the drop so that the check below proves the highlight is cleared after a
        // refused drop as well as after an accepted one.
        navigation.setDropTarget(queue);
        SidebarModel model(&flow, &navigation);
        QSignalSpy moved(&model, &SidebarModel::moved);
        const QList<WorkItem> before = flow.items();

        QCOMPARE(model.dropIds(dropped, queue), accepted);
        QCOMPARE(navigation.dropTarget(), std::nullopt);
        QCOMPARE(moved.count(), accepted ? 1 : 0);
        QStringList waiting;
        for (const WorkItem& w : flow.items())
            if (w.state == WorkState::waiting)
                waiting << w.id;
        // The flow's order is not under test, and the selection below is a set with no order at
        // all, so both lists are sorted before being compared.
        waiting.sort();
        QCOMPARE(waiting, nowWaiting);
        QStringList selection = flow.filters()->selection().values();
        selection.sort();
        QCOMPARE(selection, stillTicked);
        if (accepted) {
            // One title is enough because each accepted row of the table drops onto the waiting
            // queue.
            QCOMPARE(moved.first().at(0).toString(), u"Déplacer vers « En attente »"_qs);
            // The second argument of the signal is the undo token; restoring it must give back the
            // whole item list as it was before the drop, not just the moved ids.
            flow.moves()->restore(moved.first().at(1).value<FlowMoves::UndoToken>());
            QCOMPARE(flow.items(), before);
        }
    }

    // One id per line: surrounding blanks and the carriage return are removed and blank lines are
    // dropped, so text with Windows line ends gives the same ids.
    void dropIdsFromText()
    {
        QCOMPARE(SidebarModel::idsFromText(u"demo-01"_qs), list({"demo-01"}));
        QCOMPARE(SidebarModel::idsFromText(u" a \r\n\nb\n"_qs), list({"a", "b"}));
        QCOMPARE(SidebarModel::idsFromText(u"  "_qs), QStringList());
    }

    // A drop sets the state of its queue: "À traiter" to decide, "Traités" done; "Tous" takes none.
    void drop_setsTheStateOfTheQueue_data()
    {
        QTest::addColumn<WorkQueue>("queue");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<WorkState>("state");
        QTest::addRow("to process") << WorkQueue::toProcess << true << WorkState::toDecide;
        QTest::addRow("done") << WorkQueue::done << true << WorkState::done;
        // Waiting is the state the item starts in, so this row expects it to be left unchanged.
        QTest::addRow("all") << WorkQueue::all << false << WorkState::waiting;
    }
    void drop_setsTheStateOfTheQueue()
    {
        QFETCH(WorkQueue, queue);
        QFETCH(bool, accepted);
        QFETCH(WorkState, state);
        FlowModel flow({itemIn(u"w"_qs, WorkState::waiting)});
        // This form of drop needs neither a sidebar nor a navigation: it works on the flow alone,
        // and its result holds a value only if something moved.
        QCOMPARE(SidebarModel::drop(flow, {u"w"_qs}, queue).has_value(), accepted);
        QCOMPARE(flow.items().first().state, state);
    }

    // The first word not entirely in capitals is taken as the first name. If there is none, the
    // first word serves, and a name with nothing usable gives way to the login.
    void footerName_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("avatar");
        QTest::addRow("surname in capitals first") << u"DUPONT Marie"_qs << u"Marie"_qs << u"M"_qs;
        QTest::addRow("first name first") << u"Marie Dupont"_qs << u"Marie"_qs << u"M"_qs;
        QTest::addRow("one word in capitals") << u"ACME"_qs << u"ACME"_qs << u"A"_qs;
        QTest::addRow("all in capitals") << u"DUPONT MARIE"_qs << u"DUPONT"_qs << u"D"_qs;
        // DE and LA are passed over as capitals, and the extra spaces make no words. The name
        // keeps its small é while the avatar letter is capitalised, accent included.
        QTest::addRow("several spaces") << u"  DE  LA   élodie"_qs << u"élodie"_qs << u"É"_qs;
        QTest::addRow("piece without letters skipped") << u"2 bob"_qs << u"bob"_qs << u"B"_qs;
        QTest::addRow("empty gives the login") << u""_qs << u"mdupont"_qs << u"M"_qs;
        QTest::addRow("spaces give the login") << u"   "_qs << u"mdupont"_qs << u"M"_qs;
    }
    void footerName()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, shown);
        QFETCH(QString, avatar);
        // The letter is taken from the name shown, not from the full name: "DUPONT Marie" gives M,
        // not D.
        const QString name = SidebarFooterText::shownName(fullName, u"mdupont"_qs);
        QCOMPARE(name, shown);
        QCOMPARE(SidebarFooterText::avatarLetter(name), avatar);
    }

    // A read under way appears in the title only while the demonstration is shown and the folder
    // is known. Once a mail folder is shown, its own name stays, even while another folder is
    // being read.
    void sourceMenu_title_data()
    {
        QTest::addColumn<bool>("mailSource");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<std::optional<QString>>("mailbox");
        QTest::addColumn<QString>("title");
        QTest::addRow("demo") << false << false << std::optional<QString>() << u"Démo · données fictives"_qs;
        QTest::addRow("demo, folder set, no read")
            << false << false << std::optional(u"Archives"_qs) << u"Démo · données fictives"_qs;
        QTest::addRow("demo, reading")
            << false << true << std::optional(u"Archives"_qs) << u"Lecture de « Archives »…"_qs;
        QTest::addRow("demo, reading without folder")
            << false << true << std::optional<QString>() << u"Démo · données fictives"_qs;
        QTest::addRow("mail") << true << false << std::optional<QString>() << u"Mail · Clients/2026"_qs;
        QTest::addRow("mail, reading another")
            << true << true << std::optional(u"Archives"_qs) << u"Mail · Clients/2026"_qs;
    }
    void sourceMenu_title()
    {
        QFETCH(bool, mailSource);
        QFETCH(bool, reading);
        QFETCH(std::optional<QString>, mailbox);
        QFETCH(QString, title);
        SourceMenu::State state;
        // Without this the state keeps its default source, the demonstration.
        if (mailSource)
            state.source = FlowSource::mail(u"Acc"_qs, u"Clients/2026"_qs);
        state.isReading = reading;
        state.readingMailbox = mailbox;
        QCOMPARE(SourceMenu::title(state), title);
    }

    void sourceMenu_sectionsFollowTheState()
    {
        using SourceMenu::Action;
        SourceMenu::State demo;
        QList<SourceMenu::Section> sections = SourceMenu::sections(demo);
        // No favourites are set, so their section is left out rather than shown empty.
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).title, u"Source des messages"_qs);
        QCOMPARE(sections.at(0).entries.size(), 2);
        QCOMPARE(sections.at(0).entries.at(0).label, u"Démo : 50 mails fictifs"_qs);
        QCOMPARE(sections.at(0).entries.at(0).symbol, u"checkmark"_qs);
        QCOMPARE(sections.at(1).title, u"Démo · analyse simulée · aucun envoi"_qs);
        QVERIFY(!sections.at(1).entries.at(0).enabled); // nothing open in the reader
        QVERIFY(sections.at(1).entries.at(1).enabled);

        demo.hasFocusedItem = true;
        // An open review blocks the entries that would replace the messages at once, the
        // demonstration and the favourites. The second entry of the first section stays enabled.
        demo.isReviewing = true;
        demo.favorites = {{u""_qs, u"INBOX"_qs}, {u"Agence"_qs, u"Clients"_qs}};
        sections = SourceMenu::sections(demo);
        QCOMPARE(sections.size(), 3);
        QVERIFY(!sections.at(0).entries.at(0).enabled); // review open
        QVERIFY(sections.at(0).entries.at(1).enabled);
        QCOMPARE(sections.at(1).title, u"Favoris"_qs);
        QCOMPARE(sections.at(1).entries.at(0).label, u"Lire « INBOX » · Sur mon Mac"_qs);
        QCOMPARE(sections.at(1).entries.at(1).label, u"Lire « Clients » · Agence"_qs);
        // The position in the state's list of favourites. An entry therefore has a meaning only
        // together with the state it was built from, which is why perform() is given both.
        QCOMPARE(sections.at(1).entries.at(1).favorite, 1);
        QVERIFY(!sections.at(1).entries.at(0).enabled); // review open
        QVERIFY(sections.at(2).entries.at(0).enabled);

        SourceMenu::State mail;
        mail.source = FlowSource::mail(u"Agence"_qs, u"Clients"_qs);
        mail.isReading = true;
        mail.favorites = demo.favorites;
        sections = SourceMenu::sections(mail);
        QCOMPARE(sections.size(), 2); // no demonstration tools
        QCOMPARE(sections.at(0).entries.size(), 3);
        QCOMPARE(sections.at(0).entries.at(0).symbol, u"theatermasks"_qs);
        // Leaving for the demonstration stays possible during a read, while each entry that would
        // start or prepare another read is disabled.
        QVERIFY(sections.at(0).entries.at(0).enabled);
        QCOMPARE(sections.at(0).entries.at(2).action, Action::readAgain);
        QCOMPARE(sections.at(0).entries.at(2).label, u"Relire « Clients »"_qs);
        QVERIFY(!sections.at(0).entries.at(1).enabled); // a read is under way
        QVERIFY(!sections.at(0).entries.at(2).enabled);
        QVERIFY(!sections.at(1).entries.at(0).enabled);
    }

    // Choosing the demonstration when it is already shown leaves the items alone but must still
    // clear the stored folder and limit.
    void sourceMenu_demoEntryForgetsTheLastFolderAlways()
    {
        InMemoryDefaults defaults;
        // Written straight into the storage, as an earlier session would have left them. The
        // storage is declared before the preferences store built on it, and so outlives it.
        defaults.setValue(u"mail.lastReadFolder.v1"_qs, QByteArray(R"({"account":"Acc","mailbox":"INBOX"})"));
        defaults.setValue(u"mail.lastReadLimit.v1"_qs, 20);
        PreferencesStore preferences(defaults);
        FakeReading reading;
        FlowModel flow(DemoMailbox::items());
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        const SourceMenu::State state = SourceMenu::currentState(flow, &preferences, reading.actions());
        SourceMenu::perform(SourceMenu::sections(state).at(0).entries.at(0), state, flow, &preferences,
                            reading.actions());
        QCOMPARE(items.count(), 0); // already the demonstration
        QVERIFY(!defaults.contains(u"mail.lastReadFolder.v1"_qs));
        QVERIFY(!defaults.contains(u"mail.lastReadLimit.v1"_qs));
        QVERIFY(reading.calls.isEmpty()); // nothing read, no sheet
        // A read under way is stopped as well: tst_mailreadmodel runs that with a real read.

        showMailFolder(flow);
        QVERIFY(flow.sources()->source().isMail());
        // The earlier state still describes the demonstration, so a new one is taken after the
        // source has changed.
        const SourceMenu::State onMail = SourceMenu::currentState(flow, &preferences, reading.actions());
        SourceMenu::perform(SourceMenu::sections(onMail).at(0).entries.at(0), onMail, flow, &preferences,
                            reading.actions());
        // From a mail folder, the same first entry really switches the source.
        QVERIFY(flow.sources()->source().isDemo());
    }

    // The accepted range is 5 to 50, both included. A limit outside it is first corrected in the
    // model and then used for the read: 2 gives "limit 5" followed by a read of 5. A limit within
    // it is left alone, so no limit change is recorded.
    void sourceMenu_favoriteReadsWithTheLimitBroughtIntoRange_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("in range kept") << 30 << list({"read |INBOX 30"});
        QTest::addRow("below") << 2 << list({"limit 5", "read |INBOX 5"});
        QTest::addRow("above") << 80 << list({"limit 50", "read |INBOX 50"});
        QTest::addRow("edge") << 50 << list({"read |INBOX 50"});
    }
    void sourceMenu_favoriteReadsWithTheLimitBroughtIntoRange()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, calls);
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        // Toggling a folder that is not yet a favourite adds it, which makes the favourites the
        // second section of the menu.
        preferences.toggleFavorite({u""_qs, u"INBOX"_qs});
        FakeReading reading;
        reading.model.setLimit(limit);
        // Drops what setting the limit recorded, so that the remaining calls come from the menu.
        reading.calls.clear();
        FlowModel flow(DemoMailbox::items());
        const SourceMenu::State state = SourceMenu::currentState(flow, &preferences, reading.actions());
        SourceMenu::perform(SourceMenu::sections(state).at(1).entries.at(0), state, flow, &preferences,
                            reading.actions());
        QCOMPARE(reading.calls, calls);
    }

    // Runs with no preferences store at all, so these entries have to work when it is null.
    void sourceMenu_otherEntries()
    {
        FakeReading reading;
        FlowModel flow(DemoMailbox::items());
        const QString id = flow.items().first().id;
        // The first tool of the demonstration section acts on the item open in the reader, so one
        // must be focused before the state is taken.
        flow.filters()->setFocusedID(id);
        SourceMenu::State state = SourceMenu::currentState(flow, nullptr, reading.actions());
        QVERIFY(state.hasFocusedItem);
        const QList<SourceMenu::Section> sections = SourceMenu::sections(state);
        SourceMenu::perform(sections.at(1).entries.at(0), state, flow, nullptr, reading.actions());
        QCOMPARE(flow.items().first().threadVersion, 2);
        SourceMenu::perform(sections.at(1).entries.at(1), state, flow, nullptr, reading.actions());
        // The second tool puts the demonstration back to its start: the items equal those of a new
        // flow, and the focus is gone.
        QCOMPARE(flow.items(), FlowModel(DemoMailbox::items()).items());
        QCOMPARE(flow.filters()->focusedID(), std::nullopt);
        SourceMenu::perform(sections.at(0).entries.at(1), state, flow, nullptr, reading.actions());
        // A single call for three entries: the two tools reach neither the reader nor the sheet,
        // and choosing a folder opens the sheet without starting a read.
        QCOMPARE(reading.calls, list({"sheet"}));

        showMailFolder(flow);
        reading.calls.clear();
        reading.model.setMailbox(u"Elsewhere"_qs); // a failed read of a favourite left the model there
        reading.calls.clear();
        // Needed again because the entry to read once more exists only when the source is a mail
        // folder; the sections of the old state have no third entry there.
        state = SourceMenu::currentState(flow, nullptr, reading.actions());
        SourceMenu::perform(SourceMenu::sections(state).at(0).entries.at(2), state, flow, nullptr,
                            reading.actions());
        // The folder comes from the flow's source, not from the model's current mailbox, and the
        // limit is the model's own since this test sets none.
        QCOMPARE(reading.calls, list({"read Acc|INBOX 30"}));
    }
};

// Starts a core application without a graphical one, which is enough because models and signals
// are all these tests use. The generated file is included after it because the class with Q_OBJECT
// is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestAppNavigation)
#include "tst_AppNavigation.moc"
