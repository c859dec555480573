#pragma once
// The example documents of examples/, built in memory: drawing, conditions,
// properties and control values. They are stored without a mesh: "make grid"
// (or the headless driver) generates it with the document's settings. The files in examples/ are
// written from these (TARVO_WRITE_EXAMPLES=1 test_app --gtest_filter=Examples.*); the tests read
// the files back and run them.
#include "document/Document.h"
#include "tests/mesh/domain_support.h"

#include <functional>
#include <string>
#include <vector>

namespace runexamples {

// A condition with its kind and texts set at the given slots.
inline RBoundarySet set(int type, std::vector<std::pair<int, std::string>> texts = {}) {
    RBoundarySet s;
    s.type = type;
    for (auto& [slot, text] : texts)
        s.expr[static_cast<size_t>(slot)] = text;
    return s;
}

// Flow kinds.
inline RBoundarySet noSlip() {
    return set(1);
}
inline RBoundarySet inlet(const std::string& normal, const std::string& parallel) {
    return set(2, {{0, normal}, {1, parallel}});
}
inline RBoundarySet outlet(const std::string& p) {
    return set(3, {{5, p}});
}
inline RBoundarySet freeSlip() {
    return set(4);
}
// Temperature and scalar kinds: fixed value, or the flux
// alpha * (reference - value) + beta.
inline RBoundarySet fixed(const std::string& value) {
    return set(1, {{2, value}});
}
inline RBoundarySet flux(const std::string& alpha, const std::string& beta,
                         const std::string& reference = "0") {
    return set(2, {{2, reference}, {3, alpha}, {4, beta}});
}
inline RBoundarySet adiabatic() {
    return flux("0", "0");
}

inline RBC bc(RBoundarySet flow, RBoundarySet temp = {}, std::vector<RBoundarySet> phi = {}) {
    RBC b;
    b.flow = flow;
    b.temp = temp;
    if (!phi.empty()) b.phi = std::make_shared<std::vector<RBoundarySet>>(phi);
    return b;
}

// Draws a closed polygon of straight segments (divisions and boundary codes
// per side) as one outline with `region`; returns its segment indices.
inline std::vector<int> polygon(RTriangleMesh& m, const std::vector<std::array<double, 2>>& corners,
                                const std::vector<int>& divisions, const std::vector<int>& codes,
                                int region, const std::vector<std::string>& labels = {}) {
    std::vector<int> pts;
    for (const auto& c : corners)
        pts.push_back(domaintest::addPoint(m, c[0], c[1]));
    std::vector<int> segs;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const int s = domaintest::connect(m, pts[i], pts[(i + 1) % n], region, 0.0, divisions[i]);
        m.segments[static_cast<size_t>(s)].boundaryCode = codes[i];
        if (i < labels.size()) m.segments[static_cast<size_t>(s)].label = labels[i];
        segs.push_back(s);
    }
    return segs;
}

inline void properties(RDocument& d, const std::string& rho, const std::string& mu,
                       const std::string& lambda = "lambda = 0.0",
                       const std::vector<std::string>& force = {"force{1} = 0.0",
                                                                "force{2} = 0.0"}) {
    d.equationList[eqDensity] = {rho};
    d.equationList[eqViscosity] = {mu};
    d.equationList[eqPorosity] = {"epsilon = 1.0"};
    d.equationList[eqForce] = force;
    d.equationList[eqVolumeSource] = {"S = 0.0"};
    d.equationList[eqThermalConductivity] = {lambda};
    d.equationList[eqEnthalpy] = {"H = T"};
    d.equationList[eqHeatSource] = {"q = 0.0"};
}

inline void control(RDocument& d, double delt, double tend, double outputEvery) {
    d.delt = delt;
    d.tend = tend;
    d.tgridA = outputEvery;
    d.lmax = 1000;
    d.eps = 1e-7;
    d.omega = 0.5;
    d.steadyRate = 1e-6;
    d.iprn = 1;
    d.restart = 0;
}

// Plot settings as the "Graphic Plot Settings" dialog stores them: the
// "Field Plot" lines, then one list of lines per label (expression # title
// # style number), the two switches and the interval between plotted times.
inline void plots(RDocument& d, RStringList field,
                  std::vector<std::pair<std::string, RStringList>> graphs, int lastStepOnly,
                  double interval, int velocityPressure = 1) {
    d.plotLastStepOnly = lastStepOnly;
    d.plotVelocityPressure = velocityPressure;
    d.plotInterval = interval;
    d.plotSettingName = {"Field Plot"};
    d.plotSettingText = {std::move(field)};
    for (auto& [label, lines] : graphs) {
        d.plotSettingName.push_back(label);
        d.plotSettingText.push_back(std::move(lines));
    }
}

