// Randomised edit sequences (add, connect, move, delete, undo, redo) against
// the model's invariants and a plain list model of undo and redo.
#include "domain_support.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>

using namespace domaintest;

namespace {

// Answers every message with OK and counts the support message.
struct Recorder : platform::PromptHandler {
    // The handler found at construction. The destructor puts it back, so recorders must end in the
    // reverse order of their making; runSeeds keeps one per seed.
    PromptHandler* previous;
    int support = 0;
    int messages = 0;
    Recorder() : previous(platform::promptHandler()) { platform::setPromptHandler(this); }
    ~Recorder() override { platform::setPromptHandler(previous); }
    int prompt(platform::PromptRequest& r) override {
        ++messages;
        if (r.text == "Please contact TARVO support.") ++support;
        // Answering at once lets the edit run on to its end, so that the drawing it leaves can
        // still be checked.
        return platform::resOK;
    }
};

// One line of text for a failure message: each part starts with a blank, so it can follow the step
// number directly. A segment from point 0 to 1 reads " s0[0-1]", and an arc adds its radius and
// divisions, as in " s0[0-1 r1.2/3]".
std::string dump(const RTriangleMesh& m) {
    std::string d;
    auto num = [](double v) {
        // Cuts after the first decimal without rounding: 1.25 becomes "1.250000" and then "1.2".
        return std::to_string(v).substr(0, std::to_string(v).find('.') + 2);
    };
    for (size_t k = 0; k < m.points.size(); ++k)
        d += " p" + std::to_string(k) + "(" + num(m.points[k].x) + "," + num(m.points[k].y) + ")";
    for (size_t k = 0; k < m.segments.size(); ++k)
        d += " s" + std::to_string(k) + "[" + std::to_string(m.segments[k].start) + "-" +
             std::to_string(m.segments[k].end) +
             (m.segments[k].radius != 0.0
                  ? " r" + num(m.segments[k].radius) + "/" + std::to_string(m.segments[k].division)
                  : std::string()) +
             "]";
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        d += " o" + std::to_string(k) + "{";
        for (int x : m.outlines[k].segments)
            d += std::to_string(x) + ",";
        d += "}";
    }
    return d;
}

struct Drawing {
    std::vector<RPoint> points;
    std::vector<RSegment> segments;
    std::vector<ROutline> outlines;
    int groupCount = 0;
};

Drawing snapshot(const RTriangleMesh& m) {
    return {m.points, m.segments, m.outlines, m.groupCount};
}

// Returns an empty text when the drawings agree, otherwise the first difference. The sizes are
// compared first because the loops below index both lists with one counter. Numbers are compared
// exactly: undo and redo have to bring back the stored values, not close ones.
std::string sameDrawing(const Drawing& d, const RTriangleMesh& m) {
    if (d.groupCount != m.groupCount) return "groupCount";
    if (d.points.size() != m.points.size()) return "point count";
    if (d.segments.size() != m.segments.size()) return "segment count";
    if (d.outlines.size() != m.outlines.size()) return "outline count";
    for (size_t i = 0; i < d.points.size(); ++i) {
        const RPoint &a = d.points[i], &b = m.points[i];
        if (a.x != b.x || a.y != b.y || a.segments != b.segments || a.group != b.group)
            return "point " + std::to_string(i);
    }
    for (size_t i = 0; i < d.segments.size(); ++i) {
        const RSegment &a = d.segments[i], &b = m.segments[i];
        if (a.start != b.start || a.end != b.end || a.radius != b.radius || a.hx != b.hx ||
            a.hy != b.hy || a.label != b.label)
            return "segment " + std::to_string(i);
    }
    for (size_t i = 0; i < d.outlines.size(); ++i) {
        const ROutline &a = d.outlines[i], &b = m.outlines[i];
        if (a.segments != b.segments || a.area != b.area || a.region != b.region ||
            a.label != b.label)
            return "outline " + std::to_string(i);
    }
    return "";
}

