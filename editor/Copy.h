#pragma once
// Move and copy of the selection by a rigid transform, and the
// auto-connected copy that chains the copies and joins each copy to its
// source. Each works on the selection lists of the last domain redraw, runs
// the model's edit checks (with a spatial prefilter) and records exactly one
// undo frame when it changes the model; when it fails half-way the model is
// put back as it was, with no frame.
#include "editor/Transform.h"
#include "mesh/TriangleMesh.h"

#include <vector>

// One planned joining segment of an auto-connected copy.
struct RAutoConnect {
    int from = 0; // the source point (the selected point or its previous copy)
    int to = 0;   // the source's new copy
    double radius =
        0.0; // rotate: the source's distance from the centre, negated for a negative angle
};

// The checks a move or copy makes before it asks anything or changes
// anything; each throws editor::RRefusedEdit with the message to show.
// CheckCopy: the copies (and the joining segments of an auto-connected copy)
// would take the drawing past its bounds, or a copy of a point would lie
// beyond the range of numbers ("Invalid Value"). CheckMove: a moved point
// would ("Invalid Value").
void CheckCopy(const RTriangleMesh& m, const RTransform& t, bool autoConnect);
void CheckMove(const RTriangleMesh& m, const RTransform& t);

// Move: every selected point is tried at T_1 of its position against the
// rest of the drawing first (the checks show their own message at the first
// refusal); false, with the model as before and no undo frame, when one is
// refused. Otherwise one undo frame, the points move and their segments'
// handles follow; a mirror also turns the selected arcs at moved points.
// A move that would leave a handle or an area beyond the range of numbers
// throws editor::RRefusedEdit("Invalid Value") with the model as before.
bool MoveSelection(RTriangleMesh& m, const RTransform& t);

// Copy: one undo frame, then repeat k = 1 .. t.repeat: the selected
// outlines' segments, the selected segments and the selected points are
// copied by T_k. Copies that would fall on a point or a segment, or cross a
// segment, are left out and counted; returns that count (the caller shows
// "Some objects were not Copied/Moved." when it is above 0). Copies that
// would take the drawing past its bounds throw editor::RRefusedEdit before
// any work, and a result holding a number beyond the range of doubles
// throws it after, with the model as before in both cases.
int CopySelection(RTriangleMesh& m, const RTransform& t);

// Auto-connected copy: one undo frame; each repetition copies the previous
// repetition's copies by T_1, stopping after the first repetition with a
// failure; then every copied point is joined to its source by an Inner
// border segment (an arc about the centre for rotate). `plan` receives the
// joining segments in order. Returns the number of failed copies.
int CopySelectionAutoConnect(RTriangleMesh& m, const RTransform& t, double delp,
                             std::vector<RAutoConnect>& plan);
