// The flip loop runs every genuine flip sequence to its end, however long:
// one insertion into the rough mesh of a finely divided rectangle needs tens
// of millions of flips. It stops only on a loop, which rounding alone could
// make, and on Cancel.
#include "delaunay_support.h"
#include "tests/mesh/boundary_layer_support.h"
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"
#include "mesh/FlipWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace meshtest;

namespace {

// Two rows of m points, the bottom one at y = 0, x = 0 .. m-1, the top one at
// y = h, shifted a whole row to the left. Its Delaunay triangulation joins
// every bottom pair to the top row's right end and every top pair to the
// bottom row's left end. It starts from the opposite triangulation: every
// bottom pair joined to the top row's left end, every top pair to the bottom
// row's right end.
//
// In a triangulation of two rows each cell has a base on one row; a flip
// moves the far corner of one bottom-based cell by one place along the top
// row. So the sum of the top-row positions of the bottom-based cells' far
// corners changes by exactly one per flip, from 0 at the start to (m-1)^2
// in the Delaunay triangulation: the flips needed are that many at least.
struct Strip {
    int m;
    RTriangleMesh mesh{0};
    RDelaunayKernel g{&mesh};

    explicit Strip(int rows) : m(rows) {
        auto point = [&](double x, double y) {
            RGridPoint p;
            p.x = x;
            p.y = y;
            p.drawnPoint = -1;
            p.kind = 2;
            mesh.gridPoints.push_back(p);
        };
        const double h = 0.3 * m;
        for (int i = 0; i < m; ++i)
            point(i, 0.0); // bottom i: grid point i
        for (int j = 0; j < m; ++j)
            point(j - m, h); // top j: grid point m + j
        auto cell = [&](int a, int b, int c) {
            RCellTriangle t;
            t.vertex[0] = a;
            t.vertex[1] = b;
            t.vertex[2] = c;
            for (int k = 0; k < 3; ++k)
                t.neighbor[k] = t.opposite[k] = t.boundary[k] = -1;
            t.aux1 = -1; // counter-clockwise
            t.keyEdge = -1;
            t.quality = 1e35;
            mesh.cells.push_back(t);
        };
        for (int i = 0; i + 1 < m; ++i)
            cell(i, i + 1, m);
        for (int j = 0; j + 1 < m; ++j)
            cell(m - 1, m + j + 1, m + j);
        // Link the cells across their shared edges.
        std::map<std::pair<int, int>, std::pair<int, int>> open;
        auto& cells = mesh.cells;
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            for (int k = 0; k < 3; ++k) {
                const int a = cells[c].vertex[(k + 1) % 3], b = cells[c].vertex[(k + 2) % 3];
                const auto key = std::minmax(a, b);
                auto it = open.find(key);
                if (it == open.end()) {
                    open[key] = {c, k};
                    continue;
                }
                const auto [d, j] = it->second;
                cells[c].neighbor[k] = d;
                cells[c].opposite[k] = cells[d].vertex[j];
                cells[d].neighbor[j] = c;
                cells[d].opposite[j] = cells[c].vertex[k];
            }
        }
        g.stack.clear();
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            g.stack.push_back(c);
        g.stackCount = static_cast<int>(cells.size());
    }
    // Sum of the top-row positions of the bottom-based cells' far corners.
    long long progress() const {
        long long sum = 0;
        for (const RCellTriangle& c : mesh.cells) {
            int onBottom = 0, top = -1;
            for (int v : c.vertex) {
                if (v < m)
                    ++onBottom;
                else
                    top = v - m;
            }
            if (onBottom == 2) sum += top;
        }
        return sum;
    }
    // Edges that the flip test would still flip.
    int unsettled() {
        int n = 0;
        for (int c = 0; c < static_cast<int>(mesh.cells.size()); ++c) {
            for (int k = 0; k < 3; ++k) {
                int q = -1, u = -1;
                g.searchPoint(mesh.cells[c].vertex[k], c, q, u);
                if (q >= 0 && u >= 0) ++n;
            }
        }
        return n;
    }
};

