// Results do not depend on the number of worker threads: the sparse solvers
// give the same bits with 1, 2, 3 and 8 threads.
#include "TriangleGrid.h"

#include "solver/SparseSolvers.h"
#include "solver/WorkPool.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Restores the default thread count when a test ends.
struct ThreadCount {
    ~ThreadCount() { vela::SetVelaThreads(0); }
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct SolveResult {
    bool limit = false;
    int iterations = 0;
    double residual = 0.0;
    std::vector<double> x;
};

// A Poisson matrix of a triangle grid large enough for several row blocks,
// made non-symmetric for the general solver by an upwind convection part.
struct Systems {
    testgrid::Dense symmetric{0};
    testgrid::Dense general{0};
    std::vector<double> rhs;
    Systems() {
        const testgrid::TriangleGrid g = testgrid::makeTriangleGrid(45, 40);
        symmetric = testgrid::poissonMatrix(g);
        general = symmetric;
        for (int c = 0; c < g.nCell; ++c)
            for (int k = 0; k < 3; ++k) {
                const int b = g.neighbor[c][k];
                if (b < 0) continue;
                const double flow = g.centroid[b][0] - g.centroid[c][0];
                if (flow > 0) {
                    general(c, c) += 0.7 * flow;
                    general(b, c) -= 0.7 * flow;
                }
            }
        rhs.resize(static_cast<std::size_t>(g.nCell));
        for (int c = 0; c < g.nCell; ++c)
            rhs[c] = std::sin(0.37 * c) + 0.1 * (c % 7);
    }
};

SolveResult solve(const Systems& s, bool symmetric) {
    SolveResult r;
    const int n = s.symmetric.n;
    r.x.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        r.x[i] = 0.01 * (i % 13);
    if (symmetric) {
        testgrid::RowMatrix a = testgrid::lowerLayout(s.symmetric, 3);
        r.limit = OVMPCG(a.diag.data(), a.row.data(), a.column.data(), s.rhs.data(), r.x.data(), n,
                         3, 0.8, 2 * n, 1e-12, r.iterations, r.residual);
    } else {
        testgrid::RowMatrix a = testgrid::generalLayout(s.general, 3);
        r.limit = OVMILUCGS(a.diag.data(), a.row.data(), a.column.data(), s.rhs.data(),
                            r.x.data(), n, 3, 0.8, 2 * n, 1e-12, r.iterations, r.residual);
    }
    return r;
}

TEST(Threads, SparseSolversGiveTheSameBitsOnAnyThreadCount) {
    ThreadCount restore;
    const Systems s;
    ASSERT_GT(s.symmetric.n, 4 * vela::kRowBlock);
    for (bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric ? "OVMPCG" : "OVMILUCGS");
        vela::SetVelaThreads(1);
        const SolveResult one = solve(s, symmetric);
        EXPECT_FALSE(one.limit);
        EXPECT_GT(one.iterations, 5);
        // The solution solves the system (checked against the dense product).
        const std::vector<double> ax =
            testgrid::multiply(symmetric ? s.symmetric : s.general, one.x);
        double worst = 0.0;
        for (std::size_t i = 0; i < ax.size(); ++i)
            worst = std::max(worst, std::fabs(ax[i] - s.rhs[i]));
        EXPECT_LT(worst, 1e-6);
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE(threads);
            vela::SetVelaThreads(threads);
            const SolveResult other = solve(s, symmetric);
            EXPECT_EQ(other.limit, one.limit);
            EXPECT_EQ(other.iterations, one.iterations);
            EXPECT_EQ(std::memcmp(&other.residual, &one.residual, sizeof(double)), 0);
            EXPECT_TRUE(sameBits(other.x, one.x));
        }
    }
}

} // namespace
