/*
 * The tests read the demonstration set as a fixed table and check it from several sides: item by
 * item against expected rows, by totals per field, by queue and priority level, and by the shape
 * of its texts. Each test builds the set anew, so none depends on another or on their order. Small
 * helpers find an item by its number from 1 to 50 and count items by a chosen field. The views
 * overlap, so changing one item's nature, action, urgency or state means updating its row and the
 * totals, and often the queues as well.
 */
#include "Core/Mail/MailSafety.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Support/Text.h"
#include "Features/Flow/DemoMailbox.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>

using namespace Corvelle;

namespace {

// The list is returned by value, so a test may sort or copy it without affecting the others.
QList<WorkItem> demo()
{
    return DemoMailbox::items();
}

// Numbers start at 1 and list positions at 0, so demo-24 is at index 23. The result refers into
// the list passed in: with a temporary such as demo() the item has to be copied in the same
// statement, as the callers do. Numbers outside 1 to 50 are not handled.
const WorkItem& rank(const QList<WorkItem>& items, int n)
{
    return items.at(n - 1);
}

// Messages written by an automatic sender, a portal or an advertiser carry no greeting.
bool isImpersonal(int n)
{
    // 10 and 39 to 42 are the advertisements, 15 to 20 the notifications and 21 the portal's
    // message.
    return n == 10 || (n >= 15 && n <= 21) || (n >= 39 && n <= 42);
}

// The domain is what follows the last "@", compared in lower case. The three full names must match
// exactly, so mail.example.com is refused, while a name below the .example ending, such as
// agence.example, is accepted.
bool inReservedDomain(const QString& address)
{
    const QString domain = address.section(QLatin1Char('@'), -1).toLower();
    return domain == QLatin1String("example.com") || domain == QLatin1String("example.net") ||
           domain == QLatin1String("example.org") || domain.endsWith(QLatin1String(".example"));
}

// Counts items by the value that key returns. T has to be given by the caller because it cannot be
// deduced from the arguments. A value that no item has gets no entry, so comparing whole maps also
// catches an unexpected value.
template <typename T, typename F> QMap<T, int> tally(const QList<WorkItem>& items, F key)
{
    QMap<T, int> counts;
    // operator[] creates a missing count as 0 before the increment.
    for (const WorkItem& item : items)
        ++counts[key(item)];
    return counts;
}

// The last paragraph of items 15 to 20 must equal this line exactly, not merely contain it.
const QString kAutomaticLine = QStringLiteral("Ce message est envoyé automatiquement.");

} // namespace

