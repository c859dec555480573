// The domain editor in the main window, offscreen: drawing with the mouse and
// the point and segment dialogs, the pictures' pixels, the Edit menu, undo
// with a mesh, "make grid" and a run of the cavity example.
#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/SegmentPicture.h"
#include "editor/Selection.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/PointDialog.h"
#include "editor/ui/SegmentDialog.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "platform/Synchronize.h"
#include "platform/ui/UiThread.h"
#include "solver/RunRoad.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

using namespace edtest;

namespace {

// A main window with its canvas at 500 x 400.
struct Window : WindowWithEditor {
    // Refits the view to the drawing, as every edit does.
    void refit() {
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        ed.Repaint();
    }
};

void typePoint(ScriptedDialogs& dialogs, const char* x, const char* y,
               std::vector<std::string>* prefill = nullptr) {
    dialogs.next([=](QDialog& d) {
        auto& f = dynamic_cast<TForm2&>(d);
        EXPECT_EQ(Form2, &f);
        EXPECT_EQ(f.windowTitle(), "Point data");
        if (prefill) {
            prefill->push_back(f.LabeledEdit1->text().toStdString());
            prefill->push_back(f.LabeledEdit2->text().toStdString());
        }
        f.LabeledEdit1->setText(x);
        f.LabeledEdit2->setText(y);
        f.Button1->click();
    });
}

void acceptSegment(ScriptedDialogs& dialogs) {
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        EXPECT_EQ(f.LabeledEdit1->text(), "0");
        EXPECT_EQ(f.LabeledEdit2->text(), "0");
        EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
        EXPECT_EQ(f.ComboBox1->currentText(), "Outline");
        EXPECT_EQ(f.LabeledEdit4->text(), "1");
        EXPECT_TRUE(f.CheckBox1->isHidden());
        f.Button1->click();
    });
}

TEST(EditorWindow, DrawsAUnitSquareWithClicksAndScriptedDialogs) {
    Window win;
    TTarvoMain& w = win.w;
    ScriptedDialogs dialogs;
    platform::ScriptedPrompt prompt;
    w.ToolButton4->click();
    EXPECT_EQ(w.mouseMode, 1);
    std::vector<std::string> prefill;
    typePoint(dialogs, "0", "0", &prefill);
    click(w, 250, 200);
    // An empty drawing has no scale: the click reads as the origin.
    EXPECT_EQ(prefill, (std::vector<std::string>{"0.0000000", "0.0000000"}));
    typePoint(dialogs, "1", "0");
    click(w, 10, 10);
    typePoint(dialogs, "1", "1");
    click(w, 20, 10);
    typePoint(dialogs, "0", "1");
    click(w, 30, 10);
    ASSERT_EQ(win.m().points.size(), 4u);
    EXPECT_EQ(win.m().undoCount, 4);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(w.StatusBar1.Text(0), "Changed");
    // The last point is selected and listed.
    EXPECT_EQ(win.m().selPoints, std::vector<int>{3});

    w.ToolButton5->click();
    EXPECT_EQ(w.mouseMode, 2);
    for (int k = 0; k < 4; ++k) {
        const RPoint& a = win.m().points[k];
        const RPoint& b = win.m().points[(k + 1) % 4];
        clickAt(w, a.x, a.y);
        EXPECT_EQ(w.mouseMode, 3);
        EXPECT_EQ(w.firstPoint, k);
        acceptSegment(dialogs);
        clickAt(w, b.x, b.y);
        EXPECT_EQ(w.mouseMode, 2);
    }
    EXPECT_EQ(dialogs.leftOpen, 0);
    EXPECT_EQ(win.m().segments.size(), 4u);
    ASSERT_EQ(win.m().outlines.size(), 1u);
    EXPECT_EQ(win.m().outlines[0].region, 0);
    EXPECT_EQ(win.m().outlines[0].segments.size(), 4u);
    // Only what the model selects for the new outline is selected.
    EXPECT_TRUE(win.m().selPoints.empty());
    EXPECT_TRUE(win.m().selSegments.empty());
    EXPECT_EQ(win.m().selOutlines, std::vector<int>{0});
    EXPECT_TRUE(prompt.asked.empty());

    // The first point again, or a point already joined: "wrong point!".
    prompt.answer(platform::resOK);
    prompt.answer(platform::resOK);
    clickAt(w, 0, 0);
    clickAt(w, 0, 0);
    clickAt(w, 1, 0);
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"wrong point!", "wrong point!"}));
    EXPECT_EQ(w.mouseMode, 3);
    clickAt(w, 5, 5, Qt::RightButton); // the right button steps back
    EXPECT_EQ(w.mouseMode, 2);
}

// The fields of the focus chain that Tab walks from the focused one, in order.
std::vector<QWidget*> tabWalk(QDialog& d, int steps) {
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    std::vector<QWidget*> seen{QApplication::focusWidget()};
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(QApplication::focusWidget());
    }
    return seen;
}

// Tab goes through the dialogs' fields in the order they stand, from the
// first, then to the buttons.
TEST(EditorWindow, PointAndSegmentDialogsTabThroughTheirFields) {
    Window win;
    TTarvoMain& w = win.w;
    ScriptedDialogs dialogs;
    platform::ScriptedPrompt prompt;
    w.show();
    w.ToolButton4->click();
    for (const int k : {0, 1}) {
        const char* y = k == 0 ? "0" : "1";
        dialogs.next([y](QDialog& d) {
            auto& f = dynamic_cast<TForm2&>(d);
            const auto seen = tabWalk(f, 4);
            EXPECT_EQ(seen, (std::vector<QWidget*>{f.LabeledEdit1, f.LabeledEdit2, f.Button1,
                                                   f.Button2, f.LabeledEdit1}));
            f.LabeledEdit1->setText("0");
            f.LabeledEdit2->setText(y);
            f.Button1->click();
        });
        click(w, k == 0 ? 250 : 10, k == 0 ? 200 : 10);
    }
    ASSERT_EQ(win.m().points.size(), 2u);
    win.refit();
    w.ToolButton5->click();
    clickAt(w, 0, 0);
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        auto seen = tabWalk(f, 7);
        EXPECT_EQ(seen, (std::vector<QWidget*>{f.LabeledEdit1, f.LabeledEdit2, f.LabeledEdit3,
                                               f.ComboBox1, f.LabeledEdit4, f.Button1, f.Button2,
                                               f.LabeledEdit1}));
        // Typed into the division, "standard" shows and joins the walk beside it.
        f.LabeledEdit3->setFocus();
        QTest::keyClicks(f.LabeledEdit3, "3");
        ASSERT_TRUE(f.CheckBox1->isVisible());
        seen = tabWalk(f, 2);
        EXPECT_EQ(seen, (std::vector<QWidget*>{f.LabeledEdit3, f.CheckBox1, f.ComboBox1}));
        f.Button1->click();
    });
    clickAt(w, 0, 1);
    EXPECT_EQ(dialogs.shown, 3);
    EXPECT_EQ(dialogs.leftOpen, 0);
    EXPECT_EQ(win.m().segments.size(), 1u);
    w.doc.modified = false;
}

