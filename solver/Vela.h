#pragma once
// The finite-volume solver of one run: cell-centred volumes on the document's
// triangle mesh, flow with variable density, heat through a volumetric
// enthalpy and any number of user-added scalars. Material properties come from
// the document's equation groups, evaluated cell by cell.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "mesh/TriangleMesh.h"
#include "solver/ScalarValues.h"

class REquationEval;
class ROutlineNesting;

// Variables of one cell at one time level. Per-scalar members hold nUAS values.
struct CVAR {
    double p = 0.0;
    double u = 0.0;
    double v = 0.0;
    double rhoU = 0.0;
    double rhoV = 0.0;
    double rho = 0.0;
    double mu = 0.0;
    double massDiv = 0.0;
    double volDiv = 0.0;
    double lambda = 0.0;
    double epsilon = 0.0;
    double S = 0.0;
    double q = 0.0;
    double heatConv = 0.0;
    double heatCond = 0.0;
    double T = 0.0;
    double Cp = 0.0;
    double H = 0.0;
    double rhoH = 0.0;
    double heatNonlinearity = 0.0; // not carried to the previous level
    RScalarValues phi;
    RScalarValues phiCons; // rho*phi for equation type 0, phi for type 1
    RScalarValues cphi;
    RScalarValues Sphi;
    RScalarValues phiConv;
    RScalarValues phiDiff;
    double dudx = 0.0;
    double dvdx = 0.0;
    double dudy = 0.0;
    double dvdy = 0.0;
    double convX = 0.0;
    double convY = 0.0;
    double diffX = 0.0;
    double diffY = 0.0;
    double gradDivX = 0.0;
    double gradDivY = 0.0;
    double force[2] = {0.0, 0.0};
    double dpdx = 0.0;
    double dpdy = 0.0;
    RScalarValues dphidx;
    RScalarValues dphidy;
    double divgradrho = 0.0;

    void resizeScalars(int count);
};

// The last completed step of one cell, kept while the next is iterated: what
// the iteration reads of it (rho, epsilon, rhoH, rhoU, rhoV, phiCons), what the
// live view draws (u, v, T, lambda), and what the field and restart files
// take when a stop or a failure brings that step back. The other members of
// CVAR are worked out afresh by every iteration before they are read.
struct CVARPrev {
    double p = 0.0;
    double u = 0.0;
    double v = 0.0;
    double rhoU = 0.0;
    double rhoV = 0.0;
    double rho = 0.0;
    double mu = 0.0;
    double lambda = 0.0;
    double epsilon = 0.0;
    double S = 0.0;
    double q = 0.0;
    double T = 0.0;
    double Cp = 0.0;
    double H = 0.0;
    double rhoH = 0.0;
    RScalarValues phi;
    RScalarValues phiCons;
    RScalarValues cphi;
    RScalarValues Sphi;
    double convX = 0.0;
    double convY = 0.0;
    double diffX = 0.0;
    double diffY = 0.0;
    double gradDivX = 0.0;
    double gradDivY = 0.0;
    double force[2] = {0.0, 0.0};

    void resizeScalars(int count);
};

struct RVelaCell {
    int32_t node[3] = {0, 0, 0};        // counter-clockwise; edge k lies opposite corner k
    int32_t neighbor[3] = {-1, -1, -1}; // -1 on the boundary
    int32_t bcCode[3] = {0, 0, 0};
    int32_t face[3] = {-1, -1, -1};
    int32_t nbEdge[3] = {3, 3, 3}; // slot of the shared edge in the neighbour
    int32_t region = -1;           // <1000 fluid, >=1000 solid, -1 in no outline
    double regionValue = -1.0;
    double area = 0.0;
    double lengthScale = 0.0;
    double x = 0.0;
    double y = 0.0;
    double normal[3][2] = {};
    double edgeLength[3] = {0.0, 0.0, 0.0};
    CVAR cur;
    CVARPrev prev;
};

