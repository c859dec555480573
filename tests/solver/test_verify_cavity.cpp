// Lid-driven square cavity at Re = 100: unit square, walls on three sides, the
// lid moving with u = 1 ("Inlet" with no normal and a parallel speed), rho 1,
// mu 0.01. u on the vertical centreline and v on the horizontal one against
// Ghia, Ghia & Shin (1982), on two meshes.
#include "verify_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct CavityResult {
    int nCell = 0;
    int steps = 0;
    int iterations = 0;
    double time = 0.0;
    double rate = 0.0;
    double maxU = 0.0, rmsU = 0.0; // |u - Ghia| on x = 0.5, lid speed 1
    double maxV = 0.0, rmsV = 0.0; // |v - Ghia| on y = 0.5
    int points = 0;
};

// Reference rows: line 0 holds u on x = 0.5 (coordinate y), line 1 v on
// y = 0.5 (coordinate x).
struct Reference {
    int line;
    double coord;
    double value;
};

std::vector<Reference> ghia() {
    std::vector<Reference> out;
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/tests/solver/data/ghia1982-re100.csv");
    EXPECT_TRUE(in.good());
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        const std::size_t a = text.find(',');
        const std::size_t b = text.find(',', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string name = text.substr(0, a);
        Reference r{};
        if (name == "u_at_x0.5")
            r.line = 0;
        else if (name == "v_at_y0.5")
            r.line = 1;
        else
            continue; // the column names
        std::string coord = text.substr(a + 1, b - a - 1), value = text.substr(b + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        EXPECT_TRUE(platform::TryStrToFloat(coord, r.coord)) << text;
        EXPECT_TRUE(platform::TryStrToFloat(value, r.value)) << text;
        out.push_back(r);
    }
    return out;
}

CavityResult runCavity(int divisions) {
    verify::CaseSetup cs;
    cs.bottom = {divisions, 1};
    cs.right = {divisions, 1};
    cs.top = {divisions, 2};
    cs.left = {divisions, 1};
    cs.bcCount = 3;
    // Lid: no normal speed; the parallel text -1 gives u = 1 on the top edge,
    // whose outward normal is +y.
    cs.bc = {verify::condition(0), verify::condition(1), verify::condition(2, {"0", "-1"})};
    cs.groups[0] = {"rho = 1"};
    cs.groups[1] = {"mu = 0.01"};
    cs.groups[2] = {"epsilon = 1"};
    cs.groups[3] = {"force{1} = 0", "force{2} = 0"};
    cs.groups[6] = {"H = T"};
    const double h = 1.0 / divisions;
    // A pseudo-transient march to the steady state. The momentum update is
    // explicit, so the step must keep it stable on the lattice cells: on a
    // lattice cell of side h (area sqrt(3)/4 h^2, centroid distance h/sqrt(3))
    // diffusion takes 12 mu/(rho h^2) and upwind outflow at most
    // 4/sqrt(3) |u|/h of the cell's content per unit time; the step is half the
    // reciprocal of their sum.
    const double mu = 0.01, lid = 1.0;
    cs.delt = 0.5 / (12.0 * mu / (h * h) + 4.0 / std::sqrt(3.0) * lid / h);
    cs.tend = 200.0;
    cs.omega = 1.0;
    // eps is also the pressure solve's tolerance (times 0.01): at 1e-4 the
    // loosely solved pressure leaves a floor of about 1e-2 in the steady rate
    // on 48 divisions; 1e-5 reaches the steady state on every mesh tried.
    cs.eps = 1e-5;
    verify::Case c(cs);
    RVela& s = *c;
    // Only the steady state counts, so a step needs no more than a few
    // iterations (one is not enough: the face momentum works with the cell
    // terms of the iteration before, and the march blows up); steady when the
    // momentum residual is below 1e-4 of the largest momentum (the centreline
    // values then move by less than 1e-4).
    stepdriver::Control ctl;
    ctl.lmax = 3;
    ctl.eps = cs.eps;
    ctl.steadyRate = 1e-4;
    CavityResult r;
    r.nCell = s.nCell;
    stepdriver::StepResult last;
    for (r.steps = 0; r.steps < 100000; ++r.steps) {
        last = stepdriver::step(s, ctl);
        r.iterations += last.iterations;
        if (last.end != stepdriver::End::None) break;
    }
    EXPECT_EQ(last.end, stepdriver::End::Steady) << "rate " << s.rate;
    EXPECT_EQ(last.rc, 0);
    r.time = s.time;
    r.rate = s.rate;

    // Sampled linearly within the cell that holds the point (the cell value and
    // the gradient through its neighbours, walls and lid mirrored as the solver
    // mirrors them): the interpolation error is of second order in the mesh
    // size, below the first-order error of the solution. The end points on the
    // walls and the lid are boundary values and are left out.
    double sumU = 0.0, sumV = 0.0;
    int nU = 0, nV = 0;
    for (const Reference& ref : ghia()) {
        if (ref.coord <= 0.0 || ref.coord >= 1.0) continue;
        if (ref.line == 0) {
            const double u = verify::sampleInCell(
                s, 0.5, ref.coord, [](const RVelaCell& cl) { return cl.cur.u; },
                [](const RVelaFace& f) { return f.bcCode == 2 ? 1.0 : 0.0; });
            const double e = std::fabs(u - ref.value);
            r.maxU = std::max(r.maxU, e);
            sumU += e * e;
            ++nU;
        } else {
            const double v = verify::sampleInCell(
                s, ref.coord, 0.5, [](const RVelaCell& cl) { return cl.cur.v; },
                [](const RVelaFace&) { return 0.0; });
            const double e = std::fabs(v - ref.value);
            r.maxV = std::max(r.maxV, e);
            sumV += e * e;
            ++nV;
        }
    }
    EXPECT_EQ(nU, 15);
    EXPECT_EQ(nV, 15);
    r.rmsU = std::sqrt(sumU / std::max(nU, 1));
    r.rmsV = std::sqrt(sumV / std::max(nV, 1));
    r.points = nU + nV;
    return r;
}

} // namespace

TEST(VerifyCavity, CentrelinesAgainstGhiaFallUnderRefinement) {
    // 16 and 32 divisions a side; the finer run takes most of the test time.
    const int divisions[2] = {16, 32};
    CavityResult res[2];
    for (int i = 0; i < 2; ++i) {
        res[i] = runCavity(divisions[i]);
        const CavityResult& r = res[i];
        std::cout << "[ measured ] cavity Re 100, " << divisions[i] << " divisions, " << r.nCell
                  << " cells, " << r.steps << " steps to t " << r.time << ", " << r.iterations
                  << " iterations, rate " << r.rate << ": u max " << r.maxU << " rms " << r.rmsU
                  << ", v max " << r.maxV << " rms " << r.rmsV << " (lid speed 1)\n";
    }
    const CavityResult& coarse = res[0];
    const CavityResult& fine = res[1];
    ASSERT_EQ(fine.points, 30);
    // The error falls under refinement: the largest of each component and the
    // root mean square over both centrelines.
    EXPECT_LT(fine.maxU, coarse.maxU);
    EXPECT_LT(fine.maxV, coarse.maxV);
    const double rmsCoarse = std::hypot(coarse.rmsU, coarse.rmsV) / std::sqrt(2.0);
    const double rmsFine = std::hypot(fine.rmsU, fine.rmsV) / std::sqrt(2.0);
    EXPECT_LT(rmsFine, rmsCoarse);
    // On the finer mesh within 0.05 of the lid speed everywhere.
    EXPECT_LT(fine.maxU, 0.05);
    EXPECT_LT(fine.maxV, 0.05);
}
