// Finishing a mesh: grid-point rings, boundary normals and the region table;
// and a whole generation in the worker's order.
#include "mesh/CellArea.h"
#include "mesh/DelaunayKernel.h"
#include "mesh/MeshLimits.h"
#include "mesh/Orientation.h"
#include "mesh/OutlineFaults.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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

void RDelaunayKernel::SetConnNorm() {
    auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    const int ncell = static_cast<int>(cells.size());
    for (int j = 0; j < static_cast<int>(gp.size()) && j < 3; ++j) {
        gp[j].nx = gp[j].ny = 0.0;
        gp[j].links.clear();
    }
    // The lowest-index cell at every grid point, in one pass.
    std::vector<int> firstCell(gp.size(), -1), firstSlot(gp.size(), -1);
    for (int c = 0; c < ncell; ++c)
        for (int k = 0; k < 3; ++k) {
            const int v = cells[c].vertex[k];
            if (v >= 0 && v < static_cast<int>(gp.size()) && firstCell[v] < 0) {
                firstCell[v] = c;
                firstSlot[v] = k;
            }
        }
    for (int j = 3; j < static_cast<int>(gp.size()); ++j) {
        if ((j & 0xFFF) == 0 && stopped()) return;
        RGridPoint& g = gp[j];
        g.nx = g.ny = 0.0;
        g.links.clear();
        const int first = firstCell[j];
        const int k = firstSlot[j];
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

int RDelaunayKernel::AddIntegTable2(const std::string& label, int r, int cell) {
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

void RDelaunayKernel::SetInteg2Grid() {
    integTable2.clear();
    const auto& gp = mesh->gridPoints;
    const auto& outlines = mesh->outlines;
    std::vector<std::array<double, 4>> boxes;
    makeOutlineBoxes(boxes);
    prepareOutlineWalks();
    for (int c = 0; c < static_cast<int>(mesh->cells.size()); ++c) {
        if ((c & 0xFFF) == 0 && stopped()) return;
        const RCellTriangle& C = mesh->cells[c];
        double gx = (gp[C.vertex[0]].x + gp[C.vertex[1]].x + gp[C.vertex[2]].x) / 3.0;
        double gy = (gp[C.vertex[0]].y + gp[C.vertex[1]].y + gp[C.vertex[2]].y) / 3.0;
        const int chosen = innermostOutline(gx, gy, boxes);
        // A cell in no outline belongs to no region.
        if (chosen < 0) continue;
        AddIntegTable2(outlines[chosen].label, 0, c);
    }
}

namespace {

std::string tooManyPoints(const char* about, long long points) {
    return "This mesh asks for " + std::string(about) + std::to_string(points) + " grid points (" +
           std::string(about) + std::to_string(2 * points) + " cells); at most " +
           std::to_string(kMaxMeshGridPoints) + " grid points (" + std::to_string(kMaxMeshCells) +
           " cells) can be made. Lower the segments' divisions (Edit > Adjust Mesh Size ...).";
}

} // namespace

long long RDelaunayKernel::refinedPointEstimate(int type) const {
    const long long rough = static_cast<long long>(mesh->gridPoints.size()) - 3;
    // The rough mesh covers exactly the domain.
    double area = 0.0;
    for (const RCellTriangle& c : mesh->cells) {
        const RGridPoint& a = mesh->gridPoints[c.vertex[0]];
        const RGridPoint& b = mesh->gridPoints[c.vertex[1]];
        const RGridPoint& d = mesh->gridPoints[c.vertex[2]];
        area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return pointEstimate(type, rough, area, minDivLength, maxDivLength);
}

long long RDelaunayKernel::pointEstimate(int type, long long rough, double area,
                                         double minDiv, double maxDiv) const {
    const double kSin60 = 0.866025403784;
    // Points of a triangular lattice of pitch h over the domain; far beyond
    // the bound is all that matters, so the estimate saturates there.
    auto lattice = [&](double h) {
        const double n = h > 0.0 ? area / (kSin60 * h * h) : 0.0;
        return n < 1e15 ? static_cast<long long>(n) : 1000000000000000LL;
    };
    switch (type) {
    case 1:
        return rough + lattice(maxDiv);
    case 2: {
        long long apexes = 0;
        for (const RSegment& s : mesh->segments)
            if (s.division > 2) apexes += 2LL * (s.division - 2);
        // The edge splitting stops at three times its starting count, and
        // splits no edge down below the shortest boundary division.
        return std::min(3 * (rough + apexes), rough + apexes + lattice(minDiv));
    }
    case 4:
        // The graded splitting stops after twenty steps per starting point.
        return std::min(21 * rough, rough + lattice(minDiv));
    default:
        return rough;
    }
}

namespace {

std::string cellCorners(const std::vector<RGridPoint>& gp, const RCellTriangle& c) {
    std::string corners;
    for (int k = 0; k < 3; ++k) {
        const RGridPoint& p = gp[c.vertex[k]];
        corners += (k == 0 ? "(" : ", (") + platform::Format("%.15g", p.x) + ", " +
                   platform::Format("%.15g", p.y) + ")";
    }
    return corners;
}

std::string cellsCounted(long long n) {
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

} // namespace

void RDelaunayKernel::checkTurns() {
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    long long wrong = 0;
    int first = -1;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        const RGridPoint& a = gp[cells[c].vertex[0]];
        const RGridPoint& b = gp[cells[c].vertex[1]];
        const RGridPoint& d = gp[cells[c].vertex[2]];
        if (meshturn::turn(a.x, a.y, b.x, b.y, d.x, d.y) > 0) continue;
        if (first < 0) first = c;
        ++wrong;
    }
    if (wrong == 0) return;
    fail("The mesh made has " + cellsCounted(wrong) +
         " turned over or without area (the first at " + cellCorners(gp, cells[first]) +
         "), so it is not kept. Try other divisions.");
}

void RDelaunayKernel::checkSolverAreas() {
    const auto& gp = mesh->gridPoints;
    const auto& cells = mesh->cells;
    long long thin = 0;
    int firstThin = -1;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        double xs[3], ys[3];
        for (int k = 0; k < 3; ++k) {
            xs[k] = gp[cells[c].vertex[k]].x;
            ys[k] = gp[cells[c].vertex[k]].y;
        }
        if (meshcell::solverAccepts(meshcell::solverArea(xs, ys))) continue;
        if (firstThin < 0) firstThin = c;
        ++thin;
    }
    if (thin == 0) return;
    // Counter-clockwise, but the solver's rounded area says otherwise: too
    // thin a cell, or one whose coordinates' digits are spent on the
    // distance from the origin (then the same cell nearer would do).
    const RCellTriangle& t = cells[firstThin];
    const RGridPoint& a = gp[t.vertex[0]];
    double xs[3] = {0.0, 0.0, 0.0}, ys[3] = {0.0, 0.0, 0.0}, size = 0.0, reach = 0.0;
    for (int k = 0; k < 3; ++k) {
        const RGridPoint& p = gp[t.vertex[k]];
        xs[k] = p.x - a.x;
        ys[k] = p.y - a.y;
        size = std::max({size, std::fabs(xs[k]), std::fabs(ys[k])});
        reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
    }
    const bool far = reach > 1e6 * size && meshcell::solverAccepts(meshcell::solverArea(xs, ys));
    fail("The mesh made has " + std::to_string(thin) + " of its " + cellsCounted(cells.size()) +
         " too thin for the solver, which finds no area in " + (thin == 1 ? "it" : "them") +
         " (the first at " + cellCorners(gp, t) + "), so it is not kept. " +
         (far ? "Move the drawing towards the origin, or give the segments near there other "
                "divisions."
              : "Give the segments near there other divisions: many close boundary points "
                "facing a side of few divisions make such cells."));
}

bool RDelaunayKernel::roomForPoint() {
    if (static_cast<long long>(mesh->gridPoints.size()) - 3 < kMaxMeshGridPoints) return true;
    fail(tooManyPoints("more than ", kMaxMeshGridPoints));
    return false;
}

void RDelaunayKernel::generate() {
    // A division count beyond what the mesh-size dialog allows only makes
    // the generator run out of memory or time.
    long long boundary = static_cast<long long>(mesh->points.size());
    for (size_t i = 0; i < mesh->segments.size(); ++i) {
        if (mesh->segments[i].division > kMaxSegmentDivision) {
            fail("Segment " + std::to_string(i) + " has " +
                 std::to_string(mesh->segments[i].division) + " divisions; at most " +
                 std::to_string(kMaxSegmentDivision) + " are allowed.");
            return;
        }
        boundary += std::max(mesh->segments[i].division, 0);
    }
    // What a generation may make is refused before the work, from the
    // divisions, rather than found out when memory or time runs out.
    if (boundary > kMaxMeshGridPoints) {
        fail("The segments' divisions ask for " + std::to_string(boundary) +
             " boundary points; at most " + std::to_string(kMaxMeshGridPoints) +
             " can be meshed. Lower the segments' divisions (Edit > Adjust Mesh Size ...).");
        return;
    }
    if (const std::string why = scaleProblem(); !why.empty()) {
        fail(why);
        return;
    }
    if (const std::string why = OutlineFault(*mesh); !why.empty()) {
        fail(why);
        return;
    }
    // The refinement's size is known from the drawing: a mesh that would be
    // refused after the rough mesh is refused before it.
    {
        int early = 0;
        const long long asked = drawnPointEstimate(early);
        if (asked > kMaxMeshGridPoints) {
            fail(tooManyPoints("about ", asked));
            return;
        }
    }
    roughMesh();
    if (stopped()) {
        stopIndex();
        return;
    }
    const int type = refinementType(meshType, minDivLength, maxDivLength);
    const long long asked = refinedPointEstimate(type);
    if (asked > kMaxMeshGridPoints) {
        fail(tooManyPoints("about ", asked));
        stopIndex();
        return;
    }
    switch (type) {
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
    stopIndex();
    // A cancelled mesh is thrown away: it is not finished either.
    if (stopped()) return;
    if (!failMessage.empty()) return;
    checkTurns();
    if (!failMessage.empty()) return;
    SetConnNorm();
    SetInteg2Grid();
    if (!stopped()) checkCover();
    // Last, so that a mesh refused here has passed every other check.
    if (!stopped()) checkSolverAreas();
}
