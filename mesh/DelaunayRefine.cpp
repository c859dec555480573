// Refinement: lattice, boundary layer and graded point insertion, smoothing,
// and the removal of points that only three cells surround.
#include "mesh/DelaunayKernel.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
const double kPi = 3.14159265358979;
const double kSin60 = 0.866025403784;
} // namespace

int RDelaunayKernel::refinementType(int meshType, double minDiv, double maxDiv) {
    switch (meshType) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return minDiv / maxDiv > 0.5 ? 1 : 4;
    }
}

// ---------------------------------------------------------------------------
// Stars, smoothing, point removal

double RDelaunayKernel::getNeighborhood(int p, std::vector<int>& ring, std::vector<int>& cellList) {
    if (!walkStar(p, ring, cellList)) return 0.0;
    const auto& gp = mesh->gridPoints;
    double best = 1e300;
    for (int q : ring)
        best = std::min(best, std::hypot(gp[q].x - gp[p].x, gp[q].y - gp[p].y));
    return best;
}

bool RDelaunayKernel::walkStar(int p, std::vector<int>& ring, std::vector<int>& cellList) {
    ring.clear();
    cellList.clear();
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    if (p < 0 || p >= static_cast<int>(gp.size())) return false;
    if (gp[p].kind != 1 && gp[p].kind != 3) return false;
    int j = -1;
    const int first = firstCellOf(p, j);
    if (first < 0) return false;
    int e = (j + 1) % 3;
    int r = cells[first].opposite[e];
    int c = cells[first].neighbor[e];
    // A star that does not close (a missing neighbour) is left empty.
    const size_t limit = cells.size() + 1;
    while (true) {
        if (r < 0 || c < 0 || ring.size() > limit) {
            ring.clear();
            cellList.clear();
            return false;
        }
        ring.push_back(r);
        cellList.push_back(c);
        const RCellTriangle& C = cells[c];
        int sp = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], p);
        int sr = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], r);
        if (sp < 0 || sr < 0 || sp == sr) {
            ring.clear();
            cellList.clear();
            return false;
        }
        int t = 3 - sp - sr;
        r = C.opposite[t];
        c = C.neighbor[t];
        if (r == ring[0]) break;
    }
    return true;
}

int RDelaunayKernel::checkCorrectPoint(const std::vector<int>& ring, double x, double y) {
    const auto& gp = mesh->gridPoints;
    const size_t n = ring.size();
    if (n == 0) return 0;
    // Fan triangle i is (x, y), ring point i - 1, ring point i; the first
    // closes the ring.
    double ref = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const RGridPoint& a = gp[ring[i == 0 ? n - 1 : i - 1]];
        const RGridPoint& b = gp[ring[i]];
        const double left = (a.x - x) * (b.y - y);
        const double right = (a.y - y) * (b.x - x);
        const double turn = left - right;
        // A move that flattens a fan triangle, or that lands on a neighbour,
        // would leave a cell without area: repeated splits and smoothing can
        // pile new points onto one spot that way.
        if (i == 0) {
            ref = turn;
            if (!(ref != 0.0)) return 0;
        } else if (!(turn * ref > 0.0)) {
            return 0;
        }
        // Within its rounding error the rounded turn can show one where the
        // corners lie on a line or turn the other way (a long, thin fan
        // triangle far from the origin): only a turn clear of it is taken.
        if (!(std::fabs(turn) > meshturn::turnErrorBound(left, right))) return 0;
    }
    for (int r : ring)
        if (mesh->isSamePt(gp[r].x, gp[r].y, x, y)) return 0;
    return 1;
}

double RDelaunayKernel::correctInnerPoint(int p) {
    auto& gp = mesh->gridPoints;
    if (p < 0 || p >= static_cast<int>(gp.size()) || gp[p].kind != 1) return 0.0;
    std::vector<int>& ring = starRing;
    std::vector<int>& cellList = starCells;
    walkStar(p, ring, cellList);
    const size_t n = ring.size();
    if (n == 0) return 0.0;
    const double px = gp[p].x, py = gp[p].y;
    double sw = 0.0, sx = 0.0, sy = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const RGridPoint& a = gp[ring[k]];
        const RGridPoint& b = gp[ring[(k + 1) % n]];
        double w = std::fabs(cross(a.x - px, a.y - py, b.x - px, b.y - py)) * 0.5;
        sw += w;
        sx += w * (px + a.x + b.x) / 3.0;
        sy += w * (py + a.y + b.y) / 3.0;
    }
    if (!(sw > 0.0)) return 0.0;
    const double cx = sx / sw, cy = sy / sw;
    if (!std::isfinite(cx) || !std::isfinite(cy)) return 0.0;
    if (checkCorrectPoint(ring, cx, cy) == 0) return 0.0;
    double d2 = (cx - px) * (cx - px) + (cy - py) * (cy - py);
    if (d2 < 0.0) d2 = 0.0;
    gp[p].x = cx;
    gp[p].y = cy;
    notePoint(p);
    for (int c : cellList)
        noteCell(c);
    stackCount = 0;
    for (int c : cellList) {
        rekey(c);
        push(c);
    }
    swapTriangle();
    return d2;
}

