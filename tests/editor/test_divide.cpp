// Division of the selected segments by a cut line or circle.
#include "editor/Divide.h"
#include "geometry_ops_support.h"
#include "tests/mesh/domain_support.h"

#include <gtest/gtest.h>

#include "editor/EditLimits.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

using namespace domaintest;
using namespace geomtest;

namespace {

RCut line(double sx, double sy, double ex, double ey) {
    RCut c;
    c.sx = sx;
    c.sy = sy;
    c.ex = ex;
    c.ey = ey;
    return c;
}
RCut circle(double sx, double sy, double ex, double ey, double r) {
    RCut c = line(sx, sy, ex, ey);
    c.radius = r;
    return c;
}

// True when each segment of the outline's list shares an end with the next
// one, the last with the first.
bool walkable(const RTriangleMesh& m, const ROutline& o) {
    const auto& l = o.segments;
    for (size_t i = 0; i < l.size(); ++i) {
        const RSegment& a = m.segments[l[i]];
        const RSegment& b = m.segments[l[(i + 1) % l.size()]];
        if (a.start != b.start && a.start != b.end && a.end != b.start && a.end != b.end)
            return false;
    }
    return true;
}

struct Divide : ::testing::Test {
    RTriangleMesh m{30};
    void SetUp() override { m.tolerance = 1e-8; }
    int segment(double x1, double y1, double x2, double y2, double r = 0, int division = 1) {
        const int a = addPoint(m, x1, y1);
        const int b = addPoint(m, x2, y2);
        const int s = connect(m, a, b, 0, r, division);
        m.segments[s].selected = true;
        rebuildSelection(m);
        return s;
    }
};

} // namespace

