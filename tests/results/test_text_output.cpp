// Text and Tecplot output of a small field file: golden files derived by
// hand, encodings and byte-order marks, "No data", the header pattern, the
// atomic replace, the read-back by the run's initial-value reader and by an
// independent Tecplot reader.
#include "tests/solver/restart_support.h"
#include "field_fixture_support.h"

#include "document/Document.h"
#include "platform/TextFile.h"
#include "platform/Prompt.h"
#include "results/TextOutput.h"
#include "solver/InitialValues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using platform::ScriptedPrompt;
using platform::TextEncoding;

namespace {

// Binary mode keeps CR LF pairs and byte-order marks as they are on disk, which the byte-exact
// comparisons need. A file that cannot be opened reads as an empty string, so a test that must
// tell a missing file from an empty one opens an ifstream itself.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is closed on return, so the bytes are on disk before
// the output code or a Python script opens the file.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Grid(2, 1): points (0,0) (1,0) (2,0) (0,1) (1,1) (2,1); cells {0,1,4},
// {0,4,3}, {1,2,5}, {1,5,4}. Cell c has p = c + 1, u = 0.25 c, T = 20 + 2.5 c;
// every face carries (uf, vf) = (1, -2).
std::string fieldFile(int records, fieldfixture::Mesh* meshOut = nullptr) {
    // Record r carries the time r + 1 and adds 10 r to every pressure, so a value tells which
    // record it came from: cell 0 has p = 1, 11 and 21 in records 0, 1 and 2. Velocity,
    // temperature and face values are the same in each record.
    fieldfixture::Mesh mesh = fieldfixture::Grid(2, 1);
    std::string text = fieldfixture::Header(mesh, 1, 1, 0, 0);
    for (int r = 0; r < records; ++r) {
        fieldfixture::Record rec;
        rec.time = r + 1.0;
        // r is captured by value, so the record keeps its own pressure offset. Of the ten values
        // the tests read back the first as p and the third as u.
        rec.cell = [r](size_t c) {
            return std::array<double, 10>{c + 1.0 + 10.0 * r, 1, 0.25 * c, -1, 0, 0, 1, 0.001, 0, 0};
        };
        rec.face = [](size_t) { return std::array<double, 4>{1, -2, 0, 0}; };
        rec.temperature = [](size_t c) {
            return std::array<double, 5>{20 + 2.5 * c, 0.6, 0, 0, 4200};
        };
        text += fieldfixture::RecordText(mesh, rec);
    }
    // The caller gets the mesh as well, because bottomSegment has to look up faces by their node
    // pairs.
    if (meshOut) *meshOut = mesh;
    return text;
}

// Every test starts with a one-record field file beside a named document and an output object with
// all four cells selected. A test then changes the settings, saves, and compares the bytes written
// and the messages shown.
struct OutputTest : ::testing::Test {
    TempFolder dir;
    RDocument doc;
    RResultModel model;
    ScriptedPrompt prompt;
    // Declared after doc and model, so it is destroyed before the two objects it was built from.
    std::unique_ptr<RTextOutput> out;
    fieldfixture::Mesh mesh;

    void SetUp() override { make(1); }
    // Writes the field file anew and replaces the output object, so settings made on the old one
    // are lost. Segments already in doc stay, but itemText shrinks to one entry; call this before
    // bottomSegment, not after it.
    void make(int records) {
        writeAll(dir.file("pipe.TVO"), fieldFile(records, &mesh));
        doc.docFolder = dir.path() + "/";
        doc.docFileName = "pipe.TVL";
        doc.hasFileName = true;
        out = std::make_unique<RTextOutput>(doc, model);
        // Entry 0 of itemText holds the definition lines for the cell output, and entry i + 1
        // those for labelled segment i. With no segments yet, one entry is enough.
        out->settings.itemText.assign(1, {});
        out->settings.selCells = {0, 1, 2, 3};
    }
    // A labelled segment along the bottom edge, from (0,0) to (2,0).
    void bottomSegment(const std::string& name) {
        RLabeledSegment seg;
        seg.name = name;
        // The edges are the outer loop, so the faces enter the segment in chain order from left to
        // right, whatever their numbers in the mesh. The goldens rely on this: position 0 is the
        // edge with midpoint x = 0.5, position 1 the one at 1.5.
        for (std::array<int, 2> e : {std::array<int, 2>{0, 1}, std::array<int, 2>{1, 2}})
            for (size_t f = 0; f < mesh.faceNodes.size(); ++f) {
                // The mesh may store an edge's nodes in either order. A face stored in walking
                // direction gets orient 0, a reversed one 1, so the segment keeps one direction
                // along the whole chain.
                if (mesh.faceNodes[f] == e) {
                    seg.faces.push_back(static_cast<int>(f));
                    seg.orient.push_back(0);
                } else if (mesh.faceNodes[f] == std::array<int, 2>{e[1], e[0]}) {
                    seg.faces.push_back(static_cast<int>(f));
                    seg.orient.push_back(1);
                }
            }
        // The counts stand beside the vectors and have to be set with them, both here for the
        // faces and below for the document's segments.
        seg.count = static_cast<int>(seg.faces.size());
        doc.labeledSegments.push_back(seg);
        doc.labeledSegmentCount = static_cast<int>(doc.labeledSegments.size());
        // Makes room for the new segment's definition lines. resize keeps the entries already
        // there, so lines set earlier for the cells survive.
        out->settings.itemText.resize(doc.labeledSegments.size() + 1);
    }
};

// Expected cell output for the definitions p and u*2. Cell 3 has u = 0.75 and so shows 1.5. The
// blank after a comma is the sign place of a 15-character number, and "u vel" is quoted because of
// its space.
const std::string kFieldGolden = "<result time= 1.00000000E+00>\r\n"
                                 "<field_data>\r\n"
                                 "No.,pressure,\"u vel\"\r\n"
                                 "0, 1.00000000E+00, 0.00000000E+00\r\n"
                                 "1, 2.00000000E+00, 5.00000000E-01\r\n"
                                 "2, 3.00000000E+00, 1.00000000E+00\r\n"
                                 "3, 4.00000000E+00, 1.50000000E+00\r\n"
                                 "</field_data>\r\n"
                                 "</result>\r\n";

} // namespace

