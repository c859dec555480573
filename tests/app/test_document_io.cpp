// The project document on disk: comma text, the writer's layout, the
// reader's status codes, a round trip of every member, hand-written
// documents and hostile input.
#include "app/CommaText.h"
#include "app/DocumentIO.h"
#include "app/VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarvo;

namespace {

using Items = std::vector<std::string>;

// ------------------------------------------------------------ comma text

TEST(CommaText, SplitsOnCommasAndBlanks) {
    // Each row goes through SplitCommaText with its default quote, the double quote. The rows fix
    // the edge rules: blanks around a comma add nothing, so "a , b" gives two items, while "a,,b"
    // gives three with an empty one in the middle. A comma at either end also makes an empty item.
    // Blank text gives no items, but "" in quotes gives one empty item. An unclosed quote runs to
    // the end of the line.
    struct Case {
        const char* line;
        Items items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"  1.0E+00  2.0E+00     7", {"1.0E+00", "2.0E+00", "7"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"x y\",z", {"x y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open quote", {"open quote"}},
        {"\"\"", {""}},
        {"$TARVO 01010101", {"$TARVO", "01010101"}},
        {"a\tb", {"a", "b"}},
        {"a , b", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(c.line), c.items) << c.line;
}

// With the apostrophe as quote character the double quote is ordinary text, so the second line
// splits at its blank into "a and b" with the marks kept. A doubled apostrophe inside quotes
// stands for one.
TEST(CommaText, ApostropheQuote) {
    EXPECT_EQ(SplitCommaText("0,'O''Hara',1", '\''), (Items{"0", "O'Hara", "1"}));
    EXPECT_EQ(SplitCommaText("\"a b\"", '\''), (Items{"\"a", "b\""}));
}

// An empty item inside a longer list is written as nothing between two commas. A list of just one
// empty item has to be written as "" because empty text splits into no items at all, which is what
// the empty list gives.
TEST(CommaText, JoinQuotesOnlyWhereNeeded) {
    EXPECT_EQ(JoinCommaText({"a", "b c", "", "d,e", "q\"q"}), "a,\"b c\",,\"d,e\",\"q\"\"q\"");
    EXPECT_EQ(JoinCommaText({""}), "\"\"");
    EXPECT_EQ(JoinCommaText({}), "");
    EXPECT_EQ(JoinCommaText({"O'Hara"}, '\''), "'O''Hara'");
}

// These lists are the ones a careless join would lose: empty items at the start, alone or in
// pairs, items holding the comma or the quote, and a lone tab, which separates items unless it is
// quoted.
TEST(CommaText, JoinThenSplitGivesItemsBack) {
    const std::vector<Items> lists = {
        {"1", "a b", "", "x,y", "\"q\"", "tail"}, {"", ""}, {"", "a"}, {"only"}, {"\t"}};
    for (const auto& items : lists)
        EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items);
}

// The width is a minimum that includes at least one leading blank. 99999 fits width 6 as a blank
// and five digits; 100000 would fill all six places, so a blank is put in front and the text grows
// to seven. Without that blank two neighbouring columns would run together and SplitCommaText
// would read them as one number.
TEST(CommaText, FixedWidthFieldsKeepOneBlankWhenFull) {
    EXPECT_EQ(FixedInt(6, 12), "    12");
    EXPECT_EQ(FixedInt(6, -9999), " -9999");
    EXPECT_EQ(FixedInt(6, 99999), " 99999");
    EXPECT_EQ(FixedInt(6, 100000), " 100000");
    EXPECT_EQ(FixedInt(3, 100), " 100");
    EXPECT_EQ(FixedInt(3, -10), " -10");
    // Three blanks, sixteen characters of mantissa and four of exponent make the 23 places. The
    // mantissa carries 15 significant digits, which limits the values that come back exactly.
    EXPECT_EQ(Real23(0.01), "   1.00000000000000E-02");
}

// ------------------------------------------------------------ fixtures

class DocumentFiles : public ::testing::Test {
protected:
    // Gives each test a folder of its own and remembers the current folder for TearDown. A failed
    // ASSERT here keeps the test body from running, so no test works with an empty path.
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tarvo-doc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        folder = dir + "/";
        // Reading a document makes its folder current; an earlier test may have
        // left the process in a folder that no longer exists.
        std::error_code cwdError;
        // The error_code form does not throw when the current folder has been removed; the
        // temporary folder then stands in as the place to go back to.
        savedCwd = fs::current_path(cwdError);
        if (cwdError) savedCwd = fs::temp_directory_path();
    }
    // The process leaves the test folder before the folder is deleted, since a load may have made
    // it current. The owner's rights are restored before remove_all needs them. Errors are
    // collected and dropped, so trouble in cleaning up does not fail a test.
    void TearDown() override {
        std::error_code back;
        fs::current_path(savedCwd, back);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // Writes the bytes exactly as given and replaces a file of the same name. The stream closes on
    // return, so a load right afterwards sees all of them.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << bytes;
    }
    // Returns the raw bytes, byte-order mark and line ends included. A file that cannot be opened
    // gives an empty string.
    std::string get(const std::string& name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Takes the text through a real file and LoadDocument, where other tests hand it straight to
    // ReadDocumentText. Use this one when the folder change or the file name matters. The same
    // file name is used again on every call.
    int load(RDocument& doc, const std::string& bytes) {
        put("in.TVL", bytes);
        return LoadDocument(doc, folder, "in.TVL");
    }
    // dir has no slash at its end and is for building paths; folder is the same path with the
    // slash, the form in which the tests hand a folder to SaveDocument and LoadDocument.
    std::string dir, folder;
    fs::path savedCwd;
};

// Lines of a document text without the byte-order mark.
std::vector<std::string> linesOf(const std::string& bytes) {
    // Splits with the reader's own DocumentLineReader, so the tests see lines as the reader does.
    // A line end at the very end of the text adds no empty last line.
    std::vector<std::string> lines;
    DocumentLineReader in(bytes);
    std::string line;
    while (in.next(line))
        lines.push_back(line);
    return lines;
}

// ------------------------------------------------------------ the writer

TEST_F(DocumentFiles, DefaultDocumentLayout) {
    // The version goes in as the number 1010101 and appears in the header padded with a zero to
    // eight digits.
    RDocument doc;
    ASSERT_EQ(SaveDocument(doc, folder, "a.TVL", 1010101), saveOK);
    const std::string bytes = get("a.TVL");
    // Stops here on a nearly empty file: the check of the last two bytes below computes size() -
    // 2, which would wrap around for fewer than two bytes.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Every line ends with CR LF and no lone LF or CR appears.
    size_t crlf = 0, lf = 0;
    // Counts all line feeds and those that follow a carriage return. Equal counts mean that no
    // line feed stands alone.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lf;
            if (i > 0 && bytes[i - 1] == '\r') ++crlf;
        }
    }
    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // The full text of a new document, in writing order. Sections without content, such as the
    // time grid and the scalars, do not appear. The two boundary lines are one boundary, flow
    // first and temperature second, each a type followed by its ten expressions. $AUTODELT -10 is
    // a count of 10 with the switch off.
    const std::vector<std::string> expectedHead = {
        "$TARVO 01010101",
        "$RESTART 0",
        "$MESHTYPE 0",
        "$METHOD 0",
        "$LMAX 1000",
        "$IPRT 1",
        "$IPRN 1",
        "$DELT    1.00000000000000E-02",
        "$TSTART    0.00000000000000E+00",
        "$TEND    1.00000000000000E+01",
        "$DELP    0.00000000000000E+00",
        "$OMEGA    5.00000000000000E-01",
        "$OMEGA_Q    1.00000000000000E+00",
        "$ALPHA    1.00000000000000E+00",
        "$EPS    1.00000000000000E-07",
        "$HEAT 0",
        "$NOFLOW 0",
        "$INITIALFILEENCODINGTYPE 0",
        "$HEATCALCMETHOD -1",
        "$EPSDIF    1.00000000000000E-03",
        "$STEADYRATE    1.00000000000000E-06",
        "$MESHANGLE    0.00000000000000E+00",
        "$AUTODELT -10",
        "$TGRID_A   -1.00000000000000E+00",
        "$BOUNDARY_CONDITION",
        "0,0,0,0,0,0,0,0,0,0,0",
        "0,0,0,0,0,0,0,0,0,0,0",
        "$END",
        "$DENSITY",
        "rho=1",
        "$END",
        "$VISCOUSITY",
        "mu=0.00001",
        "$END",
        "$POROSITY",
        "epsilon=1",
        "$END",
        "$FORCE",
        "force{1}=0.0",
        "force{2}=0.0",
        "$END",
        "$VOLUME_SOURCE",
        "S=0.0",
        "$END",
        "$THERMAL_CONDUCTIVITY",
        "lambda=0.1",
        "$END",
        "$ENTHALPY",
        "H=T",
        "$END",
        "$HEAT_SOURCE",
        "q=0.0",
        "$END",
        "$FLUID_REGION",
        "0,0,0",
        "$END",
        "$GRAPHICPLOTSETTINGS",
        "0,1,1,   0.00000000000000E+00",
        "Field Plot",
        "$END",
        "$FLOWFIELDPLOTSTYLE",
        "0,-2,0,1,0",
        "   1.00000000000000E+00,   0.00000000000000E+00,1",
        "$END",
        "$STREAMLINEPLOTSTYLE",
        "0,0,0,1",
        "0",
        "$END",
        "$GRAPHICPLOTSTYLES",
        "$END",
    };
    // The whole list is compared, so a section that is added, dropped or moved fails here even
    // when it would still read back correctly.
    EXPECT_EQ(linesOf(bytes), expectedHead);
}

