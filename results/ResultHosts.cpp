#include "results/ResultHosts.h"

#include "equation/EquationEval.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Defines the names both hosts share, then the host's own (`own`, from code
// 22 on), then the velocity and pressure gradients, in the order the names
// have always been defined in. `scalars` sizes the user scalars' arrays.
void defineNames(REquationEval& e, int scalars, RHostValues& v,
                 std::initializer_list<std::pair<const char*, double*>> own) {
    v.phi.assign(static_cast<size_t>(scalars), 0.0);
    v.cphi = v.Sphi = v.dphidx = v.dphidy = v.phi;
    auto scalar = [&](const char* name, int code, double* at) {
        e.DefineReservedName(name, code, 0);
        e.SetVariableAddress(code, 0, at);
    };
    auto array = [&](const char* name, int code, std::vector<double>& at) {
        e.DefineReservedName(name, code, scalars);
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
    int code = 22;
    for (const auto& [name, at] : own) scalar(name, code++, at);
    scalar("dudx", code++, &v.dudx);
    scalar("dudy", code++, &v.dudy);
    scalar("dvdx", code++, &v.dvdx);
    scalar("dvdy", code++, &v.dvdy);
    scalar("dpdx", 61, &v.dpdx);
    scalar("dpdy", 62, &v.dpdy);
    e.abortFlag = 0;
}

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
    value = e.stack[1];
    return true;
}

} // namespace

RFieldHost::RFieldHost(const RResultModel& m)
    : m_(m), eval_(std::make_unique<REquationEval>(1, 100)) {
    REquationEval& e = *eval_;
    defineNames(e, m.resultUASCount, v_, {{"area", &area_}});
    e.currentGroup = 0;
    e.SetAllowedCode(0, 0);
}

RFieldHost::~RFieldHost() = default;

void RFieldHost::Bind(int i) {
    const RResultModel& m = m_;
    const RCellResult& c = m.resultCells[static_cast<size_t>(i)];
    auto at = [](const std::vector<double>& v, int i) {
        return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0;
    };
    v_.time = m.resultTime;
    v_.x = (m.resultGrids[static_cast<size_t>(c.node[0])].x +
            m.resultGrids[static_cast<size_t>(c.node[1])].x +
            m.resultGrids[static_cast<size_t>(c.node[2])].x) /
           3.0;
    v_.y = (m.resultGrids[static_cast<size_t>(c.node[0])].y +
            m.resultGrids[static_cast<size_t>(c.node[1])].y +
            m.resultGrids[static_cast<size_t>(c.node[2])].y) /
           3.0;
    v_.u = c.u;
    v_.v = c.v;
    v_.p = c.p;
    v_.rho = c.rho;
    v_.mu = c.mu;
    v_.epsilon = c.epsilon;
    v_.force[0] = c.force[0];
    v_.force[1] = c.force[1];
    v_.S = c.S;
    if (!m.resultScalars.empty()) {
        const auto& g0 = m.resultScalars[0];
        v_.T = at(g0.phi, i);
        v_.lambda = at(g0.cphi, i);
        v_.Cp = at(g0.Cp, i);
        v_.H = at(g0.H, i);
        v_.q = at(g0.Sphi, i);
    }
    for (size_t k = 0; k < v_.phi.size(); ++k) {
        if (k + 1 >= m.resultScalars.size()) break;
        const auto& g = m.resultScalars[k + 1];
        v_.phi[k] = at(g.phi, i);
        v_.cphi[k] = at(g.cphi, i);
        v_.Sphi[k] = at(g.Sphi, i);
        v_.dphidx[k] = at(g.dphidx, i);
        v_.dphidy[k] = at(g.dphidy, i);
    }
    v_.region = c.regionValue;
    v_.omega = c.omega;
    area_ = c.area;
    v_.dudx = c.dudx;
    v_.dudy = c.dudy;
    v_.dvdx = c.dvdx;
    v_.dvdy = c.dvdy;
    v_.dpdx = c.dpdx;
    v_.dpdy = c.dpdy;
}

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

RSegmentHost::RSegmentHost(int scalars, int lines)
    : eval_(std::make_unique<REquationEval>(std::max(1, lines), 100)) {
    REquationEval& e = *eval_;
    defineNames(e, scalars, v_,
                {{"flux", &flux_},
                 {"dface", &dface_},
                 {"distance", &distance_},
                 {"xnorm", &xnorm_},
                 {"ynorm", &ynorm_}});
    for (int g = 0; g < std::max(1, lines); ++g) e.SetAllowedCode(g, 0);
    e.currentGroup = 0;
}

RSegmentHost::~RSegmentHost() = default;

void RSegmentHost::Bind(double time, const RFaceValues& f) {
    v_.time = time;
    v_.x = f.x, v_.y = f.y, v_.u = f.uf, v_.v = f.vf, v_.p = f.p, v_.rho = f.rho;
    v_.mu = f.mu, v_.epsilon = f.epsilon, v_.force[0] = f.force[0], v_.force[1] = f.force[1];
    v_.S = f.S, v_.T = f.T, v_.lambda = f.lambda, v_.Cp = f.Cp, v_.H = f.H, v_.q = f.q;
    v_.region = f.region, v_.omega = f.omega, flux_ = f.flux, dface_ = f.dface;
    distance_ = f.distance, xnorm_ = f.xnorm, ynorm_ = f.ynorm;
    v_.dudx = f.dudx, v_.dudy = f.dudy, v_.dvdx = f.dvdx, v_.dvdy = f.dvdy;
    v_.dpdx = f.dpdx, v_.dpdy = f.dpdy;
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
