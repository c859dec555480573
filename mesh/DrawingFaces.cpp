#include "mesh/DrawingFaces.h"
#include "mesh/FaceSplice.h"
#include "mesh/OutlineNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

namespace {

// Where a segment goes as it leaves a point. As the window draws it: a
// straight segment along itself, an arc along its tangent; along one
// direction, the one that bends less anticlockwise first. A drawing whose
// arcs cross as drawn (the edit checks see an arc through its division
// points, an undivided arc not at all) has no faces as drawn; there the
// order is the one the edit checks keep: an arc of two or more divisions
// along its first division piece, an undivided arc along its chord, and on
// one line the drawn directions decide.
struct Leaving {
    double dx = 0.0, dy = 0.0;           // the order's direction
    double tx = 0.0, ty = 0.0;           // the drawn tangent
    double bend = 0.0;                   // positive turning anticlockwise
    long long step = 0, tangentStep = 0; // angles, see angleStep
    int seg = -1;
};

bool isArc(const RSegment& s) {
    return s.radius != 0.0 && std::isfinite(s.hx) && std::isfinite(s.hy);
}

Leaving leaving(const RTriangleMesh& m, int s, int p, bool drawn) {
    const RSegment& seg = m.segments[static_cast<size_t>(s)];
    const RPoint& a = m.points[static_cast<size_t>(p)];
    const RPoint& b = m.points[static_cast<size_t>(seg.start == p ? seg.end : seg.start)];
    // Differences scaled near 1 (by a power of two, so exactly) keep the
    // products finite for any drawing the document can hold.
    double ux = b.x - a.x, uy = b.y - a.y;
    const double size = std::max(std::fabs(ux), std::fabs(uy));
    const int e = size > 0.0 && std::isfinite(size) ? std::ilogb(size) : 0;
    ux = std::scalbn(ux, -e);
    uy = std::scalbn(uy, -e);
    Leaving l;
    l.seg = s;
    l.dx = l.tx = ux;
    l.dy = l.ty = uy;
    if (!isArc(seg)) return l;
    // The handle is the arc's midpoint: the tangent is the chord mirrored in
    // the line to the midpoint, and the three points give the bend.
    const double vx = std::scalbn(seg.hx - a.x, -e), vy = std::scalbn(seg.hy - a.y, -e);
    const double vv = vx * vx + vy * vy;
    if (!(vv > 0.0) || !std::isfinite(vv)) return l;
    const double f = 2.0 * (ux * vx + uy * vy) / vv;
    l.tx = f * vx - ux;
    l.ty = f * vy - uy;
    const double wx = ux - vx, wy = uy - vy;
    const double den = std::sqrt(vv) * std::hypot(ux, uy) * std::hypot(wx, wy);
    // The curvature in the drawing's own unit (exactly): segments leaving
    // one point were scaled by their own lengths.
    if (den > 0.0) l.bend = std::scalbn(2.0 * (vx * uy - vy * ux) / den, -e);
    if (drawn) {
        l.dx = l.tx;
        l.dy = l.ty;
    } else if (seg.division >= 2) {
        // The chord to the first division point turns from the tangent
        // towards the chord by the share of the opening angle it spans.
        const double phi = std::atan2(ux * l.ty - uy * l.tx, ux * l.tx + uy * l.ty);
        const double n = seg.division;
        const double share = seg.start == p
                                 ? RTriangleMesh::calcGridPoint(1.0 / n, seg.bias)
                                 : 1.0 - RTriangleMesh::calcGridPoint((n - 1.0) / n, seg.bias);
        const double turn = phi * (1.0 - share);
        l.dx = ux * std::cos(turn) - uy * std::sin(turn);
        l.dy = ux * std::sin(turn) + uy * std::cos(turn);
    }
    return l;
}

// A direction's angle in steps of 1e-9: directions that are one up to
// rounding (arcs that touch where they meet, division pieces of similar
// arcs) are one, and told apart as drawn.
long long angleStep(double dx, double dy) {
    double angle = std::atan2(dy, dx);
    if (!std::isfinite(angle)) return 0;
    if (angle < 0.0) angle += 2.0 * M_PI;
    const long long step = std::llround(angle / 1e-9);
    return step >= std::llround(2.0 * M_PI / 1e-9) ? 0 : step;
}

Leaving leavingAs(const RTriangleMesh& m, int s, int p, bool drawn) {
    Leaving l = leaving(m, s, p, drawn);
    l.step = angleStep(l.dx, l.dy);
    l.tangentStep = l.tx == l.dx && l.ty == l.dy ? l.step : angleStep(l.tx, l.ty);
    return l;
}

// Anticlockwise from the direction (1, 0); along one direction, the drawn
// tangent turned less anticlockwise first, then the segment that bends less.
bool before(const Leaving& a, const Leaving& b) {
    if (a.step != b.step) return a.step < b.step;
    // The tangents' turns off the common direction, within a half-turn.
    auto off = [&](const Leaving& l) {
        long long d = l.tangentStep - a.step;
        const long long full = std::llround(2.0 * M_PI / 1e-9);
        if (d > full / 2) d -= full;
        if (d < -full / 2) d += full;
        return d;
    };
    const long long ta = off(a), tb = off(b);
    if (ta != tb) return ta < tb;
    if (a.bend != b.bend) return a.bend < b.bend;
    return a.seg < b.seg;
}

// The signed area between an arc and its chord walked from p, positive where
// the arc adds to the area of a walk that keeps the region on its left.
// With lengths scaled by 2^-e (exactly), so that drawings at any scale
// keep their digits.
double arcPart(const RTriangleMesh& m, int s, int p, int e) {
    const RSegment& seg = m.segments[static_cast<size_t>(s)];
    if (!isArc(seg)) return 0.0;
    const RPoint& a = m.points[static_cast<size_t>(p)];
    const RPoint& b = m.points[static_cast<size_t>(seg.start == p ? seg.end : seg.start)];
    const double ux = std::scalbn(b.x - a.x, -e), uy = std::scalbn(b.y - a.y, -e);
    const double c = std::hypot(ux, uy);
    if (!(c > 0.0)) return 0.0;
    const double cr = ux * std::scalbn(seg.hy - a.y, -e) - uy * std::scalbn(seg.hx - a.x, -e);
    const double h = std::fabs(cr) / c; // the arc's height over its chord
    if (!(h > 0.0) || !std::isfinite(h)) return 0.0;
    const double theta = 4.0 * std::atan2(h, c / 2.0);
    double part;
    if (theta < 1e-4) {
        part = 2.0 / 3.0 * c * h;
    } else {
        const double r = (c * c / 4.0 + h * h) / (2.0 * h);
        part = r * r * (theta - std::sin(theta)) / 2.0;
    }
    return cr < 0.0 ? part : -part;
}

// A face's signed area, positive when it lies on the walk's left: as drawn,
// and with undivided arcs as their chords, as the edit checks see them.
struct RFaceArea {
    double drawn = 0.0, chords = 0.0;
    // Bounded: for the drawn order by the drawn area; for the edit checks'
    // order by the chords' area, or the drawn one where that is none (a
    // lens of an undivided arc over a chord).
    bool bounded(bool drawnOrder) const {
        return drawnOrder ? drawn > 0.0 : chords > 0.0 || (chords == 0.0 && drawn > 0.0);
    }
    bool below(const RFaceArea& o, bool drawnOrder) const {
        if (drawnOrder) return drawn < o.drawn;
        return chords != o.chords ? chords < o.chords : drawn < o.drawn;
    }
};

// Faces traced with lazily ordered points: an edit's faces cost the
// points and segments they pass, not the drawing.
class Tracer {
public:
    Tracer(const RTriangleMesh& m, bool drawn)
        : m_(m), drawn_(drawn), np_(m.points.size()), ns_(m.segments.size()), listOf_(np_, -1),
          listSize_(np_, 0), placeOf_(2 * ns_, -1), seen_(2 * ns_, 0) {}

