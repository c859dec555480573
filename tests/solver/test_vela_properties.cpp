#include "solver/Vela.h"
#include "solver_mesh_support.h"

#include "equation/EquationEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testmesh;

namespace {

// A solver on the four-triangle square with the given equation groups
// compiled; GLOBAL variables T0 = 80 (position 0), vn = 2 (1), vt = 0.5 (2),
// phi0 = 7 (3). Boundary code 1 (bottom) is an inlet with fixed temperature.
struct Fixture {
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RVela> s;

    explicit Fixture(const std::vector<std::pair<int, std::string>>& groups, int nScalars = 0,
                     int region = 0) {
        mesh = fourTriangleSquare(region);
        std::vector<RBC> table(5);
        for (RBC& b : table)
            if (nScalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(nScalars);
        std::vector<RUAS> scalars(static_cast<std::size_t>(nScalars));
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), nScalars, scalars.data());
        EXPECT_EQ(s->GetMeshData(), 0);
        REquationEval& e = *s->eval;
        for (const auto& [g, text] : groups) {
            e.currentGroup = g;
            e.compile({text});
        }
        EXPECT_EQ(e.errorCount, 0);
        for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
                 {"T0", 80.0}, {"vn", 2.0}, {"vt", 0.5}, {"phi0", 7.0}}) {
            RLocalVar v;
            v.name = "G000:" + name;
            v.value = value;
            e.localVar.push_back(v);
        }
        for (RBC& b : s->bc) {
            b.flow.varIndex = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
            b.temp.varIndex = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            if (b.phi)
                for (RBoundarySet& p : *b.phi)
                    p.varIndex = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
        }
        s->bc[1].flow.type = 2;
        s->bc[1].temp.type = 1;
        for (RVelaCell& c : s->cell) {
            c.cur.T = 20.0;
            c.cur.rho = 1.0;
            c.cur.epsilon = 1.0;
        }
    }
};

} // namespace

TEST(ThermalRelations, LinearEnthalpyConvergesInOneNewtonStep) {
    for (double start : {-100.0, 0.0, 20.0, 100.0}) {
        const double cp0 = 1005.0;
        const double rho = 1.2;
        const double E = rho * cp0 * 55.0;
        int rounds = 0;
        double H = 0, Cp = 0, T = start, eps = 0, nl = -1;
        CalcTemp2Relation(
            E, rho,
            [&](double t) {
                ++rounds;
                return cp0 * t;
            },
            [&](double) { return rho; }, [](double) { return 0.4; }, H, Cp, T, eps, nl);
        // One Newton step and the check that stops (two evaluations of H per
        // round, and H3 at the end); from far away the rounding of the
        // difference quotient (1e-10 of Cp here) may take one more step.
        EXPECT_GE(rounds, 2 * 2 + 1) << start;
        EXPECT_LE(rounds, 3 * 2 + 1) << start;
        // A linear enthalpy gives T exactly, whatever the scale of rho H.
        EXPECT_NEAR(T, 55.0, 1e-12) << start;
        EXPECT_NEAR(H, cp0 * 55.0, 1e-9) << start;
        EXPECT_NEAR(Cp, cp0, 1e-6) << start;
        EXPECT_NEAR(nl, 0.0, 1e-6) << start;
        EXPECT_DOUBLE_EQ(eps, 0.4);
    }
}

