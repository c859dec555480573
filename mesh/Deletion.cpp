// Deletion moves the last element into the freed slot and renumbers every
// reference to it, so no other element changes its index.
#include "mesh/TriangleMesh.h"
#include "platform/prompt.h"

#include <algorithm>
#include <stdexcept>

namespace {
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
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

    // With two outlines, prepare the walk that finds the merged one.
    const bool merge = found.size() >= 2;
    int t = -1, walkStart = -1, walkEnd = -1, dir = 1, region = 0;
    if (merge) {
        const ROutline& A = outlines[found[0]];
        const ROutline& B = outlines[found[1]];
        size_t ti = 0;
        while (ti < A.segments.size() && contains(B.segments, A.segments[ti])) ++ti;
        if (ti >= A.segments.size()) throw std::out_of_range("outlines share every segment");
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
        dir = A.area > 0 ? 1 : -1;
        region = std::min(A.region, B.region);
    }

    for (size_t n = 0; n < found.size(); ++n) {
        const int k = found[n];
        const int last = static_cast<int>(outlines.size()) - 1;
        if (k != last) outlines[k] = std::move(outlines[last]);
        outlines.pop_back();
        for (size_t m = n + 1; m < found.size(); ++m)
            if (found[m] == last) found[m] = k;
    }

    for (int p : {startPt, endPt}) {
        std::vector<int>& list = points[p].segments;
        auto it = std::find(list.begin(), list.end(), s);
        *it = list.back();
        list.pop_back();
    }

    if (merge) {
        std::vector<int>& L = dir == 1 ? loop1 : loop2;
        double& A = dir == 1 ? area1 : area2;
        L.clear();
        A = 0.0;
        if (searchClosedPath(walkStart, t, walkEnd, dir) < 0)
            platform::ShowMessage("Please contact TARVO support.");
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

    if (found.empty()) {
        renumberGroup(groupCount, endPt);
        ++groupCount;
    }
}

void RTriangleMesh::getPathHandle(int k) {
    ROutline& o = outlines.at(k);
    loopHandle(o.segments, o.hx, o.hy);
}
