// Rounding of selected corners.
#include "editor/RoundCorner.h"
#include "geometry_ops_support.h"
#include "platform/Prompt.h"
#include "tests/mesh/domain_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace domaintest;
using namespace geomtest;
using platform::ScriptedPrompt;

namespace {
struct RoundCorner : ::testing::Test {
    RTriangleMesh m{30};
    void SetUp() override { m.tolerance = 1e-8; }
    // The corner P (0,0) between segments to T (4,0) and O (0,4).
    void corner(int division = 4) {
        const int p = addPoint(m, 0, 0);
        const int t = addPoint(m, 4, 0);
        const int o = addPoint(m, 0, 4);
        connect(m, p, t, 0, 0, division);
        connect(m, p, o, 0, 0, division);
        m.points[p].selected = true;
        rebuildSelection(m);
    }
};
} // namespace

TEST_F(RoundCorner, RightAngle) {
    corner();
    m.segments[0].boundaryCode = 5;
    m.segments[0].label = "inlet";
    EXPECT_EQ(RoundCorners(m, 1.0, 0.0), 0);
    EXPECT_EQ(m.undoCount, 1);
    // t = tan((3.14159265358979 - pi/2) / 2): 1 within the 15-digit pi.
    EXPECT_NEAR(m.points[0].x, 1.0, 1e-14);
    EXPECT_EQ(m.points[0].y, 0.0);
    ASSERT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.points[3].x, 0.0);
    EXPECT_NEAR(m.points[3].y, 1.0, 1e-14);
    EXPECT_TRUE(m.points[3].selected);
    ASSERT_EQ(m.segments.size(), 3u);
    const RSegment& arc = m.segments[2];
    EXPECT_EQ(arc.start, 0);
    EXPECT_EQ(arc.end, 3);
    EXPECT_EQ(arc.radius, 1.0);
    EXPECT_EQ(arc.division, 1);
    EXPECT_EQ(arc.boundaryCode, 5);
    EXPECT_EQ(arc.label, "inlet");
    EXPECT_TRUE(arc.selected);
    // The arc's midpoint lies 1 from the centre (1,1), towards the corner.
    EXPECT_NEAR(arc.hx, 1 - std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(arc.hy, 1 - std::sqrt(0.5), 1e-12);
    EXPECT_EQ(m.segments[0].division, 3); // int(3 * 4 / 4 + 0.5)
    EXPECT_EQ(m.segments[1].division, 3);
    EXPECT_EQ(m.segments[1].start, 3);
    EXPECT_NEAR(m.segments[0].hx, 2.5, 1e-14);
    EXPECT_NEAR(m.segments[1].hy, 2.5, 1e-14);
    EXPECT_EQ(m.points[0].segments, (std::vector<int>{0, 2}));
    EXPECT_EQ(m.points[3].segments, (std::vector<int>{2, 1}));
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(RoundCorner, SkippedCorners) {
    struct Case {
        double radius;
        int skipped;
    };
    // 0 and negative radii skip; t = R for a right angle: 4 reaches the segments.
    for (Case c : {Case{0.0, 1}, Case{-1.0, 1}, Case{4.0, 1}, Case{3.999, 0}}) {
        RTriangleMesh r{30};
        r.tolerance = 1e-8;
        std::swap(r, m);
        corner();
        EXPECT_EQ(RoundCorners(m, c.radius, 0.0), c.skipped) << c.radius;
        EXPECT_EQ(m.undoCount, 1);
        EXPECT_EQ(m.segments.size(), c.skipped ? 2u : 3u);
    }
    // A straight continuation and a point with three segments are left alone.
    RTriangleMesh r{30};
    std::swap(r, m);
    const int a = addPoint(m, 0, 0), b = addPoint(m, 1, 0), c = addPoint(m, 2, 0);
    connect(m, a, b);
    connect(m, b, c);
    const int d = addPoint(m, 1, 1);
    m.points[b].selected = true;
    rebuildSelection(m);
    EXPECT_EQ(RoundCorners(m, 0.1, 0.0), 1);
    connect(m, b, d);
    EXPECT_EQ(RoundCorners(m, 0.1, 0.0), 1);
}

TEST_F(RoundCorner, ArcRefusedByTheChecksLeavesTheCorner) {
    corner();
    addPoint(m, 1, 1); // on the chord of the arc of radius 2
    RTriangleMesh before{30};
    before = m;
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    EXPECT_EQ(RoundCorners(m, 2.0, 0.0), 1);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"There is a POINT on the Segment."});
    EXPECT_EQ(m.undoCount, 1);
    m.undoCount = 0;
    m.undoCurrent = 0;
    EXPECT_EQ(compareModels(m, before), "");
    // A smaller radius passes beside the point.
    EXPECT_EQ(RoundCorners(m, 1.0, 0.0), 0);
}

