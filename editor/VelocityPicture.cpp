#include "editor/VelocityPicture.h"

#include "platform/NumberFormat.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

bool finite2(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// The heat flux of cell c from the previous level; throws when a boundary
// text has no variable.
std::array<double, 2> heatFluxOf(const RVela& v, size_t c) {
    const RVelaCell& cl = v.cell[c];
    const double Tc = cl.prev.T, lc = cl.prev.lambda, Ac = cl.area;
    double fx = 0, fy = 0;
    for (int k = 0; k < 3; ++k) {
        const double nx = cl.normal[k][0], ny = cl.normal[k][1];
        const int f = cl.face[k];
        const int nb = cl.neighbor[k];
        const bool hasNb = nb >= 0 && static_cast<size_t>(nb) < v.cell.size();
        int type = 0;
        const RBoundarySet* temp = nullptr;
        if (f >= 0 && static_cast<size_t>(f) < v.face.size()) {
            const int code = v.face[static_cast<size_t>(f)].bcCode;
            if (code >= 0 && static_cast<size_t>(code) < v.bc.size()) {
                temp = &v.bc[static_cast<size_t>(code)].temp;
                type = temp->type;
            }
        }
        if (type == 1) {
            const int node = cl.node[(k + 1) % 3];
            if (node < 0 || static_cast<size_t>(node) >= v.nodeXY.size()) continue;
            const auto& N = v.nodeXY[static_cast<size_t>(node)];
            const double d = (N[0] - cl.x) * nx + (N[1] - cl.y) * ny;
            const double q = lc * (v.G(*temp, 2) - Tc) / d;
            fx -= q * nx;
            fy -= q * ny;
        } else if (type == 2) {
            const double Tref = hasNb ? v.cell[static_cast<size_t>(nb)].prev.T : v.G(*temp, 2);
            const double q = v.G(*temp, 3) * (Tref - Tc) + v.G(*temp, 4);
            fx -= q * nx;
            fy -= q * ny;
        } else if (hasNb) {
            const RVelaCell& n = v.cell[static_cast<size_t>(nb)];
            const double ln = n.prev.lambda, An = n.area;
            const double D = Ac * ln + An * lc;
            if (!(D > 0)) continue;
            const double le = lc * ln * (Ac + An) / D;
            const double d = (n.x - cl.x) * nx + (n.y - cl.y) * ny;
            const double q = le * (n.prev.T - Tc) / d;
            fx -= q * nx;
            fy -= q * ny;
        }
    }
    return {fx, fy};
}

} // namespace

std::string TimeText(double time) {
    return platform::Format("time=%15.7E", time);
}

void VelocityVectors(const RVela& v, bool heatFlux, std::vector<std::array<double, 2>>& out) {
    const size_t n = std::min(v.cell.size(), static_cast<size_t>(std::max(v.nCell, 0)));
    out.assign(n, {0.0, 0.0});
    for (size_t c = 0; c < n; ++c) {
        std::array<double, 2> w{0.0, 0.0};
        if (!heatFlux) {
            w = {v.cell[c].prev.u, v.cell[c].prev.v};
        } else {
            try {
                w = heatFluxOf(v, c);
            } catch (const std::exception&) {
                w = {0.0, 0.0};
            }
        }
        // A degenerate cell gives inf or NaN: it must not wipe out the scale.
        if (!finite2(w[0], w[1]) || !std::isfinite(std::hypot(w[0], w[1]))) w = {0.0, 0.0};
        out[c] = w;
    }
}

void VelocityPicture(const RVela& v, RVelocityPicture& pic,
                     std::vector<std::array<double, 2>>& vectors) {
    pic.edges.clear();
    pic.arrows.clear();
    pic.heatFlux = !v.flowSolved;
    double L = 0;
    const size_t nf = std::min(v.face.size(), static_cast<size_t>(std::max(v.nFace, 0)));
    for (size_t f = 0; f < nf; ++f) {
        const RVelaFace& fc = v.face[f];
        const int a = fc.node[0], b = fc.node[1];
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= v.nodeXY.size() ||
            static_cast<size_t>(b) >= v.nodeXY.size())
            continue;
        const auto& A = v.nodeXY[static_cast<size_t>(a)];
        const auto& B = v.nodeXY[static_cast<size_t>(b)];
        pic.edges.push_back({A[0], A[1], B[0], B[1]});
        if (std::isfinite(fc.length)) L = std::max(L, fc.length);
    }
    pic.longestFace = L;
    VelocityVectors(v, pic.heatFlux, vectors);
    double M = 0;
    for (const auto& w : vectors)
        M = std::max(M, std::hypot(w[0], w[1]));
    if (M == 0) M = 1;
    const double s = L / M * 1.3;
    pic.scale = s;
    pic.arrows.reserve(vectors.size());
    for (size_t c = 0; c < vectors.size(); ++c) {
        const RVelaCell& cl = v.cell[c];
        if (!finite2(cl.x, cl.y)) continue;
        RVelocityArrow a;
        a.px = cl.x;
        a.py = cl.y;
        a.qx = cl.x + s * vectors[c][0];
        a.qy = cl.y + s * vectors[c][1];
        const double o = std::hypot(a.qx - a.px, a.qy - a.py);
        if (o > 0 && std::isfinite(o)) {
            const double dx = (a.qx - a.px) / o, dy = (a.qy - a.py) / o;
            a.head = true;
            a.ax = a.px + o * (0.7 * dx - 0.15 * dy);
            a.ay = a.py + o * (0.7 * dy + 0.15 * dx);
            a.bx = a.px + o * (0.7 * dx + 0.15 * dy);
            a.by = a.py + o * (0.7 * dy - 0.15 * dx);
        }
        pic.arrows.push_back(a);
    }
    pic.timeText = TimeText(v.time);
}

} // namespace editor
