// What the generator can mesh at all, said before the work starts, and the
// proof that a finished mesh covers the domain it was made for.
#include "mesh/DelaunayKernel.h"
#include "mesh/DrawingScale.h"
#include "mesh/MeshLimits.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

std::string number(double v) {
    return platform::Format("%.3g", v);
}

std::string segmentName(const RSegment& s, int index) {
    std::string name = "Segment " + std::to_string(index);
    if (!s.label.empty()) name += " (" + s.label + ")";
    return name;
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Twice the signed area of a closed polygon, about its first corner so that
// a drawing far from the origin keeps its digits.
double twiceArea(const std::vector<double>& x, const std::vector<double>& y) {
    double sum = 0.0;
    for (size_t i = 1; i + 1 < x.size(); ++i)
        sum += cross(x[i] - x[0], y[i] - y[0], x[i + 1] - x[0], y[i + 1] - y[0]);
    return sum;
}

// Crossing count of a ray to the right of (px, py) with the closed polygon.
bool insidePolygon(double px, double py, const std::vector<double>& x,
                   const std::vector<double>& y) {
    bool inside = false;
    const size_t n = x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((y[i] > py) != (y[j] > py)) {
            const double t = (py - y[i]) / (y[j] - y[i]);
            if (px < x[i] + t * (x[j] - x[i])) inside = !inside;
        }
    }
    return inside;
}

// Whether (px, py) lies within `tol` of a piece of the closed polygon.
bool nearPolygon(double px, double py, const std::vector<double>& x, const std::vector<double>& y,
                 double tol) {
    const size_t n = x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double dx = x[i] - x[j], dy = y[i] - y[j];
        const double l2 = dx * dx + dy * dy;
        double t = l2 > 0.0 ? ((px - x[j]) * dx + (py - y[j]) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(px - (x[j] + t * dx), py - (y[j] + t * dy)) < tol) return true;
    }
    return false;
}

} // namespace

std::string RDelaunayKernel::scaleProblem() const {
    return DrawingScaleProblem(*mesh, innerPoints).text;
}

double coordinateStep(double reach) {
    reach = std::fabs(reach);
    if (!(reach > 0.0) || !std::isfinite(reach)) return 0.0;
    return std::ldexp(1.0, std::ilogb(reach) - 52);
}

