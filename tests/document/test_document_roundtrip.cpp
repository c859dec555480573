// The project document written and read back: every member, hand-written
// documents with every section, and the shipped example.
#include "document/CommaText.h"
#include "document/DocumentIO.h"
#include "document/DocumentSections.h"
#include "document/VersionInfo.h"
#include "tests/document/document_files_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarvo;

using namespace document_files_support;

namespace {

// ------------------------------------------------------------ round trip

RDocument& fillEveryMember(RDocument& d) {
    // Each control value set from here down to delp differs from the one a new document starts
    // with. A member that the writer leaves out or the reader skips therefore comes back as its
    // default and fails the comparison. Keep to this when adding a member.
    d.restart = 1;
    d.lmax = 321;
    d.iprt = 0;
    d.iprn = 0;
    d.method = 2;
    d.tstart = 1.25;
    d.tend = 99.5;
    d.delt = 1e-4;
    d.omega = 0.7;
    d.omegaQ = 0.9;
    d.alpha = 0.3;
    d.eps = 1e-9;
    d.epsDif = 2e-3;
    d.steadyRate = 3e-7;
    d.tgridA = 0.5;
    // The last value has fifteen digits on purpose. A double such as 1.0/3.0 can need seventeen to
    // come back exactly, while a decimal of fifteen survives being printed with fifteen and read
    // again, so the exact comparison holds.
    d.timeGrid = {0.1, 0.2, 0.333333333333333};
    d.autoDelt = 17;
    d.autoDeltOn = true;
    d.heat = true;
    d.noFlow = true;
    d.heatCalcMethod = 1;
    d.initialFileEncodingType = 5;
    d.meshType = 3;
    d.meshAngle = 30;
    d.delp = 0.05;
    // Each group's first line carries its own number, "x3=1" for group 3, so lines stored under
    // the wrong group are noticed. The empty line and the one with leading blanks, a comma and
    // quotes fail if the reader skips, trims or splits lines.
    for (int g = 0; g < 10; ++g)
        d.equationList[g] = {"x" + std::to_string(g) + "=1", "", "  # comment, \"q\""};
    // Two scalars are declared, and every phi array below has two entries to match. Change this
    // count and those arrays together.
    d.uas.resize(2);
    // The apostrophe and the blank are there because the file puts the name between single quotes,
    // where an apostrophe could be taken for the end of the name.
    d.uas[0] = RUAS{1, 0, 1, 0.5, -0.25, "O'Hara x", 0.8, 0, 0};
    d.uas[1] = RUAS{0, 1, 0, 0, 0, "phi2", 1.0, 0, -1};
    d.bc.resize(3);
    // The flow types run 0, 1, 2 and the temp types 2, 1, 0, so exchanging the two sets shows up
    // at codes 0 and 2. The first flow text also carries the code's index, which catches records
    // read in the wrong order.
    for (int i = 0; i < 3; ++i) {
        d.bc[i].flow.type = i;
        d.bc[i].temp.type = 2 - i;
        d.bc[i].flow.expr[0] = "u" + std::to_string(i);
        d.bc[i].temp.expr[2] = "with blank";
        // An empty text and one holding both a comma and quotes are the hard cases for a
        // comma-separated record: the first must keep its place, the second must stay one field.
        d.bc[i].temp.expr[3] = "";
        d.bc[i].temp.expr[4] = "a,\"b\"";
        // The array is made inside the loop so that each boundary code owns one. Made once
        // outside, it would be shared by all three records.
        d.bc[i].phi = std::make_shared<std::vector<RBoundarySet>>(2);
        (*d.bc[i].phi)[1].type = 1;
        (*d.bc[i].phi)[1].expr[2] = "T0";
    }
    // Growing the list keeps region 0 with its default texts, so the file holds one default region
    // and one changed region.
    d.fluid.resize(2);
    d.fluid[1].u = "1.5";
    d.fluid[1].T = "file.txt:2";
    for (auto& f : d.fluid)
        f.phi = std::make_shared<std::vector<std::string>>(2, "0.5");
    d.solid.resize(1);
    d.solid[0].T = "";
    // The vector type is spelled out because make_shared cannot forward a bare braced list to the
    // constructor.
    d.solid[0].phi = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"", "7"});
    d.plotInterval = 0.25;
    d.plotLastStepOnly = 1;
    d.plotVelocityPressure = 0;
    d.plotSettingName = {"Field Plot", "wall"};
    // Entry k belongs to the name at the same index. The first setting ends in an empty line,
    // which has to be counted and kept, or the lines of the next setting would be read from the
    // wrong place.
    d.plotSettingText = {{"p#pressure#1", ""}, {"u#u#2"}};
    d.flowFieldStyle.levels = {-1, 0, 2.5};
    d.flowFieldStyle.paintStyle = 1;
    d.flowFieldStyle.contourArea = 1;
    d.flowFieldStyle.autoLevel = 0;
    d.flowFieldStyle.arrowLengthRatio = 2;
    d.flowFieldStyle.maxVelocity = 0.75;
    d.flowFieldStyle.legend = 0;
    d.flowFieldContourVariable = 1;
    d.streamLineStyle.levels = {3};
    d.streamLineStyle.paintStyle = -1;
    d.streamLineStyle.contourArea = 2;
    d.streamLineStyle.autoLevel = 0;
    d.streamLineStyle.legend = 1;
    // A style of kind 0 is compared without its axes and curves, so none are set here. The next
    // style has kind 1 and sets them all.
    RGraphicPlotStyle field;
    field.kind = 0;
    field.levels = {1, 2};
    field.paintStyle = 2;
    field.contourArea = 1;
    field.autoLevel = 1;
    field.legend = 1;
    RGraphicPlotStyle seg;
    seg.kind = 1;
    // All eight axis members differ between x and y, for example 4 against 5 major ticks and 2
    // against -3 for the exponent, so an exchange of the axes cannot pass.
    seg.xScaleMode = 0;
    seg.xLog = 1;
    seg.xFlags = 5;
    seg.xMin = -1;
    seg.xInterval = 0.5;
    seg.xMinorInterval = 0.1;
    seg.xMajorTicks = 4;
    seg.xExponent = 2;
    seg.yScaleMode = 1;
    seg.yLog = 0;
    seg.yFlags = 3;
    seg.yMin = 0;
    seg.yInterval = 0.2;
    seg.yMinorInterval = 0.05;
    seg.yMajorTicks = 5;
    seg.yExponent = -3;
    // The curve names stay empty, as expectSameStyle does not compare them.
    seg.curves = {RYAxisStyle{"", -3, 204, 0.5}, RYAxisStyle{"", 2, 1, 1.5}};
    d.graphicPlotStyles = {field, seg};
    d.fileDescription = {"first line", "", "  third, \"quoted\""};
    return d;
}

