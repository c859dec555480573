// Literal copy of the mesh generator as it was before the indexed searches,
// kept in its own namespace to check the fast one result for result.
// Delaunay kernel: point location, insertion with edge flips, the quality
// keys and their ordered list, cell removal and the winding count.
#include "OracleDelaunay.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <cmath>

namespace meshoracle {

namespace {
// Positive when the second vector lies counterclockwise of the first with y upwards, zero when
// they are parallel.
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
} // namespace

RDelaunay::RDelaunay(RTriangleMesh* m) : mesh(m) {}

RDelaunay::~RDelaunay() = default;

void RDelaunay::showStage(const std::string& text) {
    if (stageLabel) stageLabel->showStage(text);
}

void RDelaunay::showProgress(int position) {
    // Without a stage label nothing happens: lastProgress keeps its value and the bar does not
    // move, even when one is set.
    if (!stageLabel) return;
    lastProgress = position;
    if (progressBar) progressBar->showProgress(position);
}

void RDelaunay::fail(const std::string& text) {
    // The first text is kept, so a later consequence cannot hide the cause.
    if (failMessage.empty()) failMessage = text;
}

void RDelaunay::push(int cell) {
    // The stack grows as needed: a deep flip cascade must never write past it.
    if (stackCount < static_cast<int>(stack.size()))
        stack[stackCount] = cell;
    else
        stack.push_back(cell);
    // stackCount, not stack.size(), is the live height. Popping only lowers the count, so entries
    // above it are leftovers that a later push overwrites.
    ++stackCount;
}

// Gives the slot, 0 to 2, in which v stands, or -1. Slot k of a cell also names the edge opposite
// corner k, between corners k + 1 and k + 2 modulo 3, and neighbor, opposite and boundary are
// indexed the same way: slot 2 is the edge between vertex 0 and vertex 1.
int RDelaunay::getSubScr(int a, int b, int c, int v) {
    if (a == v) return 0;
    if (b == v) return 1;
    if (c == v) return 2;
    return -1;
}

// True when a, b, c clearly turn in the sense of aux1: clockwise for a positive aux1,
// counterclockwise otherwise. A nearly flat triple gives false for both senses, so false does not
// prove the opposite turn. The points (0,0), (0,1), (1,0) give o = 0 - 1 = -1, which is clockwise.
bool RDelaunay::turnsAs(int a, int b, int c, int aux1) const {
    const auto& gp = mesh->gridPoints;
    const double left = (gp[b].x - gp[a].x) * (gp[c].y - gp[a].y);
    const double right = (gp[b].y - gp[a].y) * (gp[c].x - gp[a].x);
    const double o = left - right;
    // A turn within the rounding error of the cross product is not taken.
    const double bound = meshturn::turnErrorBound(left, right);
    return aux1 > 0 ? o < -bound : o > bound;
}

int RDelaunay::edgeSlot(int cell, int p, int q) const {
    const RCellTriangle& c = mesh->cells[cell];
    int sp = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], p);
    int sq = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], q);
    if (sp < 0 || sq < 0 || sp == sq) return -1;
    // The three slots add up to 3, so the one off the edge is what remains: p in slot 0 and q in
    // slot 2 leave slot 1.
    return 3 - sp - sq;
}

// Finds the slot of cell d that faces cell c. The corner is tried first because two cells may
// touch along more than one edge, and the neighbour index alone would not tell which is meant. -1
// means that the links do not agree; callers then leave d as it is.
int RDelaunay::backSlot(int d, int c, int oppositeCorner) const {
    const RCellTriangle& D = mesh->cells[d];
    if (oppositeCorner >= 0) {
        int j = getSubScr(D.vertex[0], D.vertex[1], D.vertex[2], oppositeCorner);
        if (j >= 0 && D.neighbor[j] == c) return j;
    }
    for (int j = 0; j < 3; ++j)
        if (D.neighbor[j] == c) return j;
    return -1;
}

// ---------------------------------------------------------------------------
// Point location

