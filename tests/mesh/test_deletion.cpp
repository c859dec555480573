// Deletion of points and segments and the renumbering of every reference.
#include "domain_support.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace domaintest;
using platform::ScriptedPrompt;

namespace {
struct Deletion : ::testing::Test {
    RTriangleMesh m{30};
    ScriptedPrompt prompt;
    void SetUp() override { m.tolerance = 1e-8; }
    void TearDown() override {
        EXPECT_EQ(prompt.unexpected, 0);
        EXPECT_EQ(checkInvariants(m, true), "");
    }
    int square(double x, double y, int region) {
        const int p = addPoint(m, x, y);
        addPoint(m, x + 2, y);
        addPoint(m, x + 2, y + 2);
        addPoint(m, x, y + 2);
        for (int i = 0; i < 4; ++i)
            connect(m, p + i, p + (i + 1) % 4, region);
        return p;
    }
};
} // namespace

TEST_F(Deletion, SharedSideOfAdjacentSquaresMerges) {
    const int p = square(0, 0, 1003);
    const int q4 = addPoint(m, 4, 0);
    const int q5 = addPoint(m, 4, 2);
    connect(m, p + 1, q4, 2);
    connect(m, q4, q5, 2);
    connect(m, q5, p + 2, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    m.outlines[0].label = "left";
    m.outlines[1].label = "right";
    m.deselect(7);
    m.deleteSegment(1); // the shared side (2,0)-(2,2)
    ASSERT_EQ(m.outlines.size(), 1u);
    const ROutline& o = m.outlines[0];
    EXPECT_EQ(sortedSegments(o), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(std::fabs(o.area), 8.0);
    EXPECT_EQ(o.region, 2);
    EXPECT_TRUE(o.selected);
    EXPECT_TRUE(o.label.empty());
    EXPECT_EQ(m.segments.size(), 6u);
    // The last segment (5,2)->(2,2) moved into slot 1.
    EXPECT_EQ(m.segments[1].start, q5);
    EXPECT_EQ(m.segments[1].end, p + 2);
    // Its handle is inside the merged region.
    EXPECT_TRUE(m.isInbound(3, 1, 0));
    EXPECT_TRUE(m.isInbound(1, 1, 0));
    EXPECT_EQ(m.groupCount, 1);
}

TEST_F(Deletion, OuterSideRemovesTheRegion) {
    const int p = square(0, 0, 5);
    const int groups = m.groupCount;
    m.deleteSegment(2);
    EXPECT_TRUE(m.outlines.empty());
    ASSERT_EQ(m.segments.size(), 3u);
    for (const RSegment& s : m.segments)
        EXPECT_EQ(s.type, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.points[p + i].group, m.points[p].group);
    EXPECT_EQ(m.groupCount, groups);
}

TEST_F(Deletion, BridgeSplitsItsGroup) {
    // Chain a-b-c-d; deleting b-c leaves a-b with the old number and gives
    // c-d the number groupCount.
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 2, 0);
    const int d = addPoint(m, 3, 0);
    const int e = addPoint(m, 9, 9); // a lone point keeps its own group
    connect(m, a, b);
    const int bc = connect(m, b, c);
    connect(m, c, d);
    ASSERT_EQ(m.groupCount, 2);
    const int old = m.points[a].group;
    m.deleteSegment(bc);
    EXPECT_EQ(m.points[a].group, old);
    EXPECT_EQ(m.points[b].group, old);
    EXPECT_EQ(m.points[c].group, 2);
    EXPECT_EQ(m.points[d].group, 2);
    EXPECT_EQ(m.groupCount, 3);
    EXPECT_EQ(m.points[e].group, 1);
}

TEST_F(Deletion, CycleWithoutOutlineTakesANewNumber) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 0, 1);
    connect(m, a, b);
    connect(m, b, c);
    connect(m, c, a);
    m.outlines.clear(); // inner borders around no region
    const int old = m.points[a].group;
    m.deleteSegment(0);
    for (int p : {a, b, c})
        EXPECT_EQ(m.points[p].group, 1);
    EXPECT_NE(old, 1);
    EXPECT_EQ(m.groupCount, 2);
}

TEST_F(Deletion, LastSegmentAndEqualRenumbering) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 2, 0);
    connect(m, a, b);
    connect(m, b, c);
    m.selSegments = {0, 1};
    const RTriangleMesh before = m;
    m.renumberSegment(1, 1);
    m.renumberPoint(2, 2);
    EXPECT_EQ(m.selSegments, before.selSegments);
    EXPECT_EQ(m.points[b].segments, before.points[b].segments);
    m.deleteSegment(1);
    ASSERT_EQ(m.segments.size(), 1u);
    EXPECT_EQ(m.segments[0].start, a);
    EXPECT_EQ(m.points[b].segments, std::vector<int>{0});
    EXPECT_TRUE(m.points[c].segments.empty());
    m.selSegments = {0};
}

