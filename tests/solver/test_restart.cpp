// The restart file: what rstout writes, rstin restores; files that do not fit
// the run are refused; and the start state of a fresh or restarted run.
#include "restart_support.h"

#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace runfiles;

namespace {

// Copies the scalars into a plain vector, so that EXPECT_EQ can compare them with a literal vector
// of expected values.
std::vector<double> values(const RScalarValues& a) {
    return {a.begin(), a.end()};
}

// Values with at most 15 significant digits, so that the file's 15 digits
// carry them exactly.
double cellValue(int c, int i) {
    // Neighbouring slots differ by 0.125 and neighbouring cells by 17 slots, so a cell's ten flow
    // values cannot be mistaken for another cell's. Cell 1, slot 2 gives 19 * 0.125 - 3 = -0.625,
    // which binary and decimal both hold exactly.
    return (c * 17 + i) * 0.125 - 3.0;
}
// The offset 1.5e-7 keeps each value off zero, because the other term is a multiple of 0.0625.
// stateUntouched relies on that: a face value taken from the file cannot look like an untouched
// one. Face 0, value 0 is 1.5e-7 itself.
double faceValue(int f, int i) {
    return (f * 19 + i) * -0.0625 + 1.5e-7;
}

// Fills what the file stores: time, scales, ten values per cell, the scalars and the current face
// values. The slot order here must match the list in expectFlowRestored, since both turn the slot
// number into a value through cellValue. Scalars use slots 20 and up.
void fillState(RVela& s) {
    s.time = 3.75;
    s.uScale = 12.5;
    s.qScale = 4.0e5;
    for (int k = 0; k < s.nUAS; ++k)
        s.phiScale[k] = 0.5 + k;
    for (int c = 0; c < s.nCell; ++c) {
        CVAR& v = s.cell[c].cur;
        double* slots[10] = {&v.p,     &v.u,     &v.v,     &v.T,        &v.convX,
                             &v.convY, &v.diffX, &v.diffY, &v.gradDivX, &v.gradDivY};
        for (int i = 0; i < 10; ++i)
            *slots[i] = cellValue(c, i);
        for (int k = 0; k < s.nUAS; ++k)
            v.phi[k] = cellValue(c, 20 + k);
    }
    for (int f = 0; f < s.nFace; ++f)
        for (int i = 0; i < fvCount; ++i)
            s.face[f].cur[i] = faceValue(f, i);
}

// Writes the restart file of a solver and puts it in place.
std::string writeRestart(RVela& s, const std::string& path) {
    // rstout writes to the file name with "$" appended, so the rename is needed before rstin can
    // find the file under its real name. The returned bytes let a test inspect or damage the
    // content.
    s.restartFileName = path;
    rstout(s);
    std::filesystem::rename(path + "$", path);
    return readBytes(path);
}

// Compares exactly, without a tolerance, because the chosen values survive the decimal text. With
// withT false slot 3, the temperature, is skipped, for reads that must leave T alone.
void expectFlowRestored(const RVela& s, bool withT) {
    for (int c = 0; c < s.nCell; ++c) {
        const CVAR& v = s.cell[c].cur;
        const double got[10] = {v.p,     v.u,     v.v,     v.T,        v.convX,
                                v.convY, v.diffX, v.diffY, v.gradDivX, v.gradDivY};
        for (int i = 0; i < 10; ++i) {
            if (i == 3 && !withT) continue;
            EXPECT_EQ(got[i], cellValue(c, i)) << "cell " << c << " value " << i;
        }
    }
    for (int f = 0; f < s.nFace; ++f)
        for (int i = 0; i < fvCount; ++i)
            EXPECT_EQ(s.face[f].cur[i], faceValue(f, i)) << "face " << f << " value " << i;
}

// Tells whether a refused file left a new solver at its zeros. p and gradDivY are the first and
// last values of a cell line, so they catch a partly stored line as well. The time is left out on
// purpose, since a refused read may change it.
bool stateUntouched(const RVela& s) {
    for (const RVelaCell& c : s.cell)
        if (c.cur.p != 0.0 || c.cur.u != 0.0 || c.cur.T != 0.0 || c.cur.gradDivY != 0.0)
            return false;
    for (const RVelaFace& f : s.face)
        for (double x : f.cur)
            if (x != 0.0) return false;
    return s.uScale == 0.0 && s.qScale == 0.0;
}

// GoogleTest builds a new fixture for each test, so a file written by one test is not the one
// another test reads.
struct RestartTest : ::testing::Test {
    TempFolder dir;
    std::string path;
    void SetUp() override { path = dir.file("case.TVR"); }
};

} // namespace

