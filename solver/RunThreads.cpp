#include "solver/RunThreads.h"

#include "equation/EquationEval.h"
#include "platform/ProcessTimes.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/Synchronize.h"
#include "solver/FieldFile.h"
#include "solver/InitialValues.h"
#include "solver/Restart.h"
#include "solver/RunLog.h"
#include "solver/Vela.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>
#include <mutex>

using platform::Format;

// ------------------------------------------------------------ stopwatch

namespace {

std::string timeText(uint64_t days, uint64_t hours, uint64_t minutes, uint64_t seconds,
                     uint64_t ms) {
    return Format("[%d]%02d:%02d:%02d.%03d", static_cast<int>(days), static_cast<int>(hours),
                  static_cast<int>(minutes), static_cast<int>(seconds), static_cast<int>(ms));
}

} // namespace

int RCPUStatus::Start() {
    tickStart = static_cast<uint32_t>(platform::TickCountMs());
    if (!platform::GetProcessTimes(kernelStart, userStart)) return 2;
    state = 2;
    return 0;
}

int RCPUStatus::Stop() {
    if (state != 2) return 1;
    tickEnd = static_cast<uint32_t>(platform::TickCountMs());
    if (!platform::GetProcessTimes(kernelEnd, userEnd)) return 2;
    cpuTime = static_cast<int64_t>((kernelEnd + userEnd) - (kernelStart + userStart));
    state = 3;
    return 0;
}

int RCPUStatus::GetCPUTime(std::string& text, double& value, int unit) const {
    if (state != 3) return 1;
    const uint64_t t = cpuTime < 0 ? 0 : static_cast<uint64_t>(cpuTime);
    const uint64_t day = 864000000000ull, hour = 36000000000ull, minute = 600000000ull,
                   second = 10000000ull;
    text = timeText(t / day, (t % day) / hour, (t % hour) / minute, (t % minute) / second,
                    (t % second) / 10000);
    const double divisor = unit == 1   ? 1e7
                           : unit == 2 ? 6e8
                           : unit == 3 ? 3.6e10
                           : unit == 4 ? 8.64e11
                                       : 1e4;
    value = static_cast<double>(cpuTime) / divisor;
    return 0;
}

int RCPUStatus::GetElapsedTime(std::string& text, double& value, int unit) const {
    if (state != 3) return 1;
    const uint32_t d = tickEnd - tickStart;
    text = timeText(d / 86400000u, (d % 86400000u) / 3600000u, (d % 3600000u) / 60000u,
                    (d % 60000u) / 1000u, d % 1000u);
    const double divisor = unit == 1   ? 1000.0
                           : unit == 2 ? 60000.0
                           : unit == 3 ? 3600000.0
                           : unit == 4 ? 86400000.0
                                       : 1.0;
    value = static_cast<double>(d) / divisor;
    return 0;
}

// ------------------------------------------------------------ live view

void RVelocityBuffer::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    latest_.serial = 0;
}

void RVelocityBuffer::Publish(RVelocityFrame& frame) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::swap(latest_, frame);
    latest_.serial = ++published_;
}

uint64_t RVelocityBuffer::Serial() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return latest_.serial;
}

bool RVelocityBuffer::CopyIfNew(uint64_t shown, RVelocityFrame& out) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (latest_.serial == shown) return false;
    out.serial = latest_.serial;
    out.time = latest_.time;
    out.flowSolved = latest_.flowSolved;
    if (latest_.serial == 0) return true;
    // Assigning into the vectors already there reuses their storage.
    out.u = latest_.u;
    out.v = latest_.v;
    out.T = latest_.T;
    out.lambda = latest_.lambda;
    out.tempBC = latest_.tempBC;
    return true;
}

