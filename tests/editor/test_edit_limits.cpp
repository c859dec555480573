// What every edit keeps so that the document can be saved and opened again:
// finite numbers (a huge radius is a nearly straight arc; a result beyond the
// range of doubles is refused where it is typed) and a drawing within the
// bounds the reader accepts (refused before the work, naming the bound).
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "editor/Copy.h"
#include "editor/Divide.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/RoundCorner.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/PointDialog.h"
#include "editor/ui/SegmentDialog.h"
#include "mesh/MeshLimits.h"
#include "platform/Prompt.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"
#include "tests/editor/geometry_ops_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

using namespace edtest;

namespace {

constexpr int32_t kVersion = 1010101;

const std::string kTooManyPoints = "The drawing would have more than 1000000 points.";
const std::string kTooManySegments = "The drawing would have more than 1000000 segments.";

struct Window {
    TTarvoMain w{nullptr, {}};
    TDomainEditor& ed = editorOf(w);
    Window() {
        resizeCanvas(w, 500, 400);
        refit();
    }
    RTriangleMesh& m() { return *w.doc.mesh; }
    void refit() {
        w.doc.mesh->setTolerance(w.updateScaleData(w.coord.get()));
        ed.Repaint();
    }
    void select(std::initializer_list<int> pts, std::initializer_list<int> segs = {}) {
        m().deselect(7);
        for (int p : pts)
            m().points[p].selected = true;
        for (int s : segs)
            m().segments[s].selected = true;
        ed.Repaint();
    }
};

// A square outline (points 0-3), a free inner border (5,0)-(6,0) (points 4,
// 5, segment 4) and two lone points (10,0) and (10,3) (points 6 and 7).
void fixture(RTriangleMesh& m) {
    square(m, 0, 0, 1);
    join(m, addPoint(m, 5, 0), addPoint(m, 6, 0), 0, 0, 4);
    addPoint(m, 10, 0);
    addPoint(m, 10, 3);
}

// The document written and read back, as Save and Open do.
void expectReopens(const RDocument& doc, int segment, double radius) {
    const std::string text = tarvo::WriteDocumentText(doc, kVersion);
    EXPECT_EQ(text.find("NAN"), std::string::npos);
    EXPECT_EQ(text.find("INF"), std::string::npos);
    RDocument back;
    ASSERT_EQ(tarvo::ReadDocumentText(back, text), 0) << tarvo::LastLoadErrorText();
    ASSERT_GT(back.mesh->segments.size(), static_cast<size_t>(segment));
    EXPECT_EQ(back.mesh->segments[segment].radius, radius);
}

// The handle of a nearly straight arc over chord c: the sagitta c^2 / (8 |r|)
// off the midpoint, far below any distance the drawing resolves.
void expectNearlyStraight(const RSegment& s, double mx, double my) {
    ASSERT_TRUE(std::isfinite(s.hx) && std::isfinite(s.hy));
    EXPECT_NEAR(s.hx, mx, 1e-12);
    EXPECT_NEAR(s.hy, my, 1e-12);
}

} // namespace

TEST(HugeRadius, PropertyListKeepsANearlyStraightArcThatReopens) {
    for (const char* text : {"1e200", "-1e200", "1.7e308"}) {
        SCOPED_TRACE(text);
        Window win;
        AnswerAll prompt;
        fixture(win.m());
        win.refit();
        win.select({}, {4});
        const int scale = win.w.coord->calcPX(1) - win.w.coord->calcPX(0);
        win.ed.ValueListEditor1Validate("radius", text);
        EXPECT_TRUE(prompt.texts().empty());
        const RSegment& s = win.m().segments[4];
        EXPECT_EQ(s.radius, std::stod(text));
        expectNearlyStraight(s, 5.5, 0.0);
        EXPECT_TRUE(win.w.doc.modified);
        // The view keeps its scale: the drawing does not shrink into a corner.
        EXPECT_EQ(win.w.coord->calcPX(1) - win.w.coord->calcPX(0), scale);
        expectReopens(win.w.doc, 4, std::stod(text));
    }
}

TEST(HugeRadius, SegmentDialogKeepsANearlyStraightArcThatReopens) {
    for (const char* text : {"1e200", "-1e200", "1.7e308"}) {
        SCOPED_TRACE(text);
        Window win;
        AnswerAll prompt;
        ScriptedDialogs dialogs;
        fixture(win.m());
        win.refit();
        dialogs.next([&](QDialog& d) {
            auto& f = dynamic_cast<TForm3&>(d);
            f.LabeledEdit1->setText(text);
            f.Button1->click();
            EXPECT_FALSE(f.isVisible());
        });
        win.w.ToolButton5->click();
        clickAt(win.w, 10, 0);
        clickAt(win.w, 10, 3);
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_TRUE(prompt.texts().empty());
        ASSERT_EQ(win.m().segments.size(), 6u);
        const RSegment& s = win.m().segments[5];
        EXPECT_EQ(s.radius, std::stod(text));
        expectNearlyStraight(s, 10.0, 1.5);
        expectReopens(win.w.doc, 5, std::stod(text));
    }
}