    // A segment the faces can pass: two different end points.
    bool usable(int s) const {
        if (s < 0 || static_cast<size_t>(s) >= ns_) return false;
        const RSegment& g = m_.segments[static_cast<size_t>(s)];
        if (g.start == g.end || g.start < 0 || g.end < 0 || static_cast<size_t>(g.start) >= np_ ||
            static_cast<size_t>(g.end) >= np_)
            return false;
        return true;
    }

    bool seen(int he) const { return seen_[static_cast<size_t>(he)] != 0; }
    // The points whose order was asked for.
    const std::vector<int>& visited() const { return visited_; }

    // The face through half-edge he (2s from s's start, 2s + 1 from its
    // end); `area` its signed area as drawn, positive for a bounded face;
    // `passed` gets every segment the walk passes.
    RDrawnFace face(int he0, RFaceArea& area, std::vector<int>* passed = nullptr) {
        walk_.clear();
        area = RFaceArea{};
        const RPoint& origin = m_.points[static_cast<size_t>(fromOf(he0))];
        int he = he0;
        // A face passes each half-edge once; the bound stops a walk that an
        // inconsistent order would send round for ever.
        for (size_t guard = 0; guard <= 2 * ns_; ++guard) {
            seen_[static_cast<size_t>(he)] = 1;
            const int s = he / 2;
            const RSegment& g = m_.segments[static_cast<size_t>(s)];
            const int from = he % 2 == 0 ? g.start : g.end;
            const int to = he % 2 == 0 ? g.end : g.start;
            walk_.push_back({s, from});
            if (passed) passed->push_back(s);
            const std::span<const int> at = order(to);
            const int k = placeOf_[static_cast<size_t>(2 * s + (g.start == to ? 0 : 1))];
            const int n = static_cast<int>(at.size());
            // A segment its end point does not list is a dead end there.
            const int next = k < 0 || n == 0 ? s : at[static_cast<size_t>((k - 1 + n) % n)];
            he = 2 * next + (m_.segments[static_cast<size_t>(next)].start == to ? 0 : 1);
            if (he == he0 || seen_[static_cast<size_t>(he)]) break;
        }
        // Dead ends walked out and back are no part of the boundary.
        kept_.clear();
        for (const Entry& e : walk_) {
            if (!kept_.empty() && kept_.back().seg == e.seg)
                kept_.pop_back();
            else
                kept_.push_back(e);
        }
        size_t lo = 0, hi = kept_.size();
        while (hi - lo >= 2 && kept_[lo].seg == kept_[hi - 1].seg) {
            ++lo;
            --hi;
        }
        // The area of what is left: each segment's terms are taken from its
        // start and negated the other way, so that a bridge walked out and
        // back adds next to nothing.
        // Lengths in a unit near the face's reach from its first point.
        double reach = 0.0;
        for (size_t i = lo; i < hi; ++i) {
            const RSegment& g = m_.segments[static_cast<size_t>(kept_[i].seg)];
            for (const RPoint* q :
                 {&m_.points[static_cast<size_t>(g.start)], &m_.points[static_cast<size_t>(g.end)]})
                reach = std::max({reach, std::fabs(q->x - origin.x), std::fabs(q->y - origin.y)});
        }
        const int e = reach > 0.0 && std::isfinite(reach) ? std::ilogb(reach) : 0;
        // A power of two multiplies exactly, as scalbn does, where it is a number.
        const double unit = e > -1000 ? std::ldexp(1.0, -e) : 0.0;
        auto scaled = [&](double v) { return e > -1000 ? v * unit : std::scalbn(v, -e); };
        double scale = 0.0;
        for (size_t i = lo; i < hi; ++i) {
            const RSegment& g = m_.segments[static_cast<size_t>(kept_[i].seg)];
            const bool forward = kept_[i].from == g.start;
            const RPoint& p0 = m_.points[static_cast<size_t>(g.start)];
            const RPoint& p1 = m_.points[static_cast<size_t>(g.end)];
            const double x0 = scaled(p0.x - origin.x), y0 = scaled(p0.y - origin.y);
            const double x1 = scaled(p1.x - origin.x), y1 = scaled(p1.y - origin.y);
            const double c0 = (x0 * y1 - x1 * y0) / 2.0;
            const double a0 = arcPart(m_, kept_[i].seg, g.start, e);
            const double chord = forward ? c0 : -c0, arc = forward ? a0 : -a0;
            area.drawn += chord + arc;
            area.chords += chord + (g.division >= 2 ? arc : 0.0);
            scale += std::fabs(c0) + std::fabs(a0);
        }
        // Sums that cancel up to rounding are none.
        if (std::fabs(area.chords) <= 1e-12 * scale) area.chords = 0.0;
        RDrawnFace f;
        for (size_t i = lo; i < hi; ++i)
            f.segments.push_back(kept_[i].seg);
        f.start = lo < hi ? kept_[lo].from : -1;
        return f;
    }

