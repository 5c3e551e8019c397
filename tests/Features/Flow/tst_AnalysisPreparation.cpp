/*
 * The tests build a Harness over a list of work items, prepare an analysis with h.prepared() or
 * prepare(h.ctx()), and compare what the model then holds: the request, the number restored from
 * the cache and the setup error. No run is started here, so the held transport has to stay empty
 * and the day's count unchanged by a preparation. Results that depend on the key lookup arrive
 * later through the event loop and are awaited with the QTRY macros. What prepare() settles before
 * returning is compared directly.
 */
#include "AnalysisFixtures.h"
#include "Core/Security/KeychainService.h"
#include "support/HeldSecretStore.h"

#include <QSignalSpy>
#include <QTest>

// Preparing an analysis: cached analyses first, the consent request, what is missing, the key
// looked up off the window's thread, and what the daily limit leaves.
using namespace Corvelle;
using namespace Corvelle::AnalysisFixtures;
using Phase = AnalysisModel::Phase;

// Each slot builds its own Harness, so no preference, key or cached analysis passes from one test
// or data row to the next.
class TestAnalysisPreparation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three harnesses cover a partly cached list, a fully cached one and one with nothing but
    // demonstration items.
    void prepare_restoresCachedAnalysesBeforeAskingAnything()
    {
        QList<WorkItem> items = pendingItems(3);
        items.prepend(demoItem(1));
        Harness h(items);
        // The cache is keyed by content, not by message id: "hash-2" is the present content of
        // message 2, so this entry is the one that gets applied.
        h.cache->store(cachedAnalysis(QStringLiteral("En cache")), QStringLiteral("hash-2"), at(1, 8));
        // Cached under a content the item no longer has: not applied.
        h.cache->store(cachedAnalysis(QStringLiteral("Ancien contenu")), QStringLiteral("hash-old-3"),
                       at(1, 8));

        // Message 2 has been restored by now, which leaves 1 and 3 to ask about, in list order.
        const AnalysisModel::Request request = h.prepared();
        QCOMPARE(h.model->fromCache(), 1);
        QCOMPARE(h.item(2).processing, ProcessingStatus::analysed());
        QCOMPARE(h.item(2).summary, QStringLiteral("En cache"));
        QCOMPARE(h.item(2).nature, MailNature::invoice);
        QCOMPARE(request.ids, QStringList({pendingItem(1).id, pendingItem(3).id}));
        // The demonstration item and the restored one are not pending.
        QCOMPARE(AnalysisModel::pendingCount(*h.flow), 2);
        // A restored analysis costs no unit of the daily limit and sends nothing.
        QCOMPARE(h.today(), 0);
        QVERIFY(h.held().requests.isEmpty());

        // Everything found in the cache: no request, no error.
        Harness all(pendingItems(2));
        // Each entry uses the message's own contentHash, so both lookups hit and no message is
        // left to ask about.
        for (int n = 1; n <= 2; ++n)
            all.cache->store(cachedAnalysis(QStringLiteral("c")), pendingItem(n).contentHash, at(1, 8));
        // prepare() is called directly because no request is expected to come out of it. The
        // checks follow without a wait, so the cached case has to be settled before prepare()
        // returns.
        all.model->prepare(all.ctx());
        QCOMPARE(all.model->fromCache(), 2);
        QVERIFY(!all.model->request());
        QVERIFY(!all.model->setupError());

        // Demonstration items only: nothing to do.
        Harness demo({demoItem(1), demoItem(2)});
        // Demonstration items are neither looked up with success nor offered, and an empty result
        // is not reported as an error.
        demo.model->prepare(demo.ctx());
        QCOMPARE(demo.model->fromCache(), 0);
        QVERIFY(!demo.model->request());
        QVERIFY(!demo.model->setupError());
    }

    void prepare_buildsTheConsentRequest_data()
    {
        // The rows differ in provider and expected model; the remaining expectations in the test
        // apply to both.
        QTest::addColumn<AIProviderKind>("provider");
        QTest::addColumn<QString>("model");
        QTest::addRow("Anthropic") << AIProviderKind::anthropic << QStringLiteral("claude-haiku-5-5");
        QTest::addRow("OpenAI") << AIProviderKind::openAI << QStringLiteral("gpt-5.6-luna");
    }
    // One message is already analysed, one has failed and one is a demonstration item, so 1, 3 and
    // 4 of the four pending ones remain.
    void prepare_buildsTheConsentRequest()
    {
        QFETCH(AIProviderKind, provider);
        QFETCH(QString, model);
        QList<WorkItem> items = pendingItems(4);
        items[1].processing = ProcessingStatus::analysed();                  // done: not offered
        items[2].processing = ProcessingStatus::failed(QStringLiteral("x")); // failed: offered again
        // The insertion shifts what follows: the list becomes 1, demo 7, 2, 3, 4, so the failed
        // message 3 is found at index 3 when the estimate is compared below.
        items.insert(1, demoItem(7));
        Harness h(items);
        // Only the OpenAI key is added; the Anthropic row relies on the key the harness already
        // has.
        h.secrets->save(QStringLiteral("sk-oai"), QStringLiteral("apikey.openai"));
        h.preferences->ai()->setProvider(provider, AISettingsStore::Task::classification);
        // The spy is attached after the setup, so the single change counted below belongs to the
        // preparation.
        QSignalSpy requestSpy(h.model, &AnalysisModel::requestChanged);

        const AnalysisModel::Request request = h.prepared();
        QCOMPARE(requestSpy.size(), 1);
        QCOMPARE(request.ids, QStringList({pendingItem(1).id, pendingItem(3).id, pendingItem(4).id}));
        QCOMPARE(request.config.provider, provider);
        QCOMPARE(request.config.model, model);
        QCOMPARE(request.config.label, model);
        QCOMPARE(request.config.effort, std::optional(QStringLiteral("low")));
        QVERIFY(request.config.structured);
        QCOMPARE(request.config.maxBodyCharacters, 3000);
        QCOMPARE(request.config.escalationModel, std::nullopt);
        QCOMPARE(request.config.escalationThreshold, 0.6);
        // The expected estimate is made from the offered messages alone, with the price of the
        // chosen model and the same 3000 character limit as the request's configuration.
        QCOMPARE(request.estimate, AnalysisEstimate::make({pendingItem(1), items.at(3), pendingItem(4)},
                                                          AIPricing::price(provider, model), 3000));
        QCOMPARE(request.limitNote, std::nullopt);
        QCOMPARE(AnalysisModel::dataSentLabel(),
                 QStringLiteral(
                     "Expéditeur (nom et adresse), objet et texte de chaque message, abrégé s'il est long"));
        QVERIFY(h.held().requests.isEmpty());

        // Every preparation is a new request.
        h.model->prepare(h.ctx());
        // The polled condition dereferences request(), so it relies on the earlier request staying
        // in place until the new one replaces it. The new one offers the same messages under
        // another id.
        QTRY_VERIFY(h.model->request()->id != request.id);
        QCOMPARE(h.model->request()->ids, request.ids);
    }

    void prepare_reportsWhatIsMissing_data()
    {
        QTest::addColumn<AIProviderKind>("provider");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("countedToday");
        QTest::addColumn<QString>("error");
        // Each row has a single cause: the key rows have counted nothing today, and the limit rows
        // keep their key.
        QTest::addRow("no Anthropic key")
            << AIProviderKind::anthropic << false << 300 << 0
            << QStringLiteral("Aucune clé Anthropic enregistrée. Paramètres › IA.");
        QTest::addRow("no OpenAI key") << AIProviderKind::openAI << false << 300 << 0
                                       << QStringLiteral("Aucune clé OpenAI enregistrée. Paramètres › IA.");
        // The text names the limit, not the count: with 150 analysed under a limit of 100 it says
        // 100.
        const QString limitText =
            QStringLiteral("Limite du jour atteinte (%1 messages analysés). L'analyse "
                           "reprendra demain ; la limite se règle dans Paramètres › Général.");
        QTest::addRow("limit reached")
            << AIProviderKind::anthropic << true << 300 << 300 << limitText.arg(300);
        QTest::addRow("limit lowered below today's count")
            << AIProviderKind::anthropic << true << 100 << 150 << limitText.arg(100);
    }
    // A good preparation comes first, so the test can also tell that a failed one leaves the
    // earlier request untouched.
    void prepare_reportsWhatIsMissing()
    {
        QFETCH(AIProviderKind, provider);
        QFETCH(bool, withKey);
        QFETCH(int, limit);
        QFETCH(int, countedToday);
        QFETCH(QString, error);
        Harness h(pendingItems(2));
        const AnalysisModel::Request earlier = h.prepared();
        h.preferences->ai()->setProvider(provider, AISettingsStore::Task::classification);
        if (!withKey)
            h.secrets->remove(AIProviderKinds::keyAccount(provider));
        h.preferences->setAnalysisDailyLimit(limit);
        // The count is recorded at the harness's own time, h.now, so that it falls on the day the
        // preparation looks at.
        h.preferences->recordAnalyses(countedToday, h.now);

        h.model->prepare(h.ctx());
        QTRY_COMPARE(h.model->setupError(), std::optional(error));
        QCOMPARE(h.model->request(), std::optional(earlier));

        // The next preparation starts by clearing the error.
        h.secrets->save(QStringLiteral("k"), AIProviderKinds::keyAccount(provider));
        // 1000 is above the highest count in the rows, 300, so with the key saved again nothing is
        // missing.
        h.preferences->setAnalysisDailyLimit(1000);
        h.model->prepare(h.ctx());
        // There is no wait here: the error has to be gone when prepare() returns, before the key
        // lookup has answered.
        QCOMPARE(h.model->setupError(), std::nullopt);
    }

    // The key is looked up on the key store's thread: prepare() returns while the keyring is asked
    // (an unlock prompt), and the answer sets the request; a keyring that refuses or never answers is
    // said in the key store's French words, not as a missing key, and no vendor is asked.
    void prepare_asksTheKeyStoreOffTheWindowsThread_data()
    {
        // "failure" is what the store reports, "answers" tells whether the lookup is ever let
        // through, and "said" is the error expected on the model, none meaning a request.
        QTest::addColumn<std::optional<qint32>>("failure");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<std::optional<qint32>>("said");
        QTest::addRow("key stored") << std::optional<qint32>() << true << std::optional<qint32>();
        QTest::addRow("keyring locked") << std::optional<qint32>(KeychainError::interactionNotAllowed) << true
                                        << std::optional<qint32>(KeychainError::interactionNotAllowed);
        QTest::addRow("prompt cancelled") << std::optional<qint32>(KeychainError::userCanceled) << true
                                          << std::optional<qint32>(KeychainError::userCanceled);
        // The store reports no failure in this row; timedOut has to come from the worker's own
        // time limit.
        QTest::addRow("no answer") << std::optional<qint32>() << false
                                   << std::optional<qint32>(KeychainError::timedOut);
    }
    void prepare_asksTheKeyStoreOffTheWindowsThread()
    {
        QFETCH(std::optional<qint32>, failure);
        QFETCH(bool, answers);
        QFETCH(std::optional<qint32>, said);
        Harness h(pendingItems(2));
        auto held = std::make_shared<Testing::HeldSecretStore>();
        held->failure = failure;
        // The key is present in each row, so an error cannot be due to a missing one.
        held->inner().save(QStringLiteral("sk-ant"), QStringLiteral("apikey.anthropic"));
        // Declared after h and held, this guard is destroyed before them, also when a failed check
        // leaves the test early.
        const Testing::LetThroughLater rescue(held);
        // The time limit is 60 seconds when an answer will come, so a slow machine does not trip
        // it, and 300 milliseconds when none will, so the row ends quickly.
        h.ai.emplace(QList<std::shared_ptr<const AIProvider>>{std::make_shared<AnthropicProvider>(
                         h.transport, QUrl(QStringLiteral("https://api.anthropic.com/")))},
                     SecretWorker::make(held, answers ? std::chrono::milliseconds(60000)
                                                      : std::chrono::milliseconds(300)));
        QSignalSpy errors(h.model, &AnalysisModel::setupErrorChanged);

        h.model->prepare(h.ctx());
        QVERIFY(!h.model->request());
        QVERIFY(!h.model->setupError());
        // The counter is raised on another thread, hence the atomic load and the wait.
        QTRY_COMPARE(held->started.load(), 1);
        QVERIFY(!held->ranOnTheMainThread);

        if (answers)
            held->letThrough();
        if (said) {
            // Waiting on the spy also shows that the error is set once, not first cleared or
            // replaced.
            QTRY_COMPARE(errors.size(), 1);
            QCOMPARE(h.model->setupError(), std::optional(KeychainError(*said).description()));
            QVERIFY(!h.model->request());
        } else {
            QTRY_VERIFY(h.model->request());
            QCOMPARE(h.model->request()->ids, QStringList({pendingItem(1).id, pendingItem(2).id}));
            QVERIFY(!h.model->setupError());
        }
        QVERIFY(h.held().requests.isEmpty());
        QCOMPARE(h.today(), 0);
    }

    // With 290 analyses counted and room for 10 more, the limit in force is 300: 25 pending
    // messages are cut to 10, while 5 fit whole.
    void prepare_takesWhatTheDailyLimitLeaves_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("note");
        QTest::addRow("cut short") << 25 << 10
                                   << QStringLiteral(
                                          "Limite du jour : 10 messages analysés maintenant sur 25. Le "
                                          "reste demain, ou après relèvement de la limite (Paramètres › "
                                          "Général).");
        // A null string stands for "no note"; the test turns it into an empty optional with
        // isNull().
        QTest::addRow("room for all") << 5 << 5 << QString();
    }
    void prepare_takesWhatTheDailyLimitLeaves()
    {
        QFETCH(int, pending);
        QFETCH(int, taken);
        QFETCH(QString, note);
        Harness h(pendingItems(pending));
        h.preferences->recordAnalyses(290, h.now);
        const AnalysisModel::Request request = h.prepared();
        QCOMPARE(request.ids.size(), taken);
        // First and last id together show that the cut keeps the head of the list: messages 1 to
        // 10 out of 25.
        QCOMPARE(request.ids.first(), pendingItem(1).id);
        QCOMPARE(request.ids.last(), pendingItem(taken).id);
        QCOMPARE(request.limitNote, note.isNull() ? std::nullopt : std::optional(note));
    }
};

// No window is needed, but the application object is: the awaited key answers are delivered
// through its event loop.
QTEST_GUILESS_MAIN(TestAnalysisPreparation)
#include "tst_AnalysisPreparation.moc"
