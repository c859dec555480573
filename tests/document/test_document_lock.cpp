// The per-document lock and the tolerance of the drawing in view.
#include "document/DocumentLock.h"
#include "document/ScaleData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

RPoint pointAt(double x, double y) {
    RPoint p;
    p.x = x;
    p.y = y;
    return p;
}

TEST(ScaleData, ToleranceFromTheDrawingInView) {
    RTriangleMesh mesh(30);
    RCoord coord(400, 300);
    // Nothing in view: the fresh model's tolerance, the transform unchanged.
    coord.scale = 3.0;
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
    EXPECT_EQ(coord.scale, 3.0);
    // One point: a box without size still gives a usable tolerance.
    mesh.points.push_back(pointAt(2.0, 5.0));
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
    // The larger side of the box of points and handle points times 1e-8.
    mesh.points.push_back(pointAt(4.0, 6.0));
    EXPECT_DOUBLE_EQ(updateScaleData(mesh, coord), 2.0 * 1e-8);
    RSegment arc;
    arc.hx = 3.0;
    arc.hy = 10.0; // the bulge of an arc widens the box
    mesh.segments.push_back(arc);
    EXPECT_DOUBLE_EQ(updateScaleData(mesh, coord), 5.0 * 1e-8);
    EXPECT_EQ(coord.ymax, 10.0);
    // Excluded items do not count.
    mesh.segments[0].excluded = true;
    mesh.points[1].excluded = true;
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
}

// A private folder with a held document and other paths beside it.
class DocumentLockFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-lockid-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir + "/sub");
        for (const char* name : {"Cavity.TVL", "CAVITY.TVL", "other.TVL"})
            std::ofstream(dir + "/" + name) << "$TARVO 01010101\r\n";
        fs::create_hard_link(dir + "/Cavity.TVL", dir + "/sub/hard.TVL");
        fs::create_symlink(dir + "/Cavity.TVL", dir + "/sub/soft.TVL");
    }
    void TearDown() override {
        fs::current_path("/tmp");
        fs::remove_all(dir);
    }
    std::string dir;
};

// Every path to the held file meets its lock; other files, whatever their
// names, are free.
TEST_F(DocumentLockFiles, OneLockPerFileWhateverThePath) {
    RMutex holder;
    RMutexHandle h = holder.Inquire(dir + "/Cavity.TVL");
    ASSERT_TRUE(h);
    holder.CatchDocumentFile(std::move(h));
    fs::current_path(dir + "/sub");
    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {dir + "/Cavity.TVL", true},
        {dir + "/sub/../Cavity.TVL", true},
        {"../Cavity.TVL", true},
        {dir + "/sub/hard.TVL", true},
        {dir + "/sub/soft.TVL", true},
        {dir + "/CAVITY.TVL", false},
        {dir + "/cavity.tvl", false}, // not there yet: a name of its own
        {dir + "/other.TVL", false},
    };
    for (const auto& c : cases) {
        RMutex probe;
        EXPECT_EQ(probe.Inquire(c.path) == nullptr, c.refused) << c.path;
    }
    holder.ReleaseDocumentFile();
    for (const auto& c : cases) {
        RMutex probe;
        EXPECT_TRUE(probe.Inquire(c.path)) << c.path;
    }
}

