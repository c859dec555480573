// The whole project document: every section written, read back and written
// again; meshes beyond the fixed field widths; corrupted counts and indices.
#include "document/DocumentIO.h"
#include "tests/document/document_whole_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace tarvo;

namespace {

// Tests the document writer and reader against each other: documents built in memory are written,
// read back, compared and written again, so a loss on either side shows as a difference. The
// damage tests take two roads. One breaks an index in a document that was read correctly and lets
// the writer put it out, and the other feeds the reader short hand-written sections. Both expect
// loadReadError. The last test reads the stored fuzz seeds and checks a few values in each. The
// version constant is shared by the tests that call the writer.
constexpr int32_t kVersion = 1010101;

TEST(WholeDocument, EverySectionRoundTripsByteForByte) {
    TempFolder folder;
    RDocument doc;
    wholedoc::buildWholeDocument(doc);
    // Without these checks an empty table or a bare mesh would round-trip trivially and prove
    // nothing about its section.
    ASSERT_FALSE(doc.integTable1().empty());
    ASSERT_FALSE(doc.integTable2().empty());
    ASSERT_GT(doc.mesh->gridPoints.size(), 3u);

    ASSERT_EQ(SaveDocument(doc, folder.path() + "/", "whole.TVL", kVersion), saveOK);
    RDocument back;
    ASSERT_EQ(LoadDocument(back, folder.path() + "/", "whole.TVL"), loadOK);
    wholedoc::expectSameDocument(doc, back);
    EXPECT_EQ(back.mesh->state, 2);

    ASSERT_EQ(SaveDocument(back, folder.path() + "/", "again.TVL", kVersion), saveOK);
    // Comparing bytes also catches a field that the writer puts out but the document comparison
    // does not look at.
    const std::string first = readBytes(folder.file("whole.TVL"));
    EXPECT_EQ(first, readBytes(folder.file("again.TVL")));

    // Every section is in the file, the mesh ones after the drawing.
    const std::vector<std::string> order = {
        "$UAS_SETTING",      "$UAS_DIFFUSION",       "$UAS_SOURCE",         "$BOUNDARY_CONDITION",
        "$FLUID_REGION",     "$SOLID_REGION",        "$SEG_POINT",          "$SEG_LINE",
        "$SEG_PATH",         "$GRID_POINT",          "$CELL_TRIANGLE",      "$INTEGRAL1",
        "$INTEGRAL2",        "$GRAPHICPLOTSETTINGS", "$FLOWFIELDPLOTSTYLE", "$STREAMLINEPLOTSTYLE",
        "$GRAPHICPLOTSTYLES"};
    // Each search starts just past the previous hit, so a keyword that is present but too early
    // fails as well. The line break in front ties the match to a line start. The end of the line
    // is left open because some keywords, such as $INTEGRAL1, carry a count after them.
    size_t at = 0;
    for (const auto& keyword : order) {
        const size_t found = first.find("\r\n" + keyword, at);
        // This must stop the test: npos + 1 wraps to 0, and the next search would start again from
        // the top.
        ASSERT_NE(found, std::string::npos) << keyword;
        at = found + 1;
    }
}

TEST(WholeDocument, ScalarArraysMatchTheScalarCountWithoutFluidSection) {
    RDocument doc;
    wholedoc::buildWholeDocument(doc);
    doc.fluid.clear();
    // No "$FLUID_REGION" at all (an empty table is written as keyword and
    // end): the reset's default region remains.
    std::string text = WriteDocumentText(doc, kVersion);
    const size_t at = text.find("$FLUID_REGION\r\n");
    ASSERT_NE(at, std::string::npos);
    // Removes the keyword line through its end line. The table is empty, so the first $END after
    // the keyword is its own: 15 characters of keyword line plus the 6 of the end line make 21.
    text.erase(at, text.find("$END\r\n", at) + 6 - at);
    ASSERT_EQ(text.find("$FLUID_REGION"), std::string::npos);
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, text), loadOK);
    ASSERT_EQ(back.uasCount(), 2);
    ASSERT_EQ(back.fluidCount(), 1);
    // The default region was made without any line of text for it, so its scalar array has to be
    // sized from the two scalars in $UAS_SETTING. The pointer is checked first because the next
    // line dereferences it.
    ASSERT_TRUE(back.fluid[0].phi);
    EXPECT_EQ(back.fluid[0].phi->size(), 2u);
    // A record with no array counts as size 0 here, so it fails the comparison instead of crashing
    // the test.
    for (const auto& rec : back.bc)
        EXPECT_EQ(rec.phi ? rec.phi->size() : 0u, 2u);
    for (const auto& rec : back.solid)
        EXPECT_EQ(rec.phi ? rec.phi->size() : 0u, 2u);
}

