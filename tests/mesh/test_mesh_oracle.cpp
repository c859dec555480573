// The generator against its literal, scan-everything form: the same drawings
// must give the same mesh, bit for bit.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "oracle/OracleCompare.h"
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using meshtest::Drawing;
using meshtest::kPi;

using oraclecheck::compare;

// The same walk without its run boxes and strips: the whole crossing count.
RDelaunayKernel::OutlineWalk wholeWalk(RDelaunayKernel::OutlineWalk w) {
    w.runBox.clear();
    w.runGap.clear();
    w.stripFirst.clear();
    return w;
}

// A star-shaped outline with random divisions, biases and outward arcs; some
// with a hole, a lone point or an inner border. `scale` multiplies every division.
Drawing randomDomain(unsigned seed, int scale = 1) {
    unsigned state = seed * 2654435761u + 17u;
    auto rnd = [&] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) & 0xFFFF) / 65536.0;
    };
    const int n = 5 + static_cast<int>(rnd() * 6);
    std::vector<std::pair<double, double>> outer;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * (i + 0.3 + 0.4 * rnd()) / n;
        double r = 2.0 + 2.0 * rnd();
        outer.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    Drawing d;
    for (auto [x, y] : outer)
        d.point(x, y);
    std::vector<int> segs;
    for (int i = 0; i < n; ++i) {
        int div = 1 + static_cast<int>(rnd() * 7);
        double bias = rnd() < 0.5 ? 0.0 : rnd() * 1.2 - 0.6;
        double radius = 0.0;
        if (rnd() < 0.3) {
            auto [x1, y1] = outer[i];
            auto [x2, y2] = outer[(i + 1) % n];
            radius = -std::hypot(x2 - x1, y2 - y1) * (0.8 + 1.2 * rnd());
            div += 2;
        }
        div *= scale;
        segs.push_back(d.segment(i, (i + 1) % n, div, radius, 1, 1 + i, bias,
                                 i % 3 == 0 ? "side" + std::to_string(i % 2) : ""));
    }
    d.outline(segs, 0, "star");
    switch (seed % 4) {
    case 0:
        d.polygon({{-0.5, -0.4}, {0.6, -0.5}, {0.4, 0.5}}, 2 * scale, 1, 0, "hole");
        break;
    case 1:
        d.point(0.7 * rnd() - 0.35 + 1.0, 0.3, 4);
        break;
    case 2: {
        // An inner border across the middle.
        int a = d.point(-0.8, -0.2), b = d.point(0.7, 0.3);
        d.segment(a, b, 3 * scale, 0.0, 0, 5);
        break;
    }
    default:
        break;
    }
    d.finish();
    return d;
}

TEST(MeshOracle, RandomDomainsGiveTheSameMeshes) {
    for (unsigned seed = 0; seed < 48; ++seed) {
        Drawing d = randomDomain(seed);
        const int type = 1 + static_cast<int>(seed % 4);
        const double angle = seed % 5 == 0 ? 17.0 : 0.0;
        EXPECT_EQ(compare(d.m, type, angle), "") << "seed " << seed << " type " << type;
    }
}

// More drawings, a third of them twice as finely divided: the walks, the waiting
// quality keys and the bucket filing meet larger meshes.
TEST(MeshOracle, RandomFinerDomainsGiveTheSameMeshes) {
    for (unsigned seed = 48; seed < 128; ++seed) {
        Drawing d = randomDomain(seed, 1 + static_cast<int>(seed % 3 == 0));
        const int type = 1 + static_cast<int>(seed % 4);
        const double angle = seed % 5 == 0 ? 17.0 : seed % 7 == 0 ? -31.0 : 0.0;
        EXPECT_EQ(compare(d.m, type, angle), "") << "seed " << seed << " type " << type;
    }
}