// Only the type and the texts are compared. The numbers in value are left out, so a difference
// there does not fail a round trip.
void expectSameBoundarySet(const RBoundarySet& a, const RBoundarySet& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.expr, b.expr);
}

// arrowLengthRatio and maxVelocity are not looked at here; expectSameDocument compares them
// itself, for the flow field style only.
void expectSameStyle(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.paintStyle, b.paintStyle);
    EXPECT_EQ(a.contourArea, b.contourArea);
    EXPECT_EQ(a.autoLevel, b.autoLevel);
    EXPECT_EQ(a.legend, b.legend);
    if (a.kind != 0) {
        EXPECT_EQ(std::tie(a.xMin, a.xInterval, a.xMinorInterval, a.xMajorTicks, a.xExponent,
                           a.xScaleMode, a.xLog, a.xFlags),
                  std::tie(b.xMin, b.xInterval, b.xMinorInterval, b.xMajorTicks, b.xExponent,
                           b.xScaleMode, b.xLog, b.xFlags));
        EXPECT_EQ(std::tie(a.yMin, a.yInterval, a.yMinorInterval, a.yMajorTicks, a.yExponent,
                           a.yScaleMode, a.yLog, a.yFlags),
                  std::tie(b.yMin, b.yInterval, b.yMinorInterval, b.yMajorTicks, b.yExponent,
                           b.yScaleMode, b.yLog, b.yFlags));
        // A failed ASSERT leaves only this helper, and the caller goes on with the other members.
        // It is needed here because the loop indexes b.curves by the size of a.curves.
        ASSERT_EQ(a.curves.size(), b.curves.size());
        for (size_t k = 0; k < a.curves.size(); ++k) {
            EXPECT_EQ(a.curves[k].markerLine, b.curves[k].markerLine);
            EXPECT_EQ(a.curves[k].colorDash, b.curves[k].colorDash);
            EXPECT_EQ(a.curves[k].labelPosition, b.curves[k].labelPosition);
        }
    }
}

