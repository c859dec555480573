// The graded mesh of the polygon of the 972 integer points on the circle
// x^2 + y^2 = 1185665^2 (one division a side): every cell counter-clockwise
// by the exact test, and the solver takes the mesh. The graded splitting
// makes 24 thousand cells, too slow for a sanitized build.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Orientation.h"
#include "solver/Vela.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExactTurnLong, CocircularPolygonMeshesCounterClockwiseWhenGraded) {
    // Type 0 chooses the graded refinement here, as type 4 does.
    for (int type : {0, 4}) {
        SCOPED_TRACE(type);
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/tests/mesh/data/",
                                      "cocircular972.TVL"),
                  tarvo::loadOK);
        RDelaunay& g = *doc.delaunay;
        ASSERT_EQ(g.CheckPath(), 0);
        g.clearCancel();
        ASSERT_TRUE(g.generate({type, doc.meshAngle})) << g.failMessage();
        const RTriangleMesh& m = *doc.mesh;
        ASSERT_GT(m.cells.size(), 20000u);
        int wrong = 0;
        for (const RCellTriangle& c : m.cells) {
            const RGridPoint& a = m.gridPoints[c.vertex[0]];
            const RGridPoint& b = m.gridPoints[c.vertex[1]];
            const RGridPoint& d = m.gridPoints[c.vertex[2]];
            if (meshturn::exactTurn(a.x, a.y, b.x, b.y, d.x, d.y) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        // The run's mesh check ("Illegal grid" when it fails).
        doc.mesh->state = 2;
        RVela vela(doc.mesh.get(), doc.bcCount(), doc.bc.data(), doc.uasCount(), doc.uas.data());
        EXPECT_EQ(vela.GetMeshData(), 0) << vela.errorText;
    }
}

} // namespace
