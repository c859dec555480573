// The keys of menu items whose state is set when their menu opens act on the
// state at the moment the key is pressed, whatever the menu showed when it
// was last opened: the main window's File and Edit menus and the plot
// window's Edit menu, driven through the real widgets.
#include "app/ui/TarvoMain.h"
#include "conditions/ui/ControlDataDialog.h"
#include "conditions/ui/BCPanel.h"
#include "document/DocumentIO.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"
#include "tests/app/modal_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

// Waits until `cond` holds (five seconds at most) and fails the test when it
// does not.
#define WAIT_FOR(cond)                                                                             \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << "never: " #cond

namespace {

// Opens `menu` from its bar with the mouse, as a user does, and closes it
// again with Escape; returns whether it was shown.
bool openAndClose(QMenuBar* bar, QMenu* menu) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) return false;
    QTest::keyClick(menu, Qt::Key_Escape);
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); })) return false;
    // The bar keeps the keyboard after Escape: a second one gives it back.
    if (bar->activeAction()) QTest::keyClick(bar, Qt::Key_Escape);
    return true;
}

// Opens `menu` from its bar and clicks its item `item`.
void choose(QMenuBar* bar, QMenu* menu, QAction* item) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    ASSERT_TRUE(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// A key as the user presses it: to the widget that has the keyboard.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window, key, modifiers);
}

// A pixel of the canvas at least 12 pixels away from every point and handle
// shown, where a click selects nothing.
QPoint freePixel(const TTarvoMain& w) {
    const RTriangleMesh& m = *w.doc.mesh;
    std::vector<std::pair<double, double>> taken;
    for (const RPoint& p : m.points)
        taken.emplace_back(p.x, p.y);
    for (const RSegment& s : m.segments)
        taken.emplace_back(s.hx, s.hy);
    for (const ROutline& o : m.outlines)
        taken.emplace_back(o.hx, o.hy);
    const QSize size = w.PaintBox1->size();
    for (int y = 20; y < size.height() - 20; y += 17)
        for (int x = 20; x < size.width() - 20; x += 23) {
            bool clear = true;
            for (const auto& [px, py] : taken)
                if (std::abs(w.coord->calcPX(px) - x) < 12 &&
                    std::abs(w.coord->calcPY(py) - y) < 12)
                    clear = false;
            if (clear) return {x, y};
        }
    return {5, 5};
}

class MenuKeys : public TempHomeTest {
protected:
    MenuKeys() : TempHomeTest("/tmp/tarvo-menukeys") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        if (HasFatalFailure()) return;
        fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/examples/Pipe.TVL", dir + "/Pipe.TVL");
    }
    // The main window on the copy of Pipe.TVL, shown and active.
    std::unique_ptr<TTarvoMain> openPipe() {
        auto w = std::make_unique<TTarvoMain>(
            nullptr, QStringList{QString::fromStdString(dir + "/Pipe.TVL")});
        EXPECT_EQ(w->startup, TStartup::startOK);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    platform::ScriptedPrompt prompts;
};

// Open the File menu while nothing has changed ("Save" greyed), Escape,
// change the simulation time in Run > Set Control Data ..., OK, Ctrl+S: the
// file is written. And Ctrl+S on an unchanged document writes nothing, also
// before the File menu was ever opened.
TEST_F(MenuKeys, CtrlSSavesAChangeMadeAfterTheFileMenuWasOpened) {
    const std::string path = dir + "/Pipe.TVL";
    auto w = openPipe();
    ASSERT_FALSE(HasFailure());
    const auto before = fs::last_write_time(path);
    press(w.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fs::last_write_time(path), before); // unchanged: nothing to save

    QMenuBar* bar = w->menuBar();
    ASSERT_TRUE(openAndClose(bar, w->File1));
    EXPECT_FALSE(w->Save1->isEnabled());

    RDocument original;
    ASSERT_EQ(tarvo::LoadDocument(original, dir + "/", "Pipe.TVL"), tarvo::loadOK);
    const double newEnd = original.tend + 1.5;
    bool shown = false;
    onModal<TForm10>([&](TForm10& f) {
        shown = true;
        f.LabeledEdit2->setText(QString::number(newEnd));
        f.Button1->click();
    });
    choose(bar, w->Run1, w->SetControlData1);
    WAIT_FOR(shown);
    WAIT_FOR(QString::fromStdString(w->StatusBar1.Text(0)) == QString("Changed"));
    ASSERT_TRUE(w->doc.modified);

    // The window has the keyboard again, as a window manager gives it back
    // (DialogFocus.* sees to that where none does).
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    press(w.get(), Qt::Key_S, Qt::ControlModifier);
    WAIT_FOR(!w->doc.modified);
    RDocument saved;
    ASSERT_EQ(tarvo::LoadDocument(saved, dir + "/", "Pipe.TVL"), tarvo::loadOK);
    EXPECT_EQ(saved.tend, newEnd);
    EXPECT_EQ(w->StatusBar1.Text(0), "");
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
    w->doc.modified = false;
}