// Two points near the top of the range of doubles: their segment's handle,
// half-way between them, is a number only while their sum is one.
TEST(HugeRadius, PropertyListRefusesAHandleBeyondTheNumberRange) {
    Window win;
    fixture(win.m());
    win.m().points[6].x = 6e307;
    win.m().points[7].x = 6e307;
    join(win.m(), 6, 7, 0, 0);
    win.refit();
    win.select({6});
    win.w.doc.modified = false;
    RTriangleMesh before{30};
    before = win.m();
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    win.ed.ValueListEditor1Validate("x", "1.7e308");
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_EQ(geomtest::compareModels(win.m(), before), "");
    EXPECT_FALSE(win.w.doc.modified);
    EXPECT_TRUE(editor::DrawingFinite(win.m()));
    // A value that stays in range is taken.
    win.ed.ValueListEditor1Validate("x", "8e307");
    EXPECT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(win.m().points[6].x, 8e307);
    EXPECT_TRUE(editor::DrawingFinite(win.m()));
}

// A shift whose repeats run past the range of doubles: "Invalid Value", the
// dialog stays open, nothing is copied or moved and no frame is recorded.
TEST(HugeRadius, MoveCopyRefusesAShiftThatOverflows) {
    struct Case {
        const char* caption;
        bool autoConnect;
        const char* dx;
        const char* repeat;
    };
    const Case cases[] = {
        {"Copy", false, "1e308", "2"},
        {"Copy", true, "1e308", "2"},
        {"Copy", false, "6e307", "3"},
        {"Move", false, "1.7e308", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.dx + " x" + c.repeat);
        Window win;
        fixture(win.m());
        win.m().points[6].x = 1e308;
        win.refit();
        win.select({6});
        RTriangleMesh before{30};
        before = win.m();
        AnswerAll prompt;
        ScriptedDialogs dialogs;
        bool leftOpen = false;
        dialogs.next([&](QDialog& d) {
            auto& f = dynamic_cast<TForm6&>(d);
            f.RadioButton1->click();
            f.LabeledEdit1->setText(c.dx);
            f.LabeledEdit3->setText(c.repeat);
            f.CheckBox1->setChecked(c.autoConnect);
            f.Button1->click();
            leftOpen = f.isVisible();
        });
        if (std::string(c.caption) == "Copy")
            win.ed.Copy1Click();
        else
            win.ed.Move1Click();
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_TRUE(leftOpen);
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
        EXPECT_EQ(geomtest::compareModels(win.m(), before), "");
        EXPECT_TRUE(editor::DrawingFinite(win.m()));
    }
}

namespace {

// Far-away points, hidden from the view, up to `count` points in all.
void fillPoints(RTriangleMesh& m, size_t count) {
    m.points.reserve(count);
    for (size_t i = m.points.size(); i < count; ++i) {
        RPoint p;
        p.x = 1e6 + static_cast<double>(i);
        p.y = 1e6;
        p.group = m.groupCount++;
        p.excluded = true;
        m.points.push_back(p);
    }
}

// Hidden segments between two far-away points, up to `count` in all; they
// take room only (the refusals come before any check would look at them).
void fillSegments(RTriangleMesh& m, size_t count) {
    const int a = addPoint(m, -1e6, -1e6);
    const int b = addPoint(m, -1e6 + 1, -1e6);
    m.points[a].excluded = m.points[b].excluded = true;
    RSegment s;
    s.start = a;
    s.end = b;
    s.type = 0;
    s.hx = -1e6 + 0.5;
    s.hy = -1e6;
    s.excluded = true;
    m.segments.reserve(count);
    while (m.segments.size() < count)
        m.segments.push_back(s);
}

RTransform shiftBy(double dx, int repeat) {
    RTransform t;
    t.kind = RTransform::Shift;
    t.dx = dx;
    t.repeat = repeat;
    return t;
}

} // namespace

