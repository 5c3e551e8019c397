/*
 * Checks how batches of reply proposals become vendor requests and how the answers find their way
 * back. Two table tests cover the pure helpers, the instruction text and the message snapshot. The
 * others run the whole chain: preparing a batch creates generating proposals and fires the hook,
 * the hook hands the ids, intent and batch serial to the draft service, the key comes from a
 * worker thread, and a fake transport answers. Key lookups and answers arrive through the event
 * loop, so the checks that depend on them wait with QTRY macros.
 */
#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/KeychainService.h"
#include "Features/Flow/DraftService.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "FlowFixtures.h"
#include "support/HeldSecretStore.h"
#include "support/HeldTransport.h"
#include "support/VendorAnswers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace Corvelle;
using Kind = ReplyProposal::Status::Kind;

namespace {

// The answer a vendor gives to a drafting request: it names the objective it was given, so a text
// tells which batch's request it answers.
HTTPResult draftAnswer(const HTTPRequest& request)
{
    // The follow-up objective contains "relancer" and the acknowledge one does not, which
    // separates the two intents the Drafting tests use. A body that is not JSON gives an empty
    // string here, hence the acknowledgement text.
    const QString system =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("system")).toString();
    HTTPResult result;
    result.response.statusCode = 200;
    result.body = VendorAnswers::anthropic(system.contains(QStringLiteral("relancer"))
                                               ? QStringLiteral("Je me permets de vous relancer.")
                                               : QStringLiteral("Bien reçu, merci."));
    return result;
}

// Real items `ids` in a flow whose drafting hook reaches a draft service over a held vendor, with
// a writing key stored in a key store that answers at once.
struct Drafting
{
    // Declaration order matters: vendor and secrets must exist before ai, ai before replies, and
    // defaults before preferences. Destruction runs backwards, so drafts and flow go before the
    // services whose addresses the context carries.
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    // Shared with the provider, so a test can still count requests and release answers after
    // handing the transport over.
    std::shared_ptr<HeldTransport> vendor = std::make_shared<HeldTransport>(draftAnswer);
    AIService ai{
        {std::make_shared<AnthropicProvider>(vendor, QUrl(QStringLiteral("https://vendor.invalid/")))},
        SecretWorker::make(secrets)};
    ReplyService replies{ai};
    InMemoryDefaults defaults;
    PreferencesStore preferences{defaults};
    QObject owner;
    // Held by pointer, like drafts, so that a test can destroy either one in the middle of a run
    // while everything else stays alive.
    std::unique_ptr<FlowModel> flow;
    std::unique_ptr<DraftService> drafts = std::make_unique<DraftService>();

    explicit Drafting(const QStringList& ids)
    {
        // The key must be stored under the account name of the provider chosen just below for the
        // writing task. Otherwise the lookup finds nothing and the proposals fail instead of being
        // drafted.
        secrets->save(QStringLiteral("sk-ant"), AIProviderKinds::keyAccount(AIProviderKind::anthropic));
        preferences.ai()->setProvider(AIProviderKind::anthropic, AISettingsStore::Task::writing);
        QList<WorkItem> items;
        for (const QString& id : ids)
            items.append(FlowFixtures::realItem(id));
        flow = std::make_unique<FlowModel>(items);
        // The hook captures this and reads flow and drafts when it is called, so a Drafting must
        // stay at one address. It must be set before the first prepare, which is what triggers it.
        flow->replies()->setOnRealProposals(
            &owner, [this](const QStringList& batchIDs, ReplyIntent intent, quint64 batch) {
                FlowContext ctx;
                ctx.owner = &owner;
                ctx.ai = &ai;
                ctx.replies = &replies;
                ctx.preferences = &preferences;
                ctx.flowModel = flow.get();
                drafts->generate(ctx, batchIDs, intent, batch);
            });
    }

    // Returns a copy taken from the current batch, or nullopt when the id is not part of it.
    // Callers that use -> directly must know that the id is there, and flow must not have been
    // reset.
    std::optional<ReplyProposal> proposal(const QString& id) const
    {
        for (const ReplyProposal& p : flow->replies()->proposals()) {
            if (p.id == id)
                return p;
        }
        return std::nullopt;
    }
};

} // namespace