TEST_F(RoundCorner, ArcDivisionsFromTheDefaultLength) {
    corner();
    EXPECT_EQ(RoundCorners(m, 2.0, 0.5), 0);
    // Arc length pi: int(pi / 0.5 + 0.5) = 6.
    EXPECT_EQ(m.segments[2].division, 6);
}

TEST_F(RoundCorner, ClosedOutlineGetsTheArcBetweenItsSegments) {
    // A square whose corner (0,0) is rounded, for each way the lists can run.
    for (int variant = 0; variant < 4; ++variant) {
        RTriangleMesh r{30};
        r.tolerance = 1e-8;
        std::swap(r, m);
        const int p = addPoint(m, 0, 0), b = addPoint(m, 4, 0), c = addPoint(m, 4, 4),
                  d = addPoint(m, 0, 4);
        // Variants: which segment at P comes first, and the direction of the other.
        if (variant & 1) {
            connect(m, p, b);
            connect(m, b, c);
            connect(m, c, d);
            if (variant & 2)
                connect(m, p, d);
            else
                connect(m, d, p);
        } else {
            if (variant & 2)
                connect(m, d, p);
            else
                connect(m, p, d);
            connect(m, d, c);
            connect(m, c, b);
            connect(m, b, p);
        }
        ASSERT_EQ(m.outlines.size(), 1u);
        m.deselect(7);
        m.points[p].selected = true;
        rebuildSelection(m);
        EXPECT_EQ(RoundCorners(m, 1.0, 0.0), 0) << variant;
        const ROutline& o = m.outlines[0];
        ASSERT_EQ(o.segments.size(), 5u);
        // The arc sits between the corner's two segments in the list.
        const int arc = static_cast<int>(m.segments.size()) - 1;
        const auto& l = o.segments;
        const size_t at = std::find(l.begin(), l.end(), arc) - l.begin();
        const int before = l[(at + 4) % 5], after = l[(at + 1) % 5];
        const auto& ps = m.points[p].segments;
        const int s1 = ps[0];
        const int s2 = m.points[m.segments[arc].end].segments[1];
        EXPECT_TRUE((before == s1 && after == s2) || (before == s2 && after == s1)) << variant;
        // The handle is recomputed.
        RTriangleMesh copy{30};
        copy = m;
        copy.getPathHandle(0);
        EXPECT_DOUBLE_EQ(o.hx, copy.outlines[0].hx);
        EXPECT_DOUBLE_EQ(o.hy, copy.outlines[0].hy);
        EXPECT_NE(o.hx, 2.0);
        EXPECT_EQ(checkInvariants(m, false), "") << variant;
    }
}

TEST_F(RoundCorner, CornersInSelectionOrder) {
    // Two neighbouring corners of one short segment: the second sees it shortened.
    const int a = addPoint(m, 0, 0), b = addPoint(m, 1, 0), c = addPoint(m, 1, 5),
              d = addPoint(m, 0, 5);
    connect(m, d, a);
    connect(m, a, b);
    connect(m, b, c);
    m.points[a].selected = m.points[b].selected = true;
    rebuildSelection(m);
    EXPECT_EQ(RoundCorners(m, 0.6, 0.0), 1); // a takes 0.6 of the bottom edge; b finds 0.4
    m.selPoints = {b};
    RTriangleMesh r{30};
    std::swap(r, m);
    const int a2 = addPoint(m, 0, 0), b2 = addPoint(m, 1, 0), c2 = addPoint(m, 1, 5),
              d2 = addPoint(m, 0, 5);
    connect(m, d2, a2);
    connect(m, a2, b2);
    connect(m, b2, c2);
    m.selPoints = {b2, a2};
    EXPECT_EQ(RoundCorners(m, 0.6, 0.0), 1);
    // b2 went first and moved back along its first segment; a2 then found
    // the bottom edge too short.
    EXPECT_NEAR(m.points[b2].x, 0.4, 1e-14);
    EXPECT_EQ(m.points[a2].x, 0.0);
    EXPECT_EQ(m.points[a2].y, 0.0);
}

TEST_F(RoundCorner, FailureHalfWayRollsBack) {
    corner();
    // A second corner whose segment names a missing point, after the good one.
    const int q = addPoint(m, 10, 10);
    const int r = addPoint(m, 14, 10);
    connect(m, q, r);
    RSegment bad;
    bad.start = q;
    bad.end = 99;
    m.segments.push_back(bad);
    m.points[q].segments.push_back(static_cast<int>(m.segments.size()) - 1);
    m.selPoints = {0, q};
    RTriangleMesh before{30};
    before = m;
    EXPECT_THROW(RoundCorners(m, 1.0, 0.0), std::out_of_range);
    EXPECT_EQ(compareModels(m, before), "");
    EXPECT_EQ(m.undoCount, 0);
}