// Finely divided boundaries, where long, thin cells' edges pass within the
// tolerance of later boundary points and of the pieces' midpoints: the same
// mesh as the literal generator's.
TEST(MeshOracle, FinelyDividedBoundariesGiveTheSameMeshes) {
    {
        Drawing d;
        int p[4] = {d.point(0, 0), d.point(1, 0), d.point(1, 1), d.point(0, 1)};
        std::vector<int> segs;
        for (int i = 0; i < 4; ++i)
            segs.push_back(d.segment(p[i], p[(i + 1) % 4], 750, 0.0, 1, 0, 0.9));
        d.outline(segs);
        d.finish();
        EXPECT_EQ(compare(d.m, 3, 0.0), "") << "crowded square";
    }
    {
        Drawing d;
        int a = d.point(0, 0), b = d.point(1, 0);
        d.outline({d.segment(a, b, 1999, 1000.0), d.segment(b, a, 1)});
        d.finish();
        EXPECT_EQ(compare(d.m, 3, 0.0), "") << "nearly straight arc";
    }
    {
        // A hole whose arcs bulge less than the tolerance between division points.
        Drawing d;
        meshtest::smallFineHole(d);
        d.finish();
        EXPECT_EQ(compare(d.m, 3, 0.0), "") << "small fine hole";
    }
}

// The winding count stands in for the angle-sum inside test: wherever it
// answers, the answer is the angle sum's, also for points a hair off the walk.
TEST(MeshOracle, WindingCountAgreesWithTheAngleSum) {
    int answered = 0, asked = 0;
    for (unsigned seed = 0; seed < 24; ++seed) {
        Drawing d = randomDomain(seed, 1 + static_cast<int>(seed % 2));
        unsigned state = seed + 99u;
        auto rnd = [&] {
            state = state * 1103515245u + 12345u;
            return ((state >> 8) & 0xFFFF) / 65536.0;
        };
        for (int k = 0; k < static_cast<int>(d.m.outlines.size()); ++k) {
            const RDelaunayKernel::OutlineWalk w = RDelaunayKernel::walkOf(d.m, k);
            ASSERT_TRUE(w.usable) << "seed " << seed << " outline " << k;
            ASSERT_FALSE(w.runBox.empty());
            // The runs passed over by their boxes change no answer.
            const RDelaunayKernel::OutlineWalk whole = wholeWalk(w);
            auto check = [&](double x, double y) {
                const int r = RDelaunayKernel::windingOf(x, y, w);
                EXPECT_EQ(r, RDelaunayKernel::windingOf(x, y, whole))
                    << "seed " << seed << " outline " << k << " at " << x << ", " << y;
                ++asked;
                if (r < 0) return;
                ++answered;
                EXPECT_EQ(r == 1, d.m.isInbound(x, y, k))
                    << "seed " << seed << " outline " << k << " at " << x << ", " << y;
            };
            for (int i = 0; i < 200; ++i)
                check(10.0 * rnd() - 5.0, 10.0 * rnd() - 5.0);
            // Near every corner and across every piece, from far to a rounding away.
            for (size_t i = 0; i + 1 < w.x.size(); ++i) {
                const double mx = 0.5 * (w.x[i] + w.x[i + 1]), my = 0.5 * (w.y[i] + w.y[i + 1]);
                const double nx = -(w.y[i + 1] - w.y[i]), ny = w.x[i + 1] - w.x[i];
                for (double off : {1e-1, 1e-4, 1e-8, 1e-12, 1e-15}) {
                    check(mx + off * nx, my + off * ny);
                    check(mx - off * nx, my - off * ny);
                    check(w.x[i] + off, w.y[i] - off);
                }
                check(w.x[i], w.y[i]);
            }
        }
    }
    // The count answers for most points; the rest go to the angle sum.
    EXPECT_GT(answered, asked / 2);
}