void expectSameDocument(const RDocument& a, const RDocument& b) {
    EXPECT_EQ(std::tie(a.restart, a.lmax, a.iprt, a.iprn, a.method, a.autoDelt, a.heatCalcMethod,
                       a.initialFileEncodingType, a.meshType),
              std::tie(b.restart, b.lmax, b.iprt, b.iprn, b.method, b.autoDelt, b.heatCalcMethod,
                       b.initialFileEncodingType, b.meshType));
    // The reals are compared exactly, with no tolerance, so a test document may only hold values
    // that survive being written as text.
    EXPECT_EQ(std::tie(a.tstart, a.tend, a.delt, a.omega, a.omegaQ, a.alpha, a.eps, a.epsDif,
                       a.steadyRate, a.tgridA, a.meshAngle, a.delp),
              std::tie(b.tstart, b.tend, b.delt, b.omega, b.omegaQ, b.alpha, b.eps, b.epsDif,
                       b.steadyRate, b.tgridA, b.meshAngle, b.delp));
    EXPECT_EQ(std::tie(a.autoDeltOn, a.heat, a.noFlow), std::tie(b.autoDeltOn, b.heat, b.noFlow));
    EXPECT_EQ(a.timeGrid, b.timeGrid);
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(a.equationList[g], b.equationList[g]) << g;
    ASSERT_EQ(a.uasCount(), b.uasCount());
    for (int k = 0; k < a.uasCount(); ++k) {
        const auto &x = a.uas[k], &y = b.uas[k];
        EXPECT_EQ(std::tie(x.type, x.convection, x.timeDependency, x.u0, x.v0, x.name, x.omega,
                           x.calcMethod),
                  std::tie(y.type, y.convection, y.timeDependency, y.u0, y.v0, y.name, y.omega,
                           y.calcMethod));
    }
    ASSERT_EQ(a.bcCount(), b.bcCount());
    for (int i = 0; i < a.bcCount(); ++i) {
        expectSameBoundarySet(a.bc[i].flow, b.bc[i].flow);
        expectSameBoundarySet(a.bc[i].temp, b.bc[i].temp);
        // Both pointers must be set or both null. Without this check, a record whose array was
        // lost in reading would be dereferenced as null two lines further on.
        ASSERT_EQ(bool(a.bc[i].phi), bool(b.bc[i].phi));
        if (a.bc[i].phi) {
            ASSERT_EQ(a.bc[i].phi->size(), b.bc[i].phi->size());
            for (size_t k = 0; k < a.bc[i].phi->size(); ++k)
                expectSameBoundarySet((*a.bc[i].phi)[k], (*b.bc[i].phi)[k]);
        }
    }
    // Two null pointers count as equal, and one null against an array does not. Otherwise the
    // contents are compared, since the pointers of two separate documents differ even when their
    // texts agree.
    auto samePhi = [](const auto& p, const auto& q) {
        if (!p || !q) return !p && !q;
        return *p == *q;
    };
    ASSERT_EQ(a.fluidCount(), b.fluidCount());
    for (int i = 0; i < a.fluidCount(); ++i) {
        EXPECT_EQ(std::tie(a.fluid[i].u, a.fluid[i].v, a.fluid[i].T),
                  std::tie(b.fluid[i].u, b.fluid[i].v, b.fluid[i].T));
        EXPECT_TRUE(samePhi(a.fluid[i].phi, b.fluid[i].phi));
    }
    ASSERT_EQ(a.solidCount(), b.solidCount());
    for (int i = 0; i < a.solidCount(); ++i) {
        EXPECT_EQ(a.solid[i].T, b.solid[i].T);
        EXPECT_TRUE(samePhi(a.solid[i].phi, b.solid[i].phi));
    }
    EXPECT_EQ(std::tie(a.plotInterval, a.plotLastStepOnly, a.plotVelocityPressure),
              std::tie(b.plotInterval, b.plotLastStepOnly, b.plotVelocityPressure));
    EXPECT_EQ(a.plotSettingName, b.plotSettingName);
    EXPECT_EQ(a.plotSettingText, b.plotSettingText);
    expectSameStyle(a.flowFieldStyle, b.flowFieldStyle);
    EXPECT_EQ(a.flowFieldStyle.arrowLengthRatio, b.flowFieldStyle.arrowLengthRatio);
    EXPECT_EQ(a.flowFieldStyle.maxVelocity, b.flowFieldStyle.maxVelocity);
    EXPECT_EQ(a.flowFieldContourVariable, b.flowFieldContourVariable);
    expectSameStyle(a.streamLineStyle, b.streamLineStyle);
    ASSERT_EQ(a.graphicPlotStyles.size(), b.graphicPlotStyles.size());
    for (size_t k = 0; k < a.graphicPlotStyles.size(); ++k)
        expectSameStyle(a.graphicPlotStyles[k], b.graphicPlotStyles[k]);
    EXPECT_EQ(a.fileDescription, b.fileDescription);
}