TEST_F(Deletion, PointsMoveLastIntoTheFreedSlot) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 2, 0);
    connect(m, b, c);
    m.selPoints = {c, a};
    m.deletePoint(a); // point 0: point 2 moves into slot 0
    m.selPoints.pop_back();
    ASSERT_EQ(m.points.size(), 2u);
    EXPECT_EQ(m.points[0].x, 2);
    EXPECT_EQ(m.segments[0].start, b);
    EXPECT_EQ(m.segments[0].end, 0);
    EXPECT_EQ(m.selPoints, std::vector<int>{0});
    EXPECT_EQ(m.points[0].segments, std::vector<int>{0});
    // The last point: nothing moves.
    const int d = addPoint(m, 5, 5);
    m.deletePoint(d);
    EXPECT_EQ(m.points.size(), 2u);
    EXPECT_EQ(m.segments[0].end, 0);
}

TEST_F(Deletion, RenumberSegmentEverywhere) {
    const int p = square(0, 0, 1);
    RTriangleMesh c = m; // a trial renaming on a copy
    c.selSegments = {3, 1, 3};
    c.renumberSegment(7, 3);
    EXPECT_EQ(c.selSegments, (std::vector<int>{7, 1, 7}));
    auto count = [](const std::vector<int>& v, int x) { return std::count(v.begin(), v.end(), x); };
    EXPECT_EQ(count(c.outlines[0].segments, 7), 1);
    EXPECT_EQ(count(c.outlines[0].segments, 3), 0);
    EXPECT_EQ(count(c.points[p + 3].segments, 7), 1);
    EXPECT_EQ(count(c.points[p].segments, 7), 1);
    EXPECT_EQ(count(c.points[p].segments, 3), 0);
    EXPECT_EQ(c.points[p + 1].segments, m.points[p + 1].segments);
    // Point renumbering reaches selPoints and both ends of every segment.
    c.selPoints = {p, p + 2};
    c.renumberPoint(9, p);
    EXPECT_EQ(c.selPoints, (std::vector<int>{9, p + 2}));
    EXPECT_EQ(c.segments[0].start, 9);
    EXPECT_EQ(c.segments[3].end, 9);
    EXPECT_EQ(c.segments[1].start, p + 1);
}

TEST_F(Deletion, DeleteCommandWithAPointOfThreeSegments) {
    // A square with a chord, then the chord's start point deleted with its
    // three segments; one undo frame covers it all.
    const int p = square(0, 0, 4);
    connect(m, p, p + 2, 4);
    ASSERT_EQ(m.outlines.size(), 2u);
    m.deselect(7);
    m.selOutlines.clear();
    m.points[p].selected = true;
    m.selPoints = {p};
    const int frames = m.undoCount;
    deleteSelection(m);
    EXPECT_EQ(m.undoCount, frames + 1);
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_EQ(m.segments.size(), 2u);
    EXPECT_TRUE(m.outlines.empty());
    EXPECT_TRUE(m.selPoints.empty());
    // Undo brings the whole drawing back.
    ASSERT_TRUE(m.UndoFU());
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.segments.size(), 5u);
    EXPECT_EQ(m.outlines.size(), 2u);
}

TEST_F(Deletion, DeleteSelectedSegmentsAndPoints) {
    const int p = square(0, 0, 4);
    const int x = addPoint(m, 5, 5);
    const int y = addPoint(m, 6, 5);
    connect(m, x, y);
    m.selSegments = {0, 4};
    m.selPoints = {y, p + 2};
    deleteSelection(m);
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.segments.size(), 1u); // (0,2)-(0,0) is all that is left
    EXPECT_TRUE(m.outlines.empty());
}

TEST_F(Deletion, IdenticalOutlinesRaiseBeforeAnyChange) {
    const int p = square(0, 0, 4);
    (void)p;
    m.outlines.push_back(m.outlines[0]); // a broken model on purpose
    const RTriangleMesh before = m;
    EXPECT_THROW(m.deleteSegment(0), std::out_of_range);
    EXPECT_EQ(m.outlines.size(), before.outlines.size());
    EXPECT_EQ(m.segments.size(), before.segments.size());
    EXPECT_EQ(m.points[0].segments, before.points[0].segments);
    m.outlines.pop_back();
}

