// Whole runs of a small document through the run road, the solver thread and
// the end handler: how each kind of end leaves the result files and their
// working files.
#include "tests/app/run_support.h"

#include "platform/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

namespace {

using runtest::RunFixture;

const std::set<std::string> kResults = {"Small.LOG", "Small.TVO", "Small.TVR", "Small.TVL"};

class RunEnds : public RunFixture {};

TEST_F(RunEnds, NormalEndAtTimePutsEveryFileInPlace) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    EXPECT_EQ(view.states, std::vector<bool>{true});
    waitRunEnd();
    ASSERT_TRUE(view.ended);
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    EXPECT_TRUE(view.summary.kept);
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));
    // The working files are gone and the results are in place before the
    // editing state comes back.
    std::set<std::string> expected = kResults;
    EXPECT_EQ(view.filesAtEnd, expected);
    EXPECT_EQ(folder.names(), expected);
    EXPECT_TRUE(view.has("> Normal end (time)"));
    EXPECT_TRUE(view.has("> Total warning : 0"));
    // Start record, then the last step, which is the only output time.
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0], 0.0);
    EXPECT_NEAR(times[1], 0.03, 1e-12);
    EXPECT_NEAR(restartTime("Small.TVR"), 0.03, 1e-12);
    EXPECT_EQ(view.summary.steps, 3);
    EXPECT_EQ(view.progress, 0); // back to 0 with the editing state
    EXPECT_EQ(prompt.unexpected, 0);
    EXPECT_NEAR(doc.tstart, 0.0, 0.0);
}

TEST_F(RunEnds, SteadyEndWritesTheLastStepThatWasNoOutputStep) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.steadyRate = 1e30; // any step is steady
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Steady);
    EXPECT_TRUE(view.has("> Normal end (steady)"));
    EXPECT_EQ(folder.names(), kResults);
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 0.01, 1e-12);
    EXPECT_NEAR(restartTime("Small.TVR"), 0.01, 1e-12);
}

TEST_F(RunEnds, SteadyEndOnAFirstHalfStepRecordsThatStep) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    // Output at 0.015: the first step (0.01) would overshoot half way, so the
    // step before it is halved (output -1), and the run ends there.
    doc.timeGrid = {0.015};
    doc.tend = 0.015;
    doc.steadyRate = 1e30;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Steady);
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_EQ(times.size(), 2u);
    // The record and the restart file hold the same, final state.
    EXPECT_NEAR(times[1], restartTime("Small.TVR"), 1e-15);
    EXPECT_GT(times[1], 0.0);
}

TEST_F(RunEnds, StopAnsweredYesKeepsTheLastCompleteStep) {
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resYes);
    smallCavity();
    doc.tend = 10.0;
    // Stop once a step has completed (the memo has its line; the solver goes
    // on meanwhile, so the stop lands in a later, non-output step).
    view.onLine = [&](const std::string& line) {
        if (line.rfind("Time=", 0) == 0) run.solver->stopFlag = 1;
    };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Stopped);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Save result ?");
    EXPECT_EQ(prompt.asked[0].caption, "Calculation terminate");
    EXPECT_TRUE(view.has("> Stopped by user action"));
    EXPECT_TRUE(view.has("> Total warning : 0"));
    EXPECT_EQ(folder.names(), kResults);
    // The last completed step is the one the last monitor line reports.
    double lastStep = -1.0;
    for (const std::string& line : view.all)
        if (line.rfind("Time=", 0) == 0) lastStep = std::stod(line.substr(5, 14));
    ASSERT_GE(lastStep, 0.01 - 1e-9);
    EXPECT_LT(lastStep, 10.0);
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], lastStep, 1e-9);
    // The restart file holds the restored step, not the partly iterated one.
    EXPECT_NEAR(restartTime("Small.TVR"), lastStep, 1e-9);
    for (const RVelaCell& c : run.solver->cell) {
        EXPECT_EQ(c.cur.u, c.prev.u);
        EXPECT_EQ(c.cur.p, c.prev.p);
    }
}

TEST_F(RunEnds, StopAnsweredNoLeavesOnlyWorkingFiles) {
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resNo);
    smallCavity();
    doc.tend = 10.0;
    // The solver thread waits for the live view's lock before its first
    // step, so the stop lands in that step.
    std::unique_lock<std::mutex> holdView(velocityLock);
    ASSERT_EQ(execute(), RRunStart::Started);
    run.solver->stopFlag = 1;
    holdView.unlock();
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Stopped);
    EXPECT_FALSE(view.summary.kept);
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"Small.LOG$", "Small.TVO$", "Small.TVR$", "Small.TVL"}));
    // A stop in the first step: header and start record only.
    const std::vector<double> times = recordTimes("Small.TVO$");
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(restartTime("Small.TVR$"), 0.0);
}

