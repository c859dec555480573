// The reader's bounds on a whole document follow from the largest drawing
// and mesh the program makes: a document at those counts, with every number
// as wide as the writer makes it, stays within them and reads back.
#include "document_largest_support.h"

#include "document/DocumentIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tarvo;

namespace {

size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(DocumentSize, TheBoundsCoverTheWidestDocumentAtTheCounts) {
    // The bounds grow linearly with the counts, so a small document at the
    // counts checks the same per-record widths as the largest.
    RDocumentLimits lim;
    lim.drawingPoints = 300;
    lim.drawingSegments = 400;
    lim.gridPoints = 500;
    lim.cells = 900;
    lim.textBytes = 0;
    lim.textLines = 0;
    RDocument base;
    const std::string empty = WriteDocumentText(base, 1010101);
    for (bool widest : {false, true}) {
        SCOPED_TRACE(widest ? "widest" : "ordinary");
        RDocument doc;
        doctest_largest::fill(doc, lim, widest);
        const std::string text = WriteDocumentText(doc, 1010101);
        // What the records add to an empty document, their sections' keyword
        // and end lines aside, stays within the bounds without the frame's
        // allowance.
        const size_t sectionLines = 16, sectionBytes = 16 * 16;
        EXPECT_LE(text.size() - empty.size(),
                  static_cast<size_t>(lim.bytes() - RDocumentLimits::kFrame) + sectionBytes);
        EXPECT_LE(lineCount(text) - lineCount(empty),
                  static_cast<size_t>(lim.lines() - RDocumentLimits::kFrame) + sectionLines);
        RDocument back;
        ASSERT_EQ(ReadDocumentText(back, text), loadOK) << LastLoadErrorText();
        EXPECT_EQ(back.mesh->points.size(), doc.mesh->points.size());
        EXPECT_EQ(back.mesh->segments.size(), doc.mesh->segments.size());
        EXPECT_EQ(back.mesh->outlines.size(), doc.mesh->outlines.size());
        EXPECT_EQ(back.mesh->gridPoints.size(), doc.mesh->gridPoints.size());
        EXPECT_EQ(back.mesh->cells.size(), doc.mesh->cells.size());
        EXPECT_EQ(WriteDocumentText(back, 1010101), text);
    }
    // The program's own bounds are the same rule at its counts.
    EXPECT_EQ(kMaxDocumentBytes, static_cast<size_t>(kDocumentLimits.bytes()));
    EXPECT_EQ(kMaxDocumentLines, static_cast<size_t>(kDocumentLimits.lines()));
    EXPECT_EQ(kDocumentLimits.gridPoints, kMaxMeshGridPoints + 3);
    EXPECT_EQ(kDocumentLimits.cells, kMaxMeshCells);
}

} // namespace
