// The solver iteration: relaxation of the momentum update, result codes, the
// pressure equation's mass balance and the heat and scalar paths.
#include "solver_mesh_support.h"
#include "verify_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Solver on the four-triangle square with every group compiled from `groups`
// and every boundary text bound to 0 (see verify::Case for generated meshes).
struct Square {
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RVela> s;
    explicit Square(int region) {
        mesh = testmesh::fourTriangleSquare(region);
        std::vector<RBC> table(5);
        std::vector<RUAS> none;
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), 0, none.data());
        EXPECT_EQ(s->GetMeshData(), 0);
    }
};

// A unit box of n divisions per side, walls on three sides and a lid moving
// along the top, with constant properties.
verify::CaseSetup liddedBox(int n) {
    verify::CaseSetup cs;
    cs.bottom = {n, 1};
    cs.right = {n, 1};
    cs.top = {n, 2};
    cs.left = {n, 1};
    cs.bcCount = 3;
    cs.bc = {verify::condition(0), verify::condition(1),
             verify::condition(2, {"0", "-1", nullptr, nullptr, nullptr, "0"})};
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.01"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[6] = {"H = T"};
    return cs;
}

} // namespace

TEST(Relaxation, ShrinkingErrorsRaiseTheFactorToOne) {
    Square fx(1000); // no fluid cell: the update itself leaves the errors alone
    RVela& s = *fx.s;
    s.omega = 0.5;
    s.iteration = 0;
    s.CalcMassFlux();
    EXPECT_DOUBLE_EQ(s.omegaNow, 0.5);
    const double expected[] = {0.625, 0.78125, 0.9765625, 1.0, 1.0};
    double error = 1.0;
    for (int i = 1; i <= 5; ++i) {
        s.iteration = i;
        s.uErrorPrev = error;
        error /= 5.0; // exactly the limit: 0.2 of the error before
        s.uError = error;
        s.CalcMassFlux();
        EXPECT_DOUBLE_EQ(s.omegaNow, expected[i - 1]) << "iteration " << i;
        EXPECT_DOUBLE_EQ(s.uErrorPrev, error);
        EXPECT_EQ(s.uError, 0.0);
    }
}

TEST(Relaxation, GrowingErrorsLowerTheFactorDownToAboutOneTenth) {
    Square fx(1000);
    RVela& s = *fx.s;
    s.omega = 0.15;
    s.iteration = 0;
    s.CalcMassFlux();
    const double expected[] = {0.12, 0.096, 0.096};
    for (int i = 1; i <= 3; ++i) {
        s.iteration = i;
        s.uErrorPrev = 1.0;
        s.uError = 2.0;
        s.CalcMassFlux();
        EXPECT_NEAR(s.omegaNow, expected[i - 1], 1e-15) << "iteration " << i;
    }
    // Between the two limits the factor stays.
    s.iteration = 4;
    s.uErrorPrev = 1.0;
    s.uError = 0.5;
    s.CalcMassFlux();
    EXPECT_NEAR(s.omegaNow, 0.096, 1e-15);
}

TEST(Relaxation, ANegativeFactorIsFixed) {
    Square fx(1000);
    RVela& s = *fx.s;
    s.omega = -0.7;
    for (int i = 0; i < 4; ++i) {
        s.iteration = i;
        s.uErrorPrev = 1.0;
        s.uError = i % 2 ? 0.01 : 3.0;
        s.CalcMassFlux();
        EXPECT_DOUBLE_EQ(s.omegaNow, 0.7);
    }
}

// Through the step driver the second iteration compares the first error with
// the cleared one of the step start, so the factor drops once before it can
// rise: 0.5, 0.4, then up by 1.25 while the errors shrink fast enough.
TEST(Relaxation, SequenceWithinAStepOfAFlow) {
    verify::CaseSetup cs = liddedBox(6);
    cs.delt = 0.01;
    cs.omega = 0.5;
    cs.tend = 1.0;
    verify::Case c(cs);
    std::vector<double> omegas, errors;
    stepdriver::Control ctl;
    ctl.lmax = 8;
    ctl.eps = 1e-12;
    stepdriver::step(*c, ctl, [&](RVela& s) {
        omegas.push_back(s.omegaNow);
        errors.push_back(s.uError);
    });
    ASSERT_GE(omegas.size(), 3u);
    EXPECT_DOUBLE_EQ(omegas[0], 0.5);
    EXPECT_DOUBLE_EQ(omegas[1], 0.4);
    for (std::size_t i = 2; i < omegas.size(); ++i) {
        double w = omegas[i - 1];
        if (errors[i - 1] > errors[i - 2] && w > 0.1)
            w *= 0.8;
        else if (errors[i - 1] <= 0.2 * errors[i - 2])
            w = std::min(1.0, w * 1.25);
        EXPECT_DOUBLE_EQ(omegas[i], w) << "iteration " << i;
    }
}

