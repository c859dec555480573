// The property list of the selection and conditional selection: rows, the
// key filter and whole-label check, the edits with their checks and the
// rollback of a refused move; the Clear/AND/OR table.
#include "app/ui/TarvoMain.h"
#include "editor/CondSelect.h"
#include "editor/PropertyList.h"
#include "editor/Selection.h"
#include "editor/ui/ConditionalSelectUI.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/PropertyListUI.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "platform/Prompt.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace edtest;

namespace {

struct Window : WindowWithEditor {
    void select(std::initializer_list<int> pts, std::initializer_list<int> segs = {},
                std::initializer_list<int> outs = {}) {
        m().deselect(7);
        for (int p : pts)
            m().points[p].selected = true;
        for (int s : segs)
            m().segments[s].selected = true;
        for (int o : outs)
            m().outlines[o].selected = true;
        ed.Repaint();
    }
    std::string cell(const std::string& key) const {
        for (int r = 0; r < w.ValueListEditor1->rowCount(); ++r)
            if (w.ValueListEditor1->item(r, 0)->text().toStdString() == key)
                return w.ValueListEditor1->item(r, 1)->text().toStdString();
        return "<none>";
    }
    bool editable(const std::string& key) const {
        for (int r = 0; r < w.ValueListEditor1->rowCount(); ++r)
            if (w.ValueListEditor1->item(r, 0)->text().toStdString() == key)
                return (w.ValueListEditor1->item(r, 1)->flags() & Qt::ItemIsEditable) != 0;
        return false;
    }
};

// Square outline 0-3 (segments 0-3), a free inner border 4 (5,0)-(6,0)
// (segment 4) and lone points 6 (10,0) and 7 (10,3).
void fixture(RTriangleMesh& m) {
    square(m, 0, 0, 1);
    const int a = addPoint(m, 5, 0);
    const int b = addPoint(m, 6, 0);
    join(m, a, b, 0, 0, 4);
    addPoint(m, 10, 0);
    addPoint(m, 10, 3);
    ASSERT_EQ(m.outlines.size(), 1u);
    ASSERT_EQ(m.segments.size(), 5u);
}

bool sameModel(const RTriangleMesh& a, const RTriangleMesh& b) {
    if (a.points.size() != b.points.size() || a.segments.size() != b.segments.size() ||
        a.outlines.size() != b.outlines.size() || a.groupCount != b.groupCount)
        return false;
    for (size_t i = 0; i < a.points.size(); ++i) {
        const RPoint &p = a.points[i], &q = b.points[i];
        if (p.x != q.x || p.y != q.y || p.mark != q.mark || p.segments != q.segments ||
            p.selected != q.selected || p.group != q.group)
            return false;
    }
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const RSegment &s = a.segments[i], &t = b.segments[i];
        if (s.radius != t.radius || s.hx != t.hx || s.hy != t.hy || s.bias != t.bias ||
            s.division != t.division || s.type != t.type || s.label != t.label)
            return false;
    }
    for (size_t i = 0; i < a.outlines.size(); ++i)
        if (a.outlines[i].segments != b.outlines[i].segments ||
            a.outlines[i].region != b.outlines[i].region)
            return false;
    return true;
}

TEST(PropertyList, RowsShowCommonValuesAndPinnedPointsReadOnly) {
    Window win;
    fixture(win.m());
    // A corner of the closed outline: x and y read-only.
    win.select({0, 1});
    EXPECT_EQ(win.cell("x"), "");
    EXPECT_EQ(win.cell("y"), "0");
    EXPECT_FALSE(win.editable("x"));
    EXPECT_FALSE(win.editable("y"));
    EXPECT_EQ(win.cell("radius"), "<none>");
    // The free segment's ends are not pinned.
    win.select({4, 5});
    EXPECT_EQ(win.cell("x"), "");
    EXPECT_EQ(win.cell("y"), "0");
    EXPECT_TRUE(win.editable("x"));
    // Segments: common values, differing ones empty; type is a pick list.
    win.m().segments[4].label = "wall";
    win.m().segments[0].label = "WALL";
    win.select({}, {0, 4});
    EXPECT_EQ(win.cell("radius"), "0");
    EXPECT_EQ(win.cell("number of mesh"), "");
    EXPECT_EQ(win.cell("type"), "");
    EXPECT_EQ(win.cell("label"), "WALL"); // segment labels compare without case
    EXPECT_EQ(win.cell("region"), "<none>");
    EXPECT_EQ(TPropertyList::GetPickList("type"), (QStringList{"InnerBorder", "Outline"}));
    // An outline alone: region and its label; nothing selected: no rows.
    win.select({}, {}, {0});
    EXPECT_EQ(win.cell("region"), "0");
    EXPECT_EQ(win.cell("label"), "");
    EXPECT_EQ(win.w.ValueListEditor1->rowCount(), 2);
    win.select({});
    EXPECT_EQ(win.w.ValueListEditor1->rowCount(), 0);
    EXPECT_TRUE(win.w.ValueListEditor1->isEnabled());
}

