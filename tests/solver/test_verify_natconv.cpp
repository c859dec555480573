// Natural convection in a differentially heated square cavity, Ra = 1e4,
// Pr = 0.71, against the benchmark solution of de Vahl Davis (1983).
#include "verify_heat_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace {

constexpr double kRa = 1e4;
constexpr double kPr = 0.71;

struct Benchmark {
    double nu = 0.0, uMax = 0.0, vMax = 0.0;
};

// The Ra = 1e4 row of the published table (tests/solver/data).
Benchmark deVahlDavis() {
    Benchmark b;
    for (const std::vector<double>& row : verify::readTable("devahldavis1983.csv"))
        if (row.size() >= 5 && row[0] == kRa) b = {row[1], row[2], row[4]};
    EXPECT_GT(b.nu, 0.0) << "no Ra = 1e4 row";
    return b;
}

struct NatConvResult {
    int nCell = 0;
    int steps = 0;
    int iterations = 0;
    double nuHot = 0.0;   // mean Nusselt number of the hot wall, heat entering
    double nuCold = 0.0;  // of the cold wall, heat leaving
    double nuEarly = 0.0; // of the hot wall three quarters into the run
    double uMax = 0.0;    // on the vertical mid-plane, in units of alpha / L
    double vMax = 0.0;    // on the horizontal mid-plane
    int limitSteps = 0;   // steps that used up the iteration limit
    double endTime = 0.0; // time of the steady end
};

// Unit square; hot left wall (T = 1, code 1), cold right wall (T = 0, code 2),
// adiabatic floor and lid (code 3: "Flux" with zero coefficients); all walls
// "Non Slip". Free-fall scaling: g beta dT = 1, rho = Cp = 1, nu =
// sqrt(Pr/Ra), alpha = lambda = 1/sqrt(Ra Pr); the Boussinesq force acts
// about the mean temperature 0.5. From rest at T = 0.5 until the run ends
// steady: the overshoot of the start-up has died away by t = 12.
// With `steady` the run goes on until it ends steady by itself (rate below
// 1e-5); otherwise it stops at t = 20, when the start-up has died away.
NatConvResult runCavity(int n, double delt, bool steady) {
    const double nu = std::sqrt(kPr / kRa);
    const double alpha = 1.0 / std::sqrt(kRa * kPr);
    verify::CaseSetup cs;
    cs.bottom = {n, 3};
    cs.right = {n, 2};
    cs.top = {n, 3};
    cs.left = {n, 1};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(1), verify::condition(1),
             verify::condition(1)};
    verify::setTemp(cs.bc[1], 1, "1");
    verify::setTemp(cs.bc[2], 1, "0");
    verify::setTemp(cs.bc[3], 2, "0", "0", "0");
    char line[64];
    cs.groups[0] = {"rho = 1"};
    std::snprintf(line, sizeof line, "mu = %.17g", nu);
    cs.groups[1] = {line};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0", "force{2} = 1.0*(T - 0.5)"};
    std::snprintf(line, sizeof line, "lambda = %.17g", alpha);
    cs.groups[5] = {line};
    cs.groups[6] = {"H = T"};
    cs.groups[7] = {"q = 0"};
    cs.heat = true;
    cs.initial.T = 0.5;
    cs.delt = delt;
    cs.tend = steady ? 200.0 : 20.0;
    cs.eps = steady ? 1e-6 : 1e-4;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::Control ctl;
    ctl.lmax = 100;
    ctl.eps = cs.eps;
    // The temperature follows the enthalpy to the run's tolerance, so the
    // heat rate falls with the flow's and the run ends steady on its own.
    ctl.steadyRate = steady ? 1e-5 : 0.0;
    NatConvResult r;
    r.nCell = s.nCell;
    stepdriver::StepResult last;
    for (r.steps = 0; r.steps < 10000; ++r.steps) {
        last = stepdriver::step(s, ctl);
        r.iterations += last.iterations;
        if (r.nuEarly == 0.0 && s.time >= 15.0 - 1e-9)
            r.nuEarly = verify::fixedWallHeat(s, 1).heat / alpha;
        if (last.limit) ++r.limitSteps;
        if (last.end != stepdriver::End::None) break;
    }
    r.endTime = s.time;
    EXPECT_EQ(last.rc, 0);
    EXPECT_EQ(last.end, steady ? stepdriver::End::Steady : stepdriver::End::Time);
    const verify::WallHeat hot = verify::fixedWallHeat(s, 1);
    const verify::WallHeat cold = verify::fixedWallHeat(s, 2);
    EXPECT_NEAR(hot.length, 1.0, 1e-9);
    EXPECT_NEAR(cold.length, 1.0, 1e-9);
    // Nu = Q L / (lambda dT) with L = dT = 1, lambda = alpha.
    r.nuHot = hot.heat / alpha;
    r.nuCold = -cold.heat / alpha;
    const double h = 1.0 / n;
    for (int i = 1; i < 200; ++i) {
        const double t = i / 200.0;
        r.uMax = std::max(r.uMax, verify::sampleAt(s, 0.5, t, 1.5 * h,
                                                   [](const RVelaCell& cl) { return cl.cur.u; }));
        r.vMax = std::max(r.vMax, verify::sampleAt(s, t, 0.5, 1.5 * h,
                                                   [](const RVelaCell& cl) { return cl.cur.v; }));
    }
    r.uMax /= alpha;
    r.vMax /= alpha;
    return r;
}

} // namespace

