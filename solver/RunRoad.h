#pragma once
// The run road: the checks of a document before a run, the preparation of the
// solver (compiled properties, bound boundary texts, start state, output
// times), the run event that stands for the running document, and the start
// of the run's two threads. Core code: the main window and the headless
// driver show the run through an RRunView.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "document/Document.h"
#include "platform/NamedLock.h"
#include "solver/Vela.h"

// ---- checks ---------------------------------------------------------------

// Region code of the outline of smallest |area| that holds (x, y); -1 none.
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

// ---- the run event ----------------------------------------------------------

// The named auto-reset event of a run. Its name is held across processes by a
// lock file, so a second run of the same document anywhere is refused; the
// signal itself only wakes the redraw thread of this process.
class RRunEvent {
public:
    RRunEvent() = default;
    ~RRunEvent() { Close(); }
    RRunEvent(const RRunEvent&) = delete;
    RRunEvent& operator=(const RRunEvent&) = delete;

    // False when an event of that name exists already or cannot be made.
    bool Create(const std::string& name);
    void Close();
    bool IsOpen() const { return lock_.held(); }
    // Wakes one wait; signals while nobody waits merge into one.
    void SetEvent();
    // Waits for a signal and consumes it.
    void WaitFor();

private:
    platform::NamedLock lock_;
    std::mutex mutex_;
    std::condition_variable signal_;
    bool signalled_ = false;
};

// ---- what a run shows ---------------------------------------------------------

// How a run ended.
enum class RRunEnd { None, Failed, Stopped, Steady, Time };

struct RRunSummary {
    RRunEnd end = RRunEnd::None;
    int result = 0;                  // 0 or 1 completed, 2 stopped, 99 failed
    bool kept = false;               // the working files replaced the previous results
    int steps = 0;                   // steps begun
    std::vector<double> stepSeconds; // wall-clock time of each step
    double elapsedSeconds = 0.0;
    double cpuSeconds = 0.0;
};

// The window side of a run. Every call comes on the UI thread.
class RRunView {
public:
    virtual ~RRunView() = default;
    virtual void ClearMemo() = 0;
    // Adds a text as lines (CR LF or LF between them).
    virtual void AddMemoLine(const std::string& text) = 0;
    virtual int MemoLineCount() const = 0;
    virtual std::string MemoText() const = 0;
    virtual void SetMemoText(const std::string& text) = 0;
    // The run monitor's value texts, by label number (11 to 24).
    virtual void ShowMonitor(const std::array<std::string, 25>& labels) = 0;
    virtual void SetProgress(int position) = 0;
    // Run state: the monitor card, disabled commands; and back.
    virtual void EnterRunState() = 0;
    virtual void LeaveRunState() = 0;
    // Repaints the canvas (the live velocity view while a run is shown).
    virtual void UpdateCanvas() = 0;
    // After the end handler, when the editing state is back.
    virtual void RunEnded(const RRunSummary&) {}
};

// What a run uses of the main window besides the document.
struct RRunContext {
    RDocument* doc = nullptr;
    RRunView* view = nullptr;
    int32_t* bcGlobalVarCount = nullptr;
    std::string* logOverflowText = nullptr;
    std::atomic<int32_t>* drawingVelocity = nullptr;
    std::mutex* velocityLock = nullptr; // shared with the live velocity view
};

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
// threads. Runs on the UI thread; messages go through the prompt service.
RRunStart ExecuteRun(RRunContext& ctx, RRunRoadTimes* times = nullptr);

// True while a run's solver thread or its end handling is under way.
bool RunInProgress();