// User style 1: a segment graph whose curves (one per plotted time) differ in
// colour and are named right of the frame.
inline RGraphicPlotStyle timeCurves() {
    RGraphicPlotStyle s = MakeDefaultGraphicPlotStyle();
    s.kind = 1;
    s.curves.clear();
    // blue, red, teal, magenta, olive, purple, black
    for (int colour : {1, 3, 8, 5, 7, 9, 0}) {
        RYAxisStyle c;
        c.colorDash = colour;
        c.labelPosition = 1.5;
        s.curves.push_back(c);
    }
    return s;
}

// User style 2: colour bands with contour lines over the fluid cells only.
inline RGraphicPlotStyle fluidBands() {
    RGraphicPlotStyle s = MakeDefaultGraphicPlotStyle();
    s.contourArea = 1;
    s.curves.clear(); // a field style keeps no curves in the document
    return s;
}

// Lid-driven cavity, Re = U L / nu = 1 * 1 / 0.01 = 100 (Ghia et al. 1982).
inline void cavity(RDocument& d, int division = 20) {
    d.fileDescription = {"Lid-driven cavity, Re = 100 (Ghia et al. 1982): unit square,",
                         "the lid (boundary code 2) moves with u = 1, the other walls (code 1) "
                         "stand still."};
    polygon(*d.mesh, {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}},
            {division, division, division, division}, {1, 1, 2, 1}, 0,
            {"bottom", "right", "lid", "left"});
    // The inlet's parallel velocity turns counter-clockwise from the outward
    // normal: on the lid, -1 is u = +1.
    d.bc = {bc(set(0)), bc(noSlip()), bc(inlet("0", "-1"))};
    d.fluid = {RFLUID{}};
    properties(d, "rho=1", "mu=0.01");
    // The explicit momentum update limits the step to about 0.02 on this
    // mesh; the flow settles (rate below 1e-6) near t = 24.
    control(d, 0.01, 60.0, 10.0);
    // The steady state: arrows over pressure bands, stream lines, and the
    // wall vorticity under the lid.
    plots(d, {"p # pressure", "sqrt(u*u+v*v) # speed"},
          {{"lid", {"omega # vorticity along the lid # 1"}}}, 1, 0.0);
    d.graphicPlotStyles = {timeCurves()};
}

// Natural convection in a square cavity, Ra = 1e5, Pr = 0.71 (de Vahl Davis
// 1983): alpha = 1e-3, nu = 7.1e-4, g beta dT = Ra nu alpha / L^3 = 0.071.
inline void naturalConvection(RDocument& d, int division = 20) {
    d.fileDescription = {"Natural convection in a square cavity, Ra = 1e5, Pr = 0.71",
                         "(de Vahl Davis 1983): hot left wall T = 1, cold right wall T = 0,",
                         "adiabatic top and bottom; Boussinesq force about T = 0.5."};
    polygon(*d.mesh, {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}},
            {division, division, division, division}, {1, 3, 1, 2}, 0,
            {"bottom", "cold", "top", "hot"});
    d.heat = true;
    d.bc = {bc(set(0)), bc(noSlip(), adiabatic()), bc(noSlip(), fixed("1.0")),
            bc(noSlip(), fixed("0.0"))};
    RFLUID f;
    f.T = "0.5";
    d.fluid = {f};
    properties(d, "rho = 1.0", "mu = 7.1e-4", "lambda = 1.0e-3",
               {"force{1} = 0.0", "force{2} = 0.071*(T - 0.5)"});
    // Steady near t = 190; the end time leaves room for that.
    control(d, 0.1, 400.0, 50.0);
    // The steady state: temperature, the convection cell's stream lines and
    // the temperature along the adiabatic walls.
    plots(d, {"T # temperature", "sqrt(u*u+v*v) # speed"},
          {{"bottom", {"T # temperature along the bottom wall # 1"}},
           {"top", {"T # temperature along the top wall # 1"}}},
          1, 0.0);
    d.graphicPlotStyles = {timeCurves()};
}

