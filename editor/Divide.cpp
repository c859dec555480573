#include "editor/Divide.h"

#include "editor/CopyConnector.h"
#include "editor/EditLimits.h"
#include "editor/TransformTransaction.h"
#include "mesh/DrawingFaces.h"

#include <algorithm>
#include <cmath>

namespace {

double cross(double px, double py, double qx, double qy) {
    return px * qy - py * qx;
}

// Puts the segment appended last next to s in every outline listing s, on
// the side of s's start (the end the split moved), so that each list stays
// in walking order; the outlines' handles are recomputed.
void updatePath(RTriangleMesh& m, int s) {
    InsertAppendedBeside(m, s, m.segments[s].end);
}

// --- crossings worked from the segment's chord ---
//
// The centre-based formulas below take r^2 - d^2 and C + d n at the far
// centre of a nearly straight arc or a huge cut circle, and the products of
// coordinates of a cut line drawn far beyond the drawing: both lose every
// digit of the crossing there, or overflow. Such cuts are worked in the
// segment's own frame instead: origin A, x along the chord, y along its
// right normal, the chord as the unit of length, each curve written as
// a |q|^2 + b . q + g = 0 with |b| about 1 near the curve (a line has a = 0,
// a circle through the frame's origin g = 0), so that a vanishing curvature
// is simply a small a. A crossing is then a line (the cut line, the
// segment's chord or the two circles' radical line) cut with one curve, the
// near root of the quadratic taken in the form that does not cancel: the
// chord's crossing moved by the sagitta.

constexpr double kEps = 0x1p-53;
// A cut whose place the doubles cannot fix within this part of the chord is
// refused rather than placed wrongly.
constexpr double kPlaceable = 1e-10;
// Beyond this many chords a cut's points or its radius leave the
// centre-based formulas too few digits at the segment (some 1e-11 of its
// chord); nearer, they keep their results.
constexpr double kFarChords = 0x1p16;

struct RConic {
    double a = 0.0, bx = 0.0, by = 0.0, g = 0.0;
};

// a + b as s + e exactly.
void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// a b as p + e exactly (unless e underflows).
void twoProduct(double a, double b, double& p, double& e) {
    p = a * b;
    e = std::fma(a, b, -p);
}

// cross(S - A, E - A) from the exact differences and products, and a bound
// of its error: a line through far points still places its offset at A to
// the last digits.
double orientation(double ax, double ay, double sx, double sy, double ex, double ey, double& err) {
    double s[2], t[2], u[2], v[2]; // S - A and E - A, x and y, each as hi + lo
    twoSum(sx, -ax, s[0], s[1]);
    twoSum(sy, -ay, t[0], t[1]);
    twoSum(ex, -ax, u[0], u[1]);
    twoSum(ey, -ay, v[0], v[1]);
    double terms[16];
    int n = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            twoProduct(s[i], v[j], terms[n], terms[n + 1]);
            twoProduct(-t[i], u[j], terms[n + 2], terms[n + 3]);
            n += 4;
        }
    // Summed into an exact expansion (components of growing size that do not
    // overlap), whose sum is then within a few units of the last place of
    // the result, however much the products cancel.
    double h[16];
    int hn = 0;
    for (int i = 0; i < n; ++i) {
        double q = terms[i];
        int k = 0;
        for (int j = 0; j < hn; ++j) {
            double e;
            twoSum(q, h[j], q, e);
            if (e != 0.0) h[k++] = e;
        }
        h[k++] = q;
        hn = k;
    }
    double result = 0.0;
    for (int j = 0; j < hn; ++j)
        result += h[j];
    // and what the products' lower halves lost below the smallest normal
    err = 4.0 * kEps * std::fabs(result) + 0x1p-1000;
    return result;
}

// A circle in its own chord frame (chord from its start point, unit the
// chord), rho = (chord / 2) / |radius|, sg the radius's sign: through the
// origin when rho <= 1; otherwise the circle of that radius about the
// chord's midpoint, as segmentCenter places it.
RConic chordCircle(double rho, double sg) {
    if (rho <= 1.0) return {rho, -rho, -sg * std::sqrt((1.0 - rho) * (1.0 + rho)), 0.0};
    return {rho, -rho, 0.0, 0.25 * (rho - 1.0 / rho)};
}

// The centre's distance from the chord in chords (its y in the own frame is
// sg times it): 0 for rho >= 1, infinite for a straight limit.
double centreHeight(double rho) {
    if (rho >= 1.0) return 0.0;
    return std::sqrt((1.0 - rho) * (1.0 + rho)) / (2.0 * rho);
}

