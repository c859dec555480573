// Save refuses what Open would refuse, before it writes a byte: a number that
// would not read back, a count past the reader's bounds, an index outside its
// array, a line or a text longer than the reader takes. The refusal names the
// record and keeps the old file; a document at a bound saves and reopens.
#include "document_files_support.h"
#include "document_largest_support.h"

#include "document/DocumentSections.h"
#include "document/PlotDefinition.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <random>
#include <unistd.h>

using namespace document_files_support;
namespace fs = std::filesystem;

namespace {

// A small document holding every kind of record the writer writes.
void fillEveryRecord(RDocument& doc) {
    // These small counts are what the index cases below are built on: with 4 points, 4 segments, 8
    // grid points and 6 cells, the last valid indexes are 3, 3, 7 and 5. Changing a count here
    // moves those bounds, so the tables of values and expected messages must change with it.
    RDocumentLimits lim;
    lim.drawingPoints = 4;
    lim.drawingSegments = 4;
    lim.gridPoints = 8;
    lim.cells = 6;
    doctest_largest::fill(doc, lim, false);
    // The lists set from here on must not be empty, because the tests index straight into them:
    // timeGrid[1], uas[0], flowFieldStyle.levels[1] and graphicPlotStyles[1] are all touched
    // without a size check.
    doc.timeGrid = {0.5, 1.0, 2.0};
    RUAS scalar;
    scalar.name = "c";
    doc.uas = {scalar};
    doc.flowFieldStyle.levels = {0.25, 0.5};
    doc.streamLineStyle.levels = {1.0};
    RGraphicPlotStyle field;
    field.kind = 0;
    field.levels = {0.75};
    doc.graphicPlotStyles = {field, MakeDefaultGraphicPlotStyle()};
    // Style 0 is kind 0 and style 1 is kind 1, so both forms of a plot style are covered. Which
    // fields are stored depends on the kind: a NaN level is refused in style 0 but passes
    // unnoticed in style 1.
    doc.graphicPlotStyles[1].kind = 1;
    FitScalarArrays(doc);
}

// The label length that makes segment 0's line exactly as long as a line may be.
size_t labelRoom(const RDocument& doc) {
    // The room is found by measuring real output rather than by knowing the line's layout. If
    // segment 0's line is 60 bytes with a 5-byte label, the other 55 bytes are fixed, and the
    // label may take the bound less 55. This holds for labels that are written byte for byte, as a
    // run of 'a' is.
    const std::string text = WriteDocumentText(doc, 1010101);
    // The 11 skips the 9 characters of $SEG_LINE and its CR LF, so `at` is the first byte of the
    // first segment's line.
    const size_t at = text.find("$SEG_LINE\r\n") + 11;
    const size_t line = text.find("\r\n", at) - at - doc.mesh->segments[0].label.size();
    return kMaxDocumentLineBytes - line;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The two helpers are opposites and each starts from a freshly filled document, so a change made
// by one case cannot leak into the next. They use different file names in the same folder, which
// lets one test call them in turn.
class SaveBounds : public DocumentFiles {
protected:
    // Saves a valid document, changes it, and expects Save to refuse it with
    // a reason holding `expected`, leaving the old file and no working file.
    void expectRefused(const std::function<void(RDocument&)>& change, const std::string& expected) {
        RDocument doc;
        fillEveryRecord(doc);
        // Saving the unchanged document first gives the refusal an old file to keep, and shows
        // that the filled document is valid, so a later refusal comes from the change. A failed
        // ASSERT leaves this helper but not the calling test, whose loop goes on to its next case.
        ASSERT_EQ(SaveDocument(doc, folder, "keep.TVL", 1010101), saveOK);
        const std::string before = get("keep.TVL");
        change(doc);
        SaveOptions options;
        std::string reason;
        options.reason = &reason;
        EXPECT_EQ(SaveDocument(doc, folder, "keep.TVL", 1010101, options), saveWriteError);
        // A substring is enough, so a case may give the whole message or just the part that names
        // the record. The full reason is printed when the match fails.
        EXPECT_NE(reason.find(expected), std::string::npos) << reason;
        EXPECT_EQ(get("keep.TVL"), before);
        // Counting the regular files catches a working file under whatever name it was given:
        // keep.TVL alone makes 1, and a leftover would make 2.
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(dir))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u);
    }
    // Expects the changed document to save, reopen and write the same text.
    void expectSaved(const std::function<void(RDocument&)>& change) {
        RDocument doc;
        fillEveryRecord(doc);
        change(doc);
        std::string reason;
        SaveOptions options;
        options.reason = &reason;
        ASSERT_EQ(SaveDocument(doc, folder, "ok.TVL", 1010101, options), saveOK) << reason;
        RDocument back;
        ASSERT_EQ(LoadDocument(back, folder, "ok.TVL"), loadOK) << LastLoadErrorText();
        // The round trip compares text instead of fields, so values the document does not store
        // cannot disturb it. The three bytes in front are the UTF-8 byte order mark, which the
        // saved file carries and WriteDocumentText leaves out. Both texts must be written with the
        // same version number to match.
        EXPECT_EQ("\xEF\xBB\xBF" + WriteDocumentText(back, 1010101), get("ok.TVL"));
        // The file has to go, because expectRefused counts the files in this same folder and
        // expects keep.TVL to be alone there.
        fs::remove(dir + "/ok.TVL");
    }
};

