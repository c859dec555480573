// The document's files beyond the document itself: the lock that keeps a
// second opening away when it cannot be taken, a document that another
// program replaced on disk, and the results of an untitled document, which
// go with it when it is saved and are not shown to a later untitled one.
#include "tests/app/run_support.h"
#include "tests/app/temp_home_support.h"

#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "plotpage/ui/PlotWindow.h"
#include "results/ui/ResultViewer.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// A window whose Save As dialog is answered by the test.
class SavingMain : public TTarvoMain {
public:
    using TTarvoMain::TTarvoMain;
    std::string savePath; // empty: the dialog is cancelled
    bool ExecuteSaveDialog(std::string& path) override {
        if (savePath.empty()) return false;
        path = savePath;
        return true;
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        had_ = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

class DocumentOnDisk : public TempHomeTest {
protected:
    DocumentOnDisk() : TempHomeTest("/tmp/tarvo-docfiles") {}
    std::string writeDocument(const std::string& name, int lmax) {
        RDocument doc;
        doc.lmax = lmax;
        EXPECT_EQ(tarvo::SaveDocument(doc, dir + "/", name, 1010101), tarvo::saveOK);
        return dir + "/" + name;
    }
    std::string tarvoFolder() const { return dir + "/Documents/Tarvo/"; }
};

// ------------------------------------------------------------ the lock

// Without a runtime folder the locks live in the shared temporary folder,
// where another user may have made our folder's name first: the user is told
// that the lock could not be taken, which folder and whose it is, and not
// that the document is open elsewhere.
TEST_F(DocumentOnDisk, ALockFolderOfAnotherUserIsNamedNotTakenForAnOpenDocument) {
    const std::string path = writeDocument("doc.TVL", 5);
    const std::string tmp = dir + "/tmp";
    fs::create_directory(tmp);
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv temp("TMPDIR", tmp.c_str());
    const std::string lockFolder = tmp + "/tarvo-" + std::to_string(geteuid());
    fs::create_directory(lockFolder);
    if (chown(lockFolder.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";

    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    TTarvoMain w(nullptr, {});
    w.OpenSub(path);
    ASSERT_EQ(prompts.texts().size(), 1u);
    const std::string text = prompts.texts()[0];
    EXPECT_EQ(text.rfind("The lock of '" + path + "' could not be taken: the lock folder " +
                             lockFolder + " belongs to another user (",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("uid 65534)."), std::string::npos) << text;
    EXPECT_EQ(text.find("already opened"), std::string::npos) << text;
    EXPECT_FALSE(w.doc.hasFileName); // nothing opened
}

// ------------------------------------------------------------ replaced on disk

// Another program replaces the open document (a rename over it, as editors
// save) or writes into it: Save asks before overwriting that version; No
// leaves it on disk as it is, Yes writes the document. A file nobody touched
// is saved without a question.
TEST_F(DocumentOnDisk, SaveAsksBeforeOverwritingAVersionAnotherProgramPutThere) {
    struct Case {
        const char* name;
        int change; // 0 untouched, 1 replaced by a rename, 2 written in place
        int answer; // to the question
        bool asked;
        bool written; // our document is on disk afterwards
    };
    const Case cases[] = {
        {"untouched", 0, platform::resOK, false, true},
        {"replaced, no", 1, platform::resNo, true, false},
        {"replaced, yes", 1, platform::resYes, true, true},
        {"written in place, no", 2, platform::resNo, true, false},
    };
    const std::string other = "$TARVO another program's version\r\n";
    for (const Case& c : cases) {
        const std::string path = writeDocument("doc.TVL", 5);
        SavingMain w(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(w.startup, TStartup::startOK) << c.name;
        if (c.change == 1) {
            writeBytes(dir + "/doc.TVL.tmp", other);
            fs::rename(dir + "/doc.TVL.tmp", path);
        } else if (c.change == 2) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
        }
        w.doc.lmax = 77;
        w.doc.modified = true;
        ScriptedPrompt prompts;
        prompts.answer(c.answer);
        w.Save1Click();
        ASSERT_EQ(prompts.asked.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(prompts.asked[0].text,
                      "'" + path +
                          "' has been changed by another program since it was opened or saved "
                          "here.\nSave over that version?")
                << c.name;
            EXPECT_EQ(prompts.asked[0].buttons, unsigned(platform::btnYesNo)) << c.name;
        }
        EXPECT_EQ(w.saveSucceeded, c.written) << c.name;
        EXPECT_EQ(w.doc.modified, !c.written) << c.name;
        if (c.written) {
            RDocument back;
            ASSERT_EQ(tarvo::LoadDocument(back, dir + "/", "doc.TVL"), tarvo::loadOK) << c.name;
            EXPECT_EQ(back.lmax, 77) << c.name;
            // Our own save is the version seen now: the next Save asks nothing.
            w.doc.modified = true;
            w.Save1Click();
            EXPECT_EQ(prompts.asked.size(), c.asked ? 1u : 0u) << c.name;
        } else {
            EXPECT_EQ(readAll(path), other) << c.name;
        }
    }
}

// ------------------------------------------------------------ untitled results

class UntitledResults : public DocumentOnDisk {
protected:
    void SetUp() override {
        DocumentOnDisk::SetUp();
        platform::setDispatcher(&runtest::testDispatcher());
    }
    // Draws and meshes a small cavity in the window's untitled document and
    // runs it to its end; `outputInterval`, when given, writes a record at
    // every such time.
    static void runUntitled(TTarvoMain& w, double outputInterval = 0) {
        runexamples::cavity(w.doc, 4);
        runtest::generateMesh(w.doc);
        w.doc.delt = 0.01;
        w.doc.tend = 0.03;
        if (outputInterval > 0) w.doc.tgridA = outputInterval;
        Q_EMIT w.Run1->aboutToShow();
        ASSERT_TRUE(w.Execute1->isEnabled());
        w.Execute1->trigger();
        platform::WaitFor([&] { return !w.run.InProgress(); });
    }
    struct Menu {
        bool log, plot, configure, output;
    };
    static Menu openResultMenu(TTarvoMain& w) {
        Q_EMIT w.Result1->aboutToShow();
        return {w.ShowLog1->isEnabled(), w.ShowContour1->isEnabled(),
                w.ConfigureGraphicPlot1->isEnabled(), w.OutputTextFile1->isEnabled()};
    }
    static int shownPages(TTarvoMain& w) {
        TResultViewer* viewer = ResultViewerOf(w);
        if (!viewer) return -1;
        int pages = 0;
        viewer->showPlotWindow = [&pages](TQuillMainForm& f) { pages = f.PageCount(); };
        w.ShowContour1->trigger();
        return pages;
    }
};

// Run untitled, Save As: the field, restart and log files take the new name,
// so the saved document's results are there, also after reopening it.
TEST_F(UntitledResults, SaveAsTakesTheRunsResultsAlong) {
    ScriptedPrompt prompts;
    const std::string saved = tarvoFolder() + "Cavity.TVL";
    {
        SavingMain w(nullptr, {});
        runUntitled(w);
        ASSERT_TRUE(fs::is_regular_file(tarvoFolder() + "$.TVO"));
        const std::string field = readAll(tarvoFolder() + "$.TVO");
        w.savePath = saved;
        w.SaveAs1Click();
        ASSERT_TRUE(w.saveSucceeded);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
        for (const char* ext : {".TVO", ".TVR", ".LOG"}) {
            EXPECT_TRUE(fs::is_regular_file(tarvoFolder() + "Cavity" + ext)) << ext;
            EXPECT_FALSE(fs::exists(tarvoFolder() + "$" + ext)) << ext;
        }
        EXPECT_TRUE(readAll(tarvoFolder() + "Cavity.TVO") == field); // the run's own file
        const Menu m = openResultMenu(w);
        EXPECT_TRUE(m.log && m.plot && m.configure && m.output);
        EXPECT_GT(shownPages(w), 0);
    }
    SavingMain again(nullptr, {QString::fromStdString(saved)});
    ASSERT_EQ(again.startup, TStartup::startOK);
    const Menu m = openResultMenu(again);
    EXPECT_TRUE(m.log && m.plot && m.configure && m.output);
    EXPECT_GT(shownPages(again), 0);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
}

// Save As to a disk that cannot take every result file: the document is
// saved, and the results either all go with it or all keep their old names
// (what had been copied is removed again); the message names the file that
// did not fit, with the system's reason, and where the results are. With
// room enough they all go, across file systems too.
TEST_F(UntitledResults, SaveAsToAFullDiskKeepsTheResultsTogether) {
    runtest::SmallDisk disk;
    const std::string mount = disk.mount(dir + "/small", "2m");
    if (mount.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string untitled = tarvoFolder();
    const char* const extensions[] = {".TVO", ".TVR", ".LOG"};
    auto pages = [](uintmax_t bytes) { return (bytes + 4095) / 4096; };
    enum class Room { forTheSmallerTwo, forTheBiggestOnly, forAll };
    const char* const names[] = {"room for the smaller two", "room for the biggest only",
                                 "room for all"};
    for (const Room room : {Room::forTheSmallerTwo, Room::forTheBiggestOnly, Room::forAll}) {
        const std::string label = names[int(room)];
        for (const auto& e : fs::directory_iterator(mount))
            fs::remove_all(e.path());
        ScriptedPrompt prompts;
        SavingMain w(nullptr, {});
        runUntitled(w, 0.01);
        std::map<std::string, std::string> results; // extension: bytes
        std::vector<std::pair<uintmax_t, std::string>> bySize;
        for (const char* ext : extensions) {
            results[ext] = readAll(untitled + "$" + ext);
            ASSERT_FALSE(results[ext].empty()) << ext;
            bySize.emplace_back(results[ext].size(), ext);
        }
        std::sort(bySize.rbegin(), bySize.rend());
        const uintmax_t biggest = pages(bySize[0].first);
        const uintmax_t smallerTwo = pages(bySize[1].first) + pages(bySize[2].first);
        ASSERT_GT(biggest, smallerTwo + 1) << "the field file must be the one that does not fit";
        ASSERT_GT(pages(bySize[1].first), 1u);
        // The document's own pages, one to spare, and the room of the case.
        ASSERT_EQ(tarvo::SaveDocument(w.doc, dir + "/", "Probe.TVL", 1010101), tarvo::saveOK);
        uintmax_t roomPages = pages(fs::file_size(dir + "/Probe.TVL")) + 1;
        roomPages += room == Room::forTheSmallerTwo    ? smallerTwo
                     : room == Room::forTheBiggestOnly ? biggest
                                                       : biggest + smallerTwo + 4;
        struct statvfs vfs;
        ASSERT_EQ(statvfs(mount.c_str(), &vfs), 0);
        const uintmax_t freePages = uintmax_t(vfs.f_bavail) * vfs.f_frsize / 4096;
        ASSERT_GT(freePages, roomPages);
        {
            std::ofstream fill(mount + "/fill", std::ios::binary);
            const std::string page(4096, 'x');
            for (uintmax_t k = 0; k < freePages - roomPages; ++k)
                fill.write(page.data(), page.size());
            ASSERT_TRUE(fill.good());
        }

        w.savePath = mount + "/Moved.TVL";
        w.SaveAs1Click();
        EXPECT_TRUE(w.saveSucceeded) << label; // the document itself is saved
        EXPECT_FALSE(w.doc.modified) << label;
        EXPECT_EQ(w.doc.docFileName, "Moved.TVL") << label;
        RDocument back;
        EXPECT_EQ(tarvo::LoadDocument(back, mount + "/", "Moved.TVL"), tarvo::loadOK) << label;
        std::set<std::string> onDisk;
        for (const auto& e : fs::directory_iterator(mount))
            onDisk.insert(e.path().filename().string());
        if (room == Room::forAll) {
            EXPECT_EQ(onDisk, (std::set<std::string>{"Moved.TVL", "Moved.TVO", "Moved.TVR",
                                                     "Moved.LOG", "fill"}))
                << label;
            for (const char* ext : extensions) {
                EXPECT_TRUE(readAll(mount + "/Moved" + ext) == results[ext]) << label << ext;
                EXPECT_FALSE(fs::exists(untitled + "$" + ext)) << label << ext;
            }
            EXPECT_EQ(prompts.texts(), std::vector<std::string>{}) << label;
            continue;
        }
        // Nothing arrived, nothing is left half-way, nothing was given up.
        EXPECT_EQ(onDisk, (std::set<std::string>{"Moved.TVL", "fill"})) << label;
        for (const char* ext : extensions)
            EXPECT_TRUE(readAll(untitled + "$" + ext) == results[ext]) << label << ext;
        const std::string missing =
            room == Room::forTheSmallerTwo ? bySize[0].second : bySize[1].second;
        EXPECT_EQ(
            prompts.texts(),
            std::vector<std::string>{"'" + mount +
                                     "/Moved.TVL' was saved, but its results could not go with "
                                     "it: '" +
                                     untitled + "$" + missing + "' could not be copied to '" +
                                     mount + "/Moved" + missing +
                                     "': the disk is full (No space left on device).\n"
                                     "The results stay in '" +
                                     untitled +
                                     "' as $.TVO, $.TVR, $.LOG, where the "
                                     "next run of an untitled document replaces them."})
            << label;
    }
}

// Results already under the new name are replaced only after the question;
// No keeps them, and the untitled results stay where they were.
TEST_F(UntitledResults, SaveAsAsksBeforeReplacingResultsUnderTheNewName) {
    for (const int answer : {platform::resNo, platform::resYes}) {
        fs::remove_all(tarvoFolder());
        ScriptedPrompt prompts;
        SavingMain w(nullptr, {});
        runUntitled(w);
        writeBytes(tarvoFolder() + "Cavity.TVO", "older results\r\n");
        const std::string field = readAll(tarvoFolder() + "$.TVO");
        prompts.answer(answer);
        w.savePath = tarvoFolder() + "Cavity.TVL";
        w.SaveAs1Click();
        ASSERT_TRUE(w.saveSucceeded);
        ASSERT_EQ(prompts.asked.size(), 1u) << answer;
        EXPECT_EQ(prompts.asked[0].text,
                  "The results of this document go with it under its new name, and these "
                  "files exist already:\n" +
                      tarvoFolder() + "Cavity.TVO\nReplace them?");
        if (answer == platform::resNo) {
            EXPECT_EQ(readAll(tarvoFolder() + "Cavity.TVO"), "older results\r\n");
            EXPECT_TRUE(readAll(tarvoFolder() + "$.TVO") == field);
        } else {
            EXPECT_TRUE(readAll(tarvoFolder() + "Cavity.TVO") == field);
            EXPECT_FALSE(fs::exists(tarvoFolder() + "$.TVO"));
        }
    }
}

// A new untitled document, by File > New or by a start without a document,
// shows none of the results that an earlier untitled run left; its own run
// shows again.
TEST_F(UntitledResults, ANewUntitledDocumentShowsNoEarlierResults) {
    ScriptedPrompt prompts;
    SavingMain w(nullptr, {});
    runUntitled(w);
    Menu m = openResultMenu(w);
    ASSERT_TRUE(m.log && m.plot);

    w.doc.modified = false;
    w.New1Click();
    m = openResultMenu(w);
    EXPECT_FALSE(m.log || m.plot || m.configure || m.output);
    {
        SavingMain fresh(nullptr, {});
        m = openResultMenu(fresh);
        EXPECT_FALSE(m.log || m.plot || m.configure || m.output);
    }
    // Saving the new document does not take the earlier results along.
    w.savePath = tarvoFolder() + "Empty.TVL";
    w.SaveAs1Click();
    ASSERT_TRUE(w.saveSucceeded);
    EXPECT_FALSE(fs::exists(tarvoFolder() + "Empty.TVO"));
    EXPECT_TRUE(fs::exists(tarvoFolder() + "$.TVO"));

    w.New1Click();
    runUntitled(w);
    m = openResultMenu(w);
    EXPECT_TRUE(m.log && m.plot && m.configure && m.output);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
}

} // namespace
