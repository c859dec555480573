#pragma once
// The run road: the checks of a document before a run, the preparation of the
// solver (compiled properties, bound boundary texts, start state, output
// times), the run event that stands for the running document, and the start
// of the run's two threads. Core code: the main window and the headless
// driver show the run through an RRunView and own it through an RRunState.
#include <cstdint>
#include <string>
#include <vector>

#include "document/Document.h"
#include "solver/RunView.h"
#include "platform/NamedLock.h"
#include "solver/Vela.h"

// ---- checks ---------------------------------------------------------------

// Region code of the innermost outline that holds (x, y); -1 none.
int RegionAt(const RTriangleMesh& mesh, double x, double y);

// 0 when the condition of the segment's boundary code suits the regions on
// both sides of the segment; else the sum of 1 (flow), 2 (temperature) and 4
// (a user-added scalar).
int CheckBoundaryCondition(const RDocument& doc, int segment);

// The geometry and condition checks that come before the solver is built, in
// their order; the message of the first that fails, empty when all pass.
std::string RunDocumentCheck(const RDocument& doc);

// Position in the solver evaluator's named variables of the GLOBAL variable
// that holds a boundary-value text; -1 when the text is invalid.
int GetGlobalVarIndex(RVela& vela, int32_t& bcGlobalVarCount, const std::string& text);

// Binds every boundary-value text of the document to the solver's copy of the
// table. Returns -1 when all are valid, else the first code with an invalid text.
int ResolveBoundaryTexts(const RDocument& doc, RVela& vela, int32_t& bcGlobalVarCount);

// Fills one record per solver cell from the region tables; 0 done, 1 when an
// initial text or its initial-value file cannot be used.
int PrepareInitialValue(const RDocument& doc, const RVela& vela,
                        std::vector<RInitialValue>& initialValue);

// `name` with its extension replaced (or added).
std::string ChangeFileExt(const std::string& name, const std::string& ext);

// The name of the run event of a document: its full path, "\" as "/", upper-cased.
std::string RunEventName(const RDocument& doc);

// How the Execute command ended.
enum class RRunStart {
    Started,   // both threads run
    Failed,    // a step failed and showed its message
    Cancelled, // compile warnings not accepted
    NotNeeded, // the start time is not before the end time
    Refused,   // "Already in execution ?"
};

struct RRunRoadTimes {
    double compileSeconds = 0.0;
    double prepareSeconds = 0.0;
};

// The Execute command: checks, preparation, run event, run state and the two
// threads, all owned by ctx.run, whose solver it replaces. Runs on the UI
// thread; messages go through the prompt service.
RRunStart ExecuteRun(RRunContext& ctx, RRunRoadTimes* times = nullptr);