DrawingScaleFault DrawingScaleProblem(const RTriangleMesh& m, const std::vector<int>& innerPoints) {
    const auto& pts = m.points;
    const auto& segs = m.segments;
    const double inf = std::numeric_limits<double>::infinity();
    double xmin = inf, xmax = -inf, ymin = inf, ymax = -inf, reach = 0.0;
    int lowest = -1;
    auto take = [&](double x, double y, int point) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        if (y < ymin && point >= 0) lowest = point;
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        reach = std::max({reach, std::fabs(x), std::fabs(y)});
    };
    const int np = static_cast<int>(pts.size());
    for (const RSegment& s : segs) {
        if (s.start < 0 || s.start >= np || s.end < 0 || s.end >= np) continue;
        take(pts[s.start].x, pts[s.start].y, s.start);
        take(pts[s.end].x, pts[s.end].y, s.end);
        take(s.hx, s.hy, -1); // the bulge of an arc
    }
    for (int p : innerPoints)
        if (p >= 0 && p < np) take(pts[p].x, pts[p].y, p);
    DrawingScaleFault fault;
    if (!(xmax >= xmin)) return fault;
    auto refuse = [&fault](DrawingScaleFault::Kind kind, std::string text) {
        fault.kind = kind;
        fault.text = std::move(text);
        return fault;
    };
    const double extent = std::max(xmax - xmin, ymax - ymin);
    const std::string range = "; a mesh can be made of a drawing between " +
                              number(kMinMeshExtent) + " and " + number(kMaxMeshExtent) +
                              " across, within " + number(kMaxMeshExtent) +
                              " of the origin. Scale the drawing into that range.";
    if (!std::isfinite(extent) || !std::isfinite(reach))
        return refuse(DrawingScaleFault::Bounds,
                      "The drawing has a coordinate that is not a finite number" + range);
    if (extent > kMaxMeshExtent)
        return refuse(DrawingScaleFault::Bounds,
                      "The drawing is " + number(extent) + " across" + range);
    if (reach > kMaxMeshExtent)
        return refuse(DrawingScaleFault::Bounds,
                      "The drawing reaches " + number(reach) + " from the origin" + range);
    if (extent < kMinMeshExtent)
        return refuse(DrawingScaleFault::Bounds,
                      "The drawing is only " + number(extent) + " across" + range);
    if (reach > kMaxMeshOffsetRatio * extent)
        return refuse(DrawingScaleFault::Bounds,
                      "The drawing lies " + number(reach) + " from the origin, " +
                          number(reach / extent) + " times its size of " + number(extent) +
                          "; coordinates that far out are rounded to steps of up to " +
                          number(std::ldexp(reach, -52)) +
                          ", too coarse to carry it. A mesh can be made " +
                          "of a drawing at most " + number(kMaxMeshOffsetRatio) +
                          " times its size from the origin; move the drawing towards the origin.");
    // Boundary points closer than the tolerance are one point to the
    // generator: such a boundary cannot be followed by cell edges.
    const double tol = m.tol();
    double shortest = inf;
    int which = -1, whichPoint = 0;
    for (int si = 0; si < static_cast<int>(segs.size()); ++si) {
        const RSegment& s = segs[si];
        // A segment from a point back to itself adds no boundary.
        if (s.start < 0 || s.start >= np || s.end < 0 || s.end >= np || s.start == s.end ||
            s.division < 1)
            continue;
        const RPoint& S = pts[s.start];
        const RPoint& E = pts[s.end];
        const bool arc =
            s.radius != 0.0 && std::hypot(E.x - S.x, E.y - S.y) / 2.0 < std::fabs(s.radius);
        double px = S.x, py = S.y;
        for (int k = 1; k <= s.division; ++k) {
            const double t =
                RTriangleMesh::calcGridPoint(static_cast<double>(k) / s.division, s.bias);
            double x, y;
            if (k == s.division) {
                x = E.x;
                y = E.y;
            } else if (arc) {
                RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, s.radius, t, x, y);
            } else {
                x = S.x + t * (E.x - S.x);
                y = S.y + t * (E.y - S.y);
            }
            const double piece = std::hypot(x - px, y - py);
            if (piece < shortest) {
                shortest = piece;
                which = si;
                whichPoint = k;
            }
            px = x;
            py = y;
        }
    }
    if (which >= 0 && shortest < tol) {
        const RSegment& s = segs[which];
        const bool whole =
            std::hypot(pts[s.end].x - pts[s.start].x, pts[s.end].y - pts[s.start].y) < tol;
        fault.value = shortest;
        fault.limit = tol;
        fault.point = 2 * whichPoint <= s.division ? s.start : s.end;
        return refuse(
            DrawingScaleFault::Pieces,
            "The drawing's details are too small against its size: " + segmentName(s, which) +
                " has boundary points " + number(shortest) + " apart in a drawing " +
                number(extent) + " across, where points " + "closer than " + number(tol) +
                " are taken as one. A mesh cannot be " + "made; " +
                (whole ? "enlarge the small details."
                       : "enlarge the small details or give that segment fewer "
                         "divisions."));
    }
    // Far out a drawing must also be high enough against the steps of its
    // y coordinates, or the generator's enclosing triangle, rounded, touches
    // it. (A drawing of no height has no area to mesh; that is said
    // elsewhere.) The steps are those where its y coordinates lie: a drawing
    // near the x axis far out in x carries its height in fine steps.
    const double yReach = std::max(std::fabs(ymin), std::fabs(ymax));
    const double step = coordinateStep(yReach);
    const double height = ymax - ymin;
    if (height > 0.0 && height < kMinMeshHeightSteps * step) {
        fault.value = height;
        fault.limit = kMinMeshHeightSteps * step;
        fault.step = step;
        fault.point = lowest;
        return refuse(DrawingScaleFault::Thin,
                      "The drawing is only " + number(height) + " high and lies " + number(yReach) +
                          " from the x axis, where its y coordinates are carried in steps of " +
                          number(step) + "; a mesh can be made of a drawing at least " +
                          std::to_string(kMinMeshHeightSteps) + " such steps (" +
                          number(fault.limit) +
                          ") high there. Move the drawing towards the x axis or make it higher.");
    }
    return fault;
}

