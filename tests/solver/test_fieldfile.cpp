// The field file: header, mesh and records against text worked out by hand
// from the file's formats for the four-triangle square.
#include "restart_support.h"

#include "solver/FieldFile.h"

#include "document/CommaText.h"
#include "document/VersionInfo.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace runfiles;

namespace {

// Ends every line with CR LF, the last one included, so the expected text can be compared with the
// file byte for byte.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// The square's cells with hand-picked values; the face velocity is the linear
// field u = 1 - y, v = x, whose vorticity dv/dx - du/dy is 2 everywhere.
void fillRecord(RVela& s) {
    // Current and previous density are equal, so the record made from these values has a density
    // rate of 0 and flag 0. A test that wants the flag changes prev.rho afterwards.
    s.time = 0.5;
    s.delt = 0.1;
    s.uScale = 1.0;
    for (int c = 0; c < s.nCell; ++c) {
        CVAR& v = s.cell[c].cur;
        v.p = c + 0.5;
        v.rho = 1000.0;
        v.u = 0.25 * c;
        v.v = -0.5;
        v.S = 0.0;
        v.epsilon = 1.0;
        v.mu = 1e-3;
        v.force[0] = 0.0;
        v.force[1] = -9.8;
        v.T = 20.0 + c;
        v.lambda = 0.6;
        v.q = 0.0;
        v.H = 1.5;
        v.Cp = 4186.0;
        v.phi = {double(c), 2.5};
        v.cphi = {0.1, 0.0};
        v.Sphi = {-1.0, 0.125};
        s.cell[c].prev.rho = 1000.0;
    }
    // The field is linear, so its value at an edge's midpoint is its exact mean along that edge.
    // Around cell 0 the circulation is 2 along the bottom, 1 up to the centre and -1 back to the
    // corner; the sum of 2 over the area of 1 is the vorticity expected in the record.
    for (RVelaFace& f : s.face) {
        const auto& a = s.nodeXY[f.node[0]];
        const auto& b = s.nodeXY[f.node[1]];
        const double xm = 0.5 * (a[0] + b[0]);
        const double ym = 0.5 * (a[1] + b[1]);
        f.cur[fvUf] = 1.0 - ym;
        f.cur[fvVf] = xm;
        f.cur[fvRhoUf] = 1000.0 * (1.0 - ym);
        f.cur[fvRhoVf] = 1000.0 * xm;
    }
}

// Numbers are compared as text with 14 decimals, so rounding of the last digit counts: 1/3 ends in
// 3, but 5/3 is rounded up and ends in 7.
const std::string zero = "0.00000000000000E+00";
const std::string one = "1.00000000000000E+00";
const std::string two = "2.00000000000000E+00";
const std::string third = "3.33333333333333E-01";
const std::string fiveThirds = "1.66666666666667E+00";

// Text of the part figout writes: version, flags, the counts of nodes, cells and faces, then one
// line for each of them. The version is taken from VersionInfo and padded with zeros to eight
// digits, so a new version number needs no edit here.
std::vector<std::string> expectedHeader() {
    const int32_t version = VersionInfo(std::string());
    std::string v = std::to_string(version);
    v = std::string(v.size() < 8 ? 8 - v.size() : 0, '0') + v;
    std::vector<std::string> l = {v, "1 1 0 2", "5,4,8"};
    // Nodes: index, x, y, area of the cells around, interior flag, the ring.
    l.push_back(I(0, 5) + E23(zero) + E23(zero) + E23(two) + I(0, 6) + I(2, 6) + I(0, 6) + I(0, 6) +
                I(3, 6) + I(1, 6));
    l.push_back(I(1, 5) + E23(two) + E23(zero) + E23(two) + I(0, 6) + I(2, 6) + I(1, 6) + I(0, 6) +
                I(0, 6) + I(1, 6));
    l.push_back(I(2, 5) + E23(two) + E23(two) + E23(two) + I(0, 6) + I(2, 6) + I(2, 6) + I(0, 6) +
                I(1, 6) + I(1, 6));
    l.push_back(I(3, 5) + E23(zero) + E23(two) + E23(two) + I(0, 6) + I(2, 6) + I(3, 6) + I(0, 6) +
                I(2, 6) + I(1, 6));
    // After the flag, -1 for this interior node and 0 for the corners, comes the number of cells
    // around the node, then a pair for each: the cell and the node's place among its corners. The
    // centre is corner 2 of all four cells, and its area is their sum, 4.
    l.push_back(I(4, 5) + E23(one) + E23(one) + E23("4.00000000000000E+00") + I(-1, 6) + I(4, 6) +
                I(1, 6) + I(2, 6) + I(2, 6) + I(2, 6) + I(3, 6) + I(2, 6) + I(0, 6) + I(2, 6));
    // Cells: corners, neighbours, faces, centroid, area, region.
    auto cellLine = [](int c, std::array<int, 9> ints, const std::string& x, const std::string& y) {
        std::string s = I(c, 5);
        for (int v : ints)
            s += I(v, 6);
        return s + E23(x) + E23(y) + E23(one) + I(0, 6);
    };
    // Neighbour k lies across the edge opposite corner k, and face k is that edge. In cell 0 the
    // edge opposite corner 0 runs from node 1 to node 4, so it has neighbour 1 and face 0; the
    // edge opposite the centre is the outer side, with neighbour -1.
    l.push_back(cellLine(0, {0, 1, 4, 1, 3, -1, 0, 1, 2}, one, third));
    l.push_back(cellLine(1, {1, 2, 4, 2, 0, -1, 3, 0, 4}, fiveThirds, one));
    l.push_back(cellLine(2, {2, 3, 4, 3, 1, -1, 5, 3, 6}, one, fiveThirds));
    l.push_back(cellLine(3, {3, 0, 4, 0, 2, -1, 1, 5, 7}, third, one));
    // A face line holds its index, its two nodes, 0 inside or the side's code 1 to 4, and the
    // cells on both sides, with -1 for none. Faces are numbered as the cells first meet them: cell
    // 0 brings 0, 1 and 2, while cell 1 shares face 0 and adds 3 and 4.
    for (const char* f : {"0,1,4,0,0,1", "1,4,0,0,0,3", "2,0,1,1,0,-1", "3,2,4,0,1,2",
                          "4,1,2,2,1,-1", "5,3,4,0,2,3", "6,2,3,3,2,-1", "7,3,0,4,3,-1"})
        l.push_back(f);
    return l;
}

// Text of the record filout writes for the values of fillRecord: flow, temperature and the two
// scalars, each opened by a line of four numbers and a title, then a closing line of four -1. The
// flag is the last number of the flow group's line.
std::vector<std::string> expectedRecord(const std::string& flag) {
    std::vector<std::string> l = {"time=  5.0000000E-01", "0,0,1," + flag, "flow field"};
    const char* p[4] = {"5.00000000000000E-01", "1.50000000000000E+00", "2.50000000000000E+00",
                        "3.50000000000000E+00"};
    const char* u[4] = {"0.00000000000000E+00", "2.50000000000000E-01", "5.00000000000000E-01",
                        "7.50000000000000E-01"};
    // The columns after the index are p, rho, u, v, S, vorticity, epsilon, mu and the two force
    // components. The vorticity of 2 is the only one that fillRecord does not set itself.
    for (int c = 0; c < 4; ++c)
        l.push_back(I(c, 5) + E23(p[c]) + E23("1.00000000000000E+03") + E23(u[c]) +
                    E23("-5.00000000000000E-01") + E23(zero) + E23(two) + E23(one) +
                    E23("1.00000000000000E-03") + E23(zero) + E23("-9.80000000000000E+00"));
    // Face velocity at the midpoints and the momentum at density 1000.
    const char* faces[8][4] = {
        {"5.00000000000000E-01", "1.50000000000000E+00", "5.00000000000000E+02",
         "1.50000000000000E+03"},
        {"5.00000000000000E-01", "5.00000000000000E-01", "5.00000000000000E+02",
         "5.00000000000000E+02"},
        {"1.00000000000000E+00", "1.00000000000000E+00", "1.00000000000000E+03",
         "1.00000000000000E+03"},
        {"-5.00000000000000E-01", "1.50000000000000E+00", "-5.00000000000000E+02",
         "1.50000000000000E+03"},
        {"0.00000000000000E+00", "2.00000000000000E+00", "0.00000000000000E+00",
         "2.00000000000000E+03"},
        {"-5.00000000000000E-01", "5.00000000000000E-01", "-5.00000000000000E+02",
         "5.00000000000000E+02"},
        {"-1.00000000000000E+00", "1.00000000000000E+00", "-1.00000000000000E+03",
         "1.00000000000000E+03"},
        {"0.00000000000000E+00", "0.00000000000000E+00", "0.00000000000000E+00",
         "0.00000000000000E+00"},
    };
    for (int f = 0; f < 8; ++f)
        l.push_back(I(f, 5) + E23(faces[f][0]) + E23(faces[f][1]) + E23(faces[f][2]) +
                    E23(faces[f][3]));
    l.push_back("1,0,1,1");
    l.push_back("temperature");
    const char* T[4] = {"2.00000000000000E+01", "2.10000000000000E+01", "2.20000000000000E+01",
                        "2.30000000000000E+01"};
    // Columns: T, lambda, q, H and Cp.
    for (int c = 0; c < 4; ++c)
        l.push_back(I(c, 5) + E23(T[c]) + E23("6.00000000000000E-01") + E23(zero) +
                    E23("1.50000000000000E+00") + E23("4.18600000000000E+03"));
    l.push_back("2,0,1,1");
    l.push_back("phiA");
    const char* phi[4] = {"0.00000000000000E+00", "1.00000000000000E+00", "2.00000000000000E+00",
                          "3.00000000000000E+00"};
    // Columns: phi, cphi and Sphi. The second number of the group's opening line is the scalar's
    // index, 0 here and 1 for phiB.
    for (int c = 0; c < 4; ++c)
        l.push_back(I(c, 5) + E23(phi[c]) + E23("1.00000000000000E-01") +
                    E23("-1.00000000000000E+00"));
    l.push_back("2,1,0,0");
    l.push_back("phiB");
    for (int c = 0; c < 4; ++c)
        l.push_back(I(c, 5) + E23("2.50000000000000E+00") + E23(zero) +
                    E23("1.25000000000000E-01"));
    l.push_back("-1,-1,-1,-1");
    return l;
}

// Gives each test its own folder and a filled four-cell solver with heat and two scalars. Nothing
// is written in SetUp, so a test has to call figout before filout to get a complete file.
struct FieldFileTest : ::testing::Test {
    TempFolder dir;
    Solver run{twoScalars()};
    RVela& s() { return *run.s; }
    void SetUp() override {
        ASSERT_TRUE(run.s);
        s().heat = true;
        s().fieldFileName = dir.file("case.TVO");
        fillRecord(s());
    }
    // The bytes of the working file, whose name is the field file's with a "$" behind it.
    std::string working() { return readBytes(s().fieldFileName + "$"); }
};

} // namespace

