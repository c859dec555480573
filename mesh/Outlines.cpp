// Point groups, outlines made when a segment closes a loop, and the walk that
// finds the loops on both sides of a segment.
#include "mesh/TriangleMesh.h"
#include "mesh/FaceSplice.h"
#include "mesh/OutlineNesting.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {
const char* const kUntraced = "the loop that the new segment closes has no closed outline";
const char* const kUnsplit = "the region that the new segment divides has no outline";

} // namespace

double RTriangleMesh::getAngleByIP(int i1, int i2, int i3, int i4) const {
    const RPoint& a = points.at(i1);
    const RPoint& b = points.at(i2);
    const RPoint& c = points.at(i3);
    const RPoint& d = points.at(i4);
    return getAngle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

int RTriangleMesh::checkClosedPt(int a, int b) {
    return a == b ? b : -1;
}

double RTriangleMesh::walkArea(const std::vector<int>& segs, int startPt, double unit) const {
    if (segs.empty()) return 0.0;
    int cur = startPt;
    if (cur < 0) {
        const RSegment& s0 = segments.at(segs[0]);
        if (segs.size() < 2) return 0.0;
        const RSegment& s1 = segments.at(segs[1]);
        const bool shareStart = s0.start == s1.start || s0.start == s1.end;
        const bool shareEnd = s0.end == s1.start || s0.end == s1.end;
        cur = (shareStart && !shareEnd) ? s0.end : s0.start;
    }
    // Terms about the walk's first point and in the given unit (a power of
    // two, so exact): far from the origin or at huge sizes the area keeps
    // its digits and stays finite.
    const double y0 = points.at(cur).y;
    double area = 0.0;
    std::vector<double> xs, ys;
    for (int si : segs) {
        const RSegment& seg = segments.at(si);
        testPolyline(seg, xs, ys);
        if (xs.size() < 2) { // an arc without divisions: its chord
            const RPoint& p1 = points.at(seg.start);
            const RPoint& p2 = points.at(seg.end);
            xs = {p1.x, p2.x};
            ys = {p1.y, p2.y};
        }
        if (seg.start != cur) {
            std::reverse(xs.begin(), xs.end());
            std::reverse(ys.begin(), ys.end());
        }
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            area += (xs[i + 1] * unit - xs[i] * unit) *
                    ((ys[i + 1] * unit - y0 * unit) + (ys[i] * unit - y0 * unit)) / 2.0;
        cur = otherEnd(si, cur);
    }
    return area;
}

void RTriangleMesh::pieceNear(int s, int p, double& x, double& y) const {
    const RSegment& seg = segments.at(s);
    if (seg.radius == 0.0 || seg.division < 2) {
        const RPoint& o = points.at(otherEnd(s, p));
        x = o.x;
        y = o.y;
        return;
    }
    std::vector<double> xs, ys;
    testPolyline(seg, xs, ys);
    const size_t k = seg.start == p ? 1 : xs.size() - 2;
    x = xs[k];
    y = ys[k];
}

void RTriangleMesh::NewConnection(int p1, int p2, int region) {
    const int g1 = points.at(p1).group;
    const int g2 = points.at(p2).group;
    if (g1 == g2) {
        deselect(7);
        createOutline(static_cast<int>(segments.size()) - 1, region);
        return;
    }
    for (RPoint& p : points)
        if (p.group == g2) p.group = g1;
    const int highest = groupCount - 1;
    for (RPoint& p : points)
        if (p.group == highest) p.group = g2;
    --groupCount;
}

int RTriangleMesh::searchClosedPath(int target, int s, int c, int dir) {
    std::vector<int>& L = dir >= 1 ? loop1 : loop2;
    double& A = dir >= 1 ? area1 : area2;
    const std::vector<int> startList = L;
    const double startArea = A;
    // First as a strict face walk; should that not close (a drawing whose
    // pieces are too close to tell apart), the walk is taken again, closing
    // at the first return to the target.
    int r = walkClosedPath(target, s, c, dir, true);
    if (r < 0 || !IsClosedChain(*this, L, startList.size(), target)) {
        L = startList;
        A = startArea;
        r = walkClosedPath(target, s, c, dir, false);
    }
    // What is returned as found is a closed chain: an outline made of
    // anything else would be saved, reopened and refused by make grid.
    if (r >= 0 && !IsClosedChain(*this, L, startList.size(), target)) r = -1;
    if (r < 0) {
        L = startList;
        A = startArea;
    }
    return r;
}

int RTriangleMesh::walkClosedPath(int target, int s, int c, int dir, bool strict) {
    std::vector<int>& L = dir >= 1 ? loop1 : loop2;
    double& A = dir >= 1 ? area1 : area2;
    auto term = [&](int from, int to) {
        const RPoint& p = points.at(from);
        const RPoint& q = points.at(to);
        return (q.x - p.x) * (q.y + p.y) / 2.0;
    };
    // Candidates at branch point c when arriving along s, sharpest turn (to
    // the right for dir +1) first. Turns are measured between the pieces
    // that meet at c: the chords of straight segments, the first or last
    // division piece of arcs, so that arcs between the same two points are
    // told apart as the drawing shows them.
    //
    // The order is the order around c, starting beside s's own piece, so
    // that the walk is a true face traversal and always comes back to where
    // it started. Pieces that leave c along the same line (an undivided arc
    // over the chord of a straight segment between the same two points) are
    // ordered by the side to which their segments bulge, the mirror order at
    // their other end; angles alone would rank them equal, send the walk
    // back and forth between them and never close.
    auto candidatesAt = [&](int c0, int s0, std::vector<int>& cands) {
        const RPoint& pc = points.at(c0);
        // Halved differences and directions of unit size keep the products
        // finite for any coordinates the drawing can hold.
        auto halfDiff = [](double a, double b) {
            const double d = a / 2 - b / 2;
            return d == d ? d : 0.0;
        };
        struct Piece {
            int seg;
            double vx, vy; // direction of the piece leaving c, at most 1 in size
        };
        auto piece = [&](int seg) {
            double x, y;
            pieceNear(seg, c0, x, y);
            double vx = halfDiff(x, pc.x), vy = halfDiff(y, pc.y);
            const double size = std::max(std::fabs(vx), std::fabs(vy));
            if (size > 0) {
                vx /= size;
                vy /= size;
            }
            return Piece{seg, vx, vy};
        };
        auto cross = [](double ax, double ay, double bx, double by) {
            const double c = ax * by - ay * bx;
            return c == c ? c : 0.0;
        };
        // For two pieces along the same line: is x to the left of y, that is
        // counter-clockwise of it, seen from c? By the handle points first
        // (an arc's handle is its midpoint, off the chord on its bulging
        // side), then by index, mirrored at the other end.
        auto leftOf = [&](const Piece& x, const Piece& y) {
            const RSegment& sx = segments.at(x.seg);
            const RSegment& sy = segments.at(y.seg);
            const double ox = cross(x.vx, x.vy, halfDiff(sx.hx, pc.x), halfDiff(sx.hy, pc.y));
            const double oy = cross(x.vx, x.vy, halfDiff(sy.hx, pc.x), halfDiff(sy.hy, pc.y));
            if (ox != oy) return ox > oy;
            const bool low = c0 < otherEnd(std::min(x.seg, y.seg), c0);
            return low ? x.seg < y.seg : x.seg > y.seg;
        };
        const Piece r = piece(s0);
        // Position around c, counter-clockwise from r: 0 same line as r and
        // left of s, 1 the half-turn after r (the opposite direction
        // included), 2 the half-turn before it, 3 same line and right of s.
        auto quarter = [&](const Piece& v) {
            const double cr = cross(r.vx, r.vy, v.vx, v.vy);
            const double dt = r.vx * v.vx + r.vy * v.vy;
            if (cr > 0 || (cr == 0 && dt < 0)) return 1;
            if (cr < 0) return 2;
            return leftOf(v, r) ? 0 : 3;
        };
        auto before = [&](const std::pair<int, Piece>& a, const std::pair<int, Piece>& b) {
            if (a.first != b.first) return a.first < b.first;
            if (a.first == 1 || a.first == 2) {
                const double cr = cross(a.second.vx, a.second.vy, b.second.vx, b.second.vy);
                if (cr != 0) return cr > 0;
            }
            return leftOf(b.second, a.second);
        };
        std::vector<std::pair<int, Piece>> ranked;
        for (int cand : pc.segments) {
            if (cand == s0) continue;
            const Piece v = piece(cand);
            ranked.push_back({quarter(v), v});
        }
        // An exchange sort, as few candidates meet at a point.
        for (size_t i = 0; i + 1 < ranked.size(); ++i)
            for (size_t j = i + 1; j < ranked.size(); ++j)
                if (before(ranked[j], ranked[i])) std::swap(ranked[i], ranked[j]);
        // Counter-clockwise from s is the sharpest right turn first.
        if (dir < 0) std::reverse(ranked.begin(), ranked.end());
        cands.clear();
        for (const auto& e : ranked)
            cands.push_back(e.second.seg);
    };
    // The segment the walk would take next after arriving at c along x.
    std::vector<int> scratch;
    auto nextAt = [&](int c0, int x) {
        const std::vector<int>& at = points.at(c0).segments;
        if (at.size() <= 1) return x;
        if (at.size() == 2) return at[0] == x ? at[1] : at[0];
        candidatesAt(c0, x, scratch);
        return scratch.empty() ? x : scratch.front();
    };
    const int first = s;
    // The face closes at the target when the walk would go on along the
    // segment it started with. A face whose boundary passes the target twice
    // (an island touching it there) is thus walked in full, not cut short
    // at its first return.
    auto closes = [&](int x) { return !strict || nextAt(target, x) == first; };

    // A face walk passes each side of each segment at most once; the budget
    // ends walks that a drawing inconsistent with its chords sends in circles.
    long budget = 4L * static_cast<long>(segments.size()) + 16;

    // Branch points met on the way, with the candidates still to try. The
    // depth-first walk is kept on this explicit stack instead of the call
    // stack, so long faces cannot exhaust it.
    struct Branch {
        int at;
        std::vector<int> candidates;
        size_t next = 0;
    };
    std::vector<Branch> branches;
    int result = -1;

    for (;;) {
        // Entering the walk along segment s, arriving at point c.
        bool done = false;
        int b = otherEnd(s, c);
        for (;;) {
            if (c == target && closes(s)) {
                if (strict && !L.empty() && L.back() == s)
                    L.pop_back(); // the face ends coming back out of a dead end
                else
                    L.push_back(s);
                A += term(b, c);
                result = target;
                done = true;
                break;
            }
            if (--budget < 0) return -1;
            if (!L.empty() && L.back() == s)
                L.pop_back(); // coming back out of a dead end
            else
                L.push_back(s);
            A += term(b, c);
            const std::vector<int>& at = points.at(c).segments;
            if (at.size() >= 3) {
                Branch br;
                br.at = c;
                candidatesAt(c, s, br.candidates);
                branches.push_back(std::move(br));
                break;
            }
            int n;
            if (at.size() == 1) {
                n = s; // dead end: turn back
            } else if (at.size() == 2) {
                n = at[0] == s ? at[1] : at[0];
            } else {
                result = -1; // nowhere to go: the point lost its segments
                done = true;
                break;
            }
            const int d = otherEnd(n, c);
            s = n;
            b = c;
            c = d;
        }
        if (done && result >= 0) return result;
        // Try the next candidate of the innermost branch point; a branch
        // point whose candidates all failed passes on the last result.
        for (;;) {
            if (branches.empty()) return result;
            Branch& br = branches.back();
            if (br.next < br.candidates.size()) {
                s = br.candidates[br.next++];
                c = otherEnd(s, br.at);
                break;
            }
            branches.pop_back();
        }
    }
}

void RTriangleMesh::createOutline(int s, int region) {
    const int a = segments.at(s).start;
    const int b = segments.at(s).end;
    lastSplitOutline = -1;

    // A loop that cannot be traced on both sides of s refuses the edit
    // before any outline changes; the caller's transaction puts the rest back.
    loop1.clear();
    area1 = 0.0;
    const int r1 = searchClosedPath(a, s, b, +1);
    loop2.clear();
    area2 = 0.0;
    const int r2 = searchClosedPath(a, s, b, -1);
    if (r1 < 0 || r2 < 0) throw std::runtime_error(kUntraced);

    // Both walks turning the same way means one side of s is the outside.
    // The sense is judged on the polylines the drawing shows: with arcs taken
    // as chords, two arcs between the same points enclose nothing.
    // Measured in a unit that brings the loops' coordinates near 1.
    double reach = 0.0;
    for (const std::vector<int>* loop : {&loop1, &loop2})
        for (int x : *loop)
            for (int p : {segments.at(x).start, segments.at(x).end})
                reach = std::max({reach, std::fabs(points.at(p).x), std::fabs(points.at(p).y)});
    const double unit = reach > 0.0 && std::isfinite(reach)
                            ? std::ldexp(1.0, -std::clamp(std::ilogb(reach) + 1, -1000, 1000))
                            : 1.0;
    const double shown1 = walkArea(loop1, a, unit);
    const double shown2 = walkArea(loop2, a, unit);
    // A loop whose polylines enclose nothing (an undivided arc over the
    // chord of another segment between the same two points, or only such
    // lenses and dangling parts) turns neither way; the other walk then
    // tells: one that went round the outside of the drawing (anticlockwise
    // for +1, clockwise for -1) leaves s on the outside, as does a second
    // loop that encloses nothing either. Nothing is less than a strip of the
    // tolerance's width along the loop, so sums that cancel only up to
    // rounding count as nothing too.
    auto slack = [&](const std::vector<int>& loop) {
        double length = 0.0;
        for (int x : loop) {
            const RPoint& p = points.at(segments.at(x).start);
            const RPoint& q = points.at(segments.at(x).end);
            length += std::hypot(q.x * unit - p.x * unit, q.y * unit - p.y * unit);
        }
        return tol() * unit * length;
    };
    const double slack1 = slack(loop1), slack2 = slack(loop2);
    const bool none1 = std::fabs(shown1) <= slack1, none2 = std::fabs(shown2) <= slack2;
    const bool outside =
        shown1 * shown2 > 0 || (none1 && shown2 >= -slack2) || (none2 && shown1 <= slack1);
    if (outside) {
        // The smaller loop is the new region.
        ROutline o;
        // Loops of one size up to rounding differ by parts of no area (a
        // lens of an undivided arc, a bridge out and back): then the sense
        // tells, as the walk with +1 goes clockwise round the new region and
        // anticlockwise round the outside.
        const double gap = std::fabs(shown1) - std::fabs(shown2);
        const bool tie = std::fabs(gap) <= std::max(slack1, slack2) && shown1 * shown2 > 0;
        const bool first = tie ? shown1 > 0 : gap < 0;
        o.segments = first ? loop1 : loop2;
        o.area = first ? area1 : area2;
        loopHandle(o.segments, o.hx, o.hy);
        o.region = region;
        o.selected = true;
        outlines.push_back(std::move(o));
        return;
    }

    // s splits a region: the outline of the face it crosses. That face is
    // the two loops spliced where s stands, so it is found by its segments,
    // whatever the pieces' geometry (a point on an undivided arc's chord
    // lies on the boundary of the shape the inside test walks).
    int best = -1;
    {
        RSplicedFace face;
        const std::vector<int> in1 = ChainEntries(*this, loop1), in2 = ChainEntries(*this, loop2);
        if (!in1.empty() && !in2.empty() &&
            SpliceFaces(*this, loop1, in1, loop2, in2, s, 0, face) && !face.segments.empty()) {
            std::vector<int> want = face.segments;
            std::sort(want.begin(), want.end());
            std::vector<int> have;
            for (size_t k = 0; k < outlines.size() && best < 0; ++k) {
                const std::vector<int>& list = outlines[k].segments;
                if (list.size() != want.size() ||
                    std::find(list.begin(), list.end(), want.front()) == list.end())
                    continue;
                have = list;
                std::sort(have.begin(), have.end());
                if (have == want) best = static_cast<int>(k);
            }
        }
    }
    // Outlines that are not the drawing's faces (a document written
    // otherwise): the innermost outline around the middle of the middle
    // piece of s as the drawing shows it. An arc's handle lies on the curve,
    // which for an arc of few divisions can lie outside the polygon the
    // inside test walks.
    const RSegment& seg = segments.at(s);
    if (best < 0) {
        std::vector<double> xs, ys;
        testPolyline(seg, xs, ys);
        double mx = seg.hx, my = seg.hy;
        if (xs.size() >= 2) {
            const size_t mid = (xs.size() - 1) / 2;
            mx = 0.5 * xs[mid] + 0.5 * xs[mid + 1];
            my = 0.5 * ys[mid] + 0.5 * ys[mid + 1];
        }
        best = InnermostOutline(*this, mx, my);
    }
    if (best < 0) throw std::runtime_error(kUnsplit);
    ROutline& old = outlines[best];
    lastSplitOutline = best;
    old.segments = loop1;
    old.area = area1;
    loopHandle(old.segments, old.hx, old.hy);
    old.selected = true;

    ROutline o;
    o.segments = loop2;
    o.area = area2;
    loopHandle(o.segments, o.hx, o.hy);
    o.region = old.region;
    o.selected = true;
    outlines.push_back(std::move(o));
}
