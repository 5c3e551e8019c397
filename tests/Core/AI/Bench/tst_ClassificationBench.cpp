#include "Core/AI/AIError.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/FlowAnalysisParser.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/VendorAnswers.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Corvelle;
using namespace std::chrono_literals;

namespace {

using Phase = ClassificationBench::Phase;

constexpr int kRunDeadlineMs = 60000;
const QByteArray kAnthropicPath = "/v1/messages";
const QByteArray kOpenAIPath = "/v1/responses";

// Every case read as an urgent incident: right for the six incidents, critical for the eight cases
// that accept it, a false alarm on each of the twenty calm ones, and a second opinion wherever one
// is offered.
QString urgentIncident()
{
    return VendorAnswers::analysisText({QStringLiteral("incident"), QStringLiteral("call"),
                                        QStringLiteral("now"), QStringLiteral("Intervention demandée."),
                                        QStringLiteral("Une intervention est demandée sur place.")});
}

QByteArray anthropicAnswer(const QString& text)
{
    return VendorAnswers::anthropic(text, QStringLiteral("claude-x"), {1200, 150});
}

QByteArray openAIAnswer(const QString& text)
{
    return VendorAnswers::openAI(text, QStringLiteral("gpt-x"), {1000, 100});
}

// Both vendors on the loopback server, each client over its own transport, with the keys asked for.
struct Vendors
{
    LoopbackHttpServer server;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    AIService ai;

    explicit Vendors(bool openAIKey = true, bool anthropicKey = true)
        : ai({std::make_shared<OpenAIProvider>(std::make_shared<URLSessionTransport>(), server.baseUrl()),
              std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(), server.baseUrl())},
             SecretWorker::make(secrets))
    {
        if (openAIKey)
            Testing::await(ai.saveKeyAsync(QStringLiteral("sk-openai-test"), AIProviderKind::openAI));
        if (anthropicKey)
            Testing::await(ai.saveKeyAsync(QStringLiteral("sk-ant-test"), AIProviderKind::anthropic));
        answerBoth({});
    }

    void answerBoth(LoopbackHttpServer::Route route)
    {
        route.body = anthropicAnswer(urgentIncident());
        server.setRoute(kAnthropicPath, route);
        route.body = openAIAnswer(urgentIncident());
        server.setRoute(kOpenAIPath, route);
    }

    int received(const QByteArray& path) const
    {
        return int(std::count_if(server.received.cbegin(), server.received.cend(),
                                 [&](const auto& r) { return r.target == path; }));
    }
};

QList<AnalysisConfig> allCandidates()
{
    return ClassificationBench::candidates([](AIProviderKind) { return true; });
}

AnalysisConfig candidate(const QString& label)
{
    for (const AnalysisConfig& c : allCandidates()) {
        if (c.label == label)
            return c;
    }
    qFatal("no candidate %s", qPrintable(label));
}

// Waits for the end of the run started after `spy` was made (a run can end inside run() itself).
bool waitForRun(QSignalSpy& spy)
{
    return !spy.isEmpty() || spy.wait(kRunDeadlineMs);
}

const QString kCacheIntact = QStringLiteral(" octets, chiffré, aucun texte lisible.");

QString cacheHead(int restored, int stored)
{
    return QStringLiteral("Cache : %1/%2 analyses relues après « relance », 0 appel ; fichier ")
        .arg(restored)
        .arg(stored);
}

// A vendor that answers every call after a short pause and records how many calls overlap.
class PacedProvider final : public AIProvider
{
public:
    struct Record
    {
        int inFlight = 0;
        int maxInFlight = 0;
        QHash<QString, int> inFlightByModel;
        QHash<QString, int> maxInFlightByModel;
        QHash<QString, QStringList> subjectsByModel;
    };

    AIProviderKind kind() const override { return AIProviderKind::anthropic; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString, std::stop_token) const override { co_return {}; }
    QCoro::Task<void> verifyAccess(QString, std::optional<QString>, std::stop_token) const override
    {
        co_return;
    }
    QCoro::Task<AIResponse> complete(AIRequest request, QString, std::stop_token) const override
    {
        return pace(record, std::move(request));
    }

