#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/FlakySecretStore.h"
#include "support/HeldTransport.h"
#include "support/VendorAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;

namespace {

const QString kAccount = QStringLiteral("Travail");
const QString kInbox = QStringLiteral("INBOX");
const QString kDrafts = QStringLiteral("Brouillons");
const QString kSecretMarker = QStringLiteral("apikey.");

// The framed message's subject, read back from a vendor request.
QString subjectOf(const HTTPRequest& request)
{
    const QJsonObject o = QJsonDocument::fromJson(request.body).object();
    const QString content = o.value(QStringLiteral("messages"))[0][QStringLiteral("content")].toString();
    const qsizetype at = content.indexOf(QStringLiteral("Objet : "));
    if (at < 0)
        return {};
    const qsizetype end = content.indexOf(QLatin1Char('\n'), at);
    return content.mid(at + 8, end < 0 ? -1 : end - at - 8);
}

QString systemOf(const HTTPRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("system")).toString();
}

QString analysisText(const QString& subject)
{
    VendorAnswers::Analysis analysis;
    analysis.reason = QStringLiteral("Le client attend.");
    analysis.summary = QStringLiteral("Résumé de ") + subject;
    return VendorAnswers::analysisText(analysis);
}

// An Anthropic answer. A triage analysis request (at most 4096 output tokens, where a reply may take
// 8192) gets an analysis that asks for a reply and whose summary names the subject. A reply names the
// subject it answers, padded with white space; a subject holding "blank" gets an answer of white space
// only, one holding "panne" a 503.
HTTPResult answer(const HTTPRequest& request)
{
    HTTPResult result;
    const QString subject = subjectOf(request);
    if (subject.contains(QStringLiteral("panne"))) {
        result.response.statusCode = 503;
        return result;
    }
    const bool analysis =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("max_tokens")).toInt() == 4096;
    const QString text = analysis ? analysisText(subject)
                         : subject.contains(QStringLiteral("blank"))
                             ? QStringLiteral(" \n\t ")
                             : QStringLiteral("\n  Bonjour, réponse à %1.\nClaire  \n").arg(subject);
    result.response.statusCode = 200;
    result.body = VendorAnswers::anthropic(text);
    return result;
}

QString replyText(const QString& subject)
{
    return QStringLiteral("Bonjour, réponse à %1.\nClaire").arg(subject);
}

FlowAnalysis replyAnalysis()
{
    FlowAnalysis a;
    a.nature = MailNature::clientRequest;
    a.action = ExpectedAction::reply;
    a.urgency = Urgency::today;
    a.reason = {QStringLiteral("Le client attend."), QString()};
    a.summary = QStringLiteral("Une demande.");
    return a;
}

using Kind = ReplyProposal::Status::Kind;

// A real message read from Mail and analysed, whose Message-ID is unknown: the draft service refuses
// its draft before anything reaches Mail.
WorkItem realMessageWithoutID()
{
    WorkItem w;
    w.id = QStringLiteral("mail:Travail|INBOX|sans-identifiant");
    w.isReal = true;
    w.account = kAccount;
    w.folder = kInbox;
    w.senderName = QStringLiteral("Claire");
    w.senderAddress = QStringLiteral("claire@client.example");
    w.subject = QStringLiteral("Devis toiture");
    w.body = QStringLiteral("Bonjour, pouvez-vous me faire un devis ?");
    w.action = ExpectedAction::reply;
    w.urgency = Urgency::today;
    w.processing = ProcessingStatus::analysed();
    return w;
}

// Validates a reply to that message and returns the proposal's status. Its text is given here in
// place of the draft service's: the drafting hook is replaced, so no key store or vendor is asked.
// With the state's draft creator wired the draft service refuses the message; without one the flow
// fails the proposal with "création de brouillon indisponible".
ReplyProposal::Status validatedReplyWithoutMessageID(FlowModel& flow)
{
    const WorkItem item = realMessageWithoutID();
    flow.replies()->setOnRealProposals(nullptr, [](const QStringList&, ReplyIntent, quint64) {});
    flow.setItems({item});
    flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
    flow.replies()->fillProposal(flow.replies()->currentBatch(), item.id, QStringLiteral("Bien reçu."));
    flow.replies()->validateCurrent();
    return flow.replies()->proposals().value(0).status;
}

