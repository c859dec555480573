// Literal copy of the mesh generator as it was before the indexed searches,
// kept in its own namespace to check the fast one result for result.
// Finishing a mesh: grid-point rings, boundary normals and the region table;
// and a whole generation in the worker's order.
#include "OracleDelaunay.h"

#include <cmath>

namespace meshoracle {

namespace {
std::string upperAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool isBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}
} // namespace

void RDelaunay::SetConnNorm() {
    auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    const int ncell = static_cast<int>(cells.size());
    for (int j = 0; j < static_cast<int>(gp.size()) && j < 3; ++j) {
        gp[j].nx = gp[j].ny = 0.0;
        gp[j].links.clear();
    }
    for (int j = 3; j < static_cast<int>(gp.size()); ++j) {
        RGridPoint& g = gp[j];
        g.nx = g.ny = 0.0;
        g.links.clear();
        int first = -1, k = -1;
        for (int c = 0; c < ncell; ++c) {
            k = getSubScr(cells[c].vertex[0], cells[c].vertex[1], cells[c].vertex[2], j);
            if (k >= 0) {
                first = c;
                break;
            }
        }
        if (first < 0) continue;
        int leave;
        if (cells[first].aux1 > 0) {
            g.links.push_back(cells[first].vertex[(k + 2) % 3]);
            leave = (k + 1) % 3;
        } else {
            g.links.push_back(cells[first].vertex[(k + 1) % 3]);
            leave = (k + 2) % 3;
        }
        // Clockwise around j until the ring closes or the boundary is met.
        int stopCell = first;
        int next = cells[first].neighbor[leave];
        int cand = cells[first].opposite[leave];
        bool boundary = false;
        for (int step = 0; step <= ncell; ++step) {
            if (next < 0 || cand < 0) {
                boundary = true;
                break;
            }
            if (cand == g.links[0]) break;
            g.links.push_back(cand);
            stopCell = next;
            const RCellTriangle& C = cells[next];
            int sj = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], j);
            int sc = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], cand);
            if (sj < 0 || sc < 0 || sj == sc) {
                boundary = true;
                break;
            }
            int t = 3 - sj - sc;
            next = C.neighbor[t];
            cand = C.opposite[t];
        }
        if (!boundary) continue;

        // On the boundary: the ring runs the other way from P to Q, and the
        // normal is the mean of the outward normals of the edges Q->j and j->P.
        const int P = g.links.back();
        const double jx = g.x, jy = g.y;
        double lp = std::hypot(gp[P].x - jx, gp[P].y - jy);
        double ax = (gp[P].y - jy) / lp, ay = (jx - gp[P].x) / lp;
        g.links.assign(1, P);
        int cur = stopCell;
        int prevPoint = P;
        for (int step = 0; step <= ncell; ++step) {
            const RCellTriangle& C = cells[cur];
            int sj = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], j);
            int sp = getSubScr(C.vertex[0], C.vertex[1], C.vertex[2], prevPoint);
            if (sj < 0 || sp < 0 || sj == sp) break;
            int x = C.vertex[3 - sj - sp];
            g.links.push_back(x);
            // Across the edge j-x, which lies opposite prevPoint.
            int n = C.neighbor[sp];
            if (n < 0) break;
            prevPoint = x;
            cur = n;
            // The neighbour's far corner is appended at the top of the loop.
        }
        const int Q = g.links.back();
        double lq = std::hypot(jx - gp[Q].x, jy - gp[Q].y);
        double nx = ax + (jy - gp[Q].y) / lq, ny = ay + (gp[Q].x - jx) / lq;
        double ln = std::hypot(nx, ny);
        if (ln > 0.0 && std::isfinite(ln)) {
            g.nx = nx / ln;
            g.ny = ny / ln;
        }
    }
}

int RDelaunay::AddIntegTable2(const std::string& label, int r, int cell) {
    if (isBlank(label)) return r;
    const std::string key = upperAscii(label);
    int row = -1;
    for (int i = 0; i < static_cast<int>(integTable2.size()); ++i) {
        if (upperAscii(integTable2[i].name) == key) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        integTable2.push_back(RIntegral{label, {}});
        row = static_cast<int>(integTable2.size()) - 1;
    }
    const RCellTriangle& c = mesh->cells[cell];
    integTable2[row].list.insert(integTable2[row].list.end(),
                                 {c.vertex[0], c.vertex[1], c.vertex[2]});
    return row;
}

void RDelaunay::SetInteg2Grid() {
    integTable2.clear();
    const auto& gp = mesh->gridPoints;
    const auto& outlines = mesh->outlines;
    const ROutlineRegions regions(*mesh);
    for (int c = 0; c < static_cast<int>(mesh->cells.size()); ++c) {
        const RCellTriangle& C = mesh->cells[c];
        double gx = (gp[C.vertex[0]].x + gp[C.vertex[1]].x + gp[C.vertex[2]].x) / 3.0;
        double gy = (gp[C.vertex[0]].y + gp[C.vertex[1]].y + gp[C.vertex[2]].y) / 3.0;
        const int chosen = regions.innermost(gx, gy);
        // A cell in no outline belongs to no region.
        if (chosen < 0) continue;
        AddIntegTable2(outlines[chosen].label, 0, c);
    }
}

void RDelaunay::generate() {
    roughMesh();
    if (stopped()) return;
    switch (refinementType(meshType, minDivLength, maxDivLength)) {
    case 1:
        smallMesh_type1();
        break;
    case 2:
        smallMesh_type2();
        break;
    case 4:
        smallMesh_type3();
        break;
    default:
        break;
    }
    if (!failMessage.empty()) return;
    SetConnNorm();
    SetInteg2Grid();
}

} // namespace meshoracle
