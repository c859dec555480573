// The undo ring: a fixed ring of deep copies of the drawing.
#include "mesh/TriangleMesh.h"

void RTriangleMesh::PushFU() {
    const int N = undoDepth;
    if (N < 1 || undoFrames.size() < static_cast<size_t>(N)) return;
    // Drop the oldest frame only when the ring is full and the next slot holds
    // it. After undo steps the slot to fill is the frame just restored, which
    // the new frame replaces; dropping the oldest then would count discarded
    // redo frames as history.
    if (undoOldest == undoCurrent && undoCount >= N && redoCount == 0) {
        --undoCount;
        undoOldest = (undoOldest + 1) % N;
    }
    RUndoFrame& f = undoFrames[undoCurrent];
    f.groupCount = groupCount;
    f.pointCount = static_cast<int>(points.size());
    f.segmentCount = static_cast<int>(segments.size());
    f.outlineCount = static_cast<int>(outlines.size());
    f.pathCount = static_cast<int>(paths.size());
    f.points = points;
    f.segments = segments;
    f.outlines = outlines;
    f.paths = paths;
    undoCurrent = (undoCurrent + 1) % N;
    const int d = undoCurrent - undoOldest;
    undoCount = d > 0 ? d : d + N;
    redoCount = 0;
}

void RTriangleMesh::PopFU(int i) {
    const RUndoFrame& f = undoFrames.at(static_cast<size_t>(i));
    points = f.points;
    segments = f.segments;
    outlines = f.outlines;
    paths = f.paths;
    groupCount = f.groupCount;
    undoCurrent = i;
}

bool RTriangleMesh::canUndo() const {
    return undoDepth >= 1 && undoCount >= 1 && (redoCount == 0 || undoCurrent != undoOldest);
}

bool RTriangleMesh::canRedo() const {
    return undoDepth >= 1 && redoCount > 0;
}

bool RTriangleMesh::UndoFU() {
    // Never step past the oldest stored frame.
    if (!canUndo()) return false;
    const int N = undoDepth;
    const int t = undoCurrent <= 0 ? undoCurrent - 1 + N : undoCurrent - 1;
    // The present drawing is not stored yet when no undo was taken since the
    // last push: keep it so that redo can bring it back.
    if (undoCurrent == (undoCount + undoOldest) % N) PushFU();
    PopFU(t);
    ++redoCount;
    return true;
}

bool RTriangleMesh::RedoFU() {
    if (!canRedo()) return false;
    PopFU(undoCurrent + 1 >= undoDepth ? 0 : undoCurrent + 1);
    --redoCount;
    return true;
}