// A cell's rows of the linear heat and scalar equations and its scalars'
// working values: only runs with heat or scalars have them (RVela::cellRows).
struct RCellRows {
    double heatCoef[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // diagonal, edges 0..2, right-hand side
    std::array<RScalarValues, 5> phiCoef;
    RScalarValues phiChange;
    RScalarValues phiSrcSlope;
    RScalarValues phiSrcBase;
};

// Face values of one time level.
enum RVelaFaceValue : int {
    fvUf = 0,
    fvVf = 1,
    fvRhoUf = 2,
    fvRhoVf = 3,
    fvConvX = 4,
    fvConvY = 5,
    fvDiffX = 6,
    fvDiffY = 7,
    fvGradDivX = 8,
    fvGradDivY = 9,
    fvForceX = 10,
    fvForceY = 11,
    fvRhof = 12,
    fvUBar = 13,
    fvVBar = 14,
    fvRhoUBar = 15,
    fvRhoVBar = 16,
    fvCount = 17
};

struct RVelaFace {
    int32_t cell = -1;     // owner
    int32_t neighbor = -1; // -1 on the boundary
    int32_t edge = 0;      // slot in the owner
    int32_t nbEdge = 0;    // slot in the neighbour
    int32_t bcCode = 0;
    int32_t node[2] = {0, 0};
    double normal[2] = {0.0, 0.0}; // owner's outward unit normal
    double length = 0.0;
    double weight[2] = {0.0, 1.0}; // owner, neighbour
    double cur[fvCount] = {};
    double prev[fvCount] = {};
    int32_t marker = -1;   // upwind cell remembered in this step
    int32_t flipCount = 0; // net changes of the upwind cell in this step
};

struct RVelaNode {
    int32_t nCell = 0;
    std::vector<int32_t> cellList; // walking order
    std::vector<int32_t> corner;   // the node's slot in each of them
    double area = 0.0;
    int32_t interior = 0; // -1 when the walk closes, 0 on the boundary
};

struct RInitialValue {
    double u = 0.0;
    double v = 0.0;
    double T = 0.0;
    std::vector<double> phi;
};

// Raised by TVSqrt and TVPower for a result that is not a finite number.
struct RTVMathError {
    int code = 1;
};
double TVSqrt(double x);
double TVPower(double x, double y);

// Position 0..2 of value in a triple, 3 when absent.
int isubsc(const int32_t a[3], int value);

// Outward unit normals of the three edges of a triangle (edge k opposite
// corner k).
void vnormal(double* nx, double* ny, const double* xs, const double* ys);

// Temperature from enthalpy per volume E at fixed density rho: Newton on
// E - rho*H(T) from the start value T. The callables give H, rho and epsilon
// at a temperature. Never fails; T stays at or above -273.
//
// The Newton loop stops once the residual is small relative to rho*H and to
// the run's tolerance runEps (or once the step is down to rounding), and the
// last step is still applied to T and H: an absolute bound on the residual
// would leave T behind E by a fixed amount, so that the heat error of an
// iteration could never fall below it whatever the problem's scale. With a
// linear enthalpy T is then exact after one step from any start.
template <class HFun, class RhoFun, class EpsFun>
void CalcTemp2Relation(double E, double rho, HFun&& enthalpyAt, RhoFun&& rhoAt, EpsFun&& epsAt,
                       double& H, double& Cp, double& T, double& epsilon, double& nonlinearity,
                       double runEps = 1e-7) {
    constexpr double dT = 1e-4;
    const double relTol =
        std::isfinite(runEps) && runEps > 0.0 ? std::clamp(runEps * 1e-3, 1e-14, 1e-6) : 1e-10;
    double t = T;
    double h1 = 0.0, h2 = 0.0, rho1 = 0.0, rho2 = 0.0, eps1 = 0.0, tUsed = t;
    bool settled = false;
    for (int step = 0; step < 100; ++step) {
        tUsed = t;
        h1 = enthalpyAt(t);
        rho1 = rhoAt(t);
        eps1 = epsAt(t);
        const double r = E - h1 * rho;
        const double t2 = t + dT;
        h2 = enthalpyAt(t2);
        rho2 = rhoAt(t2);
        const double correction = r / (((E - h2 * rho) - r) / -dT);
        if (!std::isfinite(correction)) {
            // A flat enthalpy gives no direction: stay where we are. A
            // residual that is not a number is passed on for the caller's
            // check of the fields.
            if (!std::isfinite(r)) t = r;
            settled = true;
            break;
        }
        const double tol = relTol * std::max(std::abs(E), std::abs(h1 * rho));
        const bool small = std::abs(r) <= tol;
        const bool rounding = std::abs(correction) <= 1e-13 * std::max(1.0, std::abs(t));
        const double next = t + correction;
        t = next < -273.0 ? -273.0 : next;
        if (small || rounding) {
            settled = true;
            break;
        }
    }
    epsilon = eps1;
    Cp = (h2 - h1) / dT;
    // On a stop inside the tolerance H follows the last (small) step to first
    // order; without convergence it belongs to the temperature before it.
    H = settled ? h1 + Cp * (t - tUsed) : h1;
    T = t;
    const double h3 = enthalpyAt(tUsed + dT + dT);
    nonlinearity = std::abs((h3 - h2) / dT - Cp) + std::abs(rho2 - rho1) / dT;
}

class RVela {
public:
    RVela(RTriangleMesh* mesh, int bcCount, const RBC* bc, int uasCount, const RUAS* uas);
    ~RVela();
    RVela(const RVela&) = delete;
    RVela& operator=(const RVela&) = delete;