// The lock is on the file, not in a folder of the user: another user who
// opens the document meets it, and it needs no write access anywhere.
TEST_F(DocumentLockFiles, AnotherUserMeetsTheLockInAReadOnlyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string path = dir + "/sub/Cavity.TVL";
    fs::rename(dir + "/Cavity.TVL", path);
    fs::permissions(dir + "/sub", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    RMutex holder;
    RMutexHandle h = holder.Inquire(path);
    ASSERT_TRUE(h);
    holder.CatchDocumentFile(std::move(h));
    // A child as user "nobody" tries the same document, then a free one.
    auto childSays = [&](const std::string& target) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
            RMutex other;
            _exit(other.Inquire(target) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childSays(path), 1);
    holder.ReleaseDocumentFile();
    EXPECT_EQ(childSays(path), 0);
    fs::permissions(dir + "/sub", fs::perms::owner_all, fs::perm_options::add);
}

// Without a runtime folder the locks live under the shared temporary folder,
// where anyone may have put something in our folder's place first: the lock
// is not taken, and the text says so and why, naming the folder and its
// owner; a lock that another holder has is "already opened" as before.
TEST_F(DocumentLockFiles, ALockThatCannotBeTakenSaysWhy) {
    const std::string savedRuntime =
        std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    const std::string tmp = dir + "/tmp";
    fs::create_directory(tmp);
    fs::create_directory(dir + "/elsewhere");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string folder = tmp + "/tarvo-" + std::to_string(geteuid());
    const std::string doc = dir + "/Cavity.TVL";

    struct Case {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        std::string because;        // the reason's start
        std::string owner;          // in the reason
    };
    const Case cases[] = {
        {"another user's folder",
         [&] {
             fs::create_directory(folder);
             return chown(folder.c_str(), 65534, 65534) == 0;
         },
         "the lock folder " + folder + " belongs to another user (", "uid 65534)"},
        {"a file in its place",
         [&] {
             std::ofstream(folder) << "x";
             return true;
         },
         "the lock folder " + folder + " is not a folder (owner ",
         "uid " + std::to_string(geteuid()) + ")"},
        {"a link in its place",
         [&] {
             fs::create_directory_symlink(dir + "/elsewhere", folder);
             return true;
         },
         "the lock folder " + folder + " is a link (owner ",
         "uid " + std::to_string(geteuid()) + ")"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        if (!c.make()) {
            std::cout << "skipped (needs root): " << c.name << "\n";
            continue;
        }
        RMutex probe;
        EXPECT_FALSE(probe.Inquire(doc)) << c.name;
        const std::string text = probe.RefusalText(doc);
        EXPECT_EQ(text.rfind("The lock of '" + doc + "' could not be taken: " + c.because, 0), 0u)
            << text;
        EXPECT_NE(text.find(c.owner + "."), std::string::npos) << text;
    }

    fs::remove_all(folder);
    RMutex holder, second;
    RMutexHandle held = holder.Inquire(doc);
    ASSERT_TRUE(held);
    EXPECT_FALSE(second.Inquire(doc));
    EXPECT_EQ(second.RefusalText(doc), "'" + doc + "' has been already opened.");

    if (savedRuntime.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    if (savedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

// A save through the lock is the version it knows; a file that another
// program put in the document's place or wrote into is not.
TEST_F(DocumentLockFiles, TheLockSeesAnotherProgramsVersion) {
    const std::string path = dir + "/Cavity.TVL";
    RMutex holder;
    holder.CatchDocumentFile(holder.Inquire(path));
    ASSERT_TRUE(holder.Holds());
    EXPECT_FALSE(holder.ChangedOnDisk(path));
    std::ofstream(dir + "/new.tmp") << "$TARVO 01010101\r\n";
    fs::rename(dir + "/new.tmp", path); // same bytes, another file
    EXPECT_TRUE(holder.ChangedOnDisk(path));
    holder.ReleaseDocumentFile();
    holder.CatchDocumentFile(holder.Inquire(path));
    EXPECT_FALSE(holder.ChangedOnDisk(path));
    std::ofstream(path, std::ios::app) << "more\r\n";
    EXPECT_TRUE(holder.ChangedOnDisk(path));
    fs::remove(path);
    EXPECT_FALSE(holder.ChangedOnDisk(path)); // nothing there to overwrite
}

TEST(DocumentLock, InquireCatchRelease) {
    const std::string path = "/tmp/tarvo-lock-test-" + std::to_string(getpid()) + ".TVL";
    RMutex a, b;
    RMutexHandle h = a.Inquire(path);
    ASSERT_TRUE(h);
    EXPECT_FALSE(a.Holds()); // Inquire does not change the held lock
    EXPECT_FALSE(b.Inquire(path));
    a.CatchDocumentFile(std::move(h));
    EXPECT_TRUE(a.Holds());
    EXPECT_FALSE(a.Inquire(path)); // the holder itself is refused too
    // Another name, even one that differs only in letter case, is free.
    EXPECT_TRUE(b.Inquire("/tmp/TARVO-LOCK-TEST-" + std::to_string(getpid()) + ".tvl"));
    a.ReleaseDocumentFile();
    EXPECT_FALSE(a.Holds());
    a.ReleaseDocumentFile(); // nothing held: nothing happens
    RMutexHandle again = b.Inquire(path);
    EXPECT_TRUE(again);
    again.reset(); // a handle dropped is released
    EXPECT_TRUE(a.Inquire(path));
}

} // namespace