TEST_F(FieldFileTest, HeaderMeshAndOneRecordMatchTheHandWrittenFile) {
    figout(s());
    EXPECT_EQ(working(), joinLines(expectedHeader()));
    // Set by hand so that the check below proves that filout clears it.
    s().resultPending = 1;
    filout(s());
    EXPECT_EQ(s().resultPending, 0);
    std::vector<std::string> all = expectedHeader();
    for (const std::string& l : expectedRecord("0"))
        all.push_back(l);
    EXPECT_EQ(working(), joinLines(all));
    // Only the working file is written; the result file is the end handler's.
    EXPECT_FALSE(std::filesystem::exists(s().fieldFileName));
    for (int c = 0; c < 4; ++c)
        EXPECT_DOUBLE_EQ(s().vorticity[c], 2.0);
}

TEST_F(FieldFileTest, RecordsAppendAndTheDensityFlagFollowsTheChangeOverTheStep) {
    figout(s());
    filout(s());
    // A density change of 10 in 1000 over a step of 0.1 against a momentum
    // scale of 1 is a rate of 0.1: no stream function for that record.
    s().cell[2].prev.rho = 990.0;
    // One changed cell is enough to flag the whole record. The previous density is not written, so
    // the rest of the record stays the same. The rate is relative to the current density:
    // 10/1000/0.1 is 0.1, whereas dividing by 990 would give 0.10101 and fail.
    filout(s());
    EXPECT_NEAR(s().densityRate, 0.1, 1e-12);
    std::vector<std::string> all = expectedHeader();
    for (const std::string& l : expectedRecord("0"))
        all.push_back(l);
    for (const std::string& l : expectedRecord("1"))
        all.push_back(l);
    EXPECT_EQ(working(), joinLines(all));
}

