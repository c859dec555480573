// Radii typed into the property list of the main window, on the cavity
// example: a nearly straight side keeps its division marks and meshes as the
// exact arc does, and a radius below half the chord is the half circle for
// the checks, the handle and the mesh as it is on the canvas.
#include "app/ui/TarvoMain.h"
#include "editor/SegmentPicture.h"
#include "editor/ui/DomainEditor.h"
#include "platform/Synchronize.h"
#include "platform/ui/UiThread.h"
#include "tests/editor/editor_window_support.h"
#include "tests/platform/temp_folder_support.h"
#include "tests/mesh/exact_arc_support.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace edtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cavity example opened in the main window, its canvas at 500 x 400.
struct CavityWindow {
    TempFolder folder;
    std::unique_ptr<TTarvoMain> w;
    CavityWindow() {
        const std::string source = std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL";
        std::filesystem::copy_file(source, folder.file("Cavity.TVL"));
        w = std::make_unique<TTarvoMain>(
            nullptr, QStringList{QString::fromStdString(folder.file("Cavity.TVL"))});
        resizeCanvas(*w, 500, 400);
        w->show();
        w->activateWindow();
        active = QTest::qWaitForWindowActive(w.get());
        w->doc.mesh->setTolerance(w->updateScaleData(w->coord.get()));
        editorOf(*w).Repaint();
    }
    ~CavityWindow() { w->doc.modified = false; }
    bool active = false;
    RTriangleMesh& m() { return *w->doc.mesh; }
    int segment(const std::string& label) {
        for (int s = 0; s < static_cast<int>(m().segments.size()); ++s)
            if (m().segments[s].label == label) return s;
        return -1;
    }
    // Types text into the property list's row `key` and presses Enter.
    void type(const char* key, const char* text) {
        QTableWidget* g = w->ValueListEditor1;
        int row = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == key) row = r;
        ASSERT_GE(row, 0) << key;
        typeIntoCell(g, row, text);
    }
    // "make grid": the cell count, 0 when no mesh was made.
    size_t makeGrid() {
        if (w->ToolButton1->isChecked()) w->ToolButton1->click(); // back to the drawing
        w->ToolButton1->click();
        return m().state == 2 ? m().cells.size() : 0;
    }
};

// "right" selected with a click on its handle, 1e6 to 6e7 typed as its
// radius (the marks drifted by 4e-5 at 1e6 and all fell onto the start point
// at 6e7): its 20 divisions keep their marks, drawn where the exact arc has
// them, and "make grid" gives the mesh of the exact geometry, at most a
// sagitta of 1.25e-7 off the straight side: the straight cavity's cell count
// (976).
TEST(ArcsWindow, NearlyStraightSideKeepsItsMarksAndItsMesh) {
    for (const char* text : {"1e6", "1e7", "6e7", "-6e7"}) {
        CavityWindow cw;
        TTarvoMain& w = *cw.w;
        AnswerAll prompts;
        ASSERT_EQ(w.startup, TStartup::startOK);
        const size_t straight = cw.makeGrid();
        EXPECT_EQ(straight, 976u);
        w.ToolButton1->click(); // the drawing again
        ASSERT_FALSE(w.ToolButton1->isChecked());
        ASSERT_EQ(w.mouseMode, 0);
        const int right = cw.segment("right");
        ASSERT_GE(right, 0);
        clickAt(w, 1.0, 0.5);
        ASSERT_EQ(cw.m().selSegments, std::vector<int>{right});
        cw.type("radius", text);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"You should remake grid again, OK?"});
        const RSegment& seg = cw.m().segments[right];
        ASSERT_EQ(seg.radius, std::strtod(text, nullptr));
        const RPoint& P = cw.m().points[seg.start];
        const RPoint& Q = cw.m().points[seg.end];

        RSegmentPicture pic;
        ASSERT_TRUE(SegmentPicture(cw.m(), right, true, pic));
        ASSERT_EQ(pic.marks.size(), 19u);
        const QImage img = w.PaintBox1->grab().toImage();
        for (int k = 1; k < 20; ++k) {
            double x, y;
            arctest::exactArcPoint(P.x, P.y, Q.x, Q.y, seg.radius,
                          RTriangleMesh::calcGridPoint(k / 20.0, seg.bias), x, y);
            EXPECT_LT(std::hypot(pic.marks[k - 1][0] - x, pic.marks[k - 1][1] - y), 1e-9)
                << text << " mark " << k;
            // The mark's black disc on the canvas.
            const int px = w.coord->calcPX(x), py = w.coord->calcPY(y);
            int black = 0;
            for (int i = px - 2; i <= px; ++i)
                for (int j = py - 2; j <= py; ++j)
                    if (img.pixelColor(i, j) == QColor(0, 0, 0)) ++black;
            EXPECT_GT(black, 0) << text << " mark " << k << " at pixel " << px << ", " << py;
        }
        EXPECT_EQ(cw.makeGrid(), straight) << text;
    }
}