// Up to two points of the line n . q = d (n a unit vector) on the conic; -1
// when the numbers say nothing.
int lineConic(double nx, double ny, double d, const RConic& G, double X[2], double Y[2]) {
    const double wx = -ny, wy = nx;
    const double px = d * nx, py = d * ny;
    const double a = G.a;
    const double b = G.bx * wx + G.by * wy;
    const double c = G.a * d * d + (G.bx * px + G.by * py) + G.g;
    double t[2];
    int n = 0;
    if (a == 0.0) {
        if (b == 0.0) return std::isfinite(c) ? 0 : -1;
        t[n++] = -c / b;
    } else {
        const double disc = b * b - 4.0 * a * c;
        if (std::isnan(disc)) return -1;
        if (!(disc > 0.0)) return 0; // missed or only touched
        const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
        t[n++] = q / a; // the far root: the circle's other side
        if (q != 0.0) t[n++] = c / q;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(t[i])) return -1;
        X[k] = px + t[i] * wx;
        Y[k] = py + t[i] * wy;
        ++k;
    }
    return k;
}

// What planCut worked out for one segment, with what DivideSegment needs to
// accept a candidate on it.
struct RCutPlan {
    int count = 0; // -1: the cut cannot be placed on this segment
    double qx[2] = {0, 0}, qy[2] = {0, 0};
    double bx = 0.0, by = 0.0, r = 0.0; // B and the radius
    bool chordFrame = false;
    // the chord frame: A, the chord scaled by 2^scale, its squared length
    int scale = 0;
    double ax = 0.0, ay = 0.0, cx = 0.0, cy = 0.0, c2 = 1.0;
    double rho = 0.0, sg = 0.0; // the segment's circle, 0 when straight
    bool huge = false;          // a nearly straight arc: accepted by its chord

    void local(double px, double py, double& X, double& Y) const {
        const double vx = std::ldexp(px, scale) - std::ldexp(ax, scale);
        const double vy = std::ldexp(py, scale) - std::ldexp(ay, scale);
        X = (vx * cx + vy * cy) / c2;
        Y = (vx * cy - vy * cx) / c2;
    }
    // Q strictly inside the part of the segment from A2 to B.
    bool inside(double a2x, double a2y, double Qx, double Qy) const {
        double xa, ya, xq, yq;
        local(a2x, a2y, xa, ya);
        local(Qx, Qy, xq, yq);
        if (rho == 0.0 || huge) {
            if (!(xa < xq && xq < 1.0)) return false;
            return rho == 0.0 || sg * yq < centreHeight(rho);
        }
        // The frame turns the other way round than the plane.
        const double ccx = 0.5, ccy = sg * centreHeight(rho);
        return cross(xa - ccx, ya - ccy, xq - ccx, yq - ccy) * sg > 0 &&
               cross(xq - ccx, yq - ccy, 1.0 - ccx, 0.0 - ccy) * sg > 0;
    }
};

