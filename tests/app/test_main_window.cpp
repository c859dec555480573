// The main window's start-up with and without a document on the command
// line, the per-document lock across processes, the close query and the
// tolerance of the drawing in view.
#include "document/DocumentIO.h"
#include "document/DocumentLock.h"
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// The tests run against real windows and real files below dir, the folder that the base class
// works in. Both helpers return the full path, so the same string can go to the window as an
// argument and to a second RMutex that probes the lock.
class MainWindowTest : public TempHomeTest {
protected:
    MainWindowTest() : TempHomeTest("/tmp/tarvo-main") {}
    // Binary mode keeps "\r\n" as given. The stream closes when the function returns, so the bytes
    // are in the file before the caller opens it. Inside the tests this member hides the system
    // call of the same name, which is why the pipe code spells out ::write.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream f(path, std::ios::binary);
        f << bytes;
        return path;
    }
    // The document goes through the program's own writer, and lmax serves as the mark by which a
    // test recognises that this file was read. The check is EXPECT and not ASSERT because a fatal
    // assertion can't be used in a function that returns a value.
    std::string writeDocument(const std::string& name, int lmax) {
        RDocument doc;
        doc.lmax = lmax;
        doc.fileDescription = {"from a test"};
        EXPECT_EQ(tarvo::SaveDocument(doc, dir + "/", name, 1010101), tarvo::saveOK);
        return dir + "/" + name;
    }
};

TEST_F(MainWindowTest, StartsUntitledInTheDocumentsFolder) {
    // Declared before the window, so it is in place during the constructor and is destroyed after
    // the window. Questions asked at start-up therefore land in prompts.asked.
    ScriptedPrompt prompts;
    TTarvoMain w;
    EXPECT_EQ(w.startup, TStartup::startOK);
    EXPECT_EQ(w.windowTitle(), "Untitled");
    // An unnamed document carries "$" as its file name, and the title shows "Untitled" instead.
    // Code that needs to know whether there is a real name has hasFileName for it.
    EXPECT_EQ(w.doc.docFileName, "$");
    EXPECT_FALSE(w.doc.hasFileName);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ(w.doc.docFolder, dir + "/Documents/Tarvo/");
    EXPECT_EQ(w.settings.treeRootFolder, dir + "/Documents");
    EXPECT_FALSE(fs::exists(dir + "/Documents/Tarvo")); // not created here
    EXPECT_EQ(TarvoMain, &w);
    EXPECT_EQ(QuillMainForm, nullptr);
    EXPECT_EQ(w.CardPanel1->currentIndex(), 0);
    EXPECT_EQ(w.doc.mesh->undoDepth, 30);
    EXPECT_EQ(w.doc.mesh->tolerance, 1e-10);
    EXPECT_FALSE(w.documentLock.Holds());
    EXPECT_EQ(w.doc.defaultGraphicPlotStyle.paintStyle, 2);
    EXPECT_EQ(w.settings.plotPens[2].Width, 0.5); // built-in pens and fonts
    EXPECT_EQ(w.settings.plotLineWidth, 0.5);
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(MainWindowTest, StartsWithADocument) {
    // The extension counts in upper and in lower case, and the name keeps the spelling it was
    // given.
    for (const char* name : {"doc.TVL", "lower.tvl"}) {
        const std::string path = writeDocument(name, 77);
        ScriptedPrompt prompts;
        {
            // The second argument has an extension that would be refused if it came first.
            // Start-up still succeeds without a message, so just the first argument is taken as
            // the document.
            TTarvoMain w(nullptr, {QString::fromStdString(path), "ignored.txt"});
            EXPECT_EQ(w.startup, TStartup::startOK);
            EXPECT_EQ(w.windowTitle().toStdString(), name);
            EXPECT_EQ(w.doc.docFileName, name);
            EXPECT_EQ(w.doc.docFolder, dir + "/");
            EXPECT_TRUE(w.doc.hasFileName);
            EXPECT_FALSE(w.doc.modified);
            EXPECT_EQ(w.doc.lmax, 77);
            EXPECT_EQ(w.doc.fileDescription, RStringList{"from a test"});
            EXPECT_TRUE(w.documentLock.Holds());
            // This probe is in the same process as the window. The lock has to refuse a second
            // RMutex even there, not just one in another process.
            RMutex other;
            EXPECT_FALSE(other.Inquire(path)); // the document is held
        }
        RMutex after;
        EXPECT_TRUE(after.Inquire(path)); // released with the window
        EXPECT_TRUE(prompts.asked.empty());
    }
}

TEST_F(MainWindowTest, StartsWithARelativePath) {
    writeDocument("rel.TVL", 12);
    // The working directory belongs to the whole process, and the relative argument is resolved
    // against it. It has to be set before the window is built, because the constructor does the
    // loading.
    fs::current_path(dir);
    ScriptedPrompt prompts;
    TTarvoMain w(nullptr, {"rel.TVL"});
    EXPECT_EQ(w.startup, TStartup::startOK);
    EXPECT_EQ(w.doc.lmax, 12);
    // Both sides are made canonical because the folder derived from a relative argument may be
    // spelled differently from dir while meaning the same place.
    EXPECT_EQ(fs::canonical(w.doc.docFolder), fs::canonical(dir));
    EXPECT_EQ(w.doc.docFileName, "rel.TVL");
    RMutex other;
    EXPECT_FALSE(other.Inquire(dir + "/rel.TVL")); // one lock for both spellings
}

TEST_F(MainWindowTest, RefusesANameWithoutTheDocumentExtension) {
    for (const std::string name : {"notes.txt", "noext", "doc.TVL.bak"}) {
        // The content begins with a document header, so the refusal can come from the name alone.
        // "doc.TVL.bak" contains the extension, but not at the end, and is refused as well.
        const std::string path = write(name, "$TARVO 01010101\r\n");
        ScriptedPrompt prompts;
        // The answer is queued before the window exists because the message is put up inside its
        // constructor.
        prompts.answer(platform::resOK);
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        EXPECT_EQ(w.startup, TStartup::notADocument);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"This is not a Tarvo document file."});
        EXPECT_FALSE(w.documentLock.Holds());
    }
}