TEST_F(SaveBounds, AValueThatWouldNotReadBackIsRefusedNamingItsRecord) {
    using Change = std::function<void(RDocument&)>;
    // Each row spoils one number of a valid document. Many rows pick a record other than the
    // first, so a message that named the wrong index would not match. Negating a NaN leaves it a
    // NaN, so those rows must be refused just as the plain ones are.
    const struct {
        Change change;
        const char* expected;
    } cases[] = {
        {[](RDocument& d) { d.delt = kNaN; }, "the value of $DELT is not a finite number"},
        {[](RDocument& d) { d.tgridA = -kInf; },
         "the value of $TGRID_A is not a finite number (-INF)"},
        {[](RDocument& d) { d.timeGrid[1] = kInf; }, "output time 1 is not a finite number (INF)"},
        {[](RDocument& d) { d.uas[0].v0 = -kNaN; }, "the v0 of user-added scalar 0"},
        {[](RDocument& d) { d.mesh->points[2].x = kInf; }, "the x coordinate of point 2"},
        {[](RDocument& d) { d.mesh->segments[1].hx = kInf; }, "the handle x of segment 1"},
        {[](RDocument& d) { d.mesh->segments[3].hy = -kNaN; }, "the handle y of segment 3"},
        {[](RDocument& d) { d.mesh->segments[0].radius = -kInf; }, "the radius of segment 0"},
        {[](RDocument& d) { d.mesh->segments[2].bias = kNaN; }, "the bias of segment 2"},
        {[](RDocument& d) { d.mesh->outlines[3].area = kNaN; }, "the area of outline 3"},
        {[](RDocument& d) { d.mesh->gridPoints[5].ny = kInf; }, "the normal y of grid point 5"},
        {[](RDocument& d) { d.mesh->cells[4].quality = kNaN; }, "the quality of cell 4"},
        {[](RDocument& d) { d.plotInterval = kInf; }, "plot interval of the plot settings"},
        {[](RDocument& d) { d.flowFieldStyle.levels[1] = kNaN; },
         "the level of the flow-field plot style"},
        {[](RDocument& d) { d.flowFieldStyle.maxVelocity = kInf; },
         "the largest velocity of the flow-field plot style"},
        {[](RDocument& d) { d.streamLineStyle.levels[0] = -kInf; },
         "the level of the stream-line plot style"},
        {[](RDocument& d) { d.graphicPlotStyles[0].levels[0] = kNaN; }, "of plot style 0"},
        {[](RDocument& d) { d.graphicPlotStyles[1].yInterval = kInf; },
         "the y interval of plot style 1"},
        {[](RDocument& d) { d.graphicPlotStyles[1].curves[0].labelPosition = kNaN; },
         "the curve label position of plot style 1"},
        // Finite, but its 15 digits round past the largest double.
        {[](RDocument& d) { d.mesh->points[0].y = -DBL_MAX; }, "the y coordinate of point 0"},
    };
    for (const auto& c : cases) {
        // The checks fail inside the helper, at the same lines for every row, so the trace is what
        // tells which row was at fault.
        SCOPED_TRACE(c.expected);
        expectRefused(c.change, c.expected);
    }
}

