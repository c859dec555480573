// Kernel operations of the generator on small hand-made triangulations.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace meshtest;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v)
        s += t + "\n";
    return s;
}

// A bare triangulation: the enclosing triangle only, as the rough mesh makes it.
struct Bare {
    RTriangleMesh m{0};
    RDelaunayKernel g{&m};
    Bare() {
        auto corner = [&](double x, double y) {
            RGridPoint p;
            p.x = x;
            p.y = y;
            p.drawnPoint = -1;
            p.code = -1;
            m.gridPoints.push_back(p);
        };
        corner(0, 30);
        corner(-30, -10);
        corner(30, -10);
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = k;
            c.neighbor[k] = c.opposite[k] = c.boundary[k] = -1;
        }
        c.keyEdge = -1;
        c.aux1 = -1;
        m.cells.push_back(c);
    }
    int insert(double x, double y, double size = 1.0) {
        return g.MeshInsertPoint(x, y, -1, 1, 5, size);
    }
    int cellWith(int a, int b, int c) const {
        for (int i = 0; i < static_cast<int>(m.cells.size()); ++i) {
            const int* v = m.cells[i].vertex;
            auto has = [&](int p) { return v[0] == p || v[1] == p || v[2] == p; };
            if (has(a) && has(b) && has(c)) return i;
        }
        return -1;
    }
    std::vector<std::string> check() const {
        ValidateOptions o;
        o.domain = false;
        return validateMesh(m, o);
    }
};

TEST(DelaunayKernel, GetSubScrAndDirection) {
    EXPECT_EQ(RDelaunayKernel::getSubScr(4, 7, 4, 4), 0);
    EXPECT_EQ(RDelaunayKernel::getSubScr(4, 7, 9, 9), 2);
    EXPECT_EQ(RDelaunayKernel::getSubScr(4, 7, 9, 1), -1);
    Bare b;
    b.insert(0, 0);
    b.insert(1, 0);
    b.insert(0, 1);
    b.insert(2, 0);
    // Grid points 3 (0,0), 4 (1,0), 5 (0,1), 6 (2,0).
    EXPECT_EQ(b.g.getDirection(3, 5, 4), 1);  // clockwise
    EXPECT_EQ(b.g.getDirection(3, 4, 5), -1); // counter-clockwise
    EXPECT_EQ(b.g.getDirection(3, 4, 6), -1); // collinear
}

TEST(DelaunayKernel, InsertionInsideASplitsOneCellIntoThree) {
    Bare b;
    ASSERT_EQ(b.insert(0.5, 0.5), 0);
    ASSERT_EQ(b.m.cells.size(), 3u);
    ASSERT_EQ(b.m.gridPoints.size(), 4u);
    const RGridPoint& p = b.m.gridPoints[3];
    EXPECT_EQ(p.flag, 1);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.drawnPoint, -1);
    EXPECT_EQ(p.size, 1.0);
    EXPECT_EQ(p.code, 5); // no outline: the given code stays
    // Slot wiring of the split: N = (K0, K1, P), N+1 = (K1, K2, P), T = (K2, K0, P).
    const RCellTriangle* c = b.m.cells.data();
    EXPECT_EQ(c[1].vertex[0], 0);
    EXPECT_EQ(c[1].vertex[1], 1);
    EXPECT_EQ(c[1].vertex[2], 3);
    EXPECT_EQ(c[2].vertex[0], 1);
    EXPECT_EQ(c[2].vertex[1], 2);
    EXPECT_EQ(c[2].vertex[2], 3);
    EXPECT_EQ(c[0].vertex[0], 2);
    EXPECT_EQ(c[0].vertex[1], 0);
    EXPECT_EQ(c[0].vertex[2], 3);
    EXPECT_EQ(c[1].neighbor[0], 2);
    EXPECT_EQ(c[1].neighbor[1], 0);
    EXPECT_EQ(c[2].neighbor[0], 0);
    EXPECT_EQ(c[2].neighbor[1], 1);
    EXPECT_EQ(c[0].neighbor[0], 1);
    EXPECT_EQ(c[0].neighbor[1], 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i].neighbor[2], -1);
        EXPECT_EQ(c[i].aux1, -1);
    }
    EXPECT_EQ(joined(b.check()), "");
}