// Flow past a cylinder of diameter 1 in a channel, Re = U D / nu = 100: the
// cylinder is a solid region, a wall to the flow.
inline void cylinder(RDocument& d) {
    d.fileDescription = {"Transient flow past a cylinder in a channel, Re = 100:",
                         "diameter 1, uniform inflow u = 1 at the left, outlet at the right,",
                         "free-slip channel walls; vortex shedding after the start-up."};
    RTriangleMesh& m = *d.mesh;
    polygon(m, {{{0, 0}}, {{16, 0}}, {{16, 4}}, {{0, 4}}}, {48, 16, 48, 16}, {4, 3, 4, 2}, 0,
            {"bottom", "outlet", "top", "inlet"});
    // The cylinder: two half circles through (3.5, 2) and (4.5, 2).
    const int a = domaintest::addPoint(m, 3.5, 2.0);
    const int b = domaintest::addPoint(m, 4.5, 2.0);
    const int s1 = domaintest::connect(m, a, b, 1000, 0.5, 16);
    const int s2 = domaintest::connect(m, b, a, 1000, 0.5, 16);
    for (int s : {s1, s2}) {
        m.segments[static_cast<size_t>(s)].boundaryCode = 1;
        m.segments[static_cast<size_t>(s)].label = "cylinder";
    }
    d.bc = {bc(set(0)), bc(noSlip()), bc(inlet("1.0", "0")), bc(outlet("0")), bc(freeSlip())};
    d.fluid = {RFLUID{}};
    d.solid = {RSOLID{}};
    properties(d, "rho = 1.0", "mu = 0.01");
    control(d, 0.05, 60.0, 1.0);
    // Every ten time units: vorticity bands with arrows (the wake), stream
    // lines, pressure and speed in the fluid, the pressure around the
    // cylinder and the velocity profile at the outlet.
    plots(d, {"p # pressure # 2", "sqrt(u*u+v*v) # speed # 2"},
          {{"outlet", {"u # velocity at the outlet # 1"}},
           {"cylinder", {"p # pressure around the cylinder # 1"}}},
          0, 10.0);
    // Vorticity peaks at the cylinder's surface; fixed levels from -2 to 2
    // show the wake, and shorter arrows keep the fine mesh there readable.
    d.flowFieldContourVariable = 1;
    d.flowFieldStyle.autoLevel = 0;
    d.flowFieldStyle.levels = {-2.0, -1.6, -1.2, -0.8, -0.4, 0.0, 0.4, 0.8, 1.2, 1.6, 2.0};
    d.flowFieldStyle.arrowLengthRatio = 0.5;
    d.graphicPlotStyles = {timeCurves(), fluidBands()};
}

// Conjugate heat transfer: a solid wall (0 <= x <= 0.2, ten times the
// fluid's conductivity) heated from the left, beside a fluid cavity cooled at
// its right wall; the heat crosses the interface into the convecting fluid.
inline void conjugate(RDocument& d, int division = 16) {
    d.fileDescription = {"Conjugate heat transfer: a solid wall heated to T = 1 on its left",
                         "beside a square fluid cavity cooled to T = 0 on its right;",
                         "the interface carries no condition, so heat flows across it."};
    RTriangleMesh& m = *d.mesh;
    const int p0 = domaintest::addPoint(m, 0.0, 0.0);
    const int p1 = domaintest::addPoint(m, 0.2, 0.0);
    const int p2 = domaintest::addPoint(m, 1.2, 0.0);
    const int p3 = domaintest::addPoint(m, 1.2, 1.0);
    const int p4 = domaintest::addPoint(m, 0.2, 1.0);
    const int p5 = domaintest::addPoint(m, 0.0, 1.0);
    auto seg = [&](int a, int b, int region, int division, int code, const char* label) {
        const int s = domaintest::connect(m, a, b, region, 0.0, division);
        m.segments[static_cast<size_t>(s)].boundaryCode = code;
        m.segments[static_cast<size_t>(s)].label = label;
    };
    const int thin = division / 4 > 0 ? division / 4 : 1;
    seg(p0, p1, 1000, thin, 1, "solid bottom");
    seg(p1, p4, 1000, division, 4, "interface");
    seg(p4, p5, 1000, thin, 1, "solid top");
    seg(p5, p0, 1000, division, 2, "heated");
    seg(p1, p2, 0, division, 1, "bottom");
    seg(p2, p3, 0, division, 3, "cold");
    seg(p3, p4, 0, division, 1, "top");
    d.heat = true;
    d.bc = {bc(set(0)), bc(noSlip(), adiabatic()), bc(noSlip(), fixed("1.0")),
            bc(noSlip(), fixed("0.0")), bc(noSlip(), set(0))};
    RFLUID f;
    f.T = "0.5";
    RSOLID s;
    s.T = "0.5";
    d.fluid = {f};
    d.solid = {s};
    properties(d, "rho = 1.0", "mu = 7.1e-4", "lambda = 1.0e-3",
               {"force{1} = 0.0", "force{2} = 0.071*(T - 0.5)"});
    d.equationList[eqThermalConductivity] = {"%IF: region >= 1000", "  lambda = 1.0e-2", "%ELSE",
                                             "  lambda = 1.0e-3", "%ENDIF"};
    // The fluid's conduction time L^2 / alpha is 1000: steady near t = 300.
    control(d, 0.2, 600.0, 50.0);
    // The steady state: temperature across the solid wall and the fluid, the
    // fluid's convection cell, and the temperature along the interface.
    plots(d, {"T # temperature", "sqrt(u*u+v*v) # speed # 2"},
          {{"interface", {"T # temperature along the interface # 1"}},
           {"bottom", {"T # temperature along the bottom wall # 1"}}},
          1, 0.0);
    d.graphicPlotStyles = {timeCurves(), fluidBands()};
}

