// Deletion moves the last element into the freed slot and renumbers every
// reference to it, so no other element changes its index.
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
} // namespace

void RTriangleMesh::renumberPoint(int newIndex, int oldIndex) {
    if (newIndex == oldIndex) return;
    for (int& p : selPoints)
        if (p == oldIndex) p = newIndex;
    for (RSegment& s : segments) {
        if (s.start == oldIndex) s.start = newIndex;
        if (s.end == oldIndex) s.end = newIndex;
    }
}

void RTriangleMesh::renumberSegment(int newIndex, int oldIndex) {
    if (newIndex == oldIndex) return;
    for (int& s : selSegments)
        if (s == oldIndex) s = newIndex;
    for (ROutline& o : outlines)
        for (int& s : o.segments)
            if (s == oldIndex) s = newIndex;
    const RSegment& seg = segments.at(oldIndex);
    for (int p : {seg.start, seg.end}) {
        std::vector<int>& list = points.at(p).segments;
        auto it = std::find(list.begin(), list.end(), oldIndex);
        if (it != list.end()) *it = newIndex;
    }
}

void RTriangleMesh::renumberGroup(int g, int p) {
    // Flood fill over the segments, with an explicit stack so that long
    // chains cannot exhaust the call stack.
    std::vector<int> todo{p};
    while (!todo.empty()) {
        const int q = todo.back();
        todo.pop_back();
        RPoint& pt = points.at(q);
        if (pt.group == g) continue;
        pt.group = g;
        for (auto it = pt.segments.rbegin(); it != pt.segments.rend(); ++it)
            todo.push_back(otherEnd(*it, q));
    }
}

void RTriangleMesh::deletePoint(int i) {
    points.at(i);
    const int l = static_cast<int>(points.size()) - 1;
    renumberPoint(i, l);
    if (i != l) points[i] = std::move(points[l]);
    points.pop_back();
}

void RTriangleMesh::deleteSegment(int s) {
    const RSegment& seg = segments.at(s);
    const int startPt = seg.start;
    const int endPt = seg.end;
    // Every precondition is checked before anything changes.
    if (!contains(points.at(startPt).segments, s) || !contains(points.at(endPt).segments, s))
        throw std::out_of_range("segment missing from its end point's list");

    std::vector<int> found;
    for (size_t k = 0; k < outlines.size(); ++k)
        if (contains(outlines[k].segments, s)) found.push_back(static_cast<int>(k));

    // A segment listed twice in its only outline has that region on both
    // sides: a bridge to an island or a dangling part inside the region.
    // Removing it leaves the region in place; its outline keeps the outer
    // loop, and the parts it joined become separate point groups.
    int bridgeOutline = -1;
    if (found.size() == 1 && std::count(outlines[found[0]].segments.begin(),
                                        outlines[found[0]].segments.end(), s) == 2) {
        bridgeOutline = found[0];
        found.clear();
    }

    // With two outlines, prepare the walk that finds the merged one.
    const bool merge = found.size() >= 2;
    int t = -1, walkStart = -1, walkEnd = -1, dir = 1, region = 0;
    if (merge) {
        // The walk starts on a segment of the first outline that the second
        // lacks. A region whose every side also bounds the other (an island
        // touching its surrounding region at a corner) has none: then the
        // walk starts on the other outline, in that outline's sense.
        auto firstOwn = [&](const ROutline& a, const ROutline& b) {
            size_t i = 0;
            while (i < a.segments.size() && contains(b.segments, a.segments[i]))
                ++i;
            return i;
        };
        const ROutline* pa = &outlines[found[0]];
        const ROutline* pb = &outlines[found[1]];
        size_t ti = firstOwn(*pa, *pb);
        if (ti >= pa->segments.size()) {
            std::swap(pa, pb);
            ti = firstOwn(*pa, *pb);
        }
        if (ti >= pa->segments.size()) throw std::out_of_range("outlines share every segment");
        const ROutline& A = *pa;
        const ROutline& B = *pb;
        t = A.segments[ti];
        const int u = A.segments[ti + 1 < A.segments.size() ? ti + 1 : 0];
        const RSegment& ts = segments.at(t);
        const RSegment& us = segments.at(u);
        if (ts.start == us.start || ts.start == us.end) {
            walkStart = ts.end;
            walkEnd = ts.start;
        } else {
            walkStart = ts.start;
            walkEnd = ts.end;
        }
        // The walk turns the way the one that made A did. That sense is read
        // from A's polylines: with arcs taken as chords a loop may cross
        // itself or enclose nothing, and its stored area lose its sign.
        const double shown = walkArea(A.segments, -1);
        const double sense = shown != 0.0 ? shown : A.area;
        dir = sense > 0 ? 1 : -1;
        region = std::min(A.region, B.region);
    }

    // The walk of the merged outline runs on the drawing without s, before
    // any outline changes: one that does not close refuses the deletion
    // with the drawing as it was, instead of leaving a broken outline.
    const std::vector<int> startList = points[startPt].segments;
    const std::vector<int> endList = points[endPt].segments;
    for (int p : {startPt, endPt}) {
        std::vector<int>& list = points[p].segments;
        auto it = std::find(list.begin(), list.end(), s);
        *it = list.back();
        list.pop_back();
    }
    std::vector<int>& L = dir == 1 ? loop1 : loop2;
    double& A = dir == 1 ? area1 : area2;
    if (merge) {
        L.clear();
        A = 0.0;
        if (searchClosedPath(walkStart, t, walkEnd, dir) < 0) {
            points[startPt].segments = startList;
            points[endPt].segments = endList;
            throw std::runtime_error(
                "the regions on both sides of a deleted segment have no closed outline together");
        }
    }

    for (size_t n = 0; n < found.size(); ++n) {
        const int k = found[n];
        const int last = static_cast<int>(outlines.size()) - 1;
        if (k != last) outlines[k] = std::move(outlines[last]);
        outlines.pop_back();
        for (size_t m = n + 1; m < found.size(); ++m)
            if (found[m] == last) found[m] = k;
    }

    if (bridgeOutline >= 0) keepOuterLoop(bridgeOutline, s);

    if (merge) {
        ROutline o;
        o.segments = L;
        o.area = A;
        loopHandle(o.segments, o.hx, o.hy);
        o.region = region;
        o.selected = true;
        outlines.push_back(std::move(o));
    }

    const int l = static_cast<int>(segments.size()) - 1;
    renumberSegment(s, l);
    if (s != l) segments[s] = std::move(segments[l]);
    segments.pop_back();

    if (found.empty()) { // no outline, or a bridge inside one
        renumberGroup(groupCount, endPt);
        ++groupCount;
    }
}