int RDelaunay::WhereIsThisPt(double x, double y, int& cell, int& otherCell, int& corner,
                             int& otherCorner) {
    // Looks through the grid points, then through the cells in index order, and stops at the first
    // hit. Returns 1 on a grid point, 0 inside a cell, 2 on an unmarked edge, -2 on a marked one,
    // -1 when nothing holds the point. On an edge, cell and otherCell are its two sides and corner
    // and otherCorner the corners facing it; for 0 and -1 the two corners are left as the caller
    // passed them.
    const auto& gp = mesh->gridPoints;
    for (int i = 0; i < static_cast<int>(gp.size()); ++i) {
        if (mesh->isSamePt(gp[i].x, gp[i].y, x, y)) {
            corner = otherCorner = i;
            return 1;
        }
    }
    const auto& cells = mesh->cells;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        const RCellTriangle& C = cells[c];
        const RGridPoint& k0 = gp[C.vertex[0]];
        const RGridPoint& k1 = gp[C.vertex[1]];
        const RGridPoint& k2 = gp[C.vertex[2]];
        int slot = -1;
        if (mesh->isOnSimpleLine(x, y, k0.x, k0.y, k1.x, k1.y)) {
            slot = 2;
        } else {
            double e = cross(k1.x - k0.x, k1.y - k0.y, x - k0.x, y - k0.y);
            double e1 = cross(k2.x - k1.x, k2.y - k1.y, x - k1.x, y - k1.y);
            // e is the side that the other two edges must agree with, which works for cells of
            // either orientation. A zero would let every product pass, so e1 steps in. For the
            // cell (0,0), (1,0), (0,1) and the point (2,0), e is 0 and becomes e1 = -1; e2 = 2
            // then gives a negative product and the cell is skipped.
            if (e == 0.0) e = e1;
            if (mesh->isOnSimpleLine(x, y, k1.x, k1.y, k2.x, k2.y)) {
                slot = 0;
            } else {
                if (e1 * e < 0.0) continue;
                if (mesh->isOnSimpleLine(x, y, k2.x, k2.y, k0.x, k0.y)) {
                    slot = 1;
                } else {
                    double e2 = cross(k0.x - k2.x, k0.y - k2.y, x - k2.x, y - k2.y);
                    if (e2 * e < 0.0) continue;
                    cell = otherCell = c;
                    return 0;
                }
            }
        }
        cell = c;
        otherCell = C.neighbor[slot];
        corner = C.vertex[slot];
        otherCorner = C.opposite[slot];
        return C.boundary[slot] == -1 ? 2 : -2;
    }
    cell = otherCell = -1;
    return -1;
}

// ---------------------------------------------------------------------------
// Insertion

int RDelaunay::MeshInsertPoint(double x, double y, int drawnPoint, int kind, int code,
                               double size) {
    stackCount = 0;
    // A NaN would make the products in WhereIsThisPt compare as not negative, so it could pass for
    // a point inside the first cell.
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    int t = -1, u = -1, corner = -1, otherCorner = -1;
    int loc = WhereIsThisPt(x, y, t, u, corner, otherCorner);
    // Only the inside of a cell or an unmarked edge takes a point, so a marked edge is not split
    // on this route.
    if (loc != 0 && loc != 2) return 1;
    return insertLocated(loc, t, u, corner, otherCorner, x, y, drawnPoint, kind, code, size);
}

int RDelaunay::insertInHoldingCell(double x, double y, int drawnPoint, int kind, int code,
                                   double size) {
    stackCount = 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    int t = -1, u = -1, corner = -1, otherCorner = -1;
    const int loc = WhereIsThisPt(x, y, t, u, corner, otherCorner);
    // Goes on only for a point that the tolerance puts on an edge. That tolerance can be wider
    // than the true distance to the edge, so the cells are tried again below by the plain sign of
    // the turn, without it.
    if (loc != 2 && loc != -2) return 1;
    // The first cell in index order that holds the point by the turn of its
    // corners, inside or exactly on a free edge.
    const auto& gp = mesh->gridPoints;
    for (int c = 0; c < static_cast<int>(mesh->cells.size()); ++c) {
        const RCellTriangle C = mesh->cells[c];
        int zero = -1, inside = 0;
        for (int k = 0; k < 3; ++k) {
            const RGridPoint& a = gp[C.vertex[(k + 1) % 3]];
            const RGridPoint& b = gp[C.vertex[(k + 2) % 3]];
            // The factor -aux1 makes o positive on the inner side whichever way the cell runs:
            // with a positive aux1 the corners go clockwise and the cross products inside are
            // negative.
            const double o = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) * -C.aux1;
            if (o > 0.0)
                ++inside;
            else if (o == 0.0)
                zero = k;
        }
        if (inside == 3) {
            // A refusal leaves the mesh as it was, because insertLocated takes its trial grid
            // point back, so the search can go on with the next cell.
            if (insertLocated(0, c, c, -1, -1, x, y, drawnPoint, kind, code, size) == 0) return 0;
            continue;
        }
        // Two positive signs and one zero put the point exactly on edge zero, between its ends. At
        // a corner two signs are zero and inside is only 1; with a negative sign the point is
        // outside.
        if (inside != 2 || zero < 0 || C.boundary[zero] >= 0) continue;
        if (insertLocated(2, c, C.neighbor[zero], C.vertex[zero], C.opposite[zero], x, y,
                          drawnPoint, kind, code, size) == 0)
            return 0;
    }
    return 1;
}

