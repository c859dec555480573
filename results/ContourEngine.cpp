/*
 * Turns values on the points of a triangle mesh into filled bands, contour lines, a legend, scale
 * bars and arrows on a plot page. With the mesh and values set, DrawContour runs the steps in the
 * order they depend on: SetCellAttribute orients and links the triangles, CalcScaleData fits them
 * to the page, GetOutline chains the border of one key's region into strokes, and TraceContour
 * builds the polygons above a level for PaintRegion and DrawRegion. Slot k of a triangle is the
 * edge opposite vertex k, from vertex k + 1 to vertex k + 2; the neighbour, stroke and trace
 * arrays are indexed by it.
 */
#include "results/ContourEngine.h"

#include "platform/NumberFormat.h"
#include "plotpage/QuillPage.h"
#include "results/GraphCommon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Packs a directed edge into one number, a in the high half and b in the low half, so that (1, 2)
// and (2, 1) differ. The inner cast to 32 bits keeps a negative b from spreading its sign into the
// half of a.
uint64_t edgeKey(int a, int b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

} // namespace

RContour::RContour(int nPoints, int nTriangles, int nVectors) {
    pointCount = std::max(0, nPoints);
    // A triangle needs grid points to stand on.
    triangleCount = pointCount > 0 ? std::max(0, nTriangles) : 0;
    vectorCount = std::max(0, nVectors);
    values.assign(static_cast<size_t>(pointCount), 0.0);
    points.resize(static_cast<size_t>(pointCount));
    triangles.resize(static_cast<size_t>(triangleCount));
    vectors.resize(static_cast<size_t>(vectorCount));
    // Runs parallel to triangles: for each edge slot, the place of that edge in its outline
    // stroke, -1 while it has none.
    strokePosition_.assign(static_cast<size_t>(triangleCount), {-1, -1, -1});
}

// ------------------------------------------------------------ setters

void RContour::SetPointLocation(int i, double x, double y) {
    if (i < 0 || i >= pointCount) return;
    points[static_cast<size_t>(i)].x = x;
    points[static_cast<size_t>(i)].y = y;
}

void RContour::SetScalarData(int i, double value) {
    if (i < 0 || i >= pointCount) return;
    values[static_cast<size_t>(i)] = value;
}

void RContour::SetTriangleData(int i, int a, int b, int c, int key) {
    if (i < 0 || i >= triangleCount) return;
    // One bad vertex rejects the whole call and leaves the triangle as it was, so later code can
    // index points without a check.
    for (int v : {a, b, c})
        if (v < 0 || v >= pointCount) return;
    RContourTriangle& t = triangles[static_cast<size_t>(i)];
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    t.key = key;
}

// Also records a value for the triangle and adds its area to its three points, ready for
// ElementValueToGridValue. The points must have their locations first, as the area is taken from
// them here, and each call adds to the sums again, so a triangle is to be set once.
void RContour::SetTriangleDataEx(int i, int a, int b, int c, int key, double value) {
    if (i < 0 || i >= triangleCount) return;
    for (int v : {a, b, c})
        if (v < 0 || v >= pointCount) return;
    SetTriangleData(i, a, b, c, key);
    RContourTriangle& t = triangles[static_cast<size_t>(i)];
    t.value = value;
    const RContourPoint& A = points[static_cast<size_t>(a)];
    const RContourPoint& B = points[static_cast<size_t>(b)];
    const RContourPoint& C = points[static_cast<size_t>(c)];
    t.area = 0.5 * std::fabs((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y));
    // Triangles with key 0 keep their value and area but have no say in the point values.
    if (key != 0) {
        for (int v : {a, b, c}) {
            points[static_cast<size_t>(v)].area += t.area;
            points[static_cast<size_t>(v)].cells.push_back(i);
        }
    }
}

// Gives a point the mean of its triangles' values weighted by area: value 10 on area 1 and value
// 20 on area 3 give (10 + 60) / 4 = 17.5. A point that no counted triangle with an area touches
// keeps the value it had.
void RContour::ElementValueToGridValue() {
    for (size_t p = 0; p < points.size(); ++p) {
        const RContourPoint& pt = points[p];
        if (!(pt.area > 0)) continue;
        double sum = 0;
        for (int c : pt.cells) {
            const RContourTriangle& t = triangles[static_cast<size_t>(c)];
            sum += t.value * t.area;
        }
        values[p] = sum / pt.area;
    }
}

void RContour::SetVectorData(int i, double vx, double vy) {
    if (i < 0 || i >= vectorCount) return;
    vectors[static_cast<size_t>(i)].vx = vx;
    vectors[static_cast<size_t>(i)].vy = vy;
}

void RContour::SetPointLoactionVF(int i, double x, double y) {
    if (i < 0 || i >= vectorCount) return;
    vectors[static_cast<size_t>(i)].x = x;
    vectors[static_cast<size_t>(i)].y = y;
}

// Keeps the levels ascending and distinct, which TraceContour and the legend depend on. A value
// that is not a number is refused because it would break the ordering the binary search needs.
void RContour::AddContourLevel(double level) {
    if (!std::isfinite(level)) return;
    auto it = std::lower_bound(levels.begin(), levels.end(), level);
    if (it != levels.end() && *it == level) return;
    levels.insert(it, level);
}

