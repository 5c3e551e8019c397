// The flow model on a large folder. Every change of an item, filter or search refreshes the message
// list, the sidebar's counts and the priority bar on the GUI thread, and every folder read is merged
// there too.
// Targets over 10,000 items: one full refresh (filter + search + order + the counts) in 5 ms or less;
// merging a 10,000-message read into 10,000 items in 50 ms or less.

#include "Core/Mail/ReadMessage.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowSources.h"

#include <QStringList>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace Corvelle;

namespace {

constexpr int flowSize = 10'000;

const QDateTime readTime = QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());

// A read of `count` messages received ten minutes apart (about ten weeks for 10,000); `variant` changes
// the body of one message in `churn` and replaces another identity in `churn`, so that a merge of one
// read into another finds every case.
QList<ReadMessage> generatedRead(int count, int variant, int churn = 100)
{
    const QStringList senders{
        QStringLiteral("Jean Dupont <jean.dupont@ami.fr>"),
        QStringLiteral("Boutique Élégance <newsletter@email.elegance-shop.fr>"),
        QStringLiteral("Banque <no-reply@alerts.banque.fr>"),
        QStringLiteral("\"Martin, Claire\" <claire.martin@bureau.example>"),
        QStringLiteral("Amélie Éluard <amelie@exemple.fr>"),
    };
    const QStringList subjects{
        QStringLiteral("Re: Réunion de jeudi — ordre du jour %1"),
        QStringLiteral("Votre facture d'électricité n° %1"),
        QStringLiteral("Dossier de location, pièce manquante (%1)"),
        QStringLiteral("Fuite au 3e étage, bâtiment %1"),
    };
    const QString paragraph = QStringLiteral("Bonjour,\n\nJe vous écris au sujet du logement de la rue des "
                                             "Tilleuls : pourriez-vous me dire où en est "
                                             "le dossier et quelles pièces manquent encore ? Merci d'avance "
                                             "pour votre retour rapide.\n\nCordialement,");
    QList<ReadMessage> read;
    read.reserve(count);
    for (int i = 0; i < count; ++i) {
        ReadMessage m;
        m.mailID = 1000 + i;
        const bool replaced = variant && i % churn == churn / 2;
        m.messageID = QStringLiteral("msg-%1-%2@example.fr").arg(i).arg(replaced ? variant : 0);
        m.account = QStringLiteral("Agence");
        m.mailbox = QStringLiteral("INBOX");
        m.sender = senders.at(i % senders.size());
        m.subject = subjects.at(i % subjects.size()).arg(i);
        m.body =
            paragraph + ((variant && i % churn == 0) ? QStringLiteral(" (v%1)").arg(variant) : QString());
        m.ageSeconds = qint64(i) * 600;
        m.readAt = readTime;
        read.append(m);
    }
    return read;
}

// The items of a read, analysed the way a finished batch leaves them: every queue and level occurs.
QList<WorkItem> analysedItems()
{
    QList<WorkItem> items = FlowSources::merge({}, generatedRead(flowSize, 0), readTime).items;
    static const Urgency urgencies[] = {Urgency::now, Urgency::today, Urgency::planned, Urgency::unspecified};
    static const ExpectedAction actions[] = {ExpectedAction::reply, ExpectedAction::verify,
                                             ExpectedAction::none, ExpectedAction::call};
    for (int i = 0; i < items.size(); ++i) {
        WorkItem& w = items[i];
        w.processing = i % 50 == 0 ? ProcessingStatus::notAnalysed() : ProcessingStatus::analysed();
        w.urgency = urgencies[i % 4];
        w.action = actions[(i / 4) % 4];
        w.nature = MailNature(i % 9);
        w.state = i % 10 == 9 ? WorkState::done : WorkState::toDecide;
        w.dossier.candidates = {QStringLiteral("Résidence %1").arg(i % 7)};
        if (i % 13 == 0)
            w.dossier.candidates.append(QStringLiteral("Quai %1").arg(i % 5));
    }
    return items;
}

// What the screens ask after a change: the list, the priority bar and every count of the sidebar.
void refreshEverything(FlowModel& flow)
{
    benchmark::DoNotOptimize(flow.filters()->filteredItems(true));
    for (WorkQueue queue : WorkQueues::allCases())
        benchmark::DoNotOptimize(flow.filters()->countInQueue(queue));
    for (MailNature nature : MailNatures::allCases())
        benchmark::DoNotOptimize(flow.filters()->countOfNature(nature));
    benchmark::DoNotOptimize(flow.filters()->countAtLevel(std::nullopt));
    for (PriorityLevel level : PriorityLevels::allCases())
        benchmark::DoNotOptimize(flow.filters()->countAtLevel(level));
}

// One item changes state and the search text changes: filter, search, order and counts all run again.
void BM_FullRefresh(benchmark::State& state)
{
    FlowModel flow(analysedItems());
    flow.filters()->setQueue(WorkQueue::all);
    const QString moved = flow.items().at(flowSize / 2).id;
    const QString queries[] = {QStringLiteral("dupont"), QStringLiteral("ELEGANCE")};
    int turn = 0;
    refreshEverything(flow);
    for (auto _ : state) {
        flow.moves()->move({moved}, turn % 2 ? WorkState::toDecide : WorkState::waiting);
        flow.filters()->setSearchText(queries[turn % 2]);
        refreshEverything(flow);
        ++turn;
    }
    state.counters["shown"] = double(flow.filters()->filteredItems(true).size());
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

// The first refresh after the whole list was replaced by items never seen (another folder): the
// queue rule and the search folding run for every item.
void BM_RefreshAfterReplacingItems(benchmark::State& state)
{
    const QList<WorkItem> a = analysedItems();
    QList<WorkItem> b = a;
    for (WorkItem& w : b)
        w.id += QStringLiteral("-other");
    FlowModel flow(a);
    flow.filters()->setSearchText(QStringLiteral("facture"));
    int turn = 0;
    for (auto _ : state) {
        flow.setItems(turn++ % 2 ? a : b);
        refreshEverything(flow);
    }
}
BENCHMARK(BM_RefreshAfterReplacingItems)->Unit(benchmark::kMillisecond);

// A re-read of the folder shown: 10,000 messages merged into 10,000 items and the flow switched to
// the result. Argument: one message in n changed and one in n replaced (100: 1 % changed, 1 % new and
// 1 % gone, a busy folder between two reads; 20: 5 % of each).
void BM_MergeRead(benchmark::State& state)
{
    const int churn = int(state.range(0));
    const QList<ReadMessage> reads[] = {generatedRead(flowSize, 1, churn), generatedRead(flowSize, 2, churn)};
    FlowModel flow({});
    flow.sources()->useMail(QStringLiteral("Agence"), QStringLiteral("INBOX"), generatedRead(flowSize, 0),
                            readTime);
    refreshEverything(flow);
    int turn = 0;
    for (auto _ : state) {
        flow.sources()->useMail(QStringLiteral("Agence"), QStringLiteral("INBOX"), reads[turn++ % 2],
                                readTime);
        // The screens read the flow after every read, as they do in the application (not timed).
        state.PauseTiming();
        refreshEverything(flow);
        state.ResumeTiming();
    }
    state.counters["added"] = flow.sources()->lastMerge()->added;
    state.counters["unchanged"] = flow.sources()->lastMerge()->unchanged;
    state.counters["updated"] = flow.sources()->lastMerge()->updated;
    state.counters["removed"] = flow.sources()->lastMerge()->removed;
}
BENCHMARK(BM_MergeRead)->Arg(100)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
