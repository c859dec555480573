// The document model: defaults after a reset, what the reset leaves alone,
// and the sharing rules of the condition records.
#include "document/Document.h"
#include "document/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

// A freshly built document already carries the defaults, so no gReset is called here. The counts
// are checked with ASSERT because the next lines index bc[0] and fluid[0], which would be out of
// range in an empty table.
TEST(DocumentModel, ResetGivesOneBoundaryCodeAndOneFluidRegion) {
    RDocument doc;
    ASSERT_EQ(doc.bcCount(), 1);
    // Looping over pointers checks both sets in place, without copying them. Each of the ten slots
    // has a text in expr and a number in value, and a reset has to clear both, to "0" and 0.0.
    for (const RBoundarySet* set : {&doc.bc[0].flow, &doc.bc[0].temp}) {
        EXPECT_EQ(set->type, 0);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(set->expr[k], "0");
            EXPECT_EQ(set->value[k], 0.0);
        }
    }
    // With no scalars in a default document there is nothing to hold, so phi is a null pointer and
    // not an empty array. Code that reads phi has to test it first.
    EXPECT_FALSE(doc.bc[0].phi);
    ASSERT_EQ(doc.fluidCount(), 1);
    EXPECT_EQ(doc.fluid[0].u, "0");
    EXPECT_EQ(doc.fluid[0].v, "0");
    EXPECT_EQ(doc.fluid[0].T, "0");
    EXPECT_FALSE(doc.fluid[0].phi);
    EXPECT_EQ(doc.solidCount(), 0);
    EXPECT_EQ(doc.uasCount(), 0);
}

TEST(DocumentModel, ResetGivesDefaultEquationsAndNoScalarLines) {
    RDocument doc;
    EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=1"});
    EXPECT_EQ(doc.equationList[eqViscosity], RStringList{"mu=0.00001"});
    EXPECT_EQ(doc.equationList[eqPorosity], RStringList{"epsilon=1"});
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The one-element lists have no such comma and do without them.
    EXPECT_EQ(doc.equationList[eqForce], (RStringList{"force{1}=0.0", "force{2}=0.0"}));
    EXPECT_EQ(doc.equationList[eqVolumeSource], RStringList{"S=0.0"});
    EXPECT_EQ(doc.equationList[eqThermalConductivity], RStringList{"lambda=0.1"});
    EXPECT_EQ(doc.equationList[eqEnthalpy], RStringList{"H=T"});
    EXPECT_EQ(doc.equationList[eqHeatSource], RStringList{"q=0.0"});
    EXPECT_TRUE(doc.equationList[eqScalarDiffusion].empty());
    EXPECT_TRUE(doc.equationList[eqScalarSource].empty());
}

TEST(DocumentModel, ResetGivesControlValues) {
    RDocument doc;
    // These six members are moved off their defaults first, so gReset has to put them back: lmax
    // goes from 5 to 1000 and delt from 3 to 0.01. The other members hold what the constructor
    // gave them.
    doc.restart = 1;
    doc.lmax = 5;
    doc.delt = 3;
    doc.autoDeltOn = true;
    doc.timeGrid = {1, 2};
    doc.heat = true;
    doc.gReset();
    EXPECT_EQ(doc.restart, 0);
    EXPECT_EQ(doc.lmax, 1000);
    EXPECT_EQ(doc.iprt, 1);
    EXPECT_EQ(doc.iprn, 1);
    EXPECT_EQ(doc.tstart, 0.0);
    EXPECT_EQ(doc.meshType, 0);
    EXPECT_EQ(doc.method, 0);
    EXPECT_EQ(doc.tend, 10.0);
    EXPECT_EQ(doc.delt, 0.01);
    EXPECT_EQ(doc.interval, 10);
    EXPECT_EQ(doc.heatCalcMethod, -1);
    EXPECT_EQ(doc.delp, 0.0);
    EXPECT_EQ(doc.omega, 0.5);
    EXPECT_EQ(doc.alpha, 1.0);
    EXPECT_EQ(doc.eps, 1e-7);
    EXPECT_EQ(doc.omegaQ, 1.0);
    EXPECT_EQ(doc.timeGridCount(), 0);
    EXPECT_EQ(doc.meshAngle, 0.0);
    EXPECT_FALSE(doc.heat);
    EXPECT_FALSE(doc.noFlow);
    EXPECT_EQ(doc.initialFileEncodingType, 0);
    // The number and its switch are separate members: a reset turns autoDeltOn off yet still
    // leaves 10 in autoDelt.
    EXPECT_EQ(doc.autoDelt, 10);
    EXPECT_FALSE(doc.autoDeltOn);
    EXPECT_EQ(doc.steadyRate, 1e-6);
    EXPECT_EQ(doc.epsDif, 0.001);
    EXPECT_EQ(doc.tgridA, -1.0);
}