TEST_F(SaveBounds, ValuesThatAreNotWrittenOrReadBackDoNotStopASave) {
    expectSaved([](RDocument& d) {
        // The largest value whose 15 digits read back, and the smallest.
        d.mesh->points[0].x = 1.79769313486231e308;
        // DBL_MAX is about 1.7976931348623157e308, and at 15 digits it rounds up to
        // 1.79769313486232e308, which is too large to read. The value here is one step lower in
        // the 15th digit, stays below DBL_MAX and so reads back.
        d.mesh->points[0].y = -1.79769313486231e308;
        // This is the smallest positive double. Its 15-digit form is nearer to it than to zero or
        // to the next double, so it reads back as itself.
        d.mesh->points[1].x = 4.9406564584124654e-324;
        // Fields the document does not store.
        d.streamLineStyle.arrowLengthRatio = kNaN;
        // Style 1 is kind 1, whose levels are not stored, and style 0 on the next line is kind 0,
        // whose xMin is not. A check that looked at each field whatever the kind would refuse a
        // document that reopens perfectly well.
        d.graphicPlotStyles[1].levels = {kNaN};
        d.graphicPlotStyles[0].xMin = kInf;
        d.mesh->gridPoints[0].size = kNaN;
    });
    // A mesh that is not stored is not looked at.
    expectSaved([](RDocument& d) {
        // With state 1 the mesh is left out of the file. The NaN and the neighbour 99, far past
        // the 6 cells, would each be refused if it were stored.
        d.mesh->state = 1;
        d.mesh->gridPoints[1].x = kNaN;
        d.mesh->cells[0].neighbor[0] = 99;
    });
}

