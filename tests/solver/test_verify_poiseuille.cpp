// Force-driven plane Poiseuille flow between two walls, both ends open
// ("Outlet" at the same pressure): u(y) = G/(2 mu) y (h - y), flow rate
// G h^3 / (12 mu).
#include "verify_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace {

struct PoiseuilleResult {
    int nCell = 0;
    int steps = 0;
    int iterations = 0;
    double profileError = 0.0; // largest |u - exact| / umax on the centre line
    double inflow = 0.0;       // through the left end
    double outflow = 0.0;      // through the right end
};

PoiseuilleResult runPoiseuille(int across) {
    const double h = 1.0, length = 2.0, mu = 0.1, G = 0.8; // umax = G h^2 / (8 mu) = 1
    verify::CaseSetup cs;
    cs.x1 = length;
    cs.y1 = h;
    cs.bottom = {2 * across, 1};
    cs.right = {across, 2};
    cs.top = {2 * across, 1};
    cs.left = {across, 2};
    cs.bcCount = 3;
    cs.bc = {verify::condition(0), verify::condition(1),
             verify::condition(3, {nullptr, nullptr, nullptr, nullptr, nullptr, "0"})};
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.1"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0.8", "force{2} = 0"};
    cs.groups[6] = {"H = T"};
    const double dx = h / across;
    // The momentum update is explicit within each iteration: a diffusion
    // number of 0.1 on the division length keeps its fixed-point iteration a
    // contraction.
    cs.delt = 0.1 * dx * dx / (mu / 1.0);
    cs.tend = 100.0;
    cs.omega = 1.0;
    cs.eps = 1e-5;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::Control ctl;
    ctl.lmax = 200;
    ctl.eps = cs.eps;
    ctl.steadyRate = 1e-3;
    PoiseuilleResult r;
    r.nCell = s.nCell;
    stepdriver::StepResult last;
    for (r.steps = 0; r.steps < 5000; ++r.steps) {
        last = stepdriver::step(s, ctl);
        r.iterations += last.iterations;
        if (last.end != stepdriver::End::None) break;
    }
    EXPECT_EQ(last.end, stepdriver::End::Steady) << "rate " << s.rate;
    EXPECT_EQ(last.rc, 0);

    // Every cell of the middle half against the parabola at its centroid.
    const double umax = G * h * h / (8.0 * mu);
    for (const RVelaCell& cl : s.cell) {
        if (cl.x < 0.25 * length || cl.x > 0.75 * length) continue;
        const double exact = G / (2.0 * mu) * cl.y * (h - cl.y);
        r.profileError = std::max(r.profileError, std::fabs(cl.cur.u - exact) / umax);
    }
    for (const RVelaFace& f : s.face) {
        if (s.bc[f.bcCode].flow.type != 3) continue;
        const double flux =
            (f.normal[0] * f.cur[fvRhoUf] + f.normal[1] * f.cur[fvRhoVf]) * f.length;
        if (f.normal[0] < 0.0)
            r.inflow -= flux;
        else
            r.outflow += flux;
    }
    EXPECT_NEAR(s.fluxOut, r.inflow - r.outflow, 1e-12);
    return r;
}

} // namespace

TEST(VerifyPoiseuille, ProfileWithinTwoPercentAndInflowEqualsOutflow) {
    const double exactRate = 0.8 / (12.0 * 0.1);
    for (int across : {10}) {
        const PoiseuilleResult r = runPoiseuille(across);
        std::cout << "[ measured ] Poiseuille " << across << " divisions across, " << r.nCell
                  << " cells, " << r.steps << " steps, " << r.iterations
                  << " iterations: profile error " << r.profileError << " of umax, inflow "
                  << r.inflow << ", outflow " << r.outflow << ", exact flow rate " << exactRate
                  << "\n";
        EXPECT_LT(r.profileError, 0.02) << across;
        EXPECT_NEAR(r.inflow, r.outflow, 1e-6 * r.inflow) << across;
        EXPECT_NEAR(r.inflow, exactRate, 0.02 * exactRate) << across;
    }
}