// Returns 0 once the point is in, 1 with the mesh unchanged. With loc 0 cell t is split into
// three, with loc 2 the cells t and u on both sides of the edge into four. The old indices are
// reused and the two extra cells are appended, so no other cell changes its index. All refusals
// come before the first change to a cell; at the end swapTriangle flips edges, starting from the
// new cells.
int RDelaunay::insertLocated(int loc, int t, int u, int corner, int otherCorner, double x, double y,
                             int drawnPoint, int kind, int code, double size) {
    auto& cells = mesh->cells;
    int ea = -1, eb = -1, ec = -1;
    if (loc == 2) {
        // An edge without a cell behind it, or links that do not agree, take no point.
        if (u < 0 || otherCorner < 0) return 1;
        const RCellTriangle& T = cells[t];
        const RCellTriangle& U = cells[u];
        ea = getSubScr(T.vertex[0], T.vertex[1], T.vertex[2], corner);
        eb = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], otherCorner);
        if (ea < 0 || eb < 0) return 1;
        // U can list the shared corners from any slot, so they are looked up. ec is where U holds
        // the corner that T has in slot ea + 2; the other end of the shared edge is in U's
        // remaining slot, 3 - eb - ec, for example 1 when eb is 0 and ec is 2.
        ec = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], T.vertex[(ea + 2) % 3]);
        if (ec < 0 || ec == eb) return 1;
    }

    RGridPoint g;
    g.x = x;
    g.y = y;
    g.drawnPoint = drawnPoint;
    g.kind = kind;
    g.size = size;
    g.flag = 1;
    g.code = code;
    // Drawn points and points of kind 2 keep the code passed in. The others take the region of the
    // innermost outline, or keep that code when no outline holds them. The lookup table is rebuilt
    // only when it no longer fits the mesh.
    if (drawnPoint < 0 && kind != 2) {
        // The innermost outline gives the region.
        if (!outlineRegions.fits(*mesh)) outlineRegions = ROutlineRegions(*mesh);
        const int k = outlineRegions.innermost(x, y);
        if (k >= 0) g.code = mesh->outlines[k].region;
    }
    // The point has to be stored before the test below, because turnsAs works on grid point
    // indices; a refusal pops it again.
    mesh->gridPoints.push_back(std::move(g));
    const int P = static_cast<int>(mesh->gridPoints.size()) - 1;
    {
        // A point so close to a corner or an edge that a new cell would come out
        // flat or turned over is refused like a point on a grid point.
        bool ok;
        const RCellTriangle& T = cells[t];
        if (loc == 0) {
            ok = turnsAs(T.vertex[0], T.vertex[1], P, T.aux1) &&
                 turnsAs(T.vertex[1], T.vertex[2], P, T.aux1) &&
                 turnsAs(T.vertex[2], T.vertex[0], P, T.aux1);
        } else {
            const RCellTriangle& U = cells[u];
            const int i1 = (ea + 1) % 3, i2 = (ea + 2) % 3, d = 3 - eb - ec;
            // The four outer edges around T and U, each joined with P, are the four cells to be
            // made. The shared edge is left out, since P lies on it and it disappears.
            ok = turnsAs(T.vertex[i2], T.vertex[ea], P, T.aux1) &&
                 turnsAs(T.vertex[ea], T.vertex[i1], P, T.aux1) &&
                 turnsAs(U.vertex[d], U.vertex[eb], P, U.aux1) &&
                 turnsAs(U.vertex[eb], U.vertex[ec], P, U.aux1);
        }
        if (!ok) {
            mesh->gridPoints.pop_back();
            return 1;
        }
    }
    // The appended cells will be N and N + 1. Links below already use both numbers before the
    // second cell exists.
    const int N = static_cast<int>(cells.size());

    auto setSlot = [](RCellTriangle& c, int k, int nb, int op, int bd) {
        c.neighbor[k] = nb;
        c.opposite[k] = op;
        c.boundary[k] = bd;
    };
    auto copySlot = [](RCellTriangle& c, int k, const RCellTriangle& from, int j) {
        c.neighbor[k] = from.neighbor[j];
        c.opposite[k] = from.opposite[j];
        c.boundary[k] = from.boundary[j];
    };
    // The outer cell across `slot` of `old` now faces `now`, with P opposite.
    auto relink = [&](const RCellTriangle& old, int slot, int oldIndex, int now) {
        int d = old.neighbor[slot];
        if (d < 0) return;
        int j = backSlot(d, oldIndex, old.opposite[slot]);
        if (j < 0) return;
        cells[d].neighbor[j] = now;
        cells[d].opposite[j] = P;
    };

    if (loc == 0) {
        // This has to be a copy: push_back may move the array, and cell t is overwritten while its
        // old corners and links are still needed.
        const RCellTriangle T = cells[t];
        const int K0 = T.vertex[0], K1 = T.vertex[1], K2 = T.vertex[2];
        RCellTriangle a;
        a.vertex[0] = K0;
        a.vertex[1] = K1;
        a.vertex[2] = P;
        // Each new cell has P in slot 2, so slot 2 is the outer edge and inherits neighbour,
        // opposite corner and boundary mark from the old cell. Slots 0 and 1 are the new inner
        // edges that meet at P, both unmarked.
        copySlot(a, 2, T, 2);
        setSlot(a, 0, N + 1, K2, -1);
        setSlot(a, 1, t, K2, -1);
        a.aux1 = T.aux1;
        a.aux2 = T.aux2;
        a.keyEdge = -1;
        cells.push_back(a);
        push(N);
        keyAndFile(N);

        RCellTriangle b;
        b.vertex[0] = K1;
        b.vertex[1] = K2;
        b.vertex[2] = P;
        copySlot(b, 2, T, 0);
        setSlot(b, 0, t, K0, -1);
        setSlot(b, 1, N, K0, -1);
        b.aux1 = T.aux1;
        b.aux2 = T.aux2;
        b.keyEdge = -1;
        cells.push_back(b);
        push(N + 1);
        keyAndFile(N + 1);

        // Cell t must leave the ordered list while its old quality stands, because findSeq
        // searches by that value and keyAndFile overwrites it.
        if (cells[t].keyEdge >= 0) delTriangleSeq(t);
        RCellTriangle& c = cells[t];
        c.vertex[0] = K2;
        c.vertex[1] = K0;
        c.vertex[2] = P;
        copySlot(c, 2, T, 1);
        setSlot(c, 0, N, K1, -1);
        setSlot(c, 1, N + 1, K1, -1);
        c.keyEdge = -1;
        push(t);
        keyAndFile(t);

        // The cells beyond the outer edges still name t and its old far corner. The edges in slots
        // 0, 1 and 2 of the old cell now belong to N + 1, t and N, and P is the corner opposite
        // each.
        relink(T, 0, t, N + 1);
        relink(T, 1, t, t);
        relink(T, 2, t, N);
    } else {
        // Four cells ring P: N and t come from T, N + 1 and u from U. N and u meet along the half
        // of the old edge that ends at T.vertex[i2], t and N + 1 along the half that ends at
        // T.vertex[i1].
        const RCellTriangle T = cells[t];
        const RCellTriangle U = cells[u];
        const int a = ea, b = eb, c = ec;
        const int i1 = (a + 1) % 3, i2 = (a + 2) % 3;
        const int d = 3 - b - c;

        RCellTriangle n0;
        n0.vertex[0] = T.vertex[i2];
        n0.vertex[1] = T.vertex[a];
        n0.vertex[2] = P;
        copySlot(n0, 2, T, i1);
        setSlot(n0, 0, t, T.vertex[i1], -1);
        setSlot(n0, 1, u, U.vertex[b], -1);
        n0.aux1 = T.aux1;
        n0.aux2 = T.aux2;
        n0.keyEdge = -1;
        cells.push_back(n0);
        push(N);
        keyAndFile(N);

        RCellTriangle n1;
        n1.vertex[0] = U.vertex[d];
        n1.vertex[1] = U.vertex[b];
        n1.vertex[2] = P;
        copySlot(n1, 2, U, c);
        setSlot(n1, 0, u, U.vertex[c], -1);
        setSlot(n1, 1, t, T.vertex[a], -1);
        n1.aux1 = U.aux1;
        n1.aux2 = U.aux2;
        n1.keyEdge = -1;
        cells.push_back(n1);
        push(N + 1);
        keyAndFile(N + 1);

        if (cells[t].keyEdge >= 0) delTriangleSeq(t);
        {
            RCellTriangle& C = cells[t];
            C.vertex[0] = T.vertex[a];
            C.vertex[1] = T.vertex[i1];
            C.vertex[2] = P;
            copySlot(C, 2, T, i2);
            setSlot(C, 0, N + 1, U.vertex[b], -1);
            setSlot(C, 1, N, T.vertex[i2], -1);
            C.keyEdge = -1;
        }
        push(t);
        keyAndFile(t);

        if (cells[u].keyEdge >= 0) delTriangleSeq(u);
        {
            RCellTriangle& C = cells[u];
            C.vertex[0] = U.vertex[b];
            C.vertex[1] = U.vertex[c];
            C.vertex[2] = P;
            copySlot(C, 2, U, d);
            setSlot(C, 0, N, T.vertex[a], -1);
            setSlot(C, 1, N + 1, T.vertex[i1], -1);
            C.keyEdge = -1;
        }
        push(u);
        keyAndFile(u);

        relink(T, i1, t, N);
        relink(T, i2, t, t);
        relink(U, c, u, N + 1);
        relink(U, d, u, u);
    }
    swapTriangle();
    return 0;
}

