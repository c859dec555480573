#pragma once
// What every outline of a drawing must be: a closed chain of the drawing's
// own segments. Each segment starts where the one before it ended and the
// last ends where the first started; a segment comes at most twice, and
// then once each way (a bridge to an island inside the region, walked out
// and back); at least two come once.
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace edtest {

// The points an outline passes, from `start`; empty when it is no closed
// chain from there.
inline std::vector<int> chainPoints(const RTriangleMesh& m, const ROutline& o, int start) {
    std::vector<int> pts;
    std::map<int, std::pair<int, int>> seen; // segment: times, the point it first left
    int cur = start;
    for (int si : o.segments) {
        if (si < 0 || static_cast<size_t>(si) >= m.segments.size()) return {};
        const RSegment& s = m.segments[si];
        if (s.start != cur && s.end != cur) return {};
        auto [it, fresh] = seen.insert({si, {1, cur}});
        if (!fresh && (it->second.first > 1 || it->second.second == cur)) return {};
        if (!fresh) ++it->second.first;
        pts.push_back(cur);
        cur = s.start == cur ? s.end : s.start;
    }
    int once = 0; // a chain of segments walked out and back encloses nothing
    for (const auto& entry : seen)
        once += entry.second.first == 1;
    if (cur != start || once < 2) return {};
    return pts;
}

// The points of outline k in walking order, empty when it is not closed.
inline std::vector<int> outlinePoints(const RTriangleMesh& m, size_t k) {
    const ROutline& o = m.outlines.at(k);
    if (o.segments.size() < 2) return {};
    const int first = o.segments[0];
    if (first < 0 || static_cast<size_t>(first) >= m.segments.size()) return {};
    std::vector<int> pts = chainPoints(m, o, m.segments[first].start);
    if (pts.empty()) pts = chainPoints(m, o, m.segments[first].end);
    return pts;
}

// "" when every outline is a closed chain, otherwise the first that is not.
inline std::string brokenOutline(const RTriangleMesh& m) {
    for (size_t k = 0; k < m.outlines.size(); ++k)
        if (outlinePoints(m, k).empty()) {
            std::string list = "outline " + std::to_string(k) + ":";
            for (int si : m.outlines[k].segments)
                list += " " + std::to_string(si);
            return list;
        }
    return "";
}

// "" when the outlines are the drawing's faces, each once: no two outlines
// hold the same segments, and there are as many as segments - points +
// connected parts (a free point is a part of its own), the bounded faces of
// the drawing taken as a plane graph. Otherwise what is wrong.
inline std::string faceFault(const RTriangleMesh& m) {
    std::vector<int> parent(m.points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int p) {
        while (parent[p] != p)
            p = parent[p] = parent[parent[p]];
        return p;
    };
    size_t parts = m.points.size();
    for (const RSegment& s : m.segments) {
        const int a = root(s.start), b = root(s.end);
        if (a != b) {
            parent[a] = b;
            --parts;
        }
    }
    const long faces = static_cast<long>(m.segments.size()) - static_cast<long>(m.points.size()) +
                       static_cast<long>(parts);
    std::map<std::vector<int>, size_t> seen;
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        std::vector<int> key = m.outlines[k].segments;
        std::sort(key.begin(), key.end());
        auto [it, fresh] = seen.insert({key, k});
        if (!fresh)
            return "outlines " + std::to_string(it->second) + " and " + std::to_string(k) +
                   " hold the same segments";
    }
    if (static_cast<long>(m.outlines.size()) != faces)
        return std::to_string(m.outlines.size()) + " outlines for " + std::to_string(faces) +
               " faces";
    return "";
}

