// What Save writes is the drawing: far from the origin the document's 15
// digits carry coarser steps than the coordinates in memory. Where they
// would put two points on one position, take the drawing past what the
// generator meshes there, or move a point or an arc's bulge by more than a
// hundredth of the segments at it, Save refuses naming the point and keeps
// the old file; where they only round the points a little, it saves as
// before.
#include "document/DocumentIO.h"
#include "tests/mesh/domain_support.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace tarvo;
using namespace fartest;

namespace {

constexpr int32_t kVersion = 1010101;

const std::string kMoveIn = " this far from the origin; move the drawing towards the origin";

} // namespace

// The squashed cavity (corners 0 to 3 from the bottom left, counter-
// clockwise): 0.003 high at 1e12, where the digits carry steps of 0.01 and
// the coordinates steps of 2^-13, its top corners are written on its bottom
// corners; 0.0021 high at 6e11, where the digits carry steps of 0.001, it
// is written 16 coordinate steps high from 17, too thin for a mesh there.
// Refused, the file keeps its bytes.
TEST(DocumentFarSave, DigitsThatMergePointsOrThinTheDrawingAreRefusedNamingThePoint) {
    struct Case {
        const char* name;
        double height;
        double at;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"0.003 high at 1e12", 0.003, 1e12,
         "point 3 at (1000000000000, 1000000000000) would be stored on point 0: the document's 15 "
         "digits cannot tell them apart" +
             kMoveIn},
        {"0.0021 high at 6e11", 0.0021, 6e11,
         "point 0 at (600000000000, 600000000000) would be stored so that the drawing would not "
         "mesh as it does now: it would be only 0.001953125 high, under 17 steps of its y "
         "coordinates (0.0020751953125)" +
             kMoveIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        ASSERT_TRUE(thinCavity(doc, c.height, 10, c.at, c.at));
        TempFolder folder;
        const std::string old = "the old file";
        writeBytes(folder.file("Thin.TVL"), old);
        std::string why;
        SaveOptions options;
        options.reason = &why;
        EXPECT_EQ(SaveDocument(doc, folder.path(), "Thin.TVL", kVersion, options), saveWriteError);
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(readBytes(folder.file("Thin.TVL")), old);
    }
}

// Digits that only round the points a little: the cavity moved near the far
// bound, turned and finely divided there, a thin rectangle where the digits
// still carry its sides, one whose short sides' points lie about a
// coordinate step apart, and one already too thin for a mesh ("make grid"
// says so; the file holds what is drawn). Each saves and opens again.
TEST(DocumentFarSave, DigitsThatOnlyRoundThePointsSave) {
    TempFolder folder;
    const std::string to = folder.path() + "/";
    EXPECT_TRUE(saveMovedCavity(1.0, 4e12, 4e12, to, "Moved.TVL"));
    EXPECT_TRUE(saveMovedCavity(1e20, 1e31, 0.0, to, "Huge.TVL"));
    EXPECT_TRUE(saveTiltedCavity(30.0, 28, 4e12, 4e12, 3, to, "Tilted.TVL"));
    EXPECT_TRUE(saveTiltedCavity(2.245, 1, 9.251e11, 9.251e11, 3, to, "Turned.TVL"));
    struct Thin {
        const char* name;
        double height;
        int divisions;
        double at;
    };
    for (const Thin t : {Thin{"Carried.TVL", 0.003, 10, 6e11}, Thin{"Crowded.TVL", 0.01, 60, 1e12},
                         Thin{"TooThin.TVL", 0.002, 10, 6e11}}) {
        SCOPED_TRACE(t.name);
        RDocument doc;
        ASSERT_TRUE(thinCavity(doc, t.height, t.divisions, t.at, t.at));
        std::string why;
        SaveOptions options;
        options.reason = &why;
        EXPECT_EQ(SaveDocument(doc, folder.path(), t.name, kVersion, options), saveOK) << why;
    }
    for (const char* name : {"Moved.TVL", "Huge.TVL", "Tilted.TVL", "Turned.TVL", "Carried.TVL",
                             "Crowded.TVL", "TooThin.TVL"}) {
        SCOPED_TRACE(name);
        RDocument back;
        EXPECT_EQ(LoadDocument(back, folder.path(), name), loadOK) << LastLoadErrorText();
    }
}