// The return value true means that the line is to be skipped. The cases fix the limits: a "#" in
// the very first column belongs to the expression, blanks before a "#" make an empty expression, a
// third part that is not a number rejects the line, and a blank third part counts as 0.
TEST(DefinitionLine, SplitsExpressionTitleAndStyle) {
    struct Case {
        std::string line;
        bool skip;
        std::string expr, title;
        int n;
    };
    const std::vector<Case> cases = {
        {"p", false, "(p)", "", 0},
        {" u * u # speed 2 ", false, "(u*u)", "speed 2", 0},
        {"p # pressure # 2", false, "(p)", "pressure", 2},
        {"p#t#x", true, "", "", 0},
        {"#x", false, "(#x)", "", 0},
        {"   # only a title", true, "", "", 0},
        {"", true, "", "", 0},
        {"p # # ", false, "(p)", "", 0},
    };
    for (const Case& c : cases) {
        std::string e, t;
        // Starting from -1 shows that the function itself sets the number to 0 when the line has
        // none.
        int n = -1;
        EXPECT_EQ(SplitDefinitionLine(c.line, e, t, n), c.skip) << c.line;
        // For a skipped line only the return value is checked; the three outputs are left open.
        if (c.skip) continue;
        EXPECT_EQ(e, c.expr) << c.line;
        EXPECT_EQ(t, c.title) << c.line;
        EXPECT_EQ(n, c.n) << c.line;
    }
}

TEST(LabelRecordText, QuotesOnlyWhereCommaTextNeedsIt) {
    // A space, a comma or a quote brings quoting, and an inner quote is doubled. The empty title
    // still takes its column, which is why the record ends in a comma.
    EXPECT_EQ(LabelRecord({"p", "u vel", "a,b", "say \"hi\"", ""}),
              "No.,p,\"u vel\",\"a,b\",\"say \"\"hi\"\"\",");
    std::string s;
    // The separator comes first, then 15 characters with eight decimals. A minus sign fills the
    // first place, while a value without one leaves it blank, so 0.0 after a space separator shows
    // two blanks in a row.
    AppendE158(s, -2.5e-7, ',');
    AppendE158(s, 0.0, ' ');
    EXPECT_EQ(s, ",-2.50000000E-07  0.00000000E+00");
}

// Per selected cell, with an invalid line between two valid ones: skipped in
// the label record and in the columns alike.
TEST_F(OutputTest, TextPerCellGoldenInEveryEncoding) {
    out->settings.itemText[0] = {"p # pressure", "   # skipped", "u*2 # u vel"};
    // Each encoding is paired with the mark expected at the start of the file. None of the marks
    // contains a zero byte, so plain string literals hold them whole.
    const std::vector<std::pair<TextEncoding, std::string>> encodings = {
        {TextEncoding::ANSI(), ""},
        {TextEncoding::ASCII(), ""},
        {TextEncoding::Unicode(), "\xFF\xFE"},
        {TextEncoding::BigEndianUnicode(), "\xFE\xFF"},
        {TextEncoding::UTF8(), "\xEF\xBB\xBF"},
        {TextEncoding::UTF7(), ""},
    };
    for (const auto& [enc, bom] : encodings) {
        // The same name serves all passes, so each save after the first must also replace the file
        // of the pass before it.
        const std::string path = dir.file("pipe.TXT");
        ASSERT_EQ(out->SaveTextFile(path, enc), ROutputResult::Completed) << enc.shownName();
        EXPECT_EQ(readAll(path), bom + platform::EncodeText(kFieldGolden, enc)) << enc.shownName();
    }
    EXPECT_EQ(prompt.asked.size(), 0u);
}

