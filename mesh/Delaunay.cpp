// Delaunay kernel: point location, insertion with edge flips, the quality
// keys and their ordered list, cell removal and the winding count.
#include "mesh/DelaunayKernel.h"
#include "mesh/FlipWatch.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
} // namespace

RDelaunayKernel::RDelaunayKernel(RTriangleMesh* m) : mesh(m) {}

RDelaunayKernel::~RDelaunayKernel() = default;

void RDelaunayKernel::showStage(const std::string& text) {
    if (stageLabel) stageLabel->showStage(text);
}

void RDelaunayKernel::showProgress(int position) {
    if (!stageLabel) return;
    lastProgress = position;
    if (progressBar) progressBar->showProgress(position);
}

void RDelaunayKernel::fail(const std::string& text) {
    if (failMessage.empty()) failMessage = text;
}


bool RDelaunayKernel::turnsAs(int a, int b, int c, int aux1) const {
    const RGridPoint& A = mesh->gridPoints[a];
    const RGridPoint& B = mesh->gridPoints[b];
    const RGridPoint& C = mesh->gridPoints[c];
    const double left = (B.x - A.x) * (C.y - A.y);
    const double right = (B.y - A.y) * (C.x - A.x);
    const double o = left - right;
    // Only a turn clear of the cross product's rounding error is taken: within
    // it the corners may lie on one line or turn the other way (a point put
    // on a long, thin cell's edge far from the origin), and a cell made so is
    // turned over, or too thin for any area the solver computes.
    const double bound = meshturn::turnErrorBound(left, right);
    return aux1 > 0 ? o < -bound : o > bound;
}

int RDelaunayKernel::edgeSlot(int cell, int p, int q) const {
    const RCellTriangle& c = mesh->cells[cell];
    int sp = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], p);
    int sq = getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], q);
    if (sp < 0 || sq < 0 || sp == sq) return -1;
    return 3 - sp - sq;
}

