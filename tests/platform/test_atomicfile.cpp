/*
 * Checks that a target keeps its complete old content until a commit succeeds, whatever happens
 * while the new content is written. The tests drive AtomicFile through open, write and commit, or
 * through ReplaceFile, and then read the target back from a TempFolder. Comparing the folder's
 * listing as well shows a working file left behind. Two tests lower the process-wide file size
 * limit and must restore it before they assert on the results.
 */
#include "platform/AtomicFile.h"

#include "temp_folder_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {
// The CR LF pairs make a newline conversion on the way visible as a byte difference.
const std::string kOld = "old content\r\nsecond line\r\n";
}

TEST(AtomicFile, TargetChangesOnlyAtCommit) {
    TempFolder dir;
    std::string target = dir.file("doc.TVL");
    writeBytes(target, kOld);

    AtomicFile f(target);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.write("new content"));
    EXPECT_EQ(readBytes(target), kOld);                                  // nothing visible yet
    // A rename can replace a file atomically only within one file system, which a working file
    // beside its target ensures.
    EXPECT_EQ(f.workingPath().substr(0, dir.path().size()), dir.path()); // same folder
    EXPECT_EQ(f.commit(), WriteStatus::Ok);
    EXPECT_EQ(readBytes(target), "new content");
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});
}

TEST(AtomicFile, CreatesAMissingFileAndWritesLargeContent) {
    TempFolder dir;
    std::string target = dir.file("big.TVO");
    std::string big(300000, 'x');
    // 97 does not divide 1000, so the newlines sit at different offsets in successive chunks and a
    // lost or swapped chunk shows in the comparison.
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = '\n';
    AtomicFile f(target);
    ASSERT_TRUE(f.open());
    for (size_t i = 0; i < big.size(); i += 1000)
        f.write(big.substr(i, 1000));
    // After 300 chunks of 1000 bytes this adds 100000 more, so the file must end up with 400000
    // bytes in the order written.
    f.write(big.substr(0, 100000)); // one write larger than the buffer
    ASSERT_EQ(f.commit(), WriteStatus::Ok);
    EXPECT_EQ(readBytes(target), big + big.substr(0, 100000));
}

TEST(AtomicFile, AFailedProducerLeavesTheOldFileByteIdentical) {
    TempFolder dir;
    std::string target = dir.file("doc.TVL");
    writeBytes(target, kOld);

    AtomicFile f(target);
    ASSERT_TRUE(f.open());
    f.write("half of the new ");
    f.fail("evaluation failed");
    EXPECT_FALSE(f.write("rest")); // the failure sticks
    EXPECT_EQ(f.commit(), WriteStatus::WriteFailed);
    EXPECT_EQ(f.errorText(), "evaluation failed");
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});

    // The functional form, both by result and by exception.
    EXPECT_EQ(ReplaceFile(target, [](AtomicFile& a) { return a.write("x") && false; }),
              WriteStatus::WriteFailed);
    // The exception must reach the caller unchanged, and the working file must still be removed
    // while it passes through.
    EXPECT_THROW(ReplaceFile(target,
                             [](AtomicFile& a) -> bool {
                                 // Something is written before the throw so that there is
                                 // unfinished content to discard.
                                 a.write("x");
                                 throw std::runtime_error("boom");
                             }),
                 std::runtime_error);
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});
    // Earlier failures leave nothing that blocks a later replacement of the same target.
    EXPECT_EQ(ReplaceFile(target, [](AtomicFile& a) { return a.write("done"); }), WriteStatus::Ok);
    EXPECT_EQ(readBytes(target), "done");
}

TEST(AtomicFile, ASystemWriteFailureLeavesTheOldFile) {
    // The file size limit makes write() fail with EFBIG, also for root.
    TempFolder dir;
    std::string target = dir.file("doc.TVL");
    writeBytes(target, kOld);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write call
    // returns EFBIG instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so even an unprivileged
    // process may raise the soft one again.
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    AtomicFile f(target);
    bool opened = f.open();
    bool allWritten = true;
    std::string chunk(10000, 'y');
    // Up to 30 chunks of 10000 bytes make 300000, well past the limit of 100000. The write stands
    // before && so that it is still called after a failure, while allWritten stays false from then
    // on.
    for (int i = 0; i < 30 && opened; ++i)
        allWritten = f.write(chunk) && allWritten;
    WriteStatus st = f.commit();

    // Limit and handler are restored before the assertions because a failed ASSERT returns from
    // the test at once and would leave them changed for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(allWritten);
    EXPECT_EQ(st, WriteStatus::WriteFailed);
    EXPECT_NE(f.errorText().find("File too large"), std::string::npos) << f.errorText();
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});
}

