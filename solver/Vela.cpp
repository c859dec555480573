/*
 * Builds the solver's working state for one run from a triangle mesh, boundary conditions and
 * scalar definitions. The constructor fixes the counts, sizes the arrays and defines the names
 * equations may use; SetCellVarAddress later points those names at one cell's current values.
 * GetMeshData has to succeed before geometry is read: it checks the links, copies them into the
 * solver's numbering, derives shape, region, edges and faces cell by cell, then face weights and
 * node fans, which need the finished areas. The first nonzero code ends the import, with its
 * reason in errorText. Edge k lies opposite corner k throughout.
 */
#include "solver/Vela.h"
#include "solver/VelaGroups.h"

#include "equation/EquationEval.h"
#include "mesh/CellArea.h"
#include "mesh/OutlineNesting.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Reserved codes of the solver's names.
enum : int {
    // Each code is used twice: the constructor attaches it to a name and SetCellVarAddress
    // attaches it to a storage address. Both must use the same constant, or an equation would read
    // one quantity under another's name.
    rcTime = 1,
    rcX = 2,
    rcY = 3,
    rcU = 4,
    rcV = 5,
    rcP = 6,
    rcRho = 7,
    rcMu = 8,
    rcEpsilon = 9,
    rcForce = 10,
    rcS = 11,
    rcT = 12,
    rcLambda = 13,
    rcCp = 14,
    rcH = 15,
    rcQ = 16,
    rcPhi = 17,
    rcCphi = 18,
    rcSphi = 19,
    rcRegion = 20,
    rcDudx = 23,
    rcDudy = 24,
    rcDvdx = 25,
    rcDvdy = 26,
    rcDpdx = 61,
    rcDpdy = 62,
    rcDphidx = 63,
    rcDphidy = 64,
    rcDivgradrho = 65,
};

// Copy of one condition without its texts: kind and numbers only.
RBoundarySet copyWithoutTexts(const RBoundarySet& from) {
    // The emptied texts and the index -1 leave the copy without variables, so G throws for it
    // until varIndex has been filled in.
    RBoundarySet to;
    to.type = from.type;
    to.value = from.value;
    to.expr.fill(std::string());
    to.varIndex.fill(-1);
    return to;
}

// Slot j of triangle u whose edge joins grid points a0 and a1 and leads
// back to cell c; -1 when there is none.
int sharedEdgeSlot(const RCellTriangle& u, int c, int a0, int a1) {
    // Both conditions are needed: the link must lead back to c and the end points must match.
    // Either order of the points counts, because two counter-clockwise cells run along their
    // common edge in opposite directions.
    for (int j = 0; j < 3; ++j) {
        const int b0 = u.vertex[(j + 1) % 3];
        const int b1 = u.vertex[(j + 2) % 3];
        if (u.neighbor[j] == c && ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0))) return j;
    }
    return -1;
}

} // namespace

void CVAR::resizeScalars(int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    for (RScalarValues* a :
         {&phi, &phiCons, &cphi, &Sphi, &phiConv, &phiDiff, &dphidx, &dphidy})
        a->setValues(n, 0.0);
}

// Covers just the four per-scalar members that a kept step holds; gradients and flux sums have no
// place in it.
void CVARPrev::resizeScalars(int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    for (RScalarValues* a : {&phi, &phiCons, &cphi, &Sphi})
        a->setValues(n, 0.0);
}

// Makes the number of rows follow the kind of run: one per cell with heat or scalars, none
// otherwise. The constructor calls it while heat still has its default of false, so a heat run
// without scalars gets its rows from a later call, once heat is set. Calling it again at the right
// size costs one comparison.
void RVela::sizeCellRows() {
    const std::size_t n = (heat || nUAS > 0) ? static_cast<std::size_t>(std::max(0, nCell)) : 0;
    if (cellRows.size() == n) return;
    const std::size_t had = std::min(cellRows.size(), n);
    cellRows.resize(n);
    // Rows that were there before keep their values; the per-scalar arrays are set up for the
    // added ones alone.
    for (std::size_t c = had; c < n; ++c) {
        RCellRows& r = cellRows[c];
        for (auto& coef : r.phiCoef)
            coef.setValues(static_cast<std::size_t>(nUAS), 0.0);
        r.phiChange.setValues(static_cast<std::size_t>(nUAS), 0.0);
        r.phiSrcSlope.setValues(static_cast<std::size_t>(nUAS), 0.0);
        r.phiSrcBase.setValues(static_cast<std::size_t>(nUAS), 0.0);
    }
}