// The section must be written although it has no lines. Left out, it would read back as the
// default epsilon=1, because a list whose section is absent keeps its default.
TEST_F(DocumentFiles, EmptyEquationListIsKeywordThenEnd) {
    RDocument doc;
    doc.equationList[eqPorosity].clear();
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    auto it = std::find(lines.begin(), lines.end(), "$POROSITY");
    // Must be fatal: the next line looks one element past the iterator, which is not allowed at
    // the end of the list.
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(*(it + 1), "$END");
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_TRUE(back.equationList[eqPorosity].empty());
}

TEST_F(DocumentFiles, FailedSaveKeepsThePreviousFile) {
    RDocument doc;
    ASSERT_EQ(SaveDocument(doc, folder, "keep.TVL", 1010101), saveOK);
    const std::string before = get("keep.TVL");
    // Writing stops part way (the file-size limit is hit, as on a full disk):
    // the writer reports an error while writing and the old file survives.
    doc.fileDescription.assign(2000, std::string(100, 'd'));
    // The description comes to more than 200000 bytes against a limit of 4096, so the write fails
    // well before the end. The old limit is read first so that it can be put back.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the file-size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored the write call fails instead, and the writer can report it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = SaveDocument(doc, folder, "keep.TVL", 1010101);
    // The limit and the handler are restored before anything is checked, so that a failing
    // expectation or a later test does not run under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, saveWriteError);
    EXPECT_EQ(get("keep.TVL"), before);
    // No working file is left behind.
    size_t files = 0;
    // Only keep.TVL may remain. A second regular file would be a half-written working copy left by
    // the failed save.
    for (const auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

// Saving does not create folders. The second check makes sure that not even the first part of the
// missing path was made.
TEST_F(DocumentFiles, SaveIntoMissingFolderCannotCreate) {
    RDocument doc;
    EXPECT_EQ(SaveDocument(doc, folder + "no/such/", "x.TVL", 1010101), saveCannotCreate);
    EXPECT_FALSE(fs::exists(dir + "/no"));
}

// ------------------------------------------------------------ reader codes

TEST_F(DocumentFiles, StatusCodes) {
    // Each row is a complete file and the code that loading it must give. The version is compared
    // as a number: 1019999 is the last one accepted and 1020000 is refused. Text that does not
    // begin with the header is no document at all, while a header with a missing or unreadable
    // version is a read error. The binary row states its length because it starts with a zero
    // byte, which would otherwise end the string at once.
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"header only", "$TARVO 01010101\r\n", loadOK},
        {"lower-case header", "$tarvo 01010101\n", loadOK},
        {"header without line end", "$TARVO 01010101", loadOK},
        {"last accepted version", "$TARVO 1019999\r\n", loadOK},
        {"first refused version", "$TARVO 1020000\r\n", loadTooNew},
        {"unreadable version", "$TARVO 99999999\r\n", loadTooNew},
        {"not a document", "hello\r\n", loadNotDocument},
        {"empty file", "", loadNotDocument},
        {"empty first line", "\r\n$TARVO 01010101\r\n", loadNotDocument},
        {"binary", std::string("\x00\x01\xff\xfe garbage", 13), loadNotDocument},
        {"header without version", "$TARVO\r\n", loadReadError},
        {"version not a number", "$TARVO abc\r\n", loadReadError},
        {"empty line between sections", "$TARVO 01010101\r\n$LMAX 5\r\n\r\n$IPRT 1\r\n",
         loadReadError},
        {"missing value", "$TARVO 01010101\r\n$LMAX\r\n", loadReadError},
        {"value not a number", "$TARVO 01010101\r\n$DELT 1.0x\r\n", loadReadError},
        {"real for an integer", "$TARVO 01010101\r\n$LMAX 1.5\r\n", loadReadError},
        {"truncated section", "$TARVO 01010101\r\n$DENSITY\r\nrho=1\r\n", loadReadError},
        {"truncated boundary",
         "$TARVO 01010101\r\n$BOUNDARY_CONDITION\r\n0,0,0,0,0,0,0,0,0,0,0\r\n", loadReadError},
        {"short boundary line", "$TARVO 01010101\r\n$BOUNDARY_CONDITION\r\n0,0,0\r\n",
         loadReadError},
        {"bad time", "$TARVO 01010101\r\n$TIMEGRID\r\n1.0\r\nlater\r\n$END\r\n", loadReadError},
        {"unknown section without end", "$TARVO 01010101\r\n$WHATEVER\r\nx\r\n", loadReadError},
    };
    // A fresh document for every row, since a row that fails part way leaves its document partly
    // filled.
    for (const auto& c : cases) {
        RDocument doc;
        EXPECT_EQ(load(doc, c.bytes), c.code) << c.what;
    }
}

TEST_F(DocumentFiles, MissingFileCannotBeOpened) {
    RDocument doc;
    EXPECT_EQ(LoadDocument(doc, folder, "none.TVL"), loadCannotOpen);
    // A folder with a document's name exists but holds no readable text; it must give the same
    // code as a missing file.
    fs::create_directory(dir + "/sub.TVL");
    EXPECT_EQ(LoadDocument(doc, folder, "sub.TVL"), loadCannotOpen);
}

// The three texts are refused with three different codes, but all before the first section. The
// document is reset only after the header has been accepted, so the caller keeps what was open. An
// error further down is different: see PartlyReadDocumentKeepsSectionsBeforeTheError.
TEST_F(DocumentFiles, RefusedHeaderLeavesDocumentUntouched) {
    for (const char* bytes : {"nothing\r\n", "$TARVO 1020000\r\n$LMAX 3\r\n", "$TARVO x\r\n"}) {
        RDocument doc;
        doc.lmax = 42;
        doc.modified = true;
        doc.equationList[eqDensity] = {"rho=2"};
        EXPECT_NE(load(doc, bytes), loadOK);
        EXPECT_EQ(doc.lmax, 42);
        EXPECT_TRUE(doc.modified);
        EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=2"});
    }
}

// The document starts with marks of earlier use, and the load has to clear them: a header without
// sections resets every value checked here to that of a new document, the mesh state and the undo
// counters included. The name is the one thing gained.
TEST_F(DocumentFiles, HeaderOnlyLoadsAsNewNamedDocument) {
    RDocument doc;
    doc.lmax = 42;
    doc.modified = true;
    doc.mesh->state = 2;
    doc.mesh->undoCount = 3;
    doc.mesh->undoCurrent = 2;
    // The byte-order mark in front of the header is skipped; the other hand-made texts do without
    // it, so both forms are accepted.
    ASSERT_EQ(load(doc, "\xEF\xBB\xBF$TARVO 01010101\r\n"), loadOK);
    EXPECT_EQ(doc.lmax, 1000);
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(doc.hasFileName);
    EXPECT_EQ(doc.mesh->state, 1);
    EXPECT_EQ(doc.mesh->undoCount, 0);
    EXPECT_EQ(doc.mesh->undoCurrent, 0);
    EXPECT_TRUE(doc.mesh->points.empty());
    // Loading makes the document's folder the current one. Both sides are resolved first, because
    // the temporary folder may be reached through a symbolic link and the plain texts could then
    // differ.
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir));
}

