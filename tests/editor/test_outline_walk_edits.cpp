// The outline walk in the edits that run it. Delete on random drawings on an
// integer grid with straight sides and arcs (undivided arcs, drawn and
// checked as their chords, among them): every single-segment Delete leaves
// only outlines that are closed chains of the drawing's segments, or is
// refused in words with everything as it was. A walk that cannot close
// refuses Delete and the segment dialog's add in words.
#include "editor/Copy.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "mesh/TriangleMesh.h"
#include "platform/Prompt.h"
#include "tests/editor/closed_outlines_support.h"
#include "tests/editor/editor_fixtures_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace edtest;

namespace {

// Answers every box with OK (or Yes) and keeps the texts.
struct Messages : platform::PromptHandler {
    platform::PromptHandler* previous = platform::promptHandler();
    std::vector<std::string> texts;
    Messages() { platform::setPromptHandler(this); }
    ~Messages() override { platform::setPromptHandler(previous); }
    int prompt(platform::PromptRequest& r) override {
        texts.push_back(r.text);
        return (r.buttons & platform::btnYes) ? platform::resYes : platform::resOK;
    }
};

// The drawing as the document keeps it.
bool sameDrawing(const RTriangleMesh& a, const RTriangleMesh& b) {
    if (a.points.size() != b.points.size() || a.segments.size() != b.segments.size() ||
        a.outlines.size() != b.outlines.size() || a.groupCount != b.groupCount)
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y ||
            a.points[i].segments != b.points[i].segments || a.points[i].group != b.points[i].group)
            return false;
    for (size_t i = 0; i < a.segments.size(); ++i)
        if (a.segments[i].start != b.segments[i].start || a.segments[i].end != b.segments[i].end ||
            a.segments[i].radius != b.segments[i].radius)
            return false;
    for (size_t i = 0; i < a.outlines.size(); ++i)
        if (a.outlines[i].segments != b.outlines[i].segments ||
            a.outlines[i].area != b.outlines[i].area ||
            a.outlines[i].region != b.outlines[i].region)
            return false;
    return true;
}

// A segment dialog's add refused in words (its loop's outline could not be
// traced): it says why and leaves the drawing, its undo ring and delp as
// they were.
void expectRefusedAddChangesNothing(const RTriangleMesh& m, const RTriangleMesh& before,
                                    double delp, double delpBefore, const std::string& text) {
    const std::string head = "The segment could not be added: ",
                      tail = " The drawing is as it was.";
    EXPECT_GT(text.size(), head.size() + tail.size()) << text; // a reason between them
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_EQ(text.substr(text.size() - std::min(tail.size(), text.size())), tail) << text;
    EXPECT_TRUE(sameDrawing(m, before));
    EXPECT_EQ(m.undoCount, before.undoCount);
    EXPECT_EQ(m.undoCurrent, before.undoCurrent);
    EXPECT_EQ(m.redoCount, before.redoCount);
    EXPECT_EQ(delp, delpBefore);
}

// A drawing on the grid 0..5 x 0..5: most grid points, and segments between
// near points through the segment dialog's checked append, a third of them
// arcs of one to three divisions bulging either way. A pair of points may be
// joined twice, by segments of different shape. An add refused in words is
// checked to have changed nothing, counted in `refusedAdds`, and the drawing
// goes on without it.
void randomDrawing(std::mt19937& rng, RTriangleMesh& m, int& refusedAdds) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int x = 0; x <= 5; ++x)
        for (int y = 0; y <= 5; ++y)
            if (pick(5) != 0) addPoint(m, x, y);
    m.setTolerance(5e-8); // the window's: the extent times 1e-8
    const int n = static_cast<int>(m.points.size());
    double delp = 1;
    for (int attempt = 0; attempt < 45; ++attempt) {
        const int a = pick(n);
        std::vector<std::pair<double, int>> near;
        for (int i = 0; i < n; ++i)
            if (i != a)
                near.push_back(
                    {std::hypot(m.points[i].x - m.points[a].x, m.points[i].y - m.points[a].y), i});
        std::sort(near.begin(), near.end());
        const int b = near[pick(6)].second;
        const double chord =
            std::hypot(m.points[b].x - m.points[a].x, m.points[b].y - m.points[a].y);
        double radius = 0;
        int division = 1;
        if (pick(3) == 0) {
            radius = chord * (0.5 + 0.25 * pick(5)) * (pick(2) ? 1 : -1);
            division = pick(2) ? 1 : 2 + pick(2);
        }
        const RTriangleMesh before = m;
        const double delpBefore = delp;
        Messages said;
        const int r =
            editor::SegmentDialogApply(m, delp, a, b, radius, 0, division, pick(2), pick(3), false);
        for (const std::string& text : said.texts) {
            if (text.rfind("The segment could not be added", 0) != 0) continue;
            ++refusedAdds;
            EXPECT_EQ(r, editor::segOutOfRange) << text;
            expectRefusedAddChangesNothing(m, before, delp, delpBefore, text);
        }
        m.deselect(7);
    }
}