    std::shared_ptr<Record> record = std::make_shared<Record>();

private:
    static QCoro::Task<AIResponse> pace(std::shared_ptr<Record> r, AIRequest request)
    {
        for (const ReferenceCase& c : ReferenceSet::cases()) {
            if (request.untrustedContent.contains(c.subject))
                r->subjectsByModel[request.model].append(c.subject);
        }
        r->maxInFlight = std::max(r->maxInFlight, ++r->inFlight);
        const int mine = ++r->inFlightByModel[request.model];
        r->maxInFlightByModel[request.model] = std::max(r->maxInFlightByModel.value(request.model), mine);
        co_await QCoro::sleepFor(2ms);
        --r->inFlight;
        --r->inFlightByModel[request.model];
        co_return AIResponse{urgentIncident(), request.model, AIProviderKind::anthropic, AIUsage{10, 5},
                             false};
    }
};

AnalysisConfig pacedConfig(const QString& model, std::optional<QString> escalation = std::nullopt)
{
    AnalysisConfig c;
    c.label = model;
    c.provider = AIProviderKind::anthropic;
    c.model = model;
    c.maxBodyCharacters = 3000;
    c.escalationModel = escalation;
    c.escalationThreshold = 0.6;
    return c;
}

} // namespace

class TestClassificationBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void created_idleWithoutResults()
    {
        ClassificationBench bench;
        QCOMPARE(bench.phase(), Phase::idle());
        QVERIFY(bench.results().isEmpty());
        bench.cancel(); // nothing to stop
        QCOMPARE(bench.phase(), Phase::idle());
    }

    void fullRun_scoresTenSettingsOverTheReferenceSet()
    {
        Vendors vendors;
        ClassificationBench bench;
        const QList<AnalysisConfig> configs = allCandidates();
        QList<Phase> phases;
        QList<BenchResult> atStart;
        connect(&bench, &ClassificationBench::phaseChanged, this, [&] {
            if (phases.isEmpty())
                atStart = bench.results();
            phases.append(bench.phase());
        });
        QSignalSpy finished(&bench, &ClassificationBench::runFinished);

        bench.run(vendors.ai, configs);
        // Running with an empty result per setting, then returns at once with each first case sent.
        QCOMPARE(atStart.size(), 10);
        for (qsizetype i = 0; i < configs.size(); ++i) {
            BenchResult empty;
            empty.config = configs[i];
            QCOMPARE(atStart[i], empty);
            QCOMPARE(bench.results()[i].total, 1);
        }
        QCOMPARE(bench.phase(), Phase::running(0, 280));
        QVERIFY(waitForRun(finished));
        QCOMPARE(finished.size(), 1);

        // As many calls as the confirmation announced, each to its vendor.
        QCOMPARE(vendors.server.received.size(), ClassificationBench::maxCalls(configs));
        QCOMPARE(vendors.received(kOpenAIPath), 224);
        QCOMPARE(vendors.received(kAnthropicPath), 112);

        // One step per case processed, then finished.
        QCOMPARE(phases.size(), 282);
        for (int done = 0; done <= 280; ++done)
            QCOMPARE(phases[done], Phase::running(done, 280));
        QCOMPARE(phases.last(), Phase::finished());

        for (const BenchResult& r : bench.results()) {
            const bool paired = r.config.escalationModel.has_value();
            QCOMPARE(r.total, 28);
            QCOMPARE(r.natureOK, 6);
            QCOMPARE(r.levelOK, 8);
            QCOMPARE(r.urgentExpected, 8);
            QCOMPARE(r.urgentFound, 8);
            QCOMPARE(r.falseAlarms, 20);
            QCOMPARE(r.failures, 0);
            QCOMPARE(r.escalations, paired ? 28 : 0);
            QCOMPARE(r.usages.size(), paired ? 56 : 28);
            QCOMPARE(r.usages.first().model, r.config.model);
            if (paired)
                QCOMPARE(r.usages.at(1).model, *r.config.escalationModel);
            QVERIFY(r.errors.isEmpty());
            QVERIFY(r.missedUrgent.isEmpty());
            QVERIFY(r.duration > 0);
            QCOMPARE(r.cases.size(), 28);
            for (qsizetype i = 0; i < r.cases.size(); ++i) {
                const ReferenceCase& reference = ReferenceSet::cases()[i];
                QCOMPARE(r.cases[i].id, reference.id);
                QCOMPARE(r.cases[i].note, reference.urgent ? QString() : QStringLiteral("FAUSSE ALERTE"));
            }
            QVERIFY(r.cacheCheck);
            QVERIFY2(r.cacheCheck->startsWith(cacheHead(28, 28)) && r.cacheCheck->endsWith(kCacheIntact),
                     qPrintable(*r.cacheCheck));
            QCOMPARE(r.verdict(), std::optional(BenchVerdict::insufficient));
            QVERIFY(r.realCost() > 0);
        }
    }

    void run_changesNothingWhileRunningOrWithoutSettings()
    {
        Vendors vendors;
        vendors.answerBoth(LoopbackHttpServer::Route::never());
        ClassificationBench bench;
        QSignalSpy phaseSpy(&bench, &ClassificationBench::phaseChanged);
        QSignalSpy resultsSpy(&bench, &ClassificationBench::resultsChanged);

        bench.run(vendors.ai, {});
        QCOMPARE(bench.phase(), Phase::idle());
        QCOMPARE(phaseSpy.size(), 0);
        QCOMPARE(resultsSpy.size(), 0);

        QSignalSpy finished(&bench, &ClassificationBench::runFinished);
        bench.run(vendors.ai, {candidate(QStringLiteral("claude-haiku-5-5"))});
        QTRY_COMPARE_WITH_TIMEOUT(vendors.server.received.size(), 1, kRunDeadlineMs);
        const QList<BenchResult> during = bench.results();
        bench.run(vendors.ai, allCandidates());
        QCOMPARE(bench.phase(), Phase::running(0, 28));
        QCOMPARE(bench.results(), during);

        bench.cancel();
        QVERIFY(waitForRun(finished));
        // A finished bench takes a new run, which replaces the results.
        vendors.answerBoth({});
        QSignalSpy again(&bench, &ClassificationBench::runFinished);
        bench.run(vendors.ai,
                  {candidate(QStringLiteral("gpt-5-mini")), candidate(QStringLiteral("gpt-5.4-nano"))});
        QCOMPARE(bench.phase(), Phase::running(0, 56));
        QVERIFY(waitForRun(again));
        QCOMPARE(bench.results().size(), 2);
        QCOMPARE(bench.results()[0].config.label, QStringLiteral("gpt-5-mini"));
        QCOMPARE(bench.results()[1].total, 28);
    }

    // Settings run side by side, each taking its cases one after the other.
    void workers_oneAnalysisInFlightPerSetting()
    {
        auto provider = std::make_shared<PacedProvider>();
        auto secrets = std::make_shared<InMemorySecretStore>();
        AIService ai({provider}, SecretWorker::make(secrets));
        Testing::await(ai.saveKeyAsync(QStringLiteral("sk-test"), AIProviderKind::anthropic));
        ClassificationBench bench;
        QSignalSpy finished(&bench, &ClassificationBench::runFinished);

        bench.run(ai, {pacedConfig(QStringLiteral("rythme-a")), pacedConfig(QStringLiteral("rythme-b")),
                       pacedConfig(QStringLiteral("rythme-c"), QStringLiteral("rythme-d"))});
        QVERIFY(waitForRun(finished));

        const auto& record = *provider->record;
        QCOMPARE(record.maxInFlight, 3);
        for (const QString& model : record.maxInFlightByModel.keys())
            QCOMPARE(record.maxInFlightByModel.value(model), 1);
        QStringList subjects;
        for (const ReferenceCase& c : ReferenceSet::cases())
            subjects.append(c.subject);
        for (const QString& model :
             {QStringLiteral("rythme-a"), QStringLiteral("rythme-c"), QStringLiteral("rythme-d")})
            QCOMPARE(record.subjectsByModel.value(model), subjects);
        QCOMPARE(bench.results()[2].escalations, 28);
        QCOMPARE(bench.phase(), Phase::finished());
    }

    // The request under way when the run stops is no failure and no case taken; the setting gets no
    // verdict, and with no answer at all no cache check.
    void cancel_dropsTheCaseUnderWay()
    {
        Vendors vendors;
        vendors.answerBoth(LoopbackHttpServer::Route::never());
        ClassificationBench bench;
        QSignalSpy finished(&bench, &ClassificationBench::runFinished);
        bench.run(vendors.ai,
                  {candidate(QStringLiteral("claude-haiku-5-5")), candidate(QStringLiteral("gpt-5.5"))});
        QTRY_COMPARE_WITH_TIMEOUT(vendors.server.received.size(), 2, kRunDeadlineMs);
        QCOMPARE(bench.results()[0].total, 1); // taken when sent

        bench.cancel();
        QVERIFY(waitForRun(finished));
        QCOMPARE(bench.phase(), Phase::finished());
        for (const BenchResult& r : bench.results()) {
            QCOMPARE(r.total, 0);
            QCOMPARE(r.failures, 0);
            QVERIFY(r.errors.isEmpty());
            QVERIFY(r.cases.isEmpty());
            QCOMPARE(r.cacheCheck, std::nullopt);
            QCOMPARE(r.verdict(), std::nullopt);
        }
        QTRY_COMPARE_WITH_TIMEOUT(vendors.server.openConnections(), 0, kRunDeadlineMs);
        QCOMPARE(vendors.server.received.size(), 2);
    }

    void cancel_midwayKeepsWhatWasAnswered()
    {
        Vendors vendors;
        LoopbackHttpServer::Route slow;
        slow.delayMs = 25;
        vendors.answerBoth(slow);
        ClassificationBench bench;
        QSignalSpy finished(&bench, &ClassificationBench::runFinished);
        bench.run(vendors.ai, {candidate(QStringLiteral("claude-haiku-5-5")),
                               candidate(QStringLiteral("claude-sonnet-5-5"))});
        QTRY_VERIFY_WITH_TIMEOUT(bench.results()[0].cases.size() >= 3, kRunDeadlineMs);

        bench.cancel();
        QVERIFY(waitForRun(finished));
        QCOMPARE(bench.phase(), Phase::finished());
        int taken = 0;
        for (const BenchResult& r : bench.results()) {
            QVERIFY(r.total < 28);
            QCOMPARE(r.total, r.cases.size());
            QCOMPARE(r.failures, 0);
            QVERIFY(r.errors.isEmpty());
            QCOMPARE(r.verdict(), std::nullopt);
            if (r.total > 0) {
                QVERIFY(r.cacheCheck);
                QVERIFY2(r.cacheCheck->startsWith(cacheHead(r.total, r.total)), qPrintable(*r.cacheCheck));
            }
            taken += r.total;
        }
        QVERIFY(bench.results()[0].total >= 3);
        // No setting sent another message once stopped: at most the two calls under way were lost.
        QVERIFY(vendors.server.received.size() <= taken + 2);
    }

    void failures_countWithTheirFirstThreeTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("openAIKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("sent");
        QTest::addRow("no key, nothing sent")
            << QStringLiteral("gpt-5.5") << false << 200 << urgentIncident()
            << AIError::missingKey(AIProviderKind::openAI).description() << 0;
        QTest::addRow("vendor refuses the key") << QStringLiteral("claude-haiku-5-5") << true << 401
                                                << QString() << AIError::invalidKey().description() << 28;
        QTest::addRow("answer without JSON")
            << QStringLiteral("claude-sonnet-5-5") << true << 200 << QStringLiteral("Je ne sais pas.")
            << FlowAnalysisError::notJSON().description() << 28;
    }
    void failures_countWithTheirFirstThreeTexts()
    {
        QFETCH(QString, label);
        QFETCH(bool, openAIKey);
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, description);
        QFETCH(int, sent);
        Vendors vendors(openAIKey, true);
        LoopbackHttpServer::Route route;
        route.status = status;
        route.body = status == 200 ? anthropicAnswer(answer) : QByteArray(R"({"type":"error"})");
        vendors.server.setRoute(kAnthropicPath, route);
        ClassificationBench bench;
        QSignalSpy finished(&bench, &ClassificationBench::runFinished);

        bench.run(vendors.ai, {candidate(label)});
        QVERIFY(waitForRun(finished));

        QCOMPARE(vendors.server.received.size(), sent);
        const BenchResult& r = bench.results().first();
        QCOMPARE(r.total, 28);
        QCOMPARE(r.failures, 28);
        QCOMPARE(r.errors,
                 (QStringList{QStringLiteral("01 : ") + description, QStringLiteral("02 : ") + description,
                              QStringLiteral("03 : ") + description}));
        QVERIFY(r.cases.isEmpty());
        QVERIFY(r.usages.isEmpty());
        QCOMPARE(r.natureOK + r.levelOK + r.urgentExpected + r.falseAlarms + r.escalations, 0);
        QCOMPARE(r.cacheCheck, std::nullopt);
        QCOMPARE(r.verdict(), std::optional(BenchVerdict::insufficient));
        QCOMPARE(bench.phase(), Phase::finished());
    }

    void destroyedWhileRunning_stopsTheRun()
    {
        Vendors vendors;
        vendors.answerBoth(LoopbackHttpServer::Route::never());
        auto bench = std::make_unique<ClassificationBench>();
        bench->run(vendors.ai, allCandidates());
        QTRY_VERIFY_WITH_TIMEOUT(vendors.server.received.size() >= 2, kRunDeadlineMs);
        bench.reset();
        // The aborted calls close their connections; the workers end without their bench.
        QTRY_COMPARE_WITH_TIMEOUT(vendors.server.openConnections(), 0, kRunDeadlineMs);
        QVERIFY(vendors.server.received.size() <= 10);
    }
};

QTEST_GUILESS_MAIN(TestClassificationBench)
#include "tst_ClassificationBench.moc"