TEST(DelaunayKernel, RefusedPointsChangeNothing) {
    Bare b;
    ASSERT_EQ(b.insert(0, 0), 0);
    ASSERT_EQ(b.insert(1, 0), 0);
    const size_t np = b.m.gridPoints.size(), nc = b.m.cells.size();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(b.insert(0.5e-10, 0), 1); // within the tolerance of (0, 0)
    EXPECT_EQ(b.insert(100, 100), 1);   // outside every cell
    EXPECT_EQ(b.insert(nan, 0), 1);
    EXPECT_EQ(b.insert(0, inf), 1);
    EXPECT_EQ(b.insert(-inf, nan), 1);
    EXPECT_EQ(b.m.gridPoints.size(), np);
    EXPECT_EQ(b.m.cells.size(), nc);
}

TEST(DelaunayKernel, PointOnInteriorEdgeGivesFourCellsOnMarkedEdgeIsRefused) {
    Bare b;
    ASSERT_EQ(b.insert(0, 0), 0);
    ASSERT_EQ(b.insert(2, 0), 0);
    ASSERT_EQ(b.insert(1, 1), 0);
    ASSERT_EQ(b.insert(1, -1), 0);
    // Grid points 3..6; the diamond's edge 3-4 or 5-6 is interior.
    int cells = static_cast<int>(b.m.cells.size());
    int t = b.cellWith(3, 4, 5) >= 0 ? b.cellWith(3, 4, 5) : b.cellWith(3, 5, 6);
    ASSERT_GE(t, 0);
    ASSERT_EQ(b.insert(1, 0), 0);
    EXPECT_EQ(static_cast<int>(b.m.cells.size()), cells + 2);
    int around = 0;
    for (const RCellTriangle& c : b.m.cells)
        for (int v : c.vertex)
            around += v == 7;
    EXPECT_EQ(around, 4);
    EXPECT_EQ(joined(b.check()), "");

    // Mark the edge 3-7 on both sides: a point on it is refused.
    for (RCellTriangle& c : b.m.cells) {
        for (int k = 0; k < 3; ++k) {
            int p = c.vertex[(k + 1) % 3], q = c.vertex[(k + 2) % 3];
            if ((p == 3 && q == 7) || (p == 7 && q == 3)) c.boundary[k] = 0;
        }
    }
    const size_t np = b.m.gridPoints.size();
    EXPECT_EQ(b.insert(0.5, 0), 1);
    EXPECT_EQ(b.m.gridPoints.size(), np);
}

// Two cells (A, B, C) and (A, C, D) sharing the edge A-C, linked both ways.
struct Quad {
    RTriangleMesh m{0};
    RDelaunayKernel g{&m};
    Quad(double dx, double dy) {
        auto add = [&](double x, double y) {
            RGridPoint p;
            p.x = x;
            p.y = y;
            p.size = 1;
            m.gridPoints.push_back(p);
        };
        add(0, 0);   // 0: unused corners to keep indices like the generator's
        add(0, 0);   // 1
        add(0, 0);   // 2
        add(1, 0);   // 3 = A
        add(0, 1);   // 4 = B
        add(-1, 0);  // 5 = C
        add(dx, dy); // 6 = D
        RCellTriangle a, b;
        a.vertex[0] = 3, a.vertex[1] = 4, a.vertex[2] = 5;
        b.vertex[0] = 3, b.vertex[1] = 5, b.vertex[2] = 6;
        for (int k = 0; k < 3; ++k) {
            a.neighbor[k] = a.opposite[k] = a.boundary[k] = -1;
            b.neighbor[k] = b.opposite[k] = b.boundary[k] = -1;
        }
        a.neighbor[1] = 1, a.opposite[1] = 6; // edge C-A opposite B
        b.neighbor[2] = 0, b.opposite[2] = 4; // edge A-C opposite D
        a.keyEdge = b.keyEdge = -1;
        m.cells = {a, b};
    }
};

