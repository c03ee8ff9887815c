// How much a piece of code raised the process's peak memory: the check that a size claimed in a
// file's header was not allocated on trust.
#pragma once

#include <optional>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace love::testing {

// The growth of the process's peak resident memory while `run` ran, in KiB; nothing where the
// system does not tell.
template <class Run>
std::optional<long> peakMemoryGrowthKiB(Run&& run) {
#if defined(__linux__)
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    run();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    return after.ru_maxrss - before.ru_maxrss;
#else
    run();
    return std::nullopt;
#endif
}

}  // namespace love::testing