TEST(SolverIteration, ARaisedErrorEndsWith99AndResetsTheScales) {
    verify::CaseSetup cs = liddedBox(4);
    RUAS scalar;
    scalar.type = 1;
    scalar.calcMethod = 1;
    cs.uas = {scalar};
    cs.groups[8] = {"cphi{1} = 0.1"};
    cs.groups[9] = {"Sphi{1} = 0"};
    verify::Case c(cs);
    RVela& s = *c;
    ASSERT_EQ(stepdriver::step(s, {}).rc, 0);
    EXPECT_GT(s.uScale, 0.0);
    s.uScale = 5.0;
    s.qScale = 7.0;
    s.phiScale[0] = 9.0;
    s.bc[2].flow.varIndex[1] = 100000; // no such GLOBAL variable
    stepdriver::beginStep(s);
    EXPECT_EQ(s.Solver(), 99);
    EXPECT_EQ(s.uScale, 1.0);
    EXPECT_EQ(s.qScale, 1.0);
    EXPECT_EQ(s.phiScale[0], 1.0);
    // The driver ends the run on it and counts the failure.
    const stepdriver::StepResult r = stepdriver::step(s, {});
    EXPECT_EQ(r.rc, 99);
    EXPECT_EQ(r.end, stepdriver::End::Failed);
    EXPECT_EQ(s.fatalCount, 1);
}

TEST(SolverIteration, AFailedPressureSolveReturns3AndKeepsThePressures) {
    verify::CaseSetup cs = liddedBox(4);
    verify::Case c(cs);
    RVela& s = *c;
    ASSERT_EQ(stepdriver::step(s, {}).rc, 0);
    std::vector<double> before;
    for (const RVelaCell& cl : s.cell)
        before.push_back(cl.cur.p);
    stepdriver::beginStep(s);
    // A previous density that is not a number leaves no residual test to meet.
    s.cell[0].prev.rho = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(s.Solver(), 3);
    for (int i = 0; i < s.nCell; ++i)
        EXPECT_EQ(s.cell[i].cur.p, before[i]);
}

TEST(SolverIteration, AFailedHeatSolveReturns2) {
    verify::CaseSetup cs;
    cs.region = 1000;
    cs.bcCount = 2;
    cs.bc = {verify::condition(0), verify::condition(0)};
    verify::setTemp(cs.bc[1], 1, "0");
    cs.groups[0] = {"rho = 1"};
    cs.groups[5] = {"lambda = 1"};
    cs.groups[6] = {"H = T"};
    cs.heat = true;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::beginStep(s);
    s.cell[3].prev.rhoH = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(s.Solver(), 2);
}