// A mesh of more than 100000 grid points, built directly: indices that fill
// a "%6d" field and codes that fill a "%3d" field are kept apart by one blank.
TEST(WholeDocument, MeshBeyondFieldWidthsRoundTrips) {
    RDocument doc;
    RTriangleMesh& m = *doc.mesh;
    const int side = 320; // 102400 grid points
    m.gridPoints.resize(static_cast<size_t>(side) * side);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // Row by row numbering: the right neighbour is k + 1 and the one in the next row is k
            // + side.
            const int k = j * side + i;
            RGridPoint& g = m.gridPoints[static_cast<size_t>(k)];
            g.x = i * 0.01;
            g.y = j * 0.01;
            g.kind = 1;
            g.drawnPoint = -1;
            // The order of these pushes fixes the text searched for below. Point 99998 lies in row
            // 312, column 158, so its links are 99999, 100318 and 99997. The middle one fills all
            // six places and needs the extra blank.
            if (i + 1 < side) g.links.push_back(k + 1);
            if (j + 1 < side) g.links.push_back(k + side);
            if (i > 0) g.links.push_back(k - 1);
        }
    }
    // Cells in the last rows, whose corners and neighbours are all above 99999.
    const int first = (side - 8) * side;
    // Starts at 99840, so the indices pass from five digits to six within the cells. The bound
    // keeps the farthest index used, k + side + 1, on the grid: the last k is 102078, which gives
    // 102399, the last point. Since side is even and k steps by two, k + 1 stays in the same row
    // as k.
    for (int k = first; k + side + 1 < side * side; k += 2) {
        RCellTriangle c;
        c.vertex[0] = k;
        c.vertex[1] = k + 1;
        c.vertex[2] = k + side;
        c.opposite[0] = k + side + 1;
        c.opposite[1] = -1;
        c.opposite[2] = -1;
        c.neighbor[0] = -1;
        c.neighbor[1] = -1;
        c.neighbor[2] = -1;
        c.boundary[0] = c.boundary[1] = c.boundary[2] = -1;
        // Both values take three characters, so a "%3d" field leaves no blank of its own in front
        // of them.
        c.aux1 = -10;
        c.aux2 = 100;
        c.quality = 0.5;
        c.keyEdge = -1;
        m.cells.push_back(c);
    }
    // Chains each cell to the next, and the last keeps -1 for no neighbour. The links only have to
    // be valid cell indices; they do not describe true adjacency. Writing the test as c + 1 < size
    // avoids subtracting from an unsigned size.
    for (size_t c = 0; c + 1 < m.cells.size(); ++c)
        m.cells[c].neighbor[1] = static_cast<int>(c + 1);
    // No generator ran on this mesh, so the state a meshed document carries is set by hand.
    m.state = 2;
    // The negative entry marks the end of a run of boundary points, and its sign makes it wider
    // still. The region table below holds triples of grid points, here the corners of the first
    // cell.
    doc.integTable1() = {RIntegral{"edge", {first, first + 1, -(first + 2)}}};
    doc.integTable2() = {RIntegral{"all", {first, first + 1, first + side}}};

    const std::string text = WriteDocumentText(doc, kVersion);
    // Grid point 99998 links to 99999 exactly as "%6d" writes it, and to
    // 100000 with one blank before it.
    EXPECT_NE(text.find(" 99999 100318 99997\r\n"), std::string::npos);
    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, text), loadOK);
    wholedoc::expectSameDocument(doc, back);
    EXPECT_EQ(WriteDocumentText(back, kVersion), text);
}

