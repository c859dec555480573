// Transforms, move, copy and the auto-connected copy of the selection.
#include "editor/Copy.h"
#include "editor/Transform.h"
#include "geometry_ops_support.h"
#include "platform/Prompt.h"
#include "tests/mesh/domain_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace domaintest;
using namespace geomtest;
using platform::ScriptedPrompt;

namespace {

// Exercises moving, copying and chained copying of a selection on small hand-built meshes, and
// compares points, segments, outlines, groups and undo count with expected values. Shift
// transforms are built directly, while rotations and mirrors go through ReadTransform, so its
// parsing is covered as well. A test sets the selected flags on points, segments or outlines,
// calls rebuildSelection, and then runs the operation. Where an operation must leave the model
// alone, a copy taken beforehand is compared with the result. A ScriptedPrompt supplies the
// replies to messages and records what was asked.
RTransform shift(double dx, double dy, int repeat = 1) {
    RTransform t;
    t.kind = RTransform::Shift;
    t.dx = dx;
    t.dy = dy;
    t.repeat = repeat;
    return t;
}

// The values pass through std::to_string, which keeps six decimals, so centre and angle should be
// representable in that many. The check is an EXPECT because gtest's ASSERT macros only work in
// functions returning void. The false argument means no auto-connect, which is why a half turn is
// accepted here.
RTransform rotate(double cx, double cy, double deg, int repeat = 1) {
    RTransformTexts texts;
    texts.xCenter = std::to_string(cx);
    texts.yCenter = std::to_string(cy);
    texts.angle = std::to_string(deg);
    texts.rotateRepeat = std::to_string(repeat);
    RTransform t;
    EXPECT_TRUE(ReadTransform(RTransform::Rotate, texts, false, t));
    return t;
}

// The two points span the mirror axis and must differ, because ReadTransform refuses an axis of
// length 0. No repeat count is passed: a mirror always comes out with repeat 1.
RTransform mirror(double xs, double ys, double xe, double ye) {
    RTransformTexts texts;
    texts.xStart = std::to_string(xs);
    texts.yStart = std::to_string(ys);
    texts.xEnd = std::to_string(xe);
    texts.yEnd = std::to_string(ye);
    RTransform t;
    EXPECT_TRUE(ReadTransform(RTransform::Mirror, texts, false, t));
    return t;
}

// A closed square (0,0)-(1,0)-(1,1)-(0,1) with the given region code.
void square(RTriangleMesh& m, double x0, double y0, double side, int region, int code = 1) {
    const int a = addPoint(m, x0, y0);
    const int b = addPoint(m, x0 + side, y0);
    const int c = addPoint(m, x0 + side, y0 + side);
    const int d = addPoint(m, x0, y0 + side);
    // Writing the first element as std::pair gives the list its element type, so the bare braces
    // after it convert. The last pair leads back to the first corner and closes the loop, which
    // creates the outline.
    for (auto [p, q] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}}) {
        const int s = connect(m, p, q, region);
        // The region is passed to connect but the boundary code is set afterwards, so the two can
        // differ. The outline copy test relies on this with region 7 and code 3.
        m.segments[s].boundaryCode = code;
    }
}

// gtest builds a new fixture for each test, so undo, group and point numbers start afresh. Tests
// that create further meshes to operate on set the same tolerance themselves.
struct GeometryOps : ::testing::Test {
    RTriangleMesh m{30};
    void SetUp() override { m.tolerance = 1e-8; }
};

} // namespace

