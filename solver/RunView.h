#pragma once
// What the run road and the run's threads share: the run event, how a run
// ended, the window side of a run, what a run uses of its starter, and what
// one run owns (the solver, the run event and the two threads).
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/NamedLock.h"

struct RDocument;
class RVela;
class TTarvoExec;
class TTarvoVelocityDraw;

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
    // Why the last Create() could not make the event (the lock folder or
    // file that stood in the way); empty when it succeeded or when another
    // run holds the name.
    const std::string& Refusal() const { return refusal_; }
    void Close();
    bool IsOpen() const { return lock_.held(); }
    // Wakes one wait; signals while nobody waits merge into one.
    void SetEvent();
    // Waits for a signal and consumes it.
    void WaitFor();

private:
    platform::NamedLock lock_;
    std::string refusal_;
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

// ---- what the live view draws --------------------------------------------------

// One picture's worth of a run's state: per cell the previous time level's
// velocity, temperature and conductivity, the temperature-condition values
// of each boundary code (T0, alpha, beta; NaN where a text has no value) and
// the time of the step those values belong to. The geometry is the solver's,
// fixed for the whole run.
struct RVelocityFrame {
    uint64_t serial = 0; // 0: no picture (a run not yet at its first step)
    double time = 0.0;
    bool flowSolved = true;
    std::vector<double> u, v, T, lambda;
    std::vector<std::array<double, 3>> tempBC;
};

// Where the solver thread leaves the picture of each step for the live view.
// The solver holds the velocity lock for whole iterations; this buffer's own
// lock is held only to swap in a frame or to copy one out, so the view never
// waits for an iteration and never shows a picture more than a step old.
class RVelocityBuffer {
public:
    // A new run: no picture until its first step begins.
    void Clear();
    // Solver thread: makes `frame` the latest picture (its contents are
    // swapped in, and `frame` gets the previous buffer to reuse).
    void Publish(RVelocityFrame& frame);
    // The latest picture's serial (0 for none).
    uint64_t Serial() const;
    // Copies the latest picture into `out` when its serial differs from
    // `shown`; false when there is nothing new.
    bool CopyIfNew(uint64_t shown, RVelocityFrame& out) const;

private:
    mutable std::mutex mutex_;
    RVelocityFrame latest_;
    uint64_t published_ = 0; // serials go on across runs, so no picture repeats
};

// ---- what a run owns ------------------------------------------------------------

// Held by whoever starts runs (the main window, the headless driver), one run
// at a time. The solver stays after its run, for the views of its last state,
// until the next run replaces it; the views read it under the velocity lock.
struct RRunState {
    std::shared_ptr<RVela> solver;
    std::unique_ptr<RRunEvent> event;
    // The redraw thread, ended and deleted by the solver thread's end handler.
    TTarvoVelocityDraw* draw = nullptr;
    // The solver thread; it deletes itself after its end handler.
    TTarvoExec* exec = nullptr;
    // The live view's picture of the run, left there at every step.
    RVelocityBuffer velocityView;

    // True while a run's solver thread or its end handling is under way.
    bool InProgress() const { return exec != nullptr; }
};

// What a run uses of the starter besides the document.
struct RRunContext {
    RDocument* doc = nullptr;
    RRunView* view = nullptr;
    RRunState* run = nullptr;
    int32_t* bcGlobalVarCount = nullptr;
    std::string* logOverflowText = nullptr;
    std::atomic<int32_t>* drawingVelocity = nullptr;
    std::mutex* velocityLock = nullptr; // held by the solver thread while it changes the solver
};