// Sections take effect one by one as they are read. $LMAX stands before the bad line and is
// applied; $IPRT stands after it and is not reached, so it keeps its default 1 and not 7. After
// this code a caller holds a mixture of the file and the defaults.
TEST_F(DocumentFiles, PartlyReadDocumentKeepsSectionsBeforeTheError) {
    RDocument doc;
    EXPECT_EQ(load(doc, "$TARVO 01010101\r\n$LMAX 5\r\n$DELT oops\r\n$IPRT 7\r\n"), loadReadError);
    EXPECT_EQ(doc.lmax, 5);
    EXPECT_EQ(doc.iprt, 1);
}

// ------------------------------------------------------------ single values

TEST_F(DocumentFiles, AutoDeltSignCarriesTheSwitch) {
    // One number holds two members: the magnitude is the count and a positive sign turns the
    // switch on, so 12 is on with 12 and -7 is off with 7. The lowest int has no positive
    // counterpart, so negating it would overflow; the count stops at 2147483647.
    struct Case {
        const char* value;
        bool on;
        int count;
    } cases[] = {
        {"0", false, 0}, {"-7", false, 7}, {"12", true, 12}, {"-2147483648", false, 2147483647}};
    for (const auto& c : cases) {
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, std::string("$TARVO 01010101\r\n$AUTODELT ") + c.value),
                  loadOK);
        EXPECT_EQ(doc.autoDeltOn, c.on) << c.value;
        EXPECT_EQ(doc.autoDelt, c.count) << c.value;
    }
    // The way back: on with 12 is written as plain 12. The default layout shows the other sign,
    // -10 for off with 10.
    RDocument doc;
    doc.autoDeltOn = true;
    doc.autoDelt = 12;
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$AUTODELT 12"), lines.end());
}

TEST_F(DocumentFiles, HeatTwoReadsTrueAndWritesOne) {
    RDocument doc;
    // A switch reads as true for 2 and 3 as well as for 1, keywords match in any case, and items
    // after the value are ignored. Writing brings the value back to 1, so such a file changes when
    // it is saved again.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\n$HEAT 2\n$noflow 3 extra\n"), loadOK);
    EXPECT_TRUE(doc.heat);
    EXPECT_TRUE(doc.noFlow);
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$HEAT 1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$NOFLOW 1"), lines.end());
}

TEST_F(DocumentFiles, HandWrittenRealReadsLikeFixedWidth) {
    RDocument a, b;
    ASSERT_EQ(ReadDocumentText(a, "$TARVO 01010101\r\n$DELT 0.01\r\n"), loadOK);
    ASSERT_EQ(ReadDocumentText(b, "$TARVO 01010101\r\n$DELT    1.00000000000000E-02\r\n"), loadOK);
    // Exact comparison is right here: both texts name the same decimal number, so both must give
    // the double nearest to 0.01.
    EXPECT_EQ(a.delt, 0.01);
    EXPECT_EQ(a.delt, b.delt);
}

// These two keywords are read for older files but no longer written. The arrow ratio moves into
// the flow field style and so into that section; for the interval the written text has no line of
// its own.
TEST_F(DocumentFiles, OlderKeywordsAreRead) {
    RDocument doc;
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01000000\r\n$INTERVAL 25\r\n"
                                    "$FLOWFIELDARROWLENGTHRATIO 2.5\r\n"),
              loadOK);
    EXPECT_EQ(doc.interval, 25);
    EXPECT_EQ(doc.flowFieldStyle.arrowLengthRatio, 2.5);
    const auto text = WriteDocumentText(doc, 1010101);
    EXPECT_EQ(text.find("$INTERVAL"), std::string::npos);
    EXPECT_EQ(text.find("$FLOWFIELDARROWLENGTHRATIO"), std::string::npos);
}

// ------------------------------------------------------------ sections

TEST_F(DocumentFiles, UnknownKeywords) {
    RDocument doc;
    // An unknown keyword alone on its line opens a section that is skipped up to the next end
    // line, in any case of letters. One with items is a single line, and reading goes on directly
    // after it. A second $TARVO without items counts as unknown, and so does a stray $END: it
    // swallows $LMAX 2 up to the following $END, which is why lmax keeps 1000.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n"
                                    "$FUTURE\r\n$LMAX 1\r\nanything\r\n$end\r\n"
                                    "$FUTURE2 with items\r\n"
                                    "$IPRT 3\r\n"
                                    "$TARVO\r\n$IPRN 0\r\n$END\r\n"
                                    "$END\r\n$LMAX 2\r\n$END\r\n"
                                    "$METHOD 2\r\n"),
              loadOK);
    EXPECT_EQ(doc.lmax, 1000); // inside the skipped section
    EXPECT_EQ(doc.iprt, 3);    // after a keyword with items
    EXPECT_EQ(doc.iprn, 1);    // skipped after a lone "$TARVO"
    EXPECT_EQ(doc.method, 2);
}

// A repeated section replaces the earlier one. Its lines are not appended, so density ends with
// one line and not two.
TEST_F(DocumentFiles, RepeatedKeywordLaterWins) {
    RDocument doc;
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n$LMAX 5\r\n$DENSITY\r\nrho=2\r\n$END\r\n"
                                    "$LMAX 9\r\n$DENSITY\r\nrho=3\r\n$END\r\n"),
              loadOK);
    EXPECT_EQ(doc.lmax, 9);
    EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=3"});
}

TEST_F(DocumentFiles, RawSectionsKeepLinesAndEndOnlyOnExactEndLine) {
    RDocument doc;
    // Text sections are taken line by line without splitting, so quotes, indents and empty lines
    // survive. A blank before or after $END makes it ordinary text, while the letters may be in
    // either case. That gives four stored lines here, with $end closing the section.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n$FILEDESCRIPTION\r\n"
                                    "  indented, with \"quotes\"\r\n\r\n $END\r\n$END \r\n"
                                    "$end\r\n$LMAX 4\r\n"),
              loadOK);
    EXPECT_EQ(doc.fileDescription,
              (RStringList{"  indented, with \"quotes\"", "", " $END", "$END "}));
    EXPECT_EQ(doc.lmax, 4); // read as a keyword line after the lower-case end line
}

// A user may type a line that equals the end line. Stored as it is, it would close the section
// early and the rest would be read as keywords. The writer adds one blank behind such a line, so
// $end comes back as "$end " and no longer matches. The blank is the price, and it is visible in
// the text.
TEST_F(DocumentFiles, TextLineThatReadsAsEndLineKeepsTheDocumentReadable) {
    RDocument doc;
    doc.fileDescription = {"before", "$end", "", "after"};
    doc.equationList[eqDensity] = {"$END", "rho=1"};
    doc.plotSettingText[0] = {"$End"};
    doc.lmax = 9;
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(back.fileDescription, (RStringList{"before", "$end ", "", "after"}));
    EXPECT_EQ(back.equationList[eqDensity], (RStringList{"$END ", "rho=1"}));
    EXPECT_EQ(back.plotSettingText[0], RStringList{"$End "});
    EXPECT_EQ(back.lmax, 9);
}

// One empty line is not the same as no description, for which the default document writes no
// section at all. The decision to write has to rest on the number of lines and not on whether they
// hold characters.
TEST_F(DocumentFiles, DescriptionOfOneEmptyLineIsStored) {
    RDocument doc;
    doc.fileDescription = {""};
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(back.fileDescription, RStringList{""});
}

TEST_F(DocumentFiles, LineEndsOfAllKinds) {
    // The line end is recognised for each of the three forms, the lone carriage return included. A
    // reader that only split at line feeds would see the third text as one long header line.
    for (const char* nl : {"\r\n", "\n", "\r"}) {
        std::string text = std::string("$TARVO 01010101") + nl + "$TIMEGRID" + nl + "1.5" + nl +
                           "  2.5" + nl + "$END" + nl + "$LMAX 3" + nl;
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, text), loadOK);
        EXPECT_EQ(doc.timeGrid, (std::vector<double>{1.5, 2.5}));
        EXPECT_EQ(doc.lmax, 3);
    }
}