TEST(PropertyList, PinnedTestMatchesTheLoopScan) {
    RTriangleMesh m(10);
    fixture(m);
    const std::vector<char> bits = editor::SegmentsInLoops(m);
    for (int p = 0; p < static_cast<int>(m.points.size()); ++p)
        EXPECT_EQ(editor::MustBeFixedPt(m, bits, p), editor::MustBeFixedPt(m, p)) << p;
}

struct EditCase {
    const char* key;
    const char* value;
    double expectRadius, expectBias;
    int expectDivision, expectCode;
    const char* refusal; // the message of a refused value (nothing changed), or none
};

const char* const kInvalid = "Invalid Value";
const char* const kDivisions = "The number of divisions must be from 1 to 100000.";

TEST(PropertyList, EditTable) {
    const EditCase cases[] = {
        {"bias", "1.5", 0, 0.999, 4, 1, nullptr},
        {"bias", "-1", 0, -0.999, 4, 1, nullptr},
        {"bias", "0.25", 0, 0.25, 4, 1, nullptr},
        {"bias", "O.5", 0, 0, 4, 1, kInvalid},
        {"number of mesh", "2.5", 0, 0, 4, 1, kInvalid},
        {"number of mesh", "7", 0, 0, 7, 1, nullptr},
        {"number of mesh", "abc", 0, 0, 4, 1, kInvalid},
        // Beyond the bound the segment dialog keeps, refused as it refuses
        // them, never stored as the nearest allowed count.
        {"number of mesh", "1", 0, 0, 1, 1, nullptr},
        {"number of mesh", "100000", 0, 0, 100000, 1, nullptr},
        {"number of mesh", "100001", 0, 0, 4, 1, kDivisions},
        {"number of mesh", "999999999", 0, 0, 4, 1, kDivisions},
        {"number of mesh", "0", 0, 0, 4, 1, kDivisions},
        {"number of mesh", "-5", 0, 0, 4, 1, kDivisions},
        {"radius", "letters", 0.75, 0, 4, 1, kInvalid},
        {"radius", "O.5", 0.75, 0, 4, 1, kInvalid},
        {"radius", "0.6", 0.6, 0, 4, 1, nullptr},
        {"boundary code", "-3", 0, 0, 4, 0, nullptr},
        {"boundary code", "12", 0, 0, 4, 12, nullptr},
        {"boundary code", "1,5", 0, 0, 4, 1, kInvalid},
    };
    for (const EditCase& c : cases) {
        Window win;
        platform::ScriptedPrompt prompt;
        fixture(win.m());
        RSegment& seg = win.m().segments[4];
        seg.boundaryCode = 1;
        if (std::string(c.key) == "radius") {
            // An arc, so that a value taken as 0 would show.
            seg.radius = 0.75;
            RTriangleMesh::segmentHandle(5, 0, 6, 0, seg.radius, seg.hx, seg.hy);
        }
        const std::string shown = std::string(c.key) == "radius" ? "0.75"
                                  : std::string(c.key) == "number of mesh" ? "4"
                                  : std::string(c.key) == "boundary code"  ? "1"
                                                                           : "0";
        win.w.doc.modified = false;
        win.select({}, {4});
        ASSERT_EQ(win.cell(c.key), shown) << c.key;
        win.ed.ValueListEditor1Validate(c.key, c.value);
        const RSegment& s = win.m().segments[4];
        const std::string what = std::string(c.key) + " " + c.value;
        EXPECT_DOUBLE_EQ(s.radius, c.expectRadius) << what;
        EXPECT_DOUBLE_EQ(s.bias, c.expectBias) << what;
        EXPECT_EQ(s.division, c.expectDivision) << what;
        EXPECT_EQ(s.boundaryCode, c.expectCode) << what;
        if (c.refusal) {
            EXPECT_EQ(prompt.texts(), std::vector<std::string>{c.refusal}) << what;
            EXPECT_FALSE(win.w.doc.modified) << what;
            EXPECT_EQ(win.w.StatusBar1.Text(0), "") << what;
            EXPECT_EQ(win.m().undoCount, 0) << what;
            EXPECT_EQ(win.cell(c.key), shown) << what << ": the old value again";
            continue;
        }
        EXPECT_TRUE(win.w.doc.modified) << what;
        EXPECT_EQ(win.w.StatusBar1.Text(0), "Changed") << what;
        EXPECT_TRUE(prompt.texts().empty()) << what;
        EXPECT_EQ(win.m().undoCount, 1) << "one undo frame";
        // The list shows the stored value again.
        if (std::string(c.key) == "number of mesh") {
            EXPECT_EQ(win.cell("number of mesh"), std::to_string(c.expectDivision));
        }
    }
}