// Tests the result rather than the argument, so a negative x (giving NaN) and an infinite or NaN
// input all end in the same exception.
double TVSqrt(double x) {
    const double r = std::sqrt(x);
    if (!std::isfinite(r)) throw RTVMathError{1};
    return r;
}

// Catches a negative base with a fractional exponent, zero raised to a negative power, and
// overflow, as each gives a result that is not finite.
double TVPower(double x, double y) {
    const double r = std::pow(x, y);
    if (!std::isfinite(r)) throw RTVMathError{1};
    return r;
}

// The 3 for an absent value lies outside the valid slots, so test for it before using the result
// as an index. With a repeated value the first position wins.
int isubsc(const int32_t a[3], int value) {
    for (int k = 0; k < 3; ++k)
        if (a[k] == value) return k;
    return 3;
}

// Turns each edge by a quarter and normalises it. For corners (0,0), (1,0), (0,1), edge 0 runs by
// (-1,1), which gives (0.707,0.707), pointing away from corner 0. The sign test makes the result
// independent of the corner order. An edge of length zero skips the division and yields a zero
// normal.
void vnormal(double* nx, double* ny, const double* xs, const double* ys) {
    for (int k = 0; k < 3; ++k) {
        const int a = (k + 1) % 3;
        const int b = (k + 2) % 3;
        double dx = xs[b] - xs[a];
        double dy = ys[b] - ys[a];
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.0) {
            dx /= len;
            dy /= len;
        }
        double px = dy;
        double py = -dx;
        // Point away from the opposite corner.
        if ((xs[k] - xs[a]) * px + (ys[k] - ys[a]) * py > 0.0) {
            px = -px;
            py = -py;
        }
        nx[k] = px;
        ny[k] = py;
    }
}