// sync() puts what is buffered into the working file before the commit, so
// that a lack of room shows there, with the system's error number; the
// target changes only at the commit.
TEST(AtomicFile, SyncWritesTheBufferOutAndKeepsTheSystemsErrorNumber) {
    TempFolder dir;
    std::string target = dir.file("doc.TVL");
    writeBytes(target, kOld);
    {
        AtomicFile f(target);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("new content"));
        EXPECT_EQ(readBytes(f.workingPath()), ""); // still buffered
        EXPECT_TRUE(f.sync());
        EXPECT_EQ(readBytes(f.workingPath()), "new content");
        EXPECT_EQ(readBytes(target), kOld);
        EXPECT_EQ(f.errorNumber(), 0);
        EXPECT_EQ(f.commit(), WriteStatus::Ok);
        EXPECT_EQ(readBytes(target), "new content");
    }
    // The first AtomicFile is gone with its block; the target gets its old content back for the
    // failing case.
    writeBytes(target, kOld);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    AtomicFile f(target);
    const bool opened = f.open();
    // 5000 bytes exceed the limit of 1000 but still fit in the buffer, so write succeeds and the
    // failure first appears in sync.
    const bool buffered = f.write(std::string(5000, 'y'));
    const bool synced = f.sync();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(buffered);
    EXPECT_FALSE(synced);
    EXPECT_EQ(f.errorNumber(), EFBIG);
    // The limit is already lifted here, so this failure is the remembered one from sync and not a
    // new one.
    EXPECT_EQ(f.commit(), WriteStatus::WriteFailed);
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});

    // A failure that is not the system's has no number.
    AtomicFile g(target);
    ASSERT_TRUE(g.open());
    g.fail("evaluation failed");
    EXPECT_FALSE(g.sync());
    EXPECT_EQ(g.errorNumber(), 0);
}

TEST(AtomicFile, ReportsAMissingFolderAndAnUnreplaceableTarget) {
    TempFolder dir;
    AtomicFile missing(dir.file("no/such/folder/doc.TVL"));
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.status(), WriteStatus::CannotCreate);
    EXPECT_FALSE(missing.write("x"));
    EXPECT_EQ(missing.commit(), WriteStatus::CannotCreate);

    // A folder of the target's name cannot be replaced by a file.
    ASSERT_EQ(mkdir(dir.file("taken").c_str(), 0755), 0);
    AtomicFile f(dir.file("taken"));
    // Opening succeeds because the working file has a name of its own; the clash with the folder
    // shows only at the commit.
    ASSERT_TRUE(f.open());
    f.write("x");
    EXPECT_EQ(f.commit(), WriteStatus::WriteFailed);
    EXPECT_EQ(dir.names(), std::set<std::string>{"taken"});
}

TEST(AtomicFile, AnAbandonedWriteLeavesNothingBehind) {
    TempFolder dir;
    std::string target = dir.file("doc.TVL");
    writeBytes(target, kOld);
    {
        AtomicFile f(target);
        ASSERT_TRUE(f.open());
        f.write("never committed");
    }
    // The block has ended, so the destructor has run without a commit and must have removed the
    // working file.
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"doc.TVL"});
}

TEST(AtomicFile, KeepsPermissionsAndWritesThroughASymbolicLink) {
    TempFolder dir;
    std::string real = dir.file("real.TVL");
    writeBytes(real, kOld);
    // 0640 differs from the 0644 that a new file commonly gets, so the final check shows that the
    // mode was carried over.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::string link = dir.file("link.TVL");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);

    ASSERT_EQ(ReplaceFile(link, [](AtomicFile& a) { return a.write("via link"); }),
              WriteStatus::Ok);
    struct stat st;
    // lstat looks at the link itself, while the stat further down follows it to the real file. A
    // replaced link would be a regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(real), "via link");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempFolder dir;
    std::string target = dir.file("locked.TVL");
    writeBytes(target, kOld);
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // system alone would allow it; the refusal has to come from open.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    AtomicFile f(target);
    EXPECT_FALSE(f.open());
    // A commit after a failed open reports the open's status again.
    EXPECT_EQ(f.commit(), WriteStatus::CannotCreate);
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::set<std::string>{"locked.TVL"});
}
