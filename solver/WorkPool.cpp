#include "solver/WorkPool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELA_PAUSE() _mm_pause()
#else
#define VELA_PAUSE() std::this_thread::yield()
#endif

namespace vela {
namespace {

// A pass of the pressure solve lasts tens of microseconds; workers spin that
// long for the next one before they sleep.
constexpr int kSpinRounds = 20000;

thread_local bool insidePass = false;

int defaultThreads() {
    unsigned hw = std::thread::hardware_concurrency();
    int n = hw == 0 ? 1 : static_cast<int>(hw);
    if (const char* env = std::getenv("TARVO_THREADS")) {
        int wanted = 0;
        const char* end = env + std::strlen(env);
        const auto [ptr, ec] = std::from_chars(env, end, wanted);
        if (ec == std::errc() && ptr == end && wanted >= 1) n = std::min(n, wanted);
    }
    return std::max(1, n);
}

class Pool {
public:
    ~Pool() { stop(); }

    int threads() { return threadsLocked(); }

    int setThreads(int n) {
        std::lock_guard<std::mutex> guard(use_);
        const int wanted = n < 1 ? defaultThreads() : n;
        if (wanted != threads_.load()) {
            stop();
            threads_.store(wanted);
        }
        return wanted;
    }

    void dispatch(int blocks, bool isStatic, WorkPool::Call call, void* ctx) {
        std::unique_lock<std::mutex> guard(use_, std::try_to_lock);
        if (!guard.owns_lock() || insidePass || blocks == 1 || threadsLocked() == 1) {
            runInline(blocks, call, ctx);
            return;
        }
        start();
        blocks_ = blocks;
        static_ = isStatic;
        call_ = call;
        ctx_ = ctx;
        nextBlock_.store(0, std::memory_order_relaxed);
        errorBlock_ = blocks;
        error_ = nullptr;
        const int lanes = threads_.load();
        active_ = std::min(lanes, blocks);
        // Every worker answers every pass, so that none still reads this
        // pass's fields when the next one writes them.
        pending_.store(lanes - 1, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();

        insidePass = true;
        work(0);
        insidePass = false;
        int rounds = 0;
        while (pending_.load(std::memory_order_acquire) != 0) {
            if (++rounds < kSpinRounds)
                VELA_PAUSE();
            else
                std::this_thread::yield();
        }
        if (error_) std::rethrow_exception(error_);
    }

private:
    int threadsLocked() {
        int n = threads_.load();
        if (n == 0) {
            int expected = 0;
            threads_.compare_exchange_strong(expected, defaultThreads());
            n = threads_.load();
        }
        return n;
    }

    static void runInline(int blocks, WorkPool::Call call, void* ctx) {
        const bool outer = !insidePass;
        insidePass = true;
        try {
            for (int b = 0; b < blocks; ++b)
                call(ctx, 0, b);
        } catch (...) {
            if (outer) insidePass = false;
            throw;
        }
        if (outer) insidePass = false;
    }

    void start() {
        if (!workers_.empty()) return;
        quit_.store(false);
        const int lanes = threads_.load();
        const std::uint64_t now = generation_.load();
        for (int lane = 1; lane < lanes; ++lane)
            workers_.emplace_back([this, lane, now] { loop(lane, now); });
    }

    void stop() {
        if (workers_.empty()) return;
        quit_.store(true);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        for (auto& t : workers_)
            t.join();
        workers_.clear();
    }

    void loop(int lane, std::uint64_t seen) {
        insidePass = true;
        for (;;) {
            std::uint64_t now;
            int rounds = 0;
            while ((now = generation_.load(std::memory_order_acquire)) == seen) {
                if (++rounds < kSpinRounds)
                    VELA_PAUSE();
                else
                    generation_.wait(seen, std::memory_order_acquire);
            }
            seen = now;
            if (quit_.load()) return;
            if (lane < active_) work(lane);
            pending_.fetch_sub(1, std::memory_order_release);
        }
    }

    void runBlock(int lane, int block) {
        try {
            call_(ctx_, lane, block);
        } catch (...) {
            std::lock_guard<std::mutex> guard(errorLock_);
            if (block < errorBlock_) {
                errorBlock_ = block;
                error_ = std::current_exception();
            }
        }
    }

    void work(int lane) {
        if (static_) {
            const long long first = static_cast<long long>(blocks_) * lane / active_;
            const long long last = static_cast<long long>(blocks_) * (lane + 1) / active_;
            for (long long b = first; b < last; ++b)
                runBlock(lane, static_cast<int>(b));
            return;
        }
        for (;;) {
            const int b = nextBlock_.fetch_add(1, std::memory_order_relaxed);
            if (b >= blocks_) return;
            runBlock(lane, b);
        }
    }

    std::mutex use_;
    std::atomic<int> threads_{0};
    std::vector<std::thread> workers_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> pending_{0};
    std::atomic<int> nextBlock_{0};
    std::atomic<bool> quit_{false};
    // The pass: written by the dispatching thread before the generation is
    // published, read by the lanes after they see it.
    int blocks_ = 0;
    bool static_ = false;
    int active_ = 1;
    WorkPool::Call call_ = nullptr;
    void* ctx_ = nullptr;
    std::mutex errorLock_;
    int errorBlock_ = 0;
    std::exception_ptr error_;
};

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

int SetVelaThreads(int n) { return pool().setThreads(n); }

int VelaThreads() { return pool().threads(); }

int WorkPool::Lanes() { return pool().threads(); }

void WorkPool::dispatch(int blocks, bool isStatic, Call call, void* ctx) {
    pool().dispatch(blocks, isStatic, call, ctx);
}

} // namespace vela