// The circle through a segment's ends a and b and its handle: its centre,
// radius, the angle of a, and half the arc's turn (the handle is its
// midpoint). False for an arc nearly flat, whose centre is too far for its
// digits.
struct HandleCircle {
    double cx, cy, r, t0, half;
};
inline bool handleCircle(const RSegment& s, const RPoint& a, const RPoint& b, HandleCircle& c) {
    const double ex = b.x - a.x, ey = b.y - a.y, hx = s.hx - a.x, hy = s.hy - a.y;
    const double d = 2.0 * (hx * ey - hy * ex);
    if (std::fabs(d) <= 2e-6 * (ex * ex + ey * ey)) return false;
    const double h2 = hx * hx + hy * hy, e2 = ex * ex + ey * ey;
    c.cx = a.x + (ey * h2 - hy * e2) / d;
    c.cy = a.y + (hx * e2 - ex * h2) / d;
    c.r = std::hypot(a.x - c.cx, a.y - c.cy);
    c.t0 = std::atan2(a.y - c.cy, a.x - c.cx);
    c.half = std::atan2(s.hy - c.cy, s.hx - c.cx) - c.t0;
    while (c.half <= -M_PI)
        c.half += 2 * M_PI;
    while (c.half > M_PI)
        c.half -= 2 * M_PI;
    return true;
}

// The shape of a segment as the window draws it, from its end points and
// handle alone: a straight segment as it is, an arc (whatever its divisions)
// sampled finely through its handle, the arc's midpoint. From `from` to the
// other end.
inline void faceShape(const RTriangleMesh& m, int si, int from, std::vector<double>& xs,
                      std::vector<double>& ys) {
    const RSegment& s = m.segments[si];
    const RPoint& a = m.points[s.start];
    const RPoint& b = m.points[s.end];
    xs.assign({a.x});
    ys.assign({a.y});
    if (s.radius != 0.0) {
        // The circle through the ends and the handle; an arc nearly flat
        // (its centre too far for its digits) as the two pieces through
        // its handle, which lie as near it as its bulge.
        HandleCircle c;
        if (!handleCircle(s, a, b, c)) {
            xs.push_back(s.hx);
            ys.push_back(s.hy);
        } else {
            const int n = 32;
            for (int k = 1; k < n; ++k) {
                xs.push_back(c.cx + c.r * std::cos(c.t0 + 2 * c.half * k / n));
                ys.push_back(c.cy + c.r * std::sin(c.t0 + 2 * c.half * k / n));
            }
        }
    }
    xs.push_back(b.x);
    ys.push_back(b.y);
    if (from != s.start) {
        std::reverse(xs.begin(), xs.end());
        std::reverse(ys.begin(), ys.end());
    }
}

