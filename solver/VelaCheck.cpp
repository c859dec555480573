// The check of an iteration's values: a property, force, source or boundary
// value that is not a finite number ends the run as failed, naming where it
// came from, instead of spreading through the fields until a run "converges"
// on them.
#include "solver/Vela.h"
#include "solver/VelaLanes.h"

#include "equation/EquationEval.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool bad(double v) {
    return !std::isfinite(v);
}

const char* const kGroupName[10] = {
    "Density",  "Viscousity",  "Porosity",      "Force",     "Fluid source", "Thermal conductivity",
    "Enthalpy", "Heat source", "UAS diffusion", "UAS source"};

std::string groupText(int g) {
    if (g < 0 || g >= 10) return platform::Format("Equation group %d", g);
    return platform::Format("Equation group %d (%s)", g, kGroupName[g]);
}

} // namespace

std::string RVela::cellText(int c) const {
    const RVelaCell& cl = cell[static_cast<std::size_t>(c)];
    return platform::Format("cell %d (x = %g, y = %g, region %d)", c + 1, cl.x, cl.y, cl.region);
}

bool RVela::allFinite(bool fields) const {
    // Values are finite almost always: a scan on the worker lanes says so,
    // and only a failing scan is followed by the ordered search that names
    // the first bad value.
    std::atomic<bool> found{false};
    auto badScalars = [](const RScalarValues& a) {
        for (double v : a)
            if (bad(v)) return true;
        return false;
    };
    cellBlocks(nCell, nullptr, 0, [&](int begin, int end, double*) {
        bool any = false;
        for (int c = begin; c < end && !any; ++c) {
            const CVAR& s = cell[static_cast<std::size_t>(c)].cur;
            any = bad(s.rho) || s.rho <= 0.0 || bad(s.epsilon) || bad(s.S) || bad(s.q) ||
                  bad(s.mu) || bad(s.lambda) || bad(s.force[0]) || bad(s.force[1]) ||
                  badScalars(s.cphi) || badScalars(s.Sphi);
            if (fields && !any)
                any = (heat && (bad(s.H) || bad(s.Cp) || bad(s.T) || bad(s.rhoH))) || bad(s.u) ||
                      bad(s.v) || bad(s.p) || badScalars(s.phi) || badScalars(s.phiCons);
        }
        if (any) found.store(true, std::memory_order_relaxed);
    });
    cellBlocks(nFace, nullptr, 0, [&](int begin, int end, double*) {
        bool any = false;
        for (int f = begin; f < end && !any; ++f) {
            const RVelaFace& fc = face[static_cast<std::size_t>(f)];
            if (fc.neighbor >= 0) continue;
            for (double v : fc.cur)
                any = any || bad(v);
        }
        if (any) found.store(true, std::memory_order_relaxed);
    });
    return !found.load();
}

