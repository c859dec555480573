// Start state of a run: from the initial values of a fresh run, or from the
// restart file ".TVR" that every run leaves behind.
#include "solver/Restart.h"
#include "solver/VelaGroups.h"

#include "document/CommaText.h"
#include "equation/EquationEval.h"
#include "mesh/TriangleGradient.h"
#include "platform/TextFile.h"
#include "platform/NumberFormat.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Format;

namespace {

// rstin reads past this line without comparing its text, so the checks that refuse a foreign file
// rest on the head line after it.
constexpr const char* kRestartHead = "# Tarvo Restart File R1Format (TEncoding::ASCII)";

// Equation group numbers passed to evaluateGroup. They agree with the positions in kGroupName of
// solver/RunRoad.cpp, where the groups are compiled under the same numbers.
enum : int {
    gViscosity = 1,
    gSource = 4,
    gConductivity = 5,
    gHeatSource = 7,
    gScalarDiffusion = 8,
    gScalarSource = 9,
};

// Face values in the order the restart file holds them: one line of nine,
// one of eight.
constexpr int kFaceOrder[17] = {fvRhof,     fvRhoUBar, fvRhoVBar, fvUf,    fvVf,    fvRhoUf,
                                fvRhoVf,    fvConvX,   fvConvY,   fvDiffX, fvDiffY, fvGradDivX,
                                fvGradDivY, fvForceX,  fvForceY,  fvUBar,  fvVBar};

// Numbers are joined on a line without a separator, so the width has to supply the gap. The number
// 1.5 takes 20 characters and gets three leading blanks; a negative number with a three-digit
// exponent takes 22 and still leaves one. A narrower width would run two numbers together and
// readNumbers would count too few items.
std::string E23(double v) {
    return Format("%23.14E", v);
}

// A line of exactly `count` numbers, or nothing.
bool readNumbers(platform::TextReader& r, std::size_t count, double* out) {
    std::string line;
    if (!r.readLine(line)) return false;
    const std::vector<std::string> items = tarvo::SplitCommaText(line);
    if (items.size() != count) return false;
    // A bad item can stop this loop after earlier numbers were stored, so `out` has to be a buffer
    // that may be half filled, not the solver's own state.
    for (std::size_t i = 0; i < count; ++i)
        if (!platform::TryStrToFloat(items[i], out[i])) return false;
    return true;
}

} // namespace

// The order of lines is the file format: identification, head, one line per cell, two per face,
// then the scalar part if the run has scalars. rstin reads by position, so a change here needs the
// same change there.
void rstout(RVela& solver) {
    // rstin opens the plain name, so writing under the name with "$" does not disturb the file a
    // restart would read.
    const std::string path = solver.restartFileName + "$";
    platform::TextWriter w(path, platform::TextEncoding::ASCII(),
                           platform::TextWriter::Mode::Replace);
    if (!w.isOpen()) throw std::runtime_error("Cannot create file " + path + ": " + w.errorText());
    w.writeLine(kRestartHead);
    // The three counts let rstin recognise a file of another mesh. The two scales are the fifth
    // and sixth items, which rstin treats as optional.
    w.writeLine(
        Format("%23.14E,%d,%d,%d,%23.14E,%23.14E", solver.time, solver.nCell, solver.nNode,
               solver.nFace, solver.uScale, solver.qScale));
    for (int c = 0; c < solver.nCell; ++c) {
        const CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
        std::string line;
        for (double x :
             {v.p, v.u, v.v, v.T, v.convX, v.convY, v.diffX, v.diffY, v.gradDivX, v.gradDivY})
            line += E23(x);
        w.writeLine(line);
    }
    // Entries 0 to 8 of kFaceOrder make the first line and 9 to 16 the second, the same split
    // rstin expects.
    for (int f = 0; f < solver.nFace; ++f) {
        const double* fv = solver.face[static_cast<std::size_t>(f)].cur;
        std::string first, second;
        for (int i = 0; i < 9; ++i)
            first += E23(fv[kFaceOrder[i]]);
        for (int i = 9; i < 17; ++i)
            second += E23(fv[kFaceOrder[i]]);
        w.writeLine(first);
        w.writeLine(second);
    }
    if (solver.nUAS > 0) {
        // rstin takes the last word of this line as the number of scalars, so the count has to
        // stay at the end: "# UAS Value 2" gives 2.
        w.writeLine(Format("# UAS Value %d", solver.nUAS));
        std::string line;
        for (int s = 0; s < solver.nUAS; ++s)
            line += E23(solver.phiScale[static_cast<std::size_t>(s)]);
        w.writeLine(line);
        for (int c = 0; c < solver.nCell; ++c) {
            const CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
            line.clear();
            for (int s = 0; s < solver.nUAS; ++s)
                line += E23(v.phi[static_cast<std::size_t>(s)]);
            w.writeLine(line);
        }
    }
    // The single line writes are not checked; the status of close decides whether the file counts
    // as written.
    if (w.close() != platform::WriteStatus::Ok)
        throw std::runtime_error("Cannot write file " + path + ": " + w.errorText());
}

