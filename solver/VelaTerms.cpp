// Face and cell terms of one solver iteration: face momentum by momentum
// interpolation, then per cell the properties, flux sums and the rows of the
// linear heat and scalar equations.
#include "solver/Vela.h"
#include "solver/VelaLanes.h"

#include "equation/EquationEval.h"
#include "mesh/TriangleGradient.h"

#include <algorithm>
#include <cmath>

namespace {

// The face branches treat any type outside 1 to 4 as no flow condition at all: an edge with such a
// type and a neighbour is an ordinary inner edge.
enum FlowKind : int { fkNone = 0, fkNonSlip = 1, fkInlet = 2, fkOutlet = 3, fkFreeSlip = 4 };

// Area-weighted harmonic mean; false when its denominator is not positive.
bool harmonicMean(double areaC, double areaB, double a, double b, double& mean) {
    // Each value is weighted by the other side's area. With equal areas of 1 and values 2 and 6,
    // den is 8 and the mean 2 * 12 / 8 = 3, below the plain mean of 4; a zero on one side alone
    // gives a mean of 0.
    const double den = areaC * b + areaB * a;
    // Written as a negated comparison so that NaN fails as well. The caller's mean is then left as
    // it was, so the result must be checked before it is used.
    if (!(den > 0.0)) return false;
    mean = (areaC + areaB) * a * b / den;
    return true;
}

} // namespace

// Picks the side the face momentum comes from. The face normal points from cell to neighbor, so a
// negative product means flow out of the neighbour. Zero flow and boundary faces give the face's
// own cell. It reads fc.cur, so faceTerm must have filled the face first.
int RVela::UpwindCell(int f) const {
    const RVelaFace& fc = face[static_cast<std::size_t>(f)];
    if (fc.neighbor >= 0 && fc.normal[0] * fc.cur[fvRhoUf] + fc.normal[1] * fc.cur[fvRhoVf] < 0.0)
        return fc.neighbor;
    return fc.cell;
}

void RVela::CalcFaceTerm() {
    // The inlet and outlet balances are summed per block of faces, the
    // blocks in face order.
    const int blocks = vela::BlockCount(nFace, vela::kCellBlock);
    double* part = partials(blocks, 2);
    evalPass(nFace, [&](int f) {
        // The two sums of a block are plain additions, so faces of one block must not run at the
        // same time.
        double* p = part + static_cast<std::size_t>(f / vela::kCellBlock) * 2;
        faceTerm(f, p[0], p[1]);
    });
    fluxIn = 0.0;
    fluxOut = 0.0;
    // Adding the blocks in a fixed order keeps the rounding of the totals independent of which
    // lane ran which block.
    for (int b = 0; b < blocks; ++b) {
        fluxIn += part[2 * b];
        fluxOut += part[2 * b + 1];
    }
}