void RVela::CheckFinite(bool fields) const {
    if (allFinite(fields)) return;
    auto fail = [&](const std::string& what, int c) {
        throw std::runtime_error(what + " is not a finite number in " + cellText(c) + ".");
    };
    auto group = [](int g, const char* name) {
        return platform::Format("%s of ", name) + groupText(g);
    };
    // The properties first, in the order they are evaluated, so that the
    // message names the group where a bad value starts.
    for (int c = 0; c < nCell; ++c) {
        const CVAR& s = cell[static_cast<std::size_t>(c)].cur;
        if (bad(s.rho)) fail(group(0, "rho"), c);
        if (s.rho <= 0.0)
            throw std::runtime_error(group(0, "rho") + " is zero or negative in " + cellText(c) +
                                     ".");
        if (bad(s.epsilon)) fail(group(2, "epsilon"), c);
        if (bad(s.S)) fail(group(4, "S"), c);
        if (bad(s.q)) fail(group(7, "q"), c);
        if (bad(s.mu)) fail(group(1, "mu"), c);
        if (bad(s.lambda)) fail(group(5, "lambda"), c);
        if (bad(s.force[0])) fail(group(3, "force{1}"), c);
        if (bad(s.force[1])) fail(group(3, "force{2}"), c);
        for (std::size_t k = 0; k < s.cphi.size(); ++k)
            if (bad(s.cphi[k])) fail(group(8, platform::Format("cphi{%d}", int(k) + 1).c_str()), c);
        for (std::size_t k = 0; k < s.Sphi.size(); ++k)
            if (bad(s.Sphi[k])) fail(group(9, platform::Format("Sphi{%d}", int(k) + 1).c_str()), c);
    }
    // Boundary values: a condition text or the state it gives (inlet density,
    // outside enthalpy) that is not a number shows first in its faces.
    for (const RVelaFace& f : face) {
        if (f.neighbor >= 0) continue;
        for (double v : f.cur)
            if (bad(v)) {
                throw std::runtime_error(
                    platform::Format("The condition of boundary code %d gives a value that is "
                                     "not a finite number at the face of ",
                                     f.bcCode) +
                    cellText(f.cell) + ".");
            }
    }
    if (!fields) return;
    // The fields themselves (a step too long for the explicit update, or an
    // equation that cannot be solved), and the enthalpy behind the temperature.
    for (int c = 0; c < nCell; ++c) {
        const CVAR& s = cell[static_cast<std::size_t>(c)].cur;
        if (heat && (bad(s.H) || bad(s.Cp))) fail(group(6, bad(s.H) ? "H" : "Cp"), c);
        if (bad(s.u) || bad(s.v)) fail("The velocity", c);
        if (bad(s.p)) fail("The pressure", c);
        if (heat && (bad(s.T) || bad(s.rhoH))) fail("The temperature", c);
        for (std::size_t k = 0; k < s.phi.size(); ++k)
            if (bad(s.phi[k]) || (k < s.phiCons.size() && bad(s.phiCons[k])))
                fail(platform::Format("The scalar phi{%d}", int(k) + 1), c);
    }
}

void RVela::EvaluationFault(int group, int slot, double value, int32_t warningsBefore) {
    static const char* const kTarget[10] = {"rho",    "mu", "epsilon", "force", "S",
                                            "lambda", "H",  "q",       "cphi",  "Sphi"};
    // The lane that evaluated: on a worker, its own evaluator and cell.
    const Lane& l = lane();
    const REquationEval* e = l.eval;
    std::string text = group >= 0 && group < 10 ? std::string(kTarget[group]) : "The value";
    if (slot > 0) text += platform::Format("{%d}", slot);
    text += " of " + groupText(group) + " is not a finite number";
    if (l.boundCell >= 0 && l.boundCell < nCell) text += " in " + cellText(l.boundCell);
    if (std::isnan(value))
        text += ": the group gave NaN, a result with no value (as INF - INF or 0 * INF)";
    else
        text += value > 0 ? ": the group gave INF, a result beyond the range of numbers"
                          : ": the group gave -INF, a result beyond the range of numbers";
    // The evaluator's own warning says what it had to replace on the way.
    if (e && e->warningCount > warningsBefore && e->warningCount < e->maxWarning)
        for (auto m = e->message.rbegin(); m != e->message.rend(); ++m)
            if (m->rfind("? WARNING", 0) == 0) {
                text += " (after " + *m + ")";
                break;
            }
    throw std::runtime_error(text + ".");
}

std::string RVela::MathErrorText() const {
    // The iteration takes one square root: the size of the momentum. When it
    // overflows, the flow has grown without bound.
    for (int c = 0; c < nCell; ++c) {
        const CVAR& s = cell[static_cast<std::size_t>(c)].cur;
        if (bad(s.rhoU * s.rhoU + s.rhoV * s.rhoV))
            return "The momentum grew beyond the range of numbers in " + cellText(c) +
                   ": the time step may be too long for the flow.";
    }
    return "A square root or power gave a value that is not a finite number.";
}

namespace {
// How far beyond its step's reference a field may reach before the run is
// taken as diverged. A stable step moves a field by at most its boundary
// values and the step's sources; only a diverging iteration goes this far.
constexpr double kGrowthFactor = 1e6;
} // namespace