// Segment lines: label, chain position, values taken from the owner cells at
// these boundary faces; the normal of A->B = (0,0)->(1,0) is (0, 1), so the
// flux is vf = -2. A segment without faces writes nothing but the header and
// footer still come.
TEST_F(OutputTest, TextPerLabelledSegmentGolden) {
    bottomSegment("inlet");
    // Stops here if the edges were not found in the mesh, before a golden comparison fails for a
    // less obvious reason.
    ASSERT_EQ(doc.labeledSegments[0].faces.size(), 2u);
    RLabeledSegment empty;
    empty.name = "gone";
    doc.labeledSegments.push_back(empty);
    // This segment is added by hand, so the count and the size of itemText must follow: one entry
    // for the cells and two for the segments.
    doc.labeledSegmentCount = 2;
    out->settings.itemText.resize(3);
    // "flux" has no title and leaves an empty name in the label record. The pressures come from
    // the owner cells: edge 0-1 belongs to cell 0 with p = 1, edge 1-2 to cell 2 with p = 3. The
    // distance is taken at the edge midpoints.
    out->settings.itemText[1] = {"p # pres", "flux", "distance # d"};
    out->settings.itemText[2] = {"p"};
    // An empty pattern drops the opening line altogether, but the closing "</result>" is still
    // written, as the golden shows.
    out->settings.timeHeader = "";
    const std::string path = dir.file("seg.TXT");
    ASSERT_EQ(out->SaveTextFile(path, TextEncoding::ANSI()), ROutputResult::Completed);
    EXPECT_EQ(readAll(path), "<segment_data>\r\n"
                             "No.,pres,,d\r\n"
                             "inlet-0, 1.00000000E+00,-2.00000000E+00, 5.00000000E-01\r\n"
                             "inlet-1, 3.00000000E+00,-2.00000000E+00, 1.50000000E+00\r\n"
                             "</segment_data>\r\n"
                             "</result>\r\n");
}

TEST_F(OutputTest, TecplotFieldGoldenHasNoByteOrderMark) {
    out->settings.itemText[0] = {"p # pressure"};
    // X and Y belong to the six points and only variable 3 to the four cells, hence the
    // VARLOCATION entry. Tecplot counts nodes from 1, so cell {0,1,4} becomes "1 2 5".
    const std::string golden = "TITLE = \"pipe.TVL\"\r\n"
                               "VARIABLES = \"X\", \"Y\", \"pressure\"\r\n"
                               "ZONE T=\"Z000001\", STRANDID=1, SOLUTIONTIME=1.00000000E+00\r\n"
                               "N=6, E=4, F=FEBLOCK, ET=TRIANGLE\r\n"
                               "VARLOCATION=([3]=CELLCENTERED)\r\n"
                               "  0.00000000E+00  1.00000000E+00  2.00000000E+00  0.00000000E+00"
                               "  1.00000000E+00  2.00000000E+00\r\n"
                               "  0.00000000E+00  0.00000000E+00  0.00000000E+00  1.00000000E+00"
                               "  1.00000000E+00  1.00000000E+00\r\n"
                               "  1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\r\n"
                               "1 2 5\r\n1 5 4\r\n2 3 6\r\n2 6 5\r\n";
    for (const TextEncoding& enc : {TextEncoding::ANSI(), TextEncoding::UTF8(),
                                    TextEncoding::Unicode(), TextEncoding::BigEndianUnicode()}) {
        const std::string path = dir.file("pipe.DAT");
        ASSERT_EQ(out->SaveTecplotFileField(path, enc), ROutputResult::Completed);
        // The golden is encoded without a mark in front, so even the two-byte encodings must start
        // directly with the letter T.
        EXPECT_EQ(readAll(path), platform::EncodeText(golden, enc)) << enc.shownName();
    }
}

TEST_F(OutputTest, TecplotZonesNamesAndQuotes) {
    make(3);
    doc.docFileName = "my \"best\" pipe.TVL";
    // The document's new name no longer matches pipe.TVO, so the field file is named outright.
    out->fieldFilePath = dir.file("pipe.TVO");
    // Double quotes delimit Tecplot strings, so those inside a title turn into single ones. "u"
    // has no title and appears as its expression "(u)"; the text output leaves such a name empty
    // instead.
    out->settings.itemText[0] = {"p # \"p\"", "u", "T # temp"};
    const std::string path = dir.file("z.DAT");
    ASSERT_EQ(out->SaveTecplotFileField(path, TextEncoding::ANSI()), ROutputResult::Completed)
        << (prompt.texts().empty() ? "" : prompt.texts().back());
    const std::string text = readAll(path);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this string.
    EXPECT_EQ(text.rfind("TITLE = \"my 'best' pipe.TVL\"\r\n"
                         "VARIABLES = \"X\", \"Y\", \"'p'\", \"(u)\", \"temp\"\r\n",
                         0),
              0u);
    EXPECT_NE(text.find("ZONE T=\"Z000003\", STRANDID=3, SOLUTIONTIME=3.00000000E+00"),
              std::string::npos);
    EXPECT_NE(text.find("VARLOCATION=([3-5]=CELLCENTERED)"), std::string::npos);

    // With only the last record wanted, the zone is titled by its time and has neither STRANDID
    // nor SOLUTIONTIME.
    out->settings.lastStepOnly = 1;
    ASSERT_EQ(out->SaveTecplotFileField(path, TextEncoding::ANSI()), ROutputResult::Completed);
    const std::string last = readAll(path);
    EXPECT_EQ(last.find("Z000001"), std::string::npos);
    EXPECT_NE(last.find("ZONE T=\"Time: 3.00000000E+00\"\r\nN=6, E=4"), std::string::npos);
    // Record 3 has the offset 20, so cells 0 and 1 show 1 + 20 = 21 and 2 + 20 = 22.
    EXPECT_NE(last.find("  2.10000000E+01  2.20000000E+01"), std::string::npos); // p of record 3

    ASSERT_EQ(out->SaveTextFile(path, TextEncoding::ANSI()), ROutputResult::Completed);
    const std::string lastText = readAll(path);
    EXPECT_EQ(lastText.find("<result time= 1.0"), std::string::npos);
    EXPECT_EQ(lastText.rfind("<result time= 3.00000000E+00>\r\n", 0), 0u);
}

