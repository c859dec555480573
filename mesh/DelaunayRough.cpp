// Rough mesh: the drawing's boundary points in a Delaunay triangulation, every
// boundary piece recovered as a marked edge, the outside cells removed.
#include "mesh/DelaunayKernel.h"
#include "mesh/EarCorners.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {
const char* const kNeverHappened = "This is never happened.";

std::string upperAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

using meshrecovery::EarCorners;
using meshturn::exactTurn;

// Where the division points of a segment lie, k of n.
struct Geometry {
    double cx = 0.0, cy = 0.0, theta = 0.0;
    bool huge = false; // placed from the chord
};

Geometry geometryOf(const std::vector<RPoint>& pts, const RSegment& s) {
    Geometry g;
    if (s.radius != 0.0) {
        const RPoint& S = pts[s.start];
        const RPoint& E = pts[s.end];
        g.huge = RTriangleMesh::isHugeArc(s.radius, std::hypot(E.x - S.x, E.y - S.y));
        if (g.huge) return g;
        RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, s.radius, g.cx, g.cy);
        g.theta =
            RTriangleMesh::arccos(((E.x - g.cx) * (S.x - g.cx) + (E.y - g.cy) * (S.y - g.cy)) /
                                  (s.radius * s.radius));
    }
    return g;
}

void placeOn(const std::vector<RPoint>& pts, const RSegment& s, const Geometry& g, int k, int n,
             double& x, double& y) {
    const RPoint& S = pts[s.start];
    const RPoint& E = pts[s.end];
    double t = RTriangleMesh::calcGridPoint(static_cast<double>(k) / n, s.bias);
    if (g.huge) {
        RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, s.radius, t, x, y);
    } else if (s.radius != 0.0) {
        RDelaunayKernel::turnAbout(S.x, S.y, g.cx, g.cy, t * g.theta, s.radius, x, y);
    } else {
        x = S.x + t * (E.x - S.x);
        y = S.y + t * (E.y - S.y);
    }
}
} // namespace

long long RDelaunayKernel::drawnPointEstimate(int& type) const {
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int npts = static_cast<int>(pts.size());
    // The boundary points the rough mesh inserts (the drawing's checks keep
    // them apart, so none is shared but the segments' ends), the extreme
    // division lengths as it takes them, and twice each segment's share of
    // the signed area of a path that walks it from start to end.
    long long rough = 0;
    std::vector<unsigned char> isEnd(pts.size(), 0);
    std::vector<double> twiceArea(segs.size(), 0.0);
    double minDiv = 1e35, maxDiv = 0.0;
    // Areas are summed about the middle of the drawing, where they keep their digits.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const RPoint& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const double rx = 0.5 * x0 + 0.5 * x1, ry = 0.5 * y0 + 0.5 * y1;
    for (size_t si = 0; si < segs.size(); ++si) {
        const RSegment& s = segs[si];
        if (s.start < 0 || s.start >= npts || s.end < 0 || s.end >= npts || s.division < 1) {
            type = refinementType(meshType, 1e35, 0.0);
            return 0;
        }
        for (int p : {s.start, s.end})
            if (!isEnd[p]) {
                isEnd[p] = 1;
                ++rough;
            }
        const RPoint& S = pts[s.start];
        const RPoint& E = pts[s.end];
        const Geometry g = geometryOf(pts, s);
        const int n = s.division;
        rough += n - 1;
        double px = S.x, py = S.y, sum = 0.0;
        for (int k = 1; k <= n; ++k) {
            double x = E.x, y = E.y;
            if (k < n) placeOn(pts, s, g, k, n, x, y);
            const double d = std::hypot(x - px, y - py);
            if (d > maxDiv) maxDiv = d;
            if (d < minDiv) minDiv = d;
            sum += cross(px - rx, py - ry, x - rx, y - ry);
            px = x;
            py = y;
        }
        twiceArea[si] = sum;
    }
    type = refinementType(meshType, minDiv, maxDiv);

    // The domain is what an odd number of paths wind around. The largest path
    // winds around no other one: the domain holds at least its area less
    // the areas of all the others.
    std::vector<unsigned char> used(segs.size(), 0);
    double largest = 0.0, others = 0.0;
    for (const RPath& path : mesh->paths) {
        if (path.segments.empty()) return 0;
        double sum = 0.0;
        int at = -1;
        for (size_t i = 0; i < path.segments.size(); ++i) {
            const int si = path.segments[i];
            // A segment walked twice makes a path whose area means nothing here.
            if (si < 0 || si >= static_cast<int>(segs.size()) || used[si]) return 0;
            used[si] = 1;
            const RSegment& s = segs[si];
            const bool forward = i == 0 || s.start == at;
            if (!forward && s.end != at) return 0;
            sum += forward ? twiceArea[si] : -twiceArea[si];
            at = forward ? s.end : s.start;
        }
        const double a = std::fabs(sum) * 0.5;
        if (!(a < 1e300)) return 0;
        if (a > largest) {
            others += largest;
            largest = a;
        } else {
            others += a;
        }
    }
    // Summed otherwise than over the rough mesh's cells: a margin for the
    // rounding keeps this estimate below that one.
    const double area = std::max(0.0, (largest - others) * (1.0 - 1e-9));
    return pointEstimate(type, rough, area, minDiv, maxDiv);
}