void RContour::ClearContourLevel() {
    levels.clear();
}

// ------------------------------------------------------------ small members

void RContour::InitWork() {
    for (RContourTriangle& t : triangles)
        t.traceRegion[0] = t.traceRegion[1] = t.traceRegion[2] = -1;
}

int RContour::getSubScr(const int* vertex, int point) {
    for (int k = 0; k < 3; ++k)
        if (vertex[k] == point) return k;
    return -1;
}

// Signed angle from the first vector to the second, positive when counter-clockwise: from (1, 0)
// to (0, 1) it is +pi/2. A vector without length gives 0.
double RContour::getAngle(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4) {
    const double ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0)) return 0;
    // Rounding can push the quotient just past 1 or -1, where acos would return no number.
    const double c = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
    const double angle = std::acos(c);
    return ax * by - ay * bx < 0 ? -angle : angle;
}

// A value above the level; equal, and anything that is not a number, count
// as below, so every trace ends.
bool RContour::above(int point, double level) const {
    return values[static_cast<size_t>(point)] > level;
}

// Fraction from `low` (at or below the level) towards `high` (above it) at
// which the level is crossed; 0 when the low end sits on the level or a
// value is not finite.
double RContour::crossing(int low, int high, double level) const {
    const double vl = values[static_cast<size_t>(low)], vh = values[static_cast<size_t>(high)];
    const double t = (level - vl) / (vh - vl);
    if (!std::isfinite(t)) return 0.0;
    return std::clamp(t, 0.0, 1.0);
}

// Slot k of the triangle's edge that runs from `from` to `to`, -1 none.
int RContour::slotOf(int triangle, int from, int to) const {
    const RContourTriangle& t = triangles[static_cast<size_t>(triangle)];
    for (int k = 0; k < 3; ++k)
        if (t.vertex[(k + 1) % 3] == from && t.vertex[(k + 2) % 3] == to) return k;
    return -1;
}

// ------------------------------------------------------------ mesh preparation

void RContour::SetCellAttribute() {
    // Drops all links of an earlier run and makes the vertices run counter-clockwise. Two
    // triangles that share an edge then hold it in opposite directions, which the neighbour search
    // and the tracing both need.
    for (RContourTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            t.neighbor[k] = -1;
            t.outlineStroke[k] = -1;
            t.traceRegion[k] = -1;
        }
        double S = 0;
        for (int k = 0; k < 3; ++k) {
            const RContourPoint& a = points[static_cast<size_t>(t.vertex[k])];
            const RContourPoint& b = points[static_cast<size_t>(t.vertex[(k + 1) % 3])];
            S += (b.x - a.x) * (b.y + a.y);
        }
        // The sum is positive for a clockwise triangle: (0,0), (0,1), (1,0) gives 1, and swapping
        // the last two vertices turns it round.
        if (S / 2 > 0) std::swap(t.vertex[1], t.vertex[2]);
    }
    // Each edge is linked to the first later triangle that holds it reversed.
    // The directed edges, sorted by edge and triangle, give that triangle by
    // a binary search instead of a scan over all later triangles.
    struct Entry {
        uint64_t key;
        int triangle;
        int slot;
    };
    std::vector<Entry> edges;
    edges.reserve(static_cast<size_t>(triangleCount) * 3);
    for (int j = 0; j < triangleCount; ++j) {
        const RContourTriangle& t = triangles[static_cast<size_t>(j)];
        for (int k = 0; k < 3; ++k)
            edges.push_back({edgeKey(t.vertex[(k + 1) % 3], t.vertex[(k + 2) % 3]), j, k});
    }
    std::sort(edges.begin(), edges.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key             ? a.key < b.key
               : a.triangle != b.triangle ? a.triangle < b.triangle
                                          : a.slot < b.slot;
    });
    for (int j = 0; j < triangleCount; ++j) {
        for (int k = 0; k < 3; ++k) {
            RContourTriangle& t = triangles[static_cast<size_t>(j)];
            const int a = t.vertex[(k + 1) % 3], b = t.vertex[(k + 2) % 3];
            const RContourPoint& pa = points[static_cast<size_t>(a)];
            const RContourPoint& pb = points[static_cast<size_t>(b)];
            const double len = std::hypot(pb.x - pa.x, pb.y - pa.y);
            // Measured before the skip below so that linked edges count too; DrawVector sizes its
            // arrows by the longest edge.
            if (len > maxEdge) maxEdge = len;
            if (t.neighbor[k] != -1) continue;
            const uint64_t reversed = edgeKey(b, a);
            // The first entry past (reversed, j) is the wanted edge in a later triangle, if there
            // is one. The key must be checked afterwards, since the search may stop at a different
            // edge.
            auto it = std::upper_bound(edges.begin(), edges.end(), std::make_pair(reversed, j),
                                       [](const std::pair<uint64_t, int>& v, const Entry& e) {
                                           return v.first != e.key ? v.first < e.key
                                                                   : v.second < e.triangle;
                                       });
            if (it == edges.end() || it->key != reversed) continue;
            t.neighbor[k] = it->triangle;
            // Linking both sides at once is why edges that already have a neighbour are skipped
            // above.
            triangles[static_cast<size_t>(it->triangle)].neighbor[it->slot] = j;
        }
    }
}