void TakeVelocityFrame(const RVela& s, RVelocityFrame& f) {
    const size_t n = std::min(s.cell.size(), static_cast<size_t>(std::max(s.nCell, 0)));
    f.time = s.time;
    f.flowSolved = s.flowSolved;
    f.u.resize(n);
    f.v.resize(n);
    f.T.resize(n);
    f.lambda.resize(n);
    for (size_t c = 0; c < n; ++c) {
        const auto& p = s.cell[c].prev;
        f.u[c] = p.u;
        f.v[c] = p.v;
        f.T[c] = p.T;
        f.lambda[c] = p.lambda;
    }
    // The boundary values are those of the evaluator now, between two
    // iterations; only the heat-flux arrows (no flow solved) use them.
    f.tempBC.assign(s.flowSolved ? 0 : s.bc.size(), {NAN, NAN, NAN});
    for (size_t k = 0; k < f.tempBC.size(); ++k) {
        const RBoundarySet& t = s.bc[k].temp;
        if (t.type != 1 && t.type != 2) continue;
        for (int slot = 2; slot <= (t.type == 1 ? 2 : 4); ++slot) {
            try {
                f.tempBC[k][static_cast<size_t>(slot - 2)] = s.G(t, slot);
            } catch (const std::exception&) {
                // A text without a value: the arrows it touches are left out.
            }
        }
    }
}

// ------------------------------------------------------------ redraw thread

TTarvoVelocityDraw::TTarvoVelocityDraw(bool createSuspended, RRunEvent* runEvent, RRunView* view)
    : event(runEvent), view_(view) {
    if (!createSuspended) Start();
}

TTarvoVelocityDraw::~TTarvoVelocityDraw() {
    if (thread_.joinable()) {
        Terminate();
        if (event) event->SetEvent();
        WaitFor();
    }
}

void TTarvoVelocityDraw::Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TTarvoVelocityDraw::Execute() {
    try {
        for (;;) {
            event->WaitFor();
            if (terminated_) break;
            platform::Synchronize([this] { UpdateCanvas(); });
        }
    } catch (...) {
        // A failed repaint ends the live view, never the program.
    }
    finished_ = true;
}

void TTarvoVelocityDraw::UpdateCanvas() {
    if (view_) view_->UpdateCanvas();
}

void TTarvoVelocityDraw::WaitFor() {
    platform::WaitFor([this] { return finished_.load(); });
    if (thread_.joinable()) thread_.join();
}

// ------------------------------------------------------------ solver thread

TTarvoExec::TTarvoExec(bool createSuspended, const RRunContext& context, const RRunControl& control)
    : ctx_(context), control_(control) {
    // Made on the UI thread before the run is shown: the live view shows
    // nothing of a previous run.
    if (ctx_.run) ctx_.run->velocityView.Clear();
    if (!createSuspended) Start();
}

TTarvoExec::~TTarvoExec() {
    if (thread_.joinable()) thread_.join();
}

void TTarvoExec::Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TTarvoExec::sync(void (TTarvoExec::*call)()) {
    platform::Synchronize([this, call] { (this->*call)(); });
}

