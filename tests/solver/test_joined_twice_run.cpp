// A run of a drawing whose outline begins with two segments joining the same
// two points: an eye of two arcs hanging from a triangle's top corner in a
// box. The run road's checks and the mesh import walk that outline (a run
// ended in "outline walk does not return to its start point"), and each
// cell takes the region really around it.
#include "tests/solver/short_run_support.h"

#include <cmath>

namespace {

using runtest::ShortRunFixture;

// The two arcs (radius 0.8 over the chord (2, 2)-(2, 3), two divisions
// each) are walked through their middles, the sagitta off the chord.
const double kSagitta = 0.8 - std::sqrt(0.39);

int expectedRegion(double x, double y) {
    if (y > 2.0 && y < 3.0 && std::fabs(x - 2.0) < kSagitta * (1.0 - 2.0 * std::fabs(y - 2.5)))
        return 2; // the eye
    if (y > 1.0 && y < 3.0 && std::fabs(x - 2.0) < (3.0 - y) / 2.0) return 1; // the triangle
    return 0;                                                                 // the box
}

class JoinedTwiceRun : public ShortRunFixture {};

} // namespace

TEST_F(JoinedTwiceRun, ALensHangingFromACornerRunsWithItsRegions) {
    openCopy("tests/mesh/data/lens-hanging.TVL", "Lens.TVL");
    ASSERT_FALSE(HasFatalFailure());
    RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(m.outlines.size(), 3u);
    ASSERT_EQ(m.outlines[1].segments, (std::vector<int>{8, 7, 5, 4, 6}));
    m.outlines[1].region = 1;
    m.outlines[2].region = 2;
    doc.fluid = {RFLUID{}, RFLUID{}, RFLUID{}};
    // Walls around the box; the inner borders are open between the regions.
    doc.bc = {runexamples::bc(runexamples::set(0)), runexamples::bc(runexamples::noSlip())};
    for (RSegment& s : m.segments)
        s.boundaryCode = s.type == 1 ? 1 : 0;
    runtest::generateMesh(doc);
    ASSERT_EQ(RunDocumentCheck(doc), "");
    EXPECT_EQ(RegionAt(m, 2.0, 2.5), 2);
    EXPECT_EQ(RegionAt(m, 2.0, 1.5), 1);
    EXPECT_EQ(RegionAt(m, 0.5, 3.5), 0);
    RResultModel model;
    runTwoSteps(model, "Lens.TVO");
    ASSERT_EQ(model.resultCellCount, static_cast<int>(m.cells.size()));
    int counts[3] = {};
    for (int c = 0; c < static_cast<int>(m.cells.size()); ++c) {
        const RCellTriangle& t = m.cells[static_cast<size_t>(c)];
        double x = 0.0, y = 0.0;
        for (int v : t.vertex) {
            x += m.gridPoints[static_cast<size_t>(v)].x / 3.0;
            y += m.gridPoints[static_cast<size_t>(v)].y / 3.0;
        }
        const int want = expectedRegion(x, y);
        EXPECT_EQ(model.resultCells[static_cast<size_t>(c)].region, want)
            << "cell " << c << " at " << x << ", " << y;
        ++counts[want];
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
}
