// One solver iteration: volume force, face and cell terms, the pressure
// equation with the explicit momentum update, then heat and scalars.
#include "solver/SparseSolvers.h"
#include "solver/Vela.h"
#include "solver/VelaGroups.h"
#include "solver/VelaLanes.h"

#include "equation/EquationEval.h"
#include "mesh/TriangleGradient.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// Solver() carries an iteration from the force group to the checked fields, and each stage feeds
// the next. The face and cell terms give CalcPressure its right-hand side. The pressure gradient
// it leaves in the cells then enters the momentum update in CalcMassFlux, and heat and scalars
// follow. LinearWork holds the sparse rows for these solves, with columns counted from 1. Loops
// run over blocks of cells, so a block writes only its own cells and its maxima are merged
// afterwards.
enum : int { gForce = 3 };
enum FlowKind : int { fkNone = 0, fkNonSlip = 1, fkInlet = 2, fkOutlet = 3, fkFreeSlip = 4 };
} // namespace

// The entries in row and column point into values and columns, so they are rebuilt whenever those
// are reassigned. With 3 slots per row, row 2 starts at values + 6. An unchanged shape keeps the
// old contents, so callers must rewrite every row.
void RVela::LinearWork::size(int n, int slotsPerRow) {
    const std::size_t count = static_cast<std::size_t>(n);
    if (diag.size() == count && rowSlots == slotsPerRow) return;
    rowSlots = slotsPerRow;
    diag.assign(count, 0.0);
    rhs.assign(count, 0.0);
    x.assign(count, 0.0);
    values.assign(count * static_cast<std::size_t>(rowSlots), 0.0);
    columns.assign(count * static_cast<std::size_t>(rowSlots), 0);
    row.resize(count);
    column.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        row[i] = values.data() + i * static_cast<std::size_t>(rowSlots);
        column[i] = columns.data() + i * static_cast<std::size_t>(rowSlots);
    }
}

// Packs the off-diagonal entries to the front of the row; column 0 marks an unused slot. Neighbors
// {4, -1, 9} with off {-2, 0, -3} give values -2, -3, 0 and columns 5, 10, 0. It needs rowSlots of
// at least 3.
void RVela::LinearWork::setRow(int c, double d, double b, double start, const double off[3],
                               const int32_t neighbor[3]) {
    diag[c] = d;
    rhs[c] = b;
    x[c] = start;
    double* v = row[c];
    int* col = column[c];
    std::fill(v, v + rowSlots, 0.0);
    std::fill(col, col + rowSlots, 0);
    int s = 0;
    for (int k = 0; k < 3; ++k) {
        if (neighbor[k] < 0 || off[k] == 0.0) continue;
        v[s] = off[k];
        col[s] = neighbor[k] + 1;
        ++s;
    }
}

// Expects the rows of transportWork_ to be filled. w.x holds the starting values on entry and the
// solution afterwards; true means the solve failed.
bool RVela::solveTransport() {
    int iterations = 0;
    double residual = 0.0;
    LinearWork& w = transportWork_;
    return OVMILUCGS(w.diag.data(), w.row.data(), w.column.data(), w.rhs.data(), w.x.data(), nCell,
                     3, 0.8, 2 * nCell, eps * 0.01, iterations, residual);
}

int RVela::Solver() {
    failText.clear();
    try {
        timeNew = time + delt;
        // The later stages only raise rate through std::max, so it has to start from zero in each
        // iteration.
        rate = 0.0;
        evalPass(nCell, [&](int c) {
            SetCellVarAddress(c);
            evaluateGroup<gForce>();
        });
        CalcFaceTerm();
        CalcCellTerm();
        // Stops on a bad property before the solves use it, so the message names its group and not
        // a pressure or velocity spoiled by it.
        CheckFinite(false);
        const bool transport = heat || nUAS != 0;
        // Taken at iteration 0 and then kept, so later iterations are measured against where the
        // step began and not against their own drift.
        if (transport && (iteration == 0 || !growthKnown_)) growthReference();
        if (!noFlow && flowSolved) {
            if (CalcPressure() != 0) return failed(3, "The pressure equation was not solved.");
            CalcMassFlux();
        }
        if (heat && CalcHeatFlux() != 0) return failed(2, "The heat equation was not solved.");
        if (nUAS != 0) {
            if (SolveUAS() != 0 || CalcUASFlux() != 0)
                return failed(1, "A scalar equation was not solved.");
        }
        // Must come before CheckGrowth: a NaN compares false with any limit and would pass the
        // growth test.
        CheckFinite(true);
        if (transport) CheckGrowth();
        return 0;
    } catch (const std::exception& e) {
        failText = e.what();
    } catch (const RTVMathError&) {
        // This text stands only when the CheckFinite call below finds nothing to name.
        failText = MathErrorText();
        try {
            CheckFinite(true); // names the field and the cell where it can
        } catch (const std::exception& e) {
            failText = e.what();
        }
    } catch (...) {
        failText = "An unknown error was raised.";
    }
    {
        // Reached only after a catch. The scales are divisors for the rates, so they go back to 1
        // and keep nothing from the broken iteration.
        uScale = 1.0;
        qScale = 1.0;
        std::fill(phiScale.begin(), phiScale.end(), 1.0);
        return 99;
    }
}