    int32_t nTimeGrid = 0;
    int32_t timeGridIndex = 0;
    std::vector<double> timeGrid;
    int32_t nCell = 0;
    int32_t nNode = 0;
    int32_t nFace = 0;
    int32_t nSegment = 0;
    int32_t nOutline = 0;
    int32_t nPoint = 0;
    double time = 0.0;
    double delt = 0.0;
    double deltUser = 0.0;
    double timeNew = 0.0;
    double tend = 0.0;
    double omega = 0.0;
    double omegaNow = 0.0;
    double omegaQ = 0.0;
    std::vector<double> phiOmega;
    double qError = 0.0;
    double qErrorPrev = 0.0;
    double uError = 0.0;
    double uErrorPrev = 0.0;
    std::vector<double> phiError;
    std::vector<double> phiErrorPrev;
    double eps = 0.0;
    int32_t iteration = 0;
    std::atomic<int32_t> stopFlag{0}; // written by the UI thread during a run
    double fourier = 0.0;
    double courant = 0.0;
    int32_t method = 0; // 0 plane, 1 radius along y, 2 radius along x
    bool heat = false;
    bool noFlow = false;
    int32_t fatalCount = 0;
    int32_t warningCount = 0;
    double uScale = 0.0;
    double qScale = 0.0;
    std::vector<double> phiScale;
    bool flowSolved = false;
    double densityRate = 0.0;
    int32_t heatCalcType = 1;
    int32_t heatCalcMethod = -1;
    std::vector<RVelaCell> cell;
    // One per cell when the run has heat or scalars, else none; sized by
    // sizeCellRows, which the passes that use them call first.
    std::vector<RCellRows> cellRows;
    void sizeCellRows();
    std::vector<RVelaFace> face;
    std::vector<RVelaNode> node; // for the field file's head; a run drops it once written
    std::vector<std::array<double, 2>> nodeXY;
    std::vector<double> vorticity;
    int32_t nBC = 0;
    std::vector<RBC> bc;
    RTriangleMesh* mesh = nullptr; // not owned
    std::unique_ptr<REquationEval> eval;
    std::string restartFileName;
    std::string fieldFileName;
    std::string logFileName;
    double fluxIn = 0.0;
    double fluxOut = 0.0;
    double heatBalanceNum = 0.0;
    double heatBalanceDen = 1.0;
    double rate = 1.0;
    int32_t resultPending = 0;
    int32_t nUAS = 0;
    std::vector<RUAS> uas;
    std::string errorText;

    // Mesh import: 0 success; 1 a clockwise cell ("Illegal triangle
    // definition (must be counter-clockwise)"); 2 a mesh whose indices or
    // links are broken or whose cell has no area (errorText says which). The
    // run road reports any nonzero result as an illegal grid.
    int GetMeshData();

    void SetCellVarAddress(int cell);

    // Material properties and thermal relations.
    double rhoByT(double T, int cell);
    double epsByT(double T);
    double enthalpyByT(double T);
    void CalcTemp2(double E, int cell, double rho, double& H, double& Cp, double& T,
                   double& epsilon, double& nonlinearity);
    double rhoAtInlet(int face, int cell);
    void enthalpyAtOutside(int face, int cell, double& H, double& rho);
    void CheckHeatCalcType(int cell);
    void CheckUASCalcType(int cell);
    void EvaluateProperties(int cell);

