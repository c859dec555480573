// Transport of the user-added scalars, on the path that each scalar's flags
// choose in this iteration.
#include "solver/Vela.h"
#include "solver/VelaLanes.h"
#include "solver/VelaSettle.h"

#include <algorithm>
#include <cmath>

namespace {
// Storage weights (t, o) of a scalar: the porosities of both levels, or 1 and
// 1 for a scalar of type 1 without time dependency.
void storageWeights(const RUAS& s, const RVelaCell& cl, double& t, double& o) {
    if (s.type == 1 && s.timeDependency != 1) {
        t = o = 1.0;
    } else {
        t = cl.cur.epsilon;
        o = cl.prev.epsilon;
    }
}

// Type 0 conserves density times phi, so 2.4 at a density of 1.2 means phi = 2; for other types
// the two values are the same.
double phiFromCons(const RUAS& s, const CVAR& v, double cons) {
    return s.type == 0 ? cons / v.rho : cons;
}

// The part of a linearised source's slope that goes on the diagonal: a
// falling source (negative slope) makes the rows more dominant; a growing one
// would weaken them, so it stays on the right-hand side at the current
// iterate.
double implicitSlope(double slope) {
    return slope < 0.0 ? slope : 0.0;
}
} // namespace

// Tests every cell's row for the relaxed explicit update. A single row that does not contract
// rejects the scalar as a whole, because CalcUASFlux picks one method for all cells.
bool RVela::explicitScalarSettles(int k) const {
    const RUAS& sc = uas[k];
    for (int c = 0; c < nCell; ++c) {
        const RVelaCell& cl = cell[c];
        const RCellRows& rows = cellRows[c];
        double t = 1.0, o = 1.0;
        storageWeights(sc, cl, t, o);
        // The source at the current iterate moves with it by its slope.
        const double D = sc.type == 0 ? cl.cur.rho : 1.0;
        // The full slope counts here, growing or falling, because the explicit update uses the
        // whole source. A slope of -3 with delt 0.1 and density 1.2 adds 0.25.
        const double a0 = rows.phiCoef[0][k] - delt * rows.phiSrcSlope[k] / D;
        const double a[3] = {rows.phiCoef[1][k], rows.phiCoef[2][k], rows.phiCoef[3][k]};
        if (!vela::JacobiRowContracts(phiOmega[k], t, a0, a)) return false;
    }
    return true;
}

// On first sight of a scalar both reference scales take its current phiScale. Later calls only
// raise the kept scale, to the largest value of the previous level, while the latched one stays as
// it was.
void RVela::keepScalarScale(int k) {
    // A changed number of scalars discards all scales, so each is taken afresh.
    if (phiScaleKept_.size() != static_cast<std::size_t>(nUAS)) {
        phiScaleKept_.assign(static_cast<std::size_t>(nUAS), 0.0);
        phiScaleLatched_.assign(static_cast<std::size_t>(nUAS), 0.0);
        phiScaleSeen_.assign(static_cast<std::size_t>(nUAS), 0);
    }
    if (phiScaleSeen_[k]) {
        // The steady path without convection keeps phi itself.
        const bool own = uas[k].calcFlags == 7;
        for (int c = 0; c < nCell; ++c) {
            const CVARPrev& p = cell[c].prev;
            phiScaleKept_[k] = std::max(phiScaleKept_[k], std::fabs(own ? p.phi[k] : p.phiCons[k]));
        }
    } else {
        phiScaleKept_[k] = phiScaleLatched_[k] = phiScale[k];
        phiScaleSeen_[k] = 1;
    }
}

