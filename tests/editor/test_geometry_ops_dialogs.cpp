// The move/copy, divide and round-corner dialogs in the main window,
// offscreen, opened from the Edit menu's commands and the divide pick.
#include "app/ui/TarvoMain.h"
#include "editor/Selection.h"
#include "editor/ui/DivideDialog.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/RoundCornerDialog.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace edtest;

namespace {

// Drives the move/copy, divide and round-corner dialogs through a real main window and checks both
// the dialog and the document afterwards. A test builds a mesh, calls refit so that the tolerance
// follows the view scale, sets selection flags and repaints before it starts a command. The
// replies to a dialog are queued in ScriptedDialogs as a callback before the command that opens
// it, and AnswerAll replies to message boxes and records their texts. Undo count and modified flag
// then show whether the command touched the document.
struct Window : WindowWithEditor {
    void refit() {
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        ed.Repaint();
    }
    // Selects the given points only, as a click or band would.
    void selectPoints(std::initializer_list<int> pts) {
        m().deselect(7);
        for (int p : pts)
            m().points[p].selected = true;
        ed.Repaint();
    }
    // One disabled action is enough for false, so a false result does not mean that all of them
    // are disabled.
    bool menusEnabled() const {
        for (QAction* a : w.menuBar()->actions())
            if (!a->isEnabled()) return false;
        for (QAction* a : w.ToolBar1->actions())
            if (!a->isEnabled()) return false;
        return true;
    }
};

// sendEvent delivers at once and does not take ownership, so the event can live on the stack. The
// target is chosen by the caller because Esc must work from the canvas as well as from the window.
void pressEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(GeometryDialogs, MoveFromTheEditMenu) {
    Window win;
    const int a = addPoint(win.m(), 0, 0);
    const int b = addPoint(win.m(), 1, 0);
    join(win.m(), a, b);
    win.refit();
    win.selectPoints({a, b});
    ScriptedDialogs dialogs;
    AnswerAll answers;
    // The callback has to be queued before Move1Click, which opens the dialog; the callback then
    // runs while the dialog is open.
    dialogs.next([](QDialog& d) {
        // Casting to a reference throws if another kind of dialog was opened, so a mix-up cannot
        // go unnoticed.
        auto& f = dynamic_cast<TForm6&>(d);
        EXPECT_EQ(Form6, &f);
        EXPECT_EQ(f.windowTitle(), "Move");
        EXPECT_EQ(f.RadioButton1->text(), "Pararell");
        // The same form serves the copy command; a move has no repetition and no auto-connect, so
        // those controls are hidden.
        EXPECT_FALSE(f.LabeledEdit3->isVisible());
        EXPECT_FALSE(f.LabeledEdit11->isVisible());
        EXPECT_FALSE(f.CheckBox1->isVisible());
        EXPECT_EQ(f.CardPanel1->currentIndex(), 0);
        f.LabeledEdit1->setText("0.1");
        f.LabeledEdit2->setText("0.2");
        f.Button1->click();
    });
    win.ed.Move1Click();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.leftOpen, 0);
    EXPECT_EQ(win.m().points[a].x, 0.1);
    EXPECT_EQ(win.m().points[b].x, 1.1);
    EXPECT_EQ(win.m().points[b].y, 0.2);
    // The dialog path adds exactly one undo frame for the whole move.
    EXPECT_EQ(win.m().undoCount, 1);
    EXPECT_TRUE(win.w.doc.modified);
    EXPECT_EQ(win.w.StatusBar1.Text(0), "Changed");
    EXPECT_TRUE(answers.texts().empty());
    EXPECT_EQ(Form6, nullptr); // released
}

TEST(GeometryDialogs, RefusedMoveLeavesTheDocumentAlone) {
    Window win;
    const int a = addPoint(win.m(), 0, 0);
    addPoint(win.m(), 1, 0);
    win.refit();
    win.selectPoints({a});
    ScriptedDialogs dialogs;
    AnswerAll answers;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm6&>(d);
        // Only the x offset is changed, so the point at the origin is sent onto the other one at
        // (1, 0).
        f.LabeledEdit1->setText("1");
        f.Button1->click();
    });
    win.ed.Move1Click();
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"There is a POINT at the coordinates."});
    EXPECT_EQ(dialogs.leftOpen, 0); // closed without accepting
    EXPECT_EQ(win.m().points[a].x, 0.0);
    // A refused move leaves neither an undo frame nor a modified document.
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_FALSE(win.w.doc.modified);
}

