// The first record of a fresh run shows the initial state: uniform flow
// u = 1 through a channel with a cylinder (bottom and cylinder no-slip, top
// free-slip, inlet left, outlet right). Its face velocities come from the
// initial cells and the boundary conditions, so the vorticity at t = 0 is 0
// everywhere but in the cells along the no-slip walls, and the stream
// function spans the channel's volume flux.
#include "tests/app/run_support.h"

#include "results/ResultMenu.h"
#include "results/ResultModel.h"
#include "results/FieldPages.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string kExamples = std::string(TARVO_SOURCE_DIR) + "/examples/";

class StartRecord : public runtest::RunFixture {};

} // namespace

TEST_F(StartRecord, ShowsTheInitialFieldWithItsBoundaryConditions) {
    RDocument doc;
    ctx.doc = &doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Cylinder.TVL"), tarvo::loadOK);
    doc.docFolder = folder.path() + "/";
    doc.docFileName = "Channel.TVL";
    doc.hasFileName = true;
    // A coarse channel 16 x 4; the bottom wall is no-slip like the cylinder.
    std::vector<RSegment>& seg = doc.mesh->segments;
    ASSERT_EQ(seg.size(), 6u);
    ASSERT_EQ(seg[0].label, "bottom");
    seg[0].boundaryCode = 1;
    seg[0].division = seg[2].division = 24;
    seg[1].division = seg[3].division = 6;
    seg[4].division = seg[5].division = 8;
    ASSERT_EQ(doc.bc[1].flow.type, 1); // "Non Slip"
    ASSERT_EQ(doc.bc[4].flow.type, 4); // "Free Slip"
    doc.fluid[0].u = "1";
    runtest::generateMesh(doc);
    doc.tend = doc.delt;
    doc.lmax = 2;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_TRUE(run.solver);
    const RVela& s = *run.solver;

    RResultModel m;
    ASSERT_EQ(m.ReadFigData(doc.docFolder, ResultFileName(doc, ".TVO")), figOK);
    ASSERT_EQ(m.ReadOutData(), outOK);
    ASSERT_EQ(m.resultTime, 0.0);
    ASSERT_EQ(m.resultCellCount, s.nCell);

    // Vorticity of the plane through the face midpoints: 0 where every face
    // carries u = 1; a cell with one no-slip edge of outward normal n at
    // height h above it has u rising from 0 to 1 over h / 2 along -n, so
    // its vorticity -du/dy is 2 n_y / h.
    int wallCells = 0, bottomCells = 0;
    for (int c = 0; c < s.nCell; ++c) {
        const RVelaCell& cl = s.cell[static_cast<size_t>(c)];
        std::vector<int> wall;
        for (int k = 0; k < 3; ++k) {
            const RVelaFace& f = s.face[static_cast<size_t>(cl.face[k])];
            if (f.neighbor < 0 && doc.bc[static_cast<size_t>(f.bcCode)].flow.type == 1)
                wall.push_back(cl.face[k]);
        }
        const double omega = m.resultCells[static_cast<size_t>(c)].omega;
        if (wall.empty()) {
            EXPECT_NEAR(omega, 0.0, 1e-9) << "cell " << c;
        } else if (wall.size() == 1) {
            const RVelaFace& f = s.face[static_cast<size_t>(wall[0])];
            const double h = 2.0 * cl.area / f.length;
            EXPECT_NEAR(omega, 2.0 * f.normal[1] / h, 1e-9 / h) << "cell " << c;
            ++wallCells;
            if (f.normal[1] < -0.999) ++bottomCells;
        }
    }
    EXPECT_GE(bottomCells, 24);
    EXPECT_GT(wallCells, bottomCells);

    // The stream function rises by the volume flux 4 x 1 from the bottom wall
    // to the top wall.
    std::vector<double> psi;
    std::vector<int32_t> streamKey;
    CalcStreamFunction(m, 0, psi, streamKey);
    double bottom = 0, top = 0;
    int nb = 0, nt = 0;
    for (int g = 0; g < m.resultGridCount; ++g) {
        const double y = m.resultGrids[static_cast<size_t>(g)].y;
        if (std::fabs(y) < 1e-9) bottom += psi[static_cast<size_t>(g)], ++nb;
        if (std::fabs(y - 4.0) < 1e-9) top += psi[static_cast<size_t>(g)], ++nt;
    }
    ASSERT_GT(nb, 0);
    ASSERT_GT(nt, 0);
    EXPECT_NEAR(std::fabs(top / nt - bottom / nb), 4.0, 0.2);
}
