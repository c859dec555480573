// tarvo-run DOCUMENT [--remesh] [--pages DIR] [--stop-after TIME]: a whole
// run without a window.
// Opens the document, generates its mesh with the document's settings when it
// has none (or when asked), runs it through the same run road and threads as
// the program's "Execute" with every question answered Yes, leaves the run's
// files beside the document and prints the times of meshing, compiling, each
// step and the whole run. With --pages it then records the result pages as
// "Show Graphic Plot" does (after opening the "Result" menu) and writes each
// as DIR/page-001.png, ... With --stop-after the run is stopped as by the
// Stop button once a step has reached TIME, and its results are kept. The
// exit status is 0 only for a normal (or the asked-for stopped) end whose
// files (and pictures) are in place.
#include "document/DocumentIO.h"
#include "document/Settings.h"
#include "platform/ui/UiThread.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/TaskQueueDispatcher.h"
#include "platform/Synchronize.h"
#include "plotpage/QuillBook.h"
#include "plotpage/ui/PageImage.h"
#include "plotpage/ui/QtPlotCanvas.h"
#include "results/ResultMenu.h"
#include "results/ResultPages.h"
#include "solver/RunThreads.h"
#include "solver/RunRoad.h"
#include "solver/Vela.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The main thread stands in for the UI thread: worker calls wait in one
// queue, which the main thread serves while it waits for the run's end.
class MainThreadDispatcher : public platform::TaskQueueDispatcher {
public:
    bool isUiThread() const override { return std::this_thread::get_id() == main_; }

protected:
    void report(std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
        }
    }

private:
    std::thread::id main_ = std::this_thread::get_id();
};

// Every message is printed; every question is answered Yes (OK for a plain
// message), as a user who wants the run would.
class ConsolePrompt : public platform::PromptHandler {
public:
    int prompt(platform::PromptRequest& request) override {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        if (request.kind == platform::PromptRequest::Kind::Input) return platform::resCancel;
        if (request.buttons & platform::btnYes) return platform::resYes;
        return platform::resOK;
    }
};

class ConsoleView : public RRunView {
public:
    void ClearMemo() override { lines_ = 0; }
    void AddMemoLine(const std::string& text) override {
        // The monitor line of each finished step begins with its time; the
        // stop comes, as a user's would, while the next step is iterated.
        if (stopAsked && text.rfind("Time=", 0) == 0 && run && run->solver) {
            std::string number = text.substr(5, 14);
            number.erase(0, number.find_first_not_of(' '));
            double t = 0.0;
            if (platform::TryStrToFloat(number, t) && t >= stopAfter)
                run->solver->stopFlag = 1;
        }
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        lines_ += 1;
        for (char c : text)
            if (c == '\n') lines_ += 1;
    }
    int MemoLineCount() const override { return lines_; }
    std::string MemoText() const override { return {}; }
    void SetMemoText(const std::string&) override { lines_ = 0; }
    void ShowMonitor(const std::array<std::string, 25>&) override {}
    void SetProgress(int) override {}
    void EnterRunState() override {}
    void LeaveRunState() override {}
    void UpdateCanvas() override {}
    void RunEnded(const RRunSummary& s) override {
        summary = s;
        ended = true;
    }

    RRunSummary summary;
    bool ended = false;
    bool stopAsked = false;
    double stopAfter = 0.0;
    RRunState* run = nullptr; // whose solver a stop is asked of

private:
    int lines_ = 0;
};

int usage() {
    std::fprintf(stderr,
                 "usage: tarvo-run DOCUMENT [--remesh] [--pages DIR]\n"
                 "  --remesh     generate the mesh anew even when the document has one\n"
                 "  --pages DIR  after the run, write the result pages that \"Show Graphic\n"
                 "               Plot\" records as DIR/page-001.png, ... (DIR is made)\n"
                 "  --stop-after TIME  stop the run as the Stop button does once a step has\n"
                 "               reached TIME (the last completed step is kept)\n");
    return 2;
}

// Pictures are drawn at the screen's resolution: an A4 page is 1122 x 793.
constexpr int kPictureDpi = 96;

