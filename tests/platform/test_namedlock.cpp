#include "platform/NamedLock.h"

#include "temp_folder_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

extern char** environ;

namespace {

const std::string kDoc = "OV_MTX_/HOME/USER/DOCUMENTS/TARVO/CAVITY 1.TVL";

// A child process that takes the lock of `name` with our own code, reports
// the result through a pipe and then waits until the parent closes the pipe.
struct LockHoldingChild {
    pid_t pid = -1;
    int result = -1;
    explicit LockHoldingChild(const std::string& name) {
        int report[2], hold[2];
        if (pipe(report) != 0 || pipe(hold) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            close(hold[1]);
            NamedLock lock;
            char r = static_cast<char>(lock.acquire(name));
            (void)!write(report[1], &r, 1);
            char c;
            (void)!read(hold[0], &c, 1); // until the parent lets go
            _exit(0);
        }
        close(report[1]);
        close(hold[0]);
        holdFd = hold[1];
        char r;
        if (read(report[0], &r, 1) == 1) result = r;
        close(report[0]);
    }
    void finish() {
        if (holdFd >= 0) close(holdFd);
        holdFd = -1;
        int status;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
    }
    void kill9() {
        if (pid > 0) kill(pid, SIGKILL);
        finish();
    }
    ~LockHoldingChild() { finish(); }
    int holdFd = -1;
};

int runFlock(const std::string& path) {
    // util-linux flock(1): an independent process trying the same lock file.
    pid_t pid;
    const char* argv[] = {"flock", "-n", "-E", "75", path.c_str(), "true", nullptr};
    if (posix_spawnp(&pid, "flock", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(NamedLock, NamesBecomeSafeDistinctFileNames) {
    EXPECT_EQ(NamedLock::fileNameFor(kDoc),
              "OV_MTX_%2FHOME%2FUSER%2FDOCUMENTS%2FTARVO%2FCAVITY%201.TVL.lock");
    EXPECT_EQ(NamedLock::fileNameFor("a%2Fb"), "a%252Fb.lock"); // "%" is encoded too
    EXPECT_EQ(NamedLock::fileNameFor("/X/\xC3\x84.TVL"), "%2FX%2F%C3%84.TVL.lock");
    EXPECT_EQ(NamedLock::fileNameFor(".."), "~...lock");
    EXPECT_EQ(NamedLock::fileNameFor(""), "~.lock");
    std::string longA = "OV_MTX_/" + std::string(400, 'A');
    std::string longB = longA + "B";
    std::string fa = NamedLock::fileNameFor(longA), fb = NamedLock::fileNameFor(longB);
    EXPECT_LE(fa.size(), 255u);
    EXPECT_NE(fa, fb);
    EXPECT_NE(fa.find('~'), std::string::npos);
    EXPECT_EQ(fa.find('/'), std::string::npos);
}

TEST(NamedLock, ASecondHolderInThisProcessIsRefusedUntilRelease) {
    NamedLock a, b;
    ASSERT_EQ(a.acquire(kDoc), NamedLock::Result::Acquired);
    EXPECT_TRUE(a.held());
    EXPECT_EQ(a.name(), kDoc);
    EXPECT_EQ(b.acquire(kDoc), NamedLock::Result::Exists);
    EXPECT_FALSE(b.held());
    EXPECT_EQ(b.acquire(kDoc + "X"), NamedLock::Result::Acquired); // another name is free
    a.release();
    EXPECT_FALSE(a.held());
    EXPECT_EQ(b.acquire(kDoc), NamedLock::Result::Acquired); // drops "…X" and takes this
    NamedLock c;
    EXPECT_EQ(c.acquire(kDoc + "X"), NamedLock::Result::Acquired);
    // Moving a lock keeps it held.
    NamedLock moved = std::move(b);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(a.acquire(kDoc), NamedLock::Result::Exists);
}

TEST(NamedLock, AnotherProcessHoldingTheLockIsSeen) {
    LockHoldingChild child(kDoc);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.result, static_cast<int>(NamedLock::Result::Acquired));
    NamedLock mine;
    EXPECT_EQ(mine.acquire(kDoc), NamedLock::Result::Exists);
    child.finish(); // the child ends and releases
    EXPECT_EQ(mine.acquire(kDoc), NamedLock::Result::Acquired);
    // And the other way round: the child cannot take what we hold.
    LockHoldingChild second(kDoc);
    EXPECT_EQ(second.result, static_cast<int>(NamedLock::Result::Exists));
    // An independent program sees the lock as well.
    int rc = runFlock(mine.path());
    if (rc != -1 && rc != 127) {
        EXPECT_EQ(rc, 75);
    }
}

TEST(NamedLock, TheLockDiesWithAKilledProcess) {
    LockHoldingChild child(kDoc);
    ASSERT_EQ(child.result, static_cast<int>(NamedLock::Result::Acquired));
    NamedLock mine;
    EXPECT_EQ(mine.acquire(kDoc), NamedLock::Result::Exists);
    child.kill9();
    EXPECT_EQ(mine.acquire(kDoc), NamedLock::Result::Acquired);
}

TEST(NamedLock, LockFilesLiveInAPrivateFolder) {
    std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    std::string folder = NamedLock::lockFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (!saved.empty()) {
        EXPECT_EQ(folder, saved + "/tarvo");
    }

    // Without a runtime folder: a folder of ours under the temp folder.
    TempFolder tmp;
    unsetenv("XDG_RUNTIME_DIR");
    std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::string fallback = NamedLock::lockFolder();
    EXPECT_EQ(fallback, tmp.path() + "/tarvo-" + std::to_string(geteuid()));
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    {
        NamedLock l;
        EXPECT_EQ(l.acquire("OV_MTX_/A"), NamedLock::Result::Acquired);
        EXPECT_EQ(l.path(), fallback + "/OV_MTX_%2FA.lock");
    }
    // A file where the folder should be is refused, not followed.
    std::filesystem::remove_all(fallback);
    writeBytes(fallback, "x");
    EXPECT_EQ(NamedLock::lockFolder(), "");
    NamedLock refused;
    EXPECT_EQ(refused.acquire("OV_MTX_/A"), NamedLock::Result::Failed);

    if (savedTmp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmp.c_str(), 1);
    if (!saved.empty()) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
