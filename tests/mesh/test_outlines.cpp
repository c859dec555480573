// Point groups, outline creation and the closed-path walk.
#include "domain_support.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace domaintest;
using platform::ScriptedPrompt;

namespace {
struct Outlines : ::testing::Test {
    RTriangleMesh m{30};
    ScriptedPrompt prompt; // any message is recorded as unexpected
    void SetUp() override { m.tolerance = 1e-8; }
    void TearDown() override { EXPECT_EQ(prompt.unexpected, 0); }

    // A square of side 2 with its lower-left corner at (x, y), drawn
    // counter-clockwise; returns the first point index.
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

TEST_F(Outlines, GroupsMergeAndHighestNumberFallsFree) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 2, 0);
    const int d = addPoint(m, 3, 0);
    ASSERT_EQ(m.groupCount, 4);
    connect(m, a, b);
    EXPECT_EQ(m.groupCount, 3);
    EXPECT_EQ(m.points[a].group, 0);
    EXPECT_EQ(m.points[b].group, 0);
    EXPECT_EQ(m.points[c].group, 2);
    EXPECT_EQ(m.points[d].group, 1); // the former highest group takes b's number
    EXPECT_TRUE(m.outlines.empty());
    connect(m, d, c);
    EXPECT_EQ(m.groupCount, 2);
    EXPECT_EQ(m.points[c].group, 1);
    EXPECT_EQ(m.points[d].group, 1);
    connect(m, b, c);
    EXPECT_EQ(m.groupCount, 1);
    for (const RPoint& p : m.points)
        EXPECT_EQ(p.group, 0);
}

TEST_F(Outlines, ClosingATriangle) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 0, 1);
    connect(m, a, b);
    connect(m, b, c);
    m.points[a].selected = true;
    m.segments[0].selected = true;
    m.selPoints = {a};
    const int s = connect(m, c, a, 5);
    ASSERT_EQ(m.outlines.size(), 1u);
    const ROutline& o = m.outlines[0];
    EXPECT_EQ(sortedSegments(o), (std::vector<int>{0, 1, 2}));
    // Lone loop: both walks agree and the outline takes the second, which
    // runs counter-clockwise C -> A -> B -> C.
    EXPECT_EQ(m.loop1.size(), 3u);
    EXPECT_EQ(o.segments, m.loop2);
    EXPECT_DOUBLE_EQ(m.area1, m.area2);
    EXPECT_DOUBLE_EQ(o.area, -0.5);
    EXPECT_EQ(o.segments.front(), s);
    EXPECT_EQ(o.region, 5);
    EXPECT_TRUE(o.selected);
    EXPECT_TRUE(o.label.empty());
    EXPECT_EQ(o.copyLink, -1);
    // Every other selection flag was cleared; the lists are the editor's.
    EXPECT_FALSE(m.points[a].selected);
    EXPECT_FALSE(m.segments[0].selected);
    EXPECT_EQ(m.selPoints, std::vector<int>{a});
    // Handle: chord-weighted mean of the segment midpoints.
    const double r2 = std::sqrt(2.0);
    EXPECT_NEAR(o.hx, (0.5 + 0.5 * r2) / (2 + r2), 1e-15);
    EXPECT_NEAR(o.hy, (0.5 * r2 + 0.5) / (2 + r2), 1e-15);
    EXPECT_EQ(m.groupCount, 1);
}

TEST_F(Outlines, ChordSplitsASquare) {
    const int p = square(0, 0, 7);
    ASSERT_EQ(m.outlines.size(), 1u);
    m.outlines[0].label = "sq";
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[0].area), 4.0);
    // Chord from (0,0) to (2,2): the half to its right is the lower triangle.
    const int chord = connect(m, p, p + 2, 9);
    ASSERT_EQ(m.outlines.size(), 2u);
    const ROutline& kept = m.outlines[0];
    const ROutline& made = m.outlines[1];
    EXPECT_EQ(sortedSegments(kept), (std::vector<int>{0, 1, chord}));
    EXPECT_EQ(sortedSegments(made), (std::vector<int>{2, 3, chord}));
    EXPECT_DOUBLE_EQ(kept.area, 2.0); // clockwise
    EXPECT_DOUBLE_EQ(made.area, -2.0);
    EXPECT_EQ(kept.region, 7);
    EXPECT_EQ(made.region, 7);
    EXPECT_EQ(kept.label, "sq");
    EXPECT_TRUE(made.label.empty());
    EXPECT_TRUE(kept.selected && made.selected);
    // Handles: chord-weighted means, inside each triangle.
    const double r8 = std::sqrt(8.0);
    EXPECT_NEAR(kept.hx, (2 * 1 + 2 * 2 + r8 * 1) / (4 + r8), 1e-14);
    EXPECT_NEAR(kept.hy, (2 * 0 + 2 * 1 + r8 * 1) / (4 + r8), 1e-14);
    EXPECT_TRUE(m.isInbound(1.5, 0.5, 0));
    EXPECT_TRUE(m.isInbound(0.5, 1.5, 1));
}

