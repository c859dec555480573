// The field-file reader: a two-cell, two-record file worked out by hand, a
// table of truncated, corrupt and out-of-range files, records whose groups do
// not match the header, and gradients on a larger mesh.
#include "platform/NumberFormat.h"
#include "results/ResultModel.h"
#include "tests/platform/temp_folder_support.h"
#include "tests/results/field_fixture_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Unit square split along the diagonal 2-0: cell 0 = (0,1,2) fluid, cell 1 =
// (0,2,3) solid. Faces 0-1, 1-2, 2-0, 2-3, 3-0.
const std::vector<std::string> kHeader = {
    "01010101",
    "1 1 0 1",
    "4,2,5",
    "    0 0.00000000000000E+00 0.00000000000000E+00 2.50000000000000E-01     0     2     0     0  "
    "   1     0",
    "    1 1.00000000000000E+00 0.00000000000000E+00 1.66666666666667E-01     0     1     0     1",
    "    2 1.00000000000000E+00 1.00000000000000E+00 3.33333333333333E-01     0     2     0     2  "
    "   1     1",
    "    3 0.00000000000000E+00 1.00000000000000E+00 1.66666666666667E-01     0     1     1     2",
    "    0     0     1     2    -1     1    -1     1     2     0 6.66666666666667E-01 "
    "3.33333333333333E-01 5.00000000000000E-01     0",
    "    1     0     2     3    -1    -1     0     3     4     2 3.33333333333333E-01 "
    "6.66666666666667E-01 5.00000000000000E-01  1000",
    "0,0,1,1,0,-1",
    "1,1,2,1,0,-1",
    "2,2,0,0,0,1",
    "3,2,3,1,1,-1",
    "4,3,0,1,1,-1",
};

// Record 1 (t = 0.5): face velocity u = 1 + 2x + 3y, v = -1 + 0.5x - 4y at
// the face midpoints; (gf, hf) chosen so that the face fluxes are 2, 3, 5, 1
// and 0.5. Record 2 (t = 1): every face value doubled, other pressures.
std::vector<std::string> record(int n) {
    // The factor applies to the face values and the temperature only. Pressures are set separately
    // for each record and the dye stays the same, so a value left over from record 1 shows up in
    // the checks after record 2.
    const double s = n == 1 ? 1.0 : 2.0;
    // E23 appends to a string it is given. Returning a fresh string lets the lines below be built
    // as one chain of +.
    auto E = [](double v) {
        std::string out;
        fieldfixture::E23(out, v);
        return out;
    };
    std::vector<std::string> r;
    r.push_back(n == 1 ? "time=  5.0000000E-01" : "time=  1.0000000E+00");
    // Only the fourth item differs between the records. It is the value expected in
    // resultBlockFlag, 0 after the first record and 1 after the second.
    r.push_back(n == 1 ? "0,0,1,0" : "0,0,1,1");
    r.push_back("flow field");
    // The pressure gradient depends on p1 - p0, which is 1 in record 1 and -2 in record 2. The
    // expected dpdx therefore goes from -0.75 to 1.5, changing sign as well as size.
    const double p0 = n == 1 ? 0.5 : 2.0, p1 = n == 1 ? 1.5 : 0.0;
    // Ten values follow the cell number. The test pins down the first (p), the second (rho), the
    // seventh (epsilon) and the last two (force), so their order here must not change.
    r.push_back("    0" + E(p0) + E(1000) + E(0.1) + E(0.2) + E(0) + E(2) + E(1) + E(0.001) + E(0) +
                E(-9.8));
    r.push_back("    1" + E(p1) + E(998) + E(0.3) + E(0.4) + E(0) + E(2) + E(0.5) + E(0.002) +
                E(1) + E(-9.8));
    // Midpoints in face order 0-1, 1-2, 2-0, 2-3, 3-0, from the corners (0,0), (1,0), (1,1),
    // (0,1). They must follow the face lines of kHeader, because the loop pairs them by face
    // number.
    const double mids[5][2] = {{0.5, 0}, {1, 0.5}, {0.5, 0.5}, {0.5, 1}, {0, 0.5}};
    // Pairs (gf, hf) for |dx hf - dy gf|. Face 0 has (dx, dy) = (1, 0), giving 2; face 1 has (0,
    // 1), giving 3; face 2 has (-1, -1), giving |4 + 1| = 5; face 3 has (-1, 0), giving 1; face 4
    // has (0, -1), giving 0.5.
    const double gh[5][2] = {{0, 2}, {-3, 0}, {1, -4}, {0, 1}, {0.5, 0}};
    for (int f = 0; f < 5; ++f) {
        const double x = mids[f][0], y = mids[f][1];
        r.push_back("    " + std::to_string(f) + E(s * (1 + 2 * x + 3 * y)) +
                    E(s * (-1 + 0.5 * x - 4 * y)) + E(s * gh[f][0]) + E(s * gh[f][1]));
    }
    // The first item of a group line is its kind: 0 for flow, 1 for temperature, 2 for a further
    // scalar. The groups must come in this order, and their number must agree with the header.
    r.push_back("1,0,1,1");
    r.push_back("temperature");
    r.push_back("    0" + E(20 * s) + E(0.6) + E(0) + E(1.5) + E(4186));
    r.push_back("    1" + E(30 * s) + E(0.6) + E(0) + E(1.5) + E(4186));
    r.push_back("2,0,1,1");
    r.push_back("dye");
    r.push_back("    0" + E(1) + E(0.1) + E(0));
    r.push_back("    1" + E(3) + E(0.1) + E(0));
    // Closes the record. A record whose lines are all present but which lacks this marker is still
    // refused as incomplete.
    r.push_back("-1,-1,-1,-1");
    return r;
}

