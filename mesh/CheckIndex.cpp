// The edit checks' spatial prefilter: two bucket grids, one of point
// positions and one of segment boxes.
#include "mesh/CheckIndex.h"
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <cmath>

namespace {
// A box over more buckets than this is listed apart and visited by every query.
constexpr long long kBigSpan = 64;
} // namespace

RCheckIndex::RCheckIndex(const RTriangleMesh& mesh) : mesh_(mesh) {
    rebuild();
}

double RCheckIndex::margin(double scale) const {
    // Twice the tolerance covers the distance tests' own rounding; the
    // relative term covers rounding of the coordinates themselves.
    return 2.0 * mesh_.tol() + 1e-12 * (1.0 + scale);
}

bool RCheckIndex::segmentBox(const RSegment& s, double box[4]) const {
    if (!mesh_.polylineBox(s, box)) return false;
    const double scale =
        std::max({std::fabs(box[0]), std::fabs(box[1]), std::fabs(box[2]), std::fabs(box[3])});
    const double m = margin(scale);
    box[0] -= m;
    box[1] -= m;
    box[2] += m;
    box[3] += m;
    return true;
}

bool RCheckIndex::insideGrid(double x0, double y0, double x1, double y1) const {
    return x0 >= x0_ && y0 >= y0_ && x1 <= x1_ && y1 <= y1_;
}

void RCheckIndex::rebuild() {
    const size_t np = mesh_.points.size();
    const size_t ns = mesh_.segments.size();
    double bx0 = HUGE_VAL, by0 = HUGE_VAL, bx1 = -HUGE_VAL, by1 = -HUGE_VAL;
    auto fold = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        bx0 = std::min(bx0, x);
        by0 = std::min(by0, y);
        bx1 = std::max(bx1, x);
        by1 = std::max(by1, y);
    };
    for (const RPoint& p : mesh_.points)
        fold(p.x, p.y);
    for (const RSegment& s : mesh_.segments) {
        double b[4];
        if (s.start < 0 || s.end < 0 || static_cast<size_t>(s.start) >= np ||
            static_cast<size_t>(s.end) >= np || !mesh_.polylineBox(s, b))
            continue;
        fold(b[0], b[1]);
        fold(b[2], b[3]);
    }
    if (!(bx0 <= bx1)) {
        bx0 = by0 = 0.0;
        bx1 = by1 = 1.0;
    }
    const double w = bx1 - bx0, h = by1 - by0;
    const double n = std::max<double>(1.0, static_cast<double>(np + ns) / 2.0);
    double cell = std::max(std::sqrt(w * h / n), std::max(w, h) / n);
    if (!(cell > 0.0) || !std::isfinite(cell)) cell = std::max({w, h, 1.0});
    cell_ = cell;
    x0_ = bx0;
    y0_ = by0;
    x1_ = bx1;
    y1_ = by1;
    for (Layer* l : {&points_, &segments_}) {
        l->grid.reset(bx0, by0, bx1, by1, cell);
        l->big.clear();
        l->stamp.clear();
        l->filed = 0;
        l->outside = 0;
    }
    sync();
}

void RCheckIndex::file(Layer& l, int id, double x0, double y0, double x1, double y1) {
    if (!insideGrid(x0, y0, x1, y1)) ++l.outside;
    if (l.grid.span(x0, y0, x1, y1) > kBigSpan) {
        l.big.push_back(id);
        return;
    }
    l.grid.add(id, x0, y0, x1, y1);
}

void RCheckIndex::filePoint(int i) {
    const RPoint& p = mesh_.points[static_cast<size_t>(i)];
    file(points_, i, p.x, p.y, p.x, p.y);
}

void RCheckIndex::fileSegment(int s) {
    const RSegment& seg = mesh_.segments[static_cast<size_t>(s)];
    const int np = static_cast<int>(mesh_.points.size());
    if (seg.start < 0 || seg.start >= np || seg.end < 0 || seg.end >= np) {
        // Broken records are left to the checks themselves, which report
        // them as the full scan would.
        segments_.big.push_back(s);
        return;
    }
    double b[4];
    if (!mesh_.polylineBox(seg, b)) return; // never hit by any check
    file(segments_, s, b[0], b[1], b[2], b[3]);
}

void RCheckIndex::sync() {
    const size_t np = mesh_.points.size();
    const size_t ns = mesh_.segments.size();
    // Objects were removed: the filed ids no longer name them.
    if (np < points_.filed || ns < segments_.filed) {
        rebuild();
        return;
    }
    // Most of what was filed lies outside the grid's box: fit it again.
    if (points_.outside > points_.filed / 2 + 1024 ||
        segments_.outside > segments_.filed / 2 + 1024) {
        rebuild();
        return;
    }
    points_.stamp.resize(np, 0u);
    segments_.stamp.resize(ns, 0u);
    while (points_.filed < np)
        filePoint(static_cast<int>(points_.filed++));
    while (segments_.filed < ns)
        fileSegment(static_cast<int>(segments_.filed++));
}

void RCheckIndex::touchPoint(int i) {
    sync();
    if (i < 0 || static_cast<size_t>(i) >= points_.filed) return;
    filePoint(i);
    for (int s : mesh_.points[static_cast<size_t>(i)].segments)
        touchSegment(s);
}

void RCheckIndex::touchSegment(int s) {
    sync();
    if (s < 0 || static_cast<size_t>(s) >= segments_.filed) return;
    fileSegment(s);
}

RCheckIndexScope::RCheckIndexScope(RTriangleMesh& mesh)
    : mesh_(mesh), index_(mesh), previous_(mesh.checkIndex) {
    mesh_.checkIndex = &index_;
}

RCheckIndexScope::~RCheckIndexScope() {
    mesh_.checkIndex = previous_;
}
