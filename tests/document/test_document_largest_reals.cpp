// A document that opens also saves: reals written by hand so close to the
// largest double that the writer's 15 digits would round them past it are
// read as the largest value the writer can store.
#include "document/DocumentIO.h"
#include "platform/NumberFormat.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tarvo;

namespace {

constexpr int32_t kVersion = 1010101;

TEST(DocumentLargestReals, AHandMadeLargestValueOpensSavesAndOpensAgain) {
    const double largest = platform::kLargestReadBackReal;
    for (const std::string written :
         {"1.7976931348623157E+308", "1.79769313486232E+308", "1.7976931348623155e308"}) {
        SCOPED_TRACE(written);
        TempFolder folder;
        const std::string dir = folder.path() + "/";
        // The time step, an output time, a segment's handle and a plot level.
        std::ofstream(folder.file("big.TVL"), std::ios::binary)
            << "$TARVO 01010101\r\n$DELT " << written << "\r\n$TIMEGRID\r\n-" << written
            << "\r\n$END\r\n"
            << "$SEG_POINT\r\n0 0 0 0 1 0\r\n1 0 0 0 1 0\r\n$END\r\n"
            << "$SEG_LINE\r\n0 1 " << written << " -" << written << " 0 1 1 0 0,\r\n$END\r\n"
            << "$FLOWFIELDPLOTSTYLE\r\n1,0,0,0,0\r\n" << written << "\r\n1,0,1\r\n$END\r\n";
        RDocument doc;
        ASSERT_EQ(LoadDocument(doc, dir, "big.TVL"), loadOK) << LastLoadErrorText();
        EXPECT_EQ(doc.delt, largest);
        ASSERT_EQ(doc.timeGrid.size(), 1u);
        EXPECT_EQ(doc.timeGrid[0], -largest);
        ASSERT_EQ(doc.mesh->segments.size(), 1u);
        EXPECT_EQ(doc.mesh->segments[0].hx, largest);
        EXPECT_EQ(doc.mesh->segments[0].hy, -largest);
        ASSERT_EQ(doc.flowFieldStyle.levels.size(), 1u);
        EXPECT_EQ(doc.flowFieldStyle.levels[0], largest);

        std::string why;
        SaveOptions options;
        options.reason = &why;
        ASSERT_EQ(SaveDocument(doc, dir, "again.TVL", kVersion, options), saveOK) << why;
        RDocument back;
        ASSERT_EQ(LoadDocument(back, dir, "again.TVL"), loadOK) << LastLoadErrorText();
        EXPECT_EQ(back.delt, largest);
        EXPECT_EQ(back.timeGrid, doc.timeGrid);
        EXPECT_EQ(back.mesh->segments[0].hx, largest);
        EXPECT_EQ(WriteDocumentText(back, kVersion), WriteDocumentText(doc, kVersion));
    }
}

// Numbers beyond what 15 digits of a double can give stay unreadable.
TEST(DocumentLargestReals, NumbersPastTheLargestStillDoNotOpen) {
    for (const char* written : {"1.797693134862325E+308", "1.8E+308", "-1E+309"}) {
        SCOPED_TRACE(written);
        RDocument doc;
        EXPECT_EQ(ReadDocumentText(doc, std::string("$TARVO 01010101\r\n$DELT ") + written + "\r\n"),
                  loadReadError);
    }
}

} // namespace