// Wall heat is the solver's own boundary conduction term: lambda (T_wall -
// T_cell) / (distance from the cell centroid to the wall line), summed over the
// wall faces. First-order upwinding overestimates the Nusselt number on these
// meshes and the velocity peaks come out low; all approach the benchmark under
// refinement.
TEST(VerifyNaturalConvection, HotWallNusseltNumberAndHeatBalanceAtRa1e4) {
    const Benchmark ref = deVahlDavis();
    EXPECT_DOUBLE_EQ(ref.nu, 2.243);
    struct Mesh {
        int n;
        double delt; // the explicit momentum update contracts within each step
        double vTol; // v_max tolerance that holds on this mesh
        bool steady; // run until the run ends steady by itself
    };
    double previousNu = 1e30, previousU = 1e30, previousV = 1e30;
    for (const Mesh& m : {Mesh{16, 0.02, 0.13, true}, Mesh{24, 0.01, 0.09, false}}) {
        const NatConvResult r = runCavity(m.n, m.delt, m.steady);
        const double nuError = (r.nuHot - ref.nu) / ref.nu;
        const double uError = (r.uMax - ref.uMax) / ref.uMax;
        const double vError = (r.vMax - ref.vMax) / ref.vMax;
        std::cout << "[ measured ] natural convection Ra 1e4, " << m.n << " divisions, " << r.nCell
                  << " cells, " << r.steps << " steps to t = " << r.endTime << ", " << r.iterations << " iterations: Nu hot "
                  << r.nuHot << " (" << 100.0 * nuError << " %), Nu cold " << r.nuCold
                  << ", Nu hot at t = 15 " << r.nuEarly << ", u_max " << r.uMax << " ("
                  << 100.0 * uError << " %), v_max " << r.vMax << " (" << 100.0 * vError << " %)\n";
        EXPECT_LT(std::fabs(nuError), 0.05) << m.n;
        EXPECT_NEAR(r.nuCold, r.nuHot, 0.005 * r.nuHot) << m.n;  // heat in = heat out
        EXPECT_NEAR(r.nuEarly, r.nuHot, 0.005 * r.nuHot) << m.n; // steady
        EXPECT_EQ(r.limitSteps, 0) << m.n;
        EXPECT_GT(r.endTime, 15.0) << m.n; // not on a start-up lull
        if (m.steady) {
            EXPECT_LT(r.endTime, 100.0) << m.n;
        }
        EXPECT_LT(std::fabs(uError), 0.05) << m.n;
        EXPECT_LT(std::fabs(vError), m.vTol) << m.n;
        EXPECT_LT(std::fabs(nuError), previousNu) << m.n;
        EXPECT_LT(std::fabs(uError), previousU) << m.n;
        EXPECT_LT(std::fabs(vError), previousV) << m.n;
        previousNu = std::fabs(nuError);
        previousU = std::fabs(uError);
        previousV = std::fabs(vError);
    }
}
