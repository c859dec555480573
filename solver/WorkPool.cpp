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

namespace vela {
namespace {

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

// The pass in one word, so that a lane claims a block of the pass it woke
// for or none: generation (24 bits), block count (20 bits), next block
// (20 bits). A lane that claimed a block keeps the pass open until it has
// finished it, so the pass's function stays valid while the lane runs it; a
// lane that wakes late finds the word moved on and claims nothing. Blocks go
// to whichever lane asks next: a lane that is not running (the machine is
// shared) holds up nobody.
constexpr int kBlockBits = 20;
constexpr std::uint64_t kBlockMask = (std::uint64_t{1} << kBlockBits) - 1;
constexpr int kMaxBlocks = static_cast<int>(kBlockMask);

std::uint64_t passWord(std::uint64_t generation, int blocks, int next) {
    return (generation << (2 * kBlockBits)) | (static_cast<std::uint64_t>(blocks) << kBlockBits) |
           static_cast<std::uint64_t>(next);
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

    void dispatch(int blocks, WorkPool::Call call, void* ctx) {
        std::unique_lock<std::mutex> guard(use_, std::try_to_lock);
        if (!guard.owns_lock() || insidePass || blocks == 1 || blocks > kMaxBlocks ||
            threadsLocked() == 1) {
            runInline(blocks, call, ctx);
            return;
        }
        runPass(blocks, call, ctx);
    }

    // A member that waits for another could wait forever if one lane ran
    // both, so a team needs as many lanes as members. Every worker takes
    // part in every pass, and a lane claims a member only once it is free,
    // so each member gets a lane of its own at the latest when the last
    // worker wakes.
    bool team(int members, WorkPool::Call call, void* ctx) {
        if (members < 1) return true;
        std::unique_lock<std::mutex> guard(use_, std::try_to_lock);
        if (!guard.owns_lock() || insidePass || members > threadsLocked()) return false;
        if (members == 1)
            runInline(1, call, ctx);
        else
            runPass(members, call, ctx);
        return true;
    }

private:
    // Runs the pass on the workers and the calling thread; use_ is held.
    void runPass(int blocks, WorkPool::Call call, void* ctx) {
        start();
        call_ = call;
        ctx_ = ctx;
        done_.store(0, std::memory_order_relaxed);
        errorBlock_ = blocks;
        error_ = nullptr;
        // The next generation after the word's own: stop() moves the word on
        // too, and a worker started since must see this pass as new.
        const std::uint64_t generation =
            ((word_.load(std::memory_order_relaxed) >> (2 * kBlockBits)) + 1) &
            ((std::uint64_t{1} << (64 - 2 * kBlockBits)) - 1);
        const std::uint64_t word = passWord(generation, blocks, 0);
        word_.store(word, std::memory_order_seq_cst);
        gate_.wake();

        insidePass = true;
        claim(word);
        insidePass = false;
        int rounds = 0;
        while (done_.load(std::memory_order_acquire) != blocks) {
            if (++rounds < WaitGate::kSpinRounds)
                SpinPause();
            else
                std::this_thread::yield();
        }
        if (error_) std::rethrow_exception(error_);
    }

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
        // Workers start from the word as it is now, before the pass that
        // starts them is announced, so that they take part in it.
        const std::uint64_t before = word_.load(std::memory_order_acquire);
        for (int lane = 1; lane < lanes; ++lane)
            workers_.emplace_back([this, lane, before] { loop(lane, before); });
    }

    void stop() {
        if (workers_.empty()) return;
        quit_.store(true);
        word_.fetch_add(std::uint64_t{1} << (2 * kBlockBits), std::memory_order_seq_cst);
        gate_.wake();
        for (auto& t : workers_)
            t.join();
        workers_.clear();
    }

    // A worker that sleeps must hear of every pass: a team's members each
    // need a lane of their own (see WaitGate).
    void loop(int lane, std::uint64_t seen) {
        insidePass = true;
        lane_ = lane;
        auto generation = [](std::uint64_t word) { return word >> (2 * kBlockBits); };
        for (;;) {
            std::uint64_t now = 0;
            gate_.wait([&] {
                now = word_.load(std::memory_order_seq_cst);
                return generation(now) != generation(seen);
            });
            seen = now;
            if (quit_.load()) return;
            claim(now);
        }
    }

    // Takes blocks of the pass that `word` announced until none is left.
    void claim(std::uint64_t word) {
        const std::uint64_t generation = word >> (2 * kBlockBits);
        std::uint64_t w = word_.load(std::memory_order_acquire);
        for (;;) {
            if ((w >> (2 * kBlockBits)) != generation) return;
            const int blocks = static_cast<int>((w >> kBlockBits) & kBlockMask);
            const int next = static_cast<int>(w & kBlockMask);
            if (next >= blocks) return;
            if (!word_.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
                continue;
            try {
                call_(ctx_, lane_, next);
            } catch (...) {
                std::lock_guard<std::mutex> guard(errorLock_);
                if (next < errorBlock_) {
                    errorBlock_ = next;
                    error_ = std::current_exception();
                }
            }
            done_.fetch_add(1, std::memory_order_acq_rel);
            w = word_.load(std::memory_order_acquire);
        }
    }

    static thread_local int lane_;

    std::mutex use_;
    std::atomic<int> threads_{0};
    std::vector<std::thread> workers_;
    std::atomic<std::uint64_t> word_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> quit_{false};
    WaitGate gate_; // workers between passes
    // The pass's function: written before the word announces the pass, read
    // by lanes that claimed one of its blocks.
    WorkPool::Call call_ = nullptr;
    void* ctx_ = nullptr;
    std::mutex errorLock_;
    int errorBlock_ = 0;
    std::exception_ptr error_;
};

thread_local int Pool::lane_ = 0;

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

int SetVelaThreads(int n) { return pool().setThreads(n); }

int VelaThreads() { return pool().threads(); }

int WorkPool::Lanes() { return pool().threads(); }

void WorkPool::dispatch(int blocks, Call call, void* ctx) {
    pool().dispatch(blocks, call, ctx);
}

bool WorkPool::team(int members, Call call, void* ctx) { return pool().team(members, call, ctx); }

} // namespace vela
