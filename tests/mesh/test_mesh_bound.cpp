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

namespace {

// Remembers the stage texts a generation shows.
struct StageLog : RMeshStageView {
    std::vector<std::string> stages;
    void showStage(const std::string& text) override { stages.push_back(text); }
    void showProgress(int) override {}
};

} // namespace

// The refinement's size follows from the drawing, so a generation the
// estimate refuses is refused before the rough mesh: no stage is shown and no
// grid point made. Counts from the geometry: a unit square divided n times a
// side has 4 n boundary points; the lattice of pitch 1/n over it has
// n^2 / sin 60 points, the graded refinement stops at 21 times its start.
TEST(MeshBound, AnOversizedRefinementIsRefusedBeforeTheRoughMesh) {
    const double kSin60 = 0.866025403784;
    struct Case {
        const char* name;
        int division; // per side
        int meshType;
        long long asked;
    };
    const Case cases[] = {
        {"lattice", 1000, 1, 4000 + static_cast<long long>(1e6 / kSin60)},
        {"lattice by the division ratio", 1000, 0, 4000 + static_cast<long long>(1e6 / kSin60)},
        {"graded", 12500, 4, 21 * 50000LL},
    };
    for (const Case& c : cases) {
        Drawing d;
        square(d, c.division);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0) << c.name;
        StageLog log;
        g.stageLabel = &log;
        g.progressBar = &log;
        g.meshType = c.meshType;
        g.generate();
        const std::string asked = "This mesh asks for about " + std::to_string(c.asked) +
                                  " grid points (about " + std::to_string(2 * c.asked) + " cells)";
        EXPECT_TRUE(contains(g.failMessage, asked)) << c.name << ": " << g.failMessage;
        EXPECT_TRUE(contains(g.failMessage, kBound)) << c.name << ": " << g.failMessage;
        EXPECT_TRUE(log.stages.empty()) << c.name << ": " << log.stages.front();
        EXPECT_TRUE(d.m.gridPoints.empty()) << c.name;
        EXPECT_TRUE(d.m.cells.empty()) << c.name;
    }
}

// The estimate from the drawing never asks for more than the one after the
// rough mesh, so that nothing the rough mesh would let through is refused
// early: equal for one outline, below it where holes or separate outlines
// leave the domain's area open; the refinement chosen is the same.
TEST(MeshBound, TheDrawnEstimateStaysWithinTheRoughMeshs) {
    struct Case {
        const char* name;
        int meshType;
        bool onePath;
        void (*draw)(Drawing&);
    };
    const Case cases[] = {
        {"square, lattice", 1, true, [](Drawing& d) { square(d, 40); }},
        {"square, graded", 4, true, [](Drawing& d) { square(d, 40); }},
        {"square, boundary layer", 2, true, [](Drawing& d) { square(d, 40); }},
        {"rectangle, by the division ratio", 0, true,
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 1}, {0, 1}}, 5);
             d.finish();
         }},
        {"disc of arcs, graded", 4, true,
         [](Drawing& d) {
             d.outline(circle(d, 0.0, 0.0, 1.0, 60));
             d.finish();
         }},
        {"square with a hole, lattice", 1, false,
         [](Drawing& d) {
             d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 40);
             d.outline(circle(d, 0.5, 0.5, 0.25, 40));
             d.finish();
         }},
        {"two squares apart, lattice", 1, false,
         [](Drawing& d) {
             d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 20);
             d.polygon({{2, 0}, {3, 0}, {3, 1}, {2, 1}}, 20);
             d.finish();
         }},
        // The outer square alone would ask for more than the bound; the hole
        // brings the lattice below it, and the drawing is not refused.
        {"finely divided square with a large hole", 1, false,
         [](Drawing& d) {
             d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1000);
             d.outline(circle(d, 0.5, 0.5, 0.3, 1000));
             d.finish();
         }},
    };
    for (const Case& c : cases) {
        Drawing d;
        c.draw(d);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0) << c.name;
        g.meshType = c.meshType;
        int early = -1;
        const long long before = g.drawnPointEstimate(early);
        g.roughMesh();
        ASSERT_EQ(g.failMessage, "") << c.name;
        const int type = RDelaunayKernel::refinementType(c.meshType, g.minDivLength,
                                                         g.maxDivLength);
        EXPECT_EQ(early, type) << c.name;
        const long long after = g.refinedPointEstimate(type);
        EXPECT_LE(before, after) << c.name;
        if (c.onePath)
            EXPECT_EQ(before, after) << c.name;
        else
            EXPECT_GT(before, 0) << c.name;
        EXPECT_LE(before, kMaxMeshGridPoints) << c.name;
    }
}
