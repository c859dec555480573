// Geometric edit checks and their messages.
#include "domain_support.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace domaintest;
using platform::ScriptedPrompt;

namespace {
struct EditChecks : ::testing::Test {
    RTriangleMesh m{30};
    void SetUp() override { m.tolerance = 1e-6; }
};
} // namespace

TEST_F(EditChecks, ExistingPoint) {
    const int p = addPoint(m, 1, 1);
    addPoint(m, 3, 3);
    EXPECT_FALSE(m.existingPt(1, 1, p));
    EXPECT_TRUE(m.existingPt(1, 1, -1));
    EXPECT_TRUE(m.existingPt(1 + 0.5e-6, 1, -1));
    EXPECT_FALSE(m.existingPt(1 + 2e-6, 1, -1));
    EXPECT_TRUE(m.existingPt(3, 3, p));
}

TEST_F(EditChecks, OnSegmentNearEndsAndAlong) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int s = connect(m, a, b);
    EXPECT_TRUE(m.isOnSegment(&m.segments[s], 2 + 0.5e-6, 0)); // beyond the end, within tol
    EXPECT_TRUE(m.isOnSegment(&m.segments[s], 1, 0.5e-6));
    EXPECT_FALSE(m.isOnSegment(&m.segments[s], 1, 2e-6));
    EXPECT_FALSE(m.isOnSegment(&m.segments[s], 2 + 2e-6, 0));
    EXPECT_TRUE(m.isOnlineBySeg(s, 0.3, 0));
    EXPECT_TRUE(m.isOnline(0.3, 0));
    EXPECT_FALSE(m.isOnline(0.3, 0.3));
    // The segment's own end points do not count against it.
    ScriptedPrompt prompt;
    EXPECT_TRUE(m.SegmentTotalCheck(&m.segments[s], s));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(EditChecks, ArcIsTestedAsItsDivisionPolyline) {
    // Upper half circle from (1,0) to (-1,0) about the origin.
    const int a = addPoint(m, 1, 0);
    const int b = addPoint(m, -1, 0);
    RSegment arc = trial(m, a, b, -1, 2);
    // Two divisions: the polyline (1,0)-(0,1)-(-1,0).
    EXPECT_TRUE(m.isOnSegment(&arc, 0, 1));
    EXPECT_TRUE(m.isOnSegment(&arc, 0.5, 0.5));
    EXPECT_FALSE(m.isOnSegment(&arc, std::sqrt(0.5), std::sqrt(0.5))); // on the true arc
    EXPECT_FALSE(m.isOnSegment(&arc, 0, 0));                           // not the chord
    arc.division = 0;
    EXPECT_FALSE(m.isOnSegment(&arc, 0, 1)); // never hit
}

