// The domain model container and the geometry of segments and arcs.
#include "mesh/TriangleMesh.h"

#include <cmath>
#include <stdexcept>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Rotates (x0, y0) about (cx, cy) by angle a: clockwise for a positive radius,
// counter-clockwise for a negative one.
void rotateAbout(double x0, double y0, double cx, double cy, double a, double r, double& x,
                 double& y) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double dx = x0 - cx;
    const double dy = y0 - cy;
    if (r > 0) {
        x = cx + dx * c + dy * s;
        y = cy - dx * s + dy * c;
    } else {
        x = cx + dx * c - dy * s;
        y = cy + dx * s + dy * c;
    }
}

// Passes the n division corners of an arc, walked from its start (forward) or
// its end, to f(x, y) in walking order.
template <class F>
void walkArc(const std::vector<RPoint>& points, const RSegment& seg, bool forward, int n, F&& f) {
    const RPoint& p1 = points.at(seg.start);
    const RPoint& p2 = points.at(seg.end);
    const double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (RTriangleMesh::isHugeArc(seg.radius, chord)) {
        for (int j = 1; j <= n; ++j) {
            const double t =
                RTriangleMesh::calcGridPoint(double(j) / n, forward ? seg.bias : -seg.bias);
            double px, py;
            RTriangleMesh::arcPoint(p1.x, p1.y, p2.x, p2.y, seg.radius, forward ? t : 1.0 - t, px,
                                    py);
            f(px, py);
        }
        return;
    }
    double cx, cy;
    RTriangleMesh::segmentCenter(p1.x, p1.y, p2.x, p2.y, seg.radius, cx, cy);
    const double r2 = seg.radius * seg.radius;
    double theta =
        RTriangleMesh::arccos(((p1.x - cx) * (p2.x - cx) + (p1.y - cy) * (p2.y - cy)) / r2);
    double bias = seg.bias;
    const RPoint& from = forward ? p1 : p2;
    if (!forward) {
        theta = -theta;
        bias = -bias;
    }
    for (int j = 1; j <= n; ++j) {
        double px, py;
        rotateAbout(from.x, from.y, cx, cy,
                    RTriangleMesh::calcGridPoint(double(j) / n, bias) * theta, seg.radius, px, py);
        f(px, py);
    }
}
} // namespace

RTriangleMesh::RTriangleMesh(int depth) : undoDepth(depth) {
    if (undoDepth > 0) undoFrames.resize(static_cast<size_t>(undoDepth));
}

RTriangleMesh::~RTriangleMesh() = default;

void RTriangleMesh::deselect(int mask) {
    if (mask & 1)
        for (auto& p : points)
            p.selected = false;
    if (mask & 2)
        for (auto& s : segments)
            s.selected = false;
    if (mask & 4)
        for (auto& o : outlines)
            o.selected = false;
}

void RTriangleMesh::setTolerance(double value) {
    tolerance = (std::isfinite(value) && value > 0.0) ? value : defaultTolerance;
}

int RTriangleMesh::otherEnd(int s, int p) const {
    const RSegment& seg = segments.at(s);
    return seg.start == p ? seg.end : seg.start;
}

// --- segment and arc geometry ---

// The opening angle from the centre, arccos of (P1 - C) . (P2 - C) / r^2,
// reads a cosine within a few ulps of 1: with rho = |r| / chord its error of
// some eps is an angle error of eps / theta = eps rho, and the division
// points, swung through it at radius r, stray by about 4 eps rho^2 chords
// (8e-10 of the chord at rho = 1000, all digits gone near 6e7). From
// rho = 512 on (2.3e-10 of the chord at most) the angle, the division points
// and the handle come from the chord instead; below it the centre-based
// formulas keep their results, so ordinary radii give the same doubles.
bool RTriangleMesh::isHugeArc(double r, double chord) {
    const double ar = std::fabs(r);
    return chord > 0.0 && chord / 2.0 < ar && (!std::isfinite(ar * ar) || ar > 512.0 * chord);
}

