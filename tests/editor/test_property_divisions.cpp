// "number of mesh" on many selected segments: the boundary-point bound of
// the mesh generator refused before any check.
#include "editor/EditLimits.h"
#include "editor/PropertyList.h"
#include "mesh/MeshLimits.h"
#include "platform/Prompt.h"
#include "tests/editor/editor_fixtures_support.h"
#include "tests/editor/editor_window_support.h"

#include <gtest/gtest.h>

#include <chrono>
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
    m.selPoints.clear();
    m.selOutlines.clear();
    m.selSegments = segs;
    for (int s : segs)
        m.segments[s].selected = true;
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
        {"99997", 5, 1, 0},                   // 22 + 5 + 999970 = 999997
        {"99997", 8, 1, 0},                   // exactly 1000000
        {"99997", 9, 1, 1000001},             // one more
        {"99998", 5, 1, 1000007},             //
        {"99999", 100000, 100000, 0},         // lowers 1100022 to 1100012
        {"100000", 100000, 99999, 1100022},   // raises 1100012
        {"100000", 100000, 100000, 0},        // as it was: nothing asked beyond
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
        const std::string message =
            c.boundary == 0 ? std::string()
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
