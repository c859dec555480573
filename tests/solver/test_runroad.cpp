// The run road's checks and preparation: the ordered messages of faulty
// documents, the boundary-condition check per segment, the binding of
// boundary texts and the run event.
#include "tests/app/run_support.h"

#include "equation/EquationEval.h"
#include "platform/NamedLock.h"

namespace {

using runtest::RunFixture;

class RunRoad : public RunFixture {};

// One way to spoil a valid document and what the start must then answer. The defaults suit a plain
// refusal; a case that asks a question sets the last two fields as well.
struct FaultCase {
    const char* name;
    std::function<void(RDocument&)> spoil;
    std::vector<std::string> texts; // every prompt, in order
    RRunStart result = RRunStart::Failed;
    bool answerNo = false;
};

// Each case damages a working cavity in one respect, so the prompts show which check caught it.
// The exact list of texts also proves that no later check adds a second message.
TEST_F(RunRoad, FaultyDocumentsGiveTheirMessagesInOrder) {
    const std::vector<FaultCase> cases = {
        {"negative radius",
         [](RDocument& d) {
             d.method = 1;
             // Lowering these points by 0.5 takes some of them below y = 0, which is a negative
             // radius when the axis lies along x.
             for (size_t i = 3; i < d.mesh->gridPoints.size(); ++i)
                 d.mesh->gridPoints[i].y -= 0.5;
         },
         {"r<0.0 ?"}},
        {"radius along x is checked on x",
         [](RDocument& d) {
             d.method = 2;
             // There is no tolerance for rounding: even -1e-9 is refused.
             d.mesh->gridPoints[5].x = -1e-9;
         },
         {"r<0.0 ?"}},
        {"first undefined code in segment order",
         [](RDocument& d) {
             // Three segments carry undefined codes, but only the first in segment order is
             // reported: segment 1 with code 5, before segment 2 with 9 and segment 3 with 7.
             d.mesh->segments[1].boundaryCode = 5;
             d.mesh->segments[3].boundaryCode = 7;
             d.mesh->segments[2].boundaryCode = 9;
         },
         {"Boundary code 5 NOT defined."}},
        {"fluid region beyond the table",
         [](RDocument& d) { d.mesh->outlines[0].region = 3; },
         {"Region code 3: Unknown initial condition"}},
        {"solid region beyond the table",
         [](RDocument& d) { d.mesh->outlines[0].region = 1000; },
         {"Region code 1000: Unknown initial condition"}},
        {"outer wall without a flow condition",
         [](RDocument& d) { d.bc[2].flow.type = 0; },
         {"Boundary code 2 is invalid: the flow needs Non Slip, Inlet, Outlet or Free Slip on an "
          "outer boundary."}},
        {"no fluid region",
         [](RDocument& d) {
             // The region is set to -1 as well as the table emptied. With region 0 left in place,
             // the missing table entry would be reported as an unknown initial condition instead.
             d.mesh->outlines[0].region = -1;
             d.fluid.clear();
         },
         {"At least one fluid region data required."}},
        {"cell turned without its links",
         [](RDocument& d) { std::swap(d.mesh->cells[0].vertex[1], d.mesh->cells[0].vertex[2]); },
         {"Illegal grid: one-sided neighbour link in cell 0."}},
        {"clockwise cell",
         [](RDocument& d) {
             // The arrays indexed by vertex are swapped along with the vertices, so the neighbour
             // links stay consistent and the orientation check is the one that fails. The case
             // before swaps the vertices alone and is stopped by the link check.
             RCellTriangle& c = d.mesh->cells[0];
             std::swap(c.vertex[1], c.vertex[2]);
             std::swap(c.neighbor[1], c.neighbor[2]);
             std::swap(c.opposite[1], c.opposite[2]);
             std::swap(c.boundary[1], c.boundary[2]);
         },
         {"Illegal grid: Illegal triangle definition (must be counter-clockwise)."}},
        {"cell without area",
         [](RDocument& d) {
             RTriangleMesh& m = *d.mesh;
             // Vertex 2 is moved onto vertex 0, which makes the area of the cell exactly zero
             // while its links stay intact.
             m.gridPoints[m.cells[0].vertex[2]].x = m.gridPoints[m.cells[0].vertex[0]].x;
             m.gridPoints[m.cells[0].vertex[2]].y = m.gridPoints[m.cells[0].vertex[0]].y;
         },
         {"Illegal grid: cell without area in cell 0."}},
        {"compile error",
         [](RDocument& d) { d.equationList[eqViscosity] = {"mu = 0.01 +"}; },
         {"Error during compiling property equations."}},
        {"compile warning not accepted",
         [](RDocument& d) { d.equationList[eqViscosity] = {"mu = nothing"}; },
         {"Warnings during compilation, start calculation anyway ?"},
         RRunStart::Cancelled,
         true},
        {"boundary text that is an expression",
         [](RDocument& d) { d.bc[2].flow.expr[1] = "2*3"; },
         {"Expression in boundary code 2 is invalid."}},
        {"boundary text naming no variable",
         [](RDocument& d) { d.bc[1].flow.expr[5] = "pOut"; },
         {"Expression in boundary code 1 is invalid."}},
        {"missing initial-value file",
         [](RDocument& d) { d.fluid[0].u = "<missing.txt>2"; },
         {"Initial data file is invalid."}},
        {"missing restart file",
         [](RDocument& d) { d.restart = 1; },
         {"Restart file was not found, or is invalid."}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's document is rebuilt in place, so it keeps its address for whatever refers
        // to it and nothing from the previous case survives. No statement may come between the
        // destructor and the placement new that touches doc.
        doc.~RDocument();
        new (&doc) RDocument();
        smallCavity();
        c.spoil(doc);
        platform::ScriptedPrompt prompt;
        // Answering No to the warning question is a choice of the user, so that case ends as
        // Cancelled and not as Failed.
        if (c.answerNo) prompt.answer(platform::resNo);
        // A refusal is complete when execute() returns: no solver thread was started, so there is
        // nothing to wait for before the checks below.
        EXPECT_EQ(execute(), c.result);
        EXPECT_EQ(prompt.texts(), c.texts);
        EXPECT_FALSE(run.InProgress());
        EXPECT_EQ(run.draw, nullptr);
        EXPECT_TRUE(view.states.empty());
        // No result file appears, and the run event is free again.
        for (const char* name : {"Small.LOG", "Small.TVO", "Small.TVR"})
            EXPECT_FALSE(exists(name)) << name;
        platform::NamedLock lock;
        // Taking the lock under the document's own event name works only if the refused start gave
        // the name back. The lock is local to this pass of the loop, as the next case needs the
        // same kind of name.
        EXPECT_EQ(lock.acquire(RunEventName(doc)), platform::NamedLock::Result::Acquired);
    }
}

TEST_F(RunRoad, CompileErrorsAreListedInTheMemo) {
    smallCavity();
    // The statement breaks off after the plus sign, which is an error and not a warning, so no
    // question is asked.
    doc.equationList[eqViscosity] = {"mu = 0.01 +"};
    platform::ScriptedPrompt prompt;
    EXPECT_EQ(execute(), RRunStart::Failed);
    EXPECT_TRUE(view.has("> Compiling equation 1"));
    EXPECT_TRUE(view.has("> 1 error(s) 0 warning(s)"));
}

TEST_F(RunRoad, WarningsAcceptedStartTheRun) {
    smallCavity();
    // An undefined name is only a warning, so the start depends on the answer queued below.
    doc.equationList[eqViscosity] = {"mu = 0.01 + nothing"};
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resYes);
    ASSERT_EQ(execute(), RRunStart::Started);
    // The run goes on after execute() returns, so the summary may be read only once it has ended.
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    // The run starts with an empty message list: no compile lines at its end.
    for (const std::string& line : view.all)
        if (line.rfind("> Floating point", 0) == 0) ADD_FAILURE() << line;
}

TEST_F(RunRoad, LogListsOnlyTheGroupsCompiled) {
    smallCavity();
    platform::ScriptedPrompt prompt;
    ASSERT_EQ(execute(), RRunStart::Started);
    // The log is read after the end of the run, since its closing line is among the things
    // checked.
    waitRunEnd();
    const std::string log = readBytes(path("Small.LOG"));
    EXPECT_NE(log.find("[Equation group 0 : Density]\r\n___ISN@___PNT:__STATEMENT____________"),
              std::string::npos);
    EXPECT_NE(log.find("[Equation group 7 : Heat source]"), std::string::npos);
    EXPECT_EQ(log.find("[Equation group 8"), std::string::npos);
    EXPECT_NE(log.find("> Normal end (time)"), std::string::npos);
}

// Two fluid regions side by side and a solid one, with an inner border
// between the fluids and a wall between fluid and solid.
class BoundaryCheck : public ::testing::Test {
protected:
    // Builds three unit squares in a row along x: fluid region 0 from 0 to 1, fluid region 1 from
    // 1 to 2 and solid region 1000 from 2 to 3. Ten segments are enough because the two shared
    // sides are drawn once.
    void SetUp() override {
        RTriangleMesh& m = *doc.mesh;
        const int p0 = domaintest::addPoint(m, 0, 0);
        const int p1 = domaintest::addPoint(m, 1, 0);
        const int p2 = domaintest::addPoint(m, 2, 0);
        const int p3 = domaintest::addPoint(m, 3, 0);
        const int p4 = domaintest::addPoint(m, 3, 1);
        const int p5 = domaintest::addPoint(m, 2, 1);
        const int p6 = domaintest::addPoint(m, 1, 1);
        const int p7 = domaintest::addPoint(m, 0, 1);
        // Draws one segment and gives it code 1, the outer condition. The returned index lets the
        // border and the wall get codes of their own later.
        auto seg = [&](int a, int b, int region) {
            const int s = domaintest::connect(m, a, b, region, 0.0, 2);
            m.segments[static_cast<size_t>(s)].boundaryCode = 1;
            return s;
        };
        seg(p0, p1, 0);
        border = seg(p1, p6, 0);
        seg(p6, p7, 0);
        seg(p7, p0, 0);
        // Region 1 is closed with the border already drawn as its fourth side, and the solid
        // region below in the same way with the wall. Drawing a shared side twice would not give
        // the inner boundaries wanted here.
        seg(p1, p2, 1);
        wall = seg(p2, p5, 1);
        seg(p5, p6, 1);
        seg(p2, p3, 1000);
        seg(p3, p4, 1000);
        seg(p4, p5, 1000);
        ASSERT_EQ(m.outlines.size(), 3u);
        // The mesh has to exist before any check, because a segment without a mesh edge counts as
        // valid whatever its condition.
        runtest::generateMesh(doc);
        // Segment 0 is the bottom side of fluid region 0, drawn first, and so lies on the outer
        // boundary.
        outer = 0;
        m.segments[static_cast<size_t>(border)].boundaryCode = 2;
        m.segments[static_cast<size_t>(wall)].boundaryCode = 3;
        // The table is indexed by boundary code: 0 is used by no segment, 1 is the outside, 2 the
        // border between the fluids and 3 the wall to the solid. All are valid as set here, and
        // the tests spoil one at a time.
        doc.bc = {runexamples::bc(runexamples::set(0)),
                  runexamples::bc(runexamples::noSlip(), runexamples::adiabatic()),
                  runexamples::bc(runexamples::set(0), runexamples::set(0)),
                  runexamples::bc(runexamples::freeSlip(), runexamples::adiabatic())};
        // One entry per region in use, or the region codes 0, 1 and 1000 would be refused before
        // the boundary conditions are looked at.
        doc.fluid = {RFLUID{}, RFLUID{}};
        doc.solid = {RSOLID{}};
    }
    RDocument doc;
    int border = -1, wall = -1, outer = -1;
};

// The result of CheckBoundaryCondition() tells what failed: 0 nothing, 1 the flow on an outer
// boundary or a solid wall, 2 the temperature, 3 the flow between two fluids and 4 a scalar. The
// steps build on each other, since each changes the conditions left by the one before.
TEST_F(BoundaryCheck, RowsOfTheTable) {
    EXPECT_EQ(RegionAt(*doc.mesh, 0.5, 0.5), 0);
    EXPECT_EQ(RegionAt(*doc.mesh, 1.5, 0.5), 1);
    EXPECT_EQ(RegionAt(*doc.mesh, 2.5, 0.5), 1000);
    // A point outside the drawing gives -1.
    EXPECT_EQ(RegionAt(*doc.mesh, 5.0, 0.5), -1);
    EXPECT_EQ(RunDocumentCheck(doc), "");
    // Inner border between fluids: only "No B. C." passes; the temperature
    // is checked only with heat on.
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 0);
    doc.bc[2].temp = runexamples::adiabatic();
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 0);
    doc.heat = true;
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 2);
    // Flow and temperature are now both wrong, and the result 3 shows that the flow is checked
    // first.
    doc.bc[2].flow = runexamples::noSlip();
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 3);
    // With the flow switched off its condition is skipped, so the temperature error shows again.
    doc.noFlow = true;
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 2);
    doc.noFlow = false;
    doc.heat = false;
    doc.bc[2].flow = runexamples::set(0);
    // Fluid-solid wall: "Free Slip" with a flux passes, "Inlet" does not,
    // nor does a fixed temperature.
    EXPECT_EQ(CheckBoundaryCondition(doc, wall), 0);
    doc.bc[3].flow = runexamples::inlet("1", "0");
    EXPECT_EQ(CheckBoundaryCondition(doc, wall), 1);
    doc.heat = true;
    // The flow is made valid again first, otherwise its error would hide that of the temperature.
    doc.bc[3].flow = runexamples::noSlip();
    doc.bc[3].temp = runexamples::fixed("1");
    EXPECT_EQ(CheckBoundaryCondition(doc, wall), 2);
    // Outer boundary of the fluid: a flow condition is needed.
    doc.bc[1].flow = runexamples::set(0);
    EXPECT_EQ(CheckBoundaryCondition(doc, outer), 1);
    // A segment without a mesh edge is always valid.
    EXPECT_EQ(CheckBoundaryCondition(doc, 1000), 0);
}