TEST_F(MainWindowTest, RefusesADocumentThatAnotherProcessHolds) {
    const std::string path = writeDocument("held.TVL", 5);
    // Two one-way pipes keep the processes in step: the child reports on toParent once it has
    // tried for the lock, then waits on toChild until the parent has finished its checks.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RMutex lock;
        RMutexHandle handle = lock.Inquire(path);
        // The child sends its result as a byte instead of asserting, since a failed assertion in
        // the child would not be counted in the parent's test run.
        const char ok = handle ? 1 : 0;
        // Handing the handle over to lock keeps the document held while the child blocks in the
        // read below.
        lock.CatchDocumentFile(std::move(handle));
        (void)!::write(toParent[1], &ok, 1);
        char done;
        (void)!::read(toChild[0], &done, 1); // hold until the parent is done
        // _exit runs no destructors, so no code in the child gives the lock back. It has to
        // disappear with the process, which the last probe of this test checks. It also keeps the
        // child from going on with the parent's remaining tests.
        _exit(0);
    }
    char ok = 0;
    // This read blocks until the child has tried for the lock. Without it the window could be
    // built first and get the document itself.
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    {
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        EXPECT_EQ(w.startup, TStartup::alreadyOpened);
        EXPECT_EQ(prompts.texts(),
                  std::vector<std::string>{"'" + path + "' has been already opened."});
        EXPECT_FALSE(w.documentLock.Holds());
        // The file holds 5, so 1000 is what a document has before anything is loaded into it.
        EXPECT_EQ(w.doc.lmax, 1000); // nothing was read
        // The other instance keeps its lock.
        RMutex probe;
        EXPECT_FALSE(probe.Inquire(path));
    }
    const char done = 1;
    (void)!::write(toChild[1], &done, 1);
    int status = 0;
    // The probe below has to wait for the child's real end. Writing the byte merely allows the
    // child to leave; until it has gone, the lock may still be there.
    waitpid(child, &status, 0);
    RMutex free;
    EXPECT_TRUE(free.Inquire(path)); // gone with the other process
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

