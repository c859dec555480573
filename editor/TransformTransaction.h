#pragma once
// What the geometry operations (move, copy, divide, round corner) need to
// undo their own work: a snapshot of the drawing for trial runs, and a
// transaction that puts the model and its undo ring back when an operation
// fails half-way, so a failure leaves an equal model and no undo frame.
#include "mesh/TriangleMesh.h"

#include <type_traits>
#include <vector>

// The drawing's records and group count (the editor's one-level rollback
// snapshot): deep copies, marks and flags included.
struct RModelSnapshot {
    std::vector<RPoint> points;
    std::vector<RSegment> segments;
    std::vector<ROutline> outlines;
    std::vector<RPath> paths;
    int groupCount = 0;

    void take(const RTriangleMesh& m);
    void restore(RTriangleMesh& m) const;
};

// Keeps everything an operation may change: the drawing, the selection
// lists and the undo ring's counters with the frame slot the next record
// fills. Unless committed, the destructor restores all of it.
class REditTransaction {
public:
    explicit REditTransaction(RTriangleMesh& m);
    ~REditTransaction();
    REditTransaction(const REditTransaction&) = delete;
    REditTransaction& operator=(const REditTransaction&) = delete;

    void commit() { done_ = true; }
    // Restores the model now; the transaction is then finished.
    void rollback();

private:
    RTriangleMesh& m_;
    RModelSnapshot drawing_;
    std::vector<int> selPoints_, selSegments_, selOutlines_;
    int state_ = 1;
    double tolerance_ = 0.0;
    int undoOldest_ = 0, undoCurrent_ = 0, undoCount_ = 0, redoCount_ = 0;
    RUndoFrame slot_;
    bool done_ = false;
};

// Runs op inside a transaction: committed when op returns, rolled back and
// the exception passed on when it throws.
template <class Op> auto RunTransaction(RTriangleMesh& m, Op&& op) {
    REditTransaction t(m);
    if constexpr (std::is_void_v<decltype(op())>) {
        op();
        t.commit();
    } else {
        auto r = op();
        t.commit();
        return r;
    }
}