TEST_F(Deletion, PathHandleFollowsTheRule) {
    square(0, 0, 4);
    m.outlines[0].hx = m.outlines[0].hy = 99;
    m.getPathHandle(0);
    EXPECT_DOUBLE_EQ(m.outlines[0].hx, 1.0);
    EXPECT_DOUBLE_EQ(m.outlines[0].hy, 1.0);
    EXPECT_THROW(m.getPathHandle(3), std::out_of_range);
}

TEST_F(Deletion, BridgeToAnIslandKeepsTheRegion) {
    // A square, an island triangle inside it joined to the corner (0,0) by a
    // bridge, then the diagonal (6,0)-(0,6) that closes the lower-left half
    // around bridge and island.
    const int p = addPoint(m, 0, 0);
    addPoint(m, 6, 0);
    addPoint(m, 6, 6);
    addPoint(m, 0, 6);
    for (int i = 0; i < 4; ++i)
        connect(m, p + i, p + (i + 1) % 4, 1);
    const int q0 = addPoint(m, 1, 1);
    const int q1 = addPoint(m, 2, 1);
    const int q2 = addPoint(m, 1.5, 2);
    connect(m, q0, q1);
    connect(m, q1, q2);
    connect(m, q2, q0, 1000);
    const int bridge = connect(m, p, q0);
    ASSERT_EQ(m.outlines.size(), 2u);
    m.outlines[0].label = "room";
    const int diagonal = connect(m, p + 1, p + 3);
    ASSERT_EQ(m.outlines.size(), 3u);
    const ROutline& lower = m.outlines[2];
    EXPECT_EQ(std::count(lower.segments.begin(), lower.segments.end(), bridge), 2);
    EXPECT_DOUBLE_EQ(std::fabs(lower.area), 18.0 - 0.5);
    EXPECT_EQ(lower.region, 1);

    const int squareGroup = m.points[p].group;
    const int groups = m.groupCount;
    m.deleteSegment(bridge);
    ASSERT_EQ(m.outlines.size(), 3u);
    const ROutline& kept = m.outlines[2];
    // The last segment (the diagonal) took the bridge's index.
    EXPECT_EQ(sortedSegments(kept), (std::vector<int>{0, 3, bridge}));
    EXPECT_EQ(m.segments[bridge].start, p + 1);
    EXPECT_DOUBLE_EQ(std::fabs(kept.area), 18.0);
    EXPECT_EQ(kept.region, 1);
    EXPECT_TRUE(m.isInbound(0.5, 4, 2));
    // The island is a part of its own again.
    EXPECT_EQ(m.groupCount, groups + 1);
    EXPECT_EQ(m.points[q0].group, groups);
    EXPECT_EQ(m.points[p].group, squareGroup);
    (void)diagonal;
}

TEST_F(Deletion, MergeWhoseWalkCannotCloseChangesNothing) {
    // Two squares sharing a side; a corner of the right one lost its list
    // (a broken drawing), so the walk around the joined region cannot
    // close. The deletion is refused in words before anything changes.
    const int p = square(0, 0, 1);
    const int q4 = addPoint(m, 4, 0);
    const int q5 = addPoint(m, 4, 2);
    connect(m, p + 1, q4, 2);
    connect(m, q4, q5, 2);
    connect(m, q5, p + 2, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    m.deselect(7);
    const std::vector<int> lost = m.points[q5].segments;
    m.points[q5].segments.clear(); // broken on purpose
    const std::vector<RPoint> points = m.points;
    const std::vector<RSegment> segments = m.segments;
    const std::vector<ROutline> outlines = m.outlines;
    const int groups = m.groupCount;
    bool refused = false;
    try {
        m.deleteSegment(1); // the shared side (2,0)-(2,2)
    } catch (const std::out_of_range& e) {
        ADD_FAILURE() << "a range error instead of a refusal: " << e.what();
    } catch (const std::runtime_error& e) {
        refused = true;
        EXPECT_STREQ(e.what(),
                     "the regions on both sides of a deleted segment have no closed outline "
                     "together");
    }
    EXPECT_TRUE(refused);
    ASSERT_EQ(m.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(m.points[i].segments, points[i].segments) << i;
    ASSERT_EQ(m.segments.size(), segments.size());
    ASSERT_EQ(m.outlines.size(), outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        EXPECT_EQ(m.outlines[k].segments, outlines[k].segments);
        EXPECT_EQ(m.outlines[k].region, outlines[k].region);
    }
    EXPECT_EQ(m.groupCount, groups);
    m.points[q5].segments = lost; // whole again for the invariants
}