const QString kMissingMessageID =
    QStringLiteral("message sans identifiant : impossible de le retrouver dans Mail");

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture::Store> m_store;
    QTemporaryDir m_cacheDir;
    std::unique_ptr<InMemoryDefaults> m_defaults;
    std::shared_ptr<Testing::FlakySecretStore> m_secrets;
    std::shared_ptr<HeldTransport> m_vendor;
    std::unique_ptr<AppState> m_state;

    std::unique_ptr<AppState> makeTestState()
    {
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<AnthropicProvider>(m_vendor, QUrl(QStringLiteral("https://vendor.invalid/")))};
        AIService ai(providers, SecretWorker::make(m_secrets));
        auto host = std::make_shared<MailStandIn::StandInScriptHost>(m_store->store().root());
        host->setPause([](int) {});
        const OsascriptRunner runner(QStringLiteral(CORVELLE_OSASCRIPT));
        auto cache = std::make_unique<AnalysisCache>(m_cacheDir.path(), ai.keyStore());
        return std::make_unique<AppState>(ai, std::make_shared<MailAutomationService>(host),
                                          std::make_shared<AppleScriptCleanupService>(runner),
                                          std::make_shared<AppleScriptReadingService>(runner),
                                          std::make_unique<PreferencesStore>(*m_defaults), std::move(cache));
    }

    void addMessage(const QString& subject, const QString& messageId, qint64 age)
    {
        m_store->store().addMessage(kAccount, kInbox,
                                    Fixture::received(Fixture::message(subject, messageId), age));
    }

    // Reads the inbox through the state's reading service into the flow, and gives every item an
    // analysis that asks for a reply. Returns the item ids by subject.
    QHash<QString, QString> readInbox()
    {
        const QList<ReadMessage> messages = Testing::await(
            m_state->reader().recentMessages(kAccount, kInbox, 50, 8000, {}, std::stop_token{}));
        FlowModel& flow = m_state->flowModel();
        if (!flow.sources()->useMail(kAccount, kInbox, messages, QDateTime::currentDateTime()))
            return {};
        QHash<QString, QString> ids;
        for (const WorkItem& item : flow.items()) {
            flow.apply(replyAnalysis(), item.id, item.contentHash);
            ids.insert(item.subject, item.id);
        }
        return ids;
    }

    QList<WorkItem> itemsOf(const QStringList& ids) const
    {
        QList<WorkItem> out;
        for (const WorkItem& item : m_state->flowModel().items()) {
            if (ids.contains(item.id))
                out.append(item);
        }
        return out;
    }

    std::optional<ReplyProposal> proposalOf(const QString& id) const
    {
        for (const ReplyProposal& p : m_state->flowModel().replies()->proposals()) {
            if (p.id == id)
                return p;
        }
        return std::nullopt;
    }

    bool nothingGenerating() const
    {
        for (const ReplyProposal& p : m_state->flowModel().replies()->proposals()) {
            if (p.status.is(Kind::generating))
                return false;
        }
        return true;
    }

    void saveKey()
    {
        m_secrets->save(QStringLiteral("sk-test"), kSecretMarker + QStringLiteral("anthropic"));
    }

    int draftsInStore() { return int(m_store->store().messages(kAccount, kDrafts).size()); }

