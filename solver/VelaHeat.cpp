// Heat transport: the enthalpy per volume of every cell, implicit when the
// iteration is linear, explicit and relaxed when it is not.
#include "solver/Vela.h"
#include "solver/VelaLanes.h"
#include "solver/VelaSettle.h"

#include <algorithm>
#include <cmath>

bool RVela::explicitHeatSettles() const {
    for (int c = 0; c < nCell; ++c) {
        const double* h = cellRows[c].heatCoef;
        if (!vela::JacobiRowContracts(omegaQ, cell[c].cur.epsilon, h[0], h + 1)) return false;
    }
    return true;
}

void RVela::keepHeatScale() {
    // The first step of a run starts from the scale the run was given (0, or
    // a restart's); later steps add the level the previous step ended with.
    if (qScaleSeen_) {
        for (int c = 0; c < nCell; ++c)
            qScaleKept_ = std::max(qScaleKept_, std::fabs(cell[c].prev.rhoH));
    } else {
        qScaleKept_ = qScaleLatched_ = qScale;
        qScaleSeen_ = true;
    }
}

double RVela::cappedScale(double& latched, double kept, double current) {
    latched = std::max(latched, current);
    if (latched == 0.0) latched = 1.0; // a field of zeros so far: unit scale
    const double cap = 2.0 * std::max(kept, current);
    return cap > 0.0 && cap < latched ? cap : latched;
}

int RVela::CalcHeatFlux() {
    sizeCellRows();
    if (iteration == 0 || !qScaleSeen_) keepHeatScale();
    qErrorPrev = qError;
    qError = 0.0;
    heatBalanceNum = 0.0;
    heatBalanceDen = 0.0;
    double g = 0.0;
    // Per block of cells: qError, qScale, the two balance sums and g; the
    // blocks are combined in cell order.
    const int blocks = vela::BlockCount(nCell, vela::kCellBlock);
    double* part = partials(blocks, 5);

    // Net heat rate, balance sums and scale after the cell holds its new rhoH.
    auto settle = [&](int c) {
        double* p = part + static_cast<std::size_t>(c / vela::kCellBlock) * 5;
        double& qScale = p[1];
        double& heatBalanceNum = p[2];
        double& heatBalanceDen = p[3];
        double& g = p[4];
        RVelaCell& cl = cell[c];
        CVAR& s = cl.cur;
        CalcTemp2(s.rhoH, c, s.rho, s.H, s.Cp, s.T, s.epsilon, s.heatNonlinearity);
        qScale = std::max(qScale, std::fabs(s.rhoH));
        const double r = s.q + s.heatCond - s.heatConv;
        heatBalanceNum += cl.area * r;
        heatBalanceDen += cl.area * s.rhoH;
        g = std::max(g, std::fabs(r));
    };

    // The implicit rows with the coefficients of the current iterate: the
    // linear kind's solution, and the nonlinear kind's wherever the explicit
    // update would not settle (a Picard iteration on the properties).
    auto implicit = [&]() {
        LinearWork& w = transportWork_;
        w.size(nCell, 3);
        cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
            for (int c = begin; c < end; ++c) {
                const RVelaCell& cl = cell[c];
                const double* h = cellRows[c].heatCoef;
                w.setRow(c, cl.cur.epsilon + h[0],
                         cl.cur.q * delt + cl.prev.epsilon * cl.prev.rhoH + h[4], cl.cur.rhoH,
                         h + 1, cl.neighbor);
            }
        });
        if (solveTransport()) return 1;
        evalPass(nCell, [&](int c) {
            double& qError = part[static_cast<std::size_t>(c / vela::kCellBlock) * 5];
            SetCellVarAddress(c);
            CVAR& s = cell[c].cur;
            const double x = w.x[c];
            qError = std::max(qError, std::fabs(x - s.rhoH));
            s.rhoH = x;
            settle(c);
        });
        return 0;
    };

    if (heatCalcType == 1 || !explicitHeatSettles()) {
        if (implicit() != 0) return 1;
    } else {
        evalPass(nCell, [&](int c) {
            double& qError = part[static_cast<std::size_t>(c / vela::kCellBlock) * 5];
            SetCellVarAddress(c);
            RVelaCell& cl = cell[c];
            CVAR& s = cl.cur;
            const double r = s.heatCond - s.heatConv + s.q;
            const double h = (delt * r + cl.prev.epsilon * cl.prev.rhoH) / s.epsilon - s.rhoH;
            qError = std::max(qError, std::fabs(h));
            s.rhoH += omegaQ * h;
            settle(c);
        });
    }
    double current = 0.0; // largest |rhoH| of this iterate
    for (int b = 0; b < blocks; ++b) {
        const double* p = part + static_cast<std::size_t>(b) * 5;
        qError = std::max(qError, p[0]);
        current = std::max(current, p[1]);
        heatBalanceNum += p[2];
        heatBalanceDen += p[3];
        g = std::max(g, p[4]);
    }
    qScale = cappedScale(qScaleLatched_, qScaleKept_, current);
    rate = std::max(rate, g / qScale);
    return 0;
}