void TTarvoExec::Execute() {
    cpuStatus = std::make_unique<RCPUStatus>();
    cpuStatus->Start();
    // Nothing leaves the thread: whatever is raised ends the run as a solver
    // failure whose results are not kept, and the end handling still runs.
    try {
        if (control_.iprn != 0) {
            logWriter = std::make_unique<platform::TextWriter>(ctx_.run->solver->logFileName + "$",
                                                               platform::TextEncoding::UTF8(),
                                                               platform::TextWriter::Mode::Append);
        }
        passStartNotes();
        runSteps();
    } catch (...) {
        std::string reason;
        try {
            throw;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        summary_.result = 99;
        summary_.end = RRunEnd::Failed;
        doNotSave = 1;
        if (ctx_.run->solver) ctx_.run->solver->fatalCount += 1;
        try {
            line = FatalErrorLine(99);
            postLine();
            line = FatalReasonLine(reason);
            postLine();
        } catch (...) {
        }
    }
    try {
        afterSteps();
    } catch (...) {
    }
    // The end handler runs on the UI thread once this body has returned; it
    // joins this thread, then the object frees itself.
    platform::Queue([this] {
        TarvoTerminate();
        if (ctx_.run->exec == this) ctx_.run->exec = nullptr;
        delete this;
    });
}

void TTarvoExec::runSteps() {
    RVela& s = *ctx_.run->solver;
    std::mutex& lock = *ctx_.velocityLock;
    for (;;) {
        timeAdvanced_ = false;
        const auto stepStart = std::chrono::steady_clock::now();
        ++summary_.steps;
        printedThisStep_ = 0;
        droppedThisStep_ = 0;
        s.omegaNow = 0.0;
        s.qError = s.qErrorPrev = 0.0;
        s.uError = s.uErrorPrev = 0.0;
        s.fluxIn = s.fluxOut = 0.0;
        s.heatBalanceNum = 0.0;
        s.heatBalanceDen = 1.0;
        for (int k = 0; k < s.nUAS; ++k)
            s.phiError[static_cast<size_t>(k)] = s.phiErrorPrev[static_cast<size_t>(k)] = 0.0;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (RVelaCell& c : s.cell)
                RVela::CVARCopy(&c.cur, &c.prev);
            for (RVelaFace& f : s.face) {
                std::copy(std::begin(f.cur), std::end(f.cur), std::begin(f.prev));
                f.marker = -1;
                f.flipCount = 0;
            }
            // The live view draws this copy, never the solver while it iterates.
            TakeVelocityFrame(s, viewFrame_);
        }
        ctx_.run->velocityView.Publish(viewFrame_);
        if (ctx_.drawingVelocity->load() == 0 && ctx_.run->event) ctx_.run->event->SetEvent();

        int output = 0;
        s.GetDelt(s.deltUser, s.delt, output);
        int rc = 0;
        s.iteration = 0;
        while (s.iteration < control_.lmax) {
            {
                std::lock_guard<std::mutex> guard(lock);
                rc = s.Solver();
            }
            passPrintLines();
            if (rc != 0) break;
            postMonitor();
            raiseUiError();
            if (s.Converge(control_.eps)) break;
            if (s.stopFlag != 0) break;
            s.iteration = s.iteration + 1;
        }
        postMonitor();

        auto stepDone = [&] {
            summary_.stepSeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart)
                    .count());
        };
        if (rc > 0) {
            {
                std::lock_guard<std::mutex> guard(lock);
                s.time += s.delt;
            }
            timeAdvanced_ = true;
            s.fatalCount += 1;
            line = FatalErrorLine(rc);
            postLine();
            line = FatalReasonLine(s.failText);
            postLine();
            doNotSave = 1;
            summary_.result = 99;
            summary_.end = RRunEnd::Failed;
            stepDone();
            return;
        }
        if (s.stopFlag != 0) {
            line = kLogStoppedByUser;
            postLine();
            int answer = platform::resNo;
            platform::Synchronize([this, &answer] {
                // The stop line and the last values are on screen first.
                showPending();
                answer = platform::MessageBox("Save result ?", "Calculation terminate",
                                              platform::btnYesNo);
            });
            doNotSave = answer == platform::resYes ? 0 : 1;
            summary_.result = 2;
            summary_.end = RRunEnd::Stopped;
            stepDone();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            s.time += s.delt;
        }
        timeAdvanced_ = true;
        std::string monitor;
        MonitorString(monitor);
        if (s.iteration < control_.lmax) {
            line = monitor;
            summary_.result = 0;
        } else {
            s.warningCount += 1;
            line = IterationLimitLine(monitor);
            summary_.result = 1;
        }
        postLine();
        if (droppedThisStep_ > 0) {
            line = PrintLinesDroppedLine(droppedThisStep_);
            postLine();
        }
        raiseUiError();
        s.resultPending = 1;
        doNotSave = 0;
        if (output > 0) filout(s);
        stepDone();
        RRunEnd end = RRunEnd::None;
        if (control_.steadyRate > s.rate)
            end = RRunEnd::Steady;
        else if (s.time > s.tend - 0.001 * s.delt)
            end = RRunEnd::Time;
        if (end != RRunEnd::None) {
            line = end == RRunEnd::Steady ? kLogNormalEndSteady : kLogNormalEndTime;
            postLine();
            // The last step's own record, whether or not it was an output step
            // (the first of two half steps included).
            if (s.resultPending != 0) filout(s);
            summary_.end = end;
            return;
        }
        if (terminated_) return;
    }
}

void TTarvoExec::afterSteps() {
    RVela& s = *ctx_.run->solver;
    REquationEval& e = *s.eval;
    if (!e.message.empty()) {
        line = MessageListText(e.message);
        postLine();
    }
    if (summary_.result == 0 || summary_.result == 1 || summary_.result == 2) {
        // The evaluator's floating-point warnings count too.
        line = TotalWarningLine(s.warningCount + e.errorCount + e.warningCount);
        postLine();
    }
    if (e.errorCount + e.warningCount > 0) {
        line = FloatingPointWarningLine(e.errorCount + e.warningCount);
        postLine();
    }
    sync(&TTarvoExec::TarvoFinalize);
}