struct Run {
    const int depth;
    const bool moves;
    const bool arcs;
    std::mt19937 rng;
    RTriangleMesh m;
    std::deque<Drawing> past;    // drawings undo can return to, oldest first
    // Filled by undoStep and emptied from the back by redoStep; a new edit clears it.
    std::vector<Drawing> future; // drawings redo can return to, next last
    int edits = 0, undos = 0, redos = 0, outlinesMade = 0, merges = 0;

    Run(unsigned seed, int depth_, bool moves_, bool arcs_)
        : depth(depth_), moves(moves_), arcs(arcs_), rng(seed), m(depth_) {
        m.tolerance = 1e-7;
    }
    // Gives 0 to n - 1. n must be positive, since a remainder by zero is undefined; callers test
    // for empty lists first.
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // Every edit stores a frame first; the list model mirrors the ring.
    void push() {
        // Call this after the checks have accepted an edit and before anything changes: the
        // snapshot is the state that undo must return to, and a refused step must leave no frame.
        past.push_back(snapshot(m));
        // A ring of depth frames is expected to offer depth - 1 undos: with depth 4 the fourth
        // edit in a row drops the oldest of the drawings and three remain.
        while (static_cast<int>(past.size()) > depth - 1)
            past.pop_front();
        future.clear();
        m.PushFU();
        ++edits;
    }

    void addPointStep() {
        // Whole coordinates from 0 to 8 give only 81 places, so repeated places and points in line
        // come up often.
        const double x = pick(9), y = pick(9);
        if (m.existingPt(x, y, -1) || m.isOnline(x, y)) return;
        push();
        addPoint(m, x, y);
    }

    void connectStep() {
        const int n = static_cast<int>(m.points.size());
        if (n < 2) return;
        const int a = pick(n);
        // Mostly near neighbours, so that regions close often.
        int b = pick(n);
        // In three of four cases b is replaced by one of the four nearest points, or fewer in a
        // small drawing. Equal distances are ordered by index. The list is never empty here
        // because n is at least 2.
        if (pick(4) != 0) {
            std::vector<std::pair<double, int>> near;
            for (int i = 0; i < n; ++i)
                if (i != a)
                    near.push_back(
                        {std::hypot(m.points[i].x - m.points[a].x, m.points[i].y - m.points[a].y),
                         i});
            std::sort(near.begin(), near.end());
            b = near[pick(std::min<int>(4, static_cast<int>(near.size())))].second;
        }
        // The plain pick above may have hit a itself; near never contains it.
        if (a == b || m.isConnect(a, b) >= 0) return;
        // Now and then an arc, bulging either way, in a few divisions.
        double radius = 0.0;
        int division = 1;
        if (arcs && pick(4) == 0) {
            const double chord =
                std::hypot(m.points[b].x - m.points[a].x, m.points[b].y - m.points[a].y);
            // The factor is 0.55, 0.8, 1.05 or 1.3. It must stay above 0.5, as no circle through
            // both ends has a radius below half the chord. A chord of 2 gives radii from 1.1 to
            // 2.6, and the sign chooses the side.
            radius = chord * (0.55 + 0.25 * pick(4)) * (pick(2) ? 1 : -1);
            division = 2 + pick(5);
        }
        RSegment s = trial(m, a, b, radius, division);
        s.type = 1;
        s.label = pick(4) == 0 ? "L" + std::to_string(pick(3)) : "";
        // The segment is still a local value here, so a refusal leaves the drawing and both undo
        // models as they were.
        if (!m.SegmentTotalCheck(&s, -1)) return;
        push();
        m.segments.push_back(s);
        const int idx = static_cast<int>(m.segments.size()) - 1;
        // Both end points must list the new segment before NewConnection runs, because the walk
        // that looks for a closed loop follows these lists.
        m.points[a].segments.push_back(idx);
        m.points[b].segments.push_back(idx);
        const size_t before = m.outlines.size();
        static const int regions[] = {0, 1, 2, 1000};
        m.NewConnection(a, b, regions[pick(4)]);
        outlinesMade += static_cast<int>(m.outlines.size() - before);
    }

