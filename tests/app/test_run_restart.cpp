// A restarted run continues the field file of the run before it: only a file
// of this mesh that reads to its end is continued (a last record cut short is
// dropped first), so that every record the restart appends can be read.
#include "tests/app/run_support.h"

#include "results/ResultModel.h"
#include "solver/FieldFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using runtest::RunFixture;
using runtest::recordStarts;
using runtest::slurp;
using runtest::spill;

// The record times the result reader reaches, and how its reading ended.
std::vector<double> readableTimes(const std::string& folder, const std::string& name,
                                  int& lastCode) {
    RResultModel model;
    std::vector<double> times;
    lastCode = model.ReadFigData(folder, name);
    if (lastCode != figOK) return times;
    while ((lastCode = model.ReadOutData()) == outOK)
        times.push_back(model.resultTime);
    return times;
}

class Restart : public runtest::RestartRunFixture {};

// Wherever the writing stopped inside the last record, the restart drops that
// record, says so in the memo and the log, and the reader reaches every
// record the restart wrote.
TEST_F(Restart, AFieldFileCutInItsLastRecordIsCutBackAndContinued) {
    platform::ScriptedPrompt prompt;
    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const size_t last = recordStarts(whole).back();
    const std::vector<std::pair<const char*, size_t>> cuts = {
        {"inside the time line", last + 7},
        {"inside a number of the flow block", last + 600},
        {"at a line end inside the flow block", whole.find('\n', last + 600) + 1},
        {"inside the temperature block", whole.find("temperature", last) + 200},
        {"before the end marker's line end", whole.size() - 2},
        {"between the end marker's CR and LF", whole.size() - 1},
    };
    for (const auto& [where, size] : cuts) {
        SCOPED_TRACE(where);
        ASSERT_LT(size, whole.size());
        restoreFiles();
        spill(path("Small.TVO"), whole.substr(0, size));
        view.all.clear();
        ASSERT_EQ(execute(), RRunStart::Started);
        waitRunEnd();
        EXPECT_EQ(view.summary.end, RRunEnd::Time);
        EXPECT_TRUE(prompt.texts().empty());
        const std::string line = "> The field file ended in an incomplete record; it was cut back "
                                 "to its last whole record, at time 0.02 (3 record(s) kept).";
        EXPECT_TRUE(memoHas(line));
        EXPECT_NE(slurp(path("Small.LOG")).find(line + "\r\n"), std::string::npos);
        // The records before the cut stand byte for byte; the new ones follow.
        const std::string now = slurp(path("Small.TVO"));
        EXPECT_EQ(now.substr(0, last), whole.substr(0, last));
        int code = 0;
        const std::vector<double> times = readableTimes(doc.docFolder, "Small.TVO", code);
        EXPECT_EQ(code, outEndOfFile);
        ASSERT_EQ(times.size(), 5u);
        const double expected[] = {0.0, 0.01, 0.02, 0.04, 0.05};
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 1e-9) << i;
        EXPECT_FALSE(exists("Small.TVO$"));
    }
}

