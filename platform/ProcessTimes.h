#pragma once
// Process CPU time and a monotonic tick count, for the run's stopwatch.
#include <cstdint>

namespace platform {

// CPU time used by the whole process so far (all threads), in seconds;
// negative when the system cannot tell.
double ProcessCpuSeconds();

// Kernel and user CPU time of the process in 100-ns units; false when the
// system cannot tell.
bool GetProcessTimes(uint64_t& kernel100ns, uint64_t& user100ns);

// Milliseconds of a monotonic clock, for elapsed wall-clock times.
uint64_t TickCountMs();

} // namespace platform
