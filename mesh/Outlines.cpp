// Point groups, outlines made when a segment closes a loop, and the walk that
// finds the loops on both sides of a segment.
#include "mesh/TriangleMesh.h"
#include "mesh/OutlineNesting.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
const char* const kSupport = "Please contact TARVO support.";
}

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

double RTriangleMesh::walkArea(const std::vector<int>& segs, int startPt) const {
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
            area += (xs[i + 1] - xs[i]) * (ys[i + 1] + ys[i]) / 2.0;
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
    // First as a strict face walk; a drawing whose arcs make the turns
    // inconsistent may never close that way, so then the walk is taken
    // again, closing at the first return to the target.
    int r = walkClosedPath(target, s, c, dir, true);
    if (r < 0) {
        L = startList;
        A = startArea;
        r = walkClosedPath(target, s, c, dir, false);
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
    // Candidates at branch point c when arriving along s from b, sharpest
    // turn (to the right for dir +1) first; ties keep list order.
    // Turns are measured between the pieces that meet at c: the chords of
    // straight segments, the first or last division piece of arcs, so that
    // arcs between the same two points are told apart as the drawing shows
    // them.
    auto candidatesAt = [&](int c0, int s0, int /*b0*/, std::vector<int>& cands) {
        cands.clear();
        std::vector<double> keys;
        const RPoint& pc = points.at(c0);
        double bx, by;
        pieceNear(s0, c0, bx, by);
        for (int cand : pc.segments) {
            if (cand == s0) continue;
            cands.push_back(cand);
            double dx, dy;
            pieceNear(cand, c0, dx, dy);
            keys.push_back(getAngle(bx, by, pc.x, pc.y, pc.x, pc.y, dx, dy) * dir);
        }
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            for (size_t j = i + 1; j < keys.size(); ++j)
                if (keys[j] < keys[i]) {
                    std::swap(keys[i], keys[j]);
                    std::swap(cands[i], cands[j]);
                }
    };
    // The segment the walk would take next after arriving at c along x.
    std::vector<int> scratch;
    auto nextAt = [&](int c0, int x, int b0) {
        const std::vector<int>& at = points.at(c0).segments;
        if (at.size() <= 1) return x;
        if (at.size() == 2) return at[0] == x ? at[1] : at[0];
        candidatesAt(c0, x, b0, scratch);
        return scratch.empty() ? x : scratch.front();
    };
    const int first = s;
    // The face closes at the target when the walk would go on along the
    // segment it started with. A face whose boundary passes the target twice
    // (an island touching it there) is thus walked in full, not cut short
    // at its first return.
    auto closes = [&](int x, int b0) { return !strict || nextAt(target, x, b0) == first; };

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
            if (c == target && closes(s, b)) {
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
                candidatesAt(c, s, b, br.candidates);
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

    loop1.clear();
    area1 = 0.0;
    if (searchClosedPath(a, s, b, +1) < 0) platform::ShowMessage(kSupport);
    loop2.clear();
    area2 = 0.0;
    if (searchClosedPath(a, s, b, -1) < 0) platform::ShowMessage(kSupport);

    // Both walks turning the same way means one side of s is the outside.
    // The sense is judged on the polylines the drawing shows: with arcs taken
    // as chords, two arcs between the same points enclose nothing.
    const double shown1 = walkArea(loop1, a);
    const double shown2 = walkArea(loop2, a);
    if (shown1 * shown2 > 0) {
        // The smaller loop is the new region.
        ROutline o;
        const bool first = std::fabs(shown1) < std::fabs(shown2);
        o.segments = first ? loop1 : loop2;
        o.area = first ? area1 : area2;
        loopHandle(o.segments, o.hx, o.hy);
        o.region = region;
        o.selected = true;
        outlines.push_back(std::move(o));
        return;
    }

    // s splits a region: the innermost outline around s's handle point.
    const RSegment& seg = segments.at(s);
    const int best = InnermostOutline(*this, seg.hx, seg.hy);
    if (best < 0) {
        platform::ShowMessage(kSupport);
        throw std::out_of_range("no outline holds the closing segment");
    }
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