TEST_F(EditChecks, CrossingKinds) {
    auto seg = [&](double x1, double y1, double x2, double y2) {
        return trial(m, addPoint(m, x1, y1), addPoint(m, x2, y2));
    };
    struct Case {
        const char* what;
        double a[4], b[4];
        bool crossing;
    };
    const Case cases[] = {
        {"proper crossing", {0, 0, 2, 2}, {0, 2, 2, 0.5}, true},
        {"square diagonals", {0, 0, 2, 2}, {0, 2, 2, 0}, true},
        {"rectangle diagonals", {0, 0, 4, 2}, {0, 2, 4, 0}, true},
        {"equal pieces crossing at right angles", {-1, 0, 1, 0}, {0, -1, 0, 1}, true},
        {"T-contact", {0, 0, 2, 0}, {1, 0, 1, 1}, true},
        {"collinear overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, true},
        {"collinear, end to end", {0, 0, 1, 0}, {1, 0, 2, 0}, false},
        {"apart", {0, 0, 1, 0}, {0, 1, 1, 1}, false},
        {"line would cross, pieces do not", {0, 0, 1, 0}, {2, -1, 2, 1}, false},
    };
    for (const Case& c : cases) {
        // Points placed separately: no shared end points.
        RSegment a = seg(c.a[0], c.a[1], c.a[2], c.a[3]);
        RSegment b = seg(c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(m.isCrossingSegment(&a, &b), c.crossing) << c.what;
        EXPECT_EQ(m.isCrossingSegment(&b, &a), c.crossing) << c.what << " (swapped)";
    }
}

TEST_F(EditChecks, SharedEndsAreNotCrossings) {
    const int o = addPoint(m, 0, 0);
    const int p = addPoint(m, 1, 0);
    const int q = addPoint(m, 0, 1);
    const int r = addPoint(m, 2, 0);
    RSegment a = trial(m, o, p);
    RSegment b = trial(m, o, q);
    EXPECT_FALSE(m.isCrossingSegment(&a, &b));
    // Overlapping along one line from a shared end: the pieces meet at it.
    RSegment longer = trial(m, o, r);
    EXPECT_FALSE(m.isCrossingSegment(&longer, &a));
    EXPECT_FALSE(m.isCrossingSegment(&a, &longer));
    // Two arcs between the same points on opposite sides.
    for (int div : {1, 3, 8}) {
        RSegment up = trial(m, p, r, 0.6, div);
        RSegment down = trial(m, p, r, -0.6, div);
        RSegment up2 = trial(m, r, p, -0.6, 5);
        EXPECT_FALSE(m.isCrossingSegment(&up, &down));
        EXPECT_FALSE(m.isCrossingSegment(&down, &up2));
    }
}

TEST_F(EditChecks, ArcCrossesWhereItsChordDoesNot) {
    const int a = addPoint(m, -1, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 0, 0.5);
    const int d = addPoint(m, 0, 2);
    RSegment arc = trial(m, b, a, -1, 8); // upper half circle
    RSegment straight = trial(m, c, d);
    EXPECT_TRUE(m.isCrossingSegment(&arc, &straight));
    RSegment chord = trial(m, b, a);
    EXPECT_FALSE(m.isCrossingSegment(&chord, &straight));
    arc.division = 0;
    EXPECT_FALSE(m.isCrossingSegment(&arc, &straight));
    EXPECT_FALSE(m.isCrossingSegment(&straight, &arc));
}

TEST_F(EditChecks, SegmentTotalCheckMessages) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    connect(m, a, b);
    {
        // A T-contact without a shared point.
        const int c = addPoint(m, 1, 0);
        const int d = addPoint(m, 1, 1);
        RSegment t = trial(m, c, d);
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_FALSE(m.SegmentTotalCheck(&t, -1));
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Crossing!"});
        EXPECT_EQ(prompt.asked[0].buttons, unsigned(platform::btnOK));
    }
    {
        // The longer of two overlapping segments from a shared end.
        const int e = addPoint(m, 4, 0);
        RSegment longer = trial(m, a, e);
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_FALSE(m.SegmentTotalCheck(&longer, -1));
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"There is a POINT on the Segment."});
    }
    {
        // Leaving the shared end in another direction passes.
        const int f = addPoint(m, 0, 3);
        RSegment ok = trial(m, a, f);
        ScriptedPrompt prompt;
        EXPECT_TRUE(m.SegmentTotalCheck(&ok, -1));
        EXPECT_TRUE(prompt.asked.empty());
    }
}

TEST_F(EditChecks, ConnectionQueries) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    const int c = addPoint(m, 0, 1);
    const int s = connect(m, a, b);
    connect(m, a, c);
    m.segments[s].type = 0;
    EXPECT_EQ(m.isConnect(a, b), 0);
    EXPECT_EQ(m.isConnect(b, a), 0);
    EXPECT_EQ(m.isConnect(c, a), 1);
    EXPECT_EQ(m.isConnect(b, c), -1);
    int all = -1, outline = -1;
    m.countConnection(a, all, outline);
    EXPECT_EQ(all, 2);
    EXPECT_EQ(outline, 1);
    m.countConnection(b, all, outline);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(outline, 0);
}

TEST_F(EditChecks, PointTotalCheckRefusals) {
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 2, 0);
    const int c = addPoint(m, 5, 5);
    connect(m, a, b);
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_FALSE(m.PointTotalCheck(2, 0, c, 0));
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"There is a POINT at the coordinates."});
    }
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_FALSE(m.PointTotalCheck(1, 0, c, 0));
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"The Point is on the Segment."});
    }
    EXPECT_EQ(m.points[c].x, 5);
    EXPECT_EQ(m.points[c].mark, 0); // nothing changed before the move
    {
        ScriptedPrompt prompt;
        EXPECT_TRUE(m.PointTotalCheck(3, 3, c, 0));
        EXPECT_TRUE(prompt.asked.empty());
        EXPECT_EQ(m.points[c].x, 3); // stays moved
        EXPECT_EQ(m.points[c].mark, -1);
    }
}

