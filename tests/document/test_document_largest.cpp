// The largest document the program can make, the mesh generator's largest
// mesh over a drawing of many segments, is saved and opened again.
#include "document_largest_support.h"

#include "document/DocumentIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tarvo;

TEST(DocumentLargest, TheLargestDocumentRoundTrips) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("tarvo-largest-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    struct Remove {
        std::string at;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(at, ec);
        }
    } remove{folder};
    const std::string cwd = std::filesystem::current_path().string();

    // A drawing of 32,000 points and segments keeps the file within what a
    // test writes quickly, while the mesh is the largest there is.
    constexpr int kDrawing = 32000;
    RDocumentLimits largest = kDocumentLimits;
    largest.drawingPoints = kDrawing;
    largest.drawingSegments = kDrawing;
    largest.textBytes = 0;
    {
        RDocument doc;
        doctest_largest::fill(doc, largest, false);
        ASSERT_EQ(SaveDocument(doc, folder, "Largest.TVL", 1010101), saveOK);
    }
    const auto bytes = std::filesystem::file_size(folder + "/Largest.TVL");
    // Beyond what a reader with a fixed cap of 128 MiB would take.
    EXPECT_GT(bytes, 128u * 1024u * 1024u);
    EXPECT_LE(bytes, kMaxDocumentBytes);

    RDocument back;
    ASSERT_EQ(LoadDocument(back, folder, "Largest.TVL"), loadOK) << LastLoadErrorText();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(back.mesh->points.size(), static_cast<size_t>(kDrawing));
    EXPECT_EQ(back.mesh->segments.size(), static_cast<size_t>(kDrawing));
    EXPECT_EQ(back.mesh->gridPoints.size(), static_cast<size_t>(kMaxMeshGridPoints) + 3);
    EXPECT_EQ(back.mesh->cells.size(), static_cast<size_t>(kMaxMeshCells));
    EXPECT_EQ(back.mesh->cells.back().vertex[2], (kMaxMeshCells - 1 + 2) % (kMaxMeshGridPoints + 3));
}

// A file with one record of a kind more than the program makes is refused,
// with a reason that says which.
TEST(DocumentLargest, OneRecordBeyondTheCountsIsRefusedWithItsReason) {
    std::string text = "$TARVO 01010101\r\n$GRID_POINT\r\n";
    const std::string line = "0 0 -1 1 0 0 0\r\n";
    text.reserve(text.size() + line.size() * (static_cast<size_t>(kMaxMeshGridPoints) + 5));
    for (long long i = 0; i < kDocumentLimits.gridPoints + 1; ++i)
        text += line;
    text += "$END\r\n";
    RDocument doc;
    EXPECT_EQ(ReadDocumentText(doc, text), loadReadError);
    EXPECT_EQ(LastLoadErrorText(), "more than 1000003 grid points");
}