// ------------------------------------------------------------ fit

void RContour::CalcScaleData(int scaleRegion) {
    bool any = false;
    xMin = yMin = DBL_MAX;
    xMax = yMax = -DBL_MAX;
    auto take = [&](const RContourPoint& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        any = true;
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    };
    if (scaleRegion != 0) {
        for (const RContourTriangle& t : triangles)
            if (t.key != 0)
                for (int k = 0; k < 3; ++k)
                    take(points[static_cast<size_t>(t.vertex[k])]);
    } else {
        for (const RContourPoint& p : points)
            take(p);
    }
    // With nothing to fit the box shrinks to the origin and takes the single point path below.
    if (!any) xMin = xMax = yMin = yMax = 0;
    const double W = x1 - x0, H = y1 - y0;
    const double w = xMax - xMin, h = yMax - yMin;
    // A box without width or height is fitted by the side it has; a single
    // point is drawn at scale 1 in the middle of the rectangle.
    if (!(w > 0) && !(h > 0)) {
        fitByWidth = 1;
        scale = 1;
        offsetX = x0 + W / 2 - xMin;
        offsetY = y0 + H / 2 - yMin;
        return;
    }
    // The side that fills its room first sets the scale, and the other is centred. A box 20 by 10
    // in a rectangle 100 by 100 has ratio 2 against 1, so it is fitted by width: the scale is 5,
    // the height becomes 50 and 25 stays free above and below.
    if (!(h > 0) || (w > 0 && H > 0 && w / h > W / H)) {
        fitByWidth = 1;
        scale = W / w;
        offsetX = x0 - xMin * scale;
        offsetY = y0 + (H - h * scale) / 2 - yMin * scale;
    } else {
        fitByWidth = 0;
        scale = H / h;
        offsetX = x0 + (W - w * scale) / 2 - xMin * scale;
        offsetY = y0 - yMin * scale;
    }
}

// ------------------------------------------------------------ outline

void RContour::GetOutline(int key) {
    // The strokes go, and with them every edge's reference to one.
    strokes.clear();
    for (auto& p : strokePosition_)
        p = {-1, -1, -1};
    for (RContourTriangle& t : triangles)
        t.outlineStroke[0] = t.outlineStroke[1] = t.outlineStroke[2] = -1;
    for (int j = 0; j < triangleCount; ++j) {
        const RContourTriangle& t = triangles[static_cast<size_t>(j)];
        if (t.key != key) continue;
        for (int k = 0; k < 3; ++k) {
            // An earlier walk may already have taken this edge; each border edge belongs to one
            // stroke.
            if (triangles[static_cast<size_t>(j)].outlineStroke[k] != -1) continue;
            const int nb = t.neighbor[k];
            if (nb != -1 && triangles[static_cast<size_t>(nb)].key == key) continue;
            GetOutlineSub(j, k, key);
        }
    }
    int group = 0;
    // Walks keep the region on their left, so outer borders run counter-clockwise with a positive
    // area and holes clockwise with a negative one. Only outer borders open a group.
    for (ROutStroke& s : strokes)
        if (s.area > 0) s.group = group++;
    for (size_t h = 0; h < strokes.size(); ++h) {
        ROutStroke& hole = strokes[h];
        // A hole joins the smallest outer border that contains its first point, so a hole in an
        // island goes with the island and not with what surrounds it. When none contains it, it
        // falls into group 0.
        if (hole.area >= 0 || hole.points.empty()) continue;
        const RContourPoint& p = points[static_cast<size_t>(hole.points[0].gridPoint)];
        int best = -1;
        for (size_t o = 0; o < strokes.size(); ++o) {
            if (!(strokes[o].area > 0)) continue;
            // A border no smaller than the best so far cannot win, which saves the walk round all
            // its points.
            if (best >= 0 &&
                !(std::fabs(strokes[o].area) < std::fabs(strokes[static_cast<size_t>(best)].area)))
                continue;
            if (IsInsideOutline(p.x, p.y, static_cast<int>(o))) best = static_cast<int>(o);
        }
        hole.group = best >= 0 ? strokes[static_cast<size_t>(best)].group : 0;
    }
}