TEST(DelaunayKernel, FlipTestOnTheCircumcircle) {
    {
        Quad q(0, -1); // D on the circle through A, B, C
        int opp = 0, nb = 0;
        q.g.searchPoint(4, 0, opp, nb);
        EXPECT_EQ(nb, 1);
        EXPECT_EQ(opp, -1);
        q.g.searchPoint(6, 1, opp, nb);
        EXPECT_EQ(opp, -1);
    }
    {
        Quad q(0, -0.9); // D inside: flip
        int opp = 0, nb = 0;
        q.g.searchPoint(4, 0, opp, nb);
        EXPECT_EQ(opp, 6);
        EXPECT_EQ(nb, 1);
        q.m.cells[0].boundary[1] = 3; // a marked edge never flips
        q.m.cells[1].boundary[2] = 3;
        q.g.searchPoint(4, 0, opp, nb);
        EXPECT_EQ(opp, -1);
    }
    {
        Quad q(0, -1);
        q.m.gridPoints[4].x = 2; // B collinear with A and C: always flips
        q.m.gridPoints[4].y = 0;
        int opp = 0, nb = 0;
        q.g.searchPoint(4, 0, opp, nb);
        EXPECT_EQ(opp, 6);
    }
}

TEST(DelaunayKernel, FlipRewiresBothCells) {
    Quad q(0, -0.5);
    q.g.minDivLength = 0;
    q.g.stackCount = 0;
    q.g.stack.assign(1, 0);
    q.g.stackCount = 1;
    q.g.swapTriangle();
    // Cell 0 = (3, 4, 5) flips its edge opposite corner 4 (slot 1): with
    // A = 5, B = 3, P = 4 and Q = 6, U becomes (Q, B, P) and T becomes (A, Q, P).
    const RCellTriangle& t = q.m.cells[0];
    const RCellTriangle& u = q.m.cells[1];
    EXPECT_EQ(u.vertex[0], 6);
    EXPECT_EQ(u.vertex[1], 3);
    EXPECT_EQ(u.vertex[2], 4);
    EXPECT_EQ(t.vertex[0], 5);
    EXPECT_EQ(t.vertex[1], 6);
    EXPECT_EQ(t.vertex[2], 4);
    EXPECT_EQ(u.neighbor[1], 0);
    EXPECT_EQ(u.opposite[1], 5);
    EXPECT_EQ(t.neighbor[0], 1);
    EXPECT_EQ(t.opposite[0], 3);
    EXPECT_EQ(q.g.stackCount, 0);
    ValidateOptions o;
    o.domain = false;
    EXPECT_EQ(joined(validateMesh(q.m, o)), "");
}

TEST(DelaunayKernel, QualityKey) {
    Quad q(0, -1);
    q.g.minDivLength = 0;
    double key = 0;
    int edge = 0;
    // Only edge A-C (slot 1 of cell 0) has a neighbour: L = 2, sizes 1 and 1.
    q.g.getMaxAngle(0, key, edge);
    EXPECT_DOUBLE_EQ(key, 0.0);
    EXPECT_EQ(edge, 1);
    q.m.gridPoints[3].size = 0.5; // (0.5 + 1 - 2) / 2
    q.g.getMaxAngle(0, key, edge);
    EXPECT_DOUBLE_EQ(key, -0.25);
    // Shorter than 1.5 times the smallest division: key stays, no key edge.
    q.g.minDivLength = 1.4;
    q.g.getMaxAngle(0, key, edge);
    EXPECT_DOUBLE_EQ(key, -0.25);
    EXPECT_EQ(edge, -1);
    // A zero size or a marked edge does not count.
    q.g.minDivLength = 0;
    q.m.gridPoints[5].size = 0;
    q.g.getMaxAngle(0, key, edge);
    EXPECT_EQ(key, 1e35);
    EXPECT_EQ(edge, -1);
    q.m.gridPoints[5].size = 1;
    q.m.cells[0].boundary[1] = 2;
    q.g.getMaxAngle(0, key, edge);
    EXPECT_EQ(key, 1e35);
    EXPECT_EQ(edge, -1);
}