int RDelaunayKernel::backSlot(int d, int c, int oppositeCorner) const {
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

int RDelaunayKernel::locateIn(int c, double x, double y, int& cell, int& otherCell, int& corner,
                        int& otherCorner) const {
    const auto& gp = mesh->gridPoints;
    const RCellTriangle& C = mesh->cells[c];
    const RGridPoint& k0 = gp[C.vertex[0]];
    const RGridPoint& k1 = gp[C.vertex[1]];
    const RGridPoint& k2 = gp[C.vertex[2]];
    int slot = -1;
    if (mesh->isOnSimpleLine(x, y, k0.x, k0.y, k1.x, k1.y)) {
        slot = 2;
    } else {
        double e = cross(k1.x - k0.x, k1.y - k0.y, x - k0.x, y - k0.y);
        double e1 = cross(k2.x - k1.x, k2.y - k1.y, x - k1.x, y - k1.y);
        if (e == 0.0) e = e1;
        if (mesh->isOnSimpleLine(x, y, k1.x, k1.y, k2.x, k2.y)) {
            slot = 0;
        } else {
            if (e1 * e < 0.0) return -3;
            if (mesh->isOnSimpleLine(x, y, k2.x, k2.y, k0.x, k0.y)) {
                slot = 1;
            } else {
                double e2 = cross(k0.x - k2.x, k0.y - k2.y, x - k2.x, y - k2.y);
                if (e2 * e < 0.0) return -3;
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

int RDelaunayKernel::WhereIsThisPt(double x, double y, int& cell, int& otherCell, int& corner,
                             int& otherCorner) {
    const auto& gp = mesh->gridPoints;
    const int ncells = static_cast<int>(mesh->cells.size());
    if (indexReady()) {
        const int npoints = static_cast<int>(gp.size());
        // Walk from the cell the caller names, the last cell found or a cell at
        // a grid point nearby; the cells within reach of the tolerance around
        // the cell reached are all that can be hit, their corners and the
        // grid points that may have lost their cells all that can be the same
        // point. Else every filed grid point and cell near (x, y) is tested.
        int starts[3] = {locateHint, walkHint, -1};
        locateHint = -1;
        int reached = -1;
        for (int i = 0; i < 3 && reached < 0; ++i) {
            if (i == 2) {
                for (int q : pointIndex.list(x, y)) {
                    if (q < npoints && q < static_cast<int>(pointCell.size()) &&
                        pointCell[q] >= 0 && pointCell[q] < ncells) {
                        starts[2] = pointCell[q];
                        break;
                    }
                }
            }
            if (starts[i] >= 0 && starts[i] < ncells) reached = walkTo(x, y, starts[i]);
        }
        const bool local = reached >= 0 && cellsNear(x, y, reached, candidates) && fewOrphans();
        int best = -1;
        auto same = [&](int i) {
            if (i >= 0 && i < npoints && (best < 0 || i < best) &&
                mesh->isSamePt(gp[i].x, gp[i].y, x, y))
                best = i;
        };
        if (local) {
            walkHint = reached;
            for (int c : candidates)
                for (int v : mesh->cells[c].vertex)
                    same(v);
            for (int v : orphans)
                same(v);
        } else {
            const double pad = indexPad;
            pointIndex.visit(x - pad, y - pad, x + pad, y + pad, same);
        }
        if (best >= 0) {
            corner = otherCorner = best;
            return 1;
        }
        if (!local) filedCandidates(x, y, candidates);
        // The lowest-index hit wins: a candidate above the best so far is passed over.
        int bestCell = -1, result = -1;
        int oc = -1, k = -1, ok = -1, cc = -1;
        const int corner0 = corner, otherCorner0 = otherCorner;
        for (int c : candidates) {
            if (bestCell >= 0 && c >= bestCell) continue;
            int r = locateIn(c, x, y, cc, oc, k, ok);
            if (r == -3) continue;
            bestCell = c;
            result = r;
            cell = cc;
            otherCell = oc;
            corner = r != 0 ? k : corner0;
            otherCorner = r != 0 ? ok : otherCorner0;
        }
        if (bestCell >= 0) return result;
        cell = otherCell = -1;
        return -1;
    }
    for (int i = 0; i < static_cast<int>(gp.size()); ++i) {
        if (mesh->isSamePt(gp[i].x, gp[i].y, x, y)) {
            corner = otherCorner = i;
            return 1;
        }
    }
    for (int c = 0; c < ncells; ++c) {
        int r = locateIn(c, x, y, cell, otherCell, corner, otherCorner);
        if (r != -3) return r;
    }
    cell = otherCell = -1;
    return -1;
}

int RDelaunayKernel::walkTo(double x, double y, int c) const {
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    const int ncells = static_cast<int>(cells.size());
    const int limit = 64 + 4 * static_cast<int>(std::sqrt(static_cast<double>(ncells)));
    for (int step = 0; step < limit; ++step) {
        const RCellTriangle& C = cells[c];
        const RGridPoint& k0 = gp[C.vertex[0]];
        const RGridPoint& k1 = gp[C.vertex[1]];
        const RGridPoint& k2 = gp[C.vertex[2]];
        const double o = cross(k1.x - k0.x, k1.y - k0.y, k2.x - k0.x, k2.y - k0.y);
        if (!(o != 0.0) || !std::isfinite(o)) return -1;
        const double sense = o > 0.0 ? 1.0 : -1.0;
        // Edges tried from a turning start, so that a walk cannot circle for ever.
        int exit = -1;
        for (int i = 0; i < 3 && exit < 0; ++i) {
            const int k = (step + i) % 3;
            // The side of a shared edge is worked out from its lower-index end in
            // both cells, so that rounding cannot put a point outside both and
            // bounce the walk between them.
            int ia = C.vertex[(k + 1) % 3], ib = C.vertex[(k + 2) % 3];
            double flip = sense;
            if (ib < ia) {
                std::swap(ia, ib);
                flip = -flip;
            }
            const RGridPoint& a = gp[ia];
            const RGridPoint& b = gp[ib];
            if (cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) * flip < 0.0) exit = k;
        }
        if (exit < 0) return c;
        const int next = C.neighbor[exit];
        if (next < 0 || next >= ncells) return -1;
        c = next;
    }
    return -1;
}

void RDelaunayKernel::mayOrphan(int p) {
    if (!indexOn || p < 0) return;
    if (orphanListed.size() <= static_cast<size_t>(p))
        orphanListed.resize(std::max(mesh->gridPoints.size(), static_cast<size_t>(p) + 1), 0);
    if (orphanListed[p]) return;
    orphanListed[p] = 1;
    orphans.push_back(p);
}

bool RDelaunayKernel::fewOrphans() {
    if (orphans.size() <= 16) return true;
    // Points back in a cell are dropped; the list stays short unless cells
    // are being removed in numbers, and then the filed points tell instead.
    const auto& cells = mesh->cells;
    const int ncells = static_cast<int>(cells.size());
    const int npoints = static_cast<int>(mesh->gridPoints.size());
    size_t kept = 0;
    for (int p : orphans) {
        bool attached = p >= npoints;
        if (!attached && p < static_cast<int>(pointCell.size())) {
            const int c = pointCell[p];
            attached = c >= 0 && c < ncells && getSubScr(cells[c].vertex[0], cells[c].vertex[1],
                                                         cells[c].vertex[2], p) >= 0;
        }
        if (attached)
            orphanListed[p] = 0;
        else
            orphans[kept++] = p;
    }
    orphans.resize(kept);
    return orphans.size() <= 64;
}

bool RDelaunayKernel::cellsNear(double x, double y, int c0, std::vector<int>& out) const {
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    const int ncells = static_cast<int>(cells.size());
    // Every hit lies within the tolerance of its cell, give or take rounding.
    const double reach = 1.5 * mesh->tol();
    out.clear();
    out.push_back(c0);
    for (size_t i = 0; i < out.size(); ++i) {
        const RCellTriangle& C = cells[out[i]];
        for (int k = 0; k < 3; ++k) {
            const int ia = C.vertex[(k + 1) % 3], ib = C.vertex[(k + 2) % 3];
            const RGridPoint& a = gp[ia];
            const RGridPoint& b = gp[ib];
            const double dx = b.x - a.x, dy = b.y - a.y, px = x - a.x, py = y - a.y;
            const double L2 = dx * dx + dy * dy;
            double t = L2 > 0.0 ? (px * dx + py * dy) / L2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = px - t * dx, ey = py - t * dy;
            const double r = reach + 1e-9 * (std::fabs(dx) + std::fabs(dy) + std::fabs(px) +
                                             std::fabs(py));
            if (!(ex * ex + ey * ey <= r * r)) {
                if (std::isfinite(ex * ex + ey * ey)) continue;
                return false;
            }
            // The edge passes near the point: the cell behind it may be hit too.
            const int n = C.neighbor[k];
            if (n < 0 || n >= ncells || edgeSlot(n, ia, ib) < 0) return false;
            if (std::find(out.begin(), out.end(), n) != out.end()) continue;
            if (out.size() >= 64) return false;
            out.push_back(n);
        }
    }
    return true;
}

void RDelaunayKernel::filedCandidates(double x, double y, std::vector<int>& out) {
    fileWaitingCells();
    const int ncells = static_cast<int>(mesh->cells.size());
    {
        out.clear();
        cellIndex.visit(x, y, x, y, [&](int c) {
            if (c < ncells) out.push_back(c);
        });
        for (size_t b = 0; b < bigCells.size();) {
            const BigCell& e = bigCells[b];
            if (e.cell >= ncells) {
                // Its cell is gone; a later cell of that index files itself anew.
                bigPos[e.cell] = -1;
                bigCells[b] = bigCells.back();
                bigCells.pop_back();
                if (b < bigCells.size()) bigPos[bigCells[b].cell] = static_cast<int>(b);
                continue;
            }
            if (x >= e.xmin && x <= e.xmax && y >= e.ymin && y <= e.ymax)
                out.push_back(e.cell);
            ++b;
        }
    }
}

// ---------------------------------------------------------------------------
// Search indexes

void RDelaunayKernel::startIndex() {
    indexOn = true;
    makeOutlineBoxes(outlineBoxes);
    prepareOutlineWalks();
    buildIndex();
}

void RDelaunayKernel::stopIndex() {
    indexOn = false;
    pointIndex.clear();
    cellIndex.clear();
    pointCell = {};
    pointBucket = {};
    bigCells = {};
    bigPos = {};
    filedBox = {};
    cellWaiting = {};
    waitingCells = {};
    orphans = {};
    orphanListed = {};
    outlineBoxes = {};
    outlineWalks = {};
    outlineNesting = {};
    candidates = {};
    fan = {};
    walkHint = locateHint = -1;
}

void RDelaunayKernel::buildIndex() {
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    double xmin = bxmin, xmax = bxmax, ymin = bymin, ymax = bymax;
    if (!(xmax >= xmin) || !(ymax >= ymin) || !std::isfinite(xmax - xmin) ||
        !std::isfinite(ymax - ymin)) {
        xmin = ymin = 0.0;
        xmax = ymax = 1.0;
    }
    const double tol = mesh->tol();
    // Twice the tolerance covers every near-point and near-edge hit.
    indexPad = 2.0 * tol;
    const double W = std::max(xmax - xmin, 1e-300), H = std::max(ymax - ymin, 1e-300);
    const double n = static_cast<double>(std::max<size_t>({cells.size(), gp.size(), 16}));
    double h = std::sqrt(W * H / (0.5 * n)); // about two cells a bucket
    h = std::max({h, 2.0 * indexPad, std::max(W, H) / 4096.0});
    if (!(h > 0.0) || !std::isfinite(h)) h = std::max(W, H);
    pointIndex.reset(xmin, ymin, xmax, ymax, h);
    cellIndex.reset(xmin, ymin, xmax, ymax, h);
    pointCell.assign(gp.size(), -1);
    bigCells.clear();
    bigPos.assign(cells.size(), -1);
    filedBox.assign(cells.size(), {1e300, 1e300, -1e300, -1e300});
    indexedCells = cells.size();
    indexedPoints = gp.size();
    cellsAtBuild = cells.size();
    pointBucket.assign(gp.size(), -1);
    for (int p = 0; p < static_cast<int>(gp.size()); ++p) {
        pointIndex.add(p, gp[p].x, gp[p].y, gp[p].x, gp[p].y);
        pointBucket[p] = pointIndex.bucket(gp[p].x, gp[p].y);
    }
    cellWaiting.assign(cells.size(), 0);
    waitingCells.clear();
    // Grid points without a cell: listed again from the cells as they are.
    orphans.clear();
    orphanListed.assign(gp.size(), 0);
    {
        std::vector<unsigned char> inCell(gp.size(), 0);
        for (const RCellTriangle& c : cells)
            for (int v : c.vertex)
                if (v >= 0 && v < static_cast<int>(gp.size())) inCell[v] = 1;
        for (int p = 0; p < static_cast<int>(gp.size()); ++p)
            if (!inCell[p]) {
                orphanListed[p] = 1;
                orphans.push_back(p);
            }
    }
    const int np = static_cast<int>(gp.size());
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        for (int v : cells[c].vertex)
            if (v >= 0 && v < np) pointCell[v] = c;
        fileCell(c);
    }
    entriesAtBuild = cellIndex.size() + pointIndex.size();
}

bool RDelaunayKernel::indexReady() {
    if (!indexOn) return false;
    const size_t nc = mesh->cells.size(), np = mesh->gridPoints.size();
    if (nc != indexedCells || np != indexedPoints || nc > 4 * cellsAtBuild + 64 ||
        cellIndex.size() + pointIndex.size() > 2 * entriesAtBuild + 8 * (nc + np) + 4096)
        buildIndex();
    return true;
}

void RDelaunayKernel::noteCell(int c) {
    if (touchLog)
        for (int v : mesh->cells[c].vertex)
            touchLog->push_back(v);
    if (!indexOn) return;
    const int np = static_cast<int>(mesh->gridPoints.size());
    const RCellTriangle& C = mesh->cells[c];
    for (int v : C.vertex) {
        if (v < 0 || v >= np) continue;
        if (v >= static_cast<int>(pointCell.size())) pointCell.resize(np, -1);
        pointCell[v] = c;
    }
    if (cellWaiting.size() <= static_cast<size_t>(c))
        cellWaiting.resize(std::max(mesh->cells.size(), static_cast<size_t>(c) + 1), 0);
    if (!cellWaiting[c]) {
        cellWaiting[c] = 1;
        waitingCells.push_back(c);
    }
    indexedCells = mesh->cells.size();
}

void RDelaunayKernel::fileWaitingCells() {
    const int ncells = static_cast<int>(mesh->cells.size());
    for (int c : waitingCells) {
        cellWaiting[c] = 0;
        if (c < ncells) fileCell(c);
    }
    waitingCells.clear();
}

void RDelaunayKernel::fileCell(int c) {
    const auto& gp = mesh->gridPoints;
    const RCellTriangle& C = mesh->cells[c];
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (int v : C.vertex) {
        if (v < 0 || v >= static_cast<int>(gp.size())) continue;
        xmin = std::min(xmin, gp[v].x);
        xmax = std::max(xmax, gp[v].x);
        ymin = std::min(ymin, gp[v].y);
        ymax = std::max(ymax, gp[v].y);
    }
    xmin -= indexPad;
    ymin -= indexPad;
    xmax += indexPad;
    ymax += indexPad;
    if (bigPos.size() < mesh->cells.size()) bigPos.resize(mesh->cells.size(), -1);
    if (filedBox.size() < mesh->cells.size())
        filedBox.resize(mesh->cells.size(), {1e300, 1e300, -1e300, -1e300});
    std::array<double, 4>& fb = filedBox[c];
    if (bigPos[c] < 0 && xmin >= fb[0] && ymin >= fb[1] && xmax <= fb[2] && ymax <= fb[3])
        return;
    {
        // Filed with room to spare, so that smoothing moves rarely file it again.
        const double sx = 0.25 * (xmax - xmin), sy = 0.25 * (ymax - ymin);
        xmin -= sx;
        xmax += sx;
        ymin -= sy;
        ymax += sy;
    }
    if (cellIndex.span(xmin, ymin, xmax, ymax) > 64) {
        // Long cells of a half-refined mesh change often; a short list is cheaper.
        if (bigPos[c] >= 0) {
            bigCells[bigPos[c]] = BigCell{c, xmin, ymin, xmax, ymax};
        } else {
            bigPos[c] = static_cast<int>(bigCells.size());
            bigCells.push_back(BigCell{c, xmin, ymin, xmax, ymax});
        }
    } else {
        if (bigPos[c] >= 0) {
            const int b = bigPos[c];
            bigPos[c] = -1;
            bigCells[b] = bigCells.back();
            bigCells.pop_back();
            if (b < static_cast<int>(bigCells.size())) bigPos[bigCells[b].cell] = b;
        }
        cellIndex.add(c, xmin, ymin, xmax, ymax);
        fb = {xmin, ymin, xmax, ymax};
    }
}

void RDelaunayKernel::notePoint(int p) {
    if (!indexOn) return;
    const RGridPoint& g = mesh->gridPoints[p];
    if (pointCell.size() < mesh->gridPoints.size()) pointCell.resize(mesh->gridPoints.size(), -1);
    if (pointBucket.size() < mesh->gridPoints.size())
        pointBucket.resize(mesh->gridPoints.size(), -1);
    // A smoothing move mostly stays in the bucket the point is listed in.
    const int b = pointIndex.bucket(g.x, g.y);
    if (pointBucket[p] != b) {
        pointIndex.add(p, g.x, g.y, g.x, g.y);
        pointBucket[p] = b;
    }
    indexedPoints = mesh->gridPoints.size();
}

bool RDelaunayKernel::closedFan(int p, std::vector<int>& around) {
    around.clear();
    const auto& cells = mesh->cells;
    const int ncells = static_cast<int>(cells.size());
    if (p < 0 || p >= static_cast<int>(pointCell.size())) return false;
    const int start = pointCell[p];
    if (start < 0 || start >= ncells) return false;
    int c = start;
    for (int step = 0; step <= ncells; ++step) {
        const RCellTriangle& C = cells[c];
        const int j = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], p);
        if (j < 0) return false;
        around.push_back(c);
        const int next = C.neighbor[(j + 1) % 3];
        if (next < 0 || next >= ncells) return false;
        if (next == start) return true;
        c = next;
    }
    return false;
}

int RDelaunayKernel::firstCellOf(int p, int& slot) {
    const auto& cells = mesh->cells;
    if (indexReady() && closedFan(p, fan)) {
        const int c = *std::min_element(fan.begin(), fan.end());
        slot = getSubScr(cells[c].vertex[0], cells[c].vertex[1], cells[c].vertex[2], p);
        return c;
    }
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        slot = getSubScr(cells[c].vertex[0], cells[c].vertex[1], cells[c].vertex[2], p);
        if (slot >= 0) return c;
    }
    slot = -1;
    return -1;
}

