#include "solver/Vela.h"
#include "solver_mesh_support.h"

#include "equation/EquationEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testmesh;

namespace {

// GLOBAL variables of the boundary texts, by position.
enum : int { gvZero, gvT0, gvAlpha, gvBeta, gvT0b, gvVn, gvVt, gvPout, gvPhi0, gvCount };

// Solver on the four-triangle square: boundary codes 1 bottom, 2 right, 3
// top, 4 left; inner faces code 0.
struct TermFixture {
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RVela> s;

    TermFixture(int region, const std::vector<std::pair<int, std::string>>& groups,
                int nScalars = 0) {
        mesh = fourTriangleSquare(region);
        std::vector<RBC> table(5);
        for (RBC& b : table)
            if (nScalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(nScalars);
        std::vector<RUAS> scalars(static_cast<std::size_t>(nScalars));
        s = std::make_unique<RVela>(mesh.get(), 5, table.data(), nScalars, scalars.data());
        EXPECT_EQ(s->GetMeshData(), 0);
        REquationEval& e = *s->eval;
        for (const auto& [g, text] : groups) {
            e.currentGroup = g;
            e.compile({text});
        }
        EXPECT_EQ(e.errorCount, 0);
        const double values[gvCount] = {0.0, 80.0, 3.0, 5.0, 10.0, 2.0, 0.5, 0.0, 7.0};
        for (int i = 0; i < gvCount; ++i) {
            RLocalVar v;
            v.name = "G000:V" + std::to_string(i);
            v.value = values[i];
            e.localVar.push_back(v);
        }
        for (RBC& b : s->bc) {
            b.flow.varIndex = {gvVn, gvVt, 0, 0, 0, gvPout, 0, 0, 0, 0};
            b.temp.varIndex = {0, 0, gvT0, gvAlpha, gvBeta, 0, 0, 0, 0, 0};
            if (b.phi)
                for (RBoundarySet& p : *b.phi)
                    p.varIndex = {0, 0, gvPhi0, gvAlpha, gvBeta};
        }
        s->delt = 0.1;
        s->timeNew = 0.1;
        for (RVelaCell& c : s->cell) {
            c.cur.rho = 1.0;
            c.cur.epsilon = 1.0;
        }
    }
    RVela& operator*() { return *s; }
};

int faceOf(const RVela& s, int cell, int edge) {
    return s.cell[cell].face[edge];
}

} // namespace

TEST(FaceTerms, InnerInletOutletWallAndFreeSlipFaces) {
    TermFixture fx(0, {{0, "rho = 1"}});
    RVela& s = *fx;
    s.bc[1].flow.type = 2; // bottom inlet
    s.bc[2].flow.type = 3; // right outlet
    s.bc[3].flow.type = 1; // top wall
    s.bc[4].flow.type = 4; // left free slip
    for (RVelaCell& c : s.cell)
        c.cur.p = c.x; // pressure rising with x
    s.cell[3].cur.rhoU = 3.0;
    s.cell[3].cur.rhoV = 4.0;
    s.CalcFaceTerm();

    // Inner face between the bottom and right cells, normal (1,1)/sqrt2:
    // dp/dn = (5/3 - 1) / (4/3/sqrt2) = 1/sqrt2, so rho u_f = -delt nx dp/dn.
    const RVelaFace& inner = s.face[faceOf(s, 0, 0)];
    EXPECT_NEAR(inner.cur[fvRhoUf], -0.05, 1e-12);
    EXPECT_NEAR(inner.cur[fvRhoVf], -0.05, 1e-12);
    EXPECT_NEAR(inner.cur[fvUf], -0.05, 1e-12);
    EXPECT_DOUBLE_EQ(inner.cur[fvRhof], 1.0);

    // Inlet at the bottom, normal (0,-1): u = -vn nx - vt ny = 0.5, v = 2.
    const RVelaFace& in = s.face[faceOf(s, 0, 2)];
    EXPECT_DOUBLE_EQ(in.cur[fvUf], 0.5);
    EXPECT_DOUBLE_EQ(in.cur[fvVf], 2.0);
    EXPECT_DOUBLE_EQ(in.cur[fvRhoVBar], 2.0);
    EXPECT_DOUBLE_EQ(in.cur[fvRhof], 0.0);
    EXPECT_DOUBLE_EQ(s.fluxIn, 2.0 * 2.0); // vn * length

    // Outlet on the right: pressure 0 at the mirror point, 2/3 from the centroid.
    const RVelaFace& out = s.face[faceOf(s, 1, 2)];
    EXPECT_NEAR(out.cur[fvRhoUf], 0.1 * (5.0 / 3.0) / (2.0 / 3.0), 1e-12);
    EXPECT_NEAR(out.cur[fvRhoVf], 0.0, 1e-15);
    EXPECT_NEAR(s.fluxOut, -0.25 * 2.0, 1e-12);

    // The wall carries nothing; free slip keeps the tangential momentum.
    const RVelaFace& wall = s.face[faceOf(s, 2, 2)];
    for (double v : wall.cur)
        EXPECT_EQ(v, 0.0);
    const RVelaFace& slip = s.face[faceOf(s, 3, 2)];
    EXPECT_NEAR(slip.cur[fvRhoUf], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(slip.cur[fvRhoVf], 4.0);
    EXPECT_DOUBLE_EQ(slip.cur[fvVBar], 4.0);
}

TEST(FaceTerms, AlternatingUpwindCellFreezes) {
    TermFixture fx(0, {});
    RVela& s = *fx;
    s.noFlow = true;
    RVelaFace& f = s.face[faceOf(s, 0, 0)]; // owner 0, neighbour 1
    ASSERT_EQ(f.cell, 0);
    ASSERT_EQ(f.neighbor, 1);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        const double sign = i % 2 ? -1.0 : 1.0; // outflow, inflow, ...
        f.cur[fvUBar] = sign * f.normal[0];
        f.cur[fvVBar] = sign * f.normal[1];
        s.CalcFaceTerm();
        seen.push_back(f.marker);
    }
    // Five changes are followed; from the sixth on the owner stays.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0, 0}));
    // The noFlow pass leaves the face values alone.
    EXPECT_DOUBLE_EQ(f.cur[fvUBar], f.normal[0]);
}

TEST(CellTerms, EqualFaceVelocitiesHaveNoGradient) {
    TermFixture fx(0, {{1, "mu = 1e-3"}});
    RVela& s = *fx;
    s.noFlow = true;
    for (RVelaFace& f : s.face) {
        f.cur[fvUf] = 2.0;
        f.cur[fvVf] = -1.0;
        f.cur[fvUBar] = 2.0;
        f.cur[fvVBar] = -1.0;
        f.cur[fvRhoUf] = 2.0;
        f.cur[fvRhoVf] = -1.0;
    }
    for (RVelaCell& c : s.cell) {
        c.cur.u = 3.0;
        c.cur.v = 4.0;
    }
    s.CalcFaceTerm();
    s.CalcCellTerm();
    for (const RVelaCell& c : s.cell) {
        EXPECT_NEAR(c.cur.dudx, 0.0, 1e-14);
        EXPECT_NEAR(c.cur.dvdy, 0.0, 1e-14);
        // A uniform face velocity is divergence free.
        EXPECT_NEAR(c.cur.volDiv, 0.0, 1e-14);
    }
    EXPECT_NEAR(s.courant, 5.0 * 0.1 / 1.0, 1e-12);
}

// The implicit heat rows evaluated at the present enthalpies reproduce the
// explicit net heat rate, so both paths move the same way. Holds also for an
// enthalpy with an offset (H = 1005 (T - 20)).
TEST(CellTerms, ImplicitHeatRowMatchesExplicitFluxes) {
    for (const char* enthalpy : {"H = 1005*T", "H = 1005*(T-20)", "H = T + 100"}) {
        TermFixture fx(1000, {{0, "rho = 2"}, {5, "lambda = 0.6 + 0.001*T"}, {6, enthalpy}});
        RVela& s = *fx;
        s.heat = true;
        s.bc[1].temp.type = 1; // bottom fixed at 80
        s.bc[2].temp.type = 2; // right: alpha (T0 - T) + beta
        s.bc[4].temp.type = 2; // left likewise
        const double T[4] = {15.0, 40.0, 65.0, 30.0};
        for (int c = 0; c < 4; ++c) {
            CVAR& v = s.cell[c].cur;
            v.T = T[c];
            s.SetCellVarAddress(c);
            v.H = s.enthalpyByT(T[c]);
            v.rho = 2.0;
            v.rhoH = 2.0 * v.H;
            v.lambda = 0.6 + 0.001 * T[c]; // neighbours' properties come from the last pass
            v.Cp = (s.enthalpyByT(T[c] + 1e-4) - v.H) / 1e-4;
        }
        s.CalcFaceTerm();
        s.CalcCellTerm();
        for (int c = 0; c < 4; ++c) {
            const RVelaCell& cl = s.cell[c];
            const RCellRows& rows = s.cellRows[c];
            double implicitRate = rows.heatCoef[0] * cl.cur.rhoH - rows.heatCoef[4];
            for (int k = 0; k < 3; ++k) {
                if (cl.neighbor[k] < 0) {
                    EXPECT_EQ(rows.heatCoef[k + 1], 0.0) << enthalpy;
                    continue;
                }
                implicitRate += rows.heatCoef[k + 1] * s.cell[cl.neighbor[k]].cur.rhoH;
            }
            const double explicitRate = -s.delt * (cl.cur.heatCond - cl.cur.heatConv);
            EXPECT_NEAR(implicitRate, explicitRate, 1e-9 * std::fabs(explicitRate) + 1e-9)
                << enthalpy << " cell " << c;
        }
        // Conduction into the bottom cell (area 1): from its fixed 80 degree face
        // (length 2, centroid 1/3 away) and from its two neighbours across the
        // diagonals (L/d = 1.5) with the harmonic mean conductivity.
        auto lam = [](double t) { return 0.6 + 0.001 * t; };
        auto hm = [](double a, double b) { return 2.0 * a * b / (a + b); };
        const double expectCond = (80.0 - 15.0) * 3.0 * lam(15) * 2.0 +
                                  (40.0 - 15.0) * 1.5 * hm(lam(15), lam(40)) +
                                  (30.0 - 15.0) * 1.5 * hm(lam(15), lam(30));
        EXPECT_NEAR(s.cell[0].cur.heatCond, expectCond, 1e-9) << enthalpy;
    }
}

// Scalars: a Flux face with inflow on the boundary takes the cell's own value
// in both paths and leaves the missing neighbour's slot empty.
TEST(CellTerms, ScalarFluxInflowStaysOnTheDiagonal) {
    TermFixture fx(0, {{8, "cphi{1} = 0.1 + 0.01*phi{1}"}}, 1);
    RVela& s = *fx;
    s.noFlow = true;
    s.uas[0].type = 1;
    s.uas[0].calcMethod = 1;
    (*s.bc[1].phi)[0].type = 1; // bottom fixed at 7 (outflow there)
    (*s.bc[2].phi)[0].type = 2; // right flux, outflow
    (*s.bc[3].phi)[0].type = 2; // top flux, inflow
    (*s.bc[4].phi)[0].type = 0; // left: nothing
    for (RVelaFace& f : s.face) {
        f.cur[fvUf] = 1.0;
        f.cur[fvVf] = -0.5;
        f.cur[fvUBar] = 1.0;
        f.cur[fvVBar] = -0.5;
    }
    const double phi[4] = {1.0, 2.0, 4.0, 3.0};
    for (int c = 0; c < 4; ++c) {
        s.cell[c].cur.phi[0] = phi[c];
        s.cell[c].cur.phiCons[0] = phi[c];
    }
    s.CalcFaceTerm();
    s.CalcCellTerm();
    for (int c = 0; c < 4; ++c) {
        const RVelaCell& cl = s.cell[c];
        const RCellRows& rows = s.cellRows[c];
        double implicitRate = rows.phiCoef[0][0] * cl.cur.phiCons[0] - rows.phiCoef[4][0];
        for (int k = 0; k < 3; ++k) {
            if (cl.neighbor[k] < 0) {
                EXPECT_EQ(rows.phiCoef[k + 1][0], 0.0) << "cell " << c << " edge " << k;
                continue;
            }
            implicitRate += rows.phiCoef[k + 1][0] * s.cell[cl.neighbor[k]].cur.phiCons[0];
        }
        const double explicitRate = s.delt * (cl.cur.phiConv[0] - cl.cur.phiDiff[0]);
        EXPECT_NEAR(implicitRate, explicitRate, 1e-12) << "cell " << c;
    }
    // The top cell: inflow 0.5 over its boundary edge (length 2) at its own
    // value, upwind values on the diagonals.
    const RVelaCell& top = s.cell[2];
    double expectConv = 0.0;
    for (int k = 0; k < 3; ++k) {
        const RVelaFace& f = s.face[top.face[k]];
        const double w = top.normal[k][0] * f.cur[fvUf] + top.normal[k][1] * f.cur[fvVf];
        const int b = top.neighbor[k];
        const bool fromNb = b >= 0 && w <= 0.0;
        expectConv += (fromNb ? s.cell[b].cur.phiCons[0] : 4.0) * w * top.edgeLength[k];
    }
    EXPECT_NEAR(top.cur.phiConv[0], expectConv / top.area, 1e-12);
    EXPECT_LT(top.normal[2][1] * -0.5, 0.0); // the top edge has inflow
}

// Inner faces only move heat and mass between cells: summed over the domain,
// the conduction and the mass divergence equal what crosses the boundary.
TEST(CellTerms, InnerFacesConserveHeatAndMass) {
    auto m = std::make_unique<RTriangleMesh>(30);
    addOutline(*m, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0);
    for (int s = 0; s < 4; ++s)
        m->segments[s].boundaryCode = s + 1;
    std::vector<std::array<double, 2>> nodes;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 4; ++i)
            nodes.push_back({i + 0.1 * ((i * 7 + j * 3) % 3) * (i > 0 && i < 4),
                             j + 0.1 * ((i + j) % 2) * (j > 0 && j < 3)});
    std::vector<std::array<int, 3>> tris;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            const int a = j * 5 + i;
            tris.push_back({a, a + 1, a + 6});
            tris.push_back({a, a + 6, a + 5});
        }
    setMesh(*m, nodes, tris, [](double x, double y) {
        if (y < 1e-9) return 0;
        if (x > 4 - 1e-9) return 1;
        if (y > 3 - 1e-9) return 2;
        return 3;
    });
    std::vector<RBC> table(5);
    RVela s(m.get(), 5, table.data(), 0, nullptr);
    ASSERT_EQ(s.GetMeshData(), 0);
    REquationEval& e = *s.eval;
    e.currentGroup = 0;
    e.compile({"rho = 1000 - 0.3*T"});
    e.currentGroup = 5;
    e.compile({"lambda = 0.5 + 0.002*T*x"});
    e.currentGroup = 1;
    e.compile({"mu = 1e-3"});
    for (double v : {0.0, 80.0, 3.0, 5.0, 10.0, 2.0, 0.5, 0.0}) {
        RLocalVar g;
        g.name = "G000:V" + std::to_string(e.localVar.size());
        g.value = v;
        e.localVar.push_back(g);
    }
    for (RBC& b : s.bc)
        b.temp.varIndex = {0, 0, 1, 2, 3, 0, 0, 0, 0, 0};
    s.bc[1].temp.type = 1; // bottom fixed at 80
    s.bc[2].temp.type = 2; // right: 3 (80 - T) + 5
    s.heat = true;
    s.noFlow = true;
    s.delt = 0.1;
    for (int c = 0; c < s.nCell; ++c) {
        CVAR& v = s.cell[c].cur;
        v.T = 20.0 + 3.0 * s.cell[c].x - 2.0 * s.cell[c].y * s.cell[c].y;
        v.lambda = 0.5 + 0.002 * v.T * s.cell[c].x;
        v.rho = 1000 - 0.3 * v.T;
        v.Cp = 4000.0;
        v.H = 4000.0 * v.T;
        v.rhoH = v.rho * v.H;
        v.epsilon = 1.0;
    }
    // A made-up face velocity field; only its sharing between cells matters.
    for (int f = 0; f < s.nFace; ++f) {
        RVelaFace& fc = s.face[f];
        fc.cur[fvUf] = std::sin(1.0 + f);
        fc.cur[fvVf] = std::cos(2.0 * f);
        fc.cur[fvRhoUf] = 1000.0 * fc.cur[fvUf];
        fc.cur[fvRhoVf] = 1000.0 * fc.cur[fvVf];
    }
    s.CalcFaceTerm();
    s.CalcCellTerm();
    double heatIn = 0.0, massOut = 0.0, boundaryHeat = 0.0, boundaryMass = 0.0;
    for (int c = 0; c < s.nCell; ++c) {
        const RVelaCell& cl = s.cell[c];
        heatIn += cl.cur.heatCond * cl.area;
        massOut += cl.cur.massDiv * cl.area;
        for (int k = 0; k < 3; ++k) {
            if (cl.neighbor[k] >= 0) continue;
            const RVelaFace& f = s.face[cl.face[k]];
            const double L = cl.edgeLength[k];
            boundaryMass +=
                (cl.normal[k][0] * f.cur[fvRhoUf] + cl.normal[k][1] * f.cur[fvRhoVf]) * L;
            const auto& corner = s.nodeXY[cl.node[(k + 1) % 3]];
            const double dm =
                (corner[0] - cl.x) * cl.normal[k][0] + (corner[1] - cl.y) * cl.normal[k][1];
            if (cl.bcCode[k] == 1) boundaryHeat += (80.0 - cl.cur.T) / dm * cl.cur.lambda * L;
            if (cl.bcCode[k] == 2) boundaryHeat += (5.0 + 3.0 * (80.0 - cl.cur.T)) * L;
        }
    }
    EXPECT_NEAR(heatIn, boundaryHeat, 1e-9 * std::fabs(boundaryHeat));
    EXPECT_NEAR(massOut, boundaryMass, 1e-9 * 1000.0);
    EXPECT_GT(std::fabs(boundaryHeat), 1.0);
}
