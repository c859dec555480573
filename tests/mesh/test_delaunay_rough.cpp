// Rough mesh, path check and boundary recovery on drawn domains.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace meshtest;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v)
        s += t + "\n";
    return s;
}

// Path check then rough mesh; returns the fault count of the check.
int rough(Drawing& d, RDelaunayKernel& g) {
    d.finish();
    int faults = g.CheckPath();
    if (faults == 0) g.roughMesh();
    return faults;
}

TEST(DelaunayRough, UnitSquareDivisionOne) {
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    EXPECT_EQ(d.m.gridPoints.size(), 7u);
    EXPECT_EQ(d.m.cells.size(), 2u);
    for (const RCellTriangle& c : d.m.cells)
        for (int v : c.vertex)
            EXPECT_GE(v, 3);
    EXPECT_EQ(joined(validateMesh(d.m, {true, 1.0})), "");
    EXPECT_TRUE(g.failMessage.empty());
}

TEST(DelaunayRough, SquareWithNDivisionsPerSide) {
    for (int n = 1; n <= 6; ++n) {
        Drawing d;
        d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, n);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(rough(d, g), 0);
        EXPECT_EQ(d.m.gridPoints.size(), static_cast<size_t>(3 + 4 * n)) << n;
        EXPECT_EQ(d.m.cells.size(), static_cast<size_t>(4 * n - 2)) << n;
        EXPECT_EQ(joined(validateMesh(d.m, {true, 4.0})), "") << n;
        EXPECT_NEAR(g.maxDivLength, 2.0 / n, 1e-12);
        EXPECT_NEAR(g.minDivLength, 2.0 / n, 1e-12);
    }
}

} // namespace

namespace {

struct Case {
    const char* name;
    std::function<double(Drawing&)> build; // returns the domain's area
};

const std::vector<Case>& drawings() {
    static const std::vector<Case> cases = {
        {"square with a hole",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
             d.polygon({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, 2);
             return 16.0 - 4.0;
         }},
        {"hole drawn in the same direction",
         [](Drawing& d) {
             d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 3);
             d.polygon({{1.5, 1}, {3, 1}, {3, 3}, {1.5, 3}}, 3);
             return 16.0 - 3.0;
         }},
        {"disc of two arcs",
         [](Drawing& d) {
             auto segs = circle(d, 0, 0, 1, 8);
             d.outline(segs);
             // 16-gon inscribed in the unit circle.
             return 0.5 * 16 * std::sin(2 * kPi / 16);
         }},
        {"annulus of arcs",
         [](Drawing& d) {
             d.outline(circle(d, 0, 0, 2, 12));
             d.outline(circle(d, 0, 0, 1, 6));
             return 0.5 * 24 * 4 * std::sin(2 * kPi / 24) - 0.5 * 12 * std::sin(2 * kPi / 12);
         }},
        {"square with an arc side bulging out",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 2), p3 = d.point(0, 2);
             std::vector<int> s = {d.segment(p0, p1, 4), d.segment(p1, p2, 4),
                                   d.segment(p2, p3, 6, -1.5), d.segment(p3, p0, 4)};
             d.outline(s);
             return chainArea(d.m, s);
         }},
        {"square with an arc side bulging in, biased",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 2), p3 = d.point(0, 2);
             std::vector<int> s = {d.segment(p0, p1, 5, 0, 1, 0, 0.4),
                                   d.segment(p1, p2, 4, 0, 1, 0, -0.3),
                                   d.segment(p2, p3, 7, 1.6, 1, 0, 0.2), d.segment(p3, p0, 4)};
             d.outline(s);
             return chainArea(d.m, s);
         }},
        {"inner border splitting a square",
         [](Drawing& d) {
             int a = d.point(0, 0), b = d.point(1, 0), c = d.point(2, 0), e = d.point(2, 2),
                 f = d.point(1, 2), g = d.point(0, 2);
             int s0 = d.segment(a, b, 3), s1 = d.segment(b, c, 2), s2 = d.segment(c, e, 5),
                 s3 = d.segment(e, f, 2), s4 = d.segment(f, g, 3), s5 = d.segment(g, a, 4);
             int s6 = d.segment(b, f, 4, 0, 0); // inner border
             d.outline({s0, s6, s4, s5});
             d.outline({s1, s2, s3, s6});
             return 4.0;
         }},
        {"loose inner border inside",
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 3);
             int a = d.point(1, 1.2), b = d.point(2, 1.7);
             d.segment(a, b, 3, 0, 0);
             return 9.0;
         }},
        {"thin domain, undivided top over a finely divided bottom",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(10, 0), p2 = d.point(10, 0.5),
                 p3 = d.point(0, 0.5);
             std::vector<int> s = {d.segment(p0, p1, 40), d.segment(p1, p2, 1),
                                   d.segment(p2, p3, 1), d.segment(p3, p0, 1)};
             d.outline(s);
             return 5.0;
         }},
        {"thin domain, undivided bottom under a finely divided top",
         [](Drawing& d) {
             int p0 = d.point(0, 0), p1 = d.point(8, 0), p2 = d.point(8, 0.3), p3 = d.point(0, 0.3);
             std::vector<int> s = {d.segment(p0, p1, 1), d.segment(p1, p2, 1),
                                   d.segment(p2, p3, 50, 0, 1, 0, 0.3), d.segment(p3, p0, 2)};
             d.outline(s);
             return 8 * 0.3;
         }},
        {"island drawn inside a region",
         [](Drawing& d) {
             d.polygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 5, 1, 1);
             d.polygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}}, 2, 0, 2);
             return 25.0;
         }},
        {"L-shape with a lone point",
         [](Drawing& d) {
             d.polygon({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 3);
             d.point(0.5, 0.5, 7);
             return 5.0;
         }},
    };
    return cases;
}