// The winding count by horizontal strips answers as the walk over every
// piece does, on walks of many pieces: corners on shared levels (the strips'
// own edges among them), collinear runs, zero-length joints and joints a
// rounding long, long slanted pieces across many strips; at corners, on and
// a hair off pieces, on the corners' levels, and far away.
TEST(MeshOracle, WindingCountByStripsAgreesWithTheWholeWalk) {
    unsigned state = 7u;
    auto rnd = [&] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) & 0xFFFF) / 65536.0;
    };
    struct Walk {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        std::vector<unsigned char> gap; // empty: only the closing piece
    };
    std::vector<Walk> walks;
    {
        // A grid-aligned square, 64 pieces a side, every corner doubled as a joint.
        Walk w{"square with joints", {}, {}};
        const int n = 64;
        auto add = [&](double x, double y, bool joint) {
            w.corners.push_back({x, y});
            w.gap.push_back(0);
            if (joint) {
                w.gap.back() = 1;
                w.corners.push_back({x, y});
                w.gap.push_back(0);
            }
        };
        for (int i = 0; i < n; ++i)
            add(static_cast<double>(i) / n, 0.0, true);
        for (int i = 0; i < n; ++i)
            add(1.0, static_cast<double>(i) / n, i % 7 == 0);
        for (int i = 0; i < n; ++i)
            add(1.0 - static_cast<double>(i) / n, 1.0, false);
        for (int i = 0; i < n; ++i)
            add(0.0, 1.0 - static_cast<double>(i) / n, false);
        w.gap.back() = 1;
        walks.push_back(w);
    }
    {
        // A comb: long teeth across every strip, with a collinear base.
        Walk w{"comb", {}, {}};
        const int teeth = 8;
        for (int i = 0; i <= 50 * teeth; ++i)
            w.corners.push_back({static_cast<double>(i) / (50 * teeth), 0.0});
        for (int i = teeth; i > 0; --i) {
            const double x = static_cast<double>(i) / teeth;
            w.corners.push_back({x, 1.0});
            w.corners.push_back({x - 0.5 / teeth, 0.1});
        }
        walks.push_back(w);
    }
    {
        // A random star whose joints end a rounding off the next corner.
        Walk w{"star with rounded joints", {}, {}};
        const int n = 300;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n, r = 0.5 + rnd();
            w.corners.push_back({r * std::cos(a), r * std::sin(a)});
            w.gap.push_back(0);
            if (i % 5 == 0) {
                w.gap.back() = 1;
                w.corners.push_back({r * std::cos(a) * (1.0 + 1e-15), r * std::sin(a)});
                w.gap.push_back(0);
            }
        }
        w.gap.back() = 1;
        walks.push_back(w);
    }
    {
        // An arc-like fan: many pieces on one circle, all on few levels.
        Walk w{"circle", {}, {}};
        const int n = 500;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            w.corners.push_back(
                {std::round(1e3 * std::cos(a)) / 1e3, std::round(8 * std::sin(a)) / 8});
        }
        walks.push_back(w);
    }
    int indexed = 0, compared = 0, told = 0;
    for (const Walk& wk : walks) {
        RDelaunayKernel::OutlineWalk w;
        for (const auto& [x, y] : wk.corners) {
            w.x.push_back(x);
            w.y.push_back(y);
        }
        w.gap = wk.gap;
        if (w.gap.empty()) {
            w.gap.assign(w.x.size(), 0);
            w.gap.back() = 1;
        }
        for (size_t i = 0; i < w.x.size(); ++i)
            w.scale = std::max({w.scale, std::fabs(w.x[i]), std::fabs(w.y[i])});
        w.usable = true;
        RDelaunayKernel::boxRuns(w);
        indexed += !w.stripFirst.empty();
        const RDelaunayKernel::OutlineWalk whole = wholeWalk(w);
        auto check = [&](double x, double y) {
            const int r = RDelaunayKernel::windingOf(x, y, w);
            ASSERT_EQ(r, RDelaunayKernel::windingOf(x, y, whole))
                << wk.name << " at " << x << ", " << y;
            ++compared;
            told += r >= 0;
        };
        const size_t m = w.x.size();
        for (size_t i = 0; i < m; ++i) {
            const size_t j = (i + 1) % m;
            const double mx = 0.5 * (w.x[i] + w.x[j]), my = 0.5 * (w.y[i] + w.y[j]);
            check(w.x[i], w.y[i]);
            check(mx, my);
            for (double off : {1e-1, 1e-3, 1e-7, 1e-9, 1e-12}) {
                check(mx + off, my);
                check(mx, my - off);
                check(w.x[i] - off, w.y[i] + off);
                // On the corner's level, to either side.
                check(w.x[i] + 10.0 * off, w.y[i]);
                check(w.x[i] - 10.0 * off, w.y[i]);
            }
        }
        for (int k = 0; k < 400; ++k)
            check(3.0 * rnd() - 1.5, 3.0 * rnd() - 1.5);
        // Far points: the strips cannot promise the clearance there.
        check(1e7, 0.5);
        check(-3e9, 1e-3);
        check(0.5, 1e12);
    }
    EXPECT_EQ(indexed, static_cast<int>(walks.size()));
    // Most probes sit on or a hair off a piece, where the count cannot tell.
    EXPECT_GT(told, compared / 4);
}