void RDelaunayKernel::makeOutlineBoxes(std::vector<std::array<double, 4>>& boxes) const {
    boxes.clear();
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int np = static_cast<int>(pts.size()), ns = static_cast<int>(segs.size());
    std::vector<std::array<double, 4>> out;
    for (const ROutline& o : mesh->outlines) {
        // The inside test's walk: from its start point, through every
        // segment, back to that point.
        const auto& S = o.segments;
        if (S.size() < 2) return;
        for (int si : S)
            if (si < 0 || si >= ns || segs[si].start < 0 || segs[si].start >= np ||
                segs[si].end < 0 || segs[si].end >= np)
                return;
        const int startPt = mesh->walkStart(S);
        int current = startPt;
        std::array<double, 4> b = {pts[startPt].x, pts[startPt].y, pts[startPt].x, pts[startPt].y};
        auto take = [&](double x0, double y0, double x1, double y1) {
            b[0] = std::min(b[0], x0);
            b[1] = std::min(b[1], y0);
            b[2] = std::max(b[2], x1);
            b[3] = std::max(b[3], y1);
        };
        for (int si : S) {
            const RSegment& sg = segs[si];
            const RPoint& p1 = pts[sg.start];
            const RPoint& p2 = pts[sg.end];
            current = sg.start == current ? sg.end : sg.start;
            take(p1.x, p1.y, p1.x, p1.y);
            take(p2.x, p2.y, p2.x, p2.y);
            const double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
            if (RTriangleMesh::isHugeArc(sg.radius, chord)) {
                // A nearly straight arc stays within twice its tangents'
                // height of its chord; its far circle would cover everything.
                const double b =
                    chord * std::tan(0.5 * RTriangleMesh::arcAngle(sg.radius, chord)) + 1e-300;
                take(std::min(p1.x, p2.x) - b, std::min(p1.y, p2.y) - b, std::max(p1.x, p2.x) + b,
                     std::max(p1.y, p2.y) + b);
            } else if (sg.radius != 0.0) {
                // Arc points stay on the circle through the end points.
                double cx, cy;
                RTriangleMesh::segmentCenter(p1.x, p1.y, p2.x, p2.y, sg.radius, cx, cy);
                const double r = std::max(std::hypot(p1.x - cx, p1.y - cy),
                                          std::hypot(p2.x - cx, p2.y - cy)) *
                                 (1.0 + 1e-6);
                if (!std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) return;
                take(cx - r, cy - r, cx + r, cy + r);
            }
        }
        if (current != startPt) return;
        const double m = 1e-6 * std::max(b[2] - b[0], b[3] - b[1]) + 1e-300;
        if (!std::isfinite(m)) return;
        out.push_back({b[0] - m, b[1] - m, b[2] + m, b[3] + m});
    }
    boxes = std::move(out);
}

bool RDelaunayKernel::inOutline(double x, double y, int k,
                          const std::vector<std::array<double, 4>>& boxes) const {
    if (k < static_cast<int>(boxes.size()) && boxes.size() == mesh->outlines.size()) {
        const auto& b = boxes[k];
        if (x < b[0] || y < b[1] || x > b[2] || y > b[3]) return false;
    }
    if (k < static_cast<int>(outlineWalks.size()) &&
        outlineWalks.size() == mesh->outlines.size()) {
        const int r = windingOf(x, y, outlineWalks[k]);
        if (r >= 0) return r == 1;
    }
    return mesh->isInbound(x, y, k);
}

void RDelaunayKernel::prepareOutlineWalks() {
    outlineWalks.assign(mesh->outlines.size(), OutlineWalk{});
    for (int k = 0; k < static_cast<int>(outlineWalks.size()); ++k) {
        OutlineWalk& w = outlineWalks[k];
        w = walkOf(*mesh, k);
    }
    outlineNesting = ROutlineNesting(*mesh);
}

int RDelaunayKernel::innermostOutline(double x, double y,
                                      const std::vector<std::array<double, 4>>& boxes) const {
    auto inside = [&](int k) { return inOutline(x, y, k, boxes); };
    if (outlineNesting.fits(*mesh)) return outlineNesting.innermost(inside);
    return ROutlineNesting(*mesh).innermost(inside);
}

