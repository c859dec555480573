// Run > Execute when the run's lock cannot be made: the run is refused with
// the reason (the lock folder and its owner), not as a run in execution.
#include "tests/app/run_support.h"

#include "platform/NamedLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

using runtest::RunFixture;

// Without a runtime folder the locks live under the shared temporary folder,
// where another user may have made our lock folder first.
class RunLock : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* tmpdir = std::getenv("TMPDIR");
        hadRuntime = runtime != nullptr;
        hadTmp = tmpdir != nullptr;
        savedRuntime = runtime ? runtime : "";
        savedTmp = tmpdir ? tmpdir : "";
        tmp = shared.path() + "/tmp";
        fs::create_directory(tmp);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", tmp.c_str(), 1);
        lockFolder = tmp + "/tarvo-" + std::to_string(geteuid());
    }
    void TearDown() override {
        RunFixture::TearDown();
        if (hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        if (hadTmp)
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    TempFolder shared;
    std::string tmp, lockFolder, savedRuntime, savedTmp;
    bool hadRuntime = false, hadTmp = false;
};

TEST_F(RunLock, ALockFolderOfAnotherUserRefusesTheRunAndSaysWhy) {
    smallCavity();
    const std::string document = doc.docFolder + doc.docFileName;
    struct Case {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        std::string because;        // the reason's start
        std::string owner;          // in the reason
    };
    const std::string me = "uid " + std::to_string(geteuid()) + ")";
    const Case cases[] = {
        {"another user's folder",
         [&] {
             fs::create_directory(lockFolder);
             return chown(lockFolder.c_str(), 65534, 65534) == 0;
         },
         "the lock folder " + lockFolder + " belongs to another user (", "uid 65534)"},
        {"a file in its place",
         [&] {
             std::ofstream(lockFolder) << "x";
             return true;
         },
         "the lock folder " + lockFolder + " is not a folder (owner ", me},
    };
    for (const Case& c : cases) {
        fs::remove_all(lockFolder);
        if (!c.make()) {
            std::cout << "skipped (needs root): " << c.name << "\n";
            continue;
        }
        platform::ScriptedPrompt prompt;
        EXPECT_EQ(execute(), RRunStart::Refused) << c.name;
        ASSERT_EQ(prompt.texts().size(), 1u) << c.name;
        const std::string text = prompt.texts().front();
        EXPECT_EQ(
            text.rfind("The run lock of '" + document + "' could not be taken: " + c.because, 0),
            0u)
            << text;
        EXPECT_NE(text.find(c.owner + "."), std::string::npos) << text;
        EXPECT_FALSE(run.InProgress());
        EXPECT_EQ(run.draw, nullptr);
        EXPECT_TRUE(view.states.empty());
        EXPECT_EQ(folder.names(), std::set<std::string>{"Small.TVL"}) << "no working file made";
    }

    // With our own folder the run takes its lock; while it holds it a second
    // start is a run in execution, as before.
    fs::remove_all(lockFolder);
    platform::NamedLock other;
    ASSERT_EQ(other.acquire(RunEventName(doc)), platform::NamedLock::Result::Acquired);
    platform::ScriptedPrompt prompt;
    EXPECT_EQ(execute(), RRunStart::Refused);
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Already in execution ?"});
}

} // namespace
