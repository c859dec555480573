// The project document on disk: comma text, the writer's layout, the
// reader's status codes, a round trip of every member, hand-written
// documents and hostile input.
#include "document/CommaText.h"
#include "document/DocumentIO.h"
#include "document/DocumentSections.h"
#include "document/VersionInfo.h"
#include "tests/document/document_files_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarvo;

using namespace document_files_support;

namespace {

// ------------------------------------------------------------ the writer

TEST_F(DocumentFiles, DefaultDocumentLayout) {
    RDocument doc;
    ASSERT_EQ(SaveDocument(doc, folder, "a.TVL", 1010101), saveOK);
    const std::string bytes = get("a.TVL");
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Every line ends with CR LF and no lone LF or CR appears.
    size_t crlf = 0, lf = 0;
    // A CR LF pair is counted at its LF by looking one byte back, and the index test keeps that
    // look inside the text when the first byte is an LF.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lf;
            if (i > 0 && bytes[i - 1] == '\r') ++crlf;
        }
    }
    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // The whole text of a new document, in order, so a new keyword, a changed default or a moved
    // section has to be entered here too. A real is one blank and a field of 23:
    // 1.00000000000000E-02 takes 20 characters, which makes four blanks after the keyword, and a
    // negative value leaves three. The -10 of $AUTODELT means a count of 10 with the switch off.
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
    EXPECT_EQ(linesOf(bytes), expectedHead);
}

TEST_F(DocumentFiles, EmptyEquationListIsKeywordThenEnd) {
    RDocument doc;
    // A new document has a text in this list, so an empty list must still be written as a section.
    // Left out, it would read back as the default text instead of empty.
    doc.equationList[eqPorosity].clear();
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    auto it = std::find(lines.begin(), lines.end(), "$POROSITY");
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
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error that the save can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The description alone is 2000 lines of 100 characters, about 200000 bytes, so the limit is
    // met well inside the writing and not when the file is created. Only the soft limit is
    // lowered, which a process may raise again up to its hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are put back, because
    // both hold for the whole process, and a test that stopped here would pass them on to later
    // ones.
    const int code = SaveDocument(doc, folder, "keep.TVL", 1010101);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, saveWriteError);
    EXPECT_EQ(get("keep.TVL"), before);
    // No working file is left behind.
    size_t files = 0;
    // Only the earlier saved file may remain: a working file left by the failed save would make
    // the count two.
    for (const auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(DocumentFiles, SaveIntoMissingFolderCannotCreate) {
    RDocument doc;
    // Save does not make missing folders, and it reports this with another code than a failure
    // during writing, so a caller can tell the two apart.
    EXPECT_EQ(SaveDocument(doc, folder + "no/such/", "x.TVL", 1010101), saveCannotCreate);
    EXPECT_FALSE(fs::exists(dir + "/no"));
}

// ------------------------------------------------------------ reader codes

TEST_F(DocumentFiles, StatusCodes) {
    // The first line decides first: without the header word the text is not a document, with a
    // version from 1020000 on it is too new, and a missing or non-numeric version is a read error.
    // The leading zero doesn't count, so 01010101 is 1010101. After the header, any fault is a
    // read error. The binary case gives its length because its first byte is zero and would
    // otherwise end the string at once.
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
    // A new document for each case, since a read that fails part way keeps what it had already
    // taken and would carry it into the next.
    for (const auto& c : cases) {
        RDocument doc;
        EXPECT_EQ(load(doc, c.bytes), c.code) << c.what;
    }
}

TEST_F(DocumentFiles, MissingFileCannotBeOpened) {
    RDocument doc;
    EXPECT_EQ(LoadDocument(doc, folder, "none.TVL"), loadCannotOpen);
    // On POSIX systems a folder can be opened for reading and fails only when it is read, so a
    // folder with a document's name needs its own refusal.
    fs::create_directory(dir + "/sub.TVL");
    EXPECT_EQ(LoadDocument(doc, folder, "sub.TVL"), loadCannotOpen);
}

TEST_F(DocumentFiles, RefusedHeaderLeavesDocumentUntouched) {
    // One text for each way the header can fail: no header, too new, and a version that isn't a
    // number. The reset to defaults must come after these checks, or a refused file would wipe the
    // document that is open.
    for (const char* bytes : {"nothing\r\n", "$TARVO 1020000\r\n$LMAX 3\r\n", "$TARVO x\r\n"}) {
        RDocument doc;
        // Values other than the defaults (1000, false and rho=1), so that a reset would show.
        doc.lmax = 42;
        doc.modified = true;
        doc.equationList[eqDensity] = {"rho=2"};
        EXPECT_NE(load(doc, bytes), loadOK);
        EXPECT_EQ(doc.lmax, 42);
        EXPECT_TRUE(doc.modified);
        EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=2"});
    }
}

TEST_F(DocumentFiles, HeaderOnlyLoadsAsNewNamedDocument) {
    RDocument doc;
    doc.lmax = 42;
    doc.modified = true;
    // State left from an earlier document: the load has to clear the undo counts as well, or an
    // undo could bring back the geometry of the document before.
    doc.mesh->state = 2;
    doc.mesh->undoCount = 3;
    doc.mesh->undoCurrent = 2;
    // The text sets no values, so what the checks below find comes from the reset that a good
    // header starts. The byte order mark in front must not hide the header.
    ASSERT_EQ(load(doc, "\xEF\xBB\xBF$TARVO 01010101\r\n"), loadOK);
    EXPECT_EQ(doc.lmax, 1000);
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(doc.hasFileName);
    EXPECT_EQ(doc.mesh->state, 1);
    EXPECT_EQ(doc.mesh->undoCount, 0);
    EXPECT_EQ(doc.mesh->undoCurrent, 0);
    EXPECT_TRUE(doc.mesh->points.empty());
    // Loading also makes the document's folder the working directory of the whole process, so
    // relative paths used after it resolve there. Both sides are made canonical because the folder
    // may be reached through a link.
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir));
}

