// Segment and arc geometry, the world-to-pixel transform and the utilities.
#include "mesh/BucketGrid.h"
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"
#include "mesh/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

// A model holding the given points, with no segments yet.
RTriangleMesh withPoints(const std::vector<std::pair<double, double>>& pts) {
    RTriangleMesh m(30);
    for (auto [x, y] : pts) {
        RPoint p;
        p.x = x;
        p.y = y;
        p.group = m.groupCount++;
        m.points.push_back(p);
    }
    return m;
}

// Appends a segment and registers it at both ends (no outline bookkeeping).
int addRawSegment(RTriangleMesh& m, int a, int b, double r = 0.0, int division = 1,
                  double bias = 0.0) {
    RSegment s;
    s.start = a;
    s.end = b;
    s.radius = r;
    s.division = division;
    s.bias = bias;
    s.type = 1;
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y, r,
                                 s.hx, s.hy);
    m.segments.push_back(s);
    const int idx = static_cast<int>(m.segments.size()) - 1;
    m.points[a].segments.push_back(idx);
    m.points[b].segments.push_back(idx);
    return idx;
}

// An outline from a list of segments, as outline creation would store it.
int addRawOutline(RTriangleMesh& m, std::vector<int> segs) {
    ROutline o;
    o.segments = std::move(segs);
    m.outlines.push_back(o);
    return static_cast<int>(m.outlines.size()) - 1;
}
} // namespace

TEST(DomainModel, FreshModel) {
    RTriangleMesh m(30);
    EXPECT_EQ(m.state, 1);
    EXPECT_EQ(m.groupCount, 0);
    EXPECT_DOUBLE_EQ(m.tolerance, 1e-10);
    EXPECT_TRUE(m.points.empty());
    EXPECT_TRUE(m.segments.empty());
    EXPECT_TRUE(m.outlines.empty());
    EXPECT_TRUE(m.paths.empty());
    EXPECT_TRUE(m.gridPoints.empty());
    EXPECT_TRUE(m.cells.empty());
    EXPECT_EQ(m.undoDepth, 30);
    ASSERT_EQ(m.undoFrames.size(), 30u);
    for (const RUndoFrame& f : m.undoFrames) {
        EXPECT_EQ(f.pointCount + f.segmentCount + f.outlineCount + f.pathCount, 0);
        EXPECT_EQ(f.groupCount, 0);
    }
    EXPECT_EQ(m.undoOldest, 0);
    EXPECT_EQ(m.undoCurrent, 0);
    EXPECT_EQ(m.undoCount, 0);
    EXPECT_EQ(m.redoCount, 0);
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.canRedo());
}

TEST(DomainModel, DepthZeroHasNoFramesAndIgnoresUndo) {
    RTriangleMesh m(0);
    EXPECT_TRUE(m.undoFrames.empty());
    m.PushFU();
    EXPECT_EQ(m.undoCount, 0);
    EXPECT_FALSE(m.UndoFU());
    EXPECT_FALSE(m.RedoFU());
}

TEST(DomainModel, DeselectClearsFlagsOnly) {
    RTriangleMesh m = withPoints({{0, 0}, {1, 0}});
    addRawSegment(m, 0, 1);
    addRawOutline(m, {0});
    m.points[0].selected = m.points[1].selected = true;
    m.segments[0].selected = true;
    m.outlines[0].selected = true;
    m.selPoints = {0, 1};
    m.selSegments = {0};
    m.selOutlines = {0};

    m.deselect(2);
    EXPECT_TRUE(m.points[0].selected);
    EXPECT_FALSE(m.segments[0].selected);
    EXPECT_TRUE(m.outlines[0].selected);
    EXPECT_EQ(m.selSegments, std::vector<int>{0});

    m.deselect(7);
    EXPECT_FALSE(m.points[0].selected || m.points[1].selected || m.outlines[0].selected);
    EXPECT_EQ(m.selPoints.size(), 2u);
    EXPECT_EQ(m.selOutlines.size(), 1u);
}