TEST_F(DocumentFiles, ScalarLinesAndConditions) {
    RDocument doc;
    // The scalar lines use the apostrophe as quote and mix blanks with commas; the other tables
    // use the double quote. Scalars are declared first here, so the reader knows there are two of
    // them when it reaches the boundary lines.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n"
                                    "$UAS_SETTING\r\n"
                                    "  1  0  1   2.5E+00  -1.0E+00,'O''Hara, Jr',  0.5E+00,1\r\n"
                                    "  0  1  1   0 0,'phi2',1\r\n"
                                    "$END\r\n"
                                    "$BOUNDARY_CONDITION\r\n"
                                    "2,1,0,0,0,0,0,0,0,0,0\r\n"
                                    "1,0,0,20,0,0,0,0,0,0,0\r\n"
                                    "2,0,0,\"a b\",,0,0,0,0,0,0\r\n"
                                    "0,0,0,0,0,0,0,0,0,0,0\r\n"
                                    "$END\r\n"
                                    "$SOLID_REGION\r\n"
                                    "\"\",1,2\r\n"
                                    "$END\r\n"),
              loadOK);
    ASSERT_EQ(doc.uasCount(), 2);
    EXPECT_EQ(doc.uas[0].type, 1);
    EXPECT_EQ(doc.uas[0].convection, 0);
    EXPECT_EQ(doc.uas[0].u0, 2.5);
    EXPECT_EQ(doc.uas[0].v0, -1.0);
    EXPECT_EQ(doc.uas[0].name, "O'Hara, Jr");
    EXPECT_EQ(doc.uas[0].omega, 0.5);
    EXPECT_EQ(doc.uas[0].calcMethod, 1);
    // The eighth item is optional. A line that stops after seven leaves the method at -1.
    EXPECT_EQ(doc.uas[1].calcMethod, -1); // line of seven items
    // A boundary takes one line for the flow, one for the temperature and one for each scalar.
    // With two scalars that is four lines, so the four lines of the section are a single boundary.
    ASSERT_EQ(doc.bcCount(), 1);
    EXPECT_EQ(doc.bc[0].flow.type, 2);
    EXPECT_EQ(doc.bc[0].flow.expr[0], "1");
    EXPECT_EQ(doc.bc[0].temp.expr[2], "20");
    ASSERT_TRUE(doc.bc[0].phi);
    ASSERT_EQ(doc.bc[0].phi->size(), 2u);
    // The first item of a line is the type, and expr starts with the second. In 2,0,0,"a b",, the
    // fourth item is therefore expr[2] and the empty fifth one is expr[3].
    EXPECT_EQ((*doc.bc[0].phi)[0].type, 2);
    EXPECT_EQ((*doc.bc[0].phi)[0].expr[2], "a b");
    EXPECT_EQ((*doc.bc[0].phi)[0].expr[3], "");
    // A solid line holds the temperature and then one text per scalar. The quoted empty text in
    // front keeps the temperature in its place as an empty item.
    ASSERT_EQ(doc.solidCount(), 1);
    EXPECT_EQ(doc.solid[0].T, "");
    EXPECT_EQ(*doc.solid[0].phi, (std::vector<std::string>{"1", "2"}));
    // The default fluid region made before the scalars were known still gets
    // one text per scalar.
    ASSERT_EQ(doc.fluidCount(), 1);
    ASSERT_TRUE(doc.fluid[0].phi);
    EXPECT_EQ(*doc.fluid[0].phi, (std::vector<std::string>{"0", "0"}));
}

// The order of sections is free. When the boundary lines are read no scalar is known, so two lines
// make one boundary; the scalar that comes later must then add its own entry to it. Code that
// walks the scalars relies on phi having one entry for each.
TEST_F(DocumentFiles, ConditionsBeforeScalarsStillMatchScalarCount) {
    RDocument doc;
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n"
                                    "$BOUNDARY_CONDITION\r\n"
                                    "0,0,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0,0,0,0,0\r\n"
                                    "$END\r\n"
                                    "$UAS_SETTING\r\n  0  1  1   0 0,'s',1,-1\r\n$END\r\n"),
              loadOK);
    ASSERT_EQ(doc.uasCount(), 1);
    ASSERT_TRUE(doc.bc[0].phi);
    EXPECT_EQ(doc.bc[0].phi->size(), 1u);
}

// A list about scalars means nothing without one, so the writer leaves it out and the text is lost
// on saving. The empty list read back is the default, not something found in the file.
TEST_F(DocumentFiles, ScalarListsStoredOnlyWithScalars) {
    RDocument doc;
    doc.equationList[eqScalarDiffusion] = {"cphi{1}=1"};
    const std::string text = WriteDocumentText(doc, 1010101);
    EXPECT_EQ(text.find("$UAS_DIFFUSION"), std::string::npos);
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, text), loadOK);
    EXPECT_TRUE(back.equationList[eqScalarDiffusion].empty());
}

TEST_F(DocumentFiles, DocumentWithoutFluidRegionReadsDefaultRegion) {
    // A text without the section (an empty table is written as its keyword
    // and "$END" and stays empty: DocumentRoundTrip).
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, "$TARVO 01010101\r\n$LMAX 5\r\n"), loadOK);
    ASSERT_EQ(back.fluidCount(), 1);
    EXPECT_EQ(back.fluid[0].u, "0");
}

TEST_F(DocumentFiles, PlotStyleSections) {
    RDocument doc;
    // The first flow field line gives the number of levels, paint style, contour area, automatic
    // levels and contour variable, so 2 announces the levels 0.5 and 1.5. The plot style begins
    // with its kind, 2. Each axis then takes two lines, and the last item of the second y line is
    // the number of curves, here 0.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n"
                                    "$FLOWFIELDPLOTSTYLE\r\n2,1,2,0,1\r\n0.5\r\n1.5\r\n"
                                    "3.0\r\n$END\r\n"
                                    "$GRAPHICPLOTSTYLES\r\n2\r\n1,0,7\r\n0,1,0.5,4,-1\r\n"
                                    "0,1,3\r\n0,2,1,5,0,0\r\n$END\r\n"),
              loadOK);
    const auto& f = doc.flowFieldStyle;
    EXPECT_EQ(f.levels, (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(f.paintStyle, 1);
    EXPECT_EQ(f.contourArea, 2);
    EXPECT_EQ(f.autoLevel, 0);
    EXPECT_EQ(doc.flowFieldContourVariable, 1);
    EXPECT_EQ(f.arrowLengthRatio, 3.0);
    EXPECT_EQ(f.maxVelocity, 0.0); // older arrow line: ratio only
    // The short arrow line has no third item, so the legend keeps the value it has in a new
    // document.
    EXPECT_EQ(f.legend, 1);
    ASSERT_EQ(doc.graphicPlotStyles.size(), 1u);
    const auto& g = doc.graphicPlotStyles[0];
    EXPECT_EQ(g.kind, 2);
    EXPECT_EQ(g.xFlags, 7);
    EXPECT_EQ(g.xMajorTicks, 4);
    EXPECT_EQ(g.xExponent, -1);
    EXPECT_EQ(g.yInterval, 2.0);
    EXPECT_TRUE(g.curves.empty());
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    auto it = std::find(lines.begin(), lines.end(), "$GRAPHICPLOTSTYLES");
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(*(it + 1), "2");
}

// A count in the file is only a claim. Each text announces two thousand million entries and
// supplies hardly any, or gives a negative count. The reader has to find that the entries are
// missing before it reserves room: that many doubles alone would take 16 GB.
TEST_F(DocumentFiles, HugeCountsInSectionsFailWithoutAllocating) {
    for (const char* text :
         {"$TARVO 01010101\r\n$FLOWFIELDPLOTSTYLE\r\n2000000000,0,0,1,0\r\n1\r\n",
          "$TARVO 01010101\r\n$GRAPHICPLOTSETTINGS\r\n0,1,2000000000,0\r\nx\r\n$END\r\n",
          "$TARVO 01010101\r\n$SEG_POINT\r\n0 0 0 0 2000000000 1\r\n$END\r\n",
          "$TARVO 01010101\r\n$INTEGRAL1 2000000000\r\nname\r\n1\r\n5\r\n",
          "$TARVO 01010101\r\n$INTEGRAL2 1\r\nname\r\n2000000000\r\n5\r\n",
          "$TARVO 01010101\r\n$SEG_POINT\r\n0 0 0 0 -1\r\n$END\r\n"}) {
        RDocument doc;
        EXPECT_EQ(ReadDocumentText(doc, text), loadReadError) << text;
    }
}

// Points name the segments that meet in them and segments name their end points, so a wrong index
// in either would later be used to reach into a vector. The good text has two points that both
// name segment 0, and one segment from point 0 to point 1.
TEST_F(DocumentFiles, GeometryReferencesAreChecked) {
    const char* head = "$TARVO 01010101\r\n";
    const std::string points = "$SEG_POINT\r\n"
                               "0 0 0 0 1 0\r\n"
                               "1 0 0 0 1 0\r\n"
                               "$END\r\n";
    RDocument ok;
    EXPECT_EQ(ReadDocumentText(ok, std::string(head) + points +
                                       "$SEG_LINE\r\n0 1 0.5 0 0 1 1 0 0,wall\r\n$END\r\n"),
              loadOK);
    ASSERT_EQ(ok.mesh->segments.size(), 1u);
    EXPECT_EQ(ok.mesh->segments[0].label, "wall");
    EXPECT_EQ(ok.mesh->groupCount, 1);
    // The first line ends at point 5 where only 0 and 1 exist. The second differs from the good
    // line in its sixth number, 0 in place of 1.
    for (const char* bad : {"$SEG_LINE\r\n0 5 0.5 0 0 1 1 0 0,\r\n$END\r\n",
                            "$SEG_LINE\r\n0 1 0.5 0 0 0 1 0 0,\r\n$END\r\n"}) {
        RDocument doc;
        EXPECT_EQ(ReadDocumentText(doc, std::string(head) + points + bad), loadReadError) << bad;
    }
    // The points name segment 0, but no segment section follows. This can be found only once the
    // text has been read to its end, because points normally come before the segments they name.
    RDocument dangling;
    EXPECT_EQ(ReadDocumentText(dangling, std::string(head) + points), loadReadError);
}

TEST_F(DocumentFiles, HugeFileIsRefused) {
    // Past the reader's bound the file is not taken in; the header still
    // decides whether it is a document at all.
    const size_t bound = 200000;
    // Larger than the bound even without a header, so each of the three files below is too big
    // whatever stands in front.
    std::string big(bound + 1024, 'x');
    RDocument doc;
    put("big.TVL", "$TARVO 01010101\r\n$LMAX 5\r\n$FILEDESCRIPTION\r\n" + big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadReadError);
    // The header is judged before the size: a version that is too new gives its own code even
    // though the file is also too large. Only a file with an acceptable header gets the read
    // error.
    put("big.TVL", "$TARVO 01020000\r\n" + big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadTooNew);
    put("big.TVL", big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadNotDocument);
    EXPECT_EQ(doc.lmax, 1000); // refused unread
    // The same bound with a small file, which shows that the refusals above came from the size and
    // not from passing a bound.
    put("big.TVL", "$TARVO 01010101\r\n$LMAX 5\r\n");
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadOK);
    EXPECT_EQ(doc.lmax, 5);
}