TEST_F(Outlines, AdjacentSquaresShareASide) {
    const int p = square(0, 0, 1003);
    const ROutline first = m.outlines[0];
    const int q4 = addPoint(m, 4, 0);
    const int q5 = addPoint(m, 4, 2);
    connect(m, p + 1, q4, 2);
    connect(m, q4, q5, 2);
    EXPECT_EQ(m.outlines.size(), 1u);
    const int s = connect(m, q5, p + 2, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_EQ(m.outlines[0].segments, first.segments);
    EXPECT_EQ(m.outlines[0].region, 1003);
    EXPECT_DOUBLE_EQ(m.outlines[0].area, first.area);
    const ROutline& o = m.outlines[1];
    EXPECT_EQ(sortedSegments(o), (std::vector<int>{1, 4, 5, s}));
    EXPECT_DOUBLE_EQ(std::fabs(o.area), 4.0);
    EXPECT_EQ(o.region, 2);
    // The other walk went round both squares.
    EXPECT_DOUBLE_EQ(std::fabs(m.area1), 8.0);
}

TEST_F(Outlines, DanglingChainsStayOut) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int c = addPoint(m, 0, 2);
    const int d = addPoint(m, -1, -1);
    const int e = addPoint(m, -2, -1);
    const int f = addPoint(m, 1, 3); // a dangle inside the other walk's face
    connect(m, a, b);
    connect(m, a, d);
    connect(m, d, e);
    connect(m, b, c);
    connect(m, c, f);
    const int s = connect(m, c, a, 4);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_EQ(sortedSegments(m.outlines[0]), (std::vector<int>{0, 3, s}));
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[0].area), 2.0);
    // The outer walk passed both dangles out and back; they left no trace.
    EXPECT_EQ(m.loop1.size(), 3u);
    EXPECT_EQ(m.loop2.size(), 3u);
    EXPECT_DOUBLE_EQ(m.area1, m.area2);
}

TEST_F(Outlines, ClosingAroundAnExistingRegion) {
    // A square, a chain from its corner round it, closed at another corner:
    // the new loop holds the old square's two sides; the old stays.
    const int p = square(0, 0, 1);
    const int x = addPoint(m, 4, 0);
    const int y = addPoint(m, 4, 4);
    const int z = addPoint(m, 0, 4);
    connect(m, p + 1, x);
    connect(m, x, y);
    connect(m, y, z);
    const int s = connect(m, z, p + 3, 6);
    ASSERT_EQ(m.outlines.size(), 2u);
    const ROutline& o = m.outlines[1];
    EXPECT_EQ(sortedSegments(o), (std::vector<int>{1, 2, 4, 5, 6, s}));
    EXPECT_DOUBLE_EQ(std::fabs(o.area), 12.0);
    EXPECT_EQ(o.region, 6);
}

TEST_F(Outlines, ArcsCountAsChordsInTheArea) {
    // Triangle with one side an arc: the area is that of the chords.
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int c = addPoint(m, 1, 2);
    connect(m, a, b, 0, -1.5, 6);
    connect(m, b, c);
    connect(m, c, a, 3);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[0].area), 2.0);
    // The handle uses the arc's midpoint, weighted by its chord.
    double hx, hy;
    RTriangleMesh::segmentHandle(0, 0, 2, 0, -1.5, hx, hy);
    EXPECT_LT(hy, 0.0);
    const double w = std::sqrt(5.0);
    EXPECT_NEAR(m.outlines[0].hy, (2 * hy + w * 1 + w * 1) / (2 + 2 * w), 1e-14);
}