TEST_F(MainWindowTest, ReportsTheReaderCodeOfAnUnreadableDocument) {
    // Code 1 stands for a file that isn't there, 2 for text without the header, 3 for a header
    // number of 01020000, above the 01010101 used elsewhere in these tests, and 4 for a value that
    // can't be parsed. Just the last one adds a second line with the reader's detail.
    struct Case {
        const char* name;
        const char* bytes; // null: no such file
        const char* message;
    } cases[] = {
        {"text.TVL", "hello\r\n", "Error occurred during load : 2"},
        {"new.TVL", "$TARVO 01020000\r\n", "Error occurred during load : 3"},
        {"bad.TVL", "$TARVO 01010101\r\n$LMAX x\r\n",
         "Error occurred during load : 4\nnot an integer: x"},
        {"missing.TVL", nullptr, "Error occurred during load : 1"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        if (c.bytes) write(c.name, c.bytes);
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        EXPECT_EQ(w.startup, TStartup::loadFailed) << c.name;
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(w.documentLock.Holds());
        // The name passed the extension check and the load failed afterwards, so a lock taken for
        // the load has to be given back. For missing.TVL the probe must succeed even though the
        // test wrote no file at that path.
        RMutex probe;
        EXPECT_TRUE(probe.Inquire(path)) << "lock released after a failed load";
    }
}

// A window whose Save As dialog is answered by the test.
class ScriptedMain : public TTarvoMain {
public:
    using TTarvoMain::TTarvoMain;
    std::string savePath; // empty: the dialog is cancelled
    // Counts the calls, so a test can tell whether a command went through Save As, even when the
    // dialog was cancelled and nothing else changed.
    int dialogs = 0;
    // On cancel the caller's path is left as it was; the return value alone says whether it may be
    // used.
    bool ExecuteSaveDialog(std::string& path) override {
        ++dialogs;
        if (savePath.empty()) return false;
        path = savePath;
        return true;
    }
};

TEST_F(MainWindowTest, CloseAsksOnlyForAModifiedDocument) {
    ScriptedPrompt prompts;
    ScriptedMain w;
    // FormCloseQuery reports through this reference: it comes in as true and is turned to false
    // when the window has to stay open.
    bool canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(prompts.asked.empty());
    // The placement is written on close.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
    EXPECT_EQ(s.value("StartupWindow").toString(), "2");
    // The stored right and bottom are left plus width and top plus height: a window at 40 with
    // width 640 gives 680. QRect::right() would be one less, so storing that instead would shrink
    // the window by a pixel.
    EXPECT_EQ(s.value("WindowRight").toInt() - s.value("WindowLeft").toInt(), w.width());
    EXPECT_EQ(s.value("WindowBottom").toInt() - s.value("WindowTop").toInt(), w.height());
}

TEST_F(MainWindowTest, PlacementWrittenOnCloseIsRestoredOnShow) {
    ScriptedPrompt prompts;
    QRect closed;
    {
        ScriptedMain w;
        w.show();
        // The geometry is set after show(), because showing is the step that applies a stored
        // placement and could otherwise replace these numbers.
        w.setGeometry(40, 30, 640, 480);
        closed = w.geometry();
        bool canClose = true;
        // The close query writes the placement. The window is destroyed afterwards, so the second
        // one can get these values from the settings alone.
        w.FormCloseQuery(canClose);
        ASSERT_TRUE(canClose);
    }
    ScriptedMain w;
    w.settings.treeRootFolder.clear();
    w.show();
    EXPECT_EQ(w.geometry(), closed);
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_FALSE(w.CategoryPanel1->isChecked()); // the conditional-select panel starts collapsed
    w.hide();
    EXPECT_TRUE(prompts.asked.empty());
}

// The mesh size in the last status panel shows whole: the panel takes the
// rest of the bar, at the window's design size and wider.
TEST_F(MainWindowTest, MeshSizePanelShowsItsWholeText) {
    ScriptedPrompt prompts;
    TTarvoMain w;
    w.show();
    for (const QSize size : {QSize(790, 586), QSize(1200, 700)}) {
        w.resize(size);
        // A resize reaches the layout through events, so they have to be handled before the panel
        // widths are read.
        QApplication::processEvents();
        QLabel* panel = w.StatusBar1.Panels[2];
        // The text is measured with the panel's own font, so the check doesn't depend on the fonts
        // installed. contentsRect leaves out the frame. At 790 the first two panels take 100 + 200
        // = 300, which leaves at most 490 for this one.
        const int needed = panel->fontMetrics().horizontalAdvance("532 Grids, 976 Triangles");
        EXPECT_GE(panel->contentsRect().width(), needed) << size.width();
        // The first two panels keep their widths.
        EXPECT_EQ(w.StatusBar1.Panels[0]->width(), 100);
        EXPECT_EQ(w.StatusBar1.Panels[1]->width(), 200);
    }
    w.hide();
}

TEST_F(MainWindowTest, CloseWithModifiedDocumentAnswers) {
    struct Case {
        int answer;
        bool closes;
    } cases[] = {{platform::resNo, true}, {platform::resCancel, false}, {platform::resYes, true}};
    for (const auto& c : cases) {
        ScriptedPrompt prompts;
        prompts.answer(c.answer);
        ScriptedMain w;
        w.doc.modified = true;
        bool canClose = true;
        w.FormCloseQuery(canClose);
        EXPECT_EQ(canClose, c.closes) << c.answer;
        // Fatal on purpose: the lines below index asked[0], which must not happen on an empty
        // list.
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, "Save current document?");
        EXPECT_EQ(prompts.asked[0].caption, "Tarvo");
        EXPECT_EQ(prompts.asked[0].buttons, unsigned(platform::btnYesNoCancel));
        // Yes on an untitled document goes through Save As; cancelling it
        // still closes the window.
        EXPECT_EQ(w.dialogs, c.answer == platform::resYes ? 1 : 0);
        // False in all three cases, as none of them writes a file: No and Cancel don't try, and
        // the Save As dialog behind Yes is cancelled.
        EXPECT_FALSE(w.saveSucceeded);
    }
}

