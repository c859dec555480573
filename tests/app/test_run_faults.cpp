// Bad input and failed runs through the run road and its threads: each gives
// a clear error, never a wrong result reported as good, and leaves no working
// file behind; results that cannot be put in place leave the previous ones.
#include "tests/app/run_support.h"

#include "document/DocumentIO.h"
#include "equation/EquationEval.h"
#include "solver/RunLog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using runtest::RunFixture;

class RunFaults : public RunFixture {};

const std::set<std::string> kDocumentOnly = {"Small.TVL"};

// Properties whose value is not a finite number: at the start (the run is
// refused) or in the middle of the run (it fails); either way the message
// names the group and the cell, nothing ends "normal", and no working file
// stays.
class NotANumber : public RunFaults, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(NotANumber, StopsTheRunNamingGroupAndCell) {
    const auto [mu, atStart] = GetParam();
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.equationList[eqViscosity] = {mu};
    doc.tend = 0.05;
    const RRunStart start = execute();
    if (atStart) {
        EXPECT_EQ(start, RRunStart::Failed);
        EXPECT_TRUE(anyContains(prompt.texts(), "Equation group 1 (Viscousity)"));
        EXPECT_TRUE(anyContains(prompt.texts(), " in cell "));
    } else {
        ASSERT_EQ(start, RRunStart::Started);
        waitRunEnd();
        EXPECT_EQ(view.summary.end, RRunEnd::Failed);
        EXPECT_FALSE(view.summary.kept);
        const std::string reason = fatalReason();
        EXPECT_NE(reason.find("Equation group 1 (Viscousity)"), std::string::npos) << reason;
        EXPECT_NE(reason.find(" in cell "), std::string::npos) << reason;
        EXPECT_FALSE(memoHas("> Normal end"));
    }
    EXPECT_EQ(folder.names(), kDocumentOnly);
}

INSTANTIATE_TEST_SUITE_P(RunFaults, NotANumber,
                         ::testing::Values(std::make_pair("mu=EXP(1000)", true),
                                           std::make_pair("mu=EXP(1000)-EXP(1000)", true),
                                           std::make_pair("mu=0.01+EXP(1E6*(time-0.015))", false)));

// A density of zero, or a step far too long for the explicit update, used to
// end with a bare "> FATAL ERROR :99".
struct FatalCase {
    const char* rho;
    double delt;
    const char* expected;
};

class FatalReason : public RunFaults, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalReason, EveryFatalErrorSaysWhatFailed) {
    const FatalCase c = GetParam();
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.equationList[eqDensity] = {c.rho};
    doc.delt = c.delt;
    doc.tend = 10.0;
    const RRunStart start = execute();
    if (start == RRunStart::Started) {
        waitRunEnd();
        EXPECT_EQ(view.summary.end, RRunEnd::Failed);
        const std::string reason = fatalReason();
        EXPECT_EQ(reason.rfind("> ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.expected), std::string::npos) << reason;
    } else {
        // Refused at the start state: the message says why.
        EXPECT_EQ(start, RRunStart::Failed);
        EXPECT_TRUE(anyContains(prompt.texts(), c.expected));
    }
    EXPECT_EQ(folder.names(), kDocumentOnly);
}

INSTANTIATE_TEST_SUITE_P(RunFaults, FatalReason,
                         ::testing::Values(FatalCase{"rho=0", 0.01, "is zero or negative"},
                                           FatalCase{"rho=1", 1e308, "time step"}));

// A step below the rounding of the start or end time never moves the time.
class TimeStep : public RunFaults, public ::testing::WithParamInterface<double> {};

TEST_P(TimeStep, ThatCannotMoveTheTimeIsRefused) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.delt = GetParam();
    doc.tend = 20.0;
    EXPECT_EQ(execute(), RRunStart::Failed);
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0].rfind("The time step ", 0), 0u) << prompt.texts()[0];
    EXPECT_FALSE(run.InProgress());
    EXPECT_EQ(folder.names(), kDocumentOnly);
}

INSTANTIATE_TEST_SUITE_P(RunFaults, TimeStep, ::testing::Values(1e-308, 1e-20, 0.0, -0.01));

