#pragma once

#include <sys/resource.h>

namespace Corvelle::Bench {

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