    void deleteStep() {
        if (m.points.empty()) return;
        if (!m.segments.empty() && pick(2) == 0) {
            const int s = pick(static_cast<int>(m.segments.size()));
            // Counts how often outlines use the segment. With two uses there is a region on either
            // side, and deleting the segment should join them.
            int holders = 0;
            for (const ROutline& o : m.outlines)
                holders += static_cast<int>(std::count(o.segments.begin(), o.segments.end(), s));
            if (holders == 2) ++merges;
            m.selSegments = {s};
            m.segments[s].selected = true;
        } else {
            const int p = pick(static_cast<int>(m.points.size()));
            m.selPoints = {p};
            m.points[p].selected = true;
        }
        // The Delete command pushes its own frame.
        past.push_back(snapshot(m));
        // The same trimming as in push(), which can't be called here: its PushFU would store a
        // second frame for one edit and the list model would fall out of step.
        while (static_cast<int>(past.size()) > depth - 1)
            past.pop_front();
        future.clear();
        ++edits;
        deleteSelection(m);
    }

    void moveStep() {
        if (m.points.empty()) return;
        const int p = pick(static_cast<int>(m.points.size()));
        // The editor moves no point of an outline: a corner moved across the
        // opposite side would turn its region inside out unnoticed.
        for (int si : m.points[p].segments)
            for (const ROutline& o : m.outlines)
                if (std::count(o.segments.begin(), o.segments.end(), si)) return;
        const double x = pick(9) + 0.5 * pick(2), y = pick(9);
        // Check inside a rollback snapshot, as the editor does.
        const std::vector<RPoint> keepPoints = m.points;
        const std::vector<RSegment> keepSegments = m.segments;
        m.points[p].selected = true;
        m.points[p].mark = -2;
        const bool ok = m.PointTotalCheck(x, y, p, 0);
        // Restored whatever the answer, which also takes back the flag and mark set for the check.
        // An accepted move therefore starts from the untouched drawing, and push() records that
        // one.
        m.points = keepPoints;
        m.segments = keepSegments;
        if (!ok) return;
        push();
        m.points[p].x = x;
        m.points[p].y = y;
        // The handle of a segment is stored, not worked out on demand, so every segment at the
        // moved point needs a new one.
        for (int si : m.points[p].segments) {
            RSegment& s = m.segments[si];
            RTriangleMesh::segmentHandle(m.points[s.start].x, m.points[s.start].y,
                                         m.points[s.end].x, m.points[s.end].y, s.radius, s.hx,
                                         s.hy);
        }
    }

    void undoStep() {
        // A failed ASSERT leaves only this method; runSeeds notices it through HasFailure and
        // stops there.
        ASSERT_EQ(m.canUndo(), !past.empty());
        if (!m.canUndo()) return;
        // Taken before UndoFU changes the mesh, as this is the drawing that a redo must bring
        // back.
        future.push_back(snapshot(m));
        ASSERT_TRUE(m.UndoFU());
        ++undos;
        EXPECT_EQ(sameDrawing(past.back(), m), "") << "after undo";
        past.pop_back();
    }

    void redoStep() {
        ASSERT_EQ(m.canRedo(), !future.empty());
        if (!m.canRedo()) return;
        // No trimming is needed: a redo only puts back an entry that an undo took from past, so
        // the two lists together never exceed depth - 1.
        past.push_back(snapshot(m));
        ASSERT_TRUE(m.RedoFU());
        ++redos;
        EXPECT_EQ(sameDrawing(future.back(), m), "") << "after redo";
        future.pop_back();
    }

