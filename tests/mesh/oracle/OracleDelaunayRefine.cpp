// Literal copy of the mesh generator as it was before the indexed searches,
// kept in its own namespace to check the fast one result for result.
// Refinement: lattice, boundary layer and graded point insertion, smoothing,
// and the removal of points that only three cells surround.
#include "OracleDelaunay.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace meshoracle {

namespace {
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
const double kPi = 3.14159265358979;
const double kSin60 = 0.866025403784;
} // namespace

int RDelaunay::refinementType(int meshType, double minDiv, double maxDiv) {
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
        // Near-equal division lengths choose type 1, uneven ones type 4: lengths 2 and 3 give 0.67
        // and type 1, lengths 1 and 4 give 0.25 and type 4.
        return minDiv / maxDiv > 0.5 ? 1 : 4;
    }
}

// ---------------------------------------------------------------------------
// Stars, smoothing, point removal

double RDelaunay::getNeighborhood(int p, std::vector<int>& ring, std::vector<int>& cellList) {
    // Walks around p from cell to cell. In a cell, neighbor[k] is the cell across the edge that
    // faces vertex[k], and opposite[k] is that cell's far corner. The result is the distance from
    // p to its nearest ring point, or 0 with both lists empty when no closed star exists. On
    // success cellList[k] holds p, ring[k - 1] and ring[k], the index before 0 wrapping to the
    // last.
    ring.clear();
    cellList.clear();
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    if (p < 0 || p >= static_cast<int>(gp.size())) return 0.0;
    // Kinds 1 and 3 are the points placed inside the drawing. roughMesh inserts boundary points as
    // kind 2 and the outer triangle's corners as kind 0, so neither gets a star here.
    if (gp[p].kind != 1 && gp[p].kind != 3) return 0.0;
    int first = -1, j = -1;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        j = getSubScr(cells[c].vertex[0], cells[c].vertex[1], cells[c].vertex[2], p);
        if (j >= 0) {
            first = c;
            break;
        }
    }
    if (first < 0) return 0.0;
    int e = (j + 1) % 3;
    int r = cells[first].opposite[e];
    int c = cells[first].neighbor[e];
    // A star that does not close (a missing neighbour) is left empty.
    const size_t limit = cells.size() + 1;
    while (true) {
        if (r < 0 || c < 0 || ring.size() > limit) {
            ring.clear();
            cellList.clear();
            return 0.0;
        }
        ring.push_back(r);
        cellList.push_back(c);
        const RCellTriangle& C = cells[c];
        int sp = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], p);
        int sr = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], r);
        if (sp < 0 || sr < 0 || sp == sr) {
            ring.clear();
            cellList.clear();
            return 0.0;
        }
        // The slots sum to 0 + 1 + 2 = 3, so taking away those of p and r leaves the third corner.
        // The edge facing it runs from p to r, and crossing that edge goes on around p.
        int t = 3 - sp - sr;
        r = C.opposite[t];
        c = C.neighbor[t];
        if (r == ring[0]) break;
    }
    double best = 1e300;
    for (int q : ring)
        best = std::min(best, std::hypot(gp[q].x - gp[p].x, gp[q].y - gp[p].y));
    return best;
}

// Returns 1 when the star could have its centre at (x, y): the fan triangles must all turn the
// same way as the closing one, whichever way the ring runs. An empty ring gives 0.
int RDelaunay::checkCorrectPoint(const std::vector<int>& ring, double x, double y) {
    const auto& gp = mesh->gridPoints;
    const size_t n = ring.size();
    if (n == 0) return 0;
    auto fan = [&](int a, int b) {
        return cross(gp[a].x - x, gp[a].y - y, gp[b].x - x, gp[b].y - y);
    };
    const double ref = fan(ring[n - 1], ring[0]);
    for (size_t i = 1; i < n; ++i)
        if (fan(ring[i - 1], ring[i]) * ref < 0.0) return 0;
    // A move that flattens a fan triangle, or that lands on a neighbour, would
    // leave a cell without area: repeated splits and smoothing can pile new
    // points onto one spot that way.
    if (!(ref != 0.0)) return 0;
    // Written as a negated comparison, so that a product that is not a number or has underflowed
    // to zero refuses the move too.
    for (size_t i = 1; i < n; ++i)
        if (!(fan(ring[i - 1], ring[i]) * ref > 0.0)) return 0;
    for (int r : ring)
        if (mesh->isSamePt(gp[r].x, gp[r].y, x, y)) return 0;
    // A fan triangle whose turn lies within the rounding error of its cross
    // product refuses the move.
    for (size_t i = 0; i < n; ++i) {
        const RGridPoint& a = gp[ring[i == 0 ? n - 1 : i - 1]];
        const RGridPoint& b = gp[ring[i]];
        const double left = (a.x - x) * (b.y - y);
        const double right = (a.y - y) * (b.x - x);
        if (!(std::fabs(left - right) > meshturn::turnErrorBound(left, right))) return 0;
    }
    return 1;
}