// Sets up a mass balance per cell with the pressure as unknown and solves it by conjugate
// gradients. If the solver fails it returns 1 before any cell's pressure has changed.
int RVela::CalcPressure() {
    LinearWork& w = pressureWork_;
    w.size(nCell, 6);
    cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
    for (int c = begin; c < end; ++c) {
        const RVelaCell& cl = cell[c];
        double* rowValues = w.row[c];
        int* rowColumns = w.column[c];
        std::fill(rowValues, rowValues + 6, 0.0);
        std::fill(rowColumns, rowColumns + 6, 0);
        w.x[c] = cl.cur.p;
        if (isSolid(c)) {
            // A solid cell gets the row 1 * p = 0. No fluid row refers to it, so it stays
            // decoupled.
            w.diag[c] = 1.0;
            w.rhs[c] = 0.0;
            continue;
        }
        const CVAR& s = cl.cur;
        const double V = cl.area * cellFactor(c);
        double a = 0.0;
        // Source minus the stored mass gained per time. With S = 0, rho * epsilon rising from 1.0
        // to 1.1, delt = 0.1 and V = 2, b starts at -2.
        double b = (s.S - (s.rho * s.epsilon - cl.prev.rho * cl.prev.epsilon) / delt) * V;
        int slot = 0;
        for (int k = 0; k < 3; ++k) {
            const int f = cl.face[k];
            const RVelaFace& fc = face[f];
            const double nx = cl.normal[k][0];
            const double ny = cl.normal[k][1];
            const double L = cl.edgeLength[k];
            const double H = faceFactor(f);
            const RBoundarySet& flow = bc.at(static_cast<std::size_t>(fc.bcCode)).flow;
            const double* v = fc.cur;
            // The face momentum without its pressure part, which goes into the matrix coefficients
            // instead.
            const double starX =
                fc.prev[fvRhoUBar] + delt * (v[fvDiffX] - v[fvConvX] + v[fvGradDivX] + v[fvForceX]);
            const double starY =
                fc.prev[fvRhoVBar] + delt * (v[fvDiffY] - v[fvConvY] + v[fvGradDivY] + v[fvForceY]);
            const double starN = nx * starX + ny * starY;
            const int nb = cl.neighbor[k];
            switch (flow.type) {
            case fkNonSlip:
            case fkFreeSlip:
                break;
            case fkOutlet: {
                const auto& corner = nodeXY[cl.node[(k + 1) % 3]];
                const double dm = (corner[0] - cl.x) * nx + (corner[1] - cl.y) * ny;
                const double mirror = 2.0 * dm;
                // The outlet pressure is taken at the cell centre mirrored across the edge. With
                // delt = 0.1, L = 2, H = 1 and dm = 0.25, a grows by 0.4 and b by 0.4 times the
                // outlet pressure, less 2 * starN.
                a += delt * L * H / mirror;
                b -= L * H * (starN - delt * G(flow, 5) / mirror);
                break;
            }
            case fkInlet:
                // The inlet flux is given, so it enters the right-hand side only and adds no
                // pressure coefficient.
                b -= L * H * (nx * v[fvRhoUf] + ny * v[fvRhoVf]);
                break;
            default: {
                // An ordinary face needs a fluid neighbour; a boundary edge or a
                // solid neighbour without a wall condition carries nothing, like
                // a wall, as the face terms have it.
                if (nb < 0 || isSolid(nb)) break;
                const RVelaCell& o = cell[nb];
                const double d = (o.x - cl.x) * nx + (o.y - cl.y) * ny;
                const double coef = delt * L * H / d;
                a += coef;
                b -= L * H * starN;
                // The matrix is symmetric, so each pair is stored once, in the row of the higher
                // cell. For cells 4 and 7, row 7 holds -coef in column 5, while both diagonals
                // receive coef.
                if (nb < c) {
                    rowValues[slot] = -coef;
                    rowColumns[slot] = nb + 1;
                    ++slot;
                }
                break;
            }
            }
        }
        w.diag[c] = a;
        w.rhs[c] = b;
    }
    });

    int iterations = 0;
    double residual = 0.0;
    if (OVMPCG(w.diag.data(), w.row.data(), w.column.data(), w.rhs.data(), w.x.data(), nCell, 3,
               0.8, 2 * nCell, eps * 0.01, iterations, residual))
        return 1;

    // The pressures, then their gradient through one point per edge.
    cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
        for (int c = begin; c < end; ++c)
            cell[c].cur.p = w.x[c];
    });
    // This pass stays separate because a cell reads its neighbours' new pressures, which may
    // belong to another block.
    cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
    for (int c = begin; c < end; ++c) {
        RVelaCell& cl = cell[c];
        if (isSolid(c)) {
            cl.cur.dpdx = cl.cur.dpdy = 0.0;
            continue;
        }
        double px[3], py[3], pv[3];
        for (int k = 0; k < 3; ++k) {
            const RBoundarySet& flow =
                bc.at(static_cast<std::size_t>(face[cl.face[k]].bcCode)).flow;
            const int nb = cl.neighbor[k];
            if ((flow.type < fkNonSlip || flow.type > fkFreeSlip) && nb >= 0 && !isSolid(nb)) {
                px[k] = cell[nb].x;
                py[k] = cell[nb].y;
                pv[k] = cell[nb].cur.p;
                continue;
            }
            const double nx = cl.normal[k][0];
            const double ny = cl.normal[k][1];
            const auto& corner = nodeXY[cl.node[(k + 1) % 3]];
            const double dm = (corner[0] - cl.x) * nx + (corner[1] - cl.y) * ny;
            px[k] = cl.x + 2.0 * dm * nx;
            py[k] = cl.y + 2.0 * dm * ny;
            // A wall or inlet mirrors the cell's own pressure, so no gradient arises across that
            // edge. An outlet uses the same point and value as its matrix row.
            pv[k] = flow.type == fkOutlet ? G(flow, 5) : cl.cur.p;
        }
        gradient(px, py, pv, cl.cur.dpdx, cl.cur.dpdy);
    }
    });
    return 0;
}

