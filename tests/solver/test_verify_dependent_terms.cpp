// Heat and scalars whose conductivity or source depends on the solution,
// against exact 1-D solutions along a 4 x (two lattice rows) strip. Every
// calculation method a document can choose must give the answer of the
// linear method 1 on the same mesh, whatever path (explicit or implicit) it
// takes within a step; and no run may end normally with a field that has
// run away.
#include "verify_heat_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr double kLength = 4.0;
constexpr int kAlong = 16; // divisions along the strip

// Codes: 1 the left end, 2 the right end, 3 the sides.
verify::CaseSetup strip(int region) {
    const double dx = kLength / kAlong;
    verify::CaseSetup cs;
    cs.region = region;
    cs.x1 = kLength;
    cs.y1 = 2 * dx * std::sqrt(3.0) / 2.0;
    cs.bottom = {kAlong, 3};
    cs.right = {2, 2};
    cs.top = {kAlong, 3};
    cs.left = {2, 1};
    cs.bcCount = 4;
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.01"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0", "force{2} = 0"};
    cs.groups[4] = {"S = 0"};
    cs.groups[5] = {"lambda = 0"};
    cs.groups[6] = {"H = T"};
    cs.groups[7] = {"q = 0"};
    return cs;
}

struct Outcome {
    stepdriver::StepResult last;
    int steps = 0;
    double worst = 0.0; // largest |value - exact| over the cells; NaN counts infinite
    double largest = 0.0;
};

template <class Value>
Outcome runTo(RVela& s, const stepdriver::Control& ctl, int maxSteps,
              const std::function<double(double)>& exact, Value value) {
    Outcome o;
    while (o.steps < maxSteps) {
        o.last = stepdriver::step(s, ctl);
        ++o.steps;
        if (o.last.end != stepdriver::End::None) break;
    }
    for (const RVelaCell& cl : s.cell) {
        const double v = value(cl.cur);
        const double e = std::fabs(v - exact(cl.x));
        o.worst = std::max(o.worst, std::isfinite(e) ? e : HUGE_VAL);
        o.largest = std::max(o.largest, std::isfinite(v) ? std::fabs(v) : HUGE_VAL);
    }
    return o;
}

// ---- Heat: a slab at rest, T = 0 at both ends, insulated sides ----

struct SlabCase {
    const char* name;
    const char* lambda;
    const char* q;
    std::function<double(double)> exact;
};

// lambda = 1 + 0.5 T, q = 1: with the Kirchhoff variable the steady
// temperature is 2 (sqrt(1 + x (4 - x) / 2) - 1).
double slabLambda(double x) {
    return 2.0 * (std::sqrt(1.0 + x * (kLength - x) / 2.0) - 1.0);
}

// lambda = 1, q = 1 + 0.1 T: T'' + 0.1 T = -1, so T = 10 cos kx + B sin kx - 10.
double slabSource(double x) {
    const double k = std::sqrt(0.1);
    const double b = 10.0 * (1.0 - std::cos(k * kLength)) / std::sin(k * kLength);
    return 10.0 * std::cos(k * x) + b * std::sin(k * x) - 10.0;
}

Outcome runSlab(const SlabCase& sc, int method) {
    verify::CaseSetup cs = strip(1000);
    cs.bc = {verify::condition(0), verify::condition(0), verify::condition(0),
             verify::condition(0)};
    verify::setTemp(cs.bc[1], 1, "0");
    verify::setTemp(cs.bc[2], 1, "0");
    verify::setTemp(cs.bc[3], 2, "0", "0", "0");
    cs.groups[5] = {sc.lambda};
    cs.groups[7] = {sc.q};
    cs.heat = true;
    cs.heatCalcMethod = method;
    // The step of the reported document: the cells' diffusion number is
    // about 3 here, far past what the explicit update settles at.
    cs.delt = 0.1;
    cs.tend = 40.0;
    cs.eps = 1e-7;
    verify::Case c(cs);
    stepdriver::Control ctl;
    ctl.lmax = 1000;
    ctl.eps = cs.eps;
    ctl.steadyRate = 1e-6;
    return runTo(*c, ctl, 400, sc.exact, [](const CVAR& v) { return v.T; });
}

TEST(VerifyDependentTerms, SlabWithTemperatureDependentTermsAtEveryMethod) {
    const std::vector<SlabCase> cases = {
        {"lambda(T)", "lambda = 1 + 0.5*T", "q = 1", slabLambda},
        {"q(T)", "lambda = 1", "q = 1 + 0.1*T", slabSource},
    };
    for (const SlabCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        const Outcome linear = runSlab(sc, 1);
        std::cout << "[ measured ] slab " << sc.name << ", method 1: error " << linear.worst
                  << " after " << linear.steps << " steps\n";
        ASSERT_EQ(linear.last.end, stepdriver::End::Steady);
        // Second order in the division length 0.25 of a profile of height 1.5-2.
        ASSERT_LT(linear.worst, 0.05);
        for (int method : {-1, 0}) {
            SCOPED_TRACE(method);
            const Outcome o = runSlab(sc, method);
            std::cout << "[ measured ] slab " << sc.name << ", method " << method << ": error "
                      << o.worst << ", largest " << o.largest << ", " << o.steps << " steps\n";
            EXPECT_EQ(o.last.rc, 0);
            EXPECT_EQ(o.last.end, stepdriver::End::Steady);
            EXPECT_FALSE(o.last.limit);
            EXPECT_LT(o.worst, linear.worst * 1.01 + 1e-5);
        }
    }
}