// A generic reader of Tecplot point zones, independent of the writer:
// prints per zone its title, its point count and its values, and fails on
// anything it does not expect (a value line too short, text after a zone).
const char* kPointZoneReader = R"PY(import re, sys
lines = open(sys.argv[1], newline='').read().split('\r\n')
assert lines[-1] == '', 'no CR LF at the end'
lines = lines[:-1]
assert re.fullmatch(r'TITLE = "[^"]*"', lines[0]), lines[0]
names = re.findall(r'"([^"]*)"', lines[1])
assert lines[1].startswith('VARIABLES = ') and names, lines[1]
i = 2
while i < len(lines):
    m = re.fullmatch(r'ZONE T="([^"]*)"', lines[i]); assert m, lines[i]
    n = re.fullmatch(r'I=(\d+), F=POINT', lines[i + 1]); assert n, lines[i + 1]
    count = int(n.group(1))
    rows = [[float(v) for v in l.split()] for l in lines[i + 2:i + 2 + count]]
    assert len(rows) == count and all(len(r) == len(names) for r in rows)
    print(m.group(1), count, ' '.join('%g' % v for r in rows for v in r))
    i += 2 + count
)PY";

std::string readPointZones(TempFolder& dir, const std::string& path) {
    const std::string script = dir.file("zones.py"), result = dir.file("zones.txt");
    writeAll(script, kPointZoneReader);
    // The single quotes keep the shell from interpreting names such as "pipe(inlet).DAT". Error
    // output goes into the result file too, so a failed assertion of the script shows up in the
    // test's message.
    const int rc = std::system(
        ("/usr/bin/python3 '" + script + "' '" + path + "' > '" + result + "' 2>&1").c_str());
    // The prefix makes a comparison fail when the script ended with an error, whatever it had
    // printed until then.
    return (rc == 0 ? "" : "failed: ") + readAll(result);
}