TEST_F(DocumentFiles, PartlyReadDocumentKeepsSectionsBeforeTheError) {
    RDocument doc;
    // Values go into the document as their lines are read, and the first fault stops the reading
    // without undoing them. So $LMAX is taken, $DELT fails, and $IPRT is never reached and keeps
    // its default of 1.
    EXPECT_EQ(load(doc, "$TARVO 01010101\r\n$LMAX 5\r\n$DELT oops\r\n$IPRT 7\r\n"), loadReadError);
    EXPECT_EQ(doc.lmax, 5);
    EXPECT_EQ(doc.iprt, 1);
}

// ------------------------------------------------------------ single values

TEST_F(DocumentFiles, AutoDeltSignCarriesTheSwitch) {
    // A positive number means on, while zero or a negative one means off, with the magnitude as
    // the count: -7 is off with 7. The lowest int has no positive counterpart, so its count is
    // held at 2147483647 instead of overflowing.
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
    // The way back: on with 12 is written without a sign, where the default document above writes
    // -10 for off with 10.
    RDocument doc;
    doc.autoDeltOn = true;
    doc.autoDelt = 12;
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$AUTODELT 12"), lines.end());
}

TEST_F(DocumentFiles, HeatTwoReadsTrueAndWritesOne) {
    RDocument doc;
    // Flags are read as numbers, and the values 2 and 3 here count as true. The keyword may be in
    // lower case, and an item after the value is passed over. Writing settles the flag to 1, so
    // the original number is not kept.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\n$HEAT 2\n$noflow 3 extra\n"), loadOK);
    EXPECT_TRUE(doc.heat);
    EXPECT_TRUE(doc.noFlow);
    const auto lines = linesOf(WriteDocumentText(doc, 1010101));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$HEAT 1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$NOFLOW 1"), lines.end());
}

TEST_F(DocumentFiles, HandWrittenRealReadsLikeFixedWidth) {
    RDocument a, b;
    // The run of blanks before a fixed-width value acts as one separator, so both spellings give
    // the same items and the same double.
    ASSERT_EQ(ReadDocumentText(a, "$TARVO 01010101\r\n$DELT 0.01\r\n"), loadOK);
    ASSERT_EQ(ReadDocumentText(b, "$TARVO 01010101\r\n$DELT    1.00000000000000E-02\r\n"), loadOK);
    EXPECT_EQ(a.delt, 0.01);
    EXPECT_EQ(a.delt, b.delt);
}

TEST_F(DocumentFiles, OlderKeywordsAreRead) {
    RDocument doc;
    // Both keywords are still taken in, yet neither is written again. The arrow ratio lands in the
    // same field that the arrow line of $FLOWFIELDPLOTSTYLE fills.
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
    // An unknown keyword alone on its line opens a section, skipped up to the next end line in any
    // case. One with items stands for itself, so the line after it is read. A second $TARVO and a
    // stray $END follow the same rule: the stray one opens a section that swallows $LMAX 2 and
    // closes at the next $END. The $METHOD line at the end shows that the reader is back in step.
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

TEST_F(DocumentFiles, RepeatedKeywordLaterWins) {
    RDocument doc;
    // The second $DENSITY replaces the list. If it were appended, the document would hold two
    // density lines.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n$LMAX 5\r\n$DENSITY\r\nrho=2\r\n$END\r\n"
                                    "$LMAX 9\r\n$DENSITY\r\nrho=3\r\n$END\r\n"),
              loadOK);
    EXPECT_EQ(doc.lmax, 9);
    EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=3"});
}