// Gives 14 header lines and two records of 19 lines, 52 in all. Each call builds a new vector, so
// a test can damage its copy without touching the next one.
std::vector<std::string> twoRecordLines() {
    std::vector<std::string> l = kHeader;
    for (int n : {1, 2})
        for (const std::string& s : record(n))
            l.push_back(s);
    return l;
}

// Every line, the last one included, gets a two-byte line end. The truncation test counts on this
// when it works out byte offsets from joined text.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Hands the model a line source in memory instead of a file. The model takes ownership of it and
// later ReadOutData calls go on from where the header ended, so header and records must be in the
// same text.
int readHeader(RResultModel& m, const std::string& text) {
    return m.ReadFigData(std::make_unique<results::RMemoryLines>(text));
}

} // namespace

TEST(FieldReader, TwoCellsTwoRecordsByHand) {
    RResultModel m;
    ASSERT_EQ(readHeader(m, join(twoRecordLines())), figOK);
    EXPECT_TRUE(m.resultHasFlow);
    EXPECT_TRUE(m.resultHasHeat);
    EXPECT_EQ(m.resultAxisMode, 0);
    EXPECT_EQ(m.resultUASCount, 1);
    EXPECT_EQ(m.resultGridCount, 4);
    EXPECT_EQ(m.resultCellCount, 2);
    EXPECT_EQ(m.resultFaceCount, 5);
    ASSERT_EQ(m.resultGrids.size(), 4u);
    EXPECT_EQ(m.resultGrids[2].x, 1.0);
    EXPECT_EQ(m.resultGrids[2].y, 1.0);
    // Point 2 is the third corner of cell 0 = (0,1,2) and the second corner of cell 1 = (0,2,3),
    // hence the corner indexes 2 and 1, counted from 0. The two lists run in parallel.
    EXPECT_EQ(m.resultGrids[2].cells, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m.resultGrids[2].corners, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m.resultGrids[1].cellCount, 1);
    // These references are taken before any record is read and used after both reads, so the test
    // also relies on ReadOutData filling the existing cells in place and not rebuilding the
    // vector.
    const RCellResult& c0 = m.resultCells[0];
    const RCellResult& c1 = m.resultCells[1];
    EXPECT_EQ(c0.node[2], 2);
    // Entry i of neighbor and face belongs to the side opposite corner i. In cell 0 the side
    // opposite corner 1 is 2-0, shared with cell 1, so neighbor[1] is 1, while the sides opposite
    // corners 0 and 2 lie on the boundary and give -1.
    EXPECT_EQ(c0.neighbor[0], -1);
    EXPECT_EQ(c0.neighbor[1], 1);
    EXPECT_EQ(c1.face[2], 2);
    // The same item of the cell line is kept twice, as an integer and as a double.
    EXPECT_EQ(c1.region, 1000);
    EXPECT_EQ(c1.regionValue, 1000.0);
    EXPECT_EQ(c0.area, 0.5);
    EXPECT_EQ(m.resultFaces[2].node[0], 2);
    EXPECT_EQ(m.resultFaces[2].neighbor, 1);
    EXPECT_EQ(m.resultFaces[4].neighbor, -1);

    ASSERT_EQ(m.ReadOutData(), outOK);
    EXPECT_EQ(m.resultTime, 0.5);
    EXPECT_EQ(m.resultBlockFlag, 0.0);
    EXPECT_EQ(c0.p, 0.5);
    EXPECT_EQ(c1.rho, 998.0);
    EXPECT_EQ(c1.epsilon, 0.5);
    EXPECT_EQ(c1.force[0], 1.0);
    EXPECT_EQ(c0.force[1], -9.8);
    // Face 1 has its midpoint at (1, 0.5), so u = 1 + 2 + 1.5 = 4.5.
    EXPECT_EQ(m.resultFaces[1].uf, 4.5);
    // Largest |dx hf - dy gf| over the faces: face 2 (2 -> 0) gives 5.
    EXPECT_DOUBLE_EQ(m.resultMaxFlux, 5.0);
    // The face velocity is linear, so both cells get its exact gradient.
    for (const RCellResult* c : {&c0, &c1}) {
        EXPECT_NEAR(c->dudx, 2.0, 1e-12);
        EXPECT_NEAR(c->dudy, 3.0, 1e-12);
        EXPECT_NEAR(c->dvdx, 0.5, 1e-12);
        EXPECT_NEAR(c->dvdy, -4.0, 1e-12);
    }
    // Fluid cell 0: mirrored centroids (4/3, 1/3) and (2/3, -1/3) carry its
    // own 0.5, cell 1's centroid (1/3, 2/3) carries 1.5: the plane through
    // them has the gradient (-3/4, 3/4) (p1 - p0). The solid cell gets none.
    EXPECT_NEAR(c0.dpdx, -0.75, 1e-12);
    EXPECT_NEAR(c0.dpdy, 0.75, 1e-12);
    EXPECT_EQ(c1.dpdx, 0.0);
    EXPECT_EQ(c1.dpdy, 0.0);
    ASSERT_EQ(m.resultScalars.size(), 2u);
    EXPECT_EQ(m.resultScalars[0].name, "temperature");
    EXPECT_EQ(m.resultScalars[0].phi, (std::vector<double>{20, 30}));
    EXPECT_EQ(m.resultScalars[0].Cp, (std::vector<double>{4186, 4186}));
    // The temperature is scalar 0 and gets no gradient arrays, unlike the dye below. Code that
    // walks the scalars must not index dphidx without allowing for this.
    EXPECT_TRUE(m.resultScalars[0].dphidx.empty());
    const RCellResultScalar& dye = m.resultScalars[1];
    EXPECT_EQ(dye.name, "dye");
    EXPECT_EQ(dye.attr1, 0);
    EXPECT_EQ(dye.attr2, 1);
    EXPECT_EQ(dye.cphi, (std::vector<double>{0.1, 0.1}));
    // Scalar gradients in every cell, same construction (the solid cell's
    // mirrored points (1/3, 4/3) and (-1/3, 2/3) give the same plane by symmetry).
    for (int c = 0; c < 2; ++c) {
        // The dye goes from 1 in cell 0 to 3 in cell 1. The difference of 2 times the plane's
        // (-3/4, 3/4) gives (-1.5, 1.5).
        EXPECT_NEAR(dye.dphidx[static_cast<size_t>(c)], -1.5, 1e-12);
        EXPECT_NEAR(dye.dphidy[static_cast<size_t>(c)], 1.5, 1e-12);
    }

    ASSERT_EQ(m.ReadOutData(), outOK);
    EXPECT_EQ(m.resultTime, 1.0);
    EXPECT_EQ(m.resultBlockFlag, 1.0);
    // Fluxes are linear in gf and hf, so doubling the face values doubles the maximum from 5 to
    // 10. A maximum carried over from record 1 without being recomputed would fail here.
    EXPECT_DOUBLE_EQ(m.resultMaxFlux, 10.0);
    EXPECT_NEAR(c0.dudx, 4.0, 1e-12);
    EXPECT_NEAR(c0.dvdy, -8.0, 1e-12);
    EXPECT_NEAR(c0.dpdx, 1.5, 1e-12);
    EXPECT_NEAR(c0.dpdy, -1.5, 1e-12);
    EXPECT_EQ(m.resultScalars[0].phi, (std::vector<double>{40, 60}));

    // The end: nothing read, nothing released.
    EXPECT_EQ(m.ReadOutData(), outEndOfFile);
    // Meeting the end of the file leaves the last record in the model, and asking again gives the
    // same answer. This differs from a broken record, after which the scalars are empty.
    EXPECT_EQ(m.resultTime, 1.0);
    EXPECT_EQ(m.resultScalars.size(), 2u);
    EXPECT_EQ(m.ReadOutData(), outEndOfFile);

    // Releases the mesh, the results and the reader together, so the counts and the vectors agree
    // again at zero.
    m.DeleteFileResult();
    EXPECT_EQ(m.resultGridCount, 0);
    EXPECT_EQ(m.resultCellCount, 0);
    EXPECT_EQ(m.resultFaceCount, 0);
    EXPECT_TRUE(m.resultCells.empty());
    EXPECT_EQ(m.resultReader, nullptr);
}

