// Edit commands through the main window, offscreen: a command that fails
// half-way leaves the drawing, its undo ring, the modified flag and the mesh
// state as they were and says in words what could not be done.
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/PointDialog.h"
#include "tests/editor/closed_outlines_support.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"
#include "tests/editor/geometry_ops_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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

} // namespace

namespace {

// A case file of tests/editor/data opened in a window whose canvas is
// 500 x 400, the drawing shown.
struct CaseWindow {
    TempFolder folder;
    std::unique_ptr<TTarvoMain> w;
    explicit CaseWindow(const char* name) {
        std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/tests/editor/data/" + name,
                                   folder.file(name));
        w = std::make_unique<TTarvoMain>(nullptr,
                                         QStringList{QString::fromStdString(folder.file(name))});
        resizeCanvas(*w, 500, 400);
        w->doc.mesh->setTolerance(w->updateScaleData(w->coord.get()));
        editorOf(*w).Repaint();
    }
};

// What is written reads back as the same document.
void expectReadsBack(const RDocument& doc) {
    const std::string text = tarvo::WriteDocumentText(doc, kVersion);
    RDocument reread;
    ASSERT_EQ(tarvo::ReadDocumentText(reread, text), tarvo::loadOK);
    EXPECT_EQ(tarvo::WriteDocumentText(reread, kVersion), text);
    EXPECT_EQ(faceFault(*reread.mesh), "");
}

// The edit took one undo frame, changed the document, and reads back as it
// is; Undo brings the document back to `before`.
void expectOneFrameThatUndoes(TTarvoMain& w, int frames, const std::string& before) {
    EXPECT_EQ(w.doc.mesh->undoCount, frames + 1);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(w.StatusBar1.Text(0), "Changed");
    expectReadsBack(w.doc);
    TDomainEditor& ed = editorOf(w);
    ASSERT_TRUE(ed.Undo1->isEnabled());
    ed.Undo1->trigger();
    EXPECT_EQ(tarvo::WriteDocumentText(w.doc, kVersion), before);
    w.doc.modified = false;
}

} // namespace

