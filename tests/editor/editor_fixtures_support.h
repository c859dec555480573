#pragma once
// Drawings for the editor's tests, built through the domain model's API.
#include "editor/AddSegment.h"
#include "mesh/TriangleMesh.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace edtest {

inline int addPoint(RTriangleMesh& m, double x, double y) {
    RPoint p;
    p.x = x;
    p.y = y;
    p.group = m.groupCount++;
    m.points.push_back(p);
    return static_cast<int>(m.points.size()) - 1;
}

// Appends a segment through the checked append; fails the test when refused.
inline int join(RTriangleMesh& m, int a, int b, double radius = 0, int type = 1, int division = 1,
                double bias = 0, int code = 1) {
    double delp = 0;
    const int r = editor::AddSegment(m, delp, a, b, radius, bias, division, type, code, false);
    EXPECT_EQ(r, 0) << a << "->" << b;
    m.deselect(7);
    return static_cast<int>(m.segments.size()) - 1;
}

// A closed square of Outline segments; returns its first point.
inline int square(RTriangleMesh& m, double x0, double y0, double side) {
    const int p = addPoint(m, x0, y0);
    addPoint(m, x0 + side, y0);
    addPoint(m, x0 + side, y0 + side);
    addPoint(m, x0, y0 + side);
    for (int k = 0; k < 4; ++k)
        join(m, p + k, p + (k + 1) % 4);
    return p;
}

} // namespace edtest
