#pragma once
// Running small documents through the run road and its threads in tests: a
// view that records what the run shows, the Qt dispatcher so that worker
// calls reach this (the UI) thread, and a document in a private folder.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"
#include "platform/Prompt.h"
#include "platform/Synchronize.h"
#include "platform/ui/UiThread.h"
#include "solver/RunThreads.h"
#include "solver/RunRoad.h"
#include "solver/RunRoad.h"
#include "tests/app/run_examples_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace runtest {

class RecordingView : public RRunView {
public:
    void ClearMemo() override { memo.clear(); }
    void AddMemoLine(const std::string& text) override {
        std::stringstream in(text);
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            memo.push_back(line);
            all.push_back(line);
            any = true;
            if (onLine) onLine(line);
        }
        if (!any) {
            memo.emplace_back();
            all.emplace_back();
        }
    }
    int MemoLineCount() const override { return static_cast<int>(memo.size()); }
    std::string MemoText() const override {
        std::string t;
        for (size_t i = 0; i < memo.size(); ++i)
            t += (i ? "\n" : "") + memo[i];
        return t;
    }
    void SetMemoText(const std::string& text) override {
        memo.clear();
        std::stringstream in(text);
        std::string line;
        while (std::getline(in, line))
            memo.push_back(line);
    }
    void ShowMonitor(const std::array<std::string, 25>& values) override {
        labels = values;
        ++monitorCalls;
        if (onMonitor) onMonitor(monitorCalls);
    }
    void SetProgress(int position) override { progress = position; }
    void EnterRunState() override { states.push_back(true); }
    void LeaveRunState() override { states.push_back(false); }
    void UpdateCanvas() override { ++repaints; }
    void RunEnded(const RRunSummary& s) override {
        summary = s;
        ended = true;
        // The files are in place when the editing state comes back.
        filesAtEnd = folderNames ? folderNames() : std::set<std::string>{};
    }

    std::vector<std::string> memo;
    std::vector<std::string> all; // every line ever added
    std::array<std::string, 25> labels;
    int monitorCalls = 0;
    // Monitor updates and memo lines come whenever the UI thread gets to
    // them; the solver thread does not wait for either.
    std::function<void(int)> onMonitor;
    std::function<void(const std::string&)> onLine;
    int progress = -1;
    std::vector<bool> states;
    int repaints = 0;
    RRunSummary summary;
    bool ended = false;
    std::function<std::set<std::string>()> folderNames;
    std::set<std::string> filesAtEnd;

    bool has(const std::string& line) const {
        return std::find(all.begin(), all.end(), line) != all.end();
    }
};

// The Qt dispatcher of the tests. It outlives every test: the calls it posts
// to the application may still be delivered after the test that made them.
inline platform::ui::QtDispatcher& testDispatcher() {
    static auto* dispatcher = new platform::ui::QtDispatcher();
    return *dispatcher;
}

// Generates the document's mesh as the "make grid" command does.
inline void generateMesh(RDocument& doc) {
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    g.generate({doc.meshType, doc.meshAngle});
    ASSERT_EQ(g.failMessage(), "");
    ASSERT_FALSE(doc.mesh->cells.empty());
    doc.mesh->state = 2;
}

// The Qt dispatcher for the length of a test; worker calls are served while
// the test waits for the run.
// The bytes of a file, and a file made of bytes.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void spill(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
// Byte offsets where each record of a field file begins.
inline std::vector<size_t> recordStarts(const std::string& bytes) {
    std::vector<size_t> starts;
    for (size_t at = bytes.find("time="); at != std::string::npos; at = bytes.find("time=", at + 1))
        if (at == 0 || bytes[at - 1] == '\n') starts.push_back(at);
    return starts;
}