TEST_F(RestartTest, WrittenFileHasTheFixedLayout) {
    Solver w(twoScalars());
    fillState(*w.s);
    const std::string text = writeRestart(*w.s, path);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(path, platform::TextEncoding::ASCII(), lines));
    // Two head lines, one line for each of 4 cells, two for each of 8 faces, then the scalar
    // title, the scale line and one scalar line per cell: 28 in all.
    ASSERT_EQ(lines.size(), 2u + 4 + 2 * 8 + 1 + 1 + 4);
    EXPECT_EQ(lines[0], "# Tarvo Restart File R1Format (TEncoding::ASCII)");
    // The header holds the time, three counts and the two scales. The refusal test below shows
    // that the first count is the cells and the third the faces.
    EXPECT_EQ(lines[1], pad("3.75000000000000E+00", 23) + ",4,5,8," +
                            pad("1.25000000000000E+01", 23) + "," +
                            pad("4.00000000000000E+05", 23));
    // p of cell 0 is -3, u is -2.875.
    EXPECT_EQ(lines[2].substr(0, 46),
              pad("-3.00000000000000E+00", 23) + pad("-2.87500000000000E+00", 23));
    // Ten values of 23 characters make a cell line.
    EXPECT_EQ(lines[2].size(), 230u);
    EXPECT_EQ(lines[6].size(), 9u * 23);
    EXPECT_EQ(lines[7].size(), 8u * 23);
    // The scalar part starts at 2 + 4 + 2 * 8 = 22, and its title ends with the number of scalars.
    EXPECT_EQ(lines[22], "# UAS Value 2");
    EXPECT_EQ(lines[23], pad("5.00000000000000E-01", 23) + pad("1.50000000000000E+00", 23));
    // No byte-order mark, CR LF line ends.
    EXPECT_EQ(text.substr(0, 7), "# Tarvo");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(RestartTest, RstinRestoresEveryStoredValue) {
    Solver w(twoScalars());
    fillState(*w.s);
    writeRestart(*w.s, path);

    Solver r(twoScalars());
    r.s->restartFileName = path;
    // Mode 0 restores everything, including the time; mode 1, used in the next test, takes the
    // flow only.
    ASSERT_EQ(rstin(*r.s, 0), 0);
    EXPECT_EQ(r.s->time, 3.75);
    EXPECT_EQ(r.s->timeNew, 3.75);
    EXPECT_EQ(r.s->uScale, 12.5);
    EXPECT_EQ(r.s->qScale, 4.0e5);
    EXPECT_EQ(r.s->phiScale, (std::vector<double>{0.5, 1.5}));
    expectFlowRestored(*r.s, true);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(r.s->cell[c].cur.phi[k], cellValue(c, 20 + k));
}

TEST_F(RestartTest, FlowOnlyReadStartsAtTimeZeroAndKeepsTemperatureAndScalars) {
    Solver w(twoScalars());
    fillState(*w.s);
    writeRestart(*w.s, path);

    Solver r(twoScalars());
    // These values lie outside what fillState writes, where T reaches 3.75 and the scalars 6, so a
    // value taken from the file by mistake would show.
    for (RVelaCell& c : r.s->cell) {
        c.cur.T = 55.0;
        c.cur.phi = {7.0, 8.0};
    }
    r.s->restartFileName = path;
    ASSERT_EQ(rstin(*r.s, 1), 0);
    EXPECT_EQ(r.s->time, 0.0);
    EXPECT_EQ(r.s->timeNew, 0.0);
    expectFlowRestored(*r.s, false);
    for (const RVelaCell& c : r.s->cell) {
        EXPECT_EQ(c.cur.T, 55.0);
        EXPECT_EQ(values(c.cur.phi), (std::vector<double>{7.0, 8.0}));
    }
}

// A missing file has its own return value, 2, apart from the 1 for a file that was opened but does
// not fit.
TEST_F(RestartTest, MissingFileGivesTwo) {
    Solver r;
    r.s->restartFileName = dir.file("none.TVR");
    EXPECT_EQ(rstin(*r.s, 0), 2);
    r.s->restartFileName = dir.path(); // a folder is no restart file
    EXPECT_EQ(rstin(*r.s, 0), 2);
}