// The grid as the user works it: Enter on a row that is not being edited
// applies the value it shows; a typed value that does not convert is
// refused with a message and the old value shows again.
TEST(PropertyList, EnterOnARowAndRefusedTextThroughTheGrid) {
    Window win;
    AnswerAll prompt;
    fixture(win.m());
    RSegment& seg = win.m().segments[4];
    seg.radius = 0.75;
    RTriangleMesh::segmentHandle(5, 0, 6, 0, seg.radius, seg.hx, seg.hy);
    QTableWidget* g = win.w.ValueListEditor1;
    auto rowOf = [g](const char* key) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == key) return r;
        return -1;
    };
    win.w.show();
    win.select({}, {4});
    const int radius = rowOf("radius");
    ASSERT_GE(radius, 0);

    // Enter without an open editor: the same value applied, the document changed.
    win.w.doc.modified = false;
    g->setCurrentCell(radius, 1);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(prompt.texts().empty());
    EXPECT_DOUBLE_EQ(win.m().segments[4].radius, 0.75);
    EXPECT_TRUE(win.w.doc.modified);
    EXPECT_EQ(win.w.StatusBar1.Text(0), "Changed");
    EXPECT_EQ(win.m().undoCount, 1);
    EXPECT_EQ(win.cell("radius"), "0.75");

    // "O.5" (a letter O) typed as the radius: refused, the arc stays.
    auto typeInto = [&](int row, const char* text) { typeIntoCell(g, row, text); };
    win.w.doc.modified = false;
    win.w.StatusBar1.SetText(0, "");
    typeInto(radius, "O.5");
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_DOUBLE_EQ(win.m().segments[4].radius, 0.75);
    EXPECT_FALSE(win.w.doc.modified);
    EXPECT_EQ(win.m().undoCount, 1);
    EXPECT_EQ(win.cell("radius"), "0.75");

    // The same for "x" of the free segment's ends: no point moves to 0.
    prompt.clear();
    win.select({4, 5});
    const int x = rowOf("x");
    ASSERT_GE(x, 0);
    typeInto(x, "O.5");
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_EQ(win.m().points[4].x, 5);
    EXPECT_EQ(win.m().points[5].x, 6);
    EXPECT_FALSE(win.w.doc.modified);
    EXPECT_EQ(win.cell("x"), "");
    // A value that converts still moves them, through the editor's Enter.
    typeInto(rowOf("y"), "2");
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid Value"});
    EXPECT_EQ(win.m().points[4].y, 2);
    EXPECT_EQ(win.m().points[5].y, 2);
    EXPECT_TRUE(win.w.doc.modified);
    EXPECT_EQ(win.cell("y"), "2");
    win.w.doc.modified = false;
}

TEST(PropertyList, EmptyValueDoesNothingButEmptyLabelClears) {
    Window win;
    fixture(win.m());
    win.m().segments[4].label = "in";
    win.w.doc.modified = false;
    win.select({}, {4});
    win.ed.ValueListEditor1Validate("bias", "   ");
    EXPECT_FALSE(win.w.doc.modified);
    EXPECT_EQ(win.m().undoCount, 0);
    win.ed.ValueListEditor1Validate("label", "");
    EXPECT_EQ(win.m().segments[4].label, "");
    EXPECT_TRUE(win.w.doc.modified);
}