// Fills the face's current values from the cells on both sides, adds its share to the inlet or
// outlet balance and updates its upwind marker. The cell terms it reads are per volume, as the
// last complete cell pass left them, so it must not run while CalcCellTerm is rebuilding them.
void RVela::faceTerm(int f, double& fluxIn, double& fluxOut) {
    {
        RVelaFace& fc = face[f];
        const double nx = fc.normal[0];
        const double ny = fc.normal[1];
        const double L = fc.length;
        const double H = faceFactor(f);
        const int kind = bc.at(static_cast<std::size_t>(fc.bcCode)).flow.type;
        double* v = fc.cur;
        const int c = fc.cell;
        const int b = fc.neighbor;

        // With a frozen flow the stored face values stay as they are and just the balances are
        // summed again. Inflow counts positive and outflow negative in both totals, so fluxIn +
        // fluxOut is the net gain.
        if (noFlow) {
            const double mn = nx * v[fvRhoUf] + ny * v[fvRhoVf];
            if (kind == fkOutlet) fluxOut += -mn * L * H;
            if (kind == fkInlet) fluxIn += -mn * L * H;
        } else {
            // The branches below set just the entries they need, and the wall branch sets none, so
            // whatever is not written must already be zero.
            std::fill(v, v + fvCount, 0.0);
            const bool boundary = b < 0;
            const bool solidC = isSolid(c);
            const bool solidB = !boundary && isSolid(b);
            if (kind == fkFreeSlip && (boundary || solidC != solidB)) {
                // Between a solid and a fluid cell the values come from the fluid side.
                const CVAR& s = cell[boundary || !solidC ? c : b].cur;
                // Keeps the momentum along the tangent (ny, -nx) and drops the normal part. For
                // normal (1, 0) and momentum (3, 2), t is -2 and the face gets (0, 2), so no mass
                // crosses it.
                const double t = s.rhoU * ny - s.rhoV * nx;
                v[fvRhoUf] = v[fvRhoUBar] = ny * t;
                v[fvRhoVf] = v[fvRhoVBar] = -nx * t;
                v[fvRhof] = s.rho;
                v[fvUf] = v[fvUBar] = v[fvRhoUf] / s.rho;
                v[fvVf] = v[fvVBar] = v[fvRhoVf] / s.rho;
            } else if (boundary && kind == fkOutlet) {
                const RVelaCell& cl = cell[c];
                const CVAR& s = cl.cur;
                v[fvUBar] = s.u;
                v[fvVBar] = s.v;
                v[fvConvX] = s.convX;
                v[fvConvY] = s.convY;
                v[fvDiffX] = s.diffX;
                v[fvDiffY] = s.diffY;
                v[fvForceX] = s.force[0];
                v[fvForceY] = s.force[1];
                v[fvRhof] = s.rho;
                v[fvRhoUBar] = s.u * s.rho;
                v[fvRhoVBar] = s.v * s.rho;
                // The outlet pressure sits at the mirror point of the centroid.
                const int k = fc.edge;
                const auto& nd = nodeXY[cl.node[(k + 1) % 3]];
                const double dm =
                    (nd[0] - cl.x) * cl.normal[k][0] + (nd[1] - cl.y) * cl.normal[k][1];
                // The gradient spans 2 dm, from the centroid to its mirror point. With p = 3
                // inside, 1 at the outlet and dm = 0.5 it is -2 / 1 = -2, which drives the
                // momentum outward.
                double dpdn = (G(bc[fc.bcCode].flow, 5) - s.p) / std::fabs(2.0 * dm);
                // dpdn was formed along the cell's outward normal; it changes sign where the face
                // normal points the other way, because the update below multiplies it by nx and ny
                // of the face.
                if (cl.normal[k][0] * nx + cl.normal[k][1] * ny < 0.0) dpdn = -dpdn;
                // The update starts from the mean momentum of fc.prev, not from the last iterate
                // in fc.cur, so repeating the iteration does not add the time step twice.
                v[fvRhoUf] =
                    fc.prev[fvRhoUBar] + delt * (v[fvForceX] + v[fvDiffX] - v[fvConvX] - nx * dpdn);
                v[fvRhoVf] =
                    fc.prev[fvRhoVBar] + delt * (v[fvForceY] + v[fvDiffY] - v[fvConvY] - ny * dpdn);
                v[fvUf] = v[fvRhoUf] / v[fvRhof];
                v[fvVf] = v[fvRhoVf] / v[fvRhof];
                fluxOut -= (nx * v[fvRhoUf] + ny * v[fvRhoVf]) * L * H;
            } else if (boundary && kind == fkInlet) {
                const double rhoIn = rhoAtInlet(f, c);
                const RBoundarySet& flow = bc[fc.bcCode].flow;
                const double vn = G(flow, 0);
                const double vt = G(flow, 1);
                // vn is positive into the domain, against the outward normal, and vt runs along
                // (-ny, nx). Normal (1, 0) with vn = 2 and vt = 1 gives the velocity (-2, 1).
                const double uIn = -vn * nx - vt * ny;
                const double vIn = -vn * ny + vt * nx;
                v[fvUf] = v[fvUBar] = uIn;
                v[fvVf] = v[fvVBar] = vIn;
                v[fvRhoUf] = v[fvRhoUBar] = uIn * rhoIn;
                v[fvRhoVf] = v[fvRhoVBar] = vIn * rhoIn;
                fluxIn -= (nx * v[fvRhoUf] + ny * v[fvRhoVf]) * L * H;
            } else if (boundary || solidC || solidB) {
                // Walls and faces touching a solid: no flow.
            } else {
                // Between two fluid cells the cell terms are averaged with the face's weights, but
                // the pressure gradient is not: it is taken afresh across the face below.
                const double wc = fc.weight[0];
                const double wb = fc.weight[1];
                const CVAR& sc = cell[c].cur;
                const CVAR& sb = cell[b].cur;
                auto mix = [&](double a, double o) { return wc * a + wb * o; };
                v[fvConvX] = mix(sc.convX, sb.convX);
                v[fvConvY] = mix(sc.convY, sb.convY);
                v[fvDiffX] = mix(sc.diffX, sb.diffX);
                v[fvDiffY] = mix(sc.diffY, sb.diffY);
                v[fvGradDivX] = mix(sc.gradDivX, sb.gradDivX);
                v[fvGradDivY] = mix(sc.gradDivY, sb.gradDivY);
                v[fvForceX] = mix(sc.force[0], sb.force[0]);
                v[fvForceY] = mix(sc.force[1], sb.force[1]);
                // The averaged values are kept beside the interpolated ones: the marker test and
                // the momentum convection use the averaged velocity, the mass and volume fluxes
                // the interpolated one.
                v[fvUBar] = mix(sc.u, sb.u);
                v[fvVBar] = mix(sc.v, sb.v);
                v[fvRhoUBar] = mix(sc.rhoU, sb.rhoU);
                v[fvRhoVBar] = mix(sc.rhoV, sb.rhoV);
                v[fvRhof] = sc.rho;
                const RVelaCell& cl = cell[c];
                const RVelaCell& nb = cell[b];
                const int k = fc.edge;
                const double d = (nb.x - cl.x) * cl.normal[k][0] + (nb.y - cl.y) * cl.normal[k][1];
                // The pressure difference is taken straight between the two centroids. Averaged
                // cell gradients would not see a pressure that alternates from cell to cell, and
                // such a pattern could then persist.
                double dpdn = (sb.p - sc.p) / std::fabs(d);
                if (cl.normal[k][0] * nx + cl.normal[k][1] * ny < 0.0) dpdn = -dpdn;
                v[fvRhoUf] = fc.prev[fvRhoUBar] + delt * (v[fvDiffX] - v[fvConvX] + v[fvGradDivX] +
                                                          v[fvForceX] - nx * dpdn);
                v[fvRhoVf] = fc.prev[fvRhoVBar] + delt * (v[fvDiffY] - v[fvConvY] + v[fvGradDivY] +
                                                          v[fvForceY] - ny * dpdn);
                v[fvUf] = v[fvRhoUf] / v[fvRhof];
                v[fvVf] = v[fvRhoVf] / v[fvRhof];
            }
        }

        // Upwind cell of the face; one that keeps flipping within a step is
        // frozen on its remembered cell.
        const int candidate = (b >= 0 && nx * v[fvUBar] + ny * v[fvVBar] < 0.0) ? b : c;
        if (candidate == fc.marker && fc.flipCount <= 0) return;
        // A changed side counts up and an unchanged one counts down. If the side changes in every
        // iteration from a count of 0, five changes are followed; the sixth raises the count to 6
        // and the marker stays. One agreement brings it back to 5, and the next change is refused
        // again.
        fc.flipCount += candidate == fc.marker ? -1 : 1;
        if (fc.flipCount < 6) fc.marker = candidate;
    }
}

