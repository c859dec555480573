// Conduction in a solid slab: the steady parabola of a uniform heat source
// between two fixed temperatures, and the transient response of a
// semi-infinite solid to a sudden surface temperature (erfc).
#include "verify_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace {

// Solid strip [0, length] x [0, height]: ends at x = 0 (code 1) and x = length
// (code 2), insulated sides (code 3: "Flux" with zero coefficients).
verify::CaseSetup slab(double length, double height, int along, int across, const char* rightTemp,
                       int rightKind) {
    verify::CaseSetup cs;
    cs.region = 1000;
    cs.x1 = length;
    cs.y1 = height;
    cs.bottom = {along, 3};
    cs.right = {across, 2};
    cs.top = {along, 3};
    cs.left = {across, 1};
    cs.bcCount = 4;
    cs.bc = {verify::condition(0), verify::condition(0), verify::condition(0),
             verify::condition(0)};
    verify::setTemp(cs.bc[1], 1, "1");
    verify::setTemp(cs.bc[2], rightKind, rightTemp);
    verify::setTemp(cs.bc[3], 2, "0", "0", "0");
    cs.heat = true;
    return cs;
}

struct SteadyResult {
    int nCell = 0;
    double worst = 0.0;   // largest error of all cells, relative to the rise 0.5
    double balance = 0.0; // net heat rate over the heat made
};

// T = 1 at both ends, q = 8, lambda = 2: T = 1 + q/(2 lambda) x (1 - x), 1.5 in
// the middle.
SteadyResult steadySlab(int along, double height) {
    verify::CaseSetup cs = slab(1.0, height, along, along / 5, "1", 1);
    cs.groups[0] = {"rho = 3"};
    cs.groups[5] = {"lambda = 2"};
    cs.groups[6] = {"H = 5*T"};
    cs.groups[7] = {"q = 8"};
    cs.initial.T = 1.0;
    cs.delt = 1.0; // implicit; the diffusion time is 7.5
    cs.tend = 60.0;
    cs.eps = 1e-6;
    verify::Case c(cs);
    RVela& s = *c;
    stepdriver::Control ctl;
    ctl.lmax = 20;
    ctl.eps = cs.eps;
    ctl.steadyRate = 1e-6;
    int limitSteps = 0;
    const stepdriver::StepResult r =
        stepdriver::run(s, ctl, 100, [&](RVela&, const stepdriver::StepResult& step) {
            if (step.limit) ++limitSteps;
        });
    // The temperature follows the enthalpy to the run's tolerance, so every
    // step converges and the heat rate falls until the run ends steady.
    EXPECT_EQ(r.end, stepdriver::End::Steady);
    EXPECT_EQ(limitSteps, 0);
    EXPECT_EQ(s.heatCalcType, 1);
    SteadyResult out;
    out.nCell = s.nCell;
    for (const RVelaCell& cl : s.cell) {
        const double exact = 1.0 + 8.0 / (2.0 * 2.0) * cl.x * (1.0 - cl.x);
        const double e = std::fabs(cl.cur.T - exact) / 0.5;
        out.worst = std::max(out.worst, e);
    }
    out.balance = s.heatBalanceNum / (8.0 * height);
    return out;
}

} // namespace

TEST(VerifyConduction, SteadyParabolaOfAUniformSource) {
    // A height of whole lattice rows (0.2 sqrt(3)/2) lets the generator fill the
    // slab with equilateral cells, whose two-point conduction flux is exact for
    // a linear temperature: the parabola within 1 % on the finer mesh.
    const double rows = 0.2 * std::sqrt(3.0) / 2.0;
    double previous = 1e30;
    for (int along : {20, 40}) {
        const SteadyResult r = steadySlab(along, rows);
        std::cout << "[ measured ] steady conduction, " << r.nCell << " cells: largest error "
                  << r.worst << " of the temperature rise; net heat rate " << r.balance
                  << " of the heat made\n";
        EXPECT_LT(r.worst, along == 20 ? 0.015 : 0.01) << along;
        EXPECT_LT(r.worst, previous) << along;
        EXPECT_LT(std::fabs(r.balance), 1e-3) << along;
        previous = r.worst;
    }
    // A height of 0.2 squeezes the lattice: the isosceles cells' two-point flux
    // is not aligned with their centroids, which keeps an error of a few percent
    // that refinement does not remove.
    const SteadyResult r = steadySlab(40, 0.2);
    std::cout << "[ measured ] steady conduction on a squeezed lattice, " << r.nCell
              << " cells: largest error " << r.worst << " of the temperature rise\n";
    EXPECT_LT(r.worst, 0.04);
    EXPECT_LT(std::fabs(r.balance), 1e-3);
}

