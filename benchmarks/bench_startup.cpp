// Cold start of `corvelle -QuorelDemoServices` to its main window painted, offscreen, as a whole
// process and as the process measures it itself (from the launch time the benchmark hands it and from
// main()), with its resident memory at the first paint and a second later, and the processor time the
// whole process used (user and system, from launch to exit a second after the first paint: the start
// and whatever it left running), as the median of the runs since one slow run says little about it.
// Targets: 400 ms or less to the first paint; 150 MB or less resident after start.
//
// The program is the build's Corvelle; set CORVELLE_PROGRAM to point elsewhere. Each run gets fresh
// settings, data and runtime folders (a first launch).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

QString program()
{
    const QString env = qEnvironmentVariable("CORVELLE_PROGRAM");
    return env.isEmpty() ? QStringLiteral(CORVELLE_PROGRAM) : env;
}

struct Run
{
    double wallMs = -1;
    double sinceStartMs = -1;
    double sinceMainMs = -1;
    double paintMB = -1;
    double settledMB = -1;
    double cpuMs = -1;
};

// Processor time (user and system) of the child processes waited for so far, in milliseconds.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::optional<Run> startOnce()
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Its own temporary folder too: a launch also looks there for an instance started earlier.
    QDir(home.path()).mkdir(QStringLiteral("tmp"));
    environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("CORVELLE_MAIL_STORE"), home.filePath(QStringLiteral("no-store")));

    const double cpuBefore = childrenCpuMs();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    wall.start();
    // The launch time on the clock both processes share: the program measures from it too.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    environment.insert(QStringLiteral("CORVELLE_STARTUP_REPORT"),
                       QString::number(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
    process.setProcessEnvironment(environment);
    process.start(program(), {QStringLiteral("-QuorelDemoServices")});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    Run run;
    QByteArray out;
    while (!out.contains("settled")) {
        if (!process.waitForReadyRead(15000))
            break;
        out += process.readAllStandardOutput();
        if (run.wallMs < 0 && out.contains('\n'))
            run.wallMs = double(wall.nsecsElapsed()) / 1e6;
    }
    process.waitForFinished(10000);
    if (process.state() == QProcess::NotRunning)
        run.cpuMs = childrenCpuMs() - cpuBefore;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "first-paint" && f.size() == 4) {
            run.sinceStartMs = f.at(1).toDouble();
            run.sinceMainMs = f.at(2).toDouble();
            run.paintMB = f.at(3).toDouble();
        } else if (f.value(0) == "settled" && f.size() == 2) {
            run.settledMB = f.at(1).toDouble();
        }
    }
    if (run.wallMs < 0 || run.settledMB < 0 || run.cpuMs < 0)
        return std::nullopt;
    return run;
}

void BM_ColdStartToFirstPaint(benchmark::State& state)
{
    Run sum;
    sum = {0, 0, 0, 0, 0, 0};
    double worstSettled = 0;
    std::vector<double> cpu;
    int runs = 0;
    for (auto _ : state) {
        const std::optional<Run> run = startOnce();
        if (!run) {
            state.SkipWithError("Corvelle did not report its first paint");
            return;
        }
        state.SetIterationTime(run->wallMs / 1000.0);
        sum.wallMs += run->wallMs;
        sum.sinceStartMs += run->sinceStartMs;
        sum.sinceMainMs += run->sinceMainMs;
        sum.paintMB += run->paintMB;
        worstSettled = std::max(worstSettled, run->settledMB);
        cpu.push_back(run->cpuMs);
        ++runs;
    }
    state.counters["wall_ms"] = sum.wallMs / runs;
    state.counters["in_process_since_launch_ms"] = sum.sinceStartMs / runs;
    state.counters["in_process_since_main_ms"] = sum.sinceMainMs / runs;
    state.counters["rss_at_paint_MB"] = sum.paintMB / runs;
    state.counters["rss_settled_max_MB"] = worstSettled;
    std::sort(cpu.begin(), cpu.end());
    const size_t middle = cpu.size() / 2;
    state.counters["cpu_ms_median"] = cpu.size() % 2 ? cpu[middle] : (cpu[middle - 1] + cpu[middle]) / 2;
}
BENCHMARK(BM_ColdStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