double RTriangleMesh::chainArea(const std::vector<int>& segs) const {
    if (segs.size() < 2) return 0.0;
    const RSegment& s0 = segments.at(segs[0]);
    const RSegment& s1 = segments.at(segs[1]);
    int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
    double area = 0.0;
    for (int si : segs) {
        const int next = otherEnd(si, cur);
        const RPoint& p = points.at(cur);
        const RPoint& q = points.at(next);
        area += (q.x - p.x) * (q.y + p.y) / 2.0;
        cur = next;
    }
    return area;
}

void RTriangleMesh::keepOuterLoop(int k, int s) {
    ROutline& o = outlines.at(k);
    const std::vector<int>& list = o.segments;
    const size_t first = std::find(list.begin(), list.end(), s) - list.begin();
    const size_t second = std::find(list.begin() + first + 1, list.end(), s) - list.begin();
    // The list without the bridge falls into two closed parts: the one
    // between its two entries and the one around them.
    std::vector<int> inner(list.begin() + first + 1, list.begin() + second);
    std::vector<int> outer(list.begin() + second + 1, list.end());
    outer.insert(outer.end(), list.begin(), list.begin() + first);
    const double ai = chainArea(inner);
    const double ao = chainArea(outer);
    // The outer boundary turns as the whole loop did; an island inside is
    // walked the other way round.
    auto score = [&](double a) {
        return std::make_pair((a > 0) == (o.area > 0) && a != 0.0, std::fabs(a));
    };
    const bool keepInner = score(ai) > score(ao);
    std::vector<int> kept = keepInner ? inner : outer;
    if (kept.size() < 2) { // nothing closed is left: the region is gone
        const size_t last = outlines.size() - 1;
        if (static_cast<size_t>(k) != last) outlines[k] = std::move(outlines[last]);
        outlines.pop_back();
        return;
    }
    o.area = keepInner ? ai : ao;
    o.segments = std::move(kept);
    loopHandle(o.segments, o.hx, o.hy);
}

void RTriangleMesh::getPathHandle(int k) {
    ROutline& o = outlines.at(k);
    loopHandle(o.segments, o.hx, o.hy);
}
