// The document reader's bounds: what it refuses on reading (counts, plot
// style levels beyond the bound), what it keeps as stored (plot settings the
// pages cannot use) and what it keeps empty.
#include "document/DocumentIO.h"
#include "document/DocumentSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvo;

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
    const std::string once = WriteDocumentText(doc, 1010101);
    RDocument again;
    ASSERT_EQ(ReadDocumentText(again, once), loadOK);
    EXPECT_EQ(again.bcCount(), 0);
    EXPECT_EQ(again.fluidCount(), 0);
    EXPECT_EQ(WriteDocumentText(again, 1010101), once);
    // A document without the sections still gets its default records.
    RDocument bare;
    ASSERT_EQ(ReadDocumentText(bare, "$TARVO 01010101\r\n"), loadOK);
    EXPECT_EQ(bare.bcCount(), 1);
    EXPECT_EQ(bare.fluidCount(), 1);
}

// The reader refuses what the mesh-size dialog refuses: a segment of more
// than 100000 divisions, with a reason that names the segment.
TEST(DocumentRoundTrip, SegmentDivisionsBeyondTheLimitAreRefused) {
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
        RSegment t = s;
        t.division = division;
        m.segments = {s, t};
        m.points[0].segments = {0, 1};
        m.points[1].segments = {0, 1};
        const std::string text = WriteDocumentText(doc, 1010101);
        RDocument back;
        const int code = ReadDocumentText(back, text);
        if (division <= kMaxSegmentDivision) {
            EXPECT_EQ(code, loadOK);
            EXPECT_EQ(LastLoadErrorText(), "");
        } else {
            EXPECT_EQ(code, loadReadError);
            EXPECT_NE(LastLoadErrorText().find("Segment 1 has " + std::to_string(division)),
                      std::string::npos)
                << LastLoadErrorText();
        }
    }
}

// A plot setting never makes a document unopenable: a "last step only" flag
// other than 0 or 1 and a definition the pages cannot use (its style number
// is not an integer) are read as stored and written back unchanged; the pages
// skip and name what they cannot use.
TEST(DocumentRoundTrip, PlotSettingsAreKeptWhateverTheirValues) {
    const struct {
        const char* settings;
        int lastStepOnly;
        const char* definition;
    } cases[] = {
        {"0,1,1,0", 0, "p # pressure # 2"},
        {"1,0,1,0.5", 1, "p # pressure # 2"},
        {"2,1,1,0", 2, "p"},
        {"-1,1,1,0", -1, "p"},
        {"0,1,1,0", 0, "p # pressure"},
        {"0,1,1,0", 0, "p # pressure #"},
        {"0,1,1,0", 0, "p # pressure #  -3 "},
        {"0,1,1,0", 0, "#p # pressure # x"},
        {"0,1,1,0", 0, "p # pressure # two"},
        {"0,1,1,0", 0, "p # pressure # x"},
        {"0,1,1,0", 0, "p # pressure # 2.5"},
        {"0,1,1,0", 0, "p # pressure # 2 # 3"},
        {"0,1,1,0", 0, "p # a#b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " / " + c.definition);
        const std::string text = std::string("$TARVO 01010101\r\n$GRAPHICPLOTSETTINGS\r\n") +
                                 c.settings + "\r\nField Plot\r\nu\r\n" + c.definition +
                                 "\r\n$END\r\n$LMAX 7\r\n";
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, text), loadOK) << LastLoadErrorText();
        ASSERT_EQ(doc.plotSettingText.size(), 1u);
        EXPECT_EQ(doc.plotSettingText[0], (RStringList{"u", c.definition}));
        EXPECT_EQ(doc.plotLastStepOnly, c.lastStepOnly);
        EXPECT_EQ(doc.lmax, 7);
        const std::string written = WriteDocumentText(doc, 1010101);
        EXPECT_NE(
            written.find(std::string("\r\nField Plot\r\nu\r\n") + c.definition + "\r\n$END\r\n"),
            std::string::npos);
        RDocument again;
        ASSERT_EQ(ReadDocumentText(again, written), loadOK) << LastLoadErrorText();
        EXPECT_EQ(again.plotSettingText, doc.plotSettingText);
        EXPECT_EQ(again.plotLastStepOnly, c.lastStepOnly);
    }
}

// Each contour level is traced over the whole mesh, so a style's level count
// is bounded on reading: the bound itself reads back whole, one more (or a
// million, whose lines are never read) is refused with the reason, in the
// flow-field, the stream-line and the user styles alike.
TEST(DocumentRoundTrip, PlotStyleLevelCountIsBounded) {
    for (int section = 0; section < 3; ++section) {
        for (int32_t count : {kMaxPlotLevels, kMaxPlotLevels + 1, 1000000}) {
            SCOPED_TRACE(std::to_string(section) + ": " + std::to_string(count));
            RDocument doc;
            RGraphicPlotStyle& style = section == 0   ? doc.flowFieldStyle
                                       : section == 1 ? doc.streamLineStyle
                                                      : doc.graphicPlotStyles.emplace_back();
            style.autoLevel = 0;
            // The million is written as a header only: a reader that took
            // the count at its word would read far past the section.
            const int32_t written = std::min(count, kMaxPlotLevels + 1);
            for (int32_t k = 0; k < written; ++k)
                style.levels.push_back(0.25 * (k - written / 2)); // exact in "%23.14E"
            std::string text = WriteDocumentText(doc, 1010101);
            if (count != written) {
                const std::string head = std::to_string(written) + ",";
                const size_t at = text.find("\r\n" + head);
                ASSERT_NE(at, std::string::npos);
                text.replace(at + 2, head.size(), std::to_string(count) + ",");
            }
            RDocument back;
            const int code = ReadDocumentText(back, text);
            if (count <= kMaxPlotLevels) {
                ASSERT_EQ(code, loadOK) << LastLoadErrorText();
                const RGraphicPlotStyle& read = section == 0   ? back.flowFieldStyle
                                                : section == 1 ? back.streamLineStyle
                                                               : back.graphicPlotStyles.at(0);
                EXPECT_EQ(read.levels, style.levels);
            } else {
                EXPECT_EQ(code, loadReadError);
                EXPECT_NE(LastLoadErrorText().find("has " + std::to_string(count) + " levels"),
                          std::string::npos)
                    << LastLoadErrorText();
            }
        }
    }
}

} // namespace
