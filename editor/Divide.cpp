#include "editor/Divide.h"

#include "editor/CopyConnector.h"
#include "editor/EditLimits.h"
#include "editor/TransformTransaction.h"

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

} // namespace

int CutCandidates(const RTriangleMesh& m, const RCut& cut, double ax, double ay, double bx,
                  double by, double r, double qx[2], double qy[2]) {
    (void)m;
    const double R = cut.radius;
    const double sx = cut.sx, sy = cut.sy, ex = cut.ex, ey = cut.ey;
    if (R == 0.0 && r == 0.0) {
        const double D = (ay - by) * (ex - sx) - (sy - ey) * (bx - ax);
        if (std::fabs(D) <= 1e-15) return 0;
        const double c1 = ay * bx - ax * by;
        const double c2 = sy * ex - sx * ey;
        qx[0] = (c1 * (ex - sx) - c2 * (bx - ax)) / D;
        qy[0] = ((ay - by) * c2 - (sy - ey) * c1) / D;
        return 1;
    }
    if (R == 0.0) { // the line and an arc
        double cx, cy;
        RTriangleMesh::segmentCenter(ax, ay, bx, by, r, cx, cy);
        const double l = std::hypot(ex - sx, ey - sy);
        const double ux = (ex - sx) / l, uy = (ey - sy) / l;
        const double nx = uy, ny = -ux;
        const double d = (ex - cx) * nx + (ey - cy) * ny;
        if (!(std::fabs(r) > std::fabs(d))) return 0;
        const double h = std::sqrt(r * r - d * d);
        const double fx = cx + d * nx, fy = cy + d * ny;
        const double s1 = d * r >= 0 ? 1.0 : -1.0;
        qx[0] = fx + s1 * h * ux;
        qy[0] = fy + s1 * h * uy;
        qx[1] = fx - s1 * h * ux;
        qy[1] = fy - s1 * h * uy;
        return 2;
    }
    if (r == 0.0) { // the circle and a straight segment
        double cx, cy;
        RTriangleMesh::segmentCenter(sx, sy, ex, ey, R, cx, cy);
        const double l = std::hypot(bx - ax, by - ay);
        if (!(l > 0.0)) return 0;
        const double ux = (bx - ax) / l, uy = (by - ay) / l;
        const double nx = uy, ny = -ux;
        const double d = (bx - cx) * nx + (by - cy) * ny;
        if (!(std::fabs(R) > std::fabs(d))) return 0;
        const double h = std::sqrt(R * R - d * d);
        qx[0] = cx + d * nx - h * ux;
        qy[0] = cy + d * ny - h * uy;
        qx[1] = cx + d * nx + h * ux;
        qy[1] = cy + d * ny + h * uy;
        return 2;
    }
    // the circle and an arc
    double c1x, c1y, c2x, c2y;
    RTriangleMesh::segmentCenter(ax, ay, bx, by, r, c1x, c1y);
    RTriangleMesh::segmentCenter(sx, sy, ex, ey, R, c2x, c2y);
    const double dist = std::hypot(c2x - c1x, c2y - c1y);
    if (!(std::fabs(R) + std::fabs(r) > dist && dist > std::fabs(std::fabs(R) - std::fabs(r))))
        return 0;
    const double ux = (c2x - c1x) / dist, uy = (c2y - c1y) / dist;
    const double wx = uy, wy = -ux;
    const double a = (dist * dist + r * r - R * R) * 0.5 / dist;
    const double h = std::sqrt(std::max(0.0, r * r - a * a));
    const double s1 = a * r >= 0 ? 1.0 : -1.0;
    qx[0] = c1x + a * ux - s1 * h * wx;
    qy[0] = c1y + a * uy - s1 * h * wy;
    qx[1] = c1x + a * ux + s1 * h * wx;
    qy[1] = c1y + a * uy + s1 * h * wy;
    return 2;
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
        for (int i = 0; i < nq; ++i)
            if (std::isfinite(qx[i]) && std::isfinite(qy[i])) ++n;
    }
    return n;
}

void CheckDivide(const RTriangleMesh& m, const RCut& cut) {
    const long long n = DivideAddsAtMost(m, cut);
    editor::RequireRoom(m, n, n);
}

int DivideSegment(RTriangleMesh& m, const RCut& cut) {
    CheckDivide(m, cut);
    return RunTransaction(m, [&] {
        m.PushFU();
        const double tol = m.tol();
        const size_t K = m.selSegments.size();
        int cuts = 0;
        for (size_t k = 0; k < K; ++k) {
            const int s = m.selSegments[k];
            if (s < 0 || static_cast<size_t>(s) >= m.segments.size()) continue;
            const RSegment& seg0 = m.segments[s];
            const double ax = m.points.at(seg0.start).x, ay = m.points.at(seg0.start).y;
            const double bx = m.points.at(seg0.end).x, by = m.points.at(seg0.end).y;
            const double r = seg0.radius;
            double qx[2], qy[2];
            const int nq = CutCandidates(m, cut, ax, ay, bx, by, r, qx, qy);
            double cx = 0.0, cy = 0.0;
            if (r != 0.0) RTriangleMesh::segmentCenter(ax, ay, bx, by, r, cx, cy);
            for (int i = 0; i < nq; ++i) {
                const double Qx = qx[i], Qy = qy[i];
                if (!std::isfinite(Qx) || !std::isfinite(Qy)) continue;
                const RPoint& A = m.points.at(m.segments[s].start); // A', the part left
                const double a2x = A.x, a2y = A.y;
                bool inside;
                if (r == 0.0)
                    inside = (a2x - Qx) * (bx - Qx) + (a2y - Qy) * (by - Qy) < 0;
                else
                    inside = cross(a2x - cx, a2y - cy, Qx - cx, Qy - cy) * r < 0 &&
                             cross(Qx - cx, Qy - cy, bx - cx, by - cy) * r < 0;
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
                rest.division = DivisionCount(oldDivision * (L - l) / L);
                RTriangleMesh::segmentHandle(Qx, Qy, bx, by, rest.radius, rest.hx, rest.hy);
                updatePath(m, s);
                ++cuts;
            }
        }
        editor::RequireFinite(m, "invalid value");
        return cuts;
    });
}
