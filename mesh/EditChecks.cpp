// Checks that keep the drawing planar: no two points within the tolerance,
// no point on a foreign segment, no crossing or touching segments.
#include "mesh/CheckIndex.h"
#include "mesh/TriangleMesh.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cmath>

namespace {
// Two-dimensional cross product (Q - P) x (R - P).
double side(double px, double py, double qx, double qy, double rx, double ry) {
    // Positive when R lies to the left of P -> Q, negative to the right, zero on the line. With P
    // (0,0), Q (1,0) and R (0,1) it gives 1 * 1 - 0 * 0 = 1. The size grows with the length of PQ,
    // so only the sign is used below.
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
}
// Taken of the vectors from one point to the two ends of a piece, this is negative exactly when
// the point lies strictly inside the circle that has the piece as its diameter.
double dot(double ax, double ay, double bx, double by) {
    return ax * bx + ay * by;
}

// The query box around a position.
void pointBox(const RCheckIndex& index, double x, double y, double box[4]) {
    // One margin serves both axes, taken at the larger coordinate. The box is filled as low x, low
    // y, high x, high y, unlike the boxes inside isCrossingSegment, which pair the two x values
    // first.
    const double m = index.margin(std::max(std::fabs(x), std::fabs(y)));
    box[0] = x - m;
    box[1] = y - m;
    box[2] = x + m;
    box[3] = y + m;
}
} // namespace

// The box is that of the bare line, with no tolerance added. A segment without a polyline gives
// false and leaves box as it was, so the result must be looked at before the box is used.
bool RTriangleMesh::polylineBox(const RSegment& s, double box[4]) const {
    const RPoint& p1 = points.at(s.start);
    const RPoint& p2 = points.at(s.end);
    // Radius zero means straight: the two end points give the box and no polyline is built.
    if (s.radius == 0.0) {
        box[0] = std::min(p1.x, p2.x);
        box[1] = std::min(p1.y, p2.y);
        box[2] = std::max(p1.x, p2.x);
        box[3] = std::max(p1.y, p2.y);
        return true;
    }
    std::vector<double> xs, ys;
    testPolyline(s, xs, ys);
    if (xs.empty()) return false;
    box[0] = *std::min_element(xs.begin(), xs.end());
    box[1] = *std::min_element(ys.begin(), ys.end());
    box[2] = *std::max_element(xs.begin(), xs.end());
    box[3] = *std::max_element(ys.begin(), ys.end());
    return true;
}

// The distance must be strictly below the tolerance, so a point exactly that far away is still
// accepted. `skip` is the index of a point to pass over, such as the one being moved, which would
// otherwise be found near its own old place.
bool RTriangleMesh::existingPt(double x, double y, int skip) const {
    const double t = tol();
    if (checkIndex) {
        double box[4];
        pointBox(*checkIndex, x, y, box);
        // The box only narrows the candidates; the distance decides, by the same test as in the
        // loop below.
        return checkIndex->anyPoint(box, [&](int i) {
            return i != skip && std::hypot(points[i].x - x, points[i].y - y) < t;
        });
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (static_cast<int>(i) == skip) continue;
        if (std::hypot(points[i].x - x, points[i].y - y) < t) return true;
    }
    return false;
}

// Works on the division polyline, so an arc is tested as its chords. The segment's own end points
// count as on it, which is why callers must leave those out themselves.
bool RTriangleMesh::isOnSegment(const RSegment* s, double x, double y) const {
    // The checks run many times per edit: the polyline buffers are kept.
    static thread_local std::vector<double> xs, ys;
    testPolyline(*s, xs, ys);
    const double t = tol();
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const double ax = xs[i], ay = ys[i], bx = xs[i + 1], by = ys[i + 1];
        if (std::hypot(ax - x, ay - y) < t || std::hypot(bx - x, by - y) < t) return true;
        const double L = std::hypot(bx - ax, by - ay);
        // A piece without length has no direction to divide by; its ends were tested just above.
        if (!(L > 0.0)) continue;
        const double ux = (bx - ax) / L, uy = (by - ay) / L;
        // p is the distance along the piece to the foot of the perpendicular, and the cross
        // product is the distance from its line. For a piece from (0,0) to (10,0) and the position
        // (4,0.5), p is 4 and the distance 0.5, a hit when the tolerance is larger than 0.5.
        const double p = (x - ax) * ux + (y - ay) * uy;
        if (p > 0.0 && p < L && std::fabs(ux * (y - ay) - uy * (x - ax)) < t) return true;
    }
    return false;
}