int RDelaunayKernel::AddIntegTable1(const std::string& label, int row, int gridPoint) {
    if (row < 0) {
        const std::string key = upperAscii(label);
        row = -1;
        for (int i = 0; i < static_cast<int>(integTable1.size()); ++i) {
            if (upperAscii(integTable1[i].name) == key) {
                row = i;
                break;
            }
        }
        if (row < 0) {
            integTable1.push_back(RIntegral{label, {}});
            row = static_cast<int>(integTable1.size()) - 1;
        }
        // A further run of the label: close the previous one.
        std::vector<int>& list = integTable1[row].list;
        if (!list.empty()) list.back() = -list.back();
    }
    integTable1[row].list.push_back(gridPoint);
    return row;
}

void RDelaunayKernel::removeOuterTriangle() {
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    // The winding count decides for centres clear of every path.
    pathWalks.assign(mesh->paths.size(), OutlineWalk{});
    for (size_t k = 0; k < pathWalks.size(); ++k)
        pathWalk(mesh->paths[k], pathWalks[k]);
    struct Clear {
        std::vector<OutlineWalk>& w;
        ~Clear() { w = {}; }
    } clear{pathWalks};
    const int total = static_cast<int>(cells.size());
    auto centre = [&](int i, double& gx, double& gy) {
        const RCellTriangle& c = cells[i];
        gx = (gp[c.vertex[0]].x + gp[c.vertex[1]].x + gp[c.vertex[2]].x) / 3.0;
        gy = (gp[c.vertex[0]].y + gp[c.vertex[1]].y + gp[c.vertex[2]].y) / 3.0;
    };
    // A cell is inside as its centre is, where the winding count tells it
    // clear of every path. A sliver between boundary points that lie a
    // rounding step off their drawn line (far from the origin) has its
    // centre within rounding of the path, on either side of it: such a
    // cell takes the side most of the cells take that it reaches without
    // crossing a marked edge.
    std::vector<signed char> told(total, -1); // 1 inside, 0 outside, -1 not told
    std::vector<signed char> guess(total, -1); // the centre's side where not told
    for (int i = 0; i < total; ++i) {
        if ((i & 0xFFF) == 0 && stopped()) return;
        double gx, gy;
        centre(i, gx, gy);
        int count = 0;
        bool clear = !pathWalks.empty();
        for (size_t k = 0; k < pathWalks.size() && clear; ++k) {
            if (mesh->paths[k].segments.empty()) continue;
            const int r = windingOf(gx, gy, pathWalks[k]);
            if (r < 0) clear = false;
            count += r == 1;
        }
        if (clear) told[i] = static_cast<signed char>(count % 2);
        else guess[i] = static_cast<signed char>(enclosePath(gx, gy) % 2);
    }
    std::vector<int> part(total, -1);
    std::vector<int> votes; // per part: inside votes minus outside votes
    std::vector<int> todo;
    for (int i = 0; i < total; ++i) {
        if (part[i] >= 0) continue;
        const int id = static_cast<int>(votes.size());
        votes.push_back(0);
        part[i] = id;
        todo.assign(1, i);
        while (!todo.empty()) {
            const int c = todo.back();
            todo.pop_back();
            const int side = told[c] >= 0 ? told[c] : guess[c];
            votes[id] += side == 1 ? 1 : -1;
            for (int k = 0; k < 3; ++k) {
                const int d = cells[c].neighbor[k];
                if (d < 0 || d >= total || cells[c].boundary[k] >= 0 || part[d] >= 0) continue;
                part[d] = id;
                todo.push_back(d);
            }
        }
    }
    std::vector<int> origin(total);
    for (int i = 0; i < total; ++i)
        origin[i] = i;
    int i = 0;
    for (int step = 1; i < static_cast<int>(cells.size()); ++step) {
        if ((step & 0xFFF) == 0 && stopped()) return;
        const int o = origin[i];
        bool inside;
        if (told[o] >= 0) {
            inside = told[o] == 1;
        } else if (votes[part[o]] != 0) {
            inside = votes[part[o]] > 0;
        } else {
            inside = guess[o] == 1;
        }
        if (inside) {
            ++i;
        } else {
            deleteTriangle(i);
            origin[i] = origin.back(); // the last cell took its place
            origin.pop_back();
        }
    }
}

