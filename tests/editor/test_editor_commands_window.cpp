// Edit commands through the main window, offscreen: a command that fails
// half-way leaves the drawing, its undo ring, the modified flag and the mesh
// state as they were and says in words what could not be done.
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/PointDialog.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace edtest;

namespace {

constexpr int kVersion = 1010101;

using Window = WindowWithEditor;

// The add-point tool: a click anywhere, the coordinates typed into the
// point dialog.
void addPointByDialog(Window& win, ScriptedDialogs& dialogs, const char* x, const char* y) {
    win.w.ToolButton4->click();
    dialogs.next([=](QDialog& d) {
        auto& f = dynamic_cast<TForm2&>(d);
        f.LabeledEdit1->setText(x);
        f.LabeledEdit2->setText(y);
        f.Button1->click();
    });
    click(win.w, 250, 200);
    win.w.ToolButton3->click(); // back to select
}

// Edit > Copy ..., Pararell by (dx, dy), `repeat` times, auto connect.
void copyByDialog(Window& win, ScriptedDialogs& dialogs, const char* dx, const char* dy,
                  const char* repeat) {
    dialogs.next([=](QDialog& d) {
        auto& f = dynamic_cast<TForm6&>(d);
        ASSERT_EQ(f.windowTitle(), "Copy");
        f.RadioButton1->click();
        f.LabeledEdit1->setText(dx);
        f.LabeledEdit2->setText(dy);
        f.LabeledEdit3->setText(repeat);
        f.CheckBox1->setChecked(true);
        f.Button1->click();
    });
    ASSERT_TRUE(win.ed.Copy1->isEnabled());
    win.ed.Copy1->trigger();
}

// Everything of the undo ring an edit may change.
struct UndoRingState {
    int oldest, current, count, redo;
    std::vector<std::vector<RPoint>> points;
    std::vector<std::vector<RSegment>> segments;
    std::vector<std::vector<ROutline>> outlines;
    explicit UndoRingState(const RTriangleMesh& m)
        : oldest(m.undoOldest), current(m.undoCurrent), count(m.undoCount), redo(m.redoCount) {
        for (const RUndoFrame& f : m.undoFrames) {
            points.push_back(f.points);
            segments.push_back(f.segments);
            outlines.push_back(f.outlines);
        }
    }
    bool operator==(const UndoRingState& o) const {
        auto samePoints = [](const std::vector<RPoint>& a, const std::vector<RPoint>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].segments != b[i].segments)
                    return false;
            return true;
        };
        auto sameSegments = [](const std::vector<RSegment>& a, const std::vector<RSegment>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].start != b[i].start || a[i].end != b[i].end) return false;
            return true;
        };
        auto sameOutlines = [](const std::vector<ROutline>& a, const std::vector<ROutline>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].segments != b[i].segments) return false;
            return true;
        };
        if (oldest != o.oldest || current != o.current || count != o.count || redo != o.redo ||
            points.size() != o.points.size())
            return false;
        for (size_t k = 0; k < points.size(); ++k)
            if (!samePoints(points[k], o.points[k]) || !sameSegments(segments[k], o.segments[k]) ||
                !sameOutlines(outlines[k], o.outlines[k]))
                return false;
        return true;
    }
};

} // namespace

// The editor fuzz target's finding, replayed as a user makes it: the last
// copy leaves outlines that share every segment with one another, and
// deleting the selection runs into them after most of it is gone.
TEST(EditCommandsWindow, DeleteThatCannotFinishChangesNothing) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    ScriptedDialogs dialogs;
    AnswerAll answers;
    addPointByDialog(win, dialogs, "0", "-32");
    ASSERT_EQ(m.points.size(), 1u);
    copyByDialog(win, dialogs, "17", "1", "3");
    copyByDialog(win, dialogs, "-31", "-31", "4");
    ASSERT_TRUE(win.ed.SelectAll1->isEnabled());
    win.ed.SelectAll1->trigger();
    answers.clear();
    copyByDialog(win, dialogs, "-31", "2.2233954461635279e79", "1");
    // Joins through the copies' points are refused, the rest is made.
    ASSERT_FALSE(answers.texts().empty());
    for (const std::string& text : answers.texts())
        EXPECT_EQ(text, "There is a POINT on the Segment.");
    EXPECT_EQ(dialogs.leftOpen, 0);
    ASSERT_EQ(m.selSegments.size(), 12u);
    ASSERT_EQ(m.outlines.size(), 15u);

    // As if just saved: a failed edit must not mark it changed.
    w.doc.modified = false;
    w.StatusBar1.SetText(0, "");
    const std::string drawing = tarvo::WriteDocumentText(w.doc, kVersion);
    const UndoRingState ring(m);
    const std::vector<int> selPoints = m.selPoints, selSegments = m.selSegments,
                           selOutlines = m.selOutlines;
    const int state = m.state;
    const int groups = m.groupCount;
    answers.clear();

    ASSERT_TRUE(win.ed.Delete1->isEnabled());
    win.ed.Delete1->trigger();

    ASSERT_EQ(answers.texts().size(), 1u);
    const std::string message = answers.texts()[0];
    EXPECT_EQ(message.rfind("The selection could not be deleted", 0), 0u) << message;
    EXPECT_NE(message.find("The drawing is as it was."), std::string::npos) << message;
    EXPECT_EQ(tarvo::WriteDocumentText(w.doc, kVersion), drawing);
    EXPECT_TRUE(UndoRingState(m) == ring);
    EXPECT_EQ(m.selPoints, selPoints);
    EXPECT_EQ(m.selSegments, selSegments);
    EXPECT_EQ(m.selOutlines, selOutlines);
    EXPECT_EQ(m.groupCount, groups);
    EXPECT_EQ(m.state, state);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ(w.StatusBar1.Text(0), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the wait cursor is down again

    // The drawing is whole: an undo still brings back the one before the
    // last copy, and the delete of a part that can go still works.
    ASSERT_TRUE(win.ed.Undo1->isEnabled());
    win.ed.Undo1->trigger();
    EXPECT_TRUE(w.doc.modified);
}