TEST(EditorWindow, SegmentDialogProposesDivisionsAndStandardLength) {
    Window win;
    TTarvoMain& w = win.w;
    addPoint(win.m(), 0, 0);
    addPoint(win.m(), 2, 0);
    win.refit();
    w.doc.delp = 0.5;
    ScriptedDialogs dialogs;
    w.ToolButton5->click();
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        EXPECT_EQ(f.windowTitle(), "Segment data");
        EXPECT_EQ(f.LabeledEdit3->text(), "4"); // int(2 / 0.5 + 0.5)
        f.LabeledEdit1->setText("1.0001");      // almost half a circle
        EXPECT_EQ(f.LabeledEdit3->text(), "6");
        f.LabeledEdit1->setText("1.5");
        EXPECT_EQ(f.LabeledEdit3->text(), "4"); // 2.1892 / 0.5
        f.LabeledEdit1->setText("1");           // half the chord: the half circle, pi long
        EXPECT_EQ(f.LabeledEdit3->text(), "6");
        f.LabeledEdit1->setText("0.3");         // below it: the same half circle
        EXPECT_EQ(f.LabeledEdit3->text(), "6");
        f.LabeledEdit1->setText("1.5");
        EXPECT_EQ(f.LabeledEdit3->text(), "4");
        f.LabeledEdit1->setText("x");           // does not convert: kept
        EXPECT_EQ(f.LabeledEdit3->text(), "4");
        EXPECT_TRUE(f.CheckBox1->isHidden());   // a proposal is not the user's edit
        f.LabeledEdit1->setText("1.5");
        f.LabeledEdit3->setText("5");
        EXPECT_FALSE(f.CheckBox1->isHidden());
        f.CheckBox1->setChecked(true);
        f.Button1->click();
    });
    clickAt(w, 0, 0);
    clickAt(w, 2, 0);
    ASSERT_EQ(win.m().segments.size(), 1u);
    EXPECT_EQ(win.m().segments[0].division, 5);
    EXPECT_EQ(win.m().segments[0].radius, 1.5);
    EXPECT_NEAR(w.doc.delp, 2 * 1.5 * std::asin(2.0 / 3.0) / 5, 1e-12);

    // delp 0: the division edit opens with "1".
    Window other;
    addPoint(other.m(), 0, 0);
    addPoint(other.m(), 1, 0);
    other.refit();
    other.w.ToolButton5->click();
    other.w.doc.delp = 0;
    std::string opened;
    dialogs.next([&](QDialog& d) {
        opened = dynamic_cast<TForm3&>(d).LabeledEdit3->text().toStdString();
    });
    clickAt(other.w, 0, 0);
    clickAt(other.w, 1, 0);
    EXPECT_EQ(opened, "1");
    EXPECT_TRUE(other.m().segments.empty()); // cancelled
    EXPECT_EQ(other.w.mouseMode, 2);
}

TEST(EditorWindow, SegmentDialogRefusals) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    const int c = addPoint(m, 0, 0);
    join(m, c, addPoint(m, 2, 0));
    join(m, c, addPoint(m, 0, 2));
    const int far = addPoint(m, -2, -2);
    const int mid = addPoint(m, 3, 1);
    const int right = addPoint(m, 4, 1);
    const int left = addPoint(m, 2.5, 1);
    win.refit();
    ScriptedDialogs dialogs;
    platform::ScriptedPrompt prompt;
    w.ToolButton5->click();
    const int segments = static_cast<int>(m.segments.size());
    const int frames = m.undoCount;

    // A third Outline segment at c: "Invalid Outline!", the dialog stays
    // open; as an inner border it is accepted.
    prompt.answer(platform::resOK);
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Outline!"});
        f.LabeledEdit2->setText("1"); // bias 1: refused silently
        f.ComboBox1->setCurrentIndex(0);
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        f.LabeledEdit2->setText("0.99");
        f.Button1->click();
        EXPECT_FALSE(f.isVisible());
    });
    clickAt(w, m.points[far].x, m.points[far].y);
    clickAt(w, 0, 0);
    ASSERT_EQ(static_cast<int>(m.segments.size()), segments + 1);
    EXPECT_EQ(m.segments.back().type, 0);
    EXPECT_EQ(m.segments.back().bias, 0.99);
    EXPECT_EQ(m.undoCount, frames + 1);

    // Through a point: "Crossing!", the dialog closes, nothing added, the
    // point shown selected.
    prompt.answer(platform::resOK);
    dialogs.next([&](QDialog& d) { dynamic_cast<TForm3&>(d).Button1->click(); });
    clickAt(w, m.points[left].x, m.points[left].y);
    clickAt(w, m.points[right].x, m.points[right].y);
    EXPECT_EQ(prompt.texts().back(), "Crossing!");
    EXPECT_EQ(dialogs.leftOpen, 0);
    EXPECT_EQ(static_cast<int>(m.segments.size()), segments + 1);
    EXPECT_EQ(m.undoCount, frames + 1);
    EXPECT_EQ(m.selPoints, std::vector<int>{mid});
    EXPECT_EQ(w.mouseMode, 2);
}

