// Deletion moves the last element into the freed slot and renumbers every
// reference to it, so no other element changes its index.
#include "mesh/TriangleMesh.h"
#include "mesh/FaceSplice.h"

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

    // With two outlines, the joined region's boundary is their two lists
    // spliced where s stood, found before anything changes: no walk, whose
    // turns points joined more than once can mislead.
    const bool merge = found.size() >= 2;
    RSplicedFace joined;
    bool spliced = false;
    int t = -1, walkStart = -1, walkEnd = -1, dir = 1, region = 0;
    if (merge) {
        const ROutline& A = outlines[found[0]];
        const ROutline& B = outlines[found[1]];
        // The list starts on a segment of the first outline that the second
        // lacks, and runs the way the first one did.
        size_t ti = 0;
        while (ti < A.segments.size() && contains(B.segments, A.segments[ti]))
            ++ti;
        if (ti >= A.segments.size()) ti = 0;
        // Two outlines of the same segments (each perhaps more than once)
        // are no two faces.
        for (size_t i = 0; i < found.size(); ++i)
            for (size_t j = i + 1; j < found.size(); ++j) {
                std::vector<int> x = outlines[found[i]].segments, y = outlines[found[j]].segments;
                std::sort(x.begin(), x.end());
                std::sort(y.begin(), y.end());
                x.erase(std::unique(x.begin(), x.end()), x.end());
                y.erase(std::unique(y.begin(), y.end()), y.end());
                if (x == y) throw std::out_of_range("outlines share every segment");
            }
        const std::vector<int> inA = ChainEntries(*this, A.segments, A.area);
        const std::vector<int> inB = ChainEntries(*this, B.segments, B.area);
        spliced = !inA.empty() && !inB.empty() &&
                  SpliceFaces(*this, A.segments, inA, B.segments, inB, s, ti, joined);
        // The joined outline passes only segments its points hold.
        for (size_t k = 0; spliced && k < joined.segments.size(); ++k) {
            const int si = joined.segments[k];
            const RSegment& sg = segments.at(si);
            spliced = contains(points.at(sg.start).segments, si) &&
                      contains(points.at(sg.end).segments, si);
        }
        if (!spliced) {
            // The walk starts on a segment of the first outline that the
            // second lacks (or of the second, when the first has none), in
            // that outline's sense, read from its polylines.
            const ROutline* pa = &A;
            const ROutline* pb = &B;
            if (ti >= A.segments.size() || contains(B.segments, A.segments[ti])) {
                std::swap(pa, pb);
                ti = 0;
                while (ti < pa->segments.size() && contains(pb->segments, pa->segments[ti]))
                    ++ti;
            }
            if (ti >= pa->segments.size()) throw std::out_of_range("outlines share every segment");
            t = pa->segments[ti];
            const int u = pa->segments[ti + 1 < pa->segments.size() ? ti + 1 : 0];
            const RSegment& ts = segments.at(t);
            const RSegment& us = segments.at(u);
            const bool back = ts.start == us.start || ts.start == us.end;
            walkStart = back ? ts.end : ts.start;
            walkEnd = back ? ts.start : ts.end;
            const double shown = walkArea(pa->segments, -1);
            dir = (shown != 0.0 ? shown : pa->area) > 0 ? 1 : -1;
        }
        region = std::min(A.region, B.region);
    }
    const std::vector<int> startList = points[startPt].segments;
    const std::vector<int> endList = points[endPt].segments;
    for (int p : {startPt, endPt}) {
        std::vector<int>& list = points[p].segments;
        auto it = std::find(list.begin(), list.end(), s);
        *it = list.back();
        list.pop_back();
    }
    if (merge && !spliced) {
        // Outlines that are not the drawing's faces (a segment on more than
        // two of them): the joined region is found by the closed-path walk
        // on the drawing without s; one that does not close refuses the
        // deletion with the drawing as it was.
        std::vector<int>& L = dir == 1 ? loop1 : loop2;
        double& A = dir == 1 ? area1 : area2;
        L.clear();
        A = 0.0;
        if (searchClosedPath(walkStart, t, walkEnd, dir) < 0) {
            points[startPt].segments = startList;
            points[endPt].segments = endList;
            throw std::runtime_error(
                "the regions on both sides of a deleted segment have no closed outline together");
        }
        joined.segments = L;
        joined.area = A;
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

    if (merge && !joined.segments.empty()) { // a region that still encloses something
        ROutline o;
        o.segments = std::move(joined.segments);
        o.area = joined.area;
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
    const int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
    return ChainChordArea(*this, segs, cur);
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
    // Each part is walked from where the whole list enters it, so that a
    // part whose first two segments join the same two points keeps its way
    // round.
    const std::vector<int> in = ChainEntries(*this, list, o.area);
    const int innerStart = in.empty() ? -1 : in[first + 1];
    const int outerStart = in.empty() ? -1 : in[(second + 1) % list.size()];
    const double ai = in.empty() ? chainArea(inner) : ChainChordArea(*this, inner, innerStart);
    const double ao = in.empty() ? chainArea(outer) : ChainChordArea(*this, outer, outerStart);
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