bool RTriangleMesh::isOnlineBySeg(int s, double x, double y) const {
    return isOnSegment(&segments.at(s), x, y);
}

bool RTriangleMesh::isOnline(double x, double y) const {
    if (checkIndex) {
        double box[4];
        pointBox(*checkIndex, x, y, box);
        return checkIndex->anySegment(box, [&](int j) { return isOnSegment(&segments[j], x, y); });
    }
    for (const RSegment& s : segments)
        if (isOnSegment(&s, x, y)) return true;
    return false;
}

// Pieces that meet at a shared end point are exempt, but the remaining pieces of the same two
// segments are still compared, so two arcs from one point that meet again elsewhere are found.
bool RTriangleMesh::isCrossingSegment(const RSegment* a, const RSegment* b) const {
    static thread_local std::vector<double> ax, ay, bx, by;
    testPolyline(*a, ax, ay);
    if (ax.size() < 2) return false;
    testPolyline(*b, bx, by);
    if (bx.size() < 2) return false;
    const size_t na = ax.size() - 1;
    const size_t nb = bx.size() - 1;
    const double t = tol();
    // A division point within the tolerance of the other's piece: arcs that
    // meet at a point inside both (two half circles touching) are no cleaner
    // a drawing than a point on a segment.
    auto touches = [t](double x, double y, double x1, double y1, double x2, double y2) {
        if (std::hypot(x1 - x, y1 - y) < t || std::hypot(x2 - x, y2 - y) < t) return true;
        const double L = std::hypot(x2 - x1, y2 - y1);
        if (!(L > 0.0)) return false;
        const double ux = (x2 - x1) / L, uy = (y2 - y1) / L;
        const double p = (x - x1) * ux + (y - y1) * uy;
        return p > 0.0 && p < L && std::fabs(ux * (y - y1) - uy * (x - x1)) < t;
    };
    // Piece i of a against piece j of b (1-based).
    auto pairMeets = [&](size_t i, size_t j) {
        // Pieces that meet at an end point both segments share.
        if ((i == 1 && j == 1 && a->start == b->start) ||
            (i == 1 && j == nb && a->start == b->end) ||
            (i == na && j == 1 && a->end == b->start) || (i == na && j == nb && a->end == b->end))
            return false;
        // Piece i runs from division point i - 1 to division point i.
        const double a1x = ax[i - 1], a1y = ay[i - 1], a2x = ax[i], a2y = ay[i];
        const double b1x = bx[j - 1], b1y = by[j - 1], b2x = bx[j], b2y = by[j];
        // The division point ending each piece (not the segment's own end
        // point, which the point checks test) against the other piece.
        if ((i < na && touches(a2x, a2y, b1x, b1y, b2x, b2y)) ||
            (j < nb && touches(b2x, b2y, a1x, a1y, a2x, a2y)))
            return true;
        // Positive when both ends of b's piece lie on one side of a's line, so the two cannot
        // cross. For a from (0,0) to (4,0) and b from (1,-1) to (1,1) the sides are -4 and 4, the
        // product -16; sb is 2 * -6 = -12, and the pair crosses.
        const double sa = side(a1x, a1y, a2x, a2y, b1x, b1y) * side(a1x, a1y, a2x, a2y, b2x, b2y);
        if (sa > 0) return false;
        const double sb = side(b1x, b1y, b2x, b2y, a1x, a1y) * side(b1x, b1y, b2x, b2y, a2x, a2y);
        if (sb > 0) return false;
        // Each piece's ends strictly on both sides of the other's line: a
        // proper crossing, whatever the circle test below would say.
        if (sa < 0 && sb < 0) return true;
        // An end point strictly inside the circle over the other piece: a
        // touch or a collinear overlap.
        return dot(b1x - a1x, b1y - a1y, b2x - a1x, b2y - a1y) < 0 ||
               dot(b1x - a2x, b1y - a2y, b2x - a2x, b2y - a2y) < 0 ||
               dot(a1x - b1x, a1y - b1y, a2x - b1x, a2y - b1y) < 0 ||
               dot(a1x - b2x, a1y - b2y, a2x - b2x, a2y - b2y) < 0;
    };
    // Pieces whose boxes stay apart by more than the tolerance can neither
    // cross nor touch. The boxes of runs of kRun pieces are compared first,
    // so that two finely divided arcs are not compared piece by piece.
    constexpr size_t kRun = 32;
    // Entry k covers pieces k * step + 1 to (k + 1) * step and includes the division point at both
    // ends, so neighbouring runs share one. 100 pieces in steps of 32 make 4 boxes, the last over
    // points 96 to 100.
    auto boxes = [t](const std::vector<double>& xs, const std::vector<double>& ys, size_t n,
                     size_t step, std::vector<double>& out) {
        out.assign(4 * ((n + step - 1) / step), 0.0);
        for (size_t k = 0; k * step < n; ++k) {
            double x0 = xs[k * step], x1 = x0, y0 = ys[k * step], y1 = y0;
            for (size_t i = k * step + 1; i <= std::min(n, (k + 1) * step); ++i) {
                x0 = std::min(x0, xs[i]);
                x1 = std::max(x1, xs[i]);
                y0 = std::min(y0, ys[i]);
                y1 = std::max(y1, ys[i]);
            }
            out[4 * k] = x0 - t;
            out[4 * k + 1] = x1 + t;
            out[4 * k + 2] = y0 - t;
            out[4 * k + 3] = y1 + t;
        }
    };
    // Both boxes are already widened by the tolerance, so a pair is dropped only when the gap is
    // more than twice that. Boxes that just touch are still compared.
    auto apart = [](const std::vector<double>& p, size_t i, const std::vector<double>& q, size_t j) {
        return p[4 * i + 1] < q[4 * j] || p[4 * i] > q[4 * j + 1] || p[4 * i + 3] < q[4 * j + 2] ||
               p[4 * i + 2] > q[4 * j + 3];
    };
    static thread_local std::vector<double> runA, runB, pieceA, pieceB;
    boxes(ax, ay, na, kRun, runA);
    boxes(bx, by, nb, kRun, runB);
    boxes(ax, ay, na, 1, pieceA);
    boxes(bx, by, nb, 1, pieceB);
    for (size_t ra = 0; ra * kRun < na; ++ra) {
        for (size_t rb = 0; rb * kRun < nb; ++rb) {
            if (apart(runA, ra, runB, rb)) continue;
            for (size_t i = ra * kRun + 1; i <= std::min(na, (ra + 1) * kRun); ++i) {
                for (size_t j = rb * kRun + 1; j <= std::min(nb, (rb + 1) * kRun); ++j) {
                    // Pieces count from 1 and their boxes from 0.
                    if (apart(pieceA, i - 1, pieceB, j - 1)) continue;
                    if (pairMeets(i, j)) return true;
                }
            }
        }
    }
    return false;
}