// ---------------------------------------------------------------------------
// Quality keys and the ordered cell list

void RDelaunay::getMaxAngle(int cell, double& key, int& edge) {
    // The key compares length with wanted size: (size at one end + size at the other - L) / L, the
    // smallest value over the cell's free edges. Sizes 1 and 1 on an edge of length 4 give -0.5;
    // the lower the key, the more the edge is too long. Without a usable edge the key stays 1e35.
    const RCellTriangle& c = mesh->cells[cell];
    const auto& gp = mesh->gridPoints;
    key = 1e35;
    edge = -1;
    double bestLength = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (c.opposite[k] < 0 || c.boundary[k] != -1) continue;
        const RGridPoint& pa = gp[c.vertex[(k + 1) % 3]];
        const RGridPoint& pb = gp[c.vertex[(k + 2) % 3]];
        if (!(pa.size > 0.0) || !(pb.size > 0.0)) continue;
        double L = std::hypot(pb.x - pa.x, pb.y - pa.y);
        double v = (pa.size + pb.size - L) / L;
        if (v < key) {
            key = v;
            edge = k;
            bestLength = L;
        }
    }
    // An edge shorter than one and a half times minDivLength is not offered. The key keeps its
    // value, but edge -1 keeps the cell out of the ordered list.
    if (bestLength < 1.5 * minDivLength) edge = -1;
}