// The file is checked in two ways: member by member against the source, and by saving the loaded
// document again. The second also catches a difference in members that the comparison leaves out,
// as long as it reaches the file.
TEST_F(DocumentFiles, WrittenAndReadBackIsEqual) {
    RDocument doc;
    fillEveryMember(doc);
    ASSERT_EQ(SaveDocument(doc, folder, "round.TVL", 1010101), saveOK);
    RDocument back;
    ASSERT_EQ(LoadDocument(back, folder, "round.TVL"), loadOK);
    expectSameDocument(doc, back);
    // Written again, the file is the same byte for byte.
    ASSERT_EQ(SaveDocument(back, folder, "again.TVL", 1010101), saveOK);
    EXPECT_EQ(get("round.TVL"), get("again.TVL"));
}

TEST_F(DocumentFiles, DefaultDocumentRoundTrip) {
    RDocument doc;
    RDocument back;
    // Two new documents are equal from the start, so a reader that did nothing would pass. With
    // lmax at 5, reading has to bring it back to 1000.
    back.lmax = 5;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    expectSameDocument(doc, back);
}

TEST_F(DocumentFiles, HandWrittenDocumentReads) {
    // Written by hand from the format: mixed case keywords, LF line ends,
    // plain numbers, no byte-order mark, sections in another order.
    const std::string text =
        "$Tarvo 01010101\n"
        "$lmax 250\n"
        "$Delt 0.005\n"
        "$TEND 2\n"
        "$AUTODELT 5\n"
        "$TGRID_A 0.1\n"
        "$HEAT 1\n"
        "$TIMEGRID\n0.5\n1\n$END\n"
        "$VISCOUSITY\nmu=0.01\n$END\n"
        "$UAS_SETTING\n0 1 1 0 0,'c',1,-1\n$END\n"
        "$UAS_SOURCE\nSphi{1}=1\n$END\n"
        "$BOUNDARY_CONDITION\n"
        "0,0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0,0\n0,0,0,0,0,0,0,0,0,0,0\n"
        "1,0,0,0,0,0,0,0,0,0,0\n1,0,0,25,0,0,0,0,0,0,0\n2,0,0,0,1,0,0,0,0,0,0\n"
        "$END\n"
        "$FLUID_REGION\n0,0,20,0\n$END\n"
        "$GRAPHICPLOTSETTINGS\n0,1,1,0\nField Plot\nT#temperature#1\n$END\n"
        "$STREAMLINEPLOTSTYLE\n0,0,0,1\n0\n$END\n";
    put("hand.tvl", text);
    RDocument doc;
    ASSERT_EQ(LoadDocument(doc, folder, "hand.tvl"), loadOK);
    EXPECT_EQ(doc.lmax, 250);
    EXPECT_EQ(doc.delt, 0.005);
    EXPECT_EQ(doc.tend, 2.0);
    // The single $AUTODELT line sets two members: the switch goes on and the number becomes 5.
    EXPECT_TRUE(doc.autoDeltOn);
    EXPECT_EQ(doc.autoDelt, 5);
    EXPECT_EQ(doc.tgridA, 0.1);
    EXPECT_TRUE(doc.heat);
    EXPECT_EQ(doc.timeGrid, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(doc.equationList[eqViscosity], RStringList{"mu=0.01"});
    EXPECT_EQ(doc.equationList[eqDensity], RStringList{"rho=1"}); // default kept
    EXPECT_EQ(doc.equationList[eqScalarSource], RStringList{"Sphi{1}=1"});
    ASSERT_EQ(doc.uasCount(), 1);
    EXPECT_EQ(doc.uas[0].name, "c");
    // Each code takes one line for flow, one for temp and one for each scalar. With a single
    // scalar that makes three lines, so the six lines above give two codes.
    ASSERT_EQ(doc.bcCount(), 2);
    EXPECT_EQ(doc.bc[1].flow.type, 1);
    // The fifth line, "1,0,0,25,...", is the temp set of code 1. Its first field is the type and
    // the texts follow, so 25, the fourth field, lands in expr[2].
    EXPECT_EQ(doc.bc[1].temp.expr[2], "25");
    EXPECT_EQ((*doc.bc[1].phi)[0].type, 2);
    EXPECT_EQ((*doc.bc[1].phi)[0].expr[3], "1");
    // The record "0,0,20,0" is u, v, T and then one text per scalar, which is why phi holds
    // exactly one entry.
    EXPECT_EQ(doc.fluid[0].T, "20");
    EXPECT_EQ(*doc.fluid[0].phi, std::vector<std::string>{"0"});
    EXPECT_EQ(doc.plotSettingText[0], RStringList{"T#temperature#1"});
    EXPECT_EQ(doc.streamLineStyle.autoLevel, 1);
}

TEST_F(DocumentFiles, GeometryAndMeshRoundTrip) {
    RDocument doc;
    // m is a reference into doc, so everything set through it, including the later change of
    // state, is what the writer sees.
    auto& m = *doc.mesh;
    m.points.resize(3);
    // The third member lists the segments that meet at the point, and it has to agree with the
    // ends set below. Segment 0 runs from 0 to 1 and segment 2 from 2 to 0, so point 0 lists 0 and
    // 2.
    m.points[0] = RPoint{0, 0, {0, 2}, 5, 0};
    m.points[1] = RPoint{1, 0, {0, 1}, 0, 0};
    m.points[2] = RPoint{0.5, 1, {1, 2}, 0, 1};
    m.groupCount = 2;
    m.segments.resize(3);
    m.segments[0].start = 0;
    m.segments[0].end = 1;
    m.segments[0].hx = 0.5;
    m.segments[0].division = 4;
    m.segments[0].type = 1;
    m.segments[0].boundaryCode = 2;
    m.segments[0].bias = 0.25;
    m.segments[0].label = "bottom";
    m.segments[1].start = 1;
    m.segments[1].end = 2;
    m.segments[1].radius = -2.5;
    m.segments[2].start = 2;
    m.segments[2].end = 0;
    ROutline o;
    o.region = 1001;
    o.hx = 0.5;
    o.hy = 0.3;
    o.area = -0.5;
    o.segments = {0, 1, 2};
    // The outline is copied into the mesh, so o is still intact for the comparison after reading.
    m.outlines = {o};
    m.state = 2;
    // Four points are needed because the cell below uses 3, 1 and 2 as its vertices. The first
    // three keep their default values.
    m.gridPoints.resize(4);
    m.gridPoints[3] = RGridPoint{0.2, 0.1, 0.6, 0.8, 0.3, 7, 1, 2, {0, 1, 2}, 1};
    RCellTriangle c;
    c.vertex[0] = 3;
    c.vertex[1] = 1;
    c.vertex[2] = 2;
    c.neighbor[0] = -1;
    c.opposite[1] = -1;
    c.boundary[2] = 2;
    c.aux1 = -1;
    c.aux2 = 3;
    c.quality = 0.125;
    c.keyEdge = -1;
    m.cells = {c};
    // The second record has neither name nor list. It must come back as a record of its own, or
    // the table would shrink to one entry.
    doc.integTable1() = {RIntegral{"bottom", {3, 1, -2, 3}}, RIntegral{"", {}}};
    doc.integTable2() = {RIntegral{"r", {3, 1, 2}}};

    RDocument back;
    ASSERT_EQ(ReadDocumentText(back, WriteDocumentText(doc, 1010101)), loadOK);
    const auto& b = *back.mesh;
    EXPECT_EQ(b.state, 2);
    ASSERT_EQ(b.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::tie(b.points[i].x, b.points[i].y, b.points[i].segments, b.points[i].code,
                           b.points[i].group),
                  std::tie(m.points[i].x, m.points[i].y, m.points[i].segments, m.points[i].code,
                           m.points[i].group));
    }
    EXPECT_EQ(b.groupCount, 2);
    ASSERT_EQ(b.segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto &x = m.segments[i], &y = b.segments[i];
        EXPECT_EQ(std::tie(x.start, x.end, x.hx, x.hy, x.radius, x.division, x.type, x.boundaryCode,
                           x.bias, x.label),
                  std::tie(y.start, y.end, y.hx, y.hy, y.radius, y.division, y.type, y.boundaryCode,
                           y.bias, y.label));
    }
    ASSERT_EQ(b.outlines.size(), 1u);
    EXPECT_EQ(std::tie(b.outlines[0].region, b.outlines[0].hx, b.outlines[0].hy, b.outlines[0].area,
                       b.outlines[0].segments, b.outlines[0].label),
              std::tie(o.region, o.hx, o.hy, o.area, o.segments, o.label));
    ASSERT_EQ(b.gridPoints.size(), 4u);
    const auto& g = b.gridPoints[3];
    EXPECT_EQ(std::tie(g.x, g.y, g.nx, g.ny, g.code, g.drawnPoint, g.kind, g.links),
              std::tie(m.gridPoints[3].x, m.gridPoints[3].y, m.gridPoints[3].nx, m.gridPoints[3].ny,
                       m.gridPoints[3].code, m.gridPoints[3].drawnPoint, m.gridPoints[3].kind,
                       m.gridPoints[3].links));
    // The source grid point has no zero among its plain numbers, so these zeros show that reading
    // does not restore size and flag. That is why the members are listed one by one above.
    EXPECT_EQ(g.size, 0.0); // not stored
    EXPECT_EQ(g.flag, 0);
    ASSERT_EQ(b.cells.size(), 1u);
    const auto& cc = b.cells[0];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cc.vertex[k], c.vertex[k]);
        EXPECT_EQ(cc.opposite[k], c.opposite[k]);
        EXPECT_EQ(cc.neighbor[k], c.neighbor[k]);
        EXPECT_EQ(cc.boundary[k], c.boundary[k]);
    }
    EXPECT_EQ(std::tie(cc.aux1, cc.aux2, cc.quality, cc.keyEdge),
              std::tie(c.aux1, c.aux2, c.quality, c.keyEdge));
    ASSERT_EQ(back.integTable1().size(), 2u);
    EXPECT_EQ(back.integTable1()[0].name, "bottom");
    EXPECT_EQ(back.integTable1()[0].list, (std::vector<int>{3, 1, -2, 3}));
    EXPECT_EQ(back.integTable1()[1].name, "");
    EXPECT_TRUE(back.integTable1()[1].list.empty());
    ASSERT_EQ(back.integTable2().size(), 1u);
    EXPECT_EQ(back.integTable2()[0].list, (std::vector<int>{3, 1, 2}));

    // Without a mesh (state 1) no mesh section is written.
    m.state = 1;
    RDocument flat;
    // The grid points and the cell are still in doc at this moment. They are missing from flat
    // because the writer goes by state, not by whether the lists are empty.
    ASSERT_EQ(ReadDocumentText(flat, WriteDocumentText(doc, 1010101)), loadOK);
    EXPECT_EQ(flat.mesh->state, 1);
    EXPECT_TRUE(flat.mesh->gridPoints.empty());
    EXPECT_TRUE(flat.mesh->cells.empty());
}

} // namespace

