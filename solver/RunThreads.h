#pragma once
// The two threads of a run: the solver thread, which advances the prepared
// solver step by step and hands every monitor update, memo line and question
// to the UI thread, and the redraw thread, which has the UI thread repaint
// the live view once per step. Both are plain std::threads over the
// platform's UI-thread services.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/TextFile.h"
#include "solver/RunView.h"

class RVela;

// The run's stopwatch: wall-clock and process CPU time.
class RCPUStatus {
public:
    RCPUStatus() = default;
    ~RCPUStatus() = default;

    int32_t state = 0; // 2 started, 3 stopped
    uint64_t kernelStart = 0;
    uint64_t kernelEnd = 0;
    uint64_t userStart = 0;
    uint64_t userEnd = 0;
    int64_t cpuTime = 0; // 100-ns units
    uint32_t tickStart = 0;
    uint32_t tickEnd = 0;

    // 0 started; 2 when the process times cannot be read.
    int Start();
    // 0 stopped; 1 not started; 2 when the process times cannot be read.
    int Stop();
    // 1 when not stopped; else 0 with the time as "[d]hh:mm:ss.mmm" and as a
    // number in seconds (1), minutes (2), hours (3), days (4) or ms (other).
    int GetCPUTime(std::string& text, double& value, int unit) const;
    int GetElapsedTime(std::string& text, double& value, int unit) const;
};

// The control values a run uses, taken when its thread is made, so that a
// control-data dialog used during the run changes only the next run.
struct RRunControl {
    int32_t lmax = 1000;
    double eps = 1e-7;
    double steadyRate = 1e-6;
    int32_t iprn = 1;
    bool noFlow = false;
    bool heat = false;
    double tstart = 0.0;
    double tend = 0.0;
};

// What the live view draws of the solver's previous level, with the time of
// that level; run on the solver thread at a step boundary (or wherever the
// solver stands still).
void TakeVelocityFrame(const RVela& vela, RVelocityFrame& frame);

class TTarvoVelocityDraw {
public:
    // The thread starts at once; it waits on `event`, which it does not own.
    TTarvoVelocityDraw(bool createSuspended, RRunEvent* runEvent, RRunView* view);
    ~TTarvoVelocityDraw();
    TTarvoVelocityDraw(const TTarvoVelocityDraw&) = delete;
    TTarvoVelocityDraw& operator=(const TTarvoVelocityDraw&) = delete;

    RRunEvent* event = nullptr;

    void Start();
    void Execute();
    void UpdateCanvas();
    // Tells the thread to end; it ends at its next wake-up.
    void Terminate() { terminated_ = true; }
    bool Finished() const { return finished_; }
    // Waits for the end (serving the UI thread's calls meanwhile) and joins.
    void WaitFor();

private:
    RRunView* view_ = nullptr;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

class TTarvoExec {
public:
    // The thread starts at once unless createSuspended; it frees itself after
    // its end handler.
    TTarvoExec(bool createSuspended, const RRunContext& context, const RRunControl& control);
    ~TTarvoExec();
    TTarvoExec(const TTarvoExec&) = delete;
    TTarvoExec& operator=(const TTarvoExec&) = delete;

    std::unique_ptr<platform::TextWriter> logWriter;
    int32_t doNotSave = 0;
    std::unique_ptr<RCPUStatus> cpuStatus;
    std::string line;

    void Start();
    void Execute();
    // On the UI thread: show the latest monitor values and the memo lines
    // that the solver thread has handed over without waiting.
    void UpdateInfo();
    void OutputLogText();
    // On the UI thread, while the solver thread waits.
    void TarvoFinalize();
    void MonitorString(std::string& text);
    // The values UpdateInfo shows, taken on the solver thread after an
    // iteration; the UI thread formats them whenever it gets to it.
    struct RMonitorValues {
        double time = 0.0, delt = 0.0, omegaNow = 0.0, uRatio = 0.0, qRatio = 0.0;
        double phiRatio = 0.0, courant = 0.0, fourier = 0.0, fluxIn = 0.0, fluxOut = 0.0;
        double rate = 0.0, heatBalance = 0.0;
        int32_t iteration = 0, warningCount = 0;
    };
    // The end handler, on the UI thread after Execute has returned.
    void TarvoTerminate();
    void Terminate() { terminated_ = true; }

    const RRunControl& control() const { return control_; }

private:
    void runSteps();
    void afterSteps();
    void sync(void (TTarvoExec::*call)());
    void addMemo(const std::string& text);
    void restoreLastStep();
    void passPrintLines();
    void passStartNotes();
    bool placeResults();
    void removeWorkingFiles();
    // Solver thread: hand the monitor values, or `line` (written to the log
    // here), to the UI thread without waiting; a failure of the UI side is
    // raised on this thread by raiseUiError.
    void postMonitor();
    void postLine();
    void raiseUiError();
    // UI thread: the queued hand-off.
    void showPending();
    // With monitorMutex_ held: whether to queue a showPending now.
    bool dueLocked();
    struct RMemoLine {
        std::string text;
        bool hasProgress = false;
        int progress = 0;
    };

    // The monitor hand-off: the solver thread never waits for the screen.
    // It leaves the latest values here and queues one update at a time, at
    // most as often as a screen can show them.
    std::mutex monitorMutex_;
    RMonitorValues monitorLatest_;
    bool monitorFresh_ = false; // values not shown yet
    std::vector<RMemoLine> linesPending_;
    bool viewQueued_ = false; // a showPending waits in the UI thread's queue
    std::chrono::steady_clock::time_point viewPosted_{};
    std::exception_ptr uiError_;

    RRunContext ctx_;
    RRunControl control_;
    RRunSummary summary_;
    RVelocityFrame viewFrame_;  // the next picture, filled at a step boundary
    bool timeAdvanced_ = false; // the step under way has advanced the time
    int printedThisStep_ = 0;   // %PRINT lines passed on in this step
    int droppedThisStep_ = 0;   // and dropped beyond the cap
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};
