// The edit checks with their spatial prefilter give the full scans'
// results, and the bulk connector registers segments as NewConnection does.
#include "editor/AddSegment.h"
#include "editor/CopyConnector.h"
#include "geometry_ops_support.h"
#include "mesh/CheckIndex.h"
#include "platform/Prompt.h"
#include "tests/mesh/domain_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace domaintest;
using namespace geomtest;

namespace {

// Answers every box with OK and keeps the texts.
struct Recorder : platform::PromptHandler {
    std::vector<std::string> texts;
    platform::PromptHandler* previous = platform::promptHandler();
    Recorder() { platform::setPromptHandler(this); }
    ~Recorder() override { platform::setPromptHandler(previous); }
    int prompt(platform::PromptRequest& r) override {
        texts.push_back(r.text);
        return platform::resOK;
    }
};

// A drawing that need not be planar: straight segments and arcs of several
// divisions, clustered so that queries meet many of them.
void randomDrawing(RTriangleMesh& m, std::mt19937& rng, int points, int segments) {
    std::uniform_real_distribution<double> pos(-10, 10);
    for (int i = 0; i < points; ++i)
        addPoint(m, pos(rng), pos(rng));
    std::uniform_int_distribution<int> pick(0, points - 1);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> div(1, 5);
    for (int j = 0; j < segments; ++j) {
        const int a = pick(rng);
        int b = pick(rng);
        if (b == a) b = (a + 1) % points;
        RSegment s = trial(m, a, b);
        const double L = std::hypot(m.points[b].x - m.points[a].x, m.points[b].y - m.points[a].y);
        switch (kind(rng)) {
        case 0:
            break;
        case 1:
            s.radius = 0.6 * L;
            break;
        case 2:
            s.radius = -0.5 * L;
            break;
        default:
            s.radius = 0.3 * L;
            break; // under half the chord: a semicircle
        }
        s.division = div(rng);
        RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                     s.radius, s.hx, s.hy);
        m.segments.push_back(s);
        m.points[a].segments.push_back(j);
        m.points[b].segments.push_back(j);
    }
}

} // namespace

TEST(CheckIndex, SameResultsAsTheFullScans) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 4; ++round) {
        RTriangleMesh m{30};
        m.tolerance = round % 2 ? 1e-3 : 1e-7;
        randomDrawing(m, rng, 60 + 20 * round, 80 + 30 * round);
        for (auto& p : m.points)
            p.mark = (rng() % 3 == 0) ? -2 : -1, p.selected = rng() % 4 == 0;
        const double t = m.tol();
        std::uniform_real_distribution<double> pos(-14, 14);
        std::uniform_real_distribution<double> near(-2.0, 2.0);
        std::uniform_int_distribution<int> pick(0, static_cast<int>(m.points.size()) - 1);
        // Query positions: random, at points, and around the tolerance of points
        // and of division points.
        std::vector<std::pair<double, double>> queries;
        for (int i = 0; i < 300; ++i)
            queries.push_back({pos(rng), pos(rng)});
        for (const RPoint& p : m.points) {
            queries.push_back({p.x, p.y});
            queries.push_back({p.x + near(rng) * t, p.y + near(rng) * t});
        }
        for (const RSegment& s : m.segments) {
            queries.push_back({s.hx, s.hy});
            queries.push_back({s.hx + near(rng) * t, s.hy - near(rng) * t});
        }
        queries.push_back({1e6, -1e6}); // far outside the grid
        struct Result {
            std::vector<int> flags;
            std::vector<std::string> texts;
        };
        auto evaluate = [&](RTriangleMesh& mm) {
            Result r;
            Recorder rec;
            for (auto [x, y] : queries) {
                r.flags.push_back(mm.existingPt(x, y, -1));
                r.flags.push_back(mm.existingPt(x, y, pick(rng) % 5));
                r.flags.push_back(mm.isOnline(x, y));
            }
            // Candidate segments between existing points, some straight, some arcs.
            for (int i = 0; i < 200; ++i) {
                const int a = pick(rng),
                          b = (a + 1 + pick(rng)) % static_cast<int>(mm.points.size());
                if (a == b) continue;
                RSegment s = trial(mm, a, b,
                                   (i % 3) ? 0.0
                                           : -0.7 * std::hypot(mm.points[b].x - mm.points[a].x,
                                                               mm.points[b].y - mm.points[a].y),
                                   1 + i % 4);
                r.flags.push_back(mm.SegmentTotalCheck(&s, i % 7 ? -1 : 0));
            }
            r.texts = rec.texts;
            return r;
        };
        const std::mt19937 saved = rng;
        const Result full = evaluate(m);
        rng = saved;
        Result indexed;
        {
            RCheckIndexScope scope(m);
            indexed = evaluate(m);
        }
        EXPECT_EQ(full.flags, indexed.flags) << "round " << round;
        EXPECT_EQ(full.texts, indexed.texts) << "round " << round;
        // Both kinds of answer occur, so the comparison means something.
        EXPECT_GT(std::count(full.flags.begin(), full.flags.end(), 1), 20);
        EXPECT_GT(std::count(full.flags.begin(), full.flags.end(), 0), 20);
    }
}