// Runs the cell side of an iteration in three passes whose order matters: properties, then fluxes,
// which read the neighbours' properties, then gradients, which read the neighbours' finished
// divergence. The face values must be up to date before it starts.
void RVela::CalcCellTerm() {
    sizeCellRows();
    courant = 0.0;
    fourier = 0.0;
    heatCalcType = 1;
    for (RUAS& s : uas) {
        // The flags add up: a scalar whose timeDependency and convection both differ from 1 starts
        // with 1 + 2 + 4 = 7. They are set before the property pass, where CheckUASCalcType runs
        // for each cell.
        s.calcFlags = 1;
        if (s.timeDependency != 1) s.calcFlags |= 2;
        if (s.convection != 1) s.calcFlags |= 4;
    }

    // First the properties of every cell, then the fluxes. A cell reads the
    // properties of a neighbour before it in cell order as evaluated in this
    // pass and of one after it as they were before, as one sweep over the
    // cells in order would.
    const std::size_t stride = 4 + static_cast<std::size_t>(nUAS);
    // Sized before the pass, since the cells write their records from inside it and a resize there
    // could move the storage under another lane.
    before_.resize(static_cast<std::size_t>(nCell) * stride);
    evalPass(nCell, [&](int c) { cellProperties(c); });
    const int blocks = vela::BlockCount(nCell, vela::kCellBlock);
    double* part = partials(blocks, 2);
    evalPass(nCell, [&](int c) {
        double* p = part + static_cast<std::size_t>(c / vela::kCellBlock) * 2;
        cellFluxes(c, p[0], p[1]);
    });
    // Maxima are gathered per block as well, so the lanes never write the shared courant and
    // fourier members.
    for (int b = 0; b < blocks; ++b) {
        courant = std::max(courant, part[2 * b]);
        fourier = std::max(fourier, part[2 * b + 1]);
    }
    cellGradients();
}