// The first argument of apply is the number of steps taken from the original point. Results are
// compared exactly because they come out rounded to ten decimals.
TEST(Transform, ExactCases) {
    double x, y;
    // Positive angles turn clockwise: a quarter turn takes (1, 0) to (0, -1).
    rotate(0, 0, 90).apply(1, 1, 0, x, y);
    EXPECT_EQ(x, 0.0);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked separately.
    EXPECT_FALSE(std::signbit(x));
    EXPECT_EQ(y, -1.0);
    rotate(0, 0, 30).apply(1, 1, 0, x, y);
    // cos 30° is 0.86602540378..., which becomes 0.8660254038 at ten decimals; an unrounded result
    // would fail here.
    EXPECT_EQ(x, 0.8660254038);
    EXPECT_EQ(y, -0.5);
    // Two steps of 30 degrees are one of 60.
    rotate(0, 0, 30).apply(2, 1, 0, x, y);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, -0.8660254038);
    // The axis is the y axis, so x changes sign and y stays.
    mirror(0, 0, 0, 1).apply(1, 2, 3, x, y);
    EXPECT_EQ(x, -2.0);
    EXPECT_EQ(y, 3.0);
    // A slanted axis: y = x maps (2, 0) to (0, 2).
    mirror(0, 0, 1, 1).apply(1, 2, 0, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 2.0);
    // In doubles 0.2 + 0.1 gives 0.30000000000000004; the rounding brings it back to the literal
    // 0.3.
    shift(0.1, 0.2).apply(1, 0.2, 0.1, x, y);
    EXPECT_EQ(x, 0.3);
    EXPECT_EQ(y, 0.3);
    // Three steps give 0.5 + 3 * 1 = 3.5, although this transform has repeat 1: apply does not
    // limit the step by repeat.
    shift(1, 0).apply(3, 0.5, 0, x, y);
    EXPECT_EQ(x, 3.5);
    // Rotation about another centre.
    rotate(1, 1, 180).apply(1, 2, 1, x, y);
    // (2, 1) lies one unit right of the centre (1, 1), so a half turn puts it one unit left, at
    // (0, 1).
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 1.0);
}

TEST(Transform, InvalidValues) {
    struct Case {
        RTransform::Kind kind;
        RTransformTexts texts;
        bool autoConnect;
        bool valid;
    };
    // Each case starts from the default texts and changes just what it is about, so a refusal
    // comes from that change or, for the untouched mirror, from the defaults.
    auto with = [](auto f) {
        RTransformTexts t;
        f(t);
        return t;
    };
    // The cases pin three rules: fields of another kind are ignored, a repeat count must be a
    // whole number of at least 1, and a half turn in either direction is refused only with
    // auto-connect. The text "1e400" lies beyond the range of a double and counts as invalid.
    const Case cases[] = {
        {RTransform::Shift, with([](auto& t) { t.dx = "abc"; }), false, false},
        {RTransform::Shift, with([](auto& t) { t.dy = ""; }), false, false},
        {RTransform::Shift, with([](auto& t) { t.shiftRepeat = "0"; }), false, false},
        {RTransform::Shift, with([](auto& t) { t.shiftRepeat = "1.5"; }), false, false},
        {RTransform::Shift, with([](auto& t) { t.rotateRepeat = "x"; }), false, true}, // not read
        {RTransform::Shift, with([](auto& t) { t.dx = "1e400"; }), false, false},
        {RTransform::Mirror, with([](auto&) {}), false, false}, // axis of length 0
        {RTransform::Mirror, with([](auto& t) {
             // This gives the axis a length of 1, so the only odd value left is a repeat field
             // that a mirror does not read.
             t.yEnd = "1";
             t.shiftRepeat = "0";
         }),
         false, true},
        {RTransform::Rotate, with([](auto& t) { t.angle = "180"; }), true, false},
        {RTransform::Rotate, with([](auto& t) { t.angle = "-180"; }), true, false},
        {RTransform::Rotate, with([](auto& t) { t.angle = "179"; }), true, true},
        {RTransform::Rotate, with([](auto& t) { t.angle = "180"; }), false, true},
        {RTransform::Rotate, with([](auto& t) { t.rotateRepeat = "-2"; }), false, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        RTransform t;
        // The index in the message tells which row of the table failed.
        EXPECT_EQ(ReadTransform(c.kind, c.texts, c.autoConnect, t), c.valid) << "case " << i;
        ++i;
    }
    RTransform t;
    RTransformTexts texts;
    texts.yEnd = "2";
    ASSERT_TRUE(ReadTransform(RTransform::Mirror, texts, false, t));
    EXPECT_EQ(t.repeat, 1);
}

TEST_F(GeometryOps, MoveShiftsPointsAndHandles) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int s = connect(m, a, b, 0, -1.5); // an arc
    addPoint(m, 10, 10);
    // Only the end points are selected, not the arc. Its handle must still follow, because both of
    // its ends move.
    m.points[a].selected = m.points[b].selected = true;
    // Flags written by hand do not reach the selection lists until they are rebuilt.
    rebuildSelection(m);
    // No answer is queued, since a successful move must not ask anything.
    ScriptedPrompt prompt;
    ASSERT_TRUE(MoveSelection(m, shift(0.1, 0.2)));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(m.undoCount, 1);
    EXPECT_EQ(m.points[a].x, 0.1);
    EXPECT_EQ(m.points[b].y, 0.2);
    double hx, hy;
    // The expected handle is computed afresh from the moved ends (0.1, 0.2) and (2.1, 0.2) with
    // the unchanged radius.
    RTriangleMesh::segmentHandle(0.1, 0.2, 2.1, 0.2, -1.5, hx, hy);
    EXPECT_DOUBLE_EQ(m.segments[s].hx, hx);
    EXPECT_DOUBLE_EQ(m.segments[s].hy, hy);
    EXPECT_EQ(m.segments[s].radius, -1.5);
    EXPECT_EQ(checkInvariants(m, false), "");
}