// The direction of the segment does not matter. The answer is the type of the first match in index
// order, or -1 when the points are not joined.
int RTriangleMesh::isConnect(int p1, int p2) const {
    for (const RSegment& s : segments)
        if ((s.start == p1 && s.end == p2) || (s.start == p2 && s.end == p1)) return s.type;
    return -1;
}

// Both results are overwritten. `all` is the length of the point's segment list, `outline` the
// number of those with type 1.
void RTriangleMesh::countConnection(int p, int& all, int& outline) const {
    const RPoint& pt = points.at(p);
    all = static_cast<int>(pt.segments.size());
    outline = 0;
    for (int s : pt.segments)
        if (segments.at(s).type == 1) ++outline;
}

// Points are tested before segments and the first hit ends the check, so one refusal shows one
// message. `skip` is the segment's own index, which keeps it from being compared with itself.
bool RTriangleMesh::SegmentTotalCheck(const RSegment* s, int skip) const {
    auto moving = [&](int p) {
        const RPoint& pt = points.at(p);
        // A selected point with mark -2 has yet to be placed, so its present position is no
        // obstacle. PointTotalCheck sets the mark to -1 as it places a point, and from then on the
        // point counts.
        return pt.selected && pt.mark == -2;
    };
    if (checkIndex) {
        double box[4];
        if (!checkIndex->segmentBox(*s, box)) return true; // nothing can meet it
        if (checkIndex->anyPoint(box, [&](int i) {
                // The segment's own ends lie on it and would be reported each time.
                if (i == s->start || i == s->end || moving(i)) return false;
                return isOnSegment(s, points[i].x, points[i].y);
            })) {
            platform::ShowMessage("There is a POINT on the Segment.");
            return false;
        }
        if (checkIndex->anySegment(box, [&](int j) {
                if (j == skip) return false;
                const RSegment& other = segments[j];
                if (moving(other.start) || moving(other.end)) return false;
                return isCrossingSegment(s, &other);
            })) {
            platform::ShowMessage("Crossing!");
            return false;
        }
        return true;
    }
    // Without an index the same tests run over everything, in the same order and with the same
    // messages.
    for (size_t i = 0; i < points.size(); ++i) {
        const int pi = static_cast<int>(i);
        if (pi == s->start || pi == s->end || moving(pi)) continue;
        if (isOnSegment(s, points[i].x, points[i].y)) {
            platform::ShowMessage("There is a POINT on the Segment.");
            return false;
        }
    }
    for (size_t j = 0; j < segments.size(); ++j) {
        if (static_cast<int>(j) == skip) continue;
        const RSegment& other = segments[j];
        if (moving(other.start) || moving(other.end)) continue;
        if (isCrossingSegment(s, &other)) {
            platform::ShowMessage("Crossing!");
            return false;
        }
    }
    return true;
}