// The cut and the segment from A to B of radius r worked in the chord
// frame; false (nothing set) when the centre-based formulas place it as
// well, so that ordinary cuts keep their results.
bool chordPlan(const RCut& cut, double ax, double ay, double bx, double by, double r, RCutPlan& p) {
    const double R = cut.radius;
    const double m =
        std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(cut.sx),
                  std::fabs(cut.sy), std::fabs(cut.ex), std::fabs(cut.ey)});
    if (!(m > 0.0) || !std::isfinite(m)) return false;
    // Scaled to about 2^500, no difference or product of two overflows and
    // none of a drawing's own size underflows.
    const int scale = 500 - std::ilogb(m);
    auto scaled = [scale](double v) { return std::ldexp(v, scale); };
    const double Ax = scaled(ax), Ay = scaled(ay);
    const double cx = scaled(bx) - Ax, cy = scaled(by) - Ay;
    const double Sx = scaled(cut.sx), Sy = scaled(cut.sy);
    const double Ex = scaled(cut.ex), Ey = scaled(cut.ey);
    const double ex = Ex - Sx, ey = Ey - Sy;
    const double c = std::hypot(cx, cy);
    const double cSE = std::hypot(ex, ey);
    if (!(c > 0.0) || !(cSE > 0.0)) return false;
    const double rs = scaled(std::fabs(r)), Rs = scaled(std::fabs(R));
    const bool hugeSeg = r != 0.0 && RTriangleMesh::isHugeArc(rs, c);
    const double reachS = std::hypot(Sx - Ax, Sy - Ay);
    const double reachE = std::hypot(Ex - Ax, Ey - Ay);
    const bool far = std::max(reachS, reachE) > kFarChords * c || Rs > kFarChords * c;
    const double lo = 0x1p-400, hi = 0x1p400;
    const bool extreme = m > hi || std::ldexp(c, -scale) < lo || std::ldexp(cSE, -scale) < lo ||
                         std::fabs(r) > hi || std::fabs(R) > hi;
    if (!(hugeSeg || far || extreme)) return false;

    p = RCutPlan{};
    p.chordFrame = true;
    p.scale = scale;
    p.ax = ax;
    p.ay = ay;
    p.cx = cx;
    p.cy = cy;
    p.c2 = cx * cx + cy * cy;
    p.huge = hugeSeg;
    // the segment's own curve
    RConic G1;
    if (r == 0.0) {
        G1 = {0.0, 0.0, 1.0, 0.0};
    } else {
        p.rho = (0.5 * c) / rs;
        p.sg = r > 0 ? 1.0 : -1.0;
        G1 = chordCircle(p.rho, p.sg);
    }
    // unit vectors of the chord frame and of the cut's
    const double tx = cx / c, ty = cy / c;     // along the chord; right normal (ty, -tx)
    const double ux = ex / cSE, uy = ey / cSE; // along S E; right normal (uy, -ux)
    // a vector (v1 u + v2 n_u) of the cut's frame in the segment's frame
    auto toSegment = [&](double v1, double v2, double& X, double& Y) {
        const double gx = v1 * ux + v2 * uy, gy = v1 * uy - v2 * ux;
        X = gx * tx + gy * ty;
        Y = gx * ty - gy * tx;
    };
    RConic G2;
    if (R == 0.0) {
        double err;
        const double det = orientation(Ax, Ay, Sx, Sy, Ex, Ey, err);
        // A's signed distance from the line along the line's right normal
        const double dist = -det / cSE, distErr = err / cSE;
        if (std::fabs(dist) - distErr > 1.01 * c) { // the line passes the segment by
            p.count = 0;
            return true;
        }
        if (!(distErr <= kPlaceable * c)) {
            p.count = -1;
            return true;
        }
        toSegment(0.0, 1.0, G2.bx, G2.by);
        G2.g = dist / c;
    } else {
        // The whole circle lies within max(2 |R|, |E - S|) of S.
        if (reachS > 1.01 * (std::max(2.0 * Rs, cSE) + c)) {
            p.count = 0;
            return true;
        }
        const RConic Gc = chordCircle((0.5 * cSE) / Rs, R > 0 ? 1.0 : -1.0);
        // A in the cut's frame: along the chord from S and from E, and off
        // it from the exact orientation, so that the circle's value at A,
        // a D1 (D1 - 1) + a D2^2 + b2 D2 + g, keeps the digits of a small
        // result however long the cut's chord.
        const double D1 = ((Ax - Sx) * ux + (Ay - Sy) * uy) / cSE;
        const double D1m = ((Ax - Ex) * ux + (Ay - Ey) * uy) / cSE;
        double oErr;
        const double D2 = -orientation(Ax, Ay, Sx, Sy, Ex, Ey, oErr) / cSE / cSE;
        const double D2Err = oErr / cSE / cSE;
        const double k = c / cSE;
        const double along = Gc.a * D1 * D1m, off = (Gc.a * D2 + Gc.by) * D2;
        const double value = (along + off) + Gc.g;
        const double valueErr = 8.0 * kEps * (std::fabs(along) + std::fabs(off) + std::fabs(Gc.g)) +
                                2.0 * D2Err * (std::fabs(2.0 * Gc.a * D2) + std::fabs(Gc.by));
        G2.a = Gc.a * k;
        toSegment(2.0 * Gc.a * D1 + Gc.bx, 2.0 * Gc.a * D2 + Gc.by, G2.bx, G2.by);
        G2.g = value / k;
        const double gErr = valueErr / k;
        if (!std::isfinite(G2.g) || !(gErr <= kPlaceable)) {
            // Where the circle cannot come near the segment, that is no matter.
            const bool away = std::isfinite(G2.g) && std::fabs(G2.g) - gErr > 2.0 + 4.0 * G2.a;
            p.count = away ? 0 : -1;
            return true;
        }
    }
    // one line and one curve
    double nx, ny, d;
    const RConic* G = &G1;
    if (G2.a == 0.0) {
        const double nb = std::hypot(G2.bx, G2.by);
        nx = G2.bx / nb;
        ny = G2.by / nb;
        d = -G2.g / nb;
    } else if (G1.a == 0.0) {
        nx = 0.0;
        ny = 1.0;
        d = 0.0;
        G = &G2;
    } else {
        // the radical line of the two circles
        const double Nx = G2.a * G1.bx - G1.a * G2.bx, Ny = G2.a * G1.by - G1.a * G2.by;
        const double c0 = G2.a * G1.g - G1.a * G2.g;
        const double nN = std::hypot(Nx, Ny);
        if (!(nN > 0.0)) { // the same centre: no crossing, or everywhere
            p.count = std::isfinite(nN) ? 0 : -1;
            return true;
        }
        nx = Nx / nN;
        ny = Ny / nN;
        d = -c0 / nN;
    }
    double X[2], Y[2];
    const int n = lineConic(nx, ny, d, *G, X, Y);
    if (n < 0) {
        p.count = -1;
        return true;
    }
    // Nearer A first. A segment lies over its chord and within half a chord
    // of it: any other point is on neither; one there that the doubles
    // cannot hold cannot be placed.
    int order[2] = {0, 1};
    if (n == 2 && X[1] < X[0]) std::swap(order[0], order[1]);
    p.count = 0;
    for (int i = 0; i < n; ++i) {
        const int j = order[i];
        if (!(X[j] >= -0.01 && X[j] <= 1.01 && std::fabs(Y[j]) <= 0.51)) continue;
        const double qx = ax + std::ldexp(X[j] * cx + Y[j] * cy, -scale);
        const double qy = ay + std::ldexp(X[j] * cy - Y[j] * cx, -scale);
        if (!std::isfinite(qx) || !std::isfinite(qy)) {
            p.count = -1;
            return true;
        }
        p.qx[p.count] = qx;
        p.qy[p.count] = qy;
        ++p.count;
    }
    return true;
}