TEST_F(DocumentFiles, TooManyLinesIsAnError) {
    RDocument doc;
    // The line breaks alone reach the limit, and the two lines in front take the text past it.
    // Nothing of the unfinished section is stored, as the empty description shows.
    std::string text = "$TARVO 01010101\n$FILEDESCRIPTION\n" + std::string(kMaxDocumentLines, '\n');
    EXPECT_EQ(ReadDocumentText(doc, text), loadReadError);
    EXPECT_TRUE(doc.fileDescription.empty());
}

TEST_F(DocumentFiles, OverlongLineIsAnError) {
    RDocument doc;
    // One byte past the permitted length, in a section that is otherwise complete, so the length
    // of the line is the only reason to fail.
    std::string text = "$TARVO 01010101\r\n$DENSITY\r\n" +
                       std::string(kMaxDocumentLineBytes + 1, 'a') + "\r\n$END\r\n";
    EXPECT_EQ(ReadDocumentText(doc, text), loadReadError);
}

// ------------------------------------------------------------ round trip

RDocument& fillEveryMember(RDocument& d) {
    d.restart = 1;
    d.lmax = 321;
    d.iprt = 0;
    d.iprn = 0;
    d.method = 2;
    d.tstart = 1.25;
    d.tend = 99.5;
    d.delt = 1e-4;
    d.omega = 0.7;
    d.omegaQ = 0.9;
    d.alpha = 0.3;
    d.eps = 1e-9;
    d.epsDif = 2e-3;
    d.steadyRate = 3e-7;
    d.tgridA = 0.5;
    // 0.333333333333333 has 15 significant digits, just what the written form holds, so it comes
    // back exactly. The quotient 1.0/3 needs more digits and would return as a slightly different
    // double, failing the exact comparison.
    d.timeGrid = {0.1, 0.2, 0.333333333333333};
    d.autoDelt = 17;
    d.autoDeltOn = true;
    d.heat = true;
    d.noFlow = true;
    d.heatCalcMethod = 1;
    d.initialFileEncodingType = 5;
    d.meshType = 3;
    d.meshAngle = 30;
    d.delp = 0.05;
    // Each of the ten lists gets a different first line, so two exchanged sections show. The empty
    // line, the indent and the quotes must pass through unchanged.
    for (int g = 0; g < 10; ++g)
        d.equationList[g] = {"x" + std::to_string(g) + "=1", "", "  # comment, \"q\""};
    // Two scalars, so every phi vector set below needs exactly two entries. The reader fits them
    // to the number of scalars, and another length would not come back the same.
    d.uas.resize(2);
    d.uas[0] = RUAS{1, 0, 1, 0.5, -0.25, "O'Hara x", 0.8, 0, 0};
    d.uas[1] = RUAS{0, 1, 0, 0, 0, "phi2", 1.0, 0, -1};
    d.bc.resize(3);
    // Flow types run 0, 1, 2 and temperature types 2, 1, 0, so reading the two lines in the wrong
    // order shows at the first and last boundary. The expressions cover what needs care in a comma
    // line: a blank, nothing at all, and a comma with quotes.
    for (int i = 0; i < 3; ++i) {
        d.bc[i].flow.type = i;
        d.bc[i].temp.type = 2 - i;
        d.bc[i].flow.expr[0] = "u" + std::to_string(i);
        d.bc[i].temp.expr[2] = "with blank";
        d.bc[i].temp.expr[3] = "";
        d.bc[i].temp.expr[4] = "a,\"b\"";
        // Each boundary gets a vector of its own. phi is a shared pointer, so assigning one vector
        // to all three would make a change in one appear in the others.
        d.bc[i].phi = std::make_shared<std::vector<RBoundarySet>>(2);
        (*d.bc[i].phi)[1].type = 1;
        (*d.bc[i].phi)[1].expr[2] = "T0";
    }
    d.fluid.resize(2);
    d.fluid[1].u = "1.5";
    d.fluid[1].T = "file.txt:2";
    for (auto& f : d.fluid)
        f.phi = std::make_shared<std::vector<std::string>>(2, "0.5");
    // The line for this solid begins with two empty items, the temperature and the first scalar.
    // If they were dropped, the 7 would move forward.
    d.solid.resize(1);
    d.solid[0].T = "";
    d.solid[0].phi = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"", "7"});
    d.plotInterval = 0.25;
    d.plotLastStepOnly = 1;
    d.plotVelocityPressure = 0;
    // Names and texts belong together by index: the first entry of plotSettingText holds the lines
    // for "Field Plot", the second those for "wall".
    d.plotSettingName = {"Field Plot", "wall"};
    d.plotSettingText = {{"p#pressure#1", ""}, {"u#u#2"}};
    d.flowFieldStyle.levels = {-1, 0, 2.5};
    d.flowFieldStyle.paintStyle = 1;
    d.flowFieldStyle.contourArea = 1;
    d.flowFieldStyle.autoLevel = 0;
    d.flowFieldStyle.arrowLengthRatio = 2;
    d.flowFieldStyle.maxVelocity = 0.75;
    d.flowFieldStyle.legend = 0;
    d.flowFieldContourVariable = 1;
    d.streamLineStyle.levels = {3};
    d.streamLineStyle.paintStyle = -1;
    d.streamLineStyle.contourArea = 2;
    d.streamLineStyle.autoLevel = 0;
    d.streamLineStyle.legend = 1;
    RGraphicPlotStyle field;
    // Kind 0 has levels and painting but no axes. The second style, kind 1, carries the axes and
    // the curves, so the two together reach both forms of the section.
    field.kind = 0;
    field.levels = {1, 2};
    field.paintStyle = 2;
    field.contourArea = 1;
    field.autoLevel = 1;
    field.legend = 1;
    RGraphicPlotStyle seg;
    seg.kind = 1;
    seg.xScaleMode = 0;
    seg.xLog = 1;
    seg.xFlags = 5;
    seg.xMin = -1;
    seg.xInterval = 0.5;
    seg.xMinorInterval = 0.1;
    seg.xMajorTicks = 4;
    seg.xExponent = 2;
    seg.yScaleMode = 1;
    seg.yLog = 0;
    seg.yFlags = 3;
    seg.yMin = 0;
    seg.yInterval = 0.2;
    seg.yMinorInterval = 0.05;
    seg.yMajorTicks = 5;
    seg.yExponent = -3;
    seg.curves = {RYAxisStyle{"", -3, 204, 0.5}, RYAxisStyle{"", 2, 1, 1.5}};
    d.graphicPlotStyles = {field, seg};
    d.fileDescription = {"first line", "", "  third, \"quoted\""};
    return d;
}