TEST_F(GeometryOps, FailedMoveRestoresAnEqualModelWithoutFrame) {
    // Two joined points move right by 1: the second lands on a third point.
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    connect(m, a, b);
    addPoint(m, 2, 0);
    const int far = addPoint(m, 5, 5);
    m.points[far].mark = 7; // marks are part of what must come back
    m.points[a].selected = m.points[b].selected = true;
    rebuildSelection(m);
    m.PushFU(); // an older frame, so the ring is not empty
    RTriangleMesh before{30};
    before = m;
    ScriptedPrompt prompt;
    // The refusal shows a message, which needs a reply.
    prompt.answer(platform::resOK);
    // The first point lands on (1, 0), which the second one leaves, and that is no collision. The
    // second lands on the unselected point at (2, 0), and this refuses the whole move.
    EXPECT_FALSE(MoveSelection(m, shift(1, 0)));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"There is a POINT at the coordinates."});
    EXPECT_EQ(compareModels(m, before), "");
    // Still the one frame pushed above: a refused move must not leave a frame of its own.
    EXPECT_EQ(m.undoCount, 1);

    // The same move onto a segment of others.
    const int c = addPoint(m, 3, -1);
    const int d = addPoint(m, 3, 1);
    connect(m, c, d);
    m.points[2].x = 20; // clear the point in the way
    // The mesh was changed since the last comparison, so the reference has to be taken again.
    before = m;
    prompt.answer(platform::resOK);
    // Shifting by 3 puts the first point on (3, 0), the middle of the segment from (3, -1) to (3,
    // 1).
    EXPECT_FALSE(MoveSelection(m, shift(3, 0)));
    EXPECT_EQ(prompt.texts().back(), "The Point is on the Segment.");
    EXPECT_EQ(compareModels(m, before), "");
}

// All four points are selected but only one of the arcs. A mirror flips the radius sign of the
// selected arc alone, even though the ends of both arcs move.
TEST_F(GeometryOps, MirrorMoveTurnsSelectedArcsOnly) {
    const int a = addPoint(m, 1, 0);
    const int b = addPoint(m, 1, 2);
    const int arc = connect(m, a, b, 0, 1.5);
    const int c = addPoint(m, 3, 0);
    const int d = addPoint(m, 3, 2);
    const int other = connect(m, c, d, 0, 1.5);
    m.points[a].selected = m.points[b].selected = m.points[c].selected = m.points[d].selected =
        true;
    m.segments[arc].selected = true;
    rebuildSelection(m);
    // With the chord at x = 1 from y = 0 to 2 and radius 1.5, the centre lies sqrt(1.25), about
    // 1.118, right of the chord. The handle is therefore at x = 1 + 1.118 - 1.5 = 0.618.
    const double hx0 = m.segments[arc].hx, hy0 = m.segments[arc].hy;
    ASSERT_TRUE(MoveSelection(m, mirror(0, 0, 0, 1)));
    EXPECT_EQ(m.points[a].x, -1.0);
    EXPECT_EQ(m.points[d].x, -3.0);
    EXPECT_EQ(m.segments[arc].radius, -1.5);
    EXPECT_EQ(m.segments[other].radius, 1.5);
    // The mirrored arc bulges to the mirrored side: its handle is the mirror image.
    EXPECT_NEAR(hx0, 2.0 + std::sqrt(1.25) - 1.5 - 1.0, 1e-12);
    // The start and end keep their order, so the sign of the radius decides the side. Had it
    // stayed positive, the arc would bulge left to -1.382 instead of -0.618.
    EXPECT_NEAR(m.segments[arc].hx, -hx0, 1e-12);
    EXPECT_NEAR(m.segments[arc].hy, hy0, 1e-12);
}