TEST_F(SaveBounds, BoundsTheReaderKeepsAreKeptBySave) {
    using Change = std::function<void(RDocument&)>;
    // Each row holds two neighbouring values, one on either side of a bound, so a check that is
    // off by one in either direction fails one half of its row. Index rows show where -1 is
    // accepted as "none": a cell's neighbour and a grid point's drawnPoint may be -1, while a
    // point's segment may not.
    const struct {
        const char* name;
        Change atBound, past;
        const char* expected;
    } cases[] = {
        {"divisions", [](RDocument& d) { d.mesh->segments[0].division = kMaxSegmentDivision; },
         [](RDocument& d) { d.mesh->segments[0].division = kMaxSegmentDivision + 1; },
         "Segment 0 has 100001 divisions; at most 100000 are allowed"},
        {"no divisions", [](RDocument& d) { d.mesh->segments[2].division = 1; },
         [](RDocument& d) { d.mesh->segments[2].division = 0; }, "segment 2 has 0 divisions"},
        {"flow-field levels",
         [](RDocument& d) { d.flowFieldStyle.levels.assign(kMaxPlotLevels, 1.0); },
         [](RDocument& d) { d.flowFieldStyle.levels.assign(kMaxPlotLevels + 1, 1.0); },
         "the flow-field plot style has 1001 levels (at most 1000)"},
        {"stream-line levels",
         [](RDocument& d) { d.streamLineStyle.levels.assign(kMaxPlotLevels, 1.0); },
         [](RDocument& d) { d.streamLineStyle.levels.assign(kMaxPlotLevels + 1, 1.0); },
         "the stream-line plot style has 1001 levels"},
        {"user style levels",
         [](RDocument& d) { d.graphicPlotStyles[0].levels.assign(kMaxPlotLevels, 1.0); },
         [](RDocument& d) { d.graphicPlotStyles[0].levels.assign(kMaxPlotLevels + 1, 1.0); },
         "plot style 0 has 1001 levels"},
        {"group number", [](RDocument& d) { d.mesh->points[1].group = INT_MAX - 1; },
         [](RDocument& d) { d.mesh->points[1].group = INT_MAX; },
         "point 1 has a group number out of range"},
        {"automatic time steps",
         [](RDocument& d) {
             d.autoDeltOn = false;
             d.autoDelt = INT_MAX;
         },
         [](RDocument& d) {
             // The refusal quotes 2147483648, which is INT_MIN with its sign turned and one more
             // than an int can hold. INT_MAX, the value at the bound, turns into -2147483647,
             // which still fits.
             d.autoDeltOn = false;
             d.autoDelt = INT_MIN;
         },
         "the automatic time step count 2147483648 is out of range"},
        {"segment end", [](RDocument& d) { d.mesh->segments[1].end = 3; },
         [](RDocument& d) { d.mesh->segments[1].end = 4; },
         "segment 1 refers to point 4, which does not exist"},
        {"point's segment", [](RDocument& d) { d.mesh->points[0].segments.push_back(3); },
         [](RDocument& d) { d.mesh->points[0].segments.push_back(-1); },
         "point 0 refers to segment -1"},
        {"outline segment", [](RDocument& d) { d.mesh->outlines[2].segments[0] = 3; },
         [](RDocument& d) { d.mesh->outlines[2].segments[0] = 4; },
         "outline 2 refers to segment 4"},
        {"grid link", [](RDocument& d) { d.mesh->gridPoints[3].links[0] = 7; },
         [](RDocument& d) { d.mesh->gridPoints[3].links[0] = 8; },
         "grid point 3 refers to grid point 8"},
        {"drawn point", [](RDocument& d) { d.mesh->gridPoints[6].drawnPoint = -1; },
         [](RDocument& d) { d.mesh->gridPoints[6].drawnPoint = -2; },
         "grid point 6 refers to point -2"},
        {"cell neighbour", [](RDocument& d) { d.mesh->cells[5].neighbor[2] = -1; },
         [](RDocument& d) { d.mesh->cells[5].neighbor[2] = 6; }, "cell 5 refers to cell 6"},
        {"cell key edge", [](RDocument& d) { d.mesh->cells[1].keyEdge = 2; },
         [](RDocument& d) { d.mesh->cells[1].keyEdge = 3; }, "cell 1 has key edge 3"},
        {"boundary run", [](RDocument& d) { d.integTable1()[0].list.push_back(-7); },
         [](RDocument& d) { d.integTable1()[0].list.push_back(-8); },
         "boundary integral entry 0 refers to grid point -8"},
        {"region corners", [](RDocument& d) { d.integTable2()[1].list.resize(3); },
         [](RDocument& d) { d.integTable2()[1].list.resize(4); },
         "region integral entry 1 does not list whole cells"},
        // The reader's bound on one line admits the widest record the counts
        // allow: a point or an outline listing every segment end there may be
        // saves; one more is refused by the count, not by the line.
        {"a point's every segment end",
         [](RDocument& d) {
             auto& list = d.mesh->points[3].segments;
             // The bound is on the total over all points, and the filled document already holds 8
             // such entries, two ends for each of its 4 segments. Taking 8 off brings the total to
             // exactly 2000000, and taking 7 off below makes it 2000001. The filler 1 is a valid
             // segment index, so the count alone can cause the refusal.
             list.resize(list.size() + kDocumentLimits.pointSegmentRefs() - 8, 1);
         },
         [](RDocument& d) {
             auto& list = d.mesh->points[3].segments;
             list.resize(list.size() + kDocumentLimits.pointSegmentRefs() - 7, 1);
         },
         "the document would hold more than 2000000 segment ends"},
        {"an outline's every segment end",
         [](RDocument& d) {
             auto& list = d.mesh->outlines[2].segments;
             // The same sum for outlines: their lists start with 8 entries between them, so 8 less
             // than the limit lands on it. The filler 3 is the last valid segment.
             list.resize(list.size() + kDocumentLimits.outlineSegmentRefs() - 8, 3);
         },
         [](RDocument& d) {
             auto& list = d.mesh->outlines[2].segments;
             list.resize(list.size() + kDocumentLimits.outlineSegmentRefs() - 7, 3);
         },
         "the document would hold more than 2000000 outline segments"},
        // Past the line bound only with a text: a label filling segment 0's
        // line to the bound, and one character more.
        {"line length",
         [](RDocument& d) { d.mesh->segments[0].label.assign(labelRoom(d), 'a'); },
         [](RDocument& d) { d.mesh->segments[0].label.assign(labelRoom(d) + 1, 'a'); },
         "(in $SEG_LINE): line too long"},
        {"text line length",
         [](RDocument& d) { d.equationList[eqForce] = {std::string(kMaxDocumentLineBytes, 'f')}; },
         [](RDocument& d) {
             d.equationList[eqForce] = {std::string(kMaxDocumentLineBytes + 1, 'f')};
         },
         "(in $FORCE): line too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bound case runs first and removes its file, so the refusal that follows finds the
        // folder as it expects.
        expectSaved(c.atBound);
        expectRefused(c.past, c.expected);
    }
}

// The reader counts lines as it splits them, a lone CR or LF inside a text
// included; a text of more lines than a document may have is refused.
TEST_F(SaveBounds, TooManyLinesAreRefused) {
    // The line breaks alone use up the whole allowance, and the other lines of the document carry
    // the count past it. Each piece between breaks is empty, so the line length bound is not what
    // refuses this text.
    expectRefused([](RDocument& d) { d.fileDescription = {std::string(kMaxDocumentLines, '\n')}; },
                  "(in $FILEDESCRIPTION): too many lines");
}

// Counts past the reader's bounds are refused before anything is formatted.
TEST_F(SaveBounds, CountsPastTheBoundsAreRefused) {
    expectRefused([](RDocument& d) { d.mesh->points.resize(kMaxDrawingPoints + 1); },
                  "the document would hold more than 1000000 points");
    expectRefused([](RDocument& d) { d.mesh->segments.resize(kMaxDrawingSegments + 1); },
                  "more than 1000000 segments");
    expectRefused([](RDocument& d) { d.mesh->outlines.resize(kMaxDrawingSegments + 1); },
                  "more than 1000000 outlines");
    // The limit on grid points is 3 above the constant, so 1000003 still fits and adding 4 gives
    // 1000004, the first count refused.
    expectRefused([](RDocument& d) { d.mesh->gridPoints.resize(kMaxMeshGridPoints + 4); },
                  "more than 1000003 grid points");
    expectRefused([](RDocument& d) { d.mesh->cells.resize(kMaxMeshCells + 1); },
                  "more than 2000000 cells");
    expectRefused(
        [](RDocument& d) {
            // Grid links are limited to 6 for each grid point allowed: 6 times 1000003 is 6000018.
            // One list holding 6000019 is past that by itself, and since its entries are the valid
            // index 0, the count is what must refuse it.
            d.mesh->gridPoints[0].links.assign(6 * (kMaxMeshGridPoints + 3) + 1, 0);
        },
        "more than 6000018 grid links");
}

// Random damage to every kind of record: whatever Save would write, Open
// reads, and writes back the same way.
TEST_F(SaveBounds, WhatSaveWouldWriteOpenReads) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a round that
    // fails once fails again. Choices use the remainder instead of a standard distribution, whose
    // results may differ between libraries.
    std::mt19937 rng(7);
    const double reals[] = {
        kNaN, -kInf, kInf, DBL_MAX, -1.7976931348623e308, 1e308, 0.0, -0.0, 4.9406564584124654e-324,
        0.1};
    // The values gather around the bounds of the filled document: 3 and 4 for points and segments,
    // 7 and 8 for grid points, 100000 and 100001 for divisions. Both kinds of outcome therefore
    // come up often.
    const long long ints[] = {-2, -1, 0, 1, 3, 4, 7, 8, 99, 100, 100000, 100001, INT_MAX, INT_MIN};
    auto real = [&] { return reals[rng() % std::size(reals)]; };
    auto integer = [&] { return static_cast<int>(ints[rng() % std::size(ints)]); };
    // It returns a reference so that the damage lands in the document itself. The container must
    // not be empty, since a remainder by size zero is undefined; this includes the links of each
    // grid point.
    auto pick = [&](auto& v) -> auto& {
        return v[rng() % v.size()];
    };
    // All entries draw from the one generator, so adding, removing or reordering them changes the
    // documents of every later round and the two totals checked at the end.
    const std::function<void(RDocument&)> damage[] = {
        [&](RDocument& d) { pick(d.mesh->points).x = real(); },
        [&](RDocument& d) { pick(d.mesh->points).code = integer(); },
        [&](RDocument& d) { pick(d.mesh->points).group = integer(); },
        [&](RDocument& d) { pick(d.mesh->points).segments.push_back(integer()); },
        [&](RDocument& d) { pick(d.mesh->segments).start = integer(); },
        [&](RDocument& d) { pick(d.mesh->segments).division = integer(); },
        [&](RDocument& d) { pick(d.mesh->segments).radius = real(); },
        [&](RDocument& d) { pick(d.mesh->segments).label = "a b,\"c"; },
        [&](RDocument& d) { pick(d.mesh->outlines).segments.push_back(integer()); },
        [&](RDocument& d) { pick(d.mesh->outlines).area = real(); },
        [&](RDocument& d) { pick(d.mesh->gridPoints).drawnPoint = integer(); },
        [&](RDocument& d) { pick(pick(d.mesh->gridPoints).links) = integer(); },
        [&](RDocument& d) { pick(d.mesh->gridPoints).nx = real(); },
        [&](RDocument& d) { pick(d.mesh->cells).vertex[rng() % 3] = integer(); },
        [&](RDocument& d) { pick(d.mesh->cells).neighbor[rng() % 3] = integer(); },
        [&](RDocument& d) { pick(d.mesh->cells).keyEdge = integer(); },
        [&](RDocument& d) { pick(d.mesh->cells).aux1 = integer(); },
        [&](RDocument& d) { pick(d.mesh->cells).quality = real(); },
        [&](RDocument& d) { pick(d.integTable1()).list.push_back(integer()); },
        [&](RDocument& d) { pick(d.integTable2()).list.push_back(integer()); },
        [&](RDocument& d) { d.mesh->state = 1 + static_cast<int>(rng() % 2); },
        [&](RDocument& d) { d.delt = real(); },
        [&](RDocument& d) { pick(d.timeGrid) = real(); },
        [&](RDocument& d) { d.uas[0].omega = real(); },
        [&](RDocument& d) { d.autoDelt = integer(); },
        [&](RDocument& d) { d.flowFieldStyle.maxVelocity = real(); },
        [&](RDocument& d) { pick(d.graphicPlotStyles).kind = integer() == 0 ? 0 : 1; },
        [&](RDocument& d) { d.graphicPlotStyles[1].curves[0].labelPosition = real(); },
        [&](RDocument& d) { d.streamLineStyle.levels.assign(kMaxPlotLevels + (rng() % 2), 0.5); },
    };
    int saved = 0, refused = 0;
    for (int round = 0; round < 1500; ++round) {
        RDocument doc;
        fillEveryRecord(doc);
        // One to three hits are made, and the same entry may come up more than once, so faults
        // also meet in combinations.
        const int hits = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < hits; ++k)
            damage[rng() % std::size(damage)](doc);
        std::string refusal;
        // This works in memory, which keeps 1500 rounds off the disk. A non-empty refusal marks
        // the document as refused, and then no bytes may come back with it.
        const std::string bytes = SavedDocumentBytes(doc, 1010101, refusal);
        if (!refusal.empty()) {
            EXPECT_TRUE(bytes.empty());
            ++refused;
            continue;
        }
        ++saved;
        RDocument back;
        ASSERT_EQ(ReadDocumentText(back, bytes), loadOK)
            << "round " << round << ": " << LastLoadErrorText();
        EXPECT_EQ("\xEF\xBB\xBF" + WriteDocumentText(back, 1010101), bytes) << round;
    }
    // Both ways are taken often.
    EXPECT_GT(saved, 200);
    // Without these floors the test could pass with every document refused and none ever read
    // back, or with none refused at all.
    EXPECT_GT(refused, 200);
}

