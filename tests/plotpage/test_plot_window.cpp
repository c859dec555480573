// The plot window offscreen with two pages: start size and zoom, zoom steps,
// select all, copy to the clipboard, menus on an incomplete page, the
// replay cache, tabs and the zoom floor.
#include "app/ui/TarvoMain.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

struct StartCase {
    int fit;
    double ratio;
    int w, h;
    int width, height;
    double zoom;
};

TEST(PlotWindow, StartSizeAndZoom) {
    const StartCase cases[] = {
        {1, 100, 1920, 1080, 1297, 1040, 111.881},
        {0, 100, 1024, 768, 602, 549, 50},
        {0, 100, 1920, 1080, 1164, 946, 100},
        {0, 0, 1920, 1080, 1164, 946, 100},   // a ratio of 0 means 100 %
        {0, -50, 1920, 1080, 1164, 946, 100}, // and so does a negative one
        {0, 400, 1920, 1080, 1164, 946, 100}, // 400 halved twice
    };
    for (const StartCase& c : cases) {
        const auto s = TQuillMainForm::ComputeStartSize(c.fit, c.ratio, c.w, c.h);
        EXPECT_EQ(s.width, c.width) << c.fit << " " << c.ratio << " " << c.w;
        EXPECT_EQ(s.height, c.height) << c.fit << " " << c.ratio << " " << c.w;
        EXPECT_NEAR(s.zoom, c.zoom, 1e-3) << c.fit << " " << c.ratio << " " << c.w;
    }
    // A screen too small for anything still gives a positive zoom.
    const auto tiny = TQuillMainForm::ComputeStartSize(0, 100, 1, 1);
    EXPECT_GT(tiny.zoom, 0);
    const auto none = TQuillMainForm::ComputeStartSize(1, 100, 0, 0);
    EXPECT_GT(none.zoom, 0);
}