// 2 |r| itself may overflow.
double RTriangleMesh::arcAngle(double r, double chord) {
    return 2.0 * std::asin(std::fmin(1.0, (chord / 2.0) / std::fabs(r)));
}

namespace {
// sin(v) / v: exactly 1 once v is too small to show in the last digit.
double sinc(double v) {
    return v == 0.0 ? 1.0 : std::sin(v) / v;
}
} // namespace

// Along the chord and towards the bulge. The chord fraction,
// sin(s half) cos((1 - s) half) / sin(half), is written through sinc so that
// an arc flat to the last digit puts its points where the chord's are.
void RTriangleMesh::arcPoint(double x1, double y1, double x2, double y2, double r, double s,
                             double& x, double& y) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double c = std::sqrt(dx * dx + dy * dy);
    const double ar = std::fabs(r);
    const double half = 0.5 * arcAngle(r, c);
    const double f = s * (sinc(s * half) / sinc(half)) * std::cos((1.0 - s) * half);
    const double psi = s * 2.0 * half - half;
    const double bulge = 2.0 * (ar * std::sin(0.5 * (half - psi))) * std::sin(0.5 * (half + psi));
    const double sg = r > 0 ? 1.0 : -1.0;
    // n = (dy, -dx) / c points to the centre's side for a positive radius.
    x = x1 + f * dx - sg * bulge * dy / c;
    y = y1 + f * dy + sg * bulge * dx / c;
}

void RTriangleMesh::segmentCenter(double x1, double y1, double x2, double y2, double r, double& cx,
                                  double& cy) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double c = std::sqrt(dx * dx + dy * dy);
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    if (r == 0.0 || c / 2.0 > std::fabs(r)) {
        cx = mx;
        cy = my;
        return;
    }
    const double cp = c == 0.0 ? 1.0 : c;
    const double nx = dy / cp;
    const double ny = -dx / cp;
    const double ar = std::fabs(r);
    const double h = isHugeArc(r, c) ? std::sqrt(ar - c / 2.0) * std::sqrt(ar + c / 2.0)
                                     : std::sqrt(std::fmax(0.0, r * r - c * c / 4.0));
    if (r > 0) {
        cx = mx + h * nx;
        cy = my + h * ny;
    } else {
        cx = mx - h * nx;
        cy = my - h * ny;
    }
}

void RTriangleMesh::segmentHandle(double x1, double y1, double x2, double y2, double r, double& hx,
                                  double& hy) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double c = std::sqrt(dx * dx + dy * dy);
    if (r == 0.0) {
        hx = (x1 + x2) / 2.0;
        hy = (y1 + y2) / 2.0;
        return;
    }
    if (c / 2.0 > std::fabs(r)) {
        // A radius below half the chord is the half circle about the chord's
        // midpoint, as drawn and meshed: its midpoint lies half a chord off
        // the chord, on the radius's side (halved before the difference, which
        // may overflow where its half does not).
        const double sg = r > 0 ? 1.0 : -1.0;
        hx = (x1 + x2) / 2.0 - sg * (y2 / 2.0 - y1 / 2.0);
        hy = (y1 + y2) / 2.0 + sg * (x2 / 2.0 - x1 / 2.0);
        return;
    }
    const double cp = c == 0.0 ? 1.0 : c;
    if (isHugeArc(r, c)) {
        // The arc's sagitta, (c/2)^2 / (|r| + h), from the midpoint: going
        // through the far centre would lose the midpoint altogether.
        const double ar = std::fabs(r);
        const double h = std::sqrt(ar - c / 2.0) * std::sqrt(ar + c / 2.0);
        const double sag = (c / 2.0) * ((c / 2.0) / ar) / (1.0 + h / ar);
        const double sg = r > 0 ? 1.0 : -1.0;
        hx = (x1 + x2) / 2.0 - sg * sag * (dy / cp);
        hy = (y1 + y2) / 2.0 - sg * sag * (-dx / cp);
        return;
    }
    double cx, cy;
    segmentCenter(x1, y1, x2, y2, r, cx, cy);
    hx = cx - r * (dy / cp);
    hy = cy - r * (-dx / cp);
}

