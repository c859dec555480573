// Arcs whose radius dwarfs their chord are nearly straight: the generator and
// the pictures place their points from the chord, so a radius of 1e200 or
// 1.7e308 meshes and draws like the straight segment, and 1e9 lies on the
// exact circle, not a rounding of its far centre away.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/DelaunayKernel.h"
#include "mesh/SegmentShape.h"
#include "tests/mesh/exact_arc_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The lid-driven cavity example: the unit square, its bottom the segment from
// (0, 0) to (1, 0), 20 divisions a side.
struct Cavity {
    RDocument doc;
    Cavity() {
        const std::string folder = std::string(TARVO_SOURCE_DIR) + "/examples/";
        ok = tarvo::LoadDocument(doc, folder, "Cavity.TVL") == tarvo::loadOK;
    }
    bool ok = false;
    RTriangleMesh& m() { return *doc.mesh; }
    // The bottom segment, bent to radius r (0 straight), its handle placed anew.
    int bend(double r) {
        RTriangleMesh& mesh = m();
        for (int s = 0; s < static_cast<int>(mesh.segments.size()); ++s) {
            RSegment& seg = mesh.segments[s];
            const RPoint& a = mesh.points[seg.start];
            const RPoint& b = mesh.points[seg.end];
            if (a.x == 0 && a.y == 0 && b.x == 1 && b.y == 0) {
                seg.radius = r;
                RTriangleMesh::segmentHandle(a.x, a.y, b.x, b.y, r, seg.hx, seg.hy);
                return s;
            }
        }
        return -1;
    }
    // A whole generation of refinement `type`; the failure text, "" when it
    // went through.
    std::string generate(int type) {
        mesh().gridPoints.clear();
        mesh().cells.clear();
        RDelaunayKernel g(&m());
        if (g.CheckPath() != 0) return "path check";
        g.meshType = type;
        g.meshAngle = doc.meshAngle;
        g.generate();
        return g.failMessage;
    }
    RTriangleMesh& mesh() { return m(); }
};

// Height above the chord (0, 0)-(1, 0) of the exact arc of radius r (bulging
// up for r > 0) at x, from the circle's equation without its far centre:
// (x - 1/2)^2 + (y + h)^2 = r^2 with h^2 = r^2 - 1/4 gives
// y = x (1 - x) / (sqrt(r^2 - (x - 1/2)^2) + h), here divided through by |r|.
double arcHeight(double r, double x) {
    const double ar = std::fabs(r);
    const double d = std::fabs(x - 0.5);
    const double w = std::sqrt(1.0 - d / ar) * std::sqrt(1.0 + d / ar);
    const double h = std::sqrt(1.0 - 0.5 / ar) * std::sqrt(1.0 + 0.5 / ar);
    const double y = (x * (1.0 - x) / ar) / (w + h);
    return r > 0 ? y : -y;
}

TEST(HugeArcs, CavityWithAHugeBottomMeshesLikeTheStraightOne) {
    Cavity straight;
    ASSERT_TRUE(straight.ok);
    ASSERT_GE(straight.bend(0.0), 0);
    const int types[] = {straight.doc.meshType, 2, 4};
    for (int type : types) {
        ASSERT_EQ(straight.generate(type), "") << "type " << type;
        const auto& sp = straight.m().gridPoints;
        const auto& sc = straight.m().cells;
        for (double r : {1e9, -1e9, 1e200, -1e200, 1.7e308, -1.7e308}) {
            Cavity c;
            ASSERT_TRUE(c.ok);
            ASSERT_GE(c.bend(r), 0);
            ASSERT_EQ(c.generate(type), "") << "type " << type << " r " << r;
            const auto& gp = c.m().gridPoints;
            // The graded splitting breaks the ties between the square's equal
            // keys by whatever curvature there is, and 1e9 has some (a
            // sagitta of 1.25e-10): there only the bottom's points are known.
            if (type == 4 && std::fabs(r) < 1e100) {
                int bottom = 0;
                for (const RGridPoint& p : gp)
                    if (p.kind == 2 && p.drawnPoint < 0 && std::fabs(p.y) < 1e-6) {
                        ++bottom;
                        EXPECT_NEAR(p.y, arcHeight(r, p.x), 1e-24) << "r " << r << " x " << p.x;
                    }
                EXPECT_EQ(bottom, 19) << "r " << r;
                continue;
            }
            EXPECT_EQ(gp.size(), sp.size()) << "type " << type << " r " << r;
            EXPECT_EQ(c.m().cells.size(), sc.size()) << "type " << type << " r " << r;
            if (gp.size() != sp.size()) continue;
            int bottom = 0;
            for (size_t i = 0; i < gp.size(); ++i) {
                const RGridPoint& p = gp[i];
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
                if (p.kind == 2 && sp[i].y == 0.0) {
                    // A boundary point of the bottom: where the straight one
                    // is, lifted onto the exact arc.
                    ++bottom;
                    EXPECT_NEAR(p.x, sp[i].x, 1e-12) << "type " << type << " r " << r << " " << i;
                    EXPECT_NEAR(p.y, arcHeight(r, p.x), 1e-24)
                        << "type " << type << " r " << r << " x " << p.x;
                } else {
                    EXPECT_NEAR(p.x, sp[i].x, 1e-9) << "type " << type << " r " << r << " " << i;
                    EXPECT_NEAR(p.y, sp[i].y, 1e-9) << "type " << type << " r " << r << " " << i;
                }
            }
            EXPECT_EQ(bottom, 21) << "type " << type << " r " << r;
        }
    }
}

