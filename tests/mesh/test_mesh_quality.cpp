// Cells a run can use: no slivers from flat drawings or from sides of few
// divisions, and no cell whose area the solver finds zero or negative.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

using namespace meshtest;

namespace {

// A rectangle whose sides, from the bottom counter-clockwise, have the given
// divisions; `first` is the side whose segment is drawn first.
struct Rectangle {
    double width, height;
    int bottom, right, top, left;
    int first = 0;
};

void drawRectangle(Drawing& d, const Rectangle& r) {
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

std::string describe(const Rectangle& r, int type) {
    std::ostringstream s;
    s << r.width << " x " << r.height << " divided " << r.bottom << "/" << r.right << "/" << r.top
      << "/" << r.left << ", side " << r.first << " first, type " << type;
    return s.str();
}

// The smallest angle of a cell in degrees.
double smallestAngle(const RTriangleMesh& m, const RCellTriangle& c) {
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
double solverArea(const RTriangleMesh& m, const RCellTriangle& c) {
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

Quality qualityOf(const RTriangleMesh& m) {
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
bool meshRectangle(Drawing& d, RDelaunayKernel& g, const Rectangle& r, int type) {
    drawRectangle(d, r);
    d.finish();
    if (g.CheckPath() != 0) return false;
    g.meshType = type;
    g.generate();
    return g.failMessage.empty() && !g.stopped();
}

// A channel of unit divisions, as Adjust Mesh Size leaves it: long and flat
// drawings whose enclosing triangle is far larger than any cell. Its rough
// mesh is a row of right isosceles triangles (45 degrees), whatever the
// channel's length, and the refinements keep it sound.
TEST(MeshQuality, LongChannelIsDelaunayAtAnyAspect) {
    struct Case {
        Rectangle r;
        int type;
        double smallest; // degrees, at least
    };
    const Case cases[] = {
        {{100, 1, 100, 1, 100, 1}, 3, 45.0 - 1e-9},
        {{1000, 1, 1000, 1, 1000, 1}, 3, 45.0 - 1e-9},
        {{1000, 1, 1000, 1, 1000, 1, 1}, 3, 45.0 - 1e-9},
        {{1, 1000, 1, 1000, 1, 1000}, 3, 45.0 - 1e-9},
        {{1000, 1, 500, 1, 500, 1}, 0, 1.0},
        {{1000, 1, 500, 1, 500, 1, 1}, 4, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.r, c.type));
        Drawing d;
        RDelaunayKernel g(&d.m);
        ASSERT_TRUE(meshRectangle(d, g, c.r, c.type)) << g.failMessage;
        const Quality q = qualityOf(d.m);
        EXPECT_GE(q.smallest, c.smallest) << q.below1 << " of " << q.cells << " below 1 degree";
        EXPECT_EQ(q.withoutArea, 0);
        ValidateOptions opt;
        opt.area = c.r.width * c.r.height;
        EXPECT_EQ(validateMesh(d.m, opt), std::vector<std::string>{});
    }
}

// Sides of one division between finely divided ones: the cell standing on
// such a side never reaches the graded key, and its splits used to pile
// points against the side until they lay a rounding away from it. Which
// segment reaches a corner first sets the corner's size, so each drawing is
// also drawn from another side. Both graded types (0 chooses it here).
TEST(MeshQuality, UndividedSideGetsNoSlivers) {
    const Rectangle rectangles[] = {
        {1, 1, 20, 20, 20, 1},    // the lid-driven cavity with its left side undivided
        {1, 1, 20, 20, 20, 1, 1}, //
        {1, 1, 20, 1, 20, 1},     // undivided on both sides
        {1, 1, 20, 1, 20, 1, 1},  //
        {1, 1, 40, 1, 40, 1},     //
        {2, 1, 40, 1, 40, 1, 2},  //
        {1, 0.1, 100, 1, 100, 1}, // a channel
    };
    for (const Rectangle& r : rectangles)
        for (int type : {0, 4}) {
            SCOPED_TRACE(describe(r, type));
            Drawing d;
            RDelaunayKernel g(&d.m);
            ASSERT_TRUE(meshRectangle(d, g, r, type)) << g.failMessage;
            const Quality q = qualityOf(d.m);
            EXPECT_GE(q.smallest, 1.0) << q.below1 << " of " << q.cells << " below 1 degree";
            EXPECT_EQ(q.withoutArea, 0);
            ValidateOptions opt;
            opt.area = r.width * r.height;
            EXPECT_EQ(validateMesh(d.m, opt), std::vector<std::string>{});
        }
}

} // namespace