int drawingCount() {
    const char* v = std::getenv("TARVO_RANDOM_SEEDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 100;
}

} // namespace

TEST(DeleteRandomDrawings, EverySegmentDeleteLeavesClosedOutlinesOrChangesNothing) {
    int deletes = 0, merges = 0, refused = 0, refusedAdds = 0, crossings = 0;
    for (int seed = 1; seed <= drawingCount(); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        RTriangleMesh m(2); // a short undo ring: each Delete works on a copy
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            randomDrawing(rng, m, refusedAdds);
            if (HasFailure()) return;
        }
        ASSERT_EQ(brokenOutline(m), "") << "seed " << seed;
        // Every add left the outlines as the drawing's faces (measured where
        // nothing crosses as drawn; a Delete takes nothing crossing away).
        const bool crossing = crossingAsDrawn(m);
        crossings += crossing;
        ASSERT_EQ(crossing ? faceFault(m) : facesFault(m, false), "") << "seed " << seed;
        for (int s = 0; s < static_cast<int>(m.segments.size()); ++s) {
            RTriangleMesh d = m;
            d.selSegments = {s};
            d.segments[s].selected = true;
            int holders = 0;
            for (const ROutline& o : d.outlines)
                holders += static_cast<int>(std::count(o.segments.begin(), o.segments.end(), s));
            merges += holders == 2;
            ++deletes;
            Messages said;
            try {
                editor::DeleteSelection(d);
            } catch (const editor::RRefusedEdit& e) {
                ++refused;
                const std::string text = e.what();
                EXPECT_EQ(text.rfind("The selection could not be deleted: ", 0), 0u) << text;
                EXPECT_NE(text.find("The drawing is as it was."), std::string::npos) << text;
                ASSERT_TRUE(sameDrawing(d, m)) << "seed " << seed << " segment " << s;
                EXPECT_EQ(d.undoCount, m.undoCount);
                EXPECT_EQ(d.selSegments, std::vector<int>{s});
                continue;
            }
            ASSERT_EQ(said.texts, std::vector<std::string>{})
                << "seed " << seed << " segment " << s;
            ASSERT_EQ(brokenOutline(d), "") << "seed " << seed << " segment " << s;
            if (!crossing) {
                ASSERT_EQ(facesFault(d, false), "") << "seed " << seed << " segment " << s;
            } else {
                ASSERT_EQ(faceFault(d), "") << "seed " << seed << " segment " << s;
            }
            ASSERT_EQ(d.segments.size(), m.segments.size() - 1);
        }
    }
    // The drawings held what the walk has to get right: regions joined by a
    // Delete. None of them is refused: a valid drawing is always taken apart.
    EXPECT_GT(merges, deletes / 20);
    EXPECT_EQ(refused, 0);
    // Nearly every loop closed on the way got its outline traced: at most
    // one add in 2,000 is refused in words (two in 67,500 over 1,500 drawings).
    EXPECT_LE(refusedAdds * 2000, drawingCount() * 45) << refusedAdds << " adds refused";
    // Many drawings are measured as drawn (random arcs on a close grid often
    // cross as drawn, where the edit checks see them otherwise).
    EXPECT_GT(drawingCount() - crossings, drawingCount() / 10);
}