TEST_F(GeometryOps, CopyRepeatsFromTheSelection) {
    const int p = addPoint(m, 0.5, 0);
    m.points[p].code = 4;
    m.points[p].selected = true;
    rebuildSelection(m);
    // A return value of 0 means nothing was refused.
    EXPECT_EQ(CopySelection(m, shift(1, 0, 3)), 0);
    ASSERT_EQ(m.points.size(), 4u);
    for (int k = 1; k <= 3; ++k) {
        const RPoint& c = m.points[k];
        // Copy k is computed from the source with k steps, not from the copy before it, giving
        // 1.5, 2.5 and 3.5. The source is point 0, so the index equals the repetition.
        EXPECT_EQ(c.x, 0.5 + k);
        EXPECT_EQ(c.code, 4);
        EXPECT_FALSE(c.selected);
        // Every repetition gets a group of its own, numbered 1 to 3, which makes the group count
        // 4.
        EXPECT_EQ(c.group, k);
    }
    EXPECT_EQ(m.groupCount, 4);
    // All repetitions share one undo frame.
    EXPECT_EQ(m.undoCount, 1);
}

TEST_F(GeometryOps, CopyByZeroShiftFailsEverythingWithOneFrame) {
    square(m, 0, 0, 1, 2);
    addPoint(m, 5, 5);
    for (auto& p : m.points)
        p.selected = true;
    for (auto& s : m.segments)
        s.selected = true;
    m.outlines[0].selected = true;
    rebuildSelection(m);
    RTriangleMesh before{30};
    before = m;
    ScriptedPrompt prompt;
    // Enough replies for the messages the copy may show; how many it shows is not checked.
    for (int i = 0; i < 8; ++i)
        prompt.answer(platform::resOK);
    EXPECT_GT(CopySelection(m, shift(0, 0)), 0);
    EXPECT_EQ(m.points.size(), before.points.size());
    EXPECT_EQ(m.segments.size(), before.segments.size());
    EXPECT_EQ(m.outlines.size(), before.outlines.size());
    // Unlike a refused move, a copy keeps its undo frame even when every object was refused.
    EXPECT_EQ(m.undoCount, 1);
    EXPECT_EQ(m.groupCount, before.groupCount);
}

// Region 7 and boundary code 3 differ on purpose, so the region of a copied loop shows whether it
// came from the outline or from a segment.
TEST_F(GeometryOps, CopiedOutlineKeepsItsRegion) {
    square(m, 0, 0, 1, 7, 3);
    // Selected as an outline.
    m.deselect(7);
    m.outlines[0].selected = true;
    rebuildSelection(m);
    EXPECT_EQ(CopySelection(m, shift(2, 0)), 0);
    ASSERT_EQ(m.outlines.size(), 2u);
    EXPECT_EQ(m.outlines[1].region, 7);
    EXPECT_EQ(m.outlines[1].segments.size(), 4u);
    EXPECT_EQ(checkInvariants(m, true), "");
    // A loop closed: every flag but the new outline's is clear.
    for (const auto& s : m.segments)
        EXPECT_FALSE(s.selected);
    EXPECT_TRUE(m.outlines[1].selected);
    EXPECT_FALSE(m.outlines[0].selected);

    // Selected as its four segments only: copied as loose segments, so the
    // loop their copies close takes the boundary code (3), not region 7.
    m.deselect(7);
    // Segments 0 to 3 are the source square, because copies are appended behind them.
    for (int s = 0; s < 4; ++s)
        m.segments[s].selected = true;
    rebuildSelection(m);
    // Shifting upwards keeps this copy clear of the first one, which lies to the right.
    EXPECT_EQ(CopySelection(m, shift(0, 2)), 0);
    ASSERT_EQ(m.outlines.size(), 3u);
    EXPECT_EQ(m.outlines[2].region, 3);
    EXPECT_EQ(m.undoCount, 2);
}