// The same records must come out whichever of the three line ends is used. This goes through the
// overload that takes a folder and a file name, once with a trailing slash on the folder and once
// without.
TEST(FieldReader, SameFileFromDiskWithEveryLineEnd) {
    TempFolder dir;
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& l : twoRecordLines())
            text += l + end;
        writeBytes(dir.file("a.TVO"), text);
        RResultModel m;
        ASSERT_EQ(m.ReadFigData(dir.path() + "/", "a.TVO"), figOK);
        ASSERT_EQ(m.ReadOutData(), outOK);
        ASSERT_EQ(m.ReadOutData(), outOK);
        EXPECT_EQ(m.resultTime, 1.0);
        EXPECT_EQ(m.ReadOutData(), outEndOfFile);
        // Without the last line end too.
        writeBytes(dir.file("b.TVO"), text.substr(0, text.size() - end.size()));
        // The model is reused after its first file was read to the end, so opening a new file must
        // replace the old reader and start again at the first record.
        ASSERT_EQ(m.ReadFigData(dir.path(), "b.TVO"), figOK);
        ASSERT_EQ(m.ReadOutData(), outOK);
        ASSERT_EQ(m.ReadOutData(), outOK);
        EXPECT_EQ(m.ReadOutData(), outEndOfFile);
    }
}

TEST(FieldReader, MissingFileOrFolderCannotBeOpened) {
    TempFolder dir;
    RResultModel m;
    EXPECT_EQ(m.ReadFigData(dir.path() + "/", "none.TVO"), figCannotOpen);
    // A folder that bears the name of the file exists but holds no lines to read. It must be
    // reported as impossible to open, not as an invalid file.
    std::filesystem::create_directory(dir.file("dir.TVO"));
    EXPECT_EQ(m.ReadFigData(dir.path() + "/", "dir.TVO"), figCannotOpen);
    EXPECT_EQ(m.resultReader, nullptr);
    // With no reader the answer is outIncomplete, not outEndOfFile, so a caller cannot take a
    // failed open for a file that simply has no more records.
    EXPECT_EQ(m.ReadOutData(), outIncomplete);
}

// A change to the two-record file and the code it must give: header faults
// give 2 from ReadFigData, record faults -1 from the first or second record.
struct BadFile {
    const char* what;
    // A std::function lets the table hold both the generated one-item changes and the lambdas that
    // erase, resize or move lines.
    std::function<void(std::vector<std::string>&)> change;
    int header;       // expected ReadFigData code
    int firstRecord;  // expected code of the first ReadOutData (when header is 0)
    // Compared only when the first record did not give -1. After a -1 the test demands another -1
    // whatever stands here.
    int secondRecord; // and of the second
};

// Replaces one item, counted from 0, and writes the line back with single separators, so column
// widths are lost. The item must exist, as the index is not checked.
void setItem(std::vector<std::string>& lines, size_t line, size_t item, const std::string& text) {
    std::istringstream in(lines[line]);
    std::vector<std::string> items;
    std::string s;
    while (in >> s)
        items.push_back(s);
    // A line that is one word with commas in it is split at the commas instead: item 1 of "4,2,5"
    // set to "-2" gives "4,-2,5". A single word without a comma, such as the version line, stays
    // on the blank path, where item 0 is the whole line.
    if (items.size() == 1 && lines[line].find(',') != std::string::npos) {
        items.clear();
        std::istringstream c(lines[line]);
        while (std::getline(c, s, ','))
            items.push_back(s);
        items[item] = text;
        std::string out;
        for (size_t i = 0; i < items.size(); ++i)
            out += (i ? "," : "") + items[i];
        lines[line] = out;
        return;
    }
    items[item] = text;
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? " " : "") + items[i];
    lines[line] = out;
}

