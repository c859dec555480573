// A user-added scalar carried and diffused along a channel in uniform plug
// flow, between fixed values at the inlet and the outlet: the steady 1-D
// solution phi(x) = (exp(Pe x / L) - 1) / (exp(Pe) - 1), Pe = U L / D.
#include "verify_heat_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace {

constexpr double kU = 1.0;  // plug-flow speed
constexpr double kD = 0.25; // scalar diffusion coefficient
constexpr double kPe = 4.0; // U L / D over the channel length 1

double exactPhi(double x) {
    return std::expm1(kPe * x) / std::expm1(kPe);
}

struct Variant {
    int type = 1;           // 0: density-weighted (rho phi stored), 1: phi itself
    int timeDependency = 1; // 1: implicit in time; 0: steady path of explicit pseudo-steps
    const char* rho = "rho = 1";
    const char* cphi = "cphi{1} = 0.25"; // D for type 1, rho D for type 0: Pe = 4 either way
};

struct ScalarResult {
    int nCell = 0;
    int steps = 0;
    int iterations = 0;
    int flags = -1;          // the scalar's path in the last iteration
    double worst = 0.0;      // largest |phi - exact| of all cells
    double flowError = 0.0;  // largest departure of the cell velocity from (U, 0)
    double scalarRate = 0.0; // the scalar's residual at the end over its scale
    std::vector<double> phi;
};

// Channel [0, 1] x [0, whole lattice rows]: inflow at U through the left end
// with phi = 0 (code 1), "Outlet" at the right end with phi = 1 (code 2),
// "Free Slip" sides without scalar flux (code 3: "Flux" with zero
// coefficients). Free-slip walls and a start at U everywhere keep the flow
// uniform: no wall shear and no pressure gradient.
ScalarResult runChannel(int along, const Variant& v) {
    const double dx = 1.0 / along;
    const int rows = along / 5;
    verify::CaseSetup cs;
    cs.x1 = 1.0;
    cs.y1 = rows * dx * std::sqrt(3.0) / 2.0;
    cs.bottom = {along, 3};
    cs.right = {rows, 2};
    cs.top = {along, 3};
    cs.left = {rows, 1};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(2, {"1"}),
             verify::condition(3, {nullptr, nullptr, nullptr, nullptr, nullptr, "0"}),
             verify::condition(4)};
    RUAS phi;
    phi.name = "c";
    phi.type = v.type;
    phi.convection = 1;
    phi.timeDependency = v.timeDependency;
    // The steady path marches in explicit pseudo-steps of length omega, kept
    // within the diffusion limit of the division length.
    phi.omega = v.timeDependency == 1 ? 1.0 : 0.05 * dx * dx / kD;
    cs.uas = {phi};
    for (RBC& b : cs.bc)
        verify::setPhi(b, 1, 0, 0, "0");
    verify::setPhi(cs.bc[1], 1, 0, 1, "0");
    verify::setPhi(cs.bc[2], 1, 0, 1, "1");
    verify::setPhi(cs.bc[3], 1, 0, 2, "0", "0", "0");
    cs.groups[0] = {v.rho};
    cs.groups[1] = {"mu = 0.01"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0", "force{2} = 0"};
    cs.groups[6] = {"H = T"};
    cs.groups[8] = {v.cphi};
    cs.groups[9] = {"Sphi{1} = 0"};
    cs.initial.u = kU;
    // Step length: the explicit momentum update of each step converges on the
    // plug flow at a Courant number of 0.1 (at 0.2 its iteration grows on the
    // finer mesh).
    cs.delt = 0.1 * dx;
    cs.tend = 5.0; // about twenty residence times of the diffusion layer
    // The steady path marches within one step until its pseudo-steps change
    // phi by less than eps: tight enough to reach the steady state.
    cs.eps = v.timeDependency == 1 ? 1e-6 : 1e-9;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::Control ctl;
    ctl.lmax = v.timeDependency == 1 ? 50 : 20000;
    ctl.eps = cs.eps;
    // The uniform flow keeps a momentum residual of rounding size, near 1e-5
    // of its scale: run to the end time and judge the scalar by its own
    // residual.
    ctl.steadyRate = 0.0;
    ScalarResult r;
    r.nCell = s.nCell;
    stepdriver::StepResult last;
    for (r.steps = 0; r.steps < 10000; ++r.steps) {
        last = stepdriver::step(s, ctl);
        r.iterations += last.iterations;
        if (last.end != stepdriver::End::None) break;
    }
    EXPECT_EQ(last.rc, 0);
    EXPECT_EQ(last.end, stepdriver::End::Time);
    r.flags = s.uas[0].calcFlags;
    for (const RVelaCell& cl : s.cell) {
        const CVAR& x = cl.cur;
        // A value that is not a number counts as an infinite error.
        const double e = std::fabs(x.phi[0] - exactPhi(cl.x));
        r.worst = std::max(r.worst, std::isfinite(e) ? e : HUGE_VAL);
        r.flowError = std::max({r.flowError, std::fabs(x.u - kU), std::fabs(x.v)});
        r.scalarRate = std::max(r.scalarRate, std::fabs(x.Sphi[0] + x.phiDiff[0] - x.phiConv[0]));
        r.phi.push_back(x.phi[0]);
    }
    r.scalarRate /= s.phiScale[0];
    return r;
}

