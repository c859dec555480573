// The lid-driven cavity with its left side undivided: its graded mesh once
// piled slivers against that side, and the run blew up at its first step.
#include "delaunay_support.h"
#include "tests/app/run_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using runtest::RunFixture;

class MeshQualityRun : public RunFixture {};

TEST_F(MeshQualityRun, CavityWithUndividedSideMeshesWellAndRuns) {
    const std::string from = std::string(TARVO_SOURCE_DIR) + "/tests/mesh/data/cavity-left1.TVL";
    std::filesystem::copy_file(from, folder.file("cavity-left1.TVL"));
    ASSERT_EQ(tarvo::LoadDocument(doc, folder.path() + "/", "cavity-left1.TVL"), tarvo::loadOK);
    ASSERT_EQ(doc.meshType, 0);
    runtest::generateMesh(doc);
    const RTriangleMesh& m = *doc.mesh;
    double smallest = 180.0;
    for (const RCellTriangle& c : m.cells)
        for (int k = 0; k < 3; ++k) {
            const RGridPoint& o = m.gridPoints[c.vertex[k]];
            const RGridPoint& a = m.gridPoints[c.vertex[(k + 1) % 3]];
            const RGridPoint& b = m.gridPoints[c.vertex[(k + 2) % 3]];
            const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
            smallest =
                std::min(smallest, std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) *
                                       180.0 / meshtest::kPi);
        }
    EXPECT_GE(smallest, 1.0);
    // Its whole second of flow, as the document asks.
    ASSERT_DOUBLE_EQ(doc.tend, 1.0);
    ASSERT_DOUBLE_EQ(doc.delt, 0.01);
    platform::ScriptedPrompt prompt;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
    EXPECT_EQ(view.summary.steps, 100);
    EXPECT_NE(view.summary.result, 99);
    EXPECT_FALSE(memoHas("grew beyond"));
}

} // namespace