TEST_F(DocumentFiles, RawSectionsKeepLinesAndEndOnlyOnExactEndLine) {
    RDocument doc;
    // An empty line is a fault between sections but plain text inside one. A blank in front is
    // enough to make an end line text and is kept, and only a blank behind it is treated as the
    // writer's mark.
    ASSERT_EQ(ReadDocumentText(doc, "$TARVO 01010101\r\n$FILEDESCRIPTION\r\n"
                                    "  indented, with \"quotes\"\r\n\r\n $END\r\n$END \r\n"
                                    "$END  \r\n$end\r\n$LMAX 4\r\n"),
              loadOK);
    // An end line with blanks after it is a text line; the writer marks such
    // lines with one more blank, which the reader takes off.
    EXPECT_EQ(doc.fileDescription,
              (RStringList{"  indented, with \"quotes\"", "", " $END", "$END", "$END "}));
    EXPECT_EQ(doc.lmax, 4); // read as a keyword line after the lower-case end line
}

TEST_F(DocumentFiles, TextLineThatReadsAsEndLineKeepsTheDocumentReadable) {
    RDocument doc;
    // Unmarked, the second line would close the description, and the empty line after it would
    // then stand between sections, which is a read error. Equations and plot texts are checked too
    // because they are stored as raw sections in the same way.
    doc.fileDescription = {"before", "$end", "", "after"};
    doc.equationList[eqDensity] = {"$END", "rho=1"};
    doc.plotSettingText[0] = {"$End"};
    doc.lmax = 9;
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(back.fileDescription, doc.fileDescription);
    EXPECT_EQ(back.equationList[eqDensity], doc.equationList[eqDensity]);
    EXPECT_EQ(back.plotSettingText[0], doc.plotSettingText[0]);
    EXPECT_EQ(back.lmax, 9);
}

TEST_F(DocumentFiles, DescriptionOfOneEmptyLineIsStored) {
    RDocument doc;
    // A list of one empty line is not an empty list. The default document writes no description
    // section at all, so the writer must go by the number of lines and not by whether they hold
    // text.
    doc.fileDescription = {""};
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(back.fileDescription, RStringList{""});
}