// A field file that is damaged before its end, or belongs to another mesh, is
// not continued: the restart is refused with the reason, and the run's files
// stay byte for byte as they were, with no working file left beside them.
TEST_F(Restart, ADamagedOrForeignFieldFileRefusesTheRestart) {
    platform::ScriptedPrompt prompt;
    // The field file of the same cavity meshed finer, in a folder of its own.
    RDocument other;
    runexamples::cavity(other, 5);
    other.docFolder = folder.path() + "/other/";
    fs::create_directory(other.docFolder);
    other.docFileName = "Small.TVL";
    other.hasFileName = true;
    runtest::generateMesh(other);
    other.delt = 0.01;
    other.tend = 0.01;
    other.tgridA = -1.0;
    ctx.doc = &other;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ctx.doc = &doc;
    const std::string foreignMesh = slurp(other.docFolder + "Small.TVO");

    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const std::vector<size_t> starts = recordStarts(whole);
    auto replaced = [&](size_t at, size_t length, const std::string& by) {
        std::string bytes = whole;
        bytes.replace(at, length, by);
        return bytes;
    };
    // The first number of the second record's first cell line, and of the
    // first node line of the mesh.
    const size_t cellLine = whole.find('\n', whole.find("flow field", starts[1])) + 1;
    const size_t nodeLine = whole.find('\n', whole.find('\n', whole.find('\n') + 1) + 1) + 1;
    const size_t nodeX = whole.find_first_not_of(' ', nodeLine + 5);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another mesh", foreignMesh, "it holds a mesh of "},
        {"a node moved", replaced(nodeX, 1, whole[nodeX] == '1' ? "2" : "1"),
         "node 0 lies elsewhere than in this mesh"},
        {"a number damaged in a middle record", replaced(cellLine + 10, 1, "x"),
         ", in record 2, is damaged"},
        {"a line lost in a middle record", replaced(cellLine, whole.find('\n', cellLine) + 1 - cellLine, ""),
         ", in record 2, is damaged"},
        {"a record cut short before the last", replaced(starts[2] - 300, 300, ""),
         ", in record 2, is damaged"},
        {"cut inside the mesh part", whole.substr(0, starts[0] - 100), "mesh part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restoreFiles();
        spill(path("Small.TVO"), c.bytes);
        const std::set<std::string> before = folder.names();
        prompt.asked.clear();
        EXPECT_EQ(execute(), RRunStart::Failed);
        EXPECT_FALSE(run.InProgress());
        ASSERT_EQ(prompt.texts().size(), 1u);
        const std::string text = prompt.texts()[0];
        EXPECT_EQ(text.rfind("The field file '" + path("Small.TVO") + "' cannot be continued: ", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(slurp(path("Small.TVO")), c.bytes);
        EXPECT_EQ(slurp(path("Small.TVR")), kept["Small.TVR"]);
        EXPECT_EQ(slurp(path("Small.LOG")), kept["Small.LOG"]);
        EXPECT_EQ(folder.names(), before);
    }
}

// A run that has nothing to do starts nothing and asks nothing, but the memo
// (and so the headless driver's output) says why, with the times.
TEST_F(Restart, NothingToRunSaysWhy) {
    platform::ScriptedPrompt prompt;
    firstRun();
    const struct {
        int restart;
        double tend;
        std::string line;
    } cases[] = {
        {1, 0.02,
         "> Nothing to run: the restart time 0.03 of '" + path("Small.TVR") +
             "' is not before the end time 0.02."},
        {1, 0.03,
         "> Nothing to run: the restart time 0.03 of '" + path("Small.TVR") +
             "' is not before the end time 0.03."},
        {0, 0.0, "> Nothing to run: the start time 0 is not before the end time 0."},
    };
    for (const auto& c : cases) {
        restoreFiles();
        doc.restart = c.restart;
        doc.tend = c.tend;
        EXPECT_EQ(execute(), RRunStart::NotNeeded);
        EXPECT_TRUE(memoHas(c.line)) << c.line;
        EXPECT_TRUE(prompt.asked.empty());
        EXPECT_FALSE(run.InProgress());
    }
}

// The check itself, over cuts at many places of the records: a cut inside a
// record keeps exactly the records before it, a cut at a record's end keeps
// the file whole.
TEST_F(Restart, TheCheckKeepsTheRecordsBeforeAnyCut) {
    platform::ScriptedPrompt prompt;
    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const std::vector<size_t> starts = recordStarts(whole);
    const std::string cut = path("cut.TVO");
    const RFieldFileCheck full = CheckFieldFile(*run.solver, path("Small.TVO"));
    EXPECT_EQ(full.status, RFieldFileCheck::Status::Whole);
    EXPECT_EQ(full.records, 4);
    EXPECT_EQ(full.wholeBytes, whole.size());
    EXPECT_NEAR(full.lastTime, 0.03, 1e-12);
    for (size_t size = starts[0]; size < whole.size(); size += 1009) {
        spill(cut, whole.substr(0, size));
        const RFieldFileCheck check = CheckFieldFile(*run.solver, cut);
        const size_t kept = static_cast<size_t>(
            std::upper_bound(starts.begin(), starts.end(), size) - starts.begin() - 1);
        if (size == starts[kept]) {
            EXPECT_EQ(check.status, RFieldFileCheck::Status::Whole) << size;
        } else {
            EXPECT_EQ(check.status, RFieldFileCheck::Status::CutShort) << size;
        }
        EXPECT_EQ(check.wholeBytes, starts[kept]) << size;
        EXPECT_EQ(check.records, static_cast<int>(kept)) << size;
        EXPECT_EQ(check.fileBytes, size);
    }
    EXPECT_EQ(CheckFieldFile(*run.solver, path("none.TVO")).status,
              RFieldFileCheck::Status::Missing);
}

} // namespace
