// The clean-up screen over a folder of 20,000 messages, on the GUI thread as the application runs it:
// from the scan's result arriving to the results page laid out and painted (target 200 ms or less), and
// selecting every group with the action bar's summary brought up to date and painted (16 ms or less).

#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupResultsView.h"
#include "Features/Cleanup/CleanupView.h"
#include "Features/Cleanup/CleanupViewFixtures.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"

#include <QApplication>
#include <QStackedWidget>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Corvelle;
using namespace CleanupViewFixtures;

namespace {

constexpr int folderSize = 20'000;

// The view holds a pointer to the model and a callback that captures this object, so a Screen must
// stay where it was built. The view is declared last and therefore destroyed first, while the
// model, service and owner still exist.
struct Screen
{
    QObject owner;
    FakeCleanupService service;
    CleanupModel model;
    std::unique_ptr<CleanupView> view;

    Screen()
    {
        service.folder = generatedMessages(folderSize);
        view = std::make_unique<CleanupView>(&model, [this] { return CleanupContext{&owner, &service}; });
        view->resize(1000, 700);
        view->show();
        QCoreApplication::processEvents();
    }

    // Delivers the events already posted, then handles what they led to. It does not wait, so work
    // due on a later timer is not covered.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

void BM_ScanResultToResultsShown(benchmark::State& state)
{
    Screen screen;
    // Holding the result lets the scan start in the untimed part; the timed part begins with its
    // release.
    screen.service.holdScan = true;
    screen.settle();
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration ended in the results phase, which is also what the wait below
        // looks for, so the model has to leave it first.
        screen.model.restart();
        screen.model.scan(CleanupContext{&screen.owner, &screen.service});
        screen.settle();
        state.ResumeTiming();
        screen.service.releaseScan();
        while (screen.model.phase().kind() != CleanupModel::Phase::Kind::results)
            QCoreApplication::processEvents();
        screen.settle();
        // repaint() paints before it returns, whereas update() would only schedule it, perhaps
        // beyond the timed part.
        screen.view->repaint();
    }
    if (!screen.view->findChild<CleanupResultsView*>(QStringLiteral("cleanupResults"))
             ->isVisibleTo(screen.view.get()))
        state.SkipWithError("the results page is not shown");
    state.counters["scanned"] = double(screen.model.scannedCount());
    state.counters["groups"] = double(screen.model.groups().size());
    qint64 grouped = 0;
    for (const CleanupGroup& g : screen.model.groups())
        grouped += g.messages.size();
    state.counters["groupedMessages"] = double(grouped);
}
BENCHMARK(BM_ScanResultToResultsShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectAllAndSummary(benchmark::State& state)
{
    Screen screen;
    screen.model.scan(CleanupContext{&screen.owner, &screen.service});
    while (screen.model.phase().kind() != CleanupModel::Phase::Kind::results)
        QCoreApplication::processEvents();
    // The largest group unfolded, as a user reviewing it would have it.
    screen.model.toggleExpanded(screen.model.groups().first().kind);
    screen.settle();
    screen.view->repaint();
    for (auto _ : state) {
        state.PauseTiming();
        // toggle() flips a group, so only fully selected ones are touched: after a timed pass this
        // undoes the selection, and a group that is not fully selected is left alone.
        for (const CleanupGroup& group : screen.model.groups()) {
            if (screen.model.isFullySelected(group))
                screen.model.toggle(group);
        }
        // Handles the events caused by deselecting now, so that they don't count towards the timed
        // selection.
        screen.settle();
        state.ResumeTiming();
        // All groups are toggled before events are handled once, so the time covers the whole
        // selection and not a paint per group.
        for (const CleanupGroup& group : screen.model.groups()) {
            if (!screen.model.isFullySelected(group))
                screen.model.toggle(group);
        }
        screen.settle();
        screen.view->repaint();
    }
    // The selection as the last timed pass left it.
    state.counters["selected"] = double(screen.model.selection().size());
    if (screen.view->findChild<DS::TokenLabel*>(QStringLiteral("selectionSummary"))->text().isEmpty())
        state.SkipWithError("no summary");
}
BENCHMARK(BM_SelectAllAndSummary)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally, so a platform chosen in the environment is overridden here, unlike in
    // BenchMain.cpp. It must come before the QApplication, which loads its platform plugin when
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DS::ensureResources();
    // Font registration needs the application object, and has to precede the widgets that the
    // benchmarks build.
    DS::Font::registerFonts();
    // Fixes the default locale, so that text formatted with it doesn't vary with the machine's
    // settings.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Removes the runner's own flags from the arguments, as QApplication did with Qt's; whatever
    // remains is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
