// Copy of a whole drawing with repeats, with and without auto-connect, with
// every edit check, by drawing size. Prints one line per case: the drawing's
// segments, what the copy added, and the best CPU time of three runs.
// (1) the joins run through the copies' corners and are all refused.
// A second table copies one point with many repeats, plain and
// auto-connected, along and across the axes: the copies land outside
// everything drawn before, where the check index has to follow them.
//
//   geometry_ops_bench [largest-segment-count] [largest-repeat]
#include "editor/Copy.h"
#include "platform/Prompt.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// CPU time of the whole process, so waiting and other programs' work are not counted.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Answers every message box (the checks' refusals) without a window.
struct Silent : platform::PromptHandler {
    int prompt(platform::PromptRequest&) override { return platform::resOK; }
};

// Builds a drawing directly in the mesh, without the edit checks. The caller has to add points
// before the segments that use them, and call selectAll last.
struct Builder {
    RTriangleMesh m{30};
    int point(double x, double y) {
        RPoint p;
        p.x = x;
        p.y = y;
        // Every point starts in a group of its own, numbered from groupCount.
        p.group = m.groupCount++;
        m.points.push_back(p);
        return static_cast<int>(m.points.size()) - 1;
    }
    // Takes two indexes returned by point. The segment is entered in three places, which have to
    // agree: the segment list, the segment lists of both end points, and the connection made by
    // NewConnection.
    void segment(int a, int b) {
        RSegment s;
        s.start = a;
        s.end = b;
        s.type = 1;
        s.boundaryCode = 1;
        s.division = 4;
        // Fills s.hx and s.hy from the end points; this has to happen before s is copied into the
        // list.
        RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                     0.0, s.hx, s.hy);
        m.segments.push_back(s);
        const int i = static_cast<int>(m.segments.size()) - 1;
        m.points[a].segments.push_back(i);
        m.points[b].segments.push_back(i);
        m.NewConnection(a, b, 1);
    }
    // The selection is held twice, as index lists and as a flag on each element, and both are set
    // here. Anything added afterwards would be left unselected.
    void selectAll() {
        m.selPoints.clear();
        m.selSegments.clear();
        m.selOutlines.clear();
        for (size_t i = 0; i < m.points.size(); ++i)
            m.selPoints.push_back(static_cast<int>(i));
        for (size_t i = 0; i < m.segments.size(); ++i)
            m.selSegments.push_back(static_cast<int>(i));
        for (size_t i = 0; i < m.outlines.size(); ++i)
            m.selOutlines.push_back(static_cast<int>(i));
        m.deselect(7);
        for (auto& p : m.points)
            p.selected = true;
        for (auto& s : m.segments)
            s.selected = true;
        for (auto& o : m.outlines)
            o.selected = true;
    }
};

// Open zigzag chains of four segments, side by side in rows.
RTriangleMesh chains(int segments) {
    Builder b;
    // 1000 segments make 250 chains, 15 to a row, with 1250 points. Fewer than four segments still
    // make one chain, and a count not divisible by four is rounded down.
    const int n = std::max(1, segments / 4);
    const int perRow = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    for (int k = 0; k < n; ++k) {
        // Chains start 6 apart and are 4 wide, so 2 units stay free between neighbours.
        const double x0 = 6.0 * (k % perRow), y0 = 6.0 * (k / perRow);
        int prev = b.point(x0, y0);
        for (int j = 1; j <= 4; ++j) {
            // The height alternates with j: 0.5, 0, 0.5, 0 above the starting point. Each chain is
            // therefore 0.5 high and ends level with its start.
            const int q = b.point(x0 + j, y0 + 0.5 * (j % 2));
            b.segment(prev, q);
            prev = q;
        }
    }
    // Grows with the width of a row: 15 chains of pitch 6 give 9e-7.
    b.m.tolerance = 6.0 * perRow * 1e-8;
    b.selectAll();
    // b.m is a member and not a local variable, so without std::move the whole mesh would be
    // copied.
    return std::move(b.m);
}

// Closed unit squares (outlines), side by side in rows.
RTriangleMesh squares(int segments) {
    Builder b;
    const int n = std::max(1, segments / 4);
    const int perRow = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    for (int k = 0; k < n; ++k) {
        const double x0 = 6.0 * (k % perRow), y0 = 6.0 * (k / perRow);
        // The corners run counterclockwise from the lower left, and the fourth segment closes the
        // ring at p0. Neighbouring squares share no points.
        const int p0 = b.point(x0, y0), p1 = b.point(x0 + 1, y0), p2 = b.point(x0 + 1, y0 + 1),
                  p3 = b.point(x0, y0 + 1);
        b.segment(p0, p1);
        b.segment(p1, p2);
        b.segment(p2, p3);
        b.segment(p3, p0);
    }
    b.m.tolerance = 6.0 * perRow * 1e-8;
    b.selectAll();
    return std::move(b.m);
}

// One row group of the first table: the function that makes the drawing for a given segment count,
// and the copy applied to it.
struct Case {
    const char* name;
    RTriangleMesh (*drawing)(int);
    RTransform transform;
    bool autoConnect;
};

