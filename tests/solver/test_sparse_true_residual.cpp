// The sparse solvers report a system as solved only when the vector they
// return satisfies it: its true residual b - A x is small against b. The
// conjugate-gradient-squared iteration blew up on the scalar rows of plain
// diffusion in the 4 x 1 channel (its residual grew by 1e8 and more), and its
// tests took the wreck as converged (a near-zero denominator, a small change
// of a huge x); a breakdown passed as well.
#include "solver/SparseSolvers.h"
#include "triangle_grid_support.h"
#include "verify_heat_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A system in the general layout with 3 slots a row.
struct System {
    std::string name;
    int n = 0;
    std::vector<double> diag, rhs, start;
    std::vector<double> values;
    std::vector<int> columns;

    void resize(int size) {
        n = size;
        diag.assign(size, 0.0);
        rhs.assign(size, 0.0);
        start.assign(size, 0.0);
        values.assign(static_cast<std::size_t>(size) * 3, 0.0);
        columns.assign(static_cast<std::size_t>(size) * 3, 0);
    }
    // max |b - A x| / max |b|
    double residual(const std::vector<double>& x) const {
        double r = 0.0, b = 0.0;
        for (int i = 0; i < n; ++i) {
            double s = diag[i] * x[i];
            for (int k = 0; k < 3 && columns[3 * i + k] != 0; ++k)
                s += values[3 * i + k] * x[columns[3 * i + k] - 1];
            const double d = std::fabs(rhs[i] - s);
            r = std::isfinite(d) ? std::max(r, d) : HUGE_VAL;
            b = std::max(b, std::fabs(rhs[i]));
        }
        return r / b;
    }
};

struct Solved {
    bool failed = false;
    int iterations = 0;
    double residual = 0.0; // max |b - A x| / max |b| of the returned x
};

Solved solveGeneral(const System& s, int maxIter, double tol) {
    std::vector<double> values = s.values;
    std::vector<int> columns = s.columns;
    std::vector<double*> row(s.n);
    std::vector<int*> column(s.n);
    for (int i = 0; i < s.n; ++i) {
        row[i] = values.data() + 3 * i;
        column[i] = columns.data() + 3 * i;
    }
    std::vector<double> x = s.start;
    Solved r;
    double reported = 0.0;
    r.failed = OVMILUCGS(s.diag.data(), row.data(), column.data(), s.rhs.data(), x.data(), s.n, 3,
                         0.8, maxIter, tol, r.iterations, reported);
    r.residual = s.residual(x);
    return r;
}

// The scalar rows of plain diffusion (cphi 1, no source, phi fixed at 1 at
// the inlet, no flux elsewhere) in the 4 x 1 channel with `along` x `across`
// divisions, at rest, from phi = 0, assembled by the solver's cell terms and
// put together as the scalar transport puts them: the implicit step of
// length delt, or the steady form of a scalar without time dependency.
System channelRows(int along, int across, double delt, bool steady) {
    verify::CaseSetup cs;
    cs.x1 = 4.0;
    cs.y1 = 1.0;
    cs.meshType = 0;
    cs.bottom = {along, 1};
    cs.right = {across, 3};
    cs.top = {along, 1};
    cs.left = {across, 2};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(4), verify::condition(2),
             verify::condition(3)};
    RUAS phi;
    phi.name = "dye";
    phi.type = 1;
    phi.convection = steady ? 0 : 1;
    phi.timeDependency = steady ? 0 : 1;
    phi.omega = 1.0;
    phi.calcMethod = 1;
    cs.uas = {phi};
    for (RBC& b : cs.bc)
        verify::setPhi(b, 1, 0, 2, "0");
    verify::setPhi(cs.bc[0], 1, 0, 0, "0");
    verify::setPhi(cs.bc[2], 1, 0, 1, "1");
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.01"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0", "force{2} = 0"};
    cs.groups[4] = {"S = 0"};
    cs.groups[5] = {"lambda = 0"};
    cs.groups[6] = {"H = T"};
    cs.groups[7] = {"q = 0"};
    cs.groups[8] = {"cphi{1} = 1"};
    cs.groups[9] = {"Sphi{1} = 0"};
    cs.delt = delt;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::beginStep(s);
    s.timeNew = s.time + s.delt;
    s.CalcFaceTerm();
    s.CalcCellTerm();

    System sys;
    sys.name = std::to_string(s.nCell) + " cells, step " + std::to_string(delt) +
               (steady ? ", steady" : "");
    sys.resize(s.nCell);
    for (int i = 0; i < s.nCell; ++i) {
        const RVelaCell& cl = s.cell[i];
        const RCellRows& rows = s.cellRows[i];
        const double scale = steady ? 1.0 / delt : 1.0;
        sys.diag[i] = (steady ? 0.0 : cl.cur.epsilon) + rows.phiCoef[0][0] * scale;
        sys.rhs[i] = steady ? rows.phiCoef[4][0] * scale
                            : cl.prev.epsilon * cl.prev.phiCons[0] + rows.phiCoef[4][0];
        sys.start[i] = cl.cur.phiCons[0];
        int slot = 0;
        for (int k = 0; k < 3; ++k) {
            const double a = rows.phiCoef[k + 1][0] * scale;
            if (cl.neighbor[k] < 0 || a == 0.0) continue;
            sys.values[3 * i + slot] = a;
            sys.columns[3 * i + slot] = cl.neighbor[k] + 1;
            ++slot;
        }
    }
    return sys;
}

} // namespace