RDelaunayKernel::OutlineWalk RDelaunayKernel::walkOf(const RTriangleMesh& m, int k) {
    OutlineWalk w;
    if (!m.outlineWalk(k, w.x, w.y)) return w;
    double scale = 0.0;
    for (size_t i = 0; i < w.x.size(); ++i)
        scale = std::max({scale, std::fabs(w.x[i]), std::fabs(w.y[i])});
    w.scale = scale;
    w.gap.assign(w.x.size(), 0);
    if (!w.gap.empty()) w.gap.back() = 1; // the sum ends at the last corner
    w.usable = std::isfinite(scale) && !w.x.empty();
    boxRuns(w);
    return w;
}

void RDelaunayKernel::boxRuns(OutlineWalk& w) {
    w.runBox.clear();
    w.runGap.clear();
    const size_t m = w.x.size();
    if (w.y.size() != m || w.gap.size() != m) return;
    for (size_t r = 0; r < m; r += kWalkRun) {
        std::array<double, 4> b = {1e300, 1e300, -1e300, -1e300};
        unsigned char gap = 0;
        for (size_t i = r; i < std::min(m, r + kWalkRun); ++i) {
            const size_t j = i + 1 < m ? i + 1 : 0;
            for (size_t k : {i, j}) {
                if (!std::isfinite(w.x[k]) || !std::isfinite(w.y[k])) {
                    w.runBox.clear();
                    w.runGap.clear();
                    return;
                }
                b[0] = std::min(b[0], w.x[k]);
                b[1] = std::min(b[1], w.y[k]);
                b[2] = std::max(b[2], w.x[k]);
                b[3] = std::max(b[3], w.y[k]);
            }
            gap |= w.gap[i];
        }
        w.runBox.push_back(b);
        w.runGap.push_back(gap);
    }
    stripPieces(w);
}

void RDelaunayKernel::stripPieces(OutlineWalk& w) {
    w.stripFirst.clear();
    w.stripPiece.clear();
    w.longGaps.clear();
    const size_t m = w.x.size();
    if (m == 0 || w.runBox.empty() || m > static_cast<size_t>(std::numeric_limits<int>::max() / 4))
        return;
    double ymin = w.y[0], ymax = w.y[0];
    for (size_t i = 0; i < m; ++i) {
        ymin = std::min(ymin, w.y[i]);
        ymax = std::max(ymax, w.y[i]);
    }
    // Far wider than the clearance the winding count asks of a point near
    // the drawing, so that a piece left out of a point's strip is clear of it.
    const double pad = 1e-6 * w.scale;
    if (!(pad > 0.0) || !std::isfinite(pad) || !std::isfinite(ymax - ymin)) return;
    const size_t strips = std::min<size_t>(m, size_t{1} << 20);
    const double height = std::max(ymax - ymin, pad);
    w.stripY0 = ymin;
    w.stripInv = static_cast<double>(strips) / height;
    w.stripPad = pad;
    if (!std::isfinite(w.stripInv)) return;
    auto strip = [&](double v) {
        const double t = (v - w.stripY0) * w.stripInv;
        if (!(t >= 0.0)) return size_t{0};
        if (t >= static_cast<double>(strips - 1)) return strips - 1;
        return static_cast<size_t>(t);
    };
    std::vector<int> first(strips + 1, 0);
    size_t entries = 0;
    auto span = [&](size_t i, size_t& s0, size_t& s1) {
        const size_t j = i + 1 < m ? i + 1 : 0;
        s0 = strip(std::min(w.y[i], w.y[j]) - pad);
        s1 = strip(std::max(w.y[i], w.y[j]) + pad);
    };
    auto longGap = [&](size_t i) {
        const size_t j = i + 1 < m ? i + 1 : 0;
        return w.gap[i] && (w.x[i] != w.x[j] || w.y[i] != w.y[j]);
    };
    for (size_t i = 0; i < m; ++i) {
        if (longGap(i)) continue;
        size_t s0, s1;
        span(i, s0, s1);
        entries += s1 - s0 + 1;
        // Many long pieces across many strips: the runs' boxes do as well.
        if (entries > 16 * m + 4096) return;
        for (size_t s = s0; s <= s1; ++s)
            ++first[s + 1];
    }
    for (size_t s = 0; s < strips; ++s)
        first[s + 1] += first[s];
    std::vector<int> at(first.begin(), first.end() - 1);
    w.stripPiece.assign(entries, 0);
    for (size_t i = 0; i < m; ++i) {
        if (longGap(i)) {
            w.longGaps.push_back(static_cast<int>(i));
            continue;
        }
        size_t s0, s1;
        span(i, s0, s1);
        for (size_t s = s0; s <= s1; ++s)
            w.stripPiece[at[s]++] = static_cast<int>(i);
    }
    w.stripFirst = std::move(first);
}