TEST(DelaunayRough, DrawingsGiveValidMeshes) {
    for (const Case& c : drawings()) {
        Drawing d;
        double area = c.build(d);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(rough(d, g), 0) << c.name;
        EXPECT_TRUE(g.failMessage.empty()) << c.name << ": " << g.failMessage;
        EXPECT_EQ(joined(validateMesh(d.m, {true, area})), "") << c.name;
    }
}

} // namespace

namespace {

TEST(DelaunayPathCheck, ClosedSquareGivesOnePathInWalkingOrder) {
    Drawing d;
    int p0 = d.point(0, 0), p1 = d.point(1, 0), p2 = d.point(1, 1), p3 = d.point(0, 1);
    // Segments appended out of walking order; the third runs backwards.
    int s0 = d.segment(p0, p1);
    int s1 = d.segment(p3, p0);
    int s2 = d.segment(p2, p1);
    int s3 = d.segment(p2, p3);
    d.outline({s0, s2, s3, s1});
    d.m.points[p0].selected = true;
    d.m.segments[s1].selected = true;
    d.finish();
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(g.CheckPath(), 0);
    ASSERT_EQ(d.m.paths.size(), 1u);
    EXPECT_EQ(d.m.paths[0].segments, (std::vector<int>{s0, s2, s3, s1}));
    // The check's selection replaces the user's.
    EXPECT_FALSE(d.m.points[p0].selected);
    EXPECT_FALSE(d.m.segments[s1].selected);
}

TEST(DelaunayPathCheck, OpenChainIsAFaultWithItsEndsSelected) {
    Drawing d;
    int p0 = d.point(0, 0), p1 = d.point(1, 0), p2 = d.point(1, 1), p3 = d.point(5, 5);
    d.segment(p0, p1);
    d.segment(p1, p2);
    d.finish();
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(g.CheckPath(), 1 + 1); // the chain, and the lone point outside
    EXPECT_TRUE(d.m.paths.empty());
    EXPECT_TRUE(d.m.points[p0].selected);
    EXPECT_TRUE(d.m.points[p2].selected);
    EXPECT_FALSE(d.m.points[p1].selected);
    EXPECT_TRUE(d.m.points[p3].selected);
}

TEST(DelaunayPathCheck, InnerBordersAndLonePoints) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    d.polygon({{1, 1}, {1, 3}, {3, 3}, {3, 1}});
    int in1 = d.point(0.5, 0.5), in2 = d.point(3.5, 2);
    int hole = d.point(2, 2.5), out = d.point(9, 9);
    // Inner borders: one in the domain, one in the hole, one outside.
    int a = d.point(0.3, 2), b = d.point(0.7, 2.2);
    int good = d.segment(a, b, 1, 0, 0);
    int c = d.point(1.5, 1.5), e = d.point(2.5, 1.7);
    int inHole = d.segment(c, e, 1, 0, 0);
    int f = d.point(6, 6), h = d.point(7, 6.5);
    int outside = d.segment(f, h, 1, 0, 0);
    d.finish();
    RDelaunayKernel g(&d.m);
    EXPECT_EQ(g.CheckPath(), 4);
    EXPECT_EQ(d.m.paths.size(), 2u);
    EXPECT_EQ(g.innerPoints, (std::vector<int>{in1, in2}));
    EXPECT_FALSE(d.m.points[in1].selected);
    EXPECT_TRUE(d.m.points[hole].selected);
    EXPECT_TRUE(d.m.points[out].selected);
    EXPECT_FALSE(d.m.segments[good].selected);
    EXPECT_TRUE(d.m.segments[inHole].selected);
    EXPECT_TRUE(d.m.segments[outside].selected);
}