void TTarvoExec::passStartNotes() {
    // Notes of the preparation about the start values (an initial-value file
    // that left cells at 0) head the run's lines; the evaluator's run-time
    // messages keep their place at the end.
    std::vector<std::string>& list = ctx_.run->solver->eval->message;
    std::vector<std::string> notes;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsInitialValueNote(list[i]))
            notes.push_back(std::move(list[i]));
        else {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
    for (std::string& note : notes) {
        line = std::move(note);
        postLine();
    }
}

void TTarvoExec::passPrintLines() {
    // %PRINT lines go out as they come, so that a long run does not hold them
    // all; beyond the cap of a step they are only counted.
    std::vector<std::string>& list = ctx_.run->solver->eval->message;
    std::string text;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!IsPrintLine(list[i])) {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
            continue;
        }
        if (printedThisStep_ < kMaxPrintLinesPerStep) {
            if (!text.empty()) text += "\r\n";
            text += list[i];
            ++printedThisStep_;
        } else {
            ++droppedThisStep_;
        }
    }
    list.resize(kept);
    if (!text.empty()) {
        line = text;
        postLine();
    }
}

void TTarvoExec::MonitorString(std::string& text) {
    text = ::MonitorString(*ctx_.run->solver, control_.noFlow, control_.heat);
}

void TTarvoExec::postMonitor() {
    RVela& s = *ctx_.run->solver;
    if (s.uScale == 0.0) s.uScale = 1.0;
    if (s.qScale == 0.0) s.qScale = 1.0;
    for (double& scale : s.phiScale)
        if (scale == 0.0) scale = 1.0;
    RMonitorValues v;
    for (int k = 0; k < s.nUAS; ++k)
        v.phiRatio = std::max(v.phiRatio, s.phiError[static_cast<size_t>(k)] /
                                              s.phiScale[static_cast<size_t>(k)]);
    v.time = s.time;
    v.delt = s.delt;
    v.iteration = s.iteration;
    v.omegaNow = s.omegaNow;
    v.uRatio = s.uError / s.uScale;
    v.qRatio = s.qError / s.qScale;
    v.courant = s.courant;
    v.fourier = s.fourier;
    v.fluxIn = s.fluxIn;
    v.fluxOut = s.fluxOut;
    v.rate = s.rate;
    v.heatBalance = s.heatBalanceDen == 0.0 ? 0.0 : s.heatBalanceNum / s.heatBalanceDen;
    v.warningCount = s.warningCount;

    bool post = false;
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        monitorLatest_ = v;
        monitorFresh_ = true;
        post = dueLocked();
    }
    // Queued calls run in order before the end handler frees this object.
    if (post) platform::Queue([this] { showPending(); });
}

bool TTarvoExec::dueLocked() {
    // About thirty pictures a second are plenty for a monitor and a memo;
    // updates in between only cost the solver. What waits is shown by the
    // next hand-off (every iteration makes one) or at the end of the run.
    constexpr auto kViewPeriod = std::chrono::milliseconds(33);
    const auto now = std::chrono::steady_clock::now();
    if (viewQueued_ || now - viewPosted_ < kViewPeriod) return false;
    viewQueued_ = true;
    viewPosted_ = now;
    return true;
}

void TTarvoExec::postLine() {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // The log is written here, in the order the lines come; the memo gets
    // them when the UI thread comes to it.
    if (control_.iprn != 0 && logWriter) logWriter->writeLine(text);
    RMemoLine entry;
    entry.text = line;
    const double span = control_.tend - control_.tstart;
    if (span > 0.0) {
        const double position = (ctx_.run->solver->time - control_.tstart) * 100.0 / span;
        if (std::isfinite(position)) {
            entry.hasProgress = true;
            entry.progress = static_cast<int>(std::clamp(position, -1e9, 1e9));
        }
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        linesPending_.push_back(std::move(entry));
        post = dueLocked();
    }
    if (post) platform::Queue([this] { showPending(); });
}

void TTarvoExec::raiseUiError() {
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        std::swap(error, uiError_);
    }
    if (error) std::rethrow_exception(error);
}

void TTarvoExec::showPending() {
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        viewQueued_ = false;
    }
    // A failure here ends the run as a failure of the solver thread, as if
    // it had happened there: the thread finds it at its next hand-off.
    auto keep = [this] {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        if (!uiError_) uiError_ = std::current_exception();
    };
    try {
        UpdateInfo();
    } catch (...) {
        keep();
    }
    try {
        OutputLogText();
    } catch (...) {
        keep();
    }
}

