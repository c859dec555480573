#include "solver/SparseSolvers.h"
#include "triangle_grid_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace testgrid;

namespace {

// 2x2 system with diagonal 4, 4 and off-diagonal -1; b = A (1, 2) = (2, 7).
Dense twoCell() {
    Dense m(2);
    m(0, 0) = 4.0;
    m(1, 1) = 4.0;
    m(0, 1) = -1.0;
    m(1, 0) = -1.0;
    return m;
}

struct Outcome {
    bool limit = false;
    int iterations = -1;
    double residual = -1.0;
    std::vector<double> x;
};

Outcome runPCG(const Dense& m, const std::vector<double>& b, std::vector<double> x, double relax,
               int maxIter, double tol, int width = 3) {
    RowMatrix a = lowerLayout(m, width);
    Outcome o;
    o.limit = OVMPCG(a.diag.data(), a.row.data(), a.column.data(), b.data(), x.data(), m.n, width,
                     relax, maxIter, tol, o.iterations, o.residual);
    o.x = x;
    return o;
}

Outcome runCGS(const Dense& m, const std::vector<double>& b, std::vector<double> x, int maxIter,
               double tol, int width = 3) {
    RowMatrix a = generalLayout(m, width);
    const std::vector<double> valuesBefore = a.values;
    const std::vector<int> columnsBefore = a.columns;
    Outcome o;
    o.limit = OVMILUCGS(a.diag.data(), a.row.data(), a.column.data(), b.data(), x.data(), m.n,
                        width, 0.8, maxIter, tol, o.iterations, o.residual);
    // The general layout is read only.
    EXPECT_EQ(a.values, valuesBefore);
    EXPECT_EQ(a.columns, columnsBefore);
    o.x = x;
    return o;
}

double maxDiff(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

} // namespace

TEST(SparseSolvers, PCGTransposesLowerHalfInRowOrder) {
    // Row 0 is referred to by rows 1 and 2, row 1 by row 2.
    Dense m(3);
    const double v[3][3] = {{4, -1, -2}, {-1, 5, -0.5}, {-2, -0.5, 6}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = v[i][j];
    RowMatrix a = lowerLayout(m, 3);
    std::vector<double> b = {1, 2, 3};
    std::vector<double> x(3, 0.0);
    int it = 0;
    double res = 0;
    OVMPCG(a.diag.data(), a.row.data(), a.column.data(), b.data(), x.data(), 3, 3, 0.8, 6, 1e-12,
           it, res);
    EXPECT_EQ(a.column[0][3], 2);
    EXPECT_EQ(a.column[0][4], 3);
    EXPECT_DOUBLE_EQ(a.row[0][3], -1.0);
    EXPECT_DOUBLE_EQ(a.row[0][4], -2.0);
    EXPECT_EQ(a.column[1][3], 3);
    EXPECT_DOUBLE_EQ(a.row[1][3], -0.5);
    EXPECT_EQ(a.column[1][0], 1); // lower half untouched
    EXPECT_LT(maxDiff(x, denseSolve(m, b)), 1e-10);
}

TEST(SparseSolvers, TwoCellSystemConvergesWithBoth) {
    const Dense m = twoCell();
    const std::vector<double> b = {2.0, 7.0};
    for (double relax : {0.0, 0.8, 1.0}) {
        const Outcome o = runPCG(m, b, {0.0, 0.0}, relax, 4, 1e-10);
        EXPECT_FALSE(o.limit) << relax;
        EXPECT_NEAR(o.x[0], 1.0, 1e-10) << relax;
        EXPECT_NEAR(o.x[1], 2.0, 1e-10) << relax;
    }
    const Outcome c = runCGS(m, b, {0.0, 0.0}, 4, 1e-10);
    EXPECT_FALSE(c.limit);
    EXPECT_NEAR(c.x[0], 1.0, 1e-12);
    EXPECT_NEAR(c.x[1], 2.0, 1e-12);
}

TEST(SparseSolvers, TwoCellIterationCounts) {
    // The incomplete factorisations are exact for two cells: the first step
    // lands on the solution. From x = 0 the relative-change test is skipped,
    // so the next denominator test (sigma = 0) ends it in iteration 2.
    const Dense m = twoCell();
    const std::vector<double> b = {2.0, 7.0};
    const Outcome p = runPCG(m, b, {0.0, 0.0}, 0.0, 10, 1e-8);
    EXPECT_FALSE(p.limit);
    EXPECT_EQ(p.iterations, 2);
    EXPECT_LT(p.residual, 1e-8);
    const Outcome c = runCGS(m, b, {0.0, 0.0}, 10, 1e-8);
    EXPECT_FALSE(c.limit);
    EXPECT_EQ(c.iterations, 2);
    EXPECT_LT(c.residual, 1e-8);

    // From a large nonzero guess off by (1, 1): the change relative to x is
    // about 1/1000 after the first step, which meets a tolerance of 0.01 in
    // iteration 1 while the first two tests (sum |r| = 6, sqrt(sigma) = sqrt(6)) do not.
    const std::vector<double> bBig = {2999.0, 3004.0}; // A (1000, 1001)
    const std::vector<double> guess = {999.0, 1000.0};
    const Outcome p1 = runPCG(m, bBig, guess, 0.0, 10, 0.01);
    EXPECT_FALSE(p1.limit);
    EXPECT_EQ(p1.iterations, 1);
    EXPECT_NEAR(p1.residual, std::sqrt(2.0 / (guess[0] * guess[0] + guess[1] * guess[1])), 1e-9);
    const Outcome c1 = runCGS(m, bBig, guess, 10, 0.01);
    EXPECT_FALSE(c1.limit);
    EXPECT_EQ(c1.iterations, 1);
}

TEST(SparseSolvers, InitialGuessAlreadySolvedReturnsAtOnce) {
    const Dense m = twoCell();
    // x = (1, 2.001): r = (0.001, -0.004), sum |r| = 0.005.
    const std::vector<double> b = {2.0, 7.0};
    const std::vector<double> guess = {1.0, 2.001};
    const Outcome p = runPCG(m, b, guess, 0.8, 10, 0.01);
    EXPECT_FALSE(p.limit);
    EXPECT_EQ(p.iterations, 0);
    EXPECT_NEAR(p.residual, 0.005, 1e-12);
    EXPECT_EQ(p.x, guess);
    const Outcome c = runCGS(m, b, guess, 10, 0.01);
    EXPECT_FALSE(c.limit);
    EXPECT_EQ(c.iterations, 0);
    EXPECT_NEAR(c.residual, 0.005, 1e-12);
    EXPECT_EQ(c.x, guess);
}

TEST(SparseSolvers, IterationLimitSemantics) {
    const TriangleGrid g = makeTriangleGrid(4, 3);
    const Dense m = poissonMatrix(g);
    const std::vector<double> b(g.nCell, 1.0);
    const std::vector<double> zero(g.nCell, 0.0);
    struct Case {
        int maxIter;
        int expectIterations;
    };
    for (const Case& k : {Case{0, 1}, Case{-3, 1}, Case{1, 2}, Case{3, 4}}) {
        // A tolerance of 0 can never be met.
        const Outcome p = runPCG(m, b, zero, 0.8, k.maxIter, 0.0);
        EXPECT_TRUE(p.limit) << k.maxIter;
        EXPECT_EQ(p.iterations, k.expectIterations) << k.maxIter;
        const Outcome c = runCGS(m, b, zero, k.maxIter, 0.0);
        EXPECT_TRUE(c.limit) << k.maxIter;
        EXPECT_EQ(c.iterations, k.expectIterations) << k.maxIter;
        if (k.maxIter <= 0) {
            EXPECT_EQ(p.x, zero);
            EXPECT_EQ(c.x, zero);
            EXPECT_DOUBLE_EQ(p.residual, g.nCell * 1.0); // sum |b - A 0|
        } else {
            EXPECT_NE(p.x, zero);
            EXPECT_NE(c.x, zero);
        }
    }
}

TEST(SparseSolvers, PoissonOnTriangleGridMatchesDenseSolve) {
    const TriangleGrid g = makeTriangleGrid(7, 5);
    const Dense m = poissonMatrix(g);
    std::vector<double> b(g.nCell);
    for (int c = 0; c < g.nCell; ++c)
        b[c] = std::sin(g.centroid[c][0]) + 0.3 * g.centroid[c][1] - 1.0;
    const std::vector<double> exact = denseSolve(m, b);
    const std::vector<double> zero(g.nCell, 0.0);
    for (double relax : {0.0, 0.5, 0.8, 1.0}) {
        const Outcome p = runPCG(m, b, zero, relax, 2 * g.nCell, 1e-13);
        EXPECT_LT(maxDiff(p.x, exact), 1e-8) << relax;
        EXPECT_GT(p.iterations, 1);
    }
    const Outcome c = runCGS(m, b, zero, 2 * g.nCell, 1e-13);
    EXPECT_LT(maxDiff(c.x, exact), 1e-8);
    // A wider row than needed reads only the stored entries.
    const Outcome wide = runPCG(m, b, zero, 0.8, 2 * g.nCell, 1e-13, 5);
    EXPECT_LT(maxDiff(wide.x, exact), 1e-8);
}

TEST(SparseSolvers, CGSSolvesConvectionDiffusion) {
    // Upwind convection by a uniform velocity (1, 0.5) plus diffusion: the
    // matrix is not symmetric.
    const TriangleGrid g = makeTriangleGrid(6, 6);
    Dense m = poissonMatrix(g);
    const double vel[2] = {4.0, 2.0};
    for (int c = 0; c < g.nCell; ++c) {
        for (int k = 0; k < 3; ++k) {
            const int b = g.neighbor[c][k];
            if (b < 0) continue;
            const double dx = g.centroid[b][0] - g.centroid[c][0];
            const double dy = g.centroid[b][1] - g.centroid[c][1];
            const double flux = (vel[0] * dx + vel[1] * dy) * g.coef[c][k] / 3.0;
            if (flux > 0)
                m(c, c) += flux; // outflow leaves with the cell's value
            else
                m(c, b) += flux; // inflow comes with the neighbour's
        }
        m(c, c) += 0.1; // storage
    }
    bool symmetric = true;
    for (int i = 0; i < g.nCell; ++i)
        for (int j = 0; j < i; ++j)
            symmetric = symmetric && m(i, j) == m(j, i);
    ASSERT_FALSE(symmetric);
    std::vector<double> b(g.nCell);
    for (int c = 0; c < g.nCell; ++c)
        b[c] = 1.0 + g.centroid[c][1];
    const std::vector<double> exact = denseSolve(m, b);
    const Outcome c = runCGS(m, b, std::vector<double>(g.nCell, 0.5), 2 * g.nCell, 1e-13);
    EXPECT_LT(maxDiff(c.x, exact), 1e-8);
    const std::vector<double> ax = multiply(m, c.x);
    EXPECT_LT(maxDiff(ax, b), 1e-8);
}

TEST(SparseSolvers, PCGZeroPivotUsesOne) {
    // With relax -0.25 the pivots are D0 = -1 and D1 = -1 - 1/(-1) = 0.
    const Dense m = twoCell();
    const std::vector<double> b = {2.0, 7.0};
    const Outcome p = runPCG(m, b, {0.0, 0.0}, -0.25, 20, 1e-12);
    for (double v : p.x)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FALSE(p.limit);
    EXPECT_NEAR(p.x[0], 1.0, 1e-9);
    EXPECT_NEAR(p.x[1], 2.0, 1e-9);
}

TEST(SparseSolvers, BrokenLayoutIsRefusedWithoutTouchingX) {
    const Dense m = twoCell();
    const std::vector<double> b = {2.0, 7.0};
    {
        RowMatrix a = lowerLayout(m, 3);
        a.row[0][0] = -1.0; // column above the diagonal in the lower half
        a.column[0][0] = 2;
        std::vector<double> x = {0.25, 0.5};
        int it = 0;
        double res = 0;
        EXPECT_THROW(OVMPCG(a.diag.data(), a.row.data(), a.column.data(), b.data(), x.data(), 2, 3,
                            0.8, 10, 1e-10, it, res),
                     std::invalid_argument);
        EXPECT_EQ(x, (std::vector<double>{0.25, 0.5}));
    }
    {
        RowMatrix a = generalLayout(m, 3);
        a.column[1][0] = 3; // beyond the order
        std::vector<double> x = {0.25, 0.5};
        int it = 0;
        double res = 0;
        EXPECT_THROW(OVMILUCGS(a.diag.data(), a.row.data(), a.column.data(), b.data(), x.data(), 2,
                               3, 0.8, 10, 1e-10, it, res),
                     std::invalid_argument);
        EXPECT_EQ(x, (std::vector<double>{0.25, 0.5}));
    }
    {
        // Four rows all naming column 1: three free upper slots are not enough.
        Dense star(5);
        for (int i = 0; i < 5; ++i)
            star(i, i) = 5.0;
        for (int i = 1; i < 5; ++i)
            star(i, 0) = star(0, i) = -1.0;
        RowMatrix a = lowerLayout(star, 3);
        std::vector<double> x(5, 0.0), bb(5, 1.0);
        int it = 0;
        double res = 0;
        EXPECT_THROW(OVMPCG(a.diag.data(), a.row.data(), a.column.data(), bb.data(), x.data(), 5, 3,
                            0.8, 10, 1e-10, it, res),
                     std::invalid_argument);
        EXPECT_EQ(x, std::vector<double>(5, 0.0));
    }
}

TEST(SparseSolvers, RepeatedCallsOfDifferentSizesStayCorrect) {
    // Work storage is reused between calls; a smaller system after a larger one
    // must not see stale entries.
    for (int size : {9, 3, 12, 2}) {
        const TriangleGrid g = makeTriangleGrid(size, 2);
        const Dense m = poissonMatrix(g);
        const std::vector<double> b(g.nCell, 2.0);
        const std::vector<double> exact = denseSolve(m, b);
        const std::vector<double> zero(g.nCell, 0.0);
        EXPECT_LT(maxDiff(runPCG(m, b, zero, 0.8, 2 * g.nCell, 1e-13).x, exact), 1e-8) << size;
        EXPECT_LT(maxDiff(runCGS(m, b, zero, 2 * g.nCell, 1e-13).x, exact), 1e-8) << size;
    }
}

TEST(SparseSolvers, RowsAnywhereInMemoryGiveTheSameSolution) {
    // Rows spaced wider than 2*width cannot be reached by index arithmetic;
    // the result must not depend on where the rows lie.
    const TriangleGrid g = makeTriangleGrid(5, 4);
    const Dense m = poissonMatrix(g);
    std::vector<double> b(g.nCell);
    for (int c = 0; c < g.nCell; ++c)
        b[c] = g.centroid[c][0] - 0.5 * g.centroid[c][1];
    RowMatrix packed = lowerLayout(m, 3);
    RowMatrix spaced(g.nCell, 3, 7);
    for (int i = 0; i < g.nCell; ++i) {
        spaced.diag[i] = packed.diag[i];
        for (int s = 0; s < 3; ++s) {
            spaced.row[i][s] = packed.row[i][s];
            spaced.column[i][s] = packed.column[i][s];
        }
    }
    std::vector<double> x1(g.nCell, 0.0), x2(g.nCell, 0.0);
    int it1 = 0, it2 = 0;
    double res1 = 0, res2 = 0;
    const bool l1 = OVMPCG(packed.diag.data(), packed.row.data(), packed.column.data(), b.data(),
                           x1.data(), g.nCell, 3, 0.8, 2 * g.nCell, 1e-12, it1, res1);
    const bool l2 = OVMPCG(spaced.diag.data(), spaced.row.data(), spaced.column.data(), b.data(),
                           x2.data(), g.nCell, 3, 0.8, 2 * g.nCell, 1e-12, it2, res2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(it1, it2);
    EXPECT_EQ(res1, res2);
    EXPECT_EQ(x1, x2);
    EXPECT_LT(maxDiff(x1, denseSolve(m, b)), 1e-8);

    RowMatrix general = generalLayout(m, 3);
    RowMatrix spacedGeneral(g.nCell, 3, 4);
    for (int i = 0; i < g.nCell; ++i) {
        spacedGeneral.diag[i] = general.diag[i];
        for (int s = 0; s < 3; ++s) {
            spacedGeneral.row[i][s] = general.row[i][s];
            spacedGeneral.column[i][s] = general.column[i][s];
        }
    }
    std::vector<double> y1(g.nCell, 0.0), y2(g.nCell, 0.0);
    const bool c1 = OVMILUCGS(general.diag.data(), general.row.data(), general.column.data(),
                              b.data(), y1.data(), g.nCell, 3, 0.8, 2 * g.nCell, 1e-12, it1, res1);
    const bool c2 =
        OVMILUCGS(spacedGeneral.diag.data(), spacedGeneral.row.data(), spacedGeneral.column.data(),
                  b.data(), y2.data(), g.nCell, 3, 0.8, 2 * g.nCell, 1e-12, it2, res2);
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(it1, it2);
    EXPECT_EQ(res1, res2);
    EXPECT_EQ(y1, y2);
    EXPECT_LT(maxDiff(y1, denseSolve(m, b)), 1e-8);
}

TEST(SparseSolvers, PCGFirstStepFollowsTheDenseFactorisation) {
    // One iteration from x = 0 moves x to alpha z with z = M^-1 b,
    // M = (D + L) D^-1 (D + L^T) and alpha = (b . z) / (z . A z). The pivots D
    // and M are formed here densely from their definitions, for the three
    // kinds of factorisation, on a matrix with uneven face coefficients.
    const TriangleGrid g = makeTriangleGrid(4, 3);
    Dense m(g.nCell);
    for (int c = 0; c < g.nCell; ++c) {
        for (int k = 0; k < 3; ++k) {
            const int b = g.neighbor[c][k];
            if (b < 0) continue;
            const double w = g.coef[c][k] * (1.0 + 0.4 * std::sin(1.7 * (c + b)));
            m(c, c) += w;
            m(c, b) -= w;
        }
        m(c, c) += 0.05 * (1 + c % 3);
    }
    std::vector<double> b(g.nCell);
    for (int c = 0; c < g.nCell; ++c)
        b[c] = std::cos(0.9 * c) + 0.2;
    const int n = g.nCell;
    for (double relax : {0.0, 0.8, 1.0, 1.3}) {
        std::vector<double> d(n);
        for (int i = 0; i < n; ++i) {
            double di = (relax == 0.0 || (relax > 0.0 && relax < 1.0)) ? m(i, i) : relax * m(i, i);
            for (int k = 0; k < i; ++k) {
                const double a = m(i, k);
                if (a == 0.0) continue;
                double s = 0.0; // upper entries of row k other than column i
                for (int j = k + 1; j < n; ++j)
                    if (j != i) s += m(k, j);
                if (relax == 0.0)
                    di -= a * a / d[k];
                else if (relax < 1.0)
                    di -= a * (a + relax * s) / d[k];
                else
                    di -= a * (a + s) / d[k];
            }
            d[i] = di;
        }
        // M = (D + L) (I + D^-1 L^T)
        Dense lower(n), upper(n);
        for (int i = 0; i < n; ++i) {
            lower(i, i) = d[i];
            upper(i, i) = 1.0;
            for (int k = 0; k < i; ++k) {
                lower(i, k) = m(i, k);
                upper(k, i) = m(i, k) / d[k];
            }
        }
        Dense mm(n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    mm(i, j) += lower(i, k) * upper(k, j);
        const std::vector<double> z = denseSolve(mm, b);
        const std::vector<double> az = multiply(m, z);
        double bz = 0.0, zaz = 0.0;
        for (int i = 0; i < n; ++i) {
            bz += b[i] * z[i];
            zaz += z[i] * az[i];
        }
        const Outcome o = runPCG(m, b, std::vector<double>(n, 0.0), relax, 1, 0.0);
        EXPECT_TRUE(o.limit);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(o.x[i], bz / zaz * z[i], 1e-12 * (1.0 + std::fabs(z[i])))
                << relax << " " << i;
    }
}

TEST(SparseSolvers, NonFiniteValuesFailAtOnce) {
    // A NaN in the system, or values whose products overflow, can never meet a
    // test again: both solvers report failure at the first test that sees it
    // instead of running out a limit of twice the order.
    const TriangleGrid g = makeTriangleGrid(6, 4);
    const Dense m = poissonMatrix(g);
    const int n = g.nCell;
    const std::vector<double> start(n, 0.25);
    std::vector<double> nanRhs(n, 1.0);
    nanRhs[5] = std::nan("");
    const Outcome p = runPCG(m, nanRhs, start, 0.8, 2 * n, 1e-9);
    EXPECT_TRUE(p.limit);
    EXPECT_EQ(p.iterations, 0);
    EXPECT_EQ(p.x, start);
    const Outcome c = runCGS(m, nanRhs, start, 2 * n, 1e-9);
    EXPECT_TRUE(c.limit);
    EXPECT_EQ(c.iterations, 0);
    EXPECT_EQ(c.x, start);

    // sum |r| is finite, but r . z and p . A p overflow in the first iteration.
    const std::vector<double> hugeRhs(n, 1e300);
    const std::vector<double> zero(n, 0.0);
    const Outcome ph = runPCG(m, hugeRhs, zero, 0.8, 2 * n, 1e-9);
    EXPECT_TRUE(ph.limit);
    EXPECT_EQ(ph.iterations, 1);
    EXPECT_FALSE(std::isfinite(ph.residual));
    const Outcome ch = runCGS(m, hugeRhs, zero, 2 * n, 1e-9);
    EXPECT_TRUE(ch.limit);
    EXPECT_EQ(ch.iterations, 1);
    EXPECT_FALSE(std::isfinite(ch.residual));
}