TEST_F(EditChecks, PointTotalCheckCrossingRestoresPosition) {
    // Segment c-d, and a point e joined to f; moving e across c-d fails.
    const int c = addPoint(m, 0, 1);
    const int d = addPoint(m, 4, 1);
    const int e = addPoint(m, 2, 0);
    const int f = addPoint(m, 2, -1);
    connect(m, c, d);
    connect(m, e, f);
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    EXPECT_FALSE(m.PointTotalCheck(2, 2, e, 0));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Crossing!"});
    EXPECT_EQ(m.points[e].x, 2);
    EXPECT_EQ(m.points[e].y, 0);
    EXPECT_EQ(m.points[e].mark, -1); // the mark stays; callers roll back
}

TEST_F(EditChecks, MirrorNegatesSelectedSegmentsEvenOnFailure) {
    const int c = addPoint(m, 0, 1);
    const int d = addPoint(m, 4, 1);
    const int e = addPoint(m, 2, 0);
    const int f = addPoint(m, 2, -1);
    const int g = addPoint(m, 3, -1);
    connect(m, c, d);
    const int s1 = connect(m, e, f, 0, 0.8);
    const int s2 = connect(m, e, g, 0, 0.9);
    m.segments[s1].selected = true;
    m.segments[s2].selected = true;
    {
        ScriptedPrompt prompt;
        EXPECT_TRUE(m.PointTotalCheck(2.1, 0, e, 1));
        EXPECT_EQ(m.segments[s1].radius, -0.8);
        EXPECT_EQ(m.segments[s2].radius, -0.9);
    }
    {
        // Moving above c-d: the first segment is negated, then fails.
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        EXPECT_FALSE(m.PointTotalCheck(2, 2, e, 1));
        EXPECT_EQ(m.segments[s1].radius, 0.8);
        EXPECT_EQ(m.segments[s2].radius, -0.9); // never reached
    }
}

TEST_F(EditChecks, MovingSelectionIsNotComparedWithItself) {
    // p and q move together (selected, mark -2); r is fixed and joined to p;
    // o1-o2 is a fixed obstacle.
    const int p = addPoint(m, 0, 0);
    const int q = addPoint(m, 1, 0);
    const int r = addPoint(m, 3, 2);
    const int o1 = addPoint(m, 1.5, 0.5);
    const int o2 = addPoint(m, 1.5, 2);
    connect(m, p, q);
    const int rp = connect(m, r, p);
    connect(m, o1, o2);
    for (int i : {p, q}) {
        m.points[i].selected = true;
        m.points[i].mark = -2;
    }
    ScriptedPrompt prompt;
    // Another segment's check leaves out segments with a moving end: this
    // probe crosses r-p but passes.
    RSegment probe = trial(m, addPoint(m, 2, 0), addPoint(m, 2, 3));
    EXPECT_TRUE(m.SegmentTotalCheck(&probe, -1));
    // Moving points are not tested as lying on a segment either: q lies on
    // this probe.
    const int t1 = addPoint(m, 1, -1);
    RSegment through = trial(m, t1, addPoint(m, 1, 0.5));
    EXPECT_TRUE(m.SegmentTotalCheck(&through, -1));
    EXPECT_TRUE(prompt.asked.empty());

    // Moving p to (2, 1.5): p-q would cross o1-o2, but q moves along, so only
    // r-p is tested, and it is clear.
    EXPECT_TRUE(m.PointTotalCheck(2, 1.5, p, 0));
    EXPECT_TRUE(prompt.asked.empty());
    // Moving p to (0.5, 1): r-p crosses o1-o2.
    m.points[p].mark = -2;
    prompt.answer(platform::resOK);
    EXPECT_FALSE(m.PointTotalCheck(0.5, 1, p, 0));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Crossing!"});
    EXPECT_EQ(m.points[p].x, 2);
    EXPECT_EQ(m.points[p].y, 1.5);
    (void)rp;
}