TEST_F(Outlines, WalkEndsOnADrawingWithoutItsTarget) {
    // A loop that does not pass the target: without a limit the walk would
    // circle for ever.
    const int p = square(0, 0, 1);
    const int lone = addPoint(m, 10, 10);
    m.loop1.clear();
    m.area1 = 0;
    EXPECT_LT(m.searchClosedPath(lone, 0, p + 1, +1), 0);
    m.loop2.clear();
    m.area2 = 0;
    EXPECT_LT(m.searchClosedPath(lone, 0, p + 1, -1), 0);
    // With branch points on the way as well.
    connect(m, p, p + 2);
    m.loop1.clear();
    EXPECT_LT(m.searchClosedPath(lone, 0, p + 1, +1), 0);
    EXPECT_EQ(m.checkClosedPt(3, 3), 3);
    EXPECT_EQ(m.checkClosedPt(3, 4), -1);
}

TEST_F(Outlines, FailedWalkRefusesTheOutlineInWords) {
    // A point list that lost an entry (a broken drawing): the walk cannot
    // close. Outline creation is refused with its reason before any outline
    // changes, instead of going on with what the walk collected.
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int c = addPoint(m, 1, 2);
    connect(m, a, b);
    connect(m, b, c);
    RSegment s = trial(m, c, a);
    m.segments.push_back(s);
    m.points[c].segments.push_back(2);
    m.points[a].segments.push_back(2);
    m.points[b].segments.clear(); // broken on purpose
    bool refused = false;
    try {
        m.createOutline(2, 0);
    } catch (const std::out_of_range& e) {
        ADD_FAILURE() << "a range error instead of a refusal: " << e.what();
    } catch (const std::runtime_error& e) {
        refused = true;
        EXPECT_STREQ(e.what(), "the loop that the new segment closes has no closed outline");
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(m.outlines.empty());
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(Outlines, IslandTouchingAtTheWalksStartIsWalkedInFull) {
    // A square and, inside it, a triangle touching its corner (0,0).
    const int p = addPoint(m, 0, 0);
    addPoint(m, 6, 0);
    addPoint(m, 6, 6);
    addPoint(m, 0, 6);
    for (int i = 0; i < 4; ++i)
        connect(m, p + i, p + (i + 1) % 4, 1);
    const int q1 = addPoint(m, 3, 1);
    const int q2 = addPoint(m, 3, 2);
    const int t1 = connect(m, p, q1);
    const int t2 = connect(m, q1, q2);
    const int t3 = connect(m, q2, p, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    const ROutline& tri = m.outlines[1];
    EXPECT_EQ(sortedSegments(tri), (std::vector<int>{t1, t2, t3}));
    EXPECT_DOUBLE_EQ(std::fabs(tri.area), 1.5);
    // The square's region now has the triangle as a hole touching (0,0).
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[0].area), 34.5);
    EXPECT_TRUE(m.isInbound(2, 1, 1));
    EXPECT_FALSE(m.isInbound(2, 1, 0));
    EXPECT_TRUE(m.isInbound(5, 1, 0));

    // A chord from the touching corner: the lower half keeps the hole, the
    // walk does not stop when it first comes back to (0,0).
    const int chord = connect(m, p, p + 2, 3);
    ASSERT_EQ(m.outlines.size(), 3u);
    const ROutline& lower = m.outlines[0];
    const ROutline& upper = m.outlines[2];
    EXPECT_EQ(sortedSegments(lower), (std::vector<int>{0, 1, t1, t2, t3, chord}));
    EXPECT_DOUBLE_EQ(lower.area, 16.5);
    EXPECT_EQ(sortedSegments(upper), (std::vector<int>{2, 3, chord}));
    EXPECT_DOUBLE_EQ(upper.area, -18.0);
    EXPECT_EQ(lower.region, 1);
    EXPECT_EQ(upper.region, 1);
    EXPECT_TRUE(m.isInbound(5, 1, 0));
    EXPECT_FALSE(m.isInbound(2, 1, 0));
    EXPECT_FALSE(m.isInbound(1, 5, 0));
    EXPECT_TRUE(m.isInbound(1, 5, 2));

    // Removing the chord joins the halves around the hole again.
    m.deleteSegment(chord);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[1].area), 34.5);
    EXPECT_EQ(m.outlines[1].region, 1);
    // Removing a side of the hole gives its ground back to the square.
    m.deleteSegment(t2);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_DOUBLE_EQ(std::fabs(m.outlines[0].area), 36.0);
    EXPECT_EQ(sortedSegments(m.outlines[0]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(Outlines, CircleOfTwoHalfArcs) {
    // A channel, and inside it a circle drawn as two half circles; their
    // chords coincide, so the chord areas of both walks are 0.
    square(-3, -3, 1);
    const int a = addPoint(m, 1, 0);
    const int b = addPoint(m, -1, 0);
    const int upper = connect(m, a, b, 0, -1, 8);
    const int lower = connect(m, b, a, 1000, -1, 8);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_EQ(sortedSegments(m.outlines[0]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m.outlines[0].region, 1);
    const ROutline& circle = m.outlines[1];
    EXPECT_EQ(sortedSegments(circle), (std::vector<int>{upper, lower}));
    EXPECT_EQ(circle.region, 1000);
    EXPECT_DOUBLE_EQ(circle.area, 0.0);
    EXPECT_TRUE(m.isInbound(0, 0.5, 1));
    EXPECT_TRUE(m.isInbound(0, -0.5, 1));
    EXPECT_FALSE(m.isInbound(2, 2, 1));
    // Deleting one half removes the circle's region only.
    m.deleteSegment(upper);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_EQ(m.outlines[0].region, 1);
}

TEST_F(Outlines, ArcBulgingFromAWallTellsItsPiecesApart) {
    // The floor of a square in three pieces; an arc below the middle piece
    // closes a lens outside the square.
    const int p0 = addPoint(m, 0, 0);
    const int p1 = addPoint(m, 1, 0);
    const int p2 = addPoint(m, 3, 0);
    const int p3 = addPoint(m, 4, 0);
    const int p4 = addPoint(m, 4, 4);
    const int p5 = addPoint(m, 0, 4);
    connect(m, p0, p1);
    const int mid = connect(m, p1, p2);
    connect(m, p2, p3);
    connect(m, p3, p4);
    connect(m, p4, p5);
    connect(m, p5, p0, 1);
    ASSERT_EQ(m.outlines.size(), 1u);
    // From (1,0) to (3,0) with negative radius: bulges to the right, down.
    const int arc = connect(m, p1, p2, 7, -1.5, 6);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_EQ(m.outlines[0].segments.size(), 6u);
    const ROutline& lens = m.outlines[1];
    EXPECT_EQ(sortedSegments(lens), (std::vector<int>{mid, arc}));
    EXPECT_EQ(lens.region, 7);
    EXPECT_TRUE(m.isInbound(2, -0.3, 1));
    EXPECT_FALSE(m.isInbound(2, 0.3, 1));
    // The same arc bulging up, into the square, splits its region.
    RTriangleMesh n = m;
    n.deleteSegment(arc);
    ASSERT_EQ(n.outlines.size(), 1u);
    std::swap(m, n);
    const int up = connect(m, p1, p2, 9, 1.5, 6);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_EQ(m.outlines[0].region, 1);
    EXPECT_EQ(m.outlines[1].region, 1); // a split keeps the region
    const ROutline& inner = m.outlines[0].segments.size() == 2 ? m.outlines[0] : m.outlines[1];
    EXPECT_EQ(sortedSegments(inner), (std::vector<int>{mid, up}));
}

TEST_F(Outlines, LensOfAnUndividedArcOverAStraightSegment) {
    // An undivided arc is drawn and checked as its chord: joined to the two
    // ends of a straight segment it closes a lens whose polylines enclose
    // nothing, so neither walk turns either way. The lens lies outside
    // every region and becomes one of its own; before, this was taken for a
    // split, no outline held it, and the edit ended in "Please contact
    // TARVO support." and a range error.
    struct Case {
        const char* what;
        bool tail;     // a dangling segment at one end, so the walks differ
        double radius; // of the arc closing the lens
        bool arcTwin;  // the segment it closes against is an undivided arc too
    };
    const Case cases[] = {
        {"arc bulging left", false, 1.5, false},
        {"arc bulging right", false, -1.5, false},
        {"with a dangling segment", true, 1.5, false},
        {"two undivided arcs", false, -1.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RTriangleMesh n{30};
        n.tolerance = 1e-8;
        const int a = addPoint(n, 0, 0);
        const int b = addPoint(n, 2, 1);
        const int first = connect(n, a, b, 0, c.arcTwin ? 2.0 : 0.0, 1);
        if (c.tail) connect(n, b, addPoint(n, 3, 3));
        const int arc = connect(n, b, a, 7, c.radius, 1);
        ASSERT_EQ(n.outlines.size(), 1u);
        EXPECT_EQ(sortedSegments(n.outlines[0]), (std::vector<int>{first, arc}));
        EXPECT_EQ(n.outlines[0].region, 7);
        EXPECT_EQ(n.outlines[0].area, 0.0);
        // Deleting either side removes the lens again.
        RTriangleMesh d = n;
        d.deleteSegment(arc);
        EXPECT_TRUE(d.outlines.empty());
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(Outlines, UndividedArcSplitsTheRegionItsChordCrosses) {
    // An undivided arc is drawn and checked as its chord, so it may close
    // across a thin region whose sides its curve would pass. The region it
    // splits is the one around its chord, not around the curve's midpoint:
    // that lies outside every outline, and the edit ended in "Please
    // contact TARVO support." and a range error.
    for (const double radius : {1.2, -1.2, 1.2e3, -std::sqrt(5.0) / 2}) {
        SCOPED_TRACE(radius);
        RTriangleMesh n{30};
        n.tolerance = 1e-8;
        // A 4 x 1 strip with a point on either long side.
        const int a = addPoint(n, 0, 0), b = addPoint(n, 1, 0), c = addPoint(n, 4, 0);
        const int d = addPoint(n, 4, 1), e = addPoint(n, 3, 1), f = addPoint(n, 0, 1);
        const int ids[6] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i)
            connect(n, ids[i], ids[(i + 1) % 6], 5);
        ASSERT_EQ(n.outlines.size(), 1u);
        const int arc = connect(n, b, e, 0, radius, 1);
        ASSERT_EQ(n.outlines.size(), 2u);
        std::vector<std::vector<int>> got = {sortedSegments(n.outlines[0]),
                                             sortedSegments(n.outlines[1])};
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 4, 5, arc}, {1, 2, 3, arc}}));
        EXPECT_EQ(n.outlines[0].region, 5);
        EXPECT_EQ(n.outlines[1].region, 5);
        // Left of the chord in one outline, right of it in the other.
        const int left = n.isInbound(0.5, 0.5, 0) ? 0 : 1;
        EXPECT_TRUE(n.isInbound(0.5, 0.5, left));
        EXPECT_TRUE(n.isInbound(3.5, 0.5, 1 - left));
        EXPECT_FALSE(n.isInbound(3.5, 0.5, left));
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(Outlines, ClosingALoopHoldsAtEverySizeAndOffset) {
    // The sense of the two walks is read from their areas; products of huge
    // coordinates once overflowed, the loop was taken for a split of no
    // region and the edit ended in "Please contact TARVO support.".
    struct Case {
        double size, x, y;
    };
    const Case cases[] = {
        {1e200, -2e200, -1e200}, {1e300, 0, 0}, {1e-300, 0, 0}, {1, 1e15, -1e15}, {1e-3, 1e12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RTriangleMesh n{30};
        n.tolerance = 1e-8 * c.size;
        const int a = addPoint(n, c.x, c.y);
        const int b = addPoint(n, c.x + 2 * c.size, c.y);
        const int d = addPoint(n, c.x + c.size, c.y + c.size);
        connect(n, a, b, 3);
        connect(n, b, d, 3);
        const int last = connect(n, d, a, 3);
        ASSERT_EQ(n.outlines.size(), 1u);
        EXPECT_EQ(sortedSegments(n.outlines[0]), (std::vector<int>{0, 1, last}));
        EXPECT_EQ(n.outlines[0].region, 3);
    }
    EXPECT_TRUE(prompt.asked.empty());
}