// The cell must not be filed when this is called, or it would stand in cellOrder twice. keyEdge >=
// 0 is the sign that a cell is filed, and callers test it before they remove one.
void RDelaunay::keyAndFile(int cell) {
    RCellTriangle& c = mesh->cells[cell];
    getMaxAngle(cell, c.quality, c.keyEdge);
    if (c.keyEdge >= 0) addTriangleSeq(cell);
}

void RDelaunay::rekey(int cell) {
    if (mesh->cells[cell].keyEdge >= 0) delTriangleSeq(cell);
    keyAndFile(cell);
}

// cellOrder rises by quality. The search ends with hi at the first entry of greater key, so equal
// keys stay in the order of filing: 0.2 put into -0.5, 0.2, 0.2 goes to index 3. A NaN key would
// break this order.
void RDelaunay::addTriangleSeq(int cell) {
    const double key = mesh->cells[cell].quality;
    int lo = -1, hi = static_cast<int>(cellOrder.size());
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (mesh->cells[cellOrder[mid]].quality > key)
            hi = mid;
        else
            lo = mid;
    }
    cellOrder.insert(cellOrder.begin() + hi, cell);
}

int RDelaunay::findSeq(int cell) const {
    const double key = mesh->cells[cell].quality;
    int lo = -1, hi = static_cast<int>(cellOrder.size());
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (cellOrder[mid] == cell) return mid;
        double k = mesh->cells[cellOrder[mid]].quality;
        // Cells of equal key can stand on both sides of mid, so the key cannot tell which way to
        // go and the whole range still open is scanned.
        if (k == key) {
            for (int i = lo + 1; i < hi; ++i)
                if (cellOrder[i] == cell) return i;
            break;
        }
        if (k > key)
            hi = mid;
        else
            lo = mid;
    }
    // Not filed under its present key: the kernel never asks for that, but a
    // plain scan keeps the list sound if it happens.
    for (int i = 0; i < static_cast<int>(cellOrder.size()); ++i)
        if (cellOrder[i] == cell) return i;
    return -1;
}

bool RDelaunay::orderHolds(int cell) {
    return findSeq(cell) >= 0;
}

void RDelaunay::delTriangleSeq(int cell) {
    int i = findSeq(cell);
    if (i >= 0) cellOrder.erase(cellOrder.begin() + i);
}

// Renames an entry without moving it. The list stays sorted only if newCell takes over the quality
// of oldCell, as it does in deleteTriangle, which copies the whole cell afterwards.
void RDelaunay::changeTriangleSeq(int oldCell, int newCell) {
    if (oldCell == newCell) return;
    int i = findSeq(oldCell);
    if (i >= 0) cellOrder[i] = newCell;
}

// ---------------------------------------------------------------------------
// Flips