// Every line is read and checked before the solver takes any value of it, so
// a refused file leaves the state as it was (apart from the time). Only the
// scalar part is taken separately: after a refused scalar part the flow and
// temperature of the file stay.
int rstin(RVela& solver, int flowOnly) {
    platform::TextReader::Limits limits;
    // A scalar line takes 23 characters per scalar, so the allowance grows with their number: with
    // 10 scalars the limit is 65536 + 640 = 66176 bytes.
    limits.maxLineBytes = (1u << 16) + static_cast<std::size_t>(solver.nUAS) * 64u;
    platform::TextReader r(solver.restartFileName, platform::TextEncoding::ASCII(), false, limits);
    if (!r.isOpen()) return 2;

    std::string line;
    if (!r.readLine(line)) return 1; // identification
    if (!r.readLine(line)) return 1;
    const std::vector<std::string> head = tarvo::SplitCommaText(line);
    if (head.size() < 4) return 1;
    double fileTime = 0.0;
    if (!platform::TryStrToFloat(head[0], fileTime)) return 1;
    solver.time = solver.timeNew = flowOnly ? 0.0 : fileTime;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (!platform::TryStrToInt(head[static_cast<std::size_t>(i) + 1], counts[i])) return 1;
    // Cells and faces are stored without their numbers, just by position, so the values fit only a
    // mesh with the same counts.
    if (counts[0] != solver.nCell || counts[1] != solver.nNode || counts[2] != solver.nFace)
        return 1;
    // A head of four items has no scales: the solver keeps its own, and the scalar part is then
    // read without a scale line too. Five items are refused, since the two scales come as a pair.
    const bool scales = head.size() > 4;
    double fileUScale = solver.uScale, fileQScale = solver.qScale;
    if (scales) {
        if (head.size() < 6 || !platform::TryStrToFloat(head[4], fileUScale) ||
            !platform::TryStrToFloat(head[5], fileQScale))
            return 1;
    }

    std::vector<std::array<double, 10>> cellValues(static_cast<std::size_t>(solver.nCell));
    for (auto& values : cellValues)
        if (!readNumbers(r, 10, values.data())) return 1;
    std::vector<std::array<double, 17>> faceValues(static_cast<std::size_t>(solver.nFace));
    for (auto& values : faceValues)
        if (!readNumbers(r, 9, values.data()) || !readNumbers(r, 8, values.data() + 9)) return 1;

    for (int c = 0; c < solver.nCell; ++c) {
        CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
        const auto& x = cellValues[static_cast<std::size_t>(c)];
        v.p = x[0];
        v.u = x[1];
        v.v = x[2];
        // The file's temperature is still read and checked with flowOnly, but the value the caller
        // has already set stays.
        if (!flowOnly) v.T = x[3];
        v.convX = x[4];
        v.convY = x[5];
        v.diffX = x[6];
        v.diffY = x[7];
        v.gradDivX = x[8];
        v.gradDivY = x[9];
    }
    for (int f = 0; f < solver.nFace; ++f) {
        double* fv = solver.face[static_cast<std::size_t>(f)].cur;
        const auto& x = faceValues[static_cast<std::size_t>(f)];
        for (int i = 0; i < 17; ++i)
            fv[kFaceOrder[i]] = x[static_cast<std::size_t>(i)];
    }
    solver.uScale = fileUScale;
    solver.qScale = fileQScale;
    if (flowOnly) return 0;

    // The scalar part: a run with scalars needs it, with the same count.
    if (!r.readLine(line)) return (solver.nUAS > 0 || r.failed()) ? 1 : 0;
    const std::vector<std::string> uasHead = tarvo::SplitCommaText(line);
    // An empty line here counts as no scalar part, which is an error just for a run that has
    // scalars.
    if (uasHead.empty()) return solver.nUAS > 0 ? 1 : 0;
    int count = 0;
    if (!platform::TryStrToInt(uasHead.back(), count) || count != solver.nUAS) return 1;
    if (solver.nUAS == 0) return 0;
    // Starts as a copy, so that the current scales survive when the file has none. It must already
    // hold nUAS entries, because readNumbers writes that many into it.
    std::vector<double> scaleValues = solver.phiScale;
    if (scales && !readNumbers(r, static_cast<std::size_t>(solver.nUAS), scaleValues.data()))
        return 1;
    // Flat table, cell by cell: with 3 scalars, scalar 1 of cell 2 is at 2 * 3 + 1 = 7.
    std::vector<double> phiValues(static_cast<std::size_t>(solver.nCell) *
                                  static_cast<std::size_t>(solver.nUAS));
    for (int c = 0; c < solver.nCell; ++c)
        if (!readNumbers(r, static_cast<std::size_t>(solver.nUAS),
                         phiValues.data() + static_cast<std::size_t>(c) * solver.nUAS))
            return 1;
    solver.phiScale = scaleValues;
    for (int c = 0; c < solver.nCell; ++c) {
        CVAR& v = solver.cell[static_cast<std::size_t>(c)].cur;
        for (int s = 0; s < solver.nUAS; ++s)
            v.phi[static_cast<std::size_t>(s)] =
                phiValues[static_cast<std::size_t>(c) * solver.nUAS + static_cast<std::size_t>(s)];
    }
    return 0;
}

