// Refinement of rough meshes: lattice, boundary layer, graded and none.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace meshtest;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v)
        s += t + "\n";
    return s;
}

struct Domain {
    const char* name;
    std::function<double(Drawing&)> build; // returns the domain's area
};

const std::vector<Domain>& domains() {
    static const std::vector<Domain> list = {
        {"square",
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 6, 1, 0, "fluid");
             return 9.0;
         }},
        {"annulus of arcs",
         [](Drawing& d) {
             d.outline(circle(d, 0, 0, 2, 12), 0, "ring");
             d.outline(circle(d, 0, 0, 1, 6));
             return 0.5 * 24 * 4 * std::sin(2 * kPi / 24) - 0.5 * 12 * std::sin(2 * kPi / 12);
         }},
        {"L-shape",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, 4);
             return 7.0;
         }},
        {"inner border",
         [](Drawing& d) {
             int a = d.point(0, 0), b = d.point(1.5, 0), c = d.point(3, 0), e = d.point(3, 2),
                 f = d.point(1.5, 2), g = d.point(0, 2);
             int s0 = d.segment(a, b, 4), s1 = d.segment(b, c, 3), s2 = d.segment(c, e, 5),
                 s3 = d.segment(e, f, 3), s4 = d.segment(f, g, 4), s5 = d.segment(g, a, 5);
             int s6 = d.segment(b, f, 5, 0, 0);
             d.outline({s0, s6, s4, s5}, 0, "left");
             d.outline({s1, s2, s3, s6}, 1, "right");
             return 6.0;
         }},
        {"island",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 8, 1, 1, "outer");
             d.polygon({{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}}, 3, 0, 2, "island");
             return 16.0;
         }},
    };
    return list;
}

// A whole generation of one mesh type; returns the generator's failure text.
std::string generate(Drawing& d, RDelaunayKernel& g, int meshType) {
    d.finish();
    EXPECT_EQ(g.CheckPath(), 0);
    g.meshType = meshType;
    g.generate();
    return g.failMessage;
}

int cellsAround(const RTriangleMesh& m, int p) {
    int n = 0;
    for (const RCellTriangle& c : m.cells)
        for (int v : c.vertex)
            n += v == p;
    return n;
}

TEST(Refine, EveryTypeOnEveryDomainPassesTheValidator) {
    for (int type : {1, 2, 3, 4}) {
        for (const Domain& dom : domains()) {
            Drawing d;
            const double area = dom.build(d);
            RDelaunayKernel g(&d.m);
            EXPECT_EQ(generate(d, g, type), "") << dom.name << " type " << type;
            EXPECT_EQ(joined(validateMesh(d.m, {true, area})), "") << dom.name << " type " << type;
            // Refinement adds interior points (except type 3, none).
            int interior = 0;
            for (const RGridPoint& p : d.m.gridPoints)
                interior += p.kind == 1 || p.kind == 3;
            if (type != 3) {
                EXPECT_GT(interior, 0) << dom.name << " type " << type;
            } else {
                EXPECT_EQ(interior, 0) << dom.name;
            }
            // No interior point is left with exactly three cells around it.
            for (int p = 3; p < static_cast<int>(d.m.gridPoints.size()); ++p) {
                int k = d.m.gridPoints[p].kind;
                if (type != 3 && (k == 1 || k == 3)) {
                    EXPECT_NE(cellsAround(d.m, p), 3) << dom.name << " type " << type;
                }
                EXPECT_GT(cellsAround(d.m, p), 0) << dom.name << " type " << type;
            }
            // The ordered list holds exactly the cells with a key edge, by key.
            int filed = 0;
            for (const RCellTriangle& c : d.m.cells)
                filed += c.keyEdge >= 0;
            EXPECT_EQ(filed, static_cast<int>(g.cellOrder.size()));
            for (size_t i = 1; i < g.cellOrder.size(); ++i)
                EXPECT_LE(d.m.cells[g.cellOrder[i - 1]].quality, d.m.cells[g.cellOrder[i]].quality);
        }
    }
}