// The error is the full change before relaxation, so a small phiOmega cannot make an unsettled
// scalar look converged. With a value of 2, x = 3 and omega 0.5, the change is 1 and the new value
// 2.5. Callers zero phiError and phiScale first, as both are maxima over the cells.
void RVela::updateScalar(int c, int k, double x) {
    RVelaCell& cl = cell[c];
    CVAR& v = cl.cur;
    const double change = std::fabs(x - v.phiCons[k]);
    cellRows[c].phiChange[k] = change;
    phiError[k] = std::max(phiError[k], change);
    v.phiCons[k] += phiOmega[k] * (x - v.phiCons[k]);
    // Must follow the relaxation, so that phi agrees with the stored conserved value.
    v.phi[k] = phiFromCons(uas[k], v, v.phiCons[k]);
    phiScale[k] = std::max(phiScale[k], std::fabs(v.phiCons[k]));
}

// Solves the scalars with flags 7 for phi itself, not for the conserved value. A result of 1 means
// a linear solution failed; scalars solved before it keep their new values.
int RVela::SolveUAS() {
    for (int k = 0; k < nUAS; ++k) {
        if (uas[k].calcFlags != 7) continue;
        // The size is tested before the element is read, since the list has no entries until
        // keepScalarScale first runs.
        if (iteration == 0 || phiScaleSeen_.size() != static_cast<std::size_t>(nUAS) ||
            !phiScaleSeen_[k])
            keepScalarScale(k);
        LinearWork& w = transportWork_;
        w.size(nCell, 3);
        // Each pass of the loop writes only its own row, so the blocks do not depend on each
        // other's order.
        cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
            for (int c = begin; c < end; ++c) {
                const RVelaCell& cl = cell[c];
                const CVAR& s = cl.cur;
                const double V = cl.area * cellFactor(c);
                // A source that falls with phi is taken implicitly, linearised
                // about the current iterate.
                const double slope = implicitSlope(cellRows[c].phiSrcSlope[k]);
                // With source 10, slope -3 and phi 2, the diagonal gets 3V and the right-hand side
                // 16V; at phi = 2 that is again a source of 10V.
                double diag = -V * slope;
                double rhs = V * (s.Sphi[k] - slope * s.phi[k]);
                double off[3] = {0.0, 0.0, 0.0};
                for (int e = 0; e < 3; ++e) {
                    const int f = cl.face[e];
                    const RBoundarySet& pc = scalarCondition(face[f].bcCode, k);
                    const double L = cl.edgeLength[e];
                    const double H = faceFactor(f);
                    const int nb = cl.neighbor[e];
                    const double nx = cl.normal[e][0];
                    const double ny = cl.normal[e][1];
                    // The exchange is alpha times the difference to the outside, plus beta. The
                    // outside value is the neighbour's unknown where there is one, otherwise the
                    // condition's own value, which goes to the right-hand side.
                    if (pc.type == 2) {
                        const double alpha = G(pc, 3);
                        const double beta = G(pc, 4);
                        rhs += beta * L * H;
                        if (nb < 0)
                            rhs += alpha * G(pc, 2) * L * H;
                        else
                            off[e] = -alpha * L * H;
                        diag += alpha * L * H;
                    } else if (pc.type == 1) {
                        const auto& corner = nodeXY[cl.node[(e + 1) % 3]];
                        // Projecting onto the normal gives the distance to the face line,
                        // whichever point of the face is used.
                        const double dm = (corner[0] - cl.x) * nx + (corner[1] - cl.y) * ny;
                        const double coef = s.cphi[k] * L * H / dm;
                        rhs += coef * G(pc, 2);
                        diag += coef;
                    } else if (pc.type == 0 && nb >= 0) {
                        // A face of type 0 without a neighbour adds nothing, which means no flux
                        // through it.
                        const RVelaCell& o = cell[nb];
                        const double ac = cl.area;
                        const double ab = o.area;
                        const double den = ac * o.cur.cphi[k] + ab * s.cphi[k];
                        // Avoids dividing by zero when neither cell diffuses; the face then
                        // carries nothing.
                        if (den > 0.0) {
                            // Harmonic mean weighted by area: equal areas with coefficients 1 and
                            // 3 give 1.5. If one side is zero the mean is zero, so a cell that
                            // does not diffuse blocks the face.
                            const double mean = (ac + ab) * s.cphi[k] * o.cur.cphi[k] / den;
                            const double d = (o.x - cl.x) * nx + (o.y - cl.y) * ny;
                            const double coef = mean * L * H / d;
                            // The same coefficient enters both places with opposite sign, so a
                            // uniform phi produces no flux.
                            off[e] = -coef;
                            diag += coef;
                        }
                    }
                }
                w.setRow(c, diag, rhs, s.phi[k], off, cl.neighbor);
            }
        });
        // Returns before phi is touched, so this scalar keeps its last iterate on failure.
        if (solveTransport()) return 1;
        // The change of phi is this scalar's error, so that the iteration
        // goes on while a source or diffusion that depends on phi moves it.
        phiErrorPrev[k] = phiError[k];
        phiError[k] = 0.0;
        phiScale[k] = 0.0;
        for (int c = 0; c < nCell; ++c) {
            double& phi = cell[c].cur.phi[k];
            const double change = std::fabs(w.x[c] - phi);
            cellRows[c].phiChange[k] = change;
            phiError[k] = std::max(phiError[k], change);
            // The solution is taken without relaxation, and the change has to be measured before
            // this overwrites the old value.
            phi = w.x[c];
            phiScale[k] = std::max(phiScale[k], std::fabs(phi));
        }
        // Until here phiScale is the plain maximum of the new values; only the finished maximum is
        // combined with the two reference scales.
        phiScale[k] = cappedScale(phiScaleLatched_[k], phiScaleKept_[k], phiScale[k]);
    }
    return 0;
}

