/*
 * Exercises the reply review of a FlowModel through its public calls. prepare sorts work items
 * into proposals and exclusions; demonstration items get a simulated text at once, while analysed
 * real items go to a drafting hook under a batch number and stay generating. fillProposal and
 * failProposal bring a text or an error back under that number, then validateCurrent or
 * skipCurrent settles the proposal at the review index. The hook has to be installed before
 * prepare, and an open review has to be closed before the next batch. Each test body builds its
 * own flow, so no state passes between tests.
 */
#include "Core/Mail/MailTypes.h"
#include "Features/Flow/DraftSimulator.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "FlowFixtures.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;

namespace {

using Kind = ReplyProposal::Status::Kind;

// One call of the drafting hook, kept by value so that a test can compare it after prepare has
// returned.
struct HookCall
{
    QStringList ids;
    ReplyIntent intent;
    // The serial that fillProposal and failProposal must be given back; a result that carries an
    // earlier one is dropped.
    quint64 batch;
};

// Installs the flow's drafting hook, bound to a context of its own, and records what it receives.
struct Drafting
{
    // The hook's lambda captures this, so a Drafting has to stay where it was built while the flow
    // can still call it. Holding a QObject, which cannot be copied, also keeps the captured
    // pointer on the right record.
    QObject context;
    QList<HookCall> calls;

