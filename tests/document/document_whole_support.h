/*
 * Builds a richly filled document and checks that two documents agree, so that a test can write
 * the one, read it back and compare. The builder draws the outlines, fills in the settings, has
 * the mesh generated from them and adds the plot definitions last. The comparison walks both
 * documents in parallel, passing boundary sets and plot styles to small helpers. List sizes are
 * checked with ASSERT before the lists are indexed, and single members with EXPECT, so one run can
 * report several differences. A failed ASSERT returns only from the function it stands in, not
 * from its caller.
 */
#pragma once
// A document that uses every section: two user-added scalars, several
// boundary codes, fluid and solid regions, a drawing with an arc, an inner
// border and an isolated point, a generated mesh with both integral tables,
// plot definitions and field and segment styles; and a member-by-member
// comparison of two documents.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "tests/app/run_examples_support.h"
#include "mesh/Delaunay.h"

#include <gtest/gtest.h>

namespace wholedoc {

// Generates the document's mesh as the "make grid" command does.
inline void generateMesh(RDocument& doc) {
    // The mesh type and angle are read from the document, so they must be set before this call.
    // The state becomes 2 only after the generator has reported no failure and left at least one
    // cell; an earlier ASSERT returns with the state as it was.
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    g.generate({doc.meshType, doc.meshAngle});
    ASSERT_EQ(g.failMessage(), "");
    ASSERT_FALSE(doc.mesh->cells.empty());
    doc.mesh->state = 2;
}

// The lists must agree on the number of scalars: two entries in `uas` mean two items in the `phi`
// list of each boundary condition, fluid and solid below. Adding a scalar here means extending all
// of them, as expectSameDocument checks those lengths against the scalar count.
inline void buildWholeDocument(RDocument& d) {
    using namespace runexamples;
    RTriangleMesh& m = *d.mesh;
    // A solid strip on the left, a fluid cavity on the right with an arched
    // top; the interface between them is shared by both outlines.
    const int p0 = domaintest::addPoint(m, 0.0, 0.0);
    const int p1 = domaintest::addPoint(m, 0.25, 0.0);
    const int p2 = domaintest::addPoint(m, 1.25, 0.0);
    const int p3 = domaintest::addPoint(m, 1.25, 1.0);
    const int p4 = domaintest::addPoint(m, 0.25, 1.0);
    const int p5 = domaintest::addPoint(m, 0.0, 1.0);
    // Connects two points and then sets the code and label on the segment by the index that
    // connect returns, which is also handed back for further changes.
    auto seg = [&](int a, int b, int region, double radius, int division, int code,
                   const char* label) {
        const int s = domaintest::connect(m, a, b, region, radius, division);
        m.segments[static_cast<size_t>(s)].boundaryCode = code;
        m.segments[static_cast<size_t>(s)].label = label;
        return s;
    };
    // These four segments close the strip, 0.25 wide and 1 high, in the order p0, p1, p4, p5.
    // Region 1000 marks it as the solid; the cavity uses region 0.
    seg(p0, p1, 1000, 0.0, 1, 1, "solid_bottom");
    seg(p1, p4, 1000, 0.0, 4, 4, "interface");
    seg(p4, p5, 1000, 0.0, 1, 1, "");
    seg(p5, p0, 1000, 0.0, 4, 2, "heated");
    // Three more segments are enough for the cavity, because the interface from p1 to p4 already
    // forms its left side.
    seg(p1, p2, 0, 0.0, 4, 1, "bottom");
    seg(p2, p3, 0, 0.0, 4, 3, "cold");
    // The chord is 1 long and the radius 1 in size, so the arch stands 1 - sqrt(1 - 0.25), about
    // 0.134, off the straight line between its ends. The negative sign and the bias of 0.25 give
    // the comparison values that differ from those of the straight sides.
    const int arc = seg(p3, p4, 0, -1.0, 5, 1, "arch");
    m.segments[static_cast<size_t>(arc)].bias = 0.25;
    // An inner border hanging into the cavity and a lone point beside it.
    const int q0 = domaintest::addPoint(m, 0.7, 0.3);
    const int q1 = domaintest::addPoint(m, 0.9, 0.5);
    const int inner = seg(q0, q1, 0, 0.0, 2, 5, "fin");
    // Type 0 sets the fin apart as an inner border, and it has to be set before the mesh is
    // generated further down.
    m.segments[static_cast<size_t>(inner)].type = 0;
    const int lone = domaintest::addPoint(m, 1.0, 0.2);
    m.points[static_cast<size_t>(lone)].code = 7;
    // Labels follow the region number, so the result does not depend on the order in which the
    // outlines were formed.
    for (auto& o : m.outlines)
        o.label = o.region >= 1000 ? "wall" : "cavity";

    d.heat = true;
    d.meshType = 0;
    RUAS a;
    // The names hold an apostrophe, and a comma with a blank, so they come back whole only if the
    // stored text quotes them properly.
    a.name = "O'Hara";
    a.u0 = 0.5;
    a.calcMethod = 2;
    RUAS b;
    b.name = "dye, blue";
    b.type = 1;
    b.convection = 0;
    b.omega = 0.75;
    d.uas = {a, b};
    d.equationList[eqScalarDiffusion] = {"cphi{1} = 0.01", "cphi{2} = 0.02"};
    // The empty middle line must survive as an entry of its own, since the equation lists are
    // compared line by line.
    d.equationList[eqScalarSource] = {"Sphi{1} = 0", "", "Sphi{2} = phi{1}"};
    // Six entries, indices 0 to 5, each with two scalar sets. Among the expressions are an empty
    // one, one with blanks, one with a comma and one with double quotes, the cases in which
    // splitting a line into items could go wrong.
    d.bc = {bc(set(0), set(0), {set(0), set(0)}),
            bc(noSlip(), adiabatic(), {fixed("1"), flux("0", "0")}),
            bc(noSlip(), fixed("1.0"), {fixed("0"), fixed("2 + x")}),
            bc(inlet("1", "0"), fixed("0.0"), {fixed(""), set(0)}),
            bc(outlet("0"), set(0), {flux("1", "2", "3"), set(0)}),
            bc(freeSlip(), flux("a,b", "\"q\""), {set(0), set(0)})};
    RFLUID f1;
    f1.T = "0.5";
    // Each region gets a `phi` vector of its own, so a change to one cannot show up in another.
    f1.phi = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"1", "init.txt"});
    RFLUID f2;
    f2.u = "0.1";
    f2.phi = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"0", ""});
    d.fluid = {f1, f2};
    RSOLID s;
    s.T = "";
    s.phi = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"0", "0.5"});
    d.solid = {s};
    properties(d, "rho = 1.0", "mu = 7.1e-4", "lambda = 1.0e-3");
    control(d, 0.5, 40.0, 5.0);
    d.timeGrid = {0.5, 1.25};
    d.fileDescription = {"Every section at once", "", "with \"quotes\", commas"};

    // Called after the drawing and the mesh type are set. If an ASSERT fails inside, the failure
    // is recorded but the lines below still run.
    generateMesh(d);

    d.plotLastStepOnly = 1;
    d.plotVelocityPressure = 0;
    d.plotInterval = 2.5;
    d.plotSettingName = {"Field Plot", "bottom", "cold"};
    // One list of texts for each of the three names, in the same order. The first holds an empty
    // text and the last has no texts at all, two cases that must not be confused.
    d.plotSettingText = {{"T#Temperature#1", "", "p#Pressure#2"}, {"u#u#1"}, {}};
    d.flowFieldStyle.levels = {0.0, 0.25, 1.5};
    d.flowFieldStyle.paintStyle = 1;
    d.flowFieldStyle.arrowLengthRatio = 1.5;
    d.flowFieldStyle.maxVelocity = 2.0;
    d.flowFieldStyle.legend = 0;
    d.flowFieldContourVariable = 1;
    d.streamLineStyle.levels = {-1.0, 1.0};
    d.streamLineStyle.autoLevel = 0;
    d.streamLineStyle.legend = 1;
    RGraphicPlotStyle field;
    field.kind = 0;
    field.levels = {0.125};
    field.paintStyle = 2;
    field.contourArea = 1;
    field.autoLevel = 0;
    field.legend = 1;
    // The x and y settings differ in each pair given here, for example minimum -1.0 against 0.001
    // and 4 major ticks against 5, so that swapped axes would be noticed.
    RGraphicPlotStyle segment;
    segment.kind = 1;
    segment.xScaleMode = 1;
    segment.xLog = 1;
    segment.xFlags = 3;
    segment.xMin = -1.0;
    segment.xInterval = 0.5;
    segment.xMinorInterval = 0.1;
    segment.xMajorTicks = 4;
    segment.xExponent = -2;
    segment.yScaleMode = 2;
    segment.yFlags = 1;
    segment.yMin = 1e-3;
    segment.yInterval = 0.2;
    segment.yMinorInterval = 0.05;
    segment.yMajorTicks = 5;
    segment.yExponent = 3;
    segment.curves = {RYAxisStyle{"", 3, 102, 0.5}, RYAxisStyle{"", -1, 7, -1.0}};
    // Only the kind is set, which covers a style whose other members all keep their defaults.
    RGraphicPlotStyle bare;
    bare.kind = 2;
    d.graphicPlotStyles = {field, segment, bare};
}