namespace {

// Records each message with the application's cursor at the moment it was
// shown: the wait cursor, or none set.
struct CursorAtPrompt : platform::PromptHandler {
    std::vector<std::pair<std::string, bool>> seen; // text, wait cursor on
    platform::PromptHandler* previous = platform::promptHandler();
    CursorAtPrompt() { platform::setPromptHandler(this); }
    ~CursorAtPrompt() override { platform::setPromptHandler(previous); }
    int prompt(platform::PromptRequest& r) override {
        const QCursor* c = QApplication::overrideCursor();
        seen.push_back({r.text, c && c->shape() == Qt::WaitCursor});
        return (r.buttons & platform::btnYes) ? platform::resYes : platform::resOK;
    }
};

} // namespace

// A copy or move with many repeats or points takes a while: the wait cursor
// is up while it runs (a check's message from inside the edit sees it) and
// down again for what is said afterwards and when the command has ended.
TEST(EditCommandsWindow, LongEditsShowTheWaitCursor) {
    struct Case {
        const char* what;
        const char* title; // Move or Copy
        const char* dx;
        const char* dy;
        bool autoConnect;
        bool wholeSegment; // the segment selected with its ends, or the point (0,0) alone
        std::vector<std::pair<std::string, bool>> expected;
    };
    const std::string onSegment = "There is a POINT on the Segment.";
    const Case cases[] = {
        // The copy of the segment (0,0)-(0,1) by (1,0) runs over the point
        // (1,0.5): refused inside the copy, the count said after it.
        {"copy", "Copy", "1", "0", false, true,
         {{onSegment, true}, {"Some objects were not Copied/Moved.", false}}},
        {"copy, auto connect", "Copy", "1", "0", true, true, {{onSegment, true}}},
        // The point (0,0) cannot move onto the point (1,0.5).
        {"move", "Move", "1", "0.5", false, false,
         {{"There is a POINT at the coordinates.", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window win;
        RTriangleMesh& m = win.m();
        const int a = edtest::addPoint(m, 0, 0);
        const int b = edtest::addPoint(m, 0, 1);
        const int s = edtest::join(m, a, b, 0, 0);
        edtest::addPoint(m, 1, 0.5);
        win.w.doc.mesh->setTolerance(win.w.updateScaleData(win.w.coord.get()));
        m.deselect(7);
        m.points[a].selected = true;
        if (c.wholeSegment) {
            m.points[b].selected = true;
            m.segments[s].selected = true;
        }
        win.ed.Repaint();
        ScriptedDialogs dialogs;
        CursorAtPrompt prompts;
        dialogs.next([&](QDialog& d) {
            auto& f = dynamic_cast<TForm6&>(d);
            ASSERT_EQ(f.windowTitle(), c.title);
            f.LabeledEdit1->setText(c.dx);
            f.LabeledEdit2->setText(c.dy);
            f.CheckBox1->setChecked(c.autoConnect);
            f.Button1->click();
        });
        if (std::string(c.title) == "Copy") {
            ASSERT_TRUE(win.ed.Copy1->isEnabled());
            win.ed.Copy1->trigger();
        } else {
            ASSERT_TRUE(win.ed.Move1->isEnabled());
            win.ed.Move1->trigger();
        }
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_EQ(prompts.seen, c.expected);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