// Moves a kind 1 point to the area-weighted centroid of its star and returns the squared distance,
// or 0 when it stays. Kind 3 points, the boundary layer and the drawn inner points, keep their
// place.
double RDelaunay::correctInnerPoint(int p) {
    auto& gp = mesh->gridPoints;
    if (p < 0 || p >= static_cast<int>(gp.size()) || gp[p].kind != 1) return 0.0;
    std::vector<int> ring, cellList;
    getNeighborhood(p, ring, cellList);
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
    // The move changes the angles in the star, so its cells get new keys before they are queued.
    // The stack is emptied first so that swapTriangle starts from these cells. Swaps can alter the
    // star, so cellList must not be relied on afterwards.
    stackCount = 0;
    for (int c : cellList) {
        rekey(c);
        push(c);
    }
    swapTriangle();
    return d2;
}

// Fills the gap with the last point and renumbers that point in the cells: of 10 points, deleting
// 4 turns point 9 into point 4. No cell may still use i, since its reference would then mean the
// moved point. Indices kept outside the cells are not updated here.
void RDelaunay::deleteGridPoint(int i) {
    auto& gp = mesh->gridPoints;
    const int last = static_cast<int>(gp.size()) - 1;
    if (i < 0 || i > last) return;
    if (i != last) {
        gp[i] = gp[last];
        for (RCellTriangle& c : mesh->cells) {
            for (int k = 0; k < 3; ++k) {
                if (c.vertex[k] == last) c.vertex[k] = i;
                if (c.opposite[k] == last) c.opposite[k] = i;
            }
        }
    }
    gp.pop_back();
}

// Finds the widest angle whose facing edge has a cell across it and is not a marked boundary, by
// looking for the smallest cosine. When no edge qualifies, key stays 1e35 and edge -1.
void RDelaunay::CheckMaxAngle(int cell, double& key, int& edge) {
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
        // Law of cosines on squared sides: 9, 16 and 25 give 0, a right angle, and an equilateral
        // cell gives 0.5. With a side of zero length the quotient is not a number, so the
        // comparison fails and that angle is passed over.
        double cosv = (a2 + b2 - e2) * 0.5 / std::sqrt(a2) / std::sqrt(b2);
        if (cosv < key) {
            key = cosv;
            edge = k;
        }
    }
}

// Replaces the three cells around a point by the triangle of its ring. After a deletion i stays
// put, because deleteGridPoint has moved the last point into that slot and it has yet to be looked
// at.
void RDelaunay::deleteThreeCellPoints() {
    auto& cells = mesh->cells;
    std::vector<int> ring, cl;
    int i = 0;
    while (i < static_cast<int>(mesh->gridPoints.size())) {
        getNeighborhood(i, ring, cl);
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
            // m[k] becomes the ring point that cell k lacks. In the new triangle that point faces
            // the outer edge saved from cell k, so both must take the same slot.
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
            // The last cell takes over slot g, and its old index equals the new size: deleting
            // cell 5 of 20 leaves 19, and cell 19 is now cell 5. Cells still to delete and saved
            // neighbours must follow.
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
        cells[N].aux1 = getDirection(n.vertex[0], n.vertex[1], n.vertex[2]);
        keyAndFile(N);
        linkNextTriangle(N);
        // The new cell is already in the list, so the renumbering in deleteGridPoint reaches its
        // corners as well.
        deleteGridPoint(i);
        if (stopped()) return;
    }
}

// ---------------------------------------------------------------------------
// Type 1: lattice