// The cut and the segment from A to B of radius r: the candidates in the
// order they are tried.
RCutPlan planCut(const RCut& cut, double ax, double ay, double bx, double by, double r) {
    // A radius below half the chord is the half circle over it, as drawn;
    // halved where the chord itself overflows.
    const double chord = std::hypot(bx - ax, by - ay);
    r = std::isfinite(chord)
            ? RTriangleMesh::drawnRadius(r, chord)
            : 2.0 *
                  RTriangleMesh::drawnRadius(r / 2.0, std::hypot(bx / 2 - ax / 2, by / 2 - ay / 2));
    RCutPlan p;
    if (chordPlan(cut, ax, ay, bx, by, r, p)) {
        p.r = r;
        return p;
    }
    p.ax = ax;
    p.ay = ay;
    p.bx = bx;
    p.by = by;
    p.r = r;
    double* qx = p.qx;
    double* qy = p.qy;
    int& n = p.count;
    const double R = cut.radius;
    const double sx = cut.sx, sy = cut.sy, ex = cut.ex, ey = cut.ey;
    if (R == 0.0 && r == 0.0) {
        const double D = (ay - by) * (ex - sx) - (sy - ey) * (bx - ax);
        if (std::fabs(D) <= 1e-15) return p;
        const double c1 = ay * bx - ax * by;
        const double c2 = sy * ex - sx * ey;
        qx[0] = (c1 * (ex - sx) - c2 * (bx - ax)) / D;
        qy[0] = ((ay - by) * c2 - (sy - ey) * c1) / D;
        n = 1;
    } else if (R == 0.0) { // the line and an arc
        double cx, cy;
        RTriangleMesh::segmentCenter(ax, ay, bx, by, r, cx, cy);
        const double l = std::hypot(ex - sx, ey - sy);
        const double ux = (ex - sx) / l, uy = (ey - sy) / l;
        const double nx = uy, ny = -ux;
        const double d = (ex - cx) * nx + (ey - cy) * ny;
        if (!(std::fabs(r) > std::fabs(d))) return p;
        const double h = std::sqrt(r * r - d * d);
        const double fx = cx + d * nx, fy = cy + d * ny;
        const double s1 = d * r >= 0 ? 1.0 : -1.0;
        qx[0] = fx + s1 * h * ux;
        qy[0] = fy + s1 * h * uy;
        qx[1] = fx - s1 * h * ux;
        qy[1] = fy - s1 * h * uy;
        n = 2;
    } else if (r == 0.0) { // the circle and a straight segment
        double cx, cy;
        RTriangleMesh::segmentCenter(sx, sy, ex, ey, R, cx, cy);
        const double l = std::hypot(bx - ax, by - ay);
        if (!(l > 0.0)) return p;
        const double ux = (bx - ax) / l, uy = (by - ay) / l;
        const double nx = uy, ny = -ux;
        const double d = (bx - cx) * nx + (by - cy) * ny;
        if (!(std::fabs(R) > std::fabs(d))) return p;
        const double h = std::sqrt(R * R - d * d);
        qx[0] = cx + d * nx - h * ux;
        qy[0] = cy + d * ny - h * uy;
        qx[1] = cx + d * nx + h * ux;
        qy[1] = cy + d * ny + h * uy;
        n = 2;
    } else { // the circle and an arc
        double c1x, c1y, c2x, c2y;
        RTriangleMesh::segmentCenter(ax, ay, bx, by, r, c1x, c1y);
        RTriangleMesh::segmentCenter(sx, sy, ex, ey, R, c2x, c2y);
        const double dist = std::hypot(c2x - c1x, c2y - c1y);
        if (!(std::fabs(R) + std::fabs(r) > dist && dist > std::fabs(std::fabs(R) - std::fabs(r))))
            return p;
        const double ux = (c2x - c1x) / dist, uy = (c2y - c1y) / dist;
        const double wx = uy, wy = -ux;
        const double a = (dist * dist + r * r - R * R) * 0.5 / dist;
        const double h = std::sqrt(std::max(0.0, r * r - a * a));
        const double s1 = a * r >= 0 ? 1.0 : -1.0;
        qx[0] = c1x + a * ux - s1 * h * wx;
        qy[0] = c1y + a * uy - s1 * h * wy;
        qx[1] = c1x + a * ux + s1 * h * wx;
        qy[1] = c1y + a * uy + s1 * h * wy;
        n = 2;
    }
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(qx[i]) || !std::isfinite(qy[i])) n = -1;
    return p;
}