// Corrupted documents: each starts from a correct one and breaks one count
// or index; each is refused with the read-error code.
TEST(WholeDocument, BadCountsAndIndicesFailTheRead) {
    RDocument good;
    wholedoc::buildWholeDocument(good);
    const std::string text = WriteDocumentText(good, kVersion);
    {
        // The undamaged text must read first; otherwise every refusal below could come from a
        // fault they all share.
        RDocument check;
        ASSERT_EQ(ReadDocumentText(check, text), loadOK);
    }
    // A count is also the first index past the end, so using it directly tests the exact edge:
    // with n points, 0 to n - 1 are valid and n must be refused.
    const int nPoints = static_cast<int>(good.mesh->points.size());
    const int nSegments = static_cast<int>(good.mesh->segments.size());
    const int nGrid = static_cast<int>(good.mesh->gridPoints.size());
    const int nCells = static_cast<int>(good.mesh->cells.size());

    struct Case {
        const char* name;
        std::function<void(RDocument&)> breakIt;
    };
    // Where -1 stands for none, as in a cell's opposite corner, the bad value is -2; a segment's
    // start has no such value, so -1 is already wrong there. The broken triple adds 3, a valid
    // grid index, so only the list's length is at fault.
    const std::vector<Case> cases = {
        {"segment end past the points", [&](RDocument& d) { d.mesh->segments[0].end = nPoints; }},
        {"segment start negative", [](RDocument& d) { d.mesh->segments[1].start = -1; }},
        {"point's segment past the segments",
         [&](RDocument& d) { d.mesh->points[0].segments.push_back(nSegments); }},
        {"outline's segment past the segments",
         [&](RDocument& d) { d.mesh->outlines[0].segments[0] = nSegments + 5; }},
        {"outline's segment negative", [](RDocument& d) { d.mesh->outlines[0].segments[1] = -3; }},
        {"grid link past the grid points",
         [&](RDocument& d) { d.mesh->gridPoints[5].links.push_back(nGrid); }},
        {"grid point on a missing drawn point",
         [&](RDocument& d) { d.mesh->gridPoints[4].drawnPoint = nPoints; }},
        {"cell corner past the grid points",
         [&](RDocument& d) { d.mesh->cells[0].vertex[1] = nGrid + 100000; }},
        {"cell neighbour past the cells",
         [&](RDocument& d) { d.mesh->cells[1].neighbor[2] = nCells; }},
        {"cell opposite corner below -1", [](RDocument& d) { d.mesh->cells[2].opposite[0] = -2; }},
        {"cell edge on a missing segment",
         [&](RDocument& d) { d.mesh->cells[3].boundary[0] = nSegments; }},
        {"key edge beyond the three slots", [](RDocument& d) { d.mesh->cells[0].keyEdge = 3; }},
        {"boundary table past the grid points",
         [&](RDocument& d) { d.integTable1()[0].list.push_back(nGrid); }},
        {"boundary table run end past the grid points",
         [&](RDocument& d) { d.integTable1()[0].list.push_back(-nGrid - 1); }},
        {"region table past the grid points",
         [&](RDocument& d) { d.integTable2()[0].list.back() = nGrid; }},
        {"region table of a broken triple",
         [](RDocument& d) { d.integTable2()[0].list.push_back(3); }},
    };
    for (const auto& c : cases) {
        RDocument d;
        // A fresh read gives each case its own mesh, so damage from one case cannot reach the
        // next.
        ASSERT_EQ(ReadDocumentText(d, text), loadOK);
        c.breakIt(d);
        RDocument again;
        // Relies on the writer putting out bad indices as they are. If it began to refuse or mend
        // them, these cases would no longer test the reader.
        EXPECT_EQ(ReadDocumentText(again, WriteDocumentText(d, kVersion)), loadReadError) << c.name;
    }
}

