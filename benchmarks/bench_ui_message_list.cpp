// The message list over 10,000 items, laid out and painted offscreen. Scrolling one page and a change
// of the model (a message leaving the queue, then coming back) each end with the list's viewport
// painted, as one frame on screen would be.
// Target: 16 ms or less per frame for both.

#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Shared/Fonts.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Corvelle;

namespace {

constexpr int flowSize = 10'000;

QList<WorkItem> generatedItems()
{
    const QList<Urgency> urgencies{Urgency::now, Urgency::today, Urgency::planned, Urgency::unspecified};
    QList<WorkItem> items;
    items.reserve(flowSize);
    for (int i = 0; i < flowSize; ++i) {
        WorkItem w;
        w.id = QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
        w.account = QStringLiteral("Agence");
        w.folder = QStringLiteral("INBOX");
        w.senderName = QStringLiteral("Expéditeur %1").arg(i % 97);
        w.senderAddress = QStringLiteral("contact%1@exemple.fr").arg(i % 97);
        w.subject = QStringLiteral("Dossier de location, pièce manquante (%1)").arg(i);
        w.summary = QStringLiteral("Demande où en est le dossier et quelles pièces manquent encore.");
        w.body = w.summary;
        w.receivedLabel = QStringLiteral("Hier, 9 h %1").arg(i % 60, 2, 10, QLatin1Char('0'));
        w.urgency = urgencies.at(i % urgencies.size());
        w.action = i % 3 ? ExpectedAction::reply : ExpectedAction::verify;
        w.nature = MailNature::clientRequest;
        w.processing = ProcessingStatus::analysed();
        w.isReal = true;
        w.contentHash = w.id;
        items.append(w);
    }
    return items;
}

struct Screen
{
    Screen() : flow(generatedItems())
    {
        DS::Font::registerFonts();
        list = std::make_unique<MessageListView>(&flow, FlowActions{});
        list->resize(420, 900);
        list->show();
        QCoreApplication::processEvents();
    }
    // Paints the rows' viewport now, as the next frame would.
    void frame() const { rows()->viewport()->repaint(); }
    MessageRowsView* rows() const { return list->findChild<MessageRowsView*>(QStringLiteral("messageRows")); }

    FlowModel flow;
    std::unique_ptr<MessageListView> list;
};

// Built once and never destroyed: its widgets must not outlive the application object at exit.
Screen& screen()
{
    static Screen* s = new Screen;
    return *s;
}

void BM_MessageList_ScrollOnePage(benchmark::State& state)
{
    Screen& s = screen();
    QScrollBar* bar = s.rows()->verticalScrollBar();
    if (s.rows()->model()->rowCount() < flowSize / 2)
        state.SkipWithError("the list does not show the items");
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        s.frame();
    }
    state.counters["rows"] = s.rows()->model()->rowCount();
}
BENCHMARK(BM_MessageList_ScrollOnePage)->Unit(benchmark::kMillisecond);

// One message in the middle of the visible page leaves "À traiter", then comes back: each iteration is
// one row change (a removal or an insertion) and its frame.
void BM_MessageList_ModelChange(benchmark::State& state)
{
    Screen& s = screen();
    MessageRowsView* rows = s.rows();
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum() / 2);
    const QModelIndex middle = rows->indexAt(QPoint(10, rows->viewport()->height() / 2));
    const QStringList ids{middle.data(FlowListModel::IdRole).toString()};
    if (ids.first().isEmpty())
        state.SkipWithError("no row in the middle of the page");
    FlowMoves::UndoToken token;
    for (auto _ : state) {
        if (token.isEmpty()) {
            token = s.flow.moves()->move(ids, WorkState::done);
        } else {
            s.flow.moves()->restore(token);
            token.clear();
        }
        s.frame();
    }
    if (!token.isEmpty())
        s.flow.moves()->restore(token);
    state.counters["rows"] = rows->model()->rowCount();
}
BENCHMARK(BM_MessageList_ModelChange)->Unit(benchmark::kMillisecond);

} // namespace
