#include "platform/ProcessTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace platform;

namespace {
// Burns CPU on the calling thread for about `ms` of its own CPU time.
double spin(int ms) {
    timespec start, now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    double x = 0;
    do {
        for (int i = 0; i < 10000; ++i)
            x += std::sqrt(i + x);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000.0 + (now.tv_nsec - start.tv_nsec) / 1e6 < ms);
    return x;
}
} // namespace

TEST(ProcessTimes, CpuTimeCountsWorkOfAllThreadsAndNotSleep) {
    double c0 = ProcessCpuSeconds();
    uint64_t k0, u0;
    ASSERT_TRUE(GetProcessTimes(k0, u0));
    uint64_t t0 = TickCountMs();
    ASSERT_GE(c0, 0.0);

    // 200 ms of work on two threads: at least 0.4 s of process CPU time.
    std::thread a(spin, 200), b(spin, 200);
    a.join();
    b.join();
    double c1 = ProcessCpuSeconds();
    EXPECT_GE(c1 - c0, 0.39);
    uint64_t k1, u1;
    ASSERT_TRUE(GetProcessTimes(k1, u1));
    EXPECT_GE(k1, k0);
    EXPECT_GE((k1 + u1) - (k0 + u0), 3900000u); // 0.39 s in 100-ns units

    // Sleeping takes wall-clock time but (almost) no CPU time.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    double c2 = ProcessCpuSeconds();
    uint64_t t2 = TickCountMs();
    EXPECT_LT(c2 - c1, 0.1);
    EXPECT_GE(t2 - t0, 150u);
}