TEST(DelaunayKernel, OrderedListFilesEqualKeysLast) {
    RTriangleMesh m(0);
    RDelaunayKernel g(&m);
    const double keys[] = {0.5, -1.0, 0.5, 0.2, 0.5, -1.0, 3.0};
    for (double k : keys) {
        RCellTriangle c;
        c.quality = k;
        c.keyEdge = 0;
        m.cells.push_back(c);
    }
    for (int i = 0; i < 7; ++i)
        g.addTriangleSeq(i);
    EXPECT_EQ(g.cellOrder, (std::vector<int>{1, 5, 3, 0, 2, 4, 6}));
    g.delTriangleSeq(2); // among equal keys
    EXPECT_EQ(g.cellOrder, (std::vector<int>{1, 5, 3, 0, 4, 6}));
    g.changeTriangleSeq(4, 2);
    EXPECT_EQ(g.cellOrder, (std::vector<int>{1, 5, 3, 0, 2, 6}));
    g.changeTriangleSeq(6, 6);
    g.delTriangleSeq(1);
    g.delTriangleSeq(6);
    EXPECT_EQ(g.cellOrder, (std::vector<int>{5, 3, 0, 2}));
}

TEST(DelaunayKernel, DeleteMovesTheLastCellAndRenamesIt) {
    Bare b;
    b.g.minDivLength = 0;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {1.0, 1.5}, {1.0, -1.5}, {3, 2}})
        ASSERT_EQ(b.insert(x, y, 2.0), 0);
    ASSERT_EQ(joined(b.check()), "");
    const int last = static_cast<int>(b.m.cells.size()) - 1;
    // Only the last cell is filed.
    for (RCellTriangle& c : b.m.cells)
        c.keyEdge = -1;
    b.m.cells[last].keyEdge = 0;
    b.m.cells[last].quality = -5;
    b.g.cellOrder = {last};
    b.g.polygons1 = {RPoly{0, last, -1, -1}};
    b.g.polygons2 = {RPoly{0, 2, -1, -1}, RPoly{1, last, -1, -1}};
    const RCellTriangle moved = b.m.cells[last];
    const int victim = 1;
    ASSERT_NE(victim, last);
    const RCellTriangle gone = b.m.cells[victim];
    b.g.deleteTriangle(victim);
    ASSERT_EQ(static_cast<int>(b.m.cells.size()), last);
    EXPECT_EQ(b.m.cells[victim].vertex[0], moved.vertex[0]);
    EXPECT_EQ(b.g.cellOrder.front(), victim);
    EXPECT_EQ(b.g.polygons1[0].neighbor, victim);
    EXPECT_EQ(b.g.polygons2[0].neighbor, 2);
    EXPECT_EQ(b.g.polygons2[1].neighbor, victim);
    // The victim's neighbours no longer point at it; the moved cell's do.
    for (int k = 0; k < 3; ++k) {
        int d = b.m.cells[victim].neighbor[k];
        if (d < 0) continue;
        bool back = false;
        for (int j = 0; j < 3; ++j)
            back |= b.m.cells[d].neighbor[j] == victim;
        EXPECT_TRUE(back);
    }
    for (const RCellTriangle& c : b.m.cells)
        for (int j = 0; j < 3; ++j)
            EXPECT_NE(c.neighbor[j], last);
    (void)gone;

    // Removing the last cell only shrinks the table.
    const int n = static_cast<int>(b.m.cells.size());
    const RCellTriangle first = b.m.cells[0];
    b.g.deleteTriangle(n - 1);
    EXPECT_EQ(static_cast<int>(b.m.cells.size()), n - 1);
    EXPECT_EQ(b.m.cells[0].vertex[2], first.vertex[2]);
}