// A small tmpfs, for writes that run out of room: mounted by mount() (only
// when the test may mount one) and unmounted when the object goes.
class SmallDisk {
public:
    SmallDisk() = default;
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() { unmount(); }
    // Mounts a tmpfs of `size` ("512k") at the folder `at`, made when
    // missing; returns `at`, or empty when no tmpfs can be mounted here.
    std::string mount(const std::string& at, const std::string& size) {
        if (geteuid() != 0) return {};
        std::filesystem::create_directory(at);
        const std::string command =
            "mount -t tmpfs -o size=" + size + " tmpfs '" + at + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        at_ = at;
        return at;
    }
    void unmount() {
        if (at_.empty()) return;
        // Reading a document there made it the current folder, which would
        // keep the file system busy and mounted.
        std::error_code ec;
        const std::string cwd = std::filesystem::current_path(ec).string();
        if (!ec && (cwd == at_ || cwd.rfind(at_ + "/", 0) == 0))
            std::filesystem::current_path(std::filesystem::path(at_).parent_path(), ec);
        (void)!std::system(("umount '" + at_ + "'").c_str());
        at_.clear();
    }

private:
    std::string at_;
};

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDispatcher(&testDispatcher());
        view.folderNames = [this] { return folder.names(); };
        ctx.doc = &doc;
        ctx.view = &view;
        ctx.run = &run;
        ctx.bcGlobalVarCount = &bcGlobalVarCount;
        ctx.logOverflowText = &logOverflowText;
        ctx.drawingVelocity = &drawingVelocity;
        ctx.velocityLock = &velocityLock;
    }
    void TearDown() override {
        waitRunEnd();
        platform::setDispatcher(nullptr);
    }

    // A small lid-driven cavity (4 x 4 divisions) named Small.TVL in the
    // folder, or in `in`.
    void smallCavity(int division = 4, const std::string& in = {}) {
        runexamples::cavity(doc, division);
        doc.docFolder = (in.empty() ? folder.path() : in) + "/";
        doc.docFileName = "Small.TVL";
        doc.hasFileName = true;
        generateMesh(doc);
        ASSERT_EQ(tarvo::SaveDocument(doc, doc.docFolder, doc.docFileName, 1010101), 0);
        doc.delt = 0.01;
        doc.tend = 0.03;
        doc.tgridA = -1.0;
    }

    RRunStart execute() { return ExecuteRun(ctx); }

    // A tmpfs of `size` ("512k") mounted in the folder until the test ends;
    // empty when this test may not mount one.
    std::string smallDisk(const std::string& size) {
        return smallDisk_.mount(folder.path() + "/small", size);
    }

    void waitRunEnd() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        platform::WaitFor(
            [&] { return !run.InProgress() || std::chrono::steady_clock::now() > until; });
        ASSERT_FALSE(run.InProgress()) << "the run did not end";
    }

    std::string path(const std::string& name) const { return folder.file(name); }
    // The bytes of a file of the run's folder; empty when there is none.
    std::string fileText(const std::string& name) const { return slurp(path(name)); }
    bool memoHas(const std::string& part) const {
        for (const std::string& line : view.all)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // The line after "> FATAL ERROR :", empty when there is none.
    std::string fatalReason() const {
        for (size_t i = 0; i + 1 < view.all.size(); ++i)
            if (view.all[i].rfind("> FATAL ERROR :", 0) == 0) return view.all[i + 1];
        return {};
    }
    bool exists(const std::string& name) const {
        std::ifstream in(path(name));
        return in.good();
    }
    // The "time=" records of a field file, in order.
    std::vector<double> recordTimes(const std::string& name) const {
        std::ifstream in(path(name));
        std::vector<double> times;
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("time=", 0) == 0) times.push_back(std::stod(line.substr(5)));
        return times;
    }
    // The time a restart file holds.
    double restartTime(const std::string& name) const {
        std::ifstream in(path(name));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        return std::stod(line.substr(0, line.find(',')));
    }

    TempFolder folder;
    SmallDisk smallDisk_; // unmounted before the folder goes
    RDocument doc;
    RecordingView view;
    int32_t bcGlobalVarCount = 0;
    std::string logOverflowText;
    std::atomic<int32_t> drawingVelocity{0};
    std::mutex velocityLock;
    RRunState run;
    RRunContext ctx;
};

// A first run whose files are kept, then set to continue it as a restart.
class RestartRunFixture : public RunFixture {
protected:
    // A run to t = 0.03 with a record every 0.01: records at 0, 0.01, 0.02, 0.03.
    void firstRun() {
        smallCavity();
        doc.tgridA = 0.01;
        ASSERT_EQ(execute(), RRunStart::Started);
        waitRunEnd();
        ASSERT_EQ(recordTimes("Small.TVO").size(), 4u);
        for (const char* name : {"Small.TVO", "Small.TVR", "Small.LOG"})
            kept[name] = slurp(path(name));
        doc.restart = 1;
        doc.tend = 0.05;
    }
    void restoreFiles() {
        for (const auto& [name, bytes] : kept)
            spill(path(name), bytes);
    }

    std::map<std::string, std::string> kept;
};

} // namespace runtest