TEST_F(RunEnds, StopAnsweredNoKeepsThePreviousResults) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    const std::string before = readBytes(path("Small.TVO"));
    prompt.answer(platform::resNo);
    doc.tend = 10.0;
    view.onMonitor = [&](int) { run.solver->stopFlag = 1; };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(readBytes(path("Small.TVO")), before);
    EXPECT_TRUE(exists("Small.TVO$"));
}

TEST_F(RunEnds, AnErrorInTheThreadEndsTheRunAsFatalWithoutKeepingFiles) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.tend = 10.0;
    int steps = 0;
    view.onLine = [&](const std::string& line) {
        if (line.rfind("Time=", 0) == 0 && ++steps == 2) throw std::runtime_error("memo failed");
    };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Failed);
    EXPECT_EQ(view.summary.result, 99);
    EXPECT_TRUE(view.has("> FATAL ERROR :99"));
    EXPECT_TRUE(view.has("> memo failed")); // what failed, on the next line
    for (const std::string& line : view.all)
        EXPECT_EQ(line.rfind("> Total warning", 0), std::string::npos);
    // A failed run leaves no working file behind.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"Small.TVL"}));
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(prompt.unexpected, 0);
    EXPECT_EQ(run.solver->fatalCount, 1);
}

TEST_F(RunEnds, IterationLimitZeroCountsEveryStepAsAWarning) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.lmax = 0;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    int limited = 0;
    for (const std::string& line : view.all)
        if (line.rfind("[Iteration limit]Time=", 0) == 0) {
            ++limited;
            EXPECT_NE(line.find("L=     1 "), std::string::npos) << line;
        }
    EXPECT_EQ(limited, 3);
    EXPECT_TRUE(view.has("> Total warning : 3"));
    EXPECT_EQ(run.solver->warningCount, 3);
    EXPECT_EQ(folder.names(), kResults);
}

TEST_F(RunEnds, LogOffWritesNoLog) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.iprn = 0;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(folder.names(), (std::set<std::string>{"Small.TVO", "Small.TVR", "Small.TVL"}));
}

TEST_F(RunEnds, MonitorShowsTheLevelBeingSolved) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    // Whenever an update comes, it shows the level being solved (a whole
    // number of steps ahead of the start); at the end it shows the last
    // step's last iteration: the level 0.03 and the iteration count that
    // the step's line reports.
    std::vector<std::string> levels;
    view.onMonitor = [&](int) { levels.push_back(view.labels[11]); };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_FALSE(levels.empty());
    for (const std::string& level : levels)
        EXPECT_TRUE(level == " 1.00000E-02" || level == " 2.00000E-02" || level == " 3.00000E-02")
            << level;
    EXPECT_EQ(view.labels[11], " 3.00000E-02");
    EXPECT_EQ(view.labels[23], " 1.000E-02");
    std::string lastLine;
    for (const std::string& line : view.all)
        if (line.rfind("Time=", 0) == 0) lastLine = line;
    const size_t l = lastLine.find("L=");
    ASSERT_NE(l, std::string::npos) << lastLine;
    EXPECT_EQ(std::stoi(lastLine.substr(l + 2, 6)), std::stoi(view.labels[12])) << lastLine;
    EXPECT_EQ(view.labels[24], "0");
}

TEST_F(RunEnds, ControlValuesChangedDuringARunDoNotReachIt) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    view.onMonitor = [&](int calls) {
        if (calls == 1) {
            doc.lmax = 0; // a control-data dialog used while the run goes on
            doc.steadyRate = 1e30;
        }
    };
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    EXPECT_EQ(run.solver->warningCount, 0);
}

TEST_F(RunEnds, RestartContinuesTheFieldFile) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    doc.restart = 1;
    doc.tend = 0.05;
    ASSERT_EQ(execute(), RRunStart::Started);
    EXPECT_NEAR(doc.tstart, 0.03, 1e-12);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    const std::vector<double> times = recordTimes("Small.TVO");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2], 0.05, 1e-12);
}

TEST_F(RunEnds, RestartWithoutItsFieldFileIsRefused) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    std::filesystem::remove(path("Small.TVO"));
    doc.restart = 1;
    doc.tend = 0.05;
    EXPECT_EQ(execute(), RRunStart::Failed);
    EXPECT_EQ(prompt.texts(),
              std::vector<std::string>{"Restart file was not found, or is invalid. The field file '" +
                                       path("Small.TVO") +
                                       "' cannot be used: it cannot be opened: No such file or "
                                       "directory."});
    EXPECT_FALSE(run.InProgress());
}

TEST_F(RunEnds, StartTimeAtTheEndStartsNothing) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    doc.restart = 1; // restart time 0.03 = tend
    EXPECT_EQ(execute(), RRunStart::NotNeeded);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(run.InProgress());
    EXPECT_EQ(run.draw, nullptr);
    // The run event went with the command.
    platform::NamedLock lock;
    EXPECT_EQ(lock.acquire(RunEventName(doc)), platform::NamedLock::Result::Acquired);
}

