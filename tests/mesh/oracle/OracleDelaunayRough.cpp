// Literal copy of the mesh generator as it was before the indexed searches,
// kept in its own namespace to check the fast one result for result.
// Rough mesh: the drawing's boundary points in a Delaunay triangulation, every
// boundary piece recovered as a marked edge, the outside cells removed.
#include "OracleDelaunay.h"

#include <cmath>

namespace meshoracle {

namespace {
const char* const kNeverHappened = "This is never happened.";

// Changes only a to z, whatever the locale, and leaves other bytes as they are. AddIntegTable1
// compares labels through it, so Wall and WALL share a row.
std::string upperAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
} // namespace

// Appends a grid point to a label's list and returns the row, which the caller passes back for the
// rest of the run. A negative row starts a run: the label is looked up or added, and the last
// entry of an earlier run is negated to mark its end. A list 3, 4, 5 followed by a run starting at
// 9 becomes 3, 4, -5, 9. The latest run stays unmarked.
int RDelaunay::AddIntegTable1(const std::string& label, int row, int gridPoint) {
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

// Judges a cell by its centroid: an odd enclosePath count keeps it, so an outline inside another
// cuts a hole. After a deletion i is not advanced, because another cell now sits in that slot.
void RDelaunay::removeOuterTriangle() {
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    int i = 0;
    while (i < static_cast<int>(cells.size())) {
        const RCellTriangle& c = cells[i];
        double gx = (gp[c.vertex[0]].x + gp[c.vertex[1]].x + gp[c.vertex[2]].x) / 3.0;
        double gy = (gp[c.vertex[0]].y + gp[c.vertex[1]].y + gp[c.vertex[2]].y) / 3.0;
        if (enclosePath(gx, gy) % 2 == 1)
            ++i;
        else
            deleteTriangle(i);
    }
}

// Works in a fixed order: bounding box, a triangle around it, boundary points with the piece
// between each two forced into an edge, inner points, then removal of the outside. Removal comes
// last because recovering a piece may run through cells on either side of the boundary.
void RDelaunay::roughMesh() {
    showStage("rough mesh");
    outlineRegions = ROutlineRegions(*mesh);
    mesh->gridPoints.clear();
    mesh->cells.clear();
    cellOrder.clear();
    integTable1.clear();
    integTable2.clear();
    stackCount = 0;

    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int nseg = static_cast<int>(segs.size());

    // Where the division points of a segment lie, k of n.
    struct Geometry {
        double cx = 0.0, cy = 0.0, theta = 0.0;
    };
    auto geometry = [&](const RSegment& s) {
        Geometry g;
        if (s.radius != 0.0) {
            const RPoint& S = pts[s.start];
            const RPoint& E = pts[s.end];
            RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, s.radius, g.cx, g.cy);
            g.theta =
                RTriangleMesh::arccos(((E.x - g.cx) * (S.x - g.cx) + (E.y - g.cy) * (S.y - g.cy)) /
                                      (s.radius * s.radius));
        }
        return g;
    };
    // smallMesh_type2 computes the division points a second time to build its layer, so a change
    // to these three cases must be made there as well.
    auto place = [&](const RSegment& s, const Geometry& g, int k, int n, double& x, double& y) {
        const RPoint& S = pts[s.start];
        const RPoint& E = pts[s.end];
        double t = RTriangleMesh::calcGridPoint(static_cast<double>(k) / n, s.bias);
        if (s.radius != 0.0 && RTriangleMesh::isHugeArc(s.radius, std::hypot(E.x - S.x, E.y - S.y))) {
            // A nearly straight arc's points come from its chord.
            RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, s.radius, t, x, y);
        } else if (s.radius != 0.0) {
            turnAbout(S.x, S.y, g.cx, g.cy, t * g.theta, s.radius, x, y);
        } else {
            x = S.x + t * (E.x - S.x);
            y = S.y + t * (E.y - S.y);
        }
    };

    bxmax = bymax = -1e30;
    bxmin = bymin = 1e30;
    auto include = [&](double x, double y) {
        if (x > bxmax) bxmax = x;
        if (y > bymax) bymax = y;
        if (x < bxmin) bxmin = x;
        if (y < bymin) bymin = y;
    };
    for (const RSegment& s : segs) {
        include(pts[s.start].x, pts[s.start].y);
        Geometry g = geometry(s);
        // A straight segment is bounded by its ends, but an arc can bulge past its chord, so its
        // division points are included too.
        int n = s.radius == 0.0 ? 1 : s.division;
        for (int k = 1; k <= n; ++k) {
            double x, y;
            place(s, g, k, n, x, y);
            include(x, y);
        }
    }
    if (stopped()) return;

    const double W = bxmax - bxmin, H = bymax - bymin;
    longAndThin = W > 100.0 * H || H > 100.0 * W;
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
    // The outer triangle must hold the whole box. It is 2.2 W wide at its base and 2.13 H high, so
    // at the box's top it still reaches 1.1 W * 1.1 / 2.13 = 0.57 W to each side of the middle,
    // where the box needs 0.5 W.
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

