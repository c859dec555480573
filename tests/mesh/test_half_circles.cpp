// A radius below half the chord is the half circle about the chord's
// midpoint, on the radius's side, for every part of the program alike: the
// picture, the handle, the length, the division lengths, the edit checks and
// the mesh.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "domain_support.h"
#include "mesh/DelaunayKernel.h"
#include "mesh/SegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace domaintest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The exact half circle over P1 -> P2 bulging to the left for a positive
// radius: the point at fraction s of the half turn from P1, worked from the
// chord's midpoint and its left normal.
void halfCirclePoint(double x1, double y1, double x2, double y2, double r, double s, double& x,
                     double& y) {
    const long double mx = ((long double)x1 + x2) / 2, my = ((long double)y1 + y2) / 2;
    const long double hx = ((long double)x1 - x2) / 2, hy = ((long double)y1 - y2) / 2;
    // Left normal of the chord, half a chord long: (-dy, dx) / 2.
    const long double sg = r > 0 ? 1.0L : -1.0L;
    const long double lx = sg * hy, ly = -sg * hx;
    const long double a = kPi * (long double)s;
    x = static_cast<double>(mx + hx * std::cos(a) + lx * std::sin(a));
    y = static_cast<double>(my + hy * std::cos(a) + ly * std::sin(a));
}

struct Chord {
    double x1, y1, x2, y2;
};

TEST(HalfCircles, HandleLengthPictureAndDivisionsFollowTheDrawnHalfCircle) {
    const Chord chords[] = {{0, 0, 1, 0}, {2, 0, 0, 0}, {1, 0, 1, 1}, {-3, 2, 4, -5}};
    const double radii[] = {0.3, -0.3, 1e-320, -1e-320, 1e-3, -0.49};
    for (const Chord& k : chords) {
        const double c = std::hypot(k.x2 - k.x1, k.y2 - k.y1);
        for (double rc : radii) {
            const double r = rc * c;
            const std::string what = "chord " + std::to_string(k.x1) + "," + std::to_string(k.y1) +
                                     " -> " + std::to_string(k.x2) + "," + std::to_string(k.y2) +
                                     " r " + std::to_string(rc);
            double hx, hy, ex, ey;
            halfCirclePoint(k.x1, k.y1, k.x2, k.y2, r, 0.5, ex, ey);
            RTriangleMesh::segmentHandle(k.x1, k.y1, k.x2, k.y2, r, hx, hy);
            EXPECT_NEAR(hx, ex, 1e-12 * c) << what;
            EXPECT_NEAR(hy, ey, 1e-12 * c) << what;
            double len = 0;
            RTriangleMesh::segmentLength(k.x1, k.y1, k.x2, k.y2, r, len);
            EXPECT_NEAR(len, kPi * c / 2, 1e-12 * c) << what;
            double cx, cy;
            RTriangleMesh::segmentCenter(k.x1, k.y1, k.x2, k.y2, r, cx, cy);
            EXPECT_NEAR(cx, (k.x1 + k.x2) / 2, 1e-12 * c) << what;
            EXPECT_NEAR(cy, (k.y1 + k.y2) / 2, 1e-12 * c) << what;

            // What the canvas draws: the same midpoint, the same marks.
            RTriangleMesh m(0);
            const int a = addPoint(m, k.x1, k.y1);
            const int b = addPoint(m, k.x2, k.y2);
            RSegment s = trial(m, a, b, r, 12);
            s.bias = 0.3;
            m.segments.push_back(s);
            RSegmentPicture pic;
            ASSERT_TRUE(SegmentPicture(m, 0, true, pic)) << what;
            EXPECT_NEAR(pic.mx, hx, 1e-12 * c) << what;
            EXPECT_NEAR(pic.my, hy, 1e-12 * c) << what;
            EXPECT_EQ(m.segments[0].hx, hx);
            EXPECT_EQ(m.segments[0].hy, hy);
            ASSERT_EQ(pic.marks.size(), 11u) << what;
            // Division lengths: the chords between neighbouring points of
            // the half circle.
            double px = k.x1, py = k.y1;
            for (int i = 1; i <= 12; ++i) {
                double qx, qy;
                halfCirclePoint(k.x1, k.y1, k.x2, k.y2, r,
                                RTriangleMesh::calcGridPoint(i / 12.0, 0.3), qx, qy);
                if (i < 12) {
                    EXPECT_NEAR(pic.marks[i - 1][0], qx, 1e-12 * c) << what << " mark " << i;
                    EXPECT_NEAR(pic.marks[i - 1][1], qy, 1e-12 * c) << what << " mark " << i;
                }
                EXPECT_NEAR(m.calcDeltaLength(i, 0), std::hypot(qx - px, qy - py), 1e-12 * c)
                    << what << " division " << i;
                px = qx;
                py = qy;
            }
        }
    }
}

