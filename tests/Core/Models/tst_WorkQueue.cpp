/*
 * Checks which queues a work item falls into, its priority level, the order of items in the flow,
 * and the labels and equality of the flow records. Membership rows start from replyItem(), apply
 * one change and compare the full list of queues, so an unexpected extra queue fails as surely as
 * a missing one. Order rows build bare items with dated() and try each permutation against
 * flowOrderBefore. A further test checks that comparison directly on pairs and triples, because
 * the standard sorts rely on its consistency.
 */
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkQueue.h"

#include <QtTest>
#include <algorithm>
#include <functional>

using namespace Corvelle;

namespace {

using Change = std::function<void(WorkItem&)>;

// An analysed real item that belongs in toProcess and quickReplies.
WorkItem replyItem()
{
    // Each value set here matters to some queue: the reply action and an ordinary address allow a
    // quick reply, a single candidate keeps the dossier unambiguous, and today gives the medium
    // level. Changing one of them shifts the expected results of many rows.
    WorkItem item;
    item.id = QStringLiteral("mail:a|INBOX|1");
    item.senderName = QStringLiteral("Anne");
    item.senderAddress = QStringLiteral("anne@example.test");
    item.action = ExpectedAction::reply;
    item.urgency = Urgency::today;
    item.processing = ProcessingStatus::analysed();
    item.dossier.candidates = QStringList{QStringLiteral("Dupont")};
    item.isReal = true;
    return item;
}

// The queues' names in declaration order.
const QStringList kQueueNames{
    QStringLiteral("toProcess"), QStringLiteral("priority"),    QStringLiteral("quickReplies"),
    QStringLiteral("toVerify"),  QStringLiteral("draftsReady"), QStringLiteral("waiting"),
    QStringLiteral("noAction"),  QStringLiteral("done"),        QStringLiteral("all")};

// Asks about each queue in turn, since one item can be in several at once, and returns the names
// in declaration order.
QStringList queuesOf(const WorkItem& item)
{
    QStringList names;
    for (WorkQueue queue : WorkQueues::allCases()) {
        // The enumerator's integer value indexes kQueueNames, so that list must follow the enum's
        // order and length; a queue added to one has to be added to the other.
        if (WorkQueues::contains(queue, item))
            names << kQueueNames.at(int(queue));
    }
    return names;
}

// Sets only what the flow order looks at: id, urgency and an optional date. The other fields keep
// their defaults.
WorkItem dated(const char* id, Urgency urgency, std::optional<QDateTime> at)
{
    WorkItem item;
    item.id = QString::fromLatin1(id);
    item.urgency = urgency;
    item.receivedAt = at;
    return item;
}

} // namespace

// Registers the function type with Qt's meta-type system so that it can be a column of a test
// table. The macro specialises a global template, which is why it stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Change)

class TestWorkQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void membershipAndLevel_data()
    {
        // Each row stores a function rather than a finished item, so it shows only how it departs
        // from replyItem().
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("queues");
        QTest::addColumn<int>("level");
        // Levels go through the table as plain integers, so the enumerators are converted once
        // here.
        const int critical = int(PriorityLevel::critical), medium = int(PriorityLevel::medium),
                  low = int(PriorityLevel::low), unknown = int(PriorityLevel::unknown);

        // Qt Test stores a character literal as a QString, so it fits the queues column declared
        // above.
        QTest::addRow("analysed reply") << Change([](WorkItem&) {}) << "toProcess quickReplies all" << medium;
        QTest::addRow("urgent reply") << Change([](WorkItem& i) { i.urgency = Urgency::now; })
                                      << "toProcess priority quickReplies all" << critical;
        // Nobody reads an answer sent to such an address, so the quick reply is dropped, but the
        // item still has to be processed.
        QTest::addRow("no-reply sender")
            << Change([](WorkItem& i) { i.senderAddress = QStringLiteral("noreply@shop.test"); })
            << "toProcess all" << medium;
        // Reply-to takes precedence over the sender when it is present, so a reachable service
        // address restores the quick reply. The next row is the reverse case.
        QTest::addRow("no-reply sender, ordinary reply-to") << Change([](WorkItem& i) {
            i.senderAddress = QStringLiteral("no-reply@shop.test");
            i.replyTo = QStringLiteral("Service <service@shop.test>");
        }) << "toProcess quickReplies all" << medium;
        QTest::addRow("ordinary sender, no-reply reply-to")
            << Change([](WorkItem& i) { i.replyTo = QStringLiteral("Robot <ne-pas-repondre@shop.test>"); })
            << "toProcess all" << medium;
        // A real item whose analysis failed has no trustworthy urgency: its level is unknown
        // although urgency still says today. It moves to toVerify and leaves quickReplies.
        QTest::addRow("failed real analysis")
            << Change([](WorkItem& i) { i.processing = ProcessingStatus::failed(QStringLiteral("x")); })
            << "toProcess toVerify all" << unknown;
        // The same failure on an item that is not real leaves the level at medium; only the queues
        // change.
        QTest::addRow("failed demonstration analysis keeps its level") << Change([](WorkItem& i) {
            i.processing = ProcessingStatus::failed(QStringLiteral("x"));
            i.isReal = false;
        }) << "toProcess toVerify all" << medium;
        // Two candidates with none confirmed make the dossier ambiguous, which asks for a check
        // and rules out a quick reply.
        QTest::addRow("ambiguous dossier")
            << Change([](WorkItem& i) { i.dossier.candidates << QStringLiteral("Martin"); })
            << "toProcess toVerify all" << medium;
        QTest::addRow("ambiguous dossier, one confirmed") << Change([](WorkItem& i) {
            i.dossier.candidates << QStringLiteral("Martin");
            i.dossier.confirmed = QStringLiteral("Martin");
        }) << "toProcess quickReplies all" << medium;
        // It is the presence of an uncertainty that counts, so an optional holding an empty text
        // still sends the item to toVerify.
        QTest::addRow("empty uncertainty counts")
            << Change([](WorkItem& i) { i.uncertainty = QString(); }) << "toProcess toVerify all" << medium;
        // With no action expected the item leaves toProcess for noAction, yet its level still
        // comes from the urgency.
        QTest::addRow("no action") << Change([](WorkItem& i) { i.action = ExpectedAction::none; })
                                   << "noAction all" << medium;
        // The verify action does not lead to the toVerify queue, which collects doubtful items:
        // failed analysis, ambiguous dossier or noted uncertainty.
        QTest::addRow("verify action")
            << Change([](WorkItem& i) { i.action = ExpectedAction::verify; }) << "toProcess all" << medium;
        QTest::addRow("draft ready") << Change([](WorkItem& i) { i.state = WorkState::draftReady; })
                                     << "draftsReady all" << medium;
        // The state outranks the urgency for queues: a waiting item is in neither toProcess nor
        // priority even when its level is critical. Draft ready and done behave alike.
        QTest::addRow("waiting, even urgent") << Change([](WorkItem& i) {
            i.state = WorkState::waiting;
            i.urgency = Urgency::now;
        }) << "waiting all" << critical;
        QTest::addRow("done") << Change([](WorkItem& i) { i.state = WorkState::done; }) << "done all"
                              << medium;
        QTest::addRow("planned is low") << Change([](WorkItem& i) { i.urgency = Urgency::planned; })
                                        << "toProcess quickReplies all" << low;
        QTest::addRow("unspecified is low") << Change([](WorkItem& i) { i.urgency = Urgency::unspecified; })
                                            << "toProcess quickReplies all" << low;
        // Replaces the whole item with a default one, so nothing set by replyItem() remains. It
        // lands in toProcess with an unknown level because nothing has been analysed.
        QTest::addRow("new item") << Change([](WorkItem& i) {
            i = WorkItem();
            i.isReal = true;
        }) << "toProcess all" << unknown;
        // The old urgency, today, must be saved before it is overwritten with now. The recorded
        // correction is what gives an unanalysed item a level, here critical, and with it a place
        // in priority.
        QTest::addRow("unanalysed, corrected to now") << Change([](WorkItem& i) {
            i.processing = ProcessingStatus::notAnalysed();
            i.urgencyCorrectedFrom = i.urgency;
            i.urgency = Urgency::now;
        }) << "toProcess priority quickReplies all" << critical;
        // Urgency stays at today from replyItem(), and the recorded correction makes it count
        // again: medium instead of the unknown level of the uncorrected failure. The failed
        // analysis still keeps the item in toVerify.
        QTest::addRow("failed real analysis, corrected to today") << Change([](WorkItem& i) {
            i.processing = ProcessingStatus::failed(QStringLiteral("x"));
            i.urgencyCorrectedFrom = Urgency::unspecified;
        }) << "toProcess toVerify all" << medium;
    }
    void membershipAndLevel()
    {
        QFETCH(Change, change);
        QFETCH(QString, queues);
        QFETCH(int, level);
        WorkItem item = replyItem();
        change(item);
        // Compares the names as one text, so both the set of queues and their order must match.
        QCOMPARE(queuesOf(item).join(QLatin1Char(' ')), queues);
        QCOMPARE(int(item.priorityLevel()), level);
    }

    void queues_identifiersAndLabels()
    {
        QStringList labels;
        for (WorkQueue queue : WorkQueues::allCases())
            labels << WorkQueues::label(queue);
        QCOMPARE(labels, QStringList({QStringLiteral("À traiter"), QStringLiteral("Prioritaires"),
                                      QStringLiteral("Réponses rapides"), QStringLiteral("À vérifier"),
                                      QStringLiteral("Brouillons prêts"), QStringLiteral("En attente"),
                                      QStringLiteral("Sans action"), QStringLiteral("Traités"),
                                      QStringLiteral("Tous les messages")}));
        QStringList levels;
        QList<int> levelIds;
        for (PriorityLevel level : PriorityLevels::allCases()) {
            levels << PriorityLevels::label(level);
            levelIds << PriorityLevels::id(level);
        }
        // The integers grow as the priority falls, from 0 for critical to 3 for not assessed.
        QCOMPARE(levelIds, QList<int>({0, 1, 2, 3}));
        QCOMPARE(levels, QStringList({QStringLiteral("Critique"), QStringLiteral("Moyenne"),
                                      QStringLiteral("Faible"), QStringLiteral("Non évaluée")}));
    }

    void flowOrder_data()
    {
        QTest::addColumn<QList<WorkItem>>("items");
        QTest::addColumn<QString>("order");
        const QDateTime today(QDate(2026, 6, 10), QTime(9, 0));
        const QDateTime yesterday = today.addDays(-1);
        // Urgency beats date: b comes first although it is from yesterday, and the undated c still
        // precedes a, whose urgency is unspecified.
        QTest::addRow("urgency first")
            << QList<WorkItem>{dated("a", Urgency::unspecified, today), dated("b", Urgency::now, yesterday),
                               dated("c", Urgency::today, std::nullopt)}
            << "b c a";
        QTest::addRow("more recent first")
            << QList<WorkItem>{dated("a", Urgency::today, yesterday), dated("b", Urgency::today, today)}
            << "b a";
        // The id breaks the tie, so two mails received at the same moment keep a fixed order
        // whatever order they arrive in.
        QTest::addRow("equal dates by id")
            << QList<WorkItem>{dated("b", Urgency::today, today), dated("a", Urgency::today, today)} << "a b";
        QTest::addRow("undated by id, as the demonstration")
            << QList<WorkItem>{dated("demo-02", Urgency::now, std::nullopt),
                               dated("demo-01", Urgency::now, std::nullopt)}
            << "demo-01 demo-02";
        // By date when both are dated and by id otherwise, these three form a cycle; dated items
        // come first instead.
        QTest::addRow("mixed dated and undated")
            << QList<WorkItem>{dated("c", Urgency::today, today), dated("b", Urgency::today, std::nullopt),
                               dated("a", Urgency::today, yesterday)}
            << "c a b";
    }
    void flowOrder()
    {
        QFETCH(QList<WorkItem>, items);
        QFETCH(QString, order);
        // Every permutation sorts to the same order, which a non-transitive comparison cannot promise.
        std::sort(items.begin(), items.end(),
                  [](const WorkItem& a, const WorkItem& b) { return a.id < b.id; });
        // The test comes at the end of the loop so that the initial, id-sorted order is checked
        // too.
        do {
            // Stable, as the flow's list sorts.
            QList<WorkItem> sorted = items;
            // Sorts the copy, not items, because next_permutation has to continue from the
            // untouched arrangement.
            std::stable_sort(sorted.begin(), sorted.end(), &flowOrderBefore);
            QStringList ids;
            for (const WorkItem& item : sorted)
                ids << item.id;
            QCOMPARE(ids.join(QLatin1Char(' ')), order);
        } while (std::next_permutation(items.begin(), items.end(),
                                       [](const WorkItem& a, const WorkItem& b) { return a.id < b.id; }));
    }

    void flowOrder_isAStrictWeakOrdering()
    {
        const QDateTime t(QDate(2026, 6, 10), QTime(9, 0));
        // Covers the hard cases: equal dates (a and e), a date one minute older (c), a more urgent
        // item without a date (d), and two items with the id a, of which only one is dated.
        const QList<WorkItem> items{dated("a", Urgency::today, t),
                                    dated("b", Urgency::today, std::nullopt),
                                    dated("c", Urgency::today, t.addSecs(-60)),
                                    dated("d", Urgency::now, std::nullopt),
                                    dated("e", Urgency::today, t),
                                    dated("a", Urgency::today, std::nullopt)};
        for (const WorkItem& x : items) {
            // An item never comes before itself; std::stable_sort requires this of its comparison.
            QVERIFY(!flowOrderBefore(x, x));
            for (const WorkItem& y : items) {
                // Two items cannot each come before the other.
                QVERIFY(!(flowOrderBefore(x, y) && flowOrderBefore(y, x)));
                for (const WorkItem& z : items) {
                    // Transitivity, checked on all 6 x 6 x 6 = 216 triples. A cycle such as the
                    // one described for mixed dated and undated items would fail here.
                    if (flowOrderBefore(x, y) && flowOrderBefore(y, z))
                        QVERIFY(flowOrderBefore(x, z));
                }
            }
        }
    }

    void records_labelsAndEquality()
    {
        // Collected in the order of allCases(), so the comparison fixes the order of the intents
        // as well as their texts.
        QStringList labels;
        for (ReplyIntent intent : ReplyIntents::allCases())
            labels << ReplyIntents::label(intent);
        QCOMPARE(
            labels,
            QStringList({QStringLiteral("Accuser réception"), QStringLiteral("Demander une pièce"),
                         QStringLiteral("Proposer des créneaux"), QStringLiteral("Préparer une relance")}));

        QVERIFY(ReplyProposal::Status::failed(QStringLiteral("a")) !=
                ReplyProposal::Status::failed(QStringLiteral("b")));
        // An empty failure reason must not make a failure equal to another kind of status.
        QVERIFY(ReplyProposal::Status::failed(QString()) != ReplyProposal::Status::skipped());
        // Filled by position, so the values must follow the order of the fields in ReplyProposal;
        // the last one is threadVersion.
        ReplyProposal p{QStringLiteral("x"),
                        ReplyIntent::followUp,
                        QStringLiteral("a@b.test"),
                        QString(),
                        ReplyProposal::Status::generating(),
                        1};
        ReplyProposal q = p;
        QVERIFY(p == q);
        // A proposal written for another version of the thread must not compare equal, even when
        // all else is the same.
        q.threadVersion = 2;
        QVERIFY(p != q);

        QVERIFY(FlowSource::demo() == FlowSource());
        // An empty account name does not turn a mail source into the demonstration, which is also
        // the default source.
        QVERIFY(FlowSource::mail(QString(), QStringLiteral("INBOX")) != FlowSource::demo());
        QVERIFY(FlowSource::mail(QStringLiteral("A"), QStringLiteral("INBOX")) !=
                FlowSource::mail(QStringLiteral("B"), QStringLiteral("INBOX")));
        // The same four numbers with the last two swapped have the same total, so only a
        // field-by-field comparison tells them apart. The outer parentheses keep the commas from
        // splitting the macro's argument.
        QVERIFY((MergeReport{1, 2, 3, 4}) != (MergeReport{1, 2, 4, 3}));
    }
};

// The records and queues are plain data, so a main() without a GUI application is enough to test
// them.
QTEST_GUILESS_MAIN(TestWorkQueue)
#include "tst_WorkQueue.moc"