TEST_F(GeometryOps, CopiedLooseSegmentClosingALoopGivesItsBoundaryCode) {
    // Four loose segments around a square, boundary codes 5 to 8, with no
    // outline of their own. Their copies close a loop with the last one
    // (code 8), which becomes the new outline's region code; plainly and
    // in the chained copy alike.
    for (const bool chained : {false, true}) {
        RTriangleMesh c{30};
        c.tolerance = 1e-8;
        const int a = addPoint(c, 0, 0), b = addPoint(c, 1, 0), d = addPoint(c, 1, 1),
                  e = addPoint(c, 0, 1);
        int code = 5;
        for (auto [p, q] : {std::pair{a, b}, {b, d}, {d, e}, {e, a}})
            c.segments[connect(c, p, q)].boundaryCode = code++;
        ASSERT_EQ(c.outlines.size(), 1u);
        // Region 4 is none of the codes 5 to 8, so it could not pass for a boundary code if it
        // turned up in the result.
        c.outlines[0].region = 4;
        c.outlines.clear(); // the four segments now bound nothing
        c.deselect(7);
        for (auto& s : c.segments)
            s.selected = true;
        rebuildSelection(c);
        std::vector<RAutoConnect> plan;
        EXPECT_EQ(chained ? CopySelectionAutoConnect(c, shift(3, 0), 0.0, plan)
                          : CopySelection(c, shift(3, 0)),
                  0);
        // The copy's loop: the outline whose corners all lie at x >= 3.
        int found = 0;
        // The loop is found by position, not by index, because the joins of a chained copy can
        // close further loops. Those touch the source at x <= 1 and are skipped.
        for (const ROutline& o : c.outlines) {
            bool copied = true;
            for (int s : o.segments)
                copied = copied && c.points[c.segments[s].start].x >= 3 &&
                         c.points[c.segments[s].end].x >= 3;
            if (!copied) continue;
            ++found;
            EXPECT_EQ(o.segments.size(), 4u) << chained;
            EXPECT_EQ(o.region, 8) << chained;
        }
        EXPECT_EQ(found, 1) << chained;
        EXPECT_EQ(checkInvariants(c, false), "") << chained;
    }
}

TEST_F(GeometryOps, CopyFailingHalfWayRollsBack) {
    square(m, 0, 0, 1, 1);
    m.outlines[0].selected = true;
    const int lone = addPoint(m, 4, 4);
    m.points[lone].selected = true;
    rebuildSelection(m);
    // A corrupt segment after the good ones: its end names no point.
    RSegment bad;
    // Index 0 is a valid start, so only looking up the end fails.
    bad.start = 0;
    bad.end = 99;
    m.segments.push_back(bad);
    // The index goes straight into the selection list, behind the good segments, so that some work
    // is done before the copy fails.
    m.selSegments.push_back(static_cast<int>(m.segments.size()) - 1);
    m.PushFU();
    RTriangleMesh before{30};
    before = m;
    // The exception must reach the caller, but only after the mesh has been put back.
    EXPECT_THROW(CopySelection(m, shift(2, 0)), std::out_of_range);
    EXPECT_EQ(compareModels(m, before), "");
    // Only the frame pushed above remains; the failed copy adds none.
    EXPECT_EQ(m.undoCount, 1);
    // The ring still undoes to the frame taken before.
    EXPECT_TRUE(m.UndoFU());
}