// The editor fuzz target's finding, replayed as a user makes it: the last
// copy leaves regions whose joins, walked, gave outlines that shared every
// segment with one another, and deleting the selection ran into them after
// most of it was gone (it was refused, with everything put back). Joined
// from the regions' own lists, the deletion goes through: the outlines are
// the drawing's faces, in one undo frame that brings the drawing back.
TEST(EditCommandsWindow, DeleteAfterACopyFinishesWithTheFaces) {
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
    const int groups = m.groupCount;
    answers.clear();

    ASSERT_TRUE(win.ed.Delete1->isEnabled());
    ASSERT_EQ(faceFault(m), "");
    win.ed.Delete1->trigger();

    EXPECT_EQ(answers.texts(), std::vector<std::string>{});
    EXPECT_EQ(brokenOutline(m), "");
    EXPECT_EQ(faceFault(m), "");
    EXPECT_TRUE(m.selSegments.empty());
    EXPECT_TRUE(m.selPoints.empty());
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(w.StatusBar1.Text(0), "Changed");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the wait cursor is down again
    expectReadsBack(w.doc);

    // One undo brings the drawing back as it was.
    ASSERT_TRUE(win.ed.Undo1->isEnabled());
    win.ed.Undo1->trigger();
    EXPECT_EQ(tarvo::WriteDocumentText(w.doc, kVersion), drawing);
    EXPECT_EQ(m.groupCount, groups);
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
        {"copy",
         "Copy",
         "1",
         "0",
         false,
         true,
         {{onSegment, true}, {"Some objects were not Copied/Moved.", false}}},
        {"copy, auto connect", "Copy", "1", "0", true, true, {{onSegment, true}}},
        // The point (0,0) cannot move onto the point (1,0.5).
        {"move",
         "Move",
         "1",
         "0.5",
         false,
         false,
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

namespace {

// The point sequence `pts` against the expected corners, read as a cycle in
// either direction.
bool sameCycle(const std::vector<std::pair<double, double>>& pts,
               std::vector<std::pair<double, double>> expected) {
    if (pts.size() != expected.size()) return false;
    for (int turn = 0; turn < 2; ++turn) {
        for (size_t shift = 0; shift < pts.size(); ++shift) {
            bool same = true;
            for (size_t i = 0; i < pts.size() && same; ++i)
                same = pts[(i + shift) % pts.size()] == expected[i];
            if (same) return true;
        }
        std::reverse(expected.begin(), expected.end());
    }
    return false;
}

// Shoelace area of a polygon.
double polygonArea(const std::vector<std::pair<double, double>>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& [x1, y1] = p[i];
        const auto& [x2, y2] = p[(i + 1) % p.size()];
        a += x1 * y2 - x2 * y1;
    }
    return std::fabs(a) / 2;
}

} // namespace

// delete-walk.TVL: the inner border from (4,2) to (2,4) lies between two
// regions, one of which also borders on a lens: a straight segment and an
// undivided arc (drawn, and checked, as its chord) between (2,4) and (0,3).
// Picked by its middle mark and deleted, the border joins the two regions
// into one outline around both, which passes (2,4)-(0,3) along the straight
// segment, leaves out the side (4,2)-(5,0) that the two regions shared (now
// inside the joined one) and the dangling borders, and covers both areas.
// Before, the walk went back and forth between the lens's two segments,
// "Please contact TARVO support." appeared, and an outline of 108 entries
// that is no closed chain was kept.
TEST(EditCommandsWindow, DeleteJoinsTheRegionsBesideALensOfAnArcOverAChord) {
    AnswerAll answers;
    CaseWindow win("delete-walk.TVL");
    TTarvoMain& w = *win.w;
    ASSERT_EQ(w.startup, TStartup::startOK);
    TDomainEditor& ed = editorOf(w);
    RTriangleMesh& m = *w.doc.mesh;
    ASSERT_EQ(m.outlines.size(), 4u);
    ASSERT_EQ(brokenOutline(m), "");
    auto at = [&](int p) { return std::make_pair(m.points[p].x, m.points[p].y); };
    auto corners = [&](size_t k) {
        std::vector<std::pair<double, double>> c;
        for (int p : outlinePoints(m, k))
            c.push_back(at(p));
        return c;
    };
    // The two regions beside the border, as drawn.
    const std::vector<std::pair<double, double>> upper = {{4, 2}, {5, 0}, {4, 4},
                                                          {4, 5}, {1, 4}, {2, 4}};
    const std::vector<std::pair<double, double>> lower = {{0, 3}, {2, 4}, {4, 2},
                                                          {5, 0}, {1, 1}, {1, 0}};
    ASSERT_TRUE(sameCycle(corners(0), upper));
    ASSERT_TRUE(sameCycle(corners(3), lower));
    const int regionUpper = m.outlines[0].region, regionLower = m.outlines[3].region;

    ASSERT_EQ(w.mouseMode, 0);
    clickAt(w, 3, 3);
    ASSERT_EQ(m.selSegments, std::vector<int>{4});
    ASSERT_TRUE(m.selPoints.empty());
    ASSERT_EQ(at(m.segments[4].start), std::make_pair(4.0, 2.0));
    ASSERT_EQ(at(m.segments[4].end), std::make_pair(2.0, 4.0));
    const std::string before = tarvo::WriteDocumentText(w.doc, kVersion);
    const int frames = m.undoCount;
    w.doc.modified = false;
    answers.clear();

    ASSERT_TRUE(ed.Delete1->isEnabled());
    ed.Delete1->trigger();

    EXPECT_EQ(answers.texts(), std::vector<std::string>{});
    ASSERT_EQ(brokenOutline(m), "");
    ASSERT_EQ(m.segments.size(), 23u);
    ASSERT_EQ(m.outlines.size(), 3u);
    // The lens and the region above the joined one keep their loops.
    int joined = -1;
    for (size_t k = 0; k < m.outlines.size(); ++k)
        if (corners(k).size() > 4) joined = static_cast<int>(k);
    ASSERT_GE(joined, 0);
    const std::vector<std::pair<double, double>> both = {{5, 0}, {4, 4}, {4, 5}, {1, 4},
                                                         {2, 4}, {0, 3}, {1, 0}, {1, 1}};
    EXPECT_TRUE(sameCycle(corners(joined), both));
    const ROutline& o = m.outlines[joined];
    for (int si : o.segments) {
        const RSegment& s = m.segments[si];
        const bool lensSide =
            (at(s.start) == std::make_pair(2.0, 4.0) && at(s.end) == std::make_pair(0.0, 3.0)) ||
            (at(s.start) == std::make_pair(0.0, 3.0) && at(s.end) == std::make_pair(2.0, 4.0));
        if (lensSide) {
            EXPECT_EQ(s.radius, 0.0) << "the region passes the lens on its straight side";
        }
    }
    // Its area is the two regions' together, and it lies around both.
    EXPECT_DOUBLE_EQ(polygonArea(both), polygonArea(upper) + polygonArea(lower));
    EXPECT_DOUBLE_EQ(std::fabs(o.area), polygonArea(both));
    EXPECT_EQ(o.region, std::min(regionUpper, regionLower));
    EXPECT_TRUE(m.isInbound(3, 3, joined));     // where the border was
    EXPECT_TRUE(m.isInbound(4.3, 2.5, joined)); // the upper region
    EXPECT_TRUE(m.isInbound(2, 2, joined));     // the lower region
    EXPECT_FALSE(m.isInbound(2, 4.5, joined));  // the region above it
    expectOneFrameThatUndoes(w, frames, before);
    EXPECT_EQ(answers.texts(), std::vector<std::string>{});
}

// merge.TVL: a 10 x 10 box (region 1) holding A (4,5) and B (6,5) joined
// four times as inner borders: straight, an arc of radius -1.8, the half
// circle of radius 1 and an arc of radius 2.5, so regions 2 (between the
// 2.5 arc and the straight one), 3 (between the straight one and the half
// circle) and 4 (between the two arcs above). Deleting a segment between two
// regions joins them into one outline of the two segments beside it, with
// the lower region code. Before, the walk took a loop of its own and left
// two outlines with the same segments and none for the joined region.
TEST(EditCommandsWindow, DeleteJoinsRegionsOfPointsJoinedFourTimes) {
    struct Case {
        const char* name;
        double markY;                    // the deleted segment's mark, above (5, 5)
        std::vector<double> joinedRadii; // of the joined region's two segments
        std::vector<double> keptRadii;   // of the lens region left as it was
        int keptRegion;
    };
    const Case cases[] = {
        {"straight", 5.0, {1.0, 2.5}, {-1.8, 2.5}, 4},
        {"arc of radius 2.5", 5.20871215252208, {-1.8, 0.0}, {0.0, 1.0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerAll answers;
        CaseWindow win("merge.TVL");
        TTarvoMain& w = *win.w;
        ASSERT_EQ(w.startup, TStartup::startOK);
        TDomainEditor& ed = editorOf(w);
        RTriangleMesh& m = *w.doc.mesh;
        ASSERT_EQ(m.outlines.size(), 4u);
        ASSERT_EQ(faceFault(m), "");

        ASSERT_EQ(w.mouseMode, 0);
        clickAt(w, 5, c.markY);
        ASSERT_EQ(m.selSegments.size(), 1u);
        ASSERT_TRUE(m.selPoints.empty());
        const RSegment& picked = m.segments[m.selSegments[0]];
        ASSERT_EQ(std::min(picked.start, picked.end), 4);
        ASSERT_EQ(std::max(picked.start, picked.end), 5);
        ASSERT_NEAR(picked.hy, c.markY, 1e-12);
        const std::string before = tarvo::WriteDocumentText(w.doc, kVersion);
        const int frames = m.undoCount;
        w.doc.modified = false;
        answers.clear();

        ASSERT_TRUE(ed.Delete1->isEnabled());
        ed.Delete1->trigger();

        EXPECT_EQ(answers.texts(), std::vector<std::string>{});
        ASSERT_EQ(m.segments.size(), 7u);
        ASSERT_EQ(brokenOutline(m), "");
        EXPECT_EQ(faceFault(m), "");
        ASSERT_EQ(m.outlines.size(), 3u);
        // Each lens region by the radii of its two segments between A and B.
        auto lensRadii = [&](const ROutline& o) {
            std::vector<double> r;
            for (int si : o.segments) {
                const RSegment& s = m.segments[si];
                if (std::min(s.start, s.end) != 4 || std::max(s.start, s.end) != 5)
                    return std::vector<double>{};
                r.push_back(s.radius);
            }
            std::sort(r.begin(), r.end());
            return r;
        };
        int joined = 0, kept = 0, box = 0;
        for (const ROutline& o : m.outlines) {
            const std::vector<double> r = lensRadii(o);
            if (r == c.joinedRadii) {
                ++joined;
                EXPECT_EQ(o.region, 2);
                EXPECT_TRUE(o.selected);
            } else if (r == c.keptRadii) {
                ++kept;
                EXPECT_EQ(o.region, c.keptRegion);
            } else {
                ++box;
                EXPECT_EQ(o.region, 1);
                EXPECT_EQ(o.segments.size(), 4u);
            }
        }
        EXPECT_EQ(joined, 1);
        EXPECT_EQ(kept, 1);
        EXPECT_EQ(box, 1);
        expectOneFrameThatUndoes(w, frames, before);
        EXPECT_EQ(answers.texts(), std::vector<std::string>{});
    }
}

namespace {

// The status bar's "Changed" mark as Open words a document it mended.
bool saysMended(const TTarvoMain& w) {
    return w.StatusBar1.Text(0).rfind("Changed: the outlines did not follow the drawing's faces",
                                      0) == 0;
}

// "" when the undo rings' frames hold the same drawings, otherwise the first
// frame that differs.
std::string compareUndoFrames(const RTriangleMesh& a, const RTriangleMesh& b) {
    if (a.undoFrames.size() != b.undoFrames.size()) return "frame count";
    for (size_t k = 0; k < a.undoFrames.size(); ++k) {
        const RUndoFrame& f = a.undoFrames[k];
        const RUndoFrame& g = b.undoFrames[k];
        bool same = f.points.size() == g.points.size() && f.segments.size() == g.segments.size() &&
                    f.outlines.size() == g.outlines.size() && f.paths.size() == g.paths.size() &&
                    f.pointCount == g.pointCount && f.segmentCount == g.segmentCount &&
                    f.outlineCount == g.outlineCount && f.pathCount == g.pathCount &&
                    f.groupCount == g.groupCount;
        for (size_t i = 0; same && i < f.points.size(); ++i)
            same = geomtest::samePoint(f.points[i], g.points[i]);
        for (size_t i = 0; same && i < f.segments.size(); ++i)
            same = geomtest::sameSegment(f.segments[i], g.segments[i]);
        for (size_t i = 0; same && i < f.outlines.size(); ++i)
            same = geomtest::sameOutline(f.outlines[i], g.outlines[i]);
        for (size_t i = 0; same && i < f.paths.size(); ++i)
            same = f.paths[i].segments == g.paths[i].segments;
        if (!same) return "frame " + std::to_string(k);
    }
    return "";
}

} // namespace

// twins-old.TVL (merge.TVL as an older Delete saved it: outlines 1 and 2
// hold the same segments, 4 and 5, and the lens between segments 4 and 6
// has none) opens with its outlines made the faces, from the command line
// and through File > Open: the status bar says so, the document is marked
// changed (Save offered). Then the segment make grid named, picked by its
// mark, is deleted, in one undo frame.
TEST(EditCommandsWindow, TwinOutlinesAreMendedWhenTheDocumentOpens) {
    AnswerAll answers;
    CaseWindow win("twins-old.TVL");
    TTarvoMain& w = *win.w;
    ASSERT_EQ(w.startup, TStartup::startOK);
    RTriangleMesh& m = *w.doc.mesh;
    EXPECT_TRUE(saysMended(w)) << w.StatusBar1.Text(0);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_TRUE(w.Save1->isEnabled());
    EXPECT_EQ(facesFault(m), "");

    // Once more through File > Open (a copy: the window holds the first),
    // over an unchanged document.
    std::filesystem::copy_file(win.folder.file("twins-old.TVL"), win.folder.file("again.TVL"));
    w.doc.modified = false;
    w.StatusBar1.SetText(0, "");
    w.OpenSub(win.folder.file("again.TVL"));
    EXPECT_EQ(w.doc.docFileName, "again.TVL");
    EXPECT_TRUE(saysMended(w)) << w.StatusBar1.Text(0);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_TRUE(w.Save1->isEnabled());
    RTriangleMesh& opened = *w.doc.mesh;
    ASSERT_EQ(facesFault(opened), "");
    EXPECT_EQ(opened.undoCount, 0);
    editorOf(w).Repaint();

    // Segment 4, the arc of radius 2.5, selected as a click on it selects.
    opened.deselect(7);
    opened.selSegments = {4};
    opened.segments[4].selected = true;
    ASSERT_EQ(opened.segments[4].radius, 2.5);
    editorOf(w).Edit1Click(); // the Edit menu shown
    const std::string before = tarvo::WriteDocumentText(w.doc, kVersion);
    const int frames = opened.undoCount;
    answers.clear();
    ASSERT_TRUE(editorOf(w).Delete1->isEnabled());
    editorOf(w).Delete1->trigger();
    EXPECT_EQ(answers.texts(), std::vector<std::string>{});
    EXPECT_EQ(opened.segments.size(), 6u);
    EXPECT_EQ(facesFault(opened), "");
    expectOneFrameThatUndoes(w, frames, before);
    (void)m;
}

// A Delete the model refuses (here over two outlines made to hold the same
// segments in memory, which no edit and no Open leaves) says why and leaves
// the drawing, its undo ring, the modified mark and the status bar as they
// were.
TEST(EditCommandsWindow, RefusedDeleteOverTwinOutlinesLeavesEverythingAsItWas) {
    AnswerAll answers;
    CaseWindow win("merge.TVL");
    TTarvoMain& w = *win.w;
    ASSERT_EQ(w.startup, TStartup::startOK);
    TDomainEditor& ed = editorOf(w);
    RTriangleMesh& m = *w.doc.mesh;
    ASSERT_EQ(m.outlines.size(), 4u);
    // Region 3's outline takes region 2's segments: the 2.5 arc and the
    // straight segment.
    m.outlines[2].segments = m.outlines[1].segments;
    ASSERT_NE(faceFault(m), "");
    clickAt(w, 5, 5.20871215252208);
    ASSERT_EQ(m.selSegments.size(), 1u);
    ASSERT_NEAR(m.segments[m.selSegments[0]].radius, 2.5, 1e-12);
    const std::vector<int> selected = m.selSegments;
    w.doc.modified = false;
    w.StatusBar1.SetText(0, "");
    const std::string before = tarvo::WriteDocumentText(w.doc, kVersion);
    const int frames = m.undoCount;
    answers.clear();

    ASSERT_TRUE(ed.Delete1->isEnabled());
    ed.Delete1->trigger();

    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_EQ(answers.texts()[0].rfind("The selection could not be deleted: ", 0), 0u)
        << answers.texts()[0];
    EXPECT_NE(answers.texts()[0].find("The drawing is as it was."), std::string::npos);
    EXPECT_EQ(tarvo::WriteDocumentText(w.doc, kVersion), before);
    EXPECT_EQ(m.undoCount, frames);
    EXPECT_EQ(m.selSegments, selected);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_FALSE(w.Save1->isEnabled());
    EXPECT_EQ(w.StatusBar1.Text(0), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A Delete the editor refuses in words, found only after part of the
// selection is gone (the segment last in line is missing from its end
// point's list, as no valid drawing has it): the one message says why, and
// the drawing, the selection, the undo ring with every frame and its redo
// step, the modified mark, the status bar and the window title are as they
// were.
TEST(EditCommandsWindow, RefusedDeleteLeavesEverythingAsItWas) {
    Window win;
    TTarvoMain& w = win.w;
    RTriangleMesh& m = win.m();
    AnswerAll answers;
    // Two squares sharing the side (2,0)-(2,2), a tail from (4,2), and one
    // more segment that Undo takes back, so that there is a step to redo;
    // each drawn in an undo frame of its own.
    edtest::square(m, 0, 0, 2);
    const int p4 = edtest::addPoint(m, 4, 0), p5 = edtest::addPoint(m, 4, 2);
    m.PushFU();
    edtest::join(m, 1, p4, 0, 0);
    edtest::join(m, p4, p5, 0, 0);
    edtest::join(m, p5, 2, 0, 0);
    m.PushFU();
    const int tail = edtest::join(m, p5, edtest::addPoint(m, 5, 3), 0, 0);
    m.PushFU();
    edtest::join(m, 0, 2, 0, 0);
    ASSERT_EQ(m.outlines.size(), 3u);
    ASSERT_TRUE(win.ed.Undo1->isEnabled());
    win.ed.Undo1->trigger();
    ASSERT_EQ(m.outlines.size(), 2u);
    ASSERT_GT(m.undoCount, 1);
    ASSERT_EQ(m.redoCount, 1);

    const int shared = 1; // (2,0)-(2,2)
    ASSERT_LT(shared, tail);
    m.deselect(7);
    m.segments[shared].selected = true;
    m.segments[tail].selected = true;
    m.selSegments = {shared, tail}; // the tail goes first
    std::vector<int>& list = m.points[m.segments[shared].start].segments;
    list.erase(std::find(list.begin(), list.end(), shared)); // broken on purpose
    win.ed.Repaint();

    // As if just saved.
    w.doc.modified = false;
    w.StatusBar1.SetText(0, "");
    const RTriangleMesh before = m;
    const std::string document = tarvo::WriteDocumentText(w.doc, kVersion);
    const std::vector<std::string> panels = {w.StatusBar1.Text(0), w.StatusBar1.Text(1),
                                             w.StatusBar1.Text(2)};
    const std::string title = w.windowTitle().toStdString();
    answers.clear();

    ASSERT_TRUE(win.ed.Delete1->isEnabled());
    win.ed.Delete1->trigger();

    ASSERT_EQ(answers.texts().size(), 1u);
    const std::string said = answers.texts()[0];
    EXPECT_EQ(said,
              "The selection could not be deleted: segment missing from its end point's list. "
              "The drawing is as it was.");
    EXPECT_EQ(geomtest::compareModels(m, before), "");
    EXPECT_EQ(compareUndoFrames(m, before), "");
    EXPECT_EQ(tarvo::WriteDocumentText(w.doc, kVersion), document);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ((std::vector<std::string>{w.StatusBar1.Text(0), w.StatusBar1.Text(1),
                                        w.StatusBar1.Text(2)}),
              panels);
    EXPECT_EQ(w.windowTitle().toStdString(), title);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(win.ed.Redo1->isEnabled());
}