// Line numbers in the two-record file.
constexpr size_t kGrid0 = 3, kCell0 = 7, kCell1 = 8, kFace0 = 9, kRec1 = 14;
// One time line, 9 flow lines (group line, name, 2 cells, 5 faces), 4 for the temperature, 4 for
// the dye and the end marker. The offsets added to kRec1 in the table below depend on this layout:
// +3 is the first flow cell, +10 the temperature group, +14 the dye group.
constexpr size_t kRecLen = 19; // lines per record

TEST(FieldReader, BadFilesGiveTheirCode) {
    // Makes a change that sets a single item. The inner lambda captures by value because it runs
    // long after this call has returned.
    auto item = [](size_t line, size_t i, const char* text) {
        return [=](std::vector<std::string>& l) { setItem(l, line, i, text); };
    };
    // Item numbers count from 0 with the line's own number as item 0. A grid line has x and y at 1
    // and 2, the cell count at 5, then pairs of cell and corner. A cell line has corners at 1-3,
    // neighbours at 4-6, faces at 7-9, area at 12 and region at 13. A face line has its nodes at 1
    // and 2, the owner at 4 and the neighbour at 5.
    const std::vector<BadFile> table = {
        {"version not a number", item(0, 0, "V1"), 2, 0, 0},
        {"flags missing an item", [](auto& l) { l[1] = "1 1 0"; }, 2, 0, 0},
        {"coordinate mode 3", item(1, 2, "3"), 2, 0, 0},
        {"negative scalar count", item(1, 3, "-1"), 2, 0, 0},
        {"negative cell count", item(2, 1, "-2"), 2, 0, 0},
        {"huge grid count, short file", item(2, 0, "2000000000"), 2, 0, 0},
        {"count beyond int", item(2, 0, "99999999999"), 2, 0, 0},
        {"grid x not a number", item(kGrid0, 1, "1.0E+00x"), 2, 0, 0},
        {"grid x nan", item(kGrid0, 1, "nan"), 2, 0, 0},
        {"grid y inf", item(kGrid0, 2, "inf"), 2, 0, 0},
        {"grid x overflow", item(kGrid0, 1, "1E+999"), 2, 0, 0},
        {"more cells at a point than listed", item(kGrid0, 5, "3"), 2, 0, 0},
        {"more cells at a point than the mesh has", item(kGrid0, 5, "2147483647"), 2, 0, 0},
        {"negative cells at a point", item(kGrid0, 5, "-1"), 2, 0, 0},
        {"point's cell out of range", item(kGrid0, 8, "2"), 2, 0, 0},
        {"point's cell negative", item(kGrid0, 6, "-1"), 2, 0, 0},
        {"point's corner 3", item(kGrid0, 7, "3"), 2, 0, 0},
        {"cell corner out of range", item(kCell0, 2, "4"), 2, 0, 0},
        {"cell corner negative", item(kCell0, 1, "-1"), 2, 0, 0},
        {"cell neighbour out of range", item(kCell0, 5, "2"), 2, 0, 0},
        {"cell face out of range", item(kCell1, 7, "5"), 2, 0, 0},
        {"cell face negative", item(kCell1, 7, "-1"), 2, 0, 0},
        {"cell area text", item(kCell0, 12, "x"), 2, 0, 0},
        {"region below -1", item(kCell1, 13, "-2"), 2, 0, 0},
        {"region a real number", item(kCell1, 13, "1000.5"), 2, 0, 0},
        {"cell line short", [](auto& l) { l[kCell0] = l[kCell0].substr(0, 60); }, 2, 0, 0},
        {"face node out of range", item(kFace0, 2, "4"), 2, 0, 0},
        {"face owner negative", item(kFace0, 4, "-1"), 2, 0, 0},
        {"face owner out of range", item(kFace0, 4, "2"), 2, 0, 0},
        {"face neighbour out of range", item(kFace0 + 2, 5, "2"), 2, 0, 0},
        {"face line missing an item", [](auto& l) { l[kFace0] = "0,0,1,1,0"; }, 2, 0, 0},
        {"region -1 is a documented value", item(kCell1, 13, "-1"), 0, 0, 0},
        {"neighbour -7 reads as none", item(kCell0, 4, "-7"), 0, 0, 0},
        {"a quoted value reads as comma text has it", item(kRec1 + 3, 1, "\"5.0E-01\""), 0, 0, 0},
        {"a quoted value that is no number", item(kRec1 + 3, 2, "\"1 2\""), 0, -1, -1},
        {"time not a number", item(kRec1, 1, "x"), 0, -1, -1},
        {"no time value", [](auto& l) { l[kRec1] = "time="; }, 0, -1, -1},
        {"pressure text", item(kRec1 + 3, 1, "p"), 0, -1, -1},
        {"face value nan", item(kRec1 + 6, 4, "NAN"), 0, -1, -1},
        {"flow kind line without flag", [](auto& l) { l[kRec1 + 1] = "0,0,1"; }, 0, -1, -1},
        {"temperature line short", [](auto& l) { l[kRec1 + 12] = "    0 2.0E+01 0.6 0 1.5"; }, 0,
         -1, -1},
        {"scalar line short", [](auto& l) { l[kRec1 + 16] = "    0 1.0"; }, 0, -1, -1},
        {"temperature group missing",
         [](auto& l) { l.erase(l.begin() + kRec1 + 10, l.begin() + kRec1 + 14); }, 0, -1, -1},
        {"scalar group missing",
         [](auto& l) { l.erase(l.begin() + kRec1 + 14, l.begin() + kRec1 + 18); }, 0, -1, -1},
        {"flow group missing",
         [](auto& l) { l.erase(l.begin() + kRec1 + 1, l.begin() + kRec1 + 10); }, 0, -1, -1},
        {"header announces two scalars", item(1, 3, "2"), 0, -1, -1},
        {"header announces no scalars", item(1, 3, "0"), 0, -1, -1},
        {"a group of kind 3", item(kRec1 + 14, 0, "3"), 0, -1, -1},
        {"groups out of order",
         [](auto& l) {
             // The four temperature lines are copied before they are erased, then put back right
             // after the time line. The record keeps all its lines and only the order is wrong.
             std::vector<std::string> temp(l.begin() + kRec1 + 10, l.begin() + kRec1 + 14);
             l.erase(l.begin() + kRec1 + 10, l.begin() + kRec1 + 14);
             l.insert(l.begin() + kRec1 + 1, temp.begin(), temp.end());
         },
         0, -1, -1},
        {"time line and end marker only",
         [](auto& l) { l.erase(l.begin() + kRec1 + 1, l.begin() + kRec1 + 18); }, 0, -1, -1},
        {"second record stops in its faces", [](auto& l) { l.resize(kRec1 + kRecLen + 6); }, 0, 0,
         -1},
        {"second record without its end marker", [](auto& l) { l.resize(kRec1 + 2 * kRecLen - 1); },
         0, 0, -1},
        {"no record", [](auto& l) { l.resize(kRec1); }, 0, 1, 1},
    };
    for (const BadFile& b : table) {
        SCOPED_TRACE(b.what);
        // Every row starts from an undamaged file and a new model, so no row can affect another.
        std::vector<std::string> lines = twoRecordLines();
        b.change(lines);
        RResultModel m;
        const int h = readHeader(m, join(lines));
        EXPECT_EQ(h, b.header);
        if (h != figOK) {
            // Nothing of a bad header stays.
            EXPECT_EQ(m.resultCellCount, 0);
            // The arrays must be empty as well as the counts zero, even when the fault lies in the
            // last part of the header and the earlier parts had already been read.
            EXPECT_TRUE(m.resultGrids.empty() && m.resultCells.empty() && m.resultFaces.empty());
            EXPECT_EQ(m.resultReader, nullptr);
            EXPECT_EQ(m.ReadOutData(), outIncomplete);
            continue;
        }
        const int r1 = m.ReadOutData();
        EXPECT_EQ(r1, b.firstRecord);
        if (r1 == outIncomplete) {
            // The scalars of a half-read record must not stay behind, where they could be taken
            // for results.
            EXPECT_TRUE(m.resultScalars.empty());
            // The reader stands inside the broken record: it stays refused.
            EXPECT_EQ(m.ReadOutData(), outIncomplete);
            continue;
        }
        EXPECT_EQ(m.ReadOutData(), b.secondRecord);
    }
}

