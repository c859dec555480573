// Mesh generator throughput: lattice and graded meshes of a unit square and of
// a square with a circular hole, by size, with the time of every stage and the
// peak memory. Each case runs in its own process so that its peak is its own.
//
//   mesh_bench [max-seconds-per-case] [largest-cell-target] [only-kind 0..8]
//
// Kinds: 0 lattice square, 1 lattice square with hole, 2 graded square,
// 3 graded square with hole; 4 the rough mesh alone (mesh type 3) and 5 the
// graded mesh of a unit square by its number of boundary points (8,000 to
// 1,000,000; n is then the divisions a side, 4 n + 4 the boundary points);
// 6 the rough mesh of that square drawn as one segment a boundary piece;
// 7 and 8 the rough mesh of a 1 x 0.01 strip divided n = 4,000 and 8,000
// times along its long sides: 7 alone, 8 with an inner border of one
// division along its middle, whose one piece crosses every cell between
// the rows.
// A side divided more often than a segment may be is drawn as several
// segments in a row. The peak memory is the process's, so it is the rough
// mesh's own for kind 4; MESH_BENCH_TRACE=1 also prints the time and peak
// at each progress step, to show how far a long case got.
#include "mesh/Delaunay.h"
#include "mesh/MeshLimits.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Drawing {
    RTriangleMesh m{0};
    int point(double x, double y) {
        RPoint p;
        p.x = x;
        p.y = y;
        m.points.push_back(p);
        return static_cast<int>(m.points.size()) - 1;
    }
    int segment(int a, int b, int division, double radius) {
        RSegment s;
        s.start = a;
        s.end = b;
        s.division = division;
        s.radius = radius;
        s.type = 1;
        RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                     radius, s.hx, s.hy);
        m.segments.push_back(s);
        const int i = static_cast<int>(m.segments.size()) - 1;
        m.points[a].segments.push_back(i);
        m.points[b].segments.push_back(i);
        return i;
    }
    void outline(const std::vector<int>& segs, double area, const char* label) {
        ROutline o;
        o.segments = segs;
        o.area = area;
        o.label = label;
        m.outlines.push_back(o);
    }
};

// Unit square divided n times a side; with a hole of radius 0.2 in the middle
// whose two half arcs are divided to about the same spacing.
// With `pieces`, each side is drawn as n + 1 segments of one division each.
Drawing squareDrawing(int n, bool hole, bool pieces = false) {
    Drawing d;
    std::vector<int> segs;
    if (pieces) {
        const double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
        std::vector<int> p;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k <= n; ++k) {
                const double t = static_cast<double>(k) / (n + 1);
                const int j = (i + 1) % 4;
                p.push_back(d.point(cx[i] + t * (cx[j] - cx[i]), cy[i] + t * (cy[j] - cy[i])));
            }
        for (size_t i = 0; i < p.size(); ++i)
            segs.push_back(d.segment(p[i], p[(i + 1) % p.size()], 1, 0.0));
    } else {
        int p[4] = {d.point(0, 0), d.point(1, 0), d.point(1, 1), d.point(0, 1)};
        const int parts = (n + kMaxSegmentDivision - 1) / kMaxSegmentDivision;
        for (int i = 0; i < 4; ++i) {
            const RPoint a = d.m.points[p[i]], b = d.m.points[p[(i + 1) % 4]];
            int from = p[i], done = 0;
            for (int j = 1; j <= parts; ++j) {
                const int upTo = static_cast<int>(static_cast<long long>(n) * j / parts);
                const double t = static_cast<double>(upTo) / n;
                const int to = j == parts ? p[(i + 1) % 4]
                                          : d.point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
                segs.push_back(d.segment(from, to, upTo - done, 0.0));
                from = to;
                done = upTo;
            }
        }
    }
    d.outline(segs, -1.0, "box");
    if (hole) {
        const int k = std::max(2, static_cast<int>(std::lround(0.2 * kPi * n)));
        int a = d.point(0.7, 0.5), b = d.point(0.3, 0.5);
        std::vector<int> c = {d.segment(a, b, k, -0.2), d.segment(b, a, k, -0.2)};
        d.outline(c, 0.04 * kPi, "hole");
    }
    d.m.tolerance = 1e-8;
    return d;
}