TEST(DocumentModel, ResetGivesPlotSettingsAndFixedStyles) {
    RDocument doc;
    // Every list checked for clearing is filled beforehand, as an empty one would pass without any
    // work done. Names and texts of the plot settings run in parallel, so the two entries in each
    // must both shrink to one: "Field Plot" with no lines.
    doc.graphicPlotStyles.push_back(doc.defaultGraphicPlotStyle);
    doc.flowFieldStyle.levels = {1, 2};
    doc.plotSettingName = {"Field Plot", "wall"};
    doc.plotSettingText = {{"u#u#1"}, {}};
    doc.labeledSegments.resize(2);
    // The count is stored apart from the vector's own size, so a reset must clear both or they
    // would disagree.
    doc.labeledSegmentCount = 2;
    doc.textOutCellCount = 4;
    doc.gReset();

    EXPECT_EQ(doc.plotInterval, 0.0);
    EXPECT_EQ(doc.plotLastStepOnly, 0);
    EXPECT_EQ(doc.plotVelocityPressure, 1);
    ASSERT_EQ(doc.plotSettingCount(), 1);
    EXPECT_EQ(doc.plotSettingName[0], "Field Plot");
    ASSERT_EQ(doc.plotSettingText.size(), 1u);
    EXPECT_TRUE(doc.plotSettingText[0].empty());
    EXPECT_TRUE(doc.labeledSegments.empty());
    EXPECT_EQ(doc.labeledSegmentCount, 0);
    EXPECT_EQ(doc.textOutCellCount, 0);
    EXPECT_TRUE(doc.graphicPlotStyles.empty());

    const auto& f = doc.flowFieldStyle;
    EXPECT_EQ(f.kind, 0);
    EXPECT_TRUE(f.levels.empty());
    EXPECT_EQ(f.paintStyle, -2);
    EXPECT_EQ(f.contourArea, 0);
    EXPECT_EQ(f.autoLevel, 1);
    EXPECT_EQ(f.arrowLengthRatio, 1.0);
    EXPECT_EQ(f.maxVelocity, 0.0);
    EXPECT_EQ(f.legend, 1);
    EXPECT_EQ(doc.flowFieldContourVariable, 0);
    const auto& s = doc.streamLineStyle;
    EXPECT_EQ(s.paintStyle, 0);
    EXPECT_EQ(s.autoLevel, 1);
    EXPECT_EQ(s.arrowLengthRatio, 1.0);
    EXPECT_EQ(s.legend, 0);
}

TEST(DocumentModel, ResetLeavesIdentityDomainAndTemplateAlone) {
    RDocument doc;
    doc.docFolder = "/tmp/x/";
    doc.docFileName = "a.TVL";
    doc.hasFileName = true;
    doc.modified = true;
    // 7 differs from the template's initial 2, so a reset that rebuilt the template would be
    // noticed.
    doc.defaultGraphicPlotStyle.paintStyle = 7;
    doc.mesh->points.push_back(RPoint{});
    // The address is taken before the reset. Comparing it afterwards shows that the mesh object
    // was not replaced, and the one added point shows that it was not emptied.
    RTriangleMesh* model = doc.mesh.get();
    doc.gReset();
    EXPECT_EQ(doc.docFolder, "/tmp/x/");
    EXPECT_EQ(doc.docFileName, "a.TVL");
    EXPECT_TRUE(doc.hasFileName);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.defaultGraphicPlotStyle.paintStyle, 7);
    EXPECT_EQ(doc.mesh.get(), model);
    EXPECT_EQ(doc.mesh->points.size(), 1u);
}