TEST(DelaunayPathCheck, EmptyDrawingAndEndlessWalk) {
    {
        Drawing d;
        RDelaunayKernel g(&d.m);
        EXPECT_EQ(g.CheckPath(), 1);
    }
    {
        // A tail a-b into a loop b-c-d-b whose point b lists the loop first:
        // the walk circles the loop and never returns to a. It must end.
        Drawing d;
        int a = d.point(0, 0), b = d.point(1, 0), c = d.point(2, 1), e = d.point(2, -1);
        int s0 = d.segment(a, b);
        int s1 = d.segment(b, c);
        int s2 = d.segment(c, e);
        int s3 = d.segment(e, b);
        d.m.points[b].segments = {s1, s3, s0};
        d.finish();
        RDelaunayKernel g(&d.m);
        EXPECT_GE(g.CheckPath(), 1);
        EXPECT_TRUE(d.m.points[a].selected);
        (void)s2;
    }
}

TEST(DelaunayRough, BoundaryPointsAreTheDivisionPointsWithKindsAndCodes) {
    Drawing d;
    int p0 = d.point(0, 0, 11), p1 = d.point(3, 0, 12), p2 = d.point(3, 2, 13),
        p3 = d.point(0, 2, 14);
    int s0 = d.segment(p0, p1, 4, 0, 1, 21, 0.5);
    int s1 = d.segment(p1, p2, 3, 0, 1, 22, -0.4);
    int s2 = d.segment(p2, p3, 5, -1.8, 1, 23, 0.2);
    int s3 = d.segment(p3, p0, 1, 0, 1, 24);
    d.outline({s0, s1, s2, s3});
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    // Three corners, four drawn points and 3 + 2 + 4 division points.
    EXPECT_EQ(d.m.gridPoints.size(), 3u + 4 + 9);
    for (int si : {s0, s1, s2, s3}) {
        const RSegment& s = d.m.segments[si];
        auto pts = segmentPoints(d.m, s);
        for (size_t k = 0; k < pts.size(); ++k) {
            int gi = gridPointAt(d.m, pts[k].first, pts[k].second);
            ASSERT_GE(gi, 3) << si << " " << k;
            const RGridPoint& gp = d.m.gridPoints[gi];
            EXPECT_EQ(gp.kind, 2);
            EXPECT_EQ(gp.flag, 1);
            if (k == 0 || k + 1 == pts.size()) {
                int drawn = k == 0 ? s.start : s.end;
                EXPECT_EQ(gp.drawnPoint, drawn);
                EXPECT_EQ(gp.code, d.m.points[drawn].code);
            } else {
                EXPECT_EQ(gp.drawnPoint, -1);
                EXPECT_EQ(gp.code, s.boundaryCode);
                // The size of a division point is its distance from the one before.
                EXPECT_NEAR(
                    gp.size,
                    std::hypot(pts[k].first - pts[k - 1].first, pts[k].second - pts[k - 1].second),
                    1e-12);
            }
        }
    }
    // Hand values: the bias law puts the first point of s0 at
    // 3 * (1.5 * 0.25) / ((0.5 - 1) * 0.5 + 1) = 1.5, the arc's middle point of
    // 5 is not at the top; the centre of the arc lies below the chord.
    EXPECT_GE(gridPointAt(d.m, 1.5, 0), 3);
    EXPECT_EQ(joined(validateMesh(d.m, {true, -1})), "");
    // Division lengths: the undivided side s3 is the longest piece.
    EXPECT_NEAR(g.maxDivLength, 2.0, 1e-12);
    double shortest = 1e9;
    for (int si : {s0, s1, s2, s3}) {
        auto pts = segmentPoints(d.m, d.m.segments[si]);
        for (size_t k = 1; k < pts.size(); ++k)
            shortest = std::min(shortest, std::hypot(pts[k].first - pts[k - 1].first,
                                                     pts[k].second - pts[k - 1].second));
    }
    EXPECT_NEAR(g.minDivLength, shortest, 1e-12);
}