namespace {

// The cavity squashed to 1 x `height`, turned by `degrees` at the origin and
// then moved to (at, at).
bool turnedThin(RDocument& doc, double height, double degrees, double at) {
    if (!fartest::thinCavity(doc, height, 10, 0.0, 0.0)) return false;
    fartest::turnDrawing(doc, degrees);
    fartest::moveDrawing(doc, at, at);
    doc.mesh->setTolerance(drawingTolerance(*doc.mesh));
    return true;
}

// The unit cavity at (at, at) with a free inner border `length` long,
// centred, `above` over its bottom side.
bool borderAbove(RDocument& doc, double above, double length, double at) {
    if (!fartest::thinCavity(doc, 1.0, 10, at, at)) return false;
    RTriangleMesh& m = *doc.mesh;
    const int a = domaintest::addPoint(m, at + 0.5 - length / 2, at + above);
    const int b = domaintest::addPoint(m, at + 0.5 + length / 2, at + above);
    m.segments[static_cast<size_t>(domaintest::connect(m, a, b, 0, 0.0, 4))].type = 0;
    m.setTolerance(drawingTolerance(m));
    return true;
}

// A half disc at (at, at): its chord `across` long in two straight halves
// (points 0, 1, 2 from left to right), the half circle below it from point
// 2 back to point 0, its radius half the chord as it stands in memory.
bool halfDisc(RDocument& doc, double across, double at) {
    if (!fartest::thinCavity(doc, 1.0, 10, 0.0, 0.0)) return false;
    RTriangleMesh& m = *doc.mesh;
    m.points.clear();
    m.segments.clear();
    m.outlines.clear();
    m.groupCount = 0;
    const int a = domaintest::addPoint(m, at, at);
    const int h = domaintest::addPoint(m, at + across / 2, at);
    const int b = domaintest::addPoint(m, at + across, at);
    domaintest::connect(m, a, h, 0, 0.0, 8);
    domaintest::connect(m, h, b, 0, 0.0, 8);
    domaintest::connect(m, b, a, 0, (m.points[b].x - m.points[a].x) / 2, 16);
    if (m.outlines.size() != 1) return false;
    m.setTolerance(drawingTolerance(m));
    return true;
}

// How the drawing read back differs from the one in memory, worked on its
// own: every point's move against the shortest chord at it, and every
// arc's height over its chord against that chord. Empty within 1 %.
std::string movedPastAHundredth(const RTriangleMesh& drawn, const RTriangleMesh& back) {
    if (drawn.points.size() != back.points.size() || drawn.segments.size() != back.segments.size())
        return "the records differ";
    std::vector<double> chord(drawn.points.size(), std::numeric_limits<double>::infinity());
    auto chordOf = [](const RTriangleMesh& m, const RSegment& s) {
        const RPoint& p = m.points[static_cast<size_t>(s.start)];
        const RPoint& q = m.points[static_cast<size_t>(s.end)];
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    for (const RSegment& s : drawn.segments)
        for (const int k : {s.start, s.end})
            chord[static_cast<size_t>(k)] =
                std::min(chord[static_cast<size_t>(k)], chordOf(drawn, s));
    std::ostringstream out;
    for (size_t i = 0; i < drawn.points.size(); ++i) {
        const double move =
            std::hypot(back.points[i].x - drawn.points[i].x, back.points[i].y - drawn.points[i].y);
        if (move > 0.01 * chord[i])
            out << "point " << i << " moved " << move << " against " << chord[i] << "; ";
    }
    // The height of an arc over its chord: r - sqrt(r^2 - c^2/4), half the
    // chord for a half circle or a radius below it.
    auto height = [&](const RTriangleMesh& m, const RSegment& s) {
        const double c = chordOf(m, s), r = std::fabs(s.radius);
        return r <= c / 2 ? c / 2 : r - std::sqrt(r * r - c * c / 4);
    };
    for (size_t k = 0; k < drawn.segments.size(); ++k) {
        const RSegment& s = drawn.segments[k];
        if (s.radius == 0.0) continue;
        const double change = std::fabs(height(back, back.segments[k]) - height(drawn, s));
        if (change > 0.01 * chordOf(drawn, s))
            out << "arc " << k << " rose by " << change << " over " << chordOf(drawn, s) << "; ";
    }
    return out.str();
}

} // namespace

// Thin drawings far out whose digits would reshape them, refused naming the
// point or the arc, the old file kept: the 1 x 0.006 rectangle at 1e12
// (its top 0.006 high read back 0.01 high), 1 x 0.0007 at 1e11 (back 0.001
// high), 1 x 1e-5 turned by 30 degrees at 1e9 (steps of 1e-5 in the
// digits), an inner border 0.5 long 0.004 over the bottom side at 1e12
// (read back on the side, where "make grid" ended in "This is never
// happened.") and a half circle 1.004 across at 1e12 (its chord read back
// 1.00, so its radius no longer a half chord: it would bulge 0.045 less).
// Beside them, the same drawings where the digits round finer than a
// hundredth of their segments, and the far cavity, turned or not, save,
// read back within that and save again to the same bytes.
TEST(DocumentFarSave, DigitsThatWouldReshapeAThinDrawingAreRefusedNamingThePoint) {
    struct Case {
        const char* name;
        std::function<bool(RDocument&)> make;
        std::string refusal; // empty: saves
    };
    const std::string reshapes = ": the document's 15 digits would reshape the drawing" + kMoveIn;
    const std::vector<Case> cases = {
        {"1 x 0.006 at 1e12", [](RDocument& d) { return thinCavity(d, 0.006, 10, 1e12, 1e12); },
         "point 2 at (1000000000001, 1000000000000.01) would be stored 0.00403 from where it is "
         "drawn, more than 1 % of the shortest segment at it (0.00598)" +
             reshapes},
        {"1 x 0.0007 at 1e11", [](RDocument& d) { return thinCavity(d, 0.0007, 10, 1e11, 1e11); },
         "point 2 at (100000000001, 100000000000.001) would be stored 0.000305 from where it is "
         "drawn, more than 1 % of the shortest segment at it (0.000702)" +
             reshapes},
        {"1 x 1e-5 turned at 1e9", [](RDocument& d) { return turnedThin(d, 1e-5, 30.0, 1e9); },
         "point 1 at (1000000000.86603, 1000000000.5) would be stored 4.53e-06 from where it is "
         "drawn, more than 1 % of the shortest segment at it (1e-05)" +
             reshapes},
        {"inner border 0.004 over the side at 1e12",
         [](RDocument& d) { return borderAbove(d, 0.004, 0.5, 1e12); },
         "point 4 at (1000000000000.25, 1000000000000) would be stored on segment 0, which it "
         "does not end at: the document's 15 digits cannot tell them apart" +
             kMoveIn},
        {"half circle 1.004 across at 1e12", [](RDocument& d) { return halfDisc(d, 1.004, 1e12); },
         "segment 2, an arc from point 2 to point 0, would be stored with its midpoint 0.0449 off "
         "the arc drawn against its ends, more than 1 % of its length (1.58)" +
             reshapes},
        {"1 x 0.01 at 1e12", [](RDocument& d) { return thinCavity(d, 0.01, 10, 1e12, 1e12); }, ""},
        {"1 x 0.006 at 1e11", [](RDocument& d) { return thinCavity(d, 0.006, 10, 1e11, 1e11); },
         ""},
        {"1 x 0.01 turned at 1e9", [](RDocument& d) { return turnedThin(d, 0.01, 30.0, 1e9); }, ""},
        {"inner border 0.04 over the side at 1e12",
         [](RDocument& d) { return borderAbove(d, 0.04, 0.5, 1e12); }, ""},
        {"half circle 1.004 across at 1e10", [](RDocument& d) { return halfDisc(d, 1.004, 1e10); },
         ""},
        {"the cavity at 4e12", [](RDocument& d) { return thinCavity(d, 1.0, 20, 4e12, 4e12); }, ""},
        {"the cavity turned at 4e12", [](RDocument& d) { return turnedThin(d, 1.0, 30.0, 4e12); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        ASSERT_TRUE(c.make(doc));
        TempFolder folder;
        const std::string old = "the old file";
        writeBytes(folder.file("Far.TVL"), old);
        std::string why;
        SaveOptions options;
        options.reason = &why;
        const int code = SaveDocument(doc, folder.path(), "Far.TVL", kVersion, options);
        if (!c.refusal.empty()) {
            EXPECT_EQ(code, saveWriteError);
            EXPECT_EQ(why, c.refusal);
            EXPECT_EQ(readBytes(folder.file("Far.TVL")), old);
        } else {
            EXPECT_EQ(code, saveOK) << why;
        }
        if (code != saveOK) continue;
        RDocument back;
        ASSERT_EQ(LoadDocument(back, folder.path(), "Far.TVL"), loadOK) << LastLoadErrorText();
        EXPECT_EQ(movedPastAHundredth(*doc.mesh, *back.mesh), "");
        // What opens saves again to the same bytes.
        EXPECT_EQ(SaveDocument(back, folder.path(), "Again.TVL", kVersion), saveOK);
        EXPECT_TRUE(readBytes(folder.file("Again.TVL")) == readBytes(folder.file("Far.TVL")));
    }
}