// The residual that stops the Newton loop is relative to rho H and to the
// run's tolerance: an absolute bound left T behind E by up to
// 1e-4 / (rho Cp), a fixed amount whatever the scale of the problem.
TEST(ThermalRelations, TemperatureFollowsTheEnthalpyToTheRunTolerance) {
    struct Row {
        const char* what;
        double rho, cp, offset, runEps;
    };
    const Row rows[] = {
        {"H = T", 1.0, 1.0, 0.0, 1e-7},       {"H = T + 100", 1.0, 1.0, 100.0, 1e-7},
        {"H = 1005 T", 1.0, 1005.0, 0.0, 1e-7}, {"H = T, rho 1e-3", 1e-3, 1.0, 0.0, 1e-6},
        {"H = 1005 T, kelvin", 1.2, 1005.0, 0.0, 1e-9},
    };
    for (const Row& r : rows) {
        auto h = [&](double t) { return r.cp * t + r.offset; };
        auto rhoAt = [&](double) { return r.rho; };
        auto one = [](double) { return 1.0; };
        // Targets just beside the start value, as in an iteration near its end,
        // where the old bound stopped before any step.
        for (double target : {300.0, 300.0 + 3e-6, 300.0 - 5e-8, 0.25, 0.0}) {
            const double E = r.rho * h(target);
            double H = 0, Cp = 0, T = 300.0, eps = 0, nl = 0;
            CalcTemp2Relation(E, r.rho, h, rhoAt, one, H, Cp, T, eps, nl, r.runEps);
            EXPECT_NEAR(T, target, 1e-10 * std::max(1.0, std::fabs(target)))
                << r.what << " " << target;
            EXPECT_NEAR(r.rho * H, E, 1e-12 * std::max(1.0, std::fabs(E))) << r.what;
            EXPECT_NEAR(Cp, r.cp, 1e-6 * r.cp) << r.what;
            EXPECT_NEAR(nl, 0.0, 1e-6) << r.what;
        }
    }
    // A nonlinear enthalpy: the residual ends small relative to rho H and eps.
    auto h = [](double t) { return 1005.0 * t + 0.05 * t * t; };
    for (double runEps : {1e-5, 1e-7, 1e-9}) {
        const double E = 1.2 * h(350.0);
        double H = 0, Cp = 0, T = 349.9999, eps = 0, nl = 0;
        CalcTemp2Relation(
            E, 1.2, h, [](double) { return 1.2; }, [](double) { return 1.0; }, H, Cp, T, eps, nl,
            runEps);
        EXPECT_LE(std::fabs(E - 1.2 * h(T)), 1e-3 * runEps * E) << runEps;
        EXPECT_NEAR(T, 350.0, 1e-3 * runEps * 350.0 * 2.0) << runEps;
    }
}

TEST(ThermalRelations, NonlinearEnthalpyAndTheLowerLimit) {
    // H = T + 0.001 T^2 at rho 2: E = 2 * (50 + 2.5) gives T = 50.
    double H = 0, Cp = 0, T = 0, eps = 0, nl = 0;
    auto h = [](double t) { return t + 1e-3 * t * t; };
    CalcTemp2Relation(
        105.0, 2.0, h, [](double) { return 2.0; }, [](double) { return 1.0; }, H, Cp, T, eps, nl);
    EXPECT_NEAR(T, 50.0, 1e-4);
    EXPECT_NEAR(Cp, 1.0 + 2e-3 * 50.0, 1e-6);
    EXPECT_NEAR(nl, 2e-3 * 1e-4, 1e-9); // H'' dT
    // Far below absolute zero: the temperature stops at -273.
    T = 10.0;
    CalcTemp2Relation(
        -1e9, 1.0, [](double t) { return 1000.0 * t; }, [](double) { return 1.0; },
        [](double) { return 1.0; }, H, Cp, T, eps, nl);
    EXPECT_DOUBLE_EQ(T, -273.0);
    // A density that changes with T shows up in the nonlinearity.
    CalcTemp2Relation(
        1000.0, 1.0, [](double t) { return t; }, [](double t) { return 1.0 - 0.01 * t; },
        [](double) { return 1.0; }, H, Cp, T, eps, nl);
    EXPECT_NEAR(nl, 0.01, 1e-6);
}

TEST(ThermalRelations, SolverGroupsGiveTemperatureFromEnthalpy) {
    Fixture f({{0, "rho = 1.2"}, {6, "H = 1005*(T-20)"}, {5, "lambda = 0.6"}, {7, "q = 5"}});
    RVela& s = *f.s;
    s.SetCellVarAddress(1);
    double H = 0, Cp = 0, T = 0, eps = 0, nl = 0;
    const double E = 1.2 * 1005.0 * 30.0;
    s.CalcTemp2(E, 1, 1.2, H, Cp, T, eps, nl);
    EXPECT_NEAR(T, 50.0, 1e-8);
    EXPECT_NEAR(Cp, 1005.0, 1e-4);
    EXPECT_NEAR(H, 1005.0 * 30.0, 1e-6);
    EXPECT_DOUBLE_EQ(eps, 1.0); // porosity group empty: the cell's value
    // Bindings are back on the cell: the temperature itself did not move.
    EXPECT_DOUBLE_EQ(s.cell[1].cur.T, 20.0);
    EXPECT_EQ(s.eval->GetVariableAddress(12, 0), &s.cell[1].cur.T);
    // An enthalpy group that assigns nothing means H = T.
    EXPECT_DOUBLE_EQ(Fixture({}).s->enthalpyByT(42.0), 42.0);
}