    explicit Drafting(FlowModel& flow)
    {
        flow.replies()->setOnRealProposals(&context,
                                           [this](const QStringList& ids, ReplyIntent intent, quint64 batch) {
                                               // Nothing is drafted here: the proposals stay
                                               // generating until the test itself calls
                                               // fillProposal or failProposal.
                                               calls.append({ids, intent, batch});
                                           });
    }
};

// Keeps the order in which the flow holds the proposals, so one comparison checks both which items
// got a proposal and where each one stands.
QStringList proposalIDs(const FlowModel& flow)
{
    QStringList out;
    for (const ReplyProposal& p : flow.replies()->proposals())
        out << p.id;
    return out;
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table instead,
// and the test of the same name then runs once for each row.
class FlowRepliesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Takes eight items, one for each rule, in reverse id order, so the results come out from a1
    // to a8 only if prepare sorts them. Five end as exclusions (a1, a2, a4, a5, a7) and three as
    // proposals (a3, a6, a8).
    void prepare_rulesInIdOrder()
    {
        // Breaks two rules at once, not analysed and a no-reply sender. The expected reason is the
        // missing analysis, so that check has to come before the one on the address.
        WorkItem unanalysedNoReply = realItem(QStringLiteral("a1"));
        unanalysedNoReply.processing = ProcessingStatus::notAnalysed();
        unanalysedNoReply.senderAddress = QStringLiteral("noreply@example.com");
        WorkItem noReply = item(QStringLiteral("a2"));
        noReply.senderAddress = QStringLiteral("no-reply@example.com");
        // Also a no-reply sender, but with a reply address. That address counts, so the item gets
        // a proposal and replyTo becomes its recipient.
        WorkItem portal = item(QStringLiteral("a3"));
        portal.senderAddress = QStringLiteral("noreply@portal.example");
        portal.replyTo = QStringLiteral("Léa Petit <lea@example.com>");
        WorkItem noAction = item(QStringLiteral("a4"), Urgency::planned, ExpectedAction::none);
        WorkItem ambiguous = item(QStringLiteral("a5"));
        // Two candidates leave the dossier undecided, which holds the reply back until one of them
        // is confirmed.
        ambiguous.dossier.candidates = {QStringLiteral("X"), QStringLiteral("Y")};
        // A failed analysis is treated differently from a missing one: the item still gets a
        // proposal, already failed and carrying the analysis message.
        WorkItem failed = realItem(QStringLiteral("a6"));
        failed.processing = ProcessingStatus::failed(QStringLiteral("Trop long"));
        WorkItem real = realItem(QStringLiteral("a7"));
        WorkItem demo = item(QStringLiteral("a8"));
        // Without a sender name the recipient is the bare address, not the name followed by the
        // address in angle brackets.
        demo.senderName.clear();

        // The flow itself holds no items: prepare works on the list it is given.
        FlowModel flow({});
        flow.replies()->prepare({demo, real, failed, ambiguous, noAction, portal, noReply, unanalysedNoReply},
                                ReplyIntent::acknowledge);
        // No hook: the real analysed item is left out.
        QCOMPARE(flow.replies()->exclusions().size(), 5);
        // Listed in the order of the exclusions, a1, a2, a4, a5 and a7, so index 4 is a7 and not
        // a5.
        const QStringList reasons =
            list({"Message réel non analysé : lancez d'abord l'analyse IA",
                  "Adresse sans réponse : rien à rédiger", "Aucune action demandée",
                  "Dossier ambigu : à confirmer d'abord", "Rédaction IA indisponible"});
        // The first exclusion is compared whole, subject included; the next ones are checked by
        // reason, with the id added for a7.
        QCOMPARE(flow.replies()->exclusions().at(0),
                 (BatchExclusion{QStringLiteral("a1"), unanalysedNoReply.subject, reasons.at(0)}));
        QCOMPARE(flow.replies()->exclusions().at(1).reason, reasons.at(1));
        QCOMPARE(flow.replies()->exclusions().at(2).reason, reasons.at(2));
        QCOMPARE(flow.replies()->exclusions().at(3).reason, reasons.at(3));
        QCOMPARE(flow.replies()->exclusions().at(4).id, QStringLiteral("a7"));
        QCOMPARE(flow.replies()->exclusions().at(4).reason, reasons.at(4));
        QCOMPARE(proposalIDs(flow), (list({"a3", "a6", "a8"})));
        const ReplyProposal& viaPortal = flow.replies()->proposals().at(0);
        QCOMPARE(viaPortal.recipient, portal.replyTo);
        QCOMPARE(viaPortal.status, ReplyProposal::Status::toReview());
        // The expected text is asked of DraftSimulator for the same item and intent, so a change
        // of its wording does not break this test.
        QCOMPARE(viaPortal.text, DraftSimulator::draft(ReplyIntent::acknowledge, portal, QString()));
        QCOMPARE(flow.replies()->proposals().at(1).status,
                 ReplyProposal::Status::failed(QStringLiteral("Trop long")));
        QCOMPARE(flow.replies()->proposals().at(2).recipient, demo.senderAddress);
        QCOMPARE(flow.replies()->reviewIndex(), 0);
        QVERIFY(flow.replies()->isReviewing());
        // The members run validated, skipped, failed, remaining, excluded: a6 is the one failure,
        // a3 and a8 remain to be reviewed, and five items were left out.
        QCOMPARE(flow.replies()->reviewSummary(), (FlowReplies::ReviewSummary{0, 0, 1, 2, 5}));

        // While the review is open nothing changes.
        const auto proposals = flow.replies()->proposals();
        // The first prepare opened the review, so this call returns without touching the batch
        // although its item and intent differ. A second batch needs setReviewing(false) first.
        flow.replies()->prepare({real}, ReplyIntent::followUp);
        QCOMPARE(flow.replies()->proposals(), proposals);
    }

    void prepare_realItemsGoToTheHookOnce_andEmptyBatchClosesReview()
    {
        FlowModel flow(
            {realItem(QStringLiteral("r2")), realItem(QStringLiteral("r1")), item(QStringLiteral("d1"))});
        // Has to come before prepare, because an analysed real item is excluded when there is no
        // hook.
        Drafting drafting(flow);
        flow.replies()->prepare(flow.items(), ReplyIntent::followUp);
        QCOMPARE(drafting.calls.size(), 1);
        // One call carries all the real ids, sorted although the flow holds r2 before r1. d1 is
        // absent because a demonstration item does not need the hook.
        QCOMPARE(drafting.calls.at(0).ids, (list({"r1", "r2"})));
        QCOMPARE(drafting.calls.at(0).intent, ReplyIntent::followUp);
        // The hook gets the same number that currentBatch reports, which is what lets a later text
        // be matched to its batch.
        QCOMPARE(drafting.calls.at(0).batch, flow.replies()->currentBatch());
        QCOMPARE(flow.replies()->proposals().at(0).status,
                 ReplyProposal::Status::toReview()); // d1, a demonstration item
        QCOMPARE(flow.replies()->proposals().at(1).status, ReplyProposal::Status::generating());
        // The recipient is filled in while the text is still being drafted, so it does not depend
        // on the hook's answer.
        QCOMPARE(flow.replies()->proposals().at(1).recipient, QStringLiteral("Sender r1 <r1@example.com>"));

        flow.replies()->setReviewing(false);
        // An empty list is still a batch: it clears the earlier proposals and leaves the review
        // closed. The hook is not called for it, so the count below stays at 1.
        flow.replies()->prepare({}, ReplyIntent::acknowledge);
        QVERIFY(!flow.replies()->isReviewing());
        QVERIFY(flow.replies()->proposals().isEmpty());
        QCOMPARE(drafting.calls.size(), 1);
    }

    // Texts of an earlier batch still drafting must not fill or fail the next batch's proposals.
    void fillAndFail_actOnlyOnTheCurrentBatch()
    {
        FlowModel flow({realItem(QStringLiteral("r1")), realItem(QStringLiteral("r2"))});
        Drafting drafting(flow);
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        const quint64 first = drafting.calls.last().batch;
        flow.replies()->setReviewing(false);
        flow.replies()->prepare(flow.items(), ReplyIntent::requestDocument);
        const quint64 second = drafting.calls.last().batch;
        // Both batches hold the same two ids, so the number is the only thing that can tell their
        // texts apart.
        QVERIFY(first != second);

        // Attached after both calls of prepare, so it counts only the signals of the fill and fail
        // calls below.
        QSignalSpy proposals(flow.replies(), &FlowReplies::proposalsChanged);
        flow.replies()->fillProposal(first, QStringLiteral("r1"), QStringLiteral("accusé de réception"));
        flow.replies()->failProposal(first, QStringLiteral("r2"), QStringLiteral("old failure"));
        // Results with the old number are refused silently: no signal goes out and both proposals
        // keep generating.
        QCOMPARE(proposals.count(), 0);
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::generating());
        QCOMPARE(flow.replies()->proposals().at(1).status, ReplyProposal::Status::generating());

        // With the current number the same pair of calls takes effect, each with one signal: r1
        // gets its text and goes to review, r2 fails with the given message.
        flow.replies()->fillProposal(second, QStringLiteral("r1"),
                                     QStringLiteral("Merci d'envoyer la pièce."));
        flow.replies()->failProposal(second, QStringLiteral("r2"), QStringLiteral("Clé refusée"));
        QCOMPARE(flow.replies()->proposals().at(0).text, QStringLiteral("Merci d'envoyer la pièce."));
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::toReview());
        QCOMPARE(flow.replies()->proposals().at(1).status,
                 ReplyProposal::Status::failed(QStringLiteral("Clé refusée")));
        QCOMPARE(proposals.count(), 2);