    // The usable segments at p, anticlockwise.
    // Valid until the next call.
    std::span<const int> order(int p) {
        int& at = listOf_[static_cast<size_t>(p)];
        if (at >= 0)
            return {flat_.data() + at, static_cast<size_t>(listSize_[static_cast<size_t>(p)])};
        ls_.clear();
        for (int s : m_.points[static_cast<size_t>(p)].segments) {
            if (!usable(s)) continue;
            const RSegment& g = m_.segments[static_cast<size_t>(s)];
            if (g.start != p && g.end != p) continue;
            const bool dup =
                std::any_of(ls_.begin(), ls_.end(), [&](const Leaving& l) { return l.seg == s; });
            if (!dup) {
                Leaving l;
                l.seg = s;
                ls_.push_back(l);
            }
        }
        // Two segments or fewer go round a point one way only.
        if (ls_.size() > 2) {
            for (Leaving& l : ls_)
                l = leavingAs(m_, l.seg, p, drawn_);
            std::sort(ls_.begin(), ls_.end(), before);
        }
        at = static_cast<int>(flat_.size());
        listSize_[static_cast<size_t>(p)] = static_cast<int>(ls_.size());
        visited_.push_back(p);
        for (size_t i = 0; i < ls_.size(); ++i) {
            const int s = ls_[i].seg;
            placeOf_[static_cast<size_t>(
                2 * s + (m_.segments[static_cast<size_t>(s)].start == p ? 0 : 1))] =
                static_cast<int>(i);
            flat_.push_back(s);
        }
        return {flat_.data() + at, ls_.size()};
    }

private:
    struct Entry {
        int seg, from;
    };
    int fromOf(int he) const {
        const RSegment& g = m_.segments[static_cast<size_t>(he / 2)];
        return he % 2 == 0 ? g.start : g.end;
    }
    const RTriangleMesh& m_;
    bool drawn_;
    size_t np_, ns_;
    std::vector<int> listOf_, listSize_, placeOf_;
    std::vector<char> seen_;
    std::vector<int> flat_; // the points' lists one after another
    std::vector<Leaving> ls_;
    std::vector<Entry> walk_, kept_;
    std::vector<int> visited_;
};

// Two lists of one cyclic order; with `back`, one walked the other way.
bool sameCycle(std::span<const int> a, std::span<const int> b, bool back = false) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    const auto at = std::find(b.begin(), b.end(), a[0]);
    if (at == b.end()) return false;
    const size_t r = static_cast<size_t>(at - b.begin()), n = a.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[back ? (r + n - i) % n : (i + r) % n]) return false;
    return true;
}

struct Traced {
    std::vector<RDrawnFace> faces;
    // An area that is no number (a drawing at the edge of the number
    // range): the faces cannot be told, and the outlines stay as they are.
    bool unmeasured = false;
    std::vector<int> segments; // the segments whose outlines are to be the faces
    bool whole = false;
};

// The segment as drawn, finely: straight, or its arc through the handle.
void drawnPolyline(const RTriangleMesh& m, int si, std::vector<double>& xs,
                   std::vector<double>& ys) {
    const RSegment& s = m.segments[static_cast<size_t>(si)];
    const RPoint& a = m.points[static_cast<size_t>(s.start)];
    const RPoint& b = m.points[static_cast<size_t>(s.end)];
    xs.assign(1, a.x);
    ys.assign(1, a.y);
    if (isArc(s)) {
        // An arc nearly flat (its centre too far for its digits) as the two
        // pieces through its handle, which lie as near it as its bulge.
        const double ex = b.x - a.x, ey = b.y - a.y, hx = s.hx - a.x, hy = s.hy - a.y;
        const double d = 2.0 * (hx * ey - hy * ex);
        if (std::fabs(d) <= 2e-6 * (ex * ex + ey * ey)) {
            xs.push_back(s.hx);
            ys.push_back(s.hy);
        } else if (std::isfinite(d)) {
            const double h2 = hx * hx + hy * hy, e2 = ex * ex + ey * ey;
            const double cx = a.x + (ey * h2 - hy * e2) / d, cy = a.y + (hx * e2 - ex * h2) / d;
            const double r = std::hypot(a.x - cx, a.y - cy);
            const double t0 = std::atan2(a.y - cy, a.x - cx);
            // Twice the way to the handle, which is the arc's midpoint.
            double half = std::atan2(s.hy - cy, s.hx - cx) - t0;
            while (half <= -M_PI)
                half += 2 * M_PI;
            while (half > M_PI)
                half -= 2 * M_PI;
            constexpr int kPieces = 64;
            for (int k = 1; k < kPieces; ++k) {
                const double t = t0 + 2.0 * half * k / kPieces;
                xs.push_back(cx + r * std::cos(t));
                ys.push_back(cy + r * std::sin(t));
            }
        }
    }
    xs.push_back(b.x);
    ys.push_back(b.y);
}