TEST(PropertyList, LabelsAreCheckedAsAWholeValue) {
    for (const char* bad : {"a b", "a,b", "\"q\"", "a\tb", "x\xc2\xa0y", "bad\xff"}) {
        Window win;
        fixture(win.m());
        win.m().segments[4].label = "old";
        win.w.doc.modified = false;
        win.select({}, {4}, {0});
        win.ed.ValueListEditor1Validate("label", bad);
        EXPECT_EQ(win.m().segments[4].label, "old") << bad;
        EXPECT_EQ(win.m().outlines[0].label, "") << bad;
        EXPECT_FALSE(win.w.doc.modified) << bad;
        EXPECT_EQ(win.m().undoCount, 0) << bad;
        EXPECT_EQ(win.cell("label"), "") << "segment and outline labels differ";
    }
    Window win;
    fixture(win.m());
    win.select({}, {4}, {0});
    win.ed.ValueListEditor1Validate("label", "inlet_2");
    EXPECT_EQ(win.m().segments[4].label, "inlet_2");
    EXPECT_EQ(win.m().outlines[0].label, "inlet_2");
    EXPECT_TRUE(editor::LabelAllowed("Ölfluss-1.5"));
}

TEST(PropertyList, KeyFilterDropsTypedAndPastedPunctuation) {
    for (char32_t c :
         {U' ', U'!', U'"', U'#', U'(', U')', U',', U'/', U':', U'@', U'[', U'^', U'`', U'{', U'~'})
        EXPECT_FALSE(editor::PropertyCharAllowed(c)) << static_cast<int>(c);
    for (char32_t c : {U'a', U'Z', U'0', U'+', U'-', U'.', U'*', U'_', U'\u00e9'})
        EXPECT_TRUE(editor::PropertyCharAllowed(c)) << static_cast<int>(c);

    // Through the grid's editor: a paste of "a b" is not taken, a typed
    // blank neither; Enter commits what is left.
    Window win;
    fixture(win.m());
    win.select({}, {4});
    QTableWidget* g = win.w.ValueListEditor1;
    int labelRow = -1;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == "label") labelRow = r;
    ASSERT_GE(labelRow, 0);
    win.w.show();
    g->setCurrentCell(labelRow, 1);
    g->editItem(g->item(labelRow, 1));
    auto* edit = g->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->insert("a b"); // as a paste inserts
    EXPECT_EQ(edit->text(), "");
    QTest::keyClicks(edit, "in let");
    EXPECT_EQ(edit->text(), "inlet");
    QTest::keyClick(edit, Qt::Key_Return);
    // The commit and the edit are both queued.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(win.m().segments[4].label, "inlet");
    EXPECT_EQ(win.cell("label"), "inlet");
}

TEST(PropertyList, RefusedMoveLeavesTheModelAsBefore) {
    Window win;
    platform::ScriptedPrompt prompt;
    fixture(win.m());
    // Point 6 moves first and passes; point 7 would then meet it.
    win.select({6, 7});
    for (RPoint& p : win.m().points)
        p.mark = 5;
    RTriangleMesh before(10);
    before.points = win.m().points;
    before.segments = win.m().segments;
    before.outlines = win.m().outlines;
    before.groupCount = win.m().groupCount;
    win.ed.ValueListEditor1Validate("y", "0");
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"There is a POINT at the coordinates."});
    EXPECT_TRUE(sameModel(win.m(), before));
    EXPECT_FALSE(win.ed.mwSnapshot.held());
    EXPECT_EQ(win.m().undoCount, 0);
    EXPECT_EQ(win.cell("y"), "");

    // Onto a segment: refused as well.
    win.select({6});
    win.ed.ValueListEditor1Validate("x", "5.5");
    EXPECT_EQ(prompt.texts().back(), "The Point is on the Segment.");
    EXPECT_EQ(win.m().points[6].x, 10);

    // A free segment's ends move together; its handle follows.
    win.select({4, 5});
    win.ed.ValueListEditor1Validate("y", "2");
    EXPECT_EQ(win.m().points[4].y, 2);
    EXPECT_EQ(win.m().points[5].y, 2);
    EXPECT_DOUBLE_EQ(win.m().segments[4].hy, 2);
    EXPECT_DOUBLE_EQ(win.m().segments[4].hx, 5.5);
    EXPECT_EQ(win.m().undoCount, 1);
}

