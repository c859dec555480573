// Property equations in whole runs: bad arithmetic is a counted warning with
// the evaluator's safe value and the run goes on; only a property that is
// not a finite number ends a run, and only compile errors keep one from
// starting.
#include "tests/app/run_support.h"
#include "tests/solver/solver_mesh_support.h"

#include "equation/EquationEval.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using runtest::RunFixture;

class RunEquations : public RunFixture {
protected:
    // The count of the memo's "> Total warning : " line, -1 without one.
    int totalWarnings() const {
        const std::string head = "> Total warning : ";
        for (const std::string& line : view.all)
            if (line.rfind(head, 0) == 0) return std::stoi(line.substr(head.size()));
        return -1;
    }
};

struct FiniteCase {
    const char* mu;
    const char* warning; // the evaluator's warning line ends with this
    double value;        // mu with the safe value in place of the bad operand
};

class SafeValue : public RunEquations, public ::testing::WithParamInterface<FiniteCase> {};

// The run ends normally with its results in place, the property has the
// value the safe operand gives, and the warnings are counted and listed.
TEST_P(SafeValue, IsCountedAndTheRunGoesOn) {
    const FiniteCase c = GetParam();
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.equationList[eqViscosity] = {c.mu};
    ASSERT_EQ(execute(), RRunStart::Started) << c.mu;
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time) << c.mu << " " << fatalReason();
    EXPECT_TRUE(view.summary.kept);
    EXPECT_TRUE(memoHas("> Normal end (time)"));
    EXPECT_FALSE(memoHas("> FATAL ERROR"));
    EXPECT_TRUE(memoHas(c.warning)) << c.mu;
    EXPECT_GT(totalWarnings(), 0) << c.mu;
    const std::string log = fileText("Small.LOG");
    EXPECT_NE(log.find("> Total warning : " + std::to_string(totalWarnings())), std::string::npos);
    EXPECT_NE(log.find(c.warning), std::string::npos);
    ASSERT_TRUE(run.solver);
    const RVela& s = *run.solver;
    for (const RVelaCell& cl : s.cell)
        EXPECT_DOUBLE_EQ(cl.cur.mu, c.value) << c.mu;
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_FALSE(times.empty());
    EXPECT_DOUBLE_EQ(times.back(), 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    RunEquations, SafeValue,
    ::testing::Values(
        // After the first half of the run (time above 0.015), as the run went.
        FiniteCase{"mu=0.01 + 0*sqrt(0.015-time)", "SQRT negative argument", 0.01},
        // From the start state on (x lies in 0..1).
        FiniteCase{"mu=0.01 + 0*sqrt(x-2)", "SQRT negative argument", 0.01},
        FiniteCase{"mu=0.01 + 0*LOG(x-2)", "LOG negative or zero argument", 0.01},
        FiniteCase{"mu=0.01 + 0*LOG10(-1-x)", "LOG10 negative or zero argument", 0.01},
        // 1e-12 / 1e-10: the divisor becomes 1e-10.
        FiniteCase{"mu=0.01 + 1E-12/(x-x)", "divide by zero", 0.02},
        FiniteCase{"mu=0.01 + 0*MOD(x,0)", "MOD divide by zero", 0.01},
        FiniteCase{"mu=0.01 + 0*(x-2)**0.5", "invalid power", 0.01},
        FiniteCase{"mu=0.01 + 0*ASIN(2+x)", "ASIN invalid argument", 0.01}));

// An index outside a local array reads element 1. The solver registers no
// arrays of its own, so a host-made array stands in for one here.
TEST(PropertyWarnings, BadArrayIndexIsCountedWithTheSafeValue) {
    auto mesh = testmesh::fourTriangleSquare(0);
    std::vector<RBC> table(5);
    RVela s(mesh.get(), 5, table.data(), 0, nullptr);
    ASSERT_EQ(s.GetMeshData(), 0);
    REquationEval& e = *s.eval;
    e.currentGroup = 1;
    const double values[2] = {0.01, 7.0};
    ASSERT_EQ(e.regarrayvalue("k", 2, values), 0);
    e.compile({"mu = k(x + 5)"});
    ASSERT_EQ(e.errorCount, 0);
    for (RVelaCell& c : s.cell) {
        c.cur.T = 20.0;
        c.cur.rho = 1.0;
    }
    for (int c = 0; c < s.nCell; ++c) {
        s.SetCellVarAddress(c);
        EXPECT_NO_THROW(s.EvaluateProperties(c));
        EXPECT_DOUBLE_EQ(s.cell[static_cast<size_t>(c)].cur.mu, 0.01);
    }
    EXPECT_EQ(e.warningCount, s.nCell);
    ASSERT_FALSE(e.message.empty());
    EXPECT_NE(e.message.back().find("Invalid array index"), std::string::npos);
}