    // Gathered over the pieces below and used by later stages: maxDivLength is the lattice step of
    // smallMesh_type1, minDivLength the lower bound for splits in smallMesh_type2 and the size of
    // drawn inner points.
    maxDivLength = 0.0;
    minDivLength = 1e35;
    auto takeLength = [&](double d) {
        if (d > maxDivLength) maxDivLength = d;
        if (d < minDivLength) minDivLength = d;
    };
    // A boundary point: the grid point already there, or a new one; -1 when
    // neither (the drawing's checks keep that from happening).
    auto boundaryPoint = [&](double x, double y, int drawn, int code, double size) {
        // The first look matters because segments share end points, and a second grid point on the
        // same spot must not arise. insertInHoldingCell is the last resort, tried after the normal
        // insertion has refused and a second look has found no point.
        int c = -1, oc = -1, k = -1, ok = -1;
        if (WhereIsThisPt(x, y, c, oc, k, ok) == 1) return k;
        if (MeshInsertPoint(x, y, drawn, 2, code, size) == 0)
            return static_cast<int>(mesh->gridPoints.size()) - 1;
        if (WhereIsThisPt(x, y, c, oc, k, ok) == 1) return k;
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
            // Forced as soon as both ends exist, so the marked edge is already in place when later
            // points are inserted.
            forceBoundary(prev, q, 1, si);
            if (labelled) AddIntegTable1(s.label, row, q);
            if (stopped()) return;
            prev = q;
            px = x;
            py = y;
        }
        // The last piece ends at the drawn point itself, not at a computed place, so rounding
        // cannot part it from the next segment. With one division the loop above does not run and
        // this is the whole segment.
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