    // Face and cell terms.
    void CalcFaceTerm();
    void CalcCellTerm();
    int UpwindCell(int face) const;

    // Current value of the GLOBAL variable that text i of a condition names;
    // varIndex holds its 0-based position in eval->localVar. A position
    // outside the list throws std::out_of_range.
    double G(const RBoundarySet& set, int i) const;
    // Radius factor of a face (mean of its end nodes) and of a cell (centroid).
    double faceFactor(int face) const;
    double cellFactor(int cell) const;

    // Start state of a fresh or restarted run (the restart file's reader and
    // writer are in solver/Restart.h, the field file's in solver/FieldFile.h).
    int InitCondition(RInitialValue* values);
    void RestartCondition();

    // One iteration of the coupled solution of timeNew: 0 success, 3 the
    // pressure solve failed, 2 the heat solve, 1 a scalar solve, 99 an error
    // was raised.
    int Solver();
    // The reason of the last failure of Solver(), for the run log.
    std::string failText;
    // Throws std::runtime_error naming the group (or field) and the cell when
    // a property, force, source or boundary value of the iteration is not a
    // finite number; with `fields` also the solved fields.
    void CheckFinite(bool fields) const;
    bool allFinite(bool fields) const;
    std::string cellText(int cell) const;
    // Throws std::runtime_error for a group whose target (element `slot` of
    // an array target) came out as `value`, not a finite number, naming the
    // value, the cell, and the evaluator's warning when this evaluation
    // (which began at `warningsBefore`) had to replace an operand.
    [[noreturn]] void EvaluationFault(int group, int slot, double value, int32_t warningsBefore);
    // The reason of a square root or power that was not a finite number.
    std::string MathErrorText() const;
    int CalcPressure();
    int CalcMassFlux();
    int CalcHeatFlux();
    int SolveUAS();
    int CalcUASFlux();

    // Time stepping: output times, the next step length, level copy and the
    // convergence test.
    void CreateTimeGrid(double interval, int n, const double* times);
    void GetDelt(double step, double& delt, int& output);
    static void CVARCopy(const CVAR* from, CVAR* to);
    // Into and out of the kept step: the members CVARPrev holds.
    static void CVARCopy(const CVAR* from, CVARPrev* to);
    static void CVARCopy(const CVARPrev* from, CVAR* to);
    bool Converge(double eps) const;

private:
    int meshError(const std::string& text);
    // Steps of GetMeshData, each with its result code.
    int checkMeshLinks(const RTriangleMesh& m, int nGrid);
    void copyMeshLinks(const RTriangleMesh& m);
    int cellShape(int c, const double xs[3], const double ys[3]);
    void cellRegion(int c, const RTriangleMesh& m, const ROutlineNesting& nesting);
    void cellEdges(int c, const RTriangleMesh& m, const double xs[3], const double ys[3]);
    int numberCellFaces(int c, int& nextFace);
    void faceWeights();
    int buildNodeFans();
    int failed(int code, const char* text) {
        failText = text;
        return code;
    }
    // Evaluates a group for the bound cell and ends the run when its target
    // is not a finite number (solver/VelaGroups.h).
    template <int group> void evaluateGroup();
    template <int group> double evaluateAt(int targetCode, int targetIndex, double T, double start);
    const RBoundarySet& scalarCondition(int code, int k) const;
    bool isSolid(int c) const { return cell[c].region > 999; }

    // Rows of one linear system in the sparse solvers' layout, sized on first
    // use and reused by every later iteration.
    struct LinearWork {
        int rowSlots = 0;
        std::vector<double> diag, rhs, x, values;
        std::vector<int> columns;
        std::vector<double*> row;
        std::vector<int*> column;
        void size(int n, int slotsPerRow);
        // Row c: diagonal, right-hand side, start value and the off-diagonal
        // coefficients of edges 0..2 towards their neighbours (nonzero ones
        // only, from slot 0 on; the other slots value 0 and column 0).
        void setRow(int c, double d, double b, double start, const double off[3],
                    const int32_t neighbor[3]);
    };
    // Solves transportWork_ with the general solver; true on failure.
    bool solveTransport();
    void updateScalar(int c, int k, double x);
    LinearWork pressureWork_;
    LinearWork transportWork_;