TEST_F(OutputTest, TecplotSegmentGoldenAndEmptySegmentGivesEmptyZones) {
    // Called before bottomSegment, since make would cut the segment's entry out of itemText again.
    make(2);
    bottomSegment("in\"let");
    out->settings.itemText[1] = {"p # pres"};
    const std::string path = dir.file("pipe(inlet).DAT");
    ASSERT_EQ(out->SaveTecplotFileSegment(path, TextEncoding::UTF8(), 0),
              ROutputResult::Completed);
    // Each zone lists the two edge midpoints with the owner pressures 1 and 3; the second record
    // adds 10 to both, giving 11 and 13.
    EXPECT_EQ(readAll(path), "TITLE = \"pipe.TVL (in'let)\"\r\n"
                             "VARIABLES = \"X\", \"pres\"\r\n"
                             "ZONE T=\"Time: 1.00000000E+00\"\r\n"
                             "I=2, F=POINT\r\n"
                             "  5.00000000E-01  1.00000000E+00\r\n"
                             "  1.50000000E+00  3.00000000E+00\r\n"
                             "ZONE T=\"Time: 2.00000000E+00\"\r\n"
                             "I=2, F=POINT\r\n"
                             "  5.00000000E-01  1.10000000E+01\r\n"
                             "  1.50000000E+00  1.30000000E+01\r\n");
    EXPECT_EQ(readPointZones(dir, path), "Time: 1.00000000E+00 2 0.5 1 1.5 3\n"
                                         "Time: 2.00000000E+00 2 0.5 11 1.5 13\n");

    // A labelled segment without faces: a zone per record with no points,
    // each counted as written, so the older file is replaced.
    RLabeledSegment empty;
    empty.name = "gone";
    doc.labeledSegments.push_back(empty);
    doc.labeledSegmentCount = 2;
    // Becomes entry 2, which belongs to segment 1, the one without faces.
    out->settings.itemText.push_back({"p"});
    writeAll(dir.file("old.DAT"), "older");
    int completions = 0;
    out->onCompleted = [&] { ++completions; };
    EXPECT_EQ(out->SaveTecplotFileSegment(dir.file("old.DAT"), TextEncoding::ANSI(), 1),
              ROutputResult::Completed);
    // One for each record's zone, although no value was written. This is what sets the case apart
    // from a "No data" ending.
    EXPECT_EQ(out->writtenCount, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(readAll(dir.file("old.DAT")), "TITLE = \"pipe.TVL (gone)\"\r\n"
                                            "VARIABLES = \"X\", \"(p)\"\r\n"
                                            "ZONE T=\"Time: 1.00000000E+00\"\r\n"
                                            "I=0, F=POINT\r\n"
                                            "ZONE T=\"Time: 2.00000000E+00\"\r\n"
                                            "I=0, F=POINT\r\n");
    // The script prints title, count and joined values separated by blanks; with no values a blank
    // remains before the line end.
    EXPECT_EQ(readPointZones(dir, dir.file("old.DAT")), "Time: 1.00000000E+00 0 \n"
                                                        "Time: 2.00000000E+00 0 \n");
    EXPECT_TRUE(prompt.asked.empty());
}

// A last record cut short or damaged ends the records like the end of the
// file (a killed run leaves one): every complete record is written, "last
// step only" writes the last complete one, and the completion window comes.
TEST_F(OutputTest, ADamagedLastRecordIsTheEndOfTheRecords) {
    const std::string whole = fieldFile(3);
    // Searching from the end finds the third record, so all the damage below falls into it and the
    // first two stay complete.
    const size_t third = whole.rfind("time=");
    const size_t flow = whole.find("0,0,1,", third);
    // Steps over two line ends from the marker and so lands on the start of the second line below
    // it, where the cut and the altered number go.
    const size_t cellLine = whole.find('\n', whole.find('\n', flow) + 1) + 1;
    const size_t temperature = whole.find("1,0,1,1", third);
    struct Case {
        const char* what;
        std::string text;
    };
    std::string nan = whole;
    // The replaced span starts ten characters before the exponent mark and runs to the two digits
    // after "E+", so one number gives way to blanks and "nan" while the lines around it stay as
    // they were.
    nan.replace(nan.find("E+", cellLine + 5) - 10, 14, "           nan");
    const Case cases[] = {
        {"cut in a cell line", whole.substr(0, cellLine + 12)},
        {"cut after the time line", whole.substr(0, whole.find('\n', third) + 1)},
        {"a value that is not a number", nan},
        {"no temperature group",
         whole.substr(0, temperature) + "-1,-1,-1,-1\r\n"},
    };
    const std::string block1 = "<result time= 1.00000000E+00>\r\n<field_data>\r\nNo.,\r\n"
                               "0, 1.00000000E+00\r\n1, 2.00000000E+00\r\n"
                               "</field_data>\r\n</result>\r\n";
    const std::string block2 = "<result time= 2.00000000E+00>\r\n<field_data>\r\nNo.,\r\n"
                               "0, 1.10000000E+01\r\n1, 1.20000000E+01\r\n"
                               "</field_data>\r\n</result>\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the setup: if an edit had changed nothing, the case would be testing an undamaged
        // file.
        ASSERT_NE(c.text, whole);
        // The output object stays the same while its field file changes underneath, so each save
        // has to read the file afresh.
        writeAll(dir.file("pipe.TVO"), c.text);
        out->settings.itemText[0] = {"p"};
        out->settings.selCells = {0, 1};
        int completions = 0;
        out->onCompleted = [&] { ++completions; };
        for (int last : {0, 1}) {
            out->settings.lastStepOnly = last;
            const std::string path = dir.file("cut.TXT");
            EXPECT_EQ(out->SaveTextFile(path, TextEncoding::ANSI()), ROutputResult::Completed);
            EXPECT_EQ(readAll(path), last ? block2 : block1 + block2);
        }
        EXPECT_EQ(completions, 2);
        out->settings.itemText[0] = {"p # pressure"};
        // lastStepOnly is still 1 from the last pass of the loop above, which explains the single
        // zone titled by its time.
        ASSERT_EQ(out->SaveTecplotFileField(dir.file("cut.DAT"), TextEncoding::ANSI()),
                  ROutputResult::Completed);
        const std::string tec = readAll(dir.file("cut.DAT"));
        EXPECT_NE(tec.find("ZONE T=\"Time: 2.00000000E+00\""), std::string::npos);
        // All four cells appear although only cells 0 and 1 are selected: the selection applies to
        // the text output, not to the Tecplot field.
        EXPECT_NE(tec.find("  1.10000000E+01  1.20000000E+01  1.30000000E+01  1.40000000E+01\r\n"),
                  std::string::npos);
        EXPECT_EQ(tec.find("Time: 3"), std::string::npos);
        EXPECT_EQ(completions, 3);
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(OutputTest, NoDataRules) {
    const std::string path = dir.file("n.TXT");
    // No valid definition anywhere: nothing written, no file left behind.
    out->settings.itemText[0] = {"", "  # t"};
    // One answer is queued for each message box the next save is expected to show.
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(path, TextEncoding::UTF8()), ROutputResult::NoData);
    EXPECT_FALSE(std::ifstream(path).good());
    // A Tecplot item without definitions leaves an older file as it was.
    writeAll(path, "keep");
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTecplotFileField(path, TextEncoding::UTF8()), ROutputResult::NoData);
    EXPECT_EQ(readAll(path), "keep");
    // An empty cell selection, or one of cells the result no longer has.
    out->settings.itemText[0] = {"p"};
    // The mesh has cells 0 to 3, so 4 is the first index past the end and -1 lies below the start.
    // With all three dropped, nothing is left to write.
    out->settings.selCells = {4, 99, -1};
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(path, TextEncoding::UTF8()), ROutputResult::NoData);
    EXPECT_EQ(readAll(path), "keep");
    // A field file without records.
    writeAll(dir.file("pipe.TVO"), fieldfixture::Header(mesh, 1, 1, 0, 0));
    // The selection is valid again, so the missing records are the only reason left for "No data".
    out->settings.selCells = {0};
    prompt.answer(platform::resOK);
    out->settings.lastStepOnly = 1;
    EXPECT_EQ(out->SaveTextFile(path, TextEncoding::UTF8()), ROutputResult::NoData);
    // Four saves, one message each. The texts gather over the whole test, so a single comparison
    // at the end covers them all.
    EXPECT_EQ(prompt.texts(), std::vector<std::string>(4, "No data"));
    EXPECT_EQ(prompt.unexpected, 0);
}