private Q_SLOTS:
    void init()
    {
        MailStandIn::AccountRecord account = Fixture::accountNamed(kAccount);
        account.draftsFolder = kDrafts;
        account.trashFolder = QStringLiteral("Corbeille");
        m_store = std::make_unique<Fixture::Store>(QList<MailStandIn::AccountRecord>{account});
        m_store->store().createFolder(kAccount, kDrafts);
        m_store->store().createFolder(kAccount, account.trashFolder);
        m_store->store().createFolder(kAccount, kInbox);
        addMessage(QStringLiteral("Devis cuisine"), QStringLiteral("m1@client.example"), 3000);
        addMessage(QStringLiteral("Facture mars"), QStringLiteral("m2@client.example"), 2000);
        addMessage(QStringLiteral("Rendez-vous"), QStringLiteral("m3@client.example"), 1000);
        m_defaults = std::make_unique<InMemoryDefaults>();
        m_secrets = std::make_shared<Testing::FlakySecretStore>();
        m_vendor = std::make_shared<HeldTransport>(answer);
        m_vendor->holding = false;
        m_state = makeTestState();
    }

    void cleanup()
    {
        m_state.reset();
        m_store.reset();
    }

    // --- construction

    void freshState_holdsTheDemoFlowAndNothingOpen()
    {
        const FlowModel& flow = m_state->flowModel();
        QCOMPARE(flow.items().size(), 50);
        QVERIFY(flow.sources()->source().isDemo());
        QVERIFY(!m_state->lastExtensionIntent());
        QVERIFY(!m_state->showsReadSheet());
        QVERIFY(!m_state->showsOnboarding());
        QVERIFY(!m_state->showsSettings());
        QVERIFY(flow.replies()->proposals().isEmpty()); // nothing is being drafted

        const FlowContext ctx = m_state->flowContext();
        QVERIFY(ctx.isAlive());
        QCOMPARE(ctx.flowModel, &m_state->flowModel());
        QCOMPARE(ctx.mail, &m_state->mail());
        QCOMPARE(ctx.reader, &m_state->reader());
        QCOMPARE(ctx.preferences, &m_state->preferences());
        QCOMPARE(ctx.analysisCache, &m_state->analysisCache());
        QCOMPARE(ctx.replies, &m_state->replies());
        QCOMPARE(ctx.cleanup, &m_state->cleanup());
        QCOMPARE(ctx.mailReadModel, &m_state->mailReadModel());
        QCOMPARE(ctx.analysisModel, &m_state->analysisModel());
        QVERIFY(!m_state->analysisModel().request());
        QVERIFY(m_state->bench().results().isEmpty());
        QVERIFY(m_state->mailReadModel().phase().kind() == MailReadModel::Phase::Kind::idle);
        QVERIFY(m_state->cleanupModel().phase().kind() == CleanupModel::Phase::Kind::setup);
        QVERIFY(!m_state->cleanupModel().isTrashing());
        const CleanupContext cleanupCtx = m_state->cleanupContext();
        QVERIFY(cleanupCtx.isAlive());
        QCOMPARE(cleanupCtx.cleanup, &m_state->cleanup());
        // No update controller in a test run.
        QVERIFY(!m_state->updater().controller());
        // classifier and replies share the state's providers and secret store.
        QCOMPARE(m_state->classifier().ai().keyStore(), m_state->ai().keyStore());
        QCOMPARE(m_state->replies().ai().provider(AIProviderKind::anthropic),
                 m_state->ai().provider(AIProviderKind::anthropic));
    }

    // The state wires the flow's two reply hooks to its draft service: a real message gets a proposal
    // that the service drafts (here it has no writing model), not the exclusion of a flow that cannot
    // draft, and validating a reply reaches the service.
    void replyHooks_reachTheDraftService()
    {
        FlowModel& flow = m_state->flowModel();
        flow.setItems({realMessageWithoutID()});
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QVERIFY(flow.replies()->exclusions().isEmpty());
        QCOMPARE(flow.replies()->proposals().size(), 1);
        QTRY_COMPARE(flow.replies()->proposals().first().status,
                     ReplyProposal::Status::failed(
                         QStringLiteral("Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.")));
        flow.replies()->setReviewing(false);
        QCOMPARE(validatedReplyWithoutMessageID(flow),
                 ReplyProposal::Status::failed(MailError::script(-1, kMissingMessageID).description()));
    }

    void makeState_buildsBothVendorsOverTheTestDefaults()
    {
        InMemoryDefaults defaults;
        const std::unique_ptr<AppState> state = makeState(defaults);
        QVERIFY(state->ai().provider(AIProviderKind::openAI));
        QVERIFY(state->ai().provider(AIProviderKind::anthropic));
        QCOMPARE(&state->preferences().defaults(), static_cast<Defaults*>(&defaults));
        QCOMPARE(state->flowModel().items().size(), 50);
        // Under tests the default cache is a fresh temporary one.
        QVERIFY(state->analysisCache().filePath().contains(QStringLiteral("brivane-tests-")));
        // Its draft creator is wired.
        QCOMPARE(validatedReplyWithoutMessageID(state->flowModel()),
                 ReplyProposal::Status::failed(MailError::script(-1, kMissingMessageID).description()));
    }

    void flags_announceOnlyRealChanges()
    {
        using Setter = void (AppState::*)(bool);
        using Getter = bool (AppState::*)() const;
        using Signal = void (AppState::*)();
        const std::tuple<Setter, Getter, Signal> flags[] = {
            {&AppState::setShowsReadSheet, &AppState::showsReadSheet, &AppState::showsReadSheetChanged},
            {&AppState::setShowsOnboarding, &AppState::showsOnboarding, &AppState::showsOnboardingChanged},
            {&AppState::setShowsSettings, &AppState::showsSettings, &AppState::showsSettingsChanged}};
        for (const auto& [set, get, changed] : flags) {
            QSignalSpy spy(m_state.get(), changed);
            (m_state.get()->*set)(false);
            QCOMPARE(spy.count(), 0);
            (m_state.get()->*set)(true);
            (m_state.get()->*set)(true);
            QCOMPARE(spy.count(), 1);
            QVERIFY((m_state.get()->*get)());
            (m_state.get()->*set)(false);
            QCOMPARE(spy.count(), 2);
        }
    }

    // --- URLs from the Mail extension

    void handle_readsTheRawText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("compose");
        QTest::addRow("compose") << QStringLiteral("corvelle://compose") << true;
        QTest::addRow("compose with path, query and fragment")
            << QStringLiteral("corvelle://compose/x?y=1#z") << true;
        QTest::addRow("compose with user and port") << QStringLiteral("corvelle://me@compose:8080") << true;
        QTest::addRow("other host") << QStringLiteral("corvelle://settings") << false;
        QTest::addRow("host in capitals") << QStringLiteral("corvelle://COMPOSE") << false;
        QTest::addRow("host percent-encoded") << QStringLiteral("corvelle://comp%6Fse") << false;
        QTest::addRow("no host") << QStringLiteral("corvelle:compose") << false;
        QTest::addRow("empty host") << QStringLiteral("corvelle:///compose") << false;
        QTest::addRow("other scheme") << QStringLiteral("other://compose") << false;
        QTest::addRow("scheme in capitals") << QStringLiteral("CORVELLE://compose") << false;
        QTest::addRow("scheme capitalised") << QStringLiteral("Corvelle://compose") << false;
        QTest::addRow("no scheme") << QStringLiteral("//compose") << false;
        QTest::addRow("leading space") << QStringLiteral(" corvelle://compose") << false;
        QTest::addRow("empty") << QString() << false;
    }
    void handle_readsTheRawText()
    {
        QFETCH(QString, url);
        QFETCH(bool, compose);
        QSignalSpy spy(m_state.get(), &AppState::lastExtensionIntentChanged);
        m_state->handle(url);
        QCOMPARE(m_state->lastExtensionIntent().has_value(), compose);
        QCOMPARE(spy.count(), compose ? 1 : 0);
    }

    void handle_announcesEveryComposeAndAnotherHostClearsIt()
    {
        QSignalSpy spy(m_state.get(), &AppState::lastExtensionIntentChanged);
        m_state->handle(QStringLiteral("corvelle://compose"));
        m_state->handle(QStringLiteral("corvelle://compose"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(m_state->lastExtensionIntent(), SharedConstants::Intent::composeAssistant);

        // Another scheme or no host leaves the intent alone; another host writes none.
        m_state->handle(QStringLiteral("other://settings"));
        m_state->handle(QStringLiteral("corvelle:settings"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(m_state->lastExtensionIntent(), SharedConstants::Intent::composeAssistant);
        m_state->handle(QStringLiteral("corvelle://settings"));
        QCOMPARE(spy.count(), 3);
        QVERIFY(!m_state->lastExtensionIntent());
        m_state->handle(QStringLiteral("corvelle://settings"));
        QCOMPARE(spy.count(), 3);
    }

    // --- onboarding

    void needsOnboarding_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("openai");    // "-" for none
        QTest::addColumn<QString>("anthropic"); // "-" for none
        QTest::addColumn<bool>("failingStore");
        QTest::addColumn<bool>("needed");
        const QString none = QStringLiteral("-");
        QTest::addRow("completed, no key") << true << none << none << false << false;
        QTest::addRow("completed, failing keyring") << true << none << none << true << false;
        QTest::addRow("no key") << false << none << none << false << true;
        QTest::addRow("Anthropic key only") << false << none << QStringLiteral("sk-a") << false << false;
        QTest::addRow("OpenAI key only") << false << QStringLiteral("sk-o") << none << false << false;
        QTest::addRow("empty key counts") << false << QString() << none << false << false;
        QTest::addRow("failing keyring") << false << QStringLiteral("sk-o") << none << true << true;
    }
    void needsOnboarding()
    {
        QFETCH(bool, completed);
        QFETCH(QString, openai);
        QFETCH(QString, anthropic);
        QFETCH(bool, failingStore);
        QFETCH(bool, needed);
        m_state->preferences().setOnboardingCompleted(completed);
        if (openai != QStringLiteral("-"))
            m_secrets->save(openai, kSecretMarker + QStringLiteral("openai"));
        if (anthropic != QStringLiteral("-"))
            m_secrets->save(anthropic, kSecretMarker + QStringLiteral("anthropic"));
        m_secrets->failReads = failingStore;
        // What the window's content does when it appears: the answer opens the onboarding or not.
        m_state->askOnboarding();
        m_state->openOnboardingOrResume();
        QTRY_COMPARE(m_state->showsOnboarding(), needed);
    }

    // --- drafting through the flow model's hooks

    void replies_areDraftedOneAtATimeAndCreatedInMail()
    {
        saveKey();
        m_state->preferences().ai()->setWritingInstructions(QStringLiteral("  Signe Claire.  "));
        const QHash<QString, QString> ids = readInbox();
        QCOMPARE(ids.size(), 3);
        FlowModel& flow = m_state->flowModel();
        m_vendor->holding = true;

        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_COMPARE(m_vendor->requests.size(), 1);
        // The second request starts only once the first text is handed back.
        for (int sent = 1; sent <= 3; ++sent) {
            QCOMPARE(m_vendor->requests.size(), sent);
            QCOMPARE(m_vendor->inFlight, 1);
            m_vendor->release(1);
            QTRY_VERIFY(m_vendor->requests.size() == sent + 1 || nothingGenerating());
        }
        QCOMPARE(m_vendor->maxInFlight, 1);
        QStringList order;
        for (const HTTPRequest& r : std::as_const(m_vendor->requests))
            order << subjectOf(r);
        QStringList expected;
        for (const ReplyProposal& p : flow.replies()->proposals())
            expected << itemsOf({p.id}).first().subject;
        QCOMPARE(order, expected);
        QVERIFY(systemOf(m_vendor->requests.first())
                    .contains(QStringLiteral("Signe Claire.\nObjectif : accuser réception")));

        for (const ReplyProposal& p : flow.replies()->proposals()) {
            QVERIFY(p.status.is(Kind::toReview));
            QCOMPARE(p.text, replyText(itemsOf({p.id}).first().subject));
        }

        // Validating creates each draft in Mail's store.
        QCOMPARE(draftsInStore(), 0);
        for (int i = 0; i < 3; ++i)
            flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewSummary().validated, 3);
        QCOMPARE(draftsInStore(), 3);
        const QList<MailStandIn::MessageRecord> drafts = m_store->store().messages(kAccount, kDrafts);
        const QByteArray raw = m_store->store().rawMessage(kAccount, kDrafts, drafts.first());
        QVERIFY(raw.contains("In-Reply-To: <m"));
        for (const QString& id : ids)
            QCOMPARE(itemsOf({id}).first().state, WorkState::draftReady);
    }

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
        flow.replies()->setValidatedSlots(QStringLiteral("  jeudi 9 h ou vendredi 15 h \n"));
        flow.replies()->prepare(flow.items(), ReplyIntent::proposeSlots);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_VERIFY(nothingGenerating());
        QCOMPARE(m_vendor->requests.size(), 3);
        for (const HTTPRequest& request : std::as_const(m_vendor->requests)) {
            const QString system = systemOf(request);
            QVERIFY2(
                system.contains(QStringLiteral(
                    "Vouvoie.\nObjectif : proposer uniquement ces créneaux : jeudi 9 h ou vendredi 15 h.")),
                qPrintable(system));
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
            const QList<MailStandIn::MessageRecord> inbox = m_store->store().messages(kAccount, kInbox);
            for (const MailStandIn::MessageRecord& r : inbox)
                m_store->store().deleteMessages(kAccount, kInbox, {r.id});
        }
        flow.replies()->validateCurrent();
        const ReplyProposal p = *proposalOf(item.id);
        const QString expected = withoutMessageID ? MailError::script(-1, kMissingMessageID).description()
                                                  : MailError::messageNotFound().description();
        QCOMPARE(p.status, ReplyProposal::Status::failed(expected));
        QCOMPARE(draftsInStore(), 0);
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
        QTRY_COMPARE(m_vendor->inFlight, 1);

        // The review closes and a new batch for another item opens while the first text is held.
        flow.replies()->setReviewing(false);
        flow.replies()->prepare(itemsOf({devis}), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 1);
        // Both runs go on: the second does not wait for the first, nor stop it.
        QTRY_COMPARE(m_vendor->inFlight, 2);
        m_vendor->release(1);
        QTRY_COMPARE(m_vendor->inFlight, 1);
        QCoreApplication::processEvents();
        QVERIFY(proposalOf(devis)->status.is(Kind::generating));
        QVERIFY(!proposalOf(facture));
        m_vendor->releaseAll();
        QTRY_VERIFY(proposalOf(devis)->status.is(Kind::toReview));
        QCOMPARE(proposalOf(devis)->text, replyText(QStringLiteral("Devis cuisine")));
        QTRY_COMPARE(m_vendor->inFlight, 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_vendor->requests.size(), 2);
    }

    void itemGoneBeforeItsTurn_staysGeneratingAndTheNextIsDrafted()
    {
        saveKey();
        const QHash<QString, QString> ids = readInbox();
        FlowModel& flow = m_state->flowModel();
        m_vendor->holding = true;
        flow.replies()->prepare(flow.items(), ReplyIntent::proposeSlots);
        QTRY_COMPARE(m_vendor->requests.size(), 1);
        const QString first = flow.replies()->proposals().at(0).id;
        const QString second = flow.replies()->proposals().at(1).id;
        const QString third = flow.replies()->proposals().at(2).id;

        // Settings changed mid-batch reach no request still to come.
        flow.replies()->setValidatedSlots(QStringLiteral("  mardi 10 h  "));
        m_state->preferences().ai()->setWritingInstructions(QStringLiteral("Tutoie."));
        QList<WorkItem> remaining;
        for (const WorkItem& w : flow.items()) {
            if (w.id != second)
                remaining.append(w);
        }
        flow.setItems(remaining);
        m_vendor->holding = false;
        m_vendor->releaseAll();
        QTRY_VERIFY(proposalOf(third)->status.is(Kind::toReview));
        QVERIFY(proposalOf(first)->status.is(Kind::toReview));
        QVERIFY(proposalOf(second)->status.is(Kind::generating));
        QCOMPARE(m_vendor->requests.size(), 2);
        const QString system = systemOf(m_vendor->requests.last());
        QVERIFY(system.contains(QStringLiteral("[créneaux à préciser]")));
        QVERIFY(!system.contains(QStringLiteral("Tutoie.")));
    }

    // --- end to end: read, analyse and stop, re-read, draft, next launch

    // The keyring was locked at launch and its prompt dismissed: the cache's key could not be read,
    // so the folder comes in unanalysed although the cache holds its analyses. Once the user unlocks
    // the keyring in the settings (a key saved) and comes back, the key is asked again and the cached
    // analyses apply; "Analyser…" then has nothing left to send.
    void lockedKeyringAtLaunch_cachedAnalysesApplyOnceUnlockedInTheSettings()
    {
        const QList<ReadMessage> messages = Testing::await(
            m_state->reader().recentMessages(kAccount, kInbox, 50, 8000, {}, std::stop_token{}));
        QCOMPARE(messages.size(), 3);
        {
            AnalysisCache earlierLaunch(m_cacheDir.path(), SecretWorker::make(m_secrets));
            Testing::await(earlierLaunch.ready(true));
            for (const ReadMessage& message : messages)
                earlierLaunch.store(replyAnalysis(), message.contentHash(), QDateTime::currentDateTime());
        }
        m_state.reset();
        m_secrets->failReads = true;
        m_state = makeTestState();
        MailReadModel& reading = m_state->mailReadModel();
        FlowModel& flow = m_state->flowModel();
        reading.setAccount(kAccount);
        reading.setMailbox(kInbox);
        reading.read(m_state->flowContext());
        QTRY_COMPARE_WITH_TIMEOUT(reading.phase().kind(), MailReadModel::Phase::Kind::done, 60000);
        QTRY_VERIFY(m_state->analysisCache().isReady());
        QCOMPARE(AnalysisModel::pendingCount(flow), qsizetype(3));

        m_secrets->failReads = false;
        m_state->setShowsSettings(true);
        Testing::await(m_state->ai().saveKeyAsync(QStringLiteral("sk-test"), AIProviderKind::anthropic));
        m_state->setShowsSettings(false);
        QTRY_COMPARE(AnalysisModel::pendingCount(flow), qsizetype(0));
        m_state->analysisModel().prepare(m_state->flowContext());
        QTRY_COMPARE(m_state->analysisModel().fromCache(), 0);
        QVERIFY(!m_state->analysisModel().request());
        QVERIFY(m_vendor->requests.isEmpty());
    }

    void readAnalyseStopRereadDraftAndResume()
    {
        saveKey();
        for (int n = 4; n <= 8; ++n)
            addMessage(QStringLiteral("Demande %1").arg(n), QStringLiteral("m%1@client.example").arg(n),
                       900 - n);
        MailReadModel& reading = m_state->mailReadModel();
        FlowModel& flow = m_state->flowModel();

        // Read: progress, merge report, folder remembered.
        QList<MailReadModel::Phase> phases;
        connect(&reading, &MailReadModel::phaseChanged, this, [&] { phases.append(reading.phase()); });
        reading.setAccount(kAccount);
        reading.setMailbox(kInbox);
        reading.setLimit(20);
        reading.read(m_state->flowContext());
        QTRY_COMPARE_WITH_TIMEOUT(reading.phase().kind(), MailReadModel::Phase::Kind::done, 60000);
        QVERIFY(phases.first().isReading());
        QCOMPARE(reading.phase().count(), 8);
        QCOMPARE(flow.sources()->lastMerge()->added, 8);
        QVERIFY(!flow.sources()->source().isDemo());
        QCOMPARE(m_state->preferences().lastReadFolder()->folder, (FolderChoice{kAccount, kInbox}));

        // Consent data and the daily limit: 7 of the 8 today.
        AnalysisModel& analysis = m_state->analysisModel();
        m_state->preferences().setAnalysisDailyLimit(7);
        analysis.prepare(m_state->flowContext());
        QTRY_VERIFY(analysis.request());
        QVERIFY(!analysis.setupError());
        const AnalysisModel::Request request = *analysis.request();
        QCOMPARE(request.ids.size(), 7);
        QVERIFY(request.limitNote);
        QCOMPARE(request.config.provider, AIProviderKind::anthropic);

        // Three at a time; stopped during the second batch: a count, no error, each call counted once.
        m_vendor->holding = true;
        analysis.start(m_state->flowContext(), request);
        QTRY_COMPARE(m_vendor->inFlight, 3);
        m_vendor->release(3);
        QTRY_COMPARE(m_vendor->requests.size(), 6);
        QTRY_COMPARE(m_vendor->inFlight, 3);
        analysis.cancel();
        QTRY_COMPARE(analysis.phase().kind(), AnalysisModel::Phase::Kind::cancelled);
        QCOMPARE(analysis.phase().analysed(), 3);
        QVERIFY(!analysis.setupError());
        QCOMPARE(m_vendor->maxInFlight, 3);
        QCOMPARE(m_state->preferences().analysesToday(QDateTime::currentDateTime()), 6);
        QStringList analysed;
        for (const WorkItem& item : flow.items()) {
            QVERIFY(!item.processing.isFailed());
            if (item.processing.isAnalysed())
                analysed << item.id;
        }
        QCOMPARE(analysed.size(), 3);
        m_vendor->holding = false;
        m_vendor->releaseAll();
        const qsizetype sent = m_vendor->requests.size();

        // Re-read: nothing changed, the analyses stay.
        reading.reread(m_state->flowContext());
        QTRY_COMPARE_WITH_TIMEOUT(reading.phase().kind(), MailReadModel::Phase::Kind::done, 60000);
        QCOMPARE(flow.sources()->lastMerge()->unchanged, 8);
        for (const WorkItem& item : itemsOf(analysed))
            QCOMPARE(item.summary, QStringLiteral("Résumé de ") + item.subject);

        // Draft the replies of the analysed items and create them in Mail.
        flow.replies()->prepare(itemsOf(analysed), ReplyIntent::acknowledge);
        QCOMPARE(flow.replies()->proposals().size(), 3);
        QTRY_VERIFY(nothingGenerating());
        QCOMPARE(m_vendor->requests.size(), sent + 3);
        for (int i = 0; i < 3; ++i)
            flow.replies()->validateCurrent();
        QCOMPARE(flow.replies()->reviewSummary().validated, 3);
        QCOMPARE(draftsInStore(), 3);

        // Next launch: the remembered folder is read again and the cached analyses come back.
        m_state.reset();
        m_vendor->requests.clear();
        m_state = makeTestState();
        m_state->mailReadModel().resumeLastFolder(m_state->flowContext());
        QTRY_COMPARE_WITH_TIMEOUT(m_state->mailReadModel().phase().kind(), MailReadModel::Phase::Kind::done,
                                  60000);
        QCOMPARE(m_state->flowModel().items().size(), 8);
        for (const WorkItem& item : itemsOf(analysed))
            QCOMPARE(item.summary, QStringLiteral("Résumé de ") + item.subject);
        QVERIFY(m_vendor->requests.isEmpty());
    }

    // --- teardown

    void destroyingTheStateWhileReadingAnalysingAndDrafting_crashesNothing()
    {
        saveKey();
        readInbox();
        FlowModel& flow = m_state->flowModel();
        // One item left to analyse, two to draft.
        QList<WorkItem> items = flow.items();
        items.first().processing = ProcessingStatus::notAnalysed();
        flow.setItems(items);
        m_vendor->holding = true;

        m_state->mailReadModel().reread(m_state->flowContext());
        QVERIFY(m_state->mailReadModel().phase().isReading());
        m_state->analysisModel().prepare(m_state->flowContext());
        QTRY_VERIFY(m_state->analysisModel().request());
        m_state->analysisModel().start(m_state->flowContext(), *m_state->analysisModel().request());
        QTRY_COMPARE(m_vendor->inFlight, 1);
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QTRY_COMPARE(m_vendor->inFlight, 2);

        m_state.reset();
        // Every request in flight is stopped; the read's child ends; nothing reaches the state.
        QTRY_COMPARE(m_vendor->inFlight, 0);
        m_vendor->releaseAll();
        QTest::qWait(200);
        QCOMPARE(m_vendor->requests.size(), 2);
    }

    void destroyingTheStateWhileDrafting_crashesNothing()
    {
        saveKey();
        readInbox();
        FlowModel& flow = m_state->flowModel();
        m_vendor->holding = true;
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QTRY_COMPARE(m_vendor->inFlight, 1);
        m_state.reset();
        // The request in flight is stopped and nothing reaches the destroyed flow model.
        QTRY_COMPARE(m_vendor->inFlight, 0);
        m_vendor->releaseAll();
        QTest::qWait(0);
        QCOMPARE(m_vendor->requests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_AppState.moc"