struct Window {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    std::unique_ptr<TQuillMainForm> form;
    RQuillPage* p1 = nullptr;
    RQuillPage* p2 = nullptr;
    explicit Window(double ratio = 100) {
        pens[0] = {1, 0};
        form = std::make_unique<TQuillMainForm>(nullptr, pens.data(), fonts.data(), 0, ratio,
                                                QSize(1024, 768));
        p1 = form->plsizeEx(297, 210, "MM");
        // A red block at 10-20 mm from the lower-left corner.
        const double sq[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        for (auto& p : sq) p1->pladdpEx(p[0], p[1]);
        p1->plclptEx(0);
        p1->plrgbpEx(1, 0, 0, 0);
        p1->plexitEx();
        p2 = form->plsizeEx(297, 210, "MM"); // left incomplete
        p2->plotEx(0, 0, 3);
        form->SetInteractiveMode(1);
        form->resize(800, 600);
        form->show();
        QApplication::processEvents();
    }
    TQuillPageView* v1() const { return form->View(0); }
    void Click(TQuillPageView* v, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        v->PBMouseDown(b, p);
        v->PBMouseUp(b, p);
    }
};

// A start ratio from a damaged or hand-edited settings file: the window still
// opens on the screen, halved as for any ratio until the page fits.
TEST(PlotWindow, HugeStartRatioStillFitsTheScreen) {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    const double a4w = 297 * 96 / 25.4, a4h = 210 * 96 / 25.4;
    for (const double ratio : {1e9, 1e12, 1e30, 1e300, std::numeric_limits<double>::max()}) {
        for (const QSize screen : {QSize(1920, 1080), QSize(1024, 768)}) {
            const auto s =
                TQuillMainForm::ComputeStartSize(0, ratio, screen.width(), screen.height());
            EXPECT_LE(s.width, screen.width()) << ratio;
            EXPECT_LE(s.height, screen.height()) << ratio;
            ASSERT_TRUE(std::isfinite(s.zoom)) << ratio;
            // The first halving that fits: twice the zoom would not.
            EXPECT_TRUE(std::floor(2 * s.zoom * 0.01 * a4w + 41.5) > screen.width() ||
                        std::floor(2 * s.zoom * 0.01 * a4h + 152.5) > screen.height())
                << ratio << " " << s.zoom;
            TQuillMainForm form(nullptr, pens.data(), fonts.data(), 0, ratio, screen);
            EXPECT_LE(form.width(), screen.width()) << ratio;
            EXPECT_LE(form.height(), screen.height()) << ratio;
            EXPECT_EQ(form.zoom, s.zoom);
        }
    }
    // A vanishing ratio still shows the page at the window's smallest zoom.
    const auto tiny = TQuillMainForm::ComputeStartSize(0, 1e-300, 1920, 1080);
    EXPECT_GE(tiny.zoom, TQuillMainForm::kMinZoom);
}

TEST(PlotWindow, PagesTabsAndGlobal) {
    Window w;
    EXPECT_EQ(QuillMainForm, w.form.get());
    EXPECT_EQ(w.form->PageCount(), 2);
    EXPECT_EQ(w.form->PageControl1->tabText(0), "Page1");
    EXPECT_EQ(w.form->PageControl1->tabText(1), "Page2");
    EXPECT_EQ(w.form->PageControl1->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.v1()->objectName(), "QTabSheet1");
    EXPECT_EQ(w.p1->zoom, 50);
    EXPECT_EQ(w.form->windowTitle(), "Untitled");
    EXPECT_TRUE(w.form->ToolButton1->isChecked());
    EXPECT_TRUE(w.form->ToolButton3->isEnabled());
    w.form.reset();
    EXPECT_EQ(QuillMainForm, nullptr);
}

TEST(PlotWindow, CaptionIsTheDocumentPath) {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    TQuillMainForm form(nullptr, pens.data(), fonts.data(), 0, 100, QSize(1024, 768));
    form.documentPath = "/home/u/Tarvo/cavity";
    form.show();
    EXPECT_EQ(form.windowTitle(), "/home/u/Tarvo/cavity");
    EXPECT_FALSE(form.ToolButton1->isEnabled()); // until the creator enables the tools
}

TEST(PlotWindow, ZoomSteps) {
    Window w;
    TQuillPageView* v = w.v1();
    w.form->ToolButton3Click();
    EXPECT_EQ(w.form->mouseMode, 2);
    struct Step {
        double from, to;
        bool out;
    };
    const Step steps[] = {{100, 200, false}, {800, 1600, false}, {10, 20, false},
                          {20, 50, false},   {100, 50, true},    {20, 10, true},
                          {30, 20, true},    {1000, 800, true}};
    for (const Step& s : steps) {
        w.p1->zoom = s.from;
        if (s.out) {
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(w.form.get(), &shift);
            EXPECT_EQ(w.form->mouseMode, 3);
        }
        w.Click(v, QPoint(10, 10));
        EXPECT_NEAR(w.p1->zoom, s.to, 1e-9) << s.from;
        EXPECT_EQ(w.form->mouseMode, 2) << s.from; // zoom out returns to zoom in
    }
    // A drag of 2 x 2 pixels is a click.
    w.p1->zoom = 100;
    v->PBMouseDown(Qt::LeftButton, QPoint(10, 10));
    v->PBMouseMove(QPoint(12, 12));
    v->PBMouseUp(Qt::LeftButton, QPoint(12, 12));
    EXPECT_EQ(w.p1->zoom, 200);
    // A rectangle zooms into the paint box: 100 px wide, wider than the box's shape.
    w.p1->zoom = 100;
    v->PBMouseDown(Qt::LeftButton, QPoint(0, 0));
    v->PBMouseMove(QPoint(100, 10));
    v->PBMouseUp(Qt::LeftButton, QPoint(100, 10));
    EXPECT_NEAR(w.p1->zoom, 100.0 * v->paintBox->width() / 100, 1e-9);
    // The right button zooms out in zoom mode.
    w.p1->zoom = 200;
    w.Click(v, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(w.p1->zoom, 100);
    // The page may not grow to 2e9 pixels: 297 mm * 3.78 * Z / 100 < 2e9.
    w.p1->zoom = 1.6e9;
    w.Click(v, QPoint(5, 5));
    EXPECT_EQ(w.p1->zoom, 1.6e9);
}

TEST(PlotWindow, ZoomHasAFloor) {
    Window w;
    TQuillPageView* v = w.v1();
    w.form->mouseMode = 3;
    for (int k = 0; k < 1200; ++k) {
        w.form->mouseMode = 3;
        v->PBMouseUp(Qt::LeftButton, QPoint(3, 3));
    }
    EXPECT_GE(w.p1->zoom, TQuillMainForm::kMinZoom);
    EXPECT_GT(w.p1->zoom, 0);
    v->paintBox->grab(); // paints without trouble at the floor
}

TEST(PlotWindow, SelectAllAndCopy) {
    Window w;
    w.p1->zoom = 100;
    w.v1()->SetBarRange(w.v1()->scrollBarH, 1123, 0);
    w.v1()->SetBarRange(w.v1()->scrollBarV, 794, 0);
    w.form->SelectAll1Click();
    EXPECT_TRUE(w.v1()->selectionShown);
    EXPECT_EQ(w.v1()->selection[0], QPoint(0, 0));
    EXPECT_EQ(w.v1()->selection[2], QPoint(1121, 792));
    QApplication::clipboard()->clear();
    w.form->Copy1Click();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(1121, 792));
    // The red block: 10-20 mm -> columns 38-76, rows 793-76 .. 793-38.
    EXPECT_EQ(copied.pixel(57, 793 - 57) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(copied.pixel(200, 200) & 0xFFFFFF, 0xFFFFFFu);

    // A dragged selection copies just that part, from its top-left corner.
    w.form->ToolButton1Click();
    w.v1()->PBMouseDown(Qt::LeftButton, QPoint(30, 700));
    w.v1()->PBMouseMove(QPoint(80, 760));
    w.v1()->PBMouseUp(Qt::LeftButton, QPoint(80, 760));
    EXPECT_TRUE(w.v1()->selectionShown);
    w.form->Copy1Click();
    const QImage part = QApplication::clipboard()->image();
    ASSERT_EQ(part.size(), QSize(50, 60));
    EXPECT_EQ(part.pixel(27, 40) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(part.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PlotWindow, IncompletePageDisablesExportPrintCopy) {
    Window w;
    int exports = 0, prints = 0;
    const auto savedExport = TQuillMainForm::ExportDialogFactory();
    const auto savedPrint = TQuillMainForm::PrintDialogFactory();
    TQuillMainForm::ExportDialogFactory() = [&](TQuillMainForm&) { ++exports; };
    TQuillMainForm::PrintDialogFactory() = [&](TQuillMainForm&) { ++prints; };
    w.form->File1Click();
    w.form->Edit1Click();
    EXPECT_TRUE(w.form->Export1->isEnabled());
    EXPECT_TRUE(w.form->Print1->isEnabled());
    EXPECT_TRUE(w.form->Copy1->isEnabled());
    EXPECT_TRUE(w.form->SelectAll1->isEnabled());
    w.form->Export1Click();
    w.form->Print1Click();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(prints, 1);

    w.form->PageControl1->setCurrentIndex(1);
    w.form->File1Click();
    w.form->Edit1Click();
    EXPECT_FALSE(w.form->Export1->isEnabled());
    EXPECT_FALSE(w.form->Print1->isEnabled());
    EXPECT_FALSE(w.form->Copy1->isEnabled());
    EXPECT_FALSE(w.form->SelectAll1->isEnabled());
    // Reached by a shortcut: still nothing happens.
    QApplication::clipboard()->clear();
    w.form->SelectAll1Click();
    w.form->Copy1Click();
    w.form->Export1Click();
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    EXPECT_FALSE(w.form->View(1)->selectionShown);
    EXPECT_EQ(exports, 1);
    // The incomplete page paints nothing of itself.
    w.form->View(1)->paintBox->grab();
    EXPECT_EQ(w.form->View(1)->replays, 0);
    TQuillMainForm::ExportDialogFactory() = savedExport;
    TQuillMainForm::PrintDialogFactory() = savedPrint;
}

TEST(PlotWindow, RepaintsFromTheCachedPicture) {
    Window w;
    TQuillPageView* v = w.v1();
    v->paintBox->grab();
    const int first = v->replays;
    ASSERT_GE(first, 1);
    v->paintBox->grab();
    v->PBMouseDown(Qt::LeftButton, QPoint(5, 5)); // rubber band over the picture
    v->PBMouseMove(QPoint(50, 50));
    v->paintBox->grab();
    v->PBMouseUp(Qt::LeftButton, QPoint(50, 50));
    v->paintBox->grab();
    EXPECT_EQ(v->replays, first);
    w.p1->zoom = 100;
    v->paintBox->grab();
    EXPECT_EQ(v->replays, first + 1);
    EXPECT_EQ(w.form->statusPanel[1]->text(), "100%");
}

TEST(PlotWindow, TabChangeAndModes) {
    Window w;
    TQuillPageView* v2 = w.form->View(1);
    w.p2->plexitEx();
    // A selection shown on page 2 survives a tab change in select mode ...
    v2->SetSelection(QPoint(1, 1), QPoint(30, 30));
    v2->selectionShown = true;
    w.form->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(v2->selectionShown);
    // ... and is erased in zoom mode.
    w.form->PageControl1->setCurrentIndex(0);
    w.form->ToolButton3Click();
    v2->selectionShown = true;
    w.form->PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(v2->selectionShown);
    // Pan mode clears the active page's selection and drags the page.
    v2->selectionShown = true;
    w.form->ToolButton2Click();
    EXPECT_EQ(w.form->mouseMode, 1);
    EXPECT_FALSE(v2->selectionShown);
    w.p2->zoom = 400;
    v2->SetBarRange(v2->scrollBarH, 4490, 100);
    v2->SetBarRange(v2->scrollBarV, 3175, 100);
    v2->CalcBarSize();
    v2->PBMouseDown(Qt::LeftButton, QPoint(50, 50));
    v2->PBMouseMove(QPoint(40, 45));
    v2->PBMouseUp(Qt::LeftButton, QPoint(40, 45));
    EXPECT_EQ(v2->H(), 110);
    EXPECT_EQ(v2->V(), 105);
    // The pointer position in page units.
    v2->PBMouseMove(QPoint(0, 0));
    const double x = 110 * 100.0 / 400 / (96 / 25.4), y = 210 - 105 * 100.0 / 400 / (96 / 25.4);
    char want[64];
    std::snprintf(want, sizeof want, "%10.3f,%10.3f  MM", x, y);
    EXPECT_EQ(w.form->statusPanel[2]->text().toStdString(), want);
}

TEST(PlotWindow, UnknownUnitClosesTheWindow) {
    Window w;
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    EXPECT_EQ(w.form->plsizeEx(10, 10, "pt"), nullptr);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Unrecognized unit :pt"});
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_EQ(w.form->PageCount(), 3);
}

} // namespace