    // True when the explicit heat update of the nonlinear kind contracts in
    // every cell (solver/VelaSettle.h); else the iteration solves the
    // implicit rows. The same for a nonlinear time-dependent scalar.
    bool explicitHeatSettles() const;
    bool explicitScalarSettles(int k) const;

    // The error scales: the largest magnitude met since the run began
    // (latched), but never more than twice the largest of the levels the
    // steps ended with (kept) and of the current iterate, so that an iterate
    // the iteration has left (a runaway or a linear solve's non-solution)
    // cannot make later errors look small.
    void keepHeatScale();
    void keepScalarScale(int k);
    static double cappedScale(double& latched, double kept, double current);
    double qScaleKept_ = 0.0;
    double qScaleLatched_ = 0.0;
    bool qScaleSeen_ = false;
    std::vector<double> phiScaleKept_;
    std::vector<double> phiScaleLatched_;
    std::vector<char> phiScaleSeen_;

    // Magnitudes a field may reach in the current step from its start
    // values, boundary values and sources; far beyond them it has diverged
    // (solver/VelaCheck.cpp).
    void growthReference();
    void CheckGrowth();
    bool growthKnown_ = false;
    double growthT_ = 0.0;
    std::vector<double> growthPhi_;

    // One lane of the iteration's passes over cells and faces: its own copy
    // of eval's compiled groups and the state of the evaluation paths. Outside
    // a pass, and for the caller of a pass run on one thread, the members
    // below belong to main_, which works on eval itself.
    struct Lane {
        REquationEval* eval = nullptr;
        std::unique_ptr<REquationEval> own;
        bool worker = false;        // results of checks go to the lane, not the members
        int boundCell = -1;
        int32_t heatCalcType = 1;   // 0 once a cell of the pass is nonlinear
        std::vector<int32_t> linear; // per scalar, 0 once a cell is nonlinear
        std::vector<double*> savedPhi;
        std::vector<double> scratchCphi; // nUAS values, reused by the scalar checks
        std::vector<double> scratchSphi;
    };
    Lane& lane();
    REquationEval& ev() { return *lane().eval; }
    void setHeatNonlinear();
    void clearScalarLinear(int k);
    // body(c) for every c in [0, count) in fixed blocks on the worker lanes,
    // each lane with its own evaluator; evaluator messages are handed to eval
    // in block order.
    template <class F>
    void evalPass(int count, F&& body);
    void prepareLanes(int blocks);
    void startBlock(Lane& l);
    void finishBlock(Lane& l, int block);
    void mergeLanes(int blocks);
    Lane main_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<std::vector<std::string>> blockMessages_;
    std::vector<int> blockWarnings_;

    // Per-block partial results of the passes, reused.
    std::vector<double> partial_;
    double* partials(int blocks, int perBlock);

    // Values a cell pass changes that a later cell of the same pass reads of
    // its neighbours as they were before the pass: rho, mu, epsilon, lambda,
    // then nUAS values of cphi.
    std::vector<double> before_;
    void cellProperties(int c);
    void cellFluxes(int c, double& courantMax, double& fourierMax);
    // Steps of cellFluxes: per edge the momentum, heat and scalar terms,
    // then the sums per volume and the velocity gradients from the faces.
    // Inline, defined with cellFluxes only: the pass runs them per cell.
    struct FluxCell;
    struct FluxEdge;
    [[gnu::always_inline]] inline FluxEdge fluxEdge(const FluxCell& x, int k) const;
    [[gnu::always_inline]] inline void edgeMomentum(const FluxCell& x, const FluxEdge& e);
    [[gnu::always_inline]] inline void edgeHeat(const FluxCell& x, const FluxEdge& e,
                                                double& fourierMax);
    [[gnu::always_inline]] inline void edgeScalar(const FluxCell& x, const FluxEdge& e, int q,
                                                  double& fourierMax);
    [[gnu::always_inline]] inline void sumsPerVolume(CVAR& s, double V) const;
    [[gnu::always_inline]] inline void faceVelocityGradients(RVelaCell& cl) const;
    void cellGradients();
    void faceTerm(int f, double& in, double& out);
};