// A 1 x 0.01 strip divided n times along its long sides and once across;
// with `border`, an inner border of one division along its middle, from
// 0.001 to 0.999.
Drawing stripDrawing(int n, bool border) {
    Drawing d;
    const int p[4] = {d.point(0, 0), d.point(1, 0), d.point(1, 0.01), d.point(0, 0.01)};
    std::vector<int> segs;
    for (int i = 0; i < 4; ++i)
        segs.push_back(d.segment(p[i], p[(i + 1) % 4], i % 2 == 0 ? n : 1, 0.0));
    d.outline(segs, -0.01, "strip");
    if (border) {
        const int a = d.point(0.001, 0.005), b = d.point(0.999, 0.005);
        d.m.segments[d.segment(a, b, 1, 0.0)].type = 0;
    }
    d.m.tolerance = 1e-8; // as the editor sets it: the extent times 1e-8
    return d;
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Seconds spent under each stage text. The finishing shows nothing: a stage
// ends at the last progress position shown, and what follows is finishing.
class StageClock : public RMeshStageView {
public:
    using clock = std::chrono::steady_clock;
    void showStage(const std::string& text) override {
        const clock::time_point now = clock::now();
        close(now);
        current = text;
        since = now;
        lastShown = now;
    }
    void showProgress(int position) override {
        lastShown = clock::now();
        if (trace)
            std::printf("  progress %d after %.1f s, peak %.0f MB\n", position,
                        std::chrono::duration<double>(lastShown - started).count(),
                        peakKiB() / 1024.0);
        std::fflush(stdout);
    }
    // Ends the open stage at the last position shown; gives that moment.
    clock::time_point close() {
        close(lastShown);
        return lastShown;
    }
    double of(const char* text) const {
        auto it = seconds.find(text);
        return it == seconds.end() ? 0.0 : it->second;
    }

private:
    void close(clock::time_point at) {
        if (!current.empty()) seconds[current] += std::chrono::duration<double>(at - since).count();
        current.clear();
    }
    std::string current;
    clock::time_point since, lastShown;
    const clock::time_point started = clock::now();
    const bool trace = std::getenv("MESH_BENCH_TRACE") != nullptr;
    std::map<std::string, double> seconds;
};

// One case, in the calling process; prints its row and gives its generation seconds.
size_t runCase(const char* shape, Drawing& d, const char* typeName, int meshType, int n,
               double& seconds) {
    RDelaunay g(&d.m);
    if (g.CheckPath() != 0) {
        std::printf("%s: path check failed\n", shape);
        return 0;
    }
    StageClock stages;
    using clock = std::chrono::steady_clock;
    const clock::time_point t0 = clock::now();
    g.generate({meshType}, &stages);
    const clock::time_point t2 = clock::now();
    const clock::time_point t1 = stages.close();
    auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    const double total = s(t0, t2);
    if (!g.failMessage().empty()) {
        // Refused or stopped: no stage timings, only what it cost.
        std::printf("%-6s %-7s %5d  FAILED after %.3f s, peak %.0f MB: %s\n", shape, typeName, n,
                    total, peakKiB() / 1024.0, g.failMessage().c_str());
        std::fflush(stdout);
        seconds = total;
        return 0;
    }
    const double rough = stages.of("rough mesh");
    const size_t cells = d.m.cells.size();
    std::printf(
        "%-6s %-7s %5d %9zu %8.3f %8.3f %8.3f %8.3f %8.3f %9.3f %11.0f %8.0f %7.0f%s\n",
        shape, typeName, n, cells, rough, s(t0, t1) - rough, stages.of("insert grid point"),
        stages.of("correct grid point"), s(t1, t2), total, cells / total,
        peakKiB() / 1024.0, peakKiB() * 1024.0 / std::max<size_t>(cells, 1),
        g.failMessage().empty() ? "" : "  FAILED");
    std::fflush(stdout);
    seconds = total;
    return cells;
}

} // namespace