namespace {

TEST_F(DocumentFiles, HandWrittenDocumentWithEverySectionReads) {
    // Kept with the reader's fuzz corpus; written by hand line by line.
    const std::string corpus = std::string(TARVO_SOURCE_DIR) + "/tests/fuzz/corpus/document/";
    RDocument doc;
    ASSERT_EQ(LoadDocument(doc, corpus, "full.TVL"), loadOK);
    EXPECT_EQ(doc.timeGrid, (std::vector<double>{0.1, 0.5}));
    EXPECT_EQ(doc.fileDescription, RStringList{"A lid-driven cavity, \"quoted\", with blanks"});
    ASSERT_EQ(doc.uasCount(), 2);
    EXPECT_EQ(doc.uas[1].name, "O'Hara");
    EXPECT_EQ(doc.uas[1].calcMethod, -1);
    ASSERT_EQ(doc.bcCount(), 2);
    // A blank inside a text belongs to it and does not end the field, although blanks do separate
    // the numbers of other records.
    EXPECT_EQ((*doc.bc[1].phi)[0].expr[2], "a b");
    EXPECT_EQ(doc.solid[0].T, "");
    const auto& m = *doc.mesh;
    EXPECT_EQ(m.state, 2);
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_EQ(m.segments[0].label, "bottom");
    EXPECT_EQ(m.segments[0].division, 4);
    EXPECT_EQ(m.outlines[0].segments, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.gridPoints.size(), 6u);
    EXPECT_EQ(m.gridPoints[3].links, (std::vector<int>{4, 5}));
    ASSERT_EQ(m.cells.size(), 1u);
    EXPECT_EQ(m.cells[0].boundary[0], 1);
    ASSERT_EQ(doc.integTable2().size(), 1u);
    EXPECT_EQ(doc.integTable2()[0].name, "");
    EXPECT_EQ(doc.integTable2()[0].list, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "wall"}));
    ASSERT_EQ(doc.graphicPlotStyles.size(), 2u);
    EXPECT_EQ(doc.graphicPlotStyles[1].curves.size(), 2u);
    EXPECT_EQ(doc.streamLineStyle.levels, std::vector<double>{0.5});
}

} // namespace

