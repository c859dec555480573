#pragma once
// Small builders for domain model tests: points as the editors add them and
// segments as the checked append registers them.
#include "mesh/TriangleMesh.h"

#include <algorithm>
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
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                 radius, s.hx, s.hy);
    m.segments.push_back(s);
    const int idx = static_cast<int>(m.segments.size()) - 1;
    m.points[a].segments.push_back(idx);
    m.points[b].segments.push_back(idx);
    m.NewConnection(a, b, region);
    return idx;
}

// A trial segment record between two points of the model (not appended).
inline RSegment trial(const RTriangleMesh& m, int a, int b, double radius = 0.0,
                      int division = 1) {
    RSegment s;
    s.start = a;
    s.end = b;
    s.radius = radius;
    s.division = division;
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                 radius, s.hx, s.hy);
    return s;
}

// The set of segments of an outline, sorted, for comparisons.
inline std::vector<int> sortedSegments(const ROutline& o) {
    std::vector<int> v = o.segments;
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace domaintest
