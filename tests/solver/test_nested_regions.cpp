// Nested regions through "make grid" and a run: a square (fluid region 1) in
// a circle of radius 1 drawn as three arcs (solid region 1000) in a 10 x 10
// box (fluid region 0). Taken as chords, the circle is a triangle of area
// 1.299, smaller than the square's 1.44; the square is nonetheless inside it,
// and its grid points, its cells in the region table and in the run, and its
// results belong to region 1.
#include "tests/solver/short_run_support.h"

#include "document/DocumentFrame.h"

#include <fstream>
#include <map>

namespace {

using runtest::ShortRunFixture;

constexpr double kCx = 5.0, kCy = 5.0;

bool inSquare(double x, double y) {
    return std::fabs(x - kCx) < 0.6 && std::fabs(y - kCy) < 0.6;
}
// Between the square and the polygon through the circle's division points
// (24 corners on the unit circle, no nearer the centre than cos(pi / 24)).
bool inRing(double x, double y) {
    return !inSquare(x, y) && std::hypot(x - kCx, y - kCy) < 0.99;
}
bool inBox(double x, double y) {
    return std::hypot(x - kCx, y - kCy) > 1.0 && x > 0 && x < 10 && y > 0 && y < 10;
}

// The drawing as the file has it, where the circle, an outline of the
// domain, makes a hole around the square; and with the circle and the square
// as inner borders, so that the ring between them is meshed too.
struct Variant {
    const char* name;
    bool innerBorders;
};
const Variant kVariants[] = {{"AsDrawn", false}, {"InnerBorders", true}};

class NestedRegions : public ShortRunFixture, public ::testing::WithParamInterface<Variant> {
protected:
    void SetUp() override {
        ShortRunFixture::SetUp();
        load(GetParam().innerBorders);
    }

    // The drawing of the file, read afresh; with innerBorders the circle's
    // and the square's sides become inner borders.
    void load(bool innerBorders) {
        openCopy("tests/solver/data/island.TVL", "Island.TVL");
        ASSERT_FALSE(HasFatalFailure());
        RTriangleMesh& m = *doc.mesh;
        ASSERT_EQ(m.outlines.size(), 3u);
        ASSERT_EQ(m.outlines[1].region, 1000);
        ASSERT_EQ(m.outlines[2].region, 1);
        // The stored areas keep the chords, as the file has them.
        ASSERT_NEAR(std::fabs(m.outlines[1].area), 1.299038105676658, 1e-12);
        ASSERT_NEAR(std::fabs(m.outlines[2].area), 1.44, 1e-12);
        if (innerBorders)
            for (int k : {1, 2})
                for (int s : m.outlines[static_cast<size_t>(k)].segments)
                    m.segments[static_cast<size_t>(s)].type = 0;
    }

    // The centroid of cell c of the document's mesh.
    void centroid(int c, double& x, double& y) const {
        const RTriangleMesh& m = *doc.mesh;
        const RCellTriangle& t = m.cells[static_cast<size_t>(c)];
        x = y = 0.0;
        for (int v : t.vertex) {
            x += m.gridPoints[static_cast<size_t>(v)].x / 3.0;
            y += m.gridPoints[static_cast<size_t>(v)].y / 3.0;
        }
    }
};

} // namespace