TEST(DelaunayKernel, FlipStackGrowsBeyondAThousand) {
    // A fan of 1500 cells from the bottom of a flat half ellipse to the points
    // on its arc: far from Delaunay, and every cell starts on the stack.
    RTriangleMesh m(0);
    RDelaunayKernel g(&m);
    g.minDivLength = 0;
    auto add = [&](double x, double y) {
        RGridPoint p;
        p.x = x;
        p.y = y;
        p.size = 1;
        m.gridPoints.push_back(p);
        return static_cast<int>(m.gridPoints.size()) - 1;
    };
    const int n = 1500;
    const int hub = add(0, -100);
    std::vector<int> chain;
    for (int i = 0; i <= n; ++i) {
        double t = kPi * (1.0 - static_cast<double>(i) / n);
        chain.push_back(add(1000 * std::cos(t), 100 * std::sin(t)));
    }
    for (int i = 0; i < n; ++i) {
        RCellTriangle c;
        c.vertex[0] = hub;
        c.vertex[1] = chain[i + 1];
        c.vertex[2] = chain[i];
        for (int k = 0; k < 3; ++k)
            c.neighbor[k] = c.opposite[k] = c.boundary[k] = -1;
        c.keyEdge = -1;
        if (i > 0) c.neighbor[1] = i - 1, c.opposite[1] = chain[i - 1];
        if (i + 1 < n) c.neighbor[2] = i + 1, c.opposite[2] = chain[i + 2];
        m.cells.push_back(c);
    }
    g.stack.resize(n);
    for (int i = 0; i < n; ++i)
        g.stack[i] = i;
    g.stackCount = n;
    g.swapTriangle();
    EXPECT_EQ(g.stackCount, 0);
    EXPECT_EQ(m.cells.size(), static_cast<size_t>(n));
    int atHub = 0;
    for (const RCellTriangle& c : m.cells)
        atHub += c.vertex[0] == hub || c.vertex[1] == hub || c.vertex[2] == hub;
    EXPECT_LT(atHub, n); // flips took place
    ValidateOptions o;
    o.domain = false;
    EXPECT_EQ(joined(validateMesh(m, o)), "");
}

TEST(DelaunayKernel, EarFillEndsWhenNoCornerCanBeCut) {
    Bare b;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(b.insert(i, 0.1 * i * i), 0);
    // Corners on one line: no ear passes the test.
    b.m.gridPoints[4].y = 0;
    b.m.gridPoints[5].y = 0;
    b.m.gridPoints[6].y = 0;
    b.m.gridPoints[7].y = 0;
    b.g.polygons1.clear();
    for (int v : {3, 4, 5, 6, 7})
        b.g.polygons1.push_back(RPoly{v, -1, -1, -1});
    b.g.polygons2 = {RPoly{3, -1, -1, -1}, RPoly{7, -1, -1, -1}, RPoly{5, -1, -1, -1}};
    std::vector<int> crossed;
    b.g.dividePolygon(crossed, 7, 3, 1);
    EXPECT_EQ(b.g.failMessage, "This is never happened.");
    EXPECT_TRUE(b.g.stopped());
}

TEST(DelaunayKernel, SetAgainstTriangleLinksExactlyTwo) {
    Quad q(0, -1);
    q.m.cells[0].neighbor[1] = q.m.cells[1].neighbor[2] = -1;
    q.m.cells[0].opposite[1] = q.m.cells[1].opposite[2] = -1;
    q.g.setAgainstTriangle(3, 5);
    EXPECT_EQ(q.m.cells[0].neighbor[1], 1);
    EXPECT_EQ(q.m.cells[0].opposite[1], 6);
    EXPECT_EQ(q.m.cells[1].neighbor[2], 0);
    EXPECT_EQ(q.m.cells[1].opposite[2], 4);
    // Only one cell has the edge A-B: nothing is linked.
    q.g.setAgainstTriangle(3, 4);
    EXPECT_EQ(q.m.cells[0].neighbor[2], -1);
    // Three cells with the edge: nothing is linked either.
    q.m.cells.push_back(q.m.cells[1]);
    q.m.cells[0].neighbor[1] = q.m.cells[1].neighbor[2] = -1;
    q.g.setAgainstTriangle(3, 5);
    EXPECT_EQ(q.m.cells[0].neighbor[1], -1);
    EXPECT_EQ(q.m.cells[1].neighbor[2], -1);
}