// Location after the rough mesh, whose removed outer cells leave grid points
// without a cell: every answer as the scan gives it, on grid points (with
// and without cells), a hair off them, on edges and anywhere.
TEST(MeshOracle, LocationAgreesWithTheScanAfterTheRoughMesh) {
    for (unsigned seed = 0; seed < 12; ++seed) {
        Drawing d = randomDomain(seed, 1 + static_cast<int>(seed % 2));
        RTriangleMesh fast = d.m, slow = d.m;
        RDelaunayKernel g(&fast);
        meshoracle::RDelaunay o(&slow);
        if (g.CheckPath() != 0 || o.CheckPath() != 0) continue;
        g.roughMesh();
        o.roughMesh();
        ASSERT_EQ(g.failMessage, o.failMessage);
        ASSERT_EQ(fast.cells.size(), slow.cells.size());
        const double tol = fast.tol();
        // A grid point inside the mesh that no cell has: found as the scan finds it.
        if (!fast.cells.empty()) {
            const RCellTriangle& c = fast.cells[fast.cells.size() / 2];
            RGridPoint lone = fast.gridPoints[c.vertex[0]];
            lone.x = (lone.x + fast.gridPoints[c.vertex[1]].x + fast.gridPoints[c.vertex[2]].x) / 3;
            lone.y = (lone.y + fast.gridPoints[c.vertex[1]].y + fast.gridPoints[c.vertex[2]].y) / 3;
            fast.gridPoints.push_back(lone);
            slow.gridPoints.push_back(lone);
        }
        std::vector<std::pair<double, double>> at;
        for (const RGridPoint& p : fast.gridPoints)
            for (double dx : {0.0, 0.5 * tol, 3.0 * tol})
                at.emplace_back(p.x + dx, p.y - dx);
        for (const RCellTriangle& c : fast.cells)
            for (int k = 0; k < 3; ++k) {
                const RGridPoint& a = fast.gridPoints[c.vertex[(k + 1) % 3]];
                const RGridPoint& b = fast.gridPoints[c.vertex[(k + 2) % 3]];
                at.emplace_back(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
                // Off the middle, rounding leaves the point a hair to either side.
                for (double t : {1.0 / 3.0, 0.7})
                    at.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
            }
        unsigned state = seed * 7u + 3u;
        for (int i = 0; i < 300; ++i) {
            state = state * 1103515245u + 12345u;
            const double u = ((state >> 8) & 0xFFFF) / 65536.0;
            state = state * 1103515245u + 12345u;
            const double v = ((state >> 8) & 0xFFFF) / 65536.0;
            at.emplace_back(12.0 * u - 6.0, 12.0 * v - 6.0);
        }
        for (auto [x, y] : at) {
            int c1 = -7, u1 = -7, k1 = -7, q1 = -7, c2 = -7, u2 = -7, k2 = -7, q2 = -7;
            const int r1 = g.WhereIsThisPt(x, y, c1, u1, k1, q1);
            const int r2 = o.WhereIsThisPt(x, y, c2, u2, k2, q2);
            ASSERT_EQ(std::vector<int>({r1, c1, u1, k1, q1}),
                      std::vector<int>({r2, c2, u2, k2, q2}))
                << "seed " << seed << " at " << x << ", " << y;
        }
    }
}

TEST(MeshOracle, SquareWithHoleEveryTypeAndFineDivisions) {
    for (int type = 0; type <= 4; ++type) {
        for (int div : {3, 12}) {
            Drawing d;
            d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, div, 1, 0, "box", 1);
            std::vector<int> c = meshtest::circle(d, 0.5, 0.5, 0.2, div);
            d.outline(c, 0, "hole");
            d.finish();
            size_t cells = 0;
            EXPECT_EQ(compare(d.m, type, 0.0, &cells), "") << "type " << type << " div " << div;
            if (type != 3) {
                EXPECT_GT(cells, static_cast<size_t>(4 * div));
            }
        }
    }
}

