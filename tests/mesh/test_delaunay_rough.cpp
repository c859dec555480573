// Rough mesh, path check and boundary recovery on drawn domains.
#include "test_delaunay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace meshtest;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v) s += t + "\n";
    return s;
}

// Path check then rough mesh; returns the fault count of the check.
int rough(Drawing& d, RDelaunay& g) {
    d.finish();
    int faults = g.CheckPath();
    if (faults == 0) g.roughMesh();
    return faults;
}

TEST(DelaunayRough, UnitSquareDivisionOne) {
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
    RDelaunay g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    EXPECT_EQ(d.m.gridPoints.size(), 7u);
    EXPECT_EQ(d.m.cells.size(), 2u);
    for (const RCellTriangle& c : d.m.cells)
        for (int v : c.vertex) EXPECT_GE(v, 3);
    EXPECT_EQ(joined(validateMesh(d.m, {true, 1.0})), "");
    EXPECT_TRUE(g.failMessage.empty());
}

TEST(DelaunayRough, SquareWithNDivisionsPerSide) {
    for (int n = 1; n <= 6; ++n) {
        Drawing d;
        d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, n);
        RDelaunay g(&d.m);
        ASSERT_EQ(rough(d, g), 0);
        EXPECT_EQ(d.m.gridPoints.size(), static_cast<size_t>(3 + 4 * n)) << n;
        EXPECT_EQ(d.m.cells.size(), static_cast<size_t>(4 * n - 2)) << n;
        EXPECT_EQ(joined(validateMesh(d.m, {true, 4.0})), "") << n;
        EXPECT_NEAR(g.maxDivLength, 2.0 / n, 1e-12);
        EXPECT_NEAR(g.minDivLength, 2.0 / n, 1e-12);
    }
}

} // namespace

namespace {

// Shoelace area of a closed chain of segments walked as their division points.
double chainArea(const RTriangleMesh& m, const std::vector<int>& segs) {
    const RSegment& s0 = m.segments[segs[0]];
    const RSegment& s1 = m.segments[segs.size() > 1 ? segs[1] : segs[0]];
    int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
    double a = 0.0;
    for (int si : segs) {
        const RSegment& s = m.segments[si];
        auto pts = segmentPoints(m, s);
        if (s.start != cur) std::reverse(pts.begin(), pts.end());
        for (size_t i = 1; i < pts.size(); ++i)
            a += pts[i - 1].first * pts[i].second - pts[i].first * pts[i - 1].second;
        cur = s.start == cur ? s.end : s.start;
    }
    return std::fabs(a) / 2;
}

// A circle of two half arcs through (cx +- r, cy), each divided n times.
std::vector<int> circle(Drawing& d, double cx, double cy, double r, int n, int type = 1) {
    int a = d.point(cx + r, cy);
    int b = d.point(cx - r, cy);
    int s1 = d.segment(a, b, n, -r, type);
    int s2 = d.segment(b, a, n, -r, type);
    return {s1, s2};
}

struct Case {
    const char* name;
    std::function<double(Drawing&)> build; // returns the domain's area
};

const std::vector<Case>& drawings() {
    static const std::vector<Case> cases = {
        {"square with a hole",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
             d.polygon({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, 2);
             return 16.0 - 4.0;
         }},
        {"hole drawn in the same direction",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 3);
             d.polygon({{1.5, 1}, {3, 1}, {3, 3}, {1.5, 3}}, 3);
             return 16.0 - 3.0;
         }},
        {"disc of two arcs",
         [](Drawing& d) {
             auto segs = circle(d, 0, 0, 1, 8);
             d.outline(segs);
             // 16-gon inscribed in the unit circle.
             return 0.5 * 16 * std::sin(2 * kPi / 16);
         }},
        {"annulus of arcs",
         [](Drawing& d) {
             d.outline(circle(d, 0, 0, 2, 12));
             d.outline(circle(d, 0, 0, 1, 6));
             return 0.5 * 24 * 4 * std::sin(2 * kPi / 24) - 0.5 * 12 * std::sin(2 * kPi / 12);
         }},
        {"square with an arc side bulging out",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 2), p3 = d.point(0, 2);
             std::vector<int> s = {d.segment(p0, p1, 4), d.segment(p1, p2, 4),
                                   d.segment(p2, p3, 6, -1.5), d.segment(p3, p0, 4)};
             d.outline(s);
             return chainArea(d.m, s);
         }},
        {"square with an arc side bulging in, biased",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 2), p3 = d.point(0, 2);
             std::vector<int> s = {d.segment(p0, p1, 5, 0, 1, 0, 0.4),
                                   d.segment(p1, p2, 4, 0, 1, 0, -0.3),
                                   d.segment(p2, p3, 7, 1.6, 1, 0, 0.2), d.segment(p3, p0, 4)};
             d.outline(s);
             return chainArea(d.m, s);
         }},
        {"inner border splitting a square",
         [](Drawing& d) {
             int a = d.point(0, 0), b = d.point(1, 0), c = d.point(2, 0), e = d.point(2, 2),
                 f = d.point(1, 2), g = d.point(0, 2);
             int s0 = d.segment(a, b, 3), s1 = d.segment(b, c, 2), s2 = d.segment(c, e, 5),
                 s3 = d.segment(e, f, 2), s4 = d.segment(f, g, 3), s5 = d.segment(g, a, 4);
             int s6 = d.segment(b, f, 4, 0, 0); // inner border
             d.outline({s0, s6, s4, s5});
             d.outline({s1, s2, s3, s6});
             return 4.0;
         }},
        {"loose inner border inside",
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 3);
             int a = d.point(1, 1.2), b = d.point(2, 1.7);
             d.segment(a, b, 3, 0, 0);
             return 9.0;
         }},
        {"thin domain, undivided top over a finely divided bottom",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(10, 0), p2 = d.point(10, 0.5),
                 p3 = d.point(0, 0.5);
             std::vector<int> s = {d.segment(p0, p1, 40), d.segment(p1, p2, 1),
                                   d.segment(p2, p3, 1), d.segment(p3, p0, 1)};
             d.outline(s);
             return 5.0;
         }},
        {"thin domain, undivided bottom under a finely divided top",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(8, 0), p2 = d.point(8, 0.3),
                 p3 = d.point(0, 0.3);
             std::vector<int> s = {d.segment(p0, p1, 1), d.segment(p1, p2, 1),
                                   d.segment(p2, p3, 50, 0, 1, 0, 0.3), d.segment(p3, p0, 2)};
             d.outline(s);
             return 8 * 0.3;
         }},
        {"island drawn inside a region",
         [](Drawing& d) {
             d.polygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 5, 1, 1);
             d.polygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}}, 2, 0, 2);
             return 25.0;
         }},
        {"L-shape with a lone point",
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 3);
             d.point(0.5, 0.5, 7);
             return 5.0;
         }},
    };
    return cases;
}

TEST(DelaunayRough, DrawingsGiveValidMeshes) {
    for (const Case& c : drawings()) {
        Drawing d;
        double area = c.build(d);
        RDelaunay g(&d.m);
        ASSERT_EQ(rough(d, g), 0) << c.name;
        EXPECT_TRUE(g.failMessage.empty()) << c.name << ": " << g.failMessage;
        EXPECT_EQ(joined(validateMesh(d.m, {true, area})), "") << c.name;
    }
}

} // namespace