TEST(DomainModel, ToleranceNeverZeroOrNegative) {
    RTriangleMesh m(1);
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        m.setTolerance(bad);
        EXPECT_GT(m.tolerance, 0.0);
        EXPECT_TRUE(std::isfinite(m.tolerance));
    }
    m.setTolerance(2e-8);
    EXPECT_DOUBLE_EQ(m.tolerance, 2e-8);
    // A tolerance written directly as 0 still keeps coincident points apart.
    m.tolerance = 0.0;
    EXPECT_GT(m.tol(), 0.0);
    EXPECT_TRUE(m.isSamePt(1, 1, 1, 1));
    m.points.push_back(RPoint{});
    EXPECT_TRUE(m.existingPt(0, 0, -1));
}

TEST(SegmentGeometry, ArcCentreAndHandle) {
    double cx, cy, hx, hy;
    const double s24 = std::sqrt(24.0);
    RTriangleMesh::segmentCenter(0, 0, 2, 0, 5, cx, cy);
    EXPECT_NEAR(cx, 1.0, 1e-14);
    EXPECT_NEAR(cy, -s24, 1e-14);
    RTriangleMesh::segmentHandle(0, 0, 2, 0, 5, hx, hy);
    EXPECT_NEAR(hx, 1.0, 1e-14);
    EXPECT_NEAR(hy, 5 - s24, 1e-14);
    EXPECT_GT(hy, 0.0); // bulges to the left of the direction (0,0) -> (2,0)

    RTriangleMesh::segmentCenter(0, 0, 2, 0, -5, cx, cy);
    EXPECT_NEAR(cx, 1.0, 1e-14);
    EXPECT_NEAR(cy, s24, 1e-14);
    RTriangleMesh::segmentHandle(0, 0, 2, 0, -5, hx, hy);
    EXPECT_NEAR(hy, s24 - 5, 1e-14);

    // The handle lies on the circle, midway between the ends.
    RTriangleMesh::segmentCenter(1, 2, 4, 6, 3, cx, cy);
    RTriangleMesh::segmentHandle(1, 2, 4, 6, 3, hx, hy);
    EXPECT_NEAR(std::hypot(hx - cx, hy - cy), 3.0, 1e-12);
    EXPECT_NEAR(std::hypot(hx - 1, hy - 2), std::hypot(hx - 4, hy - 6), 1e-12);
}

TEST(SegmentGeometry, StraightAndDegenerate) {
    double cx, cy, hx, hy, len;
    // A radius below half the chord: the half circle about the midpoint,
    // bulging left of (2, 0) -> (0, 0) for a positive radius.
    RTriangleMesh::segmentCenter(2, 0, 0, 0, 0.5, cx, cy);
    RTriangleMesh::segmentHandle(2, 0, 0, 0, 0.5, hx, hy);
    EXPECT_DOUBLE_EQ(cx, 1.0);
    EXPECT_DOUBLE_EQ(cy, 0.0);
    EXPECT_DOUBLE_EQ(hx, 1.0);
    EXPECT_DOUBLE_EQ(hy, -1.0);
    EXPECT_DOUBLE_EQ(RTriangleMesh::segmentLength(2, 0, 0, 0, 0.5, len), kPi);
    EXPECT_DOUBLE_EQ(len, kPi);
    // Straight.
    EXPECT_DOUBLE_EQ(RTriangleMesh::segmentLength(0, 0, 3, 4, 0, len), 5.0);
    RTriangleMesh::segmentHandle(0, 0, 3, 4, 0, hx, hy);
    EXPECT_DOUBLE_EQ(hx, 1.5);
    EXPECT_DOUBLE_EQ(hy, 2.0);
    // Half chord exactly the radius: the half circle too.
    EXPECT_DOUBLE_EQ(RTriangleMesh::segmentLength(0, 0, 2, 0, 1, len), kPi);
    // A zero-length chord does not divide by zero.
    RTriangleMesh::segmentCenter(1, 1, 1, 1, 2, cx, cy);
    EXPECT_TRUE(std::isfinite(cx) && std::isfinite(cy));
}

