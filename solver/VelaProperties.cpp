// Material properties from the equation groups and the thermal relations
// built on the enthalpy group.
#include "solver/Vela.h"
#include "solver/VelaGroups.h"

#include "equation/EquationEval.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// Equation group numbers, used as template arguments of evaluateAt and evaluateGroup, so they have
// to be compile-time constants.
enum : int {
    gDensity = 0,
    gViscosity = 1,
    gPorosity = 2,
    gSource = 4,
    gConductivity = 5,
    gEnthalpy = 6,
    gHeatSource = 7,
    gScalarDiffusion = 8,
    gScalarSource = 9,
};
// Codes under which the evaluator's variables are bound. The second index is 0 for all of them
// here except rcPhi, where scalar k sits at k + 1.
enum : int {
    rcU = 4,
    rcV = 5,
    rcRho = 7,
    rcEpsilon = 9,
    rcT = 12,
    rcLambda = 13,
    rcH = 15,
    rcQ = 16,
    rcPhi = 17,
};

// Saves one binding and puts it back when leaving the scope, also on an
// exception from the evaluation in between.
class Rebind {
public:
    // The old address is read in the initialiser list, before the body replaces it. The target
    // must outlive this object, and nested objects undo their bindings in reverse order.
    Rebind(REquationEval& e, int code, int index, double* to)
        : e_(e), code_(code), index_(index), saved_(e.GetVariableAddress(code, index)) {
        e_.SetVariableAddress(code_, index_, to);
    }
    ~Rebind() { e_.SetVariableAddress(code_, index_, saved_); }
    Rebind(const Rebind&) = delete;
    Rebind& operator=(const Rebind&) = delete;

private:
    REquationEval& e_;
    int code_;
    int index_;
    double* saved_;
};
} // namespace

// Evaluates a group with temperature and result bound to locals, so the values bound before stay
// untouched. If the group assigns nothing to the target, start comes back. All other inputs are
// read through the current bindings, so the caller must have bound the right cell first.
template <int group>
double RVela::evaluateAt(int targetCode, int targetIndex, double T, double start) {
    double tTemp = T;
    double result = start;
    Rebind bindT(ev(), rcT, 0, &tTemp);
    Rebind bindTarget(ev(), targetCode, targetIndex, &result);
    evaluateGroup<group>();
    return result;
}

// The index c supplies only the starting value; the other inputs of the density come from
// whichever cell is bound.
double RVela::rhoByT(double T, int c) {
    return evaluateAt<gDensity>(rcRho, 0, T, cell.at(static_cast<std::size_t>(c)).cur.rho);
}

// Porosity is 1 without a bound cell or where regionValue exceeds 999.5, and the group is then not
// evaluated.
double RVela::epsByT(double T) {
    const int bound = lane().boundCell;
    if (bound < 0) return 1.0;
    const RVelaCell& cl = cell[static_cast<std::size_t>(bound)];
    if (cl.regionValue > 999.5) return 1.0;
    return evaluateAt<gPorosity>(rcEpsilon, 0, T, cl.cur.epsilon);
}

// Starting from T makes enthalpy equal temperature when the group assigns none.
double RVela::enthalpyByT(double T) {
    return evaluateAt<gEnthalpy>(rcH, 0, T, T);
}

// The relation can try temperatures freely, since each callback works on temporary bindings.
// Density starts from cell c but porosity from the lane's bound cell, so c must be the bound cell.
void RVela::CalcTemp2(double E, int c, double rho, double& H, double& Cp, double& T,
                      double& epsilon, double& nonlinearity) {
    CalcTemp2Relation(
        E, rho, [&](double t) { return enthalpyByT(t); }, [&](double t) { return rhoByT(t, c); },
        [&](double t) { return epsByT(t); }, H, Cp, T, epsilon, nonlinearity, eps);
}

// A missing list or an index outside it throws, so callers can use the returned reference without
// a check.
const RBoundarySet& RVela::scalarCondition(int code, int k) const {
    const RBC& b = bc.at(static_cast<std::size_t>(code));
    if (!b.phi || k < 0 || k >= static_cast<int>(b.phi->size()))
        throw std::out_of_range("scalar condition missing");
    return (*b.phi)[static_cast<std::size_t>(k)];
}