void TTarvoExec::UpdateInfo() {
    RMonitorValues v;
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        if (!monitorFresh_) return;
        monitorFresh_ = false;
        v = monitorLatest_;
    }
    std::array<std::string, 25> labels;
    labels[11] = Format("%12.5E", v.time + v.delt);
    labels[23] = Format("%10.3E", v.delt);
    labels[12] = Format("%d", v.iteration + 1);
    labels[13] = Format("%6.4f", v.omegaNow);
    labels[14] = Format("%10.3E", v.uRatio);
    labels[15] = Format("%10.3E", v.qRatio);
    labels[16] = Format("%10.3E", v.phiRatio);
    labels[17] = Format("%6.3f", v.courant);
    labels[18] = Format("%6.3f", v.fourier);
    labels[19] = Format("%10.3E", v.fluxIn);
    labels[20] = Format("%10.3E", v.fluxOut);
    labels[22] = Format("%10.3E", v.rate);
    labels[21] = Format("%10.3E", v.heatBalance);
    labels[24] = Format("%d", v.warningCount);
    ctx_.view->ShowMonitor(labels);
}

void TTarvoExec::addMemo(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    ctx_.view->AddMemoLine(t);
}

void TTarvoExec::OutputLogText() {
    std::vector<RMemoLine> lines;
    {
        std::lock_guard<std::mutex> guard(monitorMutex_);
        lines.swap(linesPending_);
    }
    // Every line is added even when one of them fails; the first failure is
    // passed on.
    std::exception_ptr first;
    for (const RMemoLine& entry : lines) {
        try {
            addMemo(entry.text);
            if (ctx_.view->MemoLineCount() > 1000) {
                *ctx_.logOverflowText = ctx_.view->MemoText();
                ctx_.view->ClearMemo();
            }
            if (entry.hasProgress) ctx_.view->SetProgress(entry.progress);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TTarvoExec::TarvoFinalize() {
    // Whatever the UI thread has not shown yet comes first.
    UpdateInfo();
    OutputLogText();
    const std::string current = ctx_.view->MemoText();
    const std::string& saved = *ctx_.logOverflowText;
    ctx_.view->SetMemoText(saved.empty() || current.empty() ? saved + current
                                                            : saved + "\n" + current);
    cpuStatus->Stop();
    std::string text;
    double elapsed = 0.0, cpu = 0.0;
    cpuStatus->GetElapsedTime(text, elapsed, 1);
    cpuStatus->GetCPUTime(text, cpu, 1);
    summary_.elapsedSeconds = elapsed;
    summary_.cpuSeconds = cpu;
    const std::string timeLine = ElapsedTimeLine(elapsed, cpu);
    ctx_.view->AddMemoLine(timeLine);
    if (control_.iprn != 0 && logWriter) logWriter->writeLine(timeLine);
    // The editing state comes back only in the end handler, once the result
    // files are in place.
}

void TTarvoExec::restoreLastStep() {
    RVela& s = *ctx_.run->solver;
    std::lock_guard<std::mutex> guard(*ctx_.velocityLock);
    for (RVelaCell& c : s.cell)
        RVela::CVARCopy(&c.prev, &c.cur);
    for (RVelaFace& f : s.face)
        std::copy(std::begin(f.prev), std::end(f.prev), std::begin(f.cur));
    if (timeAdvanced_) s.time -= s.delt;
    timeAdvanced_ = false;
}

void TTarvoExec::TarvoTerminate() {
    // Without a UI thread to hand it to, the end handler runs on this thread.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    RRunState& run = *ctx_.run;
    if (run.draw) {
        run.draw->Terminate();
        if (run.draw->event) run.draw->event->SetEvent();
        run.draw->WaitFor();
        delete run.draw;
        run.draw = nullptr;
    }
    run.event.reset();

    RVela& s = *ctx_.run->solver;
    // After a stop or a failure the current level is a partly iterated one:
    // both the pending record and the restart file take the last completed
    // step instead, so that a restart continues from a consistent state.
    std::string writeFailure;
    auto writeFailed = [&](const std::string& text) {
        addMemo(text);
        if (writeFailure.empty()) writeFailure = text;
        doNotSave = 1;
    };
    if (summary_.end == RRunEnd::Stopped || summary_.end == RRunEnd::Failed) {
        try {
            restoreLastStep();
            if (s.resultPending != 0) filout(s);
        } catch (const std::exception& e) {
            writeFailed(e.what());
        }
    }
    try {
        rstout(s);
    } catch (const std::exception& e) {
        writeFailed(e.what());
    }
    if (logWriter) {
        if (logWriter->close() != platform::WriteStatus::Ok)
            writeFailed("Cannot write file " + s.logFileName + "$: " + logWriter->errorText());
        logWriter.reset();
    }
    if (!writeFailure.empty() && summary_.end != RRunEnd::Failed)
        platform::ShowMessage(writeFailure +
                              "\nThe results of this run were not put in place; the previous "
                              "results are unchanged.");

    if (doNotSave == 0) {
        summary_.kept = placeResults();
    } else if (summary_.end != RRunEnd::Stopped) {
        // A failed run leaves nothing behind: its files would only fill the
        // disk (the reason is in the memo). A stop whose results the user
        // does not keep leaves its working files, as the user was told.
        removeWorkingFiles();
    }

    ctx_.view->SetProgress(0);
    ctx_.view->LeaveRunState();
    ctx_.view->RunEnded(summary_);
}

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace

// Puts the working files in place of the previous results, all or nothing
// as far as the file system allows: first every target is checked (a working
// file to move, a target that is a file or absent); then each previous result
// gets a second name (a hard link "NAME$old") so that it can come back; then
// the working files are renamed over their targets in the order log, field
// file, restart file, each rename replacing its target in one step. When a
// rename fails, the ones done are undone and the previous files stay. The
// working files of a set that cannot be placed stay for the user.
bool TTarvoExec::placeResults() {
    RVela& s = *ctx_.run->solver;
    std::vector<std::string> names;
    if (control_.iprn != 0) names.push_back(s.logFileName);
    names.push_back(s.fieldFileName);
    names.push_back(s.restartFileName);

    std::string failure;
    for (const std::string& name : names) {
        if (!isFile(name + "$")) {
            failure = "Cannot replace " + name + ": the working file " + name + "$ is missing";
            break;
        }
        if (exists(name) && !isFile(name)) {
            failure = "Cannot replace " + name + ": it is not a file";
            break;
        }
    }
    std::vector<std::string> backups(names.size());
    if (failure.empty()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (!exists(names[i])) continue;
            const std::string backup = names[i] + "$old";
            std::error_code ec;
            std::filesystem::remove(backup, ec);
            std::filesystem::create_hard_link(names[i], backup, ec);
            if (!ec) backups[i] = backup;
        }
        size_t done = 0;
        for (; done < names.size(); ++done) {
            const std::string working = names[done] + "$";
            if (std::rename(working.c_str(), names[done].c_str()) != 0) {
                failure = "Cannot replace " + names[done] + ": " + std::strerror(errno);
                break;
            }
        }
        if (!failure.empty()) {
            // Back to the previous set: each new file returns to its working
            // name, each previous file to its own.
            for (size_t i = 0; i < done; ++i) {
                const std::string working = names[i] + "$";
                std::rename(names[i].c_str(), working.c_str());
                if (!backups[i].empty()) std::rename(backups[i].c_str(), names[i].c_str());
            }
        }
        for (const std::string& backup : backups)
            if (!backup.empty()) {
                std::error_code ec;
                std::filesystem::remove(backup, ec);
            }
    }
    if (failure.empty()) return true;

    std::string kept;
    for (const std::string& name : names)
        if (isFile(name + "$")) kept += "\n" + name + "$";
    const std::string text = failure + ".\nThe results of this run were not put in place; the "
                                       "previous results are unchanged." +
                             (kept.empty() ? std::string() : "\nThis run's files stay as:" + kept);
    addMemo(failure);
    platform::ShowMessage(text);
    return false;
}

void TTarvoExec::removeWorkingFiles() {
    RVela& s = *ctx_.run->solver;
    std::vector<std::string> names{s.fieldFileName + "$", s.restartFileName + "$"};
    if (control_.iprn != 0) names.push_back(s.logFileName + "$");
    for (const std::string& name : names) {
        std::error_code ec;
        if (isFile(name)) std::filesystem::remove(name, ec);
    }
}