void RDelaunayKernel::roughMesh() {
    showStage("rough mesh");
    stopIndex();
    mesh->gridPoints.clear();
    mesh->cells.clear();
    cellOrder.clear();
    integTable1.clear();
    integTable2.clear();
    stackCount = 0;
    // The ordered cell list as the refinements keep it; handed back in order at the end.
    OrderScope order(*this);

    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int nseg = static_cast<int>(segs.size());

    auto geometry = [&](const RSegment& s) { return geometryOf(pts, s); };
    auto place = [&](const RSegment& s, const Geometry& g, int k, int n, double& x, double& y) {
        placeOn(pts, s, g, k, n, x, y);
    };

    // Open bounds, so that a drawing lying wholly beyond 1e30 gets its own box.
    bxmax = bymax = -std::numeric_limits<double>::infinity();
    bxmin = bymin = std::numeric_limits<double>::infinity();
    auto include = [&](double x, double y) {
        if (x > bxmax) bxmax = x;
        if (y > bymax) bymax = y;
        if (x < bxmin) bxmin = x;
        if (y < bymin) bymin = y;
    };
    for (const RSegment& s : segs) {
        include(pts[s.start].x, pts[s.start].y);
        Geometry g = geometry(s);
        int n = s.radius == 0.0 ? 1 : s.division;
        for (int k = 1; k <= n; ++k) {
            double x, y;
            place(s, g, k, n, x, y);
            include(x, y);
        }
    }
    if (stopped()) return;

    const double W = bxmax - bxmin, H = bymax - bymin;
    flatDrawing = std::max(W, H) > kFlatAspect * std::min(W, H);
    auto corner = [&](double x, double y) {
        RGridPoint g;
        g.x = x;
        g.y = y;
        g.kind = 0;
        g.code = -1;
        g.drawnPoint = -1;
        g.size = 0.0;
        mesh->gridPoints.push_back(g);
    };
    corner((bxmax + bxmin) * 0.5, bymin + 2.1 * H);
    corner(bxmin - 0.6 * W, bymin - 0.03 * H);
    corner(bxmax + 0.6 * W, bymin - 0.03 * H);
    RCellTriangle c0;
    for (int k = 0; k < 3; ++k) {
        c0.vertex[k] = k;
        c0.neighbor[k] = c0.opposite[k] = c0.boundary[k] = -1;
    }
    c0.keyEdge = -1;
    c0.aux1 = -1;
    c0.aux2 = 0;
    mesh->cells.push_back(c0);
    startIndex();

    flushKeys();
    maxDivLength = 0.0;
    minDivLength = 1e35;
    auto takeLength = [&](double d) {
        if (d > maxDivLength) maxDivLength = d;
        if (d < minDivLength) {
            flushKeys(); // the keys waiting so far were asked for under the old length
            minDivLength = d;
        }
    };
    // A boundary point: the grid point already there, or a new one; -1 when
    // neither (the drawing's checks keep that from happening).
    auto boundaryPoint = [&](double x, double y, int drawn, int code, double size) {
        int c = -1, oc = -1, k = -1, ok = -1;
        if (WhereIsThisPt(x, y, c, oc, k, ok) == 1) return k;
        if (MeshInsertPoint(x, y, drawn, 2, code, size) == 0)
            return static_cast<int>(mesh->gridPoints.size()) - 1;
        if (WhereIsThisPt(x, y, c, oc, k, ok) == 1) return k;
        // Finely divided boundaries leave long, thin cells whose edges pass
        // within the tolerance of a later boundary point without holding it.
        if (insertInHoldingCell(x, y, drawn, 2, code, size) == 0)
            return static_cast<int>(mesh->gridPoints.size()) - 1;
        fail(kNeverHappened);
        return -1;
    };

    for (int si = 0; si < nseg; ++si) {
        const RSegment& s = segs[si];
        const RPoint& S = pts[s.start];
        const RPoint& E = pts[s.end];
        const Geometry g = geometry(s);
        const int n = s.division;
        const bool labelled = !s.label.empty();

        int prev = boundaryPoint(S.x, S.y, s.start, S.code, mesh->calcDeltaLength(1, si));
        if (prev < 0) return;
        int row = -1;
        if (labelled) row = AddIntegTable1(s.label, -1, prev);
        if (stopped()) return;

        double px = S.x, py = S.y;
        for (int k = 1; k <= n - 1; ++k) {
            double x, y;
            place(s, g, k, n, x, y);
            double size = std::hypot(x - px, y - py);
            takeLength(size);
            int q = boundaryPoint(x, y, -1, s.boundaryCode, size);
            if (q < 0) return;
            forceBoundary(prev, q, 1, si);
            if (labelled) AddIntegTable1(s.label, row, q);
            if (stopped()) return;
            prev = q;
            px = x;
            py = y;
        }
        double size = std::hypot(E.x - px, E.y - py);
        takeLength(size);
        int e = boundaryPoint(E.x, E.y, s.end, E.code, size);
        if (e < 0) return;
        if (stopped()) return;
        if (labelled) AddIntegTable1(s.label, row, e);
        forceBoundary(prev, e, 1, si);
        if (stopped()) return;
        showProgress(4 * si / nseg);
    }

    for (int p : innerPoints) {
        if (p < 0 || p >= static_cast<int>(pts.size())) continue;
        MeshInsertPoint(pts[p].x, pts[p].y, p, 3, pts[p].code, minDivLength);
        if (stopped()) return;
    }
    removeOuterTriangle();
    if (stopped()) return;
    showProgress(4);
}

