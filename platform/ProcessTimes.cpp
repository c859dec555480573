/*
 * Reads the process's CPU use and a monotonic clock through POSIX calls and scales each result to
 * a single number; the functions share no state.
 */
#include "platform/ProcessTimes.h"

#include <sys/resource.h>
#include <time.h>

namespace platform {

double ProcessCpuSeconds() {
    timespec ts;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return -1.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool GetProcessTimes(uint64_t& kernel100ns, uint64_t& user100ns) {
    rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) != 0) return false;
    auto units = [](const timeval& tv) {
        // One second is 10,000,000 units and one microsecond is 10, so 2 s and 5 us give
        // 20,000,050.
        return static_cast<uint64_t>(tv.tv_sec) * 10000000u +
               static_cast<uint64_t>(tv.tv_usec) * 10u;
    };
    kernel100ns = units(ru.ru_stime);
    user100ns = units(ru.ru_utime);
    return true;
}

uint64_t TickCountMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace platform