// %PRINT lines reach the memo and the log as they come, at most a fixed
// number a step, with a line that says how many were dropped; the
// evaluator's list never holds more than one iteration's worth.
TEST_F(RunFaults, PrintLinesGoOutAsTheyComeWithACapPerStep) {
    platform::ScriptedPrompt prompt;
    smallCavity(8);
    doc.equationList[eqViscosity] = {"mu=0.01", "%PRINT: mu"};
    doc.tend = 0.2; // 20 steps
    size_t most = 0;
    view.onMonitor = [&](int) { most = std::max(most, run.solver->eval->message.size()); };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    const size_t cells = static_cast<size_t>(run.solver->nCell);
    EXPECT_LE(most, 4 * cells); // a few evaluations of one iteration at most
    EXPECT_TRUE(run.solver->eval->message.empty());
    // The log: print lines between the monitor lines, never more than the
    // cap in one step, and the drop line where the cap was reached.
    std::istringstream log(fileText("Small.LOG"));
    std::string line;
    int inStep = 0, most1 = 0, total = 0, dropped = 0;
    while (std::getline(log, line)) {
        if (line.rfind(">DEBUG_INFO", 0) == 0) {
            ++inStep;
            ++total;
        } else if (line.rfind("Time=", 0) == 0 || line.rfind("[Iteration limit]", 0) == 0) {
            most1 = std::max(most1, inStep);
            inStep = 0;
        } else if (line.rfind("> %PRINT: ", 0) == 0) {
            ++dropped;
        }
    }
    EXPECT_GT(total, 20);
    EXPECT_LE(most1, kMaxPrintLinesPerStep);
    if (most1 == kMaxPrintLinesPerStep) {
        EXPECT_GT(dropped, 0);
    }
}

// A folder where the restart file belongs: nothing is replaced, the previous
// results stay as they were, a message box says so, and the new files stay
// under their working names.
TEST_F(RunFaults, ResultsThatCannotBePlacedLeaveThePreviousSet) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_TRUE(view.summary.kept);
    std::filesystem::remove(path("Small.TVR"));
    std::filesystem::create_directory(path("Small.TVR"));
    const std::string log = fileText("Small.LOG");
    const std::string field = fileText("Small.TVO");
    doc.tend = 0.05;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    EXPECT_FALSE(view.summary.kept);
    EXPECT_EQ(fileText("Small.LOG"), log);
    EXPECT_EQ(fileText("Small.TVO"), field);
    EXPECT_TRUE(anyContains(prompt.texts(), "Cannot replace " + path("Small.TVR")));
    EXPECT_TRUE(anyContains(prompt.texts(), "previous results are unchanged"));
    EXPECT_TRUE(exists("Small.LOG$"));
    EXPECT_TRUE(exists("Small.TVO$"));
    EXPECT_TRUE(exists("Small.TVR$"));
    EXPECT_FALSE(exists("Small.LOG$old"));
}

// The mesher refuses a division beyond the dialog's limit at once, naming
// the segment, instead of growing without bound.
TEST(MeshDivisions, BeyondTheLimitTheGeneratorRefusesNamingTheSegment) {
    RDocument doc;
    runexamples::cavity(doc, 4);
    doc.mesh->segments[2].division = 2147483647;
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    g.generate({doc.meshType});
    EXPECT_EQ(g.failMessage(), "Segment 2 has 2147483647 divisions; at most 100000 are allowed.");
    EXPECT_TRUE(doc.mesh->cells.empty());
}

// A full disk (a small tmpfs, only when the test may mount one): the run
// fails or is refused with a message, the previous results stay, and no
// working file keeps the disk full.
TEST_F(RunFaults, AFullDiskLeavesThePreviousResultsAndNoWorkingFile) {
    const std::string mount = smallDisk("512k");
    if (mount.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
    platform::ScriptedPrompt prompt;
    smallCavity(4, mount);
    doc.tend = 0.02;
    doc.tgridA = -1.0;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_TRUE(view.summary.kept) << (prompt.texts().empty() ? "" : prompt.texts()[0]);
    auto names = [&] {
        std::set<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(mount))
            n.insert(e.path().filename().string());
        return n;
    };
    const std::set<std::string> before = names();
    // Fill the disk to the last byte, then run.
    {
        std::ofstream fill(mount + "/fill", std::ios::binary);
        const std::string block(512, 'x');
        while (fill.write(block.data(), block.size()))
            ;
    }
    const std::set<std::string> full = names();
    doc.tend = 5.0;
    doc.tgridA = 0.01;
    const RRunStart start = execute();
    if (start == RRunStart::Started) {
        waitRunEnd();
        EXPECT_FALSE(view.summary.kept);
    } else {
        EXPECT_EQ(start, RRunStart::Failed);
    }
    EXPECT_FALSE(prompt.texts().empty());
    EXPECT_EQ(names(), full);
    std::filesystem::remove(mount + "/fill");
    EXPECT_EQ(names(), before);
}

} // namespace