// ---------------------------------------------------------------------------
// Boundary edge recovery

void RDelaunayKernel::forceBoundary(int a, int b, int side, int segment) {
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    // After a Cancel the flips of the last insertion may have been left
    // unfinished: the mesh is thrown away, so nothing is recovered on it.
    if (a == b || stopped()) return;
    const int ncells = static_cast<int>(cells.size());

    int firstSlot = -1;
    int cur = firstCellOf(b, firstSlot);
    if (cur < 0) {
        fail(kNeverHappened);
        return;
    }
    auto crosses = [&](int p, int q) {
        return RTriangleMesh::crossCheck(gp[a].x, gp[a].y, gp[b].x, gp[b].y, gp[p].x, gp[p].y,
                                         gp[q].x, gp[q].y);
    };
    auto sideOf = [&](int x) {
        return cross(gp[x].x - gp[b].x, gp[x].y - gp[b].y, gp[a].x - gp[b].x, gp[a].y - gp[b].y) *
               side;
    };
    auto listFor = [&](int x) -> std::vector<RPoly>& {
        return sideOf(x) < 0.0 ? polygons2 : polygons1;
    };
    auto entry = [&](int x, const RCellTriangle& c, int slot) {
        return RPoly{x, c.neighbor[slot], c.opposite[slot], c.boundary[slot]};
    };

    // Turn around b until the piece is an edge or the cell whose far edge it crosses.
    int markCell = -1;
    {
        const RCellTriangle& c = cells[cur];
        int kb = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], b);
        int w = c.vertex[(kb + 2) % 3];
        bool found = false;
        for (int step = 0; step <= ncells; ++step) {
            const RCellTriangle& C = cells[cur];
            kb = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], b);
            int kw = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], w);
            if (kb < 0 || kw < 0) break;
            int ku = 3 - kb - kw;
            int u = C.vertex[ku];
            if (w == a) {
                markCell = cur;
                found = true;
                break;
            }
            if (crosses(u, w) && C.neighbor[kb] >= 0) {
                found = true;
                break;
            }
            int next = C.neighbor[ku];
            int nextW = C.opposite[ku];
            if (next < 0 || nextW < 0) break;
            cur = next;
            w = nextW;
        }
        if (!found) {
            fail(kNeverHappened);
            return;
        }
    }

    if (markCell < 0) {
        // Collect the crossed cells and the corners on either side of the piece.
        std::vector<int> crossed;
        polygons1.clear();
        polygons2.clear();
        const RCellTriangle& C = cells[cur];
        const int k = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], b);
        const int V = C.vertex[(k + 1) % 3];
        const int Wc = C.vertex[(k + 2) % 3];
        std::vector<RPoly>& sideV = listFor(V);
        std::vector<RPoly>& sideW = (&sideV == &polygons1) ? polygons2 : polygons1;
        sideV.push_back(entry(V, C, (k + 2) % 3));
        sideW.push_back(entry(Wc, C, (k + 1) % 3));
        crossed.push_back(cur);
        int prevCell = cur;
        int d = C.neighbor[k];
        crossed.push_back(d);
        bool closed = false;
        for (int step = 0; step <= ncells; ++step) {
            const RCellTriangle& D = cells[d];
            int back = backSlot(d, prevCell, -1);
            if (back < 0) break;
            const int kx = back;
            const int X = D.vertex[kx];
            if (X == a) {
                closed = true;
                break;
            }
            std::vector<RPoly>& list = listFor(X);
            const int k1 = (kx + 1) % 3, k2 = (kx + 2) % 3;
            const int X1 = D.vertex[k1];
            int across;
            if (crosses(X, X1)) {
                list.push_back(entry(X, D, k1)); // edge X-X2
                across = k2;                     // continue across X-X1
            } else {
                list.push_back(entry(X, D, k2)); // edge X-X1
                across = k1;                     // continue across X-X2
            }
            int next = D.neighbor[across];
            if (next < 0) break;
            prevCell = d;
            d = next;
            crossed.push_back(d);
        }
        if (!closed) {
            fail(kNeverHappened);
            return;
        }
        {
            const RCellTriangle& D = cells[d];
            const int V1 = polygons1.back().vertex;
            const int V2 = polygons2.back().vertex;
            const int s1 = getSubScr(D.vertex[0], D.vertex[1], D.vertex[2], V1);
            const int s2 = getSubScr(D.vertex[0], D.vertex[1], D.vertex[2], V2);
            if (s1 < 0 || s2 < 0) {
                fail(kNeverHappened);
                return;
            }
            polygons1.push_back(entry(a, D, s2)); // edge a-V1, opposite V2
            polygons1.push_back(RPoly{b, -1, -1, segment});
            polygons2.push_back(entry(a, D, s1)); // edge a-V2, opposite V1
            polygons2.push_back(RPoly{b, -1, -1, segment});
        }
        dividePolygon(crossed, a, b, side);
        // A Cancel heard while the cutting was worked out left the cells as they were.
        if (stopped()) return;

        double mx = (gp[a].x + gp[b].x) * 0.5, my = (gp[a].y + gp[b].y) * 0.5;
        int c = -1, oc = -1, kk = -1, ok = -1;
        if (WhereIsThisPt(mx, my, c, oc, kk, ok) != -2 || edgeSlot(c, a, b) < 0) {
            // Along a finely divided, nearly straight boundary the midpoint
            // also lies within the tolerance of long, thin cells' edges, and
            // a lower-numbered one of those may answer the location: the
            // piece is then looked for among the cells themselves.
            c = filledEdgeCell(a, b, segment);
            if (c < 0) {
                // The piece could not be made an edge: meshing on would leave
                // the boundary open, so the generation ends here.
                fail(kNeverHappened);
                return;
            }
        }
        markCell = c;
    }

    // Mark the edge on both of its cells.
    int slot = edgeSlot(markCell, a, b);
    if (slot < 0) {
        fail(kNeverHappened);
        return;
    }
    const int other = cells[markCell].neighbor[slot];
    cells[markCell].boundary[slot] = segment;
    rekey(markCell);
    if (other >= 0) {
        int j = edgeSlot(other, a, b);
        if (j >= 0) {
            cells[other].boundary[j] = segment;
            rekey(other);
        }
    }
}