// Copies of the random drawings, whole or in part, plain and auto
// connected, shifted beside them or onto them, mirrored and turned: the
// outlines are the faces after every copy.
TEST(CopyRandomDrawings, EveryCopyLeavesTheFaces) {
    struct Way {
        RTransform::Kind kind;
        double dx, dy, angle;
        int repeat;
        bool autoConnect;
    };
    const Way ways[] = {
        {RTransform::Shift, 7, 0, 0, 1, false},  {RTransform::Shift, 0, 6, 0, 2, true},
        {RTransform::Shift, 0.5, 0, 0, 1, true}, {RTransform::Mirror, 0, 0, 0, 1, false},
        {RTransform::Rotate, 0, 0, 30, 1, true}, {RTransform::Shift, 1, 1, 0, 3, false},
    };
    int copies = 0, joins = 0;
    for (int seed = 1; seed <= drawingCount() / 2; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        RTriangleMesh m(2);
        int refusedAdds = 0;
        randomDrawing(rng, m, refusedAdds);
        for (size_t w = 0; w < std::size(ways); ++w) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " way " + std::to_string(w));
            RTriangleMesh d = m;
            // The whole drawing, or every other outline and segment.
            const bool whole = (seed + static_cast<int>(w)) % 2 == 0;
            for (size_t k = 0; k < d.outlines.size(); ++k)
                if (whole || k % 2 == 0) d.selOutlines.push_back(static_cast<int>(k));
            for (size_t k = 0; k < d.segments.size(); ++k)
                if (whole || k % 3 == 0) {
                    d.selSegments.push_back(static_cast<int>(k));
                    d.segments[k].selected = true;
                }
            for (size_t k = 0; k < d.points.size(); ++k)
                if (whole || k % 4 == 0) {
                    d.selPoints.push_back(static_cast<int>(k));
                    d.points[k].selected = true;
                }
            RTransform t;
            t.kind = ways[w].kind;
            t.dx = ways[w].dx;
            t.dy = ways[w].dy;
            t.xs = 6;
            t.ys = 0;
            t.ux = 0;
            t.uy = 1;
            t.cx = -1;
            t.cy = -1;
            t.angle = ways[w].angle;
            t.a = ways[w].angle * M_PI / 180;
            t.repeat = ways[w].repeat;
            Messages said;
            std::vector<RAutoConnect> plan;
            const size_t before = d.segments.size();
            if (ways[w].autoConnect)
                CopySelectionAutoConnect(d, t, 0, plan);
            else
                CopySelection(d, t);
            copies += d.segments.size() > before;
            joins += static_cast<int>(plan.size());
            ASSERT_EQ(brokenOutline(d), "");
            ASSERT_EQ(crossingAsDrawn(d) ? faceFault(d) : facesFault(d, false), "");
        }
    }
    EXPECT_GT(copies, drawingCount());
    EXPECT_GT(joins, drawingCount());
}

