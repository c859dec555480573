// An outline is one line of the document however many segments it has: a
// loop of as many segments as a drawing may hold saves and opens again.
#include "document/DocumentIO.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvo;

namespace {

TEST(DocumentOutlineBound, ALoopOfEverySegmentADrawingMayHoldSavesAndOpens) {
    constexpr int kLoop = kMaxDrawingSegments;
    std::string before;
    TempFolder folder;
    const std::string dir = folder.path() + "/";
    {
        RDocument doc;
        RTriangleMesh& m = *doc.mesh;
        m.points.resize(kLoop);
        m.segments.resize(kLoop);
        ROutline loop;
        loop.region = 0;
        loop.area = 1;
        loop.label = "loop";
        loop.segments.reserve(kLoop);
        for (int i = 0; i < kLoop; ++i) {
            RSegment& s = m.segments[static_cast<size_t>(i)];
            s.start = i;
            s.end = (i + 1) % kLoop;
            m.points[static_cast<size_t>(i)].segments = {(i + kLoop - 1) % kLoop, i};
            loop.segments.push_back(i);
        }
        m.outlines.push_back(std::move(loop));
        std::string why;
        SaveOptions options;
        options.reason = &why;
        ASSERT_EQ(SaveDocument(doc, dir, "loop.TVL", 1010101, options), saveOK) << why;
        before = WriteDocumentText(doc, 1010101);
    }
    // The outline's line is far beyond the 4 MiB a line was once bounded to:
    // six or seven characters for each of its segments.
    const size_t at = before.find("$SEG_PATH\r\n") + 11;
    EXPECT_GT(before.find("\r\n", at) - at, 6u * 1000000u);

    RDocument back;
    ASSERT_EQ(LoadDocument(back, dir, "loop.TVL"), loadOK) << LastLoadErrorText();
    ASSERT_EQ(back.mesh->outlines.size(), 1u);
    const ROutline& o = back.mesh->outlines[0];
    ASSERT_EQ(o.segments.size(), static_cast<size_t>(kLoop));
    EXPECT_EQ(o.segments.back(), kLoop - 1);
    EXPECT_EQ(o.label, "loop");
    EXPECT_EQ(WriteDocumentText(back, 1010101), before);
}

// The bound follows from the drawing's counts: the widest outline or point
// record, every index in the widest field, and a label of a text line's
// length fit.
TEST(DocumentOutlineBound, TheLineBoundFollowsFromTheDrawingBounds) {
    const long long widestOutline = 2 * RDocumentLimits::kInt + 3 * RDocumentLimits::kReal + 1 +
                                    kDocumentLimits.outlineSegmentRefs() * RDocumentLimits::kInt;
    EXPECT_GE(static_cast<long long>(kMaxDocumentLineBytes),
              widestOutline + RDocumentLimits::kTextLine);
    EXPECT_GE(static_cast<long long>(kMaxDocumentLineBytes),
              kDocumentLimits.pointSegmentRefs() * RDocumentLimits::kInt);
}

} // namespace
