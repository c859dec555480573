// The undo ring: counters, frame contents and the limits of undo and redo.
#include "domain_support.h"

#include <gtest/gtest.h>

using namespace domaintest;

namespace {
// One edit as the editor makes it: push a frame, then change the drawing
// (here: add a point whose x tells which edit made it).
void edit(RTriangleMesh& m, int n) {
    m.PushFU();
    addPoint(m, n, 0);
}

int pointCount(const RTriangleMesh& m) {
    return static_cast<int>(m.points.size());
}
} // namespace

TEST(UndoRing, ThreeEditsUndoRedo) {
    RTriangleMesh m(30);
    for (int i = 1; i <= 3; ++i)
        edit(m, i);
    EXPECT_EQ(m.undoCount, 3);
    EXPECT_EQ(m.undoCurrent, 3);
    EXPECT_EQ(m.redoCount, 0);
    ASSERT_TRUE(m.canUndo());
    EXPECT_FALSE(m.canRedo());

    EXPECT_TRUE(m.UndoFU());
    EXPECT_EQ(m.undoFrames[3].pointCount, 3); // the present drawing was stored
    EXPECT_EQ(m.undoCurrent, 2);
    EXPECT_EQ(m.undoCount, 4);
    EXPECT_EQ(m.redoCount, 1);
    EXPECT_EQ(pointCount(m), 2);

    EXPECT_TRUE(m.RedoFU());
    EXPECT_EQ(m.undoCurrent, 3);
    EXPECT_EQ(m.redoCount, 0);
    EXPECT_EQ(pointCount(m), 3);
    EXPECT_EQ(m.undoCount, 4);

    for (int expected : {2, 1, 0}) {
        ASSERT_TRUE(m.canUndo());
        EXPECT_TRUE(m.UndoFU());
        EXPECT_EQ(pointCount(m), expected);
    }
    EXPECT_EQ(m.undoCurrent, 0);
    EXPECT_EQ(m.redoCount, 3);
    // Never past the oldest frame.
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.UndoFU());
    EXPECT_EQ(pointCount(m), 0);
    EXPECT_EQ(m.redoCount, 3);
    // Redo brings everything back, then stops.
    for (int expected : {1, 2, 3}) {
        EXPECT_TRUE(m.RedoFU());
        EXPECT_EQ(pointCount(m), expected);
    }
    EXPECT_FALSE(m.canRedo());
    EXPECT_FALSE(m.RedoFU());
    EXPECT_EQ(pointCount(m), 3);
}

TEST(UndoRing, ThirtyOnePushesAtDepthThirty) {
    RTriangleMesh m(30);
    for (int i = 1; i <= 31; ++i)
        edit(m, i);
    EXPECT_EQ(m.undoCount, 30);
    EXPECT_EQ(m.undoOldest, 1);
    int steps = 0;
    while (m.canUndo()) {
        ASSERT_TRUE(m.UndoFU());
        ++steps;
        // The drawing before edit k holds k - 1 points.
        EXPECT_EQ(pointCount(m), 31 - steps);
    }
    EXPECT_EQ(steps, 29);
    EXPECT_EQ(pointCount(m), 2); // the empty and one-point drawings are gone
    for (int i = 0; i < 29; ++i)
        ASSERT_TRUE(m.RedoFU());
    EXPECT_EQ(pointCount(m), 31);
    EXPECT_FALSE(m.canRedo());
}

TEST(UndoRing, EditAfterUndoDiscardsRedo) {
    RTriangleMesh m(30);
    for (int i = 1; i <= 5; ++i)
        edit(m, i);
    m.UndoFU();
    m.UndoFU();
    EXPECT_EQ(m.redoCount, 2);
    EXPECT_EQ(pointCount(m), 3);
    edit(m, 100);
    EXPECT_EQ(m.redoCount, 0);
    EXPECT_FALSE(m.canRedo());
    // Frames 0..3 (drawings of 0..3 points) are counted, the new one last.
    EXPECT_EQ(m.undoCount, 4);
    EXPECT_EQ(pointCount(m), 4);
    EXPECT_EQ(m.points.back().x, 100);
    for (int expected : {3, 2, 1, 0}) {
        ASSERT_TRUE(m.UndoFU());
        EXPECT_EQ(pointCount(m), expected);
        for (const RPoint& p : m.points)
            EXPECT_LT(p.x, 4); // no discarded drawing
    }
    EXPECT_FALSE(m.canUndo());
}