void RVela::cellProperties(int c) {
    {
        RVelaCell& cl = cell[c];
        CVAR& s = cl.cur;
        double* keep = before_.data() + static_cast<std::size_t>(c) * (4 + nUAS);
        // The old properties must be saved before EvaluateProperties overwrites them; later
        // neighbours' values are read from here in the flux pass.
        keep[0] = s.rho;
        keep[1] = s.mu;
        keep[2] = s.epsilon;
        keep[3] = s.lambda;
        for (int q = 0; q < nUAS; ++q)
            keep[4 + q] = s.cphi[q];
        SetCellVarAddress(c);
        EvaluateProperties(c);
        // The edge steps add to these sums, so a value left from the last pass would be counted
        // again.
        s.divgradrho = s.volDiv = s.massDiv = s.heatConv = s.heatCond = 0.0;
        s.convX = s.convY = s.diffX = s.diffY = s.gradDivX = s.gradDivY = 0.0;
        s.dpdx = s.dpdy = 0.0;
        if (nUAS > 0) {
            CheckUASCalcType(c);
            for (int k = 0; k < nUAS; ++k) {
                s.phiConv[k] = s.phiDiff[k] = 0.0;
                // Entry 0 of a row belongs to the cell itself, entry k + 1 to the neighbour across
                // edge k and entry 4 to the right-hand side. The heat row has the same order.
                for (auto& coef : cellRows[c].phiCoef)
                    coef[k] = 0.0;
            }
        }
        if (heat) {
            std::fill(cellRows[c].heatCoef, cellRows[c].heatCoef + 5, 0.0);
            CheckHeatCalcType(c);
        }
    }
}

// One cell as its flux steps see it.
struct RVela::FluxCell {
    int c;
    RVelaCell& cl;
    CVAR& s;
    RCellRows* rows; // only with heat or scalars, which alone use it
    double V;        // area times the radius factor
    double offC;     // temperature offset of the cell, 0 without heat
};

// One edge of a cell: its face, condition and flux, and the neighbour with
// the properties the cell reads of it.
struct RVela::FluxEdge {
    int k;
    int f;
    const RVelaFace& fc;
    const RVelaCell* nb; // null on the boundary
    const RBC& cond;
    int kind;
    const double* fv;
    double nx, ny, L, H;
    double un, mn; // volume and mass flux per length, outward
    // Zero, and a null nbCphi, on the boundary, as is d; the edge steps must test nb before they
    // divide by them.
    double nbRho, nbMu, nbEps, nbLambda;
    const double* nbCphi;
    double d;  // centroid to neighbour centroid along the normal
    double dm; // centroid to the edge along the normal
};

namespace {

// Temperature of a cell as its enthalpy per volume over rho Cp plus an
// offset, taken at the current iterate, so that the implicit rows give the
// same temperature as the explicit update when H has an offset.
double temperatureOffset(const CVAR& x, double rho) {
    const double rc = rho * x.Cp;
    // With T = 300, rhoH = 500 and rho Cp = 2 the offset is 300 - 250 = 50. A zero rho Cp gives
    // offset 0 instead of a division by zero.
    return rc != 0.0 ? x.T - x.rhoH / rc : 0.0;
}

} // namespace

// Sums the fluxes over the three edges of one cell and fills its implicit rows alongside, then
// turns the sums into rates per volume. An inner edge is computed once from each side, and a cell
// writes to itself alone, so cells can run in any order.
void RVela::cellFluxes(int c, double& courant, double& fourier) {
    RVelaCell& cl = cell[c];
    CVAR& s = cl.cur;
    // The edges' own evaluations (inlet density, outside enthalpy) see
    // this cell.
    SetCellVarAddress(c);
    // For velocity (3, 4), a step of 0.01 and a length scale of 0.1 this is 5 * 0.01 / 0.1 = 0.5.
    courant = std::max(courant, std::hypot(s.u, s.v) * delt / cl.lengthScale);
    const FluxCell x{c,
                     cl,
                     s,
                     cellRows.empty() ? nullptr : &cellRows[c],
                     cl.area * cellFactor(c),
                     heat ? temperatureOffset(s, s.rho) : 0.0};
    // Regions above 999 skip the momentum terms, but heat and scalars still pass through them.
    const bool fluid = cl.region <= 999;

    for (int k = 0; k < 3; ++k) {
        const FluxEdge e = fluxEdge(x, k);
        if (fluid) edgeMomentum(x, e);
        if (heat) edgeHeat(x, e, fourier);
        for (int q = 0; q < nUAS; ++q)
            edgeScalar(x, e, q, fourier);
    }

    sumsPerVolume(s, x.V);
    faceVelocityGradients(cl);
}

