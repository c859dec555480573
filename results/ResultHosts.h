#pragma once
// The expression hosts of the result pages: the reserved names of the
// equation language bound to one cell (field plots) or to one face of a
// labelled segment (segment graphs). An expression is compiled for the first
// cell or face and its code run again for the others; the values and
// messages are those of compiling it for every one, since the compiled code
// does not depend on what the names are bound to and the counts start anew
// each time.
#include "results/ResultModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class REquationEval;

// The values of one face of a labelled segment for the segment graphs.
struct RFaceValues {
    double x = 0, y = 0;
    double p = 0, rho = 0, mu = 0, epsilon = 0, force[2] = {0, 0}, S = 0;
    double T = 0, lambda = 0, Cp = 0, H = 0, q = 0;
    std::vector<double> phi, cphi, Sphi, dphidx, dphidy;
    double region = 0, omega = 0, flux = 0, dface = 0;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0, dpdx = 0, dpdy = 0;
    // Not kept by the record of the original layout, but needed per face.
    double distance = 0, xnorm = 0, ynorm = 0, uf = 0, vf = 0;
};

// What the reserved names of an expression host are bound to: the names
// both hosts define, then the field host's own (area) and the segment
// host's own (flux to ynorm). The evaluator keeps their addresses, so one
// binding serves every cell or face it is filled for.
struct RHostValues {
    double time = 0, x = 0, y = 0, u = 0, v = 0, p = 0, rho = 0, mu = 0, epsilon = 0;
    double force[2] = {0, 0};
    double S = 0, T = 0, lambda = 0, Cp = 0, H = 0, q = 0;
    std::vector<double> phi, cphi, Sphi, dphidx, dphidy; // one per user scalar
    double region = 0, omega = 0, dudx = 0, dudy = 0, dvdx = 0, dvdy = 0, dpdx = 0, dpdy = 0;
    double area = 0;
    double flux = 0, dface = 0, distance = 0, xnorm = 0, ynorm = 0;
};

// Defines the reserved names of the field host or, with `segment`, of the
// segment host, bound to `v`, in the order the names have always been
// defined in. `scalars` sizes the user scalars' arrays.
void DefineHostNames(REquationEval& e, int scalars, RHostValues& v, bool segment);

// Fills `v` with the values of cell `i` of the model's record; the arrays
// keep their size (their addresses are bound), a scalar the record lacks
// reads 0.
void BindHostCell(const RResultModel& m, RHostValues& v, size_t i);

// The field host: the names bound to one cell at a time.
class RFieldHost {
public:
    explicit RFieldHost(const RResultModel& m);
    ~RFieldHost();
    REquationEval& eval() { return *eval_; }
    // Evaluates `expr` for every cell into `values`; false with `error` set
    // to "[ERROR]\r" and the evaluator's messages when any cell fails.
    bool Evaluate(const std::string& expr, std::vector<double>& values, std::string& error);

    // Binds the reserved names to cell i.
    void Bind(int cell);

private:
    const RResultModel& m_;
    std::unique_ptr<REquationEval> eval_;
    RHostValues v_;
};

// The segment host: the names bound to one face's values. One evaluator
// group per definition line, so each line is compiled once per record and
// segment and run per face in the order of a per-face compile.
class RSegmentHost {
public:
    // `scalars` user scalars, `lines` definition lines.
    RSegmentHost(int scalars, int lines);
    ~RSegmentHost();
    void Bind(double time, const RFaceValues& f);
    // Runs line `line`'s expression for face `face`; `first` compiles it.
    // False with `error` set when it fails.
    bool Run(int line, const std::string& expr, bool first, int32_t face, double& value,
             std::string& error);

private:
    std::unique_ptr<REquationEval> eval_;
    RHostValues v_;
};
