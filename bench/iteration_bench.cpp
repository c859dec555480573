// One outer solver iteration on generated meshes of about 10^4 and 10^5 cells:
// nanoseconds per cell for flow, flow with heat, and flow with heat and two
// scalars, with the shares of the pressure solve and of equation evaluation.
//
// The case is a lid-driven square with a buoyancy force, so that every group
// has work; the state is advanced a few steps first so that the pressure solve
// starts from a realistic guess. The momentum update is explicit, so the step
// follows the mesh: a fixed step that suits 10^4 cells makes the flow on 10^5
// cells blow up within a few steps, and the iterations timed would be failed
// ones. Any failure is reported and makes the program exit with 1.
#include "equation/EquationEval.h"
#include "mesh/Delaunay.h"
#include "solver/Vela.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::unique_ptr<RTriangleMesh> squareMesh(int divisions) {
    auto m = std::make_unique<RTriangleMesh>(0);
    const double xs[4] = {0, 1, 1, 0};
    const double ys[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        RPoint p;
        p.x = xs[i];
        p.y = ys[i];
        m->points.push_back(p);
    }
    ROutline o;
    for (int i = 0; i < 4; ++i) {
        RSegment s;
        s.start = i;
        s.end = (i + 1) % 4;
        s.division = divisions;
        s.type = 1;
        s.boundaryCode = i == 2 ? 2 : 1;
        RTriangleMesh::segmentHandle(xs[s.start], ys[s.start], xs[s.end], ys[s.end], 0.0, s.hx,
                                     s.hy);
        m->segments.push_back(s);
        m->points[s.start].segments.push_back(i);
        m->points[s.end].segments.push_back(i);
        o.segments.push_back(i);
    }
    o.area = 1.0;
    o.region = 0;
    o.hx = o.hy = 0.5;
    m->outlines.push_back(o);
    m->tolerance = 1e-8;
    RDelaunay gen(m.get());
    gen.CheckPath();
    gen.generate({1});
    return m;
}

struct Timing {
    double iteration = 0.0; // seconds per iteration
    double pressure = 0.0;  // seconds per pressure solve
    double groups = 0.0;    // seconds per pass of all groups over all cells
    int failure = 0;        // first nonzero result of Solver or CalcPressure
};

// Step length of the explicit momentum update on lattice cells of side h
// (area sqrt(3)/4 h^2, centroid distance h/sqrt(3)): half the reciprocal of
// the diffusion rate 12 mu/(rho h^2) plus the upwind outflow rate of the lid
// speed, 4/sqrt(3) |u|/h.
double stableStep(int divisions, double mu, double speed) {
    const double h = 1.0 / divisions;
    return 0.5 / (12.0 * mu / (h * h) + 4.0 / std::sqrt(3.0) * speed / h);
}