// Files that do not fit the run, or whose numbers do not check out, are
// refused with 1 and leave the solver as it was, apart from the time.
TEST_F(RestartTest, FilesThatDoNotFitAreRefusedAndChangeNothing) {
    Solver w(twoScalars());
    fillState(*w.s);
    const std::string good = writeRestart(*w.s, path);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(path, platform::TextEncoding::ASCII(), lines));
    auto join = [](const std::vector<std::string>& l) {
        std::string out;
        for (const std::string& s : l)
            out += s + "\r\n";
        return out;
    };
    // Replaces one line and keeps the rest, so that a refusal can be traced to that line alone.
    auto with = [&](int index, const std::string& text) {
        std::vector<std::string> l = lines;
        l[index] = text;
        return join(l);
    };
    // Keeps the first count lines, to imitate a file whose writing stopped early.
    auto upTo = [&](std::size_t count) {
        return join(std::vector<std::string>(lines.begin(), lines.begin() + count));
    };
    const std::string head = lines[1];
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one cell more", with(1, pad("3.75000000000000E+00", 23) + ",5,5,8,1,1")},
        {"one face less", with(1, pad("3.75000000000000E+00", 23) + ",4,5,7,1,1")},
        {"count not a number", with(1, pad("3.75000000000000E+00", 23) + ",4,x,8,1,1")},
        {"time not a number", with(1, "abc,4,5,8,1,1")},
        {"header of three fields", with(1, "1.0,4,5")},
        {"header of five fields", with(1, "1.0,4,5,8,2")},
        {"a scale that does not convert", with(1, "1.0,4,5,8,2,1e999")},
        {"a cell value that does not convert", with(3, lines[3].substr(0, 200) + "  1.5X")},
        {"a cell line one value short", with(4, lines[4].substr(0, 207))},
        {"a cell line one value long", with(4, lines[4] + " 1.0")},
        {"a face line one value short", with(8, lines[8].substr(0, 23 * 8))},
        {"nan in a face value", with(10, lines[10].substr(23) + "                    NAN")},
        {"truncated inside the faces", upTo(2 + 4 + 7)},
        {"only the identification", upTo(1)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.text);
        // A new solver for each case, so that values left by an earlier read cannot hide or fake a
        // change.
        Solver r(twoScalars());
        r.s->restartFileName = path;
        EXPECT_EQ(rstin(*r.s, 0), 1) << c.what;
        EXPECT_TRUE(stateUntouched(*r.s)) << c.what;
    }
    // The good file itself is read.
    writeBytes(path, good);
    Solver r(twoScalars());
    r.s->restartFileName = path;
    EXPECT_EQ(rstin(*r.s, 0), 0);
}

// A return of 1 does not always mean an unchanged solver: when only the scalar part fails to fit,
// flow and temperature have already been stored and stay.
TEST_F(RestartTest, ScalarPartThatDoesNotFitKeepsFlowAndTemperature) {
    // Written with two scalars, read by a run with three.
    Solver w(twoScalars());
    fillState(*w.s);
    writeRestart(*w.s, path);
    std::vector<RUAS> three = twoScalars();
    three.push_back(three[0]);
    Solver r(three);
    r.s->restartFileName = path;
    EXPECT_EQ(rstin(*r.s, 0), 1);
    expectFlowRestored(*r.s, true);
    for (const RVelaCell& c : r.s->cell)
        EXPECT_EQ(values(c.cur.phi), (std::vector<double>{0.0, 0.0, 0.0}));
}

// The scalar part must match the run in both directions: a run with scalars needs it, and a run
// without them refuses it.
TEST_F(RestartTest, RunWithScalarsRefusesAFileWithoutScalarLines) {
    Solver w;
    fillState(*w.s);
    writeRestart(*w.s, path);
    EXPECT_EQ(readBytes(path).find("# UAS"), std::string::npos);
    Solver r(twoScalars());
    r.s->restartFileName = path;
    EXPECT_EQ(rstin(*r.s, 0), 1);
    expectFlowRestored(*r.s, true);

    // Without scalars the same file is complete.
    Solver plain;
    plain.s->restartFileName = path;
    EXPECT_EQ(rstin(*plain.s, 0), 0);
    // A run without scalars refuses a file that carries some.
    Solver w2(twoScalars());
    fillState(*w2.s);
    writeRestart(*w2.s, path);
    Solver plain2;
    plain2.s->restartFileName = path;
    EXPECT_EQ(rstin(*plain2.s, 0), 1);
}