// Bytes read by this process so far, from the kernel's count.
long long bytesReadSoFar() {
    // This file of the Linux kernel holds pairs of a name and a number, which the loop reads two
    // at a time. The rchar figure counts bytes handed over by read calls, including those served
    // from the cache. If the file or the name is absent the result is -1, which the caller
    // rejects.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A file past the reader's byte bound is refused from its size on disk with
// the reason of a file that grows past it, without reading it: a sparse file
// costs no disk, and the kernel counts what the process reads.
TEST_F(SaveBounds, AFileLargerThanAnyDocumentIsRefusedUnread) {
    // The start of the file decides the answer even when the size is too large: a version this
    // reader knows gives the size error, a newer one is reported as too new, and a file with no
    // header is not a document.
    const struct {
        const char* head;
        int code;
    } cases[] = {
        {"$TARVO 01010101\r\n$LMAX 5\r\n", loadReadError},
        {"$TARVO 01020000\r\n", loadTooNew},
        {"", loadNotDocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        put("big.TVL", c.head);
        // The file is opened without truncation, so the head just put there stays. Extending it
        // fills the rest with zero bytes, which means the case with an empty head starts with
        // zeros.
        const int fd = ::open((dir + "/big.TVL").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxDocumentBytes) + 1), 0);
        ::close(fd);
        RDocument doc;
        const long long before = bytesReadSoFar();
        ASSERT_GE(before, 0);
        EXPECT_EQ(LoadDocument(doc, folder, "big.TVL"), c.code);
        // Some reading is expected, since the head must be looked at to tell the three cases
        // apart. The allowance of 1 MiB covers that and the small read of the counter itself, but
        // not the whole file.
        EXPECT_LT(bytesReadSoFar() - before, 1 << 20);
        // The first head carries $LMAX 5, so finding 1000 here shows that nothing from the refused
        // file reached the document.
        EXPECT_EQ(doc.lmax, 1000);
        if (c.code == loadReadError) {
            EXPECT_EQ(LastLoadErrorText(), "the file is larger than any document (" +
                                               std::to_string(kMaxDocumentBytes) + " bytes)");
        }
    }
}

} // namespace
