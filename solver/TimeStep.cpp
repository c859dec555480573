// Time stepping around the iterations: output times, the step length that
// lands on them, the copy of a level and the convergence test.
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// More output times than this cannot be written in any run; a grid that would
// grow past it (a tiny interval, an end time out of reach) ends at the end time.
constexpr std::size_t kMaxTimeGrid = 1'000'000;
} // namespace

void RVela::CreateTimeGrid(double interval, int n, const double* times) {
    const double s = time + 1e-5 * delt;
    const bool stepped = interval > 0.0;
    double j = 1.0;
    if (stepped) {
        j = std::ceil(s / interval);
        if (!(j >= 1.0)) j = 1.0;
        // Rounding of the division: the smallest j with j*interval >= s.
        if (j > 1.0 && (j - 1.0) * interval >= s) j -= 1.0;
        if (j * interval < s) j += 1.0;
    }
    if (n < 0 || !times) n = 0;
    int i = 0;
    while (i < n && !(times[i] > s))
        ++i;

    timeGrid.clear();
    for (;;) {
        const double b = stepped ? j * interval : tend;
        const double c = i < n ? times[i] : tend;
        double value;
        if (b > c) {
            value = c;
            ++i;
        } else {
            value = b;
            j += 1.0;
            if (b == c) ++i;
        }
        if (timeGrid.size() + 1 >= kMaxTimeGrid && value < tend) value = tend;
        timeGrid.push_back(value);
        // Also ends on a value that is not a number, which compares below nothing.
        if (!(value < tend)) break;
    }
    nTimeGrid = static_cast<int32_t>(timeGrid.size());
    timeGridIndex = 0;
}

void RVela::GetDelt(double step, double& dt, int& output) {
    // Past the last output time (no grid, or a run continued beyond it) the
    // steps keep the user's length.
    double t = std::numeric_limits<double>::infinity();
    while (timeGridIndex < nTimeGrid) {
        t = timeGrid[static_cast<std::size_t>(timeGridIndex)];
        if (!(time > t)) break;
        ++timeGridIndex;
        t = std::numeric_limits<double>::infinity();
    }
    if (t <= time + 1.00001 * step) {
        dt = t - time;
        output = 1;
        ++timeGridIndex;
    } else if (step > t - (time + step)) {
        dt = (t - time) * 0.5;
        output = -1;
    } else {
        dt = step;
        output = 0;
    }
}

namespace {

// Element-wise: both levels hold nUAS values, so nothing is reallocated.
void copyScalars(const RScalarValues& a, RScalarValues& b) {
    std::copy_n(a.begin(), std::min(a.size(), b.size()), b.begin());
}

// The members both levels hold.
template <class From, class To>
void copyKept(const From& from, To& to) {
    to.p = from.p;
    to.u = from.u;
    to.v = from.v;
    to.rhoU = from.rhoU;
    to.rhoV = from.rhoV;
    to.rho = from.rho;
    to.mu = from.mu;
    to.lambda = from.lambda;
    to.epsilon = from.epsilon;
    to.S = from.S;
    to.q = from.q;
    to.T = from.T;
    to.Cp = from.Cp;
    to.H = from.H;
    to.rhoH = from.rhoH;
    copyScalars(from.phi, to.phi);
    copyScalars(from.phiCons, to.phiCons);
    copyScalars(from.cphi, to.cphi);
    copyScalars(from.Sphi, to.Sphi);
    to.convX = from.convX;
    to.convY = from.convY;
    to.diffX = from.diffX;
    to.diffY = from.diffY;
    to.gradDivX = from.gradDivX;
    to.gradDivY = from.gradDivY;
    to.force[0] = from.force[0];
    to.force[1] = from.force[1];
}

} // namespace

void RVela::CVARCopy(const CVAR* from, CVAR* to) {
    copyKept(*from, *to);
    to->massDiv = from->massDiv;
    to->volDiv = from->volDiv;
    to->heatConv = from->heatConv;
    to->heatCond = from->heatCond;
    copyScalars(from->phiConv, to->phiConv);
    copyScalars(from->phiDiff, to->phiDiff);
    copyScalars(from->dphidx, to->dphidx);
    copyScalars(from->dphidy, to->dphidy);
    to->dpdx = from->dpdx;
    to->dpdy = from->dpdy;
}

void RVela::CVARCopy(const CVAR* from, CVARPrev* to) {
    copyKept(*from, *to);
}

void RVela::CVARCopy(const CVARPrev* from, CVAR* to) {
    copyKept(*from, *to);
}

bool RVela::Converge(double criterion) const {
    auto ratio = [](double error, double scale) { return error / (scale == 0.0 ? 1.0 : scale); };
    double m = std::max(ratio(qError, qScale), ratio(uError, uScale));
    for (int k = 0; k < nUAS; ++k)
        m = std::max(m, ratio(phiError[k], phiScale[k]));
    return criterion > m;
}
