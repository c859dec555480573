// Output times, step lengths that land on them, the level copy and the
// convergence test.
#include "solver_mesh_support.h"
#include "solver/Vela.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mesh is declared before the solver, so it is built first and destroyed last, which the raw
// pointer given to RVela depends on. The tests here never call GetMeshData; they set times, errors
// and cell values by hand and need no geometry.
struct Solver {
    std::unique_ptr<RTriangleMesh> mesh = testmesh::fourTriangleSquare();
    std::vector<RBC> table = std::vector<RBC>(5);
    std::unique_ptr<RVela> s;
    explicit Solver(int nScalars = 0) {
        // With scalars, every boundary entry gets one RBoundarySet per scalar; with none, phi
        // stays null.
        for (RBC& b : table)
            if (nScalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(nScalars);
        std::vector<RUAS> scalars(static_cast<std::size_t>(nScalars));
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), nScalars, scalars.data());
    }
};

// One call of CreateTimeGrid and the ascending grid it must give. The start is written to the
// solver's time beforehand, because the function takes only the interval and the list as
// arguments.
struct GridCase {
    double start;
    double tend;
    double interval;
    std::vector<double> list;
    std::vector<double> grid;
};

} // namespace

// Multiples count from zero, not from the start: a start of 0.6 with interval 0.25 gives 0.75, not
// 0.85. The end time normally closes the grid, but when a multiple follows and the list also
// reaches past the end, that multiple closes it: end 1.0, interval 0.3 and a listed 5.0 give 1.2.
TEST(TimeGrid, MergesIntervalMultiplesWithListedTimes) {
    const GridCase cases[] = {
        {0.0, 1.0, 0.25, {}, {0.25, 0.5, 0.75, 1.0}},
        {0.0, 1.0, 0.3, {0.5}, {0.3, 0.5, 0.6, 0.9, 1.0}},
        {0.0, 1.0, 0.3, {0.5, 5.0}, {0.3, 0.5, 0.6, 0.9, 1.2}},
        {0.0, 4.0, 0.0, {2.0, 5.0}, {2.0, 4.0}},
        {0.6, 1.0, 0.25, {}, {0.75, 1.0}},
        // A listed time equal to a multiple is taken once; listed times before
        // the start are skipped.
        {0.0, 1.0, 0.25, {0.1, 0.5}, {0.1, 0.25, 0.5, 0.75, 1.0}},
        {0.3, 1.0, 0.25, {0.2, 0.3, 0.4}, {0.4, 0.5, 0.75, 1.0}},
        // No interval and no list: the end time alone.
        {0.0, 2.0, -1.0, {}, {2.0}},
    };
    for (const GridCase& c : cases) {
        Solver fx;
        RVela& s = *fx.s;
        s.time = c.start;
        s.delt = 0.1;
        s.tend = c.tend;
        // A stale index from an earlier grid; the check at the end of the loop shows that building
        // a new grid sets it back to 0.
        s.timeGridIndex = 3;
        s.CreateTimeGrid(c.interval, static_cast<int>(c.list.size()), c.list.data());
        // The sizes are asserted, not just expected, because the loop below indexes both vectors
        // up to the expected length.
        ASSERT_EQ(s.nTimeGrid, static_cast<int>(c.grid.size())) << "start " << c.start;
        ASSERT_EQ(s.timeGrid.size(), c.grid.size());
        for (std::size_t i = 0; i < c.grid.size(); ++i)
            EXPECT_NEAR(s.timeGrid[i], c.grid[i], 1e-12) << "start " << c.start << " entry " << i;
        EXPECT_EQ(s.timeGridIndex, 0);
    }
}