TEST_F(RestartTest, ScalarLinesCutShortAreRefusedWithoutTouchingTheScalars) {
    Solver w(twoScalars());
    fillState(*w.s);
    const std::string text = writeRestart(*w.s, path);
    // The search starts before the final CR LF and so finds the end of the line before the last;
    // adding 2 keeps that line end. For "a\r\nb\r\n" it starts at 3, finds 1 and keeps "a\r\n".
    writeBytes(path, text.substr(0, text.rfind("\r\n", text.size() - 3) + 2)); // last cell gone
    Solver r(twoScalars());
    r.s->restartFileName = path;
    EXPECT_EQ(rstin(*r.s, 0), 1);
    for (const RVelaCell& c : r.s->cell)
        EXPECT_EQ(values(c.cur.phi), (std::vector<double>{0.0, 0.0}));
    // The scale line was intact in the file, yet the scales stay at zero too: the scalar part is
    // taken whole or not at all.
    EXPECT_EQ(r.s->phiScale, (std::vector<double>{0.0, 0.0}));
}

// A header of four fields is accepted as well as one of six. The scale line must then be absent
// too, so the test removes both.
TEST_F(RestartTest, OlderHeaderWithoutScalesKeepsTheScalesAndHasNoScaleLine) {
    Solver w(twoScalars());
    fillState(*w.s);
    writeRestart(*w.s, path);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(path, platform::TextEncoding::ASCII(), lines));
    lines[1] = pad("3.75000000000000E+00", 23) + ",4,5,8";
    lines.erase(lines.begin() + 23); // the scale line after "# UAS Value 2"
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    writeBytes(path, text);
    Solver r(twoScalars());
    r.s->restartFileName = path;
    ASSERT_EQ(rstin(*r.s, 0), 0);
    EXPECT_EQ(r.s->uScale, 0.0);
    EXPECT_EQ(r.s->qScale, 0.0);
    EXPECT_EQ(r.s->phiScale, (std::vector<double>{0.0, 0.0}));
    expectFlowRestored(*r.s, true);
    // Slot 21 is the second scalar. Its correct value shows that the scalar lines were read from
    // the right place without the scale line.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(r.s->cell[c].cur.phi[1], cellValue(c, 21));
}

TEST_F(RestartTest, RstoutReplacesAnOldWorkingFileAndReportsAFailedWrite) {
    Solver w;
    w.s->restartFileName = path;
    // The old working file is much longer than the new one, so leftover x characters would show if
    // rstout wrote over it without truncating.
    writeBytes(path + "$", std::string(100000, 'x'));
    rstout(*w.s);
    EXPECT_EQ(readBytes(path + "$").substr(0, 7), "# Tarvo");
    EXPECT_LT(readBytes(path + "$").size(), 100000u);
    // The parent folder does not exist, so the working file cannot be created, and the failure
    // must reach the caller as an exception.
    w.s->restartFileName = dir.file("no/such/folder/case.TVR");
    EXPECT_THROW(rstout(*w.s), std::runtime_error);
}

// ---- start state ------------------------------------------------------

namespace {

// Water-like properties: constant density and conductivity, H = 4186 T.
void compileWater(Solver& run) {
    run.compile({{0, "rho=1000"},
                 {1, "mu=0.001"},
                 {2, "epsilon=1"},
                 {4, "S=0"},
                 {5, "lambda=0.6"},
                 {6, "H=4186*T"},
                 {7, "q=2*T"}});
    // Scalar equations are compiled only when the run has scalars. The braces count from 1, so
    // cphi{1} fills cphi[0]; the second scalar gets no equation here.
    if (run.s->nUAS > 0) run.compile({{8, "cphi{1}=0.1"}, {9, "Sphi{1}=phi{1}"}});
    ASSERT_EQ(run.s->eval->errorCount, 0);
}

} // namespace

