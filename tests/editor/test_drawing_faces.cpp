// The outlines are the drawing's faces, each once, with arcs as drawn: after
// Open (a document whose outlines are not the faces is mended, and says so),
// after adding segments between points joined several times, and after the
// edits on the documents where they were not.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "editor/EditCommands.h"
#include "editor/PropertyList.h"
#include "mesh/Delaunay.h"
#include "mesh/DrawingFaces.h"
#include "mesh/TriangleMesh.h"
#include "platform/Prompt.h"
#include "tests/editor/closed_outlines_support.h"
#include "tests/editor/editor_fixtures_support.h"

#include "tests/mesh/make_grid_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace edtest;

namespace {

constexpr int kVersion = 1010101;

std::string editorData() {
    return std::string(TARVO_SOURCE_DIR) + "/tests/editor/data/";
}

// Answers every box with OK (or Yes) and keeps the texts.
struct Said : platform::PromptHandler {
    platform::PromptHandler* previous = platform::promptHandler();
    std::vector<std::string> texts;
    Said() { platform::setPromptHandler(this); }
    ~Said() override { platform::setPromptHandler(previous); }
    int prompt(platform::PromptRequest& r) override {
        texts.push_back(r.text);
        return (r.buttons & platform::btnYes) ? platform::resYes : platform::resOK;
    }
};

// The outline whose segments are `segs`, in any order; -1 when none.
int outlineOf(const RTriangleMesh& m, std::vector<int> segs) {
    std::sort(segs.begin(), segs.end());
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        std::vector<int> have = m.outlines[k].segments;
        std::sort(have.begin(), have.end());
        if (have == segs) return static_cast<int>(k);
    }
    return -1;
}

int pointAt(const RTriangleMesh& m, double x, double y) {
    for (size_t p = 0; p < m.points.size(); ++p)
        if (m.points[p].x == x && m.points[p].y == y) return static_cast<int>(p);
    return -1;
}

void selectSegment(RTriangleMesh& m, int s) {
    m.deselect(7);
    m.selPoints.clear();
    m.selOutlines.clear();
    m.selSegments = {s};
    m.segments[s].selected = true;
}

} // namespace

// lens-bridge.TVL, drawn through the segment dialog: a 4 x 4 box, points
// (1, 0) and (0, 2) joined by arcs of radius -1.62765 (segment 4, four
// divisions) and -1.72328 (5, undivided), a straight segment (7) and an arc
// of radius 2.50433 (8), and a bridge (6) from a corner to (1, 0). Its
// outlines held the box twice (alone, and with the bridge and the lens) and
// the crescent between the two negative arcs not at all. Open makes them
// the faces, the crescent taking the region around it, and says so; the
// edits keep them the faces.
TEST(OpenedFaces, LensBridgeOpensAsItsFacesAndEditsKeepThem) {
    struct Case {
        const char* edit;
        std::function<void(RDocument&)> apply;
    };
    const std::vector<Case> cases = {
        {"none", [](RDocument&) {}},
        {"Delete of point (1, 0)",
         [](RDocument& doc) {
             RTriangleMesh& m = *doc.mesh;
             const int p = pointAt(m, 1, 0);
             ASSERT_GE(p, 0);
             m.deselect(7);
             m.selSegments.clear();
             m.selOutlines.clear();
             m.selPoints = {p};
             m.points[p].selected = true;
             editor::DeleteSelection(m);
             EXPECT_EQ(m.segments.size(), 4u);
             EXPECT_EQ(m.outlines.size(), 1u);
         }},
        {"2 divisions on the undivided arc",
         [](RDocument& doc) {
             RTriangleMesh& m = *doc.mesh;
             selectSegment(m, 5);
             editor::RRollbackSnapshot snap;
             editor::PropertyApply(m, snap, "number of mesh", "2");
             ASSERT_EQ(m.segments[5].division, 2);
         }},
        {"Delete of the straight segment",
         [](RDocument& doc) {
             selectSegment(*doc.mesh, 7);
             editor::DeleteSelection(*doc.mesh);
         }},
        {"Delete of the undivided arc",
         [](RDocument& doc) {
             selectSegment(*doc.mesh, 5);
             editor::DeleteSelection(*doc.mesh);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, editorData(), "lens-bridge.TVL"), tarvo::loadOK);
        RTriangleMesh& m = *doc.mesh;
        EXPECT_EQ(facesFault(m), "");
        EXPECT_TRUE(doc.modified);
        EXPECT_EQ(tarvo::LastLoadNoteText().rfind("Changed: the outlines did not follow", 0), 0u)
            << tarvo::LastLoadNoteText();
        // The crescent has its outline, of the region around it.
        const int crescent = outlineOf(m, {4, 5});
        ASSERT_GE(crescent, 0);
        EXPECT_EQ(m.outlines[crescent].region, 0);
        // The box is held once, with the bridge and the lens.
        EXPECT_EQ(outlineOf(m, {0, 1, 2, 3}), -1);
        EXPECT_GE(outlineOf(m, {0, 1, 2, 3, 6, 6, 4, 8}), 0);
        Said said;
        c.apply(doc);
        EXPECT_EQ(said.texts, std::vector<std::string>{});
        EXPECT_EQ(brokenOutline(m), "");
        EXPECT_EQ(facesFault(m), "");
    }
}

