// A drawing far from the origin meshes in the window ("make grid") and in
// the headless driver as at the origin, and one beyond the bound on its
// distance against its size is refused in words by both before the work.
#include "app/ui/TarvoMain.h"
#include "mesh/MeshLimits.h"
#include "tests/editor/editor_window_support.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using namespace edtest;
using namespace fartest;

namespace {

// The driver sits beside the test executables' folder.
std::string driverPath() {
    return QCoreApplication::applicationDirPath().toStdString() + "/../tarvo-run";
}

struct DriverRun {
    int exitCode = -1;
    std::string out, err;
    long cells = -1; // from its "mesh: N cells" line; -1 without one
};

DriverRun drive(const std::string& path) {
    DriverRun r;
    QProcess driver;
    driver.start(QString::fromStdString(driverPath()), {QString::fromStdString(path)});
    if (!driver.waitForFinished(300000)) return r;
    r.exitCode = driver.exitCode();
    r.out = driver.readAllStandardOutput().toStdString();
    r.err = driver.readAllStandardError().toStdString();
    const auto m = QRegularExpression("^mesh: (\\d+) cells", QRegularExpression::MultilineOption)
                       .match(QString::fromStdString(r.out));
    if (m.hasMatch()) r.cells = m.captured(1).toLong();
    return r;
}

struct WindowMesh {
    int state = 0;
    size_t cells = 0;
    std::vector<std::string> messages;
};

// Opens the document in the window as its command line would, and presses
// "make grid".
WindowMesh windowMesh(const std::string& path) {
    AnswerAll prompts;
    WindowMesh r;
    TTarvoMain w(nullptr, {QString::fromStdString(path)});
    if (w.startup != TStartup::startOK) return r;
    resizeCanvas(w, 500, 400);
    w.ToolButton1->click();
    r.state = w.doc.mesh->state;
    r.cells = w.doc.mesh->cells.size();
    r.messages = prompts.texts();
    w.doc.modified = false;
    return r;
}

} // namespace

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
