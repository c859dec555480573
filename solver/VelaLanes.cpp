// Worker lanes of the solver's passes: each lane evaluates the equation
// groups with its own copy of the compiled evaluator, and starts every block
// from the evaluator's variables as they were before the pass, so that no
// result depends on which lane ran which block.
#include "solver/VelaLanes.h"

#include <algorithm>
#include <string>

namespace {

// Decides whether a lane can keep the copy it already has. Code and constants are compared by
// content. Local variables, arrays and reserved addresses are compared by size alone, because
// their values are copied in afterwards by prepareLanes and startBlock.
bool sameProgram(const REquationEval& a, const REquationEval& b) {
    if (a.groups.size() != b.groups.size() || a.constantPool != b.constantPool ||
        a.localVar.size() != b.localVar.size() || a.localArray.size() != b.localArray.size() ||
        a.reserved.size() != b.reserved.size() || a.reservedSize != b.reservedSize)
        return false;
    for (std::size_t g = 0; g < a.groups.size(); ++g)
        if (a.groups[g].code != b.groups[g].code) return false;
    for (std::size_t i = 0; i < a.localArray.size(); ++i)
        if (a.localArray[i].value.size() != b.localArray[i].value.size()) return false;
    for (std::size_t c = 0; c < a.reservedAddress.size(); ++c)
        if (a.reservedAddress[c].size() != b.reservedAddress[c].size()) return false;
    return true;
}

// The warning count, messages and abort flag are not copied here; startBlock sets them before each
// block. A new evaluator member that equations read must be added to this list, or the lanes would
// evaluate without it.
std::unique_ptr<REquationEval> copyProgram(const REquationEval& e) {
    auto c = std::make_unique<REquationEval>(e.groupCount, e.maxWarning);
    c->reserved = e.reserved;
    c->constantPool = e.constantPool;
    c->groups = e.groups;
    c->reservedSize = e.reservedSize;
    c->reservedAddress = e.reservedAddress;
    c->localArray = e.localArray;
    c->localVar = e.localVar;
    return c;
}

} // namespace

// A thread's lane counts only if it was set for this very solver, so a thread working for another
// solver falls back to main_.
RVela::Lane& RVela::lane() {
    if (vela::laneOwner == this && vela::laneNow) return *static_cast<Lane*>(vela::laneNow);
    // Pointed anew on each call, so main_ follows eval if that is replaced.
    main_.eval = eval.get();
    return main_;
}

// A worker records the verdict in its own lane, so that lanes do not write the shared member at
// the same time; mergeLanes carries it over.
void RVela::setHeatNonlinear() {
    Lane& l = lane();
    if (l.worker)
        l.heatCalcType = 0;
    else
        heatCalcType = 0;
}

// Outside a worker this clears bit 0 of the flags at once, so 7 becomes 6 and 5 becomes 4.
void RVela::clearScalarLinear(int k) {
    Lane& l = lane();
    if (l.worker)
        l.linear[static_cast<std::size_t>(k)] = 0;
    else
        uas[static_cast<std::size_t>(k)].calcFlags &= ~1;
}

// The buffer only grows and is zeroed for the requested part. A later call reuses it, so the
// pointer must not be kept across calls.
double* RVela::partials(int blocks, int perBlock) {
    const std::size_t count = static_cast<std::size_t>(blocks) * perBlock;
    if (partial_.size() < count) partial_.resize(count);
    std::fill(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
    return partial_.data();
}

void RVela::prepareLanes(int blocks) {
    // Both lists grow together, so testing one size is enough.
    if (blockMessages_.size() < static_cast<std::size_t>(blocks)) {
        blockMessages_.resize(static_cast<std::size_t>(blocks));
        blockWarnings_.resize(static_cast<std::size_t>(blocks), 0);
    }
    const std::size_t count = static_cast<std::size_t>(vela::WorkPool::Lanes());
    if (lanes_.size() < count) lanes_.resize(count);
    for (auto& p : lanes_) {
        if (!p) p = std::make_unique<Lane>();
        Lane& l = *p;
        l.worker = true;
        if (!l.own || !sameProgram(*l.own, *eval)) l.own = copyProgram(*eval);
        l.eval = l.own.get();
        // Same sizes: the decoded programs' slot pointers stay valid.
        for (std::size_t c = 0; c < eval->reservedAddress.size(); ++c)
            std::copy(eval->reservedAddress[c].begin(), eval->reservedAddress[c].end(),
                      l.own->reservedAddress[c].begin());
        // No cell is bound yet; until one is, epsByT answers 1.
        l.boundCell = -1;
        l.heatCalcType = 1;
        l.linear.assign(static_cast<std::size_t>(nUAS), 1);
        l.scratchCphi.assign(static_cast<std::size_t>(nUAS), 0.0);
        l.scratchSphi.assign(static_cast<std::size_t>(nUAS), 0.0);
    }
}

void RVela::startBlock(Lane& l) {
    REquationEval& e = *l.eval;
    // The two containers are walked in step, which relies on the equal sizes ensured by
    // prepareLanes.
    auto from = eval->localVar.begin();
    for (auto to = e.localVar.begin(); to != e.localVar.end(); ++to, ++from)
        to->value = from->value;
    for (std::size_t i = 0; i < e.localArray.size(); ++i)
        std::copy(eval->localArray[i].value.begin(), eval->localArray[i].value.end(),
                  e.localArray[i].value.begin());
    e.warningCount = 0;
    e.message.clear();
    e.abortFlag = eval->abortFlag;
}

void RVela::finishBlock(Lane& l, int block) {
    const std::size_t b = static_cast<std::size_t>(block);
    // The swap leaves an older list in the evaluator, which startBlock clears before the next
    // block.
    blockMessages_[b].swap(l.eval->message);
    blockWarnings_[b] = l.eval->warningCount;
}

// Going through the blocks in order gives the same message order whichever lane ran them.
void RVela::mergeLanes(int blocks) {
    REquationEval& e = *eval;
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::string>& list = blockMessages_[static_cast<std::size_t>(b)];
        int listed = 0;
        for (std::string& m : list) {
            if (m.rfind("? WARNING", 0) == 0) {
                ++listed;
                // With a maxWarning of 3 and a count of 0, two warnings are listed and the third
                // is only counted.
                if (++e.warningCount < e.maxWarning) e.message.push_back(std::move(m));
            } else {
                e.message.push_back(std::move(m));
            }
        }
        // Warnings that were counted but not listed still add to the total: a count of 5 with 2
        // listed adds 3.
        e.warningCount += std::max(0, blockWarnings_[static_cast<std::size_t>(b)] - listed);
        list.clear();
        blockWarnings_[static_cast<std::size_t>(b)] = 0;
    }
    // The lanes' verdicts on linearity.
    for (auto& p : lanes_) {
        Lane& l = *p;
        // One lane finding a nonlinearity is enough; no lane can set the type back to 1.
        if (l.heatCalcType == 0) heatCalcType = 0;
        for (int k = 0; k < nUAS && k < static_cast<int>(l.linear.size()); ++k)
            if (l.linear[static_cast<std::size_t>(k)] == 0) uas[static_cast<std::size_t>(k)].calcFlags &= ~1;
        l.heatCalcType = 1;
        std::fill(l.linear.begin(), l.linear.end(), 1);
    }
}
