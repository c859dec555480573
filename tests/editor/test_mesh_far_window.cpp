// A drawing far from the origin meshes in the window ("make grid") and in
// the headless driver as at the origin, and one beyond the bound on its
// distance against its size is refused in words by both before the work.
#include "app/ui/TarvoMain.h"
#include "mesh/MeshLimits.h"
#include "tests/editor/editor_window_support.h"
#include "tests/editor/mesh_both_ways_support.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace edtest;
using namespace fartest;

// The cavity moved by 1e10 and 1e12 along its diagonal: its 976 cells in
// both, as at the origin. Both ended in "Mesh generation failed. This is
// never happened." before the circle test was worked about the cell.
TEST(MeshFarWindow, TheCavityFarFromTheOriginMeshesInBoth) {
    for (const double offset : {1e10, 1e12}) {
        SCOPED_TRACE(offset);
        TempFolder folder;
        ASSERT_TRUE(saveMovedCavity(1.0, offset, offset, folder.path() + "/", "Far.TVL"));
        const WindowMesh win = windowMesh(folder.file("Far.TVL"));
        EXPECT_EQ(win.state, 2);
        EXPECT_EQ(win.cells, 976u);
        EXPECT_TRUE(win.messages.empty()) << win.messages.front();
        const DriverRun run = drive(folder.file("Far.TVL"));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.cells, 976) << run.out << run.err;
    }
}

// Beyond 2^52 / 1000 times its size from the origin: refused in words that
// name the distance against the size, in the window and in the driver,
// before any mesh or run.
TEST(MeshFarWindow, ADrawingBeyondTheBoundIsRefusedInWordsInBoth) {
    TempFolder folder;
    ASSERT_TRUE(saveMovedCavity(1.0, 1e14, 1e14, folder.path() + "/", "Farther.TVL"));
    const char* says = "The drawing lies 1e+14 from the origin, 1e+14 times its size of 1;";
    const WindowMesh win = windowMesh(folder.file("Farther.TVL"));
    EXPECT_EQ(win.state, 1);
    EXPECT_EQ(win.cells, 0u);
    ASSERT_EQ(win.messages.size(), 1u);
    EXPECT_NE(win.messages[0].find(says), std::string::npos) << win.messages[0];
    EXPECT_EQ(win.messages[0].find("never happened"), std::string::npos) << win.messages[0];
    const DriverRun run = drive(folder.file("Farther.TVL"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.cells, -1) << run.out;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("never happened"), std::string::npos) << run.err;
}

// The cavity turned by 30 degrees, 28 times as finely divided and moved by
// 1e10: its side's points lie a coordinate step off their lines, more than
// the tolerance. Its rough mesh (type 3) of the 2,240 boundary points is
// their 2,238 cells in both; it ended in "This is never happened." when the
// boundary recovery found no corner it could cut.
TEST(MeshFarWindow, ATiltedFinelyDividedCavityFarOutMeshesInBoth) {
    TempFolder folder;
    ASSERT_TRUE(saveTiltedCavity(30.0, 28, 1e10, 1e10, 3, folder.path() + "/", "Tilt.TVL"));
    const WindowMesh win = windowMesh(folder.file("Tilt.TVL"));
    EXPECT_EQ(win.state, 2);
    EXPECT_EQ(win.cells, 2238u);
    EXPECT_TRUE(win.messages.empty()) << win.messages.front();
    const DriverRun run = drive(folder.file("Tilt.TVL"));
    EXPECT_EQ(run.err.find("never happened"), std::string::npos) << run.err;
    EXPECT_EQ(run.cells, 2238) << run.out << run.err;
}
