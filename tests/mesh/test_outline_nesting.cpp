// The innermost outline around a position: outline areas measured on the
// shapes the inside test walks (arcs through their division points), and the
// choice among nested outlines that the grid-point codes, the region table,
// the solver's cells and the splitting of an outline share.
#include "domain_support.h"
#include "mesh/OutlineNesting.h"
#include "oracle/OracleCompare.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace domaintest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Area of the polygon through the corners the inside test walks.
double walkedShoelace(const RTriangleMesh& m, int k) {
    std::vector<double> xs, ys;
    if (!m.outlineWalk(k, xs, ys)) return std::nan("");
    double a = 0.0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        a += (xs[i + 1] - xs[i]) * ((ys[i + 1] - ys[0]) + (ys[i] - ys[0])) / 2.0;
    return a;
}

struct Nesting : ::testing::Test {
    RTriangleMesh m{30};
    platform::ScriptedPrompt prompt; // any message is recorded as unexpected
    void SetUp() override { m.tolerance = 1e-8; }
    void TearDown() override { EXPECT_EQ(prompt.unexpected, 0); }

    // A closed polygon of straight sides; returns the outline's index.
    int polygon(const std::vector<std::array<double, 2>>& corners, int region, int division = 1) {
        const int p = static_cast<int>(m.points.size());
        for (const auto& c : corners)
            addPoint(m, c[0], c[1]);
        const int n = static_cast<int>(corners.size());
        for (int i = 0; i < n; ++i)
            connect(m, p + i, p + (i + 1) % n, region, 0.0, division);
        return static_cast<int>(m.outlines.size()) - 1;
    }
    // A circle of radius r about (cx, cy) drawn as three arcs, each of
    // `division` divisions, counter-clockwise from the top (radius -r) or
    // clockwise (radius r), as the README draws circles.
    int circle(double cx, double cy, double r, int region, int division, bool clockwise = false) {
        const int p = static_cast<int>(m.points.size());
        for (int i = 0; i < 3; ++i) {
            const double a = kPi / 2 + (clockwise ? -1 : 1) * i * 2 * kPi / 3;
            addPoint(m, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        for (int i = 0; i < 3; ++i)
            connect(m, p + i, p + (i + 1) % 3, region, clockwise ? r : -r, division);
        return static_cast<int>(m.outlines.size()) - 1;
    }
    // A square of side s about (cx, cy) whose sides are arcs of radius r
    // (0: straight) bulging outward (r > 0) or inward (r < 0), drawn
    // counter-clockwise.
    int roundSquare(double cx, double cy, double s, double r, int region, int division) {
        const int p = static_cast<int>(m.points.size());
        addPoint(m, cx - s / 2, cy - s / 2);
        addPoint(m, cx + s / 2, cy - s / 2);
        addPoint(m, cx + s / 2, cy + s / 2);
        addPoint(m, cx - s / 2, cy + s / 2);
        // Counter-clockwise, the outside lies to the right: a bulge outward
        // is a negative radius.
        for (int i = 0; i < 4; ++i)
            connect(m, p + i, p + (i + 1) % 4, region, -r, division);
        return static_cast<int>(m.outlines.size()) - 1;
    }
    int at(double x, double y) { return InnermostOutline(m, x, y); }
};

} // namespace

// The walked area against geometry: regular polygons inscribed in the circle
// of three arcs, and the polygon through the corners the inside test walks.
TEST_F(Nesting, WalkedAreasAreThoseOfTheDividedArcs) {
    for (int n : {1, 2, 8, 100}) {
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (clockwise ? " clockwise" : " counter-clockwise"));
            RTriangleMesh fresh{30};
            std::swap(m, fresh);
            const int k = circle(5, 5, 1, 1000, n, clockwise);
            ASSERT_EQ(k, 0);
            const double sides = 3.0 * n;
            const double polygonArea = sides / 2 * std::sin(2 * kPi / sides);
            const double a = OutlineWalkedArea(m, k);
            EXPECT_NEAR(std::fabs(a), polygonArea, 1e-12);
            // The stored area keeps the chords: the triangle, whatever n.
            EXPECT_NEAR(std::fabs(m.outlines[0].area), 3 * std::sqrt(3.0) / 4, 1e-12);
            EXPECT_EQ(a > 0, m.outlines[0].area > 0) << "the stored area's sense";
            EXPECT_NEAR(a, walkedShoelace(m, k), 1e-12);
            EXPECT_EQ(ROutlineNesting(m).area(k), std::fabs(a));
        }
    }
}