// A square joined by a bridge to the box around it, its outline the box's
// face: a plain copy of everything beside it, and an auto-connected copy of
// the square alone into the box's face, whose joins make one piece of the
// copy and the square. The outlines stay the faces, each once.
TEST(CopyRandomDrawings, CopiesOfIslandsAndBridgesKeepTheFaces) {
    for (bool autoConnect : {false, true}) {
        SCOPED_TRACE(autoConnect ? "auto connect" : "plain");
        RTriangleMesh m(4);
        m.setTolerance(1e-8);
        Messages said;
        const int p[] = {addPoint(m, 0, 0),  addPoint(m, 10, 0), addPoint(m, 10, 10),
                         addPoint(m, 0, 10), addPoint(m, 2, 2),  addPoint(m, 3, 2),
                         addPoint(m, 3, 3),  addPoint(m, 2, 3)};
        for (auto [a, b] :
             {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}}) {
            double delp = 1;
            ASSERT_EQ(editor::SegmentDialogApply(m, delp, p[a], p[b], 0, 0, 1, 0, 0, false), 0);
            m.deselect(7);
        }
        ASSERT_EQ(facesFault(m), "");
        ASSERT_EQ(m.outlines.size(), 2u);
        RTransform t;
        t.kind = RTransform::Shift;
        if (autoConnect) {
            // The square's segments, points and outline, into the box.
            t.dx = 4;
            t.dy = 4;
            for (int s = 4; s < 8; ++s) {
                m.selSegments.push_back(s);
                m.segments[s].selected = true;
            }
            for (int q = 4; q < 8; ++q) {
                m.selPoints.push_back(q);
                m.points[q].selected = true;
            }
            for (size_t k = 0; k < m.outlines.size(); ++k)
                if (m.outlines[k].segments.size() == 4)
                    m.selOutlines.push_back(static_cast<int>(k));
            std::vector<RAutoConnect> plan;
            CopySelectionAutoConnect(m, t, 0, plan);
            EXPECT_EQ(plan.size(), 4u);
        } else {
            t.dx = 12;
            for (size_t k = 0; k < m.outlines.size(); ++k)
                m.selOutlines.push_back(static_cast<int>(k));
            for (size_t s = 0; s < m.segments.size(); ++s) {
                m.selSegments.push_back(static_cast<int>(s));
                m.segments[s].selected = true;
            }
            CopySelection(m, t);
        }
        EXPECT_EQ(brokenOutline(m), "");
        EXPECT_EQ(facesFault(m), "");
        // Two of the joins pass the square's corners and are refused.
        EXPECT_EQ(m.segments.size(), autoConnect ? 15u : 18u);
    }
}

namespace {

// Two squares sharing the side (2,0)-(2,2), drawn through the checked
// append: points 0..3 the left square, 4 (4,0) and 5 (4,2) the right one.
void twoSquares(RTriangleMesh& m) {
    m.setTolerance(1e-8);
    addPoint(m, 0, 0);
    addPoint(m, 2, 0);
    addPoint(m, 2, 2);
    addPoint(m, 0, 2);
    addPoint(m, 4, 0);
    addPoint(m, 4, 2);
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}})
        join(m, a, b, 0, 0); // inner borders: three meet at (2,0) and (2,2)
    ASSERT_EQ(m.outlines.size(), 2u);
}

} // namespace

// A drawing whose walk cannot close (here a point list that lost its
// entries, as no valid drawing does): the edit is refused in words, and the
// drawing, its undo ring and the selection are as they were.
TEST(OutlineWalkRefusals, DeleteSaysWhyAndChangesNothing) {
    RTriangleMesh m(30);
    twoSquares(m);
    m.points[5].segments.clear(); // broken on purpose
    m.PushFU();
    const RTriangleMesh before = m;
    m.selSegments = {1}; // the shared side
    m.segments[1].selected = true;
    Messages said;
    try {
        editor::DeleteSelection(m);
        ADD_FAILURE() << "the deletion went through";
    } catch (const editor::RRefusedEdit& e) {
        EXPECT_STREQ(e.what(), "The selection could not be deleted: the regions on both sides of a "
                               "deleted segment have no closed outline together. The drawing is "
                               "as it was.");
    }
    EXPECT_TRUE(said.texts.empty());
    EXPECT_TRUE(sameDrawing(m, before));
    EXPECT_EQ(m.undoCount, before.undoCount);
    EXPECT_EQ(m.undoCurrent, before.undoCurrent);
    EXPECT_EQ(m.redoCount, before.redoCount);
    EXPECT_EQ(m.selSegments, std::vector<int>{1});
}