TEST(PropertyList, TypeFollowsTheOutlineCountAndRemakeQuestion) {
    Window win;
    platform::ScriptedPrompt prompt;
    fixture(win.m());
    // Point 0 already has two Outline segments: a new segment from it stays
    // an inner border when made Outline; the free segment turns Outline.
    const int c = addPoint(win.m(), 0.5, 0.5);
    join(win.m(), 0, c, 0, 0);
    const int inner = static_cast<int>(win.m().segments.size()) - 1;
    win.select({}, {inner, 4});
    win.ed.ValueListEditor1Validate("type", "Outline");
    EXPECT_EQ(win.m().segments[inner].type, 0);
    EXPECT_EQ(win.m().segments[4].type, 1);
    win.ed.ValueListEditor1Validate("type", "InnerBorder");
    EXPECT_EQ(win.m().segments[4].type, 0);

    // With a mesh, No leaves everything as it was.
    win.m().state = 2;
    win.w.doc.modified = false;
    prompt.answer(platform::resNo);
    win.ed.ValueListEditor1Validate("boundary code", "9");
    EXPECT_EQ(prompt.texts().back(), "You should remake grid again, OK?");
    EXPECT_EQ(win.m().segments[4].boundaryCode, 1);
    EXPECT_EQ(win.m().state, 2);
    EXPECT_FALSE(win.w.doc.modified);
    prompt.answer(platform::resYes);
    win.ed.ValueListEditor1Validate("boundary code", "9");
    EXPECT_EQ(win.m().segments[4].boundaryCode, 9);
    EXPECT_EQ(win.m().state, 1);
}

TEST(PropertyList, RefillKeepsAnEditInProgress) {
    Window win;
    fixture(win.m());
    win.select({}, {4});
    QTableWidget* g = win.w.ValueListEditor1;
    win.w.show();
    g->setCurrentCell(1, 1);
    g->editItem(g->item(1, 1));
    auto* edit = g->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("0.4");
    // A repaint with the same selection, e.g. from the canvas, leaves it.
    win.ed.Repaint();
    win.w.PaintBox1->grab();
    EXPECT_EQ(g->indexWidget(g->model()->index(1, 1)), edit);
    EXPECT_EQ(edit->text(), "0.4");
}

TEST(PropertyList, FocusedTextFieldKeepsEditShortcuts) {
    Window win;
    fixture(win.m());
    win.select({}, {4});
    win.w.show();
    win.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win.w));
    QTableWidget* g = win.w.ValueListEditor1;
    g->setCurrentCell(3, 1);
    g->editItem(g->item(3, 1));
    auto* edit = g->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText("12");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "12");
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // The drawing was neither selected whole nor deleted.
    EXPECT_EQ(win.m().segments.size(), 5u);
    EXPECT_FALSE(win.m().points[0].selected);
    // Without the editor the menu's Select All takes the key.
    edit->clearFocus();
    g->setCurrentCell(0, 0);
    win.w.PaintBox1->setFocus();
    QTest::keyClick(win.w.PaintBox1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(win.m().points[0].selected);
}

// ------------------------------------------------------------ conditional selection