struct FatalCase {
    const char* mu;
    bool atStart;
    const char* why; // part of the message after the value's name
};

class NotFinite : public RunEquations, public ::testing::WithParamInterface<FatalCase> {};

// A property that really is not a finite number ends the run (or keeps it
// from starting) with a message that names the value, the group, the cell
// and what the value was.
TEST_P(NotFinite, EndsTheRunNamingTheValue) {
    const FatalCase c = GetParam();
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.equationList[eqViscosity] = {c.mu};
    const RRunStart start = execute();
    std::string message;
    if (c.atStart) {
        EXPECT_EQ(start, RRunStart::Failed);
        for (const std::string& t : prompt.texts())
            if (t.find("not a finite number") != std::string::npos) message = t;
    } else {
        ASSERT_EQ(start, RRunStart::Started);
        waitRunEnd();
        EXPECT_EQ(view.summary.end, RRunEnd::Failed);
        EXPECT_FALSE(view.summary.kept);
        EXPECT_FALSE(memoHas("> Normal end"));
        message = fatalReason();
    }
    EXPECT_NE(message.find("mu of Equation group 1 (Viscousity) is not a finite number in cell "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
    EXPECT_EQ(folder.names(), std::set<std::string>{"Small.TVL"});
}

INSTANTIATE_TEST_SUITE_P(
    RunEquations, NotFinite,
    ::testing::Values(FatalCase{"mu=EXP(1000)", true, "gave INF"},
                      FatalCase{"mu=-EXP(1000)", true, "gave -INF"},
                      FatalCase{"mu=EXP(1000)-EXP(1000)", true, "gave NaN"},
                      // exp(1e10) after 1/0 became 1e10: the warning says why.
                      FatalCase{"mu=EXP(1/(x-x))", true, "divide by zero"},
                      // Overflow once time passes 0.015, in the middle of the run.
                      FatalCase{"mu=0.01+EXP(1E6*(time-0.015))", false, "gave INF"},
                      FatalCase{"mu=0.01+0*EXP(1E6*(time-0.015))", false, "gave NaN"}));

// A statement left unfinished by a "&" on the group's last line, and a branch
// after a block's %ELSE, are compile errors: the run does not start.
class CompileError : public RunEquations,
                     public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CompileError, StopsExecuteWithTheCompileMessage) {
    const std::vector<std::string> lines = GetParam();
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.equationList[eqViscosity] = lines;
    EXPECT_EQ(execute(), RRunStart::Failed);
    EXPECT_FALSE(run.InProgress());
    EXPECT_TRUE(anyContains(prompt.texts(), "Error during compiling property equations."));
    EXPECT_TRUE(memoHas("(E) Syntax error"));
    EXPECT_TRUE(memoHas("> 1 error(s) 0 warning(s)"));
    EXPECT_EQ(folder.names(), std::set<std::string>{"Small.TVL"});
}

INSTANTIATE_TEST_SUITE_P(
    RunEquations, CompileError,
    ::testing::Values(std::vector<std::string>{"mu=0.01 &"},
                      std::vector<std::string>{"%IF: x < 0.5", "mu=0.01", "%ELSE", "mu=0.02",
                                               "%ELSEIF: x > 0.9", "mu=0.03", "%ENDIF"},
                      std::vector<std::string>{"%IF: x < 0.5", "mu=0.01", "%ELSE", "mu=0.02",
                                               "%ELSE", "mu=0.03", "%ENDIF"}));

} // namespace
