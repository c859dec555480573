// The property list's "number of mesh" on many selected segments, by
// selection size: a row of unit squares whose upright sides are arcs
// (radius 0.6, 2 divisions), every segment selected, set to 5000 divisions
// (every segment checked against the drawing) and to 100000 (beyond the
// boundary points a mesh may have). A last row changes one arc of a long
// row, so that a single edit in a large drawing is timed too. Prints one
// line per case: squares, segments, selected, value, the divisions the
// edit left (sum), the messages shown, and the best CPU time of three runs
// (of fewer when one run takes long).
//
//   property_list_bench [largest-square-count] [0: leave out the 100000 row]
#include "bench/BenchClock.h"
#include "editor/EditLimits.h"
#include "editor/PropertyList.h"
#include "editor/Selection.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Answers every message box (the checks' refusals) without a window.
struct Silent : platform::PromptHandler {
    int shown = 0;
    int prompt(platform::PromptRequest&) override {
        ++shown;
        return platform::resOK;
    }
};

// n unit squares in a row sharing their upright sides: n + 1 arcs and 2n
// straight sides, 2 divisions each.
RTriangleMesh row(int n) {
    RTriangleMesh m{30};
    m.points.resize(2 * static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k)
        for (int top = 0; top < 2; ++top) {
            RPoint& p = m.points[2 * static_cast<size_t>(k) + top];
            p.x = k;
            p.y = top;
            p.group = m.groupCount++;
        }
    auto join = [&m](int a, int b, double radius) {
        RSegment s;
        s.start = a;
        s.end = b;
        s.radius = radius;
        s.type = 1;
        s.boundaryCode = 1;
        s.division = 2;
        const RPoint &pa = m.points[a], &pb = m.points[b];
        RTriangleMesh::segmentHandle(pa.x, pa.y, pb.x, pb.y, radius, s.hx, s.hy);
        const int i = static_cast<int>(m.segments.size());
        m.segments.push_back(s);
        m.points[a].segments.push_back(i);
        m.points[b].segments.push_back(i);
        m.NewConnection(a, b, 1);
    };
    for (int k = 0; k <= n; ++k) {
        join(2 * k, 2 * k + 1, 0.6);
        if (k < n) {
            join(2 * k, 2 * k + 2, 0.0);
            join(2 * k + 1, 2 * k + 3, 0.0);
        }
    }
    m.tolerance = n * 1e-8;
    return m;
}

void run(Silent& silent, int squares, bool all, const char* value) {
    RTriangleMesh source = row(squares);
    if (all)
        editor::SelectAll(source);
    else
        source.segments[source.segments.size() / 2 / 3 * 3].selected = true; // an arc
    editor::RebuildSelection(source);
    double best = 1e300, spent = 0.0;
    long long divisions = 0;
    int shown = 0;
    for (int rep = 0; rep < 3 && spent < 20.0; ++rep) {
        RTriangleMesh m{30};
        m = source;
        editor::RRollbackSnapshot snapshot;
        silent.shown = 0;
        const double t0 = benchclock::cpuSeconds();
        try {
            editor::PropertyApply(m, snapshot, "number of mesh", value);
        } catch (const editor::RRefusedEdit&) {
            ++silent.shown; // the window shows the refusal
        }
        const double t1 = benchclock::cpuSeconds();
        best = std::min(best, t1 - t0);
        spent += t1 - t0;
        divisions = 0;
        for (const RSegment& s : m.segments)
            divisions += s.division;
        shown = silent.shown;
    }
    std::printf("| %7d | %8zu | %8zu | %6s | %10lld | %8d | %9.3f |\n", squares,
                source.segments.size(), source.selSegments.size(), value, divisions, shown, best);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 64;
    const bool beyond = argc > 2 ? std::atoi(argv[2]) != 0 : true;
    Silent silent;
    platform::setPromptHandler(&silent);
    std::printf("| %7s | %8s | %8s | %6s | %10s | %8s | %9s |\n", "squares", "segments", "selected",
                "value", "divisions", "messages", "CPU s");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(9, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(8, '-').c_str(), std::string(12, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str());
    for (int n = 16; n <= largest; n *= 2)
        run(silent, n, true, "5000");
    if (beyond) run(silent, largest, true, "100000");
    run(silent, 64 * largest, false, "5000");
    platform::setPromptHandler(nullptr);
    return 0;
}