void expectSameBoundarySet(const RBoundarySet& a, const RBoundarySet& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.expr, b.expr);
}

// Compares the stored members only. The axes and curves count just for kinds other than 0, and for
// a style of kind 0 they are not looked at.
void expectSameStyle(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.paintStyle, b.paintStyle);
    EXPECT_EQ(a.contourArea, b.contourArea);
    EXPECT_EQ(a.autoLevel, b.autoLevel);
    EXPECT_EQ(a.legend, b.legend);
    if (a.kind != 0) {
        EXPECT_EQ(std::tie(a.xMin, a.xInterval, a.xMinorInterval, a.xMajorTicks, a.xExponent,
                           a.xScaleMode, a.xLog, a.xFlags),
                  std::tie(b.xMin, b.xInterval, b.xMinorInterval, b.xMajorTicks, b.xExponent,
                           b.xScaleMode, b.xLog, b.xFlags));
        EXPECT_EQ(std::tie(a.yMin, a.yInterval, a.yMinorInterval, a.yMajorTicks, a.yExponent,
                           a.yScaleMode, a.yLog, a.yFlags),
                  std::tie(b.yMin, b.yInterval, b.yMinorInterval, b.yMajorTicks, b.yExponent,
                           b.yScaleMode, b.yLog, b.yFlags));
        // Keeps the loop below inside both vectors. A fatal check in a helper leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(a.curves.size(), b.curves.size());
        for (size_t k = 0; k < a.curves.size(); ++k) {
            EXPECT_EQ(a.curves[k].markerLine, b.curves[k].markerLine);
            EXPECT_EQ(a.curves[k].colorDash, b.curves[k].colorDash);
            EXPECT_EQ(a.curves[k].labelPosition, b.curves[k].labelPosition);
        }
    }
}

// Compares the settings, conditions, plot styles and description member by member. It does not
// look at the mesh, the integral tables, the file name or the modified flag, so a test that needs
// those must check them itself. It has to return void, since the fatal checks return from it. The
// numbers are compared exactly.
void expectSameDocument(const RDocument& a, const RDocument& b) {
    EXPECT_EQ(std::tie(a.restart, a.lmax, a.iprt, a.iprn, a.method, a.autoDelt, a.heatCalcMethod,
                       a.initialFileEncodingType, a.meshType),
              std::tie(b.restart, b.lmax, b.iprt, b.iprn, b.method, b.autoDelt, b.heatCalcMethod,
                       b.initialFileEncodingType, b.meshType));
    EXPECT_EQ(std::tie(a.tstart, a.tend, a.delt, a.omega, a.omegaQ, a.alpha, a.eps, a.epsDif,
                       a.steadyRate, a.tgridA, a.meshAngle, a.delp),
              std::tie(b.tstart, b.tend, b.delt, b.omega, b.omegaQ, b.alpha, b.eps, b.epsDif,
                       b.steadyRate, b.tgridA, b.meshAngle, b.delp));
    EXPECT_EQ(std::tie(a.autoDeltOn, a.heat, a.noFlow), std::tie(b.autoDeltOn, b.heat, b.noFlow));
    EXPECT_EQ(a.timeGrid, b.timeGrid);
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(a.equationList[g], b.equationList[g]) << g;
    ASSERT_EQ(a.uasCount(), b.uasCount());
    for (int k = 0; k < a.uasCount(); ++k) {
        const auto &x = a.uas[k], &y = b.uas[k];
        EXPECT_EQ(std::tie(x.type, x.convection, x.timeDependency, x.u0, x.v0, x.name, x.omega,
                           x.calcMethod),
                  std::tie(y.type, y.convection, y.timeDependency, y.u0, y.v0, y.name, y.omega,
                           y.calcMethod));
    }
    ASSERT_EQ(a.bcCount(), b.bcCount());
    for (int i = 0; i < a.bcCount(); ++i) {
        expectSameBoundarySet(a.bc[i].flow, b.bc[i].flow);
        expectSameBoundarySet(a.bc[i].temp, b.bc[i].temp);
        // Both or neither must have scalar entries. The check is fatal because the lines below
        // dereference both pointers once the first is known to be set.
        ASSERT_EQ(bool(a.bc[i].phi), bool(b.bc[i].phi));
        if (a.bc[i].phi) {
            ASSERT_EQ(a.bc[i].phi->size(), b.bc[i].phi->size());
            for (size_t k = 0; k < a.bc[i].phi->size(); ++k)
                expectSameBoundarySet((*a.bc[i].phi)[k], (*b.bc[i].phi)[k]);
        }
    }
    // Comparing the pointers themselves would always fail between two documents, so this compares
    // what they point to. Two null pointers count as equal, one null pointer does not.
    auto samePhi = [](const auto& p, const auto& q) {
        if (!p || !q) return !p && !q;
        return *p == *q;
    };
    ASSERT_EQ(a.fluidCount(), b.fluidCount());
    for (int i = 0; i < a.fluidCount(); ++i) {
        EXPECT_EQ(std::tie(a.fluid[i].u, a.fluid[i].v, a.fluid[i].T),
                  std::tie(b.fluid[i].u, b.fluid[i].v, b.fluid[i].T));
        EXPECT_TRUE(samePhi(a.fluid[i].phi, b.fluid[i].phi));
    }
    ASSERT_EQ(a.solidCount(), b.solidCount());
    for (int i = 0; i < a.solidCount(); ++i) {
        EXPECT_EQ(a.solid[i].T, b.solid[i].T);
        EXPECT_TRUE(samePhi(a.solid[i].phi, b.solid[i].phi));
    }
    EXPECT_EQ(std::tie(a.plotInterval, a.plotLastStepOnly, a.plotVelocityPressure),
              std::tie(b.plotInterval, b.plotLastStepOnly, b.plotVelocityPressure));
    EXPECT_EQ(a.plotSettingName, b.plotSettingName);
    EXPECT_EQ(a.plotSettingText, b.plotSettingText);
    expectSameStyle(a.flowFieldStyle, b.flowFieldStyle);
    // The arrow values are compared here because expectSameStyle leaves them out.
    EXPECT_EQ(a.flowFieldStyle.arrowLengthRatio, b.flowFieldStyle.arrowLengthRatio);
    EXPECT_EQ(a.flowFieldStyle.maxVelocity, b.flowFieldStyle.maxVelocity);
    EXPECT_EQ(a.flowFieldContourVariable, b.flowFieldContourVariable);
    expectSameStyle(a.streamLineStyle, b.streamLineStyle);
    ASSERT_EQ(a.graphicPlotStyles.size(), b.graphicPlotStyles.size());
    for (size_t k = 0; k < a.graphicPlotStyles.size(); ++k)
        expectSameStyle(a.graphicPlotStyles[k], b.graphicPlotStyles[k]);
    EXPECT_EQ(a.fileDescription, b.fileDescription);
}

TEST_F(DocumentFiles, WrittenAndReadBackIsEqual) {
    RDocument doc;
    fillEveryMember(doc);
    ASSERT_EQ(SaveDocument(doc, folder, "round.TVL", 1010101), saveOK);
    RDocument back;
    ASSERT_EQ(LoadDocument(back, folder, "round.TVL"), loadOK);
    expectSameDocument(doc, back);
    // Written again, the file is the same byte for byte.
    ASSERT_EQ(SaveDocument(back, folder, "again.TVL", 1010101), saveOK);
    // This also covers stored values that expectSameDocument does not compare, and it shows that
    // writing is stable: a document that is opened and saved without a change keeps its bytes.
    EXPECT_EQ(get("round.TVL"), get("again.TVL"));
}

TEST_F(DocumentFiles, DefaultDocumentRoundTrip) {
    RDocument doc;
    RDocument back;
    // The target starts with a value of its own, so the comparison cannot succeed by chance if the
    // text was never applied.
    back.lmax = 5;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    expectSameDocument(doc, back);
}