TEST_F(DocumentFiles, LineEndsOfAllKinds) {
    for (const char* nl : {"\r\n", "\n", "\r"}) {
        // A blank-padded time is included, so trimming is tried with each kind of line end.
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
    // Inside single quotes a doubled quote stands for one, and blanks and commas belong to the
    // name. The scalars come first because their number decides how many lines a boundary
    // condition takes: flow, temperature and one for each scalar, so with two scalars the four
    // lines make one condition.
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
    EXPECT_EQ(doc.uas[1].calcMethod, -1); // line of seven items
    // One and not two: taken in pairs, as in a document without scalars, the same four lines would
    // give two conditions.
    ASSERT_EQ(doc.bcCount(), 1);
    EXPECT_EQ(doc.bc[0].flow.type, 2);
    EXPECT_EQ(doc.bc[0].flow.expr[0], "1");
    EXPECT_EQ(doc.bc[0].temp.expr[2], "20");
    ASSERT_TRUE(doc.bc[0].phi);
    ASSERT_EQ(doc.bc[0].phi->size(), 2u);
    EXPECT_EQ((*doc.bc[0].phi)[0].type, 2);
    EXPECT_EQ((*doc.bc[0].phi)[0].expr[2], "a b");
    // Two commas in a row hold an empty item. Dropping it would move the later expressions one
    // place forward.
    EXPECT_EQ((*doc.bc[0].phi)[0].expr[3], "");
    ASSERT_EQ(doc.solidCount(), 1);
    // The quoted empty text is kept as the temperature. The two items after it go to the two
    // scalars.
    EXPECT_EQ(doc.solid[0].T, "");
    EXPECT_EQ(*doc.solid[0].phi, (std::vector<std::string>{"1", "2"}));
    // The default fluid region made before the scalars were known still gets
    // one text per scalar.
    ASSERT_EQ(doc.fluidCount(), 1);
    ASSERT_TRUE(doc.fluid[0].phi);
    EXPECT_EQ(*doc.fluid[0].phi, (std::vector<std::string>{"0", "0"}));
}

TEST_F(DocumentFiles, ConditionsBeforeScalarsStillMatchScalarCount) {
    RDocument doc;
    // At this point no scalar is known, so two lines make a whole condition. The scalar that
    // follows adds an entry which the text has no line for, and the reader has to fill it in so
    // that code going through the scalars finds one for each.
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

TEST_F(DocumentFiles, ScalarListsStoredOnlyWithScalars) {
    RDocument doc;
    // The list has a text but the document has no scalar, so the section is left out and the text
    // does not survive a save. The reader then finds nothing and the list stays empty.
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
    // The region comes from the reader's defaults. It is needed when the section is missing, and
    // must not be added when the section is there but empty.
    ASSERT_EQ(ReadDocumentText(back, "$TARVO 01010101\r\n$LMAX 5\r\n"), loadOK);
    ASSERT_EQ(back.fluidCount(), 1);
    EXPECT_EQ(back.fluid[0].u, "0");
}

TEST_F(DocumentFiles, PlotStyleSections) {
    RDocument doc;
    // The first item of the flow field line is the number of levels: 2 takes the next two lines,
    // 0.5 and 1.5, and leaves 3.0 as the arrow line. A wrong count would read a level as the ratio
    // or the ratio as a level.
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
    EXPECT_EQ(f.legend, 1);
    // A plot style has no count of its own in front. The section ends after the last axis line, so
    // there is one style and its curve list is empty.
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
    // With a style in the list its kind follows the keyword, where an empty list has the end line.
    EXPECT_EQ(*(it + 1), "2");
}

// A count from the file must be checked against what can follow it before anything is sized by it:
// two billion doubles alone would ask for 16 GB. The last text has a count of -1, which would turn
// into a huge number if it were converted to an unsigned size.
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

TEST_F(DocumentFiles, GeometryReferencesAreChecked) {
    const char* head = "$TARVO 01010101\r\n";
    // The fifth item of a point is the number of its segments and their indices follow, so both
    // points here name segment 0. It is not read yet at this point, so the index can't be checked
    // while the points are read.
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
    // The first line names point 5 where only 0 and 1 exist. The second differs from the accepted
    // line in its sixth item, 0 instead of 1.
    for (const char* bad : {"$SEG_LINE\r\n0 5 0.5 0 0 1 1 0 0,\r\n$END\r\n",
                            "$SEG_LINE\r\n0 1 0.5 0 0 0 1 0 0,\r\n$END\r\n"}) {
        RDocument doc;
        EXPECT_EQ(ReadDocumentText(doc, std::string(head) + points + bad), loadReadError) << bad;
    }
    // Both points name segment 0 and no segment section follows. This shows only once the whole
    // text is read, so the check belongs at the end and not in a section.
    RDocument dangling;
    EXPECT_EQ(ReadDocumentText(dangling, std::string(head) + points), loadReadError);
}

TEST_F(DocumentFiles, HugeFileIsRefused) {
    // Past the reader's bound the file is not taken in; the header still
    // decides whether it is a document at all.
    const size_t bound = 200000;
    // Longer than the bound by itself, so each file below that holds it is too large whatever
    // stands in front.
    std::string big(bound + 1024, 'x');
    // One document for all the loads, so a value taken from a refused file would still be there at
    // the check of lmax.
    RDocument doc;
    put("big.TVL", "$TARVO 01010101\r\n$LMAX 5\r\n$FILEDESCRIPTION\r\n" + big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadReadError);
    put("big.TVL", "$TARVO 01020000\r\n" + big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadTooNew);
    put("big.TVL", big);
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadNotDocument);
    EXPECT_EQ(doc.lmax, 1000); // refused unread
    // The same bound with a small file: it limits the size and does not otherwise change how a
    // document is read.
    put("big.TVL", "$TARVO 01010101\r\n$LMAX 5\r\n");
    EXPECT_EQ(LoadDocument(doc, folder, "big.TVL", bound), loadOK);
    EXPECT_EQ(doc.lmax, 5);
}

TEST_F(DocumentFiles, TooManyLinesIsAnError) {
    RDocument doc;
    // The header and the keyword add two lines to a number already at the limit. An empty line
    // costs a single byte of text but a whole string in the list, so a bound on the file's size
    // does not replace one on its lines.
    std::string text = "$TARVO 01010101\n$FILEDESCRIPTION\n" + std::string(kMaxDocumentLines, '\n');
    EXPECT_EQ(ReadDocumentText(doc, text), loadReadError);
    // The lines read before the fault are not handed over: a section that fails leaves its list as
    // it was.
    EXPECT_TRUE(doc.fileDescription.empty());
}

TEST_F(DocumentFiles, OverlongLineIsAnError) {
    RDocument doc;
    // One byte over the limit, in a section that is closed properly, so nothing but the length of
    // the line can cause the error.
    std::string text = "$TARVO 01010101\r\n$DENSITY\r\n" +
                       std::string(kMaxDocumentLineBytes + 1, 'a') + "\r\n$END\r\n";
    EXPECT_EQ(ReadDocumentText(doc, text), loadReadError);
}

} // namespace