int RDelaunayKernel::windingOf(double x, double y, const OutlineWalk& w) {
    // The inside test sums the angles the walk's pieces subtend at the point.
    // Each angle is off by far less than a thousandth when the point keeps a
    // billionth of the drawing's size clear of every piece, so the sum then
    // exceeds a half turn exactly when the walk winds around the point.
    if (!w.usable) return -1;
    const double g = 1e-9 * (w.scale + std::fabs(x) + std::fabs(y));
    const double g2 = 4.0 * g * g;
    if (!(g2 > 0.0) || !std::isfinite(g2)) return -1;
    const double eps = 8.0 * std::numeric_limits<double>::epsilon();
    const size_t m = w.x.size();
    if (w.gap.size() != m) return -1;
    int winding = 0;
    double unsummed = 0.0; // bound on the angle the gaps subtend
    // One piece: false when the point comes too close to it to tell.
    auto piece = [&](size_t i) {
        // The closing piece back to the start counts too.
        const size_t j = i + 1 < m ? i + 1 : 0;
        const double ax = w.x[i], ay = w.y[i], bx = w.x[j], by = w.y[j];
        const double dx = bx - ax, dy = by - ay, px = x - ax, py = y - ay;
        const double L2 = dx * dx + dy * dy;
        const double t = px * dx + py * dy;
        const double c = dx * py - dy * px;
        double d2;
        if (t <= 0.0) {
            d2 = px * px + py * py;
        } else if (t >= L2) {
            const double qx = x - bx, qy = y - by;
            d2 = qx * qx + qy * qy;
        } else {
            d2 = c * c / L2;
        }
        if (!(d2 > g2)) return false;
        if (w.gap[i]) unsummed += std::sqrt(L2 / d2);
        const bool up = ay <= y && by > y;
        const bool down = by <= y && ay > y;
        if (up || down) {
            if (!(std::fabs(c) > eps * (std::fabs(dx * py) + std::fabs(dy * px)))) return false;
            if (up && c > 0.0) ++winding;
            if (down && c < 0.0) --winding;
        }
        return true;
    };
    const size_t strips = w.stripFirst.empty() ? 0 : w.stripFirst.size() - 1;
    if (strips > 0 && 4.0 * g <= w.stripPad) {
        // Only the pieces of the point's strip can cross its level or come
        // near it; a gap piece of zero length adds nothing to the gaps' sum,
        // and those of nonzero length are summed in walk order as before.
        const double t = (y - w.stripY0) * w.stripInv;
        size_t s = 0;
        if (t >= static_cast<double>(strips - 1))
            s = strips - 1;
        else if (t >= 0.0)
            s = static_cast<size_t>(t);
        for (int k = w.stripFirst[s]; k < w.stripFirst[s + 1]; ++k)
            if (!piece(static_cast<size_t>(w.stripPiece[k]))) return -1;
        for (int i : w.longGaps)
            if (!piece(static_cast<size_t>(i))) return -1;
    } else {
        const bool runs =
            w.runBox.size() == (m + kWalkRun - 1) / kWalkRun && w.runGap.size() == w.runBox.size();
        for (size_t i = 0; i < m; ++i) {
            if (runs && i % kWalkRun == 0 && !w.runGap[i / kWalkRun]) {
                // A run above or below the point, and farther from it than twice
                // the clearance, neither crosses its level nor comes too close.
                const std::array<double, 4>& b = w.runBox[i / kWalkRun];
                if (y < b[1] || y > b[3]) {
                    const double ox = std::max({b[0] - x, x - b[2], 0.0});
                    const double oy = std::max(b[1] - y, y - b[3]);
                    if (ox * ox + oy * oy > 4.0 * g2) {
                        i += kWalkRun - 1;
                        continue;
                    }
                }
            }
            if (!piece(i)) return -1;
        }
    }
    // The angle sum leaves the gaps out: it still passes a half turn exactly
    // when the count winds as long as they subtend little.
    if (!(unsummed < 0.5)) return -1;
    return winding != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Insertion

namespace {
void setSlot(RCellTriangle& c, int k, int nb, int op, int bd) {
    c.neighbor[k] = nb;
    c.opposite[k] = op;
    c.boundary[k] = bd;
}
void copySlot(RCellTriangle& c, int k, const RCellTriangle& from, int j) {
    c.neighbor[k] = from.neighbor[j];
    c.opposite[k] = from.opposite[j];
    c.boundary[k] = from.boundary[j];
}
// Cell c as the corners v0, v1 and the new point P: its edge v0-v1 keeps the
// links of slot `keep` of the cell it came from, its other two edges are new
// inner edges facing nb0 and nb1 with op0 and op1 opposite.
void shapeSplitCell(RCellTriangle& c, int v0, int v1, int P, const RCellTriangle& from, int keep,
                    int nb0, int op0, int nb1, int op1) {
    c.vertex[0] = v0;
    c.vertex[1] = v1;
    c.vertex[2] = P;
    copySlot(c, 2, from, keep);
    setSlot(c, 0, nb0, op0, -1);
    setSlot(c, 1, nb1, op1, -1);
    c.keyEdge = -1;
}
} // namespace

int RDelaunayKernel::MeshInsertPoint(double x, double y, int drawnPoint, int kind, int code,
                               double size) {
    stackCount = 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    if (!roomForPoint()) return 1;
    int t = -1, u = -1, corner = -1, otherCorner = -1;
    int loc = WhereIsThisPt(x, y, t, u, corner, otherCorner);
    if (loc != 0 && loc != 2) return 1;
    int ea = -1, eb = -1, ec = -1;
    if (loc == 2 && !sharedEdgeSlots(t, u, corner, otherCorner, ea, eb, ec)) return 1;

    const int P = appendInsertedPoint(x, y, drawnPoint, kind, code, size);
    // A point so close to a corner or an edge that a new cell would come out
    // flat or turned over is refused like a point on a grid point.
    if (!splitKeepsTurn(loc, t, u, ea, eb, ec, P)) {
        mesh->gridPoints.pop_back();
        return 1;
    }
    if (loc == 0)
        splitCellAt(t, P);
    else
        splitEdgeAt(t, u, ea, eb, ec, P);
    swapTriangle();
    return 0;
}

int RDelaunayKernel::insertInHoldingCell(double x, double y, int drawnPoint, int kind, int code,
                                         double size) {
    stackCount = 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    if (!roomForPoint()) return 1;
    int t = -1, u = -1, corner = -1, otherCorner = -1;
    const int loc = WhereIsThisPt(x, y, t, u, corner, otherCorner);
    if (loc != 2 && loc != -2) return 1;
    const auto& gp = mesh->gridPoints;
    const int ncells = static_cast<int>(mesh->cells.size());
    // The first cell, in index order, that holds the point by the turn of its
    // corners: only the cell the walk reaches and its neighbours can; without
    // a walk, every cell is looked at (a rare case, so the cost does not matter).
    std::vector<int> holders;
    const int reached = t >= 0 && t < ncells ? walkTo(x, y, t) : -1;
    if (reached >= 0) {
        holders.push_back(reached);
        for (int n : mesh->cells[reached].neighbor)
            if (n >= 0 && n < ncells) holders.push_back(n);
        std::sort(holders.begin(), holders.end());
    } else {
        holders.resize(ncells);
        for (int c = 0; c < ncells; ++c)
            holders[c] = c;
    }
    const int P = appendInsertedPoint(x, y, drawnPoint, kind, code, size);
    for (int c : holders) {
        const RCellTriangle& C = mesh->cells[c];
        // Side of P for each edge, positive inside the cell.
        int zero = -1, inside = 0;
        for (int k = 0; k < 3; ++k) {
            const RGridPoint& a = gp[C.vertex[(k + 1) % 3]];
            const RGridPoint& b = gp[C.vertex[(k + 2) % 3]];
            const double o = cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) * -C.aux1;
            if (o > 0.0)
                ++inside;
            else if (o == 0.0)
                zero = k;
        }
        if (inside == 3) {
            splitCellAt(c, P);
            swapTriangle();
            return 0;
        }
        if (inside != 2 || zero < 0 || C.boundary[zero] >= 0) continue;
        // Exactly on the line of a free edge, between its ends.
        int ea = -1, eb = -1, ec = -1;
        const int n = C.neighbor[zero];
        if (!sharedEdgeSlots(c, n, C.vertex[zero], C.opposite[zero], ea, eb, ec) ||
            !splitKeepsTurn(2, c, n, ea, eb, ec, P))
            continue;
        splitEdgeAt(c, n, ea, eb, ec, P);
        swapTriangle();
        return 0;
    }
    mesh->gridPoints.pop_back();
    return 1;
}

bool RDelaunayKernel::sharedEdgeSlots(int t, int u, int corner, int otherCorner, int& ea, int& eb,
                                      int& ec) const {
    // An edge without a cell behind it, or links that do not agree, take no point.
    if (u < 0 || otherCorner < 0) return false;
    const auto& cells = mesh->cells;
    const RCellTriangle& T = cells[t];
    const RCellTriangle& U = cells[u];
    ea = getSubScr(T.vertex[0], T.vertex[1], T.vertex[2], corner);
    eb = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], otherCorner);
    if (ea < 0 || eb < 0) return false;
    ec = getSubScr(U.vertex[0], U.vertex[1], U.vertex[2], T.vertex[(ea + 2) % 3]);
    if (ec < 0 || ec == eb) return false;
    return true;
}

int RDelaunayKernel::appendInsertedPoint(double x, double y, int drawnPoint, int kind, int code,
                                         double size) {
    RGridPoint g;
    g.x = x;
    g.y = y;
    g.drawnPoint = drawnPoint;
    g.kind = kind;
    g.size = size;
    g.flag = 1;
    g.code = code;
    if (drawnPoint < 0 && kind != 2) {
        // The innermost outline gives the region.
        const int k = innermostOutline(x, y, outlineBoxes);
        if (k >= 0) g.code = mesh->outlines[k].region;
    }
    mesh->gridPoints.push_back(std::move(g));
    return static_cast<int>(mesh->gridPoints.size()) - 1;
}

bool RDelaunayKernel::splitKeepsTurn(int loc, int t, int u, int ea, int eb, int ec, int P) const {
    const auto& cells = mesh->cells;
    const RCellTriangle& T = cells[t];
    if (loc == 0) {
        return turnsAs(T.vertex[0], T.vertex[1], P, T.aux1) &&
               turnsAs(T.vertex[1], T.vertex[2], P, T.aux1) &&
               turnsAs(T.vertex[2], T.vertex[0], P, T.aux1);
    }
    const RCellTriangle& U = cells[u];
    const int i1 = (ea + 1) % 3, i2 = (ea + 2) % 3, d = 3 - eb - ec;
    return turnsAs(T.vertex[i2], T.vertex[ea], P, T.aux1) &&
           turnsAs(T.vertex[ea], T.vertex[i1], P, T.aux1) &&
           turnsAs(U.vertex[d], U.vertex[eb], P, U.aux1) &&
           turnsAs(U.vertex[eb], U.vertex[ec], P, U.aux1);
}

void RDelaunayKernel::relinkOuter(const RCellTriangle& old, int slot, int oldIndex, int now,
                                  int P) {
    int d = old.neighbor[slot];
    if (d < 0) return;
    int j = backSlot(d, oldIndex, old.opposite[slot]);
    if (j < 0) return;
    mesh->cells[d].neighbor[j] = now;
    mesh->cells[d].opposite[j] = P;
}

void RDelaunayKernel::appendSplitCell(RCellTriangle& c, const RCellTriangle& from) {
    c.aux1 = from.aux1;
    c.aux2 = from.aux2;
    auto& cells = mesh->cells;
    cells.push_back(c);
    const int n = static_cast<int>(cells.size()) - 1;
    push(n);
    keyAndFile(n);
}

void RDelaunayKernel::reshapeSplitCell(int cell, int v0, int v1, int P, const RCellTriangle& from,
                                       int keep, int nb0, int op0, int nb1, int op1) {
    if (mesh->cells[cell].keyEdge >= 0) delTriangleSeq(cell);
    shapeSplitCell(mesh->cells[cell], v0, v1, P, from, keep, nb0, op0, nb1, op1);
    push(cell);
    keyAndFile(cell);
}

