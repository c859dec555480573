#pragma once
// Helpers of the heat and scalar verification cases: scalar conditions of a
// boundary code, and the heat that crosses the boundary faces of one code as
// the solver's boundary term computes it.
#include "verify_support.h"

#include <cmath>
#include <memory>
#include <vector>

namespace verify {

// Condition of scalar k at a boundary code: kind 1 "Fixed" (phi0) or 2 "Flux"
// (phi0, alpha, beta). The scalar array is made here, so call this before
// building the case.
inline void setPhi(RBC& b, int nUAS, int k, int kind, const char* phi0, const char* alpha = "0",
                   const char* beta = "0") {
    if (!b.phi) b.phi = std::make_shared<std::vector<RBoundarySet>>(nUAS);
    RBoundarySet& p = (*b.phi)[static_cast<std::size_t>(k)];
    p.type = kind;
    p.expr[2] = phi0;
    p.expr[3] = alpha;
    p.expr[4] = beta;
}

// Distance from the centroid of cell c to the line of its edge k, the
// distance the boundary terms of the solver conduct across.
inline double edgeDistance(const RVela& s, const RVelaCell& cl, int k) {
    const auto& corner = s.nodeXY[static_cast<std::size_t>(cl.node[(k + 1) % 3])];
    return (corner[0] - cl.x) * cl.normal[k][0] + (corner[1] - cl.y) * cl.normal[k][1];
}

// Heat entering the domain through the boundary faces of a code whose
// temperature is "Fixed" at T0: lambda of the cell times (T0 - T of the cell)
// over the centroid's distance to the face, times epsilon, length and face
// factor, as the cell's conduction term takes it. Also counts the faces.
struct WallHeat {
    double heat = 0.0;
    double length = 0.0;
    int faces = 0;
};

inline WallHeat fixedWallHeat(const RVela& s, int code) {
    WallHeat w;
    const double T0 = s.G(s.bc.at(static_cast<std::size_t>(code)).temp, 2);
    for (int f = 0; f < s.nFace; ++f) {
        const RVelaFace& fc = s.face[static_cast<std::size_t>(f)];
        if (fc.neighbor >= 0 || fc.bcCode != code) continue;
        const RVelaCell& cl = s.cell[static_cast<std::size_t>(fc.cell)];
        const double dm = edgeDistance(s, cl, fc.edge);
        const double L = cl.edgeLength[fc.edge];
        w.heat += (T0 - cl.cur.T) / dm * cl.cur.lambda * cl.cur.epsilon * L * s.faceFactor(f);
        w.length += L;
        ++w.faces;
    }
    return w;
}

} // namespace verify