// The new position is judged first, while nothing has changed. Only then is the point moved,
// because the segments at it have to be tested as they will lie.
bool RTriangleMesh::PointTotalCheck(double x, double y, int index, int mirror) {
    RPoint& pt = points.at(index);
    if (existingPt(x, y, index)) {
        platform::ShowMessage("There is a POINT at the coordinates.");
        return false;
    }
    auto onForeign = [&](const RSegment& s) {
        // Segments with a selected end are passed over here, since they may move along with the
        // point.
        if (points.at(s.start).selected || points.at(s.end).selected) return false;
        return isOnSegment(&s, x, y);
    };
    bool onSegment = false;
    if (checkIndex) {
        double box[4];
        pointBox(*checkIndex, x, y, box);
        onSegment = checkIndex->anySegment(box, [&](int j) { return onForeign(segments[j]); });
    } else {
        for (const RSegment& s : segments)
            if (onForeign(s)) {
                onSegment = true;
                break;
            }
    }
    if (onSegment) {
        platform::ShowMessage("The Point is on the Segment.");
        return false;
    }
    const double oldX = pt.x, oldY = pt.y;
    pt.x = x;
    pt.y = y;
    // Must come before the segment checks: with -2 still set, SegmentTotalCheck would pass over
    // this point and the segments at it.
    pt.mark = -1;
    // Told after the coordinates change and before the checks below, which query the index.
    if (checkIndex) checkIndex->touchPoint(index);
    for (size_t k = 0; k < pt.segments.size(); ++k) {
        const int si = pt.segments[k];
        RSegment& seg = segments.at(si);
        const RPoint& o = points.at(seg.start == index ? seg.end : seg.start);
        // With ends A and B both at -2, placing A skips the segment AB; placing B finds A at -1
        // and tests AB with both ends in their new places.
        if (o.selected && o.mark == -2) continue; // both ends move together
        // A reflection turns the way an arc bends, which the sign of the radius carries. Coming
        // after the skip above, the change is made once for a segment whose two ends both started
        // at -2, not once per end.
        if (mirror != 0 && seg.selected) {
            seg.radius = -seg.radius;
            if (checkIndex) checkIndex->touchSegment(si);
        }
        if (!SegmentTotalCheck(&seg, si)) {
            pt.x = oldX;
            pt.y = oldY;
            return false;
        }
    }
    return true;
}