class TestDraftService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instructions_data()
    {
        QTest::addColumn<ReplyIntent>("intent");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected");
        const QString slotsPlaceholder =
            QStringLiteral("Objectif : proposer un rendez-vous ; laisse un repère [créneaux à préciser].");
        QTest::addRow("acknowledge alone")
            << ReplyIntent::acknowledge << QString() << QString()
            << QStringLiteral("Objectif : accuser réception et indiquer que la demande est prise en compte.");
        QTest::addRow("request document")
            << ReplyIntent::requestDocument << QString() << QString()
            << QStringLiteral(
                   "Objectif : demander poliment la pièce ou l'information manquante citée dans l'email.");
        // The slots given here leave no trace in the expected text: only the proposeSlots
        // objective makes use of them.
        QTest::addRow("follow-up") << ReplyIntent::followUp << QStringLiteral("lundi") << QString()
                                   << QStringLiteral(
                                          "Objectif : relancer poliment sur la demande en attente.");
        QTest::addRow("slots of spaces use the placeholder")
            << ReplyIntent::proposeSlots << QStringLiteral(" \n\t ") << QString() << slotsPlaceholder;
        // Trimming comes before the full stop is added: "  mardi 14 h\n" becomes "mardi 14 h" and
        // then "mardi 14 h.".
        QTest::addRow("slots trimmed, full stop")
            << ReplyIntent::proposeSlots << QStringLiteral("  mardi 14 h\n") << QString()
            << QStringLiteral("Objectif : proposer uniquement ces créneaux : mardi 14 h.");
        QTest::addRow("blank instructions add nothing")
            << ReplyIntent::proposeSlots << QString() << QStringLiteral("  \n ") << slotsPlaceholder;
        // Only the outer whitespace goes. The line break between the two custom sentences stays,
        // and another one separates them from the objective.
        QTest::addRow("instructions first, trimmed")
            << ReplyIntent::followUp << QString() << QStringLiteral("\n Vouvoie.\nSigne Léa. ")
            << QStringLiteral(
                   "Vouvoie.\nSigne Léa.\nObjectif : relancer poliment sur la demande en attente.");
    }
    void instructions()
    {
        QFETCH(ReplyIntent, intent);
        QFETCH(QString, slots);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        QCOMPARE(DraftService::instructions(intent, slots, custom), expected);
    }

    void snapshot_describesTheItemAsAMessage_data()
    {
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("expectedSender");
        QTest::addRow("with a name") << QStringLiteral("Anne Roy")
                                     << QStringLiteral("Anne Roy <anne@client.example>");
        // Without a name the address stands bare, with no angle brackets around it.
        QTest::addRow("address alone") << QString() << QStringLiteral("anne@client.example");
    }
    void snapshot_describesTheItemAsAMessage()
    {
        QFETCH(QString, senderName);
        QFETCH(QString, expectedSender);
        WorkItem item;
        item.mailMessageID = QStringLiteral("m1@client.example");
        item.subject = QStringLiteral("Devis");
        item.senderName = senderName;
        item.senderAddress = QStringLiteral("anne@client.example");
        item.account = QString(); // the local folders
        item.folder = QStringLiteral("Clients/2026");
        // The body carries a truncation mark of its own, yet bodyWasTruncated is expected to be
        // false below: the text is passed on as it is and the flag is not derived from it.
        item.body = QStringLiteral("Bonjour…\n[message tronqué]");
        item.replyTo = QStringLiteral("Support <support@client.example>");
        item.mailID = 4711;

        const MailMessageSnapshot s = DraftService::snapshot(item);
        QCOMPARE(s.messageID, item.mailMessageID);
        QCOMPARE(s.subject, item.subject);
        QCOMPARE(s.sender, expectedSender);
        QCOMPARE(s.accountName, QString());
        QCOMPARE(s.mailboxName, item.folder);
        QCOMPARE(s.body, item.body);
        QCOMPARE(s.bodyWasTruncated, false);
        QCOMPARE(s.selectedCount, 1);
        QCOMPARE(s.replyTo, item.replyTo);
        QCOMPARE(s.mailID, 4711); // the draft answers the very message read
    }

    // The writing key is looked up on the key store's thread: the proposals stay generating while the
    // keyring is asked (an unlock prompt), and its answer starts the drafting; a keyring that refuses
    // or never answers fails every proposal with the key store's French words and no vendor is asked.
    void generate_asksTheKeyStoreOffTheWindowsThread_data()
    {
        QTest::addColumn<bool>("keyStored");
        QTest::addColumn<std::optional<qint32>>("failure");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("reason"); // empty: the replies are drafted
        // Builds the expected words from the same KeychainError description, so these rows check
        // that the message is passed on unchanged, not how it is worded.
        const auto said = [](qint32 status) { return KeychainError(status).description(); };
        QTest::addRow("key stored") << true << std::optional<qint32>() << true << QString();
        QTest::addRow("no key") << false << std::optional<qint32>() << true
                                << QStringLiteral(
                                       "Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.");
        QTest::addRow("keyring locked") << true << std::optional(KeychainError::interactionNotAllowed) << true
                                        << said(KeychainError::interactionNotAllowed);
        // The store is not let through in this row, so the worker's deadline must end the wait and
        // report timedOut.
        QTest::addRow("no answer") << true << std::optional<qint32>() << false
                                   << said(KeychainError::timedOut);
    }
    void generate_asksTheKeyStoreOffTheWindowsThread()
    {
        QFETCH(bool, keyStored);
        QFETCH(std::optional<qint32>, failure);
        QFETCH(bool, answers);
        QFETCH(QString, reason);
        auto held = std::make_shared<Testing::HeldSecretStore>();
        // The failure and the key are put in place before any lookup starts, because the store is
        // used from another thread after that.
        held->failure = failure;
        if (keyStored)
            held->inner().save(QStringLiteral("sk-ant"),
                               AIProviderKinds::keyAccount(AIProviderKind::anthropic));
        const Testing::LetThroughLater rescue(held);
        auto vendor = std::make_shared<HeldTransport>([](const HTTPRequest&) {
            HTTPResult result;
            result.response.statusCode = 200;
            result.body = VendorAnswers::anthropic(QStringLiteral("Bien reçu, merci."));
            return result;
        });
        // The vendor answers without a release, which leaves the key store as the only thing that
        // can keep the proposals generating.
        vendor->holding = false;
        // The deadline is a minute where an answer is due, so a slow machine does not turn it into
        // a timeout. It is 300 ms where none comes, well inside the five seconds a QTRY macro
        // waits by default.
        AIService ai(
            {std::make_shared<AnthropicProvider>(vendor, QUrl(QStringLiteral("https://vendor.invalid/")))},
            SecretWorker::make(held,
                               answers ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(300)));
        ReplyService replies(ai);
        InMemoryDefaults defaults;
        QObject owner;
        PreferencesStore preferences(defaults);
        preferences.ai()->setProvider(AIProviderKind::anthropic, AISettingsStore::Task::writing);
        FlowModel flow(
            {FlowFixtures::realItem(QStringLiteral("a")), FlowFixtures::realItem(QStringLiteral("b"))});
        DraftService drafts;
        FlowContext ctx;
        ctx.owner = &owner;
        ctx.ai = &ai;
        ctx.replies = &replies;
        ctx.preferences = &preferences;
        ctx.flowModel = &flow;
        // The hook refers to ctx and drafts by reference, so both must outlive the run; ctx is
        // completely filled before prepare is called.
        flow.replies()->setOnRealProposals(&owner,
                                           [&](const QStringList& ids, ReplyIntent intent, quint64 batch) {
                                               drafts.generate(ctx, ids, intent, batch);
                                           });

        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 2);
        // Read straight after prepare, before the event loop turns: the proposals must show as
        // generating from the start, whatever the key store says later.
        for (const ReplyProposal& p : flow.replies()->proposals())
            QVERIFY(p.status.is(Kind::generating));
        // The count is atomic because the worker thread raises it. One lookup has started although
        // the batch holds two items.
        QTRY_COMPARE(held->started.load(), 1);
        // Meaningful only once started has reached 1; before any lookup the flag would be false
        // anyway.
        QVERIFY(!held->ranOnTheMainThread);

        if (answers)
            held->letThrough();
        // Waits until each proposal has left the generating state, by success or by failure. An
        // empty list would pass as well, which is why the size is checked earlier.
        QTRY_VERIFY(std::none_of(flow.replies()->proposals().cbegin(), flow.replies()->proposals().cend(),
                                 [](const ReplyProposal& p) { return p.status.is(Kind::generating); }));
        for (const ReplyProposal& p : flow.replies()->proposals()) {
            if (reason.isEmpty())
                QVERIFY(p.status.is(Kind::toReview));
            else
                QCOMPARE(p.status, ReplyProposal::Status::failed(reason));
        }
        // One request per item when drafting goes ahead, so 2 for a and b. When the key cannot be
        // had the count stays 0.
        QCOMPARE(vendor->requests.size(), reason.isEmpty() ? 2 : 0);
    }

    // A batch prepared while the run of the one before still drafts does not stop that run: both go
    // on, one request at a time each, and the earlier run's texts are dropped by the batch serial.
    void generate_aNewBatchLeavesTheEarlierRunToItsEnd()
    {
        Drafting d({QStringLiteral("a"), QStringLiteral("b")});
        FlowReplies& replies = *d.flow->replies();
        replies.prepare(d.flow->items(), ReplyIntent::acknowledge);
        // Two items but a single request in flight: the run sends the one for b only after a is
        // answered.
        QTRY_COMPARE(d.vendor->inFlight, 1);

        replies.setReviewing(false);
        // Item b belongs to both batches, so its id alone cannot tell whose text arrives. The
        // different intent makes the two texts distinguishable.
        replies.prepare({d.flow->items().at(1)}, ReplyIntent::followUp);
        QCOMPARE(replies.proposals().size(), 1);
        // The earlier run's request for a is still held beside the new run's request for b.
        QTRY_COMPARE(d.vendor->inFlight, 2);
        QCOMPARE(d.vendor->requests.size(), 2);

        // The earlier run's text for a is dropped; that run goes on with b.
        d.vendor->release(1);
        // The third request is the earlier run's for b. In order, the vendor has now seen a from
        // the earlier run, b from the new one, and b from the earlier one.
        QTRY_COMPARE(d.vendor->requests.size(), 3);
        // Still 2: the release took one request away and the earlier run added its next.
        QCOMPARE(d.vendor->inFlight, 2);
        QVERIFY(d.proposal(QStringLiteral("b"))->status.is(Kind::generating));
        // A late text must not bring back a proposal that the current batch does not contain.
        QVERIFY(!d.proposal(QStringLiteral("a")));

        // The new run's text fills b; the earlier run's text for b, last, changes nothing.
        d.vendor->release(1);
        // Requests are released oldest first, so this answer belongs to the new run.
        QTRY_VERIFY(d.proposal(QStringLiteral("b"))->status.is(Kind::toReview));
        QCOMPARE(d.proposal(QStringLiteral("b"))->text, QStringLiteral("Je me permets de vous relancer."));
        QCOMPARE(d.vendor->inFlight, 1); // the earlier run still waits for its text for b
        d.vendor->release(1);
        QTRY_COMPARE(d.vendor->inFlight, 0);
        // The in-flight count can reach 0 before the answer has been fully handled. Another turn
        // of the event loop gives a late text its chance to overwrite b before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(d.proposal(QStringLiteral("b"))->text, QStringLiteral("Je me permets de vous relancer."));
        // The total is two requests for the first batch and one for the second.
        QCOMPARE(d.vendor->requests.size(), 3);
    }

    // When the flow model or the service goes, the request in flight is aborted and no further one
    // is sent: the texts have nowhere to go.
    void generate_theFlowModelOrTheServiceGoing_abortsTheRun_data()
    {
        QTest::addColumn<bool>("flowGoes");
        QTest::addRow("flow model") << true;
        QTest::addRow("service") << false;
    }
    void generate_theFlowModelOrTheServiceGoing_abortsTheRun()
    {
        QFETCH(bool, flowGoes);
        Drafting d({QStringLiteral("a"), QStringLiteral("b")});
        d.flow->replies()->prepare(d.flow->items(), ReplyIntent::acknowledge);
        // The request for a is now in flight and b still waits its turn, so a run that carried on
        // would have something left to send.
        QTRY_COMPARE(d.vendor->inFlight, 1);
        if (flowGoes)
            d.flow.reset();
        else
            d.drafts.reset();
        // Nothing is released in this test, so the count can fall to 0 only because the request
        // was aborted.
        QTRY_COMPARE(d.vendor->inFlight, 0);
        QCoreApplication::processEvents();
        // Had the run moved on to b after the abort, a second request would be recorded here.
        QCOMPARE(d.vendor->requests.size(), 1);
    }
};

// Runs with a QCoreApplication, which supplies the event loop the QTRY macros need without a
// display. The moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestDraftService)
#include "tst_DraftService.moc"