TEST(DelaunayKernel, ForceBoundaryMarksAnExistingEdge) {
    Bare b;
    b.g.minDivLength = 0;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {1.0, 1.5}, {1.0, -1.5}})
        ASSERT_EQ(b.insert(x, y), 0);
    // 3-5 is an edge of the Delaunay triangulation (a side of the diamond).
    const size_t nc = b.m.cells.size();
    b.g.forceBoundary(3, 5, 1, 7);
    EXPECT_TRUE(b.g.failMessage.empty());
    EXPECT_EQ(b.m.cells.size(), nc);
    int marked = 0;
    for (const RCellTriangle& c : b.m.cells)
        for (int k = 0; k < 3; ++k)
            if (c.boundary[k] == 7) ++marked;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(joined(b.check()), "");
}

TEST(DelaunayKernel, ForceBoundaryAcrossManyCells) {
    Bare b;
    b.g.minDivLength = 0;
    // A long piece from (0, 0) to (10, 0) with points just above and below.
    ASSERT_EQ(b.insert(0, 0), 0);  // 3
    ASSERT_EQ(b.insert(10, 0), 0); // 4
    for (int i = 1; i < 10; ++i) {
        ASSERT_EQ(b.insert(i + 0.3, 0.2), 0);
        ASSERT_EQ(b.insert(i - 0.2, -0.25), 0);
    }
    const size_t nc = b.m.cells.size();
    b.g.forceBoundary(3, 4, 1, 0);
    EXPECT_TRUE(b.g.failMessage.empty());
    EXPECT_EQ(b.m.cells.size(), nc); // k crossed cells give k new cells
    int marked = 0, filled = 0;
    for (const RCellTriangle& c : b.m.cells) {
        for (int k = 0; k < 3; ++k) {
            int p = c.vertex[(k + 1) % 3], q = c.vertex[(k + 2) % 3];
            if (c.boundary[k] == 0) {
                ++marked;
                EXPECT_TRUE((p == 3 && q == 4) || (p == 4 && q == 3));
            }
        }
        if (c.aux2 == 9) {
            ++filled;
            EXPECT_EQ(c.aux1, -1); // counter-clockwise
        }
    }
    EXPECT_EQ(marked, 2);
    EXPECT_GT(filled, 2);
    EXPECT_EQ(joined(b.check()), "");
}

TEST(DelaunayKernel, RegionCodeFromTheInnermostOutline) {
    // An island inside a region, both drawn counter-clockwise: the island's
    // region wins although its signed area is the larger of two negatives.
    Drawing d;
    int outer = d.polygon({{0, 0}, {6, 0}, {6, 6}, {0, 6}}, 1, 1, 1);
    int island = d.polygon({{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 1, 0, 2);
    ASSERT_LT(d.m.outlines[outer].area, 0);
    ASSERT_LT(d.m.outlines[island].area, 0);
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.roughMesh();
    ASSERT_TRUE(g.failMessage.empty());
    auto codeAt = [&](double x, double y, int drawn, int kind) {
        EXPECT_EQ(g.MeshInsertPoint(x, y, drawn, kind, 9, 1.0), 0);
        return d.m.gridPoints.back().code;
    };
    EXPECT_EQ(codeAt(3, 3.2, -1, 1), 2);
    EXPECT_EQ(codeAt(1, 0.7, -1, 3), 1);
    EXPECT_EQ(codeAt(5, 1.5, 0, 1), 9);  // a drawn point keeps the given code
    EXPECT_EQ(codeAt(5, 5.5, -1, 2), 9); // so does a boundary point
}

TEST(DelaunayKernel, WindingCountOfPathsWithHoleAndArcs) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1);
    d.polygon({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, 1);
    // A disc of two arcs, the second walked from its end to its start.
    int a = d.point(8, 2), c = d.point(6, 2);
    d.outline({d.segment(a, c, 4, -1.0), d.segment(a, c, 4, 1.0)});
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    ASSERT_EQ(d.m.paths.size(), 3u);
    EXPECT_EQ(g.enclosePath(0.5, 0.5), 1);
    EXPECT_EQ(g.enclosePath(2, 2), 2);   // in the hole
    EXPECT_EQ(g.enclosePath(5, 2), 0);   // between the domains
    EXPECT_EQ(g.enclosePath(7, 2.9), 1); // inside the upper arc's polyline
    EXPECT_EQ(g.enclosePath(7, 1.1), 1); // inside the lower arc's
    EXPECT_EQ(g.enclosePath(7, 3.1), 0);
}

} // namespace