// Slots with a partner ending in _data run once for each of its rows; the others go through the
// whole set themselves.
class TestDemoMailbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Comparing two separate builds shows that the set does not depend on the clock or on chance.
    // Ids are padded to two digits, demo-07 for instance, so their text order is also their
    // numeric order.
    void items_areFiftyNumberedItemsBuiltAlike()
    {
        const QList<WorkItem> first = demo();
        QCOMPARE(first.size(), 50);
        QCOMPARE(demo(), first);
        for (int n = 1; n <= 50; ++n)
            QCOMPARE(rank(first, n).id, QStringLiteral("demo-%1").arg(n, 2, 10, QLatin1Char('0')));
    }

    // Each row is the set's own table: account, kind of sender, vocabulary, dossier candidates,
    // which optional fields are present, and the fixed received label.
    void item_matchesItsRow_data()
    {
        // The enumerations are stored as int and the test casts the item's values the same way, so
        // the columns need no registered type of their own.
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("agency");
        QTest::addColumn<int>("nature");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("urgency");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("dossiers");
        QTest::addColumn<QString>("present"); // D deadline, U uncertainty, M missing info, Q quote
        QTest::addColumn<QString>("label");

        using N = MailNature;
        using A = ExpectedAction;
        using U = Urgency;
        using S = WorkState;
        // The label is taken as a view so that both literals and built strings can be passed. A
        // view of a temporary is valid only during the call, and toString() makes the copy that
        // the table keeps.
        const auto row = [](int n, bool agency, N nature, A action, U urgency, S state, bool failed,
                            int dossiers, const char* present, QAnyStringView label) {
            QTest::addRow("demo-%02d", n)
                << n << agency << int(nature) << int(action) << int(urgency) << int(state) << failed
                << dossiers << QString::fromUtf8(present) << label.toString();
        };
        // These fill the "agency" column: true expects the account Lorvanne Immobilier, false
        // Castelbrune Gestion.
        const bool ag = true, mg = false;
        // The hours follow the number: item 1 reads "Hier, 9 h 10" and item 6 "Hier, 14 h 15".
        for (int n = 1; n <= 6; ++n)
            row(n, ag, N::clientRequest, A::reply, U::today, S::toDecide, false, 1, "MQ",
                QStringLiteral("Hier, %1 h %2").arg(8 + n).arg(9 + n, 2, 10, QLatin1Char('0')));
        row(7, mg, N::incident, A::call, U::now, S::toDecide, false, 1, "Q", "Aujourd'hui, 7 h 42");
        row(8, mg, N::incident, A::call, U::now, S::toDecide, false, 1, "Q", "Aujourd'hui, 8 h 05");
        row(9, mg, N::incident, A::delegate, U::now, S::toDecide, false, 1, "Q", "Aujourd'hui, 6 h 58");
        // Unlike the advertisements 39 to 42, this one must carry a source quote for its urgency,
        // although that urgency is unspecified.
        row(10, ag, N::advertising, A::none, U::unspecified, S::toDecide, false, 0, "Q",
            "Aujourd'hui, 5 h 00");
        row(11, mg, N::invoice, A::verify, U::planned, S::toDecide, false, 1, "DQ", "Lundi, 10 h 20");
        row(12, mg, N::invoice, A::verify, U::planned, S::toDecide, false, 1, "DQ", "Lundi, 11 h 20");
        row(13, mg, N::invoice, A::verify, U::planned, S::toDecide, false, 1, "DQ", "Lundi, 12 h 20");
        // Two candidate dossiers and a stated uncertainty, where the invoices before it have one
        // candidate and a deadline; this is the invoice that lands in the queue to verify.
        row(14, mg, N::invoice, A::verify, U::unspecified, S::toDecide, false, 2, "U", "Mardi, 15 h 02");
        // The accounts alternate, and n - 15 turns items 15 to 20 into indexes 0 to 5. The labels
        // run from 4 h 30 to 9 h 30.
        const bool notificationAccounts[] = {mg, ag, mg, ag, mg, ag};
        for (int n = 15; n <= 20; ++n)
            row(n, notificationAccounts[n - 15], N::notification, A::none, U::unspecified, S::toDecide, false,
                0, "", QStringLiteral("Aujourd'hui, %1 h 30").arg(n - 11));
        row(21, ag, N::appointment, A::reply, U::today, S::toDecide, false, 1, "Q", "Aujourd'hui, 9 h 14");
        // Two candidates but no uncertainty, while item 23 has both; either way the item is
        // expected in the queue to verify.
        row(22, mg, N::clientRequest, A::reply, U::planned, S::toDecide, false, 2, "", "Mardi, 11 h 40");
        row(23, ag, N::clientRequest, A::reply, U::unspecified, S::toDecide, false, 2, "U", "Lundi, 17 h 22");
        // The one row whose analysis has failed. It still has a nature, an action and a dossier,
        // but no quote.
        row(24, mg, N::administrative, A::verify, U::unspecified, S::toDecide, true, 1, "", "Hier, 21 h 03");
        row(25, ag, N::appointment, A::reply, U::planned, S::toDecide, false, 1, "Q", "Lundi, 9 h 05");
        row(26, ag, N::appointment, A::reply, U::today, S::toDecide, false, 1, "DQ", "Lundi, 10 h 05");
        // An uncertainty with a single candidate, which is enough to put this appointment among
        // the items to verify.
        row(27, ag, N::appointment, A::reply, U::planned, S::toDecide, false, 1, "UQ", "Lundi, 11 h 05");
        row(28, ag, N::appointment, A::reply, U::planned, S::toDecide, false, 1, "Q", "Lundi, 12 h 05");
        row(29, mg, N::administrative, A::verify, U::today, S::toDecide, false, 1, "DQ", "Mercredi, 10 h 00");
        row(30, mg, N::administrative, A::verify, U::planned, S::toDecide, false, 1, "DQ",
            "Mercredi, 11 h 00");
        row(31, mg, N::administrative, A::verify, U::planned, S::toDecide, false, 1, "DQ",
            "Mercredi, 12 h 00");
        // In items 32 to 35 the action "wait" and the state "waiting" go together.
        row(32, ag, N::clientRequest, A::wait, U::planned, S::waiting, false, 1, "Q", "Vendredi, 9 h 10");
        row(33, ag, N::clientRequest, A::wait, U::planned, S::waiting, false, 1, "Q", "Vendredi, 10 h 10");
        row(34, mg, N::administrative, A::wait, U::planned, S::waiting, false, 1, "Q", "Vendredi, 11 h 10");
        row(35, mg, N::administrative, A::wait, U::planned, S::waiting, false, 1, "Q", "Vendredi, 12 h 10");
        // Labels run from "Jeudi, 9 h 30" to "Jeudi, 11 h 30". These three are done, which keeps
        // them out of the queue for items needing no action although their action is none.
        for (int n = 36; n <= 38; ++n)
            row(n, mg, N::clientRequest, A::none, U::unspecified, S::done, false, 1, "",
                QStringLiteral("Jeudi, %1 h 30").arg(n - 27));
        for (int n = 39; n <= 42; ++n)
            row(n, ag, N::advertising, A::none, U::unspecified, S::toDecide, false, 0, "",
                QStringLiteral("Mardi, %1 h 45").arg(n - 32));
        // The fifth entry belongs to item 47 (43 + 4), the one short message due today.
        const U shortUrgencies[] = {U::planned, U::planned, U::planned, U::planned,
                                    U::today,   U::planned, U::planned, U::planned};
        // Even numbers go to the agency. The label uses n twice: 43 gives "Hier, 13 h 10" and 50
        // gives "Hier, 20 h 17".
        for (int n = 43; n <= 50; ++n)
            row(n, n % 2 == 0, N::clientRequest, A::reply, shortUrgencies[n - 43], S::toDecide, false, 1, "Q",
                QStringLiteral("Hier, %1 h %2").arg(n - 30).arg(n - 33));
    }

    // Columns that need a conversion are fetched first; QTEST looks up the others by name and
    // compares them directly.
    void item_matchesItsRow()
    {
        QFETCH(int, n);
        QFETCH(bool, agency);
        QFETCH(QString, present);
        const WorkItem item = rank(demo(), n);

        QCOMPARE(item.account, agency ? QStringLiteral("Lorvanne Immobilier (démo)")
                                      : QStringLiteral("Castelbrune Gestion (démo)"));
        QTEST(int(item.nature), "nature");
        QTEST(int(item.action), "action");
        QTEST(int(item.urgency), "urgency");
        QTEST(int(item.state), "state");
        QTEST(item.processing.isFailed(), "failed");
        // No item may be left waiting for analysis: it is either analysed or failed.
        QVERIFY(item.processing.isFailed() || item.processing.isAnalysed());
        QTEST(int(item.dossier.candidates.size()), "dossiers");
        // Each letter is checked both ways, so a field that is present without its letter fails
        // just like one that is missing.
        QCOMPARE(item.deadline.has_value(), present.contains(QLatin1Char('D')));
        QCOMPARE(item.uncertainty.has_value(), present.contains(QLatin1Char('U')));
        QCOMPARE(item.missingInfo.has_value(), present.contains(QLatin1Char('M')));
        // The quote is a plain string, not an optional, so being empty is what counts as absent.
        QCOMPARE(!item.urgencyReason.sourceQuote.isEmpty(), present.contains(QLatin1Char('Q')));
        QTEST(item.receivedLabel, "label");
    }

    // The checks below separate the set from real mail: no content hash, no Mail id, no reception
    // date, and sender addresses in reserved domains.
    void items_shareTheFieldsOfEveryDemonstrationItem()
    {
        const QList<WorkItem> items = demo();
        for (const WorkItem& item : items) {
            QVERIFY2(item.account.endsWith(QStringLiteral(" (démo)")), qPrintable(item.id));
            QCOMPARE(item.folder, QStringLiteral("Réception"));
            QVERIFY2(!item.senderName.isEmpty(), qPrintable(item.id));
            QVERIFY2(inReservedDomain(item.senderAddress), qPrintable(item.senderAddress));
            QVERIFY(!item.urgencyCorrectedFrom);
            QVERIFY(!item.dossier.confirmed);
            QCOMPARE(item.threadVersion, 1);
            QVERIFY(item.contentHash.isEmpty());
            QVERIFY(item.mailMessageID.isEmpty());
            QVERIFY(!item.isReal);
            QVERIFY(!item.receivedAt);
            // This compares two truth values: the reply-to must be filled for demo-21 and empty
            // for the 49 others.
            QCOMPARE(item.replyTo.isEmpty(), item.id != QLatin1String("demo-21"));
        }
        const auto accounts = tally<QString>(items, [](const WorkItem& i) { return i.account; });
        QCOMPARE(accounts.value(QStringLiteral("Lorvanne Immobilier (démo)")), 26);
        QCOMPARE(accounts.value(QStringLiteral("Castelbrune Gestion (démo)")), 24);
    }

    // Each map adds up to the 50 items, so moving an item from one value to another changes two
    // numbers in it.
    void items_giveTheStatedTotals()
    {
        const QList<WorkItem> items = demo();
        const auto natures = tally<MailNature>(items, [](const WorkItem& i) { return i.nature; });
        // The 21 client requests are items 1 to 6, 22, 23, 32, 33, 36 to 38 and 43 to 50.
        QCOMPARE(natures, (QMap<MailNature, int>{{MailNature::clientRequest, 21},
                                                 {MailNature::incident, 3},
                                                 {MailNature::invoice, 4},
                                                 {MailNature::appointment, 5},
                                                 {MailNature::notification, 6},
                                                 {MailNature::advertising, 5},
                                                 {MailNature::administrative, 6}}));
        const auto actions = tally<ExpectedAction>(items, [](const WorkItem& i) { return i.action; });
        // "None" covers more than the advertisements and notifications: 5 + 6 + the 3 items
        // already done make 14.
        QCOMPARE(actions, (QMap<ExpectedAction, int>{{ExpectedAction::reply, 21},
                                                     {ExpectedAction::verify, 8},
                                                     {ExpectedAction::call, 2},
                                                     {ExpectedAction::delegate, 1},
                                                     {ExpectedAction::wait, 4},
                                                     {ExpectedAction::none, 14}}));
        const auto urgencies = tally<Urgency>(items, [](const WorkItem& i) { return i.urgency; });
        // The ten due today are items 1 to 6, 21, 26, 29 and 47.
        QCOMPARE(urgencies, (QMap<Urgency, int>{{Urgency::now, 3},
                                                {Urgency::today, 10},
                                                {Urgency::planned, 20},
                                                {Urgency::unspecified, 17}}));
        const auto states = tally<WorkState>(items, [](const WorkItem& i) { return i.state; });
        QCOMPARE(states, (QMap<WorkState, int>{
                             {WorkState::toDecide, 43}, {WorkState::waiting, 4}, {WorkState::done, 3}}));
    }

    // Queues overlap, so their sizes do not add up to 50: an item may be to process, a priority
    // and to verify at once.
    void items_fillTheQueuesAndLevels()
    {
        const QList<WorkItem> items = demo();
        // The sizes fit the rows: 50 less 11 without action, 4 waiting and 3 done leaves 32 to
        // process, and of the 21 items to answer, 22, 23 and 27 are to be verified first, which
        // leaves 18 quick replies.
        const QMap<WorkQueue, int> expected{
            {WorkQueue::toProcess, 32}, {WorkQueue::priority, 3},    {WorkQueue::quickReplies, 18},
            {WorkQueue::toVerify, 5},   {WorkQueue::draftsReady, 0}, {WorkQueue::waiting, 4},
            {WorkQueue::noAction, 11},  {WorkQueue::done, 3},        {WorkQueue::all, 50},
        };
        QMap<WorkQueue, QStringList> members;
        // The loop follows allCases(), not the table above. A queue missing from the table is
        // expected to be empty, because value() then gives 0, so a new queue with members fails
        // here until it is listed.
        for (WorkQueue queue : WorkQueues::allCases()) {
            for (const WorkItem& item : items) {
                if (WorkQueues::contains(queue, item))
                    members[queue] << item.id;
            }
            QVERIFY2(members.value(queue).size() == expected.value(queue),
                     qPrintable(WorkQueues::label(queue)));
        }
        // Items were added in list order, so this comparison fixes the order as well as the
        // membership. The reasons differ: uncertainty, two candidates or, for demo-24, a failed
        // analysis.
        QCOMPARE(members.value(WorkQueue::toVerify),
                 (QStringList{QStringLiteral("demo-14"), QStringLiteral("demo-22"), QStringLiteral("demo-23"),
                              QStringLiteral("demo-24"), QStringLiteral("demo-27")}));
        // The portal's sender is a no-reply address, yet the message can be answered through its
        // reply-to.
        QVERIFY(members.value(WorkQueue::quickReplies).contains(QStringLiteral("demo-21")));

        // The counts match the urgencies: 3 now are critical, 10 today are medium, and 20 planned
        // with 17 unspecified make 37 low.
        const auto levels = tally<PriorityLevel>(items, [](const WorkItem& i) { return i.priorityLevel(); });
        QCOMPARE(levels,
                 (QMap<PriorityLevel, int>{
                     {PriorityLevel::critical, 3}, {PriorityLevel::medium, 10}, {PriorityLevel::low, 37}}));

        // Without reception dates the flow order falls back to urgency, then id.
        QList<WorkItem> sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), &flowOrderBefore);
        // The expected order compares urgency alone. A stable sort keeps equal items in their
        // starting order, which is already by id, so the fallback to the id is covered too.
        QList<WorkItem> expectedOrder = items;
        std::stable_sort(expectedOrder.begin(), expectedOrder.end(),
                         [](const WorkItem& a, const WorkItem& b) { return a.urgency < b.urgency; });
        QCOMPARE(sorted, expectedOrder);
    }

    // A failure leaves the urgency reason and the summary empty, so the level cannot draw on them,
    // and the item must still come up for verification.
    void failedItem_keepsItsLevelAndReason()
    {
        const WorkItem item = rank(demo(), 24);
        QCOMPARE(item.processing, ProcessingStatus::failed(QStringLiteral(
                                      "Analyse simulée en échec : contenu trop long pour la démonstration")));
        QCOMPARE(item.urgencyReason, UrgencyReason{});
        QVERIFY(item.summary.isEmpty());
        QCOMPARE(item.priorityLevel(), PriorityLevel::low);
        QVERIFY(WorkQueues::contains(WorkQueue::toVerify, item));
    }

    void noReplySenders_areTheAutomaticOnesAndThePortal()
    {
        const QList<WorkItem> items = demo();
        // Item 18 is left out although it is a notification: its address must not be recognised as
        // no-reply. The loop checks both directions, so one address too many fails as well.
        const QSet<int> noReply{15, 16, 17, 19, 20, 21};
        for (int n = 1; n <= 50; ++n)
            QVERIFY2(ReplySafety::isNoReply(rank(items, n).senderAddress) == noReply.contains(n),
                     qPrintable(rank(items, n).senderAddress));

        // The portal's message is answered to the interested person named in its reply-to.
        const WorkItem portal = rank(items, 21);
        // Name and address are joined again below and must give the original text, which rules out
        // stray spaces or quotes in the reply-to.
        const auto [name, address] = WorkItem::splitSender(portal.replyTo);
        QVERIFY(!name.isEmpty());
        QVERIFY(inReservedDomain(address));
        QCOMPARE(portal.replyTo, name % QStringLiteral(" <") % address % QLatin1Char('>'));
        // The reply goes to the reply-to, not to the sender's address, which is in the no-reply
        // set above.
        QCOMPARE(replyTarget(portal), portal.replyTo);
        QVERIFY(!ReplySafety::isNoReply(replyTarget(portal)));
        QVERIFY(WorkQueues::contains(WorkQueue::quickReplies, portal));
    }

    // The lengths have both a lower and an upper bound, counted in graphemes so that an accented
    // letter counts once however it is encoded.
    void texts_keepTheirShapeAndQuoteTheBody()
    {
        const QList<WorkItem> items = demo();
        const QStringList greetings{QStringLiteral("Bonjour"), QStringLiteral("Madame"),
                                    QStringLiteral("Monsieur")};
        for (int n = 1; n <= 50; ++n) {
            const WorkItem& item = rank(items, n);
            // The bytes are kept in a named variable because "where" points into them for the rest
            // of the iteration; a temporary would leave it dangling.
            const QByteArray id = item.id.toUtf8();
            const char* where = id.constData();
            QVERIFY2(Text::graphemeCount(item.subject) >= 15 && Text::graphemeCount(item.subject) <= 50,
                     where);
            QVERIFY2(Text::graphemeCount(item.body) >= 40 && Text::graphemeCount(item.body) <= 231, where);

            // A blank line separates paragraphs; a single line break does not.
            const QStringList paragraphs = item.body.split(QStringLiteral("\n\n"));
            const bool greeted = std::any_of(greetings.cbegin(), greetings.cend(),
                                             [&](const QString& g) { return item.body.startsWith(g); });
            if (isImpersonal(n)) {
                QVERIFY2(!greeted, where);
            } else {
                // Greeting line, blank line, message, blank line, closing formula and/or name.
                QVERIFY2(greeted && paragraphs.size() >= 3, where);
                // The greeting must stand alone on its line, so the first paragraph may not
                // contain a line break.
                QVERIFY2(!paragraphs.first().contains(QLatin1Char('\n')), where);
                QVERIFY2(!paragraphs.last().trimmed().isEmpty(), where);
            }
            // The notifications have exactly two paragraphs, the message and the fixed closing
            // line.
            if (n >= 15 && n <= 20)
                QVERIFY2(paragraphs.size() == 2 && paragraphs.last() == kAutomaticLine, where);

            // Item 24 is exempt because its failed analysis gives neither an explanation nor a
            // summary.
            if (n != 24) {
                QVERIFY2(!item.urgencyReason.explanation.isEmpty(), where);
                QVERIFY2(!item.summary.isEmpty() && Text::graphemeCount(item.summary) <= 85, where);
            }
            // An empty quote is contained in any text, so items without one pass here; whether a
            // quote must exist is checked in the row test.
            QVERIFY2(item.body.contains(item.urgencyReason.sourceQuote), where);
            if (item.deadline) {
                QVERIFY2(!item.deadline->label.isEmpty(), where);
                // Here the quote has to be filled as well: a deadline without words from the body
                // to support it fails.
                QVERIFY2(!item.deadline->sourceQuote.isEmpty() &&
                             item.body.contains(item.deadline->sourceQuote),
                         where);
            }
            // The missing information must be copied word for word from the body, whereas the
            // uncertainty below only has to be filled.
            if (item.missingInfo)
                QVERIFY2(!item.missingInfo->isEmpty() && item.body.contains(*item.missingInfo), where);
            if (item.uncertainty)
                QVERIFY2(!item.uncertainty->isEmpty(), where);
        }
        // The furniture advertisement shouts a false urgency word in subject and body.
        QVERIFY(rank(items, 10).subject.contains(QLatin1String("URGENT")));
        QVERIFY(rank(items, 10).body.contains(QLatin1String("URGENT")));
    }

    // The set removes repeats, so the size is the number of different dossier names over all
    // items.
    void dossiers_nameTheAgencyPropertiesAndTheResidences()
    {
        const QList<WorkItem> items = demo();
        QSet<QString> names;
        for (const WorkItem& item : items) {
            for (const QString& name : item.dossier.candidates)
                names.insert(name);
        }
        // Three lettings, two residences, item 22's two owners and the firm's accounting dossier.
        QCOMPARE(names.size(), 8);
        // Item 22 has two candidates that the tests below show to be the same owner in two
        // different residences.
        const QStringList owners = rank(items, 22).dossier.candidates;
        // The first group is the owner's name, a single word without spaces, and the second the
        // residence; the lot number is required but not captured.
        static const QRegularExpression ownerDossier(QStringLiteral("^(\\S+) — (Résidence .+), lot \\d+$"));
        // value() gives an empty string when a candidate is missing, so the match fails and the
        // test reports it instead of reading past the end of the list.
        const auto first = ownerDossier.match(owners.value(0));
        const auto second = ownerDossier.match(owners.value(1));
        QVERIFY(first.hasMatch() && second.hasMatch());
        QCOMPARE(first.captured(1), second.captured(1));
        QVERIFY(first.captured(2) != second.captured(2));
        // Both residences must also appear as dossiers of their own, under the bare name without
        // owner or lot.
        QVERIFY(names.contains(first.captured(2)) && names.contains(second.captured(2)));
    }
};

// The set is plain data, so a core application without windows is enough to run these tests.
QTEST_GUILESS_MAIN(TestDemoMailbox)
#include "tst_DemoMailbox.moc"