// Do two segments cross or touch, with the shapes `shape` gives them?
template <typename Shape> bool crossingShapes(const RTriangleMesh& m, Shape shape) {
    const size_t ns = m.segments.size();
    std::vector<std::vector<double>> xs(ns), ys(ns);
    std::vector<std::array<double, 4>> box(ns);
    for (size_t i = 0; i < ns; ++i) {
        shape(static_cast<int>(i), xs[i], ys[i]);
        box[i] = {*std::min_element(xs[i].begin(), xs[i].end()),
                  *std::max_element(xs[i].begin(), xs[i].end()),
                  *std::min_element(ys[i].begin(), ys[i].end()),
                  *std::max_element(ys[i].begin(), ys[i].end())};
    }
    auto side = [](double x1, double y1, double x2, double y2, double x, double y) {
        const double c = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    for (size_t i = 0; i < ns; ++i)
        for (size_t j = i + 1; j < ns; ++j) {
            if (m.segments[i].radius == 0.0 && m.segments[j].radius == 0.0) continue;
            if (box[j][0] > box[i][1] || box[j][1] < box[i][0] || box[j][2] > box[i][3] ||
                box[j][3] < box[i][2])
                continue;
            for (size_t a = 0; a + 1 < xs[i].size(); ++a)
                for (size_t b = 0; b + 1 < xs[j].size(); ++b) {
                    const int s1 =
                        side(xs[i][a], ys[i][a], xs[i][a + 1], ys[i][a + 1], xs[j][b], ys[j][b]);
                    const int s2 = side(xs[i][a], ys[i][a], xs[i][a + 1], ys[i][a + 1],
                                        xs[j][b + 1], ys[j][b + 1]);
                    const int s3 =
                        side(xs[j][b], ys[j][b], xs[j][b + 1], ys[j][b + 1], xs[i][a], ys[i][a]);
                    const int s4 = side(xs[j][b], ys[j][b], xs[j][b + 1], ys[j][b + 1],
                                        xs[i][a + 1], ys[i][a + 1]);
                    // Crossing or touching, but not at an end point both share.
                    const RSegment& si = m.segments[i];
                    const RSegment& sj = m.segments[j];
                    const size_t na = xs[i].size() - 1, nb = xs[j].size() - 1;
                    const bool shared = (a == 0 && b == 0 && si.start == sj.start) ||
                                        (a == 0 && b + 1 == nb && si.start == sj.end) ||
                                        (a + 1 == na && b == 0 && si.end == sj.start) ||
                                        (a + 1 == na && b + 1 == nb && si.end == sj.end);
                    if (!shared && s1 * s2 <= 0 && s3 * s4 <= 0 && !(s1 == 0 && s2 == 0))
                        return true;
                }
        }
    return false;
}

// Do two segments cross or touch as drawn? Where they do (the edit checks see an arc
// through its division points, an undivided one not at all), the drawing has
// no faces as drawn.
inline bool crossingAsDrawn(const RTriangleMesh& m) {
    return crossingShapes(m, [&](int i, std::vector<double>& xs, std::vector<double>& ys) {
        faceShape(m, i, m.segments[i].start, xs, ys);
    });
}

// Do two segments cross or touch as the edit checks keep them: an arc through
// its division points, an undivided one as its chord (finely divided arcs,
// which lie as near as that to their drawn shape, as drawn)?
inline bool crossingAsChecked(const RTriangleMesh& m) {
    return crossingShapes(m, [&](int i, std::vector<double>& xs, std::vector<double>& ys) {
        const RSegment& s = m.segments[i];
        const RPoint& a = m.points[s.start];
        const RPoint& b = m.points[s.end];
        xs.assign({a.x});
        ys.assign({a.y});
        if (s.radius != 0.0 && s.division > 1) {
            if (s.division > 64) return faceShape(m, i, s.start, xs, ys);
            // The division points on the circle through the ends and the handle.
            HandleCircle c;
            if (!handleCircle(s, a, b, c)) return faceShape(m, i, s.start, xs, ys);
            for (int k = 1; k < s.division; ++k) {
                const double f =
                    RTriangleMesh::calcGridPoint(static_cast<double>(k) / s.division, s.bias);
                xs.push_back(c.cx + c.r * std::cos(c.t0 + 2 * c.half * f));
                ys.push_back(c.cy + c.r * std::sin(c.t0 + 2 * c.half * f));
            }
        }
        xs.push_back(b.x);
        ys.push_back(b.y);
    });
}

// A drawing that crosses itself both as drawn and as checked has no faces in
// either (the checks do not see an undivided arc, and a cut of one makes
// chords no check has met): the outlines are then not counted.
inline bool facesUndecided(const RTriangleMesh& m) {
    return crossingAsDrawn(m) && crossingAsChecked(m);
}

// "" when no position lies inside two outlines of one connected piece,
// otherwise where one does. The shapes are those of faceShape; each outline
// is tested at a position just inside the middle of each of its sides,
// nearer that side than any other segment.
// Drawings whose segments cross as drawn are not measured (checkCrossing
// false: the caller knows they do not cross).
inline std::string overlapFault(const RTriangleMesh& m, bool checkCrossing = true) {
    if (checkCrossing && crossingAsDrawn(m)) return "";
    const size_t ns = m.segments.size(), no = m.outlines.size();
    std::vector<int> parent(m.points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int p) {
        while (parent[p] != p)
            p = parent[p] = parent[parent[p]];
        return p;
    };
    for (const RSegment& s : m.segments)
        parent[root(s.start)] = root(s.end);
    std::vector<std::vector<double>> sx(ns), sy(ns);
    for (size_t i = 0; i < ns; ++i)
        faceShape(m, static_cast<int>(i), m.segments[i].start, sx[i], sy[i]);
    struct Shape {
        std::vector<double> x, y;
        double x0, y0, x1, y1, area;
        int piece;
    };
    std::vector<Shape> shapes(no);
    for (size_t k = 0; k < no; ++k) {
        const std::vector<int> pts = outlinePoints(m, k);
        if (pts.empty()) return "outline " + std::to_string(k) + " is no closed chain";
        Shape& sh = shapes[k];
        for (size_t i = 0; i < pts.size(); ++i) {
            std::vector<double> xs, ys;
            faceShape(m, m.outlines[k].segments[i], pts[i], xs, ys);
            sh.x.insert(sh.x.end(), xs.begin(), xs.end() - 1);
            sh.y.insert(sh.y.end(), ys.begin(), ys.end() - 1);
        }
        sh.x0 = *std::min_element(sh.x.begin(), sh.x.end());
        sh.x1 = *std::max_element(sh.x.begin(), sh.x.end());
        sh.y0 = *std::min_element(sh.y.begin(), sh.y.end());
        sh.y1 = *std::max_element(sh.y.begin(), sh.y.end());
        sh.area = 0;
        for (size_t i = 0; i < sh.x.size(); ++i) {
            const size_t j = (i + 1) % sh.x.size();
            sh.area +=
                (sh.x[i] - sh.x0) * (sh.y[j] - sh.y0) - (sh.x[j] - sh.x0) * (sh.y[i] - sh.y0);
        }
        sh.piece = root(pts[0]);
        // Sides closer than the coordinates' steps: nothing to measure.
        if (!(std::fabs(sh.area) > 0)) return "";
    }
    auto winding = [](const Shape& sh, double x, double y) {
        if (x < sh.x0 || x > sh.x1 || y < sh.y0 || y > sh.y1) return 0;
        int w = 0;
        const size_t n = sh.x.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const double cr =
                (sh.x[j] - sh.x[i]) * (y - sh.y[i]) - (x - sh.x[i]) * (sh.y[j] - sh.y[i]);
            if (sh.y[i] <= y) {
                if (sh.y[j] > y && cr > 0) ++w;
            } else if (sh.y[j] <= y && cr < 0) {
                --w;
            }
        }
        return w;
    };
    auto pieceDistance = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(px - ax - t * dx, py - ay - t * dy);
    };
    for (size_t k = 0; k < no; ++k) {
        for (int si : m.outlines[k].segments) {
            if (std::count(m.outlines[k].segments.begin(), m.outlines[k].segments.end(), si) > 1)
                continue; // a bridge has the region on both sides
            const std::vector<double>& xs = sx[si];
            const std::vector<double>& ys = sy[si];
            const size_t mid = (xs.size() - 2) / 2;
            const double mx = (xs[mid] + xs[mid + 1]) / 2, my = (ys[mid] + ys[mid + 1]) / 2;
            const double dx = xs[mid + 1] - xs[mid], dy = ys[mid + 1] - ys[mid];
            const double len = std::hypot(dx, dy);
            if (!(len > 0)) continue;
            double room = 0.01 * len;
            for (size_t j = 0; j < ns; ++j) {
                if (static_cast<int>(j) == si) continue;
                for (size_t i = 0; i + 1 < sx[j].size(); ++i)
                    room = std::min(room, 0.25 * pieceDistance(mx, my, sx[j][i], sy[j][i],
                                                               sx[j][i + 1], sy[j][i + 1]));
            }
            double px = mx - dy / len * room, py = my + dx / len * room;
            if (winding(shapes[k], px, py) == 0) {
                px = mx + dy / len * room;
                py = my - dx / len * room;
            }
            if (winding(shapes[k], px, py) == 0) continue;
            for (size_t j = 0; j < no; ++j)
                if (j != k && shapes[j].piece == shapes[k].piece && winding(shapes[j], px, py) != 0)
                    return "(" + std::to_string(px) + ", " + std::to_string(py) +
                           ") beside segment " + std::to_string(si) + " lies inside outlines " +
                           std::to_string(k) + " and " + std::to_string(j);
        }
    }
    return "";
}

// Both checks: the faces are there once each, and no two overlap.
inline std::string facesFault(const RTriangleMesh& m, bool checkCrossing = true) {
    std::string why = faceFault(m);
    if (why.empty()) why = overlapFault(m, checkCrossing);
    return why;
}

} // namespace edtest