// Do segments a and b cross or touch as drawn, other than at the end
// points they share?
bool crossAsDrawn(const RTriangleMesh& m, int a, int b) {
    std::vector<double> ax, ay, bx, by;
    drawnPolyline(m, a, ax, ay);
    drawnPolyline(m, b, bx, by);
    auto side = [](double x1, double y1, double x2, double y2, double x, double y) {
        const double c = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    const RSegment& sa = m.segments[static_cast<size_t>(a)];
    const RSegment& sb = m.segments[static_cast<size_t>(b)];
    const size_t na = ax.size() - 1, nb = bx.size() - 1;
    // The pieces at an end point both share meet there.
    auto atShared = [&](size_t i, size_t j) {
        return (i == 0 && j == 0 && sa.start == sb.start) ||
               (i == 0 && j + 1 == nb && sa.start == sb.end) ||
               (i + 1 == na && j == 0 && sa.end == sb.start) ||
               (i + 1 == na && j + 1 == nb && sa.end == sb.end);
    };
    for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j) {
            if (atShared(i, j)) continue;
            const int s1 = side(ax[i], ay[i], ax[i + 1], ay[i + 1], bx[j], by[j]);
            const int s2 = side(ax[i], ay[i], ax[i + 1], ay[i + 1], bx[j + 1], by[j + 1]);
            const int s3 = side(bx[j], by[j], bx[j + 1], by[j + 1], ax[i], ay[i]);
            const int s4 = side(bx[j], by[j], bx[j + 1], by[j + 1], ax[i + 1], ay[i + 1]);
            if (s1 * s2 <= 0 && s3 * s4 <= 0 && !(s1 == 0 && s2 == 0)) return true;
        }
    return false;
}

// The drawn order holds at the points: where it differs from the order the
// edit checks keep, no arc there crosses another segment as drawn.
bool drawnHolds(const RTriangleMesh& m, Tracer& drawn, Tracer& kept,
                const std::vector<int>& points) {
    std::vector<double> xs, ys;
    auto box = [&](int si, double b[4]) {
        drawnPolyline(m, si, xs, ys);
        b[0] = *std::min_element(xs.begin(), xs.end());
        b[1] = *std::max_element(xs.begin(), xs.end());
        b[2] = *std::min_element(ys.begin(), ys.end());
        b[3] = *std::max_element(ys.begin(), ys.end());
    };
    std::vector<char> tried(m.segments.size(), 0);
    const long long full = std::llround(2.0 * M_PI / 1e-9);
    for (int p : points) {
        const std::span<const int> d = drawn.order(p);
        if (sameCycle(d, kept.order(p))) continue;
        // An arc leaving along another segment, apart by less than the
        // tolerance over the shorter of the two, lies on no side of it that
        // the drawing can tell.
        const RPoint& at = m.points[static_cast<size_t>(p)];
        auto length = [&](int s) {
            const RSegment& g = m.segments[static_cast<size_t>(s)];
            const RPoint& q = m.points[static_cast<size_t>(g.start == p ? g.end : g.start)];
            return std::hypot(q.x - at.x, q.y - at.y);
        };
        for (int a : d) {
            if (!isArc(m.segments[static_cast<size_t>(a)])) continue;
            const Leaving la = leavingAs(m, a, p, true);
            for (int b : d) {
                if (b == a) continue;
                const Leaving lb = leavingAs(m, b, p, true);
                long long gap = std::llabs(la.tangentStep - lb.tangentStep) % full;
                gap = std::min(gap, full - gap);
                if (static_cast<double>(gap) * 1e-9 * std::min(length(a), length(b)) <= m.tol())
                    return false;
                // A straight segment leaving between the arc's tangent and
                // its chord: the arc meets that line where its chord from p
                // turns to it, 2 sin(phi) / curvature away. Surely nearer
                // than the segment's end, the arc crosses it as drawn.
                if (isArc(m.segments[static_cast<size_t>(b)])) continue;
                const RSegment& ga = m.segments[static_cast<size_t>(a)];
                const RPoint& qa = m.points[static_cast<size_t>(ga.start == p ? ga.end : ga.start)];
                const double cx = qa.x - at.x, cy = qa.y - at.y;
                auto turn = [](double x0, double y0, double x1, double y1) {
                    return std::atan2(x0 * y1 - y0 * x1, x0 * x1 + y0 * y1);
                };
                const double psi = turn(la.tx, la.ty, cx, cy);
                const double phi = turn(la.tx, la.ty, lb.tx, lb.ty);
                const double bend = std::fabs(la.bend);
                if (bend > 0.0 && phi * psi > 0.0 && std::fabs(phi) < std::fabs(psi) * (1 - 1e-6) &&
                    2.0 * std::fabs(std::sin(phi)) / bend < length(b) * (1 - 1e-6))
                    return false;
            }
        }
        for (int a : d) {
            if (!isArc(m.segments[static_cast<size_t>(a)]) || tried[static_cast<size_t>(a)])
                continue;
            tried[static_cast<size_t>(a)] = 1;
            double ba[4], bb[4];
            box(a, ba);
            for (size_t k = 0; k < m.segments.size(); ++k) {
                if (static_cast<int>(k) == a || !drawn.usable(static_cast<int>(k))) continue;
                box(static_cast<int>(k), bb);
                if (bb[0] > ba[1] || bb[1] < ba[0] || bb[2] > ba[3] || bb[3] < ba[2]) continue;
                if (crossAsDrawn(m, a, static_cast<int>(k))) return false;
            }
        }
    }
    return true;
}