void print(const char* what, int along, const ScalarResult& r) {
    std::cout << "[ measured ] scalar channel, " << what << ", " << along << " divisions, "
              << r.nCell << " cells, path " << r.flags << ", " << r.steps << " steps, "
              << r.iterations << " iterations: largest error " << r.worst << ", flow departure "
              << r.flowError << ", residual " << r.scalarRate << "\n";
}

} // namespace

// First-order upwinding adds a diffusion of about U h / 2 (cell Peclet number
// U h / D = 0.2 and 0.1 here): the error is first order in the division
// length.
TEST(VerifyScalar, ChannelProfileAgainstTheExactSolution) {
    double previous = 1e30;
    for (int along : {20, 40}) {
        const ScalarResult r = runChannel(along, Variant{});
        print("implicit", along, r);
        EXPECT_EQ(r.flags, 1) << along; // linear, time-dependent, convected
        EXPECT_LT(r.flowError, 1e-6) << along;
        // d phi/dt left at the end; the profile still moves by about that times
        // its decay time (below 0.5), far below the errors measured.
        EXPECT_LT(r.scalarRate, 2e-5) << along;
        EXPECT_LT(r.worst, along == 20 ? 0.015 : 0.008) << along;
        EXPECT_LT(r.worst, 0.6 * previous) << along;
        previous = r.worst;
    }
}

// The density-weighted form (rho = 2, rho D = 0.5) and the steady path of
// explicit pseudo-steps solve the same discrete balance: the same profile as
// the implicit run.
TEST(VerifyScalar, DensityWeightedAndSteadyPathsGiveTheSameProfile) {
    const ScalarResult ref = runChannel(20, Variant{});
    const Variant weighted{0, 1, "rho = 2", "cphi{1} = 0.5"};
    const Variant steady{1, 0};
    for (const Variant& v : {weighted, steady}) {
        const ScalarResult r = runChannel(20, v);
        print(v.type == 0 ? "density-weighted" : "steady path", 20, r);
        EXPECT_EQ(r.flags, v.type == 0 ? 1 : 3);
        EXPECT_LT(r.flowError, 1e-6);
        ASSERT_EQ(r.phi.size(), ref.phi.size());
        double diff = 0.0;
        for (std::size_t i = 0; i < r.phi.size(); ++i)
            diff = std::max(diff,
                            std::isfinite(r.phi[i]) ? std::fabs(r.phi[i] - ref.phi[i]) : HUGE_VAL);
        std::cout << "[ measured ]   largest difference to the implicit run " << diff << "\n";
        EXPECT_LT(diff, 1e-4);
        EXPECT_LT(r.worst, 0.015);
    }
}