// The pressure equation balances, in every fluid cell, the face fluxes that
// the face formula gives with the solved pressures: the face momentum without
// its pressure part, minus delt times the pressure derivative across the face
// (to the neighbour, or to the outlet pressure at the mirror point), and the
// inlet momentum. Checked here face by face from the stored face values.
TEST(PressureEquation, SolvedPressuresBalanceEveryCell) {
    verify::CaseSetup cs;
    cs.x1 = 2.0;
    cs.bottom = {10, 1};
    cs.right = {5, 3};
    cs.top = {10, 1};
    cs.left = {5, 2};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(1), verify::condition(2, {"0.5", "0"}),
             verify::condition(3, {nullptr, nullptr, nullptr, nullptr, nullptr, "0.25"})};
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.05"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[6] = {"H = T"};
    cs.eps = 1e-9;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::beginStep(s);
    s.delt = 0.02;
    double worst = 0.0, inflow = 0.0, outflow = 0.0;
    for (int it = 0; it < 3; ++it) {
        s.iteration = it;
        ASSERT_EQ(s.Solver(), 0);
        worst = inflow = outflow = 0.0;
        for (int ci = 0; ci < s.nCell; ++ci) {
            const RVelaCell& cl = s.cell[ci];
            double net = 0.0;
            for (int k = 0; k < 3; ++k) {
                const RVelaFace& f = s.face[cl.face[k]];
                const double nx = cl.normal[k][0], ny = cl.normal[k][1];
                const double* v = f.cur;
                const double star =
                    nx * (f.prev[fvRhoUBar] +
                          s.delt * (v[fvDiffX] - v[fvConvX] + v[fvGradDivX] + v[fvForceX])) +
                    ny * (f.prev[fvRhoVBar] +
                          s.delt * (v[fvDiffY] - v[fvConvY] + v[fvGradDivY] + v[fvForceY]));
                const int kind = s.bc[f.bcCode].flow.type;
                const int b = cl.neighbor[k];
                double flux = 0.0;
                if (kind == 2) {
                    flux = nx * v[fvRhoUf] + ny * v[fvRhoVf];
                    inflow -= flux * cl.edgeLength[k];
                } else if (kind == 3) {
                    const auto& p = s.nodeXY[cl.node[(k + 1) % 3]];
                    const double dm = (p[0] - cl.x) * nx + (p[1] - cl.y) * ny;
                    flux = star - s.delt * (0.25 - cl.cur.p) / (2.0 * dm);
                    outflow += flux * cl.edgeLength[k];
                } else if (kind == 0 && b >= 0) {
                    const RVelaCell& o = s.cell[b];
                    const double d = (o.x - cl.x) * nx + (o.y - cl.y) * ny;
                    flux = star - s.delt * (o.cur.p - cl.cur.p) / d;
                }
                net += flux * cl.edgeLength[k];
            }
            worst = std::max(worst, std::fabs(net));
        }
        // Inflow 0.5 over a unit inlet: any cell's imbalance is a tiny part of it.
        EXPECT_LT(worst, 1e-7) << "iteration " << it;
        EXPECT_NEAR(inflow, 0.5, 1e-12);
        EXPECT_NEAR(outflow, 0.5, 1e-6) << "iteration " << it;
    }
}

TEST(SolverIteration, WithoutFluidOnlyTheHeatEquationRuns) {
    verify::CaseSetup cs;
    cs.region = 1000;
    cs.bcCount = 2;
    cs.bc = {verify::condition(0), verify::condition(0)};
    verify::setTemp(cs.bc[1], 1, "10");
    cs.groups[0] = {"rho = 2"};
    cs.groups[5] = {"lambda = 3"};
    cs.groups[6] = {"H = 4*T"};
    cs.heat = true;
    cs.delt = 0.05;
    verify::Case c(cs);
    RVela& s = *c;
    EXPECT_FALSE(s.flowSolved);
    stepdriver::beginStep(s);
    int output = 0;
    s.GetDelt(s.deltUser, s.delt, output);
    s.iteration = 0;
    ASSERT_EQ(s.Solver(), 0);
    EXPECT_EQ(s.heatCalcType, 1);
    for (const RVelaCell& cl : s.cell) {
        EXPECT_EQ(cl.cur.p, 0.0);
        EXPECT_EQ(cl.cur.rhoU, 0.0);
        EXPECT_GT(cl.cur.T, 0.0); // heated from the walls
        EXPECT_NEAR(cl.cur.rhoH, 8.0 * cl.cur.T, 1e-9 * cl.cur.rhoH);
        EXPECT_NEAR(cl.cur.Cp, 4.0, 1e-6);
    }
    EXPECT_EQ(s.omegaNow, 0.0); // the momentum update did not run
    // One implicit solve is the whole linear step: a second iteration changes
    // nothing beyond the solver's tolerance, and converges.
    s.iteration = 1;
    ASSERT_EQ(s.Solver(), 0);
    EXPECT_LT(s.qError / s.qScale, 1e-7);
    // The relative net heat rate is the balance of the wall fluxes over the heat held.
    EXPECT_GT(s.heatBalanceNum / s.heatBalanceDen, 0.0);
}
