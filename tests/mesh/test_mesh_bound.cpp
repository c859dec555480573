// What one generation may make is bounded before the work starts: a drawing
// whose divisions ask for more grid points than a mesh may have is refused
// with a message that says how many were asked and what the bound is.
#include "delaunay_support.h"
#include "mesh/MeshLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace meshtest;

namespace {

// A unit square with `division` mesh edges along each side.
void square(Drawing& d, int division) {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, division);
    d.finish();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kBound = "at most 1000000 grid points (2000000 cells) can be made";

} // namespace

// Each refinement is judged by what it can make: the lattice by the domain's
// area over the lattice cell, the others by their own stopping rules; the
// boundary's division points alone by their sum, before the rough mesh
// (below).
TEST(MeshBound, TooLargeAGenerationIsRefusedBeforeTheWork) {
    struct Case {
        const char* name;
        int division; // per side
        int meshType;
        const char* asked; // the count the message names, as its text begins
    };
    // A 1000-division square: the lattice of pitch 1/1000 over the unit
    // square has 1/(0.866 h^2) = 1.15 million points.
    const Case cases[] = {
        {"lattice", 1000, 1, "This mesh asks for about 11587"},
        {"lattice by the division ratio", 1000, 0, "This mesh asks for about 11587"},
    };
    for (const Case& c : cases) {
        Drawing d;
        square(d, c.division);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0) << c.name;
        g.meshType = c.meshType;
        g.generate();
        EXPECT_TRUE(contains(g.failMessage, c.asked)) << c.name << ": " << g.failMessage;
        EXPECT_TRUE(contains(g.failMessage, kBound)) << c.name << ": " << g.failMessage;
        EXPECT_TRUE(contains(g.failMessage, "Edit > Adjust Mesh Size")) << c.name;
        // Nothing was refined: only the rough mesh's boundary points came in.
        EXPECT_LE(d.m.gridPoints.size(), 4u * static_cast<unsigned>(c.division) + 3u) << c.name;
    }
}

// More boundary points than a mesh may have grid points are refused before
// anything is placed, from the divisions alone.
TEST(MeshBound, TooManyBoundaryDivisionsAreRefusedAtOnce) {
    const struct {
        int sides;
        int division;
        const char* message;
    } cases[] = {
        {10, kMaxSegmentDivision,
         "The segments' divisions ask for 1000010 boundary points; at "
         "most 1000000 can be meshed."},
        {16, 62500,
         "The segments' divisions ask for 1000016 boundary points; at most 1000000 "
         "can be meshed."},
    };
    for (const auto& c : cases) {
        Drawing d;
        std::vector<std::pair<double, double>> corners;
        for (int i = 0; i < c.sides; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / c.sides;
            corners.push_back({std::cos(a), std::sin(a)});
        }
        d.polygon(corners, c.division);
        d.finish();
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0);
        g.meshType = 0;
        g.generate();
        EXPECT_TRUE(contains(g.failMessage, c.message)) << g.failMessage;
        EXPECT_TRUE(contains(g.failMessage, "Edit > Adjust Mesh Size")) << g.failMessage;
        EXPECT_TRUE(d.m.gridPoints.empty());
        EXPECT_TRUE(d.m.cells.empty());
    }
}

// The lattice estimate is what the refinement really makes, within the
// boundary's effect, so that meshes below the bound are never refused by a
// crude guess; and a generation within the bound runs as before.
TEST(MeshBound, TheLatticeEstimateMatchesTheMeshMade) {
    for (int division : {20, 60}) {
        Drawing d;
        square(d, division);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0);
        g.roughMesh();
        const long long estimate = g.refinedPointEstimate(1);
        g.meshType = 1;
        g.generate();
        ASSERT_EQ(g.failMessage, "");
        const double made = static_cast<double>(d.m.gridPoints.size());
        EXPECT_NEAR(static_cast<double>(estimate) / made, 1.0, 0.1) << division;
    }
}

// The bound also holds while the work goes on: a mesh that has reached it
// takes no further point, and the generation fails with the message.
TEST(MeshBound, AFullMeshTakesNoFurtherPoint) {
    Drawing d;
    square(d, 4);
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.roughMesh();
    ASSERT_EQ(g.failMessage, "");
    EXPECT_EQ(g.MeshInsertPoint(0.5, 0.5, -1, 1, 0, 0.25), 0);
    d.m.gridPoints.resize(static_cast<size_t>(kMaxMeshGridPoints) + 3);
    EXPECT_NE(g.MeshInsertPoint(0.25, 0.25, -1, 1, 0, 0.25), 0);
    EXPECT_TRUE(contains(g.failMessage, "more than 1000000 grid points")) << g.failMessage;
}