// Inside and outside are told by the exact arc, a sagitta of 1.25e-10 off
// the chord at r = 1e9, by the winding count and the point-in-outline test.
TEST(HugeArcs, InsideAndOutsideFollowTheExactArc) {
    for (double r : {1e9, -1e9}) {
        Cavity c;
        ASSERT_TRUE(c.ok);
        ASSERT_GE(c.bend(r), 0);
        RDelaunayKernel g(&c.m());
        ASSERT_EQ(g.CheckPath(), 0);
        const double sg = r > 0 ? 1.0 : -1.0;
        // The cavity lies above its bottom. Under the arc's midpoint: a point
        // between the chord and the arc, and one just beyond the arc.
        const double near = sg * 1.0e-10, far = sg * 1.5e-10;
        EXPECT_EQ(g.enclosePath(0.5, near) % 2 == 1, r < 0) << r;
        EXPECT_EQ(g.enclosePathBySum(0.5, near) % 2 == 1, r < 0) << r;
        EXPECT_EQ(c.m().isInbound(0.5, near, 0), r < 0) << r;
        EXPECT_EQ(g.enclosePath(0.5, far) % 2 == 1, r > 0) << r;
        EXPECT_EQ(g.enclosePathBySum(0.5, far) % 2 == 1, r > 0) << r;
        EXPECT_EQ(c.m().isInbound(0.5, far, 0), r > 0) << r;
    }
}

TEST(HugeArcs, ShapeOfAHugeArcLiesOnItsChord) {
    for (double r : {1e9, -1e9, 1e200, -1e200, 1.7e308, -1.7e308}) {
        RSegmentPicture pic;
        ASSERT_TRUE(SegmentPicture(0.0, 0.0, 1.0, 0.0, r, pic)) << r;
        EXPECT_FALSE(pic.straight);
        // The handle: the arc's midpoint, one sagitta c^2 / (8 r) off the chord.
        EXPECT_DOUBLE_EQ(pic.mx, 0.5) << r;
        EXPECT_NEAR(pic.my, arcHeight(r, 0.5), std::fabs(arcHeight(r, 0.5)) * 1e-12 + 1e-320) << r;
        ASSERT_EQ(pic.pieces.size(), 1u) << r;
        const RBezier& b = pic.pieces[0];
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(std::isfinite(b.x[k]) && std::isfinite(b.y[k])) << r << " " << k;
        EXPECT_EQ(b.x[0], 0.0);
        EXPECT_EQ(b.y[0], 0.0);
        EXPECT_EQ(b.x[3], 1.0);
        EXPECT_EQ(b.y[3], 0.0);
        // A cubic over a flat arc: its inner points a third of the chord in
        // from the ends, 4/3 of the sagitta off the chord, so that the curve's
        // middle (3/4 of their height) meets the arc's midpoint.
        const double height = 4.0 / 3.0 * arcHeight(r, 0.5);
        for (int k : {1, 2}) {
            EXPECT_NEAR(b.x[k], k / 3.0, 1e-9) << r;
            EXPECT_NEAR(b.y[k], height, std::fabs(height) * 1e-6 + 1e-320) << r;
        }
    }
}

TEST(HugeArcs, DivisionMarksOfAHugeArcLieOnTheExactArc) {
    for (double r : {1e9, -1e9, 1e200, -1.7e308}) {
        for (double bias : {0.0, 0.4}) {
            RTriangleMesh m(0);
            for (double x : {0.0, 1.0}) {
                RPoint p;
                p.x = x;
                m.points.push_back(p);
            }
            RSegment s;
            s.start = 0;
            s.end = 1;
            s.radius = r;
            s.division = 8;
            s.bias = bias;
            m.segments.push_back(s);
            RSegmentPicture pic;
            ASSERT_TRUE(SegmentPicture(m, 0, true, pic));
            ASSERT_EQ(pic.marks.size(), 7u) << r;
            for (int i = 1; i < 8; ++i) {
                // Fractions of the opening angle: nearly fractions of the chord.
                const double t = RTriangleMesh::calcGridPoint(i / 8.0, bias);
                const auto& mk = pic.marks[i - 1];
                EXPECT_NEAR(mk[0], t, 1e-12) << r << " " << i;
                EXPECT_NEAR(mk[1], arcHeight(r, mk[0]), 1e-24) << r << " " << i;
            }
        }
    }
}