TEST(DelaunayRough, ArcThroughItsDivisionPoints) {
    // Upper half of the unit circle from (1, 0) to (-1, 0): radius -1 bulges to
    // the right of the direction, upwards; division 2 puts a point at (0, 1).
    for (double r : {-1.0, 1.0}) {
        Drawing d;
        int a = d.point(1, 0), b = d.point(-1, 0);
        int s0 = d.segment(a, b, 2, r);
        int s1 = d.segment(b, a, 1);
        d.outline({s0, s1});
        d.finish();
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(rough(d, g), 0);
        EXPECT_GE(gridPointAt(d.m, 0, r < 0 ? 1 : -1), 3) << r;
        EXPECT_EQ(d.m.cells.size(), 1u);
        EXPECT_EQ(joined(validateMesh(d.m, {true, 1.0})), "");
    }
}

TEST(DelaunayRough, SegmentLabelTable) {
    Drawing d;
    int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 2), p3 = d.point(0, 2);
    int s0 = d.segment(p0, p1, 2, 0, 1, 0, 0, "Wall");
    int s1 = d.segment(p1, p2, 1, 0, 1, 0, 0, "inlet");
    int s2 = d.segment(p2, p3, 2, 0, 1, 0, 0, "wALL");
    int s3 = d.segment(p3, p0, 3);
    d.outline({s0, s1, s2, s3});
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    auto at = [&](double x, double y) { return gridPointAt(d.m, x, y); };
    ASSERT_EQ(g.integTable1.size(), 2u);
    EXPECT_EQ(g.integTable1[0].name, "Wall");
    EXPECT_EQ(g.integTable1[1].name, "inlet");
    EXPECT_EQ(g.integTable1[0].list,
              (std::vector<int>{at(0, 0), at(1, 0), -at(2, 0), at(2, 2), at(1, 2), at(0, 2)}));
    EXPECT_EQ(g.integTable1[1].list, (std::vector<int>{at(2, 0), at(2, 2)}));
}

TEST(DelaunayRough, LonePointBecomesAFixedInteriorPoint) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
    int p = d.point(1.3, 2.1, 42);
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    int gi = gridPointAt(d.m, 1.3, 2.1);
    ASSERT_GE(gi, 3);
    EXPECT_EQ(d.m.gridPoints[gi].kind, 3);
    EXPECT_EQ(d.m.gridPoints[gi].code, 42);
    EXPECT_EQ(d.m.gridPoints[gi].drawnPoint, p);
    EXPECT_DOUBLE_EQ(d.m.gridPoints[gi].size, 1.0);
    EXPECT_EQ(joined(validateMesh(d.m, {true, 16.0})), "");
}

TEST(DelaunayRough, StageTextAndProgress) {
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 1);
    d.finish();
    RDelaunayKernel g(&d.m);
    StageRecorder rec;
    g.stageLabel = &rec;
    g.progressBar = &rec;
    ASSERT_EQ(rough(d, g), 0);
    EXPECT_EQ(rec.stages, (std::vector<std::string>{"rough mesh"}));
    EXPECT_EQ(rec.progress, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST(DelaunayRough, CancelStopsAtOnce) {
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4);
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.abortFlag = 1;
    g.roughMesh();
    EXPECT_TRUE(d.m.gridPoints.empty()); // stopped after the bounding box
    EXPECT_TRUE(d.m.cells.empty());
}

// A 1 x 0.01 strip divided n times along its long sides, with an inner
// border of one division along its middle: its one piece crosses every cell
// between the rows, and each side of it leaves a polygon of about n corners.
void borderedStrip(Drawing& d, int n) {
    const int p0 = d.point(0, 0), p1 = d.point(1, 0), p2 = d.point(1, 0.01), p3 = d.point(0, 0.01);
    d.outline({d.segment(p0, p1, n), d.segment(p1, p2, 1), d.segment(p2, p3, n),
               d.segment(p3, p0, 1)});
    d.segment(d.point(0.001, 0.005), d.point(0.999, 0.005), 1, 0.0, 0);
    d.finish();
}