namespace {

TEST_F(DocumentFiles, ShippedCavityExampleOpensMeshesAndWritesBackUnchanged) {
    const std::string examples = std::string(TARVO_SOURCE_DIR) + "/examples/";
    RDocument doc;
    ASSERT_EQ(LoadDocument(doc, examples, "Cavity.TVL"), loadOK);
    const auto& m = *doc.mesh;
    ASSERT_EQ(m.points.size(), 4u);
    ASSERT_EQ(m.segments.size(), 4u);
    ASSERT_EQ(m.outlines.size(), 1u);
    EXPECT_EQ(m.state, 1);
    ASSERT_EQ(doc.bcCount(), 3);
    EXPECT_EQ(doc.bc[1].flow.type, 1); // walls: no slip
    EXPECT_EQ(doc.bc[2].flow.type, 2); // lid: moving wall given as an inflow of zero normal speed
    EXPECT_EQ(doc.equationList[eqViscosity], RStringList{"mu=0.01"});
    // The file is exactly what the writer makes of it.
    ASSERT_EQ(SaveDocument(doc, folder, "Cavity.TVL", 1010101), saveOK);
    // Binary mode keeps the line ends as they are stored, so the comparison covers every byte.
    std::ifstream original(examples + "Cavity.TVL", std::ios::binary);
    std::stringstream bytes;
    bytes << original.rdbuf();
    EXPECT_EQ(get("Cavity.TVL"), bytes.str());
    // The drawing is a closed domain the mesh generator accepts.
    EXPECT_EQ(doc.delaunay->CheckPath(), 0);
    // Meshing comes after the byte comparison because it changes the document: the generator fills
    // the cells of doc.mesh. Its outcome is read from failMessage, where an empty text means
    // success.
    doc.delaunay->generate({});
    EXPECT_TRUE(doc.delaunay->failMessage().empty()) << doc.delaunay->failMessage();
    // Only a lower bound is asked for, so a change in the exact number of triangles does not break
    // the test.
    EXPECT_GT(doc.mesh->cells.size(), 100u);
}

} // namespace