// Follows the border from edge k0 of triangle j0 until it comes back there. Entry i of the stroke
// holds the end point of border edge i and the triangle that owns the edge. For a lone triangle
// with vertices 0, 1, 2 and k0 = 0, the edge from 1 to 2 comes first, and the points are 2, 0, 1.
void RContour::GetOutlineSub(int j0, int k0, int key) {
    const int strokeIndex = static_cast<int>(strokes.size());
    ROutStroke& s = strokes.emplace_back();
    s.key = key;
    s.touched = 0;
    // Trapezoid under one edge; summed round a closed stroke these give the signed area, positive
    // counter-clockwise.
    auto term = [this](int p, int q) {
        const RContourPoint& P = points[static_cast<size_t>(p)];
        const RContourPoint& Q = points[static_cast<size_t>(q)];
        return (P.x - Q.x) * (P.y + Q.y) / 2;
    };
    RContourTriangle& t0 = triangles[static_cast<size_t>(j0)];
    const int startFrom = t0.vertex[(k0 + 1) % 3];
    int c = t0.vertex[(k0 + 2) % 3];
    s.points.push_back({c, j0});
    s.area = term(startFrom, c);
    t0.outlineStroke[k0] = strokeIndex;
    // The position is that of the edge's end point, so TraceContourSub can carry on along the
    // stroke from there.
    strokePosition_[static_cast<size_t>(j0)][k0] = 0;

    int tri = j0;
    // Every boundary edge is appended once, and a walk round one vertex
    // passes each triangle at most once: beyond these bounds the input is not
    // a mesh, and the stroke ends rather than walking forever.
    const size_t maxPoints = static_cast<size_t>(triangleCount) * 3 + 1;
    for (;;) {
        // The edge that leaves c counter-clockwise; turn round c through the
        // region while it has a neighbour of the same key.
        int slot = -1;
        int guard = 0;
        for (;;) {
            const RContourTriangle& t = triangles[static_cast<size_t>(tri)];
            const int i = getSubScr(t.vertex, c);
            if (i < 0) return;
            slot = (i + 2) % 3; // from vertex i to vertex i + 1
            const int nb = t.neighbor[slot];
            // Stops at an edge with nothing of this key beyond it, which is the next border edge.
            // Otherwise the neighbour also contains c, and the turn goes on in it.
            if (nb == -1 || triangles[static_cast<size_t>(nb)].key != key) break;
            if (++guard > triangleCount) return;
            tri = nb;
        }
        if (tri == j0 && slot == k0) return; // back at the first edge: closed
        RContourTriangle& t = triangles[static_cast<size_t>(tri)];
        if (t.outlineStroke[slot] != -1 || s.points.size() >= maxPoints) return;
        const int far = t.vertex[(slot + 2) % 3];
        t.outlineStroke[slot] = strokeIndex;
        strokePosition_[static_cast<size_t>(tri)][slot] = static_cast<int>(s.points.size());
        s.points.push_back({far, tri});
        s.area += term(c, far);
        c = far;
    }
}

// Adds up the angles under which the point sees the stroke's edges. Round an inside point they
// come to plus or minus 2 pi, outside to 0, so pi separates the two, and the direction of the
// stroke does not matter.
bool RContour::IsInsideOutline(double x, double y, int stroke) const {
    if (stroke < 0 || stroke >= static_cast<int>(strokes.size())) return false;
    const ROutStroke& s = strokes[static_cast<size_t>(stroke)];
    const size_t n = s.points.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const RContourPoint& a = points[static_cast<size_t>(s.points[i].gridPoint)];
        const RContourPoint& b = points[static_cast<size_t>(s.points[(i + 1) % n].gridPoint)];
        sum += getAngle(x, y, a.x, a.y, x, y, b.x, b.y);
    }
    return std::fabs(sum) > kPi;
}

// ------------------------------------------------------------ tracing

void RContour::TraceContour(int key, double level, bool lineMode) {
    InitWork();
    regions.clear();
    for (int j = 0; j < triangleCount; ++j) {
        const RContourTriangle& t = triangles[static_cast<size_t>(j)];
        if (t.key != key) continue;
        for (int k = 0; k < 3; ++k) {
            if (triangles[static_cast<size_t>(j)].traceRegion[k] != -1) continue;
            const int L = t.vertex[(k + 1) % 3], H = t.vertex[(k + 2) % 3];
            // A trace starts at an edge that rises through the level and is not yet crossed.
            // Testing only the rising direction gives each crossing line one start, not one from
            // either side.
            if (!above(L, level) && above(H, level)) TraceContourSub(j, k, level, lineMode);
        }
    }
    if (lineMode) return;
    for (const ROutStroke& s : strokes) {
        // A stroke no trace has touched lies wholly on one side, so its first point speaks for
        // all. The touched mark is not cleared between levels, so levels must be traced in
        // ascending order: a stroke with a point at or below one level cannot lie wholly above a
        // higher one.
        if (s.touched != 0 || s.points.empty() || !above(s.points[0].gridPoint, level)) continue;
        RContourRegion& r = regions.emplace_back();
        r.area = s.area;
        for (const ROutPoint& p : s.points) {
            const RContourPoint& q = points[static_cast<size_t>(p.gridPoint)];
            r.points.push_back({q.x, q.y, 0});
        }
    }
}

