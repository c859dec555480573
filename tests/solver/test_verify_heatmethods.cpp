// Whole solves: the enthalpy reference does not change the temperatures.
// H = Cp T and H = Cp T + 100 describe the same material, so under the
// linear (implicit) and the nonlinear (explicit) heat solution alike the
// temperatures must agree.
#include "verify_heat_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace {

constexpr double kEps = 1e-11; // convergence criterion of the runs
constexpr double kRhoCp = 1.0; // rho = 2, Cp = 0.5

struct HeatRun {
    int nCell = 0;
    int steps = 0;
    int iterations = 0;
    int heatCalcType = -1; // of the last iteration
    double qScale = 0.0;
    std::vector<double> T;
};

// Solid strip [0, 0.5] x [0, two lattice rows]: the left end held at T = 1
// (code 1), the right end cooled towards 0.5 ("Flux", alpha 2, beta 0.1,
// code 2), insulated sides (code 3), a uniform source q = 3; from T = 0.
HeatRun runSlab(int method, const char* enthalpy) {
    const double h = 0.05;
    verify::CaseSetup cs;
    cs.region = 1000;
    cs.x1 = 0.5;
    cs.y1 = h * std::sqrt(3.0);
    cs.bottom = {10, 3};
    cs.right = {2, 2};
    cs.top = {10, 3};
    cs.left = {2, 1};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(0), verify::condition(0),
             verify::condition(0)};
    verify::setTemp(cs.bc[1], 1, "1");
    verify::setTemp(cs.bc[2], 2, "0.5", "2", "0.1");
    verify::setTemp(cs.bc[3], 2, "0", "0", "0");
    cs.groups[0] = {"rho = 2"};
    cs.groups[5] = {"lambda = 1"};
    cs.groups[6] = {enthalpy};
    cs.groups[7] = {"q = 3"};
    cs.heat = true;
    cs.heatCalcMethod = method;
    // The explicit update iterates x = prev + delt R(x) within a step: it
    // contracts while delt stays below the inverse of the largest conduction
    // coefficient, set by the small half cells at the ends (about 2e4).
    cs.delt = 2e-5;
    cs.tend = 0.004;
    cs.eps = kEps;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::Control ctl;
    ctl.lmax = 1000;
    ctl.eps = cs.eps;
    ctl.steadyRate = 0.0;
    HeatRun r;
    r.nCell = s.nCell;
    stepdriver::StepResult last;
    for (r.steps = 0; r.steps < 100000; ++r.steps) {
        last = stepdriver::step(s, ctl);
        r.iterations += last.iterations;
        EXPECT_FALSE(last.limit) << r.steps;
        if (last.end != stepdriver::End::None) break;
    }
    EXPECT_EQ(last.rc, 0);
    EXPECT_EQ(last.end, stepdriver::End::Time);
    r.heatCalcType = s.heatCalcType;
    r.qScale = s.qScale;
    for (const RVelaCell& cl : s.cell)
        r.T.push_back(cl.cur.T);
    return r;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    EXPECT_EQ(a.size(), b.size());
    double d = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const double e = std::fabs(a[i] - b[i]);
        d = std::max(d, std::isfinite(e) ? e : HUGE_VAL);
    }
    return d;
}

} // namespace

// The iteration of a step ends when the change of rho H falls below eps times
// the largest |rho H|, about 200 with the shifted reference: the temperature
// of either run is settled to eps * qScale / (rho Cp), 2e-9 here, and that is
// the tolerance. Below it lies rounding: rho H carries 200 in its leading
// digits, so the shifted run keeps about 200 * 2.2e-16 = 4e-14 less of the
// temperature in every sum.
TEST(VerifyHeatMethods, EnthalpyReferenceLeavesTemperaturesUnchanged) {
    const char* plain = "H = 0.5*T";
    const char* shifted = "H = 0.5*T + 100";
    std::vector<HeatRun> plainRuns;
    for (int method : {1, 0}) {
        const HeatRun a = runSlab(method, plain);
        const HeatRun b = runSlab(method, shifted);
        EXPECT_EQ(a.heatCalcType, method);
        EXPECT_EQ(b.heatCalcType, method);
        const double tol = kEps * b.qScale / kRhoCp;
        const double diff = largestDifference(a.T, b.T);
        std::cout << "[ measured ] " << (method == 1 ? "linear (implicit)" : "nonlinear (explicit)")
                  << " heat, " << a.nCell << " cells, " << a.steps << " steps, " << a.iterations
                  << " and " << b.iterations << " iterations: H = T + 100 against H = T, largest "
                  << "temperature difference " << diff << " (tolerance " << tol << ")\n";
        EXPECT_GT(b.qScale, 200.0);
        EXPECT_LT(diff, tol) << method;
        plainRuns.push_back(a);
    }
    // A field that has moved: the heated end near 1, the far end still cool.
    const auto [lo, hi] = std::minmax_element(plainRuns[0].T.begin(), plainRuns[0].T.end());
    EXPECT_GT(*hi, 0.8);
    EXPECT_LT(*lo, 0.1);

    // Between the methods: each temperature is recovered from its enthalpy to a
    // residual of 1e-4 in rho H, so the two agree within 1e-4 / (rho Cp).
    const double methods = largestDifference(plainRuns[0].T, plainRuns[1].T);
    std::cout << "[ measured ] linear against nonlinear heat: largest temperature difference "
              << methods << "\n";
    EXPECT_LT(methods, 1e-4 / kRhoCp);

    // The automatic choice sees a linear material under either reference.
    const HeatRun automatic = runSlab(-1, shifted);
    EXPECT_EQ(automatic.heatCalcType, 1);
    EXPECT_LT(largestDifference(automatic.T, plainRuns[0].T), kEps * automatic.qScale / kRhoCp);
}
