#pragma once
// What the canvas draws of one segment, in world coordinates: the straight
// line or the arc as cubic Bézier pieces, the division marks and the
// direction mark. Kept apart from the painter so that it can be checked
// without a window.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

#include <array>
#include <vector>

namespace editor {

struct RBezier {
    std::array<double, 4> x{};
    std::array<double, 4> y{};
};

struct RSegmentPicture {
    bool straight = true;
    double sx = 0, sy = 0, ex = 0, ey = 0; // start and end
    double cx = 0, cy = 0;                 // arc centre
    double radius = 0;                     // the radius drawn (signed)
    double mx = 0, my = 0;                 // arc midpoint, opposite the centre
    std::vector<RBezier> pieces;           // arcs only: one or two pieces
    std::vector<std::array<double, 2>> marks;
};

// The picture of segment s. False when there is nothing to draw: an end
// point that does not exist, a zero-length chord or a value that is not
// finite. An arc whose |radius| is below half its chord is drawn as the
// checks and the mesh generator see it: the half circle about the chord's
// midpoint. Marks (division points by the bias law) only when asked; their
// number is bounded by the project's division limit.
bool SegmentPicture(const RTriangleMesh& mesh, int s, bool withMarks, RSegmentPicture& out);

// The Bézier pieces of the arc P1 -> P2 with signed radius r (|r| at least
// half the chord) whose midpoint is (hx, hy): one piece up to a quarter
// circle, otherwise two pieces meeting at the midpoint.
std::vector<RBezier> ArcPieces(double x1, double y1, double x2, double y2, double r, double hx,
                               double hy);

// Where the canvas puts segment s's handle: its direction mark, its hit
// spot and its place in a band. The model's handle point, except for an arc
// whose |radius| is below half its chord: that is drawn as a half circle, so
// the handle sits at the half circle's midpoint instead of inside the curve.
void HandleSpot(const RTriangleMesh& mesh, int s, double& x, double& y);

// The hollow direction triangle at the handle's pixel position, pointing
// from start to end: three pixel points. False for a zero-length chord.
bool DirectionMark(const RCoord& coord, const RTriangleMesh& mesh, int s, std::array<int, 3>& px,
                   std::array<int, 3>& py);

// Segment divisions proposed for length L and the default element length
// delp: max(1, int(L / delp + 0.5)), never above the project's division
// limit; `keep` when delp is not positive or a value is not finite.
int ProposeDivision(double L, double delp, int keep);

} // namespace editor
