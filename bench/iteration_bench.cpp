// One outer solver iteration on generated meshes of about 10^4 and 10^5 cells:
// nanoseconds per cell for flow, flow with heat, and flow with heat and two
// scalars, with the shares of the pressure solve and of equation evaluation.
//
// The case is a lid-driven square with a buoyancy force, so that every group
// has work; the state is advanced a few steps first so that the pressure solve
// starts from a realistic guess.
#include "equation/equationeval.h"
#include "mesh/Delaunay.h"
#include "solver/Vela.h"

#include <algorithm>
#include <chrono>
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
    gen.meshType = 1;
    gen.generate();
    return m;
}

struct Timing {
    double iteration = 0.0; // seconds per iteration
    double pressure = 0.0;  // seconds per pressure solve
    double groups = 0.0;    // seconds per pass of all groups over all cells
};

Timing measure(RTriangleMesh* mesh, bool heat, int scalars) {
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
    s.delt = s.deltUser = 1e-3;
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
    for (int step = 0; step < 3; ++step) {
        beginStep();
        for (int i = 0; i < 3; ++i, ++s.iteration)
            s.Solver();
        s.time += s.delt;
    }

    Timing t;
    beginStep();
    std::vector<double> start(static_cast<std::size_t>(s.nCell));
    for (int c = 0; c < s.nCell; ++c)
        start[c] = s.cell[c].cur.p;
    const int rounds = s.nCell > 50000 ? 3 : 10;
    auto a = Clock::now();
    for (int i = 0; i < rounds; ++i, ++s.iteration)
        if (s.Solver() != 0) std::fprintf(stderr, "iteration failed\n");
    t.iteration = seconds(a, Clock::now()) / rounds;

    a = Clock::now();
    // Each solve from the pressures the step started with, as in the iteration.
    for (int i = 0; i < rounds; ++i) {
        for (int c = 0; c < s.nCell; ++c)
            s.cell[c].cur.p = start[c];
        s.CalcPressure();
    }
    t.pressure = seconds(a, Clock::now()) / rounds;

    // Every group an iteration evaluates per cell: force, then the properties.
    a = Clock::now();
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
    for (int divisions : sizes) {
        const auto g0 = Clock::now();
        auto mesh = squareMesh(divisions);
        const int cells = static_cast<int>(mesh->cells.size());
        std::printf("# %d cells generated in %.1f s\n", cells, seconds(g0, Clock::now()));
        std::fflush(stdout);
        const struct {
            const char* name;
            bool heat;
            int scalars;
        } cases[] = {
            {"flow", false, 0}, {"flow + heat", true, 0}, {"flow + heat + 2 scalars", true, 2}};
        for (const auto& c : cases) {
            const Timing t = measure(mesh.get(), c.heat, c.scalars);
            std::printf("%-8d %-28s %12.1f %9.1f%% %9.1f%%\n", cells, c.name,
                        t.iteration * 1e9 / cells, 100.0 * t.pressure / t.iteration,
                        100.0 * t.groups / t.iteration);
            std::fflush(stdout);
        }
    }
    return 0;
}