// Builds the start state in order: cell values and properties, scalar gradients, the flow from the
// restart file if noFlow is set, face history, face terms. `values` may be null, which means
// zeros; otherwise it needs nCell entries. The result is 1 just when noFlow is set and the restart
// file cannot be read.
int RVela::InitCondition(RInitialValue* values) {
    time = timeNew = 0.0;
    for (int c = 0; c < nCell; ++c) {
        RVelaCell& cl = cell[static_cast<std::size_t>(c)];
        CVAR& v = cl.cur;
        v.convX = v.convY = v.diffX = v.diffY = v.gradDivX = v.gradDivY = 0.0;
        v.force[0] = v.force[1] = 0.0;
        v.dpdx = v.dpdy = 0.0;
        // The evaluateGroup calls below are given no cell number. This call names the cell, so it
        // has to come before them.
        SetCellVarAddress(c);
        const RInitialValue* iv = values ? &values[c] : nullptr;
        v.p = 0.0;
        // Region codes from 1000 up are solids; their velocity is forced to zero whatever the
        // initial values say.
        const bool solid = cl.region > 999;
        v.u = (iv && !solid) ? iv->u : 0.0;
        v.v = (iv && !solid) ? iv->v : 0.0;
        v.T = iv ? iv->T : 0.0;
        for (int s = 0; s < nUAS; ++s)
            v.phi[static_cast<std::size_t>(s)] =
                (iv && static_cast<std::size_t>(s) < iv->phi.size())
                    ? iv->phi[static_cast<std::size_t>(s)]
                    : 0.0;
        // Density comes first because the momentum and rhoH products need it, and the enthalpy has
        // to be known before rhoH is formed and handed to CalcTemp2.
        v.rho = rhoByT(v.T, c);
        v.epsilon = epsByT(v.T);
        v.rhoU = v.u * v.rho;
        v.rhoV = v.v * v.rho;
        v.H = enthalpyByT(v.T);
        v.rhoH = v.H * v.rho;
        CalcTemp2(v.rhoH, c, v.rho, v.H, v.Cp, v.T, v.epsilon, v.heatNonlinearity);
        evaluateGroup<gViscosity>();
        evaluateGroup<gConductivity>();
        evaluateGroup<gSource>();
        evaluateGroup<gHeatSource>();
        if (nUAS > 0) {
            for (int s = 0; s < nUAS; ++s) {
                const std::size_t k = static_cast<std::size_t>(s);
                // A scalar of type 0 is carried per volume, the others as they are: with rho 1.2
                // and phi 0.5 the entry is 0.6 for type 0 and 0.5 otherwise.
                v.phiCons[k] = uas[k].type == 0 ? v.rho * v.phi[k] : v.phi[k];
            }
            evaluateGroup<gScalarDiffusion>();
            evaluateGroup<gScalarSource>();
        }
    }

    // Scalar gradients through one point per edge: the neighbour's centroid,
    // or on the boundary the centroid mirrored at the edge with the cell's value.
    for (int c = 0; c < nCell && nUAS > 0; ++c) {
        // This needs a second pass over the cells: a neighbour with a higher number gets its phi
        // only later in the first pass.
        RVelaCell& cl = cell[static_cast<std::size_t>(c)];
        double x[3], y[3];
        int nb[3];
        for (int k = 0; k < 3; ++k) {
            nb[k] = cl.neighbor[k];
            if (nb[k] >= 0) {
                x[k] = cell[static_cast<std::size_t>(nb[k])].x;
                y[k] = cell[static_cast<std::size_t>(nb[k])].y;
            } else {
                // Node (k + 1) % 3 serves as a point on edge k, and dm is the distance from the
                // centroid to the edge along the normal, which must have unit length. With the
                // centroid at (0, 0), normal (1, 0) and the edge at x = 0.5, dm is 0.5 and the
                // mirrored point (1, 0).
                const auto& p = nodeXY[static_cast<std::size_t>(cl.node[(k + 1) % 3])];
                const double nx = cl.normal[k][0], ny = cl.normal[k][1];
                const double dm = (p[0] - cl.x) * nx + (p[1] - cl.y) * ny;
                x[k] = cl.x + 2.0 * dm * nx;
                y[k] = cl.y + 2.0 * dm * ny;
            }
        }
        for (int s = 0; s < nUAS; ++s) {
            const std::size_t k = static_cast<std::size_t>(s);
            double f[3];
            for (int e = 0; e < 3; ++e)
                f[e] =
                    nb[e] >= 0 ? cell[static_cast<std::size_t>(nb[e])].cur.phi[k] : cl.cur.phi[k];
            gradient(x, y, f, cl.cur.dphidx[k], cl.cur.dphidy[k]);
        }
    }

    // The temperature and scalars set above stay, since flowOnly is 1. The velocities are
    // replaced, so the momentum has to be formed again with the density of the initial
    // temperature.
    if (noFlow) {
        if (rstin(*this, 1) != 0) return 1;
        for (RVelaCell& cl : cell) {
            cl.cur.rhoU = cl.cur.u * cl.cur.rho;
            cl.cur.rhoV = cl.cur.v * cl.cur.rho;
        }
    }
    for (RVelaFace& fc : face) {
        fc.prev[fvUBar] = 0.0;
        fc.prev[fvVBar] = 0.0;
        // A fresh flow has no earlier mass flux and starts from zero; a flow taken from the file
        // uses its stored flux as the previous one.
        fc.prev[fvRhoUBar] = noFlow ? fc.cur[fvRhoUBar] : 0.0;
        fc.prev[fvRhoVBar] = noFlow ? fc.cur[fvRhoVBar] : 0.0;
        fc.marker = -1;
        fc.flipCount = 0;
    }
    CalcFaceTerm();
    return 0;
}

