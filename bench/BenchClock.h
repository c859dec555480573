#pragma once
// Wall and process CPU seconds for the whole-run benchmarks. CPU time is the
// process's, so that other work on a shared machine does not count.
#include <chrono>
#include <time.h>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace benchclock