// A division count beyond the bound is refused with the bound named (the
// property list says the same), the dialog stays open for a correction.
TEST(EditorWindow, SegmentDialogNamesTheDivisionBound) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    win.refit();
    ScriptedDialogs dialogs;
    AnswerAll prompt;
    w.ToolButton5->click();
    const std::string bound = "The number of divisions must be from 1 to 100000.";
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        for (const char* refused : {"100001", "0", "-3"}) {
            prompt.clear();
            f.LabeledEdit3->setText(refused);
            f.Button1->click();
            EXPECT_TRUE(f.isVisible()) << refused;
            EXPECT_EQ(prompt.texts(), std::vector<std::string>{bound}) << refused;
            EXPECT_TRUE(m.segments.empty()) << refused;
        }
        prompt.clear();
        f.LabeledEdit3->setText("100000");
        f.Button1->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(prompt.texts().empty());
    });
    clickAt(w, m.points[a].x, m.points[a].y);
    clickAt(w, m.points[b].x, m.points[b].y);
    ASSERT_EQ(m.segments.size(), 1u);
    EXPECT_EQ(m.segments[0].division, 100000);
    EXPECT_EQ(m.undoCount, 1);
}

// The fixture of the pixel test: a closed square (its outline selected), an
// arc, an inner border, a selected straight segment of 4 biased divisions,
// a selected point and an arc below half its chord.
TEST(EditorWindow, DomainPictureColoursAtTheTransformsPixels) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    square(m, 0, 0, 4);
    const int a = addPoint(m, 6, 0), b = addPoint(m, 10, 0);
    join(m, a, b, 2.5); // arc, bulging up
    const int c = addPoint(m, 6, 5), d = addPoint(m, 9, 5);
    join(m, c, d, 0, 0); // inner border
    const int sel = join(m, b, addPoint(m, 10, 5), 0, 1, 4, 0.5);
    const int e = addPoint(m, 6, 2), f = addPoint(m, 8, 2);
    const int half = join(m, e, f, 0.5, 0); // drawn as the half circle below
    m.outlines[0].selected = true;
    m.segments[sel].selected = true;
    m.points[c].selected = true;
    win.refit();
    const RCoord& co = *w.coord;
    ASSERT_EQ(co.scale, 40);
    ASSERT_EQ(co.calcPX(0), 50);

    const QImage img = w.PaintBox1->grab().toImage();
    if (const char* out = std::getenv("TARVO_SAVE_GRABS")) img.save(QString(out) + "/domain.png");
    ASSERT_EQ(img.width(), 500);
    auto at = [&](double x, double y, int dx = 0, int dy = 0) {
        return img.pixelColor(co.calcPX(x) + dx, co.calcPY(y) + dy);
    };
    const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255),
        silver(192, 192, 192);
    EXPECT_EQ(at(5, 4), white);
    EXPECT_EQ(at(0, 0), black);              // a point
    EXPECT_EQ(at(6, 5), red);                // the selected point
    EXPECT_EQ(at(1, 0), black);              // an Outline segment over its blue loop
    EXPECT_EQ(at(1, 0, 0, 1), blue);         // the selected outline's 3 px fringe
    EXPECT_EQ(at(1, 0, 0, -1), blue);
    EXPECT_EQ(at(7, 5), silver);             // the inner border
    EXPECT_EQ(at(10, 1), red);               // the selected segment
    EXPECT_TRUE(at(10, 1, 1, 0) == red || at(10, 1, -1, 0) == red); // 2 px wide
    EXPECT_EQ(at(10, 1, 2, 0), white);
    // Its marks at the bias law's positions 2.5 (under the direction mark), 3.75, 4.5.
    EXPECT_EQ(at(10, 3.75), black);
    EXPECT_EQ(at(10, 4.5), black);
    EXPECT_EQ(at(10, 4.5, 1, 0), black);
    // The outline's handle square (2, 2) and a direction mark's tip.
    EXPECT_EQ(at(2, 2, -3, -3), black);
    EXPECT_EQ(at(2, 2, 2, 2), black);
    EXPECT_EQ(at(2, 2), white);
    EXPECT_EQ(at(7, 5, 0, 0), silver);
    EXPECT_EQ(at(7.5, 5, 4, 0), black); // tip of the inner border's mark
    // The arc: its handle lies above the chord; the chord itself stays white.
    EXPECT_EQ(at(7, 0.05), white);
    const RSegment& arc = m.segments[4];
    editor::RSegmentPicture pic;
    ASSERT_TRUE(editor::SegmentPicture(m, 4, false, pic));
    const double phi = 0.3; // a point on the true arc, off its handle
    const double ax = pic.cx + (6 - pic.cx) * std::cos(phi) + (0 - pic.cy) * std::sin(phi);
    const double ay = pic.cy + (0 - pic.cy) * std::cos(phi) - (6 - pic.cx) * std::sin(phi);
    bool onArc = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            onArc = onArc || at(ax, ay, dx, dy) == black;
    EXPECT_TRUE(onArc);
    EXPECT_GT(arc.hy, 0.5);
    // The arc below half its chord: drawn as the half circle the mesh
    // generator sees (top at (7, 3)), not as its chord.
    EXPECT_EQ(at(6.5, 2), white);
    bool top = false;
    for (int dy = -1; dy <= 1; ++dy)
        top = top || at(7, 3, 0, dy) == silver;
    EXPECT_TRUE(top);
    (void)half;
    // The lists of the repaint: ascending, as flagged.
    EXPECT_EQ(m.selPoints, std::vector<int>{c});
    EXPECT_EQ(m.selSegments, std::vector<int>{sel});
    EXPECT_EQ(m.selOutlines, std::vector<int>{0});
    EXPECT_EQ(w.StatusBar1.Text(2), "");
}

