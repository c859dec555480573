#pragma once
// Division of the selected segments by a cut: the whole straight line
// through S and E (radius 0), or the whole circle of that radius whose
// centre lies as for an arc segment from S to E. Every selected segment is
// split where it crosses the cut strictly between its ends (and more than the
// tolerance away from them): one new point and one new segment per crossing,
// both selected, the divisions shared by length, the new segment inserted
// into every outline next to the one it was cut from. A segment is cut on
// the circle it is drawn on (the half circle over its chord for a radius
// below half of it), and its pieces keep that circle.
#include "mesh/TriangleMesh.h"

struct RCut {
    double sx = 0.0, sy = 0.0; // S
    double ex = 0.0, ey = 1.0; // E
    double radius = 0.0;       // 0: the line; otherwise the circle, signed like an arc's
};

// Records one undo frame (also when nothing is cut) and cuts the segments
// listed in selSegments when the call starts; returns the number of cuts.
// A failure half-way puts the model back as it was, with no frame. A cut
// that could take the drawing past its bounds, or whose crossing with a
// selected segment the doubles cannot place ("invalid value"), throws
// editor::RRefusedEdit before any work; one whose result holds a number
// beyond the range of doubles throws it ("invalid value") after, with the
// model as before.
int DivideSegment(RTriangleMesh& m, const RCut& cut);

// How many points (and as many segments) the cut may add at most: one per
// crossing candidate of each selected segment; -1 when a crossing cannot be
// placed.
long long DivideAddsAtMost(const RTriangleMesh& m, const RCut& cut);
// Throws editor::RRefusedEdit, with the drawing bound's message, when they
// would not fit, and with "invalid value" when a crossing cannot be placed.
void CheckDivide(const RTriangleMesh& m, const RCut& cut);

// The crossings of the cut with a segment from A to B of radius r, in the
// order they are tried (at most two); the count is returned, -1 when the
// cut cannot be placed on it. Nearly straight arcs, huge cut circles and
// cut lines through far points are worked from the segment's chord, other
// cuts from the centres. Exposed for tests.
int CutCandidates(const RTriangleMesh& m, const RCut& cut, double ax, double ay, double bx,
                  double by, double r, double qx[2], double qy[2]);