TEST(DocumentModel, DefaultPlotStyleTemplate) {
    RDocument doc;
    const auto& d = doc.defaultGraphicPlotStyle;
    EXPECT_EQ(d.kind, 0);
    EXPECT_TRUE(d.levels.empty());
    EXPECT_EQ(d.paintStyle, 2);
    EXPECT_EQ(d.autoLevel, 1);
    EXPECT_EQ(d.arrowLengthRatio, 1.0);
    EXPECT_EQ(d.legend, 1);
    // Both axes must start with the same eight values, so one expected tuple serves for the two.
    // The order of the members in each tuple has to match the literal below.
    for (auto axis : {std::make_tuple(d.xMin, d.xInterval, d.xMinorInterval, d.xMajorTicks,
                                      d.xExponent, d.xScaleMode, d.xLog, d.xFlags),
                      std::make_tuple(d.yMin, d.yInterval, d.yMinorInterval, d.yMajorTicks,
                                      d.yExponent, d.yScaleMode, d.yLog, d.yFlags)}) {
        EXPECT_EQ(axis, std::make_tuple(0.0, 0.2, 0.1, 5, 0, 1, 0, 3));
    }
    ASSERT_EQ(d.curves.size(), 1u);
    EXPECT_EQ(d.curves[0].name, "");
    EXPECT_EQ(d.curves[0].markerLine, 0);
    EXPECT_EQ(d.curves[0].colorDash, 0);
    EXPECT_EQ(d.curves[0].labelPosition, 0.5);
}

// Copying the record copies the shared_ptr and not the array behind it, so a change made through
// b.phi would show in a.phi too. A record that needs scalars of its own must be given a new array.
TEST(DocumentModel, CopiedBoundaryRecordSharesScalarArray) {
    RBC a;
    a.phi = std::make_shared<std::vector<RBoundarySet>>(2);
    a.flow.expr[0] = "1.5";
    RBC b = a;
    EXPECT_EQ(b.phi.get(), a.phi.get());
    EXPECT_EQ(b.flow.expr[0], "1.5");
    b.flow.expr[0] = "2";
    EXPECT_EQ(a.flow.expr[0], "1.5"); // the sets themselves are copies
}

TEST(DocumentModel, CopyGraphicStyleIsDeep) {
    RGraphicPlotStyle a;
    a.levels = {1, 2, 3};
    a.curves.resize(2);
    a.curves[1].name = "c";
    RGraphicPlotStyle b;
    // The source comes first and the destination second. The source is changed only after the
    // call, so b keeps 1, 2, 3 and "c" only if its vectors are its own.
    CopyGraphicStyle(&a, &b);
    a.levels[0] = 9;
    a.curves[1].name = "d";
    EXPECT_EQ(b.levels, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b.curves[1].name, "c");
}

// Each part takes two decimal digits: 1, 2, 0, 0 gives 1*1000000 + 2*10000 = 1020000. The result
// is a plain integer, so leading zero parts vanish and 0, 0, 0, 7 is just 7.
TEST(VersionNumber, ComposedFromFourParts) {
    EXPECT_EQ(ComposeVersion(1, 1, 1, 1), 1010101);
    EXPECT_EQ(ComposeVersion(1, 2, 0, 0), 1020000);
    EXPECT_EQ(ComposeVersion(0, 0, 0, 7), 7);
    // The program carries the version set for this build.
    EXPECT_EQ(VersionInfo("/proc/self/exe"),
              ComposeVersion(TARVO_VERSION_MAJOR, TARVO_VERSION_MINOR, TARVO_VERSION_PATCH,
                             TARVO_VERSION_TWEAK));
}

} // namespace