TEST(GeometryDialogs, CopyCardsInvalidValuesAndSummary) {
    Window win;
    square(win.m(), 0, 0, 1);
    win.refit();
    editor::SelectAll(win.m());
    win.ed.Repaint();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    // Invalid values keep the dialog open; then a zero shift copies nothing.
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm6&>(d);
        EXPECT_EQ(f.windowTitle(), "Copy");
        EXPECT_TRUE(f.LabeledEdit3->isVisible());
        EXPECT_TRUE(f.CheckBox1->isVisible());
        // The second card holds the mirror axis, whose untouched default points coincide.
        f.RadioButton2->click();
        EXPECT_EQ(f.CardPanel1->currentIndex(), 1);
        f.Button1->click(); // axis of length 0
        EXPECT_TRUE(f.isVisible());
        f.RadioButton3->click();
        EXPECT_EQ(f.CardPanel1->currentIndex(), 2);
        f.LabeledEdit10->setText("180");
        f.CheckBox1->setChecked(true);
        f.Button1->click(); // a half turn cannot be auto-connected
        EXPECT_TRUE(f.isVisible());
        f.RadioButton1->click();
        f.LabeledEdit3->setText("0");
        f.Button1->click(); // repeat below 1
        EXPECT_TRUE(f.isVisible());
        // One message for each of the three refused clicks, and the dialog survived them all.
        EXPECT_EQ(answers.texts(), std::vector<std::string>(3, "Invalid Value"));
        answers.clear();
        // The values that caused refusals are put back to valid ones. The shift itself was never
        // edited and stays zero, so each copy would land on its source.
        f.LabeledEdit3->setText("1");
        f.CheckBox1->setChecked(false);
        f.Button1->click();
    });
    // Counted before the command, since the copy must not add a point.
    const size_t points = win.m().points.size();
    win.ed.Copy1Click();
    EXPECT_EQ(dialogs.leftOpen, 0);
    ASSERT_FALSE(answers.texts().empty());
    // Only the last message is compared, because messages about single objects may come before the
    // summary.
    EXPECT_EQ(answers.texts().back(), "Some objects were not Copied/Moved.");
    EXPECT_EQ(win.m().points.size(), points);
    // The copy was accepted by the dialog, so a frame and the modified flag remain although
    // nothing was added.
    EXPECT_EQ(win.m().undoCount, 1);
    EXPECT_TRUE(win.w.doc.modified);
}

TEST(GeometryDialogs, AutoConnectedRotation) {
    Window win;
    const int p = addPoint(win.m(), 1, 0);
    addPoint(win.m(), -3, 3);
    win.refit();
    win.selectPoints({p});
    win.w.doc.delp = 0;
    ScriptedDialogs dialogs;
    AnswerAll answers;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm6&>(d);
        f.RadioButton3->click();
        // Just below the half turn that auto-connect refuses.
        f.LabeledEdit10->setText("179");
        f.LabeledEdit11->setText("1");
        f.CheckBox1->setChecked(true);
        f.Button1->click();
        // The plan is read here because the dialog is gone once the command returns. A failing
        // ASSERT in a lambda leaves only the lambda, not the test.
        ASSERT_EQ(f.autoConnect.size(), 1u);
        // The radius equals the distance of (1, 0) from the default centre, the origin.
        EXPECT_NEAR(f.autoConnect[0].radius, 1.0, 1e-12);
    });
    win.ed.Copy1Click();
    EXPECT_EQ(dialogs.leftOpen, 0);
    EXPECT_TRUE(answers.texts().empty());
    // One selected point and one repetition make one join; the second point is not selected and
    // gets none.
    ASSERT_EQ(win.m().segments.size(), 1u);
    EXPECT_NEAR(win.m().segments[0].radius, 1.0, 1e-12);
    EXPECT_EQ(win.m().segments[0].type, 0);
}