// A face whose area is no number, or none at all either way (sides closer
// than the coordinates' steps), cannot be told bounded or not.
bool measured(const RFaceArea& a, const RDrawnFace& f) {
    if (!std::isfinite(a.drawn) || !std::isfinite(a.chords)) return false;
    return f.segments.size() < 2 || a.drawn != 0.0 || a.chords != 0.0;
}

// The points of the connected piece of p0, marked in `pieceOf` with `id`,
// and its segments (each once).
void collectPiece(const RTriangleMesh& m, Tracer& t, int p0, int id, std::vector<int>& pieceOf,
                  std::vector<int>& points, std::vector<int>& segs) {
    points.clear();
    segs.clear();
    std::vector<int> todo{p0};
    pieceOf[static_cast<size_t>(p0)] = id;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        points.push_back(p);
        for (int s : t.order(p)) {
            const RSegment& g = m.segments[static_cast<size_t>(s)];
            if (g.start == p) segs.push_back(s);
            const int q = g.start == p ? g.end : g.start;
            if (pieceOf[static_cast<size_t>(q)] < 0) {
                pieceOf[static_cast<size_t>(q)] = id;
                todo.push_back(q);
            }
        }
    }
    std::sort(segs.begin(), segs.end());
}

// Every face of a piece with `t`'s order; false when that order is no plane
// drawing of it (fewer faces than segments - points + 2).
bool pieceFaces(Tracer& t, const std::vector<int>& points, const std::vector<int>& segs,
                std::vector<RDrawnFace>& faces, std::vector<RFaceArea>& areas) {
    faces.clear();
    areas.clear();
    for (int s0 : segs)
        for (int d0 = 0; d0 < 2; ++d0) {
            if (t.seen(2 * s0 + d0)) continue;
            RFaceArea area;
            faces.push_back(t.face(2 * s0 + d0, area));
            areas.push_back(area);
        }
    return faces.size() + points.size() == segs.size() + 2;
}

// Does the drawn order differ from the edit checks' at any of the points?
bool ordersDiffer(const RTriangleMesh& m, Tracer& drawn, Tracer& kept,
                  const std::vector<int>& points) {
    for (int p : points) {
        // Straight segments leave a point the same way in both orders.
        const std::span<const int> k = kept.order(p);
        if (k.size() < 3 || std::none_of(k.begin(), k.end(), [&](int s) {
                return isArc(m.segments[static_cast<size_t>(s)]);
            }))
            continue;
        if (!sameCycle(drawn.order(p), k)) return true;
    }
    return false;
}

// Every bounded face of the drawing: in each connected piece, all faces but
// the one round the outside, the one of least signed area. As drawn where
// that differs from the edit checks' order and holds; otherwise (the same
// faces, or arcs that cross as drawn) in the checks' order.
Traced traceAll(const RTriangleMesh& m) {
    Traced out;
    out.whole = true;
    Tracer drawn(m, true), kept(m, false);
    const size_t np = m.points.size();
    std::vector<int> pieceOf(np, -1);
    std::vector<RDrawnFace> faces;
    std::vector<RFaceArea> areas;
    std::vector<int> points, segs;
    for (size_t p0 = 0; p0 < np; ++p0) {
        if (pieceOf[p0] >= 0) continue;
        collectPiece(m, kept, static_cast<int>(p0), static_cast<int>(p0), pieceOf, points, segs);
        if (segs.empty()) continue;
        const bool asDrawn = ordersDiffer(m, drawn, kept, points) &&
                             drawnHolds(m, drawn, kept, points) &&
                             pieceFaces(drawn, points, segs, faces, areas);
        // A piece that crosses itself in both orders has no faces to tell.
        if (!asDrawn && !pieceFaces(kept, points, segs, faces, areas)) out.unmeasured = true;
        for (size_t i = 0; i < areas.size(); ++i)
            if (!measured(areas[i], faces[i])) out.unmeasured = true;
        size_t outer = 0;
        for (size_t i = 1; i < faces.size(); ++i)
            if (areas[i].below(areas[outer], asDrawn)) outer = i;
        for (size_t i = 0; i < faces.size(); ++i)
            if (i != outer && faces[i].segments.size() >= 2)
                out.faces.push_back(std::move(faces[i]));
    }
    return out;
}

// The faces an edit at the seed points changed, and their neighbours: the
// faces through the segments at those points, then the faces through every
// segment those pass.
void traceNear(const RTriangleMesh& m, Tracer& t, const std::vector<int>& seeds, Traced& out,
               std::vector<RFaceArea>& areas) {
    const size_t np = m.points.size(), ns = m.segments.size();
    std::vector<char> mark(ns, 0);
    std::vector<int> first, passed;
    for (int p : seeds) {
        if (p < 0 || static_cast<size_t>(p) >= np) continue;
        for (int s : t.order(p))
            if (!mark[static_cast<size_t>(s)]) {
                mark[static_cast<size_t>(s)] = 1;
                first.push_back(s);
            }
    }
    auto take = [&](int he, std::vector<int>* along) {
        if (t.seen(he)) return;
        RFaceArea area;
        RDrawnFace f = t.face(he, area, along);
        if (f.segments.size() < 2) return;
        out.faces.push_back(std::move(f));
        areas.push_back(area);
    };
    for (int s : first)
        for (int d = 0; d < 2; ++d)
            take(2 * s + d, &passed);
    for (int s : passed)
        if (!mark[static_cast<size_t>(s)]) {
            mark[static_cast<size_t>(s)] = 1;
            first.push_back(s);
        }
    for (int s : first)
        for (int d = 0; d < 2; ++d)
            take(2 * s + d, nullptr);
    out.segments = std::move(first);
}