TEST(OutlineWalkRefusals, SegmentDialogSaysWhyAndChangesNothing) {
    RTriangleMesh m(30);
    twoSquares(m);
    // A chord of the right square from (2,0) to (4,2), whose loops pass
    // (4,0): that point lost its list.
    m.points[4].segments.clear(); // broken on purpose
    m.PushFU();
    const RTriangleMesh before = m;
    double delp = 0.5;
    Messages said;
    const int r = editor::SegmentDialogApply(m, delp, 1, 5, 0, 0, 1, 0, 0, true);
    EXPECT_EQ(r, editor::segOutOfRange);
    EXPECT_EQ(said.texts,
              std::vector<std::string>{"The segment could not be added: the loop that the new "
                                       "segment closes has no closed outline. The drawing is as "
                                       "it was."});
    EXPECT_TRUE(sameDrawing(m, before));
    EXPECT_EQ(m.undoCount, before.undoCount);
    EXPECT_EQ(m.undoCurrent, before.undoCurrent);
    EXPECT_EQ(delp, 0.5);
}

// A circle of a one-division and a three-division half circle, with or
// without a box around it, and its straight diameter added through the
// segment dialog. The middle of the diameter lies on the undivided half
// circle's chord, on the edge of the shape the inside test walks: the
// region to split was looked for there, none (or the box) was found, and
// "Please contact TARVO support." appeared. The diameter splits the disc
// into its two halves, each an outline with the disc's region.
TEST(OutlineWalkEdits, DiameterSplitsACircleOfAnUndividedHalf) {
    for (const bool boxed : {false, true})
        for (const bool undividedFirst : {false, true})
            for (const bool leftToRight : {false, true})
                for (const int pieces : {1, 2, 3, 4})
                    for (const double cx : {0.0, 5.0, 0.3}) {
                        SCOPED_TRACE(
                            std::string(boxed ? "boxed" : "free") +
                            (undividedFirst ? ", undivided half first" : ", divided half first") +
                            (leftToRight ? ", diameter left to right" : ", right to left") + ", " +
                            std::to_string(pieces) + " divisions");
                        RTriangleMesh m(30);
                        m.setTolerance(1e-8);
                        int boxRegion = -1;
                        if (boxed) {
                            square(m, cx - 3, cx - 3, 6);
                            ASSERT_EQ(m.outlines.size(), 1u);
                            m.outlines[0].region = 7;
                            boxRegion = 7;
                        }
                        const int a = addPoint(m, cx - 1, cx), b = addPoint(m, cx + 1, cx);
                        // From a to b with radius 1 the upper half, from b to a the lower.
                        const int upper = join(m, a, b, 1.0, 0, undividedFirst ? 1 : 3);
                        const int lower = join(m, b, a, 1.0, 0, undividedFirst ? 3 : 1);
                        ASSERT_EQ(m.outlines.size(), boxed ? 2u : 1u);
                        ROutline& disc = m.outlines.back();
                        disc.region = 5;
                        ASSERT_EQ(faceFault(m), "");
                        m.PushFU();

                        double delp = 0.5;
                        Messages said;
                        const int r = editor::SegmentDialogApply(m, delp, leftToRight ? a : b,
                                                                 leftToRight ? b : a, 0, 0, pieces,
                                                                 0, 0, false);
                        EXPECT_EQ(r, editor::segAdded);
                        EXPECT_EQ(said.texts, std::vector<std::string>{});
                        const int diameter = static_cast<int>(m.segments.size()) - 1;
                        EXPECT_EQ(brokenOutline(m), "");
                        EXPECT_EQ(faceFault(m), "");
                        ASSERT_EQ(m.outlines.size(), boxed ? 3u : 2u);
                        std::vector<std::pair<std::vector<int>, int>> got;
                        for (const ROutline& o : m.outlines) {
                            std::vector<int> segs = o.segments;
                            std::sort(segs.begin(), segs.end());
                            got.push_back({segs, o.region});
                        }
                        std::sort(got.begin(), got.end());
                        std::vector<std::pair<std::vector<int>, int>> want = {
                            {{upper, diameter}, 5}, {{lower, diameter}, 5}};
                        if (boxed) want.push_back({{0, 1, 2, 3}, boxRegion});
                        std::sort(want.begin(), want.end());
                        EXPECT_EQ(got, want);
                    }
}