TEST(GeometryDialogs, DivideFromTheMenuAndRemakeQuestion) {
    Window win;
    const int a = addPoint(win.m(), -1, 5);
    const int b = addPoint(win.m(), 1, 5);
    join(win.m(), a, b, 0, 1, 4);
    win.refit();
    win.m().segments[0].selected = true;
    win.ed.Repaint();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    // With a mesh, No to the question leaves everything.
    win.m().state = 2;
    // This text gets No; it is the question asked before an existing mesh is given up.
    answers.answers["You should remake grid again, OK?"] = platform::resNo;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        EXPECT_EQ(f.windowTitle(), "Divide selected segments");
        // By default the cut runs from (0, 0) to (0, 1).
        EXPECT_EQ(f.LabeledEdit4->text(), "1");
        f.Button2->click();
    });
    win.ed.Divide1Click();
    EXPECT_EQ(win.m().segments.size(), 1u);
    EXPECT_EQ(win.m().state, 2);
    EXPECT_EQ(win.m().undoCount, 0);
    // Without the scripted No the question is accepted in the second run; the recorded texts are
    // cleared as well so that only that run is compared.
    answers.answers.clear();
    answers.clear();
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        f.LabeledEdit5->setText("x");
        f.Button2->click();
        EXPECT_TRUE(f.isVisible());
        f.LabeledEdit5->setText("0");
        f.LabeledEdit4->setText("0"); // S = E
        f.Button2->click();
        EXPECT_TRUE(f.isVisible());
        f.LabeledEdit4->setText("1");
        f.Button2->click();
    });
    win.ed.Divide1Click();
    // The question comes once and only after the values have passed: the two refused clicks do not
    // ask it.
    EXPECT_EQ(answers.texts(), (std::vector<std::string>{"invalid value", "invalid value",
                                                         "You should remake grid again, OK?"}));
    // The segment lies at y = 5, beyond the two points of the cut, yet it is divided. The cut acts
    // as the whole line x = 0, not just the stretch between the points.
    EXPECT_EQ(win.m().segments.size(), 2u);
    // Dividing gives up the mesh, so the state drops from 2 to 1.
    EXPECT_EQ(win.m().state, 1);
    EXPECT_EQ(win.m().undoCount, 1);
    // The new pieces and the new point are selected after the redraw.
    EXPECT_EQ(win.m().selSegments.size(), 2u);
    // The segment's ends are points 0 and 1, so the point made by the cut is number 2.
    EXPECT_EQ(win.m().selPoints, std::vector<int>{2});
}

