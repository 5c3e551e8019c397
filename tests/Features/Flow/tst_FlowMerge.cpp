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

QString idOf(const QString& messageID)
{
    return QStringLiteral("mail:Acc|INBOX|") + messageID;
}

const WorkItem* find(const QList<WorkItem>& items, const QString& id)
{
    for (const WorkItem& w : items) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

} // namespace

class FlowMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_countsAndKeepsWork()
    {
        const QDateTime now = at(10, 9);
        // Earlier read: m1, m2, m3 (+ a duplicate id among the previous items).
        auto first = FlowSources::merge({}, {message("m1"), message("m2"), message("m3")}, now);
        QCOMPARE(first.report, (MergeReport{3, 0, 0, 0}));
        QList<WorkItem> previous = first.items;
        previous[0].state = WorkState::waiting;
        previous[0].urgency = Urgency::now;
        previous[0].urgencyCorrectedFrom = Urgency::unspecified;
        previous[0].processing = ProcessingStatus::analysed();
        previous[1].state = WorkState::draftReady;
        previous[1].processing = ProcessingStatus::analysed();
        previous[1].summary = QStringLiteral("analysed summary");
        previous.append(previous[2]);

        // New read: m1 unchanged, m2 changed body, m3 gone, m4 new, m4 repeated.
        const auto second = FlowSources::merge(
            previous,
            {message("m1"), message("m2", QStringLiteral("New body")), message("m4"), message("m4")},
            now.addSecs(60));
        QCOMPARE(second.report, (MergeReport{1, 1, 1, 1}));
        QCOMPARE(second.items.size(), 3);
        QCOMPARE(second.items.at(0).id, idOf(QStringLiteral("m1")));
        QCOMPARE(second.items.at(0), previous.at(0)); // unchanged: the user's work kept, same label minute
        const WorkItem& updated = second.items.at(1);
        QCOMPARE(updated.threadVersion, 2);
        QCOMPARE(updated.state, WorkState::toDecide); // draftReady goes back to toDecide
        QVERIFY(updated.processing.isNotAnalysed());
        QCOMPARE(updated.summary, QStringLiteral("New body"));
        QCOMPARE(second.items.at(2).id, idOf(QStringLiteral("m4")));
        QCOMPARE(second.items.at(2).threadVersion, 1);

        // A changed message keeps a waiting state.
        QList<WorkItem> waiting = second.items;
        waiting[1].state = WorkState::waiting;
        const auto third = FlowSources::merge(waiting, {message("m2", QStringLiteral("Third body"))}, now);
        QCOMPARE(third.items.at(0).state, WorkState::waiting);
        QCOMPARE(third.items.at(0).threadVersion, 3);
        QCOMPARE(third.report, (MergeReport{0, 0, 1, 2}));

        const auto empty = FlowSources::merge(waiting, {}, now);
        QVERIFY(empty.items.isEmpty());
        QCOMPARE(empty.report, (MergeReport{0, 0, 0, 3}));
    }

    // A process left running: a re-read the next day must not keep "Aujourd'hui" on an unchanged item.
    void merge_reReadRecomputesReceivedLabelOnly()
    {
        const QDateTime firstRead = at(10, 18);
        const auto first = FlowSources::merge({}, {message("m1", QStringLiteral("Hello"), 3600)}, firstRead);
        QVERIFY(first.items.at(0).receivedLabel.startsWith(QStringLiteral("Aujourd'hui")));
        QList<WorkItem> previous = first.items;
        previous[0].state = WorkState::done;

        ReadMessage again = message("m1", QStringLiteral("Hello"), 3600 + 86400);
        again.readAt = firstRead.addDays(1);
        const auto second = FlowSources::merge(previous, {again}, firstRead.addDays(1));
        QCOMPARE(second.report.unchanged, 1);
        WorkItem expected = previous.at(0);
        expected.receivedLabel = QStringLiteral("Hier, 17 h 00");
        QCOMPARE(second.items.at(0), expected);

        // Unknown age: nothing to recompute.
        QList<WorkItem> undated = first.items;
        undated[0].receivedAt.reset();
        undated[0].receivedLabel = QStringLiteral("Date inconnue");
        QCOMPARE(FlowSources::merge(undated, {again}, firstRead.addDays(3)).items.at(0), undated.at(0));
    }

    // A sender may reuse the Message-ID of a message of the thread: both messages are in the folder and
    // each keeps an item. The message first read keeps its key and the user's work on it; a message
    // listed twice (one Mail id) is still one item.
    void merge_messagesSharingAMessageIdKeepAnItemEach()
    {
        const QDateTime now = at(10, 9);
        const ReadMessage original = message("m1");
        ReadMessage reuse = message("m1", QStringLiteral("Autre texte"));
        reuse.mailID = 2;
        reuse.sender = QStringLiteral("Intrus <intrus@ailleurs.example>");
        reuse.replyTo = QStringLiteral("intrus@ailleurs.example");

        const auto first = FlowSources::merge({}, {original, message("m2")}, now);
        QList<WorkItem> previous = first.items;
        previous[0].state = WorkState::waiting;

        // The reuse arrives and is read first (the newest).
        const auto second = FlowSources::merge(previous, {reuse, original, message("m2"), original}, now);
        QCOMPARE(second.report, (MergeReport{1, 2, 0, 0}));
        QCOMPARE(second.items.size(), 3);
        QCOMPARE(second.items.at(0).id, idOf(QStringLiteral("m1|id-2")));
        QCOMPARE(second.items.at(0).senderAddress, QStringLiteral("intrus@ailleurs.example"));
        QCOMPARE(second.items.at(0).mailMessageID, QStringLiteral("m1"));
        QCOMPARE(second.items.at(1), previous.at(0));

        // Read again, in either order: every item keeps its key.
        const auto third = FlowSources::merge(second.items, {original, message("m2"), reuse}, now);
        QCOMPARE(third.report, (MergeReport{0, 3, 0, 0}));
        QCOMPARE(find(third.items, idOf(QStringLiteral("m1")))->state, WorkState::waiting);
        QCOMPARE(*find(third.items, idOf(QStringLiteral("m1|id-2"))), second.items.at(0));

        // The reuse deleted: only its item leaves.
        const auto fourth = FlowSources::merge(third.items, {original, message("m2")}, now);
        QCOMPARE(fourth.report, (MergeReport{0, 2, 0, 1}));
        QCOMPARE(fourth.items.at(0), previous.at(0));
    }

    // A message moved out of the folder and back holds a new Mail id, its content unchanged: the
    // user's work on it stays and the item now names the new id, which alone finds it in Mail, whether
    // the folder was shown all along or parked while the demonstration was shown.
    void useMail_unchangedMessageTakesTheNewMailId_data()
    {
        QTest::addColumn<bool>("throughTheDemo");
        QTest::addRow("folder shown") << false;
        QTest::addRow("folder parked for the demonstration") << true;
    }
    void useMail_unchangedMessageTakesTheNewMailId()
    {
        QFETCH(bool, throughTheDemo);
        const QDateTime now = at(10, 9);
        FlowModel flow(DemoMailbox::items());
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, now));
        const QString m1 = idOf(QStringLiteral("m1"));
        flow.moves()->move({m1}, WorkState::waiting);
        const WorkItem before = *find(flow.items(), m1);
        if (throughTheDemo)
            flow.sources()->useDemo();

        ReadMessage movedBack = message("m1");
        movedBack.mailID = 41;
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {movedBack, message("m2")}, now));
        QCOMPARE(flow.sources()->lastMerge(), std::optional(MergeReport{0, 2, 0, 0}));
        WorkItem expected = before;
        expected.mailID = 41;
        QCOMPARE(*find(flow.items(), m1), expected);
        QCOMPARE(items.count(), 1);
    }

    void useMail_parksBothWays()
    {
        FlowModel flow(DemoMailbox::items());
        QSignalSpy source(flow.sources(), &FlowSources::sourceChanged);
        QSignalSpy merge(flow.sources(), &FlowSources::lastMergeChanged);
        flow.moves()->move({QStringLiteral("demo-01")}, WorkState::done);
        const QList<WorkItem> demoAsLeft = flow.items();
        flow.filters()->setQueue(WorkQueue::done);
        flow.filters()->toggleSelection(QStringLiteral("demo-01"));
        flow.filters()->setSearchText(QStringLiteral("kept"));

        const QDateTime now = at(10, 9);
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, now));
        QCOMPARE(flow.sources()->source(), FlowSource::mail(QStringLiteral("Acc"), QStringLiteral("INBOX")));
        QCOMPARE(flow.items().size(), 2);
        QCOMPARE(flow.sources()->lastMerge(), std::optional(MergeReport{2, 0, 0, 0}));
        QCOMPARE(flow.filters()->queue(), WorkQueue::toProcess); // transient state cleared, search kept
        QVERIFY(flow.filters()->selection().isEmpty());
        QCOMPARE(flow.filters()->searchText(), QStringLiteral("kept"));
        QCOMPARE(source.count(), 1);
        QCOMPARE(merge.count(), 1);

        flow.moves()->move({idOf(QStringLiteral("m1"))}, WorkState::waiting);
        flow.sources()->useDemo();
        QCOMPARE(flow.items(), demoAsLeft); // the demonstration as it was left, parked meanwhile

        // Demonstration -> F again: starts from the parked Mail items, so the state survives.
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, now));
        QCOMPARE(flow.sources()->lastMerge(), std::optional(MergeReport{0, 2, 0, 0}));
        QCOMPARE(find(flow.items(), idOf(QStringLiteral("m1")))->state, WorkState::waiting);

        // Re-read of the folder shown: the selection is pruned, not cleared.
        flow.filters()->setSearchText({});
        flow.filters()->toggleSelection(idOf(QStringLiteral("m2")));
        flow.filters()->toggleSelection(idOf(QStringLiteral("m1"))); // not visible in toProcess (waiting)
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2")}, now));
        QCOMPARE(flow.filters()->selection(), QSet<QString>{idOf(QStringLiteral("m2"))});

        // Another folder drops F's items for good.
        ReadMessage other = message("o1");
        other.mailbox = QStringLiteral("Archive");
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("Archive"), {other}, now));
        QCOMPARE(flow.items().size(), 1);
        QVERIFY(flow.filters()->selection().isEmpty());
        QVERIFY(
            flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {message("m1")}, now));
        QCOMPARE(flow.sources()->lastMerge(), std::optional(MergeReport{1, 0, 0, 0}));
    }

    // Folders are told apart by account and path together: another account's folder of the same
    // name is a new folder, whose read removes nothing of the first account's work, whether the
    // flow shows the first account's folder or left it for the demonstration.
    void useMail_sameFolderNameInAnotherAccount_removesNothing_data()
    {
        QTest::addColumn<bool>("throughTheDemo");
        QTest::addRow("from the folder shown") << false;
        QTest::addRow("from the demonstration") << true;
    }
    void useMail_sameFolderNameInAnotherAccount_removesNothing()
    {
        QFETCH(bool, throughTheDemo);
        const QDateTime now = at(10, 9);
        FlowModel flow(DemoMailbox::items());
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"),
                                        {message("m1"), message("m2"), message("m3")}, now));
        if (throughTheDemo)
            flow.sources()->useDemo();

        ReadMessage other = message("o1");
        other.account = QStringLiteral("Perso");
        QVERIFY(flow.sources()->useMail(QStringLiteral("Perso"), QStringLiteral("INBOX"), {other}, now));
        QCOMPARE(flow.sources()->lastMerge(), std::optional(MergeReport{1, 0, 0, 0}));
        QCOMPARE(flow.items().size(), 1);
        QCOMPARE(flow.items().at(0).id, QStringLiteral("mail:Perso|INBOX|o1"));
        QCOMPARE(flow.sources()->source(),
                 FlowSource::mail(QStringLiteral("Perso"), QStringLiteral("INBOX")));
    }

    void useMail_refusedWhileReviewing()
    {
        FlowModel flow(DemoMailbox::items());
        flow.replies()->prepareReply(QStringLiteral("demo-01"), ReplyIntent::acknowledge);
        QVERIFY(flow.replies()->isReviewing());
        const QList<WorkItem> before = flow.items();
        QSignalSpy items(&flow, &FlowModel::itemsChanged);
        QVERIFY(!flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {message("m1")},
                                         at(10, 9)));
        QCOMPARE(flow.items(), before);
        QVERIFY(flow.sources()->source().isDemo());
        QCOMPARE(flow.sources()->lastMerge(), std::nullopt);
        QCOMPARE(items.count(), 0);
        flow.replies()->setReviewing(false);
        QVERIFY(flow.sources()->useMail(QStringLiteral("Acc"), QStringLiteral("INBOX"), {message("m1")},
                                        at(10, 9)));
        flow.replies()->prepareReply(QStringLiteral("mail:Acc|INBOX|m1"),
                                     ReplyIntent::acknowledge); // excluded: unanalysed
        QVERIFY(flow.replies()->isReviewing());
        flow.sources()->useDemo(); // refused while reviewing
        QVERIFY(flow.sources()->source().isMail());
    }
};

QTEST_GUILESS_MAIN(FlowMergeTest)
#include "tst_FlowMerge.moc"