TEST(Refine, ChoiceTable) {
    EXPECT_EQ(RDelaunayKernel::refinementType(1, 0.1, 1.0), 1);
    EXPECT_EQ(RDelaunayKernel::refinementType(2, 0.9, 1.0), 2);
    EXPECT_EQ(RDelaunayKernel::refinementType(3, 0.9, 1.0), 3);
    EXPECT_EQ(RDelaunayKernel::refinementType(4, 0.9, 1.0), 4);
    // Any other type chooses by the ratio of the division lengths; 0.5 itself is graded.
    EXPECT_EQ(RDelaunayKernel::refinementType(0, 0.5, 1.0), 4);
    EXPECT_EQ(RDelaunayKernel::refinementType(0, 1.0, 2.0), 4);
    EXPECT_EQ(RDelaunayKernel::refinementType(0, 0.5000001, 1.0), 1);
    EXPECT_EQ(RDelaunayKernel::refinementType(-1, 0.2, 1.0), 4);
    EXPECT_EQ(RDelaunayKernel::refinementType(7, 0.8, 1.0), 1);
}

TEST(Refine, DefaultTypeFollowsTheDivisionLengths) {
    // Two squares: sides of 1 in 2 divisions and of 2 in 2. The ratio of the
    // division lengths is exactly 0.5, which takes the graded refinement,
    // whose only stage text is "correct grid point".
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2);
    d.polygon({{5, 0}, {7, 0}, {7, 2}, {5, 2}}, 2);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    g.stageLabel = &rec;
    g.progressBar = &rec;
    EXPECT_EQ(generate(d, g, 0), "");
    EXPECT_DOUBLE_EQ(g.minDivLength / g.maxDivLength, 0.5);
    EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh", "correct grid point"}));
}

TEST(Refine, StageTextsAndProgressPerType) {
    auto run = [](int type, StageRecorder& rec) {
        Drawing d;
        d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 6);
        RDelaunayKernel g(&d.m);
        g.stageLabel = &rec;
        g.progressBar = &rec;
        EXPECT_EQ(generate(d, g, type), "");
    };
    const std::vector<int> rough = {0, 1, 2, 3, 4};
    auto startsWith = [](const std::vector<int>& v, const std::vector<int>& head) {
        return v.size() >= head.size() && std::equal(head.begin(), head.end(), v.begin());
    };
    auto nonDecreasing = [](const std::vector<int>& v, size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i)
            if (v[i] < v[i - 1]) return false;
        return true;
    };
    {
        StageRecorder rec;
        run(1, rec);
        EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh", "insert grid point",
                                                        "correct grid point"}));
        ASSERT_TRUE(startsWith(rec.progress, rough));
        // Lattice rows between 4 and 94, then the ten passes and the end.
        const std::vector<int> tail = {94, 94, 95, 95, 96, 96, 97, 97, 98, 98, 99};
        ASSERT_GE(rec.progress.size(), rough.size() + tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), rec.progress.end() - tail.size()));
        EXPECT_TRUE(nonDecreasing(rec.progress, 0, rec.progress.size()));
        EXPECT_GT(rec.progress.size(), rough.size() + tail.size()); // some lattice rows
    }
    {
        StageRecorder rec;
        run(2, rec);
        EXPECT_EQ(rec.stages,
                  (std::vector<std::string>{"rough mesh", "Create boundary cell",
                                            "insert grid point", "correct grid point"}));
        // Four segments: s * 41 / 4 + 4 after each.
        const std::vector<int> head = {0, 1, 2, 3, 4, 4, 14, 24, 34};
        ASSERT_TRUE(startsWith(rec.progress, head));
        EXPECT_EQ(rec.progress.back(), 90);
        // The splitting stage only ever moves the bar forward, within 45..90.
        size_t i = head.size();
        int last = 34;
        while (i < rec.progress.size() && rec.progress[i] >= 45 && rec.progress[i] > last &&
               rec.progress[i] < 90) {
            last = rec.progress[i];
            ++i;
        }
        EXPECT_GT(i, head.size());
        for (; i + 1 < rec.progress.size(); ++i)
            EXPECT_GE(rec.progress[i], 90);
    }
    {
        StageRecorder rec;
        run(3, rec);
        EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh"}));
        EXPECT_EQ(rec.progress, rough);
    }
    {
        StageRecorder rec;
        run(4, rec);
        EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh", "correct grid point"}));
        ASSERT_TRUE(startsWith(rec.progress, rough));
        EXPECT_EQ(rec.progress.back(), 99);
        auto at89 = std::find(rec.progress.begin(), rec.progress.end(), 89);
        ASSERT_NE(at89, rec.progress.end());
        // After 89 the passes report 89 + p, p = 0, 1, ...
        int p = 0;
        for (auto it = at89 + 1; it + 1 < rec.progress.end(); ++it, ++p)
            EXPECT_EQ(*it, 89 + p);
    }
}