TEST(CheckIndex, FollowsAppendsMovesAndRemovals) {
    RTriangleMesh m{30};
    m.tolerance = 1e-6;
    const int a = addPoint(m, 0, 0);
    const int b = addPoint(m, 1, 0);
    connect(m, a, b);
    RCheckIndexScope scope(m);
    EXPECT_TRUE(m.isOnline(0.5, 0));
    // Appended after the index was made, far outside its box.
    const int c = addPoint(m, 1000, 1000);
    const int d = addPoint(m, 1001, 1000);
    connect(m, c, d);
    EXPECT_TRUE(m.existingPt(1000, 1000, -1));
    EXPECT_TRUE(m.isOnline(1000.5, 1000));
    // Moved, and said so.
    m.points[d].y = 1002;
    scope.index().touchPoint(d);
    EXPECT_FALSE(m.isOnline(1000.5, 1000));
    EXPECT_TRUE(m.isOnline(1000.5, 1001));
    EXPECT_TRUE(m.existingPt(1001, 1002, -1));
    // Removed: the index is made again.
    m.deleteSegment(1);
    m.deletePoint(d);
    EXPECT_FALSE(m.isOnline(1000.5, 1001));
    EXPECT_FALSE(m.existingPt(1001, 1002, -1));
    // Many appends outside the first box stay correct.
    for (int i = 0; i < 3000; ++i)
        addPoint(m, -5000.0 - i, 7.0 * i);
    EXPECT_TRUE(m.existingPt(-5000.0 - 2999, 7.0 * 2999, -1));
    EXPECT_FALSE(m.existingPt(-5000.0 - 2999, 7.0 * 2999 + 1, -1));
}

// Lines across and along the axes, a tight cluster, and a drawing that
// grows outward query after query (as a copy with many repeats grows it):
// the cells are fitted to such drawings, and the answers stay the full
// scans' answers throughout.
TEST(CheckIndex, SameResultsOnLinesClustersAndOutwardGrowth) {
    Recorder messages;
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    for (int shape = 0; shape < 3; ++shape) {
        RTriangleMesh m{30};
        m.tolerance = 1e-4;
        // 300 points on a diagonal, a horizontal or a steep line, 200 in a
        // cluster 1e-3 wide, and segments between neighbours on the line.
        const double dx = shape == 0 ? 0.5 : shape == 1 ? 0.7 : 0.01;
        const double dy = shape == 0 ? 0.5 : shape == 1 ? 0.0 : 0.9;
        for (int i = 0; i < 300; ++i)
            addPoint(m, dx * i, dy * i);
        for (int i = 0; i < 200; ++i)
            addPoint(m, 40 + 1e-3 * (i % 14) / 14, -3 + 1e-3 * (i / 14) / 14);
        for (int i = 0; i + 1 < 300; i += 3)
            connect(m, i, i + 1);
        const RTriangleMesh start = m;
        const double t = m.tol();
        // The queries at step k: the next position outward, a point on the
        // line, near the tolerance of it, and in the cluster.
        auto step = [&](RTriangleMesh& mm, int k, std::vector<int>& flags, std::mt19937& r) {
            const double x = dx * (300 + k), y = dy * (300 + k);
            flags.push_back(mm.existingPt(x, y, -1));
            flags.push_back(mm.isOnline(x, y));
            const int on = static_cast<int>(r() % 300);
            flags.push_back(mm.existingPt(dx * on + jitter(r) * t, dy * on + jitter(r) * t, -1));
            flags.push_back(mm.isOnline(dx * (on + 0.5), dy * (on + 0.5)));
            flags.push_back(mm.existingPt(40 + 1e-3 * (k % 14) / 14, -3, -1));
            addPoint(mm, x, y);
            if (k % 2) {
                const int a = static_cast<int>(mm.points.size()) - 2;
                RSegment s = trial(mm, a, a + 1);
                const bool free = mm.SegmentTotalCheck(&s, -1);
                flags.push_back(free);
                if (free) connect(mm, a, a + 1);
            }
        };
        std::vector<int> full, indexed;
        std::mt19937 r1(7), r2(7);
        RTriangleMesh a = start;
        for (int k = 0; k < 3000; ++k)
            step(a, k, full, r1);
        RTriangleMesh b = start;
        {
            RCheckIndexScope scope(b);
            for (int k = 0; k < 3000; ++k)
                step(b, k, indexed, r2);
        }
        EXPECT_EQ(full, indexed) << "shape " << shape;
        EXPECT_EQ(compareModels(a, b), "") << "shape " << shape;
        EXPECT_GT(std::count(full.begin(), full.end(), 1), 100) << "shape " << shape;
        EXPECT_GT(std::count(full.begin(), full.end(), 0), 100) << "shape " << shape;
    }
}