// The result pages of the finished run, recorded as "Show Graphic Plot" does
// after the "Result" menu was opened, written as PNG pictures into `folder`.
// Fonts and painting need a GUI application; without a display it runs on
// the offscreen platform. The pens and fonts are the built-in ones, so the
// pictures do not depend on the user's preferences.
int writePages(RDocument& doc, const std::string& folder, int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    platform::ui::installScreenFontFaces();
    InstallQtTextWidth();
    RSettings settings;
    settings.ResetPenFont();

    RResultModel model;
    RResultMenuState menu;
    Browse1Click(doc, model, menu, {});
    if (!menu.ShowContour1) {
        std::fprintf(stderr, "The run left no result to plot.\n");
        return 1;
    }
    RQuillBook book(settings.plotPens.data(), settings.plotFonts.data());
    const RPageStarter start = [&book](double w, double h, std::string_view unit) {
        return book.plsizeEx(w, h, unit);
    };
    const RPageRunResult result = RecordResultPages(model, doc, start, settings.plotLineWidth);
    // What the plot window's status line would say.
    if (result.damaged) std::fprintf(stderr, "%s\n", result.note.c_str());
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "%s\n", note.c_str());
    if (result.status != 0) {
        if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
        std::fprintf(stderr, "The result pages could not be recorded.\n");
        return 1;
    }
    std::string error;
    const int written = WritePagePictures(book, folder, kPictureDpi, error);
    if (written < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("pages: %d written to %s\n", written, folder.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    std::string pagesFolder;
    bool remesh = false;
    double stopAfter = 0.0;
    bool stopAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--remesh")
            remesh = true;
        else if (arg == "--pages") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            // Absolute now: loading the document makes its folder the
            // working folder.
            std::error_code ec;
            pagesFolder = std::filesystem::absolute(argv[++i], ec).lexically_normal().string();
            if (ec) pagesFolder = argv[i];
        } else if (arg == "--stop-after") {
            if (i + 1 >= argc || !platform::TryStrToFloat(argv[++i], stopAfter)) return usage();
            stopAsked = true;
        } else if (path.empty())
            path = arg;
        else
            return usage();
    }
    if (path.empty()) return usage();

    // The pictures' folder is made before the run, so an unusable one is
    // known before the time is spent.
    if (!pagesFolder.empty()) {
        std::error_code made;
        std::filesystem::create_directories(pagesFolder, made);
        if (made || !std::filesystem::is_directory(pagesFolder, made)) {
            std::fprintf(stderr, "Cannot create the folder %s%s\n", pagesFolder.c_str(),
                         made ? (": " + made.message()).c_str() : "");
            return 1;
        }
    }

    MainThreadDispatcher dispatcher;
    platform::setDispatcher(&dispatcher);
    ConsolePrompt prompt;
    platform::setPromptHandler(&prompt);

    const auto runStart = Clock::now();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string folder = full.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string name = full.filename().string();

    RDocument doc;
    const int code = tarvo::LoadDocument(doc, folder, name);
    if (code != tarvo::loadOK) {
        std::fprintf(stderr, "Error occurred during load : %d\n", code);
        if (!tarvo::LastLoadErrorText().empty())
            std::fprintf(stderr, "%s\n", tarvo::LastLoadErrorText().c_str());
        return 1;
    }
    doc.docFolder = folder;
    doc.docFileName = name;

    double meshSeconds = 0.0;
    if (remesh || doc.mesh->state != 2 || doc.mesh->cells.empty()) {
        const auto t0 = Clock::now();
        RDelaunay& g = *doc.delaunay;
        if (g.CheckPath() != 0) {
            std::fprintf(stderr, "The domain has no closed path to mesh.\n");
            return 1;
        }
        g.clearCancel();
        std::string failed;
        try {
            g.generate({doc.meshType, doc.meshAngle});
            failed = g.failMessage();
        } catch (const std::bad_alloc&) {
            failed = "There is not enough memory for this mesh.";
        } catch (const std::exception& e) {
            failed = e.what();
        }
        if (!failed.empty() || doc.mesh->cells.empty()) {
            std::fprintf(stderr, "Mesh generation failed. %s\n", failed.c_str());
            return 1;
        }
        doc.mesh->state = 2;
        meshSeconds = secondsSince(t0);
    }
    std::printf("mesh: %zu cells, %.3f s\n", doc.mesh->cells.size(), meshSeconds);

    ConsoleView view;
    view.stopAsked = stopAsked;
    view.stopAfter = stopAfter;
    int32_t bcGlobalVarCount = 0;
    std::string logOverflowText;
    std::atomic<int32_t> drawingVelocity{0};
    std::mutex velocityLock;
    RRunState run;
    view.run = &run;
    RRunContext ctx;
    ctx.doc = &doc;
    ctx.view = &view;
    ctx.run = &run;
    ctx.bcGlobalVarCount = &bcGlobalVarCount;
    ctx.logOverflowText = &logOverflowText;
    ctx.drawingVelocity = &drawingVelocity;
    ctx.velocityLock = &velocityLock;

    RRunRoadTimes times;
    const RRunStart start = ExecuteRun(ctx, &times);
    std::printf("compile: %.3f s\n", times.compileSeconds);
    if (start != RRunStart::Started) {
        std::fprintf(stderr, "The run did not start.\n");
        platform::setPromptHandler(nullptr);
        platform::setDispatcher(nullptr);
        return 1;
    }
    platform::WaitFor([&] { return view.ended && !run.InProgress(); });

    const RRunSummary& s = view.summary;
    for (size_t i = 0; i < s.stepSeconds.size(); ++i)
        std::printf("step %zu: %.6f s\n", i + 1, s.stepSeconds[i]);
    std::printf("run: %.3f s (solver %.3f s elapsed, %.3f s CPU)\n", secondsSince(runStart),
                s.elapsedSeconds, s.cpuSeconds);
    const bool normal = (s.end == RRunEnd::Steady || s.end == RRunEnd::Time ||
                         (stopAsked && s.end == RRunEnd::Stopped)) &&
                        s.kept;
    // How the run ended, and whether its files replaced the previous results:
    // a run that ended well but could not put its files in place is no success.
    std::printf("end: %s%s\n",
                s.end == RRunEnd::Steady    ? "steady"
                : s.end == RRunEnd::Time    ? "time"
                : s.end == RRunEnd::Stopped ? "stopped"
                                            : "failed",
                s.kept ? "" : ", results not put in place");
    int status = normal ? 0 : 1;
    if (normal && !pagesFolder.empty()) status = writePages(doc, pagesFolder, argc, argv);
    platform::setPromptHandler(nullptr);
    platform::setDispatcher(nullptr);
    return status;
}
