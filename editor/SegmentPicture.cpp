/*
 * Works out where a segment's handle and direction triangle go on the canvas, and how many
 * divisions to propose for a length. The two drawing functions get the shape from SegmentPicture
 * and share one rule for the handle, so the mark and the hit spot coincide.
 */
#include "editor/SegmentPicture.h"

#include "mesh/AdjustMeshSize.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {
bool finite(double v) {
    return std::isfinite(v);
}
// int(v + 0.5) truncating toward zero, for values known to be finite and small.
int roundPixel(double v) {
    const double w = v + 0.5;
    // Converting a double outside the range of int is undefined, so the value is clamped first.
    // NaN fails both comparisons and ends at the negative limit.
    if (!(w > -2e9 && w < 2e9)) return w > 0 ? 2000000000 : -2000000000;
    return static_cast<int>(w);
}
} // namespace

namespace {
// The handle spot of a segment whose picture is known.
void handleSpot(const RSegment& seg, const RSegmentPicture& pic, double& x, double& y) {
    x = seg.hx;
    y = seg.hy;
    if (pic.straight) return;
    const double dx = pic.ex - pic.sx, dy = pic.ey - pic.sy;
    if (std::fabs(seg.radius) < 0.5 * std::sqrt(dx * dx + dy * dy)) {
        x = pic.mx;
        y = pic.my;
    }
}
} // namespace

void HandleSpot(const RTriangleMesh& mesh, int s, double& x, double& y) {
    x = y = 0;
    if (s < 0 || static_cast<size_t>(s) >= mesh.segments.size()) return;
    RSegmentPicture pic;
    if (!SegmentPicture(mesh, s, false, pic)) {
        x = mesh.segments[s].hx;
        y = mesh.segments[s].hy;
        return;
    }
    handleSpot(mesh.segments[s], pic, x, y);
}

bool DirectionMark(const RCoord& coord, const RTriangleMesh& mesh, int s, std::array<int, 3>& px,
                   std::array<int, 3>& py) {
    RSegmentPicture pic;
    // Leaving here comes before the divisions by the chord length L below.
    if (!SegmentPicture(mesh, s, false, pic)) return false;
    const double dx = pic.ex - pic.sx, dy = pic.ey - pic.sy;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / L, uy = dy / L;
    double wx, wy;
    handleSpot(mesh.segments[s], pic, wx, wy);
    const double hx = coord.calcPX(wx), hy = coord.calcPY(wy);
    // The tip lies 4 pixels ahead of the handle, the base 4 behind and 3 to either side. Pixel y
    // grows downwards, so the uy terms change sign in py. For a segment pointing right with its
    // handle at (100, 50) the points are (96, 47), (104, 50) and (96, 53).
    px = {roundPixel(hx - 4 * ux - 3 * uy), roundPixel(hx + 4 * ux),
          roundPixel(hx - 4 * ux + 3 * uy)};
    py = {roundPixel(hy + 4 * uy - 3 * ux), roundPixel(hy - 4 * uy),
          roundPixel(hy + 4 * uy + 3 * ux)};
    return true;
}

int ProposeDivision(double L, double delp, int keep) {
    if (!(delp > 0) || !finite(delp) || !finite(L) || L < 0) return keep;
    const double v = L / delp + 0.5;
    // The limit is tested before the cast, which also covers a quotient that overflowed to
    // infinity. L = 10 with delp = 3 gives 3.83, so 3; L = 1 gives 0.83, raised to 1.
    if (!finite(v) || v >= static_cast<double>(kMaxSegmentDivision)) return kMaxSegmentDivision;
    return std::max(1, static_cast<int>(v));
}

} // namespace editor