int main(int argc, char** argv) {
    const double maxSeconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double largest = argc > 2 ? std::atof(argv[2]) : 6e5;
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    std::printf("%-6s %-7s %5s %9s %8s %8s %8s %8s %8s %9s %11s %8s %7s\n", "shape", "type",
                "n", "cells", "rough", "refine", "insert", "correct", "finish", "total[s]",
                "cells/s", "peak[MB]", "B/cell");
    // Lattice cells: about 2.3 n^2 for a square divided n times a side.
    const double targets[] = {1e4, 5e4, 1.5e5, 6e5};
    struct Kind {
        const char* shape;
        bool hole;
        const char* typeName;
        int meshType;
        bool byBoundary = false; // sized by boundary points rather than cells
        bool pieces = false;     // the sides drawn as one segment a boundary piece
        bool strip = false;      // the strip; with its inner border as the hole
        // Divisions a side for a cell target: lattice cells grow with n^2,
        // graded ones (fine along the boundary, coarse inside) with n.
        int divisions(double target) const {
            // At most what the generator takes: the drawn points and the
            // divisions of the segments together (three segments a side).
            if (strip) return static_cast<int>(target);
            if (byBoundary)
                return std::min(static_cast<int>(target) / 4 - 1, kMaxMeshGridPoints / 4 - 3);
            if (meshType == 1) return static_cast<int>(std::lround(std::sqrt(target / 2.31)));
            return static_cast<int>(std::lround(target / (hole ? 216.0 : 164.0)));
        }
    };
    const Kind kinds[] = {
        {"square", false, "lattice", 1},          {"hole", true, "lattice", 1},
        {"square", false, "graded", 4},           {"hole", true, "graded", 4},
        {"edge", false, "rough", 3, true},        {"edge", false, "graded", 4, true},
        {"pieces", false, "rough", 3, true, true},
        {"strip", false, "rough", 3, true, false, true},
        {"border", true, "rough", 3, true, false, true}};
    // Boundary points of the square for the kinds sized by them.
    const double boundaryTargets[] = {8000, 16000, 32000, 128000, 256000, 1000000};
    // Divisions of the strip's long sides.
    const double stripDivisions[] = {4000, 8000};
    for (const Kind& k : kinds) {
        if (only >= 0 && &k != &kinds[only]) continue;
        double lastSeconds = 0.0, lastTarget = 0.0, lastCells = 0.0;
        const double* first = k.strip        ? std::begin(stripDivisions)
                              : k.byBoundary ? std::begin(boundaryTargets)
                                             : std::begin(targets);
        const double* last = k.strip        ? std::end(stripDivisions)
                             : k.byBoundary ? std::end(boundaryTargets)
                                            : std::end(targets);
        for (const double* it = first; it != last; ++it) {
            const double target = *it;
            if (!k.byBoundary && target > largest) break;
            // Skip a size whose time, grown quadratically from the last, would pass the cap.
            const double expected =
                lastTarget > 0.0 ? lastSeconds * (target / lastTarget) * (target / lastTarget)
                                 : 0.0;
            if (expected > maxSeconds) {
                std::printf("%-6s %-7s %5s %9.0f  skipped: about %.0f s expected\n", k.shape,
                            k.typeName, "-", target, expected);
                continue;
            }
            // MESH_BENCH_N sets the divisions of every case instead.
            const char* fixedN = std::getenv("MESH_BENCH_N");
            const int n = fixedN ? std::atoi(fixedN) : k.divisions(target);
            std::fflush(stdout);
            int pipefd[2];
            if (pipe(pipefd) != 0) return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                close(pipefd[0]);
                double seconds = 0.0;
                Drawing d = k.strip ? stripDrawing(n, k.hole) : squareDrawing(n, k.hole, k.pieces);
                const double cells =
                    static_cast<double>(runCase(k.shape, d, k.typeName, k.meshType, n, seconds));
                const double out[2] = {seconds, cells};
                (void)!write(pipefd[1], out, sizeof out);
                _exit(0);
            }
            close(pipefd[1]);
            double in[2] = {0.0, 0.0};
            if (read(pipefd[0], in, sizeof in) != sizeof in) in[0] = in[1] = 0.0;
            close(pipefd[0]);
            int status = 0;
            waitpid(pid, &status, 0);
            // Time for twice the cells, from the last size to this one.
            if (lastSeconds > 0.0 && lastCells > 0.0 && in[1] > 1.2 * lastCells && in[0] > 0.0)
                std::printf(
                    "%-6s %-7s doubling the cells costs %.2fx the time\n", k.shape, k.typeName,
                    std::pow(in[0] / lastSeconds, std::log(2.0) / std::log(in[1] / lastCells)));
            lastSeconds = in[0];
            lastCells = in[1];
            lastTarget = target;
        }
    }
    return 0;
}