int RVela::CalcMassFlux() {
    // A negative omega fixes the relaxation at its absolute value; otherwise it adapts to the last
    // two errors. From 0.5, a growing error gives 0.4, and one that fell to a fifth or less gives
    // 0.625, capped at 1.
    if (iteration == 0 || omega < 0.0) {
        omegaNow = std::fabs(omega);
    } else if (uError > uErrorPrev && omegaNow > 0.1) {
        omegaNow *= 0.8;
    } else if (uError <= 0.2 * uErrorPrev) {
        omegaNow = std::min(omegaNow * 1.25, 1.0);
    }
    uErrorPrev = uError;
    uError = 0.0;
    double g = 0.0;
    // Maxima per block of cells, then over the blocks.
    const int blocks = vela::BlockCount(nCell, vela::kCellBlock);
    double* part = partials(blocks, 3);
    cellBlocks(nCell, part, 3, [&](int begin, int end, double* p) {
    // These references hide the members of the same name, so each block writes to its own slots in
    // part and the lanes do not race.
    double& uError = p[0];
    double& uScale = p[1];
    double& g = p[2];
    for (int c = begin; c < end; ++c) {
        if (isSolid(c)) continue;
        RVelaCell& cl = cell[c];
        CVAR& s = cl.cur;
        const double rx = s.diffX - s.convX + s.gradDivX - s.dpdx + s.force[0];
        const double ry = s.diffY - s.convY + s.gradDivY - s.dpdy + s.force[1];
        const double a = cl.prev.rhoU + delt * rx;
        const double b = cl.prev.rhoV + delt * ry;
        // The error is the full distance to the explicit target, before relaxation, so a small
        // omegaNow cannot pass for convergence. From 1.0 towards 1.4 with omegaNow = 0.5, the
        // error is 0.4 and rhoU becomes 1.2.
        uError = std::max({uError, std::fabs(s.rhoU - a), std::fabs(s.rhoV - b)});
        s.rhoU += omegaNow * (a - s.rhoU);
        s.rhoV += omegaNow * (b - s.rhoV);
        // CheckFinite(false) has already rejected a density that is zero, negative or not finite.
        s.u = s.rhoU / s.rho;
        s.v = s.rhoV / s.rho;
        uScale = std::max(uScale, TVSqrt(s.rhoU * s.rhoU + s.rhoV * s.rhoV));
        g = std::max({g, std::fabs(rx), std::fabs(ry)});
    }
    });
    for (int b = 0; b < blocks; ++b) {
        uError = std::max(uError, part[3 * b]);
        // uScale is not cleared here, so it also carries the largest momentum of earlier calls.
        uScale = std::max(uScale, part[3 * b + 1]);
        g = std::max(g, part[3 * b + 2]);
    }
    // With no momentum anywhere, a scale of 1 keeps the division below defined.
    if (uScale == 0.0) uScale = 1.0;
    rate = std::max(rate, g / uScale);
    return 0;
}