// Ctrl+A, then a radius below half the chord for every side: each side would
// be a half circle bulging into the square; the first one tried takes it, and
// the other three, which would cross it or meet it at the centre, are refused
// with "Crossing!" (before, the bottom and the lid took it and met at the
// centre). The handle stands at the half circle's midpoint, the mesh covers
// what is drawn, and a run goes through.
TEST(ArcsWindow, HalfCircleRadiusOnEverySide) {
    static auto* dispatcher = new platform::ui::QtDispatcher();
    platform::setDispatcher(dispatcher);
    for (const char* text : {"0.3", "1e-320"}) {
        CavityWindow cw;
        TTarvoMain& w = *cw.w;
        AnswerAll prompts;
        prompts.answers["Save result ?"] = platform::resNo;
        ASSERT_EQ(w.startup, TStartup::startOK);
        ASSERT_TRUE(cw.active);
        w.PaintBox1->setFocus();
        QTest::keyClick(w.PaintBox1, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(cw.m().selSegments.size(), 4u);
        cw.type("radius", text);
        const double r = std::strtod(text, nullptr);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>(3, "Crossing!")) << text;
        int taken = -1, count = 0;
        for (int s = 0; s < 4; ++s)
            if (cw.m().segments[s].radius != 0.0) {
                taken = s;
                ++count;
                EXPECT_EQ(cw.m().segments[s].radius, r);
            }
        ASSERT_EQ(count, 1) << text;
        const RSegment& seg = cw.m().segments[taken];
        const RPoint& P = cw.m().points[seg.start];
        const RPoint& Q = cw.m().points[seg.end];
        // The half circle over the side, bulging into the square, reaches
        // its centre: that is the handle, where the canvas puts it too.
        EXPECT_NEAR(seg.hx, 0.5, 1e-15) << text;
        EXPECT_NEAR(seg.hy, 0.5, 1e-15) << text;
        double hx, hy;
        editor::HandleSpot(cw.m(), taken, hx, hy);
        EXPECT_EQ(hx, seg.hx);
        EXPECT_EQ(hy, seg.hy);
        double len;
        RTriangleMesh::segmentLength(P.x, P.y, Q.x, Q.y, seg.radius, len);
        EXPECT_NEAR(len, kPi / 2, 1e-15);

        // The mesh covers the square less the polygon through the half
        // circle's 20 division points.
        prompts.clear();
        ASSERT_GT(cw.makeGrid(), 0u) << text;
        double area = 0.0;
        for (const RCellTriangle& c : cw.m().cells) {
            const RGridPoint& A = cw.m().gridPoints[c.vertex[0]];
            const RGridPoint& B = cw.m().gridPoints[c.vertex[1]];
            const RGridPoint& C = cw.m().gridPoints[c.vertex[2]];
            area += std::fabs((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)) / 2;
        }
        EXPECT_NEAR(area, 1.0 - 20 * std::sin(kPi / 20) / 8.0, 1e-9) << text;

        // A run of two steps ends normally. The half circle meets both side
        // walls tangentially, and the thin cells in those cusps take a tenth
        // of the example's time step, as they do for a radius of exactly
        // half the chord.
        w.doc.delt = w.doc.delt / 10;
        w.doc.tend = w.doc.tstart + 2 * w.doc.delt;
        w.Execute1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        const std::string memo = w.Memo1->toPlainText().toStdString();
        EXPECT_EQ(memo.find("FATAL"), std::string::npos) << text << "\n" << memo;
        EXPECT_NE(memo.find("> Elapsed (CPU) time : "), std::string::npos) << text << "\n" << memo;
    }
    platform::setDispatcher(nullptr);
}

} // namespace