// Collects what the edge steps share. The normal is the cell's own outward one, not the face's, so
// a positive un or mn leaves this cell whichever side the face was stored from.
RVela::FluxEdge RVela::fluxEdge(const FluxCell& x, int k) const {
    const int c = x.c;
    const RVelaCell& cl = x.cl;
    const int f = cl.face[k];
    const RVelaFace& fc = face[f];
    const int b = cl.neighbor[k];
    const double nx = cl.normal[k][0];
    const double ny = cl.normal[k][1];
    const double L = cl.edgeLength[k];
    const double H = faceFactor(f);
    const RBC& cond = bc.at(static_cast<std::size_t>(fc.bcCode));
    const int kind = cond.flow.type;
    const double* fv = fc.cur;
    const double un = nx * fv[fvUf] + ny * fv[fvVf];
    const double mn = nx * fv[fvRhoUf] + ny * fv[fvRhoVf];
    const RVelaCell* nb = b >= 0 ? &cell[b] : nullptr;
    // A neighbour later in cell order has its properties of this pass
    // already, but the cell must see them as they were before it.
    const double* old =
        nb && b > c ? before_.data() + static_cast<std::size_t>(b) * (4 + nUAS) : nullptr;
    const double nbRho = nb ? (old ? old[0] : nb->cur.rho) : 0.0;
    const double nbMu = nb ? (old ? old[1] : nb->cur.mu) : 0.0;
    const double nbEps = nb ? (old ? old[2] : nb->cur.epsilon) : 0.0;
    const double nbLambda = nb ? (old ? old[3] : nb->cur.lambda) : 0.0;
    const double* nbCphi = nb ? (old ? old + 4 : nb->cur.cphi.data()) : nullptr;
    const double d = nb ? (nb->x - cl.x) * nx + (nb->y - cl.y) * ny : 0.0;
    // Edge k runs between nodes k + 1 and k + 2. Any point on it has the same distance along the
    // normal, so one corner is enough.
    const auto& corner = nodeXY[cl.node[(k + 1) % 3]];
    const double dm = (corner[0] - cl.x) * nx + (corner[1] - cl.y) * ny;
    return FluxEdge{k, f,  fc, nb,    cond, kind,  fv,       nx,     ny, L,
                    H, un, mn, nbRho, nbMu, nbEps, nbLambda, nbCphi, d,  dm};
}

// Adds one edge to the divergences, the convection and the viscous force of a fluid cell. All are
// totals over the edge length until sumsPerVolume divides them.
void RVela::edgeMomentum(const FluxCell& x, const FluxEdge& e) {
    const RVelaCell& cl = x.cl;
    CVAR& s = x.s;
    const RVelaFace& fc = e.fc;
    const RVelaCell* nb = e.nb;
    const double* fv = e.fv;
    const double nx = e.nx, ny = e.ny, L = e.L, H = e.H, d = e.d, dm = e.dm;
    const int kind = e.kind;

    s.volDiv += L * e.un * H;
    s.massDiv += L * e.mn * H;
    // The marker, not UpwindCell, chooses the carried momentum, so a face frozen by faceTerm also
    // stops switching here. An unset marker falls back on the cell itself.
    const int m = fc.marker >= 0 ? fc.marker : x.c;
    const double vb = nx * fv[fvUBar] + ny * fv[fvVBar];
    s.convX += cell[m].cur.rhoU * L * vb * H;
    s.convY += cell[m].cur.rhoV * L * vb * H;
    double muF = s.mu, gx = 0.0, gy = 0.0;
    bool viscous = true;
    if (kind < fkNonSlip || kind > fkFreeSlip) {
        if (nb) {
            viscous = harmonicMean(cl.area, nb->area, s.mu, e.nbMu, muF);
            gx = (nb->cur.u - s.u) / d;
            gy = (nb->cur.v - s.v) / d;
            // The smaller epsilon of the two sides governs the exchange, as it does for heat and
            // scalars across inner edges.
            s.divgradrho += std::min(s.epsilon, e.nbEps) * (e.nbRho - s.rho) / d * L * H;
        } else {
            viscous = false; // frozen flow: no wall is stated here
        }
    } else if (kind == fkInlet) {
        const double vn = G(e.cond.flow, 0);
        const double vt = G(e.cond.flow, 1);
        // The inlet velocity holds at the edge itself, so the distance is dm, while the mirrored
        // values below lie 2 dm away.
        gx = (-vn * nx - vt * ny - s.u) / dm;
        gy = (-vn * ny + vt * nx - s.v) / dm;
    } else if (kind == fkOutlet) {
        gx = gy = 0.0;
    } else if (kind == fkFreeSlip) {
        // Mirrors the velocity at the edge, u - 2 n (n . u), written out for a unit normal. Normal
        // (1, 0) turns (3, 2) into (-3, 2), so just the normal part feels a gradient.
        const double um = (ny * ny - nx * nx) * s.u - 2.0 * nx * ny * s.v;
        const double vm = (nx * nx - ny * ny) * s.v - 2.0 * nx * ny * s.u;
        gx = (um - s.u) / (2.0 * dm);
        gy = (vm - s.v) / (2.0 * dm);
    } else {
        // The mirror point carries the opposite velocity, which makes it zero at the wall. For u =
        // 3 and dm = 0.5 the gradient is -6 / 1 = -6.
        gx = -2.0 * s.u / (2.0 * dm);
        gy = -2.0 * s.v / (2.0 * dm);
    }
    if (viscous) {
        s.diffX += muF * gx * L * H;
        s.diffY += muF * gy * L * H;
    }
}