TEST_F(FieldFileTest, TheStartRecordHasNoDensityFlag) {
    // Before the first step the previous level is empty and the scale 0.
    for (RVelaCell& c : s().cell)
        c.prev.rho = 0.0;
    // A density of 1000 against 0, divided by a zero scale, has no finite rate; the record must
    // get exactly 0 and flag 0 instead.
    s().uScale = 0.0;
    figout(s());
    filout(s());
    EXPECT_EQ(s().densityRate, 0.0);
    // The leading line end makes the match start at the beginning of a line.
    EXPECT_NE(working().find("\r\n0,0,1,0\r\nflow field\r\n"), std::string::npos);
}

TEST_F(FieldFileTest, WithoutScalarsARecordEndsAfterTheTemperatureBlock) {
    Solver plain;
    ASSERT_TRUE(plain.s);
    RVela& p = *plain.s;
    p.fieldFileName = dir.file("plain.TVO");
    // This puts phi values into the solver without scalars too, yet none of them may reach the
    // file.
    fillRecord(p);
    figout(p);
    filout(p);
    std::vector<std::string> lines;
    ASSERT_TRUE(
        platform::ReadTextLines(p.fieldFileName + "$", platform::TextEncoding::ANSI(), lines));
    // Guards the subtractions below, which would wrap around in an unsigned size if there were
    // fewer lines.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "1 0 0 0");
    EXPECT_EQ(lines.back(), "-1,-1,-1,-1");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 5), I(3, 5));
    // Counted from the end: the closing line, the four cells, then the title of the temperature
    // block.
    EXPECT_EQ(lines[lines.size() - 6], "temperature");
}