TEST(VerifyConduction, TransientErrorFallsWithTheTimeStep) {
    // Semi-infinite solid at 0, surface at 1 from t = 0: T = erfc(x / (2 sqrt(a t)))
    // with a = lambda / (rho Cp) = 1; the far end stays far (insulated).
    const double tEnd = 0.01;
    double previous = 1e30;
    for (double dt : {0.002, 0.001, 0.0005}) {
        // Two whole lattice rows of the division length 0.025.
        verify::CaseSetup cs = slab(0.5, 0.025 * std::sqrt(3.0), 20, 2, "0", 2);
        verify::setTemp(cs.bc[2], 2, "0", "0", "0");
        cs.groups[0] = {"rho = 2"};
        cs.groups[5] = {"lambda = 1"};
        cs.groups[6] = {"H = 0.5*T"};
        cs.groups[7] = {"q = 0"};
        cs.delt = dt;
        cs.tend = tEnd;
        cs.eps = 1e-6;
        verify::Case c(cs);
        RVela& s = *c;
        stepdriver::Control ctl;
        ctl.steadyRate = 0.0;
        ctl.lmax = 20;
        ctl.eps = 1e-6;
        const stepdriver::StepResult r = stepdriver::run(s, ctl, 1000);
        EXPECT_EQ(r.end, stepdriver::End::Time);
        EXPECT_NEAR(s.time, tEnd, 1e-12);
        double worst = 0.0;
        for (const RVelaCell& cl : s.cell) {
            const double exact = std::erfc(cl.x / (2.0 * std::sqrt(tEnd)));
            worst = std::max(worst, std::fabs(cl.cur.T - exact));
        }
        std::cout << "[ measured ] transient conduction, " << s.nCell << " cells, dt " << dt
                  << ": largest error " << worst << "\n";
        EXPECT_LT(worst, previous) << dt;
        EXPECT_LT(worst, 0.1) << dt;
        previous = worst;
    }
}

// The scale of the enthalpy does not change the temperatures: with the same
// rho Cp, H = T, H = T + 100 and H = 1005 T (temperatures in kelvin) give the
// same transient to 1e-9 relative.
TEST(VerifyConduction, EnthalpyScaleDoesNotChangeTheTemperatures) {
    struct Variant {
        const char* rho;
        const char* H;
    };
    const Variant variants[] = {{"rho = 1", "H = T"},
                                {"rho = 1", "H = T + 100"},
                                {"rho = 1/1005", "H = 1005*T"}};
    std::vector<std::vector<double>> fields;
    for (const Variant& v : variants) {
        verify::CaseSetup cs = slab(1.0, 0.1 * std::sqrt(3.0), 10, 2, "300", 1);
        verify::setTemp(cs.bc[1], 1, "400");
        cs.groups[0] = {v.rho};
        cs.groups[5] = {"lambda = 0.5"};
        cs.groups[6] = {v.H};
        cs.groups[7] = {"q = 0"};
        cs.initial.T = 300.0;
        cs.delt = 0.05;
        cs.tend = 0.5;
        cs.eps = 1e-12;
        verify::Case c(cs);
        RVela& s = *c;
        stepdriver::Control ctl;
        ctl.lmax = 50;
        ctl.eps = cs.eps;
        ctl.steadyRate = 0.0;
        int limitSteps = 0;
        const stepdriver::StepResult r =
            stepdriver::run(s, ctl, 100, [&](RVela&, const stepdriver::StepResult& step) {
                if (step.limit) ++limitSteps;
            });
        EXPECT_EQ(r.end, stepdriver::End::Time) << v.H;
        EXPECT_EQ(limitSteps, 0) << v.H;
        std::vector<double> T;
        for (const RVelaCell& cl : s.cell)
            T.push_back(cl.cur.T);
        fields.push_back(T);
    }
    ASSERT_EQ(fields.size(), 3u);
    double spread = 0.0, rise = 0.0;
    for (std::size_t i = 0; i < fields[0].size(); ++i) {
        rise = std::max(rise, fields[0][i] - 300.0);
        for (std::size_t k = 1; k < 3; ++k)
            spread = std::max(spread, std::fabs(fields[k][i] - fields[0][i]) / fields[0][i]);
    }
    EXPECT_GT(rise, 1.0); // the heat has moved in: the comparison means something
    EXPECT_LT(spread, 1e-9);
}
