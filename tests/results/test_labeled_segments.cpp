// Labelled segments: the chains of the segment-label table joined in the four
// ways, disjoint runs, closed loops, orientation per face, and the plot
// definitions kept one per label.
#include "results/LabeledSegments.h"
#include "tests/results/field_fixture_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A 4 x 2 grid of unit squares: point (i, j) is file grid point j * 5 + i,
// domain-model grid point that + 3.
struct GridResult {
    // The width of four cells gives five points a row and fifteen points in all, and pt() below
    // relies on it. A grid of another width needs another factor there.
    fieldfixture::Mesh mesh = fieldfixture::Grid(4, 2);
    RResultModel model;
    RDocument doc;
    GridResult() {
        fieldfixture::Record r;
        r.cell = [](size_t) { return std::array<double, 10>{}; };
        r.face = [](size_t) { return std::array<double, 4>{}; };
        r.temperature = [](size_t) { return std::array<double, 5>{}; };
        // The record is read from text held in memory, so no file is involved. All field values
        // are zero because these tests look only at points, faces, labels and definitions.
        const int code = model.ReadFigData(std::make_unique<results::RMemoryLines>(
            fieldfixture::Header(mesh, 1, 0, 0, 0) + fieldfixture::RecordText(mesh, r)));
        // A constructor cannot use the ASSERT_ macros, since they return from the function, so a
        // failed read is reported here and the test goes on.
        EXPECT_EQ(code, figOK);
    }
    // Entries are appended without a check for duplicates. An entry's position in the table is the
    // index given to SegSort and the index of its labelled segment.
    void label(const std::string& name, std::vector<int> list) {
        doc.integTable1().push_back({name, std::move(list)});
    }
};

// For example pt(3, 2) = 2 * 5 + 3 = 13. Nothing checks the range: i runs from 0 to 4 and j from 0
// to 2.
int pt(int i, int j) {
    return j * 5 + i;
}
// Domain-model number of a point.
int d(int i, int j) {
    // For example d(4, 1) = 9 + 3 = 12. The lowest value is 3, so every point can also be written
    // with a minus sign.
    return pt(i, j) + 3;
}

} // namespace

