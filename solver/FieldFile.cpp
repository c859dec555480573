// The field file ".TVO": the mesh header written when a fresh run starts and
// one record appended per output time. The result readers split every line
// on blanks and commas, so integer fields that fill their width get a blank.
#include "solver/FieldFile.h"
#include "solver/VelaLanes.h"

#include "document/VersionInfo.h"
#include "mesh/TriangleGradient.h"
#include "platform/TextFile.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Format;
using platform::IntField;

namespace {

std::string E23(double v) {
    return Format("%23.14E", v);
}

// Throws when the writer could not be made or a write failed; the caller (the
// run road or the solver thread) reports it.
void finish(platform::TextWriter& w, const std::string& path) {
    if (w.close() != platform::WriteStatus::Ok)
        throw std::runtime_error("Cannot write file " + path + ": " + w.errorText());
}

void requireOpen(const platform::TextWriter& w, const std::string& path) {
    if (!w.isOpen()) throw std::runtime_error("Cannot create file " + path + ": " + w.errorText());
}

// Lines of `count` items, line(i) formatted on the worker lanes in fixed
// blocks and written in item order; a bounded number of blocks at a time, so
// that the text held at once stays small.
template <class F>
void writeLines(platform::TextWriter& w, int count, F&& line) {
    constexpr int kLines = 128;
    constexpr int kBlocksAtOnce = 16;
    std::vector<std::string> text(kBlocksAtOnce);
    for (int first = 0; first < count; first += kLines * kBlocksAtOnce) {
        const int n = std::min(count - first, kLines * kBlocksAtOnce);
        vela::ForRange(n, kLines, [&](int, int begin, int end) {
            std::string& t = text[static_cast<std::size_t>(begin / kLines)];
            t.clear();
            for (int i = first + begin; i < first + end; ++i) {
                t += line(i);
                t += "\r\n";
            }
        });
        for (int b = 0; b < vela::BlockCount(n, kLines); ++b)
            w.write(text[static_cast<std::size_t>(b)]);
    }
}

} // namespace

void figout(RVela& solver) {
    const std::string path = solver.fieldFileName + "$";
    platform::TextWriter w(path, platform::TextEncoding::ANSI(),
                           platform::TextWriter::Mode::Replace);
    requireOpen(w, path);
    w.writeLine(Format("%08d", VersionInfo(std::string())));
    w.writeLine(Format("%d %d %d %d", solver.flowSolved ? 1 : 0, solver.heat ? 1 : 0,
                       solver.method, solver.nUAS));
    w.writeLine(Format("%d,%d,%d", solver.nNode, solver.nCell, solver.nFace));
    writeLines(w, solver.nNode, [&](int i) {
        const RVelaNode& n = solver.node[static_cast<std::size_t>(i)];
        std::string line = IntField(i, 5);
        line += E23(solver.nodeXY[static_cast<std::size_t>(i)][0]);
        line += E23(solver.nodeXY[static_cast<std::size_t>(i)][1]);
        line += E23(n.area);
        line += IntField(n.interior, 6);
        const int count =
            std::min<int>(n.nCell, static_cast<int>(std::min(n.cellList.size(), n.corner.size())));
        line += IntField(count, 6);
        for (int k = 0; k < count; ++k) {
            line += IntField(n.cellList[static_cast<std::size_t>(k)], 6);
            line += IntField(n.corner[static_cast<std::size_t>(k)], 6);
        }
        return line;
    });
    writeLines(w, solver.nCell, [&](int c) {
        const RVelaCell& cl = solver.cell[static_cast<std::size_t>(c)];
        std::string line = IntField(c, 5);
        for (int k = 0; k < 3; ++k)
            line += IntField(cl.node[k], 6);
        for (int k = 0; k < 3; ++k)
            line += IntField(cl.neighbor[k], 6);
        for (int k = 0; k < 3; ++k)
            line += IntField(cl.face[k], 6);
        line += E23(cl.x);
        line += E23(cl.y);
        line += E23(cl.area);
        line += IntField(cl.region, 6);
        return line;
    });
    writeLines(w, solver.nFace, [&](int f) {
        const RVelaFace& fc = solver.face[static_cast<std::size_t>(f)];
        return Format("%d,%d,%d,%d,%d,%d", f, fc.node[0], fc.node[1], fc.bcCode, fc.cell,
                      fc.neighbor);
    });
    finish(w, path);
}

namespace {
// Which face values a record carries as uf, vf, rhoUf, rhoVf. A fresh start
// state keeps in its interpolated ones (uBar ...) the initial field with the
// boundary conditions; without flow the face values read at the start hold.
struct RecordFaceValues {
    int u = fvUf, v = fvVf, rhoU = fvRhoUf, rhoV = fvRhoVf;
};
RecordFaceValues recordFaceValues(bool startState, bool noFlow) {
    if (!startState || noFlow) return {};
    return {fvUBar, fvVBar, fvRhoUBar, fvRhoVBar};
}
} // namespace