TEST(Refine, LatticeRowsAtMeshAngleZero) {
    // Box 4 x 4, longest division 1: row 1 at y = 0.866 from x = 0.5, row 2 at
    // y = 1.732 from x = 1; cancelled before smoothing moves them.
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "correct grid point";
    g.stageLabel = &rec;
    generate(d, g, 1);
    const double r = 0.866025403784;
    for (double x : {0.5, 1.5, 2.5, 3.5})
        EXPECT_GE(gridPointAt(d.m, x, r), 3) << x;
    for (double x : {1.0, 2.0, 3.0})
        EXPECT_GE(gridPointAt(d.m, x, 2 * r), 3) << x;
    EXPECT_LT(gridPointAt(d.m, 0.0, 2 * r), 0); // on the boundary: refused
    // Rows 1 to 4 (y < 4): 4 + 3 + 4 + 3 points, all of kind 1 and size 1.
    int lattice = 0;
    for (const RGridPoint& p : d.m.gridPoints) {
        if (p.kind != 1) continue;
        ++lattice;
        EXPECT_EQ(p.size, 1.0);
    }
    EXPECT_EQ(lattice, 14);
    EXPECT_EQ(d.m.gridPoints.size(), 3u + 16 + 14);
}

TEST(Refine, LatticeRotatedAndFlatDomain) {
    {
        // Too flat for one row: no lattice point, smoothing and removal still run.
        Drawing d;
        d.polygon({{0, 0}, {4, 0}, {4, 0.8}, {0, 0.8}}, 1);
        RDelaunayKernel g(&d.m);
        StageRecorder rec;
        g.stageLabel = &rec;
        EXPECT_EQ(generate(d, g, 1), "");
        EXPECT_EQ(d.m.gridPoints.size(), 7u);
        EXPECT_EQ(rec.stages.back(), "correct grid point");
    }
    {
        Drawing d;
        d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 5);
        RDelaunayKernel g(&d.m);
        g.meshAngle = 30;
        EXPECT_EQ(generate(d, g, 1), "");
        EXPECT_EQ(joined(validateMesh(d.m, {true, 9.0})), "");
    }
}

TEST(Refine, BoundaryLayerPoints) {
    // Segments of 1, 2 and 3 divisions: only the middle edge of the 3-division
    // side gets an apex inside; the outside apex is refused.
    Drawing d;
    int p0 = d.point(0, 0), p1 = d.point(3, 0), p2 = d.point(3, 3), p3 = d.point(0, 3);
    int s0 = d.segment(p0, p1, 3);
    int s1 = d.segment(p1, p2, 1);
    int s2 = d.segment(p2, p3, 2);
    int s3 = d.segment(p3, p0, 1);
    d.outline({s0, s1, s2, s3});
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "insert grid point";
    g.stageLabel = &rec;
    generate(d, g, 2);
    std::vector<int> fixed;
    for (int i = 0; i < static_cast<int>(d.m.gridPoints.size()); ++i)
        if (d.m.gridPoints[i].kind == 3) fixed.push_back(i);
    ASSERT_EQ(fixed.size(), 1u);
    const RGridPoint& a = d.m.gridPoints[fixed[0]];
    EXPECT_NEAR(a.x, 1.5, 1e-12);
    EXPECT_NEAR(a.y, 0.866025403784, 1e-12);
    EXPECT_NEAR(a.size, 1.0, 1e-12);
}