// Walks one polygon from rising edge to rising edge, starting at slot k of triangle j. Across an
// inner edge it steps into the neighbour. At a border edge it follows the stroke over the points
// above the level and comes back in where the border falls below it. The polygon is closed without
// repeating its first point.
void RContour::TraceContourSub(int j, int k, double level, bool lineMode) {
    const int regionIndex = static_cast<int>(regions.size());
    regions.emplace_back();
    // This reference holds because regions does not grow during the walk.
    std::vector<RContourRegionPoint>& pts = regions.back().points;
    auto point = [this](int low, int high, double level) {
        const double t = crossing(low, high, level);
        const RContourPoint& a = points[static_cast<size_t>(low)];
        const RContourPoint& b = points[static_cast<size_t>(high)];
        return RContourRegionPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0};
    };

    int tri = j, edge = k;
    const int startL = triangles[static_cast<size_t>(j)].vertex[(k + 1) % 3];
    const int startH = triangles[static_cast<size_t>(j)].vertex[(k + 2) % 3];
    // Every rising edge is crossed once per level and every stroke point
    // passed at most once per crossing: a longer walk means the input is no
    // mesh, and the polygon is closed where it stands.
    size_t budget = static_cast<size_t>(triangleCount) * 3 + 16;
    for (const ROutStroke& s : strokes)
        budget += s.points.size() * 2;
    for (;;) {
        RContourTriangle& t = triangles[static_cast<size_t>(tri)];
        const int L = t.vertex[(edge + 1) % 3], H = t.vertex[(edge + 2) % 3];
        RContourRegionPoint cross = point(L, H, level);
        t.traceRegion[edge] = regionIndex;
        int entryTri = -1, A = -1, B = -1; // entered triangle and its entry edge A (above) -> B
        const int stroke = t.outlineStroke[edge];
        if (stroke == -1) {
            cross.onOutline = 0;
            pts.push_back(cross);
            const int nb = t.neighbor[edge];
            if (nb == -1) break;
            // The neighbour holds the same edge the other way round, so it is entered from the
            // high end to the low end.
            entryTri = nb;
            A = H;
            B = L;
        } else {
            // The mark says that the piece after this point runs along the border; DrawRegion
            // lifts the pen there, while the fill still includes it.
            cross.onOutline = 1;
            pts.push_back(cross);
            ROutStroke& s = strokes[static_cast<size_t>(stroke)];
            s.touched = 1;
            const size_t n = s.points.size();
            size_t pos = static_cast<size_t>(strokePosition_[static_cast<size_t>(tri)][edge]);
            // The stroke is entered at the end point of the rising edge, which is above the level,
            // so the loop below takes at least one point.
            if (pos >= n) break;
            size_t prev = pos;
            size_t steps = 0;
            // Along the stroke over the points above the level.
            while (above(s.points[pos].gridPoint, level) && steps++ < n) {
                if (!lineMode) {
                    const RContourPoint& q = points[static_cast<size_t>(s.points[pos].gridPoint)];
                    pts.push_back({q.x, q.y, 1});
                }
                prev = pos;
                pos = (pos + 1) % n;
            }
            // A full round without meeting a point at or below the level leaves no place to come
            // back in.
            if (steps > n) break;
            const int p = s.points[prev].gridPoint, q = s.points[pos].gridPoint;
            // Crossing from p (above) towards q (at or below): t from p.
            double tq = (level - values[static_cast<size_t>(p)]) /
                        (values[static_cast<size_t>(q)] - values[static_cast<size_t>(p)]);
            // With p at 8, q at 4 and level 5 this is -3 / -4 = 0.75 of the way to q. When no
            // fraction can be formed the crossing is put on q, the low end, as crossing does for
            // rising edges.
            tq = std::isfinite(tq) ? std::clamp(tq, 0.0, 1.0) : 1.0;
            const RContourPoint& P = points[static_cast<size_t>(p)];
            const RContourPoint& Q = points[static_cast<size_t>(q)];
            pts.push_back({P.x + tq * (Q.x - P.x), P.y + tq * (Q.y - P.y), 0});
            // Entry pos belongs to the edge that ends at q, so its triangle is the one that holds
            // the falling edge from p to q.
            entryTri = s.points[pos].triangle;
            A = p;
            B = q;
        }
        // In the entered triangle the entry edge runs from its above end A to
        // its below end B; the exit is the rising edge beyond.
        if (entryTri < 0 || entryTri >= triangleCount || budget-- == 0) break;
        const RContourTriangle& e = triangles[static_cast<size_t>(entryTri)];
        const int ia = getSubScr(e.vertex, A), ib = getSubScr(e.vertex, B);
        if (ia < 0 || ib < 0 || ia == ib) break;
        // The three indices add up to 3, so this is the corner that is neither A nor B.
        const int w = e.vertex[3 - ia - ib];
        int nextL, nextH;
        // The corners run A, B, w. If w is above, the level leaves through B to w, otherwise
        // through w to A. With A = 5, B = 1, w = 4 and level 3, the exit is the edge from B to w.
        if (above(w, level)) {
            nextL = B;
            nextH = w;
        } else {
            nextL = w;
            nextH = A;
        }
        if (nextL == startL && nextH == startH) break; // closed
        const int slot = slotOf(entryTri, nextL, nextH);
        // An exit that is not an edge of this triangle, or one already crossed, ends the polygon
        // where it stands.
        if (slot < 0 || e.traceRegion[slot] != -1) break;
        tri = entryTri;
        edge = slot;
    }
    // Signed area by the trapezoid sum over the closed polygon.
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const RContourRegionPoint& P = pts[i];
        const RContourRegionPoint& Q = pts[(i + 1) % pts.size()];
        area += (P.x - Q.x) * (P.y + Q.y) / 2;
    }
    regions.back().area = area;
}