// Reads the mesh at once and keeps the pointer for GetMeshData, so the mesh must outlive that call
// and keep its counts.
RVela::RVela(RTriangleMesh* m, int bcCount, const RBC* bcTable, int uasCount, const RUAS* uasTable)
    : mesh(m) {
    nCell = static_cast<int32_t>(mesh->cells.size());
    // The first three grid points belong to no cell: checkMeshLinks rejects corners below 3, and
    // copyMeshLinks shifts the rest down by 3 to get node numbers.
    nNode = std::max(0, static_cast<int32_t>(mesh->gridPoints.size()) - 3);
    // Counts interior edges twice, once from each side, and half of that is taken off the three
    // edges per cell. Two triangles with one common edge give linked = 2 and 6 - 1 = 5 faces.
    int linked = 0;
    for (const RCellTriangle& t : mesh->cells)
        for (int k = 0; k < 3; ++k)
            if (t.neighbor[k] >= 0) ++linked;
    nFace = 3 * nCell - linked / 2;
    nSegment = static_cast<int32_t>(mesh->segments.size());
    nOutline = static_cast<int32_t>(mesh->outlines.size());
    nPoint = static_cast<int32_t>(mesh->points.size());

    cell.resize(static_cast<std::size_t>(nCell));
    face.resize(static_cast<std::size_t>(std::max(0, nFace)));
    node.resize(static_cast<std::size_t>(nNode));
    nodeXY.assign(static_cast<std::size_t>(nNode), {0.0, 0.0});

    nUAS = std::max(0, uasCount);
    if (nUAS > 0) {
        for (RVelaCell& c : cell) {
            c.cur.resizeScalars(nUAS);
            c.prev.resizeScalars(nUAS);
        }
    }
    // Has to follow the assignments of nCell and nUAS, which decide the number of rows and the
    // length of their arrays.
    sizeCellRows();
    phiOmega.assign(nUAS, 0.0);
    phiError.assign(nUAS, 0.0);
    phiErrorPrev.assign(nUAS, 0.0);
    phiScale.assign(nUAS, 0.0);
    main_.scratchCphi.assign(nUAS, 0.0);
    main_.scratchSphi.assign(nUAS, 0.0);

    nBC = std::max(0, bcCount);
    bc.resize(static_cast<std::size_t>(nBC));
    for (int i = 0; i < nBC; ++i) {
        bc[i].flow = copyWithoutTexts(bcTable[i].flow);
        bc[i].temp = copyWithoutTexts(bcTable[i].temp);
        // Every condition gets a vector of its own with exactly nUAS entries, so nothing is shared
        // with the caller's table. Scalars the table has no entry for receive a default condition,
        // which lets later code index by scalar without checking the length.
        auto sets = std::make_shared<std::vector<RBoundarySet>>(static_cast<std::size_t>(nUAS));
        for (int k = 0; k < nUAS; ++k)
            if (bcTable[i].phi && k < static_cast<int>(bcTable[i].phi->size()))
                (*sets)[k] = copyWithoutTexts((*bcTable[i].phi)[k]);
            else
                (*sets)[k] = copyWithoutTexts(RBoundarySet{});
        bc[i].phi = nUAS > 0 ? sets : nullptr;
    }

    uas.assign(uasTable, uasTable + nUAS);
    for (int k = 0; k < nUAS; ++k)
        phiOmega[k] = uas[k].omega;

    nTimeGrid = 0;

    eval = std::make_unique<REquationEval>(10, 100);
    REquationEval& e = *eval;
    e.DefineReservedName("time", rcTime, 0);
    e.DefineReservedName("x", rcX, 0);
    e.DefineReservedName("y", rcY, 0);
    e.DefineReservedName("u", rcU, 0);
    e.DefineReservedName("v", rcV, 0);
    e.DefineReservedName("p", rcP, 0);
    e.DefineReservedName("rho", rcRho, 0);
    e.DefineReservedName("mu", rcMu, 0);
    e.DefineReservedName("epsilon", rcEpsilon, 0);
    // The last argument is the number of elements, 0 for a plain value. Array elements are bound
    // from 1 upwards in SetCellVarAddress, while plain values use index 0.
    e.DefineReservedName("force", rcForce, 2);
    e.DefineReservedName("S", rcS, 0);
    e.DefineReservedName("T", rcT, 0);
    e.DefineReservedName("lambda", rcLambda, 0);
    e.DefineReservedName("Cp", rcCp, 0);
    e.DefineReservedName("H", rcH, 0);
    e.DefineReservedName("q", rcQ, 0);
    if (nUAS >= 1) {
        e.DefineReservedName("phi", rcPhi, nUAS);
        e.DefineReservedName("cphi", rcCphi, nUAS);
        e.DefineReservedName("Sphi", rcSphi, nUAS);
        e.DefineReservedName("dphidx", rcDphidx, nUAS);
        e.DefineReservedName("dphidy", rcDphidy, nUAS);
    }
    e.DefineReservedName("region", rcRegion, 0);
    e.DefineReservedName("dudx", rcDudx, 0);
    e.DefineReservedName("dudy", rcDudy, 0);
    e.DefineReservedName("dvdx", rcDvdx, 0);
    e.DefineReservedName("dvdy", rcDvdy, 0);
    e.DefineReservedName("dpdx", rcDpdx, 0);
    e.DefineReservedName("dpdy", rcDpdy, 0);
    e.DefineReservedName("divgradrho", rcDivgradrho, 0);
    // Group numbers and reserved codes are kept in separate places; this stops the build when a
    // change to one of them breaks the pairing, for example group 3 with force.
    static_assert(vela::kGroupTarget[0] == rcRho && vela::kGroupTarget[1] == rcMu &&
                  vela::kGroupTarget[2] == rcEpsilon && vela::kGroupTarget[3] == rcForce &&
                  vela::kGroupTarget[4] == rcS && vela::kGroupTarget[5] == rcLambda &&
                  vela::kGroupTarget[6] == rcH && vela::kGroupTarget[7] == rcQ &&
                  vela::kGroupTarget[8] == rcCphi && vela::kGroupTarget[9] == rcSphi);
    for (int g = 0; g < 10; ++g)
        e.SetAllowedCode(g, vela::kGroupTarget[g]);
    e.abortFlag = 0;

    vorticity.assign(static_cast<std::size_t>(nCell), 0.0);

    stopFlag = 0;
    heatBalanceNum = 0.0;
    heatBalanceDen = 1.0;
    rate = 1.0;
}

// Defined here because the header only forward-declares REquationEval, and destroying a unique_ptr
// needs the complete type.
RVela::~RVela() = default;