// Cavity's right side made a nearly straight arc of radius 1e100, then cut
// by Edit > Divide along y = 0.3: the new point lies on the side and the
// square stays a square; the bottom cut by the line x = 0.5 given by points
// at +-1e308 likewise.
TEST(GeometryDialogs, DivideCutsANearlyStraightSideWhereItIs) {
    // The example is copied to a temporary folder, so the window works on a copy and not on the
    // file in the source tree.
    TempFolder folder;
    std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL",
                               folder.file("Cavity.TVL"));
    // Declared before the window and therefore destroyed after it, so it is there during both
    // start-up and closing.
    AnswerAll answers;
    TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Cavity.TVL"))});
    ASSERT_EQ(w.startup, TStartup::startOK);
    resizeCanvas(w, 500, 400);
    TDomainEditor& ed = editorOf(w);
    RTriangleMesh& m = *w.doc.mesh;
    // Looks segments up by label so that the test does not depend on their order in the file; -1
    // means not found and is ruled out by the asserts below.
    auto labelled = [&](const char* label) {
        for (size_t s = 0; s < m.segments.size(); ++s)
            if (m.segments[s].label == label) return static_cast<int>(s);
        return -1;
    };
    const int right = labelled("right"), bottom = labelled("bottom");
    ASSERT_GE(right, 0);
    ASSERT_GE(bottom, 0);
    ASSERT_EQ(m.outlines.size(), 1u);
    // A copy by value, kept for comparing the corners after both cuts.
    const std::vector<RPoint> corners = m.points;
    ASSERT_EQ(corners.size(), 4u);
    m.deselect(7);
    m.segments[right].selected = true;
    ed.Repaint();
    // The radius is entered through the property list, the way a user would set it, and applies to
    // the selected segment.
    ed.ValueListEditor1Validate("radius", "1e100");
    ASSERT_EQ(m.segments[right].radius, 1e100);

    auto divide = [&](const char* sx, const char* sy, const char* ex, const char* ey) {
        // A new script for each cut, so the count of shown dialogs starts from zero every time.
        ScriptedDialogs dialogs;
        dialogs.next([&](QDialog& d) {
            auto& f = dynamic_cast<TForm13&>(d);
            f.LabeledEdit1->setText(sx);
            f.LabeledEdit2->setText(sy);
            f.LabeledEdit3->setText(ex);
            f.LabeledEdit4->setText(ey);
            // Radius 0 makes the cut a straight line.
            f.LabeledEdit5->setText("0");
            f.Button2->click();
            EXPECT_FALSE(f.isVisible());
        });
        // Emitting the signal lets the menu update its actions as if it were opened. This matters
        // because triggering a disabled QAction does nothing.
        Q_EMIT w.Edit1->aboutToShow();
        ASSERT_TRUE(ed.Divide1->isEnabled());
        ed.Divide1->trigger();
        EXPECT_EQ(dialogs.shown, 1);
    };
    // The line y = 0.3 also meets the left side of the square, but only the selected right side is
    // cut, at (1, 0.3).
    divide("0", "0.3", "2", "0.3");
    EXPECT_TRUE(answers.texts().empty());
    ASSERT_EQ(m.points.size(), 5u);
    EXPECT_NEAR(m.points[4].x, 1.0, 1e-9);
    EXPECT_NEAR(m.points[4].y, 0.3, 1e-15);
    ASSERT_EQ(m.segments.size(), 5u);
    // Both pieces keep the radius of the divided side.
    EXPECT_EQ(m.segments[4].radius, 1e100);
    EXPECT_EQ(m.segments[right].radius, 1e100);

    m.deselect(7);
    m.segments[bottom].selected = true;
    ed.Repaint();
    // The two y values are 2e308 apart, more than a double can hold, so a plain subtraction would
    // give infinity. The cut must still land on (0.5, 0).
    divide("0.5", "-1e308", "0.5", "1e308");
    EXPECT_TRUE(answers.texts().empty());
    ASSERT_EQ(m.points.size(), 6u);
    EXPECT_EQ(m.points[5].x, 0.5);
    EXPECT_EQ(m.points[5].y, 0.0);

    // The square as it was: its corners, its area, its inside.
    for (size_t i = 0; i < corners.size(); ++i) {
        // New points are appended as 4 and 5, so the corners keep their indices and must match
        // exactly.
        EXPECT_EQ(m.points[i].x, corners[i].x);
        EXPECT_EQ(m.points[i].y, corners[i].y);
    }
    ASSERT_EQ(m.outlines.size(), 1u);
    // Four sides plus one extra piece for each of the two cuts.
    EXPECT_EQ(m.outlines[0].segments.size(), 6u);
    EXPECT_NEAR(std::fabs(m.outlines[0].area), 1.0, 1e-9);
    EXPECT_TRUE(m.isInbound(0.5, 0.5, 0));
    // This point lies at the height of the first cut, just beyond the nearly straight side, and
    // would count as inside if that side bulged out.
    EXPECT_FALSE(m.isInbound(1.5, 0.3, 0));
    // Reset so that the window is not destroyed with unsaved changes.
    w.doc.modified = false;
}