TEST(DelaunayRough, APieceAcrossHundredsOfCellsIsRecovered) {
    const int n = 400;
    Drawing d;
    borderedStrip(d, n);
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    ASSERT_EQ(g.failMessage, "");
    // 2 n + 2 boundary points and two inner ones: 2 n + 2 + 2 * 2 - 2 cells.
    EXPECT_EQ(d.m.cells.size(), static_cast<size_t>(2 * n + 4));
    EXPECT_EQ(joined(validateMesh(d.m, {true, 0.01})), "");
    const int a = gridPointAt(d.m, 0.001, 0.005), b = gridPointAt(d.m, 0.999, 0.005);
    ASSERT_GE(a, 3);
    ASSERT_GE(b, 3);
    int marked = 0;
    for (const RCellTriangle& c : d.m.cells)
        for (int k = 0; k < 3; ++k) {
            const int u = c.vertex[(k + 1) % 3], v = c.vertex[(k + 2) % 3];
            if ((u == a && v == b) || (u == b && v == a)) marked += c.boundary[k] == 4;
        }
    EXPECT_EQ(marked, 2); // an edge of the cells on both sides, marked with its segment
}

// The worker's own time: what a Cancel waits for, however busy the machine.
double threadSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST(DelaunayRough, CancelIsHeardWhileALongPieceIsRecovered) {
    // The sanitizers slow the generator several times over.
#if defined(__SANITIZE_ADDRESS__)
    const int n = 4000;
#else
    const int n = 8000;
#endif
    Drawing d;
    borderedStrip(d, n);
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.meshType = 3;
    // Progress 2 is shown once the strip's last side is in; the inner
    // border's two points go in next, then its piece is recovered.
    struct Sides : RMeshStageView {
        std::atomic<bool> allIn{false};
        void showStage(const std::string&) override {}
        void showProgress(int position) override {
            if (position == 2) allIn = true;
        }
    } view;
    g.stageLabel = &view;
    g.progressBar = &view;
    std::atomic<double> endSeconds{0.0};
    std::thread worker([&] {
        g.generate();
        endSeconds = threadSeconds(CLOCK_THREAD_CPUTIME_ID);
    });
    clockid_t workerClock{};
    ASSERT_EQ(pthread_getcpuclockid(worker.native_handle(), &workerClock), 0);
    while (!view.allIn)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // 20 ms of the worker's time on: well past the two points, within the
    // recovery of the piece.
    const double sidesIn = threadSeconds(workerClock);
    while (threadSeconds(workerClock) < sidesIn + 0.02 && endSeconds == 0.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cancelled = threadSeconds(workerClock);
    g.abortFlag = 1;
    worker.join();
    EXPECT_LT(endSeconds - cancelled, 0.5);
    EXPECT_TRUE(g.stopped());
    // Cut short before the outside cells went: more than the strip's 2 n + 4.
    EXPECT_GT(d.m.cells.size(), static_cast<size_t>(2 * n + 4));
    EXPECT_EQ(g.failMessage, "");
    // Cut short, the triangulation holds together.
    ValidateOptions o;
    o.delaunay = false;
    o.domain = false;
    EXPECT_EQ(joined(validateMesh(d.m, o)), "");
}

TEST(DelaunayRough, UnrecoverablePieceFailsTheGeneration) {
    // Two overlapping inner borders: the longer one's piece runs through the
    // shorter one's end points, so it can never become a single edge.
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 2);
    int a = d.point(1.5, 1.5), b = d.point(2.5, 2.5);
    d.segment(a, b, 1, 0, 0);
    int c = d.point(1, 1), e = d.point(3, 3);
    d.segment(c, e, 1, 0, 0);
    d.finish();
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.generate();
    EXPECT_EQ(g.failMessage, "This is never happened.");
    EXPECT_TRUE(g.stopped());
}