// A circle of three arcs about (cx, cy), walked counter-clockwise, each arc
// divided n times; its chords make a triangle of area 1.299 r^2.
std::vector<int> threeArcs(Drawing& d, double cx, double cy, double r, int n, int type) {
    int p[3];
    for (int i = 0; i < 3; ++i) {
        const double a = kPi / 2 + 2 * kPi * i / 3;
        p[i] = d.point(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    std::vector<int> segs;
    for (int i = 0; i < 3; ++i)
        segs.push_back(d.segment(p[i], p[(i + 1) % 3], n, -r, type));
    return segs;
}

// Nested outlines about (2, 2) whose chord areas lie the wrong way round: a
// box, a circle of radius 1 holding a square of side 1.2, which holds a
// circle of radius 0.59 holding a square of side 0.8. `type` is that of the
// inner outlines' segments; every outline its own region and label.
Drawing nestedOutlines(int type) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 8, 1, 1, "box");
    d.outline(threeArcs(d, 2, 2, 1.0, 8, type), 2, "ring");
    d.polygon({{1.4, 1.4}, {2.6, 1.4}, {2.6, 2.6}, {1.4, 2.6}}, 4, type, 3, "core");
    d.outline(threeArcs(d, 2, 2, 0.59, 6, type), 4, "pin");
    d.polygon({{1.6, 1.6}, {2.4, 1.6}, {2.4, 2.4}, {1.6, 2.4}}, 3, type, 5, "tip");
    d.finish();
    return d;
}

// The reference's own region rule: the outline within all the others around
// a position, by the walked shapes, not by the chord areas.
TEST(MeshOracle, RegionRuleTakesTheInnermostWalkedOutline) {
    Drawing d = nestedOutlines(0);
    // The chords alone would put each circle inside the square it holds.
    ASSERT_LT(std::fabs(d.m.outlines[1].area), std::fabs(d.m.outlines[2].area));
    ASSERT_LT(std::fabs(d.m.outlines[3].area), std::fabs(d.m.outlines[4].area));
    struct Case {
        double x, y;
        int outline;
    };
    const Case cases[] = {{2.0, 2.0, 4},   {2.39, 1.61, 4}, {2.0, 2.5, 3}, {1.55, 2.0, 3},
                          {2.55, 2.55, 2}, {1.42, 1.42, 2}, {2.0, 2.9, 1}, {1.3, 2.0, 1},
                          {2.0, 2.99, 1},  {2.0, 3.2, 0},   {0.1, 3.9, 0}, {5.0, 5.0, -1},
                          {-0.1, 2.0, -1}};
    for (int twin : {0, 1}) {
        if (twin) {
            // The same outline once more, later: the lower index stands.
            d.m.outlines.push_back(d.m.outlines[4]);
            d.m.outlines.push_back(d.m.outlines[2]);
        }
        const meshoracle::ROutlineRegions regions(d.m);
        for (const Case& c : cases)
            EXPECT_EQ(regions.innermost(c.x, c.y), c.outline)
                << c.x << ", " << c.y << (twin ? " with twins" : "");
        EXPECT_TRUE(regions.within(4, 2));
        EXPECT_FALSE(regions.within(2, 4));
        if (twin) {
            EXPECT_TRUE(regions.within(5, 4));
            EXPECT_TRUE(regions.within(4, 5));
        }
    }
    // Between the arcs and their division points' polyline lies outside.
    const meshoracle::ROutlineRegions regions(d.m);
    const double a = kPi / 2 + kPi / 3 + 0.5 * kPi / 24; // between two division points
    EXPECT_EQ(regions.innermost(2.0 + 0.9995 * std::cos(a), 2.0 + 0.9995 * std::sin(a)), 0);
    EXPECT_EQ(regions.innermost(2.0 + 0.98 * std::cos(a), 2.0 + 0.98 * std::sin(a)), 1);
}

