#pragma once
// The solver's worker threads. Work is cut into blocks whose bounds depend on
// the problem size only, never on the number of threads: each block's result
// is computed by one thread in a fixed order, and sums over blocks are added
// in block order by the caller, so every thread count gives the same bits.
//
// The thread count is the machine's core count, lowered by the environment
// variable TARVO_THREADS (1 runs everything on the calling thread) or by
// SetVelaThreads. The calling thread takes part as lane 0; lanes 1.. are the
// pool's workers. A pass started while another thread uses the pool, or from
// inside a pass, runs its blocks on the calling thread.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace vela {

// Threads of the next passes: n < 1 means the default (cores or
// TARVO_THREADS). Returns the count now in force.
int SetVelaThreads(int n);
int VelaThreads();

// Rows per block of the vector operations and reductions.
constexpr int kRowBlock = 512;
// Cells or faces per block of the passes that evaluate equations.
constexpr int kCellBlock = 128;

inline int BlockCount(int n, int blockSize) { return n <= 0 ? 0 : (n + blockSize - 1) / blockSize; }

class WorkPool {
public:
    // Calls body(lane, block) for every block in [0, blocks), each block
    // once, on whichever lane asks for work next (lane 0 is the caller).
    // Returns when every block is done; the exception of the lowest failing
    // block is rethrown then.
    template <class F>
    static void Run(int blocks, F&& body) {
        if (blocks <= 0) return;
        auto call = [](void* ctx, int lane, int block) {
            (*static_cast<std::remove_reference_t<F>*>(ctx))(lane, block);
        };
        dispatch(blocks, call, const_cast<void*>(static_cast<const void*>(&body)));
    }

    // Calls body(lane, member) for every member in [0, members) with each
    // member on a lane of its own, all at once, for work whose members wait
    // on one another. Returns false without calling anything when the pool
    // cannot give that many lanes now (too few threads, the pool in use by
    // another thread, or a call from inside a pass).
    template <class F>
    static bool RunTeam(int members, F&& body) {
        auto call = [](void* ctx, int lane, int member) {
            (*static_cast<std::remove_reference_t<F>*>(ctx))(lane, member);
        };
        return team(members, call, const_cast<void*>(static_cast<const void*>(&body)));
    }

    // Lanes that Run may use: the index range of per-lane state.
    static int Lanes();

    using Call = void (*)(void*, int, int);

private:
    static void dispatch(int blocks, Call call, void* ctx);
    static bool team(int members, Call call, void* ctx);
};

// One round of a lane's spin: tells the core that the lane is waiting.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Where lanes wait for a value that another lane publishes: a wait spins a
// while, then sleeps until woken, so that a lane whose partner has lost its
// core gives the core away. The publisher stores its value (seq_cst) and then
// calls wake(); a sleeper counts itself before it looks at the value a last
// time, so either the sleeper sees the value or the publisher sees the
// sleeper.
class WaitGate {
public:
    // A pass of the pressure solve lasts tens of microseconds: about as long
    // as the spin.
    static constexpr int kSpinRounds = 4000;

    // Returns once ready() is true; ready() loads the published value with
    // seq_cst.
    template <class Ready>
    void wait(Ready&& ready) {
        for (int rounds = 1; !ready(); ++rounds) {
            if (rounds < kSpinRounds) {
                SpinPause();
                continue;
            }
            std::unique_lock<std::mutex> lock(lock_);
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            while (!ready())
                cv_.wait(lock);
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
    }

    void wake() {
        if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
        { std::lock_guard<std::mutex> guard(lock_); }
        cv_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::atomic<int> sleepers_{0};
};

// Convenience: body(lane, begin, end) over [0, n) in blocks of blockSize.
// Lanes claim a few blocks at a time, about four claims a lane: every claim
// is a write to the one word that all lanes share. The blocks themselves, and
// so every result, stay as they are.
template <class F>
void ForRange(int n, int blockSize, F&& body) {
    const int blocks = BlockCount(n, blockSize);
    const int lanes = WorkPool::Lanes();
    const int group = lanes > 1 ? std::max(1, blocks / (4 * lanes)) : blocks;
    WorkPool::Run(BlockCount(blocks, group), [&](int lane, int claim) {
        const int last = std::min(blocks, (claim + 1) * group);
        for (int block = claim * group; block < last; ++block) {
            const int begin = block * blockSize;
            const int end = begin + blockSize < n ? begin + blockSize : n;
            body(lane, begin, end);
        }
    });
}

} // namespace vela