TEST_F(OutputTest, BadFieldFileAndFailuresNameThePath) {
    out->settings.itemText[0] = {"p"};
    writeAll(dir.file("pipe.TVO"), "not a field file\r\n");
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(dir.file("a.TXT"), TextEncoding::UTF8()), ROutputResult::BadField);
    EXPECT_EQ(prompt.texts().back(), "Result file is invalid.");
    EXPECT_FALSE(std::ifstream(dir.file("a.TXT")).good());

    // Restores a readable field file and brings a new output object, which is why the definition
    // is set again below.
    make(1);
    out->settings.itemText[0] = {"p"};
    // The folder does not exist, so the write must fail, and the message has to contain the full
    // path.
    const std::string missing = dir.file("no/such/folder/a.TXT");
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(missing, TextEncoding::UTF8()), ROutputResult::WriteFailed);
    EXPECT_NE(prompt.texts().back().find(missing), std::string::npos);
}

TEST_F(OutputTest, EvaluationErrorStopsWithoutCompletion) {
    // The first definition is good, so a value reaches the file before the second one fails at the
    // same cell.
    out->settings.itemText[0] = {"p", "nosuchname"};
    int completions = 0;
    out->onCompleted = [&] { ++completions; };
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(dir.file("e.TXT"), TextEncoding::UTF8()),
              ROutputResult::EvalFailed);
    // Just the error message: since a value was written, no "No data" follows it.
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0].rfind("[ERROR]\r", 0), 0u);
    EXPECT_EQ(completions, 0);
    // The value of "p" at cell 0 was written and stays.
    EXPECT_NE(readAll(dir.file("e.TXT")).find("0, 1.00000000E+00"), std::string::npos);

    // The same object is used again, so a failed save must not spoil the next one.
    out->settings.itemText[0] = {"p"};
    EXPECT_EQ(out->SaveTextFile(dir.file("e.TXT"), TextEncoding::UTF8()), ROutputResult::Completed);
    EXPECT_EQ(completions, 1);
}

// An expression that fails before any value was written leaves no file, and
// the user is told so after the expression's message; the same for both
// file kinds. A file of that name from before stays as it was.
TEST_F(OutputTest, EvaluationErrorBeforeAnyValueSaysNoData) {
    bottomSegment("bottom");
    // Entry 0 serves the text and Tecplot field saves and entry 1 the segment save, so the unknown
    // name fails in all three.
    out->settings.itemText = {{"nosuchname"}, {"nosuchname"}};
    using Save = std::function<ROutputResult(const std::string&)>;
    // The three saves are wrapped in one signature so that the same checks run on each. The
    // wrappers refer to the fixture's output object and are used only within this test.
    const std::vector<std::pair<std::string, Save>> outputs = {
        {"text", [&](const std::string& p) { return out->SaveTextFile(p, TextEncoding::ANSI()); }},
        {"tecplot field",
         [&](const std::string& p) { return out->SaveTecplotFileField(p, TextEncoding::ANSI()); }},
        {"tecplot segment", [&](const std::string& p) {
             return out->SaveTecplotFileSegment(p, TextEncoding::ANSI(), 0);
         }}};
    for (const auto& [what, save] : outputs) {
        SCOPED_TRACE(what);
        for (bool older : {false, true}) {
            const std::string path = dir.file("none.TXT");
            // The pass before may have left its older file here, so the name is cleared to let
            // each pass start from a known state.
            std::remove(path.c_str());
            if (older) writeAll(path, "older\r\n");
            // Messages add up over all six passes, so the checks index from the count before this
            // save.
            const size_t before = prompt.texts().size();
            prompt.answer(platform::resOK);
            prompt.answer(platform::resOK);
            EXPECT_EQ(save(path), ROutputResult::EvalFailed);
            ASSERT_EQ(prompt.texts().size(), before + 2);
            EXPECT_EQ(prompt.texts()[before].rfind("[ERROR]\r", 0), 0u);
            EXPECT_EQ(prompt.texts()[before + 1], "No data");
            if (older) {
                EXPECT_EQ(readAll(path), "older\r\n");
            } else {
                EXPECT_FALSE(std::ifstream(path).good());
            }
        }
    }
    EXPECT_EQ(prompt.unexpected, 0);
}