TEST(ThermalRelations, HeatCalcTypeDecision) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> groups;
        int method;
        int expect;
    };
    const std::vector<Case> cases = {
        {"constant properties, automatic", {{6, "H = 4.2*T"}, {5, "lambda = 0.6"}}, -1, 1},
        {"conductivity with T, automatic", {{5, "lambda = 0.6 + 0.01*T"}}, -1, 0},
        {"source with T, automatic", {{7, "q = 3*T"}}, -1, 0},
        {"conductivity with T, forced linear", {{5, "lambda = 0.6 + 0.01*T"}}, 1, 1},
        {"constant properties, forced nonlinear", {}, 0, 0},
    };
    for (const Case& k : cases) {
        Fixture f(k.groups);
        RVela& s = *f.s;
        s.heatCalcMethod = k.method;
        s.heatCalcType = 1;
        s.SetCellVarAddress(0);
        s.EvaluateProperties(0);
        s.CheckHeatCalcType(0);
        EXPECT_EQ(s.heatCalcType, k.expect) << k.name;
        EXPECT_EQ(s.eval->GetVariableAddress(13, 0), &s.cell[0].cur.lambda) << k.name;
    }
    // A temperature-dependent density: CalcTemp2 reports the nonlinearity and
    // the automatic method turns to the explicit kind.
    Fixture f({{0, "rho = 1000 - 0.2*T"}});
    RVela& s = *f.s;
    s.SetCellVarAddress(0);
    double H = 0, Cp = 0, T = 20, eps = 0, nl = 0;
    s.CalcTemp2(996.0 * 20.0, 0, 996.0, H, Cp, T, eps, nl);
    EXPECT_NEAR(nl, 0.2, 1e-6);
    s.cell[0].cur.heatNonlinearity = nl;
    s.heatCalcType = 1;
    s.CheckHeatCalcType(0);
    EXPECT_EQ(s.heatCalcType, 0);
}

TEST(ThermalRelations, PropertiesOfACell) {
    Fixture f({{0, "rho = 1000 - 0.5*T"},
               {2, "epsilon = 0.4"},
               {1, "mu = 1e-3"},
               {4, "S = 2"},
               {7, "q = 3"},
               {5, "lambda = 0.6"}});
    RVela& s = *f.s;
    s.SetCellVarAddress(3);
    s.EvaluateProperties(3);
    const CVAR& v = s.cell[3].cur;
    EXPECT_DOUBLE_EQ(v.rho, 990.0);
    EXPECT_DOUBLE_EQ(v.epsilon, 0.4);
    EXPECT_DOUBLE_EQ(v.mu, 1e-3);
    EXPECT_DOUBLE_EQ(v.S, 2.0);
    EXPECT_DOUBLE_EQ(v.q, 3.0);
    EXPECT_DOUBLE_EQ(v.lambda, 0.6);
    EXPECT_DOUBLE_EQ(s.rhoByT(100.0, 3), 950.0);
    EXPECT_DOUBLE_EQ(s.cell[3].cur.rho, 990.0);
    // A solid cell has porosity 1 whatever the group says.
    Fixture solid({{2, "epsilon = 0.4"}}, 0, 1000);
    solid.s->SetCellVarAddress(0);
    solid.s->EvaluateProperties(0);
    EXPECT_DOUBLE_EQ(solid.s->cell[0].cur.epsilon, 1.0);
    EXPECT_DOUBLE_EQ(solid.s->epsByT(50.0), 1.0);
}

