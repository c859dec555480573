// Documents that the program did not write as it writes them now, opened in
// the main window: an arc below half its chord stored with the chord's
// midpoint as its handle (as older builds stored it) is fitted, marked and
// picked where it is drawn; a label holding a line break (only a hand-made
// file has one) is named, as the user sees it, when Save refuses it.
#include "app/ui/TarvoMain.h"
#include "editor/SegmentPicture.h"
#include "editor/ui/DomainEditor.h"
#include "tests/editor/editor_window_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace edtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cavity example with `from` replaced by `to` once, written as
// Cavity.TVL into `folder`; its bytes.
std::string handMadeCavity(const TempFolder& folder, const std::string& from,
                           const std::string& to) {
    std::string text = readBytes(std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL");
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return {};
    text.replace(at, from.size(), to);
    writeBytes(folder.file("Cavity.TVL"), text);
    return text;
}

const char* const kBottomLine = "     0     1   5.00000000000000E-01   0.00000000000000E+00   "
                                "0.00000000000000E+00    20     1           1   "
                                "0.00000000000000E+00,bottom\r\n";

int segmentLabelled(const RTriangleMesh& m, const std::string& label) {
    for (size_t s = 0; s < m.segments.size(); ++s)
        if (m.segments[s].label == label) return static_cast<int>(s);
    return -1;
}

// The bottom, a half circle of radius 0.5 below the square, as the canvas
// shows it now: every point of the half circle and its middle mark lie on
// the canvas, the mark is drawn there, and a click on it picks the bottom
// alone.
void expectBottomOnCanvas(TTarvoMain& w, int bottom, const char* when) {
    SCOPED_TRACE(when);
    const RCoord& c = *w.coord;
    const int width = w.PaintBox1->width(), height = w.PaintBox1->height();
    auto inside = [&](double x, double y) {
        const int px = c.calcPX(x), py = c.calcPY(y);
        return px >= 0 && px < width && py >= 0 && py < height;
    };
    int outside = 0;
    std::string first;
    for (int k = 0; k <= 36; ++k) {
        const double t = kPi * k / 36;
        const double x = 0.5 - 0.5 * std::cos(t), y = -0.5 * std::sin(t);
        if (!inside(x, y) && outside++ == 0)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") at pixel " +
                    std::to_string(c.calcPX(x)) + ", " + std::to_string(c.calcPY(y));
    }
    EXPECT_EQ(outside, 0) << "points of the half circle off the canvas, the first " << first;
    double mx, my;
    editor::HandleSpot(*w.doc.mesh, bottom, mx, my);
    EXPECT_EQ(mx, 0.5);
    EXPECT_EQ(my, -0.5);
    const int px = c.calcPX(mx), py = c.calcPY(my);
    ASSERT_TRUE(inside(mx, my)) << "the mark is at pixel " << px << ", " << py;
    // The arc and its hollow direction mark, black, pass through the spot.
    const QImage img = w.PaintBox1->grab().toImage();
    int black = 0;
    for (int i = std::max(0, px - 4); i <= std::min(width - 1, px + 4); ++i)
        for (int j = std::max(0, py - 4); j <= std::min(height - 1, py + 4); ++j)
            if (img.pixelColor(i, j) == QColor(0, 0, 0)) ++black;
    EXPECT_GT(black, 0) << "nothing drawn at the mark's pixel " << px << ", " << py;
    click(w, px, py);
    EXPECT_EQ(w.doc.mesh->selSegments, std::vector<int>{bottom});
    EXPECT_TRUE(w.doc.mesh->selPoints.empty());
}

// The cavity whose bottom has radius -0.3 under a chord of 1, stored with
// the chord's midpoint (0.5, 0) as its handle: drawn and meshed as the half
// circle of radius 0.5 below the square. Opened, its handle is that half
// circle's midpoint (0.5, -0.5), so the view fit and "reduce" take in the
// bulge, and a click on its mark picks it; the document is not modified,
// the file not touched, and Save then stores the new handle and reads it
// back.
TEST(OpenedDocumentsWindow, OlderHalfCircleHandleIsWhereTheArcIsDrawn) {
    TempFolder folder;
    const std::string bottomLine = kBottomLine;
    std::string bent = bottomLine;
    bent.replace(bent.find(" 0.00000000000000E+00    20"), 21, "-3.00000000000000E-01");
    const std::string older = handMadeCavity(folder, bottomLine, bent);
    ASSERT_FALSE(older.empty());
    const std::string path = folder.file("Cavity.TVL");

    WindowWithEditor win;
    TTarvoMain& w = win.w;
    AnswerAll prompts;
    w.OpenSub(path);
    EXPECT_TRUE(prompts.texts().empty());
    ASSERT_EQ(w.doc.docFileName, "Cavity.TVL");
    const int bottom = segmentLabelled(win.m(), "bottom");
    ASSERT_GE(bottom, 0);
    const RSegment& seg = win.m().segments[bottom];
    EXPECT_EQ(seg.radius, -0.3);
    EXPECT_EQ(seg.hx, 0.5);
    EXPECT_EQ(seg.hy, -0.5);
    EXPECT_FALSE(w.doc.modified);
    expectBottomOnCanvas(w, bottom, "after Open");

    // "enlarge" to the lid and the right side, then "reduce".
    const int lid = segmentLabelled(win.m(), "lid"), right = segmentLabelled(win.m(), "right");
    clickAt(w, 0.5, 1.0);
    click(w, w.coord->calcPX(1.0), w.coord->calcPY(0.5), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(win.m().selSegments.size(), 2u);
    EXPECT_EQ(win.m().selSegments[0] + win.m().selSegments[1], lid + right);
    w.ToolButton7->click();
    EXPECT_GT(w.coord->calcPY(-0.5), w.PaintBox1->height()); // enlarged: the bulge is off
    w.ToolButton8->click();
    expectBottomOnCanvas(w, bottom, "after reduce");
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ(readBytes(path), older);
    EXPECT_TRUE(prompts.texts().empty());

    // Save stores the half circle's handle and Save's read-back takes it.
    w.doc.modified = true;
    w.Save1Click();
    EXPECT_TRUE(prompts.texts().empty()) << prompts.texts().front();
    EXPECT_FALSE(w.doc.modified);
    const std::string saved = readBytes(path);
    EXPECT_NE(saved.find("     0     1   5.00000000000000E-01  -5.00000000000000E-01  "
                         "-3.00000000000000E-01    20     1           1   "
                         "0.00000000000000E+00,bottom\r\n"),
              std::string::npos)
        << saved;
    w.OpenSub(path);
    EXPECT_EQ(win.m().segments[bottom].hy, -0.5);
    w.doc.modified = false;
}

// A label holding a line break, coded in a hand-made file: "make grid" gives
// it a row of an integral table, a raw line of the document, which cannot
// hold it. Save refuses naming the label as the property list shows it and
// the segment or outline that carries it, and keeps the old file.
TEST(OpenedDocumentsWindow, SaveRefusalNamesTheLabelToRename) {
    struct Case {
        const char* name;
        std::string from, to;
        std::string named; // the refusal's subject
    };
    const std::vector<Case> cases = {
        {"segment label", ",bottom\r\n", ",\"bot\"\\n\"tom\"\r\n",
         "the label \"bot\ntom\" of segment 0 from (0, 0) to (1, 0)"},
        {"outline label", "     3     0     1     2,\r\n",
         "     3     0     1     2,\"cav\"\\r\\n\"ity\"\r\n",
         "the label \"cav\r\nity\" of outline 0 at (0.5, 0.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string handMade = handMadeCavity(folder, c.from, c.to);
        ASSERT_FALSE(handMade.empty());
        const std::string path = folder.file("Cavity.TVL");
        WindowWithEditor win;
        TTarvoMain& w = win.w;
        AnswerAll prompts;
        w.OpenSub(path);
        ASSERT_EQ(w.doc.docFileName, "Cavity.TVL");
        ASSERT_TRUE(prompts.texts().empty()) << prompts.texts().front();
        w.ToolButton1->click(); // make grid
        ASSERT_EQ(win.m().state, 2);
        prompts.clear();
        w.Save1Click();
        EXPECT_EQ(prompts.texts(),
                  std::vector<std::string>{"Cannot save '" + path + "': " + c.named +
                                           " holds a line break, which a line of the document "
                                           "cannot hold."});
        EXPECT_EQ(readBytes(path), handMade);
        w.doc.modified = false;
    }
}

} // namespace