TEST(StartState, FreshRunTakesTheInitialValuesAndWorksOutTheProperties) {
    Solver run(twoScalars());
    compileWater(run);
    RVela& s = *run.s;
    std::vector<RInitialValue> iv(4);
    const double phi0[4] = {1.0, 3.0, 5.0, 2.0}; // cells 0..3
    for (int c = 0; c < 4; ++c) {
        iv[c].u = 0.5 + c;
        iv[c].v = -0.25;
        iv[c].T = 20.0 + c;
        iv[c].phi = {phi0[c], 4.0};
        // Values other than zero are planted here, and in the time below, so that the zeros
        // expected later prove a reset.
        s.cell[c].cur.dpdx = 9.0; // cleared by the start
        s.cell[c].cur.convX = 9.0;
    }
    s.time = 7.0;
    ASSERT_EQ(s.InitCondition(iv.data()), 0);
    EXPECT_EQ(s.time, 0.0);
    EXPECT_EQ(s.timeNew, 0.0);
    for (int c = 0; c < 4; ++c) {
        const CVAR& v = s.cell[c].cur;
        EXPECT_EQ(v.p, 0.0);
        EXPECT_EQ(v.u, 0.5 + c);
        EXPECT_EQ(v.v, -0.25);
        EXPECT_EQ(v.rho, 1000.0);
        EXPECT_EQ(v.rhoU, 1000.0 * (0.5 + c));
        EXPECT_EQ(v.rhoV, -250.0);
        EXPECT_NEAR(v.T, 20.0 + c, 1e-9);
        EXPECT_NEAR(v.H, 4186.0 * (20.0 + c), 1e-6);
        // No equation for Cp was compiled; 4186 is the slope of H = 4186*T.
        EXPECT_NEAR(v.Cp, 4186.0, 1e-4);
        EXPECT_NEAR(v.rhoH, 1000.0 * 4186.0 * (20.0 + c), 1e-3);
        EXPECT_EQ(v.epsilon, 1.0);
        EXPECT_EQ(v.mu, 0.001);
        EXPECT_EQ(v.lambda, 0.6);
        EXPECT_NEAR(v.q, 2.0 * (20.0 + c), 1e-9);
        EXPECT_EQ(v.dpdx, 0.0);
        EXPECT_EQ(v.convX, 0.0);
        // Type 0 conserves rho*phi, type 1 phi itself.
        EXPECT_EQ(v.phiCons[0], 1000.0 * phi0[c]);
        // In cell 1 the first scalar is conserved as 1000 * 3 = 3000, while the second stays 4.
        EXPECT_EQ(v.phiCons[1], 4.0);
        EXPECT_EQ(v.cphi[0], 0.1);
        EXPECT_EQ(v.Sphi[0], phi0[c]);
    }
    // Cell 0 (centroid (1, 1/3)): neighbours 1 at (5/3, 1) and 3 at (1/3, 1),
    // the bottom edge mirrors the centroid to (1, -1/3) with phi of cell 0.
    // dphi/dx = (3 - 2) / (4/3), dphi/dy = ((3 + 2)/2 - 1) / (4/3).
    EXPECT_NEAR(s.cell[0].cur.dphidx[0], 0.75, 1e-12);
    // The gradient is that of the plane through the three points. Midway between the two
    // neighbours, at (1, 1), it has the value 2.5; at the mirrored point, 4/3 lower, it has 1, so
    // the slope is 1.5 / (4/3) = 1.125.
    EXPECT_NEAR(s.cell[0].cur.dphidy[0], 1.125, 1e-12);
    // A uniform scalar has no gradient.
    EXPECT_NEAR(s.cell[0].cur.dphidx[1], 0.0, 1e-12);
    EXPECT_NEAR(s.cell[0].cur.dphidy[1], 0.0, 1e-12);
    // A fresh start has no earlier step, so the previous face values begin at zero, unlike after a
    // restart.
    for (const RVelaFace& f : s.face) {
        EXPECT_EQ(f.prev[fvRhoUBar], 0.0);
        EXPECT_EQ(f.prev[fvUBar], 0.0);
    }
    // The face terms follow: an inner face carries the mean cell velocity.
    const RVelaFace& inner = s.face[0]; // between cells 0 and 1 of equal area
    // Cells 0 and 1 start with u = 0.5 and 1.5, so the face between them gets 1.0.
    EXPECT_NEAR(inner.cur[fvUBar], 0.5 * (0.5 + 1.5), 1e-12);
}

// The given velocity of 3 and 4 is dropped, and rhoU with it, while the given temperature of 50 is
// kept.
TEST(StartState, SolidCellsStartAtRest) {
    Solver run({}, 1000);
    compileWater(run);
    std::vector<RInitialValue> iv(4);
    for (RInitialValue& v : iv) {
        v.u = 3.0;
        v.v = 4.0;
        v.T = 50.0;
    }
    ASSERT_EQ(run.s->InitCondition(iv.data()), 0);
    for (const RVelaCell& c : run.s->cell) {
        EXPECT_EQ(c.cur.u, 0.0);
        EXPECT_EQ(c.cur.v, 0.0);
        EXPECT_EQ(c.cur.rhoU, 0.0);
        EXPECT_EQ(c.cur.epsilon, 1.0);
        EXPECT_NEAR(c.cur.T, 50.0, 1e-9);
    }
}

