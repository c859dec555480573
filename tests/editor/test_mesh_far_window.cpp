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
#include <vector>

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
// boundary recovery found no corner it could cut. Slivers of three points of
// a side are among them, whose area the solver's sum on coordinates that far
// out cannot carry: the run stopped with "Illegal grid", so both refuse the
// mesh in the solver's words and keep none.
TEST(MeshFarWindow, ATiltedFinelyDividedCavityFarOutMeshesAndIsRefusedForTheSolverInBoth) {
    TempFolder folder;
    ASSERT_TRUE(saveTiltedCavity(30.0, 28, 1e10, 1e10, 3, folder.path() + "/", "Tilt.TVL"));
    const std::string says = " of its 2238 cells too thin for the solver, which finds no area in";
    const WindowMesh win = windowMesh(folder.file("Tilt.TVL"));
    EXPECT_EQ(win.state, 1);
    EXPECT_EQ(win.cells, 0u);
    ASSERT_EQ(win.messages.size(), 1u);
    EXPECT_NE(win.messages[0].find(says), std::string::npos) << win.messages[0];
    const DriverRun run = drive(folder.file("Tilt.TVL"));
    EXPECT_EQ(run.err.find("never happened"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(run.cells, -1) << run.out << run.err;
}

// The cavity squashed to 1 x 0.003, its sides in 10 pieces, opened and
// moved to (1e12, 1e12), where the coordinates carry steps of 2^-13 but the
// document's 15 digits only steps of 0.01: "make grid" meshes it as at the
// origin but refuses the mesh, whose cells are too small for the solver's
// sum that far out (the cavity 1 x 0.006 there meshes); Save refuses, naming the corner it would write on
// another, and keeps the old file; the document stays modified. Save wrote
// it with its top corners on its bottom corners and reported success. So
// too the cavity 1 x 0.006 there, whose top corners the digits would lift
// 0.004 (two thirds of its height): Save wrote it 0.01 high. The cavity
// moved as far saves as before.
TEST(MeshFarWindow, SaveRefusesDigitsThatWouldCollapseAFarDrawing) {
    struct Case {
        const char* name;
        double height;
        bool tooThin; // make grid refuses its mesh far out, naming its cells
        std::string says; // after "Cannot save '<path>': "
    };
    const std::vector<Case> cases = {
        {"Thin.TVL", 0.003, true,
         "point 3 at (1000000000000, 1000000000000) would be stored on point 0: the "
         "document's 15 digits cannot tell them apart this far from the origin; move the "
         "drawing towards the origin."},
        {"Thinner.TVL", 0.006, false,
         "point 2 at (1000000000001, 1000000000000.01) would be stored 0.00403 from where "
         "it is drawn, more than 1 % of the shortest segment at it (0.00598): the "
         "document's 15 digits would reshape the drawing this far from the origin; move "
         "the drawing towards the origin."},
    };
    TempFolder folder;
    WindowWithEditor win;
    TTarvoMain& w = win.w;
    AnswerAll prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        {
            RDocument thin;
            ASSERT_TRUE(thinCavity(thin, c.height, 10, 0.0, 0.0));
            ASSERT_EQ(tarvo::SaveDocument(thin, folder.path(), c.name, 1010101), tarvo::saveOK);
        }
        const std::string old = readBytes(path);
        size_t nearCells = 0;
        {
            const WindowMesh near = windowMesh(path);
            ASSERT_EQ(near.state, 2);
            nearCells = near.cells;
        }
        prompts.clear();
        w.doc.modified = false;
        w.OpenSub(path);
        ASSERT_EQ(w.doc.docFileName, c.name);
        moveDrawing(w.doc, 1e12, 1e12);
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        w.doc.modified = true;
        w.ToolButton1->click(); // make grid
        if (c.tooThin) {
            ASSERT_EQ(prompts.texts().size(), 1u);
            const std::string said = prompts.texts()[0];
            EXPECT_NE(said.find(" cells too thin for the solver"), std::string::npos) << said;
            const size_t of = said.find(" of its ");
            ASSERT_NE(of, std::string::npos) << said;
            // Some 25 coordinate steps high there, it is not meshed cell for cell as at
            // the origin; the refusal counts the mesh it made and names a cell of it.
            EXPECT_GE(std::stod(said.substr(of + 8)), 0.5 * nearCells) << said;
            EXPECT_NE(said.find("the first at (1000000000000"), std::string::npos) << said;
            EXPECT_NE(w.doc.mesh->state, 2);
        } else {
            EXPECT_TRUE(prompts.texts().empty()) << prompts.texts().front();
            EXPECT_EQ(w.doc.mesh->state, 2);
            EXPECT_GT(w.doc.mesh->cells.size(), 0u);
        }
        prompts.clear();
        w.Save1Click();
        EXPECT_EQ(prompts.texts(),
                  std::vector<std::string>{"Cannot save '" + path + "': " + c.says});
        EXPECT_EQ(readBytes(path), old);
        EXPECT_TRUE(w.doc.modified);
    }

    w.doc.modified = false;
    prompts.clear();
    ASSERT_TRUE(saveMovedCavity(1.0, 1e12, 1e12, folder.path() + "/", "Far.TVL"));
    const std::string far = readBytes(folder.file("Far.TVL"));
    w.OpenSub(folder.file("Far.TVL"));
    ASSERT_EQ(w.doc.docFileName, "Far.TVL");
    w.doc.modified = true;
    w.Save1Click();
    EXPECT_TRUE(prompts.texts().empty()) << prompts.texts().front();
    EXPECT_FALSE(w.doc.modified);
    // The same document, by whatever version the window writes.
    const std::string again = readBytes(folder.file("Far.TVL"));
    EXPECT_EQ(again.substr(again.find('\n')), far.substr(far.find('\n')));
}

// The same rectangle 0.002 high at (6e11, 6e11), where the digits carry it
// but it is only 16 coordinate steps high: refused before the work in the
// window and in the driver in words that name its height against the
// steps; both ended in "This is never happened.".
TEST(MeshFarWindow, ADrawingTooFewCoordinateStepsHighIsRefusedInWordsInBoth) {
    TempFolder folder;
    {
        RDocument thin;
        ASSERT_TRUE(thinCavity(thin, 0.002, 10, 6e11, 6e11));
        ASSERT_EQ(tarvo::SaveDocument(thin, folder.path(), "Thin.TVL", 1010101), tarvo::saveOK);
    }
    const char* says = "The drawing is only 0.00195 high and lies 6e+11 from the x axis, where "
                       "its y coordinates are carried in steps of 0.000122; a mesh can be made "
                       "of a drawing at least 17 such steps (0.00208) high there.";
    const WindowMesh win = windowMesh(folder.file("Thin.TVL"));
    EXPECT_EQ(win.state, 1);
    ASSERT_EQ(win.messages.size(), 1u);
    EXPECT_NE(win.messages[0].find(says), std::string::npos) << win.messages[0];
    EXPECT_EQ(win.messages[0].find("never happened"), std::string::npos) << win.messages[0];
    const DriverRun run = drive(folder.file("Thin.TVL"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.cells, -1) << run.out;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("never happened"), std::string::npos) << run.err;
}