// Radii from the half circle's neighbourhood to the largest double, in chords:
// the division marks, the corners the outline test walks and the mesh's
// boundary points of Cavity's right side (chord 1) all lie within 1e-9 of
// the chord of the exact arc, also where the opening angle from the far
// centre would keep few digits (1e6 to 6e7 chords).
TEST(HugeArcs, DivisionPointsOfAnyRadiusLieOnTheExactArc) {
    const double ratios[] = {0.5000001, 1,    2,    10,   100,  511,  513,  1e3,
                             3e3,       1e4,  1e5,  1e6,  1e7,  6e7,  67108863, 67108865,
                             1e9,       1e12, 1e20, 1e100, 1e200, 1.7e308};
    const double tol = 1e-9;
    for (double rho : ratios) {
        for (double sg : {1.0, -1.0}) {
            for (double bias : {0.0, 0.3}) {
                const double r = sg * rho;
                Cavity c;
                ASSERT_TRUE(c.ok);
                RTriangleMesh& m = c.m();
                int s = -1;
                for (int i = 0; i < static_cast<int>(m.segments.size()); ++i)
                    if (m.segments[i].label == "right") s = i;
                ASSERT_GE(s, 0);
                RSegment& seg = m.segments[s];
                seg.radius = r;
                seg.bias = bias;
                const RPoint& P = m.points[seg.start];
                const RPoint& Q = m.points[seg.end];
                ASSERT_EQ(std::hypot(Q.x - P.x, Q.y - P.y), 1.0);
                RTriangleMesh::segmentHandle(P.x, P.y, Q.x, Q.y, r, seg.hx, seg.hy);
                const int n = seg.division;
                std::vector<std::array<double, 2>> exact;
                for (int k = 1; k < n; ++k) {
                    double x, y;
                    arctest::exactArcPoint(P.x, P.y, Q.x, Q.y, r, RTriangleMesh::calcGridPoint(double(k) / n, bias),
                                  x, y);
                    exact.push_back({x, y});
                }
                const std::string what = "r " + std::to_string(r) + " bias " + std::to_string(bias);
                // The handle: the arc's midpoint.
                {
                    double x, y;
                    arctest::exactArcPoint(P.x, P.y, Q.x, Q.y, r, 0.5, x, y);
                    EXPECT_LT(std::hypot(seg.hx - x, seg.hy - y), tol) << what;
                }
                // The marks of the selected segment.
                RSegmentPicture pic;
                ASSERT_TRUE(SegmentPicture(m, s, true, pic)) << what;
                ASSERT_EQ(pic.marks.size(), exact.size()) << what;
                for (size_t k = 0; k < exact.size(); ++k)
                    EXPECT_LT(std::hypot(pic.marks[k][0] - exact[k][0], pic.marks[k][1] - exact[k][1]),
                              tol)
                        << what << " mark " << k + 1;
                // The corners of the outline walk.
                std::vector<double> xs, ys;
                ASSERT_TRUE(m.outlineWalk(0, xs, ys)) << what;
                auto nearest = [](const std::vector<double>& px, const std::vector<double>& py,
                                  double x, double y) {
                    double best = INFINITY;
                    for (size_t i = 0; i < px.size(); ++i)
                        best = std::fmin(best, std::hypot(px[i] - x, py[i] - y));
                    return best;
                };
                for (size_t k = 0; k < exact.size(); ++k)
                    EXPECT_LT(nearest(xs, ys, exact[k][0], exact[k][1]), tol)
                        << what << " walk " << k + 1;
                // The mesh's boundary points, of the example's refinement and,
                // without bias, of the graded ones too.
                std::vector<int> types = {c.doc.meshType};
                if (bias == 0.0) types.insert(types.end(), {2, 4});
                for (int type : types) {
                    ASSERT_EQ(c.generate(type), "") << what << " type " << type;
                    std::vector<double> gx, gy;
                    for (const RGridPoint& g : m.gridPoints)
                        if (g.kind == 2) {
                            gx.push_back(g.x);
                            gy.push_back(g.y);
                        }
                    for (size_t k = 0; k < exact.size(); ++k)
                        EXPECT_LT(nearest(gx, gy, exact[k][0], exact[k][1]), tol)
                            << what << " type " << type << " mesh point " << k + 1;
                }
            }
        }
    }
}

} // namespace
