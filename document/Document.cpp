/*
 * Sets up the document's default state and the tie between its mesh and the mesh generator. The
 * constructor order is fixed: NewDomainModel must come first, because gReset clears the integral
 * tables through the generator. The default plot style is filled once in the constructor, and
 * gReset, which can run again for a new document, does not touch it.
 */
#include "document/Document.h"

void CopyGraphicStyle(const RGraphicPlotStyle* source, RGraphicPlotStyle* destination) {
    // A null on either side leaves the destination as it was.
    if (source && destination && source != destination) *destination = *source;
}

RGraphicPlotStyle MakeDefaultGraphicPlotStyle() {
    RGraphicPlotStyle s;
    s.kind = 0;
    s.paintStyle = 2;
    s.contourArea = 0;
    s.autoLevel = 1;
    s.arrowLengthRatio = 1.0;
    s.maxVelocity = 0;
    s.legend = 1;
    s.yMin = 0;
    s.yInterval = 0.2;
    s.yMinorInterval = 0.1;
    s.yMajorTicks = 5;
    s.yExponent = 0;
    s.yScaleMode = 1;
    s.yLog = 0;
    s.yFlags = 3;
    s.xMin = 0;
    s.xInterval = 0.2;
    s.xMinorInterval = 0.1;
    s.xMajorTicks = 5;
    s.xExponent = 0;
    s.xScaleMode = 1;
    s.xLog = 0;
    s.xFlags = 3;
    RYAxisStyle curve;
    curve.labelPosition = 0.5;
    // The template starts with one unnamed curve, its label halfway along the line.
    s.curves.push_back(curve);
    return s;
}

RDocument::RDocument() {
    NewDomainModel();
    defaultGraphicPlotStyle = MakeDefaultGraphicPlotStyle();
    gReset();
}

RDocument::~RDocument() = default;

std::vector<RIntegral>& RDocument::integTable1() {
    // The generator is dereferenced unchecked; it exists from the constructor on.
    return delaunay->integTable1();
}
std::vector<RIntegral>& RDocument::integTable2() {
    return delaunay->integTable2();
}
const std::vector<RIntegral>& RDocument::integTable1() const {
    return delaunay->integTable1();
}
const std::vector<RIntegral>& RDocument::integTable2() const {
    return delaunay->integTable2();
}

void RDocument::DeleteLabeledSegment() {
    labeledSegments.clear();
    // clear alone would keep the capacity; this asks for the memory back.
    labeledSegments.shrink_to_fit();
}

void RDocument::NewDomainModel() {
    // The assignment destroys the old mesh while an existing generator still holds its raw
    // pointer, so nothing may use the generator until bind below.
    mesh = std::make_unique<RTriangleMesh>(30);
    if (!delaunay)
        delaunay = std::make_unique<RDelaunay>(mesh.get());
    else
        delaunay->bind(mesh.get());
}

void RDocument::gReset() {
    restart = 0;
    lmax = 1000;
    iprt = 1;
    iprn = 1;
    tstart = 0;
    meshType = 0;
    method = 0;
    tend = 10.0;
    delt = 0.01;
    interval = 10;
    heatCalcMethod = -1;
    delp = 0;
    omega = 0.5;
    alpha = 1.0;
    eps = 1e-7;
    omegaQ = 1.0;

    timeGrid.clear();
    meshAngle = 0;

    // The old tables are released as a whole; scalar arrays shared with a
    // solver copy stay alive for as long as that copy holds them.
    bc.assign(1, RBC{});
    // One fluid region and no solid remain. The fresh records have a null phi, which agrees with
    // the emptied scalar list.
    fluid.assign(1, RFLUID{});
    solid.clear();
    uas.clear();

    // Groups 8 and 9 get no default text below and stay empty, as there are no scalars.
    for (auto& list : equationList)
        list.clear();
    equationList[eqDensity] = {"rho=1"};
    equationList[eqViscosity] = {"mu=0.00001"};
    equationList[eqPorosity] = {"epsilon=1"};
    equationList[eqForce] = {"force{1}=0.0", "force{2}=0.0"};
    equationList[eqVolumeSource] = {"S=0.0"};
    equationList[eqThermalConductivity] = {"lambda=0.1"};
    equationList[eqEnthalpy] = {"H=T"};
    equationList[eqHeatSource] = {"q=0.0"};

    heat = false;
    noFlow = false;
    initialFileEncodingType = 0;
    autoDelt = 10;
    autoDeltOn = false;
    steadyRate = 1e-6;
    epsDif = 0.001;
    tgridA = -1.0;

    plotInterval = 0;
    plotLastStepOnly = 0;
    plotVelocityPressure = 1;

    // Names and texts are parallel lists, so both get one entry; plotSettingCount looks at the
    // names only.
    plotSettingName.assign(1, "Field Plot");
    plotSettingText.assign(1, RStringList{});

    DeleteLabeledSegment();
    // The count is held apart from the vector and has to be zeroed with it.
    labeledSegmentCount = 0;

    integTable1().clear();
    integTable2().clear();

    fileDescription.clear();

    textOutLastStepOnly = 0;
    textOutCellCount = 0;
    textOutSettingCount = 0;

    flowFieldStyle.kind = 0;
    flowFieldStyle.levels.clear();
    flowFieldStyle.paintStyle = -2;
    flowFieldStyle.contourArea = 0;
    flowFieldStyle.autoLevel = 1;
    flowFieldStyle.arrowLengthRatio = 1.0;
    flowFieldStyle.maxVelocity = 0;
    flowFieldStyle.legend = 1;
    flowFieldContourVariable = 0;

    streamLineStyle.kind = 0;
    streamLineStyle.levels.clear();
    streamLineStyle.paintStyle = 0;
    streamLineStyle.contourArea = 0;
    streamLineStyle.autoLevel = 1;
    streamLineStyle.arrowLengthRatio = 1.0;
    streamLineStyle.legend = 0;

    // Only the user's own styles are dropped; the template for new ones survives.
    graphicPlotStyles.clear();
}
