#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <sys/resource.h>

// What several benchmarks share: the stand-in tool they run and the peak memory they report.
namespace Corvelle::Bench {

// The stand-in osascript tool: CORVELLE_OSASCRIPT, or <build>/src beside the benchmark's <build>/benchmarks.
inline QString standInTool()
{
    const QString env = qEnvironmentVariable("CORVELLE_OSASCRIPT");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../src/corvelle-osascript"));
}

// Peak resident memory of this process so far, in MB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Peak resident memory of the largest child process waited for so far, in MB.
inline double childPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace Corvelle::Bench