// Each system is solved from phi = 0 with the solver's iteration limit and
// tolerance; every one of them is solved, to a residual far below b.
TEST(SparseTrueResidual, ScalarDiffusionRowsOfTheChannelAreSolved) {
    struct Case {
        int along, across;
        double delt;
        bool steady;
        int cells; // the mesh the run of the same channel makes
    };
    const Case cases[] = {
        {64, 16, 0.5, false, 2444}, // the fine channel of the report
        {64, 16, 1.0, false, 2444}, {64, 16, 0.5, true, 2444},
        {32, 8, 0.5, true, 646},    {128, 32, 0.5, false, 9498}, // about 10^4 cells
    };
    for (const Case& k : cases) {
        const System s = channelRows(k.along, k.across, k.delt, k.steady);
        SCOPED_TRACE(s.name);
        ASSERT_EQ(s.n, k.cells);
        const Solved r = solveGeneral(s, 2 * s.n, 1e-9);
        EXPECT_FALSE(r.failed);
        EXPECT_LT(r.residual, 1e-8);
        EXPECT_LE(r.iterations, 2 * s.n);
    }
}

// A breakdown of the first step: with D = diag(1, 1, 4) the preconditioned
// residual y = M^-1 b = (-2, 1, 0) is orthogonal to M^-1 A y, so the
// denominator r^ . v is exactly 0 and its test is met before x has moved.
TEST(SparseTrueResidual, ABreakdownIsNotASolution) {
    testgrid::Dense a(3);
    const double m[3][3] = {{1, -2, 2}, {-1, 3, 2}, {-1, 0, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = m[i][j];
    System s;
    s.name = "breakdown";
    s.resize(3);
    const testgrid::RowMatrix rows = testgrid::generalLayout(a, 3);
    s.diag = rows.diag;
    s.values = rows.values;
    s.columns = rows.columns;
    s.rhs = {-4.0, 5.0, 4.0};
    for (double tol : {1e-9, 1e-3}) {
        const Solved r = solveGeneral(s, 6, tol);
        EXPECT_FALSE(r.failed) << tol;
        EXPECT_LT(r.residual, 1e-10) << tol;
    }
}

// Pressure-like rows with large coefficients and a right-hand side that is
// small beside them, as near a steady state: from x = 0 the square root of
// the first denominator, about sqrt(n b^2 / a), is already below the
// tolerance, and both iterations stopped there with x = 0 while the sum of
// |b| is above it.
TEST(SparseTrueResidual, StiffRowsWithASmallRightHandSideAreSolved) {
    const testgrid::TriangleGrid g = testgrid::makeTriangleGrid(8, 6);
    testgrid::Dense a = testgrid::poissonMatrix(g);
    for (double& v : a.a)
        v *= 1e4;
    std::vector<double> b(g.nCell);
    for (int c = 0; c < g.nCell; ++c)
        b[c] = 1e-10 * (1.0 + 0.5 * std::sin(0.7 * c));
    const double tol = 1e-9;
    double sumB = 0.0;
    for (double v : b)
        sumB += std::fabs(v);
    ASSERT_GT(sumB, tol); // x = 0 does not meet the first test
    const std::vector<double> exact = testgrid::denseSolve(a, b);
    double exactMax = 0.0;
    for (double v : exact)
        exactMax = std::max(exactMax, std::fabs(v));
    for (const bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric ? "conjugate gradients" : "conjugate gradients squared");
        testgrid::RowMatrix rows =
            symmetric ? testgrid::lowerLayout(a, 3) : testgrid::generalLayout(a, 3);
        std::vector<double> x(g.nCell, 0.0);
        int iterations = 0;
        double residual = 0.0;
        const bool failed =
            symmetric
                ? OVMPCG(rows.diag.data(), rows.row.data(), rows.column.data(), b.data(), x.data(),
                         g.nCell, 3, 0.8, 2 * g.nCell, tol, iterations, residual)
                : OVMILUCGS(rows.diag.data(), rows.row.data(), rows.column.data(), b.data(),
                            x.data(), g.nCell, 3, 0.8, 2 * g.nCell, tol, iterations, residual);
        EXPECT_FALSE(failed);
        const std::vector<double> ax = testgrid::multiply(a, x);
        double r = 0.0, bMax = 0.0, e = 0.0;
        for (int i = 0; i < g.nCell; ++i) {
            r = std::max(r, std::fabs(b[i] - ax[i]));
            bMax = std::max(bMax, std::fabs(b[i]));
            e = std::max(e, std::fabs(x[i] - exact[i]));
        }
        EXPECT_LT(r, 1e-8 * bMax);
        EXPECT_LT(e, 1e-6 * exactMax);
    }
}
