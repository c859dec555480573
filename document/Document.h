#pragma once
// The project document: every value a ".TVL" file carries besides the drawing,
// held in one plain struct so the reader, the writer, the run road and the
// result code work on it without a window. The main window holds one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/Delaunay.h"
#include "mesh/TriangleMesh.h"

// Condition of one field at one boundary code.
struct RBoundarySet {
    int32_t type = 0;               // kind: index in the dialog's kind list
    std::array<double, 10> value{}; // carried with the record, never stored
    std::array<std::string, 10> expr{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    std::array<int32_t, 10> varIndex{}; // filled by the run road in its copy
};

// Boundary condition of one boundary code. Copies share the scalar array, so
// a dialog that changes the scalars builds a new array instead of editing it.
struct RBC {
    RBoundarySet flow; // 0 "No B. C.", 1 "Non Slip", 2 "Inlet", 3 "Outlet", 4 "Free Slip"
    RBoundarySet temp; // 0 "No B. C.", 1 "Fixed", 2 "Flux"
    std::shared_ptr<std::vector<RBoundarySet>> phi; // uasCount entries, null without scalars
};

// One user-added scalar.
struct RUAS {
    int32_t type = 0;
    int32_t convection = 1;
    int32_t timeDependency = 1;
    double u0 = 0;
    double v0 = 0;
    std::string name;
    double omega = 1.0;
    int32_t calcFlags = 0; // solver state, never stored
    int32_t calcMethod = -1;
};

// Initial condition of one fluid region; each text a number or an
// initial-value file reference.
struct RFLUID {
    std::string u = "0";
    std::string v = "0";
    std::string T = "0";
    std::shared_ptr<std::vector<std::string>> phi; // uasCount entries, null without scalars
};

// Initial condition of one solid region (region code 1000 + index).
struct RSOLID {
    std::string T = "0";
    std::shared_ptr<std::vector<std::string>> phi;
};

// Style of one curve of a segment plot.
struct RYAxisStyle {
    std::string name;
    int32_t markerLine = 0;   // marker, negated when the line is off
    int32_t colorDash = 0;    // colour index + 100 * dash pattern
    double labelPosition = 0; // <0 none, 0..1 on the line, >1 outside
};

// Style of one result plot: a field plot (kind 0) or a segment plot (kind 1).
// Value semantics: copying copies the level and curve lists.
struct RGraphicPlotStyle {
    int32_t kind = 0;
    std::vector<double> levels;
    int32_t paintStyle = 0;
    int32_t contourArea = 0;
    int32_t autoLevel = 0;
    double arrowLengthRatio = 0;
    double maxVelocity = 0;
    int32_t legend = 0;
    double yMin = 0;
    double yInterval = 0;
    double yMinorInterval = 0;
    int32_t yMajorTicks = 0;
    int32_t yExponent = 0;
    int32_t yScaleMode = 0;
    int32_t yLog = 0;
    int32_t yFlags = 0;
    std::vector<RYAxisStyle> curves;
    double xMin = 0;
    double xInterval = 0;
    double xMinorInterval = 0;
    int32_t xMajorTicks = 0;
    int32_t xExponent = 0;
    int32_t xScaleMode = 0;
    int32_t xLog = 0;
    int32_t xFlags = 0;
};

// Deep copy of a plot style, levels and curves included.
void CopyGraphicStyle(const RGraphicPlotStyle* source, RGraphicPlotStyle* destination);

// The template a new user plot style starts from.
RGraphicPlotStyle MakeDefaultGraphicPlotStyle();

// One labelled segment of the result viewer: the chain of field-file faces
// along the segments sharing one label.
struct RLabeledSegment {
    std::string name;
    std::vector<int32_t> faces;
    std::vector<int32_t> orient;
    int32_t count = 0;
};

// One scalar group of the result read last: the temperature group first,
// then one per user-added scalar; per-cell arrays.
struct RCellResultScalar {
    std::string name;
    int32_t attr1 = 0;
    int32_t attr2 = 0; // a user-added scalar's convection switch
    std::vector<double> phi, cphi, Sphi;
    std::vector<double> H, Cp;          // temperature group
    std::vector<double> dphidx, dphidy; // user-added scalars
};

// Index of each equation group in `equationList`.
enum EquationGroup : int {
    eqDensity = 0,
    eqViscosity = 1,
    eqPorosity = 2,
    eqForce = 3,
    eqVolumeSource = 4,
    eqThermalConductivity = 5,
    eqEnthalpy = 6,
    eqHeatSource = 7,
    eqScalarDiffusion = 8,
    eqScalarSource = 9,
};

using RStringList = std::vector<std::string>;

struct RDocument {
    RDocument();
    ~RDocument();
    RDocument(const RDocument&) = delete;
    RDocument& operator=(const RDocument&) = delete;