// Clicks and drags through the canvas's mouse events, in the select mode.
TEST(EditorWindow, ClickAndDragTable) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    square(m, 0, 0, 4);
    addPoint(m, 10, 5); // the view: [0, 10] x [0, 5], scale 40
    win.refit();
    ASSERT_EQ(w.coord->scale, 40);
    const int x0 = w.coord->calcPX(0), y0 = w.coord->calcPY(0);
    const int x4 = w.coord->calcPX(4), y4 = w.coord->calcPY(4);
    const int hx = w.coord->calcPX(2), hy = w.coord->calcPY(0); // segment 0's handle
    auto flags = [&] {
        std::string t;
        for (int p : m.selPoints)
            t += "P" + std::to_string(p);
        for (int s : m.selSegments)
            t += "S" + std::to_string(s);
        for (int o : m.selOutlines)
            t += "O" + std::to_string(o);
        return t;
    };
    struct Step {
        const char* what;
        int px, py, rx, ry; // press and release
        bool shift;
        const char* after;
    };
    const Step steps[] = {
        {"click on a point", x0, y0, x0 + 3, y0 - 2, false, "P0"},
        {"100 x 5 drag is a click at its end", x4 - 100, y4 - 5, x4, y4, false, "P2"},
        {"Shift adds", x0, y0, x0, y0, true, "P0P2"},
        {"Shift toggles off", x4, y4, x4, y4, true, "P0"},
        {"a handle within 5 px", hx + 5, hy - 5, hx + 5, hy - 5, false, "S0"},
        {"6 px away misses and clears", hx + 6, hy, hx + 6, hy, false, ""},
        {"band over the square", x0 - 2, y0 + 2, x4 + 2, y4 - 2, false, "P0P1P2P3S0S1S2S3O0"},
        {"reversed band, border inside", x4, y4, x0, y0, false, "P0P1P2P3S0S1S2S3O0"},
        {"band over the bottom edge", x4 + 10, y0 + 10, x0 - 10, y0 - 10, false, "P0P1S0"},
        {"Shift band toggles", x0 - 10, y0 + 10, x0 + 10, y4 - 10, true, "P1P3S0S3"},
        {"click on empty space clears", 480, 20, 480, 20, false, ""},
    };
    for (const Step& s : steps) {
        const Qt::KeyboardModifiers mods = s.shift ? Qt::ShiftModifier : Qt::NoModifier;
        drag(w, s.px, s.py, s.rx, s.ry, mods);
        EXPECT_EQ(flags(), s.after) << s.what;
        EXPECT_FALSE(w.dragging);
    }
    // While dragging, the band is drawn in maroon over the picture; it is
    // gone after the release.
    mouse(w, QEvent::MouseButtonPress, 300, 100);
    mouse(w, QEvent::MouseMove, 400, 150, Qt::NoButton);
    QImage img = w.PaintBox1->grab().toImage();
    EXPECT_EQ(img.pixelColor(350, 100), QColor(128, 0, 0));
    EXPECT_EQ(img.pixelColor(400, 120), QColor(128, 0, 0));
    EXPECT_EQ(img.pixelColor(350, 120), QColor(255, 255, 255));
    mouse(w, QEvent::MouseButtonRelease, 400, 150);
    img = w.PaintBox1->grab().toImage();
    EXPECT_EQ(img.pixelColor(350, 100), QColor(255, 255, 255));
    // The connect mode's rubber line, teal, from the first point to the cursor.
    w.ToolButton5->click();
    clickAt(w, 4, 4);
    ASSERT_EQ(w.mouseMode, 3);
    mouse(w, QEvent::MouseMove, x4 + 100, y4, Qt::NoButton);
    img = w.PaintBox1->grab().toImage();
    EXPECT_EQ(img.pixelColor(x4 + 50, y4), QColor(0, 128, 128));
    // The mesh view hits nothing: a click clears, a Shift band keeps.
    w.ToolButton3->click();
    clickAt(w, 0, 0);
    ASSERT_EQ(flags(), "P0");
    w.ToolButton1->setChecked(true);
    drag(w, x0 - 2, y0 + 2, x4 + 2, y4 - 2, Qt::ShiftModifier);
    EXPECT_EQ(flags(), "P0");
    click(w, x4, y4);
    EXPECT_EQ(flags(), "");
}

TEST(EditorWindow, StatusReadOutAndResizeRefit) {
    Window win;
    TTarvoMain& w = win.w;
    addPoint(win.m(), 0, 0);
    addPoint(win.m(), 10, 5);
    win.refit();
    const int x = w.coord->calcPX(0), y = w.coord->calcPY(1.5);
    mouse(w, QEvent::MouseMove, x, y, Qt::NoButton);
    EXPECT_EQ(w.StatusBar1.Text(1), "     0.0000000,     1.5000000");
    resizeCanvas(w, 1000, 800);
    EXPECT_EQ(w.coord->scale, 80);
    EXPECT_EQ(w.coord->calcPX(0), 100);
    const QImage img = w.PaintBox1->grab().toImage();
    EXPECT_EQ(img.pixelColor(w.coord->calcPX(10), w.coord->calcPY(5)), QColor(0, 0, 0));
}