        // A late text for a skipped proposal of the current batch is dropped too.
        flow.replies()->goTo(0);
        // Skipping is final for late results: the batch number below is the right one, so it is
        // the status that makes fillProposal drop the text.
        flow.replies()->skipCurrent();
        flow.replies()->fillProposal(second, QStringLiteral("r1"), QStringLiteral("late"));
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::skipped());
    }

    // The drafting requests listen to the flow's end token. Closing the review or preparing a new
    // batch does not stop it (an earlier batch's run goes on, its texts are dropped by the serial);
    // the flow model going does. A text for the current batch still lands after its review closed.
    void endToken_stopsOnlyWhenTheFlowModelGoes()
    {
        // Held by pointer so that the test can destroy the flow midway and question the token
        // afterwards.
        auto flow = std::make_unique<FlowModel>(QList<WorkItem>{realItem(QStringLiteral("r1"))});
        Drafting drafting(*flow);
        FlowReplies& replies = *flow->replies();
        // A stop_token shares ownership of its stop state, so it can still be asked after the flow
        // that gave it out is gone.
        const std::stop_token token = replies.endToken();
        QVERIFY(!token.stop_requested());

        replies.prepare(flow->items(), ReplyIntent::acknowledge);
        const quint64 first = drafting.calls.last().batch;
        replies.setReviewing(false);
        QVERIFY(!token.stop_requested());
        // The batch number decides, not isReviewing: no later prepare has replaced this batch, so
        // its text is accepted.
        replies.fillProposal(first, QStringLiteral("r1"), QStringLiteral("Bien reçu."));
        QCOMPARE(replies.proposals().at(0).status, ReplyProposal::Status::toReview());

        replies.prepare(flow->items(), ReplyIntent::followUp);
        QVERIFY(drafting.calls.last().batch != first);
        QVERIFY(!token.stop_requested());
        // Ends the replies reference along with the flow; from here on only the token may be used.
        flow.reset();
        QVERIFY(token.stop_requested());
    }

    // A text is refused when it is blank or holds a placeholder, that is brackets with something
    // inside, closed on the same line. Empty brackets and a pair split by a line break are
    // ordinary text.
    void validate_refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("validates");
        QTest::addRow("plain") << QStringLiteral("Bonjour,\n\nMerci.") << true;
        QTest::addRow("placeholder") << QStringLiteral("Bonjour [créneaux à valider]") << false;
        QTest::addRow("empty brackets") << QStringLiteral("Bonjour []") << true;
        QTest::addRow("brackets split by a line") << QStringLiteral("Bonjour [a\nb]") << true;
        // The string is not empty, so a plain emptiness check would let it through; whitespace has
        // to be ignored.
        QTest::addRow("blank") << QStringLiteral(" \n\t ") << false;
    }

    // Validation changes three things together: the proposal's status, the item's state and the
    // selection. A refusal leaves all three alone, so for the placeholder row d1 stays toDecide
    // and selected.
    void validate_refusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, validates);
        FlowModel flow({item(QStringLiteral("d1"))});
        flow.filters()->setSelection({QStringLiteral("d1")});
        flow.replies()->prepare(flow.items(), ReplyIntent::proposeSlots);
        // Replaces the simulated draft, so that the row's text alone decides the outcome.
        flow.replies()->updateCurrentText(text);
        flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->currentProposal()->status.is(Kind::validated), validates);
        QCOMPARE(flow.items().at(0).state, validates ? WorkState::draftReady : WorkState::toDecide);
        QCOMPARE(flow.filters()->selection().isEmpty(), validates);
    }

    // Covers two refusals that have nothing to do with the text: a proposal still generating, and
    // one whose thread got a new message after it was drafted.
    void validate_staleOrGeneratingDoesNothing()
    {
        FlowModel flow({item(QStringLiteral("d1")), realItem(QStringLiteral("r1"))});
        // Without a hook r1 would be excluded, and there would be no generating proposal to test.
        Drafting drafting(flow);
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QCOMPARE(proposalIDs(flow), (list({"d1", "r1"})));
        flow.replies()->goTo(1);
        flow.replies()->validateCurrent(); // generating
        QCOMPARE(flow.replies()->currentProposal()->status, ReplyProposal::Status::generating());

        flow.replies()->goTo(0);
        flow.sources()->simulateNewMessage(QStringLiteral("d1"));
        QVERIFY(flow.replies()->isStale(*flow.replies()->currentProposal()));
        flow.replies()->validateCurrent();
        // The stale proposal stays to review instead of failing, and its item is not marked
        // draftReady.
        QCOMPARE(flow.replies()->currentProposal()->status, ReplyProposal::Status::toReview());
        QCOMPARE(flow.items().at(0).state, WorkState::toDecide);
    }

    void validate_realItem_failuresKeepTextAndPosition_data()
    {
        QTest::addColumn<int>("hook"); // 0 absent, 1 context destroyed, 2 throws
        QTest::addColumn<QString>("reason");
        // A hook that was never set and one whose owner is gone must give the same reason. It is
        // built through MailError, as the flow's message is expected to match that description
        // exactly.
        const QString unavailable =
            MailError::script(-1, QStringLiteral("création de brouillon indisponible")).description();
        QTest::addRow("no hook") << 0 << unavailable;
        QTest::addRow("hook whose owner is gone") << 1 << unavailable;
        QTest::addRow("hook fails") << 2 << MailError::mailNotRunning().description();
    }

    // For a real item validateCurrent has to create a draft through the hook given to
    // setRealDraftCreator. When that cannot be done the proposal turns failed with the reason,
    // while its text, the item's state and the selection stay as they were.
    void validate_realItem_failuresKeepTextAndPosition()
    {
        QFETCH(int, hook);
        QFETCH(QString, reason);
        FlowModel flow({realItem(QStringLiteral("r1"))});
        Drafting calls(flow);
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        flow.replies()->fillProposal(flow.replies()->currentBatch(), QStringLiteral("r1"),
                                     QStringLiteral("Texte du modèle"));
        // Differs from the model's text, so the later comparison shows that the user's own
        // correction survives the failure.
        flow.replies()->updateCurrentText(QStringLiteral("Texte corrigé par l'utilisateur"));
        flow.filters()->setSelection({QStringLiteral("r1")});

        int created = 0;
        auto owner = std::make_unique<QObject>();
        if (hook == 1) {
            flow.replies()->setRealDraftCreator(
                owner.get(), [&created](const ReplyProposal&, const WorkItem&) { ++created; });
            // Destroys the context after registration. The callback must then not run, so created
            // stays 0 and the outcome equals having no hook.
            owner.reset();
        } else if (hook == 2) {
            // The owner is alive here and the callback itself throws; validateCurrent has to catch
            // the error and use its description as the reason.
            flow.replies()->setRealDraftCreator(owner.get(), [](const ReplyProposal&, const WorkItem&) {
                throw MailError::mailNotRunning();
            });
        }
        flow.replies()->validateCurrent();
        QCOMPARE(created, 0);
        const ReplyProposal& proposal = flow.replies()->proposals().at(0);
        QCOMPARE(proposal.status, ReplyProposal::Status::failed(reason));
        QCOMPARE(proposal.text, QStringLiteral("Texte corrigé par l'utilisateur"));
        QCOMPARE(flow.items().at(0).state, WorkState::toDecide);
        QCOMPARE(flow.filters()->selection(), QSet<QString>{QStringLiteral("r1")});
        QCOMPARE(flow.replies()->reviewSummary().failed, 1);
    }

    // The success path: the hook returns without throwing, and that alone turns the proposal
    // validated and the item draftReady.
    void validate_realItem_createsDraft()
    {
        FlowModel flow({realItem(QStringLiteral("r1"))});
        Drafting calls(flow);
        // The pairs hold copies, so they show the proposal and the item as the hook received them.
        QList<QPair<ReplyProposal, WorkItem>> created;
        flow.replies()->setRealDraftCreator(&calls.context,
                                            [&created](const ReplyProposal& p, const WorkItem& w) {
                                                created.append({p, w});
                                            });
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        flow.replies()->fillProposal(flow.replies()->currentBatch(), QStringLiteral("r1"),
                                     QStringLiteral("Merci."));
        flow.replies()->validateCurrent();
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).first.text, QStringLiteral("Merci."));
        QCOMPARE(created.at(0).second.id, QStringLiteral("r1"));
        QCOMPARE(flow.items().at(0).state, WorkState::draftReady);
        QCOMPARE(flow.replies()->currentProposal()->status, ReplyProposal::Status::validated());
    }

    // After a proposal is settled the search for the next one to review goes forward, then wraps
    // to the start. From 1 it finds 2; from 3, the last, it wraps to 0; from 0 it finds 2; from 2
    // nothing is left.
    void advance_andGoTo()
    {
        FlowModel flow({item(QStringLiteral("p0")), item(QStringLiteral("p1")), item(QStringLiteral("p2")),
                        item(QStringLiteral("p3"))});
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        // Validating 1 moves to 2; skipping 3 moves back to 0; with nothing left the index stays.
        flow.replies()->goTo(1);
        flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewIndex(), 2);
        flow.replies()->goTo(3);
        flow.replies()->skipCurrent();
        QCOMPARE(flow.replies()->reviewIndex(), 0);
        // Proposal 1 is already validated, so the search passes over it and stops at 2.
        flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewIndex(), 2);
        flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewIndex(), 2);
        // Three validated and one skipped, with nothing failed, remaining or excluded.
        QCOMPARE(flow.replies()->reviewSummary(), (FlowReplies::ReviewSummary{3, 1, 0, 0, 0}));

        QSignalSpy index(flow.replies(), &FlowReplies::reviewIndexChanged);
        // The valid range is 0 to 3, so -1 and 4 are ignored, and 2 is already current: none of
        // the three calls announces a change.
        flow.replies()->goTo(-1);
        flow.replies()->goTo(4);
        flow.replies()->goTo(2);
        QCOMPARE(index.count(), 0);
        flow.replies()->goTo(3); // any status may be made current
        QCOMPARE(index.count(), 1);
        flow.replies()->skipCurrent(); // skipped already: nothing
        QCOMPARE(flow.replies()->currentProposal()->status, ReplyProposal::Status::skipped());
    }

    // Validation can be undone: a new message puts the item back to toDecide and its proposal back
    // to review, marked stale so that it cannot be validated as it stands.
    void simulateNewMessage_reopensProposalsAsStale()
    {
        WorkItem w = item(QStringLiteral("d1"));
        FlowModel flow({w});
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        flow.replies()->validateCurrent();
        QCOMPARE(flow.items().at(0).state, WorkState::draftReady);
        flow.sources()->simulateNewMessage(QStringLiteral("d1"));
        QCOMPARE(flow.items().at(0).state, WorkState::toDecide);
        // The new message raises the version of the thread, and the proposal was drafted before
        // it.
        QCOMPARE(flow.items().at(0).threadVersion, 2);
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::toReview());
        QVERIFY(flow.replies()->isStale(flow.replies()->proposals().at(0)));

        // An id the flow does not hold changes nothing and announces nothing.
        const QList<WorkItem> items = flow.items();
        // Held by value, so the comparisons below are made against the state before the call.
        const QList<ReplyProposal> proposals = flow.replies()->proposals();
        QSignalSpy itemsChanged(&flow, &FlowModel::itemsChanged);
        QSignalSpy proposalsChanged(flow.replies(), &FlowReplies::proposalsChanged);
        flow.sources()->simulateNewMessage(QStringLiteral("unknown"));
        QCOMPARE(flow.items(), items);
        QCOMPARE(flow.replies()->proposals(), proposals);
        QCOMPARE(itemsChanged.count(), 0);
        QCOMPARE(proposalsChanged.count(), 0);
    }

    // A failure that arrives for a proposal the user has already skipped leaves it skipped, and a
    // failure for one still generating fails only that one.
    void fail_lateForASkippedProposalIsDropped()
    {
        FlowModel flow({realItem(QStringLiteral("r1")), realItem(QStringLiteral("r2"))});
        Drafting drafting(flow);
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        const quint64 batch = flow.replies()->currentBatch();
        QCOMPARE(proposalIDs(flow), (list({"r1", "r2"})));
        // Gives r1 a text before it is skipped, so the test can also show that a late failure does
        // not wipe it.
        flow.replies()->fillProposal(batch, QStringLiteral("r1"), QStringLiteral("Bien reçu."));
        flow.replies()->goTo(0);
        flow.replies()->skipCurrent();
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::skipped());

        QSignalSpy proposals(flow.replies(), &FlowReplies::proposalsChanged);
        // The batch is current and the id exists, so only the skipped status can be why the call
        // is dropped.
        flow.replies()->failProposal(batch, QStringLiteral("r1"), QStringLiteral("Délai dépassé"));
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::skipped());
        QCOMPARE(flow.replies()->proposals().at(0).text, QStringLiteral("Bien reçu."));
        QCOMPARE(proposals.count(), 0);
        QCOMPARE(flow.replies()->reviewSummary().skipped, 1);

        flow.replies()->failProposal(batch, QStringLiteral("r2"), QStringLiteral("Délai dépassé"));
        QCOMPARE(flow.replies()->proposals().at(1).status,
                 ReplyProposal::Status::failed(QStringLiteral("Délai dépassé")));
        QCOMPARE(flow.replies()->proposals().at(0).status, ReplyProposal::Status::skipped());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FlowRepliesTest)
#include "tst_FlowReplies.moc"