TEST_F(Divide, LineCutsAStraightSegmentFarBeyondE) {
    const int s = segment(-1, 5, 1, 5, 0, 4);
    m.segments[s].boundaryCode = 6;
    m.segments[s].label = "wall";
    EXPECT_EQ(DivideSegment(m, line(0, 0, 0, 1)), 1);
    ASSERT_EQ(m.points.size(), 3u);
    EXPECT_EQ(m.points[2].x, 0.0);
    EXPECT_EQ(m.points[2].y, 5.0);
    EXPECT_TRUE(m.points[2].selected);
    EXPECT_EQ(m.points[2].group, m.points[0].group);
    ASSERT_EQ(m.segments.size(), 2u);
    const RSegment& piece = m.segments[1];
    EXPECT_EQ(piece.start, 0);
    EXPECT_EQ(piece.end, 2);
    EXPECT_EQ(piece.division, 2);
    EXPECT_EQ(piece.boundaryCode, 6);
    EXPECT_EQ(piece.label, "wall");
    EXPECT_EQ(piece.hx, -0.5);
    EXPECT_EQ(m.segments[s].start, 2);
    EXPECT_EQ(m.segments[s].division, 2);
    EXPECT_EQ(m.segments[s].hx, 0.5);
    EXPECT_EQ(m.points[0].segments, std::vector<int>{1});
    EXPECT_EQ(m.points[2].segments, (std::vector<int>{1, s}));
    EXPECT_EQ(m.selSegments, (std::vector<int>{0, 1}));
    EXPECT_EQ(m.selPoints, (std::vector<int>{2}));
    EXPECT_EQ(m.undoCount, 1);
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(Divide, DivisionsSharedByLength) {
    // 10 divisions cut at three tenths: 3 and 7; 1 division cut in its middle: 1 and 1.
    segment(0, 0, 10, 0, 0, 10);
    EXPECT_EQ(DivideSegment(m, line(3, -1, 3, 1)), 1);
    EXPECT_EQ(m.segments[1].division, 3);
    EXPECT_EQ(m.segments[0].division, 7);
    RTriangleMesh r{30};
    std::swap(r, m);
    segment(0, 0, 2, 0, 0, 1);
    EXPECT_EQ(DivideSegment(m, line(1, -1, 1, 1)), 1);
    EXPECT_EQ(m.segments[1].division, 1);
    EXPECT_EQ(m.segments[0].division, 1);
}

TEST_F(Divide, CircleCrossingTwiceGivesThreePiecesFromA) {
    const int s = segment(-2, 0, 2, 0, 0, 8);
    // The radius is half of |E - S|: the circle is centred between them.
    EXPECT_EQ(DivideSegment(m, circle(-1, 0, 1, 0, 1)), 2);
    ASSERT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.points[2].x, -1.0); // the crossing nearer A first
    EXPECT_EQ(m.points[3].x, 1.0);
    // Pieces from A: (-2..-1), (-1..1), then s itself (1..2).
    EXPECT_EQ(m.segments[1].start, 0);
    EXPECT_EQ(m.segments[1].end, 2);
    EXPECT_EQ(m.segments[2].start, 2);
    EXPECT_EQ(m.segments[2].end, 3);
    EXPECT_EQ(m.segments[s].start, 3);
    EXPECT_EQ(m.segments[1].division, 2);
    EXPECT_EQ(m.segments[2].division, 4);
    EXPECT_EQ(m.segments[s].division, 2);
    EXPECT_EQ(m.selSegments, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(Divide, NothingCutLeavesAFrameOnly) {
    struct Case {
        const char* what;
        RCut cut;
    };
    const Case cases[] = {
        {"tangent circle", circle(-1, 1, 1, 1, 1)},  // centre (0,1), touches y = 0
        {"through an end point", line(2, -1, 2, 1)}, // x = 2 is the end B
        {"parallel line", line(0, 1, 1, 1)},         // |D| = 0
        {"within the tolerance of A", line(-2 + 1e-9, -1, -2 + 1e-9, 1)},
        {"within the tolerance of B", line(2 - 5e-9, -1, 2 - 5e-9, 1)},
        {"far circle", circle(10, 10, 10, 11, 1)},
    };
    for (const Case& c : cases) {
        RTriangleMesh r{30};
        r.tolerance = 1e-8;
        std::swap(r, m);
        segment(-2, 0, 2, 0, 0, 4);
        RTriangleMesh before{30};
        before = m;
        EXPECT_EQ(DivideSegment(m, c.cut), 0) << c.what;
        EXPECT_EQ(m.undoCount, 1) << c.what;
        m.undoCount = 0;
        m.undoCurrent = 0;
        EXPECT_EQ(compareModels(m, before), "") << c.what;
    }
    // Just beyond the tolerance the cut is made.
    RTriangleMesh r{30};
    r.tolerance = 1e-8;
    std::swap(r, m);
    segment(-2, 0, 2, 0, 0, 4);
    EXPECT_EQ(DivideSegment(m, line(2 - 2e-8, -1, 2 - 2e-8, 1)), 1);
}

TEST_F(Divide, CandidateOrderOfTheFourCases) {
    // Straight segment and line: one candidate.
    double qx[2], qy[2];
    EXPECT_EQ(CutCandidates(m, line(0, 0, 0, 1), -1, 5, 1, 5, 0, qx, qy), 1);
    EXPECT_EQ(qx[0], 0.0);
    EXPECT_EQ(qy[0], 5.0);
    // Line and the lower half circle from (-1,0) to (1,0) (radius -1): d = 0,
    // so (0,1) comes first, which is not on the arc.
    ASSERT_EQ(CutCandidates(m, line(0, 5, 0, 6), -1, 0, 1, 0, -1, qx, qy), 2);
    EXPECT_NEAR(qx[0], 0.0, 1e-15);
    EXPECT_NEAR(qy[0], 1.0, 1e-15);
    EXPECT_NEAR(qy[1], -1.0, 1e-15);
    // Circle and a straight segment: the crossing nearer A first.
    ASSERT_EQ(CutCandidates(m, circle(-1, 0, 1, 0, 1), 2, 0, -2, 0, 0, qx, qy), 2);
    EXPECT_NEAR(qx[0], 1.0, 1e-15);
    EXPECT_NEAR(qx[1], -1.0, 1e-15);
    // Circle and an arc.
    ASSERT_EQ(CutCandidates(m, circle(-1, -1, 1, -1, 1), -1, 0, 1, 0, -1, qx, qy), 2);
    EXPECT_NEAR(qy[0], -0.5, 1e-15);
    EXPECT_NEAR(qy[1], -0.5, 1e-15);
    EXPECT_NEAR(std::fabs(qx[0]), std::sqrt(0.75), 1e-15);
}

TEST_F(Divide, ArcCutByLineAndCircle) {
    // The lower arc from (-1,0) to (1,0) about (0,0.75), radius 1.25, through (0,-0.5).
    const int s = segment(-1, 0, 1, 0, -1.25, 6);
    EXPECT_EQ(DivideSegment(m, line(0, 5, 0, 6)), 1);
    ASSERT_EQ(m.points.size(), 3u);
    EXPECT_NEAR(m.points[2].x, 0.0, 1e-15);
    EXPECT_NEAR(m.points[2].y, -0.5, 1e-15);
    EXPECT_EQ(m.segments[1].radius, -1.25);
    EXPECT_EQ(m.segments[1].division, 3);
    EXPECT_EQ(m.segments[s].division, 3);
    // Each half's handle is its own arc midpoint, on the circle.
    for (int k : {1, s}) {
        EXPECT_NEAR(std::hypot(m.segments[k].hx, m.segments[k].hy - 0.75), 1.25, 1e-12);
        EXPECT_LT(m.segments[k].hy, -0.2);
    }
    EXPECT_LT(m.segments[1].hx, 0.0);
    EXPECT_GT(m.segments[s].hx, 0.0);

    RTriangleMesh r{30};
    r.tolerance = 1e-8;
    std::swap(r, m);
    const int t = segment(-1, 0, 1, 0, -1.25, 12);
    // The circle about (0,-1.25) of radius 1 crosses the arc twice.
    EXPECT_EQ(DivideSegment(m, circle(-1, -1.25, 1, -1.25, 1)), 2);
    ASSERT_EQ(m.points.size(), 4u);
    const double h = std::sqrt(1.5625 - 1.140625 * 1.140625);
    EXPECT_NEAR(m.points[2].x, -h, 1e-12); // nearer A first
    EXPECT_NEAR(m.points[3].x, h, 1e-12);
    EXPECT_NEAR(m.points[3].y, 0.75 - 1.140625, 1e-12);
    EXPECT_EQ(m.segments[1].division, 3);
    EXPECT_EQ(m.segments[2].division, 6);
    EXPECT_EQ(m.segments[t].division, 3);
    EXPECT_EQ(checkInvariants(m, false), "");
}

TEST_F(Divide, PathOrderWithOneAndTwoOutlines) {
    // Two squares sharing the edge (1,0)-(1,1).
    const int a = addPoint(m, 0, 0), b = addPoint(m, 1, 0), c = addPoint(m, 1, 1),
              d = addPoint(m, 0, 1), e = addPoint(m, 2, 0), f = addPoint(m, 2, 1);
    connect(m, a, b);
    connect(m, b, c);
    connect(m, c, d);
    connect(m, d, a);
    connect(m, b, e);
    connect(m, e, f);
    connect(m, f, c);
    ASSERT_EQ(m.outlines.size(), 2u);
    // Cut the shared edge, the outer bottom edges and the top edge of the
    // right square with the line y = 0.5 and x = 0.5 / 1.5.
    m.deselect(7);
    m.segments[1].selected = true; // shared
    rebuildSelection(m);
    EXPECT_EQ(DivideSegment(m, line(0, 0.5, 1, 0.5)), 1);
    for (const ROutline& o : m.outlines) {
        EXPECT_EQ(o.segments.size(), 5u);
        EXPECT_TRUE(walkable(m, o));
        double hx = o.hx, hy = o.hy;
        RTriangleMesh copy{30};
        copy = m;
        copy.getPathHandle(static_cast<int>(&o - &m.outlines[0]));
        EXPECT_DOUBLE_EQ(hx, copy.outlines[&o - &m.outlines[0]].hx);
        EXPECT_DOUBLE_EQ(hy, copy.outlines[&o - &m.outlines[0]].hy);
    }
    // One outline: each of its edges cut once, whichever way the list runs.
    m.deselect(7);
    for (int s : {0, 2, 3})
        m.segments[s].selected = true;
    rebuildSelection(m);
    EXPECT_EQ(DivideSegment(m, line(0.5, 0, 0.5, 1)), 2); // bottom and top
    EXPECT_EQ(DivideSegment(m, line(0, 0.5, 1, 0.5)), 1); // left (the selection grew)
    const ROutline& left = m.outlines[0];
    EXPECT_EQ(left.segments.size(), 8u);
    EXPECT_TRUE(walkable(m, left));
    EXPECT_TRUE(walkable(m, m.outlines[1]));
    EXPECT_EQ(checkInvariants(m, true), "");
}

TEST_F(Divide, FailureHalfWayRollsBack) {
    segment(-2, 0, 2, 0, 0, 4);
    RSegment bad;
    bad.start = 0;
    bad.end = 99;
    m.segments.push_back(bad);
    m.selSegments.push_back(1);
    m.PushFU();
    RTriangleMesh before{30};
    before = m;
    EXPECT_THROW(DivideSegment(m, line(0, -1, 0, 1)), std::out_of_range);
    EXPECT_EQ(compareModels(m, before), "");
    EXPECT_EQ(m.undoCount, 1);
}

namespace {

// The exact geometry of the table below, in long double and from each
// arc's chord (the height over the chord, (c^2/4 - x^2) / (sqrt(r^2 - x^2)
// + sqrt(r^2 - c^2/4))), so that a radius of 1e300 still bends by its true
// sagitta: the crossings are found by bisection along the segment.
using LD = long double;

struct RExactArc {
    LD mx, my, tx, ty, c, r; // chord midpoint, unit chord, length; signed radius (0 straight)
    RExactArc(double ax, double ay, double bx, double by, double radius) {
        const LD dx = LD(bx) - ax, dy = LD(by) - ay;
        c = std::sqrt(dx * dx + dy * dy);
        mx = (LD(ax) + bx) / 2;
        my = (LD(ay) + by) / 2;
        tx = dx / c;
        ty = dy / c;
        r = radius;
    }
    // height towards the bulge at chord coordinate x (from the midpoint)
    LD height(LD x) const {
        if (r == 0) return 0;
        const LD ar = std::fabs(r);
        return (c * c / 4 - x * x) / (std::sqrt(ar * ar - x * x) + std::sqrt(ar * ar - c * c / 4));
    }
    // The bulge lies left of the chord for a positive radius: -n, n = (ty, -tx).
    void point(LD x, LD& px, LD& py) const {
        const LD sg = r > 0 ? 1 : -1, h = height(x);
        px = mx + x * tx - sg * h * ty;
        py = my + x * ty + sg * h * tx;
    }
    // Signed offset of P from the curve, positive on the bulge side; P must
    // lie over the chord.
    LD side(LD px, LD py) const {
        const LD u = (px - mx) * tx + (py - my) * ty;
        const LD v = -((px - mx) * ty - (py - my) * tx); // towards -n
        const LD sg = r > 0 ? 1 : r < 0 ? -1 : 0;
        return v - sg * height(u);
    }
};

struct RExactCut {
    bool isLine;
    LD px, py, dx, dy; // a line through (px, py) along (dx, dy), known exactly
    RExactArc circle{0, 0, 1, 0, 0};
    LD side(LD x, LD y) const { return isLine ? dx * (y - py) - dy * (x - px) : circle.side(x, y); }
};

// The crossings strictly inside the segment, in order from its start.
std::vector<std::pair<LD, LD>> exactCrossings(const RExactArc& seg, const RExactCut& cut) {
    std::vector<std::pair<LD, LD>> found;
    const int n = 256;
    const LD lo = -seg.c / 2, step = seg.c / n;
    auto g = [&](LD x) {
        LD px, py;
        seg.point(x, px, py);
        return cut.side(px, py);
    };
    for (int i = 0; i < n; ++i) {
        LD a = lo + i * step, b = lo + (i + 1) * step;
        LD ga = g(a), gb = g(b);
        if (i == 0 || i == n - 1) { // the end points themselves are no crossing
            if (ga == 0 || gb == 0) continue;
        }
        if ((ga < 0) == (gb < 0)) continue;
        for (int k = 0; k < 200; ++k) {
            const LD mid = (a + b) / 2;
            const LD gm = g(mid);
            if ((gm < 0) == (ga < 0)) {
                a = mid;
                ga = gm;
            } else {
                b = mid;
            }
        }
        LD px, py;
        seg.point((a + b) / 2, px, py);
        found.emplace_back(px, py);
    }
    return found;
}

} // namespace

// Nearly straight arcs and huge cut circles up to the largest double, and cut
// lines through points near the ends of the doubles' range: every crossing
// lies within 1e-9 of the chord of the exact one. These cuts all run near
// the drawing, where the doubles hold their place: none may be refused.
TEST_F(Divide, CrossingsAtEveryScaleLieOnTheExactCurves) {
    if (std::numeric_limits<LD>::max_exponent < 2048 || std::numeric_limits<LD>::digits < 64)
        GTEST_SKIP() << "needs an extended long double for the exact crossings";
    const double radii[] = {1,     3,     10,    100,   1e3,   1e4,   1e6,
                            1e9,   1e12,  1e16,  1e18,  1e30,  1e50,  1e100,
                            1e154, 1e155, 1e200, 1e250, 1e300, 1e307, 1.7e308};
    const double far = 0x1.8p1023; // 1.35e308: exact, as are its halves and quarters
    struct RSeg {
        double ax, ay, bx, by;
    };
    // Cavity's bottom and right sides.
    const RSeg bottom{0, 0, 1, 0}, right{1, 0, 1, 1};
    // A side far from the origin against its length.
    const RSeg away{4e5, 1e5 - 0.5, 4e5, 1e5 + 0.5};
    struct RCase {
        RSeg seg;
        RCut cut;
        RExactCut exact;
    };
    std::vector<RCase> cases;
    auto lineCase = [&](RSeg s, double sx, double sy, double ex, double ey, LD px, LD py, LD dx,
                        LD dy) {
        RExactCut e{true, px, py, dx, dy};
        cases.push_back({s, line(sx, sy, ex, ey), e});
    };
    lineCase(bottom, 0.5, -1, 0.5, 2, 0.5, 0, 0, 1);
    lineCase(bottom, 0.5, -1e308, 0.5, 1e308, 0.5, 0, 0, 1);
    lineCase(bottom, 0.3, -far, 0.3, far, 0.3, 0, 0, 1);
    lineCase(right, 0, 0.3, 2, 0.3, 0, 0.3, 1, 0);
    lineCase(right, -1e308, 0.3, 1e308, 0.3, 0, 0.3, 1, 0);
    lineCase(right, far, 0.7, -far, 0.7, 0, 0.7, -1, 0);
    // Slanting lines through the origin, y = x / 4 and y = 3 x / 4, given by
    // points of that size that lie on them exactly.
    lineCase(right, -far, -far / 4, far, far / 4, 0, 0, 4, 1);
    lineCase(right, far, far * 0.75, -far, -far * 0.75, 0, 0, 4, 3);
    lineCase(away, -far, -far / 4, far, far / 4, 4e5, 1e5, 4, 1);
    lineCase(away, -1e300, 1e5, 1e300, 1e5, 4e5, 1e5, 1, 0);
    // Along the chord, within the sagitta of an arc of 1000 chords: twice.
    lineCase(bottom, -1, 6e-5, 2, 6e-5, 0, 6e-5, 1, 0);
    lineCase(bottom, far, 6e-5, -far, 6e-5, 0, 6e-5, -1, 0);
    for (double R : radii)
        for (double sR : {1.0, -1.0}) {
            RExactCut e{false, 0, 0, 0, 0};
            e.circle = RExactArc(0.5, -1, 0.5, 2, sR * R);
            if (R > 1.5) cases.push_back({bottom, circle(0.5, -1, 0.5, 2, sR * R), e});
            e.circle = RExactArc(0, 0.3, 2, 0.3, sR * R);
            if (R > 1) cases.push_back({right, circle(0, 0.3, 2, 0.3, sR * R), e});
            e.circle = RExactArc(-1, 0.05, 2, 0.05, sR * R);
            if (R > 1.5) cases.push_back({bottom, circle(-1, 0.05, 2, 0.05, sR * R), e});
        }
    int checked = 0, crossings = 0;
    // The same drawings scaled by powers of two, exactly: the crossings scale
    // with them.
    for (const LD scale : {1.0L, 0x1p-900L, 0x1p900L})
        for (const RCase& c0 : cases)
            for (double r : radii)
                for (double sr : {0.0, 1.0, -1.0}) {
                    if (sr == 0.0 && r != radii[0]) continue;
                    const double radius = sr * r;
                    const double k = double(scale);
                    RCut cut = c0.cut;
                    cut.sx *= k;
                    cut.sy *= k;
                    cut.ex *= k;
                    cut.ey *= k;
                    cut.radius *= k;
                    const RSeg sg{c0.seg.ax * k, c0.seg.ay * k, c0.seg.bx * k, c0.seg.by * k};
                    if (!std::isfinite(radius * k) || !std::isfinite(cut.radius) ||
                        !std::isfinite(cut.sy) || !std::isfinite(cut.ey) ||
                        !std::isfinite(cut.sx) || !std::isfinite(cut.ex))
                        continue;
                    RTriangleMesh fresh{30};
                    fresh.tolerance = 1e-8 * k;
                    std::swap(m, fresh);
                    const int s = segment(sg.ax, sg.ay, sg.bx, sg.by, radius * k, 10);
                    const RExactArc arc(c0.seg.ax, c0.seg.ay, c0.seg.bx, c0.seg.by, radius);
                    const auto exact = exactCrossings(arc, c0.exact);
                    std::ostringstream what;
                    what.precision(17);
                    what << "segment (" << sg.ax << "," << sg.ay << ")-(" << sg.bx << "," << sg.by
                         << ") r " << radius * k << ", cut (" << cut.sx << "," << cut.sy << ")-("
                         << cut.ex << "," << cut.ey << ") R " << cut.radius;
                    ++checked;
                    RTriangleMesh before{30};
                    before = m;
                    int cuts = -1;
                    try {
                        cuts = DivideSegment(m, cut);
                    } catch (const editor::RRefusedEdit& e) {
                        ADD_FAILURE() << e.what() << ": " << what.str();
                        EXPECT_EQ(compareModels(m, before), "") << what.str();
                        continue;
                    }
                    ASSERT_EQ(cuts, static_cast<int>(exact.size())) << what.str();
                    crossings += cuts;
                    // The new points in order from A: each cut from the rest of s.
                    for (int i = 0; i < cuts; ++i) {
                        const RPoint& q = m.points[2 + i];
                        const LD ex = exact[i].first * scale, ey = exact[i].second * scale;
                        const LD err = std::hypot(q.x - ex, q.y - ey);
                        // and half a unit of the last place where the doubles
                        // cannot come nearer
                        const double x = double(ex), y = double(ey);
                        const double ulp =
                            std::hypot(std::nextafter(std::fabs(x), HUGE_VAL) - std::fabs(x),
                                       std::nextafter(std::fabs(y), HUGE_VAL) - std::fabs(y));
                        EXPECT_LE(double(err / scale), 1e-9 * double(arc.c) + double(ulp / scale))
                            << what.str() << " crossing " << i;
                    }
                    EXPECT_EQ(m.segments[s].radius, radius * k);
                    EXPECT_EQ(checkInvariants(m, false), "") << what.str();
                }
    // Far from the origin against its length too, a line through points
    // near the doubles' ends still crosses at its exact place.
    double qx[2], qy[2];
    ASSERT_EQ(CutCandidates(m, line(-far, -far / 4, far, far / 4), 4e12, 1e12 - 0.5, 4e12,
                            1e12 + 0.5, 0, qx, qy),
              1);
    EXPECT_EQ(qx[0], 4e12);
    EXPECT_EQ(qy[0], 1e12);
    EXPECT_GT(crossings, checked / 2);
}

// A circle whose place at the segment the doubles do not hold: through
// (-1e200, 1e200) and (1e200, 1e200) with radius 1e200 it runs through the
// origin, but its centre's digits end far above the segment's length there.
// Refused as a whole, the model as it was.
TEST_F(Divide, CutThatCannotBePlacedIsRefused) {
    segment(0, -0.5, 0, 0.5, 0, 4);
    RTriangleMesh before{30};
    before = m;
    try {
        DivideSegment(m, circle(-1e200, 1e200, 1e200, 1e200, 1e200));
        ADD_FAILURE() << "placed";
    } catch (const editor::RRefusedEdit& e) {
        EXPECT_STREQ(e.what(), "invalid value");
    }
    EXPECT_EQ(compareModels(m, before), "");
    EXPECT_THROW(CheckDivide(m, circle(-1e200, 1e200, 1e200, 1e200, 1e200)), editor::RRefusedEdit);
    double qx[2], qy[2];
    EXPECT_EQ(
        CutCandidates(m, circle(-1e200, 1e200, 1e200, 1e200, 1e200), 0, -0.5, 0, 0.5, 0, qx, qy),
        -1);
}

// A radius below half the chord is drawn as the half circle over the chord:
// the cut finds its crossing there, and both pieces keep that circle (half
// the chord as radius), whichever way the cut is worked out.
TEST_F(Divide, RadiusBelowHalfTheChordCutsTheHalfCircleAsDrawn) {
    for (const RCut& cut : {line(0.25, -1, 0.25, 2), line(0.25, -1e308, 0.25, 1e308),
                            circle(0.25, -1, 0.25, 2, 1e100)}) {
        RTriangleMesh fresh{30};
        fresh.tolerance = 1e-8;
        std::swap(m, fresh);
        const int s = segment(0, 0, 1, 0, 0.3, 9);
        ASSERT_EQ(DivideSegment(m, cut), 1);
        ASSERT_EQ(m.points.size(), 3u);
        EXPECT_NEAR(m.points[2].x, 0.25, 1e-15);
        EXPECT_NEAR(m.points[2].y, std::sqrt(0.1875), 1e-15);
        EXPECT_EQ(m.segments[1].radius, 0.5);
        EXPECT_EQ(m.segments[s].radius, 0.5);
        // A third of the half circle's length, and two thirds.
        EXPECT_EQ(m.segments[1].division, 3);
        EXPECT_EQ(m.segments[s].division, 6);
        EXPECT_EQ(checkInvariants(m, false), "");
    }
    // A chord longer than the largest double: the half circle of radius
    // 1.5e308 over it, cut at its top.
    RTriangleMesh fresh{30};
    fresh.tolerance = 1e-8;
    std::swap(m, fresh);
    const int s = segment(-1.5e308, 0, 1.5e308, 0, 1e308, 4);
    ASSERT_EQ(DivideSegment(m, line(0, -1, 0, 1)), 1);
    EXPECT_NEAR(m.points[2].x, 0.0, 1e294);
    EXPECT_NEAR(m.points[2].y, 1.5e308, 1e294);
    EXPECT_EQ(m.segments[1].radius, 1.5e308);
    EXPECT_EQ(m.segments[s].radius, 1.5e308);
}