TEST(SegmentGeometry, ArcLength) {
    double len;
    // Quarter circle of radius 1: chord sqrt(2).
    EXPECT_NEAR(RTriangleMesh::segmentLength(1, 0, 0, 1, 1, len), kPi / 2, 1e-14);
    EXPECT_NEAR(RTriangleMesh::segmentLength(1, 0, 0, 1, -1, len), kPi / 2, 1e-14);
}

TEST(SegmentGeometry, BiasLaw) {
    EXPECT_DOUBLE_EQ(RTriangleMesh::calcGridPoint(0.5, 0.5), 0.75);
    for (double t : {0.0, 0.1, 0.37, 0.5, 1.0})
        EXPECT_DOUBLE_EQ(RTriangleMesh::calcGridPoint(t, 0), t);
    for (double q : {-0.9, -0.3, 0.4, 0.8}) {
        EXPECT_DOUBLE_EQ(RTriangleMesh::calcGridPoint(0, q), 0.0);
        EXPECT_NEAR(RTriangleMesh::calcGridPoint(1, q), 1.0, 1e-15);
        EXPECT_NEAR(RTriangleMesh::calcGridPoint(0.5, q), (q + 1) / 2, 1e-15);
        // Walking backwards visits the same points.
        for (double t : {0.2, 0.5, 0.7})
            EXPECT_NEAR(RTriangleMesh::calcGridPoint(t, -q),
                        1 - RTriangleMesh::calcGridPoint(1 - t, q), 1e-15);
    }
}

TEST(SegmentGeometry, DeltaLengthStraightAndArc) {
    RTriangleMesh m = withPoints({{0, 0}, {10, 0}, {1, 0}, {0, 1}});
    const int s = addRawSegment(m, 0, 1, 0, 4, 0.5);
    double total = 0;
    for (int k = 1; k <= 4; ++k)
        total += m.calcDeltaLength(k, s);
    EXPECT_NEAR(total, 10.0, 1e-12);
    // First to last division ratio ((1+q)/(1-q))^2 in the limit of many
    // divisions; with the exact law: 10 * (cgp(1/4) - cgp(0)).
    EXPECT_NEAR(m.calcDeltaLength(1, s), 10 * RTriangleMesh::calcGridPoint(0.25, 0.5), 1e-12);
    EXPECT_GT(m.calcDeltaLength(1, s), m.calcDeltaLength(4, s));
    // Quarter arc of radius 1 in two uniform pieces: chords of 45 degrees.
    const int a = addRawSegment(m, 2, 3, 1, 2, 0);
    EXPECT_NEAR(m.calcDeltaLength(1, a), 2 * std::sin(kPi / 8), 1e-14);
    EXPECT_NEAR(m.calcDeltaLength(2, a), 2 * std::sin(kPi / 8), 1e-14);
}

