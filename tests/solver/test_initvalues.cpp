// Initial values from initial texts: numbers, and text outputs of the system
// in every encoding the text output offers, read with a detected or a chosen
// encoding.
#include "restart_support.h"

#include "document/Document.h"
#include "platform/TextFile.h"
#include "solver/InitialValues.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace runfiles;

// ---- initial texts ----------------------------------------------------

TEST(InitialText, NumbersAndFileReferences) {
    // The value matters only when isFile is 0, and file and column only when it is 1. In invalid
    // rows these three are fillers that are not compared.
    struct Case {
        std::string text;
        bool invalid;
        int isFile;
        double value;
        std::string file;
        int column;
    };
    // The first character after leading blanks decides the kind: a "<" gives isFile 1 even when
    // the rest is refused, as in "<T.txt". No number after the closing ">" means column 0, and
    // anything there but an integer makes the text invalid.
    const std::vector<Case> cases = {
        {"0", false, 0, 0.0, "", 0},
        {"1.5", false, 0, 1.5, "", 0},
        {"2e-3", false, 0, 2e-3, "", 0},
        {" -4.25 ", false, 0, -4.25, "", 0},
        {"abc", true, 0, 0, "", 0},
        {"", true, 0, 0, "", 0},
        {"   ", true, 0, 0, "", 0},
        {"1.5x", true, 0, 0, "", 0},
        {"  <T.txt>", false, 1, 0, "T.txt", 0},
        {"<T.txt>1", false, 1, 0, "T.txt", 1},
        {"< my file.txt >2", false, 1, 0, "my file.txt", 2},
        {"<a>b.txt>3", false, 1, 0, "a>b.txt", 3}, // the last ">" closes the name
        {"<T.txt", true, 1, 0, "", 0},
        {"<T.txt>x", true, 1, 0, "", 0},
        {"<T.txt>1.5", true, 1, 0, "", 0},
    };
    for (const Case& c : cases) {
        // The outputs start at values no row expects, so an accepted text that leaves a compared
        // one unset fails its check.
        int isFile = -1, column = -1;
        double value = -99.0;
        std::string file = "unset";
        const bool invalid = GetInitialFileName(c.text, isFile, value, file, column);
        EXPECT_EQ(invalid, c.invalid) << "'" << c.text << "'";
        EXPECT_EQ(isFile, c.isFile) << "'" << c.text << "'";
        if (c.invalid) continue;
        if (c.isFile == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(file, c.file) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
}

// ---- code-page detection ----------------------------------------------

namespace {

const std::string kJapanese = "温度分布の初期値です。水平方向と鉛直方向の流速成分を表します。";

std::string asciiOutput() {
    return "0, 2.00000000E+01\r\n1, 2.25000000E+01\r\n";
}

} // namespace

TEST(DetectCodepage, AcceptedCandidatesAndTheirReplacements) {
    CDetectCodepage d;
    // The length is passed along with the pointer because UTF-16 text holds zero bytes, which
    // would end a C string early.
    auto detect = [&](const std::string& bytes) {
        return d.DetectCodepage(bytes.data(), static_cast<long long>(bytes.size()));
    };
    using platform::EncodeText;
    using platform::TextEncoding;
    // The Japanese part gives each encoding bytes that tell it apart. The ASCII rows alone would
    // be the same bytes in UTF-8, CP932 and EUC-JP.
    const std::string text = "No.," + kJapanese + "\r\n" + asciiOutput();
    EXPECT_EQ(detect(text), 65001);
    EXPECT_EQ(detect("\xEF\xBB\xBF" + text), 65001);
    EXPECT_EQ(detect("\xFF\xFE" + EncodeText(text, TextEncoding::Unicode())), 1200);
    EXPECT_EQ(detect("\xFE\xFF" + EncodeText(text, TextEncoding::BigEndianUnicode())), 1201);
    EXPECT_EQ(detect(EncodeText(text, TextEncoding::Named("CP932"))), 932);
    // EUC-JP is reported under its other number.
    EXPECT_EQ(detect(EncodeText(text, TextEncoding::Named("EUC-JP"))), 20932);
    EXPECT_EQ(detect(EncodeText(text, TextEncoding::UTF7())), 65000);
    // US-ASCII gives the ANSI code page; "1.0E+00" is no UTF-7 shift.
    EXPECT_EQ(detect(asciiOutput()), d.ansiCodePage);
    // Empty input is treated like plain ASCII here, whereas DetectEncoding returns null for an
    // empty file.
    EXPECT_EQ(detect(std::string()), d.ansiCodePage);
    EXPECT_EQ(d.ansiCodePage, 65001);
    EXPECT_EQ(d.GetCodepageName(932), "Japanese (Shift-JIS)");
    EXPECT_EQ(d.GetCodepageName(12345), "Unknown");
}

TEST(DetectCodepage, OnlyTheStartOfAFileCounts) {
    TempFolder dir;
    // ASCII for the first 1024 bytes, then bytes that are no UTF-8.
    std::string bytes(1024, 'a');
    // C0, C1 and FE cannot occur in valid UTF-8, so a detector that looked past byte 1024 could
    // not answer UTF-8 for this file.
    bytes += "\xC0\xC1\xFE";
    writeBytes(dir.file("f.txt"), bytes);
    CDetectCodepage d;
    const platform::TextEncoding* e = d.DetectEncoding(dir.file("f.txt"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, platform::TextEncoding::UTF8());
    // Empty, missing and non-regular files give no encoding, not an error.
    writeBytes(dir.file("empty.txt"), "");
    EXPECT_EQ(d.DetectEncoding(dir.file("empty.txt")), nullptr);
    EXPECT_EQ(d.DetectEncoding(dir.file("missing.txt")), nullptr);
    EXPECT_EQ(d.DetectEncoding(dir.path()), nullptr);
}

// ---- initial-value files ----------------------------------------------

namespace {

// The four cells of the square, T = 20 + 2.5 c in column 0 and u = 1.5 -
// 0.25 c in column 1, as the text output writes them.
std::vector<std::string> textOutput(bool head, bool titles = true) {
    // The first item is the cell number, so column n of a file reference is item n + 1 of the
    // line: for cell 1, column 0 is 22.5 and column 1 is 1.25.
    const char* rows[4] = {"0, 2.00000000E+01, 1.50000000E+00", "1, 2.25000000E+01, 1.25000000E+00",
                           "2, 2.50000000E+01, 1.00000000E+00",
                           "3, 2.75000000E+01, 7.50000000E-01"};
    std::vector<std::string> l;
    if (head) {
        l.push_back("<result time= 1.00000000E+00>");
        l.push_back("<field_data>");
        // This is the only line with characters outside ASCII. Without the head, or with titles
        // false, the whole text is ASCII.
        if (titles) l.push_back("No.," + kJapanese + ",u");
    }
    for (const char* r : rows)
        l.push_back(r);
    if (head) {
        l.push_back("</field_data>");
        l.push_back("</result>");
    }
    return l;
}

void writeOutput(const std::string& path, const platform::TextEncoding& enc,
                 const std::vector<std::string>& lines) {
    platform::TextWriter w(path, enc);
    // A fatal assertion leaves only this helper, not the calling test, which goes on and fails
    // again when it reads the file.
    ASSERT_TRUE(w.isOpen());
    for (const std::string& l : lines)
        w.writeLine(l);
    // The status of close is checked so that a failed write shows up here and not as a wrong value
    // in a later reading.
    ASSERT_EQ(w.close(), platform::WriteStatus::Ok);
}

// Fixture around a four-cell solver with two scalars. A test writes a file into the temporary
// folder, calls apply, which parses the text and then fills iv, and reads the outcome from iv. The
// solver's regions, the document's encoding type and iv all keep their state between calls within
// one test.
struct InitialFileTest : ::testing::Test {
    TempFolder dir;
    RDocument doc;
    Solver run{twoScalars()};
    std::vector<RInitialValue> iv;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use run.s
        // without checking it.
        ASSERT_TRUE(run.s);
        // Relative names in the initial texts are looked up in this folder.
        doc.docFolder = dir.path() + "/";
        iv = MakeInitialValues(run.s->nCell, 2);
    }
    // Kinds 1, 2 and 3 are u, v and T, and kind 3 + n is scalar n, so 4 fills phi[0] and 5 fills
    // phi[1]. The result is -1 when the text itself is refused, 0 when the values were set and 1
    // when the setting was refused. A test that expects 1 therefore also shows that the text was
    // parsed.
    int apply(int kind, int region, const std::string& text) {
        int isFile = 0, column = 0;
        double value = 0.0;
        std::string file;
        if (GetInitialFileName(text, isFile, value, file, column)) return -1;
        return SetInitialValueSub(doc, *run.s, iv, kind, region, isFile, value, file, column);
    }
    void file(const std::string& name, const std::string& bytes) {
        writeBytes(dir.file(name), bytes);
    }
};

} // namespace

TEST_F(InitialFileTest, EveryEncodingWithAndWithoutItsHeadGivesTheSameValues) {
    struct Enc {
        platform::TextEncoding encoding;
        // The number goes into doc.initialFileEncodingType, where 0 asks for detection. CP932 and
        // EUC-JP have no number in this table and are read by detection alone.
        int chosenType; // 0: only detected
    };
    using platform::TextEncoding;
    const std::vector<Enc> encodings = {
        {TextEncoding::UTF8(), 5},
        {TextEncoding::Unicode(), 3},
        {TextEncoding::BigEndianUnicode(), 4},
        {TextEncoding::Named("CP932"), 0},
        {TextEncoding::Named("EUC-JP"), 0},
        {TextEncoding::UTF7(), 6},
    };
    for (const Enc& e : encodings) {
        // Without the head, the CP932 and EUC-JP files are plain ASCII, so detection cannot name
        // their encoding, yet the values must come out the same.
        for (bool head : {true, false}) {
            writeOutput(dir.file("init.txt"), e.encoding, textOutput(head));
            std::vector<int> types = {0};
            if (e.chosenType) types.push_back(e.chosenType);
            for (int type : types) {
                const std::string what = e.encoding.shownName() + (head ? " with head" : "") +
                                         " type " + std::to_string(type);
                doc.initialFileEncodingType = type;
                // A fresh array each round keeps values of the round before from hiding a reading
                // that set nothing.
                iv = MakeInitialValues(4, 2);
                ASSERT_EQ(apply(3, 0, "<init.txt>"), 0) << what;
                ASSERT_EQ(apply(1, 0, "<init.txt>1"), 0) << what;
                ASSERT_EQ(apply(5, 0, "  <init.txt>0"), 0) << what; // the second scalar
                // Cell 3, for example, must get T = 20 + 7.5 = 27.5 and u = 1.5 - 0.75 = 0.75. All
                // these values are exact in binary, so they can be compared without a tolerance.
                for (int c = 0; c < 4; ++c) {
                    EXPECT_EQ(iv[c].T, 20.0 + 2.5 * c) << what;
                    EXPECT_EQ(iv[c].u, 1.5 - 0.25 * c) << what;
                    EXPECT_EQ(iv[c].phi[1], 20.0 + 2.5 * c) << what;
                    // v and phi[0] were not applied and must stay 0, which shows that each kind
                    // writes to its own quantity only.
                    EXPECT_EQ(iv[c].v, 0.0) << what;
                    EXPECT_EQ(iv[c].phi[0], 0.0) << what;
                }
            }
        }
    }
}

TEST_F(InitialFileTest, NumbersApplyToTheCellsOfTheirRegionOnly) {
    // Cells 2 and 3 move to region 1000 while 0 and 1 stay in region 0, which gives two cells on
    // each side.
    run.s->cell[2].region = 1000;
    run.s->cell[3].region = 1000;
    EXPECT_EQ(apply(2, 0, "0.5"), 0);
    EXPECT_EQ(apply(3, 1000, "80"), 0);
    EXPECT_EQ(apply(4, 1000, "-1"), 0);
    EXPECT_EQ(iv[0].v, 0.5);
    EXPECT_EQ(iv[1].v, 0.5);
    EXPECT_EQ(iv[2].v, 0.0);
    EXPECT_EQ(iv[0].T, 0.0);
    EXPECT_EQ(iv[3].T, 80.0);
    EXPECT_EQ(iv[2].phi[0], -1.0);
    EXPECT_EQ(iv[1].phi[0], 0.0);
    // A kind past the last scalar is refused.
    EXPECT_EQ(apply(6, 0, "1"), 1);
}

TEST_F(InitialFileTest, CellsNoLineNamesKeepZero) {
    doc.initialFileEncodingType = 5;
    file("part.txt", "1, 7.5\r\n3, 9.0\r\n");
    ASSERT_EQ(apply(3, 0, "<part.txt>"), 0);
    EXPECT_EQ(iv[0].T, 0.0);
    EXPECT_EQ(iv[1].T, 7.5);
    EXPECT_EQ(iv[2].T, 0.0);
    EXPECT_EQ(iv[3].T, 9.0);
}

// Such a file is still used, but it leaves a note for the run: the file,
// the quantity, the region and how many of its cells start at 0.
TEST_F(InitialFileTest, CellsNoLineNamesAreCountedInANote) {
    run.s->cell[2].region = 1000;
    run.s->cell[3].region = 1000;
    doc.initialFileEncodingType = 5;
    ASSERT_TRUE(run.s->eval);
    // Messages already in the list would break the comparison of the whole list below.
    run.s->eval->message.clear();
    // The file names one cell of each region: cell 0 of region 0 and cell 2 of region 1000. Cells
    // 1 and 3 are the ones the notes count.
    file("part.txt", "0, 1.0\r\n2, 7.5\r\n");
    file("all.txt", "0, 1.0\r\n1, 2.0\r\n2, 3.0\r\n3, 4.0\r\n");
    ASSERT_EQ(apply(5, 1000, "<part.txt>"), 0);
    ASSERT_EQ(apply(3, 0, "<part.txt>"), 0);
    // This file names all four cells, so neither this call nor the next may add a note.
    ASSERT_EQ(apply(1, 0, "<all.txt>"), 0);
    ASSERT_EQ(apply(2, 1000, "<all.txt>"), 0);
    EXPECT_EQ(iv[2].phi[1], 7.5);
    EXPECT_EQ(iv[3].phi[1], 0.0);
    // The notes carry the full path, although the initial text gave only the bare name.
    const std::string part = dir.file("part.txt");
    const std::vector<std::string> notes = {
        "> Initial data file '" + part +
            "' names 1 of the 2 cells of region 1000: the other 1 take no phi{2} from it and "
            "start at 0.",
        "> Initial data file '" + part +
            "' names 1 of the 2 cells of region 0: the other 1 take no T from it and start at 0."};
    // Comparing the whole list also fixes the order, which is that of the calls, and shows that
    // there are no further notes.
    EXPECT_EQ(run.s->eval->message, notes);
    for (const std::string& n : notes)
        EXPECT_TRUE(IsInitialValueNote(n));
    EXPECT_FALSE(IsInitialValueNote(">DEBUG_INFO x"));
}

TEST_F(InitialFileTest, LinesOfOtherRegionsAndAfterTheEndAreSkipped) {
    run.s->cell[0].region = 1000;
    doc.initialFileEncodingType = 1;
    // Cell 0 lies in another region: its line is not even converted.
    file("mixed.txt", "0, junk\r\n1, 2.0\r\n2\t3.0\r\n</field_data>\r\nnot data\r\n");
    // Result 0 shows three things at once: the junk of cell 0 did no harm, a tab separates items
    // as well as a comma, and reading stopped at the end tag before "not data".
    ASSERT_EQ(apply(3, 0, "<mixed.txt>"), 0);
    EXPECT_EQ(iv[0].T, 0.0);
    EXPECT_EQ(iv[1].T, 2.0);
    EXPECT_EQ(iv[2].T, 3.0);
}

TEST_F(InitialFileTest, HeadRules) {
    doc.initialFileEncodingType = 5;
    // Without a title line the first data line goes with the skipped line.
    std::string text;
    // The reader drops one line after "<field_data>" as the title. Here that is the row of cell 0,
    // so cell 0 keeps 0 and cell 1 gets 22.5.
    for (const std::string& l : textOutput(true, false))
        text += l + "\r\n";
    file("notitle.txt", text);
    ASSERT_EQ(apply(3, 0, "<notitle.txt>"), 0);
    EXPECT_EQ(iv[0].T, 0.0);
    EXPECT_EQ(iv[1].T, 22.5);
    // Data that end without "</field_data>": the last line still counts.
    file("open.txt", "<result time= 1.0>\r\n<field_data>\r\nNo.,T\r\n0, 4.0\r\n3, 6.0");
    ASSERT_EQ(apply(1, 0, "<open.txt>"), 0);
    EXPECT_EQ(iv[0].u, 4.0);
    EXPECT_EQ(iv[3].u, 6.0);
    // "<result" without the blank is no head.
    file("nohead.txt", "<result>\r\n0, 1.0\r\n");
    // The line is taken as data instead, and "<result>" is not a cell number, so the file is
    // refused.
    EXPECT_EQ(apply(1, 0, "<nohead.txt>"), 1);
}

TEST_F(InitialFileTest, BadFilesAreInvalid) {
    doc.initialFileEncodingType = 5;
    // Each entry has one fault, and a good line before it does not save the file. The cells run
    // from 0 to 3, so 4 is the first number past the end.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"blank line inside", "0, 1.0\r\n\r\n1, 2.0\r\n"},
        {"head without field data", "<result time= 1.0>\r\n0, 1.0\r\n"},
        {"cell past the last", "0, 1.0\r\n4, 2.0\r\n"},
        {"negative cell", "-1, 1.0\r\n"},
        {"cell not a number", "x, 1.0\r\n"},
        {"missing column", "0\r\n"},
        {"value not a number", "0, 1.0q\r\n"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : bad) {
        file("bad.txt", bytes);
        EXPECT_EQ(apply(3, 0, "<bad.txt>"), 1) << what;
    }
    file("two.txt", "0, 1.0\r\n");
    EXPECT_EQ(apply(3, 0, "<two.txt>1"), 1); // column 1 is item 2, missing
    // The parser accepts a negative column, as the result 1 and not -1 shows; the refusal comes
    // when the values are set.
    EXPECT_EQ(apply(3, 0, "<two.txt>-5"), 1);
    EXPECT_EQ(apply(3, 0, "<missing.txt>"), 1);
    // An empty name also passes the parser and is refused only afterwards.
    EXPECT_EQ(apply(3, 0, "<>"), 1);
}

TEST_F(InitialFileTest, AutoDetectRefusesEmptyAndNonRegularFilesWithoutAnError) {
    doc.initialFileEncodingType = 0;
    file("empty.txt", "");
    EXPECT_EQ(apply(3, 0, "<empty.txt>"), 1);
    std::filesystem::create_directory(dir.file("folder.txt"));
    EXPECT_EQ(apply(3, 0, "<folder.txt>"), 1);
    EXPECT_EQ(apply(3, 0, "<missing.txt>"), 1);
    // An absolute name of something that exists but is not a regular file.
    EXPECT_EQ(apply(3, 0, "</dev/null>"), 1);
}

TEST_F(InitialFileTest, RelativeNamesResolveAgainstTheDocumentFolder) {
    doc.initialFileEncodingType = 5;
    std::filesystem::create_directory(dir.file("data"));
    // The name includes a subfolder, so the document folder must be put before the whole relative
    // path.
    writeBytes(dir.file("data/t.txt"), "0, 5.0\r\n");
    // The process's current folder is elsewhere.
    EXPECT_NE(std::filesystem::current_path().string(), dir.path());
    EXPECT_EQ(apply(3, 0, "<data/t.txt>"), 0);
    EXPECT_EQ(iv[0].T, 5.0);
    EXPECT_EQ(apply(1, 0, "<" + dir.file("data/t.txt") + ">"), 0); // absolute names stay
    EXPECT_EQ(iv[0].u, 5.0);
}

TEST_F(InitialFileTest, ChosenEncodingSkipsItsByteOrderMark) {
    doc.initialFileEncodingType = 1; // ANSI
    file("bom.txt", "\xEF\xBB\xBF"
                    "0, 1.25\r\n");
    // If the mark were left in the text, it would stand before the 0 and the first item would be
    // no cell number.
    ASSERT_EQ(apply(3, 0, "<bom.txt>"), 0);
    EXPECT_EQ(iv[0].T, 1.25);
    // LF and lone CR line ends are lines as well.
    file("lf.txt", "0, 1.0\n1, 2.0\r2, 3.0");
    ASSERT_EQ(apply(1, 0, "<lf.txt>"), 0);
    // Cell 2 gets its value only if the lone CR ends the line of cell 1 and the last line counts
    // without a line end.
    EXPECT_EQ(iv[2].u, 3.0);
}

TEST(InitialValues, FreshArraysStartAtZero) {
    const auto iv = MakeInitialValues(3, 2);
    ASSERT_EQ(iv.size(), 3u);
    for (const RInitialValue& v : iv) {
        EXPECT_EQ(v.u, 0.0);
        EXPECT_EQ(v.v, 0.0);
        EXPECT_EQ(v.T, 0.0);
        // Comparing the whole vector checks the number of scalars along with their values.
        EXPECT_EQ(v.phi, (std::vector<double>{0.0, 0.0}));
    }
}