TEST(FieldReader, EveryTruncationIsRefused) {
    const std::string full = join(twoRecordLines());
    // The length of the joined header is also the offset at which record 1 starts in the full
    // text.
    const size_t headerBytes = join(kHeader).size();
    // The end marker is whole once its first item is: "-1" ends the record.
    const size_t lastCut =
        headerBytes + join(record(1)).size() - std::string("-1,-1,-1,-1\r\n").size();
    // Cuts at and inside lines: only dropping the last line end of the
    // header keeps a whole header; no cut before the end marker keeps a record.
    for (size_t cut = 0; cut <= lastCut; ++cut) {
        RResultModel m;
        const int h = readHeader(m, full.substr(0, cut));
        // Cutting one or both bytes of the last line end leaves the last face line whole, hence
        // the 2. That line ends in "-1", and neither "-" nor an empty item is a number, so any
        // shorter cut is refused. An item such as "12" would still read as "1" after a cut.
        if (cut < headerBytes - 2) {
            ASSERT_EQ(h, figInvalid) << cut;
            continue;
        }
        ASSERT_EQ(h, figOK) << cut;
        // Two codes are right here: end of file when nothing follows the header, and incomplete
        // when the record has begun. The test therefore only rules out success.
        EXPECT_NE(m.ReadOutData(), outOK) << cut;
    }
}

