/*
 * Turns a solver frame into a picture of mesh edges and one arrow per cell, showing velocity when
 * the flow was solved and heat flux otherwise. VelocityPicture collects the edges and the longest
 * face, gets the vectors from VelocityVectors, and scales them so that the longest arrow suits the
 * mesh. The overloads without a frame take one from the solver's present state and go the same
 * way. Geometry comes from RVela and field values from the frame, so their sizes are reconciled
 * before cells are walked.
 */
#include "editor/VelocityPicture.h"

#include "platform/NumberFormat.h"
#include "solver/RunThreads.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

bool finite2(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// The heat flux of cell c from the frame's level; the frame's boundary
// values stand for the GLOBAL variables of the condition texts.
std::array<double, 2> heatFluxOf(const RVela& v, const RVelocityFrame& fr, size_t c) {
    const RVelaCell& cl = v.cell[c];
    const double Tc = fr.T[c], lc = fr.lambda[c], Ac = cl.area;
    const size_t n = fr.T.size();
    double fx = 0, fy = 0;
    for (int k = 0; k < 3; ++k) {
        const double nx = cl.normal[k][0], ny = cl.normal[k][1];
        const int f = cl.face[k];
        const int nb = cl.neighbor[k];
        const bool hasNb = nb >= 0 && static_cast<size_t>(nb) < n;
        int type = 0;
        const std::array<double, 3>* values = nullptr;
        if (f >= 0 && static_cast<size_t>(f) < v.face.size()) {
            const int code = v.face[static_cast<size_t>(f)].bcCode;
            if (code >= 0 && static_cast<size_t>(code) < v.bc.size() &&
                static_cast<size_t>(code) < fr.tempBC.size()) {
                // The type and the values are set together, so a type of 1 or 2 guarantees that
                // values is not null below.
                type = v.bc[static_cast<size_t>(code)].temp.type;
                values = &fr.tempBC[static_cast<size_t>(code)];
            }
        }
        if (type == 1) {
            const int node = cl.node[(k + 1) % 3];
            if (node < 0 || static_cast<size_t>(node) >= v.nodeXY.size()) continue;
            const auto& N = v.nodeXY[static_cast<size_t>(node)];
            // Distance from the cell centre to the face, measured along the normal with a node
            // taken as lying on that face. With conductivity 2, a face 10 degrees hotter and d =
            // 0.5, q is 40.
            const double d = (N[0] - cl.x) * nx + (N[1] - cl.y) * ny;
            const double q = lc * ((*values)[0] - Tc) / d;
            fx -= q * nx;
            fy -= q * ny;
        } else if (type == 2) {
            // A cell across the face supplies the reference temperature; the condition's own value
            // serves only where there is none.
            const double Tref = hasNb ? fr.T[static_cast<size_t>(nb)] : (*values)[0];
            const double q = (*values)[1] * (Tref - Tc) + (*values)[2];
            fx -= q * nx;
            // A face of any other type without a neighbour adds nothing to the flux.
            fy -= q * ny;
        } else if (hasNb) {
            const RVelaCell& o = v.cell[static_cast<size_t>(nb)];
            const double ln = fr.lambda[static_cast<size_t>(nb)], An = o.area;
            const double D = Ac * ln + An * lc;
            // Skips the face when both conductivities are zero, or NaN turns up, before D is used
            // as a divisor.
            if (!(D > 0)) continue;
            // A harmonic mean weighted by the cell areas, so the poorer conductor dominates: equal
            // areas with conductivities 1 and 3 give 1 * 3 * 2 / 4 = 1.5, and equal conductivities
            // give that same value.
            const double le = lc * ln * (Ac + An) / D;
            const double d = (o.x - cl.x) * nx + (o.y - cl.y) * ny;
            const double q = le * (fr.T[static_cast<size_t>(nb)] - Tc) / d;
            fx -= q * nx;
            fy -= q * ny;
        }
    }
    return {fx, fy};
}

// The cells a frame and the geometry have in common.
size_t frameCells(const RVela& v, const RVelocityFrame& fr) {
    // The smallest of all the sizes wins, so a frame taken from another mesh size cannot index
    // past either side. A negative nCell counts as zero.
    size_t n = std::min(v.cell.size(), static_cast<size_t>(std::max(v.nCell, 0)));
    for (const std::vector<double>* a : {&fr.u, &fr.v, &fr.T, &fr.lambda})
        n = std::min(n, a->size());
    return n;
}

} // namespace

