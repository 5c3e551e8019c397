// The Mail stand-in's store with the 20,000-message folder the clean-up scan and the bulk reading
// meet at worst: listing the folder (ids, positions, dates, flags; read on every scan and every
// reading program), reading the raw bytes of 50 newest messages, and moving one message out.
// Target: a listing well under 100 ms, so the child programs stay dominated by Mail's own costs.

#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/SampleStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Corvelle::MailStandIn;

namespace {

const QString account = QStringLiteral("Bench");
const QString folder = QStringLiteral("INBOX");

struct Fixture
{
    QTemporaryDir dir;
    MailStore store{dir.path() + QStringLiteral("/store")};
    Fixture()
    {
        AccountRecord a;
        a.name = account;
        a.trashFolder = QStringLiteral("Trash");
        store.create({a});
        store.createFolder(account, QStringLiteral("Archive"));
        SampleStore::generate(store, account, folder, 20000,
                              QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC), 3);
        store.messages(account, folder); // index built once, as on the first listing
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ListFolder20k(benchmark::State& state)
{
    MailStore& store = fixture().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.messages(account, folder));
}
BENCHMARK(BM_ListFolder20k)->Unit(benchmark::kMillisecond);

void BM_ReadNewest50Raw(benchmark::State& state)
{
    MailStore& store = fixture().store;
    for (auto _ : state) {
        const QList<MessageRecord> list = store.messages(account, folder);
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < 50; ++i)
            bytes += store.rawMessage(account, folder, list.at(i)).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadNewest50Raw)->Unit(benchmark::kMillisecond);

void BM_MoveOneOutOf20k(benchmark::State& state)
{
    MailStore& store = fixture().store;
    for (auto _ : state) {
        const qint64 id = store.messages(account, folder).first().id;
        const qint64 moved = store.moveMessage(account, folder, id, account, QStringLiteral("Archive"));
        state.PauseTiming();
        store.moveMessage(account, QStringLiteral("Archive"), moved, account, folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveOneOutOf20k)->Unit(benchmark::kMillisecond);

} // namespace