// In a comma locale the dialogs and the read-out still use ".".
TEST(EditorWindow, NumbersUseThePointWhateverTheLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.utf8"); // where installed
    Window win;
    TTarvoMain& w = win.w;
    addPoint(win.m(), 0, 0);
    addPoint(win.m(), 10, 5);
    win.refit();
    ScriptedDialogs dialogs;
    w.ToolButton4->click();
    std::vector<std::string> prefill;
    typePoint(dialogs, "0,5", "1"); // a comma does not convert: stays open
    click(w, 100, 100);
    EXPECT_EQ(dialogs.leftOpen, 1);
    typePoint(dialogs, "2.5", "1.25", &prefill);
    click(w, w.coord->calcPX(2.5), w.coord->calcPY(1.25));
    EXPECT_EQ(prefill, (std::vector<std::string>{"2.5000000", "1.2500000"}));
    ASSERT_EQ(win.m().points.size(), 3u);
    EXPECT_EQ(win.m().points[2].x, 2.5);
    EXPECT_EQ(win.m().points[2].y, 1.25);
    mouse(w, QEvent::MouseMove, w.coord->calcPX(2.5), w.coord->calcPY(1.25), Qt::NoButton);
    EXPECT_EQ(w.StatusBar1.Text(1), "     2.5000000,     1.2500000");
    // The segment dialog reads its radius and bias with "." too.
    w.doc.delp = 0.5;
    w.ToolButton5->click();
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm3&>(d);
        f.LabeledEdit1->setText("5.5");
        f.LabeledEdit2->setText("0.25");
        f.Button1->click();
    });
    clickAt(w, 0, 0);
    clickAt(w, 2.5, 1.25);
    ASSERT_EQ(win.m().segments.size(), 1u);
    EXPECT_EQ(win.m().segments[0].radius, 5.5);
    EXPECT_EQ(win.m().segments[0].bias, 0.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(EditorWindow, RemakeQuestionOnlyWithAMeshAndNoChangesNothing) {
    Window win;
    TTarvoMain& w = win.w;
    addPoint(win.m(), 0, 0);
    addPoint(win.m(), 4, 4);
    win.refit();
    win.m().state = 2;
    ScriptedDialogs dialogs;
    platform::ScriptedPrompt prompt;
    w.ToolButton4->click();
    prompt.answer(platform::resNo);
    typePoint(dialogs, "1", "2");
    click(w, 100, 100);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "You should remake grid again, OK?");
    EXPECT_EQ(prompt.asked[0].caption, "Warning");
    EXPECT_EQ(prompt.asked[0].buttons, unsigned(platform::btnYesNo));
    EXPECT_EQ(win.m().points.size(), 2u);
    EXPECT_EQ(win.m().state, 2);
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_FALSE(w.doc.modified);
    // Yes: the point is added and the mesh dropped.
    prompt.answer(platform::resYes);
    typePoint(dialogs, "1", "2");
    click(w, 100, 100);
    EXPECT_EQ(win.m().points.size(), 3u);
    EXPECT_EQ(win.m().state, 1);
    EXPECT_TRUE(w.doc.modified);
    // Without a mesh nothing is asked.
    typePoint(dialogs, "3", "2");
    click(w, 100, 100);
    EXPECT_EQ(win.m().points.size(), 4u);
    EXPECT_EQ(prompt.asked.size(), 2u);
    // A text that does not convert keeps the dialog open, silently.
    typePoint(dialogs, "abc", "2");
    click(w, 100, 100);
    EXPECT_EQ(dialogs.leftOpen, 1);
    EXPECT_EQ(win.m().points.size(), 4u);
    EXPECT_EQ(prompt.asked.size(), 2u);
}

TEST(EditorWindow, EditMenuUndoDeleteAndTheSaveQuestion) {
    Window win;
    TTarvoMain& w = win.w;
    TDomainEditor& ed = win.ed;
    RTriangleMesh& m = win.m();
    const int c = addPoint(m, 0, 0);
    for (auto [x, y] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {-1.0, -1.0}})
        join(m, c, addPoint(m, x, y), 0, 0);
    win.refit();
    // Menu order and shortcuts.
    QStringList items;
    for (QAction* a : w.Edit1->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items.join("|").toStdString(),
              "Undo|Redo|-|Move ...|Copy ...|Delete|-|Select All|-|Divide ...|Round Corner "
              "...|-|Adjust Mesh Size ...");
    EXPECT_EQ(ed.Undo1->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(ed.Redo1->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(ed.Copy1->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(ed.Delete1->shortcut(), QKeySequence("Del"));
    EXPECT_EQ(ed.SelectAll1->shortcut(), QKeySequence("Ctrl+A"));

    Q_EMIT w.Edit1->aboutToShow();
    EXPECT_FALSE(ed.Undo1->isEnabled()); // the oldest frame
    EXPECT_FALSE(ed.Redo1->isEnabled());
    EXPECT_FALSE(ed.Delete1->isEnabled());
    EXPECT_TRUE(w.AdjustMeshSize1->isEnabled());

    clickAt(w, 0, 0);
    EXPECT_EQ(m.selPoints, std::vector<int>{c});
    ed.showMoveCopyDialog = nullptr; // as if the move/copy dialog were not installed
    Q_EMIT w.Edit1->aboutToShow();
    EXPECT_TRUE(ed.Delete1->isEnabled());
    EXPECT_FALSE(ed.Move1->isEnabled()); // no move/copy dialog installed
    EXPECT_FALSE(ed.Copy1->isEnabled());
    // The launcher's protocol: the caption names the command; an accepted
    // dialog ends in the edit-done sequence.
    std::vector<std::string> captions;
    ed.showMoveCopyDialog = [&](TDomainEditor& e, const std::string& caption) {
        captions.push_back(caption);
        e.main.dialogAccepted = caption == "Copy" ? 1 : 0;
    };
    Q_EMIT w.Edit1->aboutToShow();
    EXPECT_TRUE(ed.Move1->isEnabled());
    EXPECT_TRUE(ed.Copy1->isEnabled());
    EXPECT_FALSE(ed.Divide1->isEnabled());
    ed.Move1->trigger();
    EXPECT_FALSE(w.doc.modified);
    ed.Copy1->trigger();
    EXPECT_EQ(captions, (std::vector<std::string>{"Move", "Copy"}));
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(w.StatusBar1.Text(0), "Changed");
    ed.showMoveCopyDialog = nullptr;
    Q_EMIT w.Edit1->aboutToShow();
    ed.Delete1->trigger();
    EXPECT_EQ(m.undoCount, 1); // one frame for the point and its three segments
    EXPECT_TRUE(m.segments.empty());
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_TRUE(m.selPoints.empty());

    // Saved, then undone: the document is modified again, so a close asks.
    w.doc.modified = false;
    w.StatusBar1.SetText(0, "");
    Q_EMIT w.Edit1->aboutToShow();
    ASSERT_TRUE(ed.Undo1->isEnabled());
    ed.Undo1->trigger();
    EXPECT_EQ(m.segments.size(), 3u);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_TRUE(editor::SelectionListsValid(m));
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resCancel);
    bool canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Save current document?"});
    Q_EMIT w.Edit1->aboutToShow();
    EXPECT_FALSE(ed.Undo1->isEnabled());
    EXPECT_TRUE(ed.Redo1->isEnabled());
    ed.Redo1->trigger();
    EXPECT_EQ(m.segments.size(), 0u);
    // Undo past the oldest frame through the shortcut does nothing.
    ed.Undo1->trigger();
    ed.Undo1->trigger();
    ed.Undo1->trigger();
    EXPECT_EQ(m.segments.size(), 3u);

    // Select All selects everything; in the mesh view it changes nothing.
    ed.SelectAll1->trigger();
    EXPECT_EQ(m.selPoints.size(), 4u);
    EXPECT_EQ(m.selSegments.size(), 3u);
    m.deselect(7);
    w.ToolButton1->setChecked(true); // the mesh view without a mesh
    ed.SelectAll1->trigger();
    EXPECT_TRUE(m.selPoints.empty());
    const QImage blank = w.PaintBox1->grab().toImage();
    EXPECT_EQ(blank.pixelColor(w.coord->calcPX(0), w.coord->calcPY(0)), QColor(255, 255, 255));
}

TEST(EditorWindow, EnlargeAndReduce) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    square(m, 0, 0, 10);
    const int p = addPoint(m, 4, 4), q = addPoint(m, 5, 6);
    win.refit();
    m.points[p].selected = true;
    win.ed.Repaint();
    w.ToolButton7->click(); // one selected point: nothing
    EXPECT_FALSE(m.points[0].excluded);
    m.points[q].selected = true;
    win.ed.Repaint();
    w.ToolButton7->click();
    EXPECT_TRUE(m.points[0].excluded);
    // The two points fill the view up to its 10 % margin.
    EXPECT_EQ(w.coord->calcPY(6), 40);
    EXPECT_EQ(w.coord->calcPY(4), 360);
    EXPECT_NEAR(m.tolerance, 2e-8, 1e-20);
    const QImage img = w.PaintBox1->grab().toImage();
    EXPECT_EQ(img.pixelColor(w.coord->calcPX(4), w.coord->calcPY(4)), QColor(255, 0, 0));
    w.ToolButton8->click();
    for (const RPoint& pt : m.points)
        EXPECT_FALSE(pt.excluded);
    EXPECT_NEAR(m.tolerance, 1e-7, 1e-20);
}