TEST_F(FieldFileTest, FigoutReplacesAnOldWorkingFile) {
    // Had figout appended as filout does, this line would stand before the version and the
    // comparison would fail.
    writeBytes(s().fieldFileName + "$", "old content that is longer than nothing\r\n");
    figout(s());
    EXPECT_EQ(working(), joinLines(expectedHeader()));
}

TEST_F(FieldFileTest, AFileThatCannotBeWrittenIsReportedToTheCaller) {
    s().fieldFileName = dir.file("missing/folder/case.TVO");
    EXPECT_THROW(figout(s()), std::runtime_error);
    // filout has to report the failure by itself, not rely on an earlier figout.
    EXPECT_THROW(filout(s()), std::runtime_error);
}

// Indices as wide as their field get a blank before them, so that a reader
// that splits on blanks sees every number of a large mesh.
TEST_F(FieldFileTest, WideIndicesStaySeparated) {
    const int big = 10001; // cell 10000 fills the five places of its index
    RVelaCell model = s().cell[0];
    // The added cells are copies of cell 0 and describe no real geometry; only the layout of the
    // lines matters here. nCell and vorticity are brought to the same size by hand.
    s().cell.resize(big, model);
    s().nCell = big;
    // Each of these three values takes six characters, the minus sign included, and so fills its
    // six-place field completely.
    s().cell[10000].neighbor[0] = 123456;
    s().cell[10000].node[1] = -99999;
    s().node[4].cellList[0] = 100000;
    s().vorticity.assign(big, 0.0);
    figout(s());
    filout(s());
    std::vector<std::string> lines;
    ASSERT_TRUE(
        platform::ReadTextLines(s().fieldFileName + "$", platform::TextEncoding::ANSI(), lines));
    // Header, nodes, cells and faces, then the flow group with its three opening lines, the
    // temperature group, two scalar groups and the closing line: 50039 lines in all.
    ASSERT_EQ(lines.size(), 3u + 5 + big + 8 + 3 + big + 8 + 2 + big + 2 * (2 + big) + 1);
    const auto node4 = tarvo::SplitCommaText(lines[3 + 4]);
    // Six items up to the number of cells, then four pairs; item 6 is the first cell of the ring.
    ASSERT_EQ(node4.size(), 6u + 8);
    EXPECT_EQ(node4[6], "100000");
    const std::string& cellLine = lines[3 + 5 + 10000];
    EXPECT_EQ(cellLine.substr(0, 6), " 10000");
    const auto cell = tarvo::SplitCommaText(cellLine);
    // Index, three corners, three neighbours, three faces, centroid x and y, area and region.
    // Corner 1 is therefore item 2 and neighbour 0 is item 4.
    ASSERT_EQ(cell.size(), 14u);
    EXPECT_EQ(cell[0], "10000");
    EXPECT_EQ(cell[2], "-99999");
    EXPECT_EQ(cell[4], "123456");
    // A cell below 10000 keeps its exact layout.
    EXPECT_EQ(lines[3 + 5 + 9999].substr(0, 5), " 9999");
    // Skips the mesh part and the record's three opening lines to reach the flow line of cell
    // 10000: its index and ten values.
    const auto flow = tarvo::SplitCommaText(lines[3 + 5 + big + 8 + 3 + 10000]);
    ASSERT_EQ(flow.size(), 11u);
    EXPECT_EQ(flow[0], "10000");
}