TEST(UndoRing, EditAfterUndoingToTheOldestOfAFullRing) {
    // Depth 3: the ring fills, undo reaches its oldest frame, then an edit.
    RTriangleMesh m(3);
    for (int i = 1; i <= 3; ++i)
        edit(m, i);
    ASSERT_TRUE(m.UndoFU());
    ASSERT_TRUE(m.UndoFU());
    EXPECT_EQ(pointCount(m), 1);
    EXPECT_FALSE(m.canUndo());
    edit(m, 100); // drawing: points at x 1 and 100
    EXPECT_EQ(m.undoCount, 1);
    ASSERT_TRUE(m.UndoFU());
    EXPECT_EQ(pointCount(m), 1);
    EXPECT_EQ(m.points[0].x, 1);
    // Nothing older exists: the discarded drawings (two and three points
    // from before the edit) must not come back.
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.UndoFU());
    ASSERT_TRUE(m.RedoFU());
    ASSERT_EQ(pointCount(m), 2);
    EXPECT_EQ(m.points[1].x, 100);
    EXPECT_FALSE(m.canRedo());
}

TEST(UndoRing, UndoRestoresGroupCountAndDeepCopies) {
    RTriangleMesh m(30);
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    m.segments.reserve(4);
    m.PushFU();
    connect(m, a, b);
    m.segments[0].label = "wall";
    EXPECT_EQ(m.groupCount, 1);
    EXPECT_EQ(m.points[b].group, 0);
    m.PushFU();
    m.segments[0].label = "changed";
    m.points[a].segments.push_back(42); // changes after the push stay out of the frame
    EXPECT_EQ(m.undoFrames[1].segments[0].label, "wall");
    EXPECT_EQ(m.undoFrames[1].points[a].segments.size(), 1u);
    m.UndoFU();
    EXPECT_EQ(m.segments[0].label, "wall");
    m.UndoFU();
    EXPECT_EQ(m.groupCount, 2);
    EXPECT_EQ(m.points[b].group, 1);
    EXPECT_TRUE(m.segments.empty());
    EXPECT_TRUE(m.points[a].segments.empty());
    // Restoring a frame twice gives the same drawing twice.
    m.PopFU(1);
    m.segments[0].label = "x";
    m.PopFU(1);
    EXPECT_EQ(m.segments[0].label, "wall");
    EXPECT_EQ(m.undoCurrent, 1);
}

TEST(UndoRing, FramesCarryOutlinesPathsAndCopyLinks) {
    RTriangleMesh m(5);
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 0, 1);
    connect(m, a, b);
    connect(m, b, c);
    connect(m, c, a, 3);
    m.outlines[0].copyLink = 7;
    m.outlines[0].label = "fluid";
    m.paths.push_back(RPath{{0, 1, 2}});
    m.selPoints = {0};
    m.tolerance = 1e-5;
    m.state = 2;
    m.PushFU();
    const RUndoFrame& f = m.undoFrames[0];
    EXPECT_EQ(f.pointCount, 3);
    EXPECT_EQ(f.segmentCount, 3);
    EXPECT_EQ(f.outlineCount, 1);
    EXPECT_EQ(f.pathCount, 1);
    EXPECT_EQ(f.groupCount, 1);
    m.outlines.clear();
    m.paths.clear();
    m.UndoFU();
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_EQ(m.outlines[0].copyLink, 7);
    EXPECT_EQ(m.outlines[0].label, "fluid");
    EXPECT_EQ(m.outlines[0].region, 3);
    ASSERT_EQ(m.paths.size(), 1u);
    EXPECT_EQ(m.paths[0].segments, (std::vector<int>{0, 1, 2}));
    // Not part of the ring: selection, tolerance, state.
    EXPECT_EQ(m.selPoints, std::vector<int>{0});
    EXPECT_EQ(m.tolerance, 1e-5);
    EXPECT_EQ(m.state, 2);
}