// "Adjust Mesh Size ..." changes the divisions of every segment: an accepted
// dialog shows them in the property list at once and starts the
// conditional-select group afresh; a cancelled one leaves both alone.
TEST(PropertyList, AdjustMeshSizeRefillsTheList) {
    Window win;
    fixture(win.m());
    win.m().segments[4].division = 4;
    win.select({}, {4});
    ASSERT_EQ(win.cell("number of mesh"), "4");
    TConditionalSelect& p = *win.ed.conditionalSelect;
    win.w.ComboBox2->setCurrentIndex(6);
    win.w.ComboBox2Click();
    p.ComboBox3->setCurrentText("=");
    ASSERT_EQ(p.ComboBox3->currentIndex(), 2);
    QAction* command = win.w.AdjustMeshSize1;
    ASSERT_NE(command, nullptr);
    command->setEnabled(true);
    AnswerAll prompt;
    // The size dialog runs modally; it is answered once its loop runs.
    auto answer = [](const char* length, bool ok) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, length, ok] {
            auto* form = qobject_cast<TForm18*>(QApplication::activeModalWidget());
            if (!form) return;
            timer->stop();
            timer->deleteLater();
            form->Edit1->setText(length);
            (ok ? form->Button1 : form->Button2)->click();
        });
        timer->start();
    };
    answer("0.1", false);
    command->trigger();
    EXPECT_EQ(win.m().segments[4].division, 4);
    EXPECT_EQ(win.cell("number of mesh"), "4");
    EXPECT_EQ(p.ComboBox3->currentIndex(), 2);

    answer("0.1", true);
    command->trigger();
    // The segment from (5, 0) to (6, 0): 1 / 0.1 divisions.
    ASSERT_EQ(win.m().segments[4].division, 10);
    EXPECT_EQ(win.cell("number of mesh"), "10");
    EXPECT_TRUE(win.m().segments[4].selected);
    EXPECT_EQ(p.ComboBox3->currentIndex(), 0);
    EXPECT_EQ(p.ComboBox3->count(), 6);
    EXPECT_EQ(p.Edit2->toolTip(), "0:InnerBorder, 1:Outline");
}

TEST(ConditionalSelect, ComparisonOperators) {
    using editor::IsComparisonMatch;
    EXPECT_TRUE(IsComparisonMatch(2, ">", 1));
    EXPECT_FALSE(IsComparisonMatch(1, ">", 1));
    EXPECT_TRUE(IsComparisonMatch(1, ">=", 1));
    EXPECT_TRUE(IsComparisonMatch(0.5, "=", 0.5));
    EXPECT_TRUE(IsComparisonMatch(0.5, "<=", 0.5));
    EXPECT_FALSE(IsComparisonMatch(0.5, "<", 0.5));
    EXPECT_TRUE(IsComparisonMatch(1, "<>", 2));
    EXPECT_TRUE(IsComparisonMatch(1, "??", 2)); // any other text: inequality
    EXPECT_TRUE(IsComparisonMatch(std::string("Wall"), "=", std::string("Wall")));
    EXPECT_FALSE(IsComparisonMatch(std::string("Wall"), "=", std::string("wall")));
    EXPECT_TRUE(IsComparisonMatch(std::string("a"), "<>", std::string("b")));
    EXPECT_FALSE(IsComparisonMatch(std::string("a"), ">", std::string("b")));
}

struct CondCase {
    int mode;
    bool pts, segs, paths;
    int attr;
    const char* op;
    const char* value;
    // selection before: points, segments, outlines (bit masks)
    unsigned selP, selS, selO;
    unsigned wantP, wantS, wantO;
};