// The quotient 1e300 / 1e-300 overflows a double to infinity, so the number of multiples cannot
// come from a plain cast. The grid has to stay within a million entries and still finish exactly
// on the end time.
TEST(TimeGrid, ATinyIntervalIsBoundedAndEndsAtTheEndTime) {
    Solver fx;
    RVela& s = *fx.s;
    s.delt = 1.0;
    s.tend = 1e300;
    s.CreateTimeGrid(1e-300, 0, nullptr);
    ASSERT_GT(s.nTimeGrid, 0);
    EXPECT_LE(s.nTimeGrid, 1'000'000);
    EXPECT_EQ(s.timeGrid.back(), 1e300);
}

// GetDelt reports 0 for an ordinary step, -1 for one shortened ahead of an output time and 1 for
// one that lands on it. From 0.1 the distance to 0.25 is 0.15, less than two steps of 0.1, so it
// is split into two equal steps of 0.075 and no sliver is left over.
TEST(TimeStep, StepsLandOnOutputTimes) {
    Solver fx;
    RVela& s = *fx.s;
    s.tend = 1.0;
    s.delt = 0.1;
    const double list[] = {0.25};
    s.CreateTimeGrid(0.0, 1, list); // grid 0.25, 1.0
    double dt = 0.0;
    // A value GetDelt never reports, so the check for 0 proves that an ordinary step writes the
    // flag too.
    int output = 7;
    s.GetDelt(0.1, dt, output);
    EXPECT_DOUBLE_EQ(dt, 0.1);
    EXPECT_EQ(output, 0);
    s.time = 0.1;
    s.GetDelt(0.1, dt, output);
    EXPECT_NEAR(dt, 0.075, 1e-15);
    EXPECT_EQ(output, -1);
    s.time += dt;
    s.GetDelt(0.1, dt, output);
    EXPECT_NEAR(dt, 0.075, 1e-15);
    EXPECT_EQ(output, 1);
    // The index moves on in the call that returns the landing step, before the caller has advanced
    // the time.
    EXPECT_EQ(s.timeGridIndex, 1);
    // Set exactly, since 0.1 + 0.075 + 0.075 may be off in the last digit. The next target is 1.0,
    // far enough away for a full step.
    s.time = 0.25;
    s.GetDelt(0.1, dt, output);
    EXPECT_DOUBLE_EQ(dt, 0.1);
    EXPECT_EQ(output, 0);
}

// The allowance is relative to the step: 0.1000005 exceeds 0.1 by 5e-6 of its length and is taken
// whole, while 0.1000015 exceeds it by 1.5e-5 and is split.
TEST(TimeStep, AStepGrowsSlightlyToLandOnAnOutputTime) {
    Solver fx;
    RVela& s = *fx.s;
    s.tend = 1.0;
    const double list[] = {0.1000005};
    s.CreateTimeGrid(0.0, 1, list);
    double dt = 0.0;
    int output = 0;
    s.GetDelt(0.1, dt, output);
    EXPECT_DOUBLE_EQ(dt, 0.1000005);
    EXPECT_EQ(output, 1);
    // Just beyond the allowance the step is halved instead.
    s.CreateTimeGrid(0.0, 1, std::vector<double>{0.1000015}.data());
    // The landing above used up the first entry; rebuilding the grid has put the index back to 0,
    // so this call aims at 0.1000015.
    s.GetDelt(0.1, dt, output);
    EXPECT_NEAR(dt, 0.05000075, 1e-15);
    EXPECT_EQ(output, -1);
}

TEST(TimeStep, PassedOutputTimesAreSkippedAndAnExhaustedGridKeepsTheStep) {
    Solver fx;
    RVela& s = *fx.s;
    s.tend = 1.0;
    s.CreateTimeGrid(0.25, 0, nullptr);
    s.time = 0.6; // restarted past two output times
    double dt = 0.0;
    int output = 0;
    s.GetDelt(0.1, dt, output);
    EXPECT_EQ(s.timeGridIndex, 2);
    EXPECT_NEAR(dt, 0.075, 1e-15); // 0.15 to 0.75 is less than two steps
    EXPECT_EQ(output, -1);
    // Past the last entry, 1.0, there is nothing to land on, so the requested step comes back
    // unchanged with flag 0.
    s.time = 1.5;
    s.GetDelt(0.1, dt, output);
    EXPECT_DOUBLE_EQ(dt, 0.1);
    EXPECT_EQ(output, 0);
    Solver none; // no grid at all
    none.s->GetDelt(0.1, dt, output);
    EXPECT_DOUBLE_EQ(dt, 0.1);
    EXPECT_EQ(output, 0);
}