std::string TimeText(double time) {
    return platform::Format("time=%15.7E", time);
}

void VelocityVectors(const RVela& v, const RVelocityFrame& fr, bool heatFlux,
                     std::vector<std::array<double, 2>>& out) {
    const size_t n = frameCells(v, fr);
    out.assign(n, {0.0, 0.0});
    for (size_t c = 0; c < n; ++c) {
        const std::array<double, 2> w =
            heatFlux ? heatFluxOf(v, fr, c) : std::array<double, 2>{fr.u[c], fr.v[c]};
        // A degenerate cell gives inf or NaN: it must not wipe out the scale.
        out[c] = finite2(w[0], w[1]) && std::isfinite(std::hypot(w[0], w[1]))
                     ? w
                     : std::array<double, 2>{0.0, 0.0};
    }
}

void VelocityPicture(const RVela& v, const RVelocityFrame& fr, RVelocityPicture& pic,
                     std::vector<std::array<double, 2>>& vectors) {
    pic = RVelocityPicture{};
    // Serial 0 marks a frame that holds nothing: the picture comes back empty, while vectors keeps
    // its earlier contents.
    if (fr.serial == 0) return;
    pic.serial = fr.serial;
    pic.time = fr.time;
    pic.heatFlux = !fr.flowSolved;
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
        // One infinite length would make the scale, and with it all arrows, useless.
        if (std::isfinite(fc.length)) L = std::max(L, fc.length);
    }
    pic.longestFace = L;
    VelocityVectors(v, fr, pic.heatFlux, vectors);
    double M = 0;
    for (const auto& w : vectors)
        M = std::max(M, std::hypot(w[0], w[1]));
    // With all vectors zero this avoids dividing by zero; the arrows then have no length and no
    // head.
    if (M == 0) M = 1;
    // The longest arrow comes out at 1.3 times the longest face. For L = 2 and M = 4 the scale is
    // 0.65, and the vector of length 4 is drawn 2.6 long.
    const double s = L / M * 1.3;
    pic.scale = s;
    pic.arrows.reserve(vectors.size());
    for (size_t c = 0; c < vectors.size(); ++c) {
        const RVelaCell& cl = v.cell[c];
        // A skipped cell gets no arrow, so positions in arrows need not match cell numbers, as
        // those in vectors do.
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
            // The two barbs sit 70 percent along the arrow and 15 percent of its length to either
            // side. An arrow from (0,0) to (10,0) has them at (7, 1.5) and (7, -1.5).
            a.ax = a.px + o * (0.7 * dx - 0.15 * dy);
            a.ay = a.py + o * (0.7 * dy + 0.15 * dx);
            a.bx = a.px + o * (0.7 * dx + 0.15 * dy);
            a.by = a.py + o * (0.7 * dy - 0.15 * dx);
        }
        pic.arrows.push_back(a);
    }
    pic.timeText = TimeText(fr.time);
}

namespace {

RVelocityFrame frameOf(const RVela& v) {
    RVelocityFrame fr;
    TakeVelocityFrame(v, fr);
    // Any serial but 0 will do here; with 0 VelocityPicture would return an empty picture.
    fr.serial = 1;
    return fr;
}

} // namespace

void VelocityVectors(const RVela& v, bool heatFlux, std::vector<std::array<double, 2>>& out) {
    VelocityVectors(v, frameOf(v), heatFlux, out);
}

void VelocityPicture(const RVela& v, RVelocityPicture& pic,
                     std::vector<std::array<double, 2>>& vectors) {
    VelocityPicture(v, frameOf(v), pic, vectors);
}

} // namespace editor
