#include "mesh/OutlineNesting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// (x - sin x) / x^3 for |x| up to pi, without the difference's cancellation near 0.
double cubeRest(double x) {
    x = std::fabs(x);
    if (x < 1e-2) {
        const double x2 = x * x;
        return 1.0 / 6.0 - x2 / 120.0 + x2 * x2 / 5040.0;
    }
    return (x - std::sin(x)) / (x * x * x);
}

// The area between an arc's chord and the polyline through its division
// points, positive when the arc bulges to the left of its start-to-end
// direction (a positive radius). The polyline's corners lie on the circle at
// the fractions s_k of the opening angle theta, so with the pieces' angles
// w_k theta the area is rho^2 / 2 (f(theta) - sum f(w_k theta)), f(x) = x -
// sin x: the circular segment less the small ones the pieces cut off. Written
// through the arc length rho theta, which stays near the chord however large
// the radius.
double arcPolylineArea(const RTriangleMesh& m, const RSegment& s) {
    const RPoint& p1 = m.points[static_cast<size_t>(s.start)];
    const RPoint& p2 = m.points[static_cast<size_t>(s.end)];
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double c = std::sqrt(dx * dx + dy * dy);
    if (std::isinf(c)) c = std::hypot(dx, dy);
    if (!(c > 0.0) || !std::isfinite(c) || !std::isfinite(s.radius)) return 0.0;
    // The opening angle as the inside test's walk takes it.
    double theta;
    if (RTriangleMesh::isHugeArc(s.radius, c)) {
        theta = RTriangleMesh::arcAngle(s.radius, c);
    } else {
        double cx, cy;
        RTriangleMesh::segmentCenter(p1.x, p1.y, p2.x, p2.y, s.radius, cx, cy);
        theta = RTriangleMesh::arccos(((p1.x - cx) * (p2.x - cx) + (p1.y - cy) * (p2.y - cy)) /
                                      (s.radius * s.radius));
    }
    const double L = std::fabs(RTriangleMesh::drawnRadius(s.radius, c)) * theta;
    if (!(theta > 0.0) || !std::isfinite(L)) return 0.0;
    const int n = std::max(s.division, 1);
    double rest = cubeRest(theta);
    double before = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double at = RTriangleMesh::calcGridPoint(static_cast<double>(k) / n, s.bias);
        const double w = at - before;
        before = at;
        rest -= w * w * w * cubeRest(w * theta);
    }
    const double a = 0.5 * L * L * theta * rest;
    if (!std::isfinite(a)) return 0.0;
    return s.radius > 0.0 ? a : -a;
}

} // namespace

double OutlineWalkedArea(const RTriangleMesh& m, int k) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (k < 0 || k >= static_cast<int>(m.outlines.size())) return none;
    const std::vector<int>& S = m.outlines[static_cast<size_t>(k)].segments;
    const int ns = static_cast<int>(m.segments.size()), np = static_cast<int>(m.points.size());
    if (S.size() < 2) return none;
    for (int si : S) {
        if (si < 0 || si >= ns) return none;
        const RSegment& sg = m.segments[static_cast<size_t>(si)];
        if (sg.start < 0 || sg.start >= np || sg.end < 0 || sg.end >= np) return none;
    }
    // The inside test's walk: from its start point, through the list, back
    // to that point.
    const int startPt = m.walkStart(S);
    // Chord terms about the start point, so that a drawing far from the
    // origin does not lose the area's digits to the coordinates'.
    const double y0 = m.points[static_cast<size_t>(startPt)].y;
    double chords = 0.0, arcs = 0.0;
    int current = startPt;
    for (size_t i = 0; i < S.size(); ++i) {
        const RSegment& sg = m.segments[static_cast<size_t>(S[i])];
        const bool forward = sg.start == current;
        if (!forward && sg.end != current) return none;
        const int exitPt = forward ? sg.end : sg.start;
        const RPoint& P = m.points[static_cast<size_t>(current)];
        const RPoint& Q = m.points[static_cast<size_t>(exitPt)];
        chords += (Q.x - P.x) * ((Q.y - y0) + (P.y - y0)) / 2.0;
        if (sg.radius != 0.0) {
            const double a = arcPolylineArea(m, sg);
            arcs += forward ? a : -a;
        }
        current = exitPt;
        if (current == startPt && i + 1 == S.size()) return chords + arcs;
    }
    return none;
}

ROutlineNesting::ROutlineNesting(const RTriangleMesh& mesh) {
    const size_t n = mesh.outlines.size();
    area_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        double a = std::fabs(OutlineWalkedArea(mesh, static_cast<int>(k)));
        // An outline that cannot be walked keeps its stored area's place, so
        // that the inside test meets it, and raises, where it always did.
        if (std::isnan(a)) a = std::fabs(mesh.outlines[k].area);
        area_[k] = std::isfinite(a) ? a : std::numeric_limits<double>::infinity();
    }
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return area_[static_cast<size_t>(a)] < area_[static_cast<size_t>(b)];
    });
}

int ROutlineNesting::innermost(const RTriangleMesh& mesh, double x, double y) const {
    return innermost([&](int k) { return mesh.isInbound(x, y, k); });
}

int InnermostOutline(const RTriangleMesh& mesh, double x, double y) {
    return ROutlineNesting(mesh).innermost(mesh, x, y);
}