// ------------------------------------------------------------ drawing

void RContour::PaintRegion(RQuillPage* page, double fraction, int paintMode) {
    if (!page) return;
    for (const RContourRegion& r : regions) {
        for (const RContourRegionPoint& p : r.points)
            page->pladdpEx(PX(p.x), PY(p.y));
        page->plclptEx(0);
    }
    double red = 0, green = 0, blue = 0;
    FloatToColor(paintMode, fraction, red, green, blue);
    page->plrgbpEx(red, green, blue, 0);
}

// Draws the contour lines but not the pieces along the outline, which DrawOutline adds. In plotEx
// a last argument of 3 moves the pen and 2 draws.
void RContour::DrawRegion(RQuillPage* page, bool) {
    if (!page) return;
    for (const RContourRegion& r : regions) {
        if (r.points.empty()) continue;
        const auto& pts = r.points;
        page->plotEx(PX(pts[0].x), PY(pts[0].y), 3);
        // Runs one step past the last point to close the polygon. Whether a piece is drawn depends
        // on the point it starts from, hence i - 1.
        for (size_t i = 1; i <= pts.size(); ++i) {
            const RContourRegionPoint& p = pts[i % pts.size()];
            page->plotEx(PX(p.x), PY(p.y), pts[i - 1].onOutline == 0 ? 2 : 3);
        }
    }
}

void RContour::DrawTriangle(RQuillPage* page) {
    if (!page) return;
    page->newpenEx(3);
    for (const RContourTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const RContourPoint& a = points[static_cast<size_t>(t.vertex[k])];
            const RContourPoint& b = points[static_cast<size_t>(t.vertex[(k + 1) % 3])];
            page->plotEx(PX(a.x), PY(a.y), 3);
            page->plotEx(PX(b.x), PY(b.y), 2);
        }
    }
    page->newpenEx(1);
}

void RContour::DrawOutline(RQuillPage* page) {
    if (!page) return;
    for (const ROutStroke& s : strokes) {
        if (s.points.empty()) continue;
        // The extra step returns to the first point, since a stroke does not store it twice.
        for (size_t i = 0; i <= s.points.size(); ++i) {
            const RContourPoint& p =
                points[static_cast<size_t>(s.points[i % s.points.size()].gridPoint)];
            page->plotEx(PX(p.x), PY(p.y), i == 0 ? 3 : 2);
        }
    }
}

// Draws a column of colour bands to the right of the mesh with the levels beside it. A negative
// mode fills without lines and 0 draws lines without filling. It uses the box and offsets of
// CalcScaleData.
void RContour::DrawLegend(RQuillPage* page, int mode) {
    if (!page || levels.empty()) return;
    page->plfontEx(3);
    const double W = 0.05 * (fitByWidth == 1 ? (x1 - x0) : (y1 - y0));
    const double L = xMax * scale + offsetX + W, R = L + W;
    const size_t n = levels.size();
    // n levels separate n + 1 bands: 4 levels on a height of 100 give bands of 20 with numbers at
    // 20, 40, 60 and 80.
    const double b = (y1 - y0) / static_cast<double>(n + 1);
    // A band's path is recorded only when it is filled: a path left unfilled
    // would stay in the page's fill buffer and be painted by a later fill.
    auto band = [&](double low, double high, double fraction) {
        if (std::abs(mode) == 0) return;
        page->pladdpEx(R, low);
        page->pladdpEx(R, high);
        page->pladdpEx(L, high);
        page->pladdpEx(L, low);
        page->plclptEx(0);
        double r = 0, g = 0, bl = 0;
        FloatToColor(mode, fraction, r, g, bl);
        page->plrgbpEx(r, g, bl, 0);
    };
    band(y0, y0 + b, 0.0);
    if (mode >= 0) {
        page->plotEx(L, y0, 3);
        page->plotEx(R, y0, 2);
    }
    for (size_t i = 0; i < n; ++i) {
        const double low = y0 + static_cast<double>(i + 1) * b;
        // The same fractions as DrawContour gives PaintRegion, so the colours agree; with 4 levels
        // they run 0, 0.25, 0.5, 0.75, 1. The two must be changed together.
        band(low, low + b, static_cast<double>(i + 1) / static_cast<double>(n));
        if (mode >= 0) {
            page->plotEx(L, low, 3);
            page->plotEx(R, low, 2);
        }
        const std::string text = GeneralFormat(levels[i]);
        // Lowering the text by half its height centres it on the line.
        page->symbolEx(R + 0.2 * W, low - 0.25 * W, 0.5 * W, std::string_view(text), 0.0,
                       static_cast<int32_t>(text.size()));
    }
    if (mode >= 0) {
        page->plotEx(L, y0, 3);
        page->plotEx(L, y1, 2);
        page->plotEx(R, y1, 2);
        page->plotEx(R, y0, 2);
    }
    page->plfontEx(1);
}

