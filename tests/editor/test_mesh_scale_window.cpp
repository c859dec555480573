// The same drawing meshes alike in the window ("make grid") and in the
// headless driver, at every size both take; a drawing no mesh can be made
// of is refused in words in both, and nothing is reported as made.
#include "app/ui/TarvoMain.h"
#include "tests/editor/editor_window_support.h"
#include "tests/editor/mesh_both_ways_support.h"
#include "tests/mesh/scale_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace edtest;
using namespace scaletest;

namespace {

void shorten(RDocument& doc) {
    doc.tend = doc.tstart + 2.0 * doc.delt;
}

void graded(RDocument& doc) {
    shorten(doc);
    for (RSegment& s : doc.mesh->segments)
        s.bias = -0.8;
}

} // namespace

// Cavity with every bias -0.8 once gave 578 cells in the driver and 558 in
// the window: the driver meshed at the fresh model's tolerance.
TEST(MeshScaleWindow, TheDriverAndTheWindowMeshADocumentAlike) {
    TempFolder folder;
    ASSERT_TRUE(
        saveScaled(examplesFolder(), "Cavity.TVL", 1.0, folder.path() + "/", "Graded.TVL", graded));
    const WindowMesh win = windowMesh(folder.file("Graded.TVL"));
    ASSERT_EQ(win.state, 2);
    ASSERT_GT(win.cells, 100u);
    const DriverRun run = drive(folder.file("Graded.TVL"));
    EXPECT_EQ(run.cells, static_cast<long>(win.cells)) << run.out << run.err;
}

// The cavity scaled down and up: the same 20 x 20 divisions, so the same
// cells as the unscaled cavity, in the window and in the driver alike.
TEST(MeshScaleWindow, AScaledCavityMeshesAsTheCavityInBoth) {
    TempFolder plain;
    ASSERT_TRUE(
        saveScaled(examplesFolder(), "Cavity.TVL", 1.0, plain.path() + "/", "Cavity.TVL", shorten));
    const WindowMesh ref = windowMesh(plain.file("Cavity.TVL"));
    ASSERT_EQ(ref.state, 2);
    for (const double s : {1e-30, 1e-20, 1e-10, 1e-8, 1e20, 1e30}) {
        SCOPED_TRACE(s);
        TempFolder folder;
        ASSERT_TRUE(saveScaled(examplesFolder(), "Cavity.TVL", s, folder.path() + "/", "Small.TVL",
                               shorten));
        const WindowMesh win = windowMesh(folder.file("Small.TVL"));
        EXPECT_EQ(win.state, 2);
        EXPECT_EQ(win.cells, ref.cells);
        EXPECT_TRUE(win.messages.empty()) << win.messages.front();
        if (s == 1e-20 || s == 1e-10 || s == 1e30) { // the driver's run takes a while
            const DriverRun run = drive(folder.file("Small.TVL"));
            EXPECT_EQ(run.cells, static_cast<long>(ref.cells)) << run.out << run.err;
        }
    }
}

// Beyond the sizes a mesh can be made at, and with a corner so far off that
// the other details fall below the tolerance: a message in words, no mesh,
// and a driver that stops with it before any run.
TEST(MeshScaleWindow, ADrawingThatCannotBeMeshedIsRefusedInWordsInBoth) {
    struct Case {
        const char* name;
        double scale;
        void (*change)(RDocument&);
        const char* says;
    };
    const Case cases[] = {
        {"1e-40", 1e-40, shorten, "The drawing is only 1e-40 across"},
        {"1e-150", 1e-150, shorten, "The drawing is only 1e-150 across"},
        {"1e40", 1e40, shorten, "The drawing is 1e+40 across"},
        {"corner at 1e20", 1.0,
         [](RDocument& doc) {
             shorten(doc);
             doc.mesh->points[1].x = 1e20;
         },
         "The drawing's details are too small against its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(saveScaled(examplesFolder(), "Cavity.TVL", c.scale, folder.path() + "/",
                               "Odd.TVL", c.change));
        const WindowMesh win = windowMesh(folder.file("Odd.TVL"));
        EXPECT_EQ(win.state, 1);
        EXPECT_EQ(win.cells, 0u);
        ASSERT_EQ(win.messages.size(), 1u);
        EXPECT_NE(win.messages[0].find(c.says), std::string::npos) << win.messages[0];
        const DriverRun run = drive(folder.file("Odd.TVL"));
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.cells, -1) << run.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("never happened"), std::string::npos) << run.err;
    }
}