// As traceAll decides, at the points the faces pass; a face is bounded by
// its area's sign.
Traced traceNear(const RTriangleMesh& m, const std::vector<int>& seeds) {
    Tracer drawn(m, true);
    Traced out;
    std::vector<RFaceArea> areas;
    traceNear(m, drawn, seeds, out, areas);
    const std::vector<int> met = drawn.visited();
    // Only where arcs meet two or more other segments can the orders differ.
    const bool arcsMeet = std::any_of(met.begin(), met.end(), [&](int p) {
        const std::vector<int>& at = m.points[static_cast<size_t>(p)].segments;
        return at.size() >= 3 && std::any_of(at.begin(), at.end(), [&](int s) {
                   return s >= 0 && static_cast<size_t>(s) < m.segments.size() &&
                          isArc(m.segments[static_cast<size_t>(s)]);
               });
    });
    if (!arcsMeet) {
        for (size_t i = 0; i < areas.size(); ++i)
            if (!measured(areas[i], out.faces[i])) out.unmeasured = true;
        std::vector<RDrawnFace> bounded;
        for (size_t i = 0; i < out.faces.size(); ++i)
            if (areas[i].bounded(false)) bounded.push_back(std::move(out.faces[i]));
        out.faces = std::move(bounded);
        return out;
    }
    Tracer kept(m, false);
    const bool differ = ordersDiffer(m, drawn, kept, met);
    const bool asDrawn = differ && drawnHolds(m, drawn, kept, met);
    if (!asDrawn && differ) {
        out = Traced{};
        areas.clear();
        Tracer chords(m, false);
        traceNear(m, chords, seeds, out, areas);
    }
    for (size_t i = 0; i < areas.size(); ++i)
        if (!measured(areas[i], out.faces[i])) out.unmeasured = true;
    std::vector<RDrawnFace> bounded;
    for (size_t i = 0; i < out.faces.size(); ++i)
        if (areas[i].bounded(asDrawn)) bounded.push_back(std::move(out.faces[i]));
    out.faces = std::move(bounded);
    return out;
}

// A position just inside face f, beside the middle of one of its sides as
// drawn: a straight side or an arc whose middle is a division point, where
// the shapes the inside test walks pass through that middle.
bool insidePoint(const RTriangleMesh& m, const RDrawnFace& f, double& x, double& y) {
    int best = -1, bestRank = 3;
    int from = f.start;
    int bestFrom = -1;
    for (int s : f.segments) {
        const RSegment& g = m.segments[static_cast<size_t>(s)];
        const int rank = std::count(f.segments.begin(), f.segments.end(), s) > 1 ? 3
                         : !isArc(g)                                             ? 0
                         : g.division % 2 == 0                                   ? 1
                                                                                 : 2;
        if (rank < bestRank) {
            bestRank = rank;
            best = s;
            bestFrom = from;
        }
        from = g.start == from ? g.end : g.start;
    }
    if (best < 0) return false;
    const RSegment& g = m.segments[static_cast<size_t>(best)];
    const RPoint& a = m.points[static_cast<size_t>(bestFrom)];
    const RPoint& b = m.points[static_cast<size_t>(g.start == bestFrom ? g.end : g.start)];
    const double mx = isArc(g) ? g.hx : a.x / 2 + b.x / 2;
    const double my = isArc(g) ? g.hy : a.y / 2 + b.y / 2;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    // The face lies on the left of its anticlockwise walk: halfway to the
    // nearest side across it, as drawn.
    const double nx = -dy / len, ny = dx / len;
    double nearest = std::numeric_limits<double>::infinity();
    const double eps = 1e-9 * len;
    for (size_t k = 0; k < m.segments.size(); ++k) {
        const RSegment& o = m.segments[k];
        if (static_cast<int>(k) == best) continue;
        const RPoint& p = m.points[static_cast<size_t>(o.start)];
        const RPoint& q = m.points[static_cast<size_t>(o.end)];
        const double ex = q.x - p.x, ey = q.y - p.y;
        if (!isArc(o)) {
            const double den = nx * ey - ny * ex;
            if (den == 0.0) continue;
            const double t = ((p.x - mx) * ey - (p.y - my) * ex) / den;
            const double u = ((p.x - mx) * ny - (p.y - my) * nx) / den;
            if (t > eps && u >= 0.0 && u <= 1.0) nearest = std::min(nearest, t);
            continue;
        }
        // The circle through the ends and the handle.
        const double ax = o.hx - p.x, ay = o.hy - p.y;
        const double d = 2.0 * (ax * ey - ay * ex);
        if (!(std::fabs(d) > 0.0)) continue;
        const double a2 = ax * ax + ay * ay, e2 = ex * ex + ey * ey;
        const double cx = p.x + (ey * a2 - ay * e2) / d, cy = p.y + (ax * e2 - ex * a2) / d;
        const double r2 = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
        const double bq = nx * (mx - cx) + ny * (my - cy);
        const double cq = (mx - cx) * (mx - cx) + (my - cy) * (my - cy) - r2;
        const double disc = bq * bq - cq;
        if (!(disc >= 0.0)) continue;
        const double side = ex * ay - ey * ax;
        for (double t : {-bq - std::sqrt(disc), -bq + std::sqrt(disc)}) {
            if (!(t > eps)) continue;
            const double x1 = mx + t * nx, y1 = my + t * ny;
            if ((ex * (y1 - p.y) - ey * (x1 - p.x)) * side >= 0.0) nearest = std::min(nearest, t);
        }
    }
    if (std::isfinite(nearest)) {
        x = mx + nx * nearest / 2;
        y = my + ny * nearest / 2;
        if (x != mx || y != my) return true;
    }
    for (double step = 1e-6; step < 1e-2; step *= 4) {
        x = mx + nx * step * len;
        y = my + ny * step * len;
        if (x != mx || y != my) return true;
    }
    return false;
}

} // namespace