// A radius that dwarfs the chord is a nearly straight arc: its handle lies
// the sagitta s = c^2 / 4 / (|r| + sqrt(r^2 - c^2 / 4)) off the chord's
// midpoint on the bulging side, its centre |r| away, its length the chord's,
// and its division points on it. r * r overflows from about 1.34e154.
TEST(SegmentGeometry, HugeRadiusIsANearlyStraightArc) {
    for (double r : {1e9, -1e9, 1e12, 1e100, 1e200, -1e200, 1.7e308, -1.7e308}) {
        SCOPED_TRACE(r);
        const double ar = std::fabs(r);
        // The sagitta of chord 2, in a form that neither overflows nor cancels.
        const double q = 1.0 / ar;
        const double sag = q / (1.0 + std::sqrt((1.0 - q) * (1.0 + q)));
        const double side = r > 0 ? 1.0 : -1.0; // left of (0,0) -> (2,0) is +y
        double cx, cy, hx, hy, len;
        RTriangleMesh::segmentHandle(0, 0, 2, 0, r, hx, hy);
        EXPECT_EQ(hx, 1.0);
        EXPECT_NEAR(hy, side * sag, sag * 1e-12);
        RTriangleMesh::segmentCenter(0, 0, 2, 0, r, cx, cy);
        EXPECT_EQ(cx, 1.0);
        ASSERT_TRUE(std::isfinite(cy));
        EXPECT_NEAR(-cy * side / ar, 1.0, 1e-15);
        EXPECT_NEAR(RTriangleMesh::segmentLength(0, 0, 2, 0, r, len), 2.0, 1e-15);

        RTriangleMesh m = withPoints({{0, 0}, {2, 0}, {1, 1}});
        m.setTolerance(1e-10);
        const int s = addRawSegment(m, 0, 1, r, 4);
        addRawSegment(m, 1, 2);
        addRawSegment(m, 2, 0);
        addRawOutline(m, {0, 1, 2});
        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR(m.calcDeltaLength(k, s), 0.5, 1e-15) << k;
        // The middle division point is the handle.
        EXPECT_TRUE(m.isOnSegment(&m.segments[s], 1.0, side * sag));
        EXPECT_TRUE(m.isOnSegment(&m.segments[s], 0.5, side * 0.75 * sag));
        EXPECT_FALSE(m.isOnSegment(&m.segments[s], 1.0, 1e-3));
        if (sag > 1e-10) {
            EXPECT_FALSE(m.isOnSegment(&m.segments[s], 1.0, -side * sag)) << "the other side";
        }
        // The outline walks the arc through the same points.
        EXPECT_TRUE(m.isInbound(1.0, 0.3, 0));
        EXPECT_FALSE(m.isInbound(1.0, -0.3, 0));
    }
}

TEST(SegmentGeometry, ArccosClamps) {
    EXPECT_EQ(RTriangleMesh::arccos(1.0000001), 0.0);
    EXPECT_DOUBLE_EQ(RTriangleMesh::arccos(-2), kPi);
    EXPECT_DOUBLE_EQ(RTriangleMesh::arccos(0), kPi / 2);
}

TEST(SegmentGeometry, SignedAngles) {
    // From +x to +y: a left (counter-clockwise) turn of 90 degrees.
    EXPECT_NEAR(RTriangleMesh::getAngle(0, 0, 1, 0, 0, 0, 0, 1), kPi / 2, 1e-15);
    EXPECT_NEAR(RTriangleMesh::getAngle(0, 0, 1, 0, 0, 0, 0, -1), -kPi / 2, 1e-15);
    EXPECT_NEAR(RTriangleMesh::getAngle(0, 0, 1, 0, 5, 5, 4, 5), kPi, 1e-15);
    EXPECT_NEAR(RTriangleMesh::getAngle(0, 0, 1, 1, 0, 0, 2, 2), 0.0, 1e-7);
    EXPECT_NEAR(RTriangleMesh::getAngle(0, 0, 1, 0, 0, 0, -1, -1), -3 * kPi / 4, 1e-15);

    RTriangleMesh m = withPoints({{0, 0}, {1, 0}, {1, 1}});
    // Arriving along +x at (1,0) and leaving up: left turn.
    EXPECT_NEAR(m.getAngleByIP(0, 1, 1, 2), kPi / 2, 1e-15);
    EXPECT_NEAR(m.getAngleByIP(2, 1, 1, 0), -kPi / 2, 1e-15);
}

TEST(SegmentGeometry, SamePointAndSimpleLine) {
    RTriangleMesh m(1);
    m.tolerance = 1e-3;
    EXPECT_TRUE(m.isSamePt(0, 0, 0.0009, 0));
    EXPECT_FALSE(m.isSamePt(0, 0, 0.001, 0));
    EXPECT_TRUE(m.isOnSimpleLine(0.5, 0.0005, 0, 0, 1, 0));
    EXPECT_FALSE(m.isOnSimpleLine(0.5, 0.002, 0, 0, 1, 0));
    EXPECT_FALSE(m.isOnSimpleLine(0.0, 0.0, 0, 0, 1, 0)); // the open segment only
    EXPECT_FALSE(m.isOnSimpleLine(1.0001, 0.0, 0, 0, 1, 0));
    EXPECT_FALSE(m.isOnSimpleLine(0.5, 0.0, 1, 1, 1, 1)); // zero length
}