const std::vector<int>& RDelaunayKernel::cellsAt(int p, std::vector<int>& all) {
    if (indexReady() && closedFan(p, fan)) return fan;
    all.resize(mesh->cells.size());
    for (size_t c = 0; c < all.size(); ++c)
        all[c] = static_cast<int>(c);
    return all;
}

int RDelaunayKernel::filledEdgeCell(int a, int b, int segment) {
    const auto& cells = mesh->cells;
    std::vector<int> all;
    int best = -1;
    for (int c : cellsAt(b, all)) {
        const int k = edgeSlot(c, a, b);
        if (k >= 0 && cells[c].boundary[k] == segment && (best < 0 || c < best)) best = c;
    }
    return best;
}

void RDelaunayKernel::dividePolygon(std::vector<int>& crossed, int a, int b, int side) {
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;

    // The corner test of the cutting: corner p1 between p0 and p2 of side t
    // is cut when it turns the polygon's way and, unless strict, lies off
    // its neighbours' line by more than the tolerance.
    auto cornerPasses = [&](int p0, int p1, int p2, int t, bool strict) {
        const RGridPoint& g0 = gp[p0];
        const RGridPoint& g1 = gp[p1];
        const RGridPoint& g2 = gp[p2];
        const double c = cross(g1.x - g0.x, g1.y - g0.y, g2.x - g0.x, g2.y - g0.y) * side;
        return strict ? (t == 0 ? c > 0.0 : c < 0.0)
                      : !mesh->isOnSimpleLine(g1.x, g1.y, g0.x, g0.y, g2.x, g2.y) &&
                            (t == 0 ? c > 0.0 : c <= 0.0);
    };
    // The turn of the last three corners.
    auto lastTurn = [&](const EarCorners& v) {
        const int e0 = v.first(), e1 = v.next(e0), e2 = v.next(e1);
        const RGridPoint& g0 = gp[v.vertex(e0)];
        const RGridPoint& g1 = gp[v.vertex(e1)];
        const RGridPoint& g2 = gp[v.vertex(e2)];
        return exactTurn(g0.x, g0.y, g1.x, g1.y, g2.x, g2.y);
    };
    // Long searches hear Cancel now and then.
    int steps = 0;
    auto heard = [&] { return (++steps & 0xFF) == 0 && stopped(); };
    // The corner cutting, played on the corners alone: true when it ends and
    // every cell it makes is a whole ear; `cuts` then holds, cut by cut, the
    // corner before the one cut (by its place in the list). The candidate
    // moves on as in a list that the cut corner is erased from: to the
    // corner after the cut one, or one further when the cut corner stood
    // first in the list. False when stopped too.
    auto cutsCleanly = [&](const std::vector<RPoly>& list, int t, int turn, std::vector<int>& cuts) {
        EarCorners v(gp, list);
        int i = v.first(), misses = 0;
        // Corners closer than the tolerance to the line of their neighbours
        // (a finely divided, gently curved boundary) can leave no corner that
        // passes; then a corner that strictly turns the polygon's way is cut.
        bool strict = false;
        while (v.size() > 3) {
            if (heard()) return false;
            const int i1 = v.next(i), i2 = v.next(i1);
            if (cornerPasses(v.vertex(i), v.vertex(i1), v.vertex(i2), t, strict)) {
                if (!v.wholeEar(i, turn)) return false;
                cuts.push_back(i);
                const bool wrapped = i1 == v.first();
                v.erase(i1);
                misses = 0;
                i = wrapped ? v.next(i2) : i2;
                continue;
            }
            if (++misses >= v.size()) {
                if (strict) return false;
                strict = true;
                misses = 0;
            }
            i = i1;
        }
        return v.size() < 3 || lastTurn(v) == turn;
    };
    // Fills the polygon by cutting whole ears only, judged exactly; a simple
    // polygon always has one. False when none is left (not simple) or when
    // stopped. The search goes on from the ear's first corner, or from its
    // last when the cut corner stood first in the list.
    auto fillsByEars = [&](const std::vector<RPoly>& list, int turn, std::vector<int>& cuts) {
        EarCorners v(gp, list);
        int i = v.first();
        while (v.size() > 3) {
            const int n = v.size();
            int tries = 0;
            while (tries < n && !v.wholeEar(i, turn)) {
                if (heard()) return false;
                i = v.next(i);
                ++tries;
            }
            if (tries == n) return false;
            cuts.push_back(i);
            const int i1 = v.next(i), i2 = v.next(i1);
            const bool wrapped = i1 == v.first();
            v.erase(i1);
            if (wrapped) i = i2;
        }
        return v.size() != 3 || lastTurn(v) == turn;
    };

    // How each side is cut is settled before any cell goes, so that a Cancel
    // heard meanwhile leaves the mesh as it was.
    std::vector<int> cuts[2];
    for (int t = 0; t < 2; ++t) {
        const std::vector<RPoly>& list = t == 0 ? polygons1 : polygons2;
        const int turn = t == 0 ? side : -side; // the exact turn of a cell's corners
        if (!cutsCleanly(list, t, turn, cuts[t])) {
            if (stopped()) return;
            // Far from the origin a tilted boundary's division points lie a
            // rounding step off their line, more than the tolerance: the
            // corner test then leaves corners it cannot cut or cuts cells
            // that overlap. Such a polygon is filled by whole ears.
            cuts[t].clear();
            if (!fillsByEars(list, turn, cuts[t])) {
                if (!stopped()) fail(kNeverHappened);
                return;
            }
        }
    }

    // A removal moves the last cell into the freed place: the later entries
    // of the crossed list and the polygons' neighbours that named it follow.
    if (crossed.size() <= 64) {
        for (size_t i = 0; i < crossed.size(); ++i) {
            const int g = crossed[i];
            deleteTriangle(g);
            const int moved = static_cast<int>(cells.size());
            for (size_t j = i + 1; j < crossed.size(); ++j)
                if (crossed[j] == moved) crossed[j] = g;
        }
    } else {
        // Many crossed cells: each one's namings are found by the cell, not
        // by a scan of the lists; the polygons stay out of the removal's own.
        std::vector<RPoly> sides[2];
        sides[0].swap(polygons1);
        sides[1].swap(polygons2);
        const int inCrossed = static_cast<int>(crossed.size());
        std::unordered_map<int, std::vector<int>> namedAt; // cell -> namings
        for (int j = 0; j < inCrossed; ++j)
            namedAt[crossed[j]].push_back(j);
        for (int t = 0, base = inCrossed; t < 2; base += static_cast<int>(sides[t].size()), ++t)
            for (size_t k = 0; k < sides[t].size(); ++k)
                namedAt[sides[t][k].neighbor].push_back(base + static_cast<int>(k));
        auto naming = [&](int j) -> int& {
            if (j < inCrossed) return crossed[j];
            j -= inCrossed;
            const int n0 = static_cast<int>(sides[0].size());
            return j < n0 ? sides[0][j].neighbor : sides[1][j - n0].neighbor;
        };
        for (int i = 0; i < inCrossed; ++i) {
            const int g = crossed[i];
            deleteTriangle(g);
            const int moved = static_cast<int>(cells.size());
            if (moved == g) continue;
            const auto it = namedAt.find(moved);
            if (it == namedAt.end()) continue;
            const std::vector<int> names = std::move(it->second);
            namedAt.erase(it);
            std::vector<int>& now = namedAt[g];
            for (const int j : names) {
                if (j <= i) continue; // crossed entries already taken
                naming(j) = g;
                now.push_back(j);
            }
        }
        polygons1.swap(sides[0]);
        polygons2.swap(sides[1]);
    }
    stackCount = 0;

    auto addCell = [&](int t, const RPoly& p0, const RPoly& p1, const RPoly& p2, const RPoly& e12,
                       const RPoly* e20, const RPoly& e01) {
        RCellTriangle c;
        c.vertex[t] = p0.vertex;
        c.vertex[1 - t] = p1.vertex;
        c.vertex[2] = p2.vertex;
        auto set = [&](int slot, const RPoly* e) {
            c.neighbor[slot] = e ? e->neighbor : -1;
            c.opposite[slot] = e ? e->opposite : -1;
            c.boundary[slot] = e ? e->boundary : -1;
        };
        set(t, &e12);    // edge p1-p2, opposite p0
        set(1 - t, e20); // edge p2-p0, opposite p1
        set(2, &e01);    // edge p0-p1, opposite p2
        c.aux2 = 9;
        c.keyEdge = -1;
        cells.push_back(c);
        const int n = static_cast<int>(cells.size()) - 1;
        noteCell(n);
        cells[n].aux1 = getDirection(cells[n].vertex[0], cells[n].vertex[1], cells[n].vertex[2]);
        keyAndFile(n);
        linkNextTriangle(n);
        push(n);
        return n;
    };

    for (int t = 0; t < 2; ++t) {
        std::vector<RPoly>& list = t == 0 ? polygons1 : polygons2;
        // The corners still in the polygon, linked in list order round again.
        const int n = static_cast<int>(list.size());
        std::vector<int> after(n);
        for (int k = 0; k < n; ++k)
            after[k] = (k + 1) % n;
        int head = 0;
        // Each cut makes the ear at the corner after i a cell; the corner
        // after that then describes the edge that closes the rest.
        for (const int i : cuts[t]) {
            const int i1 = after[i], i2 = after[i1];
            const RPoly p0 = list[i], p1 = list[i1], p2 = list[i2];
            const int nc = addCell(t, p0, p1, p2, p2, nullptr, p1);
            RPoly& e = list[i2];
            e.neighbor = nc;
            e.opposite = p1.vertex;
            e.boundary = -1;
            after[i] = i2;
            if (i1 == head) head = i2;
        }
        // A plan cuts a polygon of more than three corners down to three.
        if (n - static_cast<int>(cuts[t].size()) == 3) {
            const RPoly last[3] = {list[head], list[after[head]], list[after[after[head]]]};
            list.assign(last, last + 3);
            addCell(t, list[0], list[1], list[2], list[2], &list[0], list[1]);
        }
    }
    setAgainstTriangle(a, b);
    swapTriangle();
}

void RDelaunayKernel::setAgainstTriangle(int p, int q) {
    flushKeys();
    auto& cells = mesh->cells;
    int found[2] = {-1, -1}, slots[2] = {-1, -1};
    int count = 0;
    std::vector<int> all;
    // Every cell with edge p-q has corner p; taken in index order.
    const std::vector<int>& scan = cellsAt(p, all);
    if (&scan == &fan) std::sort(fan.begin(), fan.end());
    for (int c : scan) {
        int k = edgeSlot(c, p, q);
        if (k < 0) continue;
        if (count < 2) {
            found[count] = c;
            slots[count] = k;
        }
        ++count;
    }
    if (count != 2) return;
    for (int i = 0; i < 2; ++i) {
        const int me = found[i], other = found[1 - i];
        cells[me].neighbor[slots[i]] = other;
        cells[me].opposite[slots[i]] = cells[other].vertex[slots[1 - i]];
    }
}