// The unit square's bottom (0, 0) -> (1, 0) and lid (1, 1) -> (0, 1) as half
// circles bulging inwards meet at the centre: the checks refuse that as they
// refuse two half circles crossing, and they still pass a half circle that
// only meets straight sides at its own ends.
TEST(HalfCircles, EditChecksSeeTheHalfCircle) {
    for (double rc : {0.3, 1e-320}) {
        RTriangleMesh m(30);
        m.tolerance = 1e-8;
        const int p0 = addPoint(m, 0, 0), p1 = addPoint(m, 1, 0), p2 = addPoint(m, 1, 1),
                  p3 = addPoint(m, 0, 1);
        const RSegment bottom = trial(m, p0, p1, rc, 20);
        const RSegment right = trial(m, p1, p2, rc, 20);
        const RSegment lid = trial(m, p2, p3, rc, 20);
        const RSegment straightLid = trial(m, p2, p3, 0.0, 20);
        const RSegment straightRight = trial(m, p1, p2, 0.0, 20);
        EXPECT_TRUE(m.isCrossingSegment(&bottom, &lid)) << rc;
        EXPECT_TRUE(m.isCrossingSegment(&lid, &bottom)) << rc;
        EXPECT_TRUE(m.isCrossingSegment(&bottom, &right)) << rc;
        EXPECT_FALSE(m.isCrossingSegment(&bottom, &straightLid)) << rc;
        EXPECT_FALSE(m.isCrossingSegment(&bottom, &straightRight)) << rc;
        // Half circles of radius 0.5 over the bottom and over a lid lowered
        // to y = 0.9 overlap by a tenth: crossing; lifted to 1.1 they are
        // apart.
        for (double ylid : {0.9, 1.1}) {
            RTriangleMesh n(30);
            n.tolerance = 1e-8;
            const int a = addPoint(n, 0, 0), b = addPoint(n, 1, 0), c = addPoint(n, 1, ylid),
                      d = addPoint(n, 0, ylid);
            const RSegment lo = trial(n, a, b, rc, 20);
            const RSegment hi = trial(n, c, d, rc, 20);
            EXPECT_EQ(n.isCrossingSegment(&lo, &hi), ylid < 1) << rc << " " << ylid;
        }
    }
}