void RDelaunay::searchPoint(int p, int cell, int& q, int& neighbor) {
    // Looks from corner p across the edge opposite it. q becomes the far corner if the edge is a
    // candidate for a flip, and -1 if the edge is marked, has no far corner or passes the circle
    // test. swapTriangle leaves the edge when either result is negative.
    const RCellTriangle& c = mesh->cells[cell];
    int k = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], p);
    if (k < 0) {
        q = neighbor = -1;
        return;
    }
    neighbor = c.neighbor[k];
    q = c.opposite[k];
    if (c.boundary[k] >= 0) q = -1;
    if (neighbor < 0 || q < 0) return;
    const auto& gp = mesh->gridPoints;
    const RGridPoint& A = gp[c.vertex[(k + 1) % 3]];
    const RGridPoint& B = gp[c.vertex[(k + 2) % 3]];
    const RGridPoint& P = gp[p];
    double ex = B.x - A.x, ey = B.y - A.y;
    double fx = P.x - A.x, fy = P.y - A.y;
    // m is twice the signed area of A, B, P. The centre (cx, cy) of the circle through them is
    // worked relative to A, which keeps digits when the drawing lies far from the origin.
    double m = ex * fy - ey * fx;
    if (m == 0.0) return; // collinear corners: always flip
    double e2 = ex * ex + ey * ey, f2 = fx * fx + fy * fy;
    double cx = (e2 * fy - f2 * ey) / (2.0 * m);
    double cy = (f2 * ex - e2 * fx) / (2.0 * m);
    double r2 = cx * cx + cy * cy;
    const RGridPoint& Q = gp[q];
    double dx = Q.x - (A.x + cx), dy = Q.y - (A.y + cy);
    // The factor leaves corners on one circle alone, which could otherwise be flipped back and
    // forth. In a unit square r2 is 0.5, and the fourth corner, at squared distance 0.5, is not
    // below 0.499995.
    if (dx * dx + dy * dy <= 0.99999 * r2) return;
    // Outside the slack of the circle's own size. In a long and thin
    // drawing, a circle over ten times wider than every side of the
    // quadrilateral P, A, Q, B instead allows 1e-5 of a hundred times the
    // longest side squared, Q's power against the circle worked about A.
    if (!longAndThin) {
        q = -1;
        return;
    }
    auto sq = [](const RGridPoint& u, const RGridPoint& v) {
        return (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y);
    };
    double side2 = std::max({sq(A, B), sq(A, P), sq(B, P), sq(A, Q), sq(B, Q)});
    if (r2 <= 100.0 * side2) {
        q = -1;
        return;
    }
    double ux = Q.x - A.x, uy = Q.y - A.y;
    // This equals Q's squared distance from the centre minus r2. Written from A the two large
    // squares cancel on paper, so no small difference of huge numbers has to be taken.
    double power = ux * ux + uy * uy - 2.0 * (ux * cx + uy * cy);
    if (!(power < -1e-5 * 100.0 * side2)) q = -1;
}

// Works the stack down to empty. The top cell is tested across its three edges; after a flip it
// stays on the stack and its partner goes on top, so both are tested again, and a cell is popped
// once none of its edges flips. In this way flips can spread beyond the cells first pushed.
int RDelaunay::swapTriangle() {
    auto& cells = mesh->cells;
    // Flips end in exact arithmetic; rounding on slivers must not turn them into
    // an endless loop that no Cancel can stop.
    long long flipsLeft = 1000000LL + 1000LL * static_cast<long long>(cells.size());
    while (stackCount > 0) {
        // Passes that only pop a cell count as well, not just flips: 2000 cells allow 3,000,000
        // passes. When they run out, the mesh stays as flipped so far and the return value is
        // still 0; only failMessage tells of it.
        if (--flipsLeft < 0) {
            fail("This is never happened.");
            stackCount = 0;
            break;
        }
        const int t = stack[stackCount - 1];
        bool flipped = false;
        for (int k = 0; k < 3 && !flipped; ++k) {
            const int P = cells[t].vertex[k];
            int q = -1, u = -1;
            searchPoint(P, t, q, u);
            if (q < 0 || u < 0) continue;
            const RCellTriangle T = cells[t];
            const RCellTriangle U = cells[u];
            const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            const int A = T.vertex[k1], B = T.vertex[k2];
            const int sA = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], A);
            const int sB = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], B);
            const int sQ = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], q);
            if (sA < 0 || sB < 0 || sQ < 0) continue; // links broken: leave the edge
            // Only a strictly convex pair is flipped: otherwise the new cells
            // would overlap (a flat cell whose far corner lies beyond the edge).
            if (!turnsAs(A, q, P, T.aux1) || !turnsAs(q, B, P, T.aux1)) continue;

            if (T.keyEdge >= 0) delTriangleSeq(t);
            if (U.keyEdge >= 0) delTriangleSeq(u);

            // Outer cells: across T's B-P -> U, T's P-A -> T (opposite Q);
            // across U's Q-B -> U, U's A-Q -> T (opposite P).
            auto relink = [&](const RCellTriangle& old, int slot, int oldIndex, int now, int opp) {
                int d = old.neighbor[slot];
                if (d < 0) return;
                int j = backSlot(d, oldIndex, old.opposite[slot]);
                if (j < 0) return;
                cells[d].neighbor[j] = now;
                cells[d].opposite[j] = opp;
            };
            // The diagonal A-B becomes P-q. Of the four outer edges, B-P passes from t to u and
            // A-q from u to t; the other two keep their cell and only get a new opposite corner.
            relink(T, k1, t, u, q);
            relink(T, k2, t, t, q);
            relink(U, sA, u, u, P);
            relink(U, sB, u, t, P);

            RCellTriangle& nu = cells[u];
            nu.vertex[0] = q;
            nu.vertex[1] = B;
            nu.vertex[2] = P;
            nu.neighbor[0] = T.neighbor[k1];
            nu.opposite[0] = T.opposite[k1];
            nu.boundary[0] = T.boundary[k1];
            nu.neighbor[1] = t;
            nu.opposite[1] = A;
            nu.boundary[1] = -1;
            nu.neighbor[2] = U.neighbor[sA];
            nu.opposite[2] = U.opposite[sA];
            nu.boundary[2] = U.boundary[sA];
            // Both new cells were tested against T's sense, so u takes it over, while t still has
            // it. aux2 is left alone in both.
            nu.aux1 = T.aux1;
            nu.keyEdge = -1;
            keyAndFile(u);

            RCellTriangle& nt = cells[t];
            nt.vertex[0] = A;
            nt.vertex[1] = q;
            nt.vertex[2] = P;
            nt.neighbor[0] = u;
            nt.opposite[0] = B;
            nt.boundary[0] = -1;
            nt.neighbor[1] = T.neighbor[k2];
            nt.opposite[1] = T.opposite[k2];
            nt.boundary[1] = T.boundary[k2];
            nt.neighbor[2] = U.neighbor[sB];
            nt.opposite[2] = U.opposite[sB];
            nt.boundary[2] = U.boundary[sB];
            nt.keyEdge = -1;
            keyAndFile(t);

            push(u);
            flipped = true;
        }
        if (!flipped) --stackCount;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Removal, orientation, back-links

