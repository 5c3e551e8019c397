#include "AppStateHarness.h"

#include <QTest>

using namespace Corvelle;
using namespace AppStateTesting;

// Replies drafted through the flow model's hooks by the state's draft service: one at a time, into
// Mail, with their failures, and the generations of drafting that drop a late answer.
class TestAppStateDrafting : public QObject, private Harness
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row, so both rows
    // of draftCreationError_reachesTheFlowModel() get their own setUp().
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // --- drafting through the flow model's hooks

    void replies_areDraftedOneAtATimeAndCreatedInMail()
    {
        saveKey();
        // The padding has to be trimmed: the prompt checked below has its line break right after
        // "Signe Claire.".
        m_state->preferences().ai()->setWritingInstructions(QStringLiteral("  Signe Claire.  "));
        const QHash<QString, QString> ids = readInbox();
        QCOMPARE(ids.size(), 3);
        FlowModel& flow = m_state->flowModel();
        // Set before prepare(), or the first answer could arrive before the in-flight count is
        // looked at.
        m_vendor->holding = true;

        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_COMPARE(m_vendor->requests.size(), 1);
        // The second request starts only once the first text is handed back.
        for (int sent = 1; sent <= 3; ++sent) {
            // With sent = 1 there is one request, held; releasing it brings the second, and so on.
            // After the third release no fourth request comes, so the wait ends through
            // nothingGenerating() instead.
            QCOMPARE(m_vendor->requests.size(), sent);
            QCOMPARE(m_vendor->inFlight, 1);
            m_vendor->release(1);
            QTRY_VERIFY(m_vendor->requests.size() == sent + 1 || nothingGenerating());
        }
        // The peak also catches an overlap that came and went between two checks of inFlight.
        QCOMPARE(m_vendor->maxInFlight, 1);
        QStringList order;
        for (const HTTPRequest& r : std::as_const(m_vendor->requests))
            order << subjectOf(r);
        QStringList expected;
        for (const ReplyProposal& p : flow.replies()->proposals())
            expected << itemsOf({p.id}).first().subject;
        // Requests go out in the order of the proposals. A proposal has the id of its item, which
        // is how its subject is found.
        QCOMPARE(order, expected);
        QVERIFY(systemOf(m_vendor->requests.first())
                    .contains(QStringLiteral("Signe Claire.\nObjectif : accuser réception")));

        for (const ReplyProposal& p : flow.replies()->proposals()) {
            QVERIFY(p.status.is(Kind::toReview));
            QCOMPARE(p.text, replyText(itemsOf({p.id}).first().subject));
        }

        // Validating creates each draft in Mail's store.
        QCOMPARE(draftsInStore(), 0);
        // validateCurrent() takes no id: each call has to leave the review on the next proposal
        // for three calls to validate all three. The store is read without waiting, so the drafts
        // must exist when the calls return.
        for (int i = 0; i < 3; ++i)
            flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewSummary().validated, 3);
        QCOMPARE(draftsInStore(), 3);
        const QList<MailStandIn::MessageRecord> drafts = m_store->store().messages(kAccount, kDrafts);
        const QByteArray raw = m_store->store().rawMessage(kAccount, kDrafts, drafts.first());
        // In-Reply-To ties the draft to the message it answers. Only the start of the id is
        // matched, as the test does not settle which of the three originals the first draft
        // belongs to.
        QVERIFY(raw.contains("In-Reply-To: <m"));
        for (const QString& id : ids)
            QCOMPARE(itemsOf({id}).first().state, WorkState::draftReady);
    }

    // The batch is still built without a key: the lack of one shows as a failure on each of the
    // three proposals, not as an empty review.
    void noWritingKey_failsEveryProposalAndSendsNothing()
    {
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        flow.replies()->prepare(flow.items(), ReplyIntent::followUp);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_VERIFY(nothingGenerating());
        for (const ReplyProposal& p : flow.replies()->proposals())
            QCOMPARE(p.status, ReplyProposal::Status::failed(QStringLiteral(
                                   "Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.")));
        QVERIFY(m_vendor->requests.isEmpty());
    }

    // A batch proposing time slots asks the model for the slots the user confirmed, trimmed, after
    // the writing instructions, for every message of the batch.
    void proposeSlots_sendsTheConfirmedSlots()
    {
        saveKey();
        m_state->preferences().ai()->setWritingInstructions(QStringLiteral("Vouvoie."));
        readInbox();
        FlowModel& flow = m_state->flowModel();
        // Has to precede prepare(): slots confirmed after it do not reach the batch, as
        // itemGoneBeforeItsTurn_staysGeneratingAndTheNextIsDrafted() checks.
        flow.replies()->setValidatedSlots(QStringLiteral("  jeudi 9 h ou vendredi 15 h \n"));
        flow.replies()->prepare(flow.items(), ReplyIntent::proposeSlots);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_VERIFY(nothingGenerating());
        QCOMPARE(m_vendor->requests.size(), 3);
        for (const HTTPRequest& request : std::as_const(m_vendor->requests)) {
            const QString system = systemOf(request);
            // The spaces and the line break around the slots are gone and a full stop follows them
            // directly. The prompt is printed if the match fails.
            QVERIFY2(
                system.contains(QStringLiteral(
                    "Vouvoie.\nObjectif : proposer uniquement ces créneaux : jeudi 9 h ou vendredi 15 h.")),
                qPrintable(system));
            // This placeholder takes the place of the slots when none were confirmed before the
            // batch.
            QVERIFY(!system.contains(QStringLiteral("[créneaux à préciser]")));
        }
        for (const ReplyProposal& p : flow.replies()->proposals())
            QVERIFY(p.status.is(Kind::toReview));
    }

    void oneFailure_failsOnlyItsProposal()
    {
        saveKey();
        addMessage(QStringLiteral("Serveur en panne"), QStringLiteral("m4@client.example"), 500);
        addMessage(QStringLiteral("blank"), QStringLiteral("m5@client.example"), 400);
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QTRY_VERIFY(nothingGenerating());
        // Three messages from the harness and two added here make five requests: the failure
        // neither adds a retry nor keeps a later item from being asked for.
        QCOMPARE(m_vendor->requests.size(), 5);
        const ReplyProposal failed = *proposalOf(ids.value(QStringLiteral("Serveur en panne")));
        QVERIFY(failed.status.is(Kind::failed));
        QVERIFY(!failed.status.reason().isEmpty());
        // An answer of white space only fills its proposal with an empty text.
        const ReplyProposal blank = *proposalOf(ids.value(QStringLiteral("blank")));
        QVERIFY(blank.status.is(Kind::toReview));
        QCOMPARE(blank.text, QString());
        QVERIFY(proposalOf(ids.value(QStringLiteral("Facture mars")))->status.is(Kind::toReview));
    }

    void draftCreationError_reachesTheFlowModel_data()
    {
        QTest::addColumn<bool>("withoutMessageID");
        QTest::addRow("no Message-ID") << true;
        QTest::addRow("message gone from Mail") << false;
    }
    // In both rows the text is drafted without trouble and the error comes only from
    // validateCurrent(), when the draft is to be created.
    void draftCreationError_reachesTheFlowModel()
    {
        QFETCH(bool, withoutMessageID);
        saveKey();
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        WorkItem item = itemsOf({ids.value(QStringLiteral("Facture mars"))}).first();
        if (withoutMessageID) {
            // A message without Message-ID as a read gives it: its draft cannot be found again.
            item.mailMessageID.clear();
            // itemsOf() gave a copy, so the model's own list needs the cleared id as well. The
            // list and the batch then agree that the message has none.
            QList<WorkItem> items = flow.items();
            for (WorkItem& w : items) {
                if (w.id == item.id)
                    w = item;
            }
            flow.setItems(items);
        }
        flow.replies()->prepare({item}, ReplyIntent::acknowledge);
        QTRY_VERIFY(nothingGenerating());
        if (!withoutMessageID) {
            // The inbox is emptied after the text has arrived and before validation, so only the
            // creation of the draft can miss the message. The loop runs over a local list, which
            // the deletions leave alone.
            const QList<MailStandIn::MessageRecord> inbox = m_store->store().messages(kAccount, kInbox);
            for (const MailStandIn::MessageRecord& r : inbox)
                m_store->store().deleteMessages(kAccount, kInbox, {r.id});
        }
        flow.replies()->validateCurrent();
        const ReplyProposal p = *proposalOf(item.id);
        const QString expected = withoutMessageID ? MailError::script(-1, kMissingMessageID).description()
                                                  : MailError::messageNotFound().description();
        // The error's description replaces the "to review" status as the reason for the failure.
        QCOMPARE(p.status, ReplyProposal::Status::failed(expected));
        QCOMPARE(draftsInStore(), 0);
        // The item stays to be decided; it becomes draftReady only when its draft was created.
        QCOMPARE(itemsOf({item.id}).first().state, WorkState::toDecide);
    }

    // --- generations of drafting

    // A new batch does not stop the drafting of the one before: both runs go on, and the earlier
    // batch's texts are dropped.
    void textOfAnEarlierBatch_isDropped()
    {
        saveKey();
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        const QString facture = ids.value(QStringLiteral("Facture mars"));
        const QString devis = ids.value(QStringLiteral("Devis cuisine"));
        m_vendor->holding = true;
        flow.replies()->prepare(itemsOf({facture}), ReplyIntent::acknowledge);
        // The first request must be out before the review closes, otherwise no late answer would
        // exist to drop.
        QTRY_COMPARE(m_vendor->inFlight, 1);

        // The review closes and a new batch for another item opens while the first text is held.
        flow.replies()->setReviewing(false);
        flow.replies()->prepare(itemsOf({devis}), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 1);
        // Both runs go on: the second does not wait for the first, nor stop it.
        QTRY_COMPARE(m_vendor->inFlight, 2);
        m_vendor->release(1);
        QTRY_COMPARE(m_vendor->inFlight, 1);
        // The in-flight count can fall before the text is handed on. One more pass of the event
        // loop gives a wrongly kept text the time to show up in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(proposalOf(devis)->status.is(Kind::generating));
        // The late answer must not bring back a proposal for an item outside the current batch.
        QVERIFY(!proposalOf(facture));
        m_vendor->releaseAll();
        QTRY_VERIFY(proposalOf(devis)->status.is(Kind::toReview));
        QCOMPARE(proposalOf(devis)->text, replyText(QStringLiteral("Devis cuisine")));
        QTRY_COMPARE(m_vendor->inFlight, 0);
        QCoreApplication::processEvents();
        // One request per batch: dropping the first text causes no new one.
        QCOMPARE(m_vendor->requests.size(), 2);
    }

    void itemGoneBeforeItsTurn_staysGeneratingAndTheNextIsDrafted()
    {
        saveKey();
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        m_vendor->holding = true;
        flow.replies()->prepare(flow.items(), ReplyIntent::proposeSlots);
        // The first item is now in flight and the other two wait for their turn, so the changes
        // below fall in the middle of the batch.
        QTRY_COMPARE(m_vendor->requests.size(), 1);
        const QString first = flow.replies()->proposals().at(0).id;
        const QString second = flow.replies()->proposals().at(1).id;
        const QString third = flow.replies()->proposals().at(2).id;

        // Settings changed mid-batch reach no request still to come.
        flow.replies()->setValidatedSlots(QStringLiteral("  mardi 10 h  "));
        m_state->preferences().ai()->setWritingInstructions(QStringLiteral("Tutoie."));
        // The second item leaves the flow model's list while its proposal stays in the batch.
        QList<WorkItem> remaining;
        for (const WorkItem& w : flow.items()) {
            if (w.id != second)
                remaining.append(w);
        }
        flow.setItems(remaining);
        // Lifted before the release, or the third item's request would be held in its turn.
        m_vendor->holding = false;
        m_vendor->releaseAll();
        // Waits for the third proposal rather than for nothingGenerating(), which would time out
        // because the second one stays generating.
        QTRY_VERIFY(proposalOf(third)->status.is(Kind::toReview));
        QVERIFY(proposalOf(first)->status.is(Kind::toReview));
        QVERIFY(proposalOf(second)->status.is(Kind::generating));
        // One request for the first item and one for the third; the missing item is skipped
        // without asking the model.
        QCOMPARE(m_vendor->requests.size(), 2);
        const QString system = systemOf(m_vendor->requests.last());
        // The last request is the third item's. It still has the placeholder, since no slots were
        // confirmed when prepare() ran: a batch keeps the settings it started with.
        QVERIFY(system.contains(QStringLiteral("[créneaux à préciser]")));
        QVERIFY(!system.contains(QStringLiteral("Tutoie.")));
    }
};

// No window is needed, but the QTRY waits need the event loop of the QCoreApplication made here.
QTEST_GUILESS_MAIN(TestAppStateDrafting)
#include "tst_AppStateDrafting.moc"