// Nested regions, meshed (inner borders) and as alternate holes and islands
// (boundaries): the same grid-point codes and region table, every cell and
// point in the region its position lies in.
TEST(MeshOracle, NestedRegionsGiveTheSameMeshes) {
    // The expected region of a position clear of every outline's shape.
    auto regionAt = [](double x, double y) {
        const double dx = std::fabs(x - 2.0), dy = std::fabs(y - 2.0), r = std::hypot(dx, dy);
        if (std::max(dx, dy) < 0.39) return 5;
        if (std::max(dx, dy) > 0.41 && r < 0.58) return 4;
        if (r > 0.6 && std::max(dx, dy) < 0.59) return 3;
        if (std::max(dx, dy) > 0.61 && r < 0.98) return 2;
        if (r > 1.01) return 1;
        return -1; // near a shape
    };
    const char* labels[] = {"", "box", "ring", "core", "pin", "tip"};
    for (int inner : {0, 1}) {
        for (int type = 1; type <= 4; ++type) {
            Drawing d = nestedOutlines(inner);
            EXPECT_EQ(compare(d.m, type, type == 2 ? 17.0 : 0.0), "")
                << "inner type " << inner << " mesh type " << type;
            if (type != 1) continue;
            RTriangleMesh m = d.m;
            meshoracle::RDelaunay o(&m);
            ASSERT_EQ(o.CheckPath(), 0);
            o.meshType = type;
            o.generate();
            ASSERT_EQ(o.failMessage, "");
            std::set<int> seen;
            for (const RGridPoint& g : m.gridPoints) {
                if (g.drawnPoint >= 0 || g.kind == 0 || g.kind == 2) continue;
                const int r = regionAt(g.x, g.y);
                if (r < 0) continue;
                seen.insert(r);
                EXPECT_EQ(g.code, r) << "inner type " << inner << " at " << g.x << ", " << g.y;
            }
            for (const RIntegral& row : o.integTable2) {
                for (size_t i = 0; i + 2 < row.list.size(); i += 3) {
                    double x = 0.0, y = 0.0;
                    for (size_t k = i; k < i + 3; ++k) {
                        x += m.gridPoints[static_cast<size_t>(row.list[k])].x / 3.0;
                        y += m.gridPoints[static_cast<size_t>(row.list[k])].y / 3.0;
                    }
                    const int r = regionAt(x, y);
                    if (r >= 0) {
                        EXPECT_EQ(row.name, labels[r]) << "cell at " << x << ", " << y;
                    }
                }
            }
            // Every meshed region met: holes (boundaries) leave two and four out.
            EXPECT_EQ(seen, inner == 0 ? std::set<int>({1, 2, 3, 4, 5}) : std::set<int>({1, 3, 5}));
        }
    }
}

TEST(MeshOracle, ExampleDocumentsGiveTheSameMeshes) {
    const std::string folder = std::string(TARVO_SOURCE_DIR) + "/examples/";
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".TVL") continue;
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, folder, entry.path().filename().string()),
                  tarvo::loadOK);
        if (doc.mesh->segments.empty()) continue;
        ++documents;
        for (int type : {doc.meshType, 1, 2, 4})
            EXPECT_EQ(compare(*doc.mesh, type, doc.meshAngle), "")
                << entry.path().filename() << " type " << type;
    }
    EXPECT_GT(documents, 0);
}

} // namespace

namespace {

// Graded refinements that refuse splits: the refused cells leave the ordered
// list and come back alike in both.
TEST(MeshOracle, RefusedGradedSplitsGiveTheSameMeshes) {
    struct Case {
        unsigned seed;
        int scale;
    };
    for (Case c : {Case{4, 1}, Case{17, 1}, Case{30, 1}, Case{17, 2}, Case{37, 2}}) {
        Drawing d = randomDomain(c.seed, c.scale);
        int refused = 0;
        EXPECT_EQ(compare(d.m, 4, 0.0, nullptr, &refused), "") << "seed " << c.seed;
        EXPECT_GT(refused, 0) << "seed " << c.seed;
    }
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 91, 1, 0, "box");
    d.outline(meshtest::circle(d, 0.5, 0.5, 0.2, 57), 0, "hole");
    d.finish();
    int refused = 0;
    size_t cells = 0;
    EXPECT_EQ(compare(d.m, 4, 0.0, &cells, &refused), "");
    EXPECT_GT(refused, 0);
    EXPECT_GT(cells, 10000u);
}

} // namespace
