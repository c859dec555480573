// A drawing whose graded mesh once held cells turned over, which the run
// road then refused with "Illegal grid": the polygon of the 972 integer points
// on the circle x^2 + y^2 = 1185665^2, one division a side.
#include "tests/app/run_support.h"

#include <filesystem>

namespace {

using runtest::RunFixture;

class RunRoadMesh : public RunFixture {};

TEST_F(RunRoadMesh, CocircularPolygonMadeAtItsOwnMeshTypeStarts) {
    const std::string from = std::string(TARVO_SOURCE_DIR) + "/tests/mesh/data/cocircular972.TVL";
    std::filesystem::copy_file(from, folder.file("cocircular972.TVL"));
    ASSERT_EQ(tarvo::LoadDocument(doc, folder.path() + "/", "cocircular972.TVL"), tarvo::loadOK);
    ASSERT_EQ(doc.meshType, 0); // the graded refinement, by its division lengths
    runtest::generateMesh(doc);
    platform::ScriptedPrompt prompt;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
    EXPECT_EQ(view.summary.steps, 1);
    EXPECT_NE(view.summary.result, 99);
}

} // namespace
