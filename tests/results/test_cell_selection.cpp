// The cell selection of the text output: clicks, bands, Shift toggling,
// sorted insertion and the row invariant, on a 2 x 2 grid of split squares.
//
// Cells (centroids): 0 (2/3,1/3) 1 (1/3,2/3) 2 (5/3,1/3) 3 (4/3,2/3)
//                    4 (2/3,4/3) 5 (1/3,5/3) 6 (5/3,4/3) 7 (4/3,5/3)
#include "field_fixture_support.h"

#include "tests/platform/temp_folder_support.h"
#include "results/CellSelection.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct CellSelectionTest : ::testing::Test {
    TempFolder dir;
    RResultModel model;
    RCoord coord{200, 200};
    int resets = 0, inserts = 0, removes = 0;

    void SetUp() override {
        const auto mesh = fieldfixture::Grid(2, 2);
        std::ofstream(dir.file("g.TVO"), std::ios::binary) << fieldfixture::Header(mesh, 1, 1, 0, 0);
        ASSERT_EQ(model.ReadFigData(dir.path() + "/", "g.TVO"), figOK);
        coord.margin = 0.05;
        for (const auto& g : model.resultGrids) {
            coord.xmin = std::min(coord.xmin, g.x);
            coord.xmax = std::max(coord.xmax, g.x);
            coord.ymin = std::min(coord.ymin, g.y);
            coord.ymax = std::max(coord.ymax, g.y);
        }
        coord.calcScaleData();
    }
    std::unique_ptr<RCellSelection> make(std::vector<int32_t> initial) {
        auto s = std::make_unique<RCellSelection>(model, initial);
        s->listReset = [this] { ++resets; };
        s->rowInserted = [this](int) { ++inserts; };
        s->rowRemoved = [this](int) { ++removes; };
        return s;
    }
    static void invariant(const RCellSelection& s) {
        size_t listed = 0;
        for (size_t c = 0; c < s.listRow.size(); ++c)
            if (s.listRow[c] >= 0) {
                ++listed;
                ASSERT_EQ(s.selected[static_cast<size_t>(s.listRow[c])], static_cast<int>(c));
            }
        ASSERT_EQ(listed, s.selected.size());
    }
    int px(double x) const { return coord.calcPX(x); }
    int py(double y) const { return coord.calcPY(y); }
};

} // namespace

TEST_F(CellSelectionTest, ClicksEdgesAndShift) {
    auto s = make({0, 1, 2, 3, 4, 5, 6, 7, 99, 3}); // cells the result lacks, and repeats, drop
    EXPECT_EQ(s->selected, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s->FindCell(0.6, 0.2), 0);
    EXPECT_EQ(s->FindCell(0.5, 0.5), -1); // on the diagonal between 0 and 1
    EXPECT_EQ(s->FindCell(1.0, 0.5), -1); // on the edge between 0 and 3
    EXPECT_EQ(s->FindCell(0.0, 0.0), -1); // a corner
    EXPECT_EQ(s->FindCell(3.0, 0.5), -1); // outside
    s->Click(s->FindCell(0.6, 0.2), false);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{0}));
    s->Click(s->FindCell(0.5, 0.5), false);
    EXPECT_TRUE(s->selected.empty());
    s->Click(6, true);
    s->Click(2, true);
    s->Click(6, true);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{2}));
    invariant(*s);
    // A drag of 6 pixels or less is a click at the release point.
    const int x0 = px(1.3), y0 = py(0.2);
    s->MouseUp(coord, x0 - 6, y0 - 30, x0, y0, false);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{3 - 1})); // (1.3, 0.2) lies in cell 2
    s->MouseUp(coord, x0 - 30, y0 - 6, x0, y0, true);
    EXPECT_TRUE(s->selected.empty());
}

TEST_F(CellSelectionTest, BandSelectsCentroidsInsideAndShiftToggles) {
    auto s = make({7, 6});
    // World (0,0)..(1.5,1.5) holds the centroids of cells 0, 1, 3, 4.
    s->MouseUp(coord, px(0), py(0), px(1.5), py(1.5), false);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{0, 1, 3, 4}));
    invariant(*s);
    EXPECT_EQ(inserts + removes, 0); // one batch
    EXPECT_EQ(resets, 1);
    // With Shift over the bottom row: 0, 1, 3 leave, 2 joins.
    s->MouseUp(coord, px(0), py(0), px(2), py(0.9), true);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{4, 2}));
    invariant(*s);
}

TEST_F(CellSelectionTest, SortedInsertionAndHeaderClicks) {
    auto s = make({2});
    s->SortBy(1); // x
    EXPECT_EQ(s->sortKey, 2);
    EXPECT_EQ(s->SectionImage(1), 1);
    s->Click(0, true);
    s->Click(4, true); // same x as 0: after it
    s->Click(1, true);
    EXPECT_EQ(s->selected, (std::vector<int32_t>{1, 0, 4, 2}));
    invariant(*s);
    s->SortBy(1); // again: descending
    EXPECT_EQ(s->sortKey, -2);
    EXPECT_EQ(s->SectionImage(1), 2);
    EXPECT_EQ(s->selected.front(), 2);
    EXPECT_EQ(s->selected.back(), 1);
    s->SortBy(2); // y ascending
    EXPECT_EQ(s->SectionImage(1), 0);
    EXPECT_EQ(s->SectionImage(2), 1);
    s->Click(0, true); // removes 0 and nothing else
    EXPECT_EQ(s->selected.size(), 3u);
    EXPECT_EQ(s->listRow[0], -1);
    invariant(*s);
    // A band while sorted: its cells land in key order after equal keys.
    s->MouseUp(coord, px(0), py(0), px(2), py(0.9), true);
    invariant(*s);
    for (size_t i = 1; i < s->selected.size(); ++i)
        EXPECT_LE(s->centroidY[static_cast<size_t>(s->selected[i - 1])],
                  s->centroidY[static_cast<size_t>(s->selected[i])]);
}