TEST(Connector, SameModelAsNewConnection) {
    // Unit edges of a lattice in random order: groups merge and unit squares
    // close, with selection flags set in between.
    std::mt19937 rng(777);
    for (int round = 0; round < 5; ++round) {
        const int n = 6;
        std::vector<std::pair<int, int>> edges;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                if (x + 1 < n) edges.push_back({y * n + x, y * n + x + 1});
                if (y + 1 < n) edges.push_back({y * n + x, (y + 1) * n + x});
            }
        std::shuffle(edges.begin(), edges.end(), rng);
        edges.resize(edges.size() * 3 / 4);
        RTriangleMesh ref{30}, bulk{30};
        ref.tolerance = bulk.tolerance = 1e-8;
        for (int i = 0; i < n * n; ++i) {
            addPoint(ref, i % n, i / n);
            addPoint(bulk, i % n, i / n);
            ref.points[i].selected = bulk.points[i].selected = (rng() % 2) != 0;
        }
        RConnector conn(bulk);
        const int extra = conn.addPoint(100, 100, 3);
        addPoint(ref, 100, 100);
        ref.points[extra].code = 3;
        ref.points[extra].mark = -1;
        for (size_t k = 0; k < edges.size(); ++k) {
            auto [a, b] = edges[k];
            if (k % 2) std::swap(a, b);
            for (RTriangleMesh* mm : {&ref, &bulk}) {
                RSegment s = trial(*mm, a, b);
                s.type = 1;
                mm->segments.push_back(s);
                const int idx = static_cast<int>(mm->segments.size()) - 1;
                mm->points[a].segments.push_back(idx);
                mm->points[b].segments.push_back(idx);
            }
            ref.NewConnection(a, b, static_cast<int>(k));
            conn.connect(a, b, static_cast<int>(k));
            if (k % 5 == 0) { // a flag set between two connections
                const int s = static_cast<int>(rng() % ref.segments.size());
                ref.segments[s].selected = bulk.segments[s].selected = true;
                conn.noteSegment(s);
                const int p = static_cast<int>(rng() % ref.points.size());
                ref.points[p].selected = bulk.points[p].selected = true;
                conn.notePoint(p);
            }
        }
        conn.finish();
        EXPECT_EQ(compareModels(ref, bulk), "") << "round " << round;
        EXPECT_GT(ref.outlines.size(), 3u);
        EXPECT_EQ(checkInvariants(bulk, true), "");
    }
}

TEST(Connector, CheckedAppendAsTheEditorsAppend) {
    // Random joins between lattice points, many of them crossing earlier
    // ones or passing over points: the bulk append (prefilter, connector)
    // leaves the model the editor's checked append leaves.
    std::mt19937 rng(4242);
    for (int round = 0; round < 3; ++round) {
        RTriangleMesh ref{30}, bulk{30};
        ref.tolerance = bulk.tolerance = 1e-8;
        const int n = 7;
        for (int i = 0; i < n * n; ++i) {
            addPoint(ref, i % n + 0.01 * (i / n), i / n);
            addPoint(bulk, i % n + 0.01 * (i / n), i / n);
        }
        std::vector<int> results;
        {
            RCheckIndexScope scope(bulk);
            RConnector conn(bulk);
            std::uniform_int_distribution<int> pick(0, n * n - 1);
            double delpRef = 0, delpBulk = 0;
            Recorder rec;
            for (int k = 0; k < 120; ++k) {
                const int a = pick(rng), b = pick(rng);
                const int type = static_cast<int>(rng() % 2);
                // Arcs only between neighbours in a row, where they stay simple.
                const bool row = b == a + 1 && a % n != n - 1;
                const double radius = (row && k % 2) ? 0.9 : 0.0;
                const int division = 1 + k % 3;
                const double bias = (k % 17 == 0) ? 1.0 : 0.0;
                // The model's outline search gives up on some drawings; both
                // appends must then give up alike.
                int r1 = -1, r2 = -1;
                bool threw1 = false, threw2 = false;
                try {
                    r1 = editor::AddSegment(ref, delpRef, a, b, radius, bias, division, type, 1,
                                            k % 5 == 0);
                } catch (const std::out_of_range&) {
                    threw1 = true;
                }
                try {
                    r2 = editor::AddSegment(bulk, delpBulk, a, b, radius, bias, division, type,
                                            1, k % 5 == 0, &conn);
                } catch (const std::out_of_range&) {
                    threw2 = true;
                }
                EXPECT_EQ(threw1, threw2) << k;
                if (threw1 || threw2) break;
                EXPECT_EQ(r1, r2) << k;
                results.push_back(r1);
                EXPECT_EQ(delpRef, delpBulk);
                if (k % 9 == 0) { // the editor clears the selection now and then
                    ref.deselect(7);
                    bulk.deselect(7);
                }
            }
            conn.finish();
        }
        EXPECT_EQ(compareModels(ref, bulk), "") << "round " << round;
        for (int code : {0, 1, 3})
            EXPECT_GT(std::count(results.begin(), results.end(), code), 0) << code;
    }
}