// Binds the evaluator of the calling lane, so lanes can work on different cells at once. It passes
// addresses into cell, which become invalid if that vector or a cell's scalar arrays are
// reallocated; bind again after any resizing. A cell number out of range throws before any binding
// changes.
void RVela::SetCellVarAddress(int c) {
    Lane& l = lane();
    REquationEval& e = *l.eval;
    RVelaCell& cl = cell.at(static_cast<std::size_t>(c));
    CVAR& v = cl.cur;
    l.boundCell = c;
    // Equations see the time being solved for, not the last completed one.
    e.SetVariableAddress(rcTime, 0, &timeNew);
    e.SetVariableAddress(rcX, 0, &cl.x);
    e.SetVariableAddress(rcY, 0, &cl.y);
    e.SetVariableAddress(rcRegion, 0, &cl.regionValue);
    e.SetVariableAddress(rcU, 0, &v.u);
    e.SetVariableAddress(rcV, 0, &v.v);
    e.SetVariableAddress(rcP, 0, &v.p);
    e.SetVariableAddress(rcRho, 0, &v.rho);
    e.SetVariableAddress(rcMu, 0, &v.mu);
    e.SetVariableAddress(rcEpsilon, 0, &v.epsilon);
    e.SetVariableAddress(rcForce, 1, &v.force[0]);
    e.SetVariableAddress(rcForce, 2, &v.force[1]);
    e.SetVariableAddress(rcS, 0, &v.S);
    e.SetVariableAddress(rcT, 0, &v.T);
    e.SetVariableAddress(rcLambda, 0, &v.lambda);
    e.SetVariableAddress(rcCp, 0, &v.Cp);
    e.SetVariableAddress(rcH, 0, &v.H);
    e.SetVariableAddress(rcQ, 0, &v.q);
    e.SetVariableAddress(rcDudx, 0, &v.dudx);
    e.SetVariableAddress(rcDudy, 0, &v.dudy);
    e.SetVariableAddress(rcDvdx, 0, &v.dvdx);
    e.SetVariableAddress(rcDvdy, 0, &v.dvdy);
    e.SetVariableAddress(rcDpdx, 0, &v.dpdx);
    e.SetVariableAddress(rcDpdy, 0, &v.dpdy);
    e.SetVariableAddress(rcDivgradrho, 0, &v.divgradrho);
    // Equations number scalars from 1, the arrays from 0: scalar 1 is v.phi[0].
    for (int k = 0; k < nUAS; ++k) {
        e.SetVariableAddress(rcPhi, k + 1, &v.phi[k]);
        e.SetVariableAddress(rcCphi, k + 1, &v.cphi[k]);
        e.SetVariableAddress(rcSphi, k + 1, &v.Sphi[k]);
        e.SetVariableAddress(rcDphidx, k + 1, &v.dphidx[k]);
        e.SetVariableAddress(rcDphidy, k + 1, &v.dphidy[k]);
    }
}

// Reads the solver's main evaluator, whichever lane is calling. The index i itself is not checked
// and must be a valid position in varIndex.
double RVela::G(const RBoundarySet& set, int i) const {
    const int index = set.varIndex[static_cast<std::size_t>(i)];
    if (index < 0 || static_cast<std::size_t>(index) >= eval->localVar.size())
        throw std::out_of_range("boundary value has no variable");
    return eval->localVar[static_cast<std::size_t>(index)].value;
}

// The mean of the end radii is exact for a straight edge: the surface it sweeps is 2 pi times this
// mean times its length. End nodes at radii 0.2 and 0.4 give 0.3. The plane case returns 1, so
// callers can multiply without a case of their own.
double RVela::faceFactor(int f) const {
    const RVelaFace& fc = face[static_cast<std::size_t>(f)];
    if (method == 0) return 1.0;
    const int axis = method == 1 ? 1 : 0;
    return 0.5 * (nodeXY[fc.node[0]][axis] + nodeXY[fc.node[1]][axis]);
}

// The centroid's radius plays the same part for volumes: a triangle turned about the axis sweeps 2
// pi times this radius times its area.
double RVela::cellFactor(int c) const {
    const RVelaCell& cl = cell[static_cast<std::size_t>(c)];
    return method == 0 ? 1.0 : (method == 1 ? cl.y : cl.x);
}

