/*
 * Lets a test compile equation text and read the outcome from plain doubles. Names are registered
 * with a code and an element count, then tied to addresses inside a cell, so an evaluation reads
 * its inputs from that cell and stores assigned results back into it. Tests set cell fields,
 * compile a group, run it and inspect the same fields. Since the evaluator holds raw pointers, the
 * cell must stay at its address for as long as the evaluator runs.
 */
#pragma once
// Evaluator hosts for the tests: the solver's ten groups with its reserved
// names bound to one cell's values, and a result host with one group.
#include <string>
#include <vector>

#include "equation/EquationEval.h"

struct SolverCell {
    double time = 0, x = 0, y = 0, u = 0, v = 0, p = 0, rho = 0, mu = 0, epsilon = 0;
    double force[3] = {0, 0, 0};
    double S = 0, T = 0, lambda = 0, Cp = 0, H = 0, q = 0, region = 0;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0, dpdx = 0, dpdy = 0, divgradrho = 0;
    std::vector<double> phi, cphi, Sphi, dphidx, dphidy;
};

// Defines the solver's reserved names in its order and binds them to `cell`.
inline void defineSolverNames(REquationEval& ev, SolverCell& c, int nUAS = 0) {
    struct Scalar {
        const char* name;
        int code;
        double* at;
    };
    const Scalar first[] = {{"time", 1, &c.time}, {"x", 2, &c.x},   {"y", 3, &c.y},
                            {"u", 4, &c.u},       {"v", 5, &c.v},   {"p", 6, &c.p},
                            {"rho", 7, &c.rho},   {"mu", 8, &c.mu}, {"epsilon", 9, &c.epsilon}};
    for (const auto& s : first) {
        ev.DefineReservedName(s.name, s.code, 0);
        ev.SetVariableAddress(s.code, 0, s.at);
    }
    ev.DefineReservedName("force", 10, 2);
    // Elements count from 1, so force[0] only pads the array and gets no binding.
    ev.SetVariableAddress(10, 1, &c.force[1]);
    ev.SetVariableAddress(10, 2, &c.force[2]);
    const Scalar second[] = {{"S", 11, &c.S},   {"T", 12, &c.T}, {"lambda", 13, &c.lambda},
                             {"Cp", 14, &c.Cp}, {"H", 15, &c.H}, {"q", 16, &c.q}};
    for (const auto& s : second) {
        ev.DefineReservedName(s.name, s.code, 0);
        ev.SetVariableAddress(s.code, 0, s.at);
    }
    // With no scalars these names stay undefined, and an equation that mentions phi treats it as
    // an ordinary local variable.
    if (nUAS >= 1) {
        struct Arr {
            const char* name;
            int code;
            std::vector<double>* v;
        };
        const Arr arrays[] = {{"phi", 17, &c.phi},
                              {"cphi", 18, &c.cphi},
                              {"Sphi", 19, &c.Sphi},
                              {"dphidx", 63, &c.dphidx},
                              {"dphidy", 64, &c.dphidy}};
        for (const auto& a : arrays) {
            // Sizing must come before the addresses are taken, because a later resize could move
            // the elements. With nUAS = 2 the vector has three entries, of which 1 and 2 are
            // bound.
            a.v->assign(static_cast<size_t>(nUAS) + 1, 0.0);
            ev.DefineReservedName(a.name, a.code, nUAS);
            for (int k = 1; k <= nUAS; ++k)
                ev.SetVariableAddress(a.code, k, &(*a.v)[k]);
        }
    }
    const Scalar rest[] = {{"region", 20, &c.region}, {"dudx", 23, &c.dudx},
                           {"dudy", 24, &c.dudy},     {"dvdx", 25, &c.dvdx},
                           {"dvdy", 26, &c.dvdy},     {"dpdx", 61, &c.dpdx},
                           {"dpdy", 62, &c.dpdy},     {"divgradrho", 65, &c.divgradrho}};
    for (const auto& s : rest) {
        ev.DefineReservedName(s.name, s.code, 0);
        ev.SetVariableAddress(s.code, 0, s.at);
    }
    // Indexed by group: group 0 may assign only code 7 (rho), group 3 only code 10 (force).
    const int allowed[10] = {7, 8, 9, 10, 11, 13, 15, 16, 18, 19};
    for (int g = 0; g < 10; ++g)
        ev.SetAllowedCode(g, allowed[g]);
    ev.abortFlag = 0;
}

struct SolverHost {
    SolverCell cell;
    REquationEval ev{10, 100};
    explicit SolverHost(int nUAS = 0) { defineSolverNames(ev, cell, nUAS); }

    // Compiles `lines` into group g (counts and messages cleared first).
    void compile(int g, const std::vector<std::string>& lines) {
        // Only the counts and messages are reset; variables and constants from earlier compiles
        // remain, which lets groups share GLOBAL values.
        ev.errorCount = 0;
        ev.warningCount = 0;
        ev.message.clear();
        ev.currentGroup = g;
        ev.compile(lines);
    }
    // Returns the evaluator's status, 0 on success.
    int run(int g) {
        ev.currentGroup = g;
        return ev.calculate();
    }
};