    // ---- control values of a run
    int32_t restart = 0;
    int32_t lmax = 1000;
    int32_t iprt = 1;
    int32_t iprn = 1;
    int32_t method = 0; // 0 Cartesian, 1 Cylindrical (x-r), 2 Cylindrical (r-y)
    double tstart = 0;
    double tend = 10.0;
    double delt = 0.01;
    double omega = 0.5;
    double omegaQ = 1.0;
    double alpha = 1.0;
    double eps = 1e-7;
    double epsDif = 0.001;
    double steadyRate = 1e-6;
    double tgridA = -1.0; // magnitude the output interval, negative while off
    std::vector<double> timeGrid;
    int32_t timeGridCount() const { return static_cast<int32_t>(timeGrid.size()); }
    int32_t autoDelt = 10;
    bool autoDeltOn = false;
    bool heat = false;
    bool noFlow = false;
    int32_t heatCalcMethod = -1;
    int32_t initialFileEncodingType = 0;
    int32_t interval = 10; // read from older documents only

    // ---- mesh settings
    int32_t meshType = 0;
    double meshAngle = 0;
    double delp = 0;

    // ---- equation texts, groups 0..9 (EquationGroup)
    std::array<RStringList, 10> equationList;

    // ---- condition tables; each is replaced as a whole
    std::vector<RBC> bc;
    std::vector<RFLUID> fluid;
    std::vector<RSOLID> solid;
    std::vector<RUAS> uas;
    int32_t bcCount() const { return static_cast<int32_t>(bc.size()); }
    int32_t fluidCount() const { return static_cast<int32_t>(fluid.size()); }
    int32_t solidCount() const { return static_cast<int32_t>(solid.size()); }
    int32_t uasCount() const { return static_cast<int32_t>(uas.size()); }

    // ---- plot settings and styles
    double plotInterval = 0;
    int32_t plotLastStepOnly = 0;
    int32_t plotVelocityPressure = 1;
    std::vector<std::string> plotSettingName; // "Field Plot", then segment labels
    std::vector<RStringList> plotSettingText; // expression#title#number lines
    int32_t plotSettingCount() const { return static_cast<int32_t>(plotSettingName.size()); }
    RGraphicPlotStyle flowFieldStyle;
    int32_t flowFieldContourVariable = 0; // 0 pressure, otherwise vorticity
    RGraphicPlotStyle streamLineStyle;
    std::vector<RGraphicPlotStyle> graphicPlotStyles;
    RGraphicPlotStyle defaultGraphicPlotStyle; // not stored; never reset

    // ---- description
    RStringList fileDescription;

    // ---- identity and state
    std::string docFolder;   // ends with a separator
    std::string docFileName; // "$" while untitled
    bool hasFileName = false;
    bool modified = false;

    // ---- domain and mesh model (owned; the mesh is replaced on New and Open)
    std::unique_ptr<RTriangleMesh> mesh;
    std::unique_ptr<RDelaunay> delaunay; // bound to `mesh`
    // The mesh generator's two integral tables (segment label to boundary
    // grid points, region label to cells), which the document stores.
    std::vector<RIntegral>& integTable1();
    std::vector<RIntegral>& integTable2();
    const std::vector<RIntegral>& integTable1() const;
    const std::vector<RIntegral>& integTable2() const;

    // ---- result viewer state
    int32_t resultGridCount = 0;
    int32_t resultUASCount = 0;
    std::vector<RLabeledSegment> labeledSegments;
    int32_t labeledSegmentCount = 0;
    int32_t textOutLastStepOnly = 0;
    int32_t textOutCellCount = 0;
    int32_t textOutSettingCount = 0;
    std::vector<int32_t> textOutCells; // kept across resets
    std::vector<double> plotTimes;
    std::vector<RCellResultScalar> resultScalars;

    // Puts every document value back to its default; leaves the domain model,
    // the identity, the modified flag and the default plot style alone.
    void gReset();
    // Releases the labelled segments; the caller sets labeledSegmentCount.
    void DeleteLabeledSegment();
    // A fresh, empty domain model with an undo ring of 30 frames, with the
    // mesh generator bound to it.
    void NewDomainModel();
};