TEST_F(DocumentFiles, HandWrittenDocumentReads) {
    // Written by hand from the format: mixed case keywords, LF line ends,
    // plain numbers, no byte-order mark, sections in another order.
    const std::string text =
        "$Tarvo 01010101\n"
        "$lmax 250\n"
        "$Delt 0.005\n"
        "$TEND 2\n"
        "$AUTODELT 5\n"
        "$TGRID_A 0.1\n"
        "$HEAT 1\n"
        "$TIMEGRID\n0.5\n1\n$END\n"
        "$VISCOUSITY\nmu=0.01\n$END\n"
        "$UAS_SETTING\n0 1 1 0 0,'c',1,-1\n$END\n"
        "$UAS_SOURCE\nSphi{1}=1\n$END\n"
        "$BOUNDARY_CONDITION\n"
        "0,0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0,0\n"
        "1,0,0,0,0,0,0,0,0,0,0\n1,0,0,25,0,0,0,0,0,0,0\n2,0,0,0,1,0,0,0,0,0,0\n"
        "$END\n"
        "$FLUID_REGION\n0,0,20,0\n$END\n"
        "$GRAPHICPLOTSETTINGS\n0,1,1,0\nField Plot\nT#temperature#1\n$END\n"
        "$STREAMLINEPLOTSTYLE\n0,0,0,1\n0\n$END\n";
    // The extension is in lower case here, and loading takes the name as it is given.
    put("hand.tvl", text);
    RDocument doc;
    ASSERT_EQ(LoadDocument(doc, folder, "hand.tvl"), loadOK);
    EXPECT_EQ(doc.lmax, 250);
    EXPECT_EQ(doc.delt, 0.005);
    EXPECT_EQ(doc.tend, 2.0);
    EXPECT_TRUE(doc.autoDeltOn);
    EXPECT_EQ(doc.autoDelt, 5);
    EXPECT_EQ(doc.tgridA, 0.1);
    EXPECT_TRUE(doc.heat);
    EXPECT_EQ(doc.timeGrid, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(doc.equationList[eqViscosity], RStringList{"mu=0.01"});
    EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=1"}); // default kept
    EXPECT_EQ(doc.equationList[eqScalarSource], RStringList{"Sphi{1}=1"});
    ASSERT_EQ(doc.uasCount(), 1);
    EXPECT_EQ(doc.uas[0].name, "c");
    // One scalar means three lines for each boundary, so the six lines are two boundaries. bc[1]
    // starts at the fourth line: a flow of type 1, then a temperature whose expr[2] is 25, then
    // the scalar of type 2 with a 1 in expr[3].
    ASSERT_EQ(doc.bcCount(), 2);
    EXPECT_EQ(doc.bc[1].flow.type, 1);
    EXPECT_EQ(doc.bc[1].temp.expr[2], "25");
    EXPECT_EQ((*doc.bc[1].phi)[0].type, 2);
    EXPECT_EQ((*doc.bc[1].phi)[0].expr[3], "1");
    EXPECT_EQ(doc.fluid[0].T, "20");
    EXPECT_EQ(*doc.fluid[0].phi, std::vector<std::string>{"0"});
    EXPECT_EQ(doc.plotSettingText[0], RStringList{"T#temperature#1"});
    EXPECT_EQ(doc.streamLineStyle.autoLevel, 1);
}

TEST_F(DocumentFiles, GeometryAndMeshRoundTrip) {
    RDocument doc;
    // A reference to the document's own mesh, so everything set through m is what
    // WriteDocumentText sees, including the change of state near the end.
    auto& m = *doc.mesh;
    m.points.resize(3);
    // A closed triangle: segment 0 joins points 0 and 1, segment 1 joins 1 and 2, and segment 2
    // joins 2 and 0. Each point names the two segments that meet in it. The lists must agree with
    // the segments below, or the reader refuses the text. The groups are 0, 0 and 1, hence a group
    // count of 2.
    m.points[0] = RPoint{0, 0, {0, 2}, 5, 0};
    m.points[1] = RPoint{1, 0, {0, 1}, 0, 0};
    m.points[2] = RPoint{0.5, 1, {1, 2}, 0, 1};
    m.groupCount = 2;
    m.segments.resize(3);
    m.segments[0].start = 0;
    m.segments[0].end = 1;
    m.segments[0].hx = 0.5;
    m.segments[0].division = 4;
    m.segments[0].type = 1;
    m.segments[0].boundaryCode = 2;
    m.segments[0].bias = 0.25;
    m.segments[0].label = "bottom";
    m.segments[1].start = 1;
    m.segments[1].end = 2;
    // A negative radius, to show that the sign is stored along with the value.
    m.segments[1].radius = -2.5;
    m.segments[2].start = 2;
    m.segments[2].end = 0;
    ROutline o;
    o.region = 1001;
    o.hx = 0.5;
    o.hy = 0.3;
    o.area = -0.5;
    o.segments = {0, 1, 2};
    m.outlines = {o};
    // State 2 is what makes the writer put out grid points and cells at all; with state 1 it
    // leaves them out however many there are.
    m.state = 2;
    // Four grid points, because the cell below uses the vertices 3, 1 and 2. The first three keep
    // their default values, and only the last one is filled and compared.
    m.gridPoints.resize(4);
    m.gridPoints[3] = RGridPoint{0.2, 0.1, 0.6, 0.8, 0.3, 7, 1, 2, {0, 1, 2}, 1};
    RCellTriangle c;
    c.vertex[0] = 3;
    c.vertex[1] = 1;
    c.vertex[2] = 2;
    // The entries of -1 are stored like other numbers and must come back as -1, not be turned into
    // 0 or refused as a bad index.
    c.neighbor[0] = -1;
    c.opposite[1] = -1;
    c.boundary[2] = 2;
    c.aux1 = -1;
    c.aux2 = 3;
    c.quality = 0.125;
    c.keyEdge = -1;
    m.cells = {c};
    // The second record has neither a name nor any entries. It still has to take its place in the
    // table, or the records after it would move up.
    doc.integTable1() = {RIntegral{"bottom", {3, 1, -2, 3}}, RIntegral{"", {}}};
    doc.integTable2() = {RIntegral{"r", {3, 1, 2}}};

    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    const auto& b = *back.mesh;
    EXPECT_EQ(b.state, 2);
    // The sizes are checked fatally before each loop, since the loops use fixed counts and would
    // otherwise read past a table that came back short.
    ASSERT_EQ(b.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::tie(b.points[i].x, b.points[i].y, b.points[i].segments, b.points[i].code,
                           b.points[i].group),
                  std::tie(m.points[i].x, m.points[i].y, m.points[i].segments, m.points[i].code,
                           m.points[i].group));
    }
    EXPECT_EQ(b.groupCount, 2);
    ASSERT_EQ(b.segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto &x = m.segments[i], &y = b.segments[i];
        EXPECT_EQ(std::tie(x.start, x.end, x.hx, x.hy, x.radius, x.division, x.type, x.boundaryCode,
                           x.bias, x.label),
                  std::tie(y.start, y.end, y.hx, y.hy, y.radius, y.division, y.type, y.boundaryCode,
                           y.bias, y.label));
    }
    ASSERT_EQ(b.outlines.size(), 1u);
    EXPECT_EQ(std::tie(b.outlines[0].region, b.outlines[0].hx, b.outlines[0].hy, b.outlines[0].area,
                       b.outlines[0].segments, b.outlines[0].label),
              std::tie(o.region, o.hx, o.hy, o.area, o.segments, o.label));
    ASSERT_EQ(b.gridPoints.size(), 4u);
    const auto& g = b.gridPoints[3];
    EXPECT_EQ(std::tie(g.x, g.y, g.nx, g.ny, g.code, g.drawnPoint, g.kind, g.links),
              std::tie(m.gridPoints[3].x, m.gridPoints[3].y, m.gridPoints[3].nx, m.gridPoints[3].ny,
                       m.gridPoints[3].code, m.gridPoints[3].drawnPoint, m.gridPoints[3].kind,
                       m.gridPoints[3].links));
    EXPECT_EQ(g.size, 0.0); // not stored
    EXPECT_EQ(g.flag, 0);
    ASSERT_EQ(b.cells.size(), 1u);
    const auto& cc = b.cells[0];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cc.vertex[k], c.vertex[k]);
        EXPECT_EQ(cc.opposite[k], c.opposite[k]);
        EXPECT_EQ(cc.neighbor[k], c.neighbor[k]);
        EXPECT_EQ(cc.boundary[k], c.boundary[k]);
    }
    EXPECT_EQ(std::tie(cc.aux1, cc.aux2, cc.quality, cc.keyEdge),
              std::tie(c.aux1, c.aux2, c.quality, c.keyEdge));
    ASSERT_EQ(back.integTable1().size(), 2u);
    EXPECT_EQ(back.integTable1()[0].name, "bottom");
    EXPECT_EQ(back.integTable1()[0].list, (std::vector<int>{3, 1, -2, 3}));
    EXPECT_EQ(back.integTable1()[1].name, "");
    EXPECT_TRUE(back.integTable1()[1].list.empty());
    ASSERT_EQ(back.integTable2().size(), 1u);
    EXPECT_EQ(back.integTable2()[0].list, (std::vector<int>{3, 1, 2}));

    // Without a mesh (state 1) no mesh section is written.
    m.state = 1;
    // The same document is written again with its grid points and cells still in memory; only the
    // state has changed. So it is the state, not the empty vectors, that decides whether the mesh
    // is written.
    RDocument flat;
    ASSERT_EQ(ReadDocumentText(flat, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(flat.mesh->state, 1);
    EXPECT_TRUE(flat.mesh->gridPoints.empty());
    EXPECT_TRUE(flat.mesh->cells.empty());
}

} // namespace