TEST(Refine, BoundaryLayerOnBothSidesOfAnInnerBorder) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1);
    int a = d.point(1, 2), b = d.point(3, 2);
    d.segment(a, b, 4, 0, 0);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "insert grid point";
    g.stageLabel = &rec;
    generate(d, g, 2);
    // The inner border's two middle edges each get two apexes, above and below.
    int fixed = 0;
    for (const RGridPoint& p : d.m.gridPoints) {
        if (p.kind != 3) continue;
        ++fixed;
        EXPECT_NEAR(std::fabs(p.y - 2), 0.5 * 0.866025403784, 1e-12); // pieces of 0.5
    }
    EXPECT_EQ(fixed, 4);
}

TEST(Refine, FixedPointsAreNotMovedBySmoothing) {
    auto build = [](Drawing& d) {
        d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 8);
        d.point(1.23, 2.71, 3);
    };
    // The boundary-layer points as placed, before any smoothing.
    std::vector<std::pair<double, double>> placed;
    {
        Drawing d;
        build(d);
        RDelaunayKernel g(&d.m);
        StageRecorder rec;
        rec.cancel = &g;
        rec.cancelAt = "insert grid point";
        g.stageLabel = &rec;
        generate(d, g, 2);
        for (const RGridPoint& p : d.m.gridPoints)
            if (p.kind == 3) placed.emplace_back(p.x, p.y);
    }
    ASSERT_GT(placed.size(), 20u);
    Drawing d;
    build(d);
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(generate(d, g, 2), "");
    EXPECT_EQ(joined(validateMesh(d.m, {true, 16.0})), "");
    int kept = 0;
    for (const RGridPoint& p : d.m.gridPoints) {
        if (p.drawnPoint >= 0) {
            EXPECT_EQ(p.x, d.m.points[p.drawnPoint].x);
            EXPECT_EQ(p.y, d.m.points[p.drawnPoint].y);
        } else if (p.kind == 3) {
            ++kept;
            bool found = false;
            for (auto [x, y] : placed)
                found |= x == p.x && y == p.y;
            EXPECT_TRUE(found) << p.x << " " << p.y;
        }
    }
    EXPECT_GT(kept, 0);
}

TEST(Refine, GradedSplitStaysInsideItsEdge) {
    // Sizes 0.05 and 1.1 on an edge of length 1: the graded formula would put
    // the point outside the edge; the split falls back to the midpoint.
    RTriangleMesh m(0);
    RDelaunayKernel g(&m);
    auto add = [&](double x, double y, double size) {
        RGridPoint p;
        p.x = x;
        p.y = y;
        p.size = size;
        p.drawnPoint = -1;
        p.kind = 2;
        m.gridPoints.push_back(p);
    };
    add(0, 30, 0);
    add(-30, -10, 0);
    add(30, -10, 0);
    RCellTriangle c;
    for (int k = 0; k < 3; ++k) {
        c.vertex[k] = k;
        c.neighbor[k] = c.opposite[k] = c.boundary[k] = -1;
    }
    c.keyEdge = -1;
    c.aux1 = -1;
    m.cells.push_back(c);
    g.minDivLength = 0.5;
    ASSERT_EQ(g.MeshInsertPoint(0, 0, -1, 2, 0, 0.05), 0);
    ASSERT_EQ(g.MeshInsertPoint(1, 0, -1, 2, 0, 1.1), 0);
    ASSERT_EQ(g.MeshInsertPoint(0.5, 0.9, -1, 2, 0, 0), 0);
    ASSERT_EQ(g.MeshInsertPoint(0.5, -0.9, -1, 2, 0, 0), 0);
    ASSERT_EQ(g.cellOrder.size(), 2u); // the two cells along (0,0)-(1,0)
    EXPECT_NEAR(m.cells[g.cellOrder[0]].quality, 0.15, 1e-12);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "correct grid point";
    g.stageLabel = &rec;
    g.smallMesh_type3();
    ASSERT_EQ(m.gridPoints.size(), 8u);
    EXPECT_NEAR(m.gridPoints[7].x, 0.5, 1e-12);
    EXPECT_NEAR(m.gridPoints[7].y, 0.0, 1e-12);
    EXPECT_NEAR(m.gridPoints[7].size, 0.5, 1e-12);
    EXPECT_EQ(m.gridPoints[7].kind, 1);
}