// A unit square with 4 divisions per side and a point inside, the point
// added after an undo frame.
void meshableSquare(Window& win) {
    RTriangleMesh& m = win.m();
    const int p = square(m, 0, 0, 1);
    for (int k = 0; k < 4; ++k)
        m.segments[k].division = 4;
    (void)p;
    m.PushFU();
    addPoint(m, 0.5, 0.4);
    win.refit();
}

TEST(EditorWindow, MakeGridUndoAndRedoWithAMesh) {
    Window win;
    TTarvoMain& w = win.w;
    TDomainEditor& ed = win.ed;
    RTriangleMesh& m = win.m();
    meshableSquare(win);
    AnswerAll prompts;
    w.ToolButton1->click();
    ASSERT_EQ(m.state, 2);
    EXPECT_TRUE(w.ToolButton1->isChecked());
    EXPECT_TRUE(w.doc.modified);
    EXPECT_TRUE(w.ToolButton3->isHidden());
    EXPECT_TRUE(w.CategoryPanelGroup1->isHidden());
    const QImage img = w.PaintBox1->grab().toImage();
    if (const char* out = std::getenv("TARVO_SAVE_GRABS")) img.save(QString(out) + "/mesh.png");
    EXPECT_EQ(w.StatusBar1.Text(2), std::to_string(m.gridPoints.size()) + " Grids, " +
                                        std::to_string(m.cells.size()) + " Triangles");
    // A cell edge: the square's corner is a grid point, in fuchsia.
    EXPECT_EQ(img.pixelColor(w.coord->calcPX(0), w.coord->calcPY(0)), QColor(255, 0, 255));
    EXPECT_FALSE(w.ValueListEditor1->isEnabled());

    // Undo asks the question; No changes nothing.
    prompts.answers["You should remake grid again, OK?"] = platform::resNo;
    w.doc.modified = false;
    ed.Undo1Click();
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"You should remake grid again, OK?"});
    EXPECT_EQ(m.points.size(), 5u);
    EXPECT_EQ(m.state, 2);
    EXPECT_TRUE(w.ToolButton1->isChecked());
    EXPECT_FALSE(w.doc.modified);
    // Yes: the geometry before the edit, the domain view, state 1.
    prompts.answers.clear();
    ed.Undo1Click();
    EXPECT_EQ(m.points.size(), 4u);
    EXPECT_EQ(m.state, 1);
    EXPECT_FALSE(w.ToolButton1->isChecked());
    EXPECT_FALSE(w.ToolButton3->isHidden());
    EXPECT_FALSE(w.CategoryPanelGroup1->isHidden());
    EXPECT_TRUE(w.doc.modified);
    // Mesh again, then Redo asks before it changes the geometry.
    w.ToolButton1->click();
    ASSERT_EQ(m.state, 2);
    prompts.clear();
    ed.Redo1Click();
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"You should remake grid again, OK?"});
    EXPECT_EQ(m.points.size(), 5u);
    EXPECT_EQ(m.state, 1);
    EXPECT_FALSE(w.ToolButton1->isChecked());
    // Releasing and pressing again with state 2 only switches the view.
    w.ToolButton1->click();
    ASSERT_EQ(m.state, 2);
    const size_t cells = m.cells.size();
    w.ToolButton1->click();
    EXPECT_FALSE(w.ToolButton1->isChecked());
    w.ToolButton1->click();
    EXPECT_TRUE(w.ToolButton1->isChecked());
    EXPECT_EQ(m.cells.size(), cells);
    EXPECT_EQ(w.mouseMode, 0);
    // The mesh view hits nothing.
    m.deselect(7);
    click(w, w.coord->calcPX(0.5), w.coord->calcPY(0.4));
    EXPECT_TRUE(m.selPoints.empty());
}