// Adds one edge to the heat fluxes and, in step, to the implicit row. The row's unknown is the
// enthalpy per volume, so a conductance acting on T is divided by rho Cp and the temperature
// offsets move to the right-hand side. A change to a flux needs the matching change in the row.
void RVela::edgeHeat(const FluxCell& x, const FluxEdge& edge, double& fourier) {
    const int c = x.c;
    const RVelaCell& cl = x.cl;
    CVAR& s = x.s;
    RCellRows* rows = x.rows;
    const double offC = x.offC;
    const int f = edge.f, k = edge.k;
    const RVelaCell* nb = edge.nb;
    const double L = edge.L, H = edge.H, un = edge.un, mn = edge.mn, d = edge.d, dm = edge.dm;
    const double nbRho = edge.nbRho, nbEps = edge.nbEps;

    double e = s.epsilon;
    const RBoundarySet& tc = edge.cond.temp;
    // Turns a flux per length into the change of the cell over the step. L = 0.1, H = 1, a step of
    // 0.01 and V = 0.005 give 0.2. The rows are thus already per volume and sumsPerVolume leaves
    // them alone.
    const double scale = L * H * delt / x.V;
    if (tc.type == 1) {
        double hOut = 0.0, rhoOut = 0.0;
        enthalpyAtOutside(f, c, hOut, rhoOut);
        // Outflow carries the cell's own enthalpy and so weighs on the unknown; inflow carries a
        // known one and goes to the right-hand side, where -mn makes it positive.
        if (mn > 0.0) {
            s.heatConv += mn * s.H * L * H;
            rows->heatCoef[0] += un * scale;
        } else {
            s.heatConv += mn * hOut * L * H;
            rows->heatCoef[4] -= mn * hOut * scale;
        }
        const double T0 = G(tc, 2);
        s.heatCond += (T0 - s.T) / dm * s.lambda * L * H * e;
        const double kappa = e * s.lambda * scale / dm;
        rows->heatCoef[0] += kappa / (s.rho * s.Cp);
        // T is rhoH / (rho Cp) + offC, so T0 - T splits into the known T0 - offC and a part
        // proportional to the unknown, which went into entry 0.
        rows->heatCoef[4] += kappa * (T0 - offC);
        // A given temperature replaces the exchange with a neighbour, so nothing further is added
        // even where one exists.
        return;
    }
    const int up = UpwindCell(f);
    s.heatConv += mn * cell[up].cur.H * L * H;
    // Flow from the neighbour has a negative un and so gives a negative entry for it, which is a
    // gain once it stands on the left of the row.
    rows->heatCoef[up == c ? 0 : k + 1] += un * scale;
    if (tc.type == 2) {
        // The exchange is beta + alpha times the temperature difference. The other side is the
        // neighbour where there is one and the given T0 otherwise.
        const double alpha = G(tc, 3);
        const double beta = G(tc, 4);
        if (nb) e = std::min(e, nbEps);
        const double ka = alpha * e * scale;
        rows->heatCoef[0] += ka / (s.rho * s.Cp);
        rows->heatCoef[4] += beta * e * scale;
        if (!nb) {
            const double T0 = G(tc, 2);
            s.heatCond += (beta + alpha * (T0 - s.T)) * L * H * e;
            rows->heatCoef[4] += ka * (T0 - offC);
        } else {
            s.heatCond += (beta + alpha * (nb->cur.T - s.T)) * L * H * e;
            rows->heatCoef[k + 1] -= ka / (nbRho * nb->cur.Cp);
            rows->heatCoef[4] += ka * (temperatureOffset(nb->cur, nbRho) - offC);
        }
    } else if (tc.type == 0 && nb) {
        e = std::min(e, nbEps);
        double lf = 0.0;
        if (harmonicMean(cl.area, nb->area, s.lambda, edge.nbLambda, lf)) {
            s.heatCond += (nb->cur.T - s.T) / d * lf * L * H * e;
            // For lf = 2, a step of 0.01, rho Cp = 4 and d = 0.1 this is 0.02 / 0.04 = 0.5. Just
            // the conduction between two cells under type 0 enters the maximum.
            fourier = std::max(fourier, lf * delt / (s.rho * s.Cp * d * d));
            const double kappa = lf * e * scale / d;
            rows->heatCoef[0] += kappa / (s.rho * s.Cp);
            rows->heatCoef[k + 1] -= kappa / (nbRho * nb->cur.Cp);
            rows->heatCoef[4] += kappa * (temperatureOffset(nb->cur, nbRho) - offC);
        }
    }
}