// Advances the scalars that SolveUAS leaves, each by the method its flags select, and raises rate
// by their largest scaled residual. A result of 1 means a linear solution failed.
int RVela::CalcUASFlux() {
    for (int k = 0; k < nUAS; ++k) {
        const RUAS& sc = uas[k];
        const int flags = sc.calcFlags;
        if (flags == 7) continue; // solved, with its error, by SolveUAS
        if (iteration == 0 || phiScaleSeen_.size() != static_cast<std::size_t>(nUAS) ||
            !phiScaleSeen_[k])
            keepScalarScale(k);
        phiScale[k] = 0.0; // the largest value of this iterate, for now
        // The last error is saved before the reset, because updateScalar collects the new one as a
        // maximum from zero.
        phiErrorPrev[k] = phiError[k];
        phiError[k] = 0.0;
        double g = 0.0;
        // Rows of the time-dependent implicit solution; a source that depends
        // on phi enters linearised about the current iterate (its falling part
        // on the diagonal), as the steady path takes it.
        auto implicitRows = [&](bool linearised) {
            LinearWork& w = transportWork_;
            w.size(nCell, 3);
            cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
                for (int c = begin; c < end; ++c) {
                    const RVelaCell& cl = cell[c];
                    const CVAR& s = cl.cur;
                    const RCellRows& rows = cellRows[c];
                    const double off[3] = {rows.phiCoef[1][k], rows.phiCoef[2][k],
                                           rows.phiCoef[3][k]};
                    // The coefficients already contain the time step, as the other rows add them
                    // directly to the storage weight. Dividing it out and leaving the storage
                    // terms away gives the steady balance, with the source as slope and base.
                    if (flags == 6) {
                        const double offSteady[3] = {off[0] / delt, off[1] / delt, off[2] / delt};
                        w.setRow(c, rows.phiCoef[0][k] / delt - rows.phiSrcSlope[k],
                                 rows.phiCoef[4][k] / delt + rows.phiSrcBase[k], s.phiCons[k],
                                 offSteady, cl.neighbor);
                    } else if (linearised) {
                        double t = 1.0, o = 1.0;
                        storageWeights(sc, cl, t, o);
                        const double slope = implicitSlope(rows.phiSrcSlope[k]);
                        const double D = sc.type == 0 ? s.rho : 1.0;
                        // The unknown is the conserved value, hence the slope over D on the
                        // diagonal, while the right-hand side removes the slope times phi. At the
                        // current iterate the two cancel and the full source remains.
                        w.setRow(c, t + rows.phiCoef[0][k] - delt * slope / D,
                                 (s.Sphi[k] - slope * s.phi[k]) * delt + o * cl.prev.phiCons[k] +
                                     rows.phiCoef[4][k],
                                 s.phiCons[k], off, cl.neighbor);
                    } else {
                        double t = 1.0, o = 1.0;
                        storageWeights(sc, cl, t, o);
                        // The whole source stays on the right-hand side at the current iterate, so
                        // its slope is not used.
                        w.setRow(c, t + rows.phiCoef[0][k],
                                 s.Sphi[k] * delt + o * cl.prev.phiCons[k] + rows.phiCoef[4][k],
                                 s.phiCons[k], off, cl.neighbor);
                    }
                }
            });
            if (solveTransport()) return 1;
            for (int c = 0; c < nCell; ++c) {
                // Flags 6 collect no residual, so such a scalar leaves rate unchanged and is
                // judged by phiError alone.
                if (flags != 6) {
                    const CVAR& s = cell[c].cur;
                    g = std::max(g, std::fabs(s.Sphi[k] + s.phiDiff[k] - s.phiConv[k]));
                }
                updateScalar(c, k, w.x[c]);
            }
            return 0;
        };
        switch (flags) {
        case 0:
        case 4:
            // The explicit update where it settles; else the implicit rows.
            if (!explicitScalarSettles(k)) {
                // If the source falls with phi, its slope strengthens the diagonal of these rows.
                if (implicitRows(true) != 0) return 1;
                break;
            }
            for (int c = 0; c < nCell; ++c) {
                const RVelaCell& cl = cell[c];
                const CVAR& s = cl.cur;
                double t = 1.0, o = 1.0;
                storageWeights(sc, cl, t, o);
                const double r = s.phiDiff[k] - s.phiConv[k] + s.Sphi[k];
                // With r = 2, delt = 0.1, both weights 0.5 and a previous value of 1, x is 1.4. It
                // starts from the previous level, not from the last iterate; updateScalar then
                // relaxes towards it.
                const double x = (r * delt + o * cl.prev.phiCons[k]) / t;
                g = std::max(g, std::fabs(r));
                updateScalar(c, k, x);
            }
            break;
        case 1:
        case 5:
        case 6:
            // Flags 1 and 5 get rows with storage terms, 6 the steady ones.
            if (implicitRows(false) != 0) return 1;
            break;
        case 2:
        case 3:
            // Steady with convection: pseudo-steps of length omega, each one
            // marching on from the last.
            for (int c = 0; c < nCell; ++c) {
                RVelaCell& cl = cell[c];
                CVAR& s = cl.cur;
                double t = 1.0, o = 1.0;
                storageWeights(sc, cl, t, o);
                const double r = s.phiDiff[k] - s.phiConv[k] + s.Sphi[k];
                // phiOmega is the step length here and not a relaxation factor, so updateScalar,
                // which would apply it a second time, is not used.
                const double x = (r * phiOmega[k] + o * cl.prev.phiCons[k]) / t;
                const double change = std::fabs(x - s.phiCons[k]);
                cellRows[c].phiChange[k] = change;
                phiError[k] = std::max(phiError[k], change);
                s.phiCons[k] = x;
                s.phi[k] = phiFromCons(sc, s, x);
                phiScale[k] = std::max(phiScale[k], std::fabs(x));
                // Moves the previous level along, so that the next call continues from this step.
                // The previous values therefore no longer belong to the start of the time step,
                // and keepScalarScale reads these moved values too.
                cl.prev.phi[k] = s.phi[k];
                cl.prev.phiCons[k] = s.phiCons[k];
            }
            break;
        default:
            break;
        }
        phiScale[k] = cappedScale(phiScaleLatched_[k], phiScaleKept_[k], phiScale[k]);
        // Must come after the scale is final, since the residual is measured against it.
        rate = std::max(rate, g / phiScale[k]);
    }
    return 0;
}