TEST(FlipCascade, ALongGenuineFlipSequenceRunsToItsEnd) {
    // 3000 a row: at least 2999^2 = 8,994,001 flips, more than the
    // 1,000,000 + 1000 per cell (6,998,000) the loop once allowed.
    Strip s(3000);
    const long long cells = static_cast<long long>(s.mesh.cells.size());
    ASSERT_EQ(s.progress(), 0);
    s.g.swapTriangle();
    EXPECT_EQ(s.g.failMessage, "");
    EXPECT_EQ(s.g.stackCount, 0);
    EXPECT_EQ(s.progress(), 2999LL * 2999LL);
    EXPECT_GT(s.progress(), 1000000LL + 1000LL * cells);
    EXPECT_EQ(s.unsettled(), 0);
    ValidateOptions o;
    o.domain = false;
    const std::vector<std::string> bad = validateMesh(s.mesh, o);
    EXPECT_TRUE(bad.empty()) << (bad.empty() ? "" : bad.front());
}

TEST(FlipCascade, CancelIsHeardDuringALongFlipSequence) {
    // A million flips at least; Cancel pressed before they start.
    Strip s(1001);
    s.g.abortFlag = 1;
    s.g.swapTriangle();
    EXPECT_EQ(s.g.failMessage, "");
    EXPECT_EQ(s.g.stackCount, 0);
    EXPECT_GT(s.progress(), 0);
    EXPECT_LT(s.progress(), 1000LL * 1000LL);
    // What was flipped is a triangulation still.
    ValidateOptions o;
    o.domain = false;
    o.delaunay = false;
    const std::vector<std::string> bad = validateMesh(s.mesh, o);
    EXPECT_TRUE(bad.empty()) << (bad.empty() ? "" : bad.front());
}

// The watch sees a loop of any length after any lead-in, soon after the
// loop has begun, and never takes distinct flips for one.
TEST(FlipCascade, TheWatchSeesEveryLoopAndNothingElse) {
    struct Case {
        long long leadIn;
        long long length;
    };
    const Case cases[] = {{0, 1},    {0, 2},      {1, 1},      {5, 3},      {7, 7},
                          {1000, 1}, {1000, 999}, {3, 100000}, {100000, 3}, {65536, 65537}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leadIn) + " then loops of " + std::to_string(c.length));
        FlipWatch w;
        long long seen = -1;
        for (long long n = 0; n < 4 * (c.leadIn + c.length) + 8; ++n) {
            // Flips of the lead-in are all distinct, then a loop repeats.
            const long long k = n < c.leadIn ? -1 - n : (n - c.leadIn) % c.length;
            const FlipWatch::Flip f = {static_cast<int>(k), static_cast<int>(k >> 31), 1, 2, 3, 4};
            if (w.repeats(f)) {
                seen = n;
                break;
            }
        }
        ASSERT_GE(seen, c.leadIn + c.length); // not before a flip came round again
        EXPECT_LE(seen, 2 * std::max(c.leadIn, c.length) + c.length + 1);
    }
    FlipWatch w;
    for (int n = 0; n < 3000000; ++n)
        ASSERT_FALSE(w.repeats({n % 1000, n / 1000, 0, 0, 0, 0})) << n;
    EXPECT_EQ(w.count(), 3000000);
}

// The cavity (a unit square) with its bottom and left sides divided 4,000
// times each and a boundary layer, as "make grid" meshes it: one apex
// insertion near the corner between them needs more flips than the loop
// once allowed, and the generation ended in "This is never happened.". It
// is the smallest such cut of the cavity with every side divided 6,000 times,
// which failed the same way (test_flip_cascade_long.cpp meshes that one).
TEST(FlipCascade, AFinelyDividedCornerMeshesWithABoundaryLayer) {
    layertest::expectCavityMeshesWithABoundaryLayer({4000, 20, 20, 4000});
}

} // namespace