void RDelaunayKernel::deleteGridPoint(int i) {
    auto& gp = mesh->gridPoints;
    const int last = static_cast<int>(gp.size()) - 1;
    if (i < 0 || i > last) return;
    if (i != last) {
        gp[i] = gp[last];
        auto rename = [&](RCellTriangle& c) {
            for (int k = 0; k < 3; ++k) {
                if (c.vertex[k] == last) c.vertex[k] = i;
                if (c.opposite[k] == last) c.opposite[k] = i;
            }
        };
        auto& cells = mesh->cells;
        if (indexReady() && closedFan(last, fan)) {
            // The cells at `last` and their neighbours are all that name it.
            for (int d : fan)
                for (int k = 0; k < 3; ++k) {
                    const int n = cells[d].neighbor[k];
                    if (n >= 0 && n < static_cast<int>(cells.size())) rename(cells[n]);
                }
            for (int d : fan)
                rename(cells[d]);
            pointCell[i] = pointCell[last];
            mayOrphan(i); // it stands for `last` now, which may have had no cell
            pointIndex.add(i, gp[i].x, gp[i].y, gp[i].x, gp[i].y);
            if (i < static_cast<int>(pointBucket.size()))
                pointBucket[i] = pointIndex.bucket(gp[i].x, gp[i].y);
        } else {
            for (RCellTriangle& c : cells)
                rename(c);
            if (indexOn) {
                gp.pop_back();
                buildIndex();
                return;
            }
        }
    }
    gp.pop_back();
    indexedPoints = gp.size();
}

void RDelaunayKernel::CheckMaxAngle(int cell, double& key, int& edge) {
    const RCellTriangle& c = mesh->cells[cell];
    const auto& gp = mesh->gridPoints;
    key = 1e35;
    edge = -1;
    for (int k = 0; k < 3; ++k) {
        if (c.opposite[k] < 0 || c.boundary[k] >= 0) continue;
        const RGridPoint& o = gp[c.vertex[k]];
        const RGridPoint& p = gp[c.vertex[(k + 1) % 3]];
        const RGridPoint& q = gp[c.vertex[(k + 2) % 3]];
        double a2 = (p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y);
        double b2 = (q.x - o.x) * (q.x - o.x) + (q.y - o.y) * (q.y - o.y);
        double e2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        double cosv = (a2 + b2 - e2) * 0.5 / std::sqrt(a2) / std::sqrt(b2);
        if (cosv < key) {
            key = cosv;
            edge = k;
        }
    }
}

void RDelaunayKernel::deleteThreeCellPoints() {
    auto& cells = mesh->cells;
    std::vector<int> ring, cl;
    int i = 0;
    while (i < static_cast<int>(mesh->gridPoints.size())) {
        walkStar(i, ring, cl);
        if (cl.size() != 3) {
            ++i;
            continue;
        }
        int nb[3], op[3], bd[3], m[3];
        for (int k = 0; k < 3; ++k) {
            const RCellTriangle& C = cells[cl[k]];
            int j = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], i);
            nb[k] = C.neighbor[j];
            op[k] = C.opposite[j];
            bd[k] = C.boundary[j];
            m[k] = -1;
            for (int r = 0; r < 3; ++r)
                if (getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], ring[r]) < 0) m[k] = r;
        }
        if (m[0] < 0 || m[1] < 0 || m[2] < 0) {
            ++i;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int g = cl[k];
            deleteTriangle(g);
            const int moved = static_cast<int>(cells.size());
            for (int r = k + 1; r < 3; ++r)
                if (cl[r] == moved) cl[r] = g;
            for (int r = 0; r < 3; ++r)
                if (nb[r] == moved) nb[r] = g;
        }
        RCellTriangle n;
        for (int k = 0; k < 3; ++k) {
            n.vertex[k] = ring[m[k]];
            n.neighbor[k] = nb[k];
            n.opposite[k] = op[k];
            n.boundary[k] = bd[k];
        }
        n.aux1 = 0;
        n.aux2 = 9;
        cells.push_back(n);
        const int N = static_cast<int>(cells.size()) - 1;
        noteCell(N);
        cells[N].aux1 = getDirection(n.vertex[0], n.vertex[1], n.vertex[2]);
        keyAndFile(N);
        linkNextTriangle(N);
        deleteGridPoint(i);
        if (stopped()) return;
    }
}

