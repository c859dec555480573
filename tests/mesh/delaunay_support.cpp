/*
 * Works out from a drawing where the boundary points of its mesh must lie, and tests a finished
 * mesh against that. One function places a division point on a line or arc, and segmentPoints
 * strings them into a polyline; the inside test, the chain area and the boundary check all build
 * on that polyline. validateMesh first walks the cells and collects their marked edges, then
 * compares these with the segments' pieces. It returns its findings as texts, so an empty list
 * means that nothing was found.
 */
#include "delaunay_support.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace meshtest {

// Point k of n along the segment, with n above zero. The bias maps the even fraction t to f,
// keeping 0 and 1 in place: bias 0 gives f = t, while bias 0.5 with k = 1, n = 4 gives 0.375 /
// 0.75 = 0.5, so positive values shift points towards the end. The order of the points holds for a
// bias strictly between -1 and 1.
void divisionPoint(const RTriangleMesh& m, const RSegment& s, int k, int n, double& x, double& y) {
    const RPoint& a = m.points[s.start];
    const RPoint& b = m.points[s.end];
    const double t = static_cast<double>(k) / n;
    const double q = s.bias;
    const double f = (q + 1.0) * t / ((2.0 * t - 1.0) * q + 1.0);
    if (s.radius == 0.0) {
        x = a.x + f * (b.x - a.x);
        y = a.y + f * (b.y - a.y);
        return;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double c = std::hypot(dx, dy);
    const double r = s.radius;
    double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    // When half the chord exceeds the radius, as rounding can cause on a half circle, the centre
    // stays at the chord's midpoint and no root of a negative number is taken.
    if (c / 2 <= std::fabs(r)) {
        const double h = std::sqrt(r * r - c * c / 4);
        // From (0, 0) to (1, 0) with radius 1 the normal is (0, -1) and h is 0.866, so the centre
        // is (0.5, -0.866) and the arc bulges upwards. The ends must differ, since c divides here.
        const double nx = dy / c, ny = -dx / c; // right-hand normal
        const double sg = r > 0 ? 1.0 : -1.0;
        cx += sg * h * nx;
        cy += sg * h * ny;
    }
    double cosang = ((a.x - cx) * (b.x - cx) + (a.y - cy) * (b.y - cy)) / (r * r);
    // Rounding can push the cosine just past 1, where acos gives NaN. As acos ends at pi, an arc
    // spans half a circle at most.
    cosang = std::max(-1.0, std::min(1.0, cosang));
    const double ang = f * std::acos(cosang);
    // Clockwise about the centre for a positive radius.
    const double turn = r > 0 ? -ang : ang;
    const double ux = a.x - cx, uy = a.y - cy;
    x = cx + ux * std::cos(turn) - uy * std::sin(turn);
    y = cy + ux * std::sin(turn) + uy * std::cos(turn);
}

// The ends are copied from the drawing's points, not computed, so segments that meet there share
// exactly the same coordinates.
std::vector<std::pair<double, double>> segmentPoints(const RTriangleMesh& m, const RSegment& s) {
    std::vector<std::pair<double, double>> out;
    const int n = s.division;
    out.emplace_back(m.points[s.start].x, m.points[s.start].y);
    for (int k = 1; k < n; ++k) {
        double x, y;
        divisionPoint(m, s, k, n, x, y);
        out.emplace_back(x, y);
    }
    out.emplace_back(m.points[s.end].x, m.points[s.end].y);
    return out;
}

// Even-odd test with a ray towards larger x over the segments of type 1. Arcs count as their
// polylines, so a point between an arc and its chord is judged as the mesh sees it.
bool insideDomain(const RTriangleMesh& m, double x, double y) {
    bool inside = false;
    for (const RSegment& s : m.segments) {
        if (s.type != 1) continue;
        auto pts = segmentPoints(m, s);
        if (s.radius == 0.0) pts = {pts.front(), pts.back()};
        for (size_t i = 1; i < pts.size(); ++i) {
            auto [x1, y1] = pts[i - 1];
            auto [x2, y2] = pts[i];
            // The half-open comparison counts a corner lying exactly at height y once when the
            // boundary passes through it, and skips level pieces, which would divide by zero
            // below.
            if ((y1 > y) != (y2 > y)) {
                double xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
                if (xc > x) inside = !inside;
            }
        }
    }
    return inside;
}

// Shoelace area of a closed chain of at least one segment, listed in order. It is the polyline's
// area: a unit circle of two half circles with two even divisions each gives 2, not pi.
double chainArea(const RTriangleMesh& m, const std::vector<int>& segs) {
    const RSegment& s0 = m.segments[segs[0]];
    const RSegment& s1 = m.segments[segs.size() > 1 ? segs[1] : segs[0]];
    // The walk starts at the end of the first segment that the second does not share; segments
    // drawn against the walk are reversed below.
    int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
    double a = 0.0;
    for (int si : segs) {
        const RSegment& s = m.segments[si];
        auto pts = segmentPoints(m, s);
        if (s.start != cur) std::reverse(pts.begin(), pts.end());
        for (size_t i = 1; i < pts.size(); ++i)
            a += pts[i - 1].first * pts[i].second - pts[i].first * pts[i - 1].second;
        cur = s.start == cur ? s.end : s.start;
    }
    return std::fabs(a) / 2;
}

// Two half circles, since one arc cannot turn further. The negative radius makes both run
// counter-clockwise, over the top from a to b and back underneath.
std::vector<int> circle(Drawing& d, double cx, double cy, double r, int n, int type) {
    int a = d.point(cx + r, cy);
    int b = d.point(cx - r, cy);
    int s1 = d.segment(a, b, n, -r, type);
    int s2 = d.segment(b, a, n, -r, type);
    return {s1, s2};
}

int gridPointAt(const RTriangleMesh& m, double x, double y) {
    // The floor keeps a usable search radius of 1e-11 when the mesh tolerance is zero.
    const double tol = std::max(m.tolerance, 1e-12) * 10;
    for (int i = 0; i < static_cast<int>(m.gridPoints.size()); ++i)
        if (std::hypot(m.gridPoints[i].x - x, m.gridPoints[i].y - y) < tol) return i;
    return -1;
}

namespace {
// Squared distance of grid point o from the centre of the circle through
// p, a, b, over the squared radius.
double inCircle(const std::vector<RGridPoint>& gp, int p, int a, int b, int o) {
    const RGridPoint& P = gp[p];
    const RGridPoint& A = gp[a];
    const RGridPoint& B = gp[b];
    const RGridPoint& Q = gp[o];
    double ex = B.x - A.x, ey = B.y - A.y, fx = P.x - A.x, fy = P.y - A.y;
    // Twice the signed area, with A as origin. For A (0, 0), B (1, 0), P (0, 1) the centre is
    // (0.5, 0.5) and r2 is 0.5, so Q (1, 1) gives exactly 1; less than 1 means inside.
    double mm = ex * fy - ey * fx;
    double e2 = ex * ex + ey * ey, f2 = fx * fx + fy * fy;
    double cx = (e2 * fy - f2 * ey) / (2 * mm), cy = (f2 * ex - e2 * fx) / (2 * mm);
    double r2 = cx * cx + cy * cy;
    double qx = Q.x - A.x - cx, qy = Q.y - A.y - cy;
    return (qx * qx + qy * qy) / r2;
}
} // namespace

std::vector<std::string> validateMesh(const RTriangleMesh& m, const ValidateOptions& opt) {
    std::vector<std::string> bad;
    auto report = [&](const std::string& what, int cell) {
        // Caps the list, as one broken link can set off many reports.
        if (bad.size() < 20) {
            std::ostringstream os;
            os << what << " (cell " << cell << ")";
            bad.push_back(os.str());
        }
    };
    const auto& gp = m.gridPoints;
    const auto& cells = m.cells;
    const int ng = static_cast<int>(gp.size());
    const int nc = static_cast<int>(cells.size());
    if (nc == 0) bad.push_back("no cells");
    double areaSum = 0.0;
    // Marked edges, as (low, high) grid-point pairs -> segment.
    std::map<std::pair<int, int>, int> marked;
    for (int c = 0; c < nc; ++c) {
        const RCellTriangle& C = cells[c];
        bool ok = true;
        // Index k names a corner and also the edge facing it, for neighbour, opposite and boundary
        // alike. With the domain option, grid points 0 to 2 may not be corners.
        for (int k = 0; k < 3; ++k)
            if (C.vertex[k] < (opt.domain ? 3 : 0) || C.vertex[k] >= ng) ok = false;
        if (!ok) {
            report("corner out of range", c);
            continue;
        }
        if (C.vertex[0] == C.vertex[1] || C.vertex[1] == C.vertex[2] ||
            C.vertex[0] == C.vertex[2]) {
            report("repeated corner", c);
            continue;
        }
        const RGridPoint& a = gp[C.vertex[0]];
        const RGridPoint& b = gp[C.vertex[1]];
        const RGridPoint& d = gp[C.vertex[2]];
        const double area = 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
        // Written as a negation so that a NaN area is reported too.
        if (!(area > 0.0)) report("not counter-clockwise or zero area", c);
        areaSum += area;
        const double gx = (a.x + b.x + d.x) / 3, gy = (a.y + b.y + d.y) / 3;
        if (opt.domain && !insideDomain(m, gx, gy)) report("centroid outside the domain", c);

        for (int k = 0; k < 3; ++k) {
            const int p = C.vertex[(k + 1) % 3], q = C.vertex[(k + 2) % 3];
            // Sorting the pair gives both cells at an edge the same key.
            if (C.boundary[k] >= 0) marked[{std::min(p, q), std::max(p, q)}] = C.boundary[k];
            const int n = C.neighbor[k];
            if (n < 0) {
                if (C.opposite[k] != -1) report("opposite without neighbour", c);
                if (opt.domain && C.boundary[k] < 0) report("open edge not marked", c);
                continue;
            }
            if (n >= nc) {
                report("neighbour out of range", c);
                continue;
            }
            const RCellTriangle& D = cells[n];
            int j = -1;
            for (int s = 0; s < 3; ++s) {
                int u = D.vertex[(s + 1) % 3], v = D.vertex[(s + 2) % 3];
                if ((u == p && v == q) || (u == q && v == p)) j = s;
            }
            if (j < 0) {
                report("neighbour does not share the edge", c);
                continue;
            }
            if (D.neighbor[j] != c) report("neighbour link not mutual", c);
            if (C.opposite[k] != D.vertex[j]) report("opposite corner wrong", c);
            if (D.opposite[j] != C.vertex[k]) report("opposite corner not mutual", c);
            if (D.boundary[j] != C.boundary[k]) report("boundary differs across edge", c);
            // Marked edges are exempt because the boundary forces them, whether or not they are
            // Delaunay.
            if (opt.delaunay && C.boundary[k] < 0) {
                // The far corner against the circumcircle, seen from both cells:
                // a sliver's circle is ill-conditioned, so one side passing is enough.
                double r1 = inCircle(gp, C.vertex[k], p, q, D.vertex[j]);
                double r2 = inCircle(gp, D.vertex[j], q, p, C.vertex[k]);
                // Four corners on one circle, as in a square, give a ratio of 1; the margin keeps
                // rounding from reporting them.
                if (r1 < 0.9999 && r2 < 0.9999) {
                    std::ostringstream os;
                    os << "not Delaunay, " << r1 << " and " << r2 << " of the radius squared";
                    report(os.str(), c);
                }
            }
        }
    }
    if (!opt.domain) return bad;
    // Every boundary piece is an edge marked with its segment.
    std::set<std::pair<int, int>> pieces;
    for (int si = 0; si < static_cast<int>(m.segments.size()); ++si) {
        auto pts = segmentPoints(m, m.segments[si]);
        int prev = -1;
        for (size_t i = 0; i < pts.size(); ++i) {
            int g = gridPointAt(m, pts[i].first, pts[i].second);
            if (g < 0) {
                report("missing boundary point of segment " + std::to_string(si), -1);
                // Later pieces of this segment are then not recorded, so their marked edges are
                // reported below as well.
                break;
            }
            if (gp[g].kind != 2) report("boundary point not of kind 2", -1);
            if (prev >= 0) {
                auto key = std::make_pair(std::min(prev, g), std::max(prev, g));
                pieces.insert(key);
                auto it = marked.find(key);
                if (it == marked.end())
                    report("piece of segment " + std::to_string(si) + " is no marked edge", -1);
                else if (it->second != si)
                    report("piece of segment " + std::to_string(si) + " marked " +
                               std::to_string(it->second),
                           -1);
            }
            prev = g;
        }
    }
    // The reverse check: the loop above finds pieces without a mark, this one marks without a
    // piece.
    for (auto& [key, s] : marked)
        if (!pieces.count(key)) report("marked edge that is no boundary piece", -1);
    // A negative area turns this off. The tolerance is relative above an area of 1 and absolute
    // below it.
    if (opt.area >= 0.0 &&
        std::fabs(areaSum - opt.area) > opt.areaTolerance * std::max(1.0, opt.area)) {
        std::ostringstream os;
        os << "cell areas sum to " << areaSum << ", domain " << opt.area;
        bad.push_back(os.str());
    }
    return bad;
}

} // namespace meshtest
