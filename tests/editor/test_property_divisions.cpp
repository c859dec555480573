// "number of mesh" (and the other shape keys) on many selected segments: the
// boundary-point bound of the mesh generator refused before any check, the
// checks of the changed segments giving the verdicts of the plain scans, and
// an edit that grows with the pieces it checks, not with their square.
#include "editor/EditLimits.h"
#include "editor/PropertyList.h"
#include "editor/Selection.h"
#include "mesh/MeshLimits.h"
#include "platform/Prompt.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace edtest;

namespace {

// n unit squares in a row sharing their upright sides, which are arcs
// (radius 0.6, 2 divisions); the straight sides have 2 divisions too.
// n + 1 arcs and 2n straight sides: 3n + 1 segments, 2n + 2 points.
void arcRow(RTriangleMesh& m, int n) {
    std::vector<int> bottom, top;
    for (int k = 0; k <= n; ++k) {
        bottom.push_back(addPoint(m, k, 0));
        top.push_back(addPoint(m, k, 1));
    }
    for (int k = 0; k <= n; ++k) {
        join(m, bottom[k], top[k], 0.6, 0, 2);
        if (k < n) {
            join(m, bottom[k], bottom[k + 1], 0, 0, 2);
            join(m, top[k], top[k + 1], 0, 0, 2);
        }
    }
}

void selectSegments(RTriangleMesh& m, const std::vector<int>& segs) {
    m.deselect(7);
    for (int s : segs)
        m.segments[s].selected = true;
    editor::RebuildSelection(m);
}

std::vector<int> allSegments(const RTriangleMesh& m) {
    std::vector<int> all;
    for (size_t i = 0; i < m.segments.size(); ++i)
        all.push_back(static_cast<int>(i));
    return all;
}

// The drawing's records as the edit may change them.
struct Drawing {
    std::vector<double> numbers;
    std::vector<int> counts;
    explicit Drawing(const RTriangleMesh& m) {
        for (const RPoint& p : m.points)
            numbers.insert(numbers.end(), {p.x, p.y});
        for (const RSegment& s : m.segments) {
            numbers.insert(numbers.end(), {s.radius, s.bias, s.hx, s.hy});
            counts.insert(counts.end(), {s.start, s.end, s.division, s.type});
        }
    }
    bool operator==(const Drawing&) const = default;
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

// 64 squares, 130 points, 193 segments: 100000 divisions each would ask for
// 130 + 193 * 100000 boundary points, far beyond the million the mesh
// generator meshes. Refused in words before anything is checked, the
// drawing, its undo ring and the document as they were.
TEST(PropertyDivisions, BeyondTheBoundaryPointBoundRefusedAtOnce) {
    WindowWithEditor win;
    platform::ScriptedPrompt prompt;
    arcRow(win.m(), 64);
    ASSERT_EQ(win.m().points.size(), 130u);
    ASSERT_EQ(win.m().segments.size(), 193u);
    selectSegments(win.m(), allSegments(win.m()));
    win.ed.Repaint();
    const Drawing before(win.m());
    const int undo = win.m().undoCount;
    win.w.doc.modified = false;
    const auto t0 = std::chrono::steady_clock::now();
    win.ed.ValueListEditor1Validate("number of mesh", "100000");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(prompt.texts(),
              std::vector<std::string>{"The segments' divisions would ask for 19300130 boundary "
                                       "points; at most 1000000 can be meshed."});
    EXPECT_TRUE(Drawing(win.m()) == before);
    EXPECT_EQ(win.m().undoCount, undo);
    EXPECT_EQ(win.m().state, 1);
    EXPECT_FALSE(win.w.doc.modified);
    EXPECT_EQ(win.w.StatusBar1.Text(0), "");
}

// The bound counts what the generator counts: every point and every
// division, the unselected segments' included; a count that lowers the
// divisions of a drawing already beyond it is allowed.
TEST(PropertyDivisions, BoundaryPointBoundTable) {
    struct Case {
        const char* value;
        int otherDivision; // of the unselected segment
        int selectedDivision;
        long long boundary; // what the edit asks for; 0: accepted
    };
    // 11 straight segments (22 points), the first ten selected.
    const Case cases[] = {
        {"99997", 5, 1, 0},                 // 22 + 5 + 999970 = 999997
        {"99997", 8, 1, 0},                 // exactly 1000000
        {"99997", 9, 1, 1000001},           // one more
        {"99998", 5, 1, 1000007},           // 22 + 5 + 999980
        {"99999", 100000, 100000, 0},       // lowers 1100022 to 1100012
        {"100000", 100000, 99999, 1100022}, // raises 1100012
        {"100000", 100000, 100000, 0},      // as it was: nothing asked beyond
    };
    for (const Case& c : cases) {
        RTriangleMesh m(10);
        for (int k = 0; k < 11; ++k) {
            const int a = addPoint(m, 0, k);
            const int b = addPoint(m, 1, k);
            join(m, a, b, 0, 0, k < 10 ? c.selectedDivision : c.otherDivision);
        }
        selectSegments(m, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        platform::ScriptedPrompt prompt;
        const Drawing before(m);
        editor::RRollbackSnapshot snap;
        const std::string what = std::string(c.value) + " / " + std::to_string(c.otherDivision);
        const std::string message = c.boundary == 0
                                        ? std::string()
                                        : "The segments' divisions would ask for " +
                                              std::to_string(c.boundary) +
                                              " boundary points; at most 1000000 can be meshed.";
        EXPECT_EQ(editor::PropertyBoundMessage(m, "number of mesh", c.value), message) << what;
        if (c.boundary != 0) {
            try {
                editor::PropertyApply(m, snap, "number of mesh", c.value);
                ADD_FAILURE() << what << ": not refused";
            } catch (const editor::RRefusedEdit& e) {
                EXPECT_EQ(e.what(), message) << what;
            }
            EXPECT_TRUE(Drawing(m) == before) << what;
            EXPECT_EQ(m.undoCount, 0) << what;
        } else {
            editor::PropertyApply(m, snap, "number of mesh", c.value);
            for (int s = 0; s < 10; ++s)
                EXPECT_EQ(m.segments[s].division, std::stoi(c.value)) << what;
            EXPECT_EQ(editor::BoundaryPoints(m), 22 + c.otherDivision + 10LL * std::stoi(c.value))
                << what;
        }
        EXPECT_TRUE(prompt.texts().empty()) << what;
    }
}

namespace {

// The plain edit: each selected segment in list order tried with the value
// by the full scans (no index attached), stored when it passes.
void plainEdit(RTriangleMesh& m, const std::string& key, double value) {
    for (RPoint& p : m.points)
        p.mark = -1;
    for (int s : m.selSegments) {
        RSegment copy = m.segments[s];
        if (key == "radius") copy.radius = value;
        if (key == "number of mesh") copy.division = static_cast<int>(value);
        const RPoint& a = m.points[copy.start];
        const RPoint& e = m.points[copy.end];
        RTriangleMesh::segmentHandle(a.x, a.y, e.x, e.y, copy.radius, copy.hx, copy.hy);
        copy.selected = true;
        if (!m.SegmentTotalCheck(&copy, s)) continue;
        RSegment& seg = m.segments[s];
        seg.radius = copy.radius;
        seg.division = copy.division;
        if (key == "radius") {
            seg.hx = copy.hx;
            seg.hy = copy.hy;
        }
    }
}

// Two upright segments of length 10, `gap` apart, the second drawn
// downward, so that one radius bends them toward each other (negative) or
// away (positive).
void uprightPair(RTriangleMesh& m, double gap, double radius, int division) {
    const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 10);
    const int c = addPoint(m, gap, 10), d = addPoint(m, gap, 0);
    join(m, a, b, radius, 0, division);
    join(m, c, d, radius, 0, division);
}

// 400 short segments beside them: enough that the checks look only at the
// cells near a segment, which are far finer than the pair.
void beside(RTriangleMesh& m) {
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const int a = addPoint(m, 20 + i, j * 0.5);
            const int b = addPoint(m, 20.2 + i, j * 0.5);
            join(m, a, b, 0, 0, 1);
        }
}

} // namespace

// Drawings where more divisions or a new radius make segments meet, and
// where they do not: the property list's edit gives the plain scans'
// verdicts and messages, segment by segment, and the ones geometry says.
TEST(PropertyDivisions, IndexedChecksGiveThePlainVerdicts) {
    struct Case {
        const char* name;
        void (*draw)(RTriangleMesh&);
        const char* key;
        const char* value;
        std::vector<std::string> messages; // what geometry says is shown
    };
    // Two one-division arcs (their chords) 0.5 apart bulging toward each
    // other: 0.6 - sqrt(0.6^2 - 0.5^2) = 0.268 each with more divisions, so
    // the second one checked meets the first one as it has just become
    // (and would miss it where the first one lay before).
    auto facing = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        const int c = addPoint(m, 0.5, 1), d = addPoint(m, 0.5, 0);
        join(m, a, b, -0.6, 0, 1);
        join(m, c, d, -0.6, 0, 1);
    };
    // The same two 0.6 apart: 0.536 together, they never meet.
    auto clear = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        const int c = addPoint(m, 0.6, 1), d = addPoint(m, 0.6, 0);
        join(m, a, b, -0.6, 0, 1);
        join(m, c, d, -0.6, 0, 1);
    };
    // The same two bulging away from each other.
    auto away = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        const int c = addPoint(m, 0.5, 1), d = addPoint(m, 0.5, 0);
        join(m, a, b, 0.6, 0, 1);
        join(m, c, d, 0.6, 0, 1);
    };
    // Two straight segments 0.5 apart that become facing arcs.
    auto straight = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        const int c = addPoint(m, 0.5, 1), d = addPoint(m, 0.5, 0);
        join(m, a, b, 0, 0, 8);
        join(m, c, d, 0, 0, 8);
    };
    // A one-division arc and a lone point where its fourth division point
    // will lie: on it with 4 divisions, clear of it with 3.
    auto pointOnArc = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        join(m, a, b, 0.6, 0, 1);
        // A quarter of the way along the arc (evenly spaced without bias),
        // on the side it bulges to.
        double cx = 0, cy = 0;
        RTriangleMesh::segmentCenter(0, 0, 0, 1, 0.6, cx, cy);
        const double theta = 2 * std::asin(0.5 / 0.6) * RTriangleMesh::calcGridPoint(0.25, 0);
        const double a0 = std::atan2(0 - cy, 0 - cx);
        const double x1 = cx + 0.6 * std::cos(a0 + theta), y1 = cy + 0.6 * std::sin(a0 + theta);
        const double x2 = cx + 0.6 * std::cos(a0 - theta), y2 = cy + 0.6 * std::sin(a0 - theta);
        if (x1 < x2)
            addPoint(m, x1, y1);
        else
            addPoint(m, x2, y2);
    };
    // A short straight segment inside the bulge of a one-division arc
    // (0.268 to the left): the arc's polyline crosses it from 2 divisions
    // on; the segment itself, checked next, meets the arc as it stayed.
    auto crossing = [](RTriangleMesh& m) {
        const int a = addPoint(m, 0, 0), b = addPoint(m, 0, 1);
        join(m, a, b, 0.6, 0, 1);
        const int c = addPoint(m, -0.2, 0.3), d = addPoint(m, -0.2, 0.7);
        join(m, c, d, 0, 0, 1);
    };
    // As the first ones, ten times as large, among many small segments: the
    // bulges of 6 - sqrt(6^2 - 5^2) = 2.68 lie cells away from the chords.
    auto facingAmongMany = [](RTriangleMesh& m) {
        uprightPair(m, 5, -6, 1);
        beside(m);
    };
    auto straightAmongMany = [](RTriangleMesh& m) {
        uprightPair(m, 5, 0, 8);
        beside(m);
    };
    // The row of squares: with many divisions nothing meets.
    auto row = [](RTriangleMesh& m) { arcRow(m, 8); };
    // Arcs touching end to end: a ring of four quarter arcs, whose
    // neighbours share an end point only.
    auto ring = [](RTriangleMesh& m) {
        const int p0 = addPoint(m, 1, 0), p1 = addPoint(m, 0, 1), p2 = addPoint(m, -1, 0),
                  p3 = addPoint(m, 0, -1);
        const double r = -1.0; // centred on the origin
        join(m, p0, p1, r, 0, 1);
        join(m, p1, p2, r, 0, 1);
        join(m, p2, p3, r, 0, 1);
        join(m, p3, p0, r, 0, 1);
    };
    const Case cases[] = {
        {"facing arcs", facing, "number of mesh", "50", {"Crossing!"}},
        {"facing arcs, 2 divisions", facing, "number of mesh", "2", {"Crossing!"}},
        {"facing arcs 0.6 apart", clear, "number of mesh", "5000", {}},
        {"arcs bulging away", away, "number of mesh", "5000", {}},
        {"straight to facing arcs", straight, "radius", "-0.6", {"Crossing!"}},
        {"straight to arcs bulging away", straight, "radius", "0.6", {}},
        {"facing arcs among many", facingAmongMany, "number of mesh", "50", {"Crossing!"}},
        {"straight to facing arcs among many", straightAmongMany, "radius", "-6", {"Crossing!"}},
        {"straight to arcs among many bulging away", straightAmongMany, "radius", "6", {}},
        {"point on the arc",
         pointOnArc,
         "number of mesh",
         "4",
         {"There is a POINT on the Segment."}},
        {"point beside the arc", pointOnArc, "number of mesh", "3", {}},
        {"crossing piece", crossing, "number of mesh", "2", {"Crossing!"}},
        {"row of squares", row, "number of mesh", "500", {}},
        {"ring of arcs", ring, "number of mesh", "300", {}},
    };
    for (const Case& c : cases) {
        RTriangleMesh m(10);
        c.draw(m);
        selectSegments(m, allSegments(m));
        RTriangleMesh plain(10);
        plain = m;
        std::vector<std::string> plainTexts;
        {
            platform::ScriptedPrompt prompt;
            plainEdit(plain, c.key, std::stod(c.value));
            plainTexts = prompt.texts();
        }
        platform::ScriptedPrompt prompt;
        editor::RRollbackSnapshot snap;
        editor::PropertyApply(m, snap, c.key, c.value);
        EXPECT_EQ(prompt.texts(), plainTexts) << c.name;
        EXPECT_EQ(prompt.texts(), c.messages) << c.name;
        ASSERT_EQ(m.segments.size(), plain.segments.size()) << c.name;
        for (size_t s = 0; s < m.segments.size(); ++s) {
            EXPECT_EQ(m.segments[s].division, plain.segments[s].division) << c.name << " " << s;
            EXPECT_EQ(m.segments[s].radius, plain.segments[s].radius) << c.name << " " << s;
            EXPECT_EQ(m.segments[s].hx, plain.segments[s].hx) << c.name << " " << s;
            EXPECT_EQ(m.segments[s].hy, plain.segments[s].hy) << c.name << " " << s;
        }
    }
}

// 5000 divisions on every segment of a row of squares: four times the
// squares cost about four times the time, not sixteen.
TEST(PropertyDivisions, ManySegmentsCostInProportion) {
    double seconds[2] = {0, 0};
    const int squares[2] = {16, 64};
    for (int k = 0; k < 2; ++k) {
        RTriangleMesh source(10);
        arcRow(source, squares[k]);
        selectSegments(source, allSegments(source));
        double best = 1e300;
        for (int rep = 0; rep < 3; ++rep) {
            RTriangleMesh m(10);
            m = source;
            platform::ScriptedPrompt prompt;
            editor::RRollbackSnapshot snap;
            const double t0 = cpuSeconds();
            editor::PropertyApply(m, snap, "number of mesh", "5000");
            best = std::min(best, cpuSeconds() - t0);
            ASSERT_TRUE(prompt.texts().empty());
            for (const RSegment& s : m.segments)
                ASSERT_EQ(s.division, 5000);
        }
        seconds[k] = best;
    }
    EXPECT_LT(seconds[1], 8.0 * seconds[0]) << seconds[0] << " s, " << seconds[1] << " s";
}
