/*
 * Evaluates one expression over many cells or faces by binding the reserved names once and
 * refilling the bound values. A host's constructor passes the addresses inside its v_ to the
 * evaluator through DefineHostNames; from then on Bind only overwrites those values and
 * runExpression reads them through the evaluator. The bound arrays must therefore never be resized
 * or moved while the host lives. An expression has to be run with `first` set before its compiled
 * code can be run again, and Bind must come before each run.
 */
#include "results/ResultHosts.h"

#include "equation/EquationEval.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The names both hosts share, then the host's own (from code 22 on), then
// the velocity and pressure gradients.
void DefineHostNames(REquationEval& e, int scalars, RHostValues& v, bool segment) {
    // The arrays get their final size before any element address is taken below; sizing them later
    // could move them and leave the evaluator with stale addresses.
    v.phi.assign(static_cast<size_t>(scalars), 0.0);
    v.cphi = v.Sphi = v.dphidx = v.dphidy = v.phi;
    auto scalar = [&](const char* name, int code, double* at) {
        e.DefineReservedName(name, code, 0);
        e.SetVariableAddress(code, 0, at);
    };
    auto array = [&](const char* name, int code, std::vector<double>& at) {
        e.DefineReservedName(name, code, scalars);
        // Expressions count user scalars from 1 and the vectors from 0: with three scalars,
        // indexes 1 to 3 are bound to elements 0 to 2.
        for (int k = 1; k <= scalars; ++k)
            e.SetVariableAddress(code, k, &at[static_cast<size_t>(k - 1)]);
    };
    scalar("time", 1, &v.time);
    scalar("x", 2, &v.x);
    scalar("y", 3, &v.y);
    scalar("u", 4, &v.u);
    scalar("v", 5, &v.v);
    scalar("p", 6, &v.p);
    scalar("rho", 7, &v.rho);
    scalar("mu", 8, &v.mu);
    scalar("epsilon", 9, &v.epsilon);
    e.DefineReservedName("force", 10, 2);
    e.SetVariableAddress(10, 1, &v.force[0]);
    e.SetVariableAddress(10, 2, &v.force[1]);
    scalar("S", 11, &v.S);
    scalar("T", 12, &v.T);
    scalar("lambda", 13, &v.lambda);
    scalar("Cp", 14, &v.Cp);
    scalar("H", 15, &v.H);
    scalar("q", 16, &v.q);
    if (scalars > 0) {
        array("phi", 17, v.phi);
        array("cphi", 18, v.cphi);
        array("Sphi", 19, v.Sphi);
        array("dphidx", 63, v.dphidx);
        array("dphidy", 64, v.dphidy);
    }
    scalar("region", 20, &v.region);
    scalar("omega", 21, &v.omega);
    // Codes run on from 22, so the velocity gradients get different codes in the two hosts: 27 to
    // 30 after the five segment names, 23 to 26 after area. The pressure gradients keep 61 and 62
    // in both.
    int code = 22;
    if (segment) {
        for (const auto& [name, at] : {std::pair<const char*, double*>{"flux", &v.flux},
                                       {"dface", &v.dface},
                                       {"distance", &v.distance},
                                       {"xnorm", &v.xnorm},
                                       {"ynorm", &v.ynorm}})
            scalar(name, code++, at);
    } else {
        scalar("area", code++, &v.area);
    }
    scalar("dudx", code++, &v.dudx);
    scalar("dudy", code++, &v.dudy);
    scalar("dvdx", code++, &v.dvdx);
    scalar("dvdy", code++, &v.dvdy);
    scalar("dpdx", 61, &v.dpdx);
    scalar("dpdy", 62, &v.dpdy);
    e.abortFlag = 0;
}

// Neither `i` nor the cell's node indexes are checked, so the caller must pass a cell of the
// model. Only the scalar arrays are guarded: one shorter than the cell count reads as 0.
void BindHostCell(const RResultModel& m, RHostValues& v, size_t i) {
    const RCellResult& c = m.resultCells[i];
    auto cellValue = [i](const std::vector<double>& a) { return i < a.size() ? a[i] : 0.0; };
    v.time = m.resultTime;
    v.x = (m.resultGrids[static_cast<size_t>(c.node[0])].x +
           m.resultGrids[static_cast<size_t>(c.node[1])].x +
           m.resultGrids[static_cast<size_t>(c.node[2])].x) /
          3.0;
    v.y = (m.resultGrids[static_cast<size_t>(c.node[0])].y +
           m.resultGrids[static_cast<size_t>(c.node[1])].y +
           m.resultGrids[static_cast<size_t>(c.node[2])].y) /
          3.0;
    v.u = c.u;
    v.v = c.v;
    v.p = c.p;
    v.rho = c.rho;
    v.mu = c.mu;
    v.epsilon = c.epsilon;
    v.force[0] = c.force[0];
    v.force[1] = c.force[1];
    v.S = c.S;
    // Entry 0 of resultScalars supplies the temperature group of names, not a user scalar.
    if (!m.resultScalars.empty()) {
        const auto& g0 = m.resultScalars[0];
        v.T = cellValue(g0.phi);
        v.lambda = cellValue(g0.cphi);
        v.Cp = cellValue(g0.Cp);
        v.H = cellValue(g0.H);
        v.q = cellValue(g0.Sphi);
    }
    for (size_t k = 0; k < v.phi.size(); ++k) {
        // User scalar k is entry k + 1 of the model, entry 0 being used above; with two user
        // scalars, k = 1 reads entry 2.
        if (k + 1 >= m.resultScalars.size()) break;
        const auto& g = m.resultScalars[k + 1];
        v.phi[k] = cellValue(g.phi);
        v.cphi[k] = cellValue(g.cphi);
        v.Sphi[k] = cellValue(g.Sphi);
        v.dphidx[k] = cellValue(g.dphidx);
        v.dphidy[k] = cellValue(g.dphidy);
    }
    v.region = c.regionValue;
    v.omega = c.omega;
    v.area = c.area;
    v.dudx = c.dudx;
    v.dudy = c.dudy;
    v.dvdx = c.dvdx;
    v.dvdy = c.dvdy;
    v.dpdx = c.dpdx;
    v.dpdy = c.dpdy;
}