Timing measure(RTriangleMesh* mesh, int divisions, bool heat, int scalars) {
    std::vector<RBC> table(3);
    table[2].flow.type = 2; // lid
    table[1].flow.type = 1;
    if (heat) {
        table[1].temp.type = 2;
        table[2].temp.type = 1;
    }
    for (RBC& b : table) {
        if (scalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(scalars);
        for (int k = 0; k < scalars; ++k)
            (*b.phi)[k].type = &b == &table[2] ? 1 : 2;
    }
    std::vector<RUAS> uas(static_cast<std::size_t>(scalars));
    for (int k = 0; k < scalars; ++k) {
        uas[k].type = 1;
        uas[k].calcMethod = 1;
    }
    RVela s(mesh, 3, table.data(), scalars, uas.data());
    s.delt = s.deltUser = stableStep(divisions, 0.01, 1.0);
    s.tend = 1.0;
    s.omega = 1.0;
    s.omegaQ = 1.0;
    s.eps = 1e-7;
    s.heat = heat;
    if (s.GetMeshData() != 0) std::fprintf(stderr, "mesh: %s\n", s.errorText.c_str());
    REquationEval& e = *s.eval;
    const std::vector<std::vector<std::string>> groups = {
        {"rho = 1"},
        {"mu = 0.01"},
        {"epsilon = 1"},
        {"force{1} = 0", "force{2} = 0.1*(T - 0.5)"},
        {"S = 0"},
        {"lambda = 0.01"},
        {"H = T"},
        {"q = 0"},
        {"cphi{1} = 0.01", "cphi{2} = 0.02"},
        {"Sphi{1} = 0", "Sphi{2} = 0"}};
    for (int g = 0; g < (scalars > 0 ? 10 : 8); ++g) {
        e.currentGroup = g;
        if (scalars == 1 && g >= 8) {
            e.compile({groups[g][0]});
        } else {
            e.compile(groups[g]);
        }
    }
    // Boundary values: lid speed 1 (parallel text -1), wall heat flux 0,
    // lid temperature 1, scalar values 1.
    auto global = [&](double value) {
        int index = 0;
        char name[32];
        std::snprintf(name, sizeof name, "BC_GLOBAL_VAR%03d",
                      static_cast<int>(e.localVar.size()) + 1);
        e.getglobal(name, index);
        e.localVar[static_cast<std::size_t>(index - 1)].value = value;
        return index - 1;
    };
    const int zero = global(0.0), minusOne = global(-1.0), one = global(1.0);
    for (std::size_t c = 0; c < table.size(); ++c) {
        RBC& b = s.bc[c];
        b.flow.varIndex.fill(zero);
        b.temp.varIndex.fill(zero);
        if (c == 2) {
            b.flow.varIndex[1] = minusOne;
            b.temp.varIndex[2] = one;
        }
        for (int k = 0; k < scalars; ++k) {
            (*b.phi)[k].varIndex.fill(zero);
            if (c == 2) (*b.phi)[k].varIndex[2] = one;
        }
    }
    std::vector<RInitialValue> init(static_cast<std::size_t>(s.nCell));
    for (RInitialValue& v : init)
        v.phi.assign(static_cast<std::size_t>(scalars), 0.0);
    s.InitCondition(init.data());
    s.CreateTimeGrid(-1.0, 0, nullptr);

    auto beginStep = [&]() {
        for (RVelaCell& c : s.cell)
            RVela::CVARCopy(&c.cur, &c.prev);
        for (RVelaFace& f : s.face) {
            std::copy(f.cur, f.cur + fvCount, f.prev);
            f.marker = -1;
            f.flipCount = 0;
        }
        int output = 0;
        s.GetDelt(s.deltUser, s.delt, output);
        s.iteration = 0;
    };
    // A few steps of three iterations bring the state away from rest.
    Timing t;
    for (int step = 0; step < 3; ++step) {
        beginStep();
        for (int i = 0; i < 3; ++i, ++s.iteration)
            if (const int rc = s.Solver(); rc != 0 && t.failure == 0) t.failure = rc;
        s.time += s.delt;
    }

    // Whole steps of three iterations, as the warm-up, for at least a second:
    // the first iteration of a step solves the pressure from the previous
    // step's field, the later ones from the field of the iteration before.
    const int perStep = 3;
    int count = 0;
    double spent = 0.0;
    while (count < 3 * perStep || spent < 1.0) {
        beginStep();
        const auto a = Clock::now();
        for (int i = 0; i < perStep; ++i, ++s.iteration)
            if (const int rc = s.Solver(); rc != 0 && t.failure == 0) t.failure = rc;
        spent += seconds(a, Clock::now());
        count += perStep;
        s.time += s.delt;
    }
    t.iteration = spent / count;
    const int rounds = count;

    // The same iterations once more, the step's sequence called piece by
    // piece, so that the shares belong to the iterations timed above: the
    // pressure equation (assembly, solve, gradient) and the equation groups
    // (the volume force and the properties, which the cell pass evaluates).
    double whole = 0.0, pressure = 0.0;
    for (int i = 0; i < rounds; ++i, ++s.iteration) {
        if (i % perStep == 0) {
            if (i > 0) s.time += s.delt;
            beginStep();
        }
        const auto i0 = Clock::now();
        s.timeNew = s.time + s.delt;
        s.rate = 0.0;
        for (int c = 0; c < s.nCell; ++c) {
            s.SetCellVarAddress(c);
            e.currentGroup = 3;
            e.calculate();
        }
        s.CalcFaceTerm();
        s.CalcCellTerm();
        const auto p0 = Clock::now();
        if (s.CalcPressure() != 0 && t.failure == 0) t.failure = 3;
        const auto p1 = Clock::now();
        s.CalcMassFlux();
        if (heat && s.CalcHeatFlux() != 0 && t.failure == 0) t.failure = 2;
        if (scalars > 0 && (s.SolveUAS() != 0 || s.CalcUASFlux() != 0) && t.failure == 0)
            t.failure = 1;
        pressure += seconds(p0, p1);
        whole += seconds(i0, Clock::now());
    }
    t.pressure = t.iteration * pressure / whole;

    // Every group an iteration evaluates per cell: force, then the properties.
    const auto a = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        for (int c = 0; c < s.nCell; ++c) {
            s.SetCellVarAddress(c);
            e.currentGroup = 3;
            e.calculate();
            s.EvaluateProperties(c);
        }
    }
    t.groups = seconds(a, Clock::now()) / rounds;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {70, 220};
    if (argc > 1) sizes = {std::atoi(argv[1])};
    std::printf("%-8s %-28s %12s %10s %10s\n", "cells", "case", "ns/cell", "pressure", "equations");
    int status = 0;
    for (int divisions : sizes) {
        const auto g0 = Clock::now();
        auto mesh = squareMesh(divisions);
        const int cells = static_cast<int>(mesh->cells.size());
        std::printf("# %d cells generated in %.1f s, step %.3g\n", cells, seconds(g0, Clock::now()),
                    stableStep(divisions, 0.01, 1.0));
        std::fflush(stdout);
        const struct {
            const char* name;
            bool heat;
            int scalars;
        } cases[] = {
            {"flow", false, 0}, {"flow + heat", true, 0}, {"flow + heat + 2 scalars", true, 2}};
        for (const auto& c : cases) {
            const Timing t = measure(mesh.get(), divisions, c.heat, c.scalars);
            std::printf("%-8d %-28s %12.1f %9.1f%% %9.1f%%\n", cells, c.name,
                        t.iteration * 1e9 / cells, 100.0 * t.pressure / t.iteration,
                        100.0 * t.groups / t.iteration);
            if (t.failure != 0) {
                std::printf("# the iteration failed with %d: the timing above is not valid\n",
                            t.failure);
                status = 1;
            }
            std::fflush(stdout);
        }
    }
    return status;
}