void RDelaunay::deleteTriangle(int g) {
    // The last cell L moves into the gap, so deleting cell 3 of 10 turns cell 9 into cell 3.
    // Whatever names L has to follow: the ordered list, its neighbours' links and both polygon
    // lists. A caller that loops over the cells finds another cell at g afterwards.
    auto& cells = mesh->cells;
    const int L = static_cast<int>(cells.size()) - 1;
    if (g < 0 || g > L) return;
    if (cells[g].keyEdge >= 0) delTriangleSeq(g);
    // Comes after g's own entry is gone, or g would stand in the list twice, and before cells[L]
    // is copied and dropped, since its quality is needed to find it.
    if (L != g && cells[L].keyEdge >= 0) changeTriangleSeq(L, g);

    for (int k = 0; k < 3; ++k) {
        int d = cells[g].neighbor[k];
        if (d < 0 || d > L) continue;
        int j = backSlot(d, g, cells[g].opposite[k]);
        if (j < 0) continue;
        // The edge left behind in d has no cell behind it any more; its boundary mark is kept.
        cells[d].neighbor[j] = -1;
        cells[d].opposite[j] = -1;
    }
    if (L != g) {
        for (int k = 0; k < 3; ++k) {
            int d = cells[L].neighbor[k];
            if (d < 0 || d > L || d == g) continue;
            int j = backSlot(d, L, cells[L].opposite[k]);
            // Only the cell index changes. opposite holds a grid point, and those do not move.
            if (j >= 0) cells[d].neighbor[j] = g;
        }
        for (auto* list : {&polygons1, &polygons2})
            for (RPoly& p : *list)
                if (p.neighbor == L) p.neighbor = g;
        cells[g] = cells[L];
    }
    cells.pop_back();
}

// Gives 1 for a clockwise turn o, a, b and -1 for a counterclockwise or flat one, the same sense
// as aux1 in turnsAs but without its error bound.
int RDelaunay::getDirection(int o, int a, int b) const {
    const auto& gp = mesh->gridPoints;
    double c = cross(gp[a].x - gp[o].x, gp[a].y - gp[o].y, gp[b].x - gp[o].x, gp[b].y - gp[o].y);
    return c < 0.0 ? 1 : -1;
}

// Needs g's own neighbor and opposite filled in. In each neighbour it finds the slot of the corner
// that g sees across the edge, and writes g and g's corner k there. A neighbour without that
// corner is left unchanged.
void RDelaunay::linkNextTriangle(int g) {
    auto& cells = mesh->cells;
    for (int k = 0; k < 3; ++k) {
        int d = cells[g].neighbor[k];
        if (d < 0) continue;
        RCellTriangle& D = cells[d];
        int j = getSubScr(D.vertex[0], D.vertex[1], D.vertex[2], cells[g].opposite[k]);
        if (j < 0) continue;
        D.neighbor[j] = g;
        D.opposite[j] = cells[g].vertex[k];
    }
}

// ---------------------------------------------------------------------------
// Winding count

void RDelaunay::turnAbout(double x0, double y0, double cx, double cy, double angle, double radius,
                          double& x, double& y) {
    // The sign of radius gives the sense: a positive one turns clockwise, so (1, 0) turned by a
    // quarter about the origin goes to (0, -1). A negative angle reverses this, which is how
    // enclosePath follows an arc from its end.
    double c = std::cos(angle), s = std::sin(angle);
    if (radius > 0.0) {
        x = cx + (x0 - cx) * c + (y0 - cy) * s;
        y = cy - (x0 - cx) * s + (y0 - cy) * c;
    } else {
        x = cx + (x0 - cx) * c - (y0 - cy) * s;
        y = cy + (x0 - cx) * s + (y0 - cy) * c;
    }
}