// The counterpart of edgeHeat for scalar q: each flux goes into phiConv or phiDiff and, scaled,
// into the row. W and be are the carrying velocities with and without the scalar's own drift, and
// both stay 0 when a scalar of nonzero type has a convection other than 1.
void RVela::edgeScalar(const FluxCell& x, const FluxEdge& e, int q, double& fourier) {
    const int c = x.c;
    const RVelaCell& cl = x.cl;
    CVAR& s = x.s;
    RCellRows* rows = x.rows;
    const int f = e.f, k = e.k, kind = e.kind;
    const RVelaCell* nb = e.nb;
    const double* fv = e.fv;
    const double nx = e.nx, ny = e.ny, L = e.L, H = e.H, un = e.un, d = e.d, dm = e.dm;

    const RUAS& sc = uas[q];
    const RBoundarySet& pc = scalarCondition(e.fc.bcCode, q);
    const double scale = L * H * delt / x.V;
    double Q = s.epsilon;
    if (nb && (pc.type == 2 || pc.type == 0)) Q = std::min(s.epsilon, e.nbEps);
    double D = 1.0, S = 1.0, be = 0.0, W = 0.0;
    // Type 0 is carried per mass: its row works on rho times phi, so diffusion coefficients are
    // divided by D = rho. For the other types D stays 1.
    if (sc.type == 0) {
        D = S = s.rho;
        be = W = un;
    } else if (sc.convection == 1) {
        be = un;
        W = nx * (fv[fvUf] + sc.u0) + ny * (fv[fvVf] + sc.v0);
    }
    RScalarValues& coef0 = rows->phiCoef[0];
    RScalarValues& coefRhs = rows->phiCoef[4];
    if (pc.type == 2) {
        const double alpha = G(pc, 3);
        const double beta = G(pc, 4);
        // The drift u0, v0 counts at an outlet alone under this condition; elsewhere the edge
        // moves with the flow.
        if (kind != fkOutlet) W = be;
        // Inflow through a boundary face carries the cell's own value
        // (zero gradient): no neighbour exists to take it from. Inside,
        // both paths take the upwind cell.
        const bool fromNeighbour = W <= 0.0 && nb;
        s.phiConv[q] += (fromNeighbour ? nb->cur.phiCons[q] : s.phiCons[q]) * W * L * H;
        rows->phiCoef[fromNeighbour ? k + 1 : 0][q] += W * scale;
        coef0[q] += alpha * Q * scale / D;
        coefRhs[q] += beta * Q * scale;
        if (!nb) {
            const double phi0 = G(pc, 2);
            s.phiDiff[q] += (alpha * (phi0 - s.phi[q]) + beta) * L * H * Q;
            coefRhs[q] += alpha * phi0 * Q * scale;
        } else {
            s.phiDiff[q] += (alpha * (nb->cur.phi[q] - s.phi[q]) + beta) * L * H * Q;
            rows->phiCoef[k + 1][q] -= alpha * Q * scale / D;
        }
    } else if (pc.type == 1) {
        const double phi0 = G(pc, 2);
        double F = kind == fkInlet ? W : be;
        if (kind == fkInlet && sc.type == 0) {
            D = S = rhoAtInlet(f, c);
            F = W;
        }
        // Inflow brings the given phi0. With F = -2, phi0 = 3, D = 1 and scale = 0.1 the
        // right-hand side gains 0.6. Still fluid takes this branch too and adds 0.
        if (F <= 0.0) {
            s.phiConv[q] += S * phi0 * F * L * H;
            coefRhs[q] -= F * phi0 * D * scale;
        } else {
            s.phiConv[q] += s.phiCons[q] * F * L * H;
            coef0[q] += F * scale;
        }
        s.phiDiff[q] += (phi0 - s.phi[q]) / dm * s.cphi[q] * L * H * Q;
        coef0[q] += s.cphi[q] * Q * scale / (D * dm);
        coefRhs[q] += Q * s.cphi[q] * scale * phi0 / dm;
    } else if (pc.type == 0) {
        // Under type 0 an inflow without a neighbour carries nothing, unlike type 2, where the
        // cell's own value is used.
        if (W > 0.0) {
            s.phiConv[q] += s.phiCons[q] * W * L * H;
            coef0[q] += W * scale;
        } else if (nb) {
            s.phiConv[q] += nb->cur.phiCons[q] * W * L * H;
            rows->phiCoef[k + 1][q] += W * scale;
        }
        double cf = 0.0;
        if (nb && harmonicMean(cl.area, nb->area, s.cphi[q], e.nbCphi[q], cf)) {
            s.phiDiff[q] += (nb->cur.phi[q] - s.phi[q]) / d * cf * L * H * Q;
            // cphi is a coefficient per density only for type 0, so its diffusion number is
            // divided by rho there.
            const double fd = sc.type == 0 ? s.rho : 1.0;
            fourier = std::max(fourier, cf * delt / (d * d * fd));
            coef0[q] += cf * Q * scale / (D * d);
            rows->phiCoef[k + 1][q] -= cf * Q * scale / (D * d);
        }
    }
}