TEST(EditorWindow, MakeGridRefusals) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    // An open chain: the check selects its ends and the button comes back up.
    join(m, addPoint(m, 0, 0), addPoint(m, 1, 0));
    join(m, 1, addPoint(m, 1, 1));
    win.refit();
    AnswerAll prompts;
    w.ToolButton1->click();
    EXPECT_FALSE(w.ToolButton1->isChecked());
    EXPECT_EQ(m.state, 1);
    EXPECT_FALSE(w.ToolButton3->isHidden());
    // The check's selection is listed: the chain's ends among it.
    EXPECT_NE(std::find(m.selPoints.begin(), m.selPoints.end(), 0), m.selPoints.end());
    EXPECT_NE(std::find(m.selPoints.begin(), m.selPoints.end(), 2), m.selPoints.end());

    // Shift: the angle query. Cancel leaves the button up and the angle.
    Window ok;
    meshableSquare(ok);
    ok.w.doc.meshAngle = 0;
    ok.w.ToolButton1->setChecked(true);
    ok.ed.ToolButton1MouseUp(Qt::ShiftModifier); // no input queued: Cancel
    EXPECT_FALSE(ok.w.ToolButton1->isChecked());
    EXPECT_EQ(ok.w.doc.meshAngle, 0);
    EXPECT_EQ(prompts.texts().back(), "mesh angle [degree]");
    // A text that is not a number: a message, the button up, tools usable.
    prompts.clear();
    prompts.inputs.push_back("abc");
    ok.w.ToolButton1->setChecked(true);
    ok.ed.ToolButton1MouseUp(Qt::ShiftModifier);
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{
                                   "mesh angle [degree]",
                                   "'abc' is not a valid floating point value"}));
    EXPECT_FALSE(ok.w.ToolButton1->isChecked());
    EXPECT_FALSE(ok.w.ToolButton4->isHidden());
    EXPECT_EQ(ok.w.doc.meshAngle, 0);
    EXPECT_EQ(ok.w.doc.mesh->state, 1);
    // A number: taken, and the mesh made at that angle.
    prompts.inputs.push_back("15");
    ok.w.ToolButton1->setChecked(true);
    ok.ed.ToolButton1MouseUp(Qt::ShiftModifier);
    EXPECT_EQ(ok.w.doc.meshAngle, 15);
    EXPECT_EQ(ok.w.doc.delaunay->options().meshAngle, 15);
    EXPECT_EQ(ok.w.doc.mesh->state, 2);
}

TEST(EditorWindow, PendingPickFallsBackOnChangesAndNew) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    addPoint(m, 0, 0);
    m.PushFU();
    addPoint(m, 1, 1);
    win.refit();
    w.ToolButton5->click();
    clickAt(w, 1, 1);
    ASSERT_EQ(w.mouseMode, 3);
    ASSERT_EQ(w.firstPoint, 1);
    win.ed.Undo1Click(); // point 1 is gone
    EXPECT_EQ(w.mouseMode, 2);
    clickAt(w, 0, 0);
    ASSERT_EQ(w.mouseMode, 3);
    w.doc.modified = false;
    w.New1Click();
    EXPECT_EQ(w.mouseMode, 2);
    EXPECT_TRUE(w.doc.mesh->points.empty());
}