// The time header is typed by the user: only literal text, "%%" and one
// floating-point conversion take effect; nothing else reaches a formatter.
TEST_F(OutputTest, HeaderPatternIsNeverAFormat) {
    out->settings.itemText[0] = {"p"};
    out->settings.selCells = {0};
    // The record's time is 1. "%10.3e" pads the nine characters of 1.000e+00 to ten, hence the
    // leading blank. In the row with several conversions only the first "%g" is replaced, and the
    // rest stays as typed.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"%s", "%s"},
        {"%n", "%n"},
        {"%d", "%d"},
        {"%10.3e s", " 1.000e+00 s"},
        {"100%%", "100%"},
        {"t=%g and %g %s%n", "t=1 and %g %s%n"},
        {"plain", "plain"},
    };
    for (const auto& [pattern, expected] : table) {
        out->settings.timeHeader = pattern;
        ASSERT_EQ(out->SaveTextFile(dir.file("h.TXT"), TextEncoding::ANSI()),
                  ROutputResult::Completed);
        // The expected text includes the line end and the next tag, so anything extra after the
        // header would fail too.
        EXPECT_EQ(readAll(dir.file("h.TXT")).rfind(expected + "\r\n<field_data>\r\n", 0), 0u)
            << pattern;
    }
}

// The default text output is an initial-value file of the run: column 1 (T)
// and column 2 (u) come back cell by cell.
TEST_F(OutputTest, TextOutputReadsBackAsInitialValues) {
    out->settings.itemText[0] = {"T # temperature", "u"};
    for (const TextEncoding& enc : {TextEncoding::UTF8(), TextEncoding::Unicode()}) {
        ASSERT_EQ(out->SaveTextFile(dir.file("init.txt"), enc), ROutputResult::Completed);
        // A new solver for each encoding. Its mesh is a different one, but it also has four cells,
        // and the values are assigned by cell number, so the count is what has to agree.
        runfiles::Solver run;
        // The constructor drops the solver when its mesh data cannot be set up, so the pointer is
        // checked before use.
        ASSERT_TRUE(run.s);
        ASSERT_EQ(run.s->nCell, 4);
        auto iv = MakeInitialValues(run.s->nCell, 0);
        // The file is given by its bare name and lies in doc.docFolder. The first call fills T
        // from the first value column, the second fills u from the next one.
        ASSERT_EQ(SetInitialValueSub(doc, *run.s, iv, 3, 0, 1, 0, "init.txt", 0), 0);
        ASSERT_EQ(SetInitialValueSub(doc, *run.s, iv, 1, 0, 1, 0, "init.txt", 1), 0);
        for (int c = 0; c < 4; ++c) {
            // Exact comparison is justified: values such as 27.5 and 0.75 fit both the nine
            // printed digits and a binary double, so the trip through text loses nothing.
            EXPECT_EQ(iv[static_cast<size_t>(c)].T, 20 + 2.5 * c);
            EXPECT_EQ(iv[static_cast<size_t>(c)].u, 0.25 * c);
        }
    }
}

// An independent reader (meshio, a Debian package) reads the Tecplot file.
TEST_F(OutputTest, TecplotReadByAnIndependentReader) {
    if (std::system("/usr/bin/python3 -c 'import meshio' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-meshio is not installed";
    out->settings.itemText[0] = {"p # pressure", "u*2 # twiceU"};
    // The reader knows the zone keys of a "last step only" zone, not
    // STRANDID and SOLUTIONTIME.
    out->settings.lastStepOnly = 1;
    const std::string path = dir.file("check.dat");
    ASSERT_EQ(out->SaveTecplotFileField(path, TextEncoding::UTF8()), ROutputResult::Completed);
    const std::string script = dir.file("check.py");
    writeAll(script, "import sys, meshio\n"
                     "m = meshio.read(sys.argv[1], file_format='tecplot')\n"
                     "print(len(m.points), sum(len(c.data) for c in m.cells))\n"
                     "print(' '.join('%g' % v for v in m.cell_data['pressure'][0]))\n"
                     "print(' '.join('%g' % v for v in m.cell_data['twiceU'][0]))\n"
                     "print(' '.join('%g' % v for v in m.points[:, 0]))\n");
    const std::string result = dir.file("result.txt");
    // The script's error output is in the result file, so its message is shown when the command
    // fails.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + result + "' 2>&1").c_str()), 0)
        << readAll(result);
    // Six points and four cells, then p, then twice u (0.5 for each cell number), then the x
    // coordinates of the points row by row.
    EXPECT_EQ(readAll(result), "6 4\n1 2 3 4\n0 0.5 1 1.5\n0 1 2 0 1 2\n");
}


// Ten values to a line at most, and every block starts on a new line:
// 28 grid points give 10, 10, 8 per coordinate, 26 cells 10, 10, 6.
TEST_F(OutputTest, TecplotBlocksBreakAfterTenValues) {
    const auto mesh13 = fieldfixture::Grid(13, 1);
    fieldfixture::Record rec;
    rec.time = 0;
    rec.cell = [](size_t c) { return std::array<double, 10>{double(c), 1, 0, 0, 0, 0, 1, 0, 0, 0}; };
    rec.face = [](size_t) { return std::array<double, 4>{0, 0, 0, 0}; };
    rec.temperature = [](size_t) { return std::array<double, 5>{0, 0, 0, 0, 0}; };
    // A larger mesh replaces the fixture's file while selCells still names cells 0 to 3; the
    // Tecplot field writes all 26 cells regardless.
    writeAll(dir.file("pipe.TVO"),
             fieldfixture::Header(mesh13, 1, 1, 0, 0) + fieldfixture::RecordText(mesh13, rec));
    out->settings.itemText[0] = {"p"};
    ASSERT_EQ(out->SaveTecplotFileField(dir.file("b.DAT"), TextEncoding::ANSI()),
              ROutputResult::Completed);
    std::vector<int> counts;
    std::istringstream in(readAll(dir.file("b.DAT")));
    std::string line;
    // Passes over the five header lines: TITLE, VARIABLES, ZONE, the sizes and VARLOCATION.
    for (int i = 0; i < 5; ++i)
        std::getline(in, line);
    // The index is tested before getline, so the loop ends without reading a tenth line, and the
    // ninth is still in line for the length check below.
    for (int i = 0; i < 9 && std::getline(in, line); ++i) {
        int n = 0;
        // Each printed number has exactly one "E", so counting the letter counts the values.
        for (size_t p = 0; (p = line.find('E', p)) != std::string::npos; ++p)
            ++n;
        counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{10, 10, 8, 10, 10, 8, 10, 10, 6}));
    // Each value takes 16 characters, a separator and 15 for the number, so six values give 96.
    // getline removes the LF but leaves the CR.
    EXPECT_EQ(line.size(), 6 * 16 + 1u); // the last value line, with its CR
    std::getline(in, line);
    // A row has 14 points, so the first cell is {0,1,15}, written with 1 added to each corner.
    EXPECT_EQ(line, "1 2 16\r"); // corners + 1
}

// A division by zero at one cell (p = 2 at cell 1) stops the output there,
// also when the definition was compiled at an earlier cell.
TEST_F(OutputTest, DivisionByZeroAtOneCellStopsThere) {
    // Cell 0 gives 1/(1-2) = -1 and is written; cell 1 divides by zero.
    out->settings.itemText[0] = {"1/(p-2)"};
    prompt.answer(platform::resOK);
    EXPECT_EQ(out->SaveTextFile(dir.file("d.TXT"), TextEncoding::ANSI()),
              ROutputResult::EvalFailed);
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0].rfind("[ERROR]\r", 0), 0u);
    const std::string text = readAll(dir.file("d.TXT"));
    // The trailing "1" is the label of the failing cell: it is already in the file when the
    // evaluation stops, and no value follows it.
    EXPECT_NE(text.find("0,-1.00000000E+00\r\n1"), std::string::npos) << text;
    EXPECT_EQ(text.find("2,"), std::string::npos);
}