double RTriangleMesh::segmentLength(double x1, double y1, double x2, double y2, double r,
                                    double& length) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double c = std::sqrt(dx * dx + dy * dy);
    // The squares overflow long before the length does.
    if (std::isinf(c)) c = std::hypot(dx, dy);
    const double ar = std::fabs(r);
    if (r == 0.0) {
        length = c;
    } else if (c / 2.0 >= ar) {
        // The half circle over the chord, also for a radius below half of it.
        length = kPi * (c / 2.0);
    } else if (isHugeArc(r, c)) {
        // The chord times the arc-to-chord ratio: 2 |r| may overflow.
        const double x = (c / 2.0) / ar;
        length = x > 0.0 ? c * (std::asin(x) / x) : c;
    } else {
        length = 2.0 * ar * std::asin(c / (2.0 * ar));
    }
    return length;
}

double RTriangleMesh::drawnRadius(double r, double chord) {
    if (r == 0.0) return 0.0;
    return chord / 2.0 > std::fabs(r) ? std::copysign(chord / 2.0, r) : r;
}

double RTriangleMesh::arccos(double x) {
    if (x >= 1.0) return 0.0;
    if (x <= -1.0) return kPi;
    return std::acos(x);
}

double RTriangleMesh::calcGridPoint(double t, double q) {
    return (q + 1.0) * t / ((2.0 * t - 1.0) * q + 1.0);
}

double RTriangleMesh::calcDeltaLength(int k, int s) const {
    const RSegment& seg = segments.at(s);
    const RPoint& p1 = points.at(seg.start);
    const RPoint& p2 = points.at(seg.end);
    const int n = seg.division < 1 ? 1 : seg.division;
    const double delta =
        calcGridPoint(double(k) / n, seg.bias) - calcGridPoint(double(k - 1) / n, seg.bias);
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    if (seg.radius == 0.0) return delta * std::sqrt(dx * dx + dy * dy);
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (isHugeArc(seg.radius, chord)) {
        // 2 |r| sin(delta theta / 2) through the chord: delta c itself when
        // the arc is flat to the last digit.
        const double half = 0.5 * arcAngle(seg.radius, chord);
        return delta * std::sqrt(dx * dx + dy * dy) * (sinc(delta * half) / sinc(half));
    }
    double cx, cy;
    segmentCenter(p1.x, p1.y, p2.x, p2.y, seg.radius, cx, cy);
    const double r2 = seg.radius * seg.radius;
    const double theta = arccos(((p1.x - cx) * (p2.x - cx) + (p1.y - cy) * (p2.y - cy)) / r2);
    // Below half the chord the arc is the half circle of radius c / 2.
    return 2.0 * std::fabs(drawnRadius(seg.radius, chord)) * std::sin(delta * theta / 2.0);
}

double RTriangleMesh::getAngle(double x1, double y1, double x2, double y2, double x3, double y3,
                               double x4, double y4) {
    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = x4 - x3, by = y4 - y3;
    const double la = std::sqrt(ax * ax + ay * ay);
    const double lb = std::sqrt(bx * bx + by * by);
    const double a = arccos((ax * bx + ay * by) / (la * lb));
    return (ax * by - ay * bx < 0) ? -a : a;
}

bool RTriangleMesh::crossCheck(double x1, double y1, double x2, double y2, double x3, double y3,
                               double x4, double y4) {
    const double a = ((x4 - x1) * (y2 - y1) - (y4 - y1) * (x2 - x1)) *
                     ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1));
    const double b = ((x2 - x3) * (y4 - y3) - (y2 - y3) * (x4 - x3)) *
                     ((x1 - x3) * (y4 - y3) - (y1 - y3) * (x4 - x3));
    return a < 0 && b < 0;
}

