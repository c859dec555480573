// What whole runs write into their log and memo: the flux condition as the
// solver computes it, and initial-value files that name only some cells.
#include "tests/app/run_support.h"

#include "equation/EquationEval.h"
#include "solver/InitialValues.h"
#include "solver/Vela.h"

#include <algorithm>

namespace {

using namespace runexamples;

class RunWrites : public runtest::RunFixture {
protected:
    // The small cavity at rest, closed by no-slip walls.
    void restingCavity() {
        smallCavity();
        doc.bc = {bc(set(0)), bc(noSlip()), bc(noSlip())};
    }
    int count(const std::string& text, const std::string& what) const {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// A closed cavity at rest whose only open side, the lid, exchanges heat and
// a scalar through the flux condition with reference 5, alpha 2 and beta 1.
// With no other source the steady state is where that flux vanishes:
// alpha * (5 - X) + beta = 0, X = 5.5. The log must write the relation whose
// zero the run reaches (the reversed reading, alpha * (X - 5) + beta, would
// give 4.5).
TEST_F(RunWrites, FluxConditionIsWrittenAsTheSolverComputesIt) {
    restingCavity();
    RUAS dye;
    dye.name = "dye";
    doc.uas = {dye};
    doc.bc = {bc(set(0), {}, {set(0)}), bc(noSlip(), adiabatic(), {adiabatic()}),
              bc(noSlip(), flux("2", "1", "5"), {flux("2", "1", "5")})};
    doc.fluid[0].phi = std::make_shared<std::vector<std::string>>(1, "0");
    doc.heat = true;
    properties(doc, "rho=1", "mu=0.01", "lambda = 10");
    doc.equationList[eqScalarDiffusion] = {"cphi{1} = 10"};
    doc.equationList[eqScalarSource] = {"Sphi{1} = 0"};
    doc.delt = 0.05;
    doc.tend = 6.0;
    platform::ScriptedPrompt prompt;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_TRUE(view.summary.kept);

    const std::string log = readBytes(path("Small.LOG"));
    EXPECT_NE(
        log.find("\r\nCode Temp. :Condition\r\n   0     0 :-\r\n   1     2 :flux=0*(0-T)+0\r\n"
                 "   2     2 :flux=2*(5-T)+1\r\n"),
        std::string::npos);
    EXPECT_NE(
        log.find("\r\nCode UAS 1 :Condition\r\n   0     0 :-\r\n   1     2 :flux=0*(0-phi)+0\r\n"
                 "   2     2 :flux=2*(5-phi)+1\r\n"),
        std::string::npos);

    const RVela& s = *run.solver;
    ASSERT_GT(s.nCell, 0);
    for (const RVelaCell& c : s.cell) {
        EXPECT_NEAR(c.cur.T, 5.0 + 1.0 / 2.0, 1e-2);
        EXPECT_NEAR(c.cur.phi[0], 5.0 + 1.0 / 2.0, 1e-2);
    }
}

void writeRows(const std::string& file, int first, int last, double value) {
    std::ofstream out(file, std::ios::binary);
    for (int c = first; c <= last; ++c)
        out << c << ", " << value << "\r\n";
}

// A file from a coarser mesh: its rows name cells 0 to 9 only. The run uses
// it, and its log and memo say which file left how many cells of which
// region at 0, once, before the first step's line.
TEST_F(RunWrites, InitialFileThatNamesOnlySomeCellsIsNamed) {
    restingCavity();
    doc.initialFileEncodingType = 5;
    doc.fluid[0].T = "<coarse.txt>";
    doc.fluid[0].u = "<full.txt>";
    platform::ScriptedPrompt prompt;
    // The cell count is the mesh's: the solver numbers the mesh cells.
    const int cells = static_cast<int>(doc.mesh->cells.size());
    ASSERT_GT(cells, 10);
    writeRows(path("coarse.txt"), 0, 9, 20.0);
    writeRows(path("full.txt"), 0, cells - 1, 0.0);
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_TRUE(view.summary.kept);
    ASSERT_EQ(run.solver->nCell, cells);

    const std::string note = "> Initial data file '" + path("coarse.txt") + "' names 10 of the " +
                             std::to_string(cells) + " cells of region 0: the other " +
                             std::to_string(cells - 10) + " take no T from it and start at 0.";
    EXPECT_EQ(std::count(view.all.begin(), view.all.end(), note), 1);
    const auto noteAt = std::find(view.all.begin(), view.all.end(), note);
    const auto firstStep = std::find_if(view.all.begin(), view.all.end(), [](const std::string& l) {
        return l.rfind("Time=", 0) == 0;
    });
    EXPECT_LT(noteAt, firstStep);
    const std::string log = readBytes(path("Small.LOG"));
    EXPECT_EQ(count(log, note + "\r\n"), 1);
    EXPECT_LT(log.find(note), log.find("Time="));
    // The file that names every cell says nothing.
    EXPECT_EQ(log.find("full.txt'"), std::string::npos);
    for (const std::string& line : view.all)
        EXPECT_EQ(line.find("full.txt'"), std::string::npos) << line;
}

} // namespace