// Density at the boundary's velocity, temperature and scalars instead of the cell's. If the group
// assigns no density, the cell's own is returned.
double RVela::rhoAtInlet(int f, int c) {
    const RVelaFace& fc = face.at(static_cast<std::size_t>(f));
    const RBC& b = bc.at(static_cast<std::size_t>(fc.bcCode));
    const double vn = G(b.flow, 0);
    const double vt = G(b.flow, 1);
    // A positive normal component runs against the face normal. With normal (1, 0), vn = 2 and vt
    // = 0.5 this gives u = -2 and v = 0.5.
    double u = -vn * fc.normal[0] - vt * fc.normal[1];
    double v = -vn * fc.normal[1] + vt * fc.normal[0];
    double rho = cell.at(static_cast<std::size_t>(c)).cur.rho;
    // Binding the cell first makes it the source of every variable not redirected below.
    SetCellVarAddress(c);
    try {
        REquationEval& e = ev();
        e.SetVariableAddress(rcU, 0, &u);
        e.SetVariableAddress(rcV, 0, &v);
        e.SetVariableAddress(rcRho, 0, &rho);
        e.SetVariableAddress(rcT, 0,
                             &e.localVar.at(static_cast<std::size_t>(b.temp.varIndex[2])).value);
        for (int k = 0; k < nUAS; ++k) {
            const RBoundarySet& s = scalarCondition(fc.bcCode, k);
            e.SetVariableAddress(rcPhi, k + 1,
                                 &e.localVar.at(static_cast<std::size_t>(s.varIndex[2])).value);
        }
        evaluateGroup<gDensity>();
    } catch (...) {
        // The bindings point at locals of this method, so they have to be replaced on the failing
        // path too.
        SetCellVarAddress(c);
        throw;
    }
    SetCellVarAddress(c);
    return rho;
}

// Both results start from the cell's values and keep them where a group assigns nothing.
void RVela::enthalpyAtOutside(int f, int c, double& H, double& rho) {
    const RVelaFace& fc = face.at(static_cast<std::size_t>(f));
    const RBC& b = bc.at(static_cast<std::size_t>(fc.bcCode));
    RVelaCell& cl = cell.at(static_cast<std::size_t>(c));
    H = cl.cur.H;
    rho = cl.cur.rho;
    REquationEval& e = ev();
    double* t0 = &e.localVar.at(static_cast<std::size_t>(b.temp.varIndex[2])).value;
    // Scalar bindings are saved into a reused buffer: this runs per face and
    // iteration.
    std::vector<double*>& savedPhi = lane().savedPhi;
    savedPhi.resize(static_cast<std::size_t>(nUAS));
    // Everything that can throw is checked in this first loop, before a binding changes, so a
    // failure needs no restoring.
    for (int k = 0; k < nUAS; ++k) {
        const RBoundarySet& s = scalarCondition(fc.bcCode, k);
        if (s.type != 0) e.localVar.at(static_cast<std::size_t>(s.varIndex[2]));
        savedPhi[k] = e.GetVariableAddress(rcPhi, k + 1);
    }
    for (int k = 0; k < nUAS; ++k) {
        const RBoundarySet& s = scalarCondition(fc.bcCode, k);
        // A scalar of type 0 has no boundary value to take, so the cell's own is used.
        e.SetVariableAddress(rcPhi, k + 1,
                             s.type != 0
                                 ? &e.localVar[static_cast<std::size_t>(s.varIndex[2])].value
                                 : &cl.cur.phi[k]);
    }
    // Puts the scalar bindings back on every exit, also when a group throws.
    struct RestorePhi {
        RVela& v;
        REquationEval& e;
        std::vector<double*>& saved;
        ~RestorePhi() {
            for (int k = 0; k < v.nUAS; ++k)
                e.SetVariableAddress(rcPhi, k + 1, saved[k]);
        }
    } restorePhi{*this, e, savedPhi};
    Rebind bindRho(e, rcRho, 0, &rho);
    Rebind bindT(e, rcT, 0, t0);
    Rebind bindH(e, rcH, 0, &H);
    // Density comes first, so that an enthalpy equation reading it sees the value at the boundary
    // temperature.
    evaluateGroup<gDensity>();
    evaluateGroup<gEnthalpy>();
}

// Method 1 leaves the type alone, method 0 makes it nonlinear, and the others test the cell by
// perturbing its temperature. The verdict only ever goes towards nonlinear.
void RVela::CheckHeatCalcType(int c) {
    if (heatCalcMethod == 1) return;
    if (heatCalcMethod == 0) {
        setHeatNonlinear();
        return;
    }
    RVelaCell& cl = cell.at(static_cast<std::size_t>(c));
    if (std::fabs(cl.cur.heatNonlinearity) > 1e-6) {
        setHeatNonlinear();
        return;
    }
    const double T = cl.cur.T;
    // A temperature of 300 is tried at 300.03, and 0 at 1e-4. The second test catches a value so
    // small that the product rounds back to it; without a real step nothing could be detected.
    double t1 = T == 0.0 ? 1e-4 : 1.0001 * T;
    if (t1 == T) t1 = T + 1e-4;
    double h1 = enthalpyByT(t1);
    // Starting from the present values makes a group that assigns nothing count as unchanged.
    double lambda1 = cl.cur.lambda;
    double q1 = cl.cur.q;
    {
        REquationEval& e = ev();
        Rebind bindT(e, rcT, 0, &t1);
        Rebind bindH(e, rcH, 0, &h1);
        Rebind bindLambda(e, rcLambda, 0, &lambda1);
        Rebind bindQ(e, rcQ, 0, &q1);
        evaluateGroup<gConductivity>();
        evaluateGroup<gHeatSource>();
    }
    auto relative = [](double now, double perturbed) {
        // From zero no relative change exists, so the new value itself is compared. Going from 2
        // to 2.0002 gives -1e-4, which is above the limit.
        return now == 0.0 ? perturbed : (now - perturbed) / now;
    };
    if (std::fabs(relative(cl.cur.lambda, lambda1)) > 1e-6 ||
        std::fabs(relative(cl.cur.q, q1)) > 1e-6)
        setHeatNonlinear();
}