// make grid's advice on lens-bridge.TVL is one the user can follow: the lens
// of the straight segment and the undivided arc has no area; with two
// divisions on that arc the drawing meshes.
TEST(OpenedFaces, LensBridgeMeshesOnceItsArcHasTwoDivisions) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, editorData(), "lens-bridge.TVL"), tarvo::loadOK);
    RTriangleMesh& m = *doc.mesh;
    const meshtest::Made flat = meshtest::meshDocument(doc);
    EXPECT_FALSE(flat.ok);
    EXPECT_NE(flat.fail.find("The region of segments 5 and 7 has no area"), std::string::npos)
        << flat.fail;
    EXPECT_NE(flat.fail.find("Give its arcs two or more divisions"), std::string::npos)
        << flat.fail;
    selectSegment(m, 5);
    editor::RRollbackSnapshot snap;
    editor::PropertyApply(m, snap, "number of mesh", "2");
    m.state = 1;
    EXPECT_EQ(facesFault(m), "");
    const meshtest::Made made = meshtest::meshDocument(doc);
    EXPECT_TRUE(made.ok) << made.fail;
    EXPECT_FALSE(m.cells.empty());
}

// twins-old.TVL is merge.TVL as an older Delete saved it: outlines 1 and 2
// (regions 4 and 2) hold the same segments, 4 and 5, and the lens between
// segments 4 and 6 has none. Open makes the outlines the faces: the twins
// become one outline of the lower code, the lens gets the region of the box
// around it; the named segment can then be deleted.
TEST(OpenedFaces, TwinOutlinesAreMendedOnOpenAndTheirSegmentDeletes) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, editorData(), "twins-old.TVL"), tarvo::loadOK);
    RTriangleMesh& m = *doc.mesh;
    EXPECT_TRUE(doc.modified);
    EXPECT_FALSE(tarvo::LastLoadNoteText().empty());
    EXPECT_EQ(facesFault(m), "");
    ASSERT_EQ(m.outlines.size(), 3u);
    const int upper = outlineOf(m, {4, 5}), lower = outlineOf(m, {4, 6}),
              box = outlineOf(m, {0, 1, 2, 3});
    ASSERT_GE(upper, 0);
    ASSERT_GE(lower, 0);
    ASSERT_GE(box, 0);
    EXPECT_EQ(m.outlines[upper].region, 2);
    EXPECT_EQ(m.outlines[lower].region, m.outlines[box].region);
    // What is written reads back as written.
    const std::string text = tarvo::WriteDocumentText(doc, kVersion);
    RDocument reread;
    ASSERT_EQ(tarvo::ReadDocumentText(reread, text), tarvo::loadOK);
    EXPECT_EQ(tarvo::WriteDocumentText(reread, kVersion), text);

    for (int s : {4, 5, 6}) {
        SCOPED_TRACE("segment " + std::to_string(s));
        RTriangleMesh d = m;
        selectSegment(d, s);
        Said said;
        editor::DeleteSelection(d);
        EXPECT_EQ(said.texts, std::vector<std::string>{});
        EXPECT_EQ(facesFault(d), "");
        EXPECT_EQ(d.outlines.size(), 2u);
    }
}