TEST(FieldReader, NumbersConvertStrictly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Underflow and overflow are treated differently: 1E-320 is kept as a subnormal, 1E-400
    // becomes 0 and is accepted, while 1E+400 is refused. Blanks around a number and the words inf
    // and nan are refused too, so the text must be exactly one finite number.
    const Case table[] = {
        {"1.5", true, 1.5},  {"-2.50000000000000E+00", true, -2.5},
        {"+3", true, 3},     {".5", true, 0.5},
        {"5.", true, 5},     {"1E-320", true, 1e-320},
        {"1E-400", true, 0}, {"1E+400", false, 0},
        {"inf", false, 0},   {"-nan", false, 0},
        {"0x10", false, 0},  {"1,5", false, 0},
        {"", false, 0},      {"-", false, 0},
        {"1.5 ", false, 0},  {"e5", false, 0},
        {"1e", false, 0},    {"--1", false, 0},
    };
    for (const Case& c : table) {
        // Starts from a value that no row expects, so a parse that reports success without storing
        // anything fails the comparison.
        double v = -99;
        EXPECT_EQ(results::ParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    int32_t i = 0;
    EXPECT_TRUE(results::ParseInt("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    // One more than INT32_MAX must be refused, not wrapped round to a negative number.
    EXPECT_FALSE(results::ParseInt("2147483648", i));
    EXPECT_FALSE(results::ParseInt("1.0", i));
    EXPECT_FALSE(results::ParseInt("12a", i));
    // std::from_chars does not accept a leading plus, so a parser built on it has to deal with the
    // sign itself.
    EXPECT_TRUE(results::ParseInt("+7", i));
    EXPECT_EQ(i, 7);
}

TEST(FieldReader, ItemsSplitAtCommasAndBlankRuns) {
    // Blanks next to a comma belong to that comma, so "2 ,  3" is two items. Two commas in a row
    // enclose an empty item, a comma at the end adds one more, and a doubled quote inside quotes
    // stands for one quote. That makes 1, 2, 3, 4, empty, a "b" c, 5, empty: eight items.
    results::RItems it(" 1,2 ,  3\t4,,\"a \"\"b\"\" c\",5,");
    ASSERT_EQ(it.size(), 8u);
    EXPECT_EQ(it[0], "1");
    EXPECT_EQ(it[2], "3");
    EXPECT_EQ(it[3], "4");
    EXPECT_EQ(it[4], "");
    EXPECT_EQ(it[5], "a \"b\" c");
    EXPECT_EQ(it[6], "5");
    EXPECT_EQ(it[7], "");
    // A line with nothing on it has no items at all, not one empty item. The number reader's skip
    // is held to the same rule further down.
    EXPECT_EQ(results::RItems("").size(), 0u);
    EXPECT_EQ(results::RItems("   ").size(), 0u);
}

// A linear pressure and scalar give their exact gradient in every cell with
// three neighbours; the boundary cells use mirrored centroids and do not.
TEST(FieldReader, LinearFieldsGiveExactGradientsInInteriorCells) {
    fieldfixture::Mesh mesh = fieldfixture::Grid(4, 3, 0.5);
    // The gradient is (-3, 0.25) everywhere, which is what the checks below expect for u, the
    // pressure and the scalar.
    const auto lin = [](double x, double y) { return 2.0 - 3.0 * x + 0.25 * y; };
    fieldfixture::Record r;
    r.time = 0;
    r.cell = [&](size_t c) {
        const auto ctr = mesh.centroid(c);
        return std::array<double, 10>{lin(ctr[0], ctr[1]), 1, 0, 0, 0, 0, 1, 1, 0, 0};
    };
    r.face = [&](size_t f) {
        const auto m = mesh.faceMid(f);
        // The second value is v = -lin(y, x) = -2 + 3y - 0.25x. Swapping the arguments gives v the
        // gradient (-0.25, 3), so a mix-up of u with v or of x with y cannot pass.
        return std::array<double, 4>{lin(m[0], m[1]), -lin(m[1], m[0]), 0, 0};
    };
    // The temperature is all zero but still takes index 0 in resultScalars, which is why the
    // scalar "s" is checked at index 1.
    r.temperature = [](size_t) { return std::array<double, 5>{0, 0, 0, 0, 0}; };
    r.scalarNames = {"s"};
    r.scalar = [&](size_t, size_t c) {
        const auto ctr = mesh.centroid(c);
        return std::array<double, 3>{lin(ctr[0], ctr[1]), 0, 0};
    };
    RResultModel m;
    ASSERT_EQ(
        readHeader(m, fieldfixture::Header(mesh, 1, 0, 0, 1) + fieldfixture::RecordText(mesh, r)),
        figOK);
    ASSERT_EQ(m.ReadOutData(), outOK);
    int interior = 0;
    for (size_t c = 0; c < mesh.cells.size(); ++c) {
        const RCellResult& cell = m.resultCells[c];
        EXPECT_NEAR(cell.dudx, -3.0, 1e-12);
        EXPECT_NEAR(cell.dudy, 0.25, 1e-12);
        EXPECT_NEAR(cell.dvdx, -0.25, 1e-12);
        EXPECT_NEAR(cell.dvdy, 3.0, 1e-12);
        // The velocity gradient comes from the cell's own face values and is checked in every
        // cell. Pressure and scalar gradients use the neighbours' centroids, so a cell with a
        // missing neighbour is left out from here on.
        if (cell.neighbor[0] < 0 || cell.neighbor[1] < 0 || cell.neighbor[2] < 0) continue;
        ++interior;
        EXPECT_NEAR(cell.dpdx, -3.0, 1e-12);
        EXPECT_NEAR(cell.dpdy, 0.25, 1e-12);
        EXPECT_NEAR(m.resultScalars[1].dphidx[c], -3.0, 1e-12);
        EXPECT_NEAR(m.resultScalars[1].dphidy[c], 0.25, 1e-12);
    }
    // Makes sure the checks after the continue really ran on a fair number of cells.
    EXPECT_GT(interior, 6);
}

// Values of magnitude 10^5 and more fill the writer's integer fields; the
// blank it puts before them keeps them apart.
TEST(FieldReader, IntegerFieldsThatFillTheirWidthStaySeparate) {
    // Without the extra blank, the 1 in its six columns followed by 1234567 would run together as
    // 11234567, and the line would have two items instead of three.
    std::string l;
    fieldfixture::Int(l, 123456, 6);
    fieldfixture::Int(l, 1, 6);
    fieldfixture::Int(l, 1234567, 6);
    results::RItems it(l);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ(it[0], "123456");
    EXPECT_EQ(it[2], "1234567");
}

// The fast conversions give exactly what from_chars gives, on the writer's
// own form and on every other form they may meet.
TEST(FieldReader, FastNumbersEqualFromChars) {
    std::vector<std::string> texts = {"1.00000000000000E+00",
                                      "-9.99999999999999E-23",
                                      "1.23456789012345E+22",
                                      "1.23456789012345E+23",
                                      "4.94065645841247E-324",
                                      "2.22507385850720E-308",
                                      "1.79769313486231E+308",
                                      "-0.00000000000000E+00",
                                      "1.5E+100",
                                      "3.14159265358979E-05",
                                      "7.00000000000000E+000",
                                      "12345678901234567",
                                      "0.1",
                                      "123.456e-7"};
    uint64_t seed = 42;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps by definition, and the seed is fixed, so the same 20000
        // numbers are tested on every run and a failure can be repeated.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits and the divisor is 2^53, so the quotient is below 1 and the
        // mantissa lies from 0 up to, but not including, 10.
        double mant = static_cast<double>(seed >> 11) / 9007199254740992.0 * 10.0;
        // Gives exponents from -40 to 39, so the numbers fall on both sides of the range covered
        // by the fast form.
        const int e = static_cast<int>((seed >> 3) % 80) - 40;
        std::string s;
        fieldfixture::E23(s, (seed & 1 ? -mant : mant) * std::pow(10.0, e));
        // The writer pads on the left, and from_chars does not skip blanks.
        texts.push_back(s.substr(s.find_first_not_of(' ')));
    }
    for (const std::string& t : texts) {
        double expected = 0, got = 0, fromLine = 0;
        const char* b = t.data();
        auto [next, ec] = std::from_chars(b, b + t.size(), expected);
        ASSERT_TRUE(next == b + t.size()) << t;
        // Where from_chars itself reports a value out of range there is no reference to compare
        // with, so the text is passed over.
        if (ec != std::errc() || !std::isfinite(expected)) continue;
        ASSERT_TRUE(results::ParseDouble(t, got)) << t;
        EXPECT_EQ(got, expected) << t;
        // The same text is read again as the second item of a line. The reader must step over the
        // leading 0, then stop at the comma without taking it into the number.
        const std::string text = "  0 " + t + ",1";
        results::RNumberLine line(text);
        ASSERT_TRUE(line.skip());
        ASSERT_TRUE(line.number(fromLine)) << t;
        EXPECT_EQ(fromLine, expected) << t;
    }
}

// The number reader splits lines exactly as the item splitter does.
TEST(FieldReader, NumberLineSplitsLikeItems) {
    const std::vector<std::string> lines = {
        "0 1 2 3",   " 0, 1.5 ,2e3\t4", "0,,2",      "0,1,",    "  0   -1.0E+00", "0 1x 2",
        "0 1.0E+0a", "0 inf 1",         "0 1 , , 2", "0 1.5.3", "0 .5 +2 -.25",   "0",
        "",          "0 1e 2",
    };
    for (const std::string& l : lines) {
        results::RItems items(l);
        results::RNumberLine numbers(l);
        // The first item is only stepped over, never converted, so the comparison starts at item
        // 1.
        bool first = numbers.skip();
        EXPECT_EQ(first, items.size() > 0) << l;
        if (!first) continue;
        // The loop runs one index past the last item on purpose. There both readers must refuse,
        // which shows that they agree on where the line ends.
        for (size_t i = 1; i <= items.size(); ++i) {
            double a = 0, b = 0;
            const bool okItems = items.getDouble(i, a);
            const bool okLine = numbers.number(b);
            ASSERT_EQ(okLine, okItems) << l << " item " << i;
            // After the first refusal there is nothing more to compare, since a caller gives up on
            // the line at that point.
            if (!okItems) break;
            EXPECT_EQ(a, b) << l;
        }
        double x = 0;
        if (items.size() > 0) {
            bool allNumbers = true;
            for (size_t i = 1; i < items.size(); ++i)
                allNumbers = allNumbers && items.getDouble(i, x);
            if (allNumbers) {
                // When every item was a number, the loop has already asked once beyond the end.
                // Asking again must still be refused.
                EXPECT_FALSE(numbers.number(x)) << l;
            }
        }
    }
}

// Lines ended by a lone CR are found without searching the rest of the text
// for a LF each time (which made such a file take quadratic time).
TEST(FieldReader, LoneCarriageReturnLinesReadInOnePass) {
    std::string text;
    const int n = 300000;
    for (int i = 0; i < n; ++i)
        text += "12345\r";
    // The tail mixes the line ends: "last", an empty line and "after" add three lines to the n
    // before them. The closing line end does not start a fourth.
    text += "last\n\nafter\r\n";
    results::RMemoryLines lines(text);
    std::string_view l;
    int count = 0;
    while (lines.readLine(l)) {
        if (count < n) {
            // An ASSERT stops at the first wrong line instead of reporting up to 300000 of them.
            ASSERT_EQ(l, "12345");
        }
        ++count;
    }
    EXPECT_EQ(count, n + 3);
    EXPECT_TRUE(lines.endOfStream());
    TempFolder dir;
    writeBytes(dir.file("cr.TVO"), text);
    // The same text goes through the file reader, which must find the same number of lines as the
    // one in memory.
    results::RFileLines file(dir.file("cr.TVO"));
    count = 0;
    std::string_view last;
    while (file.readLine(l)) {
        // A view, not a copy. It is compared after the loop, so the test relies on the final,
        // failing readLine leaving that text in place.
        last = l;
        ++count;
    }
    EXPECT_EQ(count, n + 3);
    EXPECT_EQ(last, "after");
}

// A line beyond the reader's limit ends the read as an invalid file instead
// of filling memory.
TEST(FieldReader, OverlongLineIsRefused) {
    TempFolder dir;
    // The third line, where the counts belong, is 5 x 2^20 = 5242880 commas. Split by the item
    // rules it would make one empty item more than that.
    std::string text = "01010101\r\n1 1 0 0\r\n" + std::string(5u << 20, ',') + "\r\n";
    writeBytes(dir.file("long.TVO"), text);
    RResultModel m;
    EXPECT_EQ(m.ReadFigData(dir.path() + "/", "long.TVO"), figInvalid);
    EXPECT_EQ(m.resultReader, nullptr);
}

namespace {
// Compares the bytes because == treats -0.0 and 0.0 as equal, and a lost sign would go unseen.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// Value lines in the writer's own layout are read in one pass; what that
// pass accepts and the values it gives are what the item splitter and the
// C library's strtod give, bit for bit (negative zero included). Lines in
// any other layout are declined and left to the general reader.
TEST(FieldReader, WriterLayoutLinesEqualSplitterAndStrtod) {
    std::vector<std::string> lines = {
        "    0   1.00000000000000E+00  -2.50000000000000E-01",
        "    0  -0.00000000000000E+00   0.00000000000000E+00",
        "    0   9.99999999999999E+22   5.00000000000000E-01",
        "    0   9.99999999999999E+36   1.23456789012345E-08", // the fast range's ends
        "    0   1.23456789012345E+37   1.23456789012345E-09", // beyond it
        "    0   1.23456789012345E+100  4.94065645841247E-324",
        "    0   1.79769313486232E+308  1.0E+00",               // overflow
        "    0   1.00000000000000e+00   1.00000000000000E+00",  // lower-case e
        "    0,  1.00000000000000E+00,  2.00000000000000E+00",  // commas
        "    0   1.00000000000000E+00,, 2.00000000000000E+00",
        "    0   1.00000000000000E+00x  2.00000000000000E+00",  // trailing junk
        "    0   1.00000000000000E+0    2.00000000000000E+00",
        "    0   1.0000000000000E+00    2.00000000000000E+00",
        "    0   +1.00000000000000E+00  2.00000000000000E+00",
        "    0   \"1.00000000000000E+00\" 2.00000000000000E+00", // quoted
        "\"0\"   1.00000000000000E+00   2.00000000000000E+00",
        "    0\t1.00000000000000E+00\t2.00000000000000E+00 junk after the values",
        "    0   1.00000000000000E+00",                          // one item short
        "    0   1.00000000000000E+00 \x01 2.00000000000000E+00",
        std::string("    0   1.00000000000000E+00 ") + '\0' + "2.00000000000000E+00",
        "    0   1.0000000000000aE+00   2.00000000000000E+00",
        "    0   1.00000000000000E+00-  2.00000000000000E+00",
        "   ",
        "",
    };
    uint64_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        // Imitates the writer's row: a number in 5 columns, then values in 23. The longest value,
        // with a minus sign and a three-digit exponent, takes 22 characters, so at least one blank
        // always stands between them.
        std::string l = platform::Format("%5d", i);
        for (int k = 0; k < 2; ++k) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            double bits = 0;
            // The mask clears the sign bit and the lowest exponent bit. The exponent field can
            // then never be all ones, which rules out infinities and NaNs. The sign is put back
            // below from the top bit of the seed.
            const uint64_t raw = seed & 0x7fefffffffffffffull; // any finite double
            std::memcpy(&bits, &raw, sizeof bits);
            l += platform::Format("%23.14E", (seed >> 63) ? -bits : bits);
        }
        lines.push_back(l);
    }
    int fast = 0;
    for (const std::string& l : lines) {
        results::RItems items(l);
        double expected[2] = {0, 0};
        // Two values after the row number need at least three items. More are allowed, so text
        // after the values does not make the line wrong.
        bool ok = items.size() >= 3;
        for (size_t k = 0; ok && k < 2; ++k) {
            ok = items.getDouble(k + 1, expected[k]);
            double viaStrtod = 0;
            if (ok) {
                ASSERT_TRUE(platform::TryStrToFloat(items[k + 1], viaStrtod)) << l;
                EXPECT_TRUE(sameBits(expected[k], viaStrtod)) << l;
            }
        }
        double got[2] = {0, 0};
        // The demand runs one way. A line that is accepted must agree with the splitter in full,
        // while declining a line is allowed, since the general reader then takes it.
        if (results::WriterValues(l, 2, got)) {
            ++fast;
            ASSERT_TRUE(ok) << "accepted a line the splitter refuses: " << l;
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(sameBits(got[k], expected[k])) << l << " value " << k;
        }
    }
    // The writer's rows with exponents the fast form covers take the fast path.
    EXPECT_GE(fast, 3);
    // The first four lines are in the writer's layout and within the fast range, its ends
    // included, so they must be accepted. Without this a WriterValues that declined everything
    // would pass the comparison above.
    for (size_t i = 0; i < 4; ++i) {
        double got[2];
        EXPECT_TRUE(results::WriterValues(lines[i], 2, got)) << lines[i];
    }
}

// Header lines are read item by item; the integers convert as the splitter's
// items do.
TEST(FieldReader, IntegersItemByItemEqualSplitter) {
    const std::vector<std::string> lines = {
        "1,2,3,0,4,-1", "  1   2   3", "1,,3", "1,2,", "1 2x 3", "1 +2 -3", "1 2147483648 3",
        "1 -2147483648 0", "1 2.0 3", "1 \"2\" 3", "1 0x10 3", "1\t2\t3", "1 , , 3"};
    for (const std::string& l : lines) {
        results::RItems items(l);
        results::RNumberLine line(l);
        for (size_t i = 0; i < items.size(); ++i) {
            int32_t a = 0, b = 0;
            const bool okItems = items.getInt(i, a);
            const bool okLine = line.integer(b);
            // Checked before the two results are compared, because for a quoted item the line
            // reader only reports that it met a quote and its own answer does not count.
            if (line.quoted()) break; // the splitter decides quoted lines
            ASSERT_EQ(okLine, okItems) << l << " item " << i;
            // The first refused item ends the comparison, as in "1,,3", where the empty second
            // item is no integer for either reader.
            if (!okItems) break;
            EXPECT_EQ(a, b) << l << " item " << i;
        }
    }
}