bool FacesUnsureAt(const RTriangleMesh& m, int p) {
    const std::vector<int>& at = m.points[static_cast<size_t>(p)].segments;
    const size_t n = at.size();
    if (n < 2) return false;
    // The other ends, each segment read once.
    constexpr size_t kFew = 8;
    int other[kFew];
    bool arc = false;
    for (size_t i = 0; i < n; ++i) {
        const RSegment& g = m.segments[static_cast<size_t>(at[i])];
        arc = arc || g.radius != 0.0;
        const int q = g.start == p ? g.end : g.start;
        if (i < kFew) {
            for (size_t k = 0; k < i; ++k)
                if (other[k] == q) return true;
            other[i] = q;
        } else {
            for (size_t k = 0; k < i; ++k) {
                const RSegment& h = m.segments[static_cast<size_t>(at[k])];
                if ((h.start == p ? h.end : h.start) == q) return true;
            }
        }
    }
    return arc && n > 2;
}

int MendOutlineFaces(RTriangleMesh& m) {
    if (!FacesDecidable(m)) return 0;
    const size_t ns = m.segments.size();
    std::vector<unsigned char> held(ns, 0);
    for (const ROutline& o : m.outlines)
        for (int s : o.segments)
            if (++held[static_cast<size_t>(s)] > 2) return SettleOutlineFaces(m, nullptr);
    std::vector<int> seeds;
    for (size_t p = 0; p < m.points.size(); ++p)
        if (FacesUnsureAt(m, static_cast<int>(p))) seeds.push_back(static_cast<int>(p));
    // A segment no outline holds is a dead end, or lies where an outline is
    // missing.
    for (size_t s = 0; s < ns; ++s) {
        const RSegment& g = m.segments[s];
        if (held[s] == 0 && m.points[static_cast<size_t>(g.start)].segments.size() > 1 &&
            m.points[static_cast<size_t>(g.end)].segments.size() > 1) {
            seeds.push_back(g.start);
            seeds.push_back(g.end);
        }
    }
    return seeds.empty() ? 0 : SettleOutlineFaces(m, &seeds);
}