    // Inserted as kind 3, which correctInnerPoint does not move, so drawn inner points keep their
    // coordinates through the smoothing.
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

void RDelaunay::forceBoundary(int a, int b, int side, int segment) {
    // Makes a-b an edge and marks it with the segment on both of its cells. If turning around b
    // does not find the edge, the crossed cells are collected, dividePolygon refills their area,
    // and the new edge is looked up. Failure is reported through fail(), not by a return value.
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    if (a == b) return;
    const int ncells = static_cast<int>(cells.size());

    int cur = -1;
    for (int c = 0; c < ncells; ++c) {
        if (getSubScr(cells[c].vertex[0], cells[c].vertex[1], cells[c].vertex[2], b) >= 0) {
            cur = c;
            break;
        }
    }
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
    // A polygon entry holds a corner together with the edge that leads to it from the corner
    // before: the cell across, that cell's far corner and the boundary mark. The slot passed is
    // the one facing that edge. dividePolygon depends on this pairing.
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
        // Each step crosses the edge from b to w, so the turn goes one way round. The step limit
        // ends a turn that meets neither the edge nor a crossing.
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
        // Takes the other list outright instead of asking listFor, so the two corners are kept
        // apart even if one lies exactly on the line.
        std::vector<RPoly>& sideW = (&sideV == &polygons1) ? polygons2 : polygons1;
        sideV.push_back(entry(V, C, (k + 2) % 3));
        sideW.push_back(entry(Wc, C, (k + 1) % 3));
        crossed.push_back(cur);
        int prevCell = cur;
        // Not negative: the turn above stopped here only with a neighbour across the edge facing
        // b.
        int d = C.neighbor[k];
        crossed.push_back(d);
        bool closed = false;
        for (int step = 0; step <= ncells; ++step) {
            const RCellTriangle& D = cells[d];
            int back = backSlot(d, prevCell, -1);
            if (back < 0) break;
            const int kx = back;
            // The corner facing the edge just crossed is the new one. If the piece passes between
            // it and X1, it belongs with X2, so the edge X-X2 joins the polygon's rim and the walk
            // goes on across X-X1; otherwise the roles are exchanged.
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
            // The last cell holds a and the latest corner of each list. The edge from a to one of
            // them faces the other, hence the exchanged slots.
            polygons1.push_back(entry(a, D, s2)); // edge a-V1, opposite V2
            // Closes the polygon with the edge a-b. It has no cell across it yet, but already
            // carries the segment, and CheckMaxAngle passes over marked edges.
            polygons1.push_back(RPoly{b, -1, -1, segment});
            polygons2.push_back(entry(a, D, s1)); // edge a-V2, opposite V1
            polygons2.push_back(RPoly{b, -1, -1, segment});
        }
        dividePolygon(crossed, a, b, side);
        if (!failMessage.empty()) return;

        // Cell indices have changed in dividePolygon, so the edge is found afresh through its
        // midpoint.
        double mx = (gp[a].x + gp[b].x) * 0.5, my = (gp[a].y + gp[b].y) * 0.5;
        int c = -1, oc = -1, kk = -1, ok = -1;
        if (WhereIsThisPt(mx, my, c, oc, kk, ok) != -2 || edgeSlot(c, a, b) < 0) {
            // The midpoint's location may be answered by a thinner cell: the
            // first cell whose edge a-b carries the segment.
            c = -1;
            for (int i = 0; i < static_cast<int>(cells.size()) && c < 0; ++i) {
                const int k = edgeSlot(i, a, b);
                if (k >= 0 && cells[i].boundary[k] == segment) c = i;
            }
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
    // The mark takes this edge out of the choice in CheckMaxAngle, so both cells need new keys.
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

// Deletes the crossed cells and fills the polygons on both sides of a-b by cutting corners, one
// triangle at a time. The cells' rim must already be saved in polygons1 and polygons2.
void RDelaunay::dividePolygon(std::vector<int>& crossed, int a, int b, int side) {
    auto& cells = mesh->cells;
    const auto& gp = mesh->gridPoints;
    for (size_t i = 0; i < crossed.size(); ++i) {
        const int g = crossed[i];
        deleteTriangle(g);
        // The last cell has taken slot g. Its old index equals the new size, so a later entry
        // naming it must now name g.
        const int moved = static_cast<int>(cells.size());
        for (size_t j = i + 1; j < crossed.size(); ++j)
            if (crossed[j] == moved) crossed[j] = g;
    }
    stackCount = 0;

    auto addCell = [&](int t, const RPoly& p0, const RPoly& p1, const RPoly& p2, const RPoly& e12,
                       const RPoly* e20, const RPoly& e01) {
        // The two polygons run opposite ways round. Exchanging the first two corners for t = 1
        // gives their triangles the same direction, and the edge slots are exchanged with them. A
        // null edge is a fresh diagonal with nothing across it yet.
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
        cells[n].aux1 = getDirection(cells[n].vertex[0], cells[n].vertex[1], cells[n].vertex[2]);
        keyAndFile(n);
        linkNextTriangle(n);
        push(n);
        return n;
    };

    for (int t = 0; t < 2; ++t) {
        std::vector<RPoly>& list = t == 0 ? polygons1 : polygons2;
        int i = 0;
        int misses = 0;
        // Corners closer than the tolerance to the line of their neighbours
        // (a finely divided, gently curved boundary) can leave no corner that
        // passes; then a corner that strictly turns the polygon's way is cut.
        bool strict = false;
        while (list.size() > 3) {
            const int n = static_cast<int>(list.size());
            const RPoly p0 = list[i], p1 = list[(i + 1) % n], p2 = list[(i + 2) % n];
            const RGridPoint& g0 = gp[p0.vertex];
            const RGridPoint& g1 = gp[p1.vertex];
            const RGridPoint& g2 = gp[p2.vertex];
            // The sign tells which way the corner at p1 turns; the first polygon needs a positive
            // turn, the second a negative one. For (0, 0), (2, 0), (2, 1) it is 2 * 1 - 0 * 2 = 2.
            double c = cross(g1.x - g0.x, g1.y - g0.y, g2.x - g0.x, g2.y - g0.y) * side;
            bool ear = strict ? (t == 0 ? c > 0.0 : c < 0.0)
                              : !mesh->isOnSimpleLine(g1.x, g1.y, g0.x, g0.y, g2.x, g2.y) &&
                                    (t == 0 ? c > 0.0 : c <= 0.0);
            if (ear) {
                int nc = addCell(t, p0, p1, p2, p2, nullptr, p1);
                // Cutting B from A, B, C, D leaves A, C, D, so the entry of C must now describe
                // the edge A-C: across it lies the new cell, with B as far corner. This comes
                // before the erase, which can invalidate the reference.
                RPoly& e = list[(i + 2) % n];
                e.neighbor = nc;
                e.opposite = p1.vertex;
                e.boundary = -1;
                list.erase(list.begin() + (i + 1) % n);
                misses = 0;
            } else if (++misses >= n) {
                if (!strict) {
                    strict = true;
                    misses = 0;
                } else {
                    // No corner can be cut: the polygon cannot be filled.
                    fail(kNeverHappened);
                    return;
                }
            }
            i = (i + 1) % static_cast<int>(list.size());
        }
        // In the last triangle the edge back to the first corner is a rim edge as well, so its
        // data come from list[0] instead of null.
        if (list.size() == 3) addCell(t, list[0], list[1], list[2], list[2], &list[0], list[1]);
    }
    // The two triangles at a-b were built separately, without a link across it. They are joined
    // before the swaps start, so that the swaps find complete neighbours.
    setAgainstTriangle(a, b);
    swapTriangle();
}

void RDelaunay::setAgainstTriangle(int p, int q) {
    auto& cells = mesh->cells;
    int found[2] = {-1, -1}, slots[2] = {-1, -1};
    int count = 0;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        int k = edgeSlot(c, p, q);
        if (k < 0) continue;
        if (count < 2) {
            found[count] = c;
            slots[count] = k;
        }
        ++count;
    }
    // Links only an edge shared by exactly two cells; counting goes on past two, so a third cell
    // also leaves the links alone. Each cell then gets the other's corner that is not on the edge.
    if (count != 2) return;
    for (int i = 0; i < 2; ++i) {
        const int me = found[i], other = found[1 - i];
        cells[me].neighbor[slots[i]] = other;
        cells[me].opposite[slots[i]] = cells[other].vertex[slots[1 - i]];
    }
}

} // namespace meshoracle