TEST_F(GeometryOps, AutoConnectRotationChain) {
    for (double angle : {30.0, -30.0}) {
        RTriangleMesh r{30};
        r.tolerance = 1e-8;
        const int p = addPoint(r, 1, 0);
        r.points[p].selected = true;
        rebuildSelection(r);
        std::vector<RAutoConnect> plan;
        RTransformTexts texts;
        texts.angle = angle > 0 ? "30" : "-30";
        texts.rotateRepeat = "3";
        RTransform t;
        ASSERT_TRUE(ReadTransform(RTransform::Rotate, texts, true, t));
        EXPECT_EQ(CopySelectionAutoConnect(r, t, 0.0, plan), 0);
        ASSERT_EQ(r.points.size(), 4u);
        // A positive angle turns clockwise, so the copies of (1, 0) get a negative y.
        const double s = angle > 0 ? -1 : 1;
        EXPECT_EQ(r.points[1].x, 0.8660254038);
        EXPECT_EQ(r.points[1].y, s * 0.5);
        EXPECT_EQ(r.points[2].x, 0.5);
        EXPECT_EQ(r.points[2].y, s * 0.8660254038);
        EXPECT_EQ(r.points[3].x, 0.0);
        EXPECT_EQ(r.points[3].y, s * 1.0);
        // Three repetitions of one point give three joins, each from the previous copy to the next
        // and not back to the source.
        ASSERT_EQ(plan.size(), 3u);
        ASSERT_EQ(r.segments.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(plan[k].from, k);
            EXPECT_EQ(plan[k].to, k + 1);
            // The radius is the distance to the centre, 1, and its sign follows the turning
            // direction: positive for 30, negative for -30.
            EXPECT_NEAR(plan[k].radius, -s, 1e-9);
            const RSegment& j = r.segments[k];
            EXPECT_EQ(j.start, k);
            EXPECT_EQ(j.end, k + 1);
            EXPECT_NEAR(j.radius, -s, 1e-9);
            EXPECT_EQ(j.type, 0);
            EXPECT_EQ(j.boundaryCode, 0);
            // With a default length of 0 a join is not subdivided.
            EXPECT_EQ(j.division, 1);
            // The arc runs about the centre: its handle lies on the unit circle.
            EXPECT_NEAR(std::hypot(j.hx, j.hy), 1.0, 1e-9);
        }
        EXPECT_EQ(r.undoCount, 1);
        EXPECT_EQ(checkInvariants(r, true), "");
    }
}