// Draws a ruler below the mesh and one to its left, with numbered ticks and shorter ones between.
// The horizontal numbers are world values divided by unit, so unit must be positive and finite.
void RContour::DrawXYscale(RQuillPage* page, double unit) {
    if (!page || !(unit > 0) || !std::isfinite(unit)) return;
    const double D = fitByWidth == 1 ? (x1 - x0) : (y1 - y0);
    const double a = 0.03 * D, o = a / 2;
    const auto X = [this](double v) { return PX(v); };
    const auto Y = [this](double v) { return PY(v); };
    page->plfontEx(3);

    // Horizontal bar, its numbers in the given unit.
    page->pl_SetWidthEx(1.0);
    page->newpenEx(0);
    const double yb = yMin * scale + offsetY - a;
    page->plotEx(X(xMin), yb - o, 3);
    page->plotEx(X(xMin), yb, 2);
    page->plotEx(X(xMax), yb, 2);
    page->plotEx(X(xMax), yb - o, 2);
    RScaleData s;
    AutoScaling(xMin / unit, xMax / unit, 0, 5, &s);
    double P = std::pow(10.0, s.exponent);
    for (int k = 0; k <= s.count; ++k) {
        // Back from the printed number to the world: with unit 1000 and exponent 0, the number 6
        // stands at 6000. The scale may reach past the mesh, so ticks outside the box are skipped.
        const double v = (s.origin + k * s.step) * P * unit;
        if (!(xMin <= v && v <= xMax)) continue;
        page->plotEx(X(v), yb, 3);
        page->plotEx(X(v), yb - o, 2);
        const std::string text = GeneralFormat(s.origin + k * s.step);
        page->mdsymbEx(X(v), yb - 2.2 * o, o, std::string_view(text), 0.0,
                       static_cast<int32_t>(text.size()));
    }
    page->newpenEx(1);
    // Small steps in each large one, rounded because the quotient may come out just under a whole
    // number. Counting j from 1 to m - 1 leaves out the large ticks already drawn.
    int m = static_cast<int>(std::floor(s.step / s.minor + 0.5));
    for (int k = 0; k < s.count; ++k)
        for (int j = 1; j < m; ++j) {
            const double v = (s.origin + k * s.step + (double(j) / m) * s.step) * P * unit;
            if (!(xMin <= v && v <= xMax)) continue;
            page->plotEx(X(v), yb, 3);
            page->plotEx(X(v), yb - o / 2, 2);
        }
    const double xe = X(xMin) + 0.97 * (X(xMax) - X(xMin)), ye = yb - a - 2 * o;
    // The printed numbers leave out the power of ten, so it is written near the end of the bar:
    // nothing for exponent 0, x10 alone for 1, and x10 with the exponent otherwise.
    if (s.exponent != 0 && s.exponent != 1) {
        const std::string e = platform::Format(" %d", s.exponent);
        page->symbolEx(xe, ye + o / 2, 0.7 * o, std::string_view(e), 0.0,
                       static_cast<int32_t>(e.size()));
    }
    if (s.exponent != 0) page->rtsymbEx(xe, ye, o, std::string_view("x10"), 0.0, 3);

    // Vertical bar, its numbers in world units.
    page->pl_SetWidthEx(1.0);
    page->newpenEx(0);
    const double xb = xMin * scale + offsetX - a;
    page->plotEx(xb - o, Y(yMin), 3);
    page->plotEx(xb, Y(yMin), 2);
    page->plotEx(xb, Y(yMax), 2);
    page->plotEx(xb - o, Y(yMax), 2);
    AutoScaling(yMin, yMax, 0, 5, &s);
    P = std::pow(10.0, s.exponent);
    for (int k = 0; k <= s.count; ++k) {
        const double v = (s.origin + k * s.step) * P;
        if (!(yMin <= v && v <= yMax)) continue;
        page->plotEx(xb, Y(v), 3);
        page->plotEx(xb - o, Y(v), 2);
        const std::string text = GeneralFormat(s.origin + k * s.step);
        page->mdsymbEx(xb - 1.2 * o, Y(v), o, std::string_view(text), 90.0,
                       static_cast<int32_t>(text.size()));
    }
    page->newpenEx(1);
    m = static_cast<int>(std::floor(s.step / s.minor + 0.5));
    for (int k = 0; k < s.count; ++k)
        for (int j = 1; j < m; ++j) {
            const double v = (s.origin + k * s.step + (double(j) / m) * s.step) * P;
            if (!(yMin <= v && v <= yMax)) continue;
            page->plotEx(xb, Y(v), 3);
            page->plotEx(xb - o / 2, Y(v), 2);
        }
    const double ey = Y(yMin) + 0.97 * (Y(yMax) - Y(yMin)), ex = xb - a - o;
    if (s.exponent != 0 && s.exponent != 1) {
        const std::string e = platform::Format(" %d", s.exponent);
        page->symbolEx(ex - o / 2, ey, 0.7 * o, std::string_view(e), 90.0,
                       static_cast<int32_t>(e.size()));
    }
    if (s.exponent != 0) page->rtsymbEx(ex, ey, o, std::string_view("x10"), 90.0, 3);
    page->plfontEx(1);
}