TEST(StartState, FixedFlowComesFromTheRestartFileAtTimeZero) {
    TempFolder dir;
    const std::string path = dir.file("case.TVR");
    Solver w;
    fillState(*w.s);
    writeRestart(*w.s, path);

    Solver run;
    compileWater(run);
    RVela& s = *run.s;
    // With noFlow set, InitCondition itself reads the restart file for the flow, so the test makes
    // no call to rstin. Temperature still comes from the initial values, and the time starts at 0
    // although the file says 3.75.
    s.noFlow = true;
    s.restartFileName = path;
    std::vector<RInitialValue> iv(4);
    for (RInitialValue& v : iv)
        v.T = 30.0;
    ASSERT_EQ(s.InitCondition(iv.data()), 0);
    EXPECT_EQ(s.time, 0.0);
    for (int c = 0; c < 4; ++c) {
        const CVAR& v = s.cell[c].cur;
        EXPECT_EQ(v.p, cellValue(c, 0));
        EXPECT_EQ(v.u, cellValue(c, 1));
        // The density comes from the compiled equation, not from the file: cell 0 has u = -2.875,
        // so rhoU is -2875.
        EXPECT_EQ(v.rhoU, cellValue(c, 1) * 1000.0);
        EXPECT_NEAR(v.T, 30.0, 1e-9); // the temperature is the initial one
    }
    // The fixed flow keeps the file's face values, and the previous momentum
    // is the file's.
    for (int f = 0; f < s.nFace; ++f) {
        EXPECT_EQ(s.face[f].cur[fvRhoUf], faceValue(f, fvRhoUf));
        EXPECT_EQ(s.face[f].prev[fvRhoUBar], faceValue(f, fvRhoUBar));
        EXPECT_EQ(s.face[f].prev[fvUBar], 0.0);
    }
    // Without the file the fixed flow cannot start.
    Solver again;
    // The equations are compiled here too, so the absent file is the only reason left for the
    // start to fail.
    compileWater(again);
    again.s->noFlow = true;
    again.s->restartFileName = dir.file("gone.TVR");
    // InitCondition reports 1 here, although rstin itself gives 2 for a missing file.
    EXPECT_EQ(again.s->InitCondition(iv.data()), 1);
}

TEST(StartState, RestartCompletesTheStateFromTheFile) {
    TempFolder dir;
    const std::string path = dir.file("case.TVR");
    Solver w(twoScalars());
    fillState(*w.s);
    // One temperature for all cells gives the same H and q everywhere: 4186 * 40 and 2 * 40 = 80.
    for (RVelaCell& c : w.s->cell)
        c.cur.T = 40.0;
    writeRestart(*w.s, path);

    Solver run(twoScalars());
    compileWater(run);
    RVela& s = *run.s;
    s.restartFileName = path;
    ASSERT_EQ(rstin(s, 0), 0);
    // Must follow rstin: the file holds no density, enthalpy or source, so RestartCondition works
    // them out from the restored T, velocity and scalars. It leaves the restored time as it is.
    s.RestartCondition();
    EXPECT_EQ(s.time, 3.75);
    for (int c = 0; c < 4; ++c) {
        const CVAR& v = s.cell[c].cur;
        EXPECT_EQ(v.rho, 1000.0);
        EXPECT_EQ(v.rhoU, 1000.0 * cellValue(c, 1));
        EXPECT_NEAR(v.T, 40.0, 1e-9);
        EXPECT_NEAR(v.H, 4186.0 * 40.0, 1e-6);
        EXPECT_NEAR(v.q, 80.0, 1e-9);
        EXPECT_EQ(v.phiCons[0], 1000.0 * cellValue(c, 20));
        EXPECT_EQ(v.phiCons[1], cellValue(c, 21));
    }
    for (int f = 0; f < s.nFace; ++f) {
        // The file's current momentum becomes the previous one for the first step after the
        // restart, while the previous fvUBar stays zero.
        EXPECT_EQ(s.face[f].prev[fvRhoUBar], faceValue(f, fvRhoUBar));
        EXPECT_EQ(s.face[f].prev[fvRhoVBar], faceValue(f, fvRhoVBar));
        EXPECT_EQ(s.face[f].prev[fvUBar], 0.0);
    }
}