TEST_F(GeometryOps, AutoConnectDoubleShiftMakesTwoQuadrilaterals) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 0, 1);
    const int s = connect(m, a, b);
    // Only the segment is selected; its end points are copied along with it.
    m.segments[s].selected = true;
    rebuildSelection(m);
    std::vector<RAutoConnect> plan;
    EXPECT_EQ(CopySelectionAutoConnect(m, shift(1, 0, 2), 0.25, plan), 0);
    EXPECT_EQ(m.points.size(), 6u);
    EXPECT_EQ(m.segments.size(), 7u); // the source, two copies, four joins
    ASSERT_EQ(plan.size(), 4u);
    // Each repetition appends its points in source order: 2 and 3, then 4 and 5.
    EXPECT_EQ(pointAt(m, 1, 0), 2);
    EXPECT_EQ(pointAt(m, 2, 1), 5);
    ASSERT_EQ(m.outlines.size(), 2u);
    // The two unit squares share the middle segment, the first copy.
    for (const ROutline& o : m.outlines) {
        EXPECT_EQ(o.segments.size(), 4u);
        EXPECT_EQ(o.region, 0);
        EXPECT_NEAR(std::fabs(o.area), 1.0, 1e-12);
    }
    // Joining segments are straight Inner borders divided by the default length.
    for (size_t j = 3; j < 7; ++j) {
        // Joins follow the source and its two copies, hence indices 3 to 6. Each is 1 long, so a
        // default length of 0.25 gives 4 divisions.
        EXPECT_EQ(m.segments[j].radius, 0.0);
        EXPECT_EQ(m.segments[j].type, 0);
        EXPECT_EQ(m.segments[j].division, 4);
    }
    // The chained copy opens no new group, unlike the plain copy.
    EXPECT_EQ(m.groupCount, 1);
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(GeometryOps, AutoConnectMirrorAndStopAfterFailure) {
    const int a = addPoint(m, 1, 0);
    const int b = addPoint(m, 1, 1);
    const int s = connect(m, a, b, 0, 0.8);
    m.segments[s].selected = true;
    rebuildSelection(m);
    std::vector<RAutoConnect> plan;
    EXPECT_EQ(CopySelectionAutoConnect(m, mirror(0, 0, 0, 1), 0.0, plan), 0);
    // The source, its mirror image and a join for each end point; together they close one loop.
    ASSERT_EQ(m.segments.size(), 4u);
    EXPECT_EQ(m.segments[1].radius, -0.8); // the copied arc is mirrored
    EXPECT_EQ(m.points[m.segments[1].start].x, -1.0);
    EXPECT_EQ(m.outlines.size(), 1u);

    // A chain that runs into an obstacle in its second repetition stops
    // there; the copies made are still joined.
    RTriangleMesh r{30};
    r.tolerance = 1e-8;
    const int p = addPoint(r, 0, 0);
    addPoint(r, 2, 0); // where the second copy would go
    r.points[p].selected = true;
    rebuildSelection(r);
    ScriptedPrompt prompt;
    // The first copy lands on (1, 0) and the second is refused at (2, 0). The remaining three
    // repetitions are not tried, so the result is 1 and not 4.
    EXPECT_EQ(CopySelectionAutoConnect(r, shift(1, 0, 5), 0.0, plan), 1);
    EXPECT_EQ(r.points.size(), 3u);
    // The plan still held the joins of the mirror copy; the call replaces them instead of adding
    // to them.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(r.segments.size(), 1u);
    EXPECT_TRUE(prompt.asked.empty()); // no summary from the chain
}

TEST_F(GeometryOps, AutoConnectOutlineCopyClearsPointSelection) {
    square(m, 0, 0, 1, 3);
    m.deselect(7);
    m.outlines[0].selected = true;
    const int lone = addPoint(m, 0.5, 5);
    m.points[lone].selected = true;
    rebuildSelection(m);
    std::vector<RAutoConnect> plan;
    EXPECT_EQ(CopySelectionAutoConnect(m, shift(2, 0, 2), 0.0, plan), 0);
    // Two copies of the square, chained; the lone point is not copied.
    EXPECT_EQ(m.points.size(), 13u);
    // The lone point's first copy would have been at (2.5, 5).
    EXPECT_EQ(pointAt(m, 2.5, 5), -1);
    EXPECT_NE(pointAt(m, 4, 0), -1);
    EXPECT_NE(pointAt(m, 5, 1), -1);
    // Four corners times two repetitions.
    EXPECT_EQ(plan.size(), 8u);
    // The copies are outlines of region 3.
    int copies = 0;
    for (const auto& o : m.outlines)
        if (o.region == 3) ++copies;
    // A lower bound for the source and its two copies, since joins can close loops of their own.
    EXPECT_GE(copies, 3);
    EXPECT_EQ(checkInvariants(m, false), "");
}

TEST_F(GeometryOps, TransformsBeyondTheNumberRangeAreRefused) {
    const int p = addPoint(m, 1e308, 0);
    m.points[p].selected = true;
    rebuildSelection(m);
    RTriangleMesh before{30};
    before = m;
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    // 1e308 + 1e308 exceeds the largest double, about 1.8e308, and would become infinite.
    EXPECT_FALSE(MoveSelection(m, shift(1e308, 0)));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_EQ(compareModels(m, before), "");
    EXPECT_EQ(CopySelection(m, shift(1e308, 0)), 1);
    EXPECT_EQ(m.points.size(), 1u);
    std::vector<RAutoConnect> plan;
    // The first repetition already fails, so the chain stops there with one refusal and an empty
    // plan.
    EXPECT_EQ(CopySelectionAutoConnect(m, shift(1e308, 0, 2), 0.0, plan), 1);
    EXPECT_TRUE(plan.empty());
    EXPECT_EQ(m.points.size(), 1u);
}