TEST_F(Nesting, WalkedAreasOfBiasedHalfCircleAndNearlyStraightArcs) {
    struct Case {
        const char* name;
        double radius; // of the arc from (2, 0) back to (0, 0)
        int division;
        double bias;
        double expect; // the D's area; 0: only against the walked corners
    };
    const double c = 2.0;
    // Below half the chord the arc is the half circle over the chord: n
    // triangles of angle pi / n about the chord's midpoint.
    auto halfCircle = [](int n) { return n / 2.0 * std::sin(kPi / n); };
    // A nearly straight arc: rho^2 / 2 (n sin(theta / n) - sin theta), by its
    // series c^3 / (12 rho) (1 - 1 / n^2) to the digits that matter here.
    auto flat = [&](double rho, int n) { return c * c * c / (12 * rho) * (1 - 1.0 / (n * n)); };
    const std::vector<Case> cases = {
        {"half circle, radius below half the chord", 0.3, 16, 0.0, halfCircle(16)},
        {"half circle, radius half the chord", 1.0, 5, 0.0, halfCircle(5)},
        {"half circle bulging the other way", -0.3, 16, 0.0, halfCircle(16)},
        {"biased arc", 1.5, 12, 0.6, 0.0},
        {"biased arc, the other bias", -1.5, 12, -0.4, 0.0},
        {"nearly straight arc", 1e6, 10, 0.0, flat(1e6, 10)},
        {"nearly straight arc, far past 512 chords", -1e12, 4, 0.0, flat(1e12, 4)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        RTriangleMesh fresh{30};
        std::swap(m, fresh);
        const int a = addPoint(m, 0, 0);
        const int b = addPoint(m, c, 0);
        connect(m, a, b);
        connect(m, b, a, 0, t.radius, t.division);
        m.segments[1].bias = t.bias;
        ASSERT_EQ(m.outlines.size(), 1u);
        const double area = std::fabs(OutlineWalkedArea(m, 0));
        EXPECT_NEAR(area, std::fabs(walkedShoelace(m, 0)), 1e-12 * std::max(1.0, area));
        if (t.expect > 0) {
            EXPECT_NEAR(area, t.expect, 1e-9 * t.expect);
        }
    }
}

// An outline that cannot be walked is asked where its stored area puts it,
// and its inside test raises there, as before: the fault is not passed over.
TEST_F(Nesting, AnOutlineThatCannotBeWalkedKeepsItsStoredAreasPlace) {
    polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0);
    polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 1);
    polygon({{3, 3}, {3.5, 3}, {3.5, 3.5}, {3, 3.5}}, 2);
    m.outlines[1].segments.pop_back(); // no longer comes back to its start
    EXPECT_TRUE(std::isnan(OutlineWalkedArea(m, 1)));
    EXPECT_TRUE(std::isnan(OutlineWalkedArea(m, 7)));
    const ROutlineNesting n(m);
    EXPECT_EQ(n.area(1), 1.0);
    std::vector<int> asked;
    EXPECT_EQ(n.innermost([&](int k) {
        asked.push_back(k);
        return k == 0;
    }),
              0);
    EXPECT_EQ(asked, (std::vector<int>{2, 1, 0}));
    EXPECT_THROW(n.innermost(m, 0.5, 0.5), std::out_of_range);
    m.outlines[1].area = std::nan("");
    EXPECT_TRUE(std::isinf(ROutlineNesting(m).area(1)));
}

// Points and the outline that must hold them, across drawings where the
// stored chord areas put the outlines in the wrong order.
TEST_F(Nesting, TheInnermostOutlineHoldsThePoint) {
    struct Probe {
        double x, y;
        int outline; // -1 none
    };
    struct Case {
        const char* name;
        std::function<void(Nesting&)> draw;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"square in a circle of three arcs bulging outward",
         [](Nesting& t) {
             t.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
             t.circle(5, 5, 1, 1000, 8);
             t.polygon({{4.4, 4.4}, {5.6, 4.4}, {5.6, 5.6}, {4.4, 5.6}}, 1);
         },
         {{5, 5, 2}, {5.59, 5.59, 2}, {5, 5.8, 1}, {5.75, 5, 1}, {1, 1, 0}, {11, 5, -1}}},
        {"the same circle drawn clockwise after the square",
         [](Nesting& t) {
             t.polygon({{4.4, 4.4}, {5.6, 4.4}, {5.6, 5.6}, {4.4, 5.6}}, 1);
             t.circle(5, 5, 1, 1000, 8, true);
             t.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
         },
         {{5, 5, 0}, {5, 5.8, 1}, {1, 1, 2}}},
        {"square whose sides bulge inward, in a circle of three arcs",
         [](Nesting& t) {
             t.circle(0, 0, 1, 1000, 8);
             // Chord area 1.69 against the circle's 1.299.
             t.roundSquare(0, 0, 1.3, -1.0, 1, 4);
         },
         {{0, 0, 1}, {0.5, 0.5, 1}, {0, 0.6, 0}, {0.8, 0, 0}}},
        {"square whose sides bulge outward, around a square",
         [](Nesting& t) {
             t.roundSquare(0, 0, 2, 1.2, 0, 6);
             t.polygon({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}, 1);
         },
         {{0, 0, 1}, {0, 0.9, 0}, {0, 1.5, 0}, {0, 1.6, -1}}},
        {"three deep: box, circle, square, circle",
         [](Nesting& t) {
             t.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
             t.circle(5, 5, 2, 1000, 8);
             t.polygon({{3.7, 3.7}, {6.3, 3.7}, {6.3, 6.3}, {3.7, 6.3}}, 1);
             t.circle(5, 5, 0.9, 1001, 8);
         },
         {{5, 5, 3}, {6.1, 5, 2}, {6.6, 5, 1}, {1, 9, 0}}},
        {"adjacent squares sharing a side, one holding an island",
         [](Nesting& t) {
             t.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0);
             const int a = 1, b = 2; // (2, 0) and (2, 2)
             const int c = addPoint(t.m, 4, 0), d = addPoint(t.m, 4, 2);
             connect(t.m, a, c, 1);
             connect(t.m, c, d, 1);
             connect(t.m, d, b, 1);
             t.circle(3, 1, 0.5, 2, 6);
         },
         {{1, 1, 0}, {2.2, 1.9, 1}, {3, 1, 2}, {5, 1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RTriangleMesh fresh{30};
        std::swap(m, fresh);
        m.tolerance = 1e-8;
        c.draw(*this);
        ASSERT_EQ(checkInvariants(m, true), "");
        const ROutlineNesting nesting(m);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE("at " + std::to_string(p.x) + ", " + std::to_string(p.y));
            EXPECT_EQ(at(p.x, p.y), p.outline);
            EXPECT_EQ(nesting.innermost(m, p.x, p.y), p.outline);
        }
    }
}