namespace {

// Runs `expr` in the evaluator's current group: compiled when `first`,
// otherwise the code compiled before is run again with the counts started
// anew, as compile_and_go starts them. An overflow (1e308*10) or an undefined
// result reaches the stack without a warning; it is no value to plot, so it
// is refused like a division by zero (`where` and `index` name the cell or
// face). False with `error` set, as a failed expression is shown.
bool runExpression(REquationEval& e, const std::string& expr, bool first, const char* where,
                   int32_t index, double& value, std::string& error) {
    if (first) {
        e.compile_and_go(expr);
    } else {
        e.errorCount = 0;
        e.warningCount = 0;
        e.calculate();
    }
    // A warning refuses the result just as an error does. The messages are joined by newlines
    // after the lead-in, so "a" and "b" give "[ERROR]\ra\nb".
    if (e.errorCount + e.warningCount > 0) {
        error = "[ERROR]\r";
        for (size_t k = 0; k < e.message.size(); ++k) {
            if (k) error += "\n";
            error += e.message[k];
        }
        return false;
    }
    if (!std::isfinite(e.stack[1])) {
        error = "[ERROR]\r" + expr + "\n(E) Result is not a finite number (" + where + " " +
                std::to_string(index) + ")";
        return false;
    }
    // Written only on success; after a failure the caller's value is unchanged.
    value = e.stack[1];
    return true;
}

} // namespace

// The host keeps a reference to the model, so the model must outlive it, and each Bind reads
// whichever record the model holds at that moment.
RFieldHost::RFieldHost(const RResultModel& m)
    : m_(m), eval_(std::make_unique<REquationEval>(1, 100)) {
    REquationEval& e = *eval_;
    DefineHostNames(e, m.resultUASCount, v_, false);
    e.currentGroup = 0;
    e.SetAllowedCode(0, 0);
}

// Defined here because deleting the evaluator needs its complete type, which the header only
// declares. Declaring it also rules out an implicit move, and the unique_ptr rules out copies, so
// v_ stays at the addresses the evaluator holds.
RFieldHost::~RFieldHost() = default;

void RFieldHost::Bind(int i) { BindHostCell(m_, v_, static_cast<size_t>(i)); }

// Stops at the first cell that fails; `values` then has the results of the cells before it and 0
// from there on. With no cells it succeeds with an empty vector and compiles nothing.
bool RFieldHost::Evaluate(const std::string& expr, std::vector<double>& values,
                          std::string& error) {
    values.assign(static_cast<size_t>(m_.resultCellCount), 0.0);
    for (int32_t i = 0; i < m_.resultCellCount; ++i) {
        Bind(i);
        if (!runExpression(*eval_, expr, i == 0, "cell", i, values[static_cast<size_t>(i)], error))
            return false;
    }
    return true;
}

// The evaluator gets at least one group, even when there are no definition lines.
RSegmentHost::RSegmentHost(int scalars, int lines)
    : eval_(std::make_unique<REquationEval>(std::max(1, lines), 100)) {
    REquationEval& e = *eval_;
    DefineHostNames(e, scalars, v_, true);
    for (int g = 0; g < std::max(1, lines); ++g) e.SetAllowedCode(g, 0);
    e.currentGroup = 0;
}

RSegmentHost::~RSegmentHost() = default;

void RSegmentHost::Bind(double time, const RFaceValues& f) {
    v_.time = time;
    v_.x = f.x, v_.y = f.y, v_.u = f.uf, v_.v = f.vf, v_.p = f.p, v_.rho = f.rho;
    v_.mu = f.mu, v_.epsilon = f.epsilon, v_.force[0] = f.force[0], v_.force[1] = f.force[1];
    v_.S = f.S, v_.T = f.T, v_.lambda = f.lambda, v_.Cp = f.Cp, v_.H = f.H, v_.q = f.q;
    v_.region = f.region, v_.omega = f.omega, v_.flux = f.flux, v_.dface = f.dface;
    v_.distance = f.distance, v_.xnorm = f.xnorm, v_.ynorm = f.ynorm;
    v_.dudx = f.dudx, v_.dudy = f.dudy, v_.dvdx = f.dvdx, v_.dvdy = f.dvdy;
    v_.dpdx = f.dpdx, v_.dpdy = f.dpdy;
    // Bounded by both sizes so that the bound arrays are never resized. Only f.phi is measured:
    // the other four arrays of `f` must be as long as it.
    for (size_t k = 0; k < v_.phi.size() && k < f.phi.size(); ++k) {
        v_.phi[k] = f.phi[k];
        v_.cphi[k] = f.cphi[k];
        v_.Sphi[k] = f.Sphi[k];
        v_.dphidx[k] = f.dphidx[k];
        v_.dphidy[k] = f.dphidy[k];
    }
}

bool RSegmentHost::Run(int line, const std::string& expr, bool first, int32_t face, double& value,
                       std::string& error) {
    eval_->currentGroup = line;
    return runExpression(*eval_, expr, first, "face", face, value, error);
}
