#pragma once
// The solver's passes over cells and faces on the worker lanes. Private to
// the solver's sources.
#include "solver/Vela.h"
#include "solver/WorkPool.h"

#include "equation/EquationEval.h"

#include <exception>

namespace vela {
// The lane the current thread works for, and whose solver it belongs to.
inline thread_local const void* laneOwner = nullptr;
inline thread_local void* laneNow = nullptr;

// Sets the current thread's lane for a scope.
class LaneScope {
public:
    LaneScope(const void* owner, void* lane) : owner_(laneOwner), lane_(laneNow) {
        laneOwner = owner;
        laneNow = lane;
    }
    ~LaneScope() {
        laneOwner = owner_;
        laneNow = lane_;
    }
    LaneScope(const LaneScope&) = delete;
    LaneScope& operator=(const LaneScope&) = delete;

private:
    const void* owner_;
    void* lane_;
};
} // namespace vela

template <class F>
void RVela::evalPass(int count, F&& body) {
    const int blocks = vela::BlockCount(count, vela::kCellBlock);
    if (blocks == 0) return;
    prepareLanes(blocks);
    std::exception_ptr failure;
    try {
        vela::WorkPool::Run(blocks, [&](int laneIndex, int block) {
            Lane& l = *lanes_[static_cast<std::size_t>(laneIndex)];
            vela::LaneScope scope(this, &l);
            startBlock(l);
            const int begin = block * vela::kCellBlock;
            const int end = begin + vela::kCellBlock < count ? begin + vela::kCellBlock : count;
            try {
                for (int i = begin; i < end; ++i)
                    body(i);
            } catch (...) {
                finishBlock(l, block);
                throw;
            }
            finishBlock(l, block);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    mergeLanes(blocks);
    if (failure) std::rethrow_exception(failure);
}

// body(begin, end, partial of the block) over [0, count) in fixed blocks, for
// passes that evaluate no equation.
template <class F>
void cellBlocks(int count, double* partial, int perBlock, F&& body) {
    vela::ForRange(count, vela::kCellBlock, [&](int, int begin, int end) {
        body(begin, end,
             partial ? partial + static_cast<std::size_t>(begin / vela::kCellBlock) * perBlock
                     : nullptr);
    });
}