// Each copied member gets its own number, so a skipped or crossed assignment shows up as a wrong
// value. The four velocity derivatives can share 21 because they are only checked for staying
// zero.
TEST(LevelCopy, CopiesTheStateButNotTheDerivatives) {
    Solver fx(2);
    RVela& s = *fx.s;
    CVAR& a = s.cell[0].cur;
    CVAR b;
    // The target needs its scalar arrays sized before the copy, which writes into the existing
    // storage.
    b.resizeScalars(2);
    a.p = 1;
    a.u = 2;
    a.v = 3;
    a.rhoU = 4;
    a.rhoV = 5;
    a.rho = 6;
    a.mu = 7;
    a.massDiv = 8;
    a.volDiv = 9;
    a.lambda = 10;
    a.epsilon = 11;
    a.S = 12;
    a.q = 13;
    a.heatConv = 14;
    a.heatCond = 15;
    a.T = 16;
    a.Cp = 17;
    a.H = 18;
    a.rhoH = 19;
    a.heatNonlinearity = 20;
    a.dudx = a.dvdx = a.dudy = a.dvdy = 21;
    a.convX = 22;
    a.convY = 23;
    a.diffX = 24;
    a.diffY = 25;
    a.gradDivX = 26;
    a.gradDivY = 27;
    a.force[0] = 28;
    a.force[1] = 29;
    a.dpdx = 30;
    a.dpdy = 31;
    a.divgradrho = 32;
    for (int k = 0; k < 2; ++k) {
        a.phi[k] = 40 + k;
        a.phiCons[k] = 50 + k;
        a.cphi[k] = 60 + k;
        a.Sphi[k] = 70 + k;
        a.phiConv[k] = 80 + k;
        a.phiDiff[k] = 90 + k;
        a.dphidx[k] = 100 + k;
        a.dphidy[k] = 110 + k;
    }
    const double* storage = b.phi.data();
    RVela::CVARCopy(&a, &b);
    const double copied[] = {b.p,        b.u,        b.v,        b.rhoU,   b.rhoV,    b.rho,
                             b.mu,       b.massDiv,  b.volDiv,   b.lambda, b.epsilon, b.S,
                             b.q,        b.heatConv, b.heatCond, b.T,      b.Cp,      b.H,
                             b.rhoH,     b.convX,    b.convY,    b.diffX,  b.diffY,   b.gradDivX,
                             b.gradDivY, b.force[0], b.force[1], b.dpdx,   b.dpdy};
    // Same order as the array above. The gaps at 20, 21 and 32 are heatNonlinearity, the velocity
    // derivatives and divgradrho, which the copy leaves out.
    const double expected[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(copied[i], expected[i]) << "member " << i;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(b.phi[k], 40 + k);
        EXPECT_EQ(b.phiCons[k], 50 + k);
        EXPECT_EQ(b.cphi[k], 60 + k);
        EXPECT_EQ(b.Sphi[k], 70 + k);
        EXPECT_EQ(b.phiConv[k], 80 + k);
        EXPECT_EQ(b.phiDiff[k], 90 + k);
        EXPECT_EQ(b.dphidx[k], 100 + k);
        EXPECT_EQ(b.dphidy[k], 110 + k);
    }
    EXPECT_EQ(b.phi.data(), storage); // copied in place
    // These were nonzero in the source, so zeros here mean that the target kept its initial
    // values.
    EXPECT_EQ(b.heatNonlinearity, 0.0);
    EXPECT_EQ(b.dudx, 0.0);
    EXPECT_EQ(b.dvdx, 0.0);
    EXPECT_EQ(b.dudy, 0.0);
    EXPECT_EQ(b.dvdy, 0.0);
    EXPECT_EQ(b.divgradrho, 0.0);
}

