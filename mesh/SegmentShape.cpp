/*
 * Turns a segment into drawable geometry: its ends, an arc's centre, midpoint and cubic Bezier
 * pieces and, on request, the marks that divide it. The mesh overload checks the indices, hands
 * the end coordinates to the other overload, then places the marks from the radius and centre
 * worked out there. ArcPieces derives the centre again from the same radius, so both must keep one
 * sign rule: with y upwards, a positive radius puts the centre right of the direction start to end
 * and the bulge left.
 */
#include "mesh/SegmentShape.h"

#include "mesh/AdjustMeshSize.h"

#include <algorithm>
#include <cmath>

namespace {
bool isFinite(double v) {
    return std::isfinite(v);
}
} // namespace

// hx, hy must be the arc's midpoint: it becomes the joint when the arc is cut in two, and is
// ignored otherwise.
std::vector<RBezier> ArcPieces(double x1, double y1, double x2, double y2, double r, double hx,
                               double hy) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (RTriangleMesh::isHugeArc(r, L)) {
        // One piece whose handles leave the ends along the arc's tangents,
        // turned half the opening angle from the chord towards the bulge:
        // the far centre would swallow the end points' digits.
        const double half = 0.5 * RTriangleMesh::arcAngle(r, L);
        const double cq = std::cos(half / 2.0);
        const double len = L / (3.0 * cq * cq); // (4/3) |r| tan(theta / 4)
        const double ux = dx / L, uy = dy / L;
        const double sg = r > 0 ? 1.0 : -1.0;
        const double bx = -sg * uy, by = sg * ux; // towards the bulge
        const double ca = std::cos(half), sa = std::sin(half);
        RBezier b;
        // The end handle mirrors the start handle, so the bulge term adds at both ends and the
        // curve is symmetric about the chord's middle.
        b.x = {x1, x1 + len * (ca * ux + sa * bx), x2 - len * (ca * ux - sa * bx), x2};
        b.y = {y1, y1 + len * (ca * uy + sa * by), y2 - len * (ca * uy - sa * by), y2};
        return {b};
    }
    // Coinciding ends would divide by zero below.
    const double c = L > 0 ? L : 1.0;
    const double s = r > 0 ? 1.0 : -1.0;
    const double h = std::sqrt(std::max(0.0, r * r - L * L / 4.0));
    const double cx = (x1 + x2) / 2 + h * s * dy / c;
    const double cy = (y1 + y2) / 2 - h * s * dx / c;
    const double theta =
        RTriangleMesh::arccos(((x2 - cx) * (x1 - cx) + (y2 - cy) * (y1 - cy)) / (r * r));
    // Handles stand at right angles to the radii at a and b, with length k times the radius; s
    // turns them along the sweep.
    auto piece = [&](double ax, double ay, double bx, double by, double k) {
        RBezier b;
        b.x = {ax, ax + s * k * (ay - cy), bx + s * k * (cy - by), bx};
        b.y = {ay, ay + s * k * (cx - ax), by + s * k * (bx - cx), by};
        return b;
    };
    std::vector<RBezier> out;
    // Past a quarter turn one cubic strays visibly from the circle, so each half gets its own,
    // hence theta / 8. From (0,0) to (2,0) with r = 1, k is about 0.552 and the first piece runs
    // (0,0), (0,0.552), (0.448,1), (1,1).
    if (theta > 1.570796326794895) {
        const double k = 4.0 / 3.0 * std::tan(theta / 8.0);
        out.push_back(piece(x1, y1, hx, hy, k));
        out.push_back(piece(hx, hy, x2, y2, k));
    } else {
        out.push_back(piece(x1, y1, x2, y2, 4.0 / 3.0 * std::tan(theta / 4.0)));
    }
    return out;
}

