#pragma once
// Headless step driver: advances a prepared solver the way the solver thread
// does, without a window, monitor or files. Per step: reset the step's
// accumulators, copy the current level of every cell and face to the previous
// one, pick the step length, iterate until convergence, a failure, a stop or
// the iteration limit, then decide the outcome (failure, stop, steady, end).
#include "solver/Vela.h"

#include <functional>

namespace stepdriver {

struct Control {
    int lmax = 1000;          // iteration limit per step
    double eps = 1e-7;        // convergence criterion
    double steadyRate = 1e-6; // steady when the rate of a step falls below it
};

enum class End { None, Failed, Stopped, Steady, Time };

struct StepResult {
    int rc = 0;          // last Solver() result
    int output = 0;      // from GetDelt
    int iterations = 0;  // iterations run in the step
    bool limit = false;  // the step used up lmax
    End end = End::None; // how the run ends after this step, None to go on
};

inline void beginStep(RVela& s) {
    s.omegaNow = 0.0;
    s.qError = s.qErrorPrev = 0.0;
    s.uError = s.uErrorPrev = 0.0;
    s.fluxIn = s.fluxOut = 0.0;
    s.heatBalanceNum = 0.0;
    s.heatBalanceDen = 1.0;
    for (int k = 0; k < s.nUAS; ++k)
        s.phiError[k] = s.phiErrorPrev[k] = 0.0;
    for (RVelaCell& c : s.cell)
        RVela::CVARCopy(&c.cur, &c.prev);
    for (RVelaFace& f : s.face) {
        for (int i = 0; i < fvCount; ++i)
            f.prev[i] = f.cur[i];
        f.marker = -1;
        f.flipCount = 0;
    }
}

// One step. afterIteration, when given, runs after every successful iteration
// (where the thread updates its monitor).
inline StepResult step(RVela& s, const Control& ctl,
                       const std::function<void(RVela&)>& afterIteration = {}) {
    StepResult r;
    beginStep(s);
    s.GetDelt(s.deltUser, s.delt, r.output);
    int rc = 0;
    s.iteration = 0;
    while (s.iteration < ctl.lmax) {
        rc = s.Solver();
        if (rc != 0) break;
        if (afterIteration) afterIteration(s);
        if (s.Converge(ctl.eps)) break;
        if (s.stopFlag != 0) break;
        s.iteration = s.iteration + 1;
    }
    r.rc = rc;
    r.iterations = s.iteration + (rc == 0 && s.iteration < ctl.lmax ? 1 : 0);
    if (rc > 0) {
        s.time += s.delt;
        ++s.fatalCount;
        r.end = End::Failed;
        return r;
    }
    if (s.stopFlag != 0) {
        r.end = End::Stopped;
        return r;
    }
    s.time += s.delt;
    if (s.iteration >= ctl.lmax) {
        ++s.warningCount;
        r.limit = true;
    }
    s.resultPending = 1;
    if (ctl.steadyRate > s.rate)
        r.end = End::Steady;
    else if (s.time > s.tend - 0.001 * s.delt)
        r.end = End::Time;
    return r;
}

// Steps until the run ends or maxSteps steps are done; returns the last step.
inline StepResult run(RVela& s, const Control& ctl, int maxSteps,
                      const std::function<void(RVela&, const StepResult&)>& afterStep = {}) {
    StepResult r;
    for (int n = 0; n < maxSteps; ++n) {
        r = step(s, ctl);
        if (afterStep) afterStep(s, r);
        if (r.end != End::None) break;
    }
    return r;
}

} // namespace stepdriver
