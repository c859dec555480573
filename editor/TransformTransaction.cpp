/*
 * Copies the model when an operation starts and puts it back unless the operation commits. The
 * constructor takes the drawing, the selection lists and the undo counters, and rollback writes
 * them back, either on request or from the destructor while an exception unwinds.
 */
#include "editor/TransformTransaction.h"

void RModelSnapshot::take(const RTriangleMesh& m) {
    points = m.points;
    segments = m.segments;
    outlines = m.outlines;
    paths = m.paths;
    groupCount = m.groupCount;
}

void RModelSnapshot::restore(RTriangleMesh& m) const {
    m.points = points;
    m.segments = segments;
    m.outlines = outlines;
    m.paths = paths;
    m.groupCount = groupCount;
}

REditTransaction::REditTransaction(RTriangleMesh& m) : m_(m) {
    drawing_.take(m);
    selPoints_ = m.selPoints;
    selSegments_ = m.selSegments;
    selOutlines_ = m.selOutlines;
    state_ = m.state;
    tolerance_ = m.tolerance;
    undoOldest_ = m.undoOldest;
    undoCurrent_ = m.undoCurrent;
    undoCount_ = m.undoCount;
    redoCount_ = m.redoCount;
    // Only this one slot is kept, so an operation may record at most one undo frame; rollback
    // could not bring back a second overwritten one.
    if (undoCurrent_ >= 0 && static_cast<size_t>(undoCurrent_) < m.undoFrames.size())
        slot_ = m.undoFrames[static_cast<size_t>(undoCurrent_)];
}

REditTransaction::~REditTransaction() {
    if (!done_) rollback();
}

void REditTransaction::rollback() {
    if (done_) return;
    // Set first so that the work runs once: the destructor after a rollback, or a rollback after
    // commit, does nothing.
    done_ = true;
    drawing_.restore(m_);
    m_.selPoints = selPoints_;
    m_.selSegments = selSegments_;
    m_.selOutlines = selOutlines_;
    m_.state = state_;
    m_.tolerance = tolerance_;
    m_.undoOldest = undoOldest_;
    m_.undoCurrent = undoCurrent_;
    m_.undoCount = undoCount_;
    m_.redoCount = redoCount_;
    if (undoCurrent_ >= 0 && static_cast<size_t>(undoCurrent_) < m_.undoFrames.size())
        m_.undoFrames[static_cast<size_t>(undoCurrent_)] = slot_;
}
