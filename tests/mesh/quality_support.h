#pragma once
// Rectangles through the mesh generator and the quality of what it makes:
// smallest angles, and cells the solver would find without area.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace meshtest {

// A rectangle whose sides, from the bottom counter-clockwise, have the given
// divisions; `first` is the side whose segment is drawn first.
struct Rectangle {
    double width, height;
    int bottom, right, top, left;
    int first = 0;
};

inline void drawRectangle(Drawing& d, const Rectangle& r) {
    const double xs[4] = {0, r.width, r.width, 0}, ys[4] = {0, 0, r.height, r.height};
    const int divisions[4] = {r.bottom, r.right, r.top, r.left};
    int p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = d.point(xs[i], ys[i]);
    std::vector<int> segs;
    for (int j = 0; j < 4; ++j) {
        const int i = (r.first + j) % 4;
        segs.push_back(d.segment(p[i], p[(i + 1) % 4], divisions[i]));
    }
    d.outline(segs);
}

inline std::string describe(const Rectangle& r, int type) {
    std::ostringstream s;
    s << r.width << " x " << r.height << " divided " << r.bottom << "/" << r.right << "/" << r.top
      << "/" << r.left << ", side " << r.first << " first, type " << type;
    return s.str();
}

// The smallest angle of a cell in degrees.
inline double smallestAngle(const RTriangleMesh& m, const RCellTriangle& c) {
    double best = 180.0;
    for (int k = 0; k < 3; ++k) {
        const RGridPoint& o = m.gridPoints[c.vertex[k]];
        const RGridPoint& a = m.gridPoints[c.vertex[(k + 1) % 3]];
        const RGridPoint& b = m.gridPoints[c.vertex[(k + 2) % 3]];
        const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
        best = std::min(best,
                        std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) * 180.0 / kPi);
    }
    return best;
}

// The cell's area as the solver's mesh import works it out from the corners
// in stored order; it refuses a cell where this is not positive.
inline double solverArea(const RTriangleMesh& m, const RCellTriangle& c) {
    double xs[3], ys[3];
    for (int k = 0; k < 3; ++k) {
        xs[k] = m.gridPoints[c.vertex[k]].x;
        ys[k] = m.gridPoints[c.vertex[k]].y;
    }
    return -0.5 * ((ys[0] + ys[2]) * (xs[0] - xs[2]) + (ys[1] + ys[2]) * (xs[2] - xs[1]) +
                   (xs[1] - xs[0]) * (ys[0] + ys[1]));
}

struct Quality {
    int cells = 0;
    int below1 = 0;      // cells with an angle under 1 degree
    int withoutArea = 0; // cells the solver would refuse
    double smallest = 180.0;
};

inline Quality qualityOf(const RTriangleMesh& m) {
    Quality q;
    q.cells = static_cast<int>(m.cells.size());
    for (const RCellTriangle& c : m.cells) {
        const double a = smallestAngle(m, c);
        q.smallest = std::min(q.smallest, a);
        q.below1 += a < 1.0;
        q.withoutArea += !(solverArea(m, c) > 0.0);
    }
    return q;
}

// Meshes the rectangle at the mesh type; false when the generation failed.
inline bool meshRectangle(Drawing& d, RDelaunayKernel& g, const Rectangle& r, int type) {
    drawRectangle(d, r);
    d.finish();
    if (g.CheckPath() != 0) return false;
    g.meshType = type;
    g.generate();
    return g.failMessage.empty() && !g.stopped();
}

// Meshes the rectangle and expects a mesh a run can use: no cell with an
// angle under 1 degree, none without area by the solver's formula,
// and a valid constrained Delaunay mesh of the rectangle. `everyCentroid`
// also walks every cell's centroid against the boundary, which costs the
// cells times the boundary points.
inline void expectSoundMesh(const Rectangle& r, int type, bool everyCentroid = true) {
    SCOPED_TRACE(describe(r, type));
    Drawing d;
    RDelaunayKernel g(&d.m);
    ASSERT_TRUE(meshRectangle(d, g, r, type)) << g.failMessage;
    const Quality q = qualityOf(d.m);
    EXPECT_GE(q.smallest, 1.0) << q.below1 << " of " << q.cells << " below 1 degree";
    EXPECT_EQ(q.withoutArea, 0);
    ValidateOptions opt;
    opt.area = r.width * r.height;
    opt.domain = everyCentroid;
    EXPECT_EQ(validateMesh(d.m, opt), std::vector<std::string>{});
}

} // namespace meshtest