// "make grid": the interior grid points take the code of the outline really
// around them, and the region table lists the square's cells under its label.
TEST_P(NestedRegions, MakeGridGivesTheSquareItsOwnRegion) {
    const Variant& v = GetParam();
    doc.mesh->outlines[0].label = "Box";
    doc.mesh->outlines[1].label = "Ring";
    doc.mesh->outlines[2].label = "Square";
    runtest::generateMesh(doc);
    const RTriangleMesh& m = *doc.mesh;

    int squarePoints = 0, ringPoints = 0;
    for (size_t i = 3; i < m.gridPoints.size(); ++i) {
        const RGridPoint& g = m.gridPoints[i];
        if (g.drawnPoint >= 0 || g.kind == 2) continue; // on the drawing
        SCOPED_TRACE("grid point " + std::to_string(i) + " at " + std::to_string(g.x) + ", " +
                     std::to_string(g.y));
        if (inSquare(g.x, g.y)) {
            ++squarePoints;
            EXPECT_EQ(g.code, 1);
        } else if (inRing(g.x, g.y)) {
            ++ringPoints;
            EXPECT_EQ(g.code, 1000);
        } else if (inBox(g.x, g.y)) {
            EXPECT_EQ(g.code, 0);
        }
    }
    EXPECT_GT(squarePoints, 0);
    EXPECT_EQ(ringPoints > 0, v.innerBorders) << "the ring is meshed only between borders";

    // Each label's row lists the corners of the cells inside its region.
    std::map<std::string, std::vector<int>> rows, expect;
    for (const RIntegral& r : doc.delaunay->integTable2())
        rows[r.name] = r.list;
    int squareCells = 0, ringCells = 0;
    for (int c = 0; c < static_cast<int>(m.cells.size()); ++c) {
        double x, y;
        centroid(c, x, y);
        const std::string name = inSquare(x, y) ? "Square" : inRing(x, y) ? "Ring" : "Box";
        squareCells += name == "Square";
        ringCells += name == "Ring";
        const RCellTriangle& t = m.cells[static_cast<size_t>(c)];
        expect[name].insert(expect[name].end(), t.vertex, t.vertex + 3);
    }
    if (!v.innerBorders) {
        EXPECT_EQ(squareCells, 24);
    }
    EXPECT_GT(squareCells, 0);
    EXPECT_EQ(ringCells > 0, v.innerBorders);
    EXPECT_EQ(rows, expect);
}

// A run in which the square (fluid region 1) starts at T = 1, the ring
// (solid region 1000) at T = 2 and the box (fluid region 0) at T = 0: the
// square's cells are fluid cells of region 1 and keep its temperature.
TEST_P(NestedRegions, ARunComputesTheSquareAsItsOwnFluid) {
    const Variant& v = GetParam();
    doc.heat = true;
    doc.fluid = {RFLUID{}, RFLUID{}};
    doc.fluid[1].T = "1";
    doc.solid = {RSOLID{}};
    doc.solid[0].T = "2";
    // Walls everywhere: between fluid and solid a wall without a fixed
    // temperature is what the region check lets through.
    doc.bc = {runexamples::bc(runexamples::set(0)),
              runexamples::bc(runexamples::noSlip(), runexamples::adiabatic())};
    for (RSegment& s : doc.mesh->segments)
        s.boundaryCode = 1;
    runtest::generateMesh(doc);
    const RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(RunDocumentCheck(doc), "");
    EXPECT_EQ(RegionAt(m, kCx, kCy), 1);
    EXPECT_EQ(RegionAt(m, kCx, kCy + 0.8), 1000);
    EXPECT_EQ(RegionAt(m, 1.0, 1.0), 0);
    RResultModel model;
    runTwoSteps(model, "Island.TVO");
    int records = 0;
    while (model.ReadOutData() == outOK)
        ++records;
    ASSERT_GT(records, 0);
    ASSERT_EQ(model.resultCellCount, static_cast<int>(m.cells.size()));
    ASSERT_FALSE(model.resultScalars.empty());
    const std::vector<double>& T = model.resultScalars[0].phi;
    ASSERT_EQ(T.size(), m.cells.size());
    int squareCells = 0, ringCells = 0;
    for (int c = 0; c < static_cast<int>(m.cells.size()); ++c) {
        double x, y;
        centroid(c, x, y);
        const RCellResult& r = model.resultCells[static_cast<size_t>(c)];
        SCOPED_TRACE("cell " + std::to_string(c) + " at " + std::to_string(x) + ", " +
                     std::to_string(y));
        // Two short steps of conduction move no cell far from where it started.
        if (inSquare(x, y)) {
            ++squareCells;
            EXPECT_EQ(r.region, 1);
            EXPECT_NEAR(T[static_cast<size_t>(c)], 1.0, 0.1);
        } else if (inRing(x, y)) {
            ++ringCells;
            EXPECT_EQ(r.region, 1000);
            EXPECT_NEAR(T[static_cast<size_t>(c)], 2.0, 0.1);
        } else {
            EXPECT_EQ(r.region, 0);
            EXPECT_NEAR(T[static_cast<size_t>(c)], 0.0, 0.1);
        }
    }
    EXPECT_GT(squareCells, 0);
    EXPECT_EQ(ringCells > 0, v.innerBorders);
}

INSTANTIATE_TEST_SUITE_P(Island, NestedRegions, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return i.param.name; });