// Stores the reason and returns code 2 in one step, so that a check can leave with a single return
// statement.
int RVela::meshError(const std::string& text) {
    errorText = text;
    return 2;
}

// Runs the import steps in an order where each finds what it needs. A failure part of the way
// leaves cells and faces partly filled, so the geometry counts as usable on result 0 alone.
int RVela::GetMeshData() {
    const RTriangleMesh& m = *mesh;
    const int nGrid = static_cast<int>(m.gridPoints.size());
    // The arrays were sized in the constructor, so a mesh with other counts would be indexed past
    // their ends.
    if (static_cast<int>(m.cells.size()) != nCell || nGrid - 3 != nNode ||
        static_cast<int>(face.size()) != nFace)
        return meshError("Illegal grid data: the mesh changed after the solver was built");
    if (const int r = checkMeshLinks(m, nGrid); r != 0) return r;

    copyMeshLinks(m);
    // cellRegion can only raise this flag, so it must be cleared before the loop for a repeated
    // import to forget the previous answer.
    flowSolved = false;
    const ROutlineNesting nesting(m);
    int nextFace = 0;
    for (int c = 0; c < nCell; ++c) {
        const RVelaCell& cl = cell[c];
        double xs[3], ys[3];
        for (int k = 0; k < 3; ++k) {
            xs[k] = nodeXY[cl.node[k]][0];
            ys[k] = nodeXY[cl.node[k]][1];
        }
        if (const int r = cellShape(c, xs, ys); r != 0) return r;
        cellRegion(c, m, nesting);
        cellEdges(c, m, xs, ys);
        if (const int r = numberCellFaces(c, nextFace); r != 0) return r;
    }
    if (nextFace != nFace) return meshError("Illegal grid data: fewer edges than faces");

    // Needs the areas on both sides of a face, hence after the loop over all cells.
    faceWeights();
    return buildNodeFans();
}

int RVela::checkMeshLinks(const RTriangleMesh& m, int nGrid) {
    // A mesh from a document is outside input: check every index and link
    // before anything is written through it.
    for (int c = 0; c < nCell; ++c) {
        const RCellTriangle& t = m.cells[c];
        const std::string where = " in cell " + std::to_string(c);
        for (int k = 0; k < 3; ++k) {
            // Comes before the coordinate test below, which uses the corner as an index.
            if (t.vertex[k] < 3 || t.vertex[k] >= nGrid)
                return meshError("Illegal grid data: corner out of range" + where);
            if (!std::isfinite(m.gridPoints[t.vertex[k]].x) ||
                !std::isfinite(m.gridPoints[t.vertex[k]].y))
                return meshError("Illegal grid data: corner not a number" + where);
            if (t.neighbor[k] < -1 || t.neighbor[k] >= nCell || t.neighbor[k] == c)
                return meshError("Illegal grid data: neighbour out of range" + where);
            if (t.boundary[k] < -1 || t.boundary[k] >= nSegment)
                return meshError("Illegal grid data: boundary segment out of range" + where);
        }
        if (t.vertex[0] == t.vertex[1] || t.vertex[1] == t.vertex[2] || t.vertex[0] == t.vertex[2])
            return meshError("Illegal grid data: repeated corner" + where);
        // Every link must be answered by the neighbour over the same two points. Cell b may not
        // have been checked itself yet, but its entries are merely compared here, not used as
        // indices. The later steps rely on this when they write into a neighbour's slot.
        for (int k = 0; k < 3; ++k) {
            const int b = t.neighbor[k];
            if (b < 0) continue;
            if (sharedEdgeSlot(m.cells[b], c, t.vertex[(k + 1) % 3], t.vertex[(k + 2) % 3]) < 0)
                return meshError("Illegal grid data: one-sided neighbour link" + where);
        }
    }
    return 0;
}