// Counts the closed paths around the point by adding up the angles under which their pieces are
// seen from it: about 2 pi either way from inside, about 0 from outside, with pi as the dividing
// line. A point inside an outline gives 1, a point in a hole of it 2. It reads mesh->paths, so
// CheckPath must have built them.
int RDelaunay::enclosePath(double x, double y) {
    int count = 0;
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    for (const RPath& path : mesh->paths) {
        if (path.segments.empty()) continue;
        const int start = segs[path.segments[0]].start;
        int cur = start;
        double angle = 0.0;
        for (int si : path.segments) {
            const RSegment& s = segs[si];
            const bool forward = s.start == cur;
            const int other = forward ? s.end : s.start;
            const RPoint& a = pts[cur];
            const RPoint& b = pts[other];
            if (s.radius == 0.0) {
                angle += RTriangleMesh::getAngle(x, y, a.x, a.y, x, y, b.x, b.y);
            } else {
                const RPoint& S = pts[s.start];
                const RPoint& E = pts[s.end];
                double cx, cy;
                RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, s.radius, cx, cy);
                // The opening angle comes from the dot product of the two radii, so it lies
                // between 0 and pi and the arc is taken as at most a half circle.
                double theta = RTriangleMesh::arccos(
                    ((S.x - cx) * (E.x - cx) + (S.y - cy) * (E.y - cy)) / (s.radius * s.radius));
                double bias = s.bias;
                if (!forward) {
                    theta = -theta;
                    bias = -bias;
                }
                const int n = s.division;
                double px = a.x, py = a.y;
                // A nearly straight arc's points come from its chord.
                const bool huge = RTriangleMesh::isHugeArc(s.radius, std::hypot(E.x - S.x, E.y - S.y));
                for (int i = 1; i <= n; ++i) {
                    double qx, qy;
                    double t = RTriangleMesh::calcGridPoint(static_cast<double>(i) / n, bias);
                    // arcPoint measures from the segment's start, so a walk from its end passes 1
                    // - t. turnAbout starts at a, the point where the walk stands, and its theta
                    // already carries the direction.
                    if (huge)
                        RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, s.radius, forward ? t : 1.0 - t,
                                                qx, qy);
                    else
                        turnAbout(a.x, a.y, cx, cy, t * theta, s.radius, qx, qy);
                    angle += RTriangleMesh::getAngle(x, y, px, py, x, y, qx, qy);
                    px = qx;
                    py = qy;
                }
            }
            cur = other;
            if (cur == start) break;
        }
        if (std::fabs(angle) > 3.14159265358979) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Path check

int RDelaunay::CheckPath() {
    // Returns the number of faults, 0 when none is found, and selects the parts at fault. The
    // paths are built first because enclosePath reads them for the type 0 segments and the lone
    // points further down. A drawing without segments starts with one fault.
    auto& pts = mesh->points;
    auto& segs = mesh->segments;
    mesh->deselect(7);
    int faults = segs.empty() ? 1 : 0;
    mesh->paths.clear();
    for (RSegment& s : segs)
        s.visited = 0;

    // A walk can run into a loop that never comes back to its first point where
    // more than two Outline segments meet; it has at most two states per segment.
    const size_t walkLimit = 2 * segs.size() + 2;
    for (int si = 0; si < static_cast<int>(segs.size()); ++si) {
        if (segs[si].type != 1 || segs[si].visited) continue;
        const int a = segs[si].start;
        int b = segs[si].end;
        RPath path;
        path.segments.push_back(si);
        segs[si].visited = 1;
        int prev = si;
        bool closed = false;
        while (true) {
            if (b == a) {
                closed = true;
                break;
            }
            if (path.segments.size() > walkLimit) break;
            int next = -1;
            // Takes the first type 1 segment listed at b other than the one just walked, so at a
            // junction the order of the point's list decides the way, not the geometry.
            for (int cand : pts[b].segments) {
                if (cand != prev && segs[cand].type == 1) {
                    next = cand;
                    break;
                }
            }
            if (next < 0) break;
            path.segments.push_back(next);
            segs[next].visited = 1;
            b = segs[next].start == b ? segs[next].end : segs[next].start;
            prev = next;
        }
        if (closed) {
            mesh->paths.push_back(std::move(path));
        } else {
            // Both ends of the failed walk are selected: a, where it began, and b, where it
            // stopped. The chain does not enter mesh->paths, so enclosePath ignores it.
            pts[b].selected = true;
            pts[a].selected = true;
            ++faults;
        }
    }
    for (RSegment& s : segs) {
        if (s.type != 0) continue;
        // The handle stands for the whole segment. An even count means that it lies outside the
        // outlines or in a hole.
        if (enclosePath(s.hx, s.hy) % 2 == 0) {
            s.selected = true;
            ++faults;
        }
    }
    innerPoints.clear();
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
        // Points with segments have been dealt with through those. A lone point in the domain is
        // kept by its index in innerPoints; outside it, it is a fault.
        if (!pts[i].segments.empty()) continue;
        if (enclosePath(pts[i].x, pts[i].y) % 2 == 1)
            innerPoints.push_back(i);
        else {
            pts[i].selected = true;
            ++faults;
        }
    }
    return faults;
}

} // namespace meshoracle