    void step() {
        // Out of 100: 22 add a point, 43 connect, 12 delete, 9 undo, 7 redo and 7 move. Without
        // moves the last 7 only do the clearing below.
        const int r = pick(100);
        if (r < 22)
            addPointStep();
        else if (r < 65)
            connectStep();
        else if (r < 77)
            deleteStep();
        else if (r < 86)
            undoStep();
        else if (r < 93)
            redoStep();
        else if (moves)
            moveStep();
        // The editor's redraw rebuilds the selection from the flags; here
        // nothing stays selected between steps.
        m.deselect(7);
        // deleteStep sets just one of these lists, so a leftover in another would still count as
        // selected when the next deletion runs.
        m.selPoints.clear();
        m.selSegments.clear();
        m.selOutlines.clear();
        for (RPoint& p : m.points)
            p.mark = 0;
    }
};

// With arcs the closed-path walk judges turns by division pieces; arcs of
// few divisions can still leave a walk unclosed, which the model reports
// ("Please contact TARVO support.") and survives.
void runSeeds(int depth, bool moves, bool arcs, unsigned firstSeed, int seeds, int steps) {
    int totalOutlines = 0, totalUndos = 0, totalRedos = 0, totalMerges = 0, totalSupport = 0;
    for (unsigned seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        Recorder recorder;
        Run run(seed, depth, moves, arcs);
        for (int i = 0; i < steps; ++i) {
            try {
                // std::out_of_range is itself a std::exception, so its handler has to come first
                // or the tolerance for arcs would never apply.
                run.step();
            } catch (const std::out_of_range& e) {
                // A loop closed in no outline (reported above): tolerated with arcs.
                if (!arcs)
                    FAIL() << "seed " << seed << " step " << i << ": " << e.what() << dump(run.m);
            } catch (const std::exception& e) {
                FAIL() << "seed " << seed << " step " << i << ": " << e.what() << dump(run.m);
            }
            const std::string fault = checkInvariants(run.m, true);
            ASSERT_EQ(fault, "") << "seed " << seed << " step " << i << dump(run.m);
            // Stops at the first bad step, including failures noted inside step(), so the message
            // names the step that caused them.
            ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed << " step " << i;
            ASSERT_EQ(run.m.canUndo(), !run.past.empty()) << "seed " << seed << " step " << i;
            ASSERT_EQ(run.m.canRedo(), !run.future.empty()) << "seed " << seed << " step " << i;
        }
        if (!arcs) {
            EXPECT_EQ(recorder.support, 0) << "seed " << seed;
        }
        totalSupport += recorder.support;
        totalOutlines += run.outlinesMade;
        totalUndos += run.undos;
        totalRedos += run.redos;
        totalMerges += run.merges;
    }
    // The sequences exercised what they are meant to.
    EXPECT_GT(totalOutlines, seeds);
    EXPECT_GT(totalUndos, seeds);
    EXPECT_GT(totalRedos, seeds);
    // With 20 seeds this asks for at least 6 merges, and the three checks above for at least 21
    // each. Without them a run whose edits were nearly all refused would pass.
    EXPECT_GT(totalMerges, seeds / 4);
    if (arcs) {
        EXPECT_LE(totalSupport, seeds); // rare
    }
}

} // namespace

// TARVO_RANDOM_SEEDS widens a run for exploration; the default stays quick.
int seedCount() {
    const char* v = std::getenv("TARVO_RANDOM_SEEDS");
    // An unset variable, text that is no number, zero and negative values all end in the default
    // of 20.
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 20;
}

TEST(RandomEdits, AddConnectDeleteUndoRedo) {
    runSeeds(30, false, false, 1, seedCount(), 300);
}

TEST(RandomEdits, SmallRingWithMoves) {
    // Depth 4 leaves three undos, so old frames are dropped early and often. Each test starts from
    // its own seed number, which keeps the sequences apart.
    runSeeds(4, true, false, 100001, seedCount(), 300);
}

TEST(RandomEdits, ArcsAndMoves) {
    runSeeds(8, true, true, 200001, seedCount(), 300);
}
