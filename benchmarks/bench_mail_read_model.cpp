// Reading the 50 newest messages of a 10,000-message stand-in folder through the folder-reading model
// (read, merge into the flow, cached analyses applied, folder remembered), beside the reading service
// alone over the same folder.
// Target: the model stays within the reading service alone plus 20 ms.
//
// The tool is looked up beside the build's src/ folder; set CORVELLE_OSASCRIPT to point elsewhere.

#include "BenchSupport.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Flow/CachedAnalyses.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/SampleStore.h"
#include "support/AwaitTask.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Corvelle;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");
constexpr int newest = 50;

AppleScriptReadingService reader()
{
    return AppleScriptReadingService(OsascriptRunner(Bench::standInTool()));
}

QCoro::Task<QList<ReadMessage>> readNewest(AppleScriptReadingService service)
{
    co_return co_await service.recentMessages(account, inbox, newest, MailReadModel::maxBodyCharacters, {},
                                              {});
}

// A 10,000-message folder, and an analysis cache that knows the 50 newest messages (an earlier launch
// analysed them), so that the model applies all of them after the merge.
struct Folder
{
    QTemporaryDir dir;
    MailStandIn::MailStore store{dir.path() + QStringLiteral("/store")};
    AnalysisCache cache{dir.path() + QStringLiteral("/cache"),
                        SecretWorker::make(std::make_shared<InMemorySecretStore>())};

    Folder()
    {
        MailStandIn::AccountRecord record;
        record.name = account;
        store.create({record});
        MailStandIn::SampleStore::generate(store, account, inbox, 10000, QDateTime::currentDateTime());
        qputenv("CORVELLE_MAIL_STORE", store.root().toUtf8());
        FlowAnalysis analysis;
        analysis.summary = QStringLiteral("Analyse gardée en cache");
        analysis.urgency = Urgency::planned;
        Testing::await(cache.ready(true));
        for (const ReadMessage& m : Testing::await(readNewest(reader()), 60000))
            cache.store(analysis, m.contentHash(), QDateTime::currentDateTime());
    }
};

Folder& folder()
{
    static Folder instance; // built once
    return instance;
}

bool toolMissing(benchmark::State& state)
{
    if (QFileInfo(Bench::standInTool()).isExecutable())
        return false;
    state.SkipWithError("corvelle-osascript not found; set CORVELLE_OSASCRIPT");
    return true;
}

void BM_readingServiceAlone(benchmark::State& state)
{
    folder();
    if (toolMissing(state))
        return;
    qsizetype count = 0;
    for (auto _ : state)
        count = Testing::await(readNewest(reader()), 60000).size();
    state.counters["messages"] = double(count);
}
BENCHMARK(BM_readingServiceAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What the application state holds for a read; a fresh one per iteration, so that every read merges
// into the demonstration flow as the first read of a launch does.
struct State : QObject
{
    InMemoryDefaults defaults;
    PreferencesStore preferences{defaults};
    AppleScriptReadingService service = reader();
    FlowModel flow{DemoMailbox::items()};
    MailReadModel model;

    FlowContext context()
    {
        FlowContext c;
        c.owner = this;
        c.reader = &service;
        c.preferences = &preferences;
        c.analysisCache = &folder().cache;
        c.flowModel = &flow;
        c.mailReadModel = &model;
        return c;
    }
};

void BM_readThroughTheModel(benchmark::State& state)
{
    folder();
    if (toolMissing(state))
        return;
    int count = 0;
    int analysed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<State>();
        s->model.setAccount(account);
        s->model.setMailbox(inbox);
        s->model.setLimit(newest);
        QEventLoop loop;
        QObject::connect(&s->model, &MailReadModel::phaseChanged, &loop, [&] {
            if (!s->model.phase().isReading())
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();

        s->model.read(s->context());
        loop.exec();

        state.PauseTiming();
        count = s->flow.items().size();
        analysed = int(std::count_if(s->flow.items().cbegin(), s->flow.items().cend(),
                                     [](const WorkItem& w) { return w.processing.isAnalysed(); }));
        s.reset();
        state.ResumeTiming();
    }
    state.counters["messages"] = double(count);
    state.counters["from_cache"] = double(analysed);
    state.counters["peak_rss_MB"] = Bench::peakMegabytes();
}
BENCHMARK(BM_readThroughTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What the model adds once the messages are there, without the child processes whose timing varies
// with the machine's load: the merge into a demonstration flow, the cached analyses, the remembered
// folder.
void BM_modelWorkAfterTheRead(benchmark::State& state)
{
    folder();
    if (toolMissing(state))
        return;
    const QList<ReadMessage> messages = Testing::await(readNewest(reader()), 60000);
    InMemoryDefaults defaults;
    PreferencesStore preferences(defaults);
    for (auto _ : state) {
        state.PauseTiming();
        FlowModel flow(DemoMailbox::items());
        state.ResumeTiming();
        flow.sources()->useMail(account, inbox, messages, QDateTime::currentDateTime());
        benchmark::DoNotOptimize(applyCachedAnalyses(flow, folder().cache));
        preferences.rememberLastRead({account, inbox}, newest);
    }
}
BENCHMARK(BM_modelWorkAfterTheRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
