#pragma once
// What the mesh generator can mesh at all, by the drawing's size and its
// distance from the origin, judged before the work. One rule, for "make
// grid" and the headless driver, and for Save, which must not write a
// drawing whose digits would take it past the rule where it is within.
#include "mesh/TriangleMesh.h"

#include <string>
#include <vector>

struct DrawingScaleFault {
    enum Kind { None, Bounds, Thin, Pieces };
    Kind kind = None;
    std::string text; // the refusal, in words; empty with None
    // Thin: the drawing's height, the least height and the coordinates'
    // step; Pieces: the shortest boundary piece and the tolerance.
    double value = 0.0, limit = 0.0, step = 0.0;
    int point = -1; // the drawn point it is seen at, for Thin and Pieces
};

// Why a mesh cannot be made of the drawing of `m` (its segments, their
// handles and the lone points `innerPoints`) at its size: its extent or a
// coordinate beyond the bounds of MeshLimits.h, its distance from the
// origin too large against its size, its height too few steps of its y
// coordinates where they lie, or boundary division points closer than the
// tolerance.
DrawingScaleFault DrawingScaleProblem(const RTriangleMesh& m, const std::vector<int>& innerPoints);

// The spacing of doubles at magnitude `reach`: the steps in which
// coordinates that far from the origin are carried (0 for 0).
double coordinateStep(double reach);

// The least height, in steps of the y coordinates where the drawing lies,
// of a drawing a mesh can be made of: the generator's enclosing triangle lies
// three hundredths of the drawing's height below its lowest point, which
// from 17 steps on is more than half a step and stays below it when rounded.
inline constexpr int kMinMeshHeightSteps = 17;
