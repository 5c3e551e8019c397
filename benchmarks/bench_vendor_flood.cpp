// A hostile vendor that answers 200 with an endless chunked body (1 MB frames, as fast as the socket
// takes them): one model listing and one completion per vendor, made as the application makes them
// (makeVendorClient over a URLSessionTransport), three rounds (repetitions) in one process.
// Each call must end with the cap's error; the counters give, in MB:
// - peakOverStart: the peak resident size during the call, over the resident size at the first call;
// - growth: the same peak over the resident size just before the call;
// - residentAfter: what stays resident after the error, over the resident size at the first call.
// Targets: every call ends with "La réponse du fournisseur dépasse 32 Mo", peakOverStart under
// 32 + 96 MB in every round, and a call past the cap ends within a second (endAfterCapMs: from the
// moment the peer had sent more than the cap to the call's end; the iteration's time is the whole call).
//
// The peer runs on a thread of this process; it holds one megabyte of frames.

#include "support/FloodingPeer.h"
#include "support/VendorFlood.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double megabyte = 1024.0 * 1024.0;

qint64 residentAtStart()
{
    static const qint64 start = VendorFlood::statusBytes("VmRSS");
    return start;
}

void floodedCall(benchmark::State& state, VendorFlood::Call call)
{
    const qint64 start = residentAtStart();
    FloodingPeer peer;
    peer.markAt(Corvelle::URLSessionTransport::maxBodyBytes);
    const QString expected =
        Corvelle::AIError::network(
            QStringLiteral("La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu."))
            .description();
    for (auto _ : state) {
        state.PauseTiming();
        if (!VendorFlood::resetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            break;
        }
        const qint64 before = VendorFlood::statusBytes("VmRSS");
        state.ResumeTiming();
        const QString outcome = VendorFlood::run(call, peer.url(), 70000);
        const auto ended = std::chrono::steady_clock::now();
        state.PauseTiming();
        const qint64 peak = VendorFlood::statusBytes("VmHWM");
        const qint64 after = VendorFlood::statusBytes("VmRSS");
        if (outcome != expected) {
            state.SkipWithError(qPrintable(QStringLiteral("the call ended otherwise: ") + outcome));
            break;
        }
        state.counters["peakOverStart"] = double(peak - start) / megabyte;
        state.counters["growth"] = double(peak - before) / megabyte;
        state.counters["residentAfter"] = double(after - start) / megabyte;
        state.counters["peerSent"] = double(peer.bytesSent()) / megabyte;
        if (const auto passed = peer.sentPast(Corvelle::URLSessionTransport::maxBodyBytes))
            state.counters["endAfterCapMs"] =
                double(std::chrono::duration_cast<std::chrono::microseconds>(ended - *passed).count()) /
                1000.0;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(floodedCall, openAIListing, VendorFlood::Call::openAIListing)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(floodedCall, openAICompletion, VendorFlood::Call::openAICompletion)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(floodedCall, anthropicListing, VendorFlood::Call::anthropicListing)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(floodedCall, anthropicCompletion, VendorFlood::Call::anthropicCompletion)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