TEST_F(MainWindowTest, CloseWithYesSavesANamedDocument) {
    const std::string path = writeDocument("named.TVL", 5);
    ScriptedPrompt prompts;
    prompts.answer(platform::resYes);
    {
        ScriptedMain w(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        // A value other than the 5 in the file, so reading back 64 proves that the close query
        // rewrote it.
        w.doc.lmax = 64;
        w.doc.modified = true;
        bool canClose = true;
        w.FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
        EXPECT_TRUE(w.saveSucceeded);
        EXPECT_FALSE(w.doc.modified);
        EXPECT_FALSE(w.documentLock.Holds()); // released on close
    }
    RDocument back;
    ASSERT_EQ(tarvo::LoadDocument(back, dir + "/", "named.TVL"), tarvo::loadOK);
    EXPECT_EQ(back.lmax, 64);
}

TEST_F(MainWindowTest, CloseStaysOpenWhenTheSaveFails) {
    const std::string path = writeDocument("fails.TVL", 5);
    ScriptedPrompt prompts;
    // Answers are used in the order they are queued: Yes goes to the save question, OK to the
    // error message that follows it.
    prompts.answer(platform::resYes);
    prompts.answer(platform::resOK);
    ScriptedMain w(nullptr, {QString::fromStdString(path)});
    ASSERT_EQ(w.startup, TStartup::startOK);
    // Just the folder of the save target changes. The lock was taken for the path opened at
    // start-up and isn't affected, so it must still be held after the failure.
    w.doc.docFolder = dir + "/no/such/folder/"; // the write cannot happen
    w.doc.modified = true;
    bool canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(prompts.texts(),
              (std::vector<std::string>{"Save current document?",
                                        "Cannot save '" + dir + "/no/such/folder/fails.TVL': "
                                        "cannot create a file in '" + dir + "/no/such/folder/': "
                                        "No such file or directory."}));
    EXPECT_TRUE(w.documentLock.Holds()); // still the open document's
    // Save As onto a path held elsewhere fails the same way.
    RMutex other;
    // The handle stays in scope to the end of the test, so the path is held during the second
    // close query.
    RMutexHandle held = other.Inquire(dir + "/taken.TVL");
    ASSERT_TRUE(held);
    // Without a file name, Yes goes through Save As, which returns the held path from savePath.
    w.doc.hasFileName = false;
    w.savePath = dir + "/taken.TVL";
    prompts.answer(platform::resYes);
    prompts.answer(platform::resOK);
    // The first query left this false. It is set again so that a false afterwards is the second
    // query's own result.
    canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
}

TEST_F(MainWindowTest, CloseRefusedWhileARunIsShown) {
    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    ScriptedMain w;
    // The document is modified as well, yet the run message is the only prompt. The check for a
    // shown run therefore comes before the save question.
    w.doc.modified = true;
    w.CardPanel1->setCurrentIndex(1);
    bool canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Not finished yet"});
}

TEST_F(MainWindowTest, CloseGoesOnWhenSettingsCannotBeWritten) {
    // A store that can't be opened answers with a null key. Closing has to report this and go on,
    // since refusing would leave the user with a window that can't be closed.
    struct NoStore : RSettingsStore {
        std::unique_ptr<RSettingsKey> OpenKey(bool) override { return nullptr; }
    };
    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    ScriptedMain w;
    // Replaced after construction, so the constructor still worked with the normal store and the
    // failure first shows on closing.
    w.settingsStore = std::make_unique<NoStore>();
    bool canClose = true;
    w.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Registry error"});
}

TEST_F(MainWindowTest, SaveAsMovesTheLock) {
    const std::string first = writeDocument("first.TVL", 5);
    const std::string second = dir + "/second.TVL";
    ScriptedPrompt prompts;
    ScriptedMain w(nullptr, {QString::fromStdString(first)});
    ASSERT_EQ(w.startup, TStartup::startOK);
    w.savePath = second;
    w.SaveAs1Click();
    EXPECT_TRUE(w.saveSucceeded);
    EXPECT_EQ(w.doc.docFileName, "second.TVL");
    EXPECT_EQ(w.windowTitle(), "second.TVL");
    // One RMutex probes both paths: the old one must be free and the new one held, so that another
    // instance can open first.TVL but not second.TVL.
    RMutex probe;
    EXPECT_TRUE(probe.Inquire(first));
    EXPECT_FALSE(probe.Inquire(second));
    // Save As onto the document's own path is refused and writes nothing.
    prompts.answer(platform::resOK);
    // With the file gone, its absence afterwards proves that the refused save wrote nothing. The
    // refusal also shows that the held path counts even when no file is there.
    fs::remove(second);
    w.SaveAs1Click();
    EXPECT_FALSE(w.saveSucceeded);
    EXPECT_EQ(prompts.texts().back(), "'" + second + "' has been already opened.");
    EXPECT_FALSE(fs::exists(second));
}

// A failed Save says which file and what the system gave as the reason; the
// document stays modified and holds its lock.
TEST_F(MainWindowTest, FailedSaveReportsError) {
    const std::string path = writeDocument("gone.TVL", 5);
    write("plain.txt", "not a folder");
    // Two different system errors, a missing folder and a plain file used as one, so the message
    // must carry the real reason and not a fixed text.
    const struct {
        std::string folder;
        std::string reason;
    } cases[] = {
        {dir + "/no/such/folder/",
         "cannot create a file in '" + dir + "/no/such/folder/': No such file or directory"},
        {dir + "/plain.txt/",
         "cannot create a file in '" + dir + "/plain.txt/': Not a directory"},
    };
    ScriptedPrompt prompts;
    ScriptedMain w(nullptr, {QString::fromStdString(path)});
    for (const auto& c : cases) {
        prompts.answer(platform::resOK);
        w.doc.docFolder = c.folder;
        w.doc.modified = true;
        w.Save1Click();
        EXPECT_FALSE(w.saveSucceeded);
        EXPECT_TRUE(w.doc.modified);
        EXPECT_EQ(prompts.texts().back(),
                  "Cannot save '" + c.folder + "gone.TVL': " + c.reason + ".");
        EXPECT_TRUE(w.documentLock.Holds());
    }
    // back() looks at the newest message alone; the total of 2 shows that each failed save raised
    // exactly one.
    EXPECT_EQ(prompts.texts().size(), 2u);
}

// Saving replaces the document's file by a new one; the lock goes with it, so
// the saved document is still held under every path.
TEST_F(MainWindowTest, TheLockFollowsTheSavedFile) {
    const std::string path = writeDocument("kept.TVL", 5);
    // The link is a second name for the same file. It keeps the old file alive after the save, so
    // its inode number can't be reused for the new one and the comparison below means something.
    fs::create_hard_link(path, dir + "/alias.TVL");
    ScriptedPrompt prompts;
    ScriptedMain w(nullptr, {QString::fromStdString(path)});
    ASSERT_EQ(w.startup, TStartup::startOK);
    struct stat old {};
    ASSERT_EQ(stat(path.c_str(), &old), 0);
    w.doc.modified = true;
    w.Save1Click();
    ASSERT_TRUE(w.saveSucceeded);
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    ASSERT_NE(now.st_ino, old.st_ino); // a new file took the path
    RMutex probe;
    EXPECT_FALSE(probe.Inquire(path));
    // The old file lives on under the link only; it is no longer the document.
    EXPECT_TRUE(probe.Inquire(dir + "/alias.TVL"));
    // Across processes too.
    const pid_t child = fork();
    if (child == 0) {
        RMutex other;
        // The exit status carries the result: 0 if the child got the lock, 1 if it was refused.
        // The parent expects 1 and also checks WIFEXITED, so a crashed child doesn't pass as a
        // refusal.
        _exit(other.Inquire(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

} // namespace

// Editor hooks that give only the pictures: a read goes through with them
// installed, and the canvas's paint reaches them.
TEST_F(MainWindowTest, PicturesAloneAreEnoughEditorHooks) {
    // Just the three drawing methods are overridden and the other hooks keep their base behaviour,
    // which has to be enough for loadfile. The counter is reached through a pointer because the
    // window owns this object.
    struct PicturesOnly : TEditorHooks {
        int* painted;
        explicit PicturesOnly(int* p) : painted(p) {}
        void PaintBox1Paint(QPainter&) override { ++*painted; }
        void drawDomain(QPainter&) override {}
        void drawMesh(QPainter&) override {}
    };
    ScriptedPrompt prompts;
    TTarvoMain w;
    int painted = 0;
    w.editorHooks = std::make_unique<PicturesOnly>(&painted);
    writeDocument("hooks.TVL", 77);
    // The folder is given without a closing slash here, unlike in the calls to SaveDocument and
    // LoadDocument.
    ASSERT_EQ(w.loadfile(dir, "hooks.TVL"), tarvo::loadOK);
    EXPECT_EQ(w.doc.lmax, 77);
    EXPECT_EQ(w.windowTitle().toStdString(), w.doc.docFileName);
    QPixmap pixmap(8, 8);
    QPainter canvas(&pixmap);
    w.PaintBox1Paint(canvas);
    w.drawVelocity(canvas); // no live view: nothing, and no crash
    w.ComboBox2Click();
    // Exactly one, so the paint call reached the hook and neither drawVelocity nor ComboBox2Click
    // painted through it as well.
    EXPECT_EQ(painted, 1);
}