// A unit square with a round hole, both divided to about 1/n: at n = 91 one
// graded split point falls on an existing grid point and is refused.
double squareWithHole(Drawing& d, int n) {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, n, 1, 0, "box");
    std::vector<int> hole = circle(d, 0.5, 0.5, 0.2, static_cast<int>(std::lround(0.2 * kPi * n)));
    d.outline(hole, 0, "hole");
    return 1.0 - std::fabs(chainArea(d.m, hole));
}

TEST(Refine, RefusedGradedSplitDoesNotStopTheRefinement) {
    // Graded cells grow about linearly with the divisions: the drawing with a
    // refused split is refined like its neighbours, not left near its rough mesh.
    std::map<int, double> cells;
    for (int n : {90, 91, 92}) {
        Drawing d;
        const double area = squareWithHole(d, n);
        RDelaunayKernel g(&d.m);
        EXPECT_EQ(generate(d, g, 4), "") << n;
        EXPECT_EQ(joined(validateMesh(d.m, {true, area})), "") << n;
        cells[n] = static_cast<double>(d.m.cells.size());
        if (n == 91) {
            EXPECT_GT(g.refusedSplits, 0);
        }
        // A refused cell is filed again when the splitting ends.
        int filed = 0;
        for (const RCellTriangle& c : d.m.cells)
            filed += c.keyEdge >= 0;
        EXPECT_EQ(filed, static_cast<int>(g.cellOrder.size())) << n;
        for (size_t i = 1; i < g.cellOrder.size(); ++i)
            EXPECT_LE(d.m.cells[g.cellOrder[i - 1]].quality, d.m.cells[g.cellOrder[i]].quality);
    }
    EXPECT_GT(cells[90], 10000.0);
    EXPECT_NEAR(cells[91], 0.5 * (cells[90] + cells[92]), 0.05 * cells[91]);

    // Stopped when smoothing begins: the splitting ended on the quality, not on
    // the step limit, and the only cells still below 0.2 are refused ones.
    Drawing d;
    squareWithHole(d, 91);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "correct grid point";
    g.stageLabel = &rec;
    generate(d, g, 4);
    EXPECT_EQ(rec.stages.back(), "correct grid point");
    ASSERT_GT(g.refusedSplits, 0);
    EXPECT_LT(g.refusedSplits, 20); // not asked again and again
    int poor = 0;
    for (int c : g.cellOrder)
        poor += d.m.cells[c].quality < 0.2;
    EXPECT_LE(poor, g.refusedSplits);
    EXPECT_GT(d.m.cells.size(), 10000u);
}

TEST(Refine, GradedWithNothingToSplit) {
    // A rough mesh whose cells have no key edge: nothing is inserted.
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(generate(d, g, 4), "");
    EXPECT_EQ(d.m.gridPoints.size(), 7u);
    EXPECT_TRUE(g.cellOrder.empty());
}

TEST(Refine, CancelDuringLatticeSkipsTheRest) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "insert grid point";
    g.stageLabel = &rec;
    generate(d, g, 1);
    EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh", "insert grid point"}));
    int lattice = 0;
    for (const RGridPoint& p : d.m.gridPoints)
        lattice += p.kind == 1;
    EXPECT_EQ(lattice, 1); // the insertion in progress completes, then it stops
}

} // namespace