// Q strictly inside the part of the segment from A2 to B, as planned.
bool insidePart(const RCutPlan& p, double a2x, double a2y, double Qx, double Qy) {
    if (p.chordFrame) return p.inside(a2x, a2y, Qx, Qy);
    const double bx = p.bx, by = p.by, r = p.r;
    if (r == 0.0) return (a2x - Qx) * (bx - Qx) + (a2y - Qy) * (by - Qy) < 0;
    double cx, cy;
    RTriangleMesh::segmentCenter(p.ax, p.ay, bx, by, r, cx, cy);
    return cross(a2x - cx, a2y - cy, Qx - cx, Qy - cy) * r < 0 &&
           cross(Qx - cx, Qy - cy, bx - cx, by - cy) * r < 0;
}

} // namespace

int CutCandidates(const RTriangleMesh& m, const RCut& cut, double ax, double ay, double bx,
                  double by, double r, double qx[2], double qy[2]) {
    (void)m;
    const RCutPlan p = planCut(cut, ax, ay, bx, by, r);
    for (int i = 0; i < p.count; ++i) {
        qx[i] = p.qx[i];
        qy[i] = p.qy[i];
    }
    return p.count;
}

long long DivideAddsAtMost(const RTriangleMesh& m, const RCut& cut) {
    long long n = 0;
    for (int s : m.selSegments) {
        if (s < 0 || static_cast<size_t>(s) >= m.segments.size()) continue;
        const RSegment& seg = m.segments[s];
        if (seg.start < 0 || static_cast<size_t>(seg.start) >= m.points.size() || seg.end < 0 ||
            static_cast<size_t>(seg.end) >= m.points.size())
            continue;
        const RPoint& a = m.points[seg.start];
        const RPoint& b = m.points[seg.end];
        double qx[2], qy[2];
        const int nq = CutCandidates(m, cut, a.x, a.y, b.x, b.y, seg.radius, qx, qy);
        if (nq < 0) return -1;
        n += nq;
    }
    return n;
}

void CheckDivide(const RTriangleMesh& m, const RCut& cut) {
    const long long n = DivideAddsAtMost(m, cut);
    if (n < 0) throw editor::RRefusedEdit("invalid value");
    editor::RequireRoom(m, n, n);
}