TEST(SegmentGeometry, CrossCheck) {
    EXPECT_TRUE(RTriangleMesh::crossCheck(0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_FALSE(RTriangleMesh::crossCheck(0, 0, 1, 0, 1, 0, 1, 1)); // shared end
    EXPECT_FALSE(RTriangleMesh::crossCheck(0, 0, 2, 0, 1, 0, 1, 1)); // T-contact
    EXPECT_FALSE(RTriangleMesh::crossCheck(0, 0, 2, 0, 1, 0, 3, 0)); // collinear
    EXPECT_FALSE(RTriangleMesh::crossCheck(0, 0, 1, 0, 0, 1, 1, 1)); // parallel
}

TEST(SegmentGeometry, SubScript) {
    const int a[3] = {4, 7, 4};
    EXPECT_EQ(RTriangleMesh::getSubScr(a, 4), 0);
    EXPECT_EQ(RTriangleMesh::getSubScr(a, 7), 1);
    EXPECT_EQ(RTriangleMesh::getSubScr(a, 5), -1);
}

TEST(SegmentGeometry, InboundUnitSquare) {
    RTriangleMesh m = withPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int k = addRawOutline(m, {addRawSegment(m, 0, 1), addRawSegment(m, 1, 2),
                                    addRawSegment(m, 2, 3), addRawSegment(m, 3, 0)});
    EXPECT_TRUE(m.isInbound(0.5, 0.5, k));
    EXPECT_TRUE(m.isInbound(0.01, 0.99, k));
    EXPECT_FALSE(m.isInbound(1.5, 0.5, k));
    EXPECT_FALSE(m.isInbound(-0.1, -0.1, k));
    EXPECT_FALSE(m.isInbound(0, 0, k)); // a corner: the angle is undefined
    // The walk direction and the list's first segment do not matter.
    m.outlines[k].segments = {3, 2, 1, 0};
    EXPECT_TRUE(m.isInbound(0.5, 0.5, k));
    EXPECT_FALSE(m.isInbound(2, 2, k));
}

TEST(SegmentGeometry, InboundWithArcs) {
    // Half disc: diameter from (-1,0) to (1,0) and an arc over the top.
    // Walking (1,0) -> (-1,0) counter-clockwise about (0,0): negative radius
    // bulges to the right of that direction, i.e. upwards.
    RTriangleMesh m = withPoints({{-1, 0}, {1, 0}});
    const int d = addRawSegment(m, 0, 1);
    const int arc = addRawSegment(m, 1, 0, -1, 8, 0);
    const int k = addRawOutline(m, {d, arc});
    double hx, hy;
    RTriangleMesh::segmentHandle(1, 0, -1, 0, -1, hx, hy);
    EXPECT_NEAR(hx, 0.0, 1e-15);
    EXPECT_NEAR(hy, 1.0, 1e-15);
    EXPECT_TRUE(m.isInbound(0, 0.5, k));
    EXPECT_TRUE(m.isInbound(0.6, 0.7, k));
    EXPECT_FALSE(m.isInbound(0, -0.5, k));
    EXPECT_FALSE(m.isInbound(0.8, 0.8, k));

    // With two divisions the arc is the polyline (1,0)-(0,1)-(-1,0): a point
    // inside the true arc but outside that polyline counts as outside.
    m.segments[arc].division = 2;
    EXPECT_FALSE(m.isInbound(0.6, 0.6, k));
    EXPECT_TRUE(m.isInbound(0.4, 0.4, k));
    // Entering the arc at its end walks it backwards with the same points.
    m.outlines[k].segments = {arc, d};
    EXPECT_TRUE(m.isInbound(0.4, 0.4, k));
    EXPECT_FALSE(m.isInbound(0.6, 0.6, k));
}

TEST(SegmentGeometry, InboundRangeErrors) {
    RTriangleMesh m = withPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int s0 = addRawSegment(m, 0, 1);
    const int s1 = addRawSegment(m, 1, 2);
    EXPECT_THROW(m.isInbound(0.5, 0.5, addRawOutline(m, {s0})), std::out_of_range);
    // An open chain never returns to its start point.
    EXPECT_THROW(m.isInbound(0.5, 0.5, addRawOutline(m, {s0, s1})), std::out_of_range);
    EXPECT_THROW(m.isInbound(0.5, 0.5, 7), std::out_of_range);
}

// --- world-to-pixel transform ---

TEST(Coord, FreshTransform) {
    RCoord c(500, 400);
    EXPECT_EQ(c.width, 500);
    EXPECT_EQ(c.height, 400);
    EXPECT_DOUBLE_EQ(c.margin, 0.2);
    EXPECT_EQ(c.calcX(123), 0.0);
    EXPECT_EQ(c.calcY(77), 0.0);
    c.calcScaleData();
    EXPECT_EQ(c.scale, 0.0);
    EXPECT_EQ(c.xorg, 0.0);
    EXPECT_EQ(c.yorg, 0.0);
    EXPECT_EQ(c.xmax, -1e30);
    EXPECT_EQ(c.xmin, 1e30);
}

TEST(Coord, WidthLimits) {
    RCoord c(500, 400);
    c.xmin = 0;
    c.xmax = 10;
    c.ymin = 0;
    c.ymax = 5;
    c.calcScaleData();
    EXPECT_DOUBLE_EQ(c.scale, 40);
    EXPECT_DOUBLE_EQ(c.xorg, 0);
    EXPECT_DOUBLE_EQ(c.yorg, -1.5);
    EXPECT_EQ(c.calcPX(0), 50);
    EXPECT_EQ(c.calcPX(10), 450);
    EXPECT_EQ(c.calcPY(0), 300);
    EXPECT_EQ(c.calcPY(5), 100);
    for (double x : {0.0, 1.234, 7.77, 10.0})
        EXPECT_NEAR(c.calcX(c.calcPX(x)), x, 0.5 / c.scale);
    for (double y : {0.0, 2.2, 5.0})
        EXPECT_NEAR(c.calcY(c.calcPY(y)), y, 0.5 / c.scale);
}

TEST(Coord, HeightLimits) {
    RCoord c(500, 400);
    c.xmin = 0;
    c.xmax = 1;
    c.ymin = 0;
    c.ymax = 10;
    c.calcScaleData();
    EXPECT_DOUBLE_EQ(c.scale, 32);
    EXPECT_DOUBLE_EQ(c.yorg, 0);
    EXPECT_DOUBLE_EQ(c.xorg, -5.75);
    EXPECT_EQ(c.calcPY(10), 40);
    // The box is centred horizontally.
    EXPECT_EQ(c.calcPX(0.5), 250);
}

TEST(Coord, SinglePointAndOffScreen) {
    RCoord c(500, 400);
    c.xmin = c.xmax = 1;
    c.ymin = c.ymax = 1;
    c.calcScaleData();
    EXPECT_DOUBLE_EQ(c.scale, 1);
    EXPECT_EQ(c.calcPX(0), 250);
    EXPECT_EQ(c.calcPY(0), 200);
    EXPECT_EQ(c.calcPX(1), 251);
    EXPECT_EQ(c.calcPY(1), 199);

    // Truncation towards zero: -2.7 becomes -2.
    RCoord d(100, 100);
    d.margin = 0;
    d.xmin = 0;
    d.xmax = 100;
    d.ymin = 0;
    d.ymax = 100;
    d.calcScaleData();
    EXPECT_EQ(d.calcPX(-3.2), -2);
    // Far away positions stay defined.
    EXPECT_EQ(d.calcPX(1e300), 2147483647);
    EXPECT_EQ(d.calcPX(-1e300), -2147483647 - 1);
}

TEST(Coord, NaNBoxChangesNothing) {
    RCoord c(500, 400);
    c.xmin = 0;
    c.xmax = std::nan("");
    c.ymin = 0;
    c.ymax = 1;
    c.calcScaleData();
    EXPECT_EQ(c.scale, 0.0);
}

// --- rounding and sorting ---

TEST(Utils, Round45) {
    EXPECT_EQ(round45(1e-12, 10), 0.0);
    EXPECT_EQ(round45(-1e-12, 10), 0.0);
    EXPECT_EQ(round45(0, 10), 0.0);
    EXPECT_EQ(round45(0.1 + 0.2, 10), 0.3);
    EXPECT_EQ(round45(-(0.1 + 0.2), 10), -0.3);
    EXPECT_EQ(round45(1.23456789012345, 10), 1.234567890);
    EXPECT_EQ(round45(2.5, 1), 3.0); // half away from zero
    EXPECT_EQ(round45(-2.5, 1), -3.0);
    EXPECT_EQ(round45(123456789012345.0, 10), 123456789000000.0);
    EXPECT_EQ(round45(0.000123456789049, 10), 0.0001234567890);
    EXPECT_EQ(round45(1e-9, 10), 1e-9); // exactly at the threshold stays
    EXPECT_EQ(round45(9.99e-10, 10), 0.0);
}

TEST(Utils, HsortNumbers) {
    const double keys[] = {3, 1, 2};
    std::vector<int> idx{0, 1, 2};
    hsort(idx, keys, 1);
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 0}));
    idx = {0, 1, 2};
    hsort(idx, keys, -1);
    EXPECT_EQ(idx, (std::vector<int>{0, 2, 1}));

    const double two[] = {5, 4};
    idx = {0, 1};
    hsort(idx, two, 1);
    EXPECT_EQ(idx, (std::vector<int>{1, 0}));
    idx = {1, 0};
    hsort(idx, two, 1);
    EXPECT_EQ(idx, (std::vector<int>{1, 0}));

    idx = {};
    hsort(idx, keys, 1);
    EXPECT_TRUE(idx.empty());
    idx = {2};
    hsort(idx, keys, 1);
    EXPECT_EQ(idx, std::vector<int>{2});
}