// ---------------------------------------------------------------------------
// Type 1: lattice

void RDelaunayKernel::smallMesh_type1() {
    OrderScope order(*this);
    showStage("insert grid point");
    const double th = meshAngle / 180.0 * kPi;
    const double c = std::cos(th), s = std::sin(th);
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    const double bx[2] = {bxmin, bxmax}, by[2] = {bymin, bymax};
    for (double x : bx) {
        for (double y : by) {
            double u = c * x + s * y, v = -s * x + c * y;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    }
    const double h = maxDivLength;
    if (h > 0.0 && std::isfinite(h)) {
        int k = 1;
        for (double v = vmin + kSin60 * h; v < vmax; v += kSin60 * h, ++k) {
            for (double u = umin + (k % 2 == 1 ? h / 2 : h); u < umax; u += h) {
                MeshInsertPoint(c * u - s * v, s * u + c * v, -1, 1, 0, h);
                if (stopped()) return;
            }
            showProgress(static_cast<int>((v - vmin) * 90 / (vmax - vmin)) + 4);
        }
    }

    showStage("correct grid point");
    for (int p = 0; p < 10; ++p) {
        for (int i = 0; i < static_cast<int>(mesh->gridPoints.size()); ++i) {
            correctInnerPoint(i);
            if (stopped()) return;
        }
        showProgress(94 + p / 2);
    }

    deleteThreeCellPoints();
    if (stopped()) return;
    showProgress(99);
}

// ---------------------------------------------------------------------------
// Types 2 and 3

bool RDelaunayKernel::smoothUntilSettled(int type) {
    showStage("correct grid point");
    // The moves are squared distances: held against the squared extent, so
    // that a drawing smooths alike at every size, the passes stop once no
    // point moved by more than about an 800th of the extent (the factor
    // leaves the example documents' passes as they were).
    const double extent = std::max(bxmax - bxmin, bymax - bymin);
    const double settled = extent * extent * 1.5e-6;
    for (int p = 0; p < 10; ++p) {
        double moved = 0.0;
        for (int i = 0; i < static_cast<int>(mesh->gridPoints.size()); ++i) {
            moved = std::max(moved, correctInnerPoint(i));
            if (stopped()) return false;
        }
        if (moved < settled) break;
        showProgress(type == 2 ? (p * 7 / 10) + 90 : 89 + p);
    }
    return true;
}

void RDelaunayKernel::smallMesh_type2() {
    OrderScope order(*this);
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int nseg = static_cast<int>(segs.size());

    showStage("Create boundary cell");
    for (int si = 0; si < nseg; ++si) {
        const RSegment& sg = segs[si];
        const RPoint& S = pts[sg.start];
        const RPoint& E = pts[sg.end];
        double cx = 0.0, cy = 0.0, theta = 0.0;
        const bool huge = RTriangleMesh::isHugeArc(sg.radius, std::hypot(E.x - S.x, E.y - S.y));
        if (sg.radius != 0.0 && !huge) {
            RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, sg.radius, cx, cy);
            theta = RTriangleMesh::arccos(((S.x - cx) * (E.x - cx) + (S.y - cy) * (E.y - cy)) /
                                          (sg.radius * sg.radius));
        }
        const int n = sg.division;
        if (n > 0) {
            double prevx = S.x, prevy = S.y;
            for (int k = 0; k < n; ++k) {
                double t = RTriangleMesh::calcGridPoint(static_cast<double>(k + 1) / n, sg.bias);
                double qx, qy;
                if (sg.radius == 0.0) {
                    qx = S.x + t * (E.x - S.x);
                    qy = S.y + t * (E.y - S.y);
                } else if (huge) {
                    RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, sg.radius, t, qx, qy);
                } else {
                    turnAbout(S.x, S.y, cx, cy, t * theta, sg.radius, qx, qy);
                }
                const double L = std::hypot(qx - prevx, qy - prevy);
                if (k >= 1 && k <= n - 2 && L > 0.0) {
                    const double ux = (qx - prevx) / L, uy = (qy - prevy) / L;
                    MeshInsertPoint(prevx + L * (0.5 * ux + kSin60 * uy),
                                    prevy + L * (0.5 * uy - kSin60 * ux), -1, 3, 0, L);
                    MeshInsertPoint(prevx + L * (0.5 * ux - kSin60 * uy),
                                    prevy + L * (0.5 * uy + kSin60 * ux), -1, 3, 0, L);
                }
                if (stopped()) return;
                prevx = qx;
                prevy = qy;
            }
        }
        showProgress(si * 41 / nseg + 4);
    }

    showStage("insert grid point");
    {
        const std::vector<LongSide> longSides = longBoundarySides();
        auto& gp = mesh->gridPoints;
        const size_t limit = 3 * gp.size();
        std::vector<int> ring, cl;
        auto progress = [&](int i) {
            int pos = static_cast<int>(static_cast<double>(i) * 45 / gp.size()) + 45;
            if (pos > lastProgress) showProgress(pos);
        };
        // The scan starts again at the first grid point after every
        // insertion. A point looked at and found to want no split gives the
        // same answer until a cell around it or a point of its ring changes,
        // and every such change passes through noteCell: such points are
        // passed over until then, which leaves the insertions as they were
        // and keeps the stage from growing with the square of the points.
        std::set<int> unsettled;
        for (int p = 0; p < static_cast<int>(gp.size()); ++p)
            unsettled.insert(p);
        std::vector<int> touched;
        struct TouchScope {
            RDelaunayKernel& k;
            ~TouchScope() { k.touchLog = nullptr; }
        } touchScope{*this};
        auto nextToLook = [&](int from) {
            auto it = unsettled.lower_bound(from);
            return it == unsettled.end() ? static_cast<int>(gp.size()) : *it;
        };
        int i = 0;
        while (true) {
            if (i >= static_cast<int>(gp.size()) || gp.size() >= limit) {
                progress(i);
                break;
            }
            i = nextToLook(i);
            if (i >= static_cast<int>(gp.size())) continue;
            bool inserted = false;
            bool wantsSplit = false;
            if (gp[i].kind == 1 || gp[i].kind == 3) {
                const double dmin = getNeighborhood(i, ring, cl);
                int q = -1;
                double dmax = -1.0;
                for (int r : ring) {
                    double d = std::hypot(gp[r].x - gp[i].x, gp[r].y - gp[i].y);
                    if (d > dmax) {
                        dmax = d;
                        q = r;
                    }
                }
                const double mx = q >= 0 ? (gp[i].x + gp[q].x) * 0.5 : 0.0;
                const double my = q >= 0 ? (gp[i].y + gp[q].y) * 0.5 : 0.0;
                // A midpoint within half its edge of a long piece would start
                // a row of ever nearer points against it (the edge to a corner
                // of the piece is the farthest again). Like a point that wants
                // no split, it gives the same answer until its ring changes.
                if (q >= 0 && dmax > 2 * dmin && dmax * 0.5 > minDivLength &&
                    !nearLongSide(longSides, mx, my, 0.5 * dmax)) {
                    wantsSplit = true;
                    // A refused midpoint would be asked for again forever: go on instead.
                    if (!cl.empty()) locateHint = cl[0];
                    touched.clear();
                    touchLog = &touched;
                    if (MeshInsertPoint(mx, my, -1, 1, 0, dmax) == 0) {
                        correctInnerPoint(static_cast<int>(gp.size()) - 1);
                        touchLog = nullptr;
                        unsettled.insert(static_cast<int>(gp.size()) - 1);
                        for (int v : touched) {
                            if (v >= 0 && v < static_cast<int>(gp.size())) unsettled.insert(v);
                        }
                        progress(i);
                        i = 0;
                        inserted = true;
                    }
                    touchLog = nullptr;
                }
            }
            if (!inserted) {
                // A refused split is asked for again at the next pass.
                if (!wantsSplit) unsettled.erase(i);
                if (stopped()) return;
                ++i;
            }
        }
    }

    if (!smoothUntilSettled(2)) return;

    deleteThreeCellPoints();
    if (stopped()) return;
    showProgress(90);
}