int DivideSegment(RTriangleMesh& m, const RCut& cut) {
    CheckDivide(m, cut);
    return RunTransaction(m, [&] {
        m.PushFU();
        const double tol = m.tol();
        const size_t K = m.selSegments.size();
        const size_t np = m.points.size();
        int cuts = 0;
        for (size_t k = 0; k < K; ++k) {
            const int s = m.selSegments[k];
            if (s < 0 || static_cast<size_t>(s) >= m.segments.size()) continue;
            const RSegment& seg0 = m.segments[s];
            const double ax = m.points.at(seg0.start).x, ay = m.points.at(seg0.start).y;
            const double bx = m.points.at(seg0.end).x, by = m.points.at(seg0.end).y;
            const RCutPlan plan = planCut(cut, ax, ay, bx, by, seg0.radius);
            if (plan.count < 0) throw editor::RRefusedEdit("invalid value");
            // The circle the segment is drawn on: its pieces keep it.
            const double r = plan.r;
            for (int i = 0; i < plan.count; ++i) {
                const double Qx = plan.qx[i], Qy = plan.qy[i];
                const RPoint& A = m.points.at(m.segments[s].start); // A', the part left
                const double a2x = A.x, a2y = A.y;
                bool inside = insidePart(plan, a2x, a2y, Qx, Qy);
                // A cut within the tolerance of an end would make a point
                // that the checks take for that end.
                if (inside &&
                    (std::hypot(Qx - a2x, Qy - a2y) < tol || std::hypot(Qx - bx, Qy - by) < tol))
                    inside = false;
                if (!inside) continue;
                double L, l;
                if (r == 0.0) {
                    L = std::hypot(bx - a2x, by - a2y);
                    l = std::hypot(Qx - a2x, Qy - a2y);
                } else if (plan.chordFrame) {
                    // Only their ratio counts: taken at the plan's scale, where
                    // the squares of a tiny or huge drawing neither vanish nor
                    // overflow.
                    auto at = [&](double v) { return std::ldexp(v, plan.scale); };
                    RTriangleMesh::segmentLength(at(a2x), at(a2y), at(bx), at(by), at(r), L);
                    RTriangleMesh::segmentLength(at(a2x), at(a2y), at(Qx), at(Qy), at(r), l);
                } else {
                    RTriangleMesh::segmentLength(a2x, a2y, bx, by, r, L);
                    RTriangleMesh::segmentLength(a2x, a2y, Qx, Qy, r, l);
                }
                if (!(L > 0.0)) continue;
                const int oldStart = m.segments[s].start;
                const int oldDivision = m.segments[s].division;
                const int newPoint = static_cast<int>(m.points.size());
                // 1. the piece from the start to Q
                RSegment piece = m.segments[s];
                piece.radius = r;
                piece.end = newPoint;
                piece.division = DivisionCount(oldDivision * l / L);
                piece.selected = true;
                piece.excluded = false;
                RTriangleMesh::segmentHandle(a2x, a2y, Qx, Qy, piece.radius, piece.hx, piece.hy);
                m.segments.push_back(std::move(piece));
                const int added = static_cast<int>(m.segments.size()) - 1;
                m.selSegments.push_back(added);
                // 3. the point at Q
                RPoint p;
                p.x = Qx;
                p.y = Qy;
                p.code = 0;
                p.group = m.points[oldStart].group;
                p.mark = m.points[oldStart].mark;
                p.selected = true;
                p.segments = {added, s};
                m.points.push_back(std::move(p));
                m.selPoints.push_back(newPoint);
                // 5. the start point now ends the new piece
                std::replace(m.points[oldStart].segments.begin(), m.points[oldStart].segments.end(),
                             s, added);
                // 6. the rest from Q to B
                RSegment& rest = m.segments[s];
                rest.start = newPoint;
                rest.radius = r;
                rest.division = DivisionCount(oldDivision * (L - l) / L);
                RTriangleMesh::segmentHandle(Qx, Qy, bx, by, rest.radius, rest.hx, rest.hy);
                updatePath(m, s);
                ++cuts;
            }
        }
        // A cut leaves the faces as they were; should the outlines not have
        // been the faces, those of the cut pieces are settled.
        std::vector<int> seeds;
        for (size_t p = np; p < m.points.size(); ++p)
            seeds.push_back(static_cast<int>(p));
        if (!seeds.empty()) SettleOutlineFaces(m, &seeds);
        editor::RequireFinite(m, "invalid value");
        return cuts;
    });
}