TEST(Utils, HsortLargerAndSubsets) {
    // Keys with repeats, sorted through a subset of their indices.
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i)
        keys.push_back(double((i * 37) % 53));
    std::vector<int> idx;
    for (int i = 0; i < 200; i += 3)
        idx.push_back(i);
    for (double dir : {1.0, -1.0}) {
        std::vector<int> v = idx;
        hsort(v, keys.data(), dir);
        std::vector<int> a = v, b = idx;
        std::sort(a.begin(), a.end());
        EXPECT_EQ(a, b); // a permutation
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_LE(keys[v[i - 1]] * dir, keys[v[i]] * dir);
        std::vector<int> w = idx;
        bsort(w, keys.data(), dir);
        for (size_t i = 1; i < w.size(); ++i)
            EXPECT_LE(keys[w[i - 1]] * dir, keys[w[i]] * dir);
    }
}

TEST(Utils, HsortText) {
    const std::string keys[] = {"b", "A", "a", "Cherry", "banana", "Äpfel", "äb"};
    std::vector<int> idx{0, 1, 2};
    hsort(idx, keys, 1);
    ASSERT_EQ(idx.size(), 3u);
    EXPECT_EQ(idx[2], 0);
    EXPECT_TRUE((idx[0] == 1 && idx[1] == 2) || (idx[0] == 2 && idx[1] == 1));
    idx = {0, 1, 2};
    hsort(idx, keys, -1);
    EXPECT_EQ(idx[0], 0);

    idx = {3, 4, 0, 1};
    hsort(idx, keys, 1); // A, b, banana, Cherry
    EXPECT_EQ(idx, (std::vector<int>{1, 0, 4, 3}));
    hsort(idx, keys, -1);
    EXPECT_EQ(idx, (std::vector<int>{3, 4, 0, 1}));

    EXPECT_EQ(compareTextNoCase("ABC", "abc"), 0);
    EXPECT_EQ(compareTextNoCase("Äpfel", "äPFEL"), 0);
    EXPECT_LT(compareTextNoCase("ab", "abc"), 0);
    EXPECT_GT(compareTextNoCase("b", "A"), 0);
}