bool FacesDecidable(const RTriangleMesh& m) {
    const size_t np = m.points.size(), ns = m.segments.size();
    for (const RPoint& p : m.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    for (size_t s = 0; s < ns; ++s) {
        const RSegment& g = m.segments[s];
        if (g.start < 0 || g.end < 0 || static_cast<size_t>(g.start) >= np ||
            static_cast<size_t>(g.end) >= np || g.start == g.end)
            return false;
        if (g.radius != 0.0 && (!std::isfinite(g.hx) || !std::isfinite(g.hy))) return false;
    }
    // Each outline a chain of segments, each entered where the one before
    // it ended, back to where it started.
    auto closesFrom = [&](const std::vector<int>& list, int start) {
        int at = start;
        for (int s : list) {
            const RSegment& g = m.segments[static_cast<size_t>(s)];
            if (g.start != at && g.end != at) return false;
            at = g.start == at ? g.end : g.start;
        }
        return at == start;
    };
    for (const ROutline& o : m.outlines) {
        if (o.segments.size() < 2) return false;
        for (int s : o.segments)
            if (s < 0 || static_cast<size_t>(s) >= ns) return false;
        // From the end the last segment shares, tried first.
        const RSegment& first = m.segments[static_cast<size_t>(o.segments.front())];
        const RSegment& last = m.segments[static_cast<size_t>(o.segments.back())];
        const bool startFirst = first.start == last.start || first.start == last.end;
        const int a = startFirst ? first.start : first.end,
                  b = startFirst ? first.end : first.start;
        if (!closesFrom(o.segments, a) && !closesFrom(o.segments, b)) return false;
    }
    return true;
}

std::vector<RDrawnFace> DrawingFaces(const RTriangleMesh& m) {
    return traceAll(m).faces;
}

int SettleOutlineFaces(RTriangleMesh& m, const std::vector<int>* seeds) {
    Traced t = seeds ? traceNear(m, *seeds) : traceAll(m);
    if (t.unmeasured) return 0;
    std::vector<RDrawnFace>& faces = t.faces;
    const size_t no = m.outlines.size(), ns = m.segments.size();
    std::vector<char> inScopeSeg(ns, 0);
    for (int s : t.segments)
        inScopeSeg[static_cast<size_t>(s)] = 1;

    // Faces by their segments, to find each outline's face: by a sum over
    // the segments that does not depend on their order, checked segment by
    // segment where it matches.
    auto signature = [](const std::vector<int>& segs) {
        uint64_t h = segs.size();
        for (int s : segs) {
            uint64_t x = static_cast<uint64_t>(static_cast<uint32_t>(s)) + 0x9e3779b97f4a7c15ULL;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            h += x ^ (x >> 31);
        }
        return h;
    };
    std::vector<std::pair<uint64_t, size_t>> bySignature(faces.size());
    for (size_t f = 0; f < faces.size(); ++f)
        bySignature[f] = {signature(faces[f].segments), f};
    std::sort(bySignature.begin(), bySignature.end());
    std::vector<int> tally(ns, 0);
    auto sameSegments = [&](const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size()) return false;
        for (int s : a)
            ++tally[static_cast<size_t>(s)];
        for (int s : b)
            --tally[static_cast<size_t>(s)];
        bool same = true;
        for (int s : a) {
            same = same && tally[static_cast<size_t>(s)] == 0;
            tally[static_cast<size_t>(s)] = 0;
        }
        for (int s : b)
            tally[static_cast<size_t>(s)] = 0;
        return same;
    };
    // A list that is its face's walk either way round, from any segment, is
    // a closed chain; others are walked to tell.
    auto chained = [&](const std::vector<int>& list, const RDrawnFace& f) {
        return sameCycle(list, f.segments) || sameCycle(list, f.segments, true) ||
               !ChainEntries(m, list).empty();
    };

    // Each face's outlines: how many, the lowest index, the lowest region.
    std::vector<int> holders(faces.size(), 0), firstHolder(faces.size(), -1),
        lowestRegion(faces.size(), 0);
    std::vector<char> inScope(no, 0), unchained(no, 0);
    bool changed = false;
    for (size_t k = 0; k < no; ++k) {
        const ROutline& o = m.outlines[k];
        bool valid = true, touches = t.whole;
        for (int s : o.segments) {
            if (s < 0 || static_cast<size_t>(s) >= ns) {
                valid = false;
                continue;
            }
            if (inScopeSeg[static_cast<size_t>(s)]) touches = true;
        }
        if (!touches) continue;
        inScope[k] = 1;
        if (!valid) {
            changed = true;
            continue;
        }
        const uint64_t key = signature(o.segments);
        int match = -1;
        for (auto it = std::lower_bound(bySignature.begin(), bySignature.end(),
                                        std::pair<uint64_t, size_t>{key, 0});
             it != bySignature.end() && it->first == key && match < 0; ++it)
            if (sameSegments(faces[it->second].segments, o.segments))
                match = static_cast<int>(it->second);
        if (match < 0) {
            changed = true;
            continue;
        }
        const size_t f = static_cast<size_t>(match);
        if (holders[f]++ == 0) {
            firstHolder[f] = static_cast<int>(k);
            lowestRegion[f] = o.region;
        }
        lowestRegion[f] = std::min(lowestRegion[f], o.region);
        if (!chained(o.segments, faces[static_cast<size_t>(match)])) {
            unchained[k] = 1;
            changed = true;
        }
    }
    for (int h : holders)
        if (h != 1) changed = true;
    if (!changed) return 0;
    // What an edit's faces do not settle (a drawing that its arcs made cross
    // as drawn before the edit, or no longer) is settled over the whole
    // drawing, whose pieces each decide once how they are drawn.
    if (seeds) return SettleOutlineFaces(m, nullptr);

    // The regions the faces had: the innermost outline around each, before
    // any outline changes.
    std::vector<int> regionOf(faces.size(), 0);
    {
        const ROutlineNesting nesting(m);
        for (size_t f = 0; f < faces.size(); ++f) {
            if (holders[f] > 0) continue;
            double x, y;
            if (!insidePoint(m, faces[f], x, y)) continue;
            // Outlines that are no closed chain cannot be walked round the
            // position: the inside test skips them, and they hold nothing.
            const int k = nesting.innermost([&](int j) {
                try {
                    return m.isInbound(x, y, j);
                } catch (const std::exception&) {
                    return false;
                }
            });
            if (k >= 0) regionOf[f] = m.outlines[static_cast<size_t>(k)].region;
        }
    }

    std::vector<ROutline> previous = m.outlines; // for an outline that would be no number
    std::vector<int> keeperOf(no, -1);           // face kept by outline k
    for (size_t f = 0; f < faces.size(); ++f) {
        if (holders[f] == 0) continue;
        const int keep = firstHolder[f];
        m.outlines[static_cast<size_t>(keep)].region = lowestRegion[f];
        keeperOf[static_cast<size_t>(keep)] = static_cast<int>(f);
    }

    auto asOutline = [&](const RDrawnFace& f, ROutline& o) {
        // Clockwise, as a closing segment's new region is walked, from a
        // segment whose successor does not join the same two points.
        std::vector<int> list(f.segments.rbegin(), f.segments.rend());
        int start = f.start;
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            const RSegment& a = m.segments[static_cast<size_t>(list[i])];
            const RSegment& b = m.segments[static_cast<size_t>(list[(i + 1) % n])];
            const bool lens =
                (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start);
            if (!lens) {
                int p = start;
                for (size_t j = 0; j < i; ++j)
                    p = m.segments[static_cast<size_t>(list[j])].start == p
                            ? m.segments[static_cast<size_t>(list[j])].end
                            : m.segments[static_cast<size_t>(list[j])].start;
                std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                            list.end());
                start = p;
                break;
            }
        }
        o.segments = std::move(list);
        o.area = ChainChordArea(m, o.segments, start);
    };

    int count = 0;
    std::vector<ROutline> next;
    std::vector<int> newIndex(no, -1);
    next.reserve(no + faces.size());
    for (size_t k = 0; k < no; ++k) {
        if (inScope[k] && keeperOf[k] < 0) {
            ++count;
            continue;
        }
        newIndex[k] = static_cast<int>(next.size());
        next.push_back(std::move(m.outlines[k]));
        if (unchained[k]) asOutline(faces[static_cast<size_t>(keeperOf[k])], next.back());
    }
    const size_t firstNew = next.size();
    for (size_t f = 0; f < faces.size(); ++f) {
        if (holders[f] > 0) continue;
        ROutline o;
        asOutline(faces[f], o);
        o.region = regionOf[f];
        next.push_back(std::move(o));
        ++count;
    }
    m.outlines = std::move(next);
    bool finite = true;
    auto handle = [&](int k) {
        m.getPathHandle(k);
        const ROutline& o = m.outlines[static_cast<size_t>(k)];
        if (!std::isfinite(o.area) || !std::isfinite(o.hx) || !std::isfinite(o.hy)) finite = false;
    };
    for (size_t k = firstNew; k < m.outlines.size(); ++k)
        handle(static_cast<int>(k));
    for (size_t k = 0; k < no; ++k)
        if (newIndex[k] >= 0 && unchained[k]) handle(newIndex[k]);
    // Numbers at the edge of their range make no outline worth storing.
    if (!finite) {
        m.outlines = std::move(previous);
        return 0;
    }

    // References to outlines follow them.
    auto remap = [&](int k) {
        return k >= 0 && static_cast<size_t>(k) < no ? newIndex[static_cast<size_t>(k)] : -1;
    };
    std::vector<int> sel;
    for (int k : m.selOutlines)
        if (remap(k) >= 0) sel.push_back(remap(k));
    m.selOutlines = std::move(sel);
    for (ROutline& o : m.outlines)
        if (o.copyLink >= 0) o.copyLink = remap(o.copyLink);
    m.lastSplitOutline = remap(m.lastSplitOutline);
    return count;
}