// Random clicks, drags and commands never leave an index that no longer exists.
TEST(EditorWindow, RandomClickSequencesKeepEveryIndexValid) {
    Window win;
    TTarvoMain& w = win.w;
    TDomainEditor& ed = win.ed;
    square(win.m(), 0, 0, 4);
    win.refit();
    ScriptedDialogs dialogs;
    AnswerAll prompts;
    // TARVO_EDITOR_SEED replays another sequence.
    const char* seed = std::getenv("TARVO_EDITOR_SEED");
    std::mt19937 rng(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20261216u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Dialogs: points at random positions on a coarse grid, segments with defaults
    // or as inner borders.
    int filled = 0, segmentDialogs = 0, segmentsAdded = 0;
    dialogs.fallback = [&](QDialog& d) {
        ++filled;
        if (auto* f = qobject_cast<TForm2*>(&d)) {
            d.show();
            f->LabeledEdit1->setText(QString::number(uni(-2, 6) * 0.5));
            f->LabeledEdit2->setText(QString::number(uni(-2, 6) * 0.5));
            f->Button1->click();
            return true;
        }
        if (auto* f = qobject_cast<TForm3*>(&d)) {
            ++segmentDialogs;
            d.show();
            f->ComboBox1->setCurrentIndex(uni(0, 1));
            if (uni(0, 3) == 0) f->LabeledEdit1->setText(QString::number(uni(-3, 3)));
            f->Button1->click();
            if (w.dialogAccepted) ++segmentsAdded;
            return true;
        }
        return false;
    };
    auto pointPixel = [&](int& x, int& y) {
        const RTriangleMesh& m = *w.doc.mesh;
        if (m.points.empty() || uni(0, 4) == 0) {
            x = uni(0, 499);
            y = uni(0, 399);
            return;
        }
        const RPoint& p = m.points[uni(0, static_cast<int>(m.points.size()) - 1)];
        x = w.coord->calcPX(p.x) + uni(-2, 2);
        y = w.coord->calcPY(p.y) + uni(-2, 2);
    };
    size_t mostPoints = 0;
    for (int step = 0; step < 2000; ++step) {
        const int op = uni(0, 13);
        int x = 0, y = 0;
        switch (op) {
        case 0: w.ToolButton3->click(); break;
        case 1: w.ToolButton4->click(); break;
        case 2: w.ToolButton5->click(); break;
        case 3:
        case 4:
        case 5:
            pointPixel(x, y);
            click(w, x, y, uni(0, 5) == 0 ? Qt::RightButton : Qt::LeftButton,
                  uni(0, 3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 6:
            pointPixel(x, y);
            drag(w, x, y, uni(0, 499), uni(0, 399),
                 uni(0, 2) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 7: ed.Delete1->trigger(); break;
        case 8: ed.Undo1->trigger(); break;
        case 9: ed.Redo1->trigger(); break;
        case 10: ed.SelectAll1->trigger(); break;
        case 11:
            if (uni(0, 1))
                w.ToolButton7->click();
            else
                w.ToolButton8->click();
            break;
        case 12: // now and then the mesh view, as if a mesh had been made
            if (w.ToolButton1->isChecked()) {
                w.ToolButton1->setChecked(false);
            } else if (uni(0, 2) == 0) {
                if (uni(0, 1)) w.doc.mesh->state = 2;
                w.ToolButton1->setChecked(true);
            }
            break;
        case 13: // the remake question answered either way
            prompts.answers["You should remake grid again, OK?"] =
                uni(0, 1) ? platform::resYes : platform::resNo;
            break;
        }
        const RTriangleMesh& m = *w.doc.mesh;
        ASSERT_TRUE(editor::SelectionListsValid(m)) << "step " << step << " op " << op;
        if (w.mouseMode == 3 || w.mouseMode == 5) {
            ASSERT_LT(w.firstPoint, static_cast<int>(m.points.size())) << "step " << step;
        }
        for (const RSegment& s : m.segments) {
            ASSERT_LT(s.start, static_cast<int>(m.points.size()));
            ASSERT_LT(s.end, static_cast<int>(m.points.size()));
            ASSERT_NE(s.start, s.end);
        }
        mostPoints = std::max(mostPoints, m.points.size());
        // Paint now and then, as the screen would.
        if (step % 50 == 0) (void)w.PaintBox1->grab();
    }
    EXPECT_GT(filled, 100);
    EXPECT_GT(segmentDialogs, 5);
    EXPECT_GT(segmentsAdded, 3);
    EXPECT_GT(mostPoints, 4u);
}

// The cavity example from the window: "make grid", the mesh view with its
// size, and Execute to the run's end (the run shortened to two steps).
TEST(EditorWindow, CavityExampleMakeGridAndExecute) {
    TempFolder folder;
    const std::string source = std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL";
    std::filesystem::copy_file(source, folder.file("Cavity.TVL"));
    static auto* dispatcher = new platform::ui::QtDispatcher();
    platform::setDispatcher(dispatcher);
    AnswerAll prompts;
    prompts.answers["Save result ?"] = platform::resNo;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Cavity.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        resizeCanvas(w, 500, 400);
        ASSERT_EQ(w.doc.mesh->state, 1);
        Q_EMIT w.Run1->aboutToShow();
        EXPECT_FALSE(w.Execute1->isEnabled());
        w.ToolButton1->click();
        ASSERT_EQ(w.doc.mesh->state, 2);
        EXPECT_TRUE(w.ToolButton1->isChecked());
        (void)w.PaintBox1->grab();
        const QString size = QString::fromStdString(w.StatusBar1.Text(2));
        const QRegularExpression format("^(\\d+) Grids, (\\d+) Triangles$");
        const auto match = format.match(size);
        ASSERT_TRUE(match.hasMatch()) << size.toStdString();
        EXPECT_EQ(match.captured(1).toULongLong(), w.doc.mesh->gridPoints.size());
        EXPECT_EQ(match.captured(2).toULongLong(), w.doc.mesh->cells.size());
        EXPECT_GT(w.doc.mesh->cells.size(), 0u);
        Q_EMIT w.Run1->aboutToShow();
        ASSERT_TRUE(w.Execute1->isEnabled());
        w.doc.tend = w.doc.tstart + 2 * w.doc.delt;
        w.Execute1Click();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        EXPECT_FALSE(w.RunShown());
        const std::string memo = w.Memo1->toPlainText().toStdString();
        EXPECT_NE(memo.find("> Elapsed (CPU) time : "), std::string::npos) << memo;
        EXPECT_EQ(memo.find("Stopped"), std::string::npos) << memo;
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

// Edit > Adjust Mesh Size ... confirmed while the mesh is shown: the mesh is
// dropped, and the canvas shows the domain again with its editing tools, as
// after every other change that drops the mesh.
TEST(EditorWindow, AdjustMeshSizeOnTheMeshShowsTheDomainAgain) {
    TempFolder folder;
    const std::string source = std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL";
    std::filesystem::copy_file(source, folder.file("Cavity.TVL"));
    AnswerAll prompts;
    TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Cavity.TVL"))});
    ASSERT_EQ(w.startup, TStartup::startOK);
    resizeCanvas(w, 500, 400);
    const QImage domain = w.PaintBox1->grab().toImage();
    w.ToolButton1->click();
    ASSERT_EQ(w.doc.mesh->state, 2);
    (void)w.PaintBox1->grab();
    ASSERT_NE(w.StatusBar1.Text(2), "");

    Q_EMIT w.Edit1->aboutToShow();
    ASSERT_TRUE(w.AdjustMeshSize1->isEnabled());
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* form = qobject_cast<TForm18*>(QApplication::activeModalWidget());
        if (!form) return;
        timer->stop();
        timer->deleteLater();
        form->Edit1->setText("0.01");
        form->Button1->click();
    });
    timer->start();
    w.AdjustMeshSize1->trigger();
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{"You should remake grid again, OK?"});
    EXPECT_EQ(w.doc.mesh->state, 1);
    EXPECT_EQ(w.StatusBar1.Text(0), "Changed");

    EXPECT_FALSE(w.ToolButton1->isChecked());
    EXPECT_FALSE(w.ToolButton3->isHidden());
    EXPECT_FALSE(w.CategoryPanelGroup1->isHidden());
    EXPECT_EQ(w.StatusBar1.Text(2), "");
    const QImage after = w.PaintBox1->grab().toImage();
    EXPECT_EQ(w.StatusBar1.Text(2), "");
    // The domain as before the mesh: the same picture, not a blank canvas.
    int painted = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            painted += (after.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(painted, 100);
    EXPECT_EQ(after, domain);
    w.doc.modified = false;
}

} // namespace
