// The run log: the condition summary against hand-written golden files (date,
// folder and version masked) and the lines of the solver thread.
#include "restart_support.h"

#include "document/Document.h"
#include "document/VersionInfo.h"
#include "solver/RunLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>

using namespace runfiles;

namespace {

// Builds a boundary set from slot and text pairs, so a caller names just the slots it fills and
// the rest keep their default text. The slot numbers are those of expr: flow conditions use 0, 1
// and 5, the others 2, 3 and 4. For example, set(2, {{2, "20"}, {3, "10"}, {4, "0"}}) fills three
// slots of a type 2 condition.
RBoundarySet set(int type, std::initializer_list<std::pair<int, const char*>> texts) {
    RBoundarySet b;
    b.type = type;
    for (const auto& [slot, text] : texts)
        b.expr[slot] = text;
    return b;
}

// A document with two fluid regions (the second without cells), one solid
// region, two scalars and five boundary codes.
void fillDocument(RDocument& doc, const std::string& folder) {
    // The folder ends with a slash here because golden() expands <PATH> to the folder plus a
    // slash; the two must agree.
    doc.docFolder = folder + "/";
    doc.docFileName = "case.TVL";
    doc.uas.resize(2);
    doc.uas[0].name = "phi1";
    doc.uas[1].name = "salt";
    doc.uas[1].type = 1;
    doc.uas[1].convection = 0;
    doc.uas[1].timeDependency = 0;
    doc.uas[1].u0 = 0.5;
    doc.uas[1].v0 = -0.25;
    doc.uas[1].omega = 0.8;
    doc.fluid.resize(2);
    doc.fluid[0].u = "0";
    doc.fluid[0].v = "0.5";
    doc.fluid[0].T = "<initial_T.txt>2"; // longer than its column; shown resolved
    doc.fluid[1].u = "1.5";
    doc.fluid[1].v = "0";
    doc.fluid[1].T = "20";
    doc.solid.resize(1);
    doc.solid[0].T = "100";
    doc.bc.resize(5);
    // Gives a code its own vector with one set per scalar, in the order of doc.uas. Both entries
    // are needed even where a scalar has no condition.
    auto scalars = [](RBoundarySet a, RBoundarySet b) {
        return std::make_shared<std::vector<RBoundarySet>>(std::vector<RBoundarySet>{a, b});
    };
    // Code 0 keeps the default flow and temperature sets, while codes 1 to 4 run through the flow
    // types 2, 3, 1 and 4.
    doc.bc[0].phi = scalars(set(0, {}), set(0, {}));
    doc.bc[1].flow = set(2, {{0, "1.5"}, {1, "0"}});
    doc.bc[1].temp = set(1, {{2, "80"}});
    doc.bc[1].phi = scalars(set(1, {{2, "1"}}), set(0, {}));
    doc.bc[2].flow = set(3, {{5, "0"}});
    doc.bc[2].temp = set(2, {{2, "20"}, {3, "10"}, {4, "0"}});
    doc.bc[2].phi = scalars(set(0, {}), set(2, {{2, "0"}, {3, "2"}, {4, "0.5"}}));
    doc.bc[3].flow = set(1, {});
    doc.bc[3].phi = scalars(set(0, {}), set(0, {}));
    doc.bc[4].flow = set(4, {});
    // Two of these texts are names rather than numbers, so the golden rows also cover text that
    // cannot be read as a value.
    doc.bc[4].temp = set(2, {{2, "T_out"}, {3, "h"}, {4, "-5"}});
    doc.bc[4].phi = scalars(set(1, {{2, "0"}}), set(0, {}));
    doc.delt = 0.01;
    doc.tend = 10.0;
    doc.omega = 0.5;
    doc.omegaQ = 1.0;
    doc.lmax = 1000;
    doc.eps = 1e-7;
    doc.steadyRate = 1e-6;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. Turning "\n" into "\r\n" relies on this: after a hit at 5 the search goes on
// at 7, past the new line feed. The searched text must not be empty.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Turns a stored golden file into the exact bytes expected on disk: folder and version filled in,
// line ends widened and the UTF-8 byte order mark put in front. The stored file must use bare line
// feeds, since an existing "\r\n" would become "\r\r\n".
std::string golden(const std::string& name, const std::string& folder) {
    std::string text = readBytes(std::string(TARVO_SOURCE_DIR) + "/tests/solver/golden/" + name);
    const int32_t v = VersionInfo(std::string());
    const std::string version = std::to_string(v / 1000000) + "." +
                                std::to_string(v / 10000 % 100) + "." +
                                std::to_string(v / 100 % 100) + "." + std::to_string(v % 100);
    text = replaceAll(text, "<PATH>", folder + "/");
    text = replaceAll(text, "<VERSION>", version);
    text = replaceAll(text, "\n", "\r\n");
    return "\xEF\xBB\xBF" + text;
}

// Replaces what stands between the date label and the carriage return, leaving the line end in
// place. A log without the label comes back unchanged, so the comparison with the golden text then
// fails instead of hiding the loss.
std::string maskDate(std::string log) {
    const std::string key = "[Execution date] ";
    const std::size_t at = log.find(key);
    if (at == std::string::npos) return log;
    const std::size_t end = log.find('\r', at);
    return log.replace(at + key.size(), end - at - key.size(), "<DATE>");
}

// Each test gets a new folder, document and solver. The solver is made with two scalars to agree
// with the two that fillDocument() puts into the document.
struct RunLogTest : ::testing::Test {
    TempFolder dir;
    RDocument doc;
    Solver run{twoScalars()};
    void SetUp() override {
        // A failed assertion here ends SetUp and skips the test body, which would otherwise
        // dereference a null run.s.
        ASSERT_TRUE(run.s);
        fillDocument(doc, dir.path());
        // The first two cells are fluid region 0, the other two the solid.
        run.s->cell[2].region = 1000;
        // Region codes from 1000 up index the solid table, so 1000 means doc.solid[0].
        run.s->cell[3].region = 1000;
    }
    // Reads the file again at each call, so it must follow the ConditionSummary() call whose
    // output is wanted.
    std::string log() { return readBytes(dir.file("case.LOG$")); }
};

} // namespace

TEST_F(RunLogTest, PlaneSummaryMatchesTheGoldenFile) {
    // The method is held by both the document and the solver state, and the summary receives both,
    // so they are set together.
    doc.method = run.s->method = 0;
    doc.heat = true;
    doc.tgridA = 0.5;
    doc.timeGrid = {0.5, 1.0, 2.0};
    ConditionSummary(doc, *run.s, dir.file("case.LOG$"));
    EXPECT_EQ(maskDate(log()), golden("runlog_plane.txt", dir.path()));
}

TEST_F(RunLogTest, AxisymmetricSummaryMatchesTheGoldenFile) {
    doc.method = run.s->method = 1;
    doc.heat = false; // the temperature conditions are listed all the same
    doc.noFlow = true;
    doc.tgridA = -1.0;
    doc.timeGrid = {0.25};
    run.s->eval->message.push_back("> a message");
    ConditionSummary(doc, *run.s, dir.file("case.LOG$"));
    EXPECT_EQ(maskDate(log()), golden("runlog_axisymmetric.txt", dir.path()));
}

TEST_F(RunLogTest, TheDateIsToday) {
    ConditionSummary(doc, *run.s, dir.file("case.LOG$"));
    EXPECT_NE(log().find("[Execution date] " + RunLogDate() + "\r\n"), std::string::npos);
    const std::string date = RunLogDate();
    ASSERT_EQ(date.size(), 10u);
    // The expected form is ten characters with slashes at positions 4 and 7 and digits elsewhere.
    // The cast matters because isdigit is undefined for negative char values.
    for (std::size_t i = 0; i < date.size(); ++i)
        EXPECT_TRUE(i == 4 || i == 7 ? date[i] == '/'
                                     : std::isdigit(static_cast<unsigned char>(date[i])))
            << date;
}

TEST_F(RunLogTest, BlocksOnlyForWhatTheDocumentHas) {
    RDocument bare;
    bare.docFolder = dir.path() + "/";
    bare.docFileName = "bare.TVL";
    bare.fluid.resize(1);
    bare.bc.resize(1);
    bare.tgridA = -1.0;
    // A solver without scalars, to match a document that has none.
    Solver plain;
    ConditionSummary(bare, *plain.s, dir.file("bare.LOG$"));
    const std::string text = readBytes(dir.file("bare.LOG$"));
    for (const char* absent :
         {"[Solid Region]", "[User added scalar]", "Code UAS", "[Time grid]", "Restart file"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("\r\nCode Temp. :Condition\r\n   0     0 :-\r\n"), std::string::npos);
    // Region 0 spans the whole square of area 4.
    EXPECT_NE(
        text.find("\r\n     0  4.0000000E+00              0              0              0\r\n"),
        std::string::npos);
}

TEST_F(RunLogTest, ReplacesAnOldWorkingFileAndReportsAFolderThatIsNotThere) {
    // The old file is far longer than the summary, so writing over it without truncating would
    // leave a tail of x behind. The run of 101 x searched for below would find that tail.
    writeBytes(dir.file("case.LOG$"), std::string(50000, 'x'));
    ConditionSummary(doc, *run.s, dir.file("case.LOG$"));
    // Ten bytes are the three of the byte order mark and the seven of "[Path] ".
    EXPECT_EQ(log().substr(0, 10), "\xEF\xBB\xBF[Path] ");
    EXPECT_EQ(log().find('x' + std::string(100, 'x')), std::string::npos);
    // The folder "none" does not exist, and the summary reports this by throwing rather than
    // creating it.
    EXPECT_THROW(ConditionSummary(doc, *run.s, dir.file("none/case.LOG$")), std::runtime_error);
}

// Each error is shown divided by its scale: Qerror is 3e-3 / 2 = 1.5e-3 and P2error is 6 / 4 =
// 1.5. The number in brackets is the calculation flag, and L is the iteration plus one, so 4
// prints as 5. The call also changes the state, because a zero scale is stored back as 1.
TEST(RunLogLines, MonitorLineWithEveryPart) {
    Solver run(twoScalars());
    RVela& s = *run.s;
    s.time = 0.25;
    s.iteration = 4;
    s.rate = 1.5e-3;
    s.uError = 2e-4;
    s.uScale = 0.0; // counts as 1 and is set to 1
    s.fluxIn = 0.125;
    s.fluxOut = -0.125;
    s.heatCalcType = 1;
    s.qError = 3e-3;
    s.qScale = 2.0;
    s.heatBalanceNum = 1.0;
    s.heatBalanceDen = 4.0;
    s.uas[0].calcFlags = 1;
    s.uas[1].calcFlags = 5;
    s.phiError = {1e-2, 6.0};
    s.phiScale = {0.0, 4.0};
    EXPECT_EQ(MonitorString(s, false, true), "Time= 2.5000000E-01 L=     5 Rate= 1.500E-03 |"
                                             " Uerror= 2.000E-04 Flux: 1.25000E-01 -1.25000E-01 |"
                                             " Qerror(1)= 1.500E-03 Heat Balance= 2.500E-01 |"
                                             " P1error(1)= 1.000E-02 | P2error(5)= 1.500E+00 |");
    EXPECT_EQ(s.uScale, 1.0);
    // Fixed flow, no heat: only the time part and the scalars.
    s.heatBalanceDen = 0.0;
    // The first flag drops the flow part and the second adds the heat part.
    EXPECT_EQ(MonitorString(s, true, false), "Time= 2.5000000E-01 L=     5 Rate= 1.500E-03 |"
                                             " P1error(1)= 1.000E-02 | P2error(5)= 1.500E+00 |");
    // A zero heat denominator shows a balance of 0.
    EXPECT_NE(MonitorString(s, true, true).find(" Heat Balance= 0.000E+00 |"), std::string::npos);
}

TEST(RunLogLines, MonitorLineAfterTheIterationLimit) {
    Solver run;
    RVela& s = *run.s;
    s.time = 12.0;
    // L is again one higher, 1001, right-aligned in six columns. The 47 characters compared below
    // are the 17 of the prefix and the first 30 of the monitor line.
    s.iteration = 1000; // the limit used up
    s.rate = 0.0;
    s.qScale = 0.0;
    const std::string line = IterationLimitLine(MonitorString(s, false, true));
    EXPECT_EQ(line.substr(0, 47), "[Iteration limit]Time= 1.2000000E+01 L=  1001 R");
    EXPECT_EQ(s.qScale, 1.0);
}

TEST(RunLogLines, EndLines) {
    EXPECT_EQ(FatalErrorLine(3), "> FATAL ERROR :3");
    EXPECT_EQ(FatalErrorLine(99), "> FATAL ERROR :99");
    EXPECT_STREQ(kLogStoppedByUser, "> Stopped by user action");
    EXPECT_STREQ(kLogNormalEndSteady, "> Normal end (steady)");
    EXPECT_STREQ(kLogNormalEndTime, "> Normal end (time)");
    EXPECT_EQ(TotalWarningLine(7), "> Total warning : 7");
    EXPECT_EQ(FloatingPointWarningLine(12), "> Floating point calculation warning : 12");
    // Both times are rounded to three decimals, with the second argument in brackets.
    EXPECT_EQ(ElapsedTimeLine(12.25, 0.5), "> Elapsed (CPU) time : 12.250 (0.500) seconds");
    // Every message ends with a line break, the last one included, so an empty list gives an empty
    // text.
    EXPECT_EQ(MessageListText({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(MessageListText({}), "");
}