bool SegmentPicture(double sx, double sy, double ex, double ey, double radius,
                    RSegmentPicture& out) {
    out = RSegmentPicture{};
    const double dx = ex - sx, dy = ey - sy;
    const double L = std::sqrt(dx * dx + dy * dy);
    // L can overflow to infinity although the ends are finite, and is 0 when they coincide;
    // refusing both keeps the divisions by L below valid.
    if (!isFinite(sx) || !isFinite(sy) || !isFinite(ex) || !isFinite(ey) || !isFinite(radius) ||
        !isFinite(L) || !(L > 0))
        return false;
    out.sx = sx;
    out.sy = sy;
    out.ex = ex;
    out.ey = ey;
    out.straight = radius == 0;
    if (!out.straight) {
        // Below half the chord the model's geometry has its centre at the
        // chord's midpoint and sweeps half a circle.
        const double r = RTriangleMesh::drawnRadius(radius, L);
        out.radius = r;
        if (RTriangleMesh::isHugeArc(r, L)) {
            RTriangleMesh::segmentCenter(sx, sy, ex, ey, r, out.cx, out.cy);
            RTriangleMesh::segmentHandle(sx, sy, ex, ey, r, out.mx, out.my);
            out.pieces = ArcPieces(sx, sy, ex, ey, r, out.mx, out.my);
            return true;
        }
        const double sg = r > 0 ? 1.0 : -1.0;
        const double h = std::sqrt(std::max(0.0, r * r - L * L / 4.0));
        // From (0,0) to (2,0) with r = 1.25, h is 0.75, the centre (1,-0.75) and the midpoint
        // (1,0.5).
        out.cx = (sx + ex) / 2 + h * sg * dy / L;
        out.cy = (sy + ey) / 2 - h * sg * dx / L;
        // The arc's midpoint, opposite the centre.
        out.mx = out.cx - std::fabs(r) * sg * dy / L;
        out.my = out.cy + std::fabs(r) * sg * dx / L;
        out.pieces = ArcPieces(sx, sy, ex, ey, r, out.mx, out.my);
    }
    return true;
}

bool SegmentPicture(const RTriangleMesh& mesh, int s, bool withMarks, RSegmentPicture& out) {
    out = RSegmentPicture{};
    if (s < 0 || static_cast<size_t>(s) >= mesh.segments.size()) return false;
    const RSegment& seg = mesh.segments[s];
    const int n = static_cast<int>(mesh.points.size());
    if (seg.start < 0 || seg.start >= n || seg.end < 0 || seg.end >= n) return false;
    const RPoint& S = mesh.points[seg.start];
    const RPoint& E = mesh.points[seg.end];
    // This call resets out, so marks may only be added after it.
    if (!SegmentPicture(S.x, S.y, E.x, E.y, seg.radius, out)) return false;
    const double dx = E.x - S.x, dy = E.y - S.y;
    if (withMarks) {
        const int division = std::min(std::max(seg.division, 1), kMaxSegmentDivision);
        const double q = isFinite(seg.bias) ? seg.bias : 0.0;
        double theta = 0;
        const bool huge = !out.straight && RTriangleMesh::isHugeArc(out.radius, std::hypot(dx, dy));
        if (!out.straight && !huge)
            theta = RTriangleMesh::arccos(
                ((E.x - out.cx) * (S.x - out.cx) + (E.y - out.cy) * (S.y - out.cy)) /
                (out.radius * out.radius));
        // Interior points only: a division of 4 gives marks for i = 1 to 3, and a division of 1
        // none.
        for (int i = 1; i < division; ++i) {
            const double t = RTriangleMesh::calcGridPoint(static_cast<double>(i) / division, q);
            double mx, my;
            if (out.straight) {
                mx = S.x + t * dx;
                my = S.y + t * dy;
            } else if (huge) {
                RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, out.radius, t, mx, my);
            } else {
                const double phi = t * theta, c = std::cos(phi), sn = std::sin(phi);
                const double ax = S.x - out.cx, ay = S.y - out.cy;
                // A positive radius sweeps clockwise from the start with y upwards, a negative one
                // anticlockwise, matching the side of the bulge.
                if (out.radius > 0) {
                    mx = out.cx + ax * c + ay * sn;
                    my = out.cy + ay * c - ax * sn;
                } else {
                    mx = out.cx + ax * c - ay * sn;
                    my = out.cy + ay * c + ax * sn;
                }
            }
            // A mark that is not finite is dropped, so there can be fewer than division - 1.
            if (isFinite(mx) && isFinite(my)) out.marks.push_back({mx, my});
        }
    }
    return true;
}