namespace {

TEST_F(DocumentFiles, HandWrittenDocumentWithEverySectionReads) {
    // Kept with the reader's fuzz corpus; written by hand line by line.
    const std::string corpus = std::string(TARVO_SOURCE_DIR) + "/tests/fuzz/corpus/document/";
    RDocument doc;
    // Loading makes the corpus folder current, and TearDown changes back. The values below are
    // those of the file, so an edit of the file has to be carried over here.
    ASSERT_EQ(LoadDocument(doc, corpus, "full.TVL"), loadOK);
    EXPECT_EQ(doc.timeGrid, (std::vector<double>{0.1, 0.5}));
    EXPECT_EQ(doc.fileDescription, RStringList{"A lid-driven cavity, \"quoted\", with blanks"});
    ASSERT_EQ(doc.uasCount(), 2);
    EXPECT_EQ(doc.uas[1].name, "O'Hara");
    EXPECT_EQ(doc.uas[1].calcMethod, -1);
    ASSERT_EQ(doc.bcCount(), 2);
    EXPECT_EQ((*doc.bc[1].phi)[0].expr[2], "a b");
    EXPECT_EQ(doc.solid[0].T, "");
    const auto& m = *doc.mesh;
    EXPECT_EQ(m.state, 2);
    // The sizes and entries are taken from a text that the writer did not produce, so a mistake
    // made alike in writing and reading, which a round trip would miss, shows here.
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_EQ(m.segments[0].label, "bottom");
    EXPECT_EQ(m.segments[0].division, 4);
    EXPECT_EQ(m.outlines[0].segments, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.gridPoints.size(), 6u);
    EXPECT_EQ(m.gridPoints[3].links, (std::vector<int>{4, 5}));
    ASSERT_EQ(m.cells.size(), 1u);
    EXPECT_EQ(m.cells[0].boundary[0], 1);
    ASSERT_EQ(doc.integTable2().size(), 1u);
    EXPECT_EQ(doc.integTable2()[0].name, "");
    EXPECT_EQ(doc.integTable2()[0].list, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "wall"}));
    ASSERT_EQ(doc.graphicPlotStyles.size(), 2u);
    EXPECT_EQ(doc.graphicPlotStyles[1].curves.size(), 2u);
    EXPECT_EQ(doc.streamLineStyle.levels, std::vector<double>{0.5});
}

} // namespace

namespace {

// Ties the example to both the writer and the mesh generator. When the written layout changes, the
// example file must be saved anew or the byte comparison fails.
TEST_F(DocumentFiles, ShippedCavityExampleOpensMeshesAndWritesBackUnchanged) {
    const std::string examples = std::string(TARVO_SOURCE_DIR) + "/examples/";
    RDocument doc;
    ASSERT_EQ(LoadDocument(doc, examples, "Cavity.TVL"), loadOK);
    const auto& m = *doc.mesh;
    ASSERT_EQ(m.points.size(), 4u);
    ASSERT_EQ(m.segments.size(), 4u);
    ASSERT_EQ(m.outlines.size(), 1u);
    // The example holds the drawing only; the mesh is made further down.
    EXPECT_EQ(m.state, 1);
    ASSERT_EQ(doc.bcCount(), 3);
    EXPECT_EQ(doc.bc[1].flow.type, 1); // walls: no slip
    EXPECT_EQ(doc.bc[2].flow.type, 2); // lid: moving wall given as an inflow of zero normal speed
    EXPECT_EQ(doc.equationList[eqViscosity], RStringList{"mu=0.01"});
    // The file is exactly what the writer makes of it.
    ASSERT_EQ(SaveDocument(doc, folder, "Cavity.TVL", 1010101), saveOK);
    std::ifstream original(examples + "Cavity.TVL", std::ios::binary);
    std::stringstream bytes;
    bytes << original.rdbuf();
    // The saved copy and the shipped file are compared as raw bytes, so number format, order of
    // sections and line ends all count.
    EXPECT_EQ(get("Cavity.TVL"), bytes.str());
    // The drawing is a closed domain the mesh generator accepts.
    EXPECT_EQ(doc.delaunay->CheckPath(), 0);
    // The generator works on the mesh of the same document, so its cells are found in doc.mesh
    // afterwards. Failure is reported through failMessage, which is empty when it went well.
    doc.delaunay->generate({});
    EXPECT_TRUE(doc.delaunay->failMessage().empty()) << doc.delaunay->failMessage();
    EXPECT_GT(doc.mesh->cells.size(), 100u);
}

} // namespace

namespace {

// An empty boundary or fluid table is written as its keyword and "$END" and
// read back empty: leaving it out would bring back the default record.
TEST(DocumentRoundTrip, EmptyConditionTablesStayEmpty) {
    const std::string text = "$TARVO 01010101\r\n$BOUNDARY_CONDITION\r\n$END\r\n"
                             "$FLUID_REGION\r\n$END\r\n$SOLID_REGION\r\n$END\r\n";
    RDocument doc;
    ASSERT_EQ(ReadDocumentText(doc, text), loadOK);
    EXPECT_EQ(doc.bcCount(), 0);
    EXPECT_EQ(doc.fluidCount(), 0);
    EXPECT_EQ(doc.solidCount(), 0);
    // The second document is read from what the first one wrote. Three empty tables must survive
    // both steps, and writing once more must give the same text.
    const std::string once = WriteDocumentText(doc, 1010101);
    RDocument again;
    ASSERT_EQ(ReadDocumentText(again, once), loadOK);
    EXPECT_EQ(again.bcCount(), 0);
    EXPECT_EQ(again.fluidCount(), 0);
    EXPECT_EQ(WriteDocumentText(again, 1010101), once);
    // A document without the sections still gets its default records.
    RDocument bare;
    // An absent section and an empty one mean different things: absent brings one default boundary
    // and one default fluid region, empty brings none.
    ASSERT_EQ(ReadDocumentText(bare, "$TARVO 01010101\r\n"), loadOK);
    EXPECT_EQ(bare.bcCount(), 1);
    EXPECT_EQ(bare.fluidCount(), 1);
}

// The reader refuses what the mesh-size dialog refuses: a segment of more
// than 100000 divisions, with a reason that names the segment.
TEST(DocumentRoundTrip, SegmentDivisionsBeyondTheLimitAreRefused) {
    // The limit itself, the first value beyond it, and the largest int. The last one shows that
    // the check also holds where adding to the number would overflow.
    for (int division : {kMaxSegmentDivision, kMaxSegmentDivision + 1, 2147483647}) {
        SCOPED_TRACE(division);
        RDocument doc;
        RTriangleMesh& m = *doc.mesh;
        RPoint a, b;
        a.x = 0.0;
        b.x = 1.0;
        m.points = {a, b};
        RSegment s;
        s.start = 0;
        s.end = 1;
        s.division = 2;
        // Both segments join the same two points, and the first has a harmless 2 divisions. Only
        // the second, index 1 counted from zero, can be at fault, so the message has to name the
        // right one.
        RSegment t = s;
        t.division = division;
        m.segments = {s, t};
        // Both points must list both segments, as the reader checks these references too. A gap
        // here would cause a refusal for another reason than the one tested.
        m.points[0].segments = {0, 1};
        m.points[1].segments = {0, 1};
        // The writer does not check the limit: it puts out the excessive number as it is, and the
        // refusal comes from the reader.
        const std::string text = WriteDocumentText(doc, 1010101);
        RDocument back;
        const int code = ReadDocumentText(back, text);
        if (division <= kMaxSegmentDivision) {
            EXPECT_EQ(code, loadOK);
            // After a successful read the error text is empty, so a caller finds no reason left to
            // show.
            EXPECT_EQ(LastLoadErrorText(), "");
        } else {
            EXPECT_EQ(code, loadReadError);
            // For the second value the text must contain "Segment 1 has 100001". Only this part is
            // checked, so the rest of the wording may change.
            EXPECT_NE(LastLoadErrorText().find("Segment 1 has " + std::to_string(division)),
                      std::string::npos)
                << LastLoadErrorText();
        }
    }
}

} // namespace
