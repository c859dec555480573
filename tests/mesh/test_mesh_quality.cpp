// Cells a run can use: no slivers from flat drawings or from sides of few
// divisions, and no cell whose area the solver finds zero or negative.
#include "quality_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

using namespace meshtest;

namespace {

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
// points against the side until they lay a rounding away from it; the
// boundary layer's edge splitting did the same through the midpoints of
// edges to the side's corners. Which segment reaches a corner first sets the
// corner's size, so each drawing is also drawn from another side. The
// larger drawings of this kind run optimised in test_long.
TEST(MeshQuality, UndividedSideGetsNoSlivers) {
    const Rectangle rectangles[] = {
        {1, 1, 20, 20, 20, 1},     // the lid-driven cavity with its left side undivided
        {1, 1, 20, 20, 20, 1, 1},  //
        {1, 1, 20, 1, 20, 1},      // undivided on both sides
        {1, 1, 20, 1, 20, 1, 1},   //
        {1, 1, 40, 1, 40, 1},      //
        {2, 1, 40, 1, 40, 1, 2},   //
        {1, 1, 100, 1, 100, 1},    // a hundred divisions facing one
        {1, 1, 100, 1, 100, 1, 1}, //
        {1, 0.1, 100, 1, 100, 1},  // a channel
        {1, 0.1, 100, 1, 100, 1, 1},
    };
    for (const Rectangle& r : rectangles)
        for (int type : {0, 2, 4})
            expectSoundMesh(r, type);
}

} // namespace