namespace {

// The user's locale for the length of a test: LC_ALL set, then restored.
class UserLocale {
public:
    explicit UserLocale(const char* name) {
        if (const char* old = std::getenv("LC_ALL")) saved_ = old, hadOld_ = true;
        setenv("LC_ALL", name, 1);
    }
    ~UserLocale() {
        if (hadOld_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    bool hadOld_ = false;
};

bool localeInstalled(const char* name) {
    try {
        std::locale l(name);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Text keys sort as the user's language does, not by code points: an
// umlaut sorts with its base letter, whatever the case.
TEST(Utils, HsortTextFollowsTheUsersCollation) {
    if (!localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    UserLocale german("de_DE.UTF-8");
    const std::string keys[] = {"Zebra", "Ärger", "apple", "Banane", "ähnlich", "ZEBRA"};
    std::vector<int> idx{0, 1, 2, 3, 4};
    hsort(idx, keys, 1);
    EXPECT_EQ(idx, (std::vector<int>{4, 2, 1, 3, 0})); // ähnlich apple Ärger Banane Zebra
    hsort(idx, keys, -1);
    EXPECT_EQ(idx, (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_GT(compareTextNoCase("Ärger", "apple"), 0);
    EXPECT_LT(compareTextNoCase("Ärger", "Zebra"), 0);
    EXPECT_EQ(compareTextNoCase("Zebra", "ZEBRA"), 0);
    EXPECT_EQ(compareTextNoCase("Äpfel", "äPFEL"), 0);
}

// Without a collation of its own (the C locale, or one this system lacks)
// the order is by code points, still without regard to case.
TEST(Utils, HsortTextInTheCLocale) {
    for (const char* name : {"C", "xx_NOWHERE.UTF-8"}) {
        UserLocale plain(name);
        const std::string keys[] = {"b", "Ärger", "A", "zebra"};
        std::vector<int> idx{0, 1, 2, 3};
        hsort(idx, keys, 1);
        EXPECT_EQ(idx, (std::vector<int>{2, 0, 3, 1})) << name;
        EXPECT_EQ(compareTextNoCase("ABC", "abc"), 0) << name;
    }
}

// Points spread over the whole number range give a span that overflows (or,
// with both ends infinite, is not a number); the grid still has whole
// buckets, files every position and keeps the far ends apart.
TEST(SpatialIndex, BucketGridOverTheWholeNumberRange) {
    struct Case {
        double xmin, xmax;
        int expectBuckets; // along x
    };
    const double inf = HUGE_VAL;
    const Case cases[] = {{-1.65e308, 1.7e308, 4096}, {-inf, inf, 4096}, {inf, inf, 1}, {0.0, 3.5, 4}, {2.0, 1.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xmin);
        RBucketGrid g;
        g.reset(c.xmin, 0.0, c.xmax, 0.5, 1.0);
        g.add(7, c.xmin, 0.0, c.xmin, 0.0);
        g.add(8, c.xmax, 0.0, c.xmax, 0.0);
        EXPECT_EQ(g.span(c.xmin, 0.0, c.xmax, 0.0), c.expectBuckets);
        const std::vector<int>& low = g.list(c.xmin, 0.0);
        EXPECT_NE(std::find(low.begin(), low.end(), 7), low.end());
        const std::vector<int>& high = g.list(c.xmax, 0.0);
        EXPECT_NE(std::find(high.begin(), high.end(), 8), high.end());
    }
}
