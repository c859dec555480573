// The field file a restarted run continues: the check lets through only what
// the result reader reads (before and after the run appends to it), the copy
// holds exactly what was checked, and a file that cannot be used, opened or
// copied says why, without waiting on a pipe.
#include "tests/app/run_support.h"

#include "solver/FieldFileCheck.h"
#include "results/ResultModel.h"

#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using runtest::RunFixture;
using runtest::recordStarts;
using runtest::slurp;
using runtest::spill;

// How far the result reader reads a text: the code of the header, the
// records it reads and how the reading ended.
struct Reading {
    int header = 0;
    int records = 0;
    int last = 0;
};
Reading readAll(const std::string& text) {
    RResultModel r;
    Reading out;
    out.header = r.ReadFigData(std::make_unique<results::RMemoryLines>(text));
    if (out.header != figOK) return out;
    while ((out.last = r.ReadOutData()) == outOK)
        ++out.records;
    return out;
}

class RestartFieldFile : public runtest::RestartRunFixture {
protected:
    // The restart is refused with exactly one message, and every file stays.
    std::string refused() {
        const std::set<std::string> before = folder.names();
        platform::ScriptedPrompt prompt;
        EXPECT_EQ(execute(), RRunStart::Failed);
        EXPECT_FALSE(run.InProgress());
        EXPECT_EQ(folder.names(), before);
        EXPECT_EQ(slurp(path("Small.TVR")), kept["Small.TVR"]);
        EXPECT_EQ(prompt.texts().size(), 1u);
        return prompt.texts().empty() ? std::string() : prompt.texts()[0];
    }
};