// twins-old.TVL's drawing at any scale: where the mended outlines' handles
// and areas would be no number (areas past the largest number), the outlines
// stay as they were; elsewhere they are mended to the faces.
TEST(OpenedFaces, MendingNeverWritesAnOutlineThatIsNoNumber) {
    std::ifstream in(editorData() + "twins-old.TVL", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    for (double scale : {1e-150, 1.0, 1e150, 1e160, 1e300, 1e307}) {
        SCOPED_TRACE(scale);
        RDocument doc;
        ASSERT_EQ(tarvo::ReadDocumentText(doc, buffer.str().substr(3)), tarvo::loadOK);
        RTriangleMesh& m = *doc.mesh;
        for (RPoint& p : m.points) {
            p.x *= scale;
            p.y *= scale;
        }
        for (RSegment& g : m.segments) {
            g.hx *= scale;
            g.hy *= scale;
            g.radius *= scale;
        }
        ASSERT_TRUE(FacesDecidable(m));
        const std::vector<ROutline> before = m.outlines;
        const int made = SettleOutlineFaces(m);
        for (const ROutline& o : m.outlines) {
            const bool same = std::any_of(before.begin(), before.end(), [&](const ROutline& b) {
                return b.segments == o.segments && b.area == o.area;
            });
            if (same) continue;
            EXPECT_TRUE(std::isfinite(o.area) && std::isfinite(o.hx) && std::isfinite(o.hy));
        }
        if (made == 0) {
            ASSERT_EQ(m.outlines.size(), before.size());
            for (size_t k = 0; k < before.size(); ++k)
                EXPECT_EQ(m.outlines[k].segments, before[k].segments);
        }
        if (scale <= 1e150) {
            EXPECT_GT(made, 0);
            EXPECT_EQ(faceFault(m), "");
        }
    }
}

// A square joined to the box around it by a straight bridge, as an older
// version joined two pieces: the box's outline went on holding the box
// alone, over the square's. Open makes the ring between them one outline
// (the bridge in it both ways) of the box's region, keeps the square's, and
// says so.
TEST(OpenedFaces, ABridgeToAnIslandIsMendedOnOpen) {
    RDocument doc;
    doc.NewDomainModel();
    RTriangleMesh& m = *doc.mesh;
    m.setTolerance(1e-8);
    const int box = square(m, 0, 0, 10), island = square(m, 3, 3, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    m.outlines[0].region = 3;
    m.outlines[1].region = 5;
    RSegment bridge;
    bridge.start = box;
    bridge.end = island;
    bridge.type = 1;
    bridge.division = 1;
    RTriangleMesh::segmentHandle(0, 0, 3, 3, 0.0, bridge.hx, bridge.hy);
    m.segments.push_back(bridge);
    m.points[box].segments.push_back(8);
    m.points[island].segments.push_back(8);
    for (RPoint& q : m.points)
        q.group = 0;
    m.groupCount = 1;
    ASSERT_NE(facesFault(m), "");
    const std::string folder = ::testing::TempDir();
    ASSERT_EQ(tarvo::SaveDocument(doc, folder, "bridged.TVL", kVersion), tarvo::saveOK);
    RDocument opened;
    ASSERT_EQ(tarvo::LoadDocument(opened, folder, "bridged.TVL"), tarvo::loadOK);
    std::filesystem::remove(folder + "/bridged.TVL");
    const RTriangleMesh& o = *opened.mesh;
    EXPECT_TRUE(opened.modified);
    EXPECT_NE(tarvo::LastLoadNoteText(), "");
    EXPECT_EQ(facesFault(o), "");
    ASSERT_EQ(o.outlines.size(), 2u);
    const int ring = outlineOf(o, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8});
    ASSERT_GE(ring, 0);
    EXPECT_EQ(o.outlines[ring].region, 3);
    EXPECT_EQ(o.outlines[1 - ring].region, 5);
}

// Documents whose outlines are the faces open as they are, unchanged and
// unmarked: every example and the drawings the tests keep.
TEST(OpenedFaces, DocumentsOfFacesOpenUnchanged) {
    std::vector<std::string> paths;
    for (const char* folder :
         {"/examples", "/tests/editor/data", "/tests/mesh/data", "/tests/solver/data"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(TARVO_SOURCE_DIR) + folder))
            if (e.path().extension() == ".TVL") paths.push_back(e.path().string());
    ASSERT_GE(paths.size(), 6u);
    int opened = 0;
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).filename().string();
        // The reproductions of outlines that are not the faces.
        if (name == "lens-bridge.TVL" || name == "twins-old.TVL" || name == "twins.TVL") continue;
        SCOPED_TRACE(name);
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        RDocument read;
        ASSERT_EQ(tarvo::ReadDocumentText(read, text), tarvo::loadOK);
        RDocument doc;
        ASSERT_EQ(
            tarvo::LoadDocument(doc, std::filesystem::path(path).parent_path().string(), name),
            tarvo::loadOK);
        EXPECT_FALSE(doc.modified);
        EXPECT_EQ(tarvo::LastLoadNoteText(), "");
        EXPECT_EQ(tarvo::WriteDocumentText(doc, kVersion),
                  tarvo::WriteDocumentText(read, kVersion));
        ++opened;
    }
    EXPECT_GE(opened, 6);
}