// Counts that the model cannot hold, written by hand into short documents.
TEST(WholeDocument, BadCountsInTheTextFailTheRead) {
    const std::string head = "$TARVO 01010101\r\n";
    struct Case {
        const char* name;
        std::string body;
    };
    // Each body promises something its lines do not hold: the first announces three segments and
    // lists two. The count 2147483647 is the largest 32-bit int, so the reader has to refuse it
    // before reserving room for it. In the last body one scalar is defined, but the solid line has
    // only its temperature.
    const std::vector<Case> cases = {
        {"point list longer than its line", "$SEG_POINT\r\n0 0 0 0 3 1 2\r\n$END\r\n"},
        {"point list count negative", "$SEG_POINT\r\n0 0 0 0 -1\r\n$END\r\n"},
        {"outline list count negative", "$SEG_PATH\r\n0 0 0 0 -2 ,a\r\n$END\r\n"},
        {"outline list runs into the label", "$SEG_PATH\r\n0 0 0 0 4 1 2,a\r\n$END\r\n"},
        {"integral count negative", "$INTEGRAL1 -1\r\n$END\r\n"},
        {"integral count beyond the file", "$INTEGRAL1 2147483647\r\na\r\n0\r\n$END\r\n"},
        {"integral list count negative", "$INTEGRAL2 1\r\na\r\n-3\r\n$END\r\n"},
        {"integral list count beyond the file", "$INTEGRAL2 1\r\na\r\n99999999\r\n1\r\n"},
        {"integral entry not a number", "$INTEGRAL1 1\r\na\r\n1\r\nx\r\n$END\r\n"},
        {"plot definition count negative", "$GRAPHICPLOTSETTINGS\r\n0,1,-1,0\r\n"},
        {"plot definition count beyond the file",
         "$GRAPHICPLOTSETTINGS\r\n0,1,5,0\r\nField Plot\r\n$END\r\n"},
        {"level count negative", "$FLOWFIELDPLOTSTYLE\r\n-2,0,0,1,0\r\n1,0,1\r\n$END\r\n"},
        {"level count beyond the lines", "$STREAMLINEPLOTSTYLE\r\n3,0,0,1\r\n0.5\r\n1\r\n$END\r\n"},
        {"curve count negative",
         "$GRAPHICPLOTSTYLES\r\n1\r\n0,0,0\r\n0,1,1,1,0\r\n0,0,0\r\n0,1,1,1,0,-1\r\n$END\r\n"},
        {"curve count beyond the lines",
         "$GRAPHICPLOTSTYLES\r\n1\r\n0,0,0\r\n0,1,1,1,0\r\n0,0,0\r\n0,1,1,1,0,4\r\n1,2,0.5\r\n"
         "$END\r\n"},
        {"boundary line short of items", "$BOUNDARY_CONDITION\r\n0,0,0\r\n0,0\r\n$END\r\n"},
        {"region line short of scalar items",
         "$UAS_SETTING\r\n  0  1  1 0 0,'a',1,-1\r\n$END\r\n$SOLID_REGION\r\n0\r\n$END\r\n"},
    };
    for (const auto& c : cases) {
        RDocument d;
        EXPECT_EQ(ReadDocumentText(d, head + c.body), loadReadError) << c.name;
        // Whatever the read left behind fits the scalar count.
        const size_t n = static_cast<size_t>(d.uasCount());
        for (const auto& rec : d.bc)
            EXPECT_EQ(rec.phi ? rec.phi->size() : 0u, n) << c.name;
        for (const auto& rec : d.fluid)
            EXPECT_EQ(rec.phi ? rec.phi->size() : 0u, n) << c.name;
        for (const auto& rec : d.solid)
            EXPECT_EQ(rec.phi ? rec.phi->size() : 0u, n) << c.name;
    }
}

} // namespace