TEST_F(BoundaryCheck, ScalarFluxOnAnInnerBorderNeedsNoConvection) {
    RUAS u;
    u.convection = 1;
    doc.uas = {u};
    // Each code gets a vector of its own with one entry for the one scalar. If they shared a
    // vector, changing code 2 below would change the others too.
    for (RBC& b : doc.bc)
        b.phi = std::make_shared<std::vector<RBoundarySet>>(1, runexamples::adiabatic());
    (*doc.bc[2].phi)[0] = runexamples::adiabatic();
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 4);
    // Without convection a flux may pass between the fluids, while a fixed value is still refused.
    doc.uas[0].convection = 0;
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 0);
    (*doc.bc[2].phi)[0] = runexamples::fixed("1");
    EXPECT_EQ(CheckBoundaryCondition(doc, border), 4);
    // Between fluid and solid a fixed scalar is refused.
    (*doc.bc[3].phi)[0] = runexamples::fixed("1");
    EXPECT_EQ(CheckBoundaryCondition(doc, wall), 4);
}

// The refusal names the condition that fails at the first bad segment and
// what it needs there.
TEST_F(BoundaryCheck, RefusalSaysWhichConditionAndWhatItNeeds) {
    struct Row {
        const char* name;
        std::function<void(RDocument&)> spoil;
        const char* text;
    };
    // Adds one scalar with a valid condition everywhere: fixed outside, none between the fluids
    // and a flux on the wall. A row then spoils a single entry, so the message can concern only
    // that one.
    auto dye = [](RDocument& d, int convection) {
        RUAS u;
        u.name = "dye";
        u.convection = convection;
        d.uas = {u};
        for (RBC& b : d.bc)
            b.phi = std::make_shared<std::vector<RBoundarySet>>(1, runexamples::fixed("0"));
        (*d.bc[2].phi)[0] = runexamples::set(0);
        (*d.bc[3].phi)[0] = runexamples::adiabatic();
    };
    const std::vector<Row> rows = {
        {"scalar left at No B. C. outside",
         [&](RDocument& d) {
             dye(d, 1);
             (*d.bc[1].phi)[0] = runexamples::set(0);
         },
         "Boundary code 1 is invalid: the scalar \"dye\" needs Fixed or Flux on an outer "
         "boundary."},
        {"temperature left at No B. C. outside with heat on",
         [](RDocument& d) {
             d.heat = true;
             d.bc[1].temp = runexamples::set(0);
         },
         "Boundary code 1 is invalid: the temperature needs Fixed or Flux on an outer boundary."},
        {"outer flow without a condition", [](RDocument& d) { d.bc[1].flow = runexamples::set(0); },
         "Boundary code 1 is invalid: the flow needs Non Slip, Inlet, Outlet or Free Slip on an "
         "outer boundary."},
        {"flow across an inner border", [](RDocument& d) { d.bc[2].flow = runexamples::noSlip(); },
         "Boundary code 2 is invalid: the flow needs No B. C. between two fluid regions."},
        {"convected scalar with a flux across an inner border",
         [&](RDocument& d) {
             dye(d, 1);
             (*d.bc[2].phi)[0] = runexamples::adiabatic();
         },
         "Boundary code 2 is invalid: the scalar \"dye\" needs No B. C. between two fluid "
         "regions."},
        {"scalar without convection fixed across an inner border",
         [&](RDocument& d) {
             dye(d, 0);
             (*d.bc[2].phi)[0] = runexamples::fixed("1");
         },
         "Boundary code 2 is invalid: the scalar \"dye\" needs No B. C. or Flux between two "
         "fluid regions."},
        {"inlet on a fluid-solid wall",
         [](RDocument& d) { d.bc[3].flow = runexamples::inlet("1", "0"); },
         "Boundary code 3 is invalid: the flow needs Non Slip or Free Slip between a fluid and a "
         "solid region."},
        {"fixed temperature on a fluid-solid wall",
         [](RDocument& d) {
             d.heat = true;
             d.bc[3].temp = runexamples::fixed("1");
         },
         "Boundary code 3 is invalid: the temperature needs No B. C. or Flux between a fluid and "
         "a solid region."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The copy shares the phi vectors with the table, which is harmless because dye() installs
        // new vectors before a row writes into one.
        const std::vector<RBC> keptBc = doc.bc;
        // Every other condition valid: heat conditions in place, the wall a
        // free-slip, adiabatic one.
        doc.bc[1].temp = runexamples::fixed("0");
        // The spoiling comes after the valid outer temperature is set, so that a row can take it
        // away again.
        r.spoil(doc);
        EXPECT_EQ(RunDocumentCheck(doc), r.text);
        // Conditions, scalars and heat are all put back, since rows change any of the three and
        // the next one expects the state of SetUp.
        doc.bc = keptBc;
        doc.uas.clear();
        doc.heat = false;
    }
}

// A number gets a new global variable, a name is looked up among the existing ones, and anything
// else gives -1. The counter rises only when a variable is made and supplies the number in its
// name.
TEST(RunRoadTexts, BoundaryTextsBindToGlobalVariables) {
    RDocument doc;
    runexamples::cavity(doc, 2);
    runtest::generateMesh(doc);
    RVela vela(doc.mesh.get(), doc.bcCount(), doc.bc.data(), 0, nullptr);
    REquationEval& e = *vela.eval;
    // Group 1 is current during the compilation, yet the GLOBAL variable is found below under the
    // prefix G000, as are the variables made for numbers.
    e.currentGroup = 1;
    e.compile({"GLOBAL::uLid = 2.5", "mu = 0.01"});
    int32_t count = 0;
    const int a = GetGlobalVarIndex(vela, count, "0");
    const int b = GetGlobalVarIndex(vela, count, " 1.5 ");
    // The same text as the first call still gets a variable of its own, number 3, so no two
    // boundary texts share one. Blanks around a number, as in the second call, do not matter.
    const int c = GetGlobalVarIndex(vela, count, "0");
    ASSERT_GE(a, 0);
    EXPECT_EQ(e.localVar[static_cast<size_t>(a)].name, "G000:BC_GLOBAL_VAR001");
    EXPECT_EQ(e.localVar[static_cast<size_t>(b)].name, "G000:BC_GLOBAL_VAR002");
    EXPECT_EQ(e.localVar[static_cast<size_t>(c)].name, "G000:BC_GLOBAL_VAR003");
    EXPECT_EQ(e.localVar[static_cast<size_t>(b)].value, 1.5);
    EXPECT_EQ(count, 3);
    // The look-up ignores case: "ulid" finds uLid.
    const int g = GetGlobalVarIndex(vela, count, "ulid");
    ASSERT_GE(g, 0);
    EXPECT_EQ(e.localVar[static_cast<size_t>(g)].name, "G000:uLid"); // found, not made
    // An unknown name and both expressions fail, even 2*3 with its constant value, and none of
    // them uses up a number.
    EXPECT_EQ(GetGlobalVarIndex(vela, count, "undefinedName"), -1);
    EXPECT_EQ(GetGlobalVarIndex(vela, count, "uLid + 1"), -1);
    EXPECT_EQ(GetGlobalVarIndex(vela, count, "2*3"), -1);
    EXPECT_EQ(count, 3);
    // A blank text stands for 0 in a variable of its own.
    const int blank = GetGlobalVarIndex(vela, count, "  ");
    ASSERT_GE(blank, 0);
    EXPECT_EQ(e.localVar[static_cast<size_t>(blank)].value, 0.0);
    EXPECT_EQ(count, 4);
}

TEST(RunRoadTexts, ResolveStopsAtTheFirstBadCodeAndNumbersInOrder) {
    RDocument doc;
    runexamples::cavity(doc, 2);
    runtest::generateMesh(doc);
    RVela vela(doc.mesh.get(), doc.bcCount(), doc.bc.data(), 0, nullptr);
    int32_t count = 0;
    // Here -1 means that every code was bound; otherwise the result is the first bad code.
    EXPECT_EQ(ResolveBoundaryTexts(doc, vela, count), -1);
    // Six texts per code: flow 0, 1, 5 and temperature 2, 3, 4.
    EXPECT_EQ(count, 18);
    // After binding, varIndex leads from a slot to its variable, and G() reads the value the same
    // way.
    const RBoundarySet& lid = vela.bc[2].flow;
    EXPECT_EQ(vela.eval->localVar[static_cast<size_t>(lid.varIndex[1])].value, -1.0);
    EXPECT_EQ(vela.G(lid, 1), -1.0);
    doc.bc[1].temp.expr[3] = "oops here";
    RVela again(doc.mesh.get(), doc.bcCount(), doc.bc.data(), 0, nullptr);
    // The counter enters at 18 and leaves at 11, so each call starts counting from zero. Code 1 is
    // bound to its end in spite of the bad text, and code 2 is not reached.
    EXPECT_EQ(ResolveBoundaryTexts(doc, again, count), 1);
    EXPECT_EQ(count, 11); // code 0's six texts and code 1's other five numbers
}

TEST(RunRoadNames, FileAndEventNames) {
    EXPECT_EQ(ChangeFileExt("Cavity.TVL", ".TVR"), "Cavity.TVR");
    // Only a dot in the file name counts as the start of an extension. The one in the folder is
    // left alone and the new extension is appended.
    EXPECT_EQ(ChangeFileExt("a.b/Cavity", ".LOG"), "a.b/Cavity.LOG");
    RDocument doc;
    doc.docFolder = "/tmp/some.dir/";
    doc.docFileName = "Run.tvl";
    // The full path is put in upper case, so spellings that differ only in case share one event.
    EXPECT_EQ(RunEventName(doc), "/TMP/SOME.DIR/RUN.TVL");
}

// The name belongs to one holder at a time, even within a process, and is free again after
// Close().
TEST(RunRoadEvent, OneHolderPerName) {
    RRunEvent a, b;
    ASSERT_TRUE(a.Create("/TMP/X/EVENT.TVL"));
    EXPECT_FALSE(b.Create("/TMP/X/EVENT.TVL"));
    a.SetEvent();
    a.SetEvent(); // merged into one
    // The event is already set, so this returns at once; without a SetEvent() before it the test
    // would hang.
    a.WaitFor();
    a.Close();
    EXPECT_TRUE(b.Create("/TMP/X/EVENT.TVL"));
}

} // namespace