void RVela::copyMeshLinks(const RTriangleMesh& m) {
    for (int i = 0; i < nNode; ++i) {
        nodeXY[i][0] = m.gridPoints[i + 3].x;
        nodeXY[i][1] = m.gridPoints[i + 3].y;
    }
    for (int c = 0; c < nCell; ++c) {
        const RCellTriangle& t = m.cells[c];
        RVelaCell& cl = cell[c];
        for (int k = 0; k < 3; ++k) {
            cl.node[k] = t.vertex[k] - 3;
            cl.neighbor[k] = t.neighbor[k];
            // An edge without a boundary segment gets code 0.
            cl.bcCode[k] = t.boundary[k] >= 0 ? m.segments[t.boundary[k]].boundaryCode : 0;
            // Marks the edge as not yet numbered. This must be done for all cells before the first
            // is numbered, since numberCellFaces also writes into neighbours further on in the
            // order.
            cl.face[k] = -1;
        }
    }
}

// The sign of the area reveals the corner order, and a clockwise cell gets its own code 1 to set
// it apart from the broken meshes of code 2. The sign is tested first so that such a cell is not
// reported as one without area.
int RVela::cellShape(int c, const double xs[3], const double ys[3]) {
    RVelaCell& cl = cell[c];
    const double a = meshcell::solverArea(xs, ys);
    if (a < 0.0) {
        errorText = "Illegal triangle definition (must be counter-clockwise)";
        return 1;
    }
    // A cell without area would divide by zero in every term.
    if (!meshcell::solverAccepts(a))
        return meshError("Illegal grid data: cell without area in cell " + std::to_string(c));
    cl.area = a;
    cl.x = (xs[0] + xs[1] + xs[2]) / 3.0;
    cl.y = (ys[0] + ys[1] + ys[2]) / 3.0;
    double nx[3], ny[3];
    vnormal(nx, ny, xs, ys);
    for (int k = 0; k < 3; ++k) {
        cl.normal[k][0] = nx[k];
        cl.normal[k][1] = ny[k];
    }
    return 0;
}

void RVela::cellRegion(int c, const RTriangleMesh& m, const ROutlineNesting& nesting) {
    // The innermost outline around the centroid decides, as nested outlines
    // cut holes and islands out of the larger ones.
    RVelaCell& cl = cell[c];
    const int k = nesting.innermost(m, cl.x, cl.y);
    cl.region = k >= 0 ? m.outlines[k].region : -1;
    // The test of k matters because a cell in no outline has region -1, which is also below 999
    // and would otherwise switch the flow on.
    if (k >= 0 && cl.region <= 999) flowSolved = true;
    // The evaluator is bound to addresses of doubles, so the integer region needs this copy to be
    // readable in equations.
    cl.regionValue = cl.region;
}

void RVela::cellEdges(int c, const RTriangleMesh& m, const double xs[3], const double ys[3]) {
    RVelaCell& cl = cell[c];
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int p = (k + 1) % 3;
        const int q = (k + 2) % 3;
        // A length that overflows leaves by the RTVMathError exception, not by a result code.
        cl.edgeLength[k] = TVSqrt(TVPower(xs[q] - xs[p], 2.0) + TVPower(ys[q] - ys[p], 2.0));
        longest = std::max(longest, cl.edgeLength[k]);
        // 3 stands for no slot and stays on boundary edges; test the neighbour before using nbEdge
        // as an index.
        cl.nbEdge[k] = 3;
        const int b = cl.neighbor[k];
        // The slot of the shared edge in the neighbour (checked to exist).
        if (b < 0) continue;
        // The mesh still counts the three leading grid points, so the node numbers are shifted
        // back by 3 for the comparison.
        const int j = sharedEdgeSlot(m.cells[b], c, cl.node[p] + 3, cl.node[q] + 3);
        if (j >= 0) cl.nbEdge[k] = j;
    }
    // Twice the area over the longest edge is the smallest height of the triangle. Sides 3, 4 and
    // 5 with area 6 give 12 / 5 = 2.4.
    cl.lengthScale = longest > 0.0 ? 2.0 * cl.area / longest : 0.0;
}