TEST(ThermalRelations, InletAndOutsideStates) {
    Fixture f({{0, "rho = 1000 - 0.5*T + 10*u + 100*phi{1}"}, {6, "H = 4000*T + rho"}}, 1);
    RVela& s = *f.s;
    const int bottomFace = s.cell[0].face[2];
    ASSERT_EQ(s.face[bottomFace].bcCode, 1);
    s.timeNew = 1.0;
    s.SetCellVarAddress(0);
    // Inflow through the bottom (normal (0,-1)): u = -vn*nx - vt*ny = 0.5.
    const double rhoIn = s.rhoAtInlet(bottomFace, 0);
    EXPECT_NEAR(rhoIn, 1000 - 40 + 5 + 700, 1e-9);
    EXPECT_EQ(s.eval->GetVariableAddress(4, 0), &s.cell[0].cur.u);
    EXPECT_EQ(s.eval->GetVariableAddress(7, 0), &s.cell[0].cur.rho);
    EXPECT_EQ(s.eval->GetVariableAddress(17, 1), &s.cell[0].cur.phi[0]);
    // Outside state at T0 = 80 with the scalar's fixed value 7 (kind 1), and
    // with the cell's own phi (kind 0).
    (*s.bc[1].phi)[0].type = 1;
    double H = 0, rho = 0;
    s.cell[0].cur.u = 0.0;
    s.enthalpyAtOutside(bottomFace, 0, H, rho);
    EXPECT_NEAR(rho, 1000 - 40 + 700, 1e-9);
    EXPECT_NEAR(H, 4000 * 80 + rho, 1e-6);
    (*s.bc[1].phi)[0].type = 0;
    s.cell[0].cur.phi[0] = 1.0;
    s.enthalpyAtOutside(bottomFace, 0, H, rho);
    EXPECT_NEAR(rho, 1000 - 40 + 100, 1e-9);
    EXPECT_EQ(s.eval->GetVariableAddress(12, 0), &s.cell[0].cur.T);
    EXPECT_EQ(s.eval->GetVariableAddress(15, 0), &s.cell[0].cur.H);
    // A text without a variable is a range error, and the bindings survive it.
    s.bc[1].temp.varIndex[2] = 99;
    EXPECT_THROW(s.enthalpyAtOutside(bottomFace, 0, H, rho), std::out_of_range);
    EXPECT_THROW(s.rhoAtInlet(bottomFace, 0), std::out_of_range);
    EXPECT_EQ(s.eval->GetVariableAddress(7, 0), &s.cell[0].cur.rho);
}

TEST(ThermalRelations, ScalarSourceLinearisation) {
    // phi{2}'s source depends on phi{1}: perturbing phi{1} changes Sphi{2}.
    Fixture f({}, 2);
    RVela& s = *f.s;
    REquationEval& e = *s.eval;
    e.currentGroup = 9;
    e.compile({"Sphi{1} = 3 - 2*phi{1}", "Sphi{2} = 5*phi{1}"});
    ASSERT_EQ(e.errorCount, 0);
    e.currentGroup = 8;
    e.compile({"cphi{1} = 0.1", "cphi{2} = 0.2"});
    s.uas[0].type = 1;
    s.uas[1].type = 1;
    s.uas[1].calcMethod = 1;
    s.cell[2].cur.phi = {4.0, 1.0};
    s.SetCellVarAddress(2);
    s.EvaluateProperties(2);
    for (RUAS& u : s.uas)
        u.calcFlags = 1;
    s.CheckUASCalcType(2);
    EXPECT_NEAR(s.cellRows[2].phiSrcSlope[0], -2.0, 1e-6);
    EXPECT_NEAR(s.cellRows[2].phiSrcBase[0], 3.0, 1e-5);
    EXPECT_EQ(s.uas[0].calcFlags & 1, 0);             // its own source changed with it
    EXPECT_EQ(s.uas[1].calcFlags & 1, 1);             // method 1 stays linear
    EXPECT_DOUBLE_EQ(s.cell[2].cur.Sphi[0], 3 - 8.0); // evaluated again at phi
    EXPECT_DOUBLE_EQ(s.cell[2].cur.Sphi[1], 20.0);
    EXPECT_EQ(s.eval->GetVariableAddress(17, 1), &s.cell[2].cur.phi[0]);
}

// A group whose target is not a finite number ends the evaluation at once:
// the value named is the first one met walking the cells in order and, in a
// cell, the groups in the order a cell evaluates them (porosity, S, q, mu,
// lambda, cphi, Sphi), with the element of an array target. The evaluator's
// warning is added only when that very evaluation had to replace an operand.
struct FaultCase {
    const char* what;
    std::vector<std::vector<std::string>> groups; // lines per group, 0..9
    int scalars;
    int cell;          // 0-based cell the message names
    const char* name;  // value and group, as the message starts
    const char* gave;  // what the group gave
    bool afterWarning; // the failing evaluation replaced an operand
};

class PropertyFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PropertyFault, NamesTheFirstValueThatIsNotFinite) {
    const FaultCase& fc = GetParam();
    // Cell centroids: 1 (1, 1/3), 2 (5/3, 1), 3 (1, 5/3), 4 (1/3, 1).
    Fixture f({}, fc.scalars);
    RVela& s = *f.s;
    REquationEval& e = *s.eval;
    for (int g = 0; g < static_cast<int>(fc.groups.size()); ++g) {
        if (fc.groups[static_cast<std::size_t>(g)].empty()) continue;
        e.currentGroup = g;
        e.compile(fc.groups[static_cast<std::size_t>(g)]);
    }
    ASSERT_EQ(e.errorCount, 0) << fc.what;
    e.warningCount = 0;
    e.message.clear();
    std::string message;
    int evaluated = 0;
    for (int c = 0; c < s.nCell && message.empty(); ++c) {
        s.SetCellVarAddress(c);
        try {
            s.EvaluateProperties(c);
            ++evaluated;
        } catch (const std::runtime_error& x) {
            message = x.what();
        }
    }
    EXPECT_EQ(evaluated, fc.cell) << fc.what;
    std::string expected = std::string(fc.name) + " is not a finite number in " +
                           s.cellText(fc.cell) + ": the group gave " + fc.gave;
    if (fc.afterWarning) {
        ASSERT_FALSE(e.message.empty()) << fc.what;
        expected += " (after " + e.message.back() + ")";
    }
    EXPECT_EQ(message, expected + ".") << fc.what;
}

const char* const kInf = "INF, a result beyond the range of numbers";
const char* const kNegInf = "-INF, a result beyond the range of numbers";
const char* const kNaN = "NaN, a result with no value (as INF - INF or 0 * INF)";

INSTANTIATE_TEST_SUITE_P(
    ThermalRelations, PropertyFault,
    ::testing::Values(FaultCase{"a later cell",
                                {{}, {"mu = 0.01 + EXP(1E4*(x-1.5))"}},
                                0,
                                1,
                                "mu of Equation group 1 (Viscousity)",
                                kInf,
                                false},
                      // q (group 7) is evaluated before mu (group 1) in a cell.
                      FaultCase{
                          "two groups of one cell",
                          {{}, {"mu = EXP(1E4*y)"}, {}, {}, {"S = 1"}, {}, {}, {"q = -EXP(1E4*y)"}},
                          0,
                          0,
                          "q of Equation group 7 (Heat source)",
                          kNegInf,
                          false},
                      // Cell order comes first: q fails in cell 2, mu only in cell 3, lambda
                      // only in cell 4.
                      FaultCase{"the first cell in order",
                                {{},
                                 {"mu = 0.01 + EXP(1E4*(y-1.5))"},
                                 {},
                                 {},
                                 {},
                                 {"lambda = EXP(1E4*(0.5-x))"},
                                 {},
                                 {"q = EXP(1E4*(x-1.5)) - EXP(1E4*(x-1.5))"}},
                                0,
                                1,
                                "q of Equation group 7 (Heat source)",
                                kNaN,
                                false},
                      FaultCase{"the second element of an array target",
                                {{},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {"cphi{1} = 0.1", "cphi{2} = 0.1"},
                                 {"Sphi{1} = 0", "Sphi{2} = EXP(1E4*(x-1.5))"}},
                                2,
                                1,
                                "Sphi{2} of Equation group 9 (UAS source)",
                                kInf,
                                false},
                      FaultCase{"a warning of this evaluation",
                                {{}, {"mu = EXP(1/(x-x))"}},
                                0,
                                0,
                                "mu of Equation group 1 (Viscousity)",
                                kInf,
                                true},
                      // Cell 1 replaces the logarithm's operand and goes on; cell 2 fails
                      // without a warning of its own.
                      FaultCase{"a warning of an earlier cell",
                                {{}, {"mu = 0.01 + 0*LOG(x-1.2) + EXP(1E4*(x-1.5))"}},
                                0,
                                1,
                                "mu of Equation group 1 (Viscousity)",
                                kInf,
                                false}));