// Must run once per pass and after the last edge, since the sums are divided in place.
void RVela::sumsPerVolume(CVAR& s, double V) const {
    const double inv = 1.0 / V;
    s.volDiv *= inv;
    s.massDiv *= inv;
    s.convX *= inv;
    s.convY *= inv;
    s.diffX *= inv;
    s.diffY *= inv;
    s.heatConv *= inv;
    s.heatCond *= inv;
    for (int q = 0; q < nUAS; ++q) {
        s.phiConv[q] *= inv;
        s.phiDiff[q] *= inv;
    }
    s.divgradrho *= inv;
}

// Takes the velocity gradients from the three edge midpoints and the interpolated face velocities,
// so they agree with the volume fluxes and not with the cell averages.
void RVela::faceVelocityGradients(RVelaCell& cl) const {
    CVAR& s = cl.cur;
    double mx[3], my[3], fu[3], fvv[3];
    for (int k = 0; k < 3; ++k) {
        const auto& a = nodeXY[cl.node[(k + 1) % 3]];
        const auto& z = nodeXY[cl.node[(k + 2) % 3]];
        mx[k] = 0.5 * (a[0] + z[0]);
        my[k] = 0.5 * (a[1] + z[1]);
        fu[k] = face[cl.face[k]].cur[fvUf];
        fvv[k] = face[cl.face[k]].cur[fvVf];
    }
    gradient(mx, my, fu, s.dudx, s.dudy);
    gradient(mx, my, fvv, s.dvdx, s.dvdy);
}

// Runs after the flux pass has finished for all cells. It reads mu, volDiv and phi of the
// neighbours and writes just gradient fields of the cell itself, so the blocks do not depend on
// each other's order.
void RVela::cellGradients() {

    // Points per edge for the gradients: the neighbour's centroid, or on a
    // boundary the foot or mirror point of the centroid with the cell's value.
    auto edgePoint = [&](const RVelaCell& cl, int k, double factor, double& px, double& py) {
        const double nx = cl.normal[k][0];
        const double ny = cl.normal[k][1];
        const auto& corner = nodeXY[cl.node[(k + 1) % 3]];
        const double dm = (corner[0] - cl.x) * nx + (corner[1] - cl.y) * ny;
        // With the centroid at 0, normal (1, 0) and dm = 0.5, factor 1 gives the foot at 0.5 and
        // factor 2 the mirror point at 1.
        px = cl.x + factor * dm * nx;
        py = cl.y + factor * dm * ny;
    };
    cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
    for (int c = begin; c < end; ++c) {
        RVelaCell& cl = cell[c];
        // Cleared before the region test, so that cells above 999 end with zero and not with an
        // old value.
        cl.cur.gradDivX = cl.cur.gradDivY = 0.0;
        if (cl.region > 999) continue;
        double px[3], py[3], val[3];
        const double own = cl.cur.mu * cl.cur.volDiv;
        for (int k = 0; k < 3; ++k) {
            const int kind = bc.at(static_cast<std::size_t>(cl.bcCode[k])).flow.type;
            const int b = cl.neighbor[k];
            if ((kind < fkNonSlip || kind > fkFreeSlip) && b >= 0) {
                px[k] = cell[b].x;
                py[k] = cell[b].y;
                val[k] = cell[b].cur.mu * cell[b].cur.volDiv;
            } else {
                edgePoint(cl, k, kind == fkInlet ? 1.0 : 2.0, px[k], py[k]);
                // Repeating the cell's own value makes the quantity flat across this edge, so the
                // edge itself adds no normal gradient.
                val[k] = own;
            }
        }
        double gx = 0.0, gy = 0.0;
        gradient(px, py, val, gx, gy);
        // A third of the gradient of mu times the divergence is the compressible part of the
        // viscous force; faceTerm averages it into the momentum of inner faces.
        cl.cur.gradDivX = gx / 3.0;
        cl.cur.gradDivY = gy / 3.0;
    }
    });

    for (int q = 0; q < nUAS; ++q) {
        cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
        for (int c = begin; c < end; ++c) {
            RVelaCell& cl = cell[c];
            double px[3], py[3], val[3];
            for (int k = 0; k < 3; ++k) {
                // Scalars use the neighbour wherever one exists, whatever the flow condition on
                // the edge, and regions above 999 are included.
                const int b = cl.neighbor[k];
                if (b >= 0) {
                    px[k] = cell[b].x;
                    py[k] = cell[b].y;
                    val[k] = cell[b].cur.phi[q];
                } else {
                    edgePoint(cl, k, 2.0, px[k], py[k]);
                    val[k] = cl.cur.phi[q];
                }
            }
            gradient(px, py, val, cl.cur.dphidx[q], cl.cur.dphidy[q]);
        }
        });
    }
}