std::vector<RDelaunayKernel::LongSide> RDelaunayKernel::longBoundarySides() const {
    const auto& gp = mesh->gridPoints;
    std::vector<double> spacing(gp.size());
    for (size_t i = 0; i < gp.size(); ++i)
        spacing[i] = gp[i].size;
    auto eachPiece = [&](auto&& f) {
        for (const RCellTriangle& c : mesh->cells)
            for (int k = 0; k < 3; ++k)
                if (c.boundary[k] >= 0) {
                    const int a = c.vertex[(k + 1) % 3], b = c.vertex[(k + 2) % 3];
                    f(a, b, std::hypot(gp[b].x - gp[a].x, gp[b].y - gp[a].y));
                }
    };
    eachPiece([&](int a, int b, double len) {
        spacing[a] = std::min(spacing[a], len);
        spacing[b] = std::min(spacing[b], len);
    });
    std::vector<LongSide> sides;
    eachPiece([&](int a, int b, double len) {
        if (spacing[a] + spacing[b] < 0.6 * len)
            sides.push_back({gp[a].x, gp[a].y, gp[b].x, gp[b].y});
    });
    return sides;
}

bool RDelaunayKernel::nearLongSide(const std::vector<LongSide>& sides, double x, double y,
                                   double reach) {
    const double reach2 = reach * reach;
    for (const LongSide& s : sides) {
        const double ex = s.bx - s.ax, ey = s.by - s.ay;
        const double t =
            std::clamp(((x - s.ax) * ex + (y - s.ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        const double dx = s.ax + t * ex - x, dy = s.ay + t * ey - y;
        if (dx * dx + dy * dy < reach2) return true;
    }
    return false;
}

void RDelaunayKernel::smallMesh_type3() {
    OrderScope order(*this);
    auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    const long long limit = 20LL * static_cast<long long>(gp.size());
    refusedSplits = 0;
    // Cells whose split was refused: asked again they would be refused again,
    // so they leave the list until the splitting ends. A neighbour's split
    // files such a cell again; it is asked again only when its key edge, and
    // so its split point, differs from every refused one (ends and sizes do
    // not move during the splitting). Passing a cell over asks nothing and
    // takes no step.
    std::vector<int> withdrawn;
    std::set<std::pair<int, int>> refusedEdges;
    const std::vector<LongSide> longSides = longBoundarySides();
    if (!orderEmpty()) {
        const double q0 = cells[orderFront()].quality;
        long long r = 1;
        while (r <= limit && !orderEmpty()) {
            const RCellTriangle& c = cells[orderFront()];
            if (c.quality >= 0.2) break;
            const int e = c.keyEdge;
            const int p1 = c.vertex[(e + 1) % 3], p2 = c.vertex[(e + 2) % 3];
            if (refusedEdges.count({p1, p2}) != 0) {
                const int front = orderFront();
                withdrawn.push_back(front);
                delTriangleSeq(front);
                continue;
            }
            const double x1 = gp[p1].x, y1 = gp[p1].y, x2 = gp[p2].x, y2 = gp[p2].y;
            const double L = std::hypot(x2 - x1, y2 - y1);
            const double s1 = gp[p1].size, s2 = gp[p2].size;
            double d, nx, ny;
            if (s2 > s1) {
                d = L * s1 / (L - s2 + s1);
                nx = x1 + d * (x2 - x1) / L;
                ny = y1 + d * (y2 - y1) / L;
            } else {
                d = L * s2 / (L - s1 + s2);
                nx = x2 - d * (x2 - x1) / L;
                ny = y2 - d * (y2 - y1) / L;
            }
            // The graded point must split the edge; otherwise take its middle.
            if (!(d > 0.0 && d < L) || !std::isfinite(nx) || !std::isfinite(ny)) {
                d = L * 0.5;
                nx = (x1 + x2) * 0.5;
                ny = (y1 + y2) * 0.5;
            }
            const int front = orderFront();
            // Its own size keeps a fine point off the piece; the edge's length
            // keeps the points of long edges far enough from it that the cells
            // grow towards the piece instead of leaving a row of fine points
            // fanned to its ends.
            const bool refused = nearLongSide(longSides, nx, ny, std::min(L, 8.0 * d));
            if (!refused) locateHint = front; // the point lies on this cell's key edge
            if (refused || MeshInsertPoint(nx, ny, -1, 1, 0, d) != 0) {
                ++refusedSplits;
                refusedEdges.insert({p1, p2});
                withdrawn.push_back(front);
                delTriangleSeq(front);
            }
            ++r;
            if (stopped()) return;
            if (!orderEmpty())
                showProgress(
                    static_cast<int>((cells[orderFront()].quality - q0) * 85 / (0.2 - q0)) + 4);
        }
    }
    // Every cell with a key edge is filed again for the stages that follow.
    for (int c : withdrawn)
        if (!orderHolds(c)) keyAndFile(c);
    flushKeys();
    showProgress(89);
    if (!smoothUntilSettled(3)) return;
    deleteThreeCellPoints();
    if (stopped()) return;
    showProgress(99);
}