// On equal areas the lower index wins, as the outlines are asked in order.
TEST_F(Nesting, EqualAreasKeepTheLowerIndex) {
    polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0);
    polygon({{3, 0}, {4, 0}, {4, 1}, {3, 1}}, 1);
    polygon({{6, 0}, {8, 0}, {8, 2}, {6, 2}}, 2);
    polygon({{9, 0}, {10, 0}, {10, 1}, {9, 1}}, 3);
    const ROutlineNesting n(m);
    std::vector<int> asked;
    EXPECT_EQ(n.innermost([&](int k) {
        asked.push_back(k);
        return k != 0;
    }),
              1);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(n.innermost([](int k) { return k == 2 || k == 3; }), 3);
    EXPECT_EQ(n.innermost([](int) { return false; }), -1);
}

// A segment that closes a loop inside nested outlines splits the innermost
// one; the outlines around it keep their loops.
TEST_F(Nesting, AClosingSegmentSplitsTheInnermostOutline) {
    polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
    circle(5, 5, 1, 1000, 8);
    const int square = polygon({{4.4, 4.4}, {5.6, 4.4}, {5.6, 5.6}, {4.4, 5.6}}, 1);
    const std::vector<ROutline> before = m.outlines;
    const int p = static_cast<int>(m.points.size()) - 4; // (4.4, 4.4)
    connect(m, p, p + 2, 7);                             // the diagonal
    ASSERT_EQ(m.outlines.size(), 4u);
    EXPECT_EQ(m.lastSplitOutline, square);
    EXPECT_EQ(m.outlines[square].region, 1);
    EXPECT_EQ(m.outlines[3].region, 1);
    EXPECT_EQ(m.outlines[square].segments.size(), 3u);
    EXPECT_EQ(m.outlines[3].segments.size(), 3u);
    for (int k : {0, 1}) {
        EXPECT_EQ(m.outlines[k].segments, before[k].segments);
        EXPECT_EQ(m.outlines[k].region, before[k].region);
    }
    EXPECT_EQ(checkInvariants(m, true), "");
    // The two halves share the square's area.
    EXPECT_NEAR(std::fabs(OutlineWalkedArea(m, square)), 0.72, 1e-12);
    EXPECT_NEAR(std::fabs(OutlineWalkedArea(m, 3)), 0.72, 1e-12);
}

// The generator's indexed inside tests choose as the literal generator's
// plain ones: three nested outlines, as holes and islands and as regions
// parted by inner borders, with labels, every refinement type.
TEST_F(Nesting, NestedRegionsMeshAsTheLiteralGenerator) {
    for (bool innerBorders : {false, true}) {
        SCOPED_TRACE(innerBorders ? "inner borders" : "holes and islands");
        RTriangleMesh fresh{30};
        std::swap(m, fresh);
        m.tolerance = 1e-8;
        polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 10);
        circle(5, 5, 2, 1000, 8);
        polygon({{3.7, 3.7}, {6.3, 3.7}, {6.3, 6.3}, {3.7, 6.3}}, 1, 3);
        circle(5, 5, 0.9, 1001, 6);
        const char* labels[] = {"Box", "Ring", "Square", "Core"};
        for (int k = 0; k < 4; ++k)
            m.outlines[k].label = labels[k];
        if (innerBorders)
            for (int k = 1; k < 4; ++k)
                for (int s : m.outlines[k].segments)
                    m.segments[s].type = 0;
        for (int type : {0, 1, 2, 4})
            EXPECT_EQ(oraclecheck::compare(m, type), "") << "type " << type;
    }
}