// Stores each scalar's source as base + slope * phi for the row builders, and clears the linear
// flag where needed. Cell c must be bound, since the groups write straight into its values.
void RVela::CheckUASCalcType(int c) {
    RVelaCell& cl = cell.at(static_cast<std::size_t>(c));
    CVAR& v = cl.cur;
    for (int k = 0; k < nUAS; ++k) {
        RUAS& s = uas[k];
        if (s.calcMethod == 1 || s.calcMethod == 0) {
            if (s.calcMethod == 0) clearScalarLinear(k);
            // The paths that take the source linearised (the time-dependent
            // and steady ones without convection under method 0, the steady
            // one without convection under method 1) need its slope; the
            // others use the source as it is.
            const bool steady = s.timeDependency != 1;
            const bool convected = s.convection == 1;
            const bool linearised =
                s.calcMethod == 0 ? !(steady && convected) : (steady && !convected);
            if (!linearised) {
                // Slope 0 with the whole source as base still satisfies base + slope * phi.
                cellRows[c].phiSrcSlope[k] = 0.0;
                cellRows[c].phiSrcBase[k] = v.Sphi[k];
                continue;
            }
            const double phi = v.phi[k];
            double phi1 = 1.0001 * phi;
            if (phi1 == phi) phi1 = phi + 1e-4;
            // The group writes every scalar's source: all are put back.
            std::vector<double>& saved = lane().scratchSphi;
            saved.assign(v.Sphi.begin(), v.Sphi.end());
            {
                Rebind bindPhi(ev(), rcPhi, k + 1, &phi1);
                evaluateGroup<gScalarSource>();
            }
            // If phi goes from 2 to 2.0002 and the source from 10 to 9.9994, the slope is -3 and
            // the base 16, which gives 10 again at phi = 2.
            const double slope = (v.Sphi[k] - saved[k]) / (phi1 - phi);
            cellRows[c].phiSrcSlope[k] = slope;
            cellRows[c].phiSrcBase[k] = saved[k] - slope * phi;
            std::copy(saved.begin(), saved.end(), v.Sphi.begin());
            continue;
        }
        const double phi = v.phi[k];
        double phi1 = 1.0001 * phi;
        if (phi1 == phi) phi1 = phi + 1e-4;
        Lane& l = lane();
        std::vector<double>& scratchCphi = l.scratchCphi;
        std::vector<double>& scratchSphi = l.scratchSphi;
        // The groups overwrite these values in place, so the originals are kept for the comparison
        // and the slope.
        scratchCphi.assign(v.cphi.begin(), v.cphi.end());
        scratchSphi.assign(v.Sphi.begin(), v.Sphi.end());
        const double rho = v.rho;
        double rho1 = 0.0;
        {
            Rebind bindPhi(ev(), rcPhi, k + 1, &phi1);
            evaluateGroup<gScalarDiffusion>();
            evaluateGroup<gScalarSource>();
            // Has to run while phi1 is still bound. It returns the density without changing the
            // cell's.
            rho1 = rhoByT(v.T, c);
        }
        bool nonlinear = false;
        if (s.type == 0 && std::fabs((rho - rho1) / rho) > 1e-12) nonlinear = true;
        // One scalar may drive the coefficients of another, so all are compared until the first
        // change.
        for (int j = 0; j < nUAS && !nonlinear; ++j) {
            auto changed = [](double before, double now) {
                return now != 0.0 && std::fabs((now - before) / now) > 1e-12;
            };
            nonlinear = changed(scratchCphi[j], v.cphi[j]) || changed(scratchSphi[j], v.Sphi[j]);
        }
        if (nonlinear) clearScalarLinear(k);
        const double slope = (v.Sphi[k] - scratchSphi[k]) / (phi1 - phi);
        cellRows[c].phiSrcSlope[k] = slope;
        cellRows[c].phiSrcBase[k] = scratchSphi[k] - slope * phi;
        // phi is bound again by now, so evaluating once more brings back the unperturbed
        // coefficients and sources.
        evaluateGroup<gScalarDiffusion>();
        evaluateGroup<gScalarSource>();
    }
}

void RVela::EvaluateProperties(int c) {
    RVelaCell& cl = cell.at(static_cast<std::size_t>(c));
    cl.cur.rho = rhoByT(cl.cur.T, c);
    // The limit must match the one in epsByT, or the two would disagree on a cell's porosity.
    if (cl.regionValue > 999.5)
        cl.cur.epsilon = 1.0;
    else
        evaluateGroup<gPorosity>();
    evaluateGroup<gSource>();
    evaluateGroup<gHeatSource>();
    evaluateGroup<gViscosity>();
    evaluateGroup<gConductivity>();
    if (nUAS > 0) {
        evaluateGroup<gScalarDiffusion>();
        evaluateGroup<gScalarSource>();
    }
}