// Each edit that adds points or segments, with the drawing at (or near) its
// bound: refused before any work with the bound named, the model as before.
TEST(DrawingBounds, EditsPastTheBoundAreRefused) {
    struct Case {
        const char* name;
        std::function<void(RTriangleMesh&)> setUp;
        std::function<void(RTriangleMesh&)> edit; // throws RRefusedEdit or shows the message
        std::string message;
    };
    const Case cases[] = {
        {"add point", [](RTriangleMesh& m) { fillPoints(m, kMaxDrawingPoints); },
         [](RTriangleMesh& m) { EXPECT_FALSE(editor::AddPoint(m, 20, 20)); }, ""},
        {"connect", [](RTriangleMesh& m) { fillSegments(m, kMaxDrawingSegments); },
         [](RTriangleMesh& m) {
             double delp = 0;
             EXPECT_EQ(editor::SegmentDialogApply(m, delp, 6, 7, 0, 0, 1, 0, 1, false),
                       editor::segTooMany);
         },
         kTooManySegments},
        {"copy",
         [](RTriangleMesh& m) {
             fillPoints(m, kMaxDrawingPoints);
             m.points[6].selected = true;
         },
         [](RTriangleMesh& m) { CopySelection(m, shiftBy(1, 1)); }, kTooManyPoints},
        {"copy with repeat",
         [](RTriangleMesh& m) {
             fillPoints(m, kMaxDrawingPoints - 5);
             m.points[6].selected = true;
         },
         [](RTriangleMesh& m) { CopySelection(m, shiftBy(1, 6)); }, kTooManyPoints},
        {"copy of a segment",
         [](RTriangleMesh& m) {
             fillSegments(m, kMaxDrawingSegments - 2);
             m.segments[4].selected = true;
         },
         [](RTriangleMesh& m) { CopySelection(m, shiftBy(0.25, 3)); }, kTooManySegments},
        {"auto-connected copy",
         [](RTriangleMesh& m) {
             fillSegments(m, kMaxDrawingSegments);
             m.points[6].selected = true;
         },
         [](RTriangleMesh& m) {
             std::vector<RAutoConnect> plan;
             CopySelectionAutoConnect(m, shiftBy(1, 1), 0, plan);
         },
         kTooManySegments},
        {"divide",
         [](RTriangleMesh& m) {
             fillPoints(m, kMaxDrawingPoints);
             m.segments[4].selected = true;
         },
         [](RTriangleMesh& m) {
             RCut cut;
             cut.sx = cut.ex = 5.5;
             DivideSegment(m, cut);
         },
         kTooManyPoints},
        {"round corner",
         [](RTriangleMesh& m) {
             fillPoints(m, kMaxDrawingPoints);
             m.points[0].selected = true;
         },
         [](RTriangleMesh& m) { RoundCorners(m, 0.25, 0); }, kTooManyPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RTriangleMesh m(30);
        fixture(m);
        m.deselect(7);
        c.setUp(m);
        geomtest::rebuildSelection(m);
        const size_t points = m.points.size(), segments = m.segments.size();
        const RSegment s4 = m.segments[4];
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        std::string refused;
        try {
            c.edit(m);
        } catch (const editor::RRefusedEdit& e) {
            refused = e.what();
        }
        if (refused.empty() && !prompt.texts().empty()) refused = prompt.texts().front();
        EXPECT_EQ(refused, c.message);
        EXPECT_EQ(m.points.size(), points);
        EXPECT_EQ(m.segments.size(), segments);
        EXPECT_EQ(m.undoCount, 0);
        EXPECT_TRUE(geomtest::sameSegment(m.segments[4], s4));
        EXPECT_EQ(m.points[0].x, 0.0);
    }
}

// Up to the bound an edit still goes through.
TEST(DrawingBounds, CopiesThatFillTheDrawingExactlyAreMade) {
    RTriangleMesh m(30);
    fixture(m);
    m.deselect(7);
    fillPoints(m, kMaxDrawingPoints - 3);
    m.points[6].selected = true;
    geomtest::rebuildSelection(m);
    EXPECT_EQ(CopySelection(m, shiftBy(1, 3)), 0);
    EXPECT_EQ(m.points.size(), static_cast<size_t>(kMaxDrawingPoints));
    EXPECT_EQ(m.undoCount, 1);
    EXPECT_EQ(editor::DrawingBoundMessage(m, 1, 0), kTooManyPoints);
    EXPECT_EQ(editor::DrawingBoundMessage(m, 0, 1), "");
}

// Through the window: Copy with a repeat that would pass the bound says so
// at once, before the remake question, and keeps its dialog open; the point
// dialog at the bound says so and closes.
TEST(DrawingBounds, DialogsSayWhichBoundAndChangeNothing) {
    Window win;
    fixture(win.m());
    fillPoints(win.m(), kMaxDrawingPoints - 100);
    win.m().state = 2; // a mesh exists: the question must not be asked
    win.refit();
    win.select({6});
    const size_t points = win.m().points.size();
    AnswerAll prompt;
    ScriptedDialogs dialogs;
    bool leftOpen = false;
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm6&>(d);
        f.RadioButton1->click();
        f.LabeledEdit1->setText("1");
        f.LabeledEdit3->setText("200000");
        f.Button1->click();
        leftOpen = f.isVisible();
    });
    win.ed.Copy1Click();
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{kTooManyPoints});
    EXPECT_EQ(win.m().points.size(), points);
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_EQ(win.m().state, 2);

    fillPoints(win.m(), kMaxDrawingPoints);
    win.m().state = 1;
    win.refit();
    prompt.clear();
    bool closed = false;
    dialogs.next([&](QDialog& d) {
        auto& f = dynamic_cast<TForm2&>(d);
        f.LabeledEdit1->setText("20");
        f.LabeledEdit2->setText("20");
        f.Button1->click();
        closed = !f.isVisible();
    });
    win.w.ToolButton4->click();
    clickAt(win.w, 3, 3);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_TRUE(closed);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{kTooManyPoints});
    EXPECT_EQ(win.m().points.size(), static_cast<size_t>(kMaxDrawingPoints));
    EXPECT_EQ(win.m().undoCount, 0);
}

