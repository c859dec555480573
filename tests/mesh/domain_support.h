#pragma once
// Small builders for domain model tests: points as the editors add them and
// segments as the checked append registers them.
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace domaintest {

// A lone point with a fresh group, as the add-point dialog appends it.
inline int addPoint(RTriangleMesh& m, double x, double y) {
    RPoint p;
    p.x = x;
    p.y = y;
    p.group = m.groupCount++;
    m.points.push_back(p);
    return static_cast<int>(m.points.size()) - 1;
}

// Appends a segment between two existing points, sets its handle, registers
// it at both ends and lets the model join groups or make outlines.
inline int connect(RTriangleMesh& m, int a, int b, int region = 0, double radius = 0.0,
                   int division = 1) {
    RSegment s;
    s.start = a;
    s.end = b;
    s.radius = radius;
    s.division = division;
    s.type = 1;
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y, radius,
                                 s.hx, s.hy);
    m.segments.push_back(s);
    const int idx = static_cast<int>(m.segments.size()) - 1;
    m.points[a].segments.push_back(idx);
    m.points[b].segments.push_back(idx);
    m.NewConnection(a, b, region);
    return idx;
}

// A trial segment record between two points of the model (not appended).
inline RSegment trial(const RTriangleMesh& m, int a, int b, double radius = 0.0, int division = 1) {
    RSegment s;
    s.start = a;
    s.end = b;
    s.radius = radius;
    s.division = division;
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y, radius,
                                 s.hx, s.hy);
    return s;
}

// The set of segments of an outline, sorted, for comparisons.
inline std::vector<int> sortedSegments(const ROutline& o) {
    std::vector<int> v = o.segments;
    std::sort(v.begin(), v.end());
    return v;
}

// The editor's Delete command: selected segments from the last entry, then
// selected points with the segments still ending at them.
inline void deleteSelection(RTriangleMesh& m) {
    m.PushFU();
    while (!m.selSegments.empty()) {
        m.deleteSegment(m.selSegments.back());
        m.selSegments.pop_back();
    }
    while (!m.selPoints.empty()) {
        const int p = m.selPoints.back();
        while (!m.points[p].segments.empty())
            m.deleteSegment(m.points[p].segments.back());
        m.deletePoint(p);
        m.selPoints.pop_back();
    }
}

// Signed chord area of an outline, walked from the end of its first segment
// that its second does not share.
inline double chordArea(const RTriangleMesh& m, const ROutline& o) {
    if (o.segments.size() < 2) return 0.0;
    const RSegment& s0 = m.segments[o.segments[0]];
    const RSegment& s1 = m.segments[o.segments[1]];
    int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
    double area = 0.0;
    for (int si : o.segments) {
        const RSegment& s = m.segments[si];
        const int next = s.start == cur ? s.end : s.start;
        const RPoint& p = m.points[cur];
        const RPoint& q = m.points[next];
        area += (q.x - p.x) * (q.y + p.y) / 2.0;
        cur = next;
    }
    return area;
}

// Checks the model's invariants; returns the first violation, or "".
// checkAreas: stored outline areas must match their loops (no point moved).
inline std::string checkInvariants(const RTriangleMesh& m, bool checkAreas) {
    const int np = static_cast<int>(m.points.size());
    const int ns = static_cast<int>(m.segments.size());
    auto str = [](int v) { return std::to_string(v); };
    for (int i = 0; i < ns; ++i) {
        const RSegment& s = m.segments[i];
        if (s.start < 0 || s.start >= np || s.end < 0 || s.end >= np)
            return "segment " + str(i) + " names a missing point";
        if (s.start == s.end) return "segment " + str(i) + " starts where it ends";
        for (int p : {s.start, s.end}) {
            const auto& l = m.points[p].segments;
            if (std::count(l.begin(), l.end(), i) != 1)
                return "segment " + str(i) + " not once in point " + str(p);
        }
        if (m.points[s.start].group != m.points[s.end].group)
            return "segment " + str(i) + " joins two groups";
    }
    for (int p = 0; p < np; ++p) {
        for (int si : m.points[p].segments) {
            if (si < 0 || si >= ns) return "point " + str(p) + " lists a missing segment";
            if (m.segments[si].start != p && m.segments[si].end != p)
                return "point " + str(p) + " lists segment " + str(si) + " not ending there";
        }
        if (m.points[p].group < 0 || m.points[p].group >= m.groupCount)
            return "point " + str(p) + " has group " + str(m.points[p].group) + " outside 0.." +
                   str(m.groupCount - 1);
    }
    std::vector<int> uses(ns, 0);
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        const ROutline& o = m.outlines[k];
        std::map<int, int> ends;
        for (int si : o.segments) {
            if (si < 0 || si >= ns) return "outline " + str(int(k)) + " names a missing segment";
            ++uses[si];
            ++ends[m.segments[si].start];
            ++ends[m.segments[si].end];
        }
        for (auto [pt, n] : ends)
            if (n % 2) return "outline " + str(int(k)) + " is not closed at point " + str(pt);
        if (o.segments.size() < 2) return "outline " + str(int(k)) + " too short";
        if (checkAreas && std::fabs(std::fabs(chordArea(m, o)) - std::fabs(o.area)) > 1e-9)
            return "outline " + str(int(k)) + " area does not match its loop";
    }
    // No region is listed twice.
    for (size_t k = 0; k < m.outlines.size(); ++k)
        for (size_t j = k + 1; j < m.outlines.size(); ++j)
            if (sortedSegments(m.outlines[k]) == sortedSegments(m.outlines[j]))
                return "outlines " + str(int(k)) + " and " + str(int(j)) + " are the same loop";
    // A bridge inside a region is listed twice in that region's outline and
    // in no other; every other segment bounds at most two outlines.
    for (int i = 0; i < ns; ++i)
        if (uses[i] > 2) return "segment " + str(i) + " listed more than twice in outlines";
    // Points share a group exactly when segments join them.
    std::vector<int> comp(np, -1);
    std::map<int, int> groupOfComp;
    for (int p = 0, c = 0; p < np; ++p, ++c) {
        if (comp[p] >= 0) continue;
        std::vector<int> todo{p};
        comp[p] = c;
        while (!todo.empty()) {
            const int q = todo.back();
            todo.pop_back();
            for (int si : m.points[q].segments) {
                const int o = m.segments[si].start == q ? m.segments[si].end : m.segments[si].start;
                if (comp[o] < 0) {
                    comp[o] = c;
                    todo.push_back(o);
                }
            }
        }
        for (const auto& [other, g] : groupOfComp)
            if (g == m.points[p].group)
                return "points " + str(p) + " and " + str(other) +
                       " share a group but are not joined";
        groupOfComp[p] = m.points[p].group;
    }
    for (int p : m.selPoints)
        if (p < 0 || p >= np) return "selPoints names a missing point";
    for (int s : m.selSegments)
        if (s < 0 || s >= ns) return "selSegments names a missing segment";
    // The drawing stays planar.
    for (int i = 0; i < ns; ++i) {
        for (int j = i + 1; j < ns; ++j)
            if (m.isCrossingSegment(&m.segments[i], &m.segments[j]))
                return "segments " + str(i) + " and " + str(j) + " cross";
        for (int p = 0; p < np; ++p)
            if (p != m.segments[i].start && p != m.segments[i].end &&
                m.isOnSegment(&m.segments[i], m.points[p].x, m.points[p].y))
                return "point " + str(p) + " lies on segment " + str(i);
    }
    return "";
}

} // namespace domaintest