// Finely divided boundaries leave long, thin cells whose edges pass within
// the tolerance of later boundary points and of the pieces' midpoints; the
// points still go in and every piece is still recovered and marked.
TEST(DelaunayRough, FinelyDividedBoundariesMeshWithoutFailure) {
    struct Fine {
        const char* name;
        std::function<void(Drawing&)> build;
    };
    const Fine cases[] = {
        {"square of 750 divisions a side, crowded towards each side's end",
         [](Drawing& d) {
             int p[4] = {d.point(0, 0), d.point(1, 0), d.point(1, 1), d.point(0, 1)};
             std::vector<int> segs;
             for (int i = 0; i < 4; ++i)
                 segs.push_back(d.segment(p[i], p[(i + 1) % 4], 750, 0.0, 1, 0, 0.9));
             d.outline(segs);
         }},
        {"nearly straight arc of 1999 divisions closed by its chord",
         [](Drawing& d) {
             int a = d.point(0, 0), b = d.point(1, 0);
             std::vector<int> segs = {d.segment(a, b, 1999, 1000.0), d.segment(b, a, 1)};
             d.outline(segs);
         }},
        {"small hole of 20 arcs of 100 divisions in a large square", smallFineHole},
    };
    for (const Fine& c : cases) {
        Drawing d;
        c.build(d);
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(rough(d, g), 0) << c.name;
        EXPECT_EQ(g.failMessage, "") << c.name;
        // Every boundary point is a grid point; a polygon of n of them has
        // n - 2 cells, and each hole adds two.
        size_t boundary = 0;
        for (const RSegment& s : d.m.segments)
            boundary += static_cast<size_t>(s.division);
        const size_t holes = d.m.outlines.size() - 1;
        EXPECT_EQ(d.m.gridPoints.size(), boundary + 3) << c.name;
        EXPECT_EQ(d.m.cells.size(), boundary - 2 + 2 * holes) << c.name;
        EXPECT_EQ(joined(validateMesh(d.m, {false})), "") << c.name;
    }
}

TEST(DelaunayRough, ValidatorFindsBrokenMeshes) {
    Drawing d;
    d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2);
    RDelaunayKernel g(&d.m);
    ASSERT_EQ(rough(d, g), 0);
    ASSERT_EQ(joined(validateMesh(d.m, {true, 4.0})), "");
    auto broken = [&](auto change) {
        RTriangleMesh copy = d.m;
        change(copy);
        return !validateMesh(copy, {true, 4.0}).empty();
    };
    EXPECT_TRUE(
        broken([](RTriangleMesh& m) { std::swap(m.cells[0].vertex[0], m.cells[0].vertex[1]); }));
    EXPECT_TRUE(broken([](RTriangleMesh& m) {
        for (RCellTriangle& c : m.cells)
            for (int k = 0; k < 3; ++k)
                if (c.neighbor[k] >= 0) {
                    c.opposite[k] = c.vertex[k];
                    return;
                }
    }));
    EXPECT_TRUE(broken([](RTriangleMesh& m) {
        for (RCellTriangle& c : m.cells)
            for (int k = 0; k < 3; ++k)
                if (c.boundary[k] >= 0) {
                    c.boundary[k] = -1;
                    return;
                }
    }));
    EXPECT_TRUE(broken([](RTriangleMesh& m) { m.cells.pop_back(); }));
    EXPECT_TRUE(broken([](RTriangleMesh& m) { m.gridPoints[3].x -= 0.5; }));
}

} // namespace

// The rough mesh files and refiles cells in the ordered list while it
// recovers the boundary, and never reads it: its entries must not pile up
// with the work (a square of a few hundred thousand boundary points once ran
// out of memory), but stay within twice the cells there are, and a bit. A
// long, thin rectangle churns many cells for each piece of its long sides.
TEST(DelaunayRough, TheOrderedListStaysWithinItsCells) {
    const struct {
        double height;
        int along, across; // divisions of the long and the short sides
    } cases[] = {{1.0, 500, 500}, {0.01, 1000, 2}};
    for (const auto& c : cases) {
        Drawing d;
        const int p0 = d.point(0, 0), p1 = d.point(1, 0), p2 = d.point(1, c.height),
                  p3 = d.point(0, c.height);
        d.outline({d.segment(p0, p1, c.along), d.segment(p1, p2, c.across),
                   d.segment(p2, p3, c.along), d.segment(p3, p0, c.across)});
        d.finish();
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0);
        g.roughMesh();
        ASSERT_EQ(g.failMessage, "");
        // n points and the enclosing triangle's three corners make 2 (n + 3) - 5 cells.
        const size_t points = 2 * static_cast<size_t>(c.along + c.across) + 3;
        EXPECT_LE(g.orderHeapPeak, 2 * (2 * points) + 1025) << c.height;
    }
}