// Field files whose continued records no reader could read: each is refused
// with the reader's reason, where the check used to let them through.
TEST_F(RestartFieldFile, WhatTheReaderRefusesIsNotContinued) {
    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const std::vector<size_t> starts = recordStarts(whole);
    ASSERT_EQ(starts.size(), 4u);
    const size_t last = starts.back();
    const std::string record = whole.substr(last);
    auto inLastRecord = [&](const std::string& changed) { return whole.substr(0, last) + changed; };
    // The flow and temperature groups of the last record, swapped or one lost.
    const size_t temp = record.find("1,0,1,1\r\n");
    const size_t end = record.find("-1,-1,-1,-1");
    const size_t flow = record.find('\n') + 1;
    const std::string head = record.substr(0, flow), flowGroup = record.substr(flow, temp - flow),
                      tempGroup = record.substr(temp, end - temp), tail = record.substr(end);
    // The first node line: index, x, y, area, interior, cells...
    const size_t nodeLine = whole.find('\n', whole.find('\n', whole.find('\n') + 1) + 1) + 1;
    const std::string node = whole.substr(nodeLine, whole.find('\r', nodeLine) - nodeLine);
    auto nodeWith = [&](int item, const std::string& by) {
        std::vector<std::string> items;
        std::istringstream in(node);
        for (std::string s; in >> s;)
            items.push_back(s);
        items[static_cast<size_t>(item)] = by;
        std::string line;
        for (const std::string& s : items)
            line += "  " + s;
        std::string bytes = whole;
        bytes.replace(nodeLine, node.size(), line);
        return bytes;
    };
    const size_t flags = whole.find('\n') + 1;
    const std::string flagLine = whole.substr(flags, whole.find('\r', flags) - flags);
    std::string axisMode = whole;
    axisMode.replace(flags, flagLine.size(),
                     std::regex_replace(flagLine, std::regex("^(\\S+ \\S+ )\\S+"), "$1 3"));

    // The flow group's kind line: "0,0,1," and the block flag.
    std::string flagged = record;
    flagged[record.find("\n0,0,1,") + 7] = 'x';

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"the mesh part cut before its last line end", whole.substr(0, starts[0] - 2),
         "its mesh part ends early"},
        {"temperature before flow", inLastRecord(head + tempGroup + flowGroup + tail),
         ", in record 4, is damaged"},
        {"no temperature group in a middle record",
         whole.substr(0, starts[1]) + head + flowGroup + tail + whole.substr(starts[2]),
         ", in record 2, is damaged"},
        {"a block flag that is no number", inLastRecord(flagged), ", in record 4, is damaged"},
        {"a node area that is no number", nodeWith(3, "2.0E+00x"), "line 4 of its mesh part"},
        {"a node's interior mark that is no integer", nodeWith(4, "0.5"),
         "line 4 of its mesh part"},
        {"an axis mode that does not exist", axisMode, "line 2 of its mesh part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bytes, whole);
        restoreFiles();
        spill(path("Small.TVO"), c.bytes);
        // Continued, the file would not read to its end.
        const Reading r = readAll(c.bytes + record);
        EXPECT_TRUE(r.header != figOK || r.last == outIncomplete);
        const std::string text = refused();
        EXPECT_EQ(text.rfind("The field file '" + path("Small.TVO") + "' cannot be continued: ", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(slurp(path("Small.TVO")), c.bytes);
    }
}

// What the check lets through, cut anywhere, the reader reads to its end,
// and again with a record appended behind it.
TEST_F(RestartFieldFile, WhateverTheCheckKeepsReadsThroughWithARecordAppended) {
    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const std::vector<size_t> starts = recordStarts(whole);
    const std::string record = whole.substr(starts.back());
    std::vector<size_t> cuts = {starts[0] - 2,    starts[0] - 1,    starts[0],
                                whole.size() - 2, whole.size() - 1, whole.size()};
    for (size_t size = starts[0] - 40; size < whole.size(); size += 997)
        cuts.push_back(size);
    for (size_t size : cuts) {
        SCOPED_TRACE(size);
        const std::string text = whole.substr(0, size);
        fieldfile::RMemoryLines lines(text);
        const RFieldFileCheck check = CheckFieldFile(*run.solver, lines);
        if (!check.continuable()) continue;
        const std::string keptPart = text.substr(0, check.wholeBytes);
        const Reading before = readAll(keptPart);
        EXPECT_EQ(before.header, figOK);
        EXPECT_EQ(before.records, check.records);
        EXPECT_EQ(before.last, outEndOfFile);
        const Reading after = readAll(keptPart + record);
        EXPECT_EQ(after.header, figOK);
        EXPECT_EQ(after.records, check.records + 1);
        EXPECT_EQ(after.last, outEndOfFile);
    }
}

// The copy is made of the bytes checked, read from the file as it was opened
// for the check: what was appended or put in its place later stays out.
TEST_F(RestartFieldFile, TheCopyHoldsExactlyWhatWasChecked) {
    firstRun();
    const std::string& whole = kept["Small.TVO"];
    const std::string field = path("Small.TVO"), copy = path("copy.TVO");
    const std::string cut = whole.substr(0, whole.size() - 100);
    const size_t lastStart = recordStarts(whole).back();
    struct Case {
        const char* name;
        std::string bytes;               // the file when it is checked
        std::function<void()> meanwhile; // between the check and the copy
        std::string copied;              // what the copy must hold
        std::string error;               // or why it cannot be made
    };
    const std::vector<Case> cases = {
        {"a record appended", whole,
         [&] { std::ofstream(field, std::ios::binary | std::ios::app) << "time=  garbage\r\n"; },
         whole, ""},
        {"cut short, then grown", cut,
         [&] {
             std::ofstream(field, std::ios::binary | std::ios::app) << "more\r\n-1,-1,-1,-1\r\n";
         },
         whole.substr(0, lastStart), ""},
        {"another file put in its place", whole,
         [&] {
             spill(field + ".new", "other");
             fs::rename(field + ".new", field);
         },
         whole, ""},
        {"cut in place", whole, [&] { fs::resize_file(field, 10); }, "",
         "it became shorter while it was checked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spill(field, c.bytes);
        spill(copy, "old copy");
        fieldfile::RFileLines lines(field);
        ASSERT_TRUE(lines.isOpen());
        const RFieldFileCheck check = CheckFieldFile(*run.solver, lines);
        ASSERT_TRUE(check.continuable());
        c.meanwhile();
        EXPECT_EQ(CopyCheckedPart(lines, check, copy), c.error);
        EXPECT_EQ(slurp(copy), c.error.empty() ? c.copied : "old copy");
    }
    fs::remove(copy);
}

// A field file that cannot be opened names the reason after the run road's
// own text; a pipe in its place is refused at once instead of waiting for a
// writer.
TEST_F(RestartFieldFile, AFieldFileThatCannotBeOpenedSaysWhy) {
    firstRun();
    const std::string field = path("Small.TVO");
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, "it cannot be opened: No such file or directory"},
        {"a folder", [&] { fs::create_directory(field); }, "it is a folder, not a file"},
        {"a symbolic link loop",
         [&] {
             fs::create_symlink("Loop.TVO", field);
             fs::create_symlink("Small.TVO", path("Loop.TVO"));
         },
         "it cannot be opened: Too many levels of symbolic links"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(field.c_str(), 0600), 0); }, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restoreFiles();
        fs::remove(field);
        fs::remove(path("Loop.TVO"));
        c.make();
        // Should the open wait on the pipe, a writer that comes and goes at
        // once ends the wait, so that the test fails instead of hanging.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
            ADD_FAILURE() << "the restart waited on the pipe";
            for (;;) {
                const int fd = ::open(field.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                if (errno != ENXIO) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const std::string text = refused();
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        EXPECT_EQ(text, "Restart file was not found, or is invalid. The field file '" + field +
                            "' cannot be used: " + c.reason + ".");
        std::error_code ec;
        fs::remove(field, ec);
        fs::remove(path("Loop.TVO"), ec);
    }
}

// A disk that fills up while the field file is copied: the restart is refused
// saying so, with the file's name, and no working file is left (only when the
// test may mount a small tmpfs).
TEST_F(RestartFieldFile, AFullDiskDuringTheCopySaysSo) {
    const std::string mount = smallDisk("1m");
    if (mount.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
    platform::ScriptedPrompt prompt;
    smallCavity(4, mount);
    doc.tend = 0.02;
    doc.tgridA = 0.01;
    doc.iprn = 0; // the copy is the run's first write
    ASSERT_EQ(execute(), RRunStart::Started);
    waitRunEnd();
    ASSERT_TRUE(prompt.texts().empty()) << prompt.texts()[0];
    const std::string field = mount + "/Small.TVO";
    const std::string whole = slurp(field);
    // Fill the disk to the last byte.
    {
        std::ofstream fill(mount + "/fill", std::ios::binary);
        const std::string block(512, 'x');
        while (fill.write(block.data(), block.size()))
            ;
    }
    auto names = [&] {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(mount))
            n.insert(e.path().filename().string());
        return n;
    };
    const std::set<std::string> full = names();
    doc.restart = 1;
    doc.tend = 0.05;
    EXPECT_EQ(execute(), RRunStart::Failed);
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0], "The field file '" + field + "' could not be copied to '" + field +
                                     "$': the disk is full (No space left on device). The restart "
                                     "was not started; the files were left as they are.");
    EXPECT_EQ(names(), full);
    EXPECT_EQ(slurp(field), whole);
}

} // namespace

