// What "make grid" keeps, in the window and in the headless driver, the run
// takes: a mesh whose cells the solver would find without area is refused
// there in words, and a thin drawing far out along its length meshes.
#include "app/ui/TarvoMain.h"
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "tests/editor/editor_window_support.h"
#include "tests/editor/mesh_both_ways_support.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace edtest;
using namespace fartest;

namespace {

// The driver's run of a document whose end time is its start: it meshes,
// imports the mesh into the solver and then has nothing to run.
void expectRunTakesTheMesh(const DriverRun& run) {
    EXPECT_GT(run.cells, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Illegal grid"), std::string::npos) << run.err;
    EXPECT_NE((run.out + run.err).find("Nothing to run"), std::string::npos) << run.out << run.err;
}

} // namespace

// A 10 x 1 channel, its long sides undivided and its ends in 100: "make
// grid" kept a mesh of 30 cells the solver finds without area, and the run
// stopped at once with "Illegal grid". Now either the mesh made is one the
// run takes, or both ways refuse it in words that say where and what to
// change, and no mesh is kept.
TEST(MeshSolverAreaWindow, AMeshTheRunWouldRefuseIsNotKeptInBoth) {
    TempFolder folder;
    {
        RDocument doc;
        ASSERT_EQ(
            tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL"),
            tarvo::loadOK);
        RTriangleMesh& m = *doc.mesh;
        for (RPoint& p : m.points)
            p.x *= 10.0;
        for (RSegment& s : m.segments) {
            s.hx *= 10.0;
            s.division = m.points[s.start].y == m.points[s.end].y ? 1 : 100;
        }
        for (ROutline& o : m.outlines) {
            o.hx *= 10.0;
            o.area *= 10.0;
        }
        doc.meshType = 0;
        doc.tend = doc.tstart;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path(), "Channel.TVL", 1010101), tarvo::saveOK);
    }
    const char* says = "too thin for the solver, which finds no area in";
    const WindowMesh win = windowMesh(folder.file("Channel.TVL"));
    const DriverRun run = drive(folder.file("Channel.TVL"));
    if (win.state == 2) {
        EXPECT_TRUE(win.messages.empty()) << win.messages.front();
        expectRunTakesTheMesh(run);
        return;
    }
    ASSERT_EQ(win.messages.size(), 1u);
    EXPECT_NE(win.messages[0].find(says), std::string::npos) << win.messages[0];
    EXPECT_NE(win.messages[0].find("(the first at ("), std::string::npos) << win.messages[0];
    EXPECT_NE(win.messages[0].find("other divisions"), std::string::npos) << win.messages[0];
    EXPECT_EQ(win.cells, 0u);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.cells, -1) << run.out;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
}

// A rectangle 1 x 0.002 at (1e12, 0): its y coordinates are carried in fine
// steps, but it was refused as only 16 steps of its farthest coordinate
// high. Both ways mesh it, and the run takes the mesh.
TEST(MeshSolverAreaWindow, AThinDrawingNearTheXAxisFarOutInXMeshesInBoth) {
    TempFolder folder;
    {
        RDocument doc;
        ASSERT_TRUE(thinCavity(doc, 0.002, 10, 1e12, 0.0));
        doc.tend = doc.tstart;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path(), "Thin.TVL", 1010101), tarvo::saveOK);
    }
    const WindowMesh win = windowMesh(folder.file("Thin.TVL"));
    EXPECT_EQ(win.state, 2);
    EXPECT_GT(win.cells, 0u);
    EXPECT_TRUE(win.messages.empty()) << win.messages.front();
    const DriverRun run = drive(folder.file("Thin.TVL"));
    EXPECT_EQ(run.cells, static_cast<long>(win.cells)) << run.out << run.err;
    expectRunTakesTheMesh(run);
}