// The Edit menu opened while nothing is selected and nothing can be undone
// or redone: its keys still act once that has changed. Ctrl+A selects all,
// Del deletes it, Ctrl+Z brings it back, Ctrl+B deletes it again, and
// Ctrl+C opens the copy dialog for a selection made after the menu closed.
TEST_F(MenuKeys, EditKeysActOnTheSelectionAndUndoRingOfNow) {
    auto w = openPipe();
    ASSERT_FALSE(HasFailure());
    QMenuBar* bar = w->menuBar();
    const RTriangleMesh& m = *w->doc.mesh;
    auto shownPoints = [&] {
        size_t n = 0;
        for (const RPoint& p : m.points)
            n += p.excluded ? 0 : 1;
        return n;
    };
    const size_t points = m.points.size();
    ASSERT_GT(points, 0u);
    w->PaintBox1->setFocus();

    ASSERT_TRUE(openAndClose(bar, w->Edit1));
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    WAIT_FOR(!w->doc.mesh->selPoints.empty());
    ASSERT_TRUE(openAndClose(bar, w->Edit1)); // everything selected, nothing to undo
    press(w.get(), Qt::Key_Delete);
    WAIT_FOR(w->doc.mesh->points.size() == size_t(0));
    press(w.get(), Qt::Key_Z, Qt::ControlModifier);
    WAIT_FOR(w->doc.mesh->points.size() == points);
    press(w.get(), Qt::Key_B, Qt::ControlModifier);
    WAIT_FOR(w->doc.mesh->points.size() == size_t(0));
    press(w.get(), Qt::Key_Z, Qt::ControlModifier);
    WAIT_FOR(w->doc.mesh->points.size() == points);
    EXPECT_EQ(shownPoints(), points);

    // Nothing selected when the menu opens (a click on empty canvas clears
    // the selection); Ctrl+A, then Ctrl+C.
    QTest::mouseClick(w->PaintBox1, Qt::LeftButton, {}, freePixel(*w));
    WAIT_FOR(w->doc.mesh->selPoints.empty());
    ASSERT_TRUE(openAndClose(bar, w->Edit1));
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    WAIT_FOR(!w->doc.mesh->selPoints.empty());
    bool copyShown = false;
    onModal<QDialog>([&](QDialog& d) {
        copyShown = true;
        d.reject();
    });
    press(w.get(), Qt::Key_C, Qt::ControlModifier);
    WAIT_FOR(copyShown);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
    w->doc.modified = false;
}

// The plot window with a complete page and an incomplete one: its Edit menu
// opened on the incomplete page (Copy and Select All greyed), Escape, the
// complete page's tab clicked: Ctrl+A selects the page and Ctrl+C copies it.
TEST(PlotWindowKeys, SelectAllAndCopyActOnThePageShownNow) {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    pens[0] = {1, 0};
    TQuillMainForm form(nullptr, pens.data(), fonts.data(), 0, 100, QSize(1024, 768));
    RQuillPage* complete = form.plsizeEx(297, 210, "MM");
    const double square[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    for (const auto& p : square)
        complete->pladdpEx(p[0], p[1]);
    complete->plclptEx(0);
    complete->plrgbpEx(1, 0, 0, 0);
    complete->plexitEx();
    RQuillPage* incomplete = form.plsizeEx(297, 210, "MM");
    incomplete->plotEx(0, 0, 3);
    form.SetInteractiveMode(1);
    form.resize(800, 600);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    QTabBar* tabs = form.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    WAIT_FOR(form.PageControl1->currentIndex() == 1);
    ASSERT_TRUE(openAndClose(form.MainMenu1, form.Edit1));
    EXPECT_FALSE(form.Copy1->isEnabled());
    EXPECT_FALSE(form.SelectAll1->isEnabled());

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    WAIT_FOR(form.PageControl1->currentIndex() == 0);
    QApplication::clipboard()->clear();
    press(&form, Qt::Key_A, Qt::ControlModifier);
    WAIT_FOR(form.View(0)->selectionShown);
    press(&form, Qt::Key_C, Qt::ControlModifier);
    WAIT_FOR(!QApplication::clipboard()->image().isNull());
}

} // namespace