void RDelaunayKernel::splitCellAt(int t, int P) {
    const int N = static_cast<int>(mesh->cells.size());
    const RCellTriangle T = mesh->cells[t];
    const int K0 = T.vertex[0], K1 = T.vertex[1], K2 = T.vertex[2];
    RCellTriangle a;
    shapeSplitCell(a, K0, K1, P, T, 2, N + 1, K2, t, K2);
    appendSplitCell(a, T);
    RCellTriangle b;
    shapeSplitCell(b, K1, K2, P, T, 0, t, K0, N, K0);
    appendSplitCell(b, T);
    reshapeSplitCell(t, K2, K0, P, T, 1, N, K1, N + 1, K1);

    relinkOuter(T, 0, t, N + 1, P);
    relinkOuter(T, 1, t, t, P);
    relinkOuter(T, 2, t, N, P);
    notePoint(P);
    noteCell(t);
    noteCell(N);
    noteCell(N + 1);
}

void RDelaunayKernel::splitEdgeAt(int t, int u, int ea, int eb, int ec, int P) {
    const int N = static_cast<int>(mesh->cells.size());
    const RCellTriangle T = mesh->cells[t];
    const RCellTriangle U = mesh->cells[u];
    const int a = ea, b = eb, c = ec;
    const int i1 = (a + 1) % 3, i2 = (a + 2) % 3;
    const int d = 3 - b - c;
    RCellTriangle n0;
    shapeSplitCell(n0, T.vertex[i2], T.vertex[a], P, T, i1, t, T.vertex[i1], u, U.vertex[b]);
    appendSplitCell(n0, T);
    RCellTriangle n1;
    shapeSplitCell(n1, U.vertex[d], U.vertex[b], P, U, c, u, U.vertex[c], t, T.vertex[a]);
    appendSplitCell(n1, U);
    reshapeSplitCell(t, T.vertex[a], T.vertex[i1], P, T, i2, N + 1, U.vertex[b], N, T.vertex[i2]);
    reshapeSplitCell(u, U.vertex[b], U.vertex[c], P, U, d, N, T.vertex[a], N + 1, T.vertex[i1]);

    relinkOuter(T, i1, t, N, P);
    relinkOuter(T, i2, t, t, P);
    relinkOuter(U, c, u, N + 1, P);
    relinkOuter(U, d, u, u, P);
    notePoint(P);
    noteCell(t);
    noteCell(u);
    noteCell(N);
    noteCell(N + 1);
}

// ---------------------------------------------------------------------------
// Quality keys and the ordered cell list

void RDelaunayKernel::getMaxAngle(int cell, double& key, int& edge) {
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
    if (bestLength < 1.5 * minDivLength) edge = -1;
}

void RDelaunayKernel::keyAndFile(int cell) {
    RCellTriangle& c = mesh->cells[cell];
    if (orderOn) {
        if (pendingSeq.size() <= static_cast<size_t>(cell))
            pendingSeq.resize(std::max(mesh->cells.size(), static_cast<size_t>(cell) + 1), -1);
        if (pendingSeq[cell] == -1) pendingCells.push_back(cell);
        pendingSeq[cell] = orderSeq++;
        c.keyEdge = kPendingEdge;
        return;
    }
    getMaxAngle(cell, c.quality, c.keyEdge);
    if (c.keyEdge >= 0) addTriangleSeq(cell);
}

void RDelaunayKernel::flushKeys() {
    if (pendingCells.empty()) return;
    auto& cells = mesh->cells;
    for (int cell : pendingCells) {
        if (cell >= static_cast<int>(cells.size())) continue;
        if (pendingSeq[cell] < 0) {
            pendingSeq[cell] = -1;
            continue;
        }
        RCellTriangle& c = cells[cell];
        getMaxAngle(cell, c.quality, c.keyEdge);
        if (c.keyEdge >= 0)
            orderAdd(cell, c.quality, pendingSeq[cell]);
        pendingSeq[cell] = -1;
    }
    pendingCells.clear();
}

void RDelaunayKernel::rekey(int cell) {
    if (mesh->cells[cell].keyEdge >= 0) delTriangleSeq(cell);
    keyAndFile(cell);
}

void RDelaunayKernel::orderAdd(int cell, double quality, long long seq) {
    if (filedKey.size() <= static_cast<size_t>(cell))
        filedKey.resize(std::max(mesh->cells.size(), static_cast<size_t>(cell) + 1));
    if (filedKey[cell].seq < 0) ++orderLive;
    filedKey[cell] = FiledKey{quality, seq};
    // A stage that files and refiles without reading the list (the rough
    // mesh's boundary recovery) must not let stale entries pile up. Live
    // entries differ in their sequence, so the front stays the same.
    if (orderHeap.size() > 2 * orderLive + 1024) compactOrder();
    orderHeap.push_back(OrderEntry{quality, seq, cell});
    std::push_heap(orderHeap.begin(), orderHeap.end());
    orderHeapPeak = std::max(orderHeapPeak, orderHeap.size());
}

void RDelaunayKernel::compactOrder() {
    orderHeap.erase(std::remove_if(orderHeap.begin(), orderHeap.end(),
                                   [&](const OrderEntry& e) {
                                       return e.cell >= static_cast<int>(filedKey.size()) ||
                                              filedKey[e.cell].seq != e.seq;
                                   }),
                    orderHeap.end());
    std::make_heap(orderHeap.begin(), orderHeap.end());
}

void RDelaunayKernel::orderDrop(int cell) {
    if (cell < 0 || cell >= static_cast<int>(filedKey.size()) || filedKey[cell].seq < 0) return;
    filedKey[cell].seq = -1;
    --orderLive;
}

void RDelaunayKernel::orderClean() {
    auto stale = [&](const OrderEntry& e) {
        return e.cell >= static_cast<int>(filedKey.size()) || filedKey[e.cell].seq != e.seq;
    };
    if (orderHeap.size() > 2 * orderLive + 1024) compactOrder();
    while (!orderHeap.empty() && stale(orderHeap.front())) {
        std::pop_heap(orderHeap.begin(), orderHeap.end());
        orderHeap.pop_back();
    }
}

void RDelaunayKernel::beginOrder() {
    if (orderOn) return;
    orderOn = true;
    orderHeap.clear();
    orderHeapPeak = 0;
    filedKey.assign(mesh->cells.size(), FiledKey{});
    orderLive = 0;
    pendingSeq.assign(mesh->cells.size(), -1);
    pendingCells.clear();
    orderSeq = 0;
    for (int c : cellOrder) {
        if (c < 0 || c >= static_cast<int>(mesh->cells.size())) continue;
        orderAdd(c, mesh->cells[c].quality, orderSeq++);
    }
    cellOrder.clear();
}

void RDelaunayKernel::endOrder() {
    if (!orderOn) return;
    flushKeys();
    pendingSeq = {};
    orderOn = false;
    std::vector<OrderEntry> live;
    live.reserve(orderLive);
    for (const OrderEntry& e : orderHeap)
        if (e.cell < static_cast<int>(filedKey.size()) && filedKey[e.cell].seq == e.seq)
            live.push_back(e);
    // Lowest key first; the sequence breaks ties.
    std::sort(live.begin(), live.end(),
              [](const OrderEntry& a, const OrderEntry& b) { return b < a; });
    cellOrder.clear();
    cellOrder.reserve(live.size());
    for (const OrderEntry& e : live)
        cellOrder.push_back(e.cell);
    orderHeap = {};
    filedKey = {};
    orderLive = 0;
}

void RDelaunayKernel::dropOrder() noexcept {
    orderOn = false;
    orderHeap = {};
    filedKey = {};
    orderLive = 0;
    pendingSeq = {};
    pendingCells = {};
    cellOrder = {};
}

void RDelaunayKernel::releaseWork() noexcept {
    stopIndex();
    dropOrder();
    stack = {};
    stackCount = 0;
    polygons1 = {};
    polygons2 = {};
    pathWalks = {};
    starRing = {};
    starCells = {};
}