// ---- Scalars: phi = 1 at the left end ----

struct ScalarSetup {
    bool flow = false;
    const char* cphi = "cphi{1} = 1";
    const char* source = "Sphi{1} = -phi{1}";
    int method = -1;
    int timeDependency = 1;
    int convection = 1;
    double delt = 0.5;
    double tend = 40.0;
    int lmax = 1000;
    double steadyRate = 1e-6;
};

// Without flow the left end is fixed and the rest closed; with flow the left
// end is an inlet at u = 1 carrying phi = 1, the right end an outlet, the
// sides free-slip walls.
verify::Case scalarCase(const ScalarSetup& ss) {
    verify::CaseSetup cs = strip(0);
    if (ss.flow) {
        cs.bc = {verify::condition(0), verify::condition(2, {"1"}),
                 verify::condition(3, {nullptr, nullptr, nullptr, nullptr, nullptr, "0"}),
                 verify::condition(4)};
        cs.initial.u = 1.0;
    } else {
        cs.bc = {verify::condition(0), verify::condition(1), verify::condition(1),
                 verify::condition(1)};
    }
    RUAS phi;
    phi.name = "dye";
    phi.type = 0;
    phi.convection = ss.convection;
    phi.timeDependency = ss.timeDependency;
    phi.calcMethod = ss.method;
    cs.uas = {phi};
    for (RBC& b : cs.bc)
        verify::setPhi(b, 1, 0, 0, "0");
    verify::setPhi(cs.bc[1], 1, 0, 1, "1");
    verify::setPhi(cs.bc[2], 1, 0, 2, "0", "0", "0");
    verify::setPhi(cs.bc[3], 1, 0, 2, "0", "0", "0");
    cs.groups[8] = {ss.cphi};
    cs.groups[9] = {ss.source};
    cs.delt = ss.delt;
    cs.tend = ss.tend;
    cs.eps = 1e-7;
    verify::Case c(cs);
    c->noFlow = !ss.flow;
    return c;
}

Outcome runScalar(const ScalarSetup& ss, const std::function<double(double)>& exact,
                  int maxSteps = 400) {
    verify::Case c = scalarCase(ss);
    stepdriver::Control ctl;
    ctl.lmax = ss.lmax;
    ctl.eps = 1e-7;
    ctl.steadyRate = ss.steadyRate;
    return runTo(*c, ctl, maxSteps, exact, [](const CVAR& v) { return v.phi[0]; });
}

// phi'' - phi = 0, phi(0) = 1, phi'(4) = 0.
double decayAtRest(double x) {
    return std::cosh(kLength - x) / std::cosh(kLength);
}

// D phi'' - u phi' - k phi = 0 with u = 1, D = 1e-3, k = 0.5, phi(0) = 1 and
// no gradient at the outlet: phi = exp(m1 x) but for a boundary layer of
// width D at the outlet. Written so that nothing overflows.
double decayInFlow(double x) {
    const double D = 1e-3, k = 0.5;
    const double root = std::sqrt(1.0 + 4.0 * D * k);
    const double m1 = (1.0 - root) / (2.0 * D);
    const double m2 = (1.0 + root) / (2.0 * D);
    const double tail = (m1 / m2) * std::exp(m1 * kLength);
    return (std::exp(m1 * x) - tail * std::exp(m2 * (x - kLength))) /
           (1.0 - (m1 / m2) * std::exp((m1 - m2) * kLength));
}

// phi'' + 0.1 phi = 0, phi(0) = 1, phi'(4) = 0: a growing source that still
// has a steady state, cos(k (4 - x)) / cos(4 k), k = sqrt 0.1.
double growthAtRest(double x) {
    const double k = std::sqrt(0.1);
    return std::cos(k * (kLength - x)) / std::cos(k * kLength);
}

struct ScalarCase {
    const char* name;
    ScalarSetup setup;
    std::function<double(double)> exact;
};