// The numbering cell becomes the owner, and the face keeps the owner's outward normal; seen from
// the neighbour the sign is reversed. With two cells sharing an edge, cell 0 takes faces 0 to 2
// and cell 1 adds 3 and 4 for its remaining edges.
int RVela::numberCellFaces(int c, int& nextFace) {
    // A face is numbered by the first cell in cell order that has it; its
    // neighbour learns the number through the shared edge's slot.
    RVelaCell& cl = cell[c];
    for (int k = 0; k < 3; ++k) {
        if (cl.face[k] != -1) continue;
        // Tested before the number is handed out, so the face array is not written past its end.
        if (nextFace >= nFace) return meshError("Illegal grid data: more edges than faces");
        const int f = nextFace++;
        RVelaFace& fc = face[f];
        fc.cell = c;
        fc.edge = k;
        fc.node[0] = cl.node[(k + 1) % 3];
        fc.node[1] = cl.node[(k + 2) % 3];
        fc.neighbor = cl.neighbor[k];
        fc.bcCode = cl.bcCode[k];
        fc.normal[0] = cl.normal[k][0];
        fc.normal[1] = cl.normal[k][1];
        fc.length = cl.edgeLength[k];
        // On a boundary face this 0 is a filler, not a slot; the neighbour of -1 tells the two
        // apart.
        fc.nbEdge = 0;
        cl.face[k] = f;
        if (cl.neighbor[k] >= 0) {
            cell[cl.neighbor[k]].face[cl.nbEdge[k]] = f;
            fc.nbEdge = cl.nbEdge[k];
        }
    }
    return 0;
}

// Each side is weighted with the area of the other, so the smaller cell counts more and the two
// weights add up to 1. Areas 1 for the owner and 3 for the neighbour give 0.75 and 0.25.
void RVela::faceWeights() {
    for (RVelaFace& fc : face) {
        // With no cell beyond the edge, the full weight goes to the outer side and none to the
        // owner.
        if (fc.neighbor < 0) {
            fc.weight[0] = 0.0;
            fc.weight[1] = 1.0;
        } else {
            const double own = cell[fc.cell].area;
            const double nb = cell[fc.neighbor].area;
            fc.weight[0] = nb / (own + nb);
            fc.weight[1] = own / (own + nb);
        }
    }
}

// Lists the cells around each node in counter-clockwise order by two walks across shared edges:
// the first turns clockwise to find where to begin, the second collects. It relies on
// counter-clockwise corners and on links that are answered from both sides.
int RVela::buildNodeFans() {
    // Nodes: the first cell of each node in cell order, then the walk around it.
    std::vector<int> firstCell(static_cast<std::size_t>(nNode), -1);
    // Runs backwards so that the last write, from the lowest cell number, is the one that stays.
    for (int c = nCell - 1; c >= 0; --c)
        for (int k = 0; k < 3; ++k)
            firstCell[cell[c].node[k]] = c;
    for (int i = 0; i < nNode; ++i) {
        RVelaNode& nd = node[i];
        nd.cellList.clear();
        nd.corner.clear();
        nd.area = 0.0;
        nd.interior = 0;
        nd.nCell = 0;
        const int first = firstCell[i];
        // A node used by no cell keeps an empty list and area 0.
        if (first < 0) continue;
        int c = first;
        int steps = 0;
        for (;;) {
            const int s = isubsc(cell[c].node, i);
            // Slot (s + 2) % 3 is the edge from this node to the next corner, so crossing it turns
            // clockwise. A missing neighbour means the boundary is reached and c begins the fan;
            // meeting the first cell again means the node is interior.
            const int next = cell[c].neighbor[(s + 2) % 3];
            if (next < 0) break;
            if (next == first) {
                nd.interior = -1;
                break;
            }
            c = next;
            // A fan cannot hold more cells than the mesh, so more steps mean that the links circle
            // without returning to the first cell. Without this limit the walk would not end.
            if (++steps > nCell) return meshError("Illegal grid data: open fan at a node");
        }
        // Where the second walk begins and, for a closed fan, where it must end. With cells 0, 1,
        // 2, 3 counter-clockwise around a node, the first walk goes 0, 3, 2, 1 and stops at 1; the
        // list then reads 1, 2, 3, 0.
        const int stop = c;
        steps = 0;
        for (;;) {
            const int s = isubsc(cell[c].node, i);
            nd.cellList.push_back(c);
            nd.corner.push_back(s);
            nd.area += cell[c].area;
            // The other edge at this node, so this walk turns counter-clockwise. It ends at the
            // far boundary or when the next cell is the one it began with, which keeps that cell
            // from being listed twice.
            const int next = cell[c].neighbor[(s + 1) % 3];
            if (next < 0 || next == stop) break;
            c = next;
            if (++steps > nCell) return meshError("Illegal grid data: open fan at a node");
        }
        nd.nCell = static_cast<int32_t>(nd.cellList.size());
    }
    return 0;
}
