/*
 * Replaces each selected corner between two straight segments by a tangent arc, editing the model
 * in place. RoundCorners asks for room first, then works inside a transaction with one undo frame,
 * handing the points to roundCorner one by one. roundCorner shortens both segments, appends one
 * point and one arc, and lets the planarity check judge the result. A refused arc is taken back
 * there and then, so the outlines are touched only for an accepted one. An exception from any step
 * reaches the transaction, which restores the whole model.
 */
#include "editor/RoundCorner.h"

#include "editor/CopyConnector.h"
#include "editor/EditLimits.h"
#include "editor/TransformTransaction.h"

#include <algorithm>
#include <cmath>

namespace {

// Puts the arc (the segment appended last) next to s2 in every outline
// listing s2, between s2 and the corner's other segment, and recomputes the
// outlines' handles.
void updatePath(RTriangleMesh& m, int s2, int farEnd) {
    InsertAppendedBeside(m, s2, farEnd);
}

// Rounds the corner at point p; false when it is left as it was.
bool roundCorner(RTriangleMesh& m, int p, double R, double delp) {
    if (m.points[p].segments.size() != 2) return false;
    const int s1 = m.points[p].segments[0];
    const int s2 = m.points[p].segments[1];
    // The at() calls throw on a bad index, which lets the code below use plain indexing for both
    // segments.
    if (m.segments.at(s1).radius != 0.0 || m.segments.at(s2).radius != 0.0) return false;
    // Start plus end minus p leaves the other end whichever way the segment runs: for a segment
    // from 4 to 9 and p = 9 this gives 4.
    const int T = m.segments[s1].start + m.segments[s1].end - p;
    const int O = m.segments[s2].start + m.segments[s2].end - p;
    const double Px = m.points[p].x, Py = m.points[p].y;
    const double ax = m.points.at(T).x - Px, ay = m.points.at(T).y - Py;
    const double bx = m.points.at(O).x - Px, by = m.points.at(O).y - Py;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // Written as a negation so that a NaN length is refused as well as a zero one; both lengths
    // are divisors below.
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    const double theta = RTriangleMesh::arccos((ax * bx + ay * by) / (la * lb));
    if (theta <= 1e-5) return false;
    // Distance from the corner to each tangent point. A right angle with R = 2 gives 2 * tan(45
    // degrees) = 2; a sharper corner needs more, and a nearly folded one would run off to
    // infinity, hence the test on theta.
    const double t = R * std::tan((3.14159265358979 - theta) * 0.5);
    // Both segments must keep some length after losing t. The lower bound turns away a zero or
    // negative radius and a corner that is practically straight.
    if (1e-8 * la > t || t >= lb || t >= la || !std::isfinite(t)) return false;

    // Kept to put the corner back when the arc is refused.
    const RPoint oldP = m.points[p];
    const RSegment oldS1 = m.segments[s1];
    const RSegment oldS2 = m.segments[s2];

    const double P2x = Px + ax * t / la, P2y = Py + ay * t / la;
    const double Nx = Px + bx * t / lb, Ny = Py + by * t / lb;
    m.points[p].x = P2x;
    m.points[p].y = P2y;
    {
        RSegment& a = m.segments[s1];
        RTriangleMesh::segmentHandle(m.points[T].x, m.points[T].y, P2x, P2y, a.radius, a.hx, a.hy);
        // The division shrinks with the length: 20 divisions on a length of 10 cut by 2.5 pass 15
        // to DivisionCount.
        a.division = DivisionCount((la - t) * a.division / la);
    }
    // Both indices are taken before anything is appended, so the new point can name the arc that
    // does not exist yet.
    const int arc = static_cast<int>(m.segments.size());
    const int N = static_cast<int>(m.points.size());
    {
        RPoint n;
        n.x = Nx;
        n.y = Ny;
        n.segments = {arc, s2};
        n.code = oldP.code;
        n.group = oldP.group;
        n.mark = oldP.mark;
        n.selected = true;
        m.points.push_back(std::move(n));
    }
    {
        RSegment& b = m.segments[s2];
        if (b.start == p) {
            b.start = N;
            RTriangleMesh::segmentHandle(Nx, Ny, m.points[O].x, m.points[O].y, b.radius, b.hx,
                                         b.hy);
        } else {
            b.end = N;
            RTriangleMesh::segmentHandle(m.points[O].x, m.points[O].y, Nx, Ny, b.radius, b.hx,
                                         b.hy);
        }
        b.division = DivisionCount((lb - t) * b.division / lb);
    }
    RSegment c;
    c.start = p;
    c.end = N;
    // The sign follows the side the corner turns to: arms along (1,0) and (0,1) have cross product
    // 1 and give +R, swapped arms give -R.
    c.radius = (ax * by - ay * bx) > 0 ? R : -R;
    c.type = oldS1.type;
    c.division = 1;
    if (delp > 0.0) {
        double Lc = 0.0;
        RTriangleMesh::segmentLength(P2x, P2y, Nx, Ny, R, Lc);
        c.division = DivisionCount(Lc / delp);
    }
    c.boundaryCode = oldS1.boundaryCode;
    c.visited = oldS1.visited;
    c.bias = oldS1.bias;
    c.label = oldS1.label;
    c.selected = true;
    RTriangleMesh::segmentHandle(P2x, P2y, Nx, Ny, c.radius, c.hx, c.hy);
    m.segments.push_back(std::move(c));
    // Slot 1 held s2, which now ends at the new point N; p keeps s1 and gains the arc.
    m.points[p].segments[1] = arc;

    // The arc must keep the drawing planar like any new segment.
    if (!m.SegmentTotalCheck(&m.segments[arc], arc)) {
        // The arc and the new point are the last entries, so popping them leaves all other indices
        // valid.
        m.segments.pop_back();
        m.points.pop_back();
        m.points[p] = oldP;
        m.segments[s1] = oldS1;
        m.segments[s2] = oldS2;
        return false;
    }
    updatePath(m, s2, O);
    return true;
}

} // namespace

void CheckRoundCorners(const RTriangleMesh& m) {
    // Each corner adds at most one point and one arc.
    const long long n = static_cast<long long>(m.selPoints.size());
    editor::RequireRoom(m, n, n);
}

int RoundCorners(RTriangleMesh& m, double radius, double delp) {
    CheckRoundCorners(m);
    return RunTransaction(m, [&] {
        m.PushFU();
        int skipped = 0;
        const std::vector<int> corners = m.selPoints;
        // Later corners see the segments already shortened: on a side of 10, a cut of 6 at one end
        // leaves 4, so a cut of 6 at the other is skipped. A point listed twice is skipped the
        // second time, as one of its segments is then the arc.
        for (int p : corners) {
            if (p < 0 || static_cast<size_t>(p) >= m.points.size() ||
                !roundCorner(m, p, radius, delp))
                ++skipped;
        }
        editor::RequireFinite(m, "invalid radius");
        return skipped;
    });
}