// Draws the vectors as arrows whose length follows their size. A vMax of 0 means the largest
// finite vector is looked up; a given vMax is used as it is, so larger vectors get longer arrows.
void RContour::DrawVector(RQuillPage* page, double ratio, double vMax) {
    if (!page) return;
    if (vMax == 0) {
        for (const RContourVector& v : vectors) {
            const double mag = std::hypot(v.vx, v.vy);
            if (std::isfinite(mag) && mag > vMax) vMax = mag;
        }
    }
    // A vector of size vMax becomes as long as the longest mesh edge on the page, times ratio.
    // With maxEdge 10, scale 2, vMax 4 and ratio 1 the factor is 5, and a vector of size 4 is
    // drawn 20 long. When all vectors are zero the factor is 1.
    arrowFactor = vMax > 0 && std::isfinite(vMax) ? maxEdge * scale / vMax * ratio : 1.0;
    if (!std::isfinite(arrowFactor)) arrowFactor = 1.0;
    page->newpenEx(4);
    for (const RContourVector& v : vectors) {
        const double dx = v.vx * arrowFactor, dy = v.vy * arrowFactor;
        const double bx = PX(v.x), by = PY(v.y);
        if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(bx) || !std::isfinite(by))
            continue;
        DrawArrow(page, bx, by, dx, dy);
    }
    page->newpenEx(1);
}

void RContour::DrawArrow(RQuillPage* page, double x, double y, double dx, double dy) {
    if (!page) return;
    page->plotEx(x, y, 3);
    page->plotEx(x + dx, y + dy, 2);
    // The head is one line through the tip, from 80 percent of the shaft and 10 percent to either
    // side: for dx = 10 and dy = 0 it runs (8, 1), (10, 0), (8, -1).
    page->plotEx(x + 0.8 * dx - 0.1 * dy, y + 0.8 * dy + 0.1 * dx, 3);
    page->plotEx(x + dx, y + dy, 2);
    page->plotEx(x + 0.8 * dx + 0.1 * dy, y + 0.8 * dy - 0.1 * dx, 2);
}

// ------------------------------------------------------------ the plot

void RContour::DrawContour(RQuillPage* page, double rx0, double ry0, double rx1, double ry1,
                           int key, int paintMode, int autoLevels, bool drawVectors,
                           double vectorScale, double vectorMax, bool noOutline, int legend,
                           double xyScale, int scaleRegion) {
    x0 = rx0;
    y0 = ry0;
    x1 = rx1;
    y1 = ry1;
    // The order matters: the outline needs the neighbours, and the tracing needs the outline. The
    // rectangle must be set before the fit.
    SetCellAttribute();
    CalcScaleData(scaleRegion);
    GetOutline(key);

    // Automatic levels replace those added before. Their range comes from the finite values of
    // this key's triangles alone, so other regions do not stretch it.
    if (autoLevels != 0) {
        double lo = 0, hi = 0;
        bool any = false;
        for (const RContourTriangle& t : triangles) {
            if (t.key != key) continue;
            for (int k = 0; k < 3; ++k) {
                const double v = values[static_cast<size_t>(t.vertex[k])];
                if (!std::isfinite(v)) continue;
                if (!any) {
                    lo = hi = v;
                    any = true;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        RScaleData s;
        AutoScaling(lo, hi, 0, 20, &s);
        ClearContourLevel();
        const double P = std::pow(10.0, s.exponent);
        // Leaves out both ends of the scale: from origin 0 with step 1 and count 5 the levels are
        // 1, 2, 3, 4.
        for (int k = 1; k < s.count; ++k)
            AddContourLevel((s.origin + k * s.step) * P);
    }

    // Without the outline the traces are not closed along the border, so filling is turned off.
    const int fill = noOutline ? 0 : paintMode;
    const size_t n = levels.size();
    if (std::abs(fill) > 0 && n > 0) {
        // All finite values lie above this level or on it, so in general the whole region is
        // painted in the lowest colour as a base for the bands.
        TraceContour(key, -DBL_MAX, noOutline);
        PaintRegion(page, 0.0, fill);
    }
    if (page) page->newpenEx(3);
    // Levels go from low to high, so each fill covers the part of the one before that lies above
    // its own level. Lines are drawn after the fill of their level.
    for (size_t i = 0; i < n; ++i) {
        TraceContour(key, levels[i], noOutline);
        if (std::abs(fill) > 0)
            PaintRegion(page, static_cast<double>(i + 1) / static_cast<double>(n), fill);
        if (fill >= 0) DrawRegion(page, false);
    }
    if (page) page->newpenEx(1);
    // With no levels there is nothing to contour, and a positive legend shows the mesh itself
    // instead.
    if (legend > 0 && n == 0) DrawTriangle(page);
    // Comes after the fills so that they do not cover it.
    if (!noOutline) DrawOutline(page);
    if (legend != 0) DrawLegend(page, fill);
    if (xyScale > 0) DrawXYscale(page, xyScale);
    if (drawVectors) DrawVector(page, vectorScale, vectorMax);
}