// Reals as the document stores them ("%23.14E", fifteen significant digits).
using tarvo::Real23;
// Comparing the texts instead of the doubles lets a value pass that lost digits past the
// fifteenth: 1/3 is stored as 3.33333333333333E-01 and reads back as a slightly different double
// with the same text. Zero and negative zero still count as different.
inline std::vector<std::string> Reals23(const std::vector<double>& values) {
    std::vector<std::string> out;
    for (double v : values)
        out.push_back(Real23(v));
    return out;
}

// `user` is true for the entries of the style list, where the kind is compared and decides which
// members count. It is false for the flow field and stream line styles, which are taken as field
// styles whatever their kind says.
inline void expectSameStyle(const RGraphicPlotStyle& a, const RGraphicPlotStyle& b, bool user) {
    if (user) {
        EXPECT_EQ(a.kind, b.kind);
    }
    if (!user || a.kind == 0) {
        EXPECT_EQ(Reals23(a.levels), Reals23(b.levels));
        EXPECT_EQ(a.paintStyle, b.paintStyle);
        EXPECT_EQ(a.contourArea, b.contourArea);
        EXPECT_EQ(a.autoLevel, b.autoLevel);
        EXPECT_EQ(a.legend, b.legend);
        // A field style ends here, so differences in its axis settings or curves are not reported.
        return;
    }
    EXPECT_EQ(a.xScaleMode, b.xScaleMode);
    EXPECT_EQ(a.xLog, b.xLog);
    EXPECT_EQ(a.xFlags, b.xFlags);
    EXPECT_EQ(Real23(a.xMin), Real23(b.xMin));
    EXPECT_EQ(Real23(a.xInterval), Real23(b.xInterval));
    EXPECT_EQ(Real23(a.xMinorInterval), Real23(b.xMinorInterval));
    EXPECT_EQ(a.xMajorTicks, b.xMajorTicks);
    EXPECT_EQ(a.xExponent, b.xExponent);
    EXPECT_EQ(a.yScaleMode, b.yScaleMode);
    EXPECT_EQ(a.yLog, b.yLog);
    EXPECT_EQ(a.yFlags, b.yFlags);
    EXPECT_EQ(Real23(a.yMin), Real23(b.yMin));
    EXPECT_EQ(Real23(a.yInterval), Real23(b.yInterval));
    EXPECT_EQ(Real23(a.yMinorInterval), Real23(b.yMinorInterval));
    EXPECT_EQ(a.yMajorTicks, b.yMajorTicks);
    EXPECT_EQ(a.yExponent, b.yExponent);
    // The loop below indexes both lists by the size of the first, so unequal sizes must stop the
    // function here.
    ASSERT_EQ(a.curves.size(), b.curves.size());
    for (size_t k = 0; k < a.curves.size(); ++k) {
        EXPECT_EQ(a.curves[k].markerLine, b.curves[k].markerLine);
        EXPECT_EQ(a.curves[k].colorDash, b.curves[k].colorDash);
        EXPECT_EQ(Real23(a.curves[k].labelPosition), Real23(b.curves[k].labelPosition));
    }
}