namespace {

// Star-shaped polygons with random divisions, biases and outward arcs, some
// with a hole or a lone point: every mesh type gives a sound mesh of the domain.
TEST(Refine, RandomStarDomains) {
    unsigned state = 777;
    auto rnd = [&] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) & 0xFFFF) / 65536.0;
    };
    for (int trial = 0; trial <= 135; ++trial) {
        // At least five corners with gaps below 180 degrees keep the origin's
        // surroundings inside, clear of the hole and the lone point.
        const int n = 5 + static_cast<int>(rnd() * 6);
        std::vector<std::pair<double, double>> outer;
        for (int i = 0; i < n; ++i) {
            double a = 2 * kPi * (i + 0.3 + 0.4 * rnd()) / n;
            double r = 2.0 + 2.0 * rnd();
            outer.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        const int type = 1 + trial % 4;
        Drawing d;
        int first = static_cast<int>(d.m.points.size());
        for (auto [x, y] : outer)
            d.point(x, y);
        std::vector<int> segs;
        for (int i = 0; i < n; ++i) {
            int div = 1 + static_cast<int>(rnd() * 7);
            double bias = rnd() < 0.5 ? 0.0 : rnd() * 1.2 - 0.6;
            // Some sides are arcs bulging outwards (to the right of the walk).
            double radius = 0.0;
            if (rnd() < 0.3) {
                auto [x1, y1] = outer[i];
                auto [x2, y2] = outer[(i + 1) % n];
                radius = -std::hypot(x2 - x1, y2 - y1) * (0.8 + 1.2 * rnd());
                div += 2;
            }
            segs.push_back(d.segment(first + i, first + (i + 1) % n, div, radius, 1, 1 + i, bias));
        }
        d.outline(segs, 0, "star");
        double area = chainArea(d.m, segs);
        if (trial % 3 == 0) {
            d.polygon({{-0.5, -0.4}, {0.6, -0.5}, {0.4, 0.5}}, 2);
            area -= chainArea(d.m, d.m.outlines.back().segments);
        } else if (trial % 3 == 1) {
            d.point(0.7 * rnd() - 0.35 + 1.0, 0.3, 4);
        }
        // A few dozen trials keep the run short; 135 once made a sliver by a flip.
        if (trial >= 30 && trial != 135) continue;
        RDelaunayKernel g(&d.m);
        EXPECT_EQ(generate(d, g, type), "") << "trial " << trial;
        EXPECT_EQ(joined(validateMesh(d.m, {true, area})), "")
            << "trial " << trial << " type " << type;
    }
}

} // namespace

namespace {

TEST(Refine, SmoothingNeverFlattensACell) {
    // Ring (1,0), (0,1), (-1,0), (0,-1) around a point: a move onto a ring
    // point or onto the line through two neighbours is refused.
    RTriangleMesh m(0);
    RDelaunayKernel g(&m);
    for (auto [x, y] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}}) {
        RGridPoint p;
        p.x = x;
        p.y = y;
        m.gridPoints.push_back(p);
    }
    const std::vector<int> ring = {0, 1, 2, 3};
    EXPECT_EQ(g.checkCorrectPoint(ring, 0.1, 0.2), 1);
    EXPECT_EQ(g.checkCorrectPoint(ring, 0.5, 0.5), 0); // on the side (1,0)-(0,1)
    EXPECT_EQ(g.checkCorrectPoint(ring, 1.0, 0.0), 0); // on a neighbour
    EXPECT_EQ(g.checkCorrectPoint(ring, 0.9, 0.9), 0); // turns a fan triangle over
}