// A negative entry is the last point of its run and still belongs to it; the final run needs no
// such mark. Thus 3, 4, -5, 5, 6, 7 holds the runs 3-4-5 and 5-6-7, which share point 5 and give
// the file points 0 to 4.
TEST(LabeledSegments, ChainsOfTheTable) {
    struct Case {
        const char* what;
        std::vector<int> list;
        // Expected return value of SegSort: 1 where a run is left over that touches neither end of
        // the chain, 0 in the other cases.
        int unused;
        // Expected points in file numbering, 3 less than in the list. A point where two runs meet
        // appears once, while a closed loop repeats its first point at the end.
        std::vector<int32_t> chain;
    };
    // In the second-pass case the runs are 0-1, 2-3 and 1-2. Run 2-3 touches neither end of 0-1 at
    // first; once 1-2 has extended the chain to point 2 it fits, which gives 0, 1, 2, 3. A single
    // pass over the runs would leave it out.
    const std::vector<Case> table = {
        {"one run", {d(0, 0), d(1, 0), d(2, 0)}, 0, {pt(0, 0), pt(1, 0), pt(2, 0)}},
        {"second run appended in stored order (E = last)",
         {d(0, 0), d(1, 0), -d(2, 0), d(2, 0), d(3, 0), d(4, 0)},
         0,
         {0, 1, 2, 3, 4}},
        {"second run appended reversed (I = last)",
         {d(0, 0), d(1, 0), -d(2, 0), d(4, 0), d(3, 0), d(2, 0)},
         0,
         {0, 1, 2, 3, 4}},
        {"second run in front in stored order (I = first)",
         {d(2, 0), d(3, 0), -d(4, 0), d(0, 0), d(1, 0), d(2, 0)},
         0,
         {0, 1, 2, 3, 4}},
        {"second run in front reversed (E = first)",
         {d(2, 0), d(3, 0), -d(4, 0), d(2, 0), d(1, 0), d(0, 0)},
         0,
         {0, 1, 2, 3, 4}},
        {"a run joined only in the second pass",
         {d(0, 0), -d(1, 0), d(2, 0), -d(3, 0), d(1, 0), d(2, 0)},
         0,
         {0, 1, 2, 3}},
        {"disjoint runs", {d(0, 0), d(1, 0), -d(2, 0), d(3, 0), d(4, 0)}, 1, {0, 1, 2}},
        {"closed loop round the grid",
         {d(0, 0), d(1, 0), d(2, 0), d(3, 0), -d(4, 0), d(4, 0), d(4, 1), -d(4, 2), d(4, 2),
          d(3, 2), d(2, 2), d(1, 2), -d(0, 2), d(0, 2), d(0, 1), d(0, 0)},
         0,
         // The left side's run ends at the chain's first point: it goes in
         // front (the second case is tried before the third).
         {10, 5, 0, 1, 2, 3, 4, 9, 14, 13, 12, 11, 10}},
        {"empty entry", {}, 0, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case keeps the label at index 0 of the table, the index passed
        // to SegSort.
        GridResult g;
        g.label("wall", c.list);
        // Starting from -1 shows that SegSort sets the count even for the empty entry, where 0 is
        // expected.
        int count = -1;
        std::vector<int32_t> points;
        EXPECT_EQ(SegSort(g.doc, 0, count, points), c.unused);
        EXPECT_EQ(points, c.chain);
        // This count is of points. The count of a labelled segment, tested below, is of faces and
        // so one less for the same chain.
        EXPECT_EQ(count, static_cast<int>(c.chain.size()));
    }
}

TEST(LabeledSegments, FacesAndOrientationAlongTheChain) {
    GridResult g;
    g.label("bottom", {d(0, 0), d(1, 0), d(2, 0)});
    g.label("Back", {d(2, 0), d(1, 0), d(0, 0)});
    // The runs 0-1 and 3-4 share no end point. Although each lies on a real face, the label as a
    // whole is expected to get no faces.
    g.label("apart", {d(0, 0), -d(1, 0), d(3, 0), d(4, 0)});
    g.label("gap", {d(0, 0), d(2, 0)});
    g.label("loop", {d(0, 0), d(1, 0), d(1, 1), -d(0, 1), d(0, 1), d(0, 0)});
    // INT_MIN has no positive counterpart in an int, so removing its sign would overflow, and
    // 2000000000 is far beyond the fifteen points. Such a label must come out with no faces.
    g.label("wild", {INT_MIN, 2000000000, -5});
    // Makes one labelled segment for each table entry, in table order, so the indexes below follow
    // the order of the label() calls above.
    SetLabeledSegment(g.doc, g.model);
    ASSERT_EQ(g.doc.labeledSegmentCount, 6);
    ASSERT_EQ(g.doc.labeledSegments.size(), 6u);
    // Looks a face up by its two end points in either direction, so the expected values do not
    // depend on how the file numbers or directs its faces. A pair without a face gives -1.
    auto faceOf = [&g](int a, int b) {
        for (size_t f = 0; f < g.model.resultFaces.size(); ++f) {
            const RFaceResult& x = g.model.resultFaces[f];
            if ((x.node[0] == a && x.node[1] == b) || (x.node[0] == b && x.node[1] == a))
                return static_cast<int32_t>(f);
        }
        return -1;
    };
    const RLabeledSegment& bottom = g.doc.labeledSegments[0];
    EXPECT_EQ(bottom.name, "bottom");
    ASSERT_EQ(bottom.count, 2);
    EXPECT_EQ(bottom.faces, (std::vector<int32_t>{faceOf(0, 1), faceOf(1, 2)}));
    // The bottom faces run left to right in the file (cells are counter-clockwise).
    EXPECT_EQ(bottom.orient, (std::vector<int32_t>{0, 0}));
    const RLabeledSegment& back = g.doc.labeledSegments[1];
    EXPECT_EQ(back.faces, (std::vector<int32_t>{faceOf(2, 1), faceOf(1, 0)}));
    // The same two faces as "bottom", walked from right to left: their order is reversed, and 1
    // marks a face whose stored nodes run against the chain.
    EXPECT_EQ(back.orient, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(g.doc.labeledSegments[2].count, 0);
    EXPECT_TRUE(g.doc.labeledSegments[2].faces.empty());
    // No face joins points 0 and 2: no faces rather than a face that does not exist.
    EXPECT_EQ(g.doc.labeledSegments[3].count, 0);
    EXPECT_TRUE(g.doc.labeledSegments[3].faces.empty());
    const RLabeledSegment& loop = g.doc.labeledSegments[4];
    // Chain 5, 0, 1, 6, 5: the second run goes in front of the first.
    ASSERT_EQ(loop.count, 4);
    // Faces 1-6 and 6-5 lie inside the grid, so a label is not confined to the outer boundary.
    EXPECT_EQ(loop.faces,
              (std::vector<int32_t>{faceOf(5, 0), faceOf(0, 1), faceOf(1, 6), faceOf(6, 5)}));
    EXPECT_EQ(g.doc.labeledSegments[5].count, 0);

    // The count is stored apart from the list, so both have to be cleared together.
    DeleteLabeledSegment(g.doc);
    EXPECT_EQ(g.doc.labeledSegmentCount, 0);
    EXPECT_TRUE(g.doc.labeledSegments.empty());
}

TEST(LabeledSegments, PlotDefinitionsFollowTheLabels) {
    GridResult g;
    // Names and texts are parallel lists matched by index. Entry 0, "Field Plot", belongs to no
    // label and stays in front.
    g.doc.plotSettingName = {"Field Plot", "WALL", "old", "Inlet"};
    g.doc.plotSettingText = {{"p#pressure"}, {"u#u along wall"}, {"v"}, {"T"}};
    g.label("wall", {d(0, 0), d(1, 0)});
    g.label("new", {d(1, 0), d(2, 0)});
    g.label("inlet", {d(2, 0), d(3, 0)});
    // Cleared so that the last check shows that rearranging the definitions does not mark the
    // document as changed.
    g.doc.modified = false;
    SetLabeledSegment(g.doc, g.model);
    // A definition matching a label without regard to case is carried over
    // under the label's spelling; the one of a label the drawing no longer
    // has follows the labels' definitions as it was stored.
    EXPECT_EQ(g.doc.plotSettingName,
              (std::vector<std::string>{"Field Plot", "wall", "new", "inlet", "old"}));
    // Each text moves with its name: "v" goes from index 2 to 4 with "old", and "new", which had
    // no definition, gets an empty list at index 2.
    EXPECT_EQ(g.doc.plotSettingText,
              (std::vector<RStringList>{{"p#pressure"}, {"u#u along wall"}, {}, {"T"}, {"v"}}));
    EXPECT_EQ(g.doc.plotSettingCount(), 5);
    EXPECT_FALSE(g.doc.modified);
}

// Definitions no current label takes are kept after the labels' ones, in
// their stored order, and taken up again when their label comes back.
TEST(LabeledSegments, DefinitionsOfLabelsNoLongerDrawnAreKept) {
    struct Case {
        const char* what;
        std::vector<std::string> labels;
        std::vector<std::string> names;
        std::vector<RStringList> texts;
        std::vector<std::string> wantNames;
        std::vector<RStringList> wantTexts;
    };
    // Being empty matters only for a label that is gone: "old" without lines is dropped, while the
    // current label "exit" keeps an entry without lines. A blank line still counts as content, so
    // {"a", ""} is kept whole.
    const std::vector<Case> table = {
        {"renamed label: the old definition follows, the new label starts empty",
         {"axis", "exit"},
         {"Field Plot", "outlet", "axis"},
         {{"p"}, {"v # at the outlet # 1"}, {"u"}},
         {"Field Plot", "axis", "exit", "outlet"},
         {{"p"}, {"u"}, {}, {"v # at the outlet # 1"}}},
        {"label renamed back: its definition is taken up again, in label order",
         {"outlet", "axis"},
         {"Field Plot", "axis", "exit", "outlet"},
         {{"p"}, {"u"}, {"w"}, {"v # at the outlet # 1"}},
         {"Field Plot", "outlet", "axis", "exit"},
         {{"p"}, {"v # at the outlet # 1"}, {"u"}, {"w"}}},
        {"several kept in their stored order, after every label",
         {"wall"},
         {"Field Plot", "zeta", "WALL", "alpha", "mid"},
         {{}, {"z"}, {"u"}, {"a", ""}, {"m"}},
         {"Field Plot", "wall", "zeta", "alpha", "mid"},
         {{}, {"u"}, {"z"}, {"a", ""}, {"m"}}},
        {"two definitions of one label differing in case: the first is the label's, the "
         "second is kept",
         {"outlet"},
         {"Field Plot", "OUTLET", "Outlet"},
         {{"p"}, {"first"}, {"second"}},
         {"Field Plot", "outlet", "Outlet"},
         {{"p"}, {"first"}, {"second"}}},
        {"both duplicates of a label that is gone are kept",
         {},
         {"Field Plot", "Outlet", "outlet"},
         {{"p"}, {"first"}, {"second"}},
         {"Field Plot", "Outlet", "outlet"},
         {{"p"}, {"first"}, {"second"}}},
        {"a definition without lines of a gone label holds nothing and goes",
         {"wall"},
         {"Field Plot", "old", "wall"},
         {{"p"}, {}, {"u"}},
         {"Field Plot", "wall"},
         {{"p"}, {"u"}}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        GridResult g;
        // Label k lies on the bottom face between points k and k + 1, so the grid has room for
        // four labels at most.
        for (size_t k = 0; k < c.labels.size(); ++k)
            g.label(c.labels[k], {d(static_cast<int>(k), 0), d(static_cast<int>(k) + 1, 0)});
        g.doc.plotSettingName = c.names;
        g.doc.plotSettingText = c.texts;
        SetLabeledSegment(g.doc, g.model);
        EXPECT_EQ(g.doc.plotSettingName, c.wantNames);
        EXPECT_EQ(g.doc.plotSettingText, c.wantTexts);
        // Opening the menu again changes nothing.
        SetLabeledSegment(g.doc, g.model);
        EXPECT_EQ(g.doc.plotSettingName, c.wantNames);
        EXPECT_EQ(g.doc.plotSettingText, c.wantTexts);
    }
}

TEST(LabeledSegments, MeshComparisonWithTheDocument) {
    GridResult g;
    RTriangleMesh& m = *g.doc.mesh;
    // Three filler points stand in front, so that file point k becomes document point k + 3.
    m.gridPoints.assign(3, RGridPoint{});
    for (const auto& p : g.mesh.points) {
        RGridPoint q;
        q.x = p[0];
        q.y = p[1];
        m.gridPoints.push_back(q);
    }
    for (size_t c = 0; c < g.mesh.cells.size(); ++c) {
        RCellTriangle t;
        for (int k = 0; k < 3; ++k) {
            // Only point numbers are shifted by 3. Neighbours are cell numbers, which are the same
            // in both meshes.
            t.vertex[k] = g.mesh.cells[c][static_cast<size_t>(k)] + 3;
            t.neighbor[k] = g.mesh.neighbor[c][static_cast<size_t>(k)];
        }
        m.cells.push_back(t);
    }
    g.label("a", {});
    g.label("b", {});
    // Reset before each comparison that checks it, so that the value seen afterwards comes from
    // the call: a match sets it to the number of table entries, a mismatch leaves it at 0.
    g.doc.labeledSegmentCount = 0;
    EXPECT_TRUE(g.model.MeshEqualToOutFile(g.doc));
    EXPECT_EQ(g.doc.labeledSegmentCount, 2);
    g.doc.labeledSegmentCount = 0;
    // Picks a value sure to differ from the present one. Points and vertices still agree, so the
    // neighbour alone must make the meshes unequal.
    m.cells[3].neighbor[0] = m.cells[3].neighbor[0] < 0 ? 0 : -1;
    EXPECT_FALSE(g.model.MeshEqualToOutFile(g.doc));
    EXPECT_EQ(g.doc.labeledSegmentCount, 0);
    // Restored so that the missing cell is the only difference left for the last comparison.
    m.cells[3].neighbor[0] = g.mesh.neighbor[3][0];
    m.cells.pop_back();
    EXPECT_FALSE(g.model.MeshEqualToOutFile(g.doc));
}