void CalcVorticity(RVela& solver, bool startState) {
    const RecordFaceValues fvIndex = recordFaceValues(startState, solver.noFlow);
    solver.densityRate = 0.0;
    solver.vorticity.resize(static_cast<std::size_t>(solver.nCell), 0.0);
    // Maxima per block, then over the blocks.
    const int blocks = vela::BlockCount(solver.nCell, vela::kCellBlock);
    std::vector<double> rates(static_cast<std::size_t>(blocks), 0.0);
    cellBlocks(solver.nCell, rates.data(), 1, [&](int begin, int end, double* blockRate) {
    for (int c = begin; c < end; ++c) {
        const RVelaCell& cl = solver.cell[static_cast<std::size_t>(c)];
        double x[3], y[3], uf[3], vf[3];
        for (int k = 0; k < 3; ++k) {
            const RVelaFace& fc = solver.face[static_cast<std::size_t>(cl.face[k])];
            const auto& a = solver.nodeXY[static_cast<std::size_t>(fc.node[0])];
            const auto& b = solver.nodeXY[static_cast<std::size_t>(fc.node[1])];
            x[k] = 0.5 * (a[0] + b[0]);
            y[k] = 0.5 * (a[1] + b[1]);
            uf[k] = fc.cur[fvIndex.u];
            vf[k] = fc.cur[fvIndex.v];
        }
        double dvdx = 0.0, dvdy = 0.0, dudx = 0.0, dudy = 0.0;
        gradient(x, y, vf, dvdx, dvdy);
        gradient(x, y, uf, dudx, dudy);
        solver.vorticity[static_cast<std::size_t>(c)] = dvdx - dudy;
        // Before the first step the previous level is empty and the scale is
        // still 0: no change of density is recorded then.
        const double rho = cl.cur.rho;
        if (solver.delt > 0.0 && solver.uScale > 0.0 && rho != 0.0) {
            const double r =
                std::fabs(rho - cl.prev.rho) / solver.delt / std::fabs(rho) / solver.uScale;
            if (std::isfinite(r)) *blockRate = std::max(*blockRate, r);
        }
    }
    });
    for (double r : rates)
        solver.densityRate = std::max(solver.densityRate, r);
}

void filout(RVela& solver, bool startState) {
    CalcVorticity(solver, startState);
    const RecordFaceValues fvIndex = recordFaceValues(startState, solver.noFlow);
    const std::string path = solver.fieldFileName + "$";
    platform::TextWriter w(path, platform::TextEncoding::ANSI(),
                           platform::TextWriter::Mode::Append);
    requireOpen(w, path);
    w.writeLine(Format("time=%15.7E", solver.time));
    w.writeLine(Format("0,0,1,%d", solver.densityRate > 1e-5 ? 1 : 0));
    w.writeLine("flow field");
    writeLines(w, solver.nCell, [&](int c) {
        const CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
        std::string line = IntField(c, 5);
        for (double x : {v.p, v.rho, v.u, v.v, v.S, solver.vorticity[static_cast<std::size_t>(c)],
                         v.epsilon, v.mu, v.force[0], v.force[1]})
            line += E23(x);
        return line;
    });
    writeLines(w, solver.nFace, [&](int f) {
        const double* fv = solver.face[static_cast<std::size_t>(f)].cur;
        return IntField(f, 5) + E23(fv[fvIndex.u]) + E23(fv[fvIndex.v]) + E23(fv[fvIndex.rhoU]) +
               E23(fv[fvIndex.rhoV]);
    });
    w.writeLine("1,0,1,1");
    w.writeLine("temperature");
    writeLines(w, solver.nCell, [&](int c) {
        const CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
        return IntField(c, 5) + E23(v.T) + E23(v.lambda) + E23(v.q) + E23(v.H) + E23(v.Cp);
    });
    for (int s = 0; s < solver.nUAS; ++s) {
        const RUAS& u = solver.uas[static_cast<std::size_t>(s)];
        w.writeLine(Format("%d,%d,%d,%d", 2, u.type, u.convection, u.timeDependency));
        w.writeLine(u.name);
        writeLines(w, solver.nCell, [&](int c) {
            const CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
            return IntField(c, 5) + E23(v.phi[static_cast<std::size_t>(s)]) +
                   E23(v.cphi[static_cast<std::size_t>(s)]) +
                   E23(v.Sphi[static_cast<std::size_t>(s)]);
        });
    }
    w.writeLine("-1,-1,-1,-1");
    finish(w, path);
    solver.resultPending = 0;
}