// Rebuilds what the restart file does not hold, such as density, enthalpy, momentum and the
// property groups, from the values it does. It has to follow a successful rstin with flowOnly 0,
// as it relies on the temperature and scalars read there.
void RVela::RestartCondition() {
    for (int c = 0; c < nCell; ++c) {
        CVAR& v = cell[static_cast<std::size_t>(c)].cur;
        SetCellVarAddress(c);
        v.rho = rhoByT(v.T, c);
        v.epsilon = epsByT(v.T);
        v.rhoU = v.u * v.rho;
        v.rhoV = v.v * v.rho;
        v.H = enthalpyByT(v.T);
        v.rhoH = v.H * v.rho;
        CalcTemp2(v.rhoH, c, v.rho, v.H, v.Cp, v.T, v.epsilon, v.heatNonlinearity);
        evaluateGroup<gViscosity>();
        evaluateGroup<gConductivity>();
        evaluateGroup<gSource>();
        evaluateGroup<gHeatSource>();
        for (int s = 0; s < nUAS; ++s) {
            const std::size_t k = static_cast<std::size_t>(s);
            v.phiCons[k] = uas[k].type == 0 ? v.rho * v.phi[k] : v.phi[k];
            evaluateGroup<gScalarDiffusion>();
            evaluateGroup<gScalarSource>();
        }
    }
    for (RVelaFace& fc : face) {
        fc.prev[fvUBar] = 0.0;
        fc.prev[fvVBar] = 0.0;
        // Unlike a fresh start, the stored mass flux becomes the previous value, so the run goes
        // on from it instead of from zero.
        fc.prev[fvRhoUBar] = fc.cur[fvRhoUBar];
        fc.prev[fvRhoVBar] = fc.cur[fvRhoVBar];
        fc.marker = -1;
        fc.flipCount = 0;
    }
    CalcFaceTerm();
}