// A cut circle whose crossing the doubles cannot place: "invalid value",
// the dialog stays open with the user's values and nothing changes.
TEST(GeometryDialogs, DivideRefusesACutItCannotPlace) {
    Window win;
    const int a = addPoint(win.m(), 0, -0.5);
    const int b = addPoint(win.m(), 0, 0.5);
    join(win.m(), a, b, 0, 0, 4);
    win.refit();
    win.m().segments[0].selected = true;
    win.ed.Repaint();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        // The ends are 2e200 apart and the radius is 1e200, so the circle's centre is at (0,
        // 1e200) and the circle passes through the origin, on the segment. Neighbouring doubles
        // near 1e200 are about 1e184 apart, so the crossing cannot be told from other places on a
        // segment of length 1.
        f.LabeledEdit1->setText("-1e200");
        f.LabeledEdit2->setText("1e200");
        f.LabeledEdit3->setText("1e200");
        f.LabeledEdit4->setText("1e200");
        f.LabeledEdit5->setText("1e200");
        f.Button2->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.LabeledEdit5->text(), "1e200");
        // A refused value leaves the dialog open, so the callback has to close it with the other
        // button.
        f.Button1->click();
    });
    win.ed.Divide1Click();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"invalid value"});
    EXPECT_EQ(win.m().points.size(), 2u);
    EXPECT_EQ(win.m().segments.size(), 1u);
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_FALSE(win.w.doc.modified);
}

TEST(GeometryDialogs, DividePickWithTwoPoints) {
    Window win;
    const int a = addPoint(win.m(), -1, 0);
    const int b = addPoint(win.m(), 1, 0);
    join(win.m(), a, b, 0, 1, 2);
    // These two points are there to be clicked; they span the vertical line x = 0 through the
    // middle of the segment.
    const int s = addPoint(win.m(), 0, -1);
    const int e = addPoint(win.m(), 0, 1);
    win.refit();
    win.m().segments[0].selected = true;
    win.ed.Repaint();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        EXPECT_TRUE(f.SpeedButton1->isEnabled());
        EXPECT_EQ(f.SpeedButton1->text(), "Click on 2 points");
        // The button closes the dialog and starts the pick; nothing has been divided yet.
        f.SpeedButton1->click();
    });
    win.ed.Divide1Click();
    // Mode 4 waits for the first point and mode 5 for the second. Menus and the property list are
    // locked meanwhile.
    EXPECT_EQ(win.w.mouseMode, 4);
    EXPECT_FALSE(win.menusEnabled());
    EXPECT_FALSE(win.w.ValueListEditor1->isEnabled());
    EXPECT_EQ(win.m().undoCount, 0);
    clickAt(win.w, 0, -1);
    EXPECT_EQ(win.w.mouseMode, 5);
    // Queued before the second click, because that click opens the dialog again.
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        // The fields now hold the coordinates of the picked points in the order they were clicked.
        EXPECT_EQ(f.LabeledEdit1->text(), "0");
        EXPECT_EQ(f.LabeledEdit2->text(), "-1");
        EXPECT_EQ(f.LabeledEdit3->text(), "0");
        EXPECT_EQ(f.LabeledEdit4->text(), "1");
        EXPECT_EQ(f.LabeledEdit5->text(), "0");
        f.Button2->click();
    });
    clickAt(win.w, 0, 1);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(win.w.mouseMode, 0);
    EXPECT_TRUE(win.menusEnabled());
    // The four points from before plus the crossing at (0, 0).
    ASSERT_EQ(win.m().points.size(), 5u);
    EXPECT_EQ(win.m().points[4].x, 0.0);
    EXPECT_EQ(win.m().points[4].y, 0.0);
    EXPECT_TRUE(win.w.doc.modified);
    (void)s;
    (void)e;
}