// A second process holding the run event: "Already in execution ?", no thread,
// and no working file is touched.
TEST_F(RunEnds, RunEventHeldByAnotherProcessRefusesTheRun) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    const std::string lockPath = platform::NamedLock::lockFolder() + "/" +
                                 platform::NamedLock::fileNameFor(RunEventName(doc));
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
        if (write(toParent[1], &ok, 1) != 1) _exit(2);
        char done = 0;
        if (read(toChild[0], &done, 1) < 0) _exit(3);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(execute(), RRunStart::Refused);
    char done = 1;
    EXPECT_EQ(write(toChild[1], &done, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Already in execution ?"});
    EXPECT_FALSE(run.InProgress());
    EXPECT_EQ(run.draw, nullptr);
    EXPECT_TRUE(view.states.empty());
    EXPECT_EQ(folder.names(), std::set<std::string>{"Small.TVL"});
    // With the other process gone the document runs.
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
}

TEST_F(RunEnds, AFailedReplaceIsReportedInTheMemo) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    // A folder where the field file belongs: the rename over it fails.
    std::filesystem::create_directory(path("Small.TVO"));
    std::ofstream(path("Small.TVO") + "/keep") << "x";
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    EXPECT_EQ(view.summary.end, RRunEnd::Time);
    EXPECT_FALSE(view.summary.kept);
    bool reported = false;
    for (const std::string& line : view.all)
        if (line.rfind("Cannot replace " + path("Small.TVO") + ": ", 0) == 0) reported = true;
    EXPECT_TRUE(reported);
    // Nothing is put in place: every target is checked before the first
    // rename, so the log is not replaced either; the run's files stay under
    // their working names, and a message box says so.
    EXPECT_TRUE(exists("Small.LOG$"));
    EXPECT_TRUE(exists("Small.TVO$"));
    EXPECT_TRUE(exists("Small.TVR$"));
    EXPECT_FALSE(exists("Small.TVR"));
    EXPECT_FALSE(exists("Small.LOG"));
    ASSERT_FALSE(prompt.texts().empty());
    EXPECT_EQ(prompt.texts()[0].rfind("Cannot replace " + path("Small.TVO") + ": ", 0), 0u);
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));
}

TEST_F(RunEnds, MemoKeepsTheTextOfItsLastOverflow) {
    platform::ScriptedPrompt prompt;
    smallCavity();
    doc.lmax = 0; // steps without iterations: 2500 quick monitor lines
    doc.tend = 25.0;
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_EQ(view.summary.steps, 2500);
    // Cleared at the 1001st and the 2002nd line: the saved 1001 lines (steps
    // 1002 to 2002), then steps 2003 to 2500, the end lines and the time.
    ASSERT_EQ(view.memo.size(), 1001u + 498u + 3u);
    EXPECT_EQ(view.memo.front().rfind("[Iteration limit]Time= 1.0020000E+01", 0), 0u)
        << view.memo.front();
    EXPECT_EQ(view.memo[1001].rfind("[Iteration limit]Time= 2.0030000E+01", 0), 0u);
    EXPECT_EQ(view.memo[1499], "> Normal end (time)");
    EXPECT_EQ(view.memo[1500], "> Total warning : 2500");
    EXPECT_EQ(view.memo[1501].rfind("> Elapsed (CPU) time : ", 0), 0u);
    EXPECT_EQ(logOverflowText.substr(0, 36), "[Iteration limit]Time= 1.0020000E+01");
}

TEST(RunStopwatch, TextsAndUnits) {
    RCPUStatus s;
    std::string text;
    double value = 0.0;
    EXPECT_EQ(s.Stop(), 1);
    EXPECT_EQ(s.GetCPUTime(text, value, 1), 1);
    EXPECT_EQ(s.GetElapsedTime(text, value, 1), 1);
    s.state = 3;
    // 1 day, 2 h, 3 min, 4.567 s.
    s.cpuTime = 864000000000ll + 2 * 36000000000ll + 3 * 600000000ll + 45670000ll;
    ASSERT_EQ(s.GetCPUTime(text, value, 1), 0);
    EXPECT_EQ(text, "[1]02:03:04.567");
    EXPECT_DOUBLE_EQ(value, 93784.567);
    s.GetCPUTime(text, value, 9);
    EXPECT_DOUBLE_EQ(value, 93784567.0);
    s.tickStart = 0xFFFFFF00u; // wraps: 256 + 1000 ms
    s.tickEnd = 1000u;
    ASSERT_EQ(s.GetElapsedTime(text, value, 1), 0);
    EXPECT_EQ(text, "[0]00:00:01.256");
    EXPECT_DOUBLE_EQ(value, 1.256);
    s.GetElapsedTime(text, value, 2);
    EXPECT_DOUBLE_EQ(value, 1.256 / 60.0);
}

} // namespace