// Points: 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1) 4 (5,0) 5 (6,0) 6 (10,0) 7 (10,3);
// segments 0-3 Outline, code 1; 4 InnerBorder, code 0, label "Wall";
// segment 0 label "wall"; outline 0 region 3.
TEST(ConditionalSelect, ClearAndOrTable) {
    using namespace editor;
    const CondCase cases[] = {
        // Clear, points only, x > 0: the points right of the y axis.
        {condClear, true, false, false, attrX, ">", "0", 0xFF, 0x1F, 1, 0xF6, 0, 0},
        // Clear, segments, type = 1: the Outline segments.
        {condClear, false, true, false, attrSegmentType, "=", "1", 0, 0, 0, 0, 0x0F, 0},
        // AND region = 3: selected outline kept, selected points/segments kept.
        {condAnd, true, true, true, attrRegion, "=", "3", 0x03, 0x10, 1, 0x03, 0x10, 1},
        // AND region = 4: the outline is dropped.
        {condAnd, true, true, true, attrRegion, "=", "4", 0x03, 0x10, 1, 0x03, 0x10, 0},
        // AND x >= 5 on points and segments: keeps only matching selected ones.
        {condAnd, true, true, false, attrX, ">=", "5", 0x31, 0x11, 0, 0x30, 0x10, 0},
        // OR label = "": adds every segment and outline without a label.
        {condOr, true, true, true, attrLabel, "=", "", 0x01, 0x01, 0, 0x01, 0x0F, 1},
        // Labels are case-sensitive.
        {condClear, false, true, false, attrLabel, "=", "Wall", 0, 0, 0, 0, 0x10, 0},
        // Clear with nothing checked: everything cleared, nothing selected.
        {condClear, false, false, false, attrX, ">", "zz", 0xFF, 0x1F, 1, 0, 0, 0},
        // Division and boundary code as integers.
        {condClear, false, true, false, attrDivision, "=", "4", 0, 0, 0, 0, 0x10, 0},
        {condClear, false, true, false, attrBoundaryCode, "<>", "1", 0, 0, 0, 0, 0x10, 0},
    };
    int n = 0;
    for (const CondCase& c : cases) {
        RTriangleMesh m(10);
        fixture(m);
        m.segments[4].label = "Wall";
        m.segments[0].label = "wall";
        m.segments[4].boundaryCode = 0;
        m.outlines[0].region = 3;
        for (size_t i = 0; i < m.points.size(); ++i)
            m.points[i].selected = (c.selP >> i) & 1;
        for (size_t i = 0; i < m.segments.size(); ++i)
            m.segments[i].selected = (c.selS >> i) & 1;
        m.outlines[0].selected = c.selO & 1;
        platform::ScriptedPrompt prompt;
        RCondition cond{c.mode, c.pts, c.segs, c.paths, c.attr, c.op, c.value};
        EXPECT_TRUE(ConditionalSelect(m, cond)) << "case " << n;
        EXPECT_TRUE(prompt.texts().empty()) << "case " << n;
        unsigned p = 0, s = 0;
        for (size_t i = 0; i < m.points.size(); ++i)
            p |= (m.points[i].selected ? 1u : 0u) << i;
        for (size_t i = 0; i < m.segments.size(); ++i)
            s |= (m.segments[i].selected ? 1u : 0u) << i;
        EXPECT_EQ(p, c.wantP) << "case " << n;
        EXPECT_EQ(s, c.wantS) << "case " << n;
        EXPECT_EQ(m.outlines[0].selected ? 1u : 0u, c.wantO) << "case " << n;
        ++n;
    }
}

TEST(ConditionalSelect, InvalidConditionAtTheFirstObjectThatNeedsIt) {
    using namespace editor;
    RTriangleMesh m(10);
    fixture(m);
    for (RPoint& p : m.points)
        p.selected = true;
    platform::ScriptedPrompt prompt;
    // Letters for x: the selection is already cleared when the message comes.
    EXPECT_FALSE(ConditionalSelect(m, RCondition{condClear, true, true, true, attrX, ">", "ab"}));
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Invalid condition"});
    for (const RPoint& p : m.points)
        EXPECT_FALSE(p.selected);
    // Region on points only: no object needs the value, no message.
    EXPECT_TRUE(
        ConditionalSelect(m, RCondition{condClear, true, false, false, attrRegion, "=", ""}));
    EXPECT_EQ(prompt.texts().size(), 1u);
    // An empty integer is invalid once a segment needs it.
    EXPECT_FALSE(
        ConditionalSelect(m, RCondition{condOr, false, true, false, attrDivision, "=", ""}));
    EXPECT_EQ(prompt.texts().size(), 2u);
    // 2.5 is not an integer.
    EXPECT_FALSE(
        ConditionalSelect(m, RCondition{condOr, false, true, false, attrBoundaryCode, "=", "2.5"}));
}

TEST(ConditionalSelect, PanelRunsTheSelection) {
    Window win;
    fixture(win.m());
    TConditionalSelect& p = *win.ed.conditionalSelect;
    QComboBox* attr = win.w.ComboBox2;
    ASSERT_EQ(attr->count(), 9);
    attr->setCurrentIndex(8);
    win.w.ComboBox2Click();
    EXPECT_EQ(p.ComboBox3->count(), 2);
    EXPECT_EQ(p.Edit2->toolTip(), "String");
    attr->setCurrentIndex(6);
    win.w.ComboBox2Click();
    EXPECT_EQ(p.ComboBox3->count(), 6);
    EXPECT_EQ(p.ComboBox3->currentText(), ">");
    EXPECT_EQ(p.Edit2->toolTip(), "0:InnerBorder, 1:Outline");
    p.ComboBox3->setCurrentText("=");
    p.Edit2->setText("1");
    p.SpeedButton2->click();
    EXPECT_EQ(win.m().selSegments, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(win.cell("type"), "Outline");
}

} // namespace