TEST(GeometryDialogs, DividePickLeavesWithEscOrRightButton) {
    Window win;
    const int a = addPoint(win.m(), -1, 0);
    const int b = addPoint(win.m(), 1, 0);
    join(win.m(), a, b);
    win.refit();
    win.m().segments[0].selected = true;
    win.ed.Repaint();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    // Opens the dialog, goes straight to the pick and checks that it waits for the first point. It
    // is reused for each way of leaving.
    auto startPick = [&] {
        dialogs.next([](QDialog& d) { dynamic_cast<TForm13&>(d).SpeedButton1->click(); });
        win.ed.Divide1Click();
        ASSERT_EQ(win.w.mouseMode, 4);
    };
    startPick();
    // Leaves while no point has been picked yet.
    click(win.w, 5, 5, Qt::RightButton);
    EXPECT_EQ(win.w.mouseMode, 0);
    EXPECT_TRUE(win.menusEnabled());
    EXPECT_TRUE(win.w.ValueListEditor1->isEnabled());

    startPick();
    // One point is picked first, so that Esc is tried in mode 5 as well.
    clickAt(win.w, -1, 0);
    EXPECT_EQ(win.w.mouseMode, 5);
    pressEscape(win.w.PaintBox1);
    EXPECT_EQ(win.w.mouseMode, 0);
    EXPECT_TRUE(win.menusEnabled());

    // In "connect points" the pick returns to that mode.
    win.w.ToolButton5->setChecked(true);
    // Checking the button from code is followed by this call so that the editor takes over the
    // mode it stands for.
    win.ed.checkMeshMode();
    startPick();
    // Sent to the window instead of the canvas this time; both must end the pick.
    pressEscape(&win.w);
    EXPECT_EQ(win.w.mouseMode, 2);
    // Holds for all three abandoned picks together: none of them left a frame.
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_EQ(win.m().segments.size(), 1u);
}

TEST(GeometryDialogs, DividePickNotOfferedInTheMeshView) {
    Window win;
    const int a = addPoint(win.m(), -1, 0);
    const int b = addPoint(win.m(), 1, 0);
    join(win.m(), a, b);
    win.refit();
    win.m().segments[0].selected = true;
    win.ed.Repaint();
    win.w.ToolButton1->setChecked(true); // the mesh view
    ScriptedDialogs dialogs;
    AnswerAll answers;
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm13&>(d);
        EXPECT_FALSE(f.SpeedButton1->isEnabled());
        // Clicking a disabled Qt button has no effect, so the dialog must still be open and no
        // pick may start.
        f.SpeedButton1->click();
        EXPECT_TRUE(f.isVisible());
        f.Button1->click();
    });
    win.ed.Divide1Click();
    EXPECT_EQ(win.w.mouseMode, 0);
    EXPECT_TRUE(win.menusEnabled());
}

TEST(GeometryDialogs, RoundCorner) {
    Window win;
    const int p = addPoint(win.m(), 0, 0);
    const int t = addPoint(win.m(), 4, 0);
    const int o = addPoint(win.m(), 0, 4);
    // Two arms of length 4 meet at a right angle in the selected point, which leaves ample room
    // for a radius of 1.
    join(win.m(), p, t, 0, 1, 4);
    join(win.m(), p, o, 0, 1, 4);
    win.refit();
    win.selectPoints({p});
    ScriptedDialogs dialogs;
    AnswerAll answers;
    // The default radius 0 rounds nothing, warns, and is still accepted.
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm14&>(d);
        EXPECT_EQ(Form14, &f);
        EXPECT_EQ(f.LabeledEdit1->text(), "0");
        f.Button1->click();
    });
    win.ed.Roundcorner1Click();
    EXPECT_EQ(answers.texts(),
              std::vector<std::string>{"WARNING! Some points could not be modified."});
    // The dialog accepted the radius, so there is a frame and a modified document even though both
    // arms are unchanged.
    EXPECT_EQ(win.m().undoCount, 1);
    EXPECT_TRUE(win.w.doc.modified);
    EXPECT_EQ(win.m().segments.size(), 2u);
    answers.clear();
    // The point is selected again, so the second run does not depend on what the first one left
    // selected.
    win.selectPoints({p});
    dialogs.next([](QDialog& d) {
        auto& f = dynamic_cast<TForm14&>(d);
        // Text that is not a number is refused with a message and keeps the dialog open, unlike
        // radius 0, which is accepted with a warning.
        f.LabeledEdit1->setText("one");
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        f.LabeledEdit1->setText("1");
        f.Button1->click();
    });
    win.ed.Roundcorner1Click();
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"invalid radius"});
    // The two arms and the arc between them. The arc is appended, so it is segment 2.
    ASSERT_EQ(win.m().segments.size(), 3u);
    EXPECT_EQ(win.m().segments[2].radius, 1.0);
    // One frame from each accepted run; the refused text added none.
    EXPECT_EQ(win.m().undoCount, 2);
    // The new point and arc are selected after the redraw.
    EXPECT_EQ(win.m().selSegments, std::vector<int>{2});
}