// A user-added scalar carried by a channel flow: phi = 1 enters with the
// flow at the left and is carried to the right, spreading slowly.
inline void scalarChannel(RDocument& d) {
    d.fileDescription = {"A user-added scalar carried by a channel flow: uniform inflow u = 1",
                         "with phi = 1 at the left, outlet at the right, free-slip walls;",
                         "the front of phi travels down the channel with the flow."};
    polygon(*d.mesh, {{{0, 0}}, {{4, 0}}, {{4, 1}}, {{0, 1}}}, {32, 8, 32, 8}, {1, 3, 1, 2}, 0,
            {"bottom", "outlet", "top", "inlet"});
    RUAS u;
    u.type = 0;
    u.convection = 1;
    u.timeDependency = 1;
    u.name = "dye";
    d.uas = {u};
    d.bc = {bc(set(0), {}, {set(0)}), bc(freeSlip(), {}, {adiabatic()}),
            bc(inlet("1.0", "0"), {}, {fixed("1.0")}), bc(outlet("0"), {}, {adiabatic()})};
    RFLUID f;
    f.phi = std::make_shared<std::vector<std::string>>(1, "0");
    d.fluid = {f};
    properties(d, "rho = 1.0", "mu = 0.01");
    d.equationList[eqScalarDiffusion] = {"cphi{1} = 1.0e-3"};
    d.equationList[eqScalarSource] = {"Sphi{1} = 0.0"};
    control(d, 0.05, 4.0, 0.5);
    // Every time unit: the dye's contours, and the dye along the wall as its
    // front moves down the channel (the flow itself is uniform).
    plots(d, {"phi{1} # dye"}, {{"bottom", {"phi{1} # dye along the wall # 1"}}}, 0, 1.0, 0);
    d.graphicPlotStyles = {timeCurves()};
}

// Developing flow in a pipe of radius 0.5 (axisymmetric, the radius along x,
// the axis at x = 0): Re = U D / nu = 1 * 1 / 0.02 = 50; far downstream the
// profile approaches Poiseuille's u = 2 U (1 - (r/R)^2).
inline void pipe(RDocument& d) {
    d.fileDescription = {"Axisymmetric pipe, radius 0.5 along x, axis at x = 0, length 5:",
                         "uniform inflow v = 1 at the bottom, outlet at the top, Re = 50;",
                         "the profile develops towards Poiseuille's parabola."};
    d.method = 2;
    polygon(*d.mesh, {{{0, 0}}, {{0.5, 0}}, {{0.5, 5}}, {{0, 5}}}, {8, 40, 8, 40}, {2, 1, 3, 4}, 0,
            {"inlet", "wall", "outlet", "axis"});
    d.bc = {bc(set(0)), bc(noSlip()), bc(inlet("1.0", "0")), bc(outlet("0")), bc(freeSlip())};
    d.fluid = {RFLUID{}};
    properties(d, "rho = 1.0", "mu = 0.02");
    control(d, 0.05, 20.0, 1.0);
    // Every output time (the flow settles near t = 5): axial velocity and
    // pressure, and the profile developing at the outlet and along the axis.
    plots(d, {"v # axial velocity", "p # pressure"},
          {{"outlet", {"v # axial velocity at the outlet # 1"}},
           {"axis", {"v # axial velocity along the axis # 1", "p # pressure along the axis # 1"}}},
          0, 0.0);
    d.graphicPlotStyles = {timeCurves()};
}

struct Example {
    const char* file;
    std::function<void(RDocument&)> build;
};

inline std::vector<Example> all() {
    return {{"Cavity.TVL", [](RDocument& d) { cavity(d); }},
            {"NaturalConvection.TVL", [](RDocument& d) { naturalConvection(d); }},
            {"Cylinder.TVL", cylinder},
            {"Conjugate.TVL", [](RDocument& d) { conjugate(d); }},
            {"ScalarChannel.TVL", scalarChannel},
            {"Pipe.TVL", pipe}};
}

} // namespace runexamples