// The kept step must give back every member that the field and restart files
// write and that the next step reads of its previous level.
TEST(LevelCopy, TheKeptStepBringsBackWhatTheFilesAndTheNextStepRead) {
    Solver fx(2);
    RVela& s = *fx.s;
    CVAR& a = s.cell[0].cur;
    // The pointers refer to members of the first cell's current level, so they hold only while the
    // cell array is not resized. Through them the same list fills, spoils and checks the values.
    double* kept[] = {&a.p,     &a.u,        &a.v,     &a.rhoU,     &a.rhoV,     &a.rho,
                      &a.mu,    &a.lambda,   &a.epsilon, &a.S,      &a.q,        &a.T,
                      &a.Cp,    &a.H,        &a.rhoH,  &a.convX,    &a.convY,    &a.diffX,
                      &a.diffY, &a.gradDivX, &a.gradDivY, &a.force[0], &a.force[1]};
    for (std::size_t i = 0; i < std::size(kept); ++i)
        *kept[i] = 1.0 + static_cast<double>(i);
    for (int k = 0; k < 2; ++k) {
        a.phi[k] = 40 + k;
        a.phiCons[k] = 50 + k;
        a.cphi[k] = 60 + k;
        a.Sphi[k] = 70 + k;
    }
    // The previous level serves as the store: current goes to previous here, and the same function
    // with its arguments reversed restores it below.
    RVela::CVARCopy(&a, &s.cell[0].prev);
    // An iteration changes everything; the stop brings the step back.
    for (double* m : kept)
        *m = -1.0;
    for (int k = 0; k < 2; ++k)
        a.phi[k] = a.phiCons[k] = a.cphi[k] = a.Sphi[k] = -1.0;
    const double* storage = a.phi.data();
    RVela::CVARCopy(&s.cell[0].prev, &a);
    for (std::size_t i = 0; i < std::size(kept); ++i)
        EXPECT_EQ(*kept[i], 1.0 + static_cast<double>(i)) << "member " << i;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(a.phi[k], 40 + k);
        EXPECT_EQ(a.phiCons[k], 50 + k);
        EXPECT_EQ(a.cphi[k], 60 + k);
        EXPECT_EQ(a.Sphi[k], 70 + k);
    }
    EXPECT_EQ(a.phi.data(), storage); // copied in place
}

// Each error is divided by its scale and compared strictly, so a value equal to the criterion does
// not pass.
TEST(Convergence, EveryNormalisedErrorMustBeBelowTheCriterion) {
    Solver fx(2);
    RVela& s = *fx.s;
    // All errors 0, scales 0 (counted as 1): converged for any positive eps.
    EXPECT_TRUE(s.Converge(1e-7));
    EXPECT_FALSE(s.Converge(0.0));
    s.uError = 2e-3;
    s.uScale = 10.0; // 2e-4
    EXPECT_TRUE(s.Converge(3e-4));
    EXPECT_FALSE(s.Converge(2e-4));
    // The velocity ratio of 2e-4 would pass at 3e-4; only this 5e-4 holds convergence back.
    s.qError = 5e-4; // scale 0 counts as 1
    EXPECT_FALSE(s.Converge(3e-4));
    EXPECT_TRUE(s.Converge(6e-4));
    // This lowers the ratio to 5e-5, which leaves the second scalar's 9e-4 as the deciding one.
    s.qScale = 10.0;
    s.phiError[1] = 0.9;
    s.phiScale[1] = 1000.0; // 9e-4
    EXPECT_FALSE(s.Converge(6e-4));
    EXPECT_TRUE(s.Converge(1e-3));
}