int RTriangleMesh::getSubScr(const int a[3], int v) {
    for (int k = 0; k < 3; ++k)
        if (a[k] == v) return k;
    return -1;
}

namespace {

// The end of S[0] that S[1] does not share: where the inside test's walk of
// an outline starts.
int sharedStart(const RTriangleMesh& m, const std::vector<int>& S) {
    const RSegment& s0 = m.segments.at(S.at(0));
    const RSegment& s1 = m.segments.at(S.at(1));
    return (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
}

// Whether the walk of S from `start` comes back to it after the last
// segment, each segment left at its end other than the one entered by
// (loose) or, strictly, only when every segment has the point entered by.
bool walkReturns(const RTriangleMesh& m, const std::vector<int>& S, int start, bool strict) {
    int current = start;
    for (int si : S) {
        const RSegment& seg = m.segments.at(si);
        if (strict && seg.start != current && seg.end != current) return false;
        current = seg.start == current ? seg.end : seg.start;
    }
    return current == start;
}

// The winding test of (x, y) against the walk of S from `start`: 1 inside,
// 0 outside, -1 when the walk does not come back to `start`.
int windingFrom(const RTriangleMesh& m, double x, double y, const std::vector<int>& S,
                int start) {
    int current = start;
    double ax = m.points.at(start).x - x;
    double ay = m.points.at(start).y - y;
    double sum = 0.0;
    bool undefined = false;
    auto step = [&](double bx0, double by0) {
        const double bx = bx0 - x, by = by0 - y;
        const double la = std::sqrt(ax * ax + ay * ay);
        const double lb = std::sqrt(bx * bx + by * by);
        if (la == 0.0 || lb == 0.0) {
            undefined = true;
        } else {
            const double a = RTriangleMesh::arccos((ax * bx + ay * by) / (la * lb));
            sum += (ax * by - ay * bx < 0) ? -a : a;
        }
        ax = bx;
        ay = by;
    };
    for (size_t i = 0; i < S.size(); ++i) {
        const RSegment& seg = m.segments.at(S[i]);
        const bool forward = seg.start == current;
        const int exitPt = forward ? seg.end : seg.start;
        const RPoint& pe = m.points.at(exitPt);
        if (seg.radius == 0.0) {
            step(pe.x, pe.y);
        } else {
            walkArc(m.points, seg, forward, seg.division < 1 ? 1 : seg.division, step);
        }
        current = exitPt;
        // A region whose boundary touches itself at the start point (an
        // island meeting it there) returns to it before the list ends; the
        // walk goes on to the list's end.
        if (current == start && i + 1 == S.size()) return !undefined && std::fabs(sum) > kPi;
    }
    return -1;
}

} // namespace

int RTriangleMesh::walkStart(const std::vector<int>& S) const {
    if (S.size() < 2) return -1;
    const int first = sharedStart(*this, S);
    if (walkReturns(*this, S, first, false)) return first;
    // The first two segments join the same two points (two arcs of a lens,
    // or a lens hanging from a corner): which end they do not share says
    // nothing, and the chain itself tells where it starts.
    const RSegment& s0 = segments.at(S[0]);
    const int other = first == s0.start ? s0.end : s0.start;
    return walkReturns(*this, S, other, true) ? other : first;
}

bool RTriangleMesh::isInbound(double x, double y, int k) const {
    const ROutline& o = outlines.at(static_cast<size_t>(k));
    const std::vector<int>& S = o.segments;
    const int first = sharedStart(*this, S);
    int inside = windingFrom(*this, x, y, S, first);
    if (inside < 0) {
        const int start = walkStart(S);
        if (start != first) inside = windingFrom(*this, x, y, S, start);
    }
    if (inside < 0) throw std::out_of_range("outline walk does not return to its start point");
    return inside == 1;
}

bool RTriangleMesh::outlineWalk(int k, std::vector<double>& xs, std::vector<double>& ys) const {
    xs.clear();
    ys.clear();
    if (k < 0 || k >= static_cast<int>(outlines.size())) return false;
    const std::vector<int>& S = outlines[k].segments;
    const int ns = static_cast<int>(segments.size()), np = static_cast<int>(points.size());
    if (S.size() < 2) return false;
    for (int si : S) {
        if (si < 0 || si >= ns) return false;
        const RSegment& sg = segments[si];
        if (sg.start < 0 || sg.start >= np || sg.end < 0 || sg.end >= np) return false;
    }
    const int startPt = walkStart(S);
    int current = startPt;
    xs.push_back(points[startPt].x);
    ys.push_back(points[startPt].y);
    for (size_t i = 0; i < S.size(); ++i) {
        const RSegment& seg = segments[S[i]];
        const bool forward = seg.start == current;
        const int exitPt = forward ? seg.end : seg.start;
        const RPoint& pe = points[exitPt];
        if (seg.radius == 0.0) {
            xs.push_back(pe.x);
            ys.push_back(pe.y);
        } else {
            const int n = seg.division < 1 ? 1 : seg.division;
            if (n > 4000000 - static_cast<int>(xs.size())) break;
            walkArc(points, seg, forward, n, [&](double px, double py) {
                xs.push_back(px);
                ys.push_back(py);
            });
        }
        current = exitPt;
        if (current == startPt && i + 1 == S.size()) return true;
    }
    xs.clear();
    ys.clear();
    return false;
}

void RTriangleMesh::testPolyline(const RSegment& s, std::vector<double>& xs,
                                 std::vector<double>& ys) const {
    xs.clear();
    ys.clear();
    const RPoint& p1 = points.at(s.start);
    const RPoint& p2 = points.at(s.end);
    if (s.radius == 0.0) {
        xs = {p1.x, p2.x};
        ys = {p1.y, p2.y};
        return;
    }
    if (s.division < 1) return; // such an arc is never hit
    const double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // A huge arc's points come from its chord, any other's from its centre.
    const bool huge = isHugeArc(s.radius, chord);
    double cx = 0.0, cy = 0.0, theta = 0.0;
    if (!huge) {
        segmentCenter(p1.x, p1.y, p2.x, p2.y, s.radius, cx, cy);
        const double r2 = s.radius * s.radius;
        theta = arccos(((p1.x - cx) * (p2.x - cx) + (p1.y - cy) * (p2.y - cy)) / r2);
    }
    const int n = s.division;
    xs.reserve(n + 1);
    ys.reserve(n + 1);
    xs.push_back(p1.x);
    ys.push_back(p1.y);
    for (int k = 1; k < n; ++k) {
        const double t = calcGridPoint(double(k) / n, s.bias);
        double px, py;
        if (huge)
            arcPoint(p1.x, p1.y, p2.x, p2.y, s.radius, t, px, py);
        else
            rotateAbout(p1.x, p1.y, cx, cy, t * theta, s.radius, px, py);
        xs.push_back(px);
        ys.push_back(py);
    }
    xs.push_back(p2.x);
    ys.push_back(p2.y);
}

void RTriangleMesh::loopHandle(const std::vector<int>& segs, double& hx, double& hy) const {
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (int s : segs) {
        const RSegment& seg = segments.at(s);
        const RPoint& p1 = points.at(seg.start);
        const RPoint& p2 = points.at(seg.end);
        const double w = std::hypot(p2.x - p1.x, p2.y - p1.y);
        sx += w * seg.hx;
        sy += w * seg.hy;
        sw += w;
    }
    hx = sw > 0.0 ? sx / sw : 0.0;
    hy = sw > 0.0 ? sy / sw : 0.0;
}