TEST(VerifyDependentTerms, ScalarSourcesDependingOnPhiAtEveryMethod) {
    ScalarSetup flowing;
    flowing.flow = true;
    flowing.cphi = "cphi{1} = 1.0e-3";
    flowing.source = "Sphi{1} = -0.5*phi{1}";
    flowing.delt = 0.1;
    flowing.tend = 8.0;
    flowing.steadyRate = 0.0;
    // Its slowest mode settles with a rate of only (pi/8)^2 - 0.1: long steps.
    ScalarSetup growing;
    growing.source = "Sphi{1} = 0.1*phi{1}";
    growing.delt = 1.0;
    growing.tend = 400.0;
    const std::vector<ScalarCase> cases = {
        {"decay at rest", ScalarSetup{}, decayAtRest},
        {"decay in a channel flow", flowing, decayInFlow},
        {"growth at rest", growing, growthAtRest},
    };
    for (const ScalarCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        ScalarSetup linearSetup = sc.setup;
        linearSetup.method = 1;
        const Outcome linear = runScalar(linearSetup, sc.exact);
        std::cout << "[ measured ] scalar " << sc.name << ", method 1: error " << linear.worst
                  << " after " << linear.steps << " steps\n";
        ASSERT_EQ(linear.last.rc, 0);
        ASSERT_LT(linear.worst, 0.03 * std::max(1.0, linear.largest));
        for (int method : {-1, 0}) {
            SCOPED_TRACE(method);
            ScalarSetup ss = sc.setup;
            ss.method = method;
            const Outcome o = runScalar(ss, sc.exact);
            std::cout << "[ measured ] scalar " << sc.name << ", method " << method << ": error "
                      << o.worst << ", largest " << o.largest << ", " << o.steps << " steps\n";
            EXPECT_EQ(o.last.rc, 0);
            EXPECT_EQ(o.last.end, linear.last.end);
            EXPECT_FALSE(o.last.limit);
            EXPECT_LT(o.worst, linear.worst * 1.01 + 1e-5);
        }
    }
}

// The steady scalar without convection (one implicit solve per iteration)
// takes the source's slope on its diagonal and iterates until phi settles.
TEST(VerifyDependentTerms, SteadyScalarWithoutConvectionTakesTheSourceSlope) {
    ScalarSetup ss;
    ss.method = 1;
    ss.timeDependency = 0;
    ss.convection = 0;
    ss.tend = 1.0;
    verify::Case c = scalarCase(ss);
    stepdriver::Control ctl;
    ctl.eps = 1e-7;
    ctl.steadyRate = 1e-6;
    const Outcome o = runTo(*c, ctl, 10, decayAtRest, [](const CVAR& v) { return v.phi[0]; });
    std::cout << "[ measured ] steady scalar without convection: error " << o.worst << " after "
              << o.steps << " steps\n";
    EXPECT_EQ(c->uas[0].calcFlags, 7);
    EXPECT_EQ(o.last.rc, 0);
    EXPECT_EQ(o.last.end, stepdriver::End::Steady);
    // The same discrete balance as the transient runs above reach.
    ScalarSetup transient;
    transient.method = 1;
    const Outcome linear = runScalar(transient, decayAtRest);
    EXPECT_LT(o.worst, linear.worst * 1.01 + 1e-5);
}

// The reported document at an iteration limit of 20: before, the explicit
// update outran the limit in every step and the run ended normally with phi
// near 1e287. Now it either ends with the decay profile or ends as failed.
TEST(VerifyDependentTerms, IterationLimitNeverLeavesADivergedField) {
    ScalarSetup ss;
    ss.flow = true;
    ss.cphi = "cphi{1} = 1.0e-3";
    ss.source = "Sphi{1} = -0.5*phi{1}";
    ss.delt = 0.1;
    ss.tend = 8.0;
    ss.steadyRate = 0.0;
    ss.lmax = 20;
    const Outcome o = runScalar(ss, decayInFlow);
    std::cout << "[ measured ] decay at 20 iterations a step: error " << o.worst << ", largest "
              << o.largest << "\n";
    if (o.last.end != stepdriver::End::Failed) {
        EXPECT_LT(o.largest, 1.5);
        EXPECT_LT(o.worst, 0.06);
    }
}

// A steady scalar marching in pseudo-steps far too long for its diffusion
// grows without bound; the run ends as failed, naming the scalar, the cell
// and what to try, long before the numbers overflow. (Three iterations a
// step keep the numbers finite: before, the run ended normally on them.)
TEST(VerifyDependentTerms, RunawayFieldEndsTheRunInWords) {
    ScalarSetup ss;
    ss.method = 1;
    ss.timeDependency = 0;
    ss.source = "Sphi{1} = 0";
    ss.tend = 2.0;
    ss.lmax = 3;
    verify::Case c = scalarCase(ss);
    c->uas[0].omega = 5.0;
    c->phiOmega[0] = 5.0;
    stepdriver::Control ctl;
    ctl.lmax = ss.lmax;
    ctl.eps = 1e-7;
    ctl.steadyRate = 0.0;
    const Outcome o = runTo(*c, ctl, 10, decayAtRest, [](const CVAR& v) { return v.phi[0]; });
    EXPECT_EQ(o.last.end, stepdriver::End::Failed);
    EXPECT_EQ(o.last.rc, 99);
    const std::string& text = c->failText;
    EXPECT_NE(text.find("phi{1} (\"dye\") has grown"), std::string::npos) << text;
    EXPECT_NE(text.find("cell "), std::string::npos) << text;
    EXPECT_NE(text.find("relaxation factor"), std::string::npos) << text;
}

} // namespace