namespace {

// Where the check cuts a file depends on the line sources' offsets and on
// whether the last line ended; a file behaves as the same text in memory,
// also where a CR LF is split between two blocks of the file reader.
TEST(FieldFileLines, OffsetsAndLineEndsAgreeInMemoryAndOnDisk) {
    const size_t block = size_t(1) << 20;
    const std::string pad(block - 1, 'x'); // its CR ends the first block
    struct Case {
        const char* name;
        std::string text;
        bool ended; // after the last line
    };
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nb\r\n", true},
        {"LF", "a\nb\n", true},
        {"no line end", "a\r\nb", false},
        {"CR at the end", "a\r\nb\r", false},
        {"lone CR then text", "a\rb", false},
        {"CR LF across blocks", pad + "\r\nb\r\n", true},
        {"CR at a block's end and the file's", pad + "\r", false},
        {"CR at a block's end, then a line", pad + "\rb\r\n", true},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spill(dir.file("lines.TVO"), c.text);
        fieldfile::RMemoryLines memory(c.text);
        fieldfile::RFileLines file(dir.file("lines.TVO"));
        ASSERT_TRUE(file.isOpen());
        std::string_view a, b;
        for (;;) {
            const bool more = memory.readLine(a);
            ASSERT_EQ(file.readLine(b), more);
            if (!more) break;
            EXPECT_EQ(a, b);
            // Both say the same about the line's end, and then stand at the
            // same byte.
            EXPECT_EQ(memory.lastLineEnded(), file.lastLineEnded());
            EXPECT_EQ(memory.endOfStream(), file.endOfStream());
            EXPECT_EQ(memory.offset(), file.offset());
            EXPECT_EQ(memory.lineNumber(), file.lineNumber());
        }
        EXPECT_EQ(file.lastLineEnded(), c.ended);
        EXPECT_EQ(file.offset(), c.text.size());
        EXPECT_TRUE(file.failure().empty());
    }
}

} // namespace