TEST(Refine, FlipsOnlyAStrictlyConvexPair) {
    // Cell (A, B, C) flat with A between B and C... the pair would overlap.
    auto make = [](double bx) {
        RTriangleMesh m(0);
        for (auto [x, y] : {std::pair{0.0, 0.0},
                            {0.0, 0.0},
                            {0.0, 0.0},
                            {1.0, 0.0},
                            {bx, 0.0},
                            {-1.0, 0.0},
                            {0.0, -1.0}}) {
            RGridPoint p;
            p.x = x;
            p.y = y;
            p.size = 1;
            m.gridPoints.push_back(p);
        }
        RCellTriangle a, b;
        a.vertex[0] = 3, a.vertex[1] = 4, a.vertex[2] = 5;
        b.vertex[0] = 3, b.vertex[1] = 5, b.vertex[2] = 6;
        for (int k = 0; k < 3; ++k) {
            a.neighbor[k] = a.opposite[k] = a.boundary[k] = -1;
            b.neighbor[k] = b.opposite[k] = b.boundary[k] = -1;
        }
        a.neighbor[1] = 1, a.opposite[1] = 6;
        b.neighbor[2] = 0, b.opposite[2] = 4;
        a.keyEdge = b.keyEdge = -1;
        a.aux1 = b.aux1 = -1;
        m.cells = {a, b};
        return m;
    };
    {
        // Corner 4 at (2, 0): the collinear test asks for a flip, but the pair
        // (1,0)-(2,0)-(-1,0) / (0,-1) is not convex: nothing changes.
        RTriangleMesh m = make(2.0);
        RDelaunayKernel g(&m);
        g.minDivLength = 0;
        int q = -1, nb = -1;
        g.searchPoint(4, 0, q, nb);
        EXPECT_EQ(q, 6);
        g.stack = {0};
        g.stackCount = 1;
        g.swapTriangle();
        EXPECT_EQ(m.cells[0].vertex[1], 4);
        EXPECT_EQ(m.cells[1].vertex[2], 6);
    }
    {
        // Corner 4 at (0, 0), between the others: the flat cell is flipped away.
        RTriangleMesh m = make(0.0);
        RDelaunayKernel g(&m);
        g.minDivLength = 0;
        g.stack = {0};
        g.stackCount = 1;
        g.swapTriangle();
        ValidateOptions o;
        o.domain = false;
        EXPECT_EQ(joined(validateMesh(m, o)), "");
    }
}

} // namespace

namespace {

TEST(Refine, LatticePointOnABoundaryPointIsRefused) {
    // An inner border along lattice row 1 (y = 0.866025403784, h = 1) whose
    // division points sit exactly on the row's lattice points.
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
    const double y = 0.866025403784;
    int a = d.point(0.5, y), b = d.point(3.5, y);
    d.segment(a, b, 3, 0, 0);
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    rec.cancel = &g;
    rec.cancelAt = "correct grid point";
    g.stageLabel = &rec;
    generate(d, g, 1);
    for (double x : {0.5, 1.5, 2.5, 3.5}) {
        int gi = gridPointAt(d.m, x, y);
        ASSERT_GE(gi, 3) << x;
        EXPECT_EQ(d.m.gridPoints[gi].kind, 2) << x;
    }
    for (size_t i = 0; i < d.m.gridPoints.size(); ++i)
        for (size_t j = i + 1; j < d.m.gridPoints.size(); ++j)
            EXPECT_GT(std::hypot(d.m.gridPoints[i].x - d.m.gridPoints[j].x,
                                 d.m.gridPoints[i].y - d.m.gridPoints[j].y),
                      1e-6);
}

TEST(Refine, ThreeCellPointIsMergedAway) {
    // A triangle too small for a lattice row, with a lone point inside: the
    // point has three cells, which the removal merges into one.
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {2, 3}}, 1);
    d.point(2, 1, 5);
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(generate(d, g, 1), "");
    EXPECT_EQ(d.m.gridPoints.size(), 6u);
    ASSERT_EQ(d.m.cells.size(), 1u);
    EXPECT_EQ(d.m.cells[0].aux2, 9);
    EXPECT_EQ(d.m.cells[0].aux1, -1);
    EXPECT_EQ(joined(validateMesh(d.m, {true, 6.0})), "");
    // With no refinement nothing is merged.
    Drawing e;
    e.polygon({{0, 0}, {4, 0}, {2, 3}}, 1);
    e.point(2, 1, 5);
    RDelaunayKernel h(&e.m);
    EXPECT_EQ(generate(e, h, 3), "");
    EXPECT_EQ(e.m.cells.size(), 3u);
}

} // namespace