void RDelaunayKernel::addTriangleSeq(int cell) {
    if (orderOn) {
        orderAdd(cell, mesh->cells[cell].quality, orderSeq++);
        return;
    }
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

int RDelaunayKernel::findSeq(int cell) const {
    const double key = mesh->cells[cell].quality;
    int lo = -1, hi = static_cast<int>(cellOrder.size());
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (cellOrder[mid] == cell) return mid;
        double k = mesh->cells[cellOrder[mid]].quality;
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

bool RDelaunayKernel::orderHolds(int cell) {
    flushKeys();
    if (!orderOn) return findSeq(cell) >= 0;
    return cell >= 0 && cell < static_cast<int>(filedKey.size()) && filedKey[cell].seq >= 0;
}

void RDelaunayKernel::delTriangleSeq(int cell) {
    if (orderOn) {
        if (cell >= 0 && cell < static_cast<int>(pendingSeq.size()) && pendingSeq[cell] >= 0) {
            pendingSeq[cell] = -2; // still listed; its key was never taken
            return;
        }
        orderDrop(cell);
        return;
    }
    int i = findSeq(cell);
    if (i >= 0) cellOrder.erase(cellOrder.begin() + i);
}

void RDelaunayKernel::changeTriangleSeq(int oldCell, int newCell) {
    if (oldCell == newCell) return;
    flushKeys();
    if (orderOn) {
        if (oldCell >= 0 && oldCell < static_cast<int>(filedKey.size()) &&
            filedKey[oldCell].seq >= 0 && newCell >= 0) {
            // The entry moves to the new index under its old key and sequence.
            const FiledKey k = filedKey[oldCell];
            orderDrop(oldCell);
            orderDrop(newCell);
            orderAdd(newCell, k.quality, k.seq);
        }
        return;
    }
    int i = findSeq(oldCell);
    if (i >= 0) cellOrder[i] = newCell;
}

// ---------------------------------------------------------------------------
// Flips

void RDelaunayKernel::searchPoint(int p, int cell, int& q, int& neighbor) {
    if (flatDrawing)
        circleTest<true>(p, cell, q, neighbor);
    else
        circleTest<false>(p, cell, q, neighbor);
}

// A circle whose squared radius exceeds this many squared sides of the four
// corners of a flip test counts as huge.
constexpr double kHugeCircle = 100.0;

template <bool Flat>
inline void RDelaunayKernel::circleTest(int p, int cell, int& q, int& neighbor) const {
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
    double m = ex * fy - ey * fx;
    if (m == 0.0) return; // collinear corners: always flip
    double e2 = ex * ex + ey * ey, f2 = fx * fx + fy * fy;
    double cx = (e2 * fy - f2 * ey) / (2.0 * m);
    double cy = (f2 * ex - e2 * fx) / (2.0 * m);
    double r2 = cx * cx + cy * cy;
    // Q is taken about A as the centre is: the centre's absolute position
    // would carry a rounding of the drawing's distance from the origin.
    const RGridPoint& Q = gp[q];
    double dx = (Q.x - A.x) - cx, dy = (Q.y - A.y) - cy;
    if (dx * dx + dy * dy > 0.99999 * r2) {
        if constexpr (Flat) {
            if (insideHugeCircle(p, c.vertex[(k + 1) % 3], c.vertex[(k + 2) % 3], q, r2)) return;
        }
        q = -1;
    }
}

bool RDelaunayKernel::insideHugeCircle(int p, int a, int b, int q, double r2) const {
    // The slack is relative to the circle. In a flat drawing the circles of
    // the enclosing triangle and of long thin cells are far larger than the
    // four corners, and the slack then keeps corners that lie well inside
    // them: the mesh is not Delaunay. There such a circle takes its slack from
    // the corners' own extent, and Q's depth inside it from its power, which
    // has no large terms.
    const auto& gp = mesh->gridPoints;
    const RGridPoint& A = gp[a];
    const RGridPoint& B = gp[b];
    const RGridPoint& P = gp[p];
    const RGridPoint& Q = gp[q];
    const double ex = B.x - A.x, ey = B.y - A.y;
    const double fx = P.x - A.x, fy = P.y - A.y;
    const double m = ex * fy - ey * fx;
    const double e2 = ex * ex + ey * ey, f2 = fx * fx + fy * fy;
    if (r2 <= kHugeCircle * std::max(e2, f2)) return false;
    const double qx = Q.x - A.x, qy = Q.y - A.y;
    const double gx = P.x - B.x, gy = P.y - B.y, hx = Q.x - B.x, hy = Q.y - B.y;
    const double q2 = qx * qx + qy * qy;
    const double extent =
        kHugeCircle * std::max({e2, f2, q2, gx * gx + gy * gy, hx * hx + hy * hy});
    if (r2 <= extent) return false;
    const double power = q2 - (qx * (e2 * fy - f2 * ey) + qy * (f2 * ex - e2 * fx)) / m;
    return -power > 1e-5 * extent;
}

int RDelaunayKernel::swapTriangle() {
    return flatDrawing ? flipLoop<true>() : flipLoop<false>();
}

template <bool Flat> int RDelaunayKernel::flipLoop() {
    auto& cells = mesh->cells;
    // A flip is made only when the far corner lies inside the circle, so each
    // one lowers the triangulation lifted onto a paraboloid and the edge it
    // takes away never comes back: the flips end, however many one insertion
    // needs (tens of millions where thousands of boundary points lie nearly
    // on one circle, as on a finely divided rectangle). Only rounding could
    // bring an edge back and so go round in a loop. A loop repeats its flips,
    // so every flip is held against one earlier flip, taken afresh after each
    // doubling of the count: a loop is caught within about twice its length
    // and no genuine flip sequence is ever mistaken for one. Cancel is heard
    // meanwhile.
    FlipWatch watch;
    while (stackCount > 0) {
        const int t = stack[stackCount - 1];
        bool flipped = false;
        for (int k = 0; k < 3 && !flipped; ++k) {
            const int P = cells[t].vertex[k];
            int q = -1, u = -1;
            circleTest<Flat>(P, t, q, u);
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

            if (watch.repeats({A, B, P, q, t, u})) {
                fail("This is never happened.");
                stackCount = 0;
                return 0;
            }
            if (watch.heard() && abortFlag.load(std::memory_order_relaxed) != 0) {
                stackCount = 0;
                return 0;
            }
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
            noteCell(u);
            noteCell(t);

            push(u);
            flipped = true;
        }
        if (!flipped) --stackCount;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Removal, orientation, back-links

void RDelaunayKernel::deleteTriangle(int g) {
    auto& cells = mesh->cells;
    const int L = static_cast<int>(cells.size()) - 1;
    if (g < 0 || g > L) return;
    flushKeys(); // the neighbours' keys are taken before they lose this cell
    // Each corner keeps a cell of its own: a neighbour that has it, else it
    // may have none left.
    int keep[3] = {-1, -1, -1};
    if (indexOn) {
        for (int k = 0; k < 3; ++k) {
            const int v = cells[g].vertex[k];
            for (int j : {(k + 1) % 3, (k + 2) % 3}) {
                const int n = cells[g].neighbor[j];
                if (n >= 0 && n <= L && n != g &&
                    getSubScr(cells[n].vertex[0], cells[n].vertex[1], cells[n].vertex[2], v) >= 0) {
                    keep[k] = n == L ? g : n;
                    break;
                }
            }
        }
    }
    const int corners[3] = {cells[g].vertex[0], cells[g].vertex[1], cells[g].vertex[2]};
    if (cells[g].keyEdge >= 0) delTriangleSeq(g);
    if (L != g && cells[L].keyEdge >= 0) changeTriangleSeq(L, g);

    for (int k = 0; k < 3; ++k) {
        int d = cells[g].neighbor[k];
        if (d < 0 || d > L) continue;
        int j = backSlot(d, g, cells[g].opposite[k]);
        if (j < 0) continue;
        cells[d].neighbor[j] = -1;
        cells[d].opposite[j] = -1;
    }
    if (L != g) {
        for (int k = 0; k < 3; ++k) {
            int d = cells[L].neighbor[k];
            if (d < 0 || d > L || d == g) continue;
            int j = backSlot(d, L, cells[L].opposite[k]);
            if (j >= 0) cells[d].neighbor[j] = g;
        }
        for (auto* list : {&polygons1, &polygons2})
            for (RPoly& p : *list)
                if (p.neighbor == L) p.neighbor = g;
        cells[g] = cells[L];
        noteCell(g);
    }
    cells.pop_back();
    indexedCells = cells.size();
    if (indexOn) {
        for (int k = 0; k < 3; ++k) {
            const int v = corners[k];
            if (v < 0 || v >= static_cast<int>(pointCell.size())) continue;
            if (keep[k] >= 0)
                pointCell[v] = keep[k];
            else
                mayOrphan(v);
        }
    }
}

int RDelaunayKernel::getDirection(int o, int a, int b) const {
    const auto& gp = mesh->gridPoints;
    double c = cross(gp[a].x - gp[o].x, gp[a].y - gp[o].y, gp[b].x - gp[o].x, gp[b].y - gp[o].y);
    return c < 0.0 ? 1 : -1;
}

void RDelaunayKernel::linkNextTriangle(int g) {
    flushKeys();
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

void RDelaunayKernel::turnAbout(double x0, double y0, double cx, double cy, double angle, double radius,
                          double& x, double& y) {
    double c = std::cos(angle), s = std::sin(angle);
    if (radius > 0.0) {
        x = cx + (x0 - cx) * c + (y0 - cy) * s;
        y = cy - (x0 - cx) * s + (y0 - cy) * c;
    } else {
        x = cx + (x0 - cx) * c - (y0 - cy) * s;
        y = cy + (x0 - cx) * s + (y0 - cy) * c;
    }
}

namespace {
// The s.division corners of arc s walked from a, its start when forward and
// its end otherwise, passed to f(x, y) in walking order.
template <class F>
void arcCorners(const std::vector<RPoint>& pts, const RSegment& s, bool forward, const RPoint& a,
                F&& f) {
    const RPoint& S = pts[s.start];
    const RPoint& E = pts[s.end];
    const int n = s.division;
    if (RTriangleMesh::isHugeArc(s.radius, std::hypot(E.x - S.x, E.y - S.y))) {
        for (int i = 1; i <= n; ++i) {
            const double t = RTriangleMesh::calcGridPoint(static_cast<double>(i) / n,
                                                          forward ? s.bias : -s.bias);
            double qx, qy;
            RTriangleMesh::arcPoint(S.x, S.y, E.x, E.y, s.radius, forward ? t : 1.0 - t, qx, qy);
            f(qx, qy);
        }
        return;
    }
    double cx, cy;
    RTriangleMesh::segmentCenter(S.x, S.y, E.x, E.y, s.radius, cx, cy);
    double theta = RTriangleMesh::arccos(((S.x - cx) * (E.x - cx) + (S.y - cy) * (E.y - cy)) /
                                         (s.radius * s.radius));
    double bias = s.bias;
    if (!forward) {
        theta = -theta;
        bias = -bias;
    }
    for (int i = 1; i <= n; ++i) {
        double qx, qy;
        double t = RTriangleMesh::calcGridPoint(static_cast<double>(i) / n, bias);
        RDelaunayKernel::turnAbout(a.x, a.y, cx, cy, t * theta, s.radius, qx, qy);
        f(qx, qy);
    }
}
} // namespace

bool RDelaunayKernel::pathWalk(const RPath& path, OutlineWalk& w) const {
    w = OutlineWalk{};
    const auto& pts = mesh->points;
    const auto& segs = mesh->segments;
    const int ns = static_cast<int>(segs.size()), np = static_cast<int>(pts.size());
    if (path.segments.empty()) return false;
    for (int si : path.segments)
        if (si < 0 || si >= ns || segs[si].start < 0 || segs[si].start >= np || segs[si].end < 0 ||
            segs[si].end >= np)
            return false;
    // The pieces enclosePath sums, corner by corner; an arc's last piece may
    // end a rounding away from the next segment's start, never further.
    std::vector<size_t> joints; // where each segment's pieces start
    const int start = segs[path.segments[0]].start;
    int cur = start;
    auto add = [&](double x, double y) {
        w.x.push_back(x);
        w.y.push_back(y);
    };
    for (int si : path.segments) {
        const RSegment& s = segs[si];
        const bool forward = s.start == cur;
        const int other = forward ? s.end : s.start;
        const RPoint& a = pts[cur];
        const RPoint& b = pts[other];
        joints.push_back(w.x.size());
        add(a.x, a.y);
        if (s.radius == 0.0) {
            add(b.x, b.y);
        } else {
            const int n = s.division;
            if (n < 1 || n > 4000000 - static_cast<int>(w.x.size())) return false;
            arcCorners(pts, s, forward, a, add);
        }
        cur = other;
        if (cur == start) break;
    }
    if (cur != start) return false;
    double scale = 0.0;
    for (size_t i = 0; i < w.x.size(); ++i)
        scale = std::max({scale, std::fabs(w.x[i]), std::fabs(w.y[i])});
    if (!std::isfinite(scale)) return false;
    // Every joint between one segment's last piece and the next one's first,
    // and the way back to the start: the winding count walks across them,
    // the angle sum does not.
    w.gap.assign(w.x.size(), 0);
    for (size_t j : joints)
        if (j > 0) w.gap[j - 1] = 1;
    w.gap.back() = 1;
    w.scale = scale;
    w.usable = true;
    boxRuns(w);
    return true;
}

int RDelaunayKernel::enclosePath(double x, double y) {
    if (!pathWalks.empty() && pathWalks.size() == mesh->paths.size()) {
        int count = 0;
        bool told = true;
        for (size_t k = 0; k < pathWalks.size() && told; ++k) {
            if (mesh->paths[k].segments.empty()) continue;
            const int r = windingOf(x, y, pathWalks[k]);
            if (r < 0) told = false;
            count += r == 1;
        }
        if (told) return count;
    }
    return enclosePathBySum(x, y);
}

int RDelaunayKernel::enclosePathBySum(double x, double y) {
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
                double px = a.x, py = a.y;
                arcCorners(pts, s, forward, a, [&](double qx, double qy) {
                    angle += RTriangleMesh::getAngle(x, y, px, py, x, y, qx, qy);
                    px = qx;
                    py = qy;
                });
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

int RDelaunayKernel::CheckPath() {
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
            pts[b].selected = true;
            pts[a].selected = true;
            ++faults;
        }
    }
    for (RSegment& s : segs) {
        if (s.type != 0) continue;
        if (enclosePath(s.hx, s.hy) % 2 == 0) {
            s.selected = true;
            ++faults;
        }
    }
    innerPoints.clear();
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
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

// ---------------------------------------------------------------------------
// The generator as callers see it

RDelaunay::RDelaunay(RTriangleMesh* m) : kernel(std::make_unique<RDelaunayKernel>(m)) {}

RDelaunay::~RDelaunay() = default;

void RDelaunay::bind(RTriangleMesh* m) {
    kernel->mesh = m;
}

RTriangleMesh* RDelaunay::boundMesh() const {
    return kernel->mesh;
}

int RDelaunay::CheckPath() {
    return kernel->CheckPath();
}

bool RDelaunay::generate(const RMeshOptions& options, RMeshStageView* view) {
    lastOptions = options;
    RDelaunayKernel& k = *kernel;
    k.meshType = options.meshType;
    k.meshAngle = options.meshAngle;
    k.failMessage.clear();
    k.stageLabel = view;
    k.progressBar = view;
    // The view is only borrowed for this run, whichever way it ends.
    struct Unshow {
        RDelaunayKernel& k;
        ~Unshow() {
            k.stageLabel = nullptr;
            k.progressBar = nullptr;
        }
    } unshow{k};
    k.memoryShort = false;
    // An error (out of memory above all) leaves the stages at any point: the
    // working state goes at once, the caller hears of it and discards the mesh.
    try {
        k.generate();
    } catch (...) {
        k.releaseWork();
        throw;
    }
    if (k.memoryShort) {
        k.releaseWork();
        throw std::bad_alloc();
    }
    return !k.stopped();
}

void RDelaunay::cancel() {
    kernel->abortFlag = 1;
}

void RDelaunay::clearCancel() {
    kernel->abortFlag = 0;
}

bool RDelaunay::cancelled() const {
    return kernel->abortFlag.load() != 0;
}

const std::string& RDelaunay::failMessage() const {
    return kernel->failMessage;
}

RMeshStageView* RDelaunay::stageView() const {
    return kernel->stageLabel;
}

void RDelaunay::discard() {
    // Their memory goes too: a generation may have stopped for want of it.
    kernel->mesh->gridPoints = {};
    kernel->mesh->cells = {};
    kernel->cellOrder = {};
}

std::vector<RIntegral>& RDelaunay::integTable1() {
    return kernel->integTable1;
}
std::vector<RIntegral>& RDelaunay::integTable2() {
    return kernel->integTable2;
}
const std::vector<RIntegral>& RDelaunay::integTable1() const {
    return kernel->integTable1;
}
const std::vector<RIntegral>& RDelaunay::integTable2() const {
    return kernel->integTable2;
}
