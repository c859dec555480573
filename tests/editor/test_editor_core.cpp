// The editor's model side: the checked append, the division proposal, picking,
// the Edit menu's states, Delete, view fit and the segment pictures.
#include "editor/AddSegment.h"
#include "editor/EditCommands.h"
#include "editor/HitTest.h"
#include "editor/SegmentPicture.h"
#include "editor/Selection.h"
#include "mesh/AdjustMeshSize.h"
#include "platform/Prompt.h"
#include "tests/editor/editor_fixtures_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace edtest;

namespace {

// Each row runs on its own mesh of five points and no segments, so no row depends on an earlier
// one. Code 1 stands for arguments outside their range: end = 5 is one past the last index 4, and
// a bias of 0.999 passes while 1 and -1 fail. Code 3 stands for an obstacle on the way, here point
// 2 at (1, 0) on the chord from (0, 0) to (2, 0).
TEST(AddSegment, ReturnCodes) {
    struct Case {
        const char* what;
        // The fields from here to code follow the argument order of AddSegment, except that bias
        // comes after radius there too and delp and the final flag are passed separately.
        int start, end;
        double radius, bias;
        int division, type, code;
        int expected;
    };
    // Points: 0 (0,0), 1 (2,0), 2 (1,0) lies between them, 3 (0,2), 4 (2,2).
    const Case cases[] = {
        {"appended", 0, 3, 0, 0, 1, 1, 1, 0},
        {"start out of range", -1, 3, 0, 0, 1, 1, 1, 1},
        {"end out of range", 0, 5, 0, 0, 1, 1, 1, 1},
        {"start = end", 3, 3, 0, 0, 1, 1, 1, 1},
        {"bias -1", 0, 3, 0, -1, 1, 1, 1, 1},
        {"bias 1", 0, 3, 0, 1, 1, 1, 1, 1},
        {"bias 0.999", 0, 3, 0, 0.999, 1, 1, 1, 0},
        {"division 0", 0, 3, 0, 0, 0, 1, 1, 1},
        {"division above the limit", 0, 3, 0, 0, kMaxSegmentDivision + 1, 1, 1, 1},
        {"boundary code -1", 0, 3, 0, 0, 1, 1, -1, 1},
        {"radius not finite", 0, 3, NAN, 0, 1, 1, 1, 1},
        {"through a point", 0, 1, 0, 0, 1, 1, 1, 3},
        {"inner border appended", 3, 4, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RTriangleMesh m(30);
        addPoint(m, 0, 0);
        addPoint(m, 2, 0);
        addPoint(m, 1, 0);
        addPoint(m, 0, 2);
        addPoint(m, 2, 2);
        platform::ScriptedPrompt prompt;
        // An arbitrary non-zero start value: the last argument of the call is false, so delp must
        // come back unchanged whether the segment is appended or refused.
        double delp = 0.7;
        const int r = editor::AddSegment(m, delp, c.start, c.end, c.radius, c.bias, c.division,
                                         c.type, c.code, false);
        EXPECT_EQ(r, c.expected) << c.what;
        // A refusal must leave the segment list empty, so the checks have to finish before
        // anything is appended.
        EXPECT_EQ(m.segments.size(), c.expected == 0 ? 1u : 0u) << c.what;
        // These refusals are silent. The one message AddSegment shows in these tests belongs to
        // code 2.
        EXPECT_TRUE(prompt.asked.empty()) << c.what;
        EXPECT_EQ(delp, 0.7) << c.what;
        // The obstacle is reported through the selection: the point in the way is marked so that
        // the user can see it.
        if (c.expected == 3) {
            EXPECT_TRUE(m.points[2].selected) << c.what;
        }
        if (c.expected == 0) {
            const RSegment& s = m.segments[0];
            EXPECT_TRUE(s.selected);
            // The append has to keep both directions in step: the segment names its end points,
            // and both points list the segment's index.
            EXPECT_EQ(m.points[c.start].segments, std::vector<int>{0});
            EXPECT_EQ(m.points[c.end].segments, std::vector<int>{0});
            // Points joined by a segment belong to one group, so the append has to bring both ends
            // to the same group number.
            EXPECT_EQ(m.points[c.start].group, m.points[c.end].group);
        }
    }
}

// Two outline segments already meet at c. A third one ending there would make the outline branch,
// which is refused with code 2 and a message, while type 0 may branch freely.
TEST(AddSegment, InvalidOutlineAndInnerBorderInstead) {
    RTriangleMesh m(30);
    const int c = addPoint(m, 0, 0);
    const int a = addPoint(m, 1, 0);
    const int b = addPoint(m, 0, 1);
    const int d = addPoint(m, -1, -1);
    join(m, c, a);
    join(m, c, b);
    platform::ScriptedPrompt prompt;
    // The answer is queued before the call, because the message box is asked for inside
    // AddSegment.
    prompt.answer(platform::resOK);
    double delp = 0;
    EXPECT_EQ(editor::AddSegment(m, delp, d, c, 0, 0, 1, 1, 1, false), 2);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Outline!"});
    // Still the two joined segments: the refused one has left nothing behind.
    EXPECT_EQ(m.segments.size(), 2u);
    // Same ends and values with only the type changed from 1 to 0, so the outline rule alone
    // decides between 2 and 0.
    EXPECT_EQ(editor::AddSegment(m, delp, d, c, 0, 0, 1, 0, 1, false), 0);
    EXPECT_EQ(m.segments.size(), 3u);
}

TEST(AddSegment, CrossingSegmentIsSelected) {
    RTriangleMesh m(30);
    // A vertical type 0 segment at x = 1. The new chord along y = 0 cuts it at (1, 0), away from
    // the end points of both, so no shared point excuses the contact.
    join(m, addPoint(m, 1, -1), addPoint(m, 1, 1), 0, 0);
    const int a = addPoint(m, 0, 0), b = addPoint(m, 2, 0);
    double delp = 0;
    EXPECT_EQ(editor::AddSegment(m, delp, a, b, 0, 0, 1, 1, 1, false), 3);
    // With no point in the way it is the crossed segment that gets selected.
    EXPECT_TRUE(m.segments[0].selected);
    EXPECT_EQ(m.segments.size(), 1u);
}

TEST(AddSegment, SecondSegmentAlongAnExistingOneIsAnObstacle) {
    RTriangleMesh m(30);
    const int a = addPoint(m, 0, 0), b = addPoint(m, 1, 0);
    double delp = 0;
    ASSERT_EQ(editor::AddSegment(m, delp, a, b, 0, 0, 1, 1, 1, false), 0);
    // A successful append leaves the new segment selected. Clearing the flag makes sure that the
    // selection found below comes from the refused call.
    m.segments[0].selected = false;
    // The same chord either way round, and the same arc walked backwards.
    EXPECT_EQ(editor::AddSegment(m, delp, b, a, 0, 0, 1, 0, 1, false), 3);
    EXPECT_TRUE(m.segments[0].selected);
    EXPECT_EQ(m.segments.size(), 1u);
    RTriangleMesh n(30);
    const int c = addPoint(n, 0, 0), d = addPoint(n, 1, 0);
    ASSERT_EQ(editor::AddSegment(n, delp, c, d, 1.0, 0, 1, 0, 1, false), 0);
    // Swapping the ends turns left into right and negating the radius turns it back, so this is
    // the same curve as the first arc. Comparing only start and end in order, or only the radius,
    // would miss it.
    EXPECT_EQ(editor::AddSegment(n, delp, d, c, -1.0, 0, 1, 0, 1, false), 3);
    EXPECT_EQ(n.segments.size(), 1u);
}

TEST(AddSegment, ClosingALoopMakesAnOutlineWithRegionZeroAndSetsTheStandardLength) {
    RTriangleMesh m(30);
    const int p = addPoint(m, 0, 0);
    addPoint(m, 1, 0);
    addPoint(m, 1, 1);
    addPoint(m, 0, 1);
    // Makes the open chain 0-1-2-3, which only lacks the segment from 3 to 0.
    for (int k = 0; k < 3; ++k)
        join(m, p + k, p + k + 1);
    double delp = 0;
    EXPECT_EQ(editor::AddSegment(m, delp, 3, 0, 0, 0, 4, 1, 1, true), 0);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_EQ(m.outlines[0].region, 0);
    // The true flag at the end of the call stores length / division as the standard length: 1 / 4
    // = 0.25.
    EXPECT_DOUBLE_EQ(delp, 0.25);
    // A quarter circle of radius 1 (length pi / 2) in 4 divisions.
    RTriangleMesh n(30);
    // The chord is sqrt(2) long, which with radius 1 spans a right angle. The arc length has to be
    // used, as the chord would give about 0.354 instead of pi / 8, about 0.393.
    const int a = addPoint(n, 0, 0), b = addPoint(n, 1, 1);
    EXPECT_EQ(editor::AddSegment(n, delp, a, b, 1.0, 0, 4, 1, 1, true), 0);
    EXPECT_NEAR(delp, M_PI / 8, 1e-12);
}

// ProposeDivision takes the length, the standard length and the current division. It divides the
// first by the second and keeps the result between 1 and kMaxSegmentDivision; without a usable
// quotient it keeps the current division.
TEST(DivisionProposal, CasesAndLimits) {
    // Two points 2 apart, radius 1.5: the arc length 2 * 1.5 * asin(2/3).
    double L = 0;
    RTriangleMesh::segmentLength(0, 0, 2, 0, 1.5, L);
    EXPECT_NEAR(L, 2.1892, 1e-4);
    // 2.1892 / 0.5 is about 4.38, which gives 4.
    EXPECT_EQ(editor::ProposeDivision(L, 0.5, 1), 4);
    RTriangleMesh::segmentLength(0, 0, 2, 0, 1.0, L); // half the chord: the half circle
    EXPECT_DOUBLE_EQ(L, M_PI);
    EXPECT_EQ(editor::ProposeDivision(1.0, 0.25, 1), 4);
    // A standard length of 0 means that none is set, so there is nothing to divide by and the
    // current value stays.
    EXPECT_EQ(editor::ProposeDivision(1.0, 0.0, 1), 1);
    EXPECT_EQ(editor::ProposeDivision(1.0, 0.0, 7), 7);    // kept
    // The quotient 1e-11 would become 0 as an integer, and a segment needs at least one division.
    EXPECT_EQ(editor::ProposeDivision(1e-9, 100.0, 1), 1); // never 0
    // A length of zero gives 1 even though the current division is 3.
    EXPECT_EQ(editor::ProposeDivision(0.0, 1.0, 3), 1);
    // The quotient 1e300 fits no int, so the limit must be applied while the value is still a
    // double: converting it first would be undefined behaviour.
    EXPECT_EQ(editor::ProposeDivision(1.0, 1e-300, 1), kMaxSegmentDivision);
    // Here the quotient itself overflows to infinity. Both inputs are finite, so this counts as
    // too large and gives the limit, unlike the infinite length below, which keeps the current
    // division.
    EXPECT_EQ(editor::ProposeDivision(1e300, 1e-300, 1), kMaxSegmentDivision);
    EXPECT_EQ(editor::ProposeDivision(NAN, 0.5, 2), 2);
    EXPECT_EQ(editor::ProposeDivision(1.0, NAN, 2), 2);
    EXPECT_EQ(editor::ProposeDivision(INFINITY, 0.5, 2), 2);
}

TEST(StatusTexts, ExactFormatsWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; "." is checked either way
    // Each number takes 14 characters with 7 decimals: five blanks and the nine characters of
    // 0.0000000.
    EXPECT_EQ(editor::CursorText(0, 1.5), "     0.0000000,     1.5000000");
    EXPECT_EQ(editor::CursorText(-12.25, 3), "   -12.2500000,     3.0000000");
    EXPECT_EQ(editor::Fixed14(0.5), "     0.5000000");
    RTriangleMesh m(30);
    m.gridPoints.resize(7);
    m.cells.resize(4);
    EXPECT_EQ(editor::MeshSizeText(m), "7 Grids, 4 Triangles");
    // The locale belongs to the whole process and would leak into later tests. The checks above
    // are EXPECTs, which do not leave the function, so a failed one still gets here.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A 500 x 400 view of the box [0, 10] x [0, 5]: scale 40, calcPX(0) = 50.
RCoord view(const RTriangleMesh& m) {
    // Ten units at 40 pixels take 400 of the 500 pixels in width, which leaves 50 on either side.
    // Pixel y grows downwards, so a larger model y has a smaller pixel y.
    RCoord c(500, 400);
    c.xmin = 0;
    c.xmax = 10;
    c.ymin = 0;
    c.ymax = 5;
    // Has to follow the four limits, from which the scale and the offsets are worked out.
    c.calcScaleData();
    (void)m;
    return c;
}

TEST(HitTest, PrioritiesAndDistance) {
    RTriangleMesh m(30);
    square(m, 0, 0, 4); // points 0..3, segments 0..3, outline 0
    const RCoord c = view(m);
    // The pixel offsets in the table below only hold for this scale, so a different one stops the
    // test here.
    ASSERT_EQ(c.scale, 40);
    ASSERT_EQ(c.calcPX(0), 50);
    ASSERT_EQ(m.outlines.size(), 1u);
    // A point close to segment 0's handle (2, 0).
    addPoint(m, 2.05, 0.1);
    struct Case {
        double x, y;
        int dx, dy;
        int kind, index;
    };
    const RSegment& s0 = m.segments[0];
    const ROutline& o = m.outlines[0];
    // The reach is 5 pixels on either axis, measured separately: (5, -5) still hits and 6 misses.
    // Point 4 lies 2 pixels right of and 4 above the handle of segment 0. One pixel right of the
    // handle both are in reach and the point wins; five pixels left of it the point is 7 away and
    // the segment is hit.
    const Case cases[] = {
        {0, 0, 0, 0, editor::hitPoint, 0},
        {0, 0, 5, -5, editor::hitPoint, 0},
        {0, 0, 6, 0, editor::hitNothing, -1},
        {0, 0, 0, 6, editor::hitNothing, -1},
        {s0.hx, s0.hy, 1, 0, editor::hitPoint, 4}, // the point beats the handle
        {s0.hx, s0.hy, -5, 0, editor::hitSegment, 0},
        {o.hx, o.hy, 0, 0, editor::hitOutline, 0},
        {4, 4, 1, 1, editor::hitPoint, 2},
    };
    for (const Case& k : cases) {
        // Starts with a value that is no expected result, so findObject must write kind itself,
        // also when it hits nothing.
        int kind = -7, index = -1;
        editor::findObject(m, c, false, c.calcPX(k.x) + k.dx, c.calcPY(k.y) + k.dy, kind, index);
        EXPECT_EQ(kind, k.kind) << k.x << "," << k.y << " +" << k.dx << "," << k.dy;
        if (k.kind) {
            EXPECT_EQ(index, k.index);
        }
        // The mesh view hits nothing.
        editor::findObject(m, c, true, c.calcPX(k.x) + k.dx, c.calcPY(k.y) + k.dy, kind, index);
        EXPECT_EQ(kind, editor::hitNothing);
    }
    // Among equals the highest index wins.
    addPoint(m, 0.01, 0.01);
    // The new point 5 is 0.4 pixels from point 0 on both axes, so both are in reach of the click.
    int kind = 0, index = -1;
    editor::findObject(m, c, false, c.calcPX(0), c.calcPY(0), kind, index);
    EXPECT_EQ(kind, editor::hitPoint);
    EXPECT_EQ(index, 5);
}

// The steps share one mesh, and each starts from the selection the previous one left. Inserting or
// moving a step changes what the following ones must expect.
TEST(HitTest, ClicksBandsAndShift) {
    RTriangleMesh m(30);
    square(m, 0, 0, 4);
    const RCoord c = view(m);
    const int x0 = c.calcPX(0), y0 = c.calcPY(0), x4 = c.calcPX(4), y4 = c.calcPY(4);
    // Writes the selection as one character per object in index order: points, segments and
    // outlines, separated by bars. "P...|....|." is point 0 alone.
    auto flags = [&] {
        std::string s;
        for (auto& p : m.points)
            s += p.selected ? 'P' : '.';
        s += '|';
        for (auto& g : m.segments)
            s += g.selected ? 'S' : '.';
        s += '|';
        for (auto& o : m.outlines)
            s += o.selected ? 'O' : '.';
        return s;
    };
    struct Step {
        const char* what;
        bool dragging;
        // The press position px, py and the release position rx, ry in pixels. Clicks pass 0, 0 as
        // the press position, since only the release counts for them.
        int px, py, rx, ry;
        bool shift;
        const char* after;
    };
    // A drag is a band only if it measures at least 7 pixels on both axes: 7x7 is one, while 100x5
    // and 6x50 act as a click at the release. A band takes segments and outlines by their handles
    // and includes its own border. The reversed band runs from y0 up to 20 pixels below y4, so it
    // misses points 2 and 3 and the handle of segment 2 on the top edge.
    const Step steps[] = {
        {"click on point 0", false, 0, 0, x0, y0, false, "P...|....|."},
        {"100x5 drag is a click at the release", true, x4 - 100, y4 - 5, x4, y4, false,
         "..P.|....|."},
        {"shift click adds", false, 0, 0, x0, y0, true, "P.P.|....|."},
        {"shift click toggles off", false, 0, 0, x0, y0, true, "..P.|....|."},
        {"click on empty space clears", false, 0, 0, 10, 10, false, "....|....|."},
        {"band around everything", true, x0 - 1, y0 + 1, x4 + 1, y4 - 1, false, "PPPP|SSSS|O"},
        {"shift click on empty space keeps", false, 0, 0, 10, 10, true, "PPPP|SSSS|O"},
        {"reversed band, border inside", true, x4, y0, x0, y4 + 20, false, "PP..|SS.S|O"},
        {"band of the bottom edge only", true, x0 - 7, y0 + 7, x4 + 7, y0 - 7, false,
         "PP..|S...|."},
        {"shift band toggles", true, x4 + 7, y0 + 7, x4 - 7, y4 - 7, true, "P.P.|SS..|."},
        {"7x7 drag is a band", true, x0 - 3, y0 - 3, x0 + 4, y0 + 4, false, "P...|....|."},
        {"6x50 drag is a click", true, x4 + 3, y4 - 50, x4 + 3 + 6, y4, false, "....|....|."},
    };
    for (const Step& s : steps) {
        editor::SelectRelease(m, c, false, s.dragging, s.px, s.py, s.rx, s.ry, s.shift);
        EXPECT_EQ(flags(), s.after) << s.what;
    }
    // The mesh view: a click or band selects nothing; without Shift it clears.
    editor::SelectAll(m);
    // With Shift the band would toggle everything off in the editing view. Here it finds no
    // object, so the full selection stays.
    editor::SelectRelease(m, c, true, true, x0 - 1, y0 + 1, x4 + 1, y4 - 1, true);
    EXPECT_EQ(flags(), "PPPP|SSSS|O");
    editor::SelectRelease(m, c, true, false, 0, 0, x0, y0, false);
    EXPECT_EQ(flags(), "....|....|.");
}

TEST(Selection, ListsSkipHiddenObjectsAndStayAscending) {
    RTriangleMesh m(30);
    square(m, 0, 0, 1);
    editor::SelectAll(m);
    // Hiding does not clear the selected flag. RebuildSelection has to leave hidden objects out of
    // the lists, or commands would act on things the user cannot see.
    m.points[1].excluded = true;
    m.segments[2].excluded = true;
    editor::RebuildSelection(m);
    EXPECT_EQ(m.selPoints, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(m.selSegments, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(m.selOutlines, (std::vector<int>{0}));
    // A point on a closed outline is fixed. The free segment and the single point below belong to
    // no loop and are not.
    EXPECT_TRUE(editor::MustBeFixedPt(m, 0));
    const int lone = addPoint(m, 5, 5);
    const int tail = addPoint(m, 6, 5);
    join(m, lone, tail, 0, 0);
    EXPECT_FALSE(editor::MustBeFixedPt(m, lone));
    EXPECT_FALSE(editor::MustBeFixedPt(m, addPoint(m, 9, 9)));
    // The overload with this table saves finding the loops again for each point. It must be built
    // after the last join, and both overloads have to agree for every point.
    const auto inLoop = editor::SegmentsInLoops(m);
    for (int p = 0; p < static_cast<int>(m.points.size()); ++p)
        EXPECT_EQ(editor::MustBeFixedPt(m, inLoop, p), editor::MustBeFixedPt(m, p)) << p;
}

TEST(EditMenu, EnableTable) {
    RTriangleMesh m(30);
    // The tests set the selected flags directly, while the menu state goes by the selection lists,
    // so these are rebuilt before each query.
    auto state = [&] {
        editor::RebuildSelection(m);
        return editor::EditMenuState(m);
    };
    editor::REditMenuState s = state();
    EXPECT_FALSE(s.undo || s.redo || s.del || s.copy || s.move || s.divide || s.roundCorner ||
                 s.adjustMeshSize);
    const int a = addPoint(m, 0, 0);
    // Saves one frame before the next change, which is what makes undo available further down.
    m.PushFU();
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 1, 1);
    join(m, a, b);
    join(m, b, c);
    // A lone selected point: delete, copy, move; not round corner (no segments).
    m.points[a].selected = false;
    m.points[c].selected = false;
    const int d = addPoint(m, 5, 5);
    m.points[d].selected = true;
    s = state();
    EXPECT_TRUE(s.del && s.copy && s.move && s.adjustMeshSize);
    EXPECT_FALSE(s.divide || s.roundCorner);
    EXPECT_TRUE(s.undo);
    EXPECT_FALSE(s.redo);
    // The corner b: two straight Outline segments.
    m.deselect(7);
    m.points[b].selected = true;
    s = state();
    EXPECT_TRUE(s.roundCorner && s.move);
    // Bending one of the two segments is enough to rule out a round corner. The radius is then put
    // back, so that the type change below is tested alone.
    m.segments[1].radius = 2;
    EXPECT_FALSE(state().roundCorner);
    m.segments[1].radius = 0;
    m.segments[1].type = 0;
    EXPECT_FALSE(state().roundCorner);
    // A selected segment: divide, delete, copy; move needs a point.
    m.deselect(7);
    m.segments[0].selected = true;
    s = state();
    EXPECT_TRUE(s.divide && s.del && s.copy);
    EXPECT_FALSE(s.move);
    // A selected outline alone: copy only; with a point, no move.
    RTriangleMesh q(30);
    square(q, 0, 0, 1);
    q.outlines[0].selected = true;
    editor::RebuildSelection(q);
    s = editor::EditMenuState(q);
    EXPECT_TRUE(s.copy);
    EXPECT_FALSE(s.del || s.move);
    q.outlines[0].selected = false;
    // The point could be moved if it stood alone. As part of the outline it is fixed, so a
    // selected point does not suffice for Move.
    q.points[0].selected = true; // pinned by the outline
    editor::RebuildSelection(q);
    EXPECT_FALSE(editor::EditMenuState(q).move);

    // Undo never past the oldest frame.
    RTriangleMesh u(30);
    addPoint(u, 0, 0);
    EXPECT_FALSE(editor::EditMenuState(u).undo);
    u.PushFU();
    addPoint(u, 1, 0);
    EXPECT_TRUE(editor::EditMenuState(u).undo);
    // The frame was pushed with one point present, so undo returns to one point. The state with
    // two points must survive for redo.
    ASSERT_TRUE(u.UndoFU());
    EXPECT_EQ(u.points.size(), 1u);
    EXPECT_FALSE(editor::EditMenuState(u).undo);
    EXPECT_TRUE(editor::EditMenuState(u).redo);
    ASSERT_TRUE(u.RedoFU());
    EXPECT_EQ(u.points.size(), 2u);
    EXPECT_FALSE(editor::EditMenuState(u).redo);
}

TEST(Delete, PointWithThreeSegmentsInOneFrame) {
    RTriangleMesh m(30);
    const int c = addPoint(m, 0, 0);
    // The first pair gives the list its element type, so the others can be plain braces. The
    // segments are type 0, which allows three of them to meet at one point.
    for (auto [x, y] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {-1.0, -1.0}})
        join(m, c, addPoint(m, x, y), 0, 0);
    m.points[c].selected = true;
    editor::RebuildSelection(m);
    const int before = m.undoCount;
    editor::DeleteSelection(m);
    // The point and its three segments go in one step. A frame for each removed object would need
    // several undos to bring them back.
    EXPECT_EQ(m.undoCount, before + 1);
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_TRUE(m.segments.empty());
    // The surviving points must also drop the deleted segments from their own lists, or they would
    // keep indices that no longer exist.
    for (const RPoint& p : m.points)
        EXPECT_TRUE(p.segments.empty());
    ASSERT_TRUE(m.UndoFU());
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.segments.size(), 3u);
}

TEST(Delete, SegmentsAndPointsFromTheListEnds) {
    RTriangleMesh m(30);
    square(m, 0, 0, 1);
    // The second square adds points 4 to 7 and segments 4 to 7. Point 4 is the end of segments 4
    // and 7, which have to go with it.
    square(m, 3, 0, 1);
    m.segments[1].selected = true;
    m.segments[6].selected = true;
    m.points[4].selected = true;
    editor::RebuildSelection(m);
    editor::DeleteSelection(m);
    EXPECT_EQ(m.points.size(), 7u);
    EXPECT_EQ(m.segments.size(), 4u); // 8 - 2 selected - 2 more at point 4
    for (const RSegment& s : m.segments) {
        // Removing point 4 moves the later points down by one. An end still stored as 7 would
        // point past the remaining indices 0 to 6.
        EXPECT_LT(s.start, 7);
        EXPECT_LT(s.end, 7);
    }
    // Both loops have lost a segment, so neither square is an outline any more.
    EXPECT_TRUE(m.outlines.empty());
}

TEST(ViewFit, EnlargeNeedsTwoAndReduceShowsAll) {
    RTriangleMesh m(30);
    square(m, 0, 0, 4);
    m.points[0].selected = true;
    editor::RebuildSelection(m);
    // One point spans no area to fit, so the call fails and must not hide anything.
    EXPECT_FALSE(editor::Enlarge(m));
    for (const RPoint& p : m.points)
        EXPECT_FALSE(p.excluded);
    m.points[1].selected = true;
    editor::RebuildSelection(m);
    EXPECT_TRUE(editor::Enlarge(m));
    EXPECT_FALSE(m.points[0].excluded);
    EXPECT_FALSE(m.points[1].excluded);
    EXPECT_TRUE(m.points[2].excluded);
    // Even segment 0 is hidden, although both its ends stay visible: what counts is its own
    // selection, not that of its points.
    for (const RSegment& s : m.segments)
        EXPECT_TRUE(s.excluded);
    editor::Reduce(m);
    for (const RPoint& p : m.points)
        EXPECT_FALSE(p.excluded);
    for (const RSegment& s : m.segments)
        EXPECT_FALSE(s.excluded);
}

TEST(SegmentPicture, ArcsOneOrTwoPiecesAndDegenerateHalfCircle) {
    RTriangleMesh m(30);
    const int a = addPoint(m, 0, 0), b = addPoint(m, 2, 0);
    // Radius 1.5: less than a quarter circle, one piece.
    join(m, a, b, 1.5);
    // With a chord of 2, radius 1.5 spans 2 * asin(1 / 1.5), about 84 degrees, and radius 1.2
    // about 113 degrees. A quarter circle is the most that one Bézier piece covers here.
    editor::RSegmentPicture pic;
    ASSERT_TRUE(editor::SegmentPicture(m, 0, false, pic));
    EXPECT_FALSE(pic.straight);
    EXPECT_EQ(pic.pieces.size(), 1u);
    // Radius 1.2: more than a quarter circle, two pieces meeting at the handle.
    const int c = addPoint(m, 0, 5), d = addPoint(m, 2, 5);
    join(m, c, d, 1.2);
    ASSERT_TRUE(editor::SegmentPicture(m, 1, false, pic));
    // The same picture object is filled again, so exactly two pieces also shows that the one from
    // the previous call is gone.
    ASSERT_EQ(pic.pieces.size(), 2u);
    EXPECT_NEAR(pic.pieces[0].x[3], m.segments[1].hx, 1e-12);
    EXPECT_NEAR(pic.pieces[0].y[3], m.segments[1].hy, 1e-12);
    // Positive radius: the arc bulges to the left of start -> end (above here).
    EXPECT_GT(m.segments[1].hy, 5.0);
    // The Bézier midpoints lie on the circle within a small fraction of r.
    for (const editor::RBezier& z : pic.pieces) {
        // The value of a cubic Bézier at t = 1/2, with weights 1, 3, 3, 1 over 8. The distance to
        // the centre is compared there because the curve only approximates the circle between its
        // ends.
        const double mx = (z.x[0] + 3 * z.x[1] + 3 * z.x[2] + z.x[3]) / 8;
        const double my = (z.y[0] + 3 * z.y[1] + 3 * z.y[2] + z.y[3]) / 8;
        EXPECT_NEAR(std::hypot(mx - pic.cx, my - pic.cy), 1.2, 1e-3);
    }
    // Radius 0.5 below half the chord 1: drawn as the half circle the
    // checks see, centred on the chord's midpoint, with marks on it.
    const int e = addPoint(m, 0, -5), f = addPoint(m, 2, -5);
    m.segments.push_back(editor::CandidateSegment(m, e, f, 0.5, 0, 4, 0, 0));
    const int s = static_cast<int>(m.segments.size()) - 1;
    ASSERT_TRUE(editor::SegmentPicture(m, s, true, pic));
    EXPECT_FALSE(pic.straight);
    EXPECT_EQ(pic.cx, 1);
    EXPECT_EQ(pic.cy, -5);
    EXPECT_EQ(pic.radius, 1);
    ASSERT_EQ(pic.pieces.size(), 2u);
    EXPECT_NEAR(pic.pieces[0].x[3], 1, 1e-12); // the top of the half circle
    EXPECT_NEAR(pic.pieces[0].y[3], -4, 1e-12);
    // Four divisions have three inner boundaries. The ends get no mark, and the middle one falls
    // on the top of the half circle.
    ASSERT_EQ(pic.marks.size(), 3u);
    EXPECT_NEAR(pic.marks[1][0], 1, 1e-12);
    EXPECT_NEAR(pic.marks[1][1], -4, 1e-12);
    // Zero-length and non-finite segments are not drawn.
    const int g = addPoint(m, 7, 7);
    RSegment z = editor::CandidateSegment(m, g, g, 0, 0, 3, 0, 0);
    m.segments.push_back(z);
    EXPECT_FALSE(editor::SegmentPicture(m, static_cast<int>(m.segments.size()) - 1, true, pic));
    m.points[g].x = NAN;
    // The segment is built after the coordinate has become NaN, so the bad value reaches the
    // picture through its start point.
    RSegment w = editor::CandidateSegment(m, g, a, 0, 0, 3, 0, 0);
    m.segments.push_back(w);
    EXPECT_FALSE(editor::SegmentPicture(m, static_cast<int>(m.segments.size()) - 1, true, pic));
}

TEST(SegmentPicture, MarksFollowTheBiasLawAndTheLimit) {
    RTriangleMesh m(30);
    join(m, addPoint(m, 0, 0), addPoint(m, 0, 5), 0, 1, 4, 0.5);
    editor::RSegmentPicture pic;
    ASSERT_TRUE(editor::SegmentPicture(m, 0, true, pic));
    ASSERT_EQ(pic.marks.size(), 3u);
    // (q + 1) t / ((2t - 1) q + 1) for t = 1/4, 1/2, 3/4 and q = 0.5.
    EXPECT_NEAR(pic.marks[0][1], 2.5, 1e-12);
    // For t = 1/2 the term with 2t - 1 vanishes, leaving 1.5 * 0.5 = 0.75 of the length 5. A
    // positive bias thus moves the marks towards the end.
    EXPECT_NEAR(pic.marks[1][1], 3.75, 1e-12);
    EXPECT_NEAR(pic.marks[2][1], 4.5, 1e-12);
    // Set directly on the segment, past the range check of AddSegment. The picture has to apply
    // the limit itself, or it would build nearly two billion marks.
    m.segments[0].division = 2000000000; // far beyond the limit
    ASSERT_TRUE(editor::SegmentPicture(m, 0, true, pic));
    EXPECT_EQ(pic.marks.size(), static_cast<size_t>(kMaxSegmentDivision - 1));
}

TEST(SegmentPicture, DirectionMarkPointsFromStartToEnd) {
    RTriangleMesh m(30);
    join(m, addPoint(m, 0, 0), addPoint(m, 4, 0));
    const RCoord c = view(m);
    std::array<int, 3> px{}, py{};
    ASSERT_TRUE(editor::DirectionMark(c, m, 0, px, py));
    const int hx = c.calcPX(2), hy = c.calcPY(0);
    // The mark is a small triangle around the handle (2, 0): the tip 4 pixels ahead in the
    // direction of the segment, the two rear corners 4 behind and 3 to either side.
    EXPECT_EQ(px[1], hx + 4); // the tip
    EXPECT_EQ(py[1], hy);
    EXPECT_EQ(px[0], hx - 4 + 0);
    EXPECT_EQ(py[0], hy - 3 + 0);
    EXPECT_EQ(py[2], hy + 3);
}

// The handle (direction mark, hit spot, band test) sits on the curve the
// canvas draws: for an arc shorter than half its chord, the top of the half
// circle drawn in its place, not the chord's midpoint inside it.
TEST(SegmentPicture, HandleSitsOnTheDrawnCurve) {
    struct Case {
        const char* what;
        double radius;
        double x, y; // where the handle belongs; NAN: the model's handle point
    };
    // The chord runs from (2, 2) to (4, 2); a positive radius bulges left of
    // start -> end, here upwards.
    const Case cases[] = {
        {"half circle, positive radius", 0.5, 3, 3},
        {"half circle, negative radius", -0.5, 3, 1},
        {"tiny radius", 1e-3, 3, 3},
        {"radius of half the chord", 1, 3, 3},
        {"ordinary arc", 1.2, NAN, NAN},
        {"straight", 0, 3, 2},
    };
    // The first two rows have radii of 0.5 in size against half a chord of 1, so no such arc
    // exists and the half circle of radius 1 is used. Its top is at (3, 3), or at (3, 1) for the
    // negative radius.
    for (const Case& k : cases) {
        RTriangleMesh m(30);
        join(m, addPoint(m, 2, 2), addPoint(m, 4, 2), k.radius);
        const RCoord c = view(m);
        const double ex = std::isnan(k.x) ? m.segments[0].hx : k.x;
        const double ey = std::isnan(k.y) ? m.segments[0].hy : k.y;
        // Values outside the expected range, so a HandleSpot that writes nothing fails.
        double hx = -1, hy = -1;
        editor::HandleSpot(m, 0, hx, hy);
        EXPECT_NEAR(hx, ex, 1e-12) << k.what;
        EXPECT_NEAR(hy, ey, 1e-12) << k.what;
        const int X = c.calcPX(ex), Y = c.calcPY(ey);
        // The click on it picks the segment.
        int kind = 0, index = -1;
        editor::findObject(m, c, false, X + 2, Y - 2, kind, index);
        EXPECT_EQ(kind, editor::hitSegment) << k.what;
        // So does a band around it, and only there.
        m.deselect(7);
        // The band reaches 3 pixels around the handle, while the end points are 40 pixels away, so
        // it can take nothing but the segment.
        editor::findObjectInRange(m, c, false, X - 3, Y - 3, X + 3, Y + 3, false);
        EXPECT_TRUE(m.segments[0].selected) << k.what;
        EXPECT_FALSE(m.points[0].selected || m.points[1].selected) << k.what;
        // The direction mark's tip points from start to end beside it.
        std::array<int, 3> px{}, py{};
        ASSERT_TRUE(editor::DirectionMark(c, m, 0, px, py)) << k.what;
        // In the middle of an arc the tangent is parallel to the chord, so the tip lies 4 pixels
        // to the right whichever way the curve bulges.
        EXPECT_EQ(px[1], X + 4) << k.what;
        EXPECT_EQ(py[1], Y) << k.what;
    }
    // Away from the drawn half circle, at the chord's midpoint, nothing is hit.
    RTriangleMesh m(30);
    join(m, addPoint(m, 2, 2), addPoint(m, 4, 2), 0.5);
    const RCoord c = view(m);
    int kind = 0, index = -1;
    // The chord's midpoint is 40 pixels from the handle and from both end points, well beyond the
    // reach of 5.
    editor::findObject(m, c, false, c.calcPX(3), c.calcPY(2), kind, index);
    EXPECT_EQ(kind, editor::hitNothing);
    // The model's handle point is that midpoint of the half circle too.
    EXPECT_EQ(m.segments[0].hx, 3);
    EXPECT_EQ(m.segments[0].hy, 3);
    double hx, hy;
    editor::HandleSpot(m, 0, hx, hy);
    EXPECT_EQ(hx, 3);
    EXPECT_EQ(hy, 3);
}

TEST(PointAndSegmentAdds, RefusalsLeaveNoFrame) {
    RTriangleMesh m(30);
    join(m, addPoint(m, 0, 0), addPoint(m, 2, 0), 0, 1, 4);
    m.setTolerance(1e-8);
    // The frame count is noted so that a refused point can be seen to push none; otherwise Undo
    // would have a step without effect.
    const int frames = m.undoCount;
    EXPECT_FALSE(editor::AddPoint(m, 0, 0));   // on a point
    EXPECT_FALSE(editor::AddPoint(m, 1, 0));   // on the segment
    // Four divisions of a length of 2 put the inner division points at x = 0.5, 1 and 1.5.
    EXPECT_FALSE(editor::AddPoint(m, 0.5, 0)); // on a division point
    EXPECT_FALSE(editor::AddPoint(m, NAN, 1));
    EXPECT_EQ(m.undoCount, frames);
    const int groups = m.groupCount;
    EXPECT_TRUE(editor::AddPoint(m, 1, 1));
    EXPECT_EQ(m.undoCount, frames + 1);
    // A new point starts a group of its own, numbered with the old groupCount, which then goes up
    // by one.
    EXPECT_EQ(m.points.back().group, groups);
    EXPECT_EQ(m.groupCount, groups + 1);
    EXPECT_TRUE(m.points.back().selected);

    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    double delp = 0;
    m.deselect(7);
    // Point 2 (1, 1) above the middle: a segment from (1, 2) to (1, -1) crosses.
    const int top = static_cast<int>(m.points.size());
    // The points are put in directly, with their own group numbers, so that no undo frame is added
    // and the count below still tells whether the refused segment pushed one.
    m.points.push_back(RPoint{1, 3, {}, 0, m.groupCount++});
    m.points.push_back(RPoint{1, -1, {}, 0, m.groupCount++});
    EXPECT_EQ(editor::SegmentDialogApply(m, delp, top, top + 1, 0, 0, 1, 1, 1, false),
              editor::segCrossing);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Crossing!"});
    // The line x = 1 from y = 3 to y = -1 passes point 2 at (1, 1) and then segment 0 at (1, 0).
    // Both are selected, so the search must not stop at the first obstacle.
    EXPECT_TRUE(m.points[2].selected);
    EXPECT_TRUE(m.segments[0].selected);
    EXPECT_EQ(m.undoCount, frames + 1);
    // A bias of 1 is out of range and is reported as such although the way is blocked too: the
    // range is checked before the obstacles.
    EXPECT_EQ(editor::SegmentDialogApply(m, delp, top, top + 1, 0, 1, 1, 1, 1, false),
              editor::segOutOfRange);
    EXPECT_EQ(editor::SegmentDialogApply(m, delp, top, top, 0, 0, 1, 1, 1, false),
              editor::segOutOfRange);
}

} // namespace