inline void expectSameSets(const RBoundarySet& a, const RBoundarySet& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.expr, b.expr);
}

// Every stored member of `a` equals the one of `b`; reals as they are stored.
inline void expectSameDocument(const RDocument& a, const RDocument& b) {
    EXPECT_EQ(a.restart, b.restart);
    EXPECT_EQ(a.lmax, b.lmax);
    EXPECT_EQ(a.iprt, b.iprt);
    EXPECT_EQ(a.iprn, b.iprn);
    EXPECT_EQ(a.method, b.method);
    EXPECT_EQ(Real23(a.tstart), Real23(b.tstart));
    EXPECT_EQ(Real23(a.tend), Real23(b.tend));
    EXPECT_EQ(Real23(a.delt), Real23(b.delt));
    EXPECT_EQ(Real23(a.omega), Real23(b.omega));
    EXPECT_EQ(Real23(a.omegaQ), Real23(b.omegaQ));
    EXPECT_EQ(Real23(a.alpha), Real23(b.alpha));
    EXPECT_EQ(Real23(a.eps), Real23(b.eps));
    EXPECT_EQ(Real23(a.epsDif), Real23(b.epsDif));
    EXPECT_EQ(Real23(a.steadyRate), Real23(b.steadyRate));
    EXPECT_EQ(Real23(a.tgridA), Real23(b.tgridA));
    EXPECT_EQ(Reals23(a.timeGrid), Reals23(b.timeGrid));
    EXPECT_EQ(a.autoDelt, b.autoDelt);
    EXPECT_EQ(a.autoDeltOn, b.autoDeltOn);
    EXPECT_EQ(a.heat, b.heat);
    EXPECT_EQ(a.noFlow, b.noFlow);
    EXPECT_EQ(a.heatCalcMethod, b.heatCalcMethod);
    EXPECT_EQ(a.initialFileEncodingType, b.initialFileEncodingType);
    EXPECT_EQ(a.meshType, b.meshType);
    EXPECT_EQ(Real23(a.meshAngle), Real23(b.meshAngle));
    EXPECT_EQ(Real23(a.delp), Real23(b.delp));
    EXPECT_EQ(a.equationList, b.equationList);
    EXPECT_EQ(a.fileDescription, b.fileDescription);

    // The scalar count has to match before anything else is indexed by it: it bounds this loop and
    // is the expected length of each `phi` list further down.
    ASSERT_EQ(a.uasCount(), b.uasCount());
    const size_t n = static_cast<size_t>(a.uasCount());
    for (size_t k = 0; k < n; ++k) {
        EXPECT_EQ(a.uas[k].type, b.uas[k].type);
        EXPECT_EQ(a.uas[k].convection, b.uas[k].convection);
        EXPECT_EQ(a.uas[k].timeDependency, b.uas[k].timeDependency);
        EXPECT_EQ(Real23(a.uas[k].u0), Real23(b.uas[k].u0));
        EXPECT_EQ(Real23(a.uas[k].v0), Real23(b.uas[k].v0));
        EXPECT_EQ(a.uas[k].name, b.uas[k].name);
        EXPECT_EQ(Real23(a.uas[k].omega), Real23(b.uas[k].omega));
        EXPECT_EQ(a.uas[k].calcMethod, b.uas[k].calcMethod);
    }
    ASSERT_EQ(a.bcCount(), b.bcCount());
    for (size_t i = 0; i < a.bc.size(); ++i) {
        expectSameSets(a.bc[i].flow, b.bc[i].flow);
        expectSameSets(a.bc[i].temp, b.bc[i].temp);
        // A null list in `b` counts as length 0. The list in `a` is used directly, so `a` should
        // be the document known to be complete, with one set per scalar in every entry.
        ASSERT_EQ(b.bc[i].phi ? b.bc[i].phi->size() : 0, n);
        for (size_t k = 0; k < n; ++k)
            expectSameSets((*a.bc[i].phi)[k], (*b.bc[i].phi)[k]);
    }
    ASSERT_EQ(a.fluidCount(), b.fluidCount());
    for (size_t i = 0; i < a.fluid.size(); ++i) {
        EXPECT_EQ(a.fluid[i].u, b.fluid[i].u);
        EXPECT_EQ(a.fluid[i].v, b.fluid[i].v);
        EXPECT_EQ(a.fluid[i].T, b.fluid[i].T);
        ASSERT_EQ(b.fluid[i].phi ? b.fluid[i].phi->size() : 0, n);
        // Without scalars there is nothing to compare, and a null list passes as equal to an empty
        // one; the test keeps null pointers from being dereferenced.
        if (n) {
            EXPECT_EQ(*a.fluid[i].phi, *b.fluid[i].phi);
        }
    }
    ASSERT_EQ(a.solidCount(), b.solidCount());
    for (size_t i = 0; i < a.solid.size(); ++i) {
        EXPECT_EQ(a.solid[i].T, b.solid[i].T);
        ASSERT_EQ(b.solid[i].phi ? b.solid[i].phi->size() : 0, n);
        if (n) {
            EXPECT_EQ(*a.solid[i].phi, *b.solid[i].phi);
        }
    }

    const RTriangleMesh& ma = *a.mesh;
    const RTriangleMesh& mb = *b.mesh;
    ASSERT_EQ(ma.points.size(), mb.points.size());
    for (size_t i = 0; i < ma.points.size(); ++i) {
        EXPECT_EQ(Real23(ma.points[i].x), Real23(mb.points[i].x));
        EXPECT_EQ(Real23(ma.points[i].y), Real23(mb.points[i].y));
        EXPECT_EQ(ma.points[i].code, mb.points[i].code);
        EXPECT_EQ(ma.points[i].group, mb.points[i].group);
        // The order counts too: the same segments listed in another order are a difference.
        EXPECT_EQ(ma.points[i].segments, mb.points[i].segments);
    }
    EXPECT_EQ(ma.groupCount, mb.groupCount);
    ASSERT_EQ(ma.segments.size(), mb.segments.size());
    for (size_t i = 0; i < ma.segments.size(); ++i) {
        const RSegment& s = ma.segments[i];
        const RSegment& t = mb.segments[i];
        EXPECT_EQ(s.start, t.start);
        EXPECT_EQ(s.end, t.end);
        EXPECT_EQ(Real23(s.hx), Real23(t.hx));
        EXPECT_EQ(Real23(s.hy), Real23(t.hy));
        EXPECT_EQ(Real23(s.radius), Real23(t.radius));
        EXPECT_EQ(s.division, t.division);
        EXPECT_EQ(s.type, t.type);
        EXPECT_EQ(s.boundaryCode, t.boundaryCode);
        EXPECT_EQ(Real23(s.bias), Real23(t.bias));
        EXPECT_EQ(s.label, t.label);
    }
    ASSERT_EQ(ma.outlines.size(), mb.outlines.size());
    for (size_t i = 0; i < ma.outlines.size(); ++i) {
        EXPECT_EQ(ma.outlines[i].region, mb.outlines[i].region);
        EXPECT_EQ(Real23(ma.outlines[i].hx), Real23(mb.outlines[i].hx));
        EXPECT_EQ(Real23(ma.outlines[i].hy), Real23(mb.outlines[i].hy));
        EXPECT_EQ(Real23(ma.outlines[i].area), Real23(mb.outlines[i].area));
        EXPECT_EQ(ma.outlines[i].segments, mb.outlines[i].segments);
        EXPECT_EQ(ma.outlines[i].label, mb.outlines[i].label);
    }
    // Only whether the state has reached 2 is compared: 2 and 3 pass as equal, 1 and 2 do not.
    EXPECT_EQ(ma.state >= 2, mb.state >= 2);
    ASSERT_EQ(ma.gridPoints.size(), mb.gridPoints.size());
    for (size_t i = 0; i < ma.gridPoints.size(); ++i) {
        const RGridPoint& g = ma.gridPoints[i];
        const RGridPoint& h = mb.gridPoints[i];
        EXPECT_EQ(Real23(g.x), Real23(h.x));
        EXPECT_EQ(Real23(g.y), Real23(h.y));
        EXPECT_EQ(g.drawnPoint, h.drawnPoint);
        EXPECT_EQ(g.kind, h.kind);
        EXPECT_EQ(g.code, h.code);
        EXPECT_EQ(Real23(g.nx), Real23(h.nx));
        EXPECT_EQ(Real23(g.ny), Real23(h.ny));
        EXPECT_EQ(g.links, h.links);
    }
    ASSERT_EQ(ma.cells.size(), mb.cells.size());
    for (size_t i = 0; i < ma.cells.size(); ++i) {
        const RCellTriangle& c = ma.cells[i];
        const RCellTriangle& e = mb.cells[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.vertex[k], e.vertex[k]);
            EXPECT_EQ(c.opposite[k], e.opposite[k]);
            EXPECT_EQ(c.neighbor[k], e.neighbor[k]);
            EXPECT_EQ(c.boundary[k], e.boundary[k]);
        }
        EXPECT_EQ(c.aux1, e.aux1);
        EXPECT_EQ(c.aux2, e.aux2);
        EXPECT_EQ(Real23(c.quality), Real23(e.quality));
        EXPECT_EQ(c.keyEdge, e.keyEdge);
    }
    // The first pass compares the first integral table and the second pass the other one, names
    // and lists alike.
    for (int t = 0; t < 2; ++t) {
        const auto& ta = t == 0 ? a.integTable1() : a.integTable2();
        const auto& tb = t == 0 ? b.integTable1() : b.integTable2();
        ASSERT_EQ(ta.size(), tb.size());
        for (size_t i = 0; i < ta.size(); ++i) {
            EXPECT_EQ(ta[i].name, tb[i].name);
            EXPECT_EQ(ta[i].list, tb[i].list);
        }
    }

    EXPECT_EQ(a.plotLastStepOnly, b.plotLastStepOnly);
    EXPECT_EQ(a.plotVelocityPressure, b.plotVelocityPressure);
    EXPECT_EQ(Real23(a.plotInterval), Real23(b.plotInterval));
    EXPECT_EQ(a.plotSettingName, b.plotSettingName);
    EXPECT_EQ(a.plotSettingText, b.plotSettingText);
    expectSameStyle(a.flowFieldStyle, b.flowFieldStyle, false);
    // The arrow ratio and the largest velocity are checked here for the flow field alone, because
    // expectSameStyle leaves them out.
    EXPECT_EQ(Real23(a.flowFieldStyle.arrowLengthRatio), Real23(b.flowFieldStyle.arrowLengthRatio));
    EXPECT_EQ(Real23(a.flowFieldStyle.maxVelocity), Real23(b.flowFieldStyle.maxVelocity));
    EXPECT_EQ(a.flowFieldContourVariable, b.flowFieldContourVariable);
    expectSameStyle(a.streamLineStyle, b.streamLineStyle, false);
    ASSERT_EQ(a.graphicPlotStyles.size(), b.graphicPlotStyles.size());
    for (size_t i = 0; i < a.graphicPlotStyles.size(); ++i)
        expectSameStyle(a.graphicPlotStyles[i], b.graphicPlotStyles[i], true);
}

} // namespace wholedoc