// Two points joined four times, by a straight segment and arcs bulging
// either way, undivided or divided, added in every order: after each add and
// after each Delete the outlines are the faces, the lenses between
// neighbouring segments as drawn.
TEST(JoinedFourTimes, EveryOrderOfAddsGivesTheFaces) {
    struct Join {
        double radius;
        int division;
    };
    const std::vector<std::vector<Join>> sets = {
        {{0, 2}, {3, 1}, {-3, 3}, {2.2, 2}},
        {{0, 1}, {-2.5, 1}, {-3.5, 4}, {4, 1}},
        {{2.1, 1}, {3, 2}, {-2.1, 1}, {-5, 3}},
    };
    int drawings = 0;
    for (size_t set = 0; set < sets.size(); ++set) {
        std::vector<int> order = {0, 1, 2, 3};
        do {
            SCOPED_TRACE("set " + std::to_string(set) + " order " + std::to_string(order[0]) +
                         std::to_string(order[1]) + std::to_string(order[2]) +
                         std::to_string(order[3]));
            RTriangleMesh m(4);
            m.setTolerance(1e-8);
            // Inside a box, so that each lens lies in a region.
            square(m, -5, -5, 14);
            const int a = addPoint(m, 0, 0), b = addPoint(m, 4, 0);
            Said said;
            for (int k : order) {
                double delp = 1;
                const Join& j = sets[set][static_cast<size_t>(k)];
                ASSERT_EQ(
                    editor::SegmentDialogApply(m, delp, a, b, j.radius, 0, j.division, 0, 0, false),
                    0);
                m.deselect(7);
                ASSERT_EQ(facesFault(m), "");
            }
            EXPECT_EQ(said.texts, std::vector<std::string>{});
            ASSERT_EQ(m.outlines.size(), 4u);
            for (int s = 4; s < 8; ++s) {
                RTriangleMesh d = m;
                selectSegment(d, s);
                editor::DeleteSelection(d);
                EXPECT_EQ(facesFault(d), "") << "Delete of segment " << s;
            }
            ++drawings;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_EQ(drawings, 72);
}

// Arcs of different radii leaving a point along one tangent, as a random
// drawing had them: (0, 1) and (0, 3) joined by arcs of radius 2 bulging
// either way, and through (0, 2) by arcs of radius 1 and 1.5 that touch the
// right one at (0, 1), with a straight segment there too. At (0, 1) the
// arc that bends less comes first, whatever the lengths of the two, in
// every order of adds.
TEST(TangentArcs, TheArcThatBendsLessComesFirstInEveryOrder) {
    struct Join {
        int a, b;
        double radius;
        int division;
    };
    // Points: 0 (0, 1), 1 (0, 2), 2 (0, 3), 3 (1, 2).
    const Join joins[] = {{0, 2, 2, 3}, {2, 0, 2, 3}, {0, 1, -1, 3}, {1, 2, -1.5, 1}, {3, 0, 0, 1}};
    std::vector<int> order = {0, 1, 2, 3, 4};
    int drawings = 0;
    do {
        SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]) + std::to_string(order[3]) +
                     std::to_string(order[4]));
        RTriangleMesh m(4);
        m.setTolerance(1e-8);
        square(m, -5, -5, 14);
        const int p[] = {addPoint(m, 0, 1), addPoint(m, 0, 2), addPoint(m, 0, 3),
                         addPoint(m, 1, 2)};
        Said said;
        for (int k : order) {
            const Join& j = joins[k];
            double delp = 1;
            ASSERT_EQ(editor::SegmentDialogApply(m, delp, p[j.a], p[j.b], j.radius, 0, j.division,
                                                 0, 0, false),
                      0);
            m.deselect(7);
            ASSERT_EQ(facesFault(m), "");
        }
        EXPECT_EQ(said.texts, std::vector<std::string>{});
        // The box, and the two faces between the arcs of radius 2.
        EXPECT_EQ(m.outlines.size(), 3u);
        ++drawings;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(drawings, 120);
}

// A square inside a box, joined to it by a straight segment through the
// segment dialog: the ring between them becomes one outline, the bridge in
// it both ways, of the box's region; Delete of the bridge parts them again.
TEST(IslandBridge, AddingABridgeMakesTheRingOneOutline) {
    RTriangleMesh m(4);
    m.setTolerance(1e-8);
    const int box = square(m, 0, 0, 10), island = square(m, 3, 3, 2);
    ASSERT_EQ(m.outlines.size(), 2u);
    Said said;
    double delp = 1;
    ASSERT_EQ(editor::SegmentDialogApply(m, delp, box, island, 0, 0, 1, 0, 0, false), 0);
    m.deselect(7);
    EXPECT_EQ(said.texts, std::vector<std::string>{});
    EXPECT_EQ(facesFault(m), "");
    EXPECT_GE(outlineOf(m, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}), 0);
    RTriangleMesh d = m;
    selectSegment(d, 8);
    editor::DeleteSelection(d);
    EXPECT_EQ(facesFault(d), "");
    EXPECT_EQ(d.outlines.size(), 2u);
}
