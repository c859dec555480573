// "Show Graphic Plot" on the Cavity example: a short run through the headless
// driver, the plot definitions set as the settings dialog stores them, and
// the pages in the plot window, whose grab must show the pressure bands and
// the lid's arrows where the flow puts them.
#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"
#include "mesh/Delaunay.h"
#include "platform/Prompt.h"
#include "plotpage/DisplayList.h"
#include "plotpage/ui/PlotWindow.h"
#include "results/PlotSettings.h"
#include "results/ui/ResultViewer.h"
#include "tests/app/temp_home_support.h"
#include "tests/platform/temp_folder_support.h"
#include "tests/results/page_title_support.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class PlotRunWindowTest : public TempHomeTest {
protected:
    PlotRunWindowTest() : TempHomeTest("/tmp/tarvo-result-pages") {}
};

TEST_F(PlotRunWindowTest, CavityPagesShowBandsAndArrows) {
    TempFolder folder;
    {
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/",
                                      "Cavity.TVL"),
                  tarvo::loadOK);
        RDelaunay& g = *doc.delaunay;
        ASSERT_EQ(g.CheckPath(), 0);
        g.generate({doc.meshType, doc.meshAngle});
        ASSERT_EQ(g.failMessage(), "");
        doc.mesh->state = 2;
        doc.tend = 3.0 * doc.delt;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Cavity.TVL", 1010101), 0);
    }
    QProcess driver;
    driver.start(QCoreApplication::applicationDirPath() + "/../tarvo-run",
                 {QString::fromStdString(folder.file("Cavity.TVL"))});
    ASSERT_TRUE(driver.waitForFinished(300000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();

    TTarvoMain w;
    ASSERT_EQ(tarvo::LoadDocument(w.doc, folder.path() + "/", "Cavity.TVL"), tarvo::loadOK);
    w.doc.docFolder = folder.path() + "/";
    w.doc.docFileName = "Cavity.TVL";
    TResultViewer* viewer = ResultViewerOf(w);
    ASSERT_NE(viewer, nullptr);
    Q_EMIT w.Result1->aboutToShow();
    ASSERT_TRUE(w.ShowContour1->isEnabled());

    // What the plot settings dialog stores: the field definitions and the
    // last step only.
    ASSERT_FALSE(w.doc.plotSettingText.empty());
    w.doc.plotSettingText[0] = {"p # pressure", "sqrt(u*u+v*v) # speed"};
    const int lid = FindPlotSetting(w.doc, "lid");
    ASSERT_GT(lid, 0);
    w.doc.plotSettingText[static_cast<size_t>(lid)] = {"u # u along the lid"};
    w.doc.plotLastStepOnly = 1;
    w.doc.plotVelocityPressure = 1;
    w.doc.flowFieldContourVariable = 0;
    w.doc.flowFieldStyle.autoLevel = 1;
    w.doc.flowFieldStyle.legend = 1;
    w.doc.flowFieldStyle.arrowLengthRatio = 1.0;
    w.doc.flowFieldStyle.maxVelocity = 0;
    w.settings.fitWindow = 0;
    w.settings.startupRatio = 50;
    for (auto& pen : w.settings.plotPens) pen.Width = 0;
    w.settings.plotPens[3].Color = 0xFF00FF; // the arrows' pen

    std::vector<std::string> titles;
    QImage flow;
    int pages = 0;
    viewer->showPlotWindow = [&](TQuillMainForm& f) {
        pages = f.PageCount();
        for (int i = 0; i < pages; ++i) titles.push_back(PageTitle(*f.Page(i)));
        f.resize(1400, 1000);
        f.show();
        auto* tabs = f.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        TQuillPageView* view = f.View(1);
        ASSERT_NE(view, nullptr);
        flow = view->paintBox->grab().toImage();
        if (const char* dump = std::getenv("TARVO_DUMP_GRAB")) flow.save(dump);
    };
    w.ShowContour1->trigger();
    ASSERT_EQ(pages, 6);
    EXPECT_EQ(titles[5], "u along the lid");
    EXPECT_EQ(titles[0], "Cavity.TVL");
    EXPECT_EQ(titles[1].rfind("flow field (time=", 0), 0u) << titles[1];
    EXPECT_EQ(titles[2].rfind("stream line (time=", 0), 0u) << titles[2];
    EXPECT_EQ(titles[3].rfind("pressure (time=", 0), 0u) << titles[3];
    EXPECT_EQ(titles[4].rfind("speed (time=", 0), 0u) << titles[4];
    EXPECT_FALSE(viewer->model.HasMesh()); // the run's arrays are gone
    ASSERT_FALSE(flow.isNull());

    // Page millimetres to the grab's pixels: the whole page is in view.
    const double px = 96.0 / 25.4 * 0.5;
    auto at = [&](double xmm, double ymm) {
        return flow.pixelColor(static_cast<int>(xmm * px), static_cast<int>((210 - ymm) * px));
    };
    ASSERT_GE(flow.width(), static_cast<int>(297 * px));
    // The unit square fills the plot's height: x 65..225, y 30..190 mm.
    auto X = [](double x) { return 65 + 160 * x; };
    auto Y = [](double y) { return 30 + 160 * y; };
    // Bands: high pressure where the lid runs into the right wall (red end of
    // the scale), low where it leaves the left wall (blue end).
    const QColor right = at(X(0.97), Y(0.93)), left = at(X(0.03), Y(0.93));
    EXPECT_GT(right.red() - right.blue(), left.red() - left.blue())
        << right.name().toStdString() << " " << left.name().toStdString();
    // Arrows: the fastest flow runs along the lid, so the long horizontal
    // arrows lie there; below mid-height, where the fluid barely moves yet,
    // only short ones.
    auto longestRun = [&](double ya, double yb) {
        int best = 0;
        for (int y = static_cast<int>((210 - Y(yb)) * px); y < static_cast<int>((210 - Y(ya)) * px); ++y) {
            int run = 0;
            for (int x = static_cast<int>(X(0.0) * px); x < static_cast<int>(X(1.0) * px); ++x) {
                run = flow.pixel(x, y) == qRgb(255, 0, 255) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    };
    EXPECT_GT(longestRun(0.9, 1.0), 15);
    EXPECT_LT(longestRun(0.0, 0.5), 6);
    EXPECT_GT(longestRun(0.0, 0.5), 0); // arrows everywhere, short below

    // A definition that does not compile: the message, and no window is shown
    // or kept; the reader is closed.
    w.doc.plotSettingText[0] = {"p+ # broken"};
    bool shown = false;
    viewer->showPlotWindow = [&](TQuillMainForm&) { shown = true; };
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    w.ShowContour1->trigger();
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0].rfind("[ERROR]\r", 0), 0u) << prompt.texts()[0];
    EXPECT_TRUE(w.findChildren<TQuillMainForm*>().empty());
    EXPECT_EQ(viewer->model.resultReader, nullptr);
}

} // namespace
