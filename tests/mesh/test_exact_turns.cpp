// Cells turn counter-clockwise by the exact test: the orientation predicate,
// the insertion and smoothing checks that lean on it, and the polygon of
// cocircular integer points whose graded mesh once held cells turned over.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Orientation.h"
#include "tests/mesh/delaunay_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Pt {
    double x, y;
};

// The rounded cross product (b - a) x (c - a), as a plain test would take it.
double roundedTurn(Pt a, Pt b, Pt c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Points of the graded mesh of tests/mesh/data/cocircular972.TVL: the second
// lies 128 from the third along a line from near the first, so the three are
// all but on one line, 1.8e6 long. The exact turn, worked out in rational
// numbers, is -2.03e-5 (clockwise); the rounded cross product is +2.4e-4.
const Pt kFar = {1176185.3855494265, -41172.81090759662};
const Pt kNear = {-650779.0183453894, -977683.66372983181};
const Pt kNext = {-650665.21291705745, -977625.32651290752};

TEST(ExactTurn, DecidesWhereTheRoundedCrossProductCannot) {
    // Points a rounding step apart near (0.5, 0.5) against (12, 12) and
    // (24, 24): the turn is 12 (py - px) exactly, so its sign is that of
    // j - i, while the rounded cross product loses it.
    const double u = std::ldexp(1.0, -53);
    int roundedWrong = 0;
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j) {
            const Pt p = {0.5 + i * u, 0.5 + j * u}, q = {12, 12}, r = {24, 24};
            const int want = (j > i) - (j < i);
            EXPECT_EQ(meshturn::exactTurn(p.x, p.y, q.x, q.y, r.x, r.y), want) << i << " " << j;
            EXPECT_EQ(meshturn::turn(p.x, p.y, q.x, q.y, r.x, r.y), want) << i << " " << j;
            const double o = roundedTurn(p, q, r);
            if ((o > 0.0) - (o < 0.0) != want) ++roundedWrong;
        }
    EXPECT_GT(roundedWrong, 0); // the table bites

    struct Case {
        const char* what;
        Pt a, b, c;
        int want;
    };
    const std::vector<Case> cases = {
        {"sliver of the cocircular mesh", kFar, kNear, kNext, -1},
        {"the same, corners turned", kNear, kNext, kFar, -1},
        {"the same, two corners swapped", kFar, kNext, kNear, 1},
        {"on one line far out", {1e15, 1e15}, {1e15 + 2, 1e15 + 2}, {1e15 + 8, 1e15 + 8}, 0},
        {"plain counter-clockwise", {0, 0}, {1, 0}, {0, 1}, 1},
        {"plain clockwise", {0, 0}, {0, 1}, {1, 0}, -1},
        {"a corner twice", {3, 4}, {3, 4}, {5, 6}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meshturn::exactTurn(c.a.x, c.a.y, c.b.x, c.b.y, c.c.x, c.c.y), c.want) << c.what;
        EXPECT_EQ(meshturn::turn(c.a.x, c.a.y, c.b.x, c.b.y, c.c.x, c.c.y), c.want) << c.what;
    }
    EXPECT_GT(roundedTurn(kFar, kNear, kNext), 0.0);
}

// Grid points and counter-clockwise cells, linked across their shared edges.
void buildCells(RTriangleMesh& m, const std::vector<Pt>& points,
                const std::vector<std::array<int, 3>>& corners) {
    for (const Pt& p : points) {
        RGridPoint g;
        g.x = p.x;
        g.y = p.y;
        g.kind = 2;
        g.size = 127.886;
        m.gridPoints.push_back(g);
    }
    std::map<std::pair<int, int>, std::pair<int, int>> edges; // edge -> cell, slot
    for (const auto& v : corners) {
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = v[k];
            c.neighbor[k] = c.opposite[k] = c.boundary[k] = -1;
        }
        c.aux1 = -1;
        c.keyEdge = -1;
        const int index = static_cast<int>(m.cells.size());
        m.cells.push_back(c);
        for (int k = 0; k < 3; ++k) {
            const int a = v[(k + 1) % 3], b = v[(k + 2) % 3];
            const auto other = edges.find({b, a});
            if (other == edges.end()) {
                edges[{a, b}] = {index, k};
                continue;
            }
            const auto [d, j] = other->second;
            m.cells[index].neighbor[k] = d;
            m.cells[index].opposite[k] = m.cells[d].vertex[j];
            m.cells[d].neighbor[j] = index;
            m.cells[d].opposite[j] = v[k];
        }
    }
}

std::vector<int> cellsNotCounterClockwise(const RTriangleMesh& m) {
    std::vector<int> wrong;
    for (int c = 0; c < static_cast<int>(m.cells.size()); ++c) {
        const RCellTriangle& C = m.cells[c];
        const RGridPoint& a = m.gridPoints[C.vertex[0]];
        const RGridPoint& b = m.gridPoints[C.vertex[1]];
        const RGridPoint& d = m.gridPoints[C.vertex[2]];
        if (meshturn::exactTurn(a.x, a.y, b.x, b.y, d.x, d.y) <= 0) wrong.push_back(c);
    }
    return wrong;
}

