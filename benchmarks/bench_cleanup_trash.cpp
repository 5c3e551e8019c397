// Moving 1,573 messages of a seeded store to the trash end to end: the service runs the trash program,
// twenty ids per child process of the stand-in tool, as a clean-up run does after the user confirmed.
// Each iteration starts from a freshly seeded store (not timed).
// Target: no slower than the same run on earlier code of the stand-in on the same machine.

#include "BenchSupport.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/SampleStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;

namespace {

constexpr int candidates = 1'573;
const QString account = QStringLiteral("Atelier Lumeroc");
const QString folder = QStringLiteral("Nettoyage");

struct SeededStore
{
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/store");
    QList<qint64> ids;

    SeededStore()
    {
        MailStore store(root);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
        SampleStore::seed(store, now);
        ids = SampleStore::generate(store, account, folder, candidates, now);
        store.messages(account, folder); // index settled before timing
        qputenv("CORVELLE_MAIL_STORE", root.toUtf8());
    }
};

TrashOutcome runTrash(const AppleScriptCleanupService& service, const QList<qint64>& ids)
{
    TrashOutcome outcome;
    bool done = false;
    QString failure;
    auto task = [](const AppleScriptCleanupService* s, QList<qint64> wanted, TrashOutcome* out,
                   bool* finished, QString* error) -> QCoro::Task<void> {
        try {
            *out = co_await const_cast<AppleScriptCleanupService*>(s)->trash(
                account, folder, wanted, [] { return TrashHooks::answer(true); },
                [](qint64) { return TrashHooks::done(); }, {});
        } catch (const Error& e) {
            *error = e.description();
        }
        *finished = true;
    }(&service, ids, &outcome, &done, &failure);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!failure.isEmpty())
        qFatal("trash failed: %s", qPrintable(failure));
    return outcome;
}

void BM_TrashSeededStoreEndToEnd(benchmark::State& state)
{
    const AppleScriptCleanupService service{OsascriptRunner(Bench::standInTool())};
    qint64 deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<SeededStore>();
        state.ResumeTiming();
        deleted = runTrash(service, store->ids).deleted;
        benchmark::DoNotOptimize(deleted);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    if (deleted != candidates)
        state.SkipWithError("the trash run did not move every message");
    state.counters["messages"] = double(deleted);
}
BENCHMARK(BM_TrashSeededStoreEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