// The source is built once. The counts printed come from the last repetition; the repetitions
// start from equal meshes and differ only in their time.
void run(const Case& c, int segments) {
    const RTriangleMesh source = c.drawing(segments);
    double best = 1e300;
    size_t addedSegments = 0, addedOutlines = 0;
    int failures = 0;
    for (int rep = 0; rep < 3; ++rep) {
        RTriangleMesh m{30};
        // The copy changes the mesh, so each repetition starts from the source again. This
        // assignment stays outside the timed part.
        m = source;
        std::vector<RAutoConnect> plan;
        const double t0 = cpuSeconds();
        failures = c.autoConnect ? CopySelectionAutoConnect(m, c.transform, 0.25, plan)
                                 : CopySelection(m, c.transform);
        const double t1 = cpuSeconds();
        best = std::min(best, t1 - t0);
        // Differences from the source, so only what the copy added is shown.
        addedSegments = m.segments.size() - source.segments.size();
        addedOutlines = m.outlines.size() - source.outlines.size();
    }
    std::printf("| %-34s | %8zu | %9zu | %8zu | %8d | %9.3f |\n", c.name, source.segments.size(),
                addedSegments, addedOutlines, failures, best);
    std::fflush(stdout);
}

// One point, copied `repeat` times by the shift (dx, dy).
void runRepeats(const char* name, double dx, double dy, bool autoConnect, int repeat) {
    // The drawing is a single selected point at (0, -32), so nearly all the time goes into the
    // copies and their checks.
    Builder b;
    b.point(0.0, -32.0);
    b.m.tolerance = 1e-8;
    b.selectAll();
    const RTriangleMesh source = std::move(b.m);
    RTransform t;
    t.kind = RTransform::Shift;
    t.dx = dx;
    t.dy = dy;
    t.repeat = repeat;
    double best = 1e300, spent = 0.0;
    size_t points = 0, segments = 0;
    int failures = 0;
    // Best of three, or of fewer when one run takes long.
    for (int rep = 0; rep < 3 && spent < 5.0; ++rep) {
        RTriangleMesh m{30};
        m = source;
        std::vector<RAutoConnect> plan;
        const double t0 = cpuSeconds();
        failures = autoConnect ? CopySelectionAutoConnect(m, t, 0.25, plan) : CopySelection(m, t);
        const double t1 = cpuSeconds();
        best = std::min(best, t1 - t0);
        spent += t1 - t0;
        // Totals, unlike the first table: the source point is included, so 10000 plain copies
        // without a refusal give 10001 points.
        points = m.points.size();
        segments = m.segments.size();
    }
    std::printf("| %-34s | %8d | %9zu | %9zu | %8d | %9.3f |\n", name, repeat, points, segments,
                failures, best);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int largestRepeat = argc > 2 ? std::atoi(argv[2]) : 160000;
    Silent silent;
    // Has to be in place before the first copy, as a refusal would otherwise not be answered by
    // Silent.
    platform::setPromptHandler(&silent);
    RTransform up;
    up.kind = RTransform::Shift;
    up.dy = 1.0;
    // Chains are 0.5 high and rows 6 apart: copies raised by 1, 2 and 3 reach at most 3.5 and stay
    // clear of the next row.
    up.repeat = 3;
    RTransform upHalf = up;
    // Squares are 1 high, so a shift of 1 would lay each copy's lower edge on the upper edge below
    // it. With 1.5 a gap of 0.5 remains, and the third copy ends at 5.5, still below the next row
    // at 6.
    upHalf.dy = 1.5;
    const Case cases[] = {
        {"chains, shift x3, auto connect", chains, up, true},
        {"chains, shift x3", chains, up, false},
        {"squares, shift x3, auto connect (1)", squares, upHalf, true},
        {"squares, shift x3", squares, upHalf, false},
    };
    std::printf("| %-34s | %8s | %9s | %8s | %8s | %9s |\n", "case", "segments", "+segments",
                "+regions", "failed", "CPU s");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(10, '-').c_str(),
                std::string(11, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str());
    // By default each case runs at 1000, 10000 and 100000 segments; a limit below 1000 leaves the
    // table without rows.
    for (const Case& c : cases)
        for (int n = 1000; n <= largest; n *= 10)
            run(c, n);

    struct RepeatCase {
        const char* name;
        double dx, dy;
        bool autoConnect;
    };
    // The shifts differ in direction and stride. From (0, -32), the first copy by (17, 1) lands at
    // (17, -31), and the one by (-31, -31) at (-31, -63).
    const RepeatCase repeats[] = {
        {"point, shift (1,0)", 1.0, 0.0, false},
        {"point, shift (17,1)", 17.0, 1.0, false},
        {"point, shift (-31,-31)", -31.0, -31.0, false},
        {"point, shift (17,1), auto connect", 17.0, 1.0, true},
        {"point, shift (-31,-31), auto conn.", -31.0, -31.0, true},
    };
    std::printf("\n| %-34s | %8s | %9s | %9s | %8s | %9s |\n", "case", "repeat", "points",
                "segments", "failed", "CPU s");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(10, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str());
    // Steps by four: 10000, 40000 and 160000 repeats by default.
    for (const RepeatCase& c : repeats)
        for (int n = 10000; n <= largestRepeat; n *= 4)
            runRepeats(c.name, c.dx, c.dy, c.autoConnect, n);
    // silent lives on this stack frame, so the handler is taken back before it goes away.
    platform::setPromptHandler(nullptr);
    return 0;
}
