// The analysis cache at its 5000-entry limit: one store (which rewrites the whole sealed file, on the
// GUI thread, after every analysis) and one cold load (the first lookup of a process).
// Target: 50 ms or less for each.

#include "Core/Persistence/AnalysisCache.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Corvelle;

namespace {

// A realistic analysis: French texts near their usual lengths.
FlowAnalysis analysisNumber(int i)
{
    FlowAnalysis a;
    a.nature = MailNature::clientRequest;
    a.action = ExpectedAction::reply;
    a.urgency = Urgency::today;
    a.reason = {QStringLiteral("Le client attend une réponse avant la réunion de demain matin, délai court."),
                QStringLiteral("merci de me répondre avant demain 9 h, c'est important pour nous")};
    a.deadline = Deadline{QStringLiteral("demain 9 h"), QStringLiteral("avant demain 9 h")};
    a.summary = QStringLiteral("Demande n° %1 : le client souhaite un devis révisé pour la livraison de mars "
                               "et une confirmation des quantités.")
                    .arg(i);
    a.missingInfo = QStringLiteral("Le nombre exact de palettes et l'adresse de livraison.");
    a.uncertainty =
        QStringLiteral("Le ton laisse penser que la demande pourrait attendre la semaine prochaine.");
    a.confidence = 0.81;
    return a;
}

QString hashNumber(int i)
{
    return QString::number(i, 16).rightJustified(64, QLatin1Char('0'));
}

// A full cache file. The cache is filled before it has a key, so that its file is not rewritten 5000
// times: without a key, stores stay in memory; the last one, with the key, writes them all.
struct FullCache
{
    QTemporaryDir dir;
    std::shared_ptr<SecretWorker> keys = SecretWorker::make(std::make_shared<InMemorySecretStore>());

    FullCache()
    {
        AnalysisCache cache(dir.path(), keys);
        Testing::await(cache.ready());
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < AnalysisCache::maxEntries - 1; ++i)
            cache.store(analysisNumber(i), hashNumber(i), start.addSecs(i));
        Testing::await(cache.ready(true));
        cache.store(analysisNumber(-1), hashNumber(AnalysisCache::maxEntries), start.addSecs(99999));
    }
};

void BM_StoreIntoFullCache(benchmark::State& state)
{
    FullCache full;
    AnalysisCache cache(full.dir.path(), full.keys);
    Testing::await(cache.ready(true));
    if (cache.count() != AnalysisCache::maxEntries)
        state.SkipWithError("the cache was not filled");
    int next = 100000;
    const QDateTime now = QDateTime::currentDateTimeUtc().addDays(1);
    for (auto _ : state) {
        cache.store(analysisNumber(next), hashNumber(next), now.addSecs(next));
        ++next;
    }
}
BENCHMARK(BM_StoreIntoFullCache)->Unit(benchmark::kMillisecond);

void BM_ColdLoadOfFullCache(benchmark::State& state)
{
    FullCache full;
    for (auto _ : state) {
        auto cache = std::make_unique<AnalysisCache>(full.dir.path(), full.keys);
        Testing::await(cache->ready()); // the key, from the key store's thread
        if (cache->count() != AnalysisCache::maxEntries)
            state.SkipWithError("the cache did not load");
        state.PauseTiming(); // freeing the entries is no part of a load
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdLoadOfFullCache)->Unit(benchmark::kMillisecond);

} // namespace