// A value that overflows or is not a number stops every output as an
// evaluation error does; nothing like "INF" or "NAN" reaches the file.
TEST_F(OutputTest, NonFiniteValueStopsEveryOutputAsAnError) {
    bottomSegment("bottom");
    struct Case {
        std::string expr;
        const char* firstLine; // the text line written before the failing cell, or null
    };
    // p = 1 at cell 0, 2 at cell 1.
    const std::vector<Case> table = {
        {"1e308*(p-1)*10", "0, 0.00000000E+00\r\n"},
        {"-1e308*(p-1)*10", "0, 0.00000000E+00\r\n"},
        {"1e308*10*(p-1)", nullptr}, // infinity times 0 at cell 0
        {"1e308*(p+1)*10", nullptr},
    };
    for (const Case& c : table) {
        out->settings.itemText = {{c.expr}, {c.expr}};
        using Save = std::function<ROutputResult(const std::string&)>;
        const std::vector<std::pair<std::string, Save>> outputs = {
            {"text", [&](const std::string& p) { return out->SaveTextFile(p, TextEncoding::ANSI()); }},
            {"tecplot field",
             [&](const std::string& p) { return out->SaveTecplotFileField(p, TextEncoding::ANSI()); }},
            {"tecplot segment", [&](const std::string& p) {
                 return out->SaveTecplotFileSegment(p, TextEncoding::ANSI(), 0);
             }}};
        for (const auto& [what, save] : outputs) {
            const std::string path = dir.file("nf.TXT");
            std::remove(path.c_str());
            const size_t before = prompt.texts().size();
            // Two answers are queued because a save that wrote nothing shows a second message; one
            // that kept its file needs only the first.
            prompt.answer(platform::resOK);
            prompt.answer(platform::resOK);
            EXPECT_EQ(save(path), ROutputResult::EvalFailed) << c.expr << " " << what;
            // Nothing written: no file, and "No data" after the error.
            const bool kept = std::ifstream(path).good();
            // Whether the file exists decides how many messages are due, so the check holds for
            // each kind of output without fixing here how far it got.
            ASSERT_EQ(prompt.texts().size(), before + (kept ? 1 : 2)) << c.expr << " " << what;
            EXPECT_EQ(prompt.texts()[before].rfind("[ERROR]\r", 0), 0u) << prompt.texts()[before];
            if (!kept) {
                EXPECT_EQ(prompt.texts().back(), "No data");
            }
            // A missing file reads as empty text, so the search below also works for saves that
            // left nothing behind.
            const std::string text = readAll(path);
            for (const char* bad : {"INF", "NAN", "inf", "nan"})
                EXPECT_EQ(text.find(bad), std::string::npos) << c.expr << " " << what << "\n" << text;
            if (what == "text" && c.firstLine) {
                EXPECT_NE(text.find(c.firstLine), std::string::npos) << text;
            }
        }
    }
}