namespace {

// The fuzz seeds of the drawing, mesh, integral, plot-style and scalar
// sections are documents the reader takes whole.
TEST(WholeDocument, SeedsOfTheSectionsAreReadWhole) {
    // The seeds are found from the source folder, so the test does not depend on the directory it
    // is started in.
    const std::filesystem::path corpus =
        std::filesystem::path(TARVO_SOURCE_DIR) / "tests/fuzz/corpus/document";
    struct Seed {
        const char* name;
        // A fatal assertion inside a check leaves only that lambda, so the loop still goes on to
        // the next seed.
        std::function<void(const RDocument&)> check;
    };
    const std::vector<Seed> seeds = {
        {"geometry_mesh.TVL",
         [](const RDocument& d) {
             EXPECT_EQ(d.mesh->segments.size(), 3u);
             EXPECT_EQ(d.mesh->outlines.size(), 1u);
             EXPECT_EQ(d.mesh->gridPoints.size(), 6u);
             EXPECT_EQ(d.mesh->cells.size(), 1u);
             EXPECT_EQ(d.mesh->state, 2);
             ASSERT_EQ(d.integTable1().size(), 2u);
             // With six grid points the valid indices are 0 to 5, and the negative run end must
             // keep its sign through the read.
             EXPECT_EQ(d.integTable1()[0].list, (std::vector<int>{3, -4}));
             ASSERT_EQ(d.integTable2().size(), 1u);
             EXPECT_EQ(d.integTable2()[0].list, (std::vector<int>{3, 4, 5}));
         }},
        {"wide_fields.TVL",
         [](const RDocument& d) {
             ASSERT_EQ(d.mesh->points.size(), 1u);
             EXPECT_EQ(d.mesh->points[0].group, 123456);
             ASSERT_EQ(d.mesh->cells.size(), 1u);
             EXPECT_EQ(d.mesh->cells[0].aux1, -10);
             EXPECT_EQ(d.mesh->cells[0].aux2, 100);
             // The highest of the three edge slots; 3 is refused in the damage test above.
             EXPECT_EQ(d.mesh->cells[0].keyEdge, 2);
         }},
        {"plot_styles.TVL",
         [](const RDocument& d) {
             EXPECT_EQ(d.plotSettingCount(), 2);
             EXPECT_EQ(d.flowFieldStyle.levels.size(), 2u);
             // Sizes are asserted before the records are indexed, since a short list would
             // otherwise be read past its end.
             ASSERT_EQ(d.graphicPlotStyles.size(), 3u);
             EXPECT_EQ(d.graphicPlotStyles[1].curves.size(), 2u);
             EXPECT_EQ(d.graphicPlotStyles[2].kind, 2);
         }},
        {"scalars_no_fluid.TVL",
         [](const RDocument& d) {
             ASSERT_EQ(d.uasCount(), 2);
             EXPECT_EQ(d.uas[0].name, "O'Hara");
             EXPECT_EQ(d.bcCount(), 2);
             ASSERT_EQ(d.fluidCount(), 1);
             EXPECT_EQ(d.fluid[0].phi ? d.fluid[0].phi->size() : 0u, 2u);
         }},
    };
    for (const auto& s : seeds) {
        const std::string bytes = readBytes((corpus / s.name).string());
        ASSERT_FALSE(bytes.empty()) << s.name;
        RDocument d;
        // Fatal, because the checks look into records that a refused document may not have.
        ASSERT_EQ(ReadDocumentText(d, bytes), loadOK) << s.name;
        s.check(d);
    }
}

} // namespace