void RDelaunayKernel::checkCover() {
    const auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    // Every edge with no cell beyond it must lie on a drawn segment: an open
    // edge anywhere else is a hole in the mesh.
    long long open = 0;
    double cellArea = 0.0;
    for (const RCellTriangle& c : cells) {
        const RGridPoint& a = gp[c.vertex[0]];
        const RGridPoint& b = gp[c.vertex[1]];
        const RGridPoint& d = gp[c.vertex[2]];
        cellArea += std::fabs(cross(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y)) * 0.5;
        for (int k = 0; k < 3; ++k)
            if (c.neighbor[k] < 0 && c.boundary[k] < 0) ++open;
    }
    auto notCovered = [this](const std::string& why) {
        fail("The mesh made does not cover the domain (" + why +
             "), so it is not kept. The drawing may be too small or too large against its "
             "details for a mesh; try other divisions or scale the drawing.");
    };
    if (open > 0) {
        notCovered(std::to_string(open) + " cell edges inside the domain have no cell beyond them");
        return;
    }
    // The domain: what an odd number of closed paths winds around, the
    // paths taken as the generator walks them.
    std::vector<OutlineWalk> walks(mesh->paths.size());
    for (size_t k = 0; k < walks.size(); ++k)
        if (!pathWalk(mesh->paths[k], walks[k]) || walks[k].x.size() < 3)
            return; // not to be judged
    const double tol = mesh->tol();
    // Each walk's box, widened by the tolerance: a point outside it is
    // neither near the walk nor inside it.
    std::vector<std::array<double, 4>> boxes;
    for (const OutlineWalk& w : walks) {
        const auto [x0, x1] = std::minmax_element(w.x.begin(), w.x.end());
        const auto [y0, y1] = std::minmax_element(w.y.begin(), w.y.end());
        boxes.push_back({*x0 - tol, *y0 - tol, *x1 + tol, *y1 + tol});
    }
    auto inBox = [&](size_t q, double x, double y) {
        return x >= boxes[q][0] && y >= boxes[q][1] && x <= boxes[q][2] && y <= boxes[q][3];
    };
    double domainArea = 0.0;
    for (size_t p = 0; p < walks.size(); ++p) {
        const OutlineWalk& w = walks[p];
        // A point of the path that no other path touches (paths may share
        // segments): the middle of one of its first pieces.
        const size_t n = w.x.size();
        bool found = false;
        double mx = 0.0, my = 0.0;
        for (size_t i = 0; i < n && i < 16 && !found; ++i) {
            const size_t j = (i + 1) % n;
            mx = 0.5 * (w.x[i] + w.x[j]);
            my = 0.5 * (w.y[i] + w.y[j]);
            found = std::hypot(w.x[j] - w.x[i], w.y[j] - w.y[i]) > 2.0 * tol;
            for (size_t q = 0; q < walks.size() && found; ++q)
                if (q != p && inBox(q, mx, my) && nearPolygon(mx, my, walks[q].x, walks[q].y, tol))
                    found = false;
        }
        if (!found) return; // not to be judged
        int depth = 0;
        for (size_t q = 0; q < walks.size(); ++q)
            if (q != p && inBox(q, mx, my) && insidePolygon(mx, my, walks[q].x, walks[q].y))
                ++depth;
        const double area = std::fabs(twiceArea(w.x, w.y)) * 0.5;
        domainArea += depth % 2 == 0 ? area : -area;
    }
    // Far from the origin the boundary points lie up to a coordinate step
    // off their drawn lines, and the cells' area differs from the drawn
    // domain's by up to that step along the whole boundary.
    double perimeter = 0.0, reach = 0.0;
    for (const OutlineWalk& w : walks)
        for (size_t i = 0; i < w.x.size(); ++i) {
            const size_t j = (i + 1) % w.x.size();
            perimeter += std::hypot(w.x[j] - w.x[i], w.y[j] - w.y[i]);
            reach = std::max({reach, std::fabs(w.x[i]), std::fabs(w.y[i])});
        }
    const double slack = std::max(1e-6 * domainArea, 2.0 * perimeter * std::ldexp(reach, -52));
    if (std::fabs(cellArea - domainArea) <= slack) return;
    notCovered("its cells cover " + number(cellArea) + " of the domain's area " +
               number(domainArea));
}