void RDelaunay::smallMesh_type1() {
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
            // Odd rows start half a step in, even rows a full step, so neighbouring points form
            // equilateral triangles. For h = 2 the rows lie 1.732 apart and start at umin + 1,
            // umin + 2, umin + 1 and so on.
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

bool RDelaunay::smoothUntilSettled(int type) {
    // Ends early once the largest squared move of a pass falls below the threshold. False means
    // that the generation was stopped, not that the points failed to settle.
    showStage("correct grid point");
    // Squared moves against the squared extent: alike at every size.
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

// Boundary edges longer than 1/0.6 of their two end spacings together, as
// end-point pairs. A point's spacing is the shorter of its size and its
// boundary edges.
static std::vector<std::pair<int, int>> shunnedEdges(const RTriangleMesh& m) {
    const auto& gp = m.gridPoints;
    // The spacings must have taken in all boundary edges before the edges are judged, since a
    // short edge also lowers the spacing at the end of a long neighbour.
    std::vector<double> spacing;
    for (const RGridPoint& g : gp)
        spacing.push_back(g.size);
    std::vector<std::pair<int, int>> edges;
    for (const RCellTriangle& t : m.cells)
        for (int k = 0; k < 3; ++k)
            if (t.boundary[k] >= 0) edges.push_back({t.vertex[(k + 1) % 3], t.vertex[(k + 2) % 3]});
    auto length = [&](int a, int b) { return std::hypot(gp[b].x - gp[a].x, gp[b].y - gp[a].y); };
    for (auto [a, b] : edges) {
        if (length(a, b) < spacing[a]) spacing[a] = length(a, b);
        if (length(a, b) < spacing[b]) spacing[b] = length(a, b);
    }
    // An edge of length 10 with end spacings 2 and 3 is listed, since 5 < 6; with 3 and 4 it is
    // not.
    std::vector<std::pair<int, int>> shunned;
    for (auto [a, b] : edges)
        if (spacing[a] + spacing[b] < 0.6 * length(a, b)) shunned.push_back({a, b});
    return shunned;
}

// Whether (px, py) lies nearer than `reach` to one of the edges.
static bool tooNear(const RTriangleMesh& m, const std::vector<std::pair<int, int>>& shunned,
                    double px, double py, double reach) {
    const auto& gp = m.gridPoints;
    for (auto [a, b] : shunned) {
        const double ux = gp[b].x - gp[a].x, uy = gp[b].y - gp[a].y;
        double t = ((px - gp[a].x) * ux + (py - gp[a].y) * uy) / (ux * ux + uy * uy);
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double fx = gp[a].x + t * ux - px, fy = gp[a].y + t * uy - py;
        if (fx * fx + fy * fy < reach * reach) return true;
    }
    return false;
}

void RDelaunay::smallMesh_type2() {
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int nseg = static_cast<int>(segs.size());

    showStage("Create boundary cell");
    for (int si = 0; si < nseg; ++si) {
        const RSegment& sg = segs[si];
        const RPoint& S = pts[sg.start];
        const RPoint& E = pts[sg.end];
        double cx = 0.0, cy = 0.0, theta = 0.0;
        if (sg.radius != 0.0) {
            RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, sg.radius, cx, cy);
            // Angle of the arc at its centre. The division points must come out where roughMesh
            // put them, so the three cases below have to agree with its place().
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
                } else if (RTriangleMesh::isHugeArc(sg.radius, std::hypot(E.x - S.x, E.y - S.y))) {
                    // A nearly straight arc's points come from its chord.
                    RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, sg.radius, t, qx, qy);
                } else {
                    turnAbout(S.x, S.y, cx, cy, t * theta, sg.radius, qx, qy);
                }
                const double L = std::hypot(qx - prevx, qy - prevy);
                // The first and last pieces of a segment get no layer points: with 4 divisions k =
                // 1 and k = 2 do, with 2 divisions none.
                if (k >= 1 && k <= n - 2 && L > 0.0) {
                    const double ux = (qx - prevx) / L, uy = (qy - prevy) / L;
                    // Third corners of the equilateral triangles on both sides of the piece: from
                    // (0, 0) to (2, 0) they are (1, -1.732) and (1, 1.732).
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
        auto& gp = mesh->gridPoints;
        const size_t limit = 3 * gp.size();
        const std::vector<std::pair<int, int>> shunned = shunnedEdges(*mesh);
        std::vector<int> ring, cl;
        auto progress = [&](int i) {
            int pos = static_cast<int>(static_cast<double>(i) * 45 / gp.size()) + 45;
            if (pos > lastProgress) showProgress(pos);
        };
        int i = 0;
        while (true) {
            if (i >= static_cast<int>(gp.size()) || gp.size() >= limit) {
                progress(i);
                break;
            }
            bool inserted = false;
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
                // Splits the longest spoke when it is over twice the shortest and its half exceeds
                // minDivLength: spokes of 1 and 5 with a minimum of 1 qualify, since 5 > 2 and 2.5
                // > 1. An empty ring leaves q at -1.
                if (q >= 0 && dmax > 2 * dmin && dmax * 0.5 > minDivLength &&
                    !tooNear(*mesh, shunned, (gp[i].x + gp[q].x) * 0.5, (gp[i].y + gp[q].y) * 0.5,
                             0.5 * dmax)) {
                    const double mx = (gp[i].x + gp[q].x) * 0.5, my = (gp[i].y + gp[q].y) * 0.5;
                    // A refused midpoint would be asked for again forever: go on instead.
                    if (MeshInsertPoint(mx, my, -1, 1, 0, dmax) == 0) {
                        correctInnerPoint(static_cast<int>(gp.size()) - 1);
                        progress(i);
                        // The new point changes stars already passed, so the scan begins again.
                        // Unless the limit or a stop cuts it short, it ends after a complete run
                        // without a split.
                        i = 0;
                        inserted = true;
                    }
                }
            }
            if (!inserted) {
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

// Splits the key edge of the cell at the front of cellOrder until that cell's quality reaches 0.2.
// This relies on cellOrder keeping the lowest quality in front.
void RDelaunay::smallMesh_type3() {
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
    // No graded point may come nearer to a long boundary edge than the
    // edge it splits, nor than eight times its size.
    const std::vector<std::pair<int, int>> shunned = shunnedEdges(*mesh);
    if (!cellOrder.empty()) {
        const double q0 = cells[cellOrder[0]].quality;
        // Counts split attempts, at most 20 per point present at the start. Withdrawals of known
        // refusals are not counted, but each shortens cellOrder, so the loop still ends.
        long long r = 1;
        while (r <= limit && !cellOrder.empty()) {
            const RCellTriangle& c = cells[cellOrder[0]];
            if (c.quality >= 0.2) break;
            const int e = c.keyEdge;
            const int p1 = c.vertex[(e + 1) % 3], p2 = c.vertex[(e + 2) % 3];
            if (refusedEdges.count({p1, p2}) != 0) {
                const int front = cellOrder[0];
                // A cell can land here more than once, when a neighbour's split files it again;
                // the orderHolds test at the end keeps it from being filed twice.
                withdrawn.push_back(front);
                delTriangleSeq(front);
                continue;
            }
            const double x1 = gp[p1].x, y1 = gp[p1].y, x2 = gp[p2].x, y2 = gp[p2].y;
            const double L = std::hypot(x2 - x1, y2 - y1);
            const double s1 = gp[p1].size, s2 = gp[p2].size;
            double d, nx, ny;
            if (s2 > s1) {
                // Solves d = s1 + (s2 - s1) * d / L: the distance from the finer end at which the
                // size interpolated along the edge equals the distance itself. With L = 10, s1 = 1
                // and s2 = 4, d is 10 / 7 = 1.43, and the new point gets that size. The other
                // branch measures from p2.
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
                // Sizes 3 and 3 on an edge of length 2 would give d = 3, beyond its end; the
                // middle gives d = 1.
                d = L * 0.5;
                nx = (x1 + x2) * 0.5;
                ny = (y1 + y2) * 0.5;
            }
            const int front = cellOrder[0];
            // The nearness test comes first, so a point it rejects is not offered for insertion.
            // For L = 10 and d = 1.43 the reach is min(10, 11.4) = 10.
            if (tooNear(*mesh, shunned, nx, ny, std::min(L, 8.0 * d)) ||
                MeshInsertPoint(nx, ny, -1, 1, 0, d) != 0) {
                ++refusedSplits;
                refusedEdges.insert({p1, p2});
                withdrawn.push_back(front);
                delTriangleSeq(front);
            }
            ++r;
            if (stopped()) return;
            if (!cellOrder.empty())
                showProgress(
                    static_cast<int>((cells[cellOrder[0]].quality - q0) * 85 / (0.2 - q0)) + 4);
        }
    }
    // Every cell with a key edge is filed again for the stages that follow.
    for (int c : withdrawn)
        if (!orderHolds(c)) keyAndFile(c);
    showProgress(89);
    if (!smoothUntilSettled(3)) return;
    deleteThreeCellPoints();
    if (stopped()) return;
    showProgress(99);
}

} // namespace meshoracle