TEST(ExactTurn, InsertionTurnsNoCellOver) {
    // The cells around the sliver as the graded splitting had them: (kNear,
    // kFar's neighbour towards the boundary, kFar) and the cells across its
    // edges. The next split point lies on the long edge and, by rounding,
    // on the left of kFar -> kNear: the cell (kFar, kNear, point) it would
    // make is clockwise.
    RTriangleMesh m(0);
    m.tolerance = 0.0237133;
    buildCells(m,
               {{1176185.5756121799, -41303.128471324722}, // 0, next to kFar
                kFar,                                        // 1
                kNear,                                       // 2
                {1176185.7656744323, -41433.445691519322},  // 3
                {-650892.82693661656, -977741.99444402452}, // 4
                {1184900, -42585}},                          // 5
               {{2, 0, 1}, {3, 0, 2}, {1, 4, 2}, {0, 5, 1}});
    ASSERT_TRUE(cellsNotCounterClockwise(m).empty());
    RDelaunayKernel g(&m);
    g.MeshInsertPoint(kNext.x, kNext.y, -1, 1, 0, 127.886);
    EXPECT_EQ(cellsNotCounterClockwise(m), std::vector<int>{});
    EXPECT_TRUE(meshtest::validateMesh(m, {false, -1.0, 1e-9, false}).empty());
}

TEST(ExactTurn, SmoothingRefusesAMoveThatTurnsAFanTriangleOverUnseen) {
    // A candidate a hair right of the 1.8e6 long line from kFar to kNear, in
    // a ring kFar, kNear and two points left of the line: the fan triangle
    // (candidate, kFar, kNear) turns clockwise by 3.6e-6 (worked out in
    // rational numbers), the rounded cross product says +6.1e-5.
    RTriangleMesh m(0);
    for (Pt p : {kFar, kNear, Pt{627662.3, -323472.1}, Pt{629442.1, -322559.8}}) {
        RGridPoint g;
        g.x = p.x;
        g.y = p.y;
        m.gridPoints.push_back(g);
    }
    const Pt candidate = {628096.064380981, -322126.06675426755};
    ASSERT_GT(roundedTurn(candidate, kFar, kNear), 0.0);
    RDelaunayKernel g(&m);
    EXPECT_EQ(g.checkCorrectPoint({0, 1, 2, 3}, candidate.x, candidate.y), 0);
    // A step to the left of the line is a move like any other.
    EXPECT_EQ(g.checkCorrectPoint({0, 1, 2, 3}, candidate.x + 0.5, candidate.y - 1.0), 1);
}

TEST(ExactTurn, MeshWithACellNotCounterClockwiseIsNotMade) {
    // The finishing check of a generation: two cells of a square, then one of
    // them turned over, or flattened by the sliver's corners.
    struct Case {
        const char* what;
        std::vector<Pt> points;
        std::vector<std::array<int, 3>> cells;
        bool made;
    };
    const std::vector<Case> cases = {
        {"counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}}, true},
        {"one clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 3, 2}}, false},
        {"clockwise by less than rounding shows", {kFar, kNear, kNext}, {{0, 1, 2}}, false},
        {"flat", {{0, 0}, {1, 1}, {3, 3}}, {{0, 1, 2}}, false},
    };
    for (const Case& c : cases) {
        RTriangleMesh m(0);
        buildCells(m, c.points, c.cells);
        RDelaunayKernel g(&m);
        g.checkTurns();
        EXPECT_EQ(g.failMessage.empty(), c.made) << c.what << ": " << g.failMessage;
    }
}

// The polygon of the 972 integer points on the circle x^2 + y^2 = 1185665^2,
// one division a side, meshed as "make grid" does at a mesh type.
struct Made {
    RDocument doc;
    std::string fail;
    bool made = false;
};

void makeCocircular(Made& out, int meshType) {
    ASSERT_EQ(tarvo::LoadDocument(out.doc, std::string(TARVO_SOURCE_DIR) + "/tests/mesh/data/",
                                  "cocircular972.TVL"),
              tarvo::loadOK);
    RDelaunay& g = *out.doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    out.made = g.generate({meshType, out.doc.meshAngle});
    out.fail = g.failMessage();
}

TEST(ExactTurn, CocircularPolygonMeshesCounterClockwiseAtTheCheaperTypes) {
    // The graded types (0 chooses it here, and 4) are in test_long.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        Made m;
        makeCocircular(m, type);
        ASSERT_TRUE(m.made) << m.fail;
        EXPECT_EQ(cellsNotCounterClockwise(*m.doc.mesh), std::vector<int>{});
    }
}

} // namespace
