#include "AppStateHarness.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Flow/DraftService.h"
#include "Features/Shared/Theme.h"
#include "support/ErrorOf.h"

#include <QTest>

using namespace Corvelle;
using namespace AppStateTesting;

// The state as the application builds it: its services and models, the extension's URLs, the
// onboarding's question, a whole read, analysis and drafting, and its end while work is under way.
class TestAppState : public QObject, private Harness
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
        QCOMPARE(ctx.replies, &m_state->replies());
        QCOMPARE(ctx.preferences, &m_state->preferences());
        QCOMPARE(ctx.analysisCache, &m_state->analysisCache());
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
        // The assistant and the flow reach the same reply service; the classifier and the replies
        // call the state's vendor with the key of the state's secret store.
        const AssistantContext assistantCtx = m_state->assistantContext();
        QVERIFY(assistantCtx.isAlive());
        QCOMPARE(assistantCtx.mail, &m_state->mail());
        QCOMPARE(assistantCtx.preferences, &m_state->preferences());
        QCOMPARE(assistantCtx.replies, ctx.replies);
        QCOMPARE(assistantCtx.classifier, &m_state->classifier());
        saveKey();
        MailMessageSnapshot message;
        message.subject = QStringLiteral("Devis cuisine");
        Testing::await(ctx.replies->draftReply(message, ReplyTone::professional, QString(),
                                               AIProviderKind::anthropic, QStringLiteral("m")));
        // The vendor's analysis is no classification: only the call matters here.
        QVERIFY(Testing::errorOf<ClassificationError>([&] {
            Testing::await(assistantCtx.classifier->classify(message, {}, AIProviderKind::anthropic,
                                                             QStringLiteral("m")));
        }));
        QCOMPARE(m_vendor->requests.size(), 2);
        for (const HTTPRequest& request : std::as_const(m_vendor->requests))
            QCOMPARE(request.headers.value(0), (std::pair<QByteArray, QByteArray>("x-api-key", "sk-test")));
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
        // The same service, reached straight.
        ReplyProposal proposal;
        proposal.id = realMessageWithoutID().id;
        proposal.text = QStringLiteral("Bien reçu.");
        const std::optional<MailError> error = Testing::errorOf<MailError>(
            [&] { m_state->drafts().create(m_state->flowContext(), proposal, realMessageWithoutID()); });
        QVERIFY(error);
        QCOMPARE(error->description(), MailError::script(-1, kMissingMessageID).description());
    }

    void makeState_buildsBothVendorsOverTheTestDefaults()
    {
        InMemoryDefaults defaults;
        const std::unique_ptr<AppState> state = makeState(defaults);
        for (AIProviderKind kind : AIProviderKinds::allCases()) {
            Testing::await(state->ai().saveKeyAsync(QStringLiteral("sk-test"), kind));
            QCOMPARE(Testing::await(state->ai().resolveAsync(kind)).first->kind(), kind);
        }
        QCOMPARE(&state->preferences().defaults(), static_cast<Defaults*>(&defaults));
        QCOMPARE(state->flowModel().items().size(), 50);
        // Under tests the default cache is a fresh temporary one.
        QVERIFY(state->analysisCache().filePath().contains(QStringLiteral("brivane-tests-")));
        // Its draft creator is wired.
        QCOMPARE(validatedReplyWithoutMessageID(state->flowModel()),
                 ReplyProposal::Status::failed(MailError::script(-1, kMissingMessageID).description()));
    }

    // The desktop's wish for less motion, as the application holds it, reaches the assistant: a reply
    // shows whole at once, otherwise it grows step by step.
    void reduceMotion_reachesTheAssistantsDraft_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::addRow("less motion") << true;
        QTest::addRow("motion") << false;
    }
    void reduceMotion_reachesTheAssistantsDraft()
    {
        QFETCH(bool, reduce);
        DS::Theme::instance().setReduceMotion(reduce);
        const auto restore = qScopeGuard([] { DS::Theme::instance().setReduceMotion(false); });
        saveKey();
        AssistantModel& assistant = m_state->assistantModel();
        MailMessageSnapshot message;
        message.subject = QStringLiteral("Devis cuisine");
        message.sender = QStringLiteral("Claire <claire@client.example>");
        assistant.setMessage(message);
        QSignalSpy drafts(&assistant, &AssistantModel::draftChanged);
        assistant.generateReply(m_state->assistantContext());
        QCOMPARE(assistant.activity(), AssistantModel::Activity::writing);
        QTRY_COMPARE_WITH_TIMEOUT(assistant.activity(), AssistantModel::Activity::idle, 60000);
        QCOMPARE(assistant.draft(), replyText(message.subject));
        if (reduce)
            QCOMPARE(drafts.count(), 1);
        else
            QVERIFY2(drafts.count() > 2, qPrintable(QString::number(drafts.count())));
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

    // --- end to end: read, analyse and stop, re-read, draft, next launch

    // The keyring was locked at launch and its prompt dismissed: the cache's key could not be read,
    // so the folder comes in unanalysed although the cache holds its analyses. Once the user unlocks
    // the keyring in the settings (a key saved) and comes back, the key is asked again and the cached
    // analyses apply; "Analyser…" then has nothing left to send.
    void lockedKeyringAtLaunch_cachedAnalysesApplyOnceUnlockedInTheSettings()
    {
        const QList<ReadMessage> messages = Testing::await(
            m_state->flowContext().reader->recentMessages(kAccount, kInbox, 50, 8000, {}, std::stop_token{}));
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
        QCOMPARE(flow.items().size(), 8);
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
        // The cached analyses apply once the cache has its key, which may come after the read.
        const auto summaries = [&] {
            QStringList shown;
            for (const WorkItem& item : itemsOf(analysed))
                shown << item.summary;
            return shown;
        };
        QStringList expected;
        for (const WorkItem& item : itemsOf(analysed))
            expected << QStringLiteral("Résumé de ") + item.subject;
        QTRY_COMPARE(summaries(), expected);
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

// With a GUI application, as the application runs: the assistant asks it about motion.
QTEST_MAIN(TestAppState)
#include "tst_AppState.moc"