// Finely divided: the half circles over the bottom (99,999 divisions, none at
// the top) and over the lid (100,000, one at (0.5, 0.5)) meet there within a
// sagitta of 6e-11, below the tolerance; with the lid raised by 1e-3 they are
// apart, and a straight cut through both meets them.
TEST(HalfCircles, FinelyDividedHalfCirclesMeetWhereTheyAreDrawn) {
    for (double lid : {1.0, 1.001}) {
        RTriangleMesh m(30);
        m.tolerance = 1e-8;
        const int p0 = addPoint(m, 0, 0), p1 = addPoint(m, 1, 0), p2 = addPoint(m, 1, lid),
                  p3 = addPoint(m, 0, lid), q0 = addPoint(m, 0.25, -1), q1 = addPoint(m, 0.25, 2);
        const RSegment low = trial(m, p0, p1, 0.3, 99999);
        const RSegment high = trial(m, p2, p3, 0.3, 100000);
        const RSegment cut = trial(m, q0, q1);
        EXPECT_EQ(m.isCrossingSegment(&low, &high), lid == 1.0) << lid;
        EXPECT_EQ(m.isCrossingSegment(&high, &low), lid == 1.0) << lid;
        EXPECT_TRUE(m.isCrossingSegment(&low, &cut)) << lid;
        EXPECT_TRUE(m.isCrossingSegment(&cut, &high)) << lid;
    }
}

// Cavity with its bottom at a radius below half the chord: the mesh covers
// the drawn outline, the half circle through the bottom's division points,
// and its boundary points lie on that half circle.
TEST(HalfCircles, MeshCoversTheDrawnHalfCircle) {
    for (double r : {0.3, 1e-320}) {
        RDocument doc;
        const std::string folder = std::string(TARVO_SOURCE_DIR) + "/examples/";
        ASSERT_EQ(tarvo::LoadDocument(doc, folder, "Cavity.TVL"), tarvo::loadOK);
        RTriangleMesh& m = *doc.mesh;
        int s = -1;
        for (int i = 0; i < static_cast<int>(m.segments.size()); ++i)
            if (m.segments[i].label == "bottom") s = i;
        ASSERT_GE(s, 0);
        RSegment& seg = m.segments[s];
        ASSERT_EQ(m.points[seg.start].x, 0.0);
        ASSERT_EQ(m.points[seg.end].x, 1.0);
        seg.radius = r;
        RTriangleMesh::segmentHandle(0, 0, 1, 0, r, seg.hx, seg.hy);
        // The drawn outline: the square with its bottom as the polyline of
        // the half circle's division points.
        const int n = seg.division;
        double drawn = 0.0;
        {
            std::vector<double> xs, ys;
            double px = 0, py = 0;
            for (int k = 1; k <= n; ++k) {
                double qx, qy;
                halfCirclePoint(0, 0, 1, 0, r, RTriangleMesh::calcGridPoint(double(k) / n, seg.bias),
                                qx, qy);
                drawn += (px * qy - qx * py) / 2;
                px = qx;
                py = qy;
            }
            // (1, 0) -> (1, 1) -> (0, 1) -> (0, 0).
            drawn += (1 * 1 - 1 * 0) / 2.0 + (1 * 1 - 0 * 1) / 2.0 + 0.0;
        }
        ASSERT_NEAR(drawn, 1.0 - n * std::sin(kPi / n) / 8.0, 1e-12); // the square less the polygon
        m.gridPoints.clear();
        m.cells.clear();
        RDelaunayKernel g(&m);
        ASSERT_EQ(g.CheckPath(), 0) << r;
        g.meshType = doc.meshType;
        g.meshAngle = doc.meshAngle;
        g.generate();
        ASSERT_EQ(g.failMessage, "") << r;
        double area = 0.0;
        for (const RCellTriangle& c : m.cells) {
            const RGridPoint& A = m.gridPoints[c.vertex[0]];
            const RGridPoint& B = m.gridPoints[c.vertex[1]];
            const RGridPoint& C = m.gridPoints[c.vertex[2]];
            area += std::fabs((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)) / 2;
        }
        EXPECT_NEAR(area, drawn, 1e-9) << r;
        int onBottom = 0;
        for (const RGridPoint& p : m.gridPoints)
            if (p.kind == 2 && p.y > 1e-9 && p.y < 0.5 + 1e-9 &&
                std::fabs(std::hypot(p.x - 0.5, p.y) - 0.5) < 1e-12)
                ++onBottom;
        EXPECT_EQ(onBottom, n - 1) << r;
    }
}

} // namespace