// Numbers the document cannot store back: the largest doubles round past the
// largest at 15 digits, and a chord between two far points overflows its
// squares. Each such edit is refused and changes nothing; the numbers just
// inside stay usable and the document reopens with them.
TEST(StorableNumbers, EditsThatWouldStoreANumberThatDoesNotReadBackAreRefused) {
    const double kLargestStored = 1.79769313486231e308; // 15 digits below DBL_MAX
    {
        RTriangleMesh m{30};
        fixture(m);
        const size_t n = m.points.size();
        EXPECT_FALSE(editor::AddPoint(m, DBL_MAX, 0));
        EXPECT_FALSE(editor::AddPoint(m, 0, -DBL_MAX));
        EXPECT_EQ(m.points.size(), n);
        EXPECT_TRUE(editor::AddPoint(m, kLargestStored, 0));
        EXPECT_TRUE(editor::AddPoint(m, 0, -kLargestStored));
        EXPECT_TRUE(editor::DrawingFinite(m));
    }
    struct Case {
        const char* name;
        double x6, y6, x7, y7; // the two lone points joined with "standard"
        bool taken;
    };
    const Case cases[] = {
        // The squares overflow, the length does not: sqrt(2) * 1e154.
        {"far apart, length in range", 0, 1e154, 1e154, 0, true},
        {"length beyond the number range", -1.7e308, 0, 1.7e308, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        RTriangleMesh& m = *doc.mesh;
        fixture(m);
        m.points[6].x = c.x6;
        m.points[6].y = c.y6;
        m.points[7].x = c.x7;
        m.points[7].y = c.y7;
        doc.delp = 0.25;
        const size_t segments = m.segments.size();
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        const int r = editor::SegmentDialogApply(m, doc.delp, 6, 7, 0, 0, 4, 0, 1, true);
        if (c.taken) {
            EXPECT_EQ(r, editor::segAdded);
            EXPECT_TRUE(prompt.texts().empty());
            EXPECT_DOUBLE_EQ(doc.delp, std::hypot(c.x7 - c.x6, c.y7 - c.y6) / 4);
            const std::string text = tarvo::WriteDocumentText(doc, kVersion);
            RDocument back;
            ASSERT_EQ(tarvo::ReadDocumentText(back, text), 0) << tarvo::LastLoadErrorText();
            EXPECT_NEAR(back.delp, doc.delp, 1e-14 * doc.delp); // stored at 15 digits
        } else {
            EXPECT_EQ(r, editor::segOutOfRange);
            EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
            EXPECT_EQ(m.segments.size(), segments);
            EXPECT_EQ(doc.delp, 0.25);
        }
    }
}

// A triangle as wide as the number range: the region its closing segment
// would make has no area the outline search can measure. The segment is
// refused with one message, and the drawing, its undo ring and the standard
// length stay as they were.
TEST(StorableNumbers, AClosingSegmentWhoseRegionCannotBeStoredIsRefused) {
    RDocument doc;
    RTriangleMesh& m = *doc.mesh;
    const int a = addPoint(m, -1e308, 0);
    const int b = addPoint(m, 1e308, 0);
    const int c = addPoint(m, 0, 1e308);
    join(m, a, b, 0, 1);
    join(m, b, c, 0, 1);
    doc.delp = 0.25;
    const std::string before = tarvo::WriteDocumentText(doc, kVersion);
    const int undoBefore = m.undoCount;
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    EXPECT_EQ(editor::SegmentDialogApply(m, doc.delp, c, a, 0, 0, 4, 1, 1, true),
              editor::segOutOfRange);
    EXPECT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(tarvo::WriteDocumentText(doc, kVersion), before);
    EXPECT_EQ(m.undoCount, undoBefore);
    EXPECT_TRUE(editor::DrawingFinite(m));
}