void RVela::growthReference() {
    // Boundary values of every face whose condition fixes the field or
    // exchanges with an outside value.
    auto boundary = [&](auto&& conditionOf) {
        double m = 0.0;
        for (const RVelaFace& f : face) {
            if (f.neighbor >= 0) continue;
            const RBoundarySet& b = conditionOf(f.bcCode);
            if (b.type == 1 || b.type == 2) m = std::max(m, std::fabs(G(b, 2)));
        }
        return m;
    };
    if (heat) {
        double m = boundary([&](int code) -> const RBoundarySet& {
            return bc.at(static_cast<std::size_t>(code)).temp;
        });
        for (int c = 0; c < nCell; ++c) {
            const RVelaCell& cl = cell[static_cast<std::size_t>(c)];
            const CVAR& s = cl.cur;
            // The temperature a step's source and boundary terms alone give.
            const double store = s.epsilon * s.rho * s.Cp;
            const double reach = (delt * std::fabs(s.q) +
                                  std::fabs(cellRows[static_cast<std::size_t>(c)].heatCoef[4])) /
                                 std::fabs(store);
            m = std::max({m, std::fabs(cl.prev.T), reach});
        }
        // Nothing drives a field that is zero with zero boundary values and
        // sources: it has nothing to be measured against.
        growthT_ = m > 0.0 ? m : std::numeric_limits<double>::infinity();
    }
    growthPhi_.assign(static_cast<std::size_t>(nUAS), 0.0);
    for (int k = 0; k < nUAS; ++k) {
        const RUAS& sc = uas[static_cast<std::size_t>(k)];
        // The steady solves without convection reach their answer at once
        // and have no step to measure it by.
        if (sc.calcFlags == 6 || sc.calcFlags == 7) {
            growthPhi_[k] = std::numeric_limits<double>::infinity();
            continue;
        }
        // Pseudo-steps of length omega march on in every iteration.
        const bool marching = sc.calcFlags == 2 || sc.calcFlags == 3;
        double m =
            boundary([&](int code) -> const RBoundarySet& { return scalarCondition(code, k); });
        for (int c = 0; c < nCell; ++c) {
            const RVelaCell& cl = cell[static_cast<std::size_t>(c)];
            const CVAR& s = cl.cur;
            const double t = (sc.type == 1 && sc.timeDependency != 1) ? 1.0 : s.epsilon;
            const double D = sc.type == 0 ? s.rho : 1.0;
            const double len = marching ? phiOmega[k] : delt;
            const double rhs = std::fabs(cellRows[static_cast<std::size_t>(c)].phiCoef[4][k]);
            const double reach = (len * std::fabs(s.Sphi[k]) + rhs * len / delt) / std::fabs(t * D);
            m = std::max({m, std::fabs(cl.prev.phi[k]), reach});
        }
        growthPhi_[k] = m > 0.0 ? m : std::numeric_limits<double>::infinity();
    }
    growthKnown_ = true;
}

void RVela::CheckGrowth() {
    // The pseudo-steps of a steady scalar move on in every iteration.
    const double steps = static_cast<double>(iteration) + 1.0;
    for (int c = 0; c < nCell; ++c) {
        const CVAR& s = cell[static_cast<std::size_t>(c)].cur;
        if (heat && std::fabs(s.T) > kGrowthFactor * growthT_) {
            throw std::runtime_error(platform::Format("The temperature has grown to %g in ", s.T) +
                                     cellText(c) +
                                     ", far beyond its start, boundary and source values: the "
                                     "calculation diverges. Try a shorter time step or Heat "
                                     "calculation method 1.");
        }
        for (int k = 0; k < nUAS; ++k) {
            const int flags = uas[static_cast<std::size_t>(k)].calcFlags;
            const double allowed =
                kGrowthFactor * growthPhi_[k] * (flags == 2 || flags == 3 ? steps : 1.0);
            if (std::fabs(s.phi[k]) > allowed) {
                const std::string& name = uas[static_cast<std::size_t>(k)].name;
                throw std::runtime_error(
                    platform::Format("The scalar phi{%d}", k + 1) +
                    (name.empty() ? std::string() : std::string(" (\"") + name + "\")") +
                    platform::Format(" has grown to %g in ", s.phi[k]) + cellText(c) +
                    ", far beyond its start, boundary and source values: the calculation "
                    "diverges. " +
                    (flags == 2 || flags == 3
                         ? "Try a smaller relaxation factor of the scalar."
                         : "Try a shorter time step or calculation method 1."));
            }
        }
    }
}
