// The region of a position, by the walked polygons' winding and their
// containment of one another.
#include "OracleRegions.h"

#include <algorithm>
#include <cmath>

namespace meshoracle {

namespace {

// Fraction of the way to division point t under bias q.
double graded(double t, double q) {
    return (q + 1.0) * t / ((2.0 * t - 1.0) * q + 1.0);
}

// The inner division points 1 .. n-1 of a segment from its start to its end.
// A straight segment is its chord alone. On an arc the point at the angle phi
// from the start is seen from the start at the angle (theta - phi) / 2 off the
// chord, towards the bulge, a chord of 2 R sin(phi / 2) away: no centre is
// needed, however large the radius.
std::vector<std::pair<double, double>> innerPoints(const RTriangleMesh& m, const RSegment& s) {
    std::vector<std::pair<double, double>> out;
    if (s.radius == 0.0 || s.division <= 1) return out;
    const RPoint& a = m.points[static_cast<size_t>(s.start)];
    const RPoint& b = m.points[static_cast<size_t>(s.end)];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double c = std::hypot(dx, dy);
    if (!(c > 0.0)) return out;
    // Below half the chord the arc is the half circle over it.
    const double R = std::max(std::fabs(s.radius), 0.5 * c);
    const double theta = 2.0 * std::asin(std::min(1.0, c / (2.0 * R)));
    const double ux = dx / c, uy = dy / c;
    // A positive radius bulges to the left of the start-to-end direction.
    const double side = s.radius > 0.0 ? 1.0 : -1.0;
    const double vx = -uy * side, vy = ux * side;
    for (int k = 1; k < s.division; ++k) {
        const double phi = graded(static_cast<double>(k) / s.division, s.bias) * theta;
        const double len = 2.0 * R * std::sin(0.5 * phi);
        const double beta = 0.5 * (theta - phi);
        const double along = len * std::cos(beta), off = len * std::sin(beta);
        out.emplace_back(a.x + along * ux + off * vx, a.y + along * uy + off * vy);
    }
    return out;
}

bool holds(const std::vector<int>& sorted, int v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

} // namespace

ROutlineRegions::Walk ROutlineRegions::walk(const RTriangleMesh& m, int k) {
    Walk none;
    const std::vector<int>& S = m.outlines[static_cast<size_t>(k)].segments;
    const int ns = static_cast<int>(m.segments.size()), np = static_cast<int>(m.points.size());
    if (S.size() < 2) return none;
    for (int si : S) {
        if (si < 0 || si >= ns) return none;
        const RSegment& s = m.segments[static_cast<size_t>(si)];
        if (s.start < 0 || s.start >= np || s.end < 0 || s.end >= np) return none;
    }
    // The chain from either end of the first segment; the one that runs
    // through the whole list back to where it began.
    const RSegment& first = m.segments[static_cast<size_t>(S[0])];
    for (int begin : {first.start, first.end}) {
        Walk w;
        int at = begin;
        auto corner = [&](double x, double y, int point, int segment) {
            w.corners.push_back(Corner{x, y, point, segment});
        };
        corner(m.points[static_cast<size_t>(at)].x, m.points[static_cast<size_t>(at)].y, at, -1);
        bool broken = false;
        for (int si : S) {
            const RSegment& s = m.segments[static_cast<size_t>(si)];
            int next;
            if (s.start == at)
                next = s.end;
            else if (s.end == at)
                next = s.start;
            else {
                broken = true;
                break;
            }
            std::vector<std::pair<double, double>> inner = innerPoints(m, s);
            if (next == s.start) std::reverse(inner.begin(), inner.end());
            for (auto [x, y] : inner)
                corner(x, y, -1, si);
            corner(m.points[static_cast<size_t>(next)].x, m.points[static_cast<size_t>(next)].y,
                   next, -1);
            at = next;
        }
        if (broken || at != begin) continue;
        for (int si : S) {
            w.segments.push_back(si);
            w.points.push_back(m.segments[static_cast<size_t>(si)].start);
            w.points.push_back(m.segments[static_cast<size_t>(si)].end);
        }
        std::sort(w.segments.begin(), w.segments.end());
        std::sort(w.points.begin(), w.points.end());
        w.xmin = w.xmax = w.corners[0].x;
        w.ymin = w.ymax = w.corners[0].y;
        for (const Corner& c : w.corners) {
            w.xmin = std::min(w.xmin, c.x);
            w.xmax = std::max(w.xmax, c.x);
            w.ymin = std::min(w.ymin, c.y);
            w.ymax = std::max(w.ymax, c.y);
        }
        return w;
    }
    return none;
}

ROutlineRegions::ROutlineRegions(const RTriangleMesh& mesh) {
    const int n = static_cast<int>(mesh.outlines.size());
    for (int k = 0; k < n; ++k)
        walks_.push_back(walk(mesh, k));
    within_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), -1);
}

bool ROutlineRegions::inside(int k, double x, double y) const {
    const Walk& w = walks_[static_cast<size_t>(k)];
    if (w.corners.empty() || x < w.xmin || x > w.xmax || y < w.ymin || y > w.ymax) return false;
    // The winding number by signed crossings of the level y: upwards across
    // with the point on the left counts +1, downwards with it on the right -1.
    int winding = 0;
    for (size_t i = 0; i + 1 < w.corners.size(); ++i) {
        const Corner& a = w.corners[i];
        const Corner& b = w.corners[i + 1];
        const double left = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && left > 0.0) ++winding;
        } else if (b.y <= y && left < 0.0) {
            --winding;
        }
    }
    return winding != 0;
}

bool ROutlineRegions::onBoundary(const Corner& c, const Walk& w) {
    return c.point >= 0 ? holds(w.points, c.point) : holds(w.segments, c.segment);
}

bool ROutlineRegions::within(int k, int j) const {
    if (k == j) return true;
    signed char& known = within_[static_cast<size_t>(k) * walks_.size() + static_cast<size_t>(j)];
    if (known < 0) {
        const Walk& inner = walks_[static_cast<size_t>(k)];
        const Walk& outer = walks_[static_cast<size_t>(j)];
        known = !inner.corners.empty() && !outer.corners.empty();
        for (const Corner& c : inner.corners) {
            if (!known) break;
            if (!onBoundary(c, outer) && !inside(j, c.x, c.y)) known = 0;
        }
    }
    return known != 0;
}

int ROutlineRegions::innermost(double x, double y) const {
    std::vector<int> around;
    for (int k = 0; k < static_cast<int>(walks_.size()); ++k)
        if (inside(k, x, y)) around.push_back(k);
    // Outlines do not cross, so those around a position are nested and one
    // lies within all the others. Should none, the one within the most.
    int best = -1, bestCount = -1;
    for (int k : around) {
        int count = 0;
        for (int j : around)
            count += j != k && within(k, j);
        if (count == static_cast<int>(around.size()) - 1) return k;
        if (count > bestCount) {
            best = k;
            bestCount = count;
        }
    }
    return best;
}

} // namespace meshoracle
