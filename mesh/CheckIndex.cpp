// The edit checks' spatial prefilter: two tables of cells, one of point
// positions and one of segment boxes.
#include "mesh/CheckIndex.h"
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <cmath>

namespace {
// A box over more cells than this is listed apart and visited by every query.
constexpr long long kBigSpan = 64;
// The cells are made finer while a query at a random point would visit more
// than this many points on average.
constexpr double kCrowded = 6.0;
} // namespace

// ------------------------------------------------------------ cell table

void RCellTable::reset(double x0, double y0, double x1, double y1, double cell, size_t budget) {
    x0_ = x0;
    y0_ = y0;
    inv_ = 1.0 / cell;
    // Compared as doubles: a box of many cells keeps no array at all.
    const double nx = std::floor((x1 - x0) * inv_) + 1.0, ny = std::floor((y1 - y0) * inv_) + 1.0;
    if (nx >= 1.0 && ny >= 1.0 && nx * ny <= 2.0 * static_cast<double>(budget) + 64.0) {
        nx_ = static_cast<long long>(nx);
        ny_ = static_cast<long long>(ny);
    } else {
        nx_ = ny_ = 0;
    }
    heads_.assign(static_cast<size_t>(nx_ * ny_), -1);
    slots_.assign(64, Slot{});
    marks_.assign(4, 0);
    entries_.clear();
    cells_ = 0;
}

void RCellTable::grow() {
    std::vector<Slot> slots(slots_.size() * 2);
    const size_t mask = slots.size() - 1;
    slots_.swap(slots);
    marks_.assign(slots_.size() / 16, 0);
    for (const Slot& old : slots) {
        if (old.key == kFree) continue;
        const uint64_t h = mix(old.key);
        size_t t = h & mask;
        while (slots_[t].key != kFree)
            t = (t + 1) & mask;
        slots_[t] = old;
        mark(h);
    }
}

size_t RCellTable::slotFor(uint64_t k) {
    if (2 * (cells_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    const uint64_t h = mix(k);
    size_t s = h & mask;
    while (slots_[s].key != kFree && slots_[s].key != k)
        s = (s + 1) & mask;
    if (slots_[s].key == kFree) {
        slots_[s].key = k;
        mark(h);
        ++cells_;
    }
    return s;
}

void RCellTable::add(int id, double xmin, double ymin, double xmax, double ymax) {
    const long long i0 = col(xmin), i1 = col(xmax), j0 = row(ymin), j1 = row(ymax);
    for (long long j = j0; j <= j1; ++j)
        for (long long i = i0; i <= i1; ++i) {
            int& h = inArray(i, j) ? heads_[static_cast<size_t>(j * nx_ + i)]
                                   : slots_[slotFor(key(i, j))].head;
            entries_.push_back({id, h});
            h = static_cast<int>(entries_.size()) - 1;
        }
}

double RCellTable::crowding() const {
    double sum = 0.0;
    auto cell = [&](int head) {
        double n = 0.0;
        for (int e = head; e >= 0; e = entries_[static_cast<size_t>(e)].next)
            n += 1.0;
        sum += n * n;
    };
    for (int h : heads_)
        cell(h);
    for (const Slot& slot : slots_)
        if (slot.key != kFree) cell(slot.head);
    return sum;
}

// ------------------------------------------------------------ index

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

double RCheckIndex::finestCell() const {
    // A quarter of the typical segment's extent: finer cells would file
    // most segments over many cells.
    std::vector<double> extents;
    const size_t np = mesh_.points.size();
    extents.reserve(mesh_.segments.size());
    for (const RSegment& s : mesh_.segments) {
        double b[4];
        if (s.start < 0 || s.end < 0 || static_cast<size_t>(s.start) >= np ||
            static_cast<size_t>(s.end) >= np || !mesh_.polylineBox(s, b))
            continue;
        const double e = std::max(b[2] - b[0], b[3] - b[1]);
        if (std::isfinite(e)) extents.push_back(e);
    }
    if (extents.empty()) return 0.0;
    auto mid = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    std::nth_element(extents.begin(), mid, extents.end());
    return *mid / 4.0;
}

void RCheckIndex::fileAllPoints(const double box[4], double cell) {
    // Points along a line or in clusters crowd the cells that the area
    // gives: they are made finer until a query meets few points.
    const size_t np = mesh_.points.size();
    const size_t budget = np + mesh_.segments.size();
    double finest = -1.0;
    for (int round = 0;; ++round) {
        points_.grid.reset(box[0], box[1], box[2], box[3], cell, budget);
        points_.big.clear();
        for (size_t i = 0; i < np; ++i)
            filePoint(static_cast<int>(i));
        points_.filed = np;
        const size_t counted = np - points_.big.size();
        if (round == 8 || counted < 64) break;
        const double visits = points_.grid.crowding() / static_cast<double>(counted);
        if (visits <= kCrowded) break;
        if (finest < 0.0) finest = finestCell();
        const double finer = std::max(cell / std::sqrt(visits), finest);
        if (!(finer < cell) || !(finer > 0.0)) break;
        cell = finer;
    }
    segments_.grid.reset(box[0], box[1], box[2], box[3], cell, budget);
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
    if (!std::isfinite(cell)) cell = 1.0;
    points_.stamp.clear();
    segments_.stamp.clear();
    segments_.big.clear();
    segments_.filed = 0;
    const double box[4] = {bx0, by0, bx1, by1};
    fileAllPoints(box, cell);
    fitted_ = np + ns;
    queries_ = visits_ = 0;
    crowded_ = false;
    sync();
}

void RCheckIndex::file(Layer& l, int id, double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
        l.grid.span(x0, y0, x1, y1) > kBigSpan) {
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
    // Queries meet many objects and the drawing has grown since the cells
    // were fitted: fit them again. Growth by a quarter at least keeps the
    // work of refitting in proportion to the drawing.
    if (crowded_ && np + ns > fitted_ + fitted_ / 4 + 256) {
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
