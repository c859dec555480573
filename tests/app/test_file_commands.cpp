// The File menu's document commands: New, Open, Save, Save As, a dropped
// document and the save question in front of them.
#include "document/DocumentFrame.h"
#include "document/DocumentIO.h"
#include "document/DocumentLock.h"
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"
#include "tests/document/document_whole_support.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// The tests compare prompt texts whole, so this must match the window's wording exactly.
constexpr const char* kSaveQuestion = "Save current document?";

// A window whose Open and Save As dialogs are answered by the test.
class FileMain : public TTarvoMain {
public:
    using TTarvoMain::TTarvoMain;
    std::string openPath; // empty: the dialog is cancelled
    std::string savePath;
    // Both counters go up before the answer is looked at, so a cancelled dialog counts too. That
    // lets a test tell a command that stopped before its dialog from one whose dialog was
    // cancelled.
    int openDialogs = 0;
    int saveDialogs = 0;
    // An empty openPath returns false and leaves the caller's path untouched; otherwise no real
    // dialog comes up and the command goes on with the test's path.
    bool ExecuteOpenDialog(std::string& path) override {
        ++openDialogs;
        if (openPath.empty()) return false;
        path = openPath;
        return true;
    }
    bool ExecuteSaveDialog(std::string& path) override {
        ++saveDialogs;
        if (savePath.empty()) return false;
        path = savePath;
        return true;
    }
    // Shows the mesh view as the editor does: "make grid" down, the editing
    // buttons hidden.
    void showMeshView() {
        // setChecked emits toggled but not clicked, so this sets the button's state without acting
        // as a user's click.
        ToolButton1->setChecked(true);
        for (QToolButton* b : editingButtons())
            b->setVisible(false);
    }
    // One list serves both the hiding in showMeshView and the check after Open, so the two cannot
    // drift apart.
    std::vector<QToolButton*> editingButtons() const {
        return {ToolButton3, ToolButton4, ToolButton5, ToolButton7, ToolButton8};
    }
};

// The fixture works in the folder `dir`, which also stands in for the home folder: New is expected
// to go back to dir + "/Documents/Tarvo/". The helpers return full paths, while SaveDocument and
// LoadDocument take the folder, with its closing slash, and the name apart.
class FileCommands : public TempHomeTest {
protected:
    FileCommands() : TempHomeTest("/tmp/tarvo-file") {}
    // A small document with a drawing of `points` lone points and lmax.
    std::string writeDocument(const std::string& name, int lmax, int points = 0) {
        // lmax is the mark by which these tests recognise a document. A new one has 1000, so a
        // number such as 5, 42 or 77 tells which file or edit the window holds.
        RDocument doc;
        doc.lmax = lmax;
        // With points = 3 the calls pass 0 and 0, then 1 and 2, then 2 and 4, so no two points
        // coincide.
        for (int k = 0; k < points; ++k)
            domaintest::addPoint(*doc.mesh, k, 2.0 * k);
        // ASSERT_EQ cannot be used here, as it needs a function returning void. A failed save is
        // reported, but the path is returned all the same.
        EXPECT_EQ(tarvo::SaveDocument(doc, dir + "/", name, 1010101), tarvo::saveOK);
        return dir + "/" + name;
    }
    // A document's first line in a sparse file of `size` bytes.
    std::string hugeDocument(const std::string& name, uintmax_t size) {
        // resize_file moves the end of the file without the test writing the bytes; the added part
        // reads as zeros. The true first line means that the header gives no reason for a refusal.
        const std::string path = write(name, "$TARVO 01010101\r\n");
        fs::resize_file(path, size);
        return path;
    }
    // Binary mode keeps the "\r\n" line ends as given. The stream closes when the function
    // returns, so the caller gets the path of a complete file.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << bytes;
        return dir + "/" + name;
    }
    // The handle from Inquire is a temporary and is dropped at the end of the statement, so the
    // probe leaves a free lock free. A lock held by a window of this same process counts as locked
    // too, because Inquire refuses whoever holds it.
    static bool locked(const std::string& path) {
        RMutex probe;
        return probe.Inquire(path) == nullptr;
    }
};

// ------------------------------------------------------------ the save question

// New behind the save question: Cancel stops, No goes on, Yes goes on only
// after a save that happened.
TEST_F(FileCommands, NewAsksForAModifiedDocument) {
    const std::string path = writeDocument("doc.TVL", 5);
    struct Case {
        const char* name;
        int answer;
        bool named;      // the document has a file name (else Save As opens)
        bool writable;   // the save can be written
        bool goesOn;     // New resets the document
        bool savedAfter; // the file on disk holds lmax 77
    };
    // Only "no" and "yes, saved" reach the reset. They differ on disk: "no" throws the edit away
    // and leaves 5, "yes, saved" writes 77 first. In the other three the window keeps its edit,
    // its modified flag and its lock.
    const Case cases[] = {
        {"cancel", platform::resCancel, true, true, false, false},
        {"no", platform::resNo, true, true, true, false},
        {"yes, saved", platform::resYes, true, true, true, true},
        {"yes, save failed", platform::resYes, true, false, false, false},
        {"yes, save as cancelled", platform::resYes, false, true, false, false},
    };
    for (const auto& c : cases) {
        // Written afresh in each round, because the "yes, saved" case leaves 77 in the file and
        // the next case expects to find 5.
        writeDocument("doc.TVL", 5);
        ScriptedPrompt prompts;
        // The first answer goes to the save question. The second is used up only when the save
        // fails and reports it; in the other cases it stays in the queue.
        prompts.answer(c.answer);
        prompts.answer(platform::resOK); // the save's own message, if any
        {
            // The window lives only inside this block, so it is gone before the file is read back
            // and before the next round rewrites and opens the same path.
            FileMain w(nullptr, {QString::fromStdString(path)});
            ASSERT_EQ(w.startup, TStartup::startOK) << c.name;
            w.doc.lmax = 77;
            w.doc.modified = true;
            // Only the flag is cleared; the lock taken at startup stays. The save then goes to the
            // Save As dialog, which is cancelled because savePath is empty.
            if (!c.named) w.doc.hasFileName = false;
            // The folder does not exist, so the save cannot create its file there, and the real
            // doc.TVL keeps its 5.
            if (!c.writable) w.doc.docFolder = dir + "/no/such/folder/";
            w.New1Click();
            // Stops here if nothing was asked, since the next lines read asked[0].
            ASSERT_FALSE(prompts.asked.empty());
            EXPECT_EQ(prompts.asked[0].text, kSaveQuestion) << c.name;
            EXPECT_EQ(prompts.asked[0].caption, "Tarvo");
            EXPECT_EQ(prompts.asked[0].buttons, unsigned(platform::btnYesNoCancel));
            if (c.goesOn) {
                EXPECT_EQ(w.doc.lmax, 1000) << c.name;
                EXPECT_EQ(w.windowTitle(), "Untitled");
                EXPECT_EQ(w.doc.docFileName, "$");
                EXPECT_FALSE(w.doc.hasFileName);
                EXPECT_FALSE(w.doc.modified);
                EXPECT_FALSE(w.documentLock.Holds());
                EXPECT_EQ(w.doc.docFolder, dir + "/Documents/Tarvo/");
            } else {
                EXPECT_EQ(w.doc.lmax, 77) << c.name;
                EXPECT_TRUE(w.doc.modified) << c.name;
                EXPECT_TRUE(w.documentLock.Holds()) << c.name; // still the open document's
            }
            EXPECT_EQ(w.saveDialogs, c.named ? 0 : 1) << c.name;
        }
        // Loaded into a document of its own, so the check sees what is on disk and not what the
        // window had in memory.
        RDocument back;
        ASSERT_EQ(tarvo::LoadDocument(back, dir + "/", "doc.TVL"), tarvo::loadOK);
        EXPECT_EQ(back.lmax, c.savedAfter ? 77 : 5) << c.name;
    }
}

TEST_F(FileCommands, UnmodifiedDocumentIsNotAsked) {
    const std::string path = writeDocument("quiet.TVL", 9, 3);
    ScriptedPrompt prompts;
    FileMain w(nullptr, {QString::fromStdString(path)});
    // Without a lock at the start, finding the path free after New would prove nothing.
    ASSERT_TRUE(w.documentLock.Holds());
    w.New1Click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(w.doc.mesh->points.empty());
    EXPECT_FALSE(locked(path)); // New gave the lock up
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(FileCommands, SaveIsEnabledOnlyWhileModified) {
    ScriptedPrompt prompts;
    FileMain w;
    w.File1Click();
    EXPECT_FALSE(w.Save1->isEnabled());
    w.doc.modified = true;
    // Setting doc.modified does not touch the menu by itself; File1Click brings the state of Save
    // up to date, so it has to run again after the change.
    w.File1Click();
    EXPECT_TRUE(w.Save1->isEnabled());
    // The menu holds the five commands in order, among the menu's other
    // commands (page set-up and print hidden).
    QStringList texts;
    // actions() also returns hidden actions, which is why "Page Setup ..." and "Print ..." are in
    // the expected list. Separators have no place in it and are skipped.
    for (QAction* a : w.File1->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&New", "&Open ...", "Open From Thumbnail ...", "&Save",
                                  "Save &As ...", "Description ...", "Preference ...",
                                  "Page Setup ...", "Print ...", "E&xit"}));
    EXPECT_EQ(w.New1->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(w.Open1->shortcut(), QKeySequence("Ctrl+O"));
}

// ------------------------------------------------------------ Open

TEST_F(FileCommands, OpenReadsTheDocumentAndTakesItsLock) {
    // The two files differ in lmax (5 and 42) and in points (2 and 1), so a part left over from
    // the first document would show.
    const std::string first = writeDocument("first.TVL", 5, 2);
    const std::string second = writeDocument("second.TVL", 42, 1);
    ScriptedPrompt prompts;
    FileMain w(nullptr, {QString::fromStdString(first)});
    ASSERT_EQ(w.startup, TStartup::startOK);
    // Kept only to compare addresses after Open, which puts a new mesh in the document; it must
    // not be dereferenced from then on.
    RTriangleMesh* before = w.doc.mesh.get();
    w.doc.mesh->undoCount = 3;
    w.showMeshView();
    w.openPath = second;
    w.Open1Click();
    EXPECT_EQ(w.openDialogs, 1);
    EXPECT_EQ(w.doc.lmax, 42);
    EXPECT_EQ(w.doc.docFileName, "second.TVL");
    EXPECT_EQ(w.doc.docFolder, dir + "/");
    EXPECT_EQ(w.windowTitle(), "second.TVL");
    EXPECT_TRUE(w.doc.hasFileName);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ(w.doc.mesh->points.size(), 1u);
    EXPECT_NE(w.doc.mesh.get(), before);
    // The triangulation refers to a mesh, so it has to be bound again when the mesh is replaced;
    // otherwise it would go on working with the old one.
    EXPECT_EQ(w.doc.delaunay->boundMesh(), w.doc.mesh.get());
    EXPECT_EQ(w.doc.mesh->undoCount, 0);
    EXPECT_FALSE(locked(first));
    EXPECT_TRUE(locked(second));
    // The mesh view is left: "make grid" up, the editing buttons back.
    EXPECT_FALSE(w.ToolButton1->isChecked());
    // The window is not shown in this test, so isVisible would be false for every button. isHidden
    // tells whether a button itself was hidden, whatever the state of its window.
    for (QToolButton* b : w.editingButtons())
        EXPECT_FALSE(b->isHidden());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommands, OpenCancelledOrStoppedChangesNothing) {
    const std::string other = writeDocument("other.TVL", 42);
    ScriptedPrompt prompts;
    FileMain w;
    // Changing lmax directly does not set the modified flag, so the first Open goes to its dialog
    // without a question.
    w.doc.lmax = 7;
    w.Open1Click(); // the dialog is cancelled
    EXPECT_EQ(w.openDialogs, 1);
    EXPECT_EQ(w.doc.lmax, 7);
    w.doc.modified = true;
    w.openPath = other;
    prompts.answer(platform::resCancel);
    w.Open1Click();
    EXPECT_EQ(w.openDialogs, 1); // stopped before the dialog
    EXPECT_EQ(w.doc.lmax, 7);
    EXPECT_FALSE(locked(other));
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{kSaveQuestion});
}

TEST_F(FileCommands, OpenOfALockedDocumentIsRefused) {
    const std::string mine = writeDocument("mine.TVL", 5, 2);
    const std::string taken = writeDocument("taken.TVL", 42);
    RMutex elsewhere;
    // The handle has to stay alive for the whole test: dropping it would release the lock and the
    // open would succeed.
    RMutexHandle held = elsewhere.Inquire(taken);
    ASSERT_TRUE(held);
    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    FileMain w(nullptr, {QString::fromStdString(mine)});
    w.OpenSub(taken);
    EXPECT_EQ(prompts.texts(),
              std::vector<std::string>{"'" + taken + "' has been already opened."});
    EXPECT_EQ(w.doc.lmax, 5);
    EXPECT_EQ(w.doc.docFileName, "mine.TVL");
    EXPECT_EQ(w.doc.mesh->points.size(), 2u);
    EXPECT_TRUE(w.documentLock.Holds());
    // Opening the document's own path again is refused the same way.
    prompts.answer(platform::resOK);
    // The window holds this lock itself, and Inquire refuses the holder as well, so the document
    // is not read again and its two points stay.
    w.OpenSub(mine);
    EXPECT_EQ(prompts.texts().back(), "'" + mine + "' has been already opened.");
    EXPECT_EQ(w.doc.mesh->points.size(), 2u);
}

TEST_F(FileCommands, OpenOfAnUnreadableFileLeavesANewDocument) {
    const std::string mine = writeDocument("mine.TVL", 5, 2);
    struct Case {
        const char* name;
        std::string path;
        // Null for the huge file, whose message contains the folder and sizes known only at run
        // time; the loop then takes hugeMessage.
        const char* message; // the reader's reason follows on a line of its own
    };
    const Case cases[] = {
        {"not a document", write("text.TVL", "hello\r\n"), "can't read"},
        {"too new", write("new.TVL", "$TARVO 01020000\r\n"), "can't read"},
        {"broken section",
         write("broken.TVL", "$TARVO 01010101\r\n$SEG_LINE\r\n0 9 0 0 0 1 1 0 0,\r\n"
                             "$END\r\n"),
         "can't read\nreference out of range"},
        {"missing", dir + "/missing.TVL", "can't read"},
        // Refused from its size: the file and both sizes are named.
        {"larger than any document", hugeDocument("huge.TVL", tarvo::kMaxDocumentBytes + 4096),
         nullptr},
    };
    const std::string hugeMessage =
        "can't read\nthe file '" + dir + "/huge.TVL' is larger than any document: it has " +
        std::to_string(tarvo::kMaxDocumentBytes + 4096) + " bytes, a document at most " +
        std::to_string(tarvo::kMaxDocumentBytes) + " bytes";
    for (const auto& c : cases) {
        ScriptedPrompt prompts;
        prompts.answer(platform::resOK);
        // Each round starts from a readable document with lmax 5 and two points, so the 1000 and
        // the empty mesh below show that the failed open dropped it. It is unmodified, so the only
        // prompt is the error message.
        FileMain w(nullptr, {QString::fromStdString(mine)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        w.openPath = c.path;
        w.Open1Click();
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{c.message ? c.message : hugeMessage})
            << c.name;
        EXPECT_EQ(w.windowTitle(), "Untitled") << c.name;
        EXPECT_EQ(w.doc.docFileName, "$");
        EXPECT_FALSE(w.doc.hasFileName);
        EXPECT_FALSE(w.doc.modified);
        EXPECT_EQ(w.doc.lmax, 1000);
        EXPECT_TRUE(w.doc.mesh->points.empty()) << c.name;
        EXPECT_FALSE(w.documentLock.Holds());
        EXPECT_FALSE(locked(mine)) << c.name;   // the old lock is released
        // The lock goes by the path's name and not by the file, so this check also holds for the
        // missing document.
        EXPECT_FALSE(locked(c.path)) << c.name; // and so is the one taken for the file
    }
}

// The whole document opened from disk equals the one saved, and Save writes
// it back byte for byte.
TEST_F(FileCommands, OpenThenSaveKeepsTheWholeDocument) {
    RDocument doc;
    wholedoc::buildWholeDocument(doc);
    ASSERT_EQ(tarvo::SaveDocument(doc, dir + "/", "whole.TVL", 1010101), tarvo::saveOK);
    std::ifstream in(dir + "/whole.TVL", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces make the end iterator.
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    ScriptedPrompt prompts;
    FileMain w;
    w.OpenSub(dir + "/whole.TVL");
    ASSERT_TRUE(w.doc.hasFileName);
    wholedoc::expectSameDocument(doc, w.doc);
    w.doc.modified = true;
    w.Save1Click();
    EXPECT_TRUE(w.saveSucceeded);
    EXPECT_FALSE(w.doc.modified);
    std::ifstream again(dir + "/whole.TVL", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(again)), {});
    // Only the version in the header may differ.
    ASSERT_GT(saved.size(), 20u);
    // Both texts are compared from the first line end on. With a header such as "$TARVO 01010101",
    // which has 15 characters, the comparison starts at offset 15.
    EXPECT_EQ(saved.substr(saved.find("\r\n")), original.substr(original.find("\r\n")));
    EXPECT_TRUE(prompts.asked.empty());
}

// ------------------------------------------------------------ Save and Save As

TEST_F(FileCommands, SaveOfAnUntitledDocumentGoesThroughSaveAs) {
    ScriptedPrompt prompts;
    FileMain w;
    w.doc.lmax = 31;
    w.doc.modified = true;
    w.Save1Click(); // dialog cancelled
    EXPECT_EQ(w.saveDialogs, 1);
    EXPECT_FALSE(w.saveSucceeded);
    EXPECT_TRUE(w.doc.modified);
    w.savePath = dir + "/named.TVL";
    w.Save1Click();
    EXPECT_TRUE(w.saveSucceeded);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_TRUE(w.doc.hasFileName);
    EXPECT_EQ(w.windowTitle(), "named.TVL");
    EXPECT_TRUE(locked(dir + "/named.TVL"));
    RDocument back;
    // The window still holds the lock on this file; LoadDocument reads it all the same, since the
    // lock is asked for separately through Inquire.
    ASSERT_EQ(tarvo::LoadDocument(back, dir + "/", "named.TVL"), tarvo::loadOK);
    EXPECT_EQ(back.lmax, 31);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommands, FailedSaveAsHoldsNoNewLockAndKeepsTheOldOne) {
    const std::string mine = writeDocument("mine.TVL", 5);
    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    FileMain w(nullptr, {QString::fromStdString(mine)});
    // The missing folder makes the save fail after the dialog has given a name. The document must
    // then keep its old name, its modified flag and the lock on mine.TVL, and leave the new path
    // free.
    const std::string target = dir + "/no/such/folder/x.TVL";
    w.savePath = target;
    w.doc.modified = true;
    w.SaveAs1Click();
    EXPECT_EQ(prompts.texts(),
              std::vector<std::string>{"Cannot save '" + target + "': cannot create a file in '" +
                                       dir + "/no/such/folder/': No such file or directory."});
    EXPECT_FALSE(w.saveSucceeded);
    EXPECT_TRUE(w.doc.modified);
    EXPECT_EQ(w.doc.docFileName, "mine.TVL");
    EXPECT_FALSE(locked(target));
    EXPECT_TRUE(locked(mine));
}

// ------------------------------------------------------------ busy

// While a save or an open is under way the status bar says what is being
// done and the wait cursor is up; when it is done both are gone, also after
// a failed save, whose message then comes without the wait cursor.
TEST_F(FileCommands, SaveAndOpenShowThatTheyAreBusy) {
    // One entry is recorded for each change of the status text, with the cursor and the probe's
    // answer read at that very moment.
    struct Shown {
        std::string message;
        bool waiting;   // the wait cursor was up
        std::string at; // what the case's probe saw then
    };
    struct Case {
        const char* name;
        std::string open; // the document open before the command, if any
        std::function<void(FileMain&)> command;
        std::function<std::string(FileMain&)> probe;
        std::string busy;   // the status text while busy
        std::string before; // what the probe sees when the text comes
        std::string after;  // and when it goes
        bool fails;
    };
    // overrideCursor returns null when no override is set, so the pointer is tested before its
    // shape.
    auto waitCursorUp = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    };
    // "none" stands for a file that cannot be loaded, such as named.TVL before the save has
    // written it.
    auto lmaxOnDisk = [this](const std::string& name) {
        RDocument back;
        if (tarvo::LoadDocument(back, dir + "/", name) != tarvo::loadOK) return std::string("none");
        return std::to_string(back.lmax);
    };
    const std::string doc = writeDocument("doc.TVL", 5);
    const std::string other = writeDocument("other.TVL", 6);
    // The before and after values fix the order of steps. For "save" the disk still holds 5 when
    // "Saving doc.TVL ..." appears and 77 when the text goes, so the text must come before the
    // writing and be cleared after it. For "open" the probe reads the window's document instead,
    // 1000 and then 6. The failed save reads saveSucceeded, 0 both times.
    const Case cases[] = {
        {"save", doc,
         [](FileMain& w) {
             w.doc.lmax = 77;
             w.doc.modified = true;
             w.Save1Click();
         },
         [&](FileMain&) { return lmaxOnDisk("doc.TVL"); }, "Saving doc.TVL ...", "5", "77", false},
        {"save as", "",
         [&](FileMain& w) {
             // The modified flag is left unset here: Save As writes the file regardless, as the 78
             // found on disk shows.
             w.doc.lmax = 78;
             w.savePath = dir + "/named.TVL";
             w.SaveAs1Click();
         },
         [&](FileMain&) { return lmaxOnDisk("named.TVL"); }, "Saving named.TVL ...", "none", "78",
         false},
        {"open", "", [&](FileMain& w) { w.OpenSub(other); },
         [](FileMain& w) { return std::to_string(w.doc.lmax); }, "Opening other.TVL ...", "1000",
         "6", false},
        {"failed save as", "",
         [&](FileMain& w) {
             w.savePath = dir + "/no/such/folder/x.TVL";
             w.SaveAs1Click();
         },
         [](FileMain& w) { return std::to_string(w.saveSucceeded); }, "Saving x.TVL ...", "0", "0",
         true},
    };
    // Messages are answered without the wait cursor.
    struct CursorPrompt : ScriptedPrompt {
        std::function<bool()> waiting;
        std::vector<bool> waitingAt;
        int prompt(platform::PromptRequest& request) override {
            // The cursor is noted before the scripted answer is given, so it is the state in which
            // the message would meet the user.
            waitingAt.push_back(waiting());
            return ScriptedPrompt::prompt(request);
        }
    };
    for (const Case& c : cases) {
        // remove does not throw when the file is not there, so the first round passes as well.
        fs::remove(dir + "/named.TVL");
        FileMain w;
        w.show();
        // Opened before the connection below is made, so the status texts of this first open are
        // not recorded.
        if (!c.open.empty()) w.OpenSub(c.open);
        std::vector<Shown> shown;
        QObject::connect(w.statusBar(), &QStatusBar::messageChanged, &w, [&](const QString& m) {
            shown.push_back({m.toStdString(), waitCursorUp(), c.probe(w)});
        });
        CursorPrompt prompts;
        prompts.waiting = waitCursorUp;
        if (c.fails) prompts.answer(platform::resOK);
        c.command(w);
        // Exactly two changes are expected, the busy text and its clearing. The check has to stop
        // the test, since shown[0] and shown[1] are read next.
        ASSERT_EQ(shown.size(), 2u) << c.name;
        EXPECT_EQ(shown[0].message, c.busy) << c.name;
        EXPECT_TRUE(shown[0].waiting) << c.name;
        EXPECT_EQ(shown[0].at, c.before) << c.name;
        EXPECT_EQ(shown[1].message, "") << c.name;
        EXPECT_EQ(shown[1].at, c.after) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_EQ(w.statusBar()->currentMessage(), "") << c.name;
        // The failed save gives one entry, false, for its one message; the other cases give an
        // empty list, as they show no message.
        EXPECT_EQ(prompts.waitingAt, std::vector<bool>(c.fails ? 1 : 0, false)) << c.name;
        EXPECT_EQ(prompts.unexpected, 0) << c.name;
    }
}

// ------------------------------------------------------------ dropped documents

TEST_F(FileCommands, DropOpensTheFirstDocumentOnly) {
    const std::string mine = writeDocument("mine.TVL", 5, 3);
    // The lower-case extension must be accepted too. Having no points, this document would show
    // any point left over from the three in mine.TVL.
    const std::string empty = writeDocument("empty.tvl", 12, 0);
    const std::string other = writeDocument("other.TVL", 13, 1);
    ScriptedPrompt prompts;
    FileMain w(nullptr, {QString::fromStdString(mine)});
    ASSERT_EQ(w.doc.mesh->points.size(), 3u);
    w.doc.mesh->undoCount = 2;
    // third.TVL does not exist; as only the first path is used, it causes no message.
    w.WMDropFiles({QString::fromStdString(empty), QString::fromStdString(other),
                   QString::fromStdString(dir + "/third.TVL")});
    EXPECT_EQ(w.doc.lmax, 12);
    EXPECT_TRUE(w.doc.mesh->points.empty()); // no old point left behind
    EXPECT_EQ(w.doc.docFileName, "empty.tvl");
    EXPECT_EQ(w.windowTitle(), "empty.tvl");
    EXPECT_TRUE(w.doc.hasFileName);
    EXPECT_FALSE(w.doc.modified);
    EXPECT_EQ(w.doc.mesh->undoCount, 0);
    EXPECT_TRUE(locked(empty));
    EXPECT_FALSE(locked(other));
    EXPECT_FALSE(locked(mine));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommands, DropIsIgnoredWhileARunIsShown) {
    const std::string other = writeDocument("other.TVL", 13, 1);
    ScriptedPrompt prompts;
    FileMain w;
    w.doc.lmax = 3;
    w.doc.modified = true;
    // The document is modified and no answer is queued, so the drop has to be ignored before the
    // save question is reached.
    w.CardPanel1->setCurrentIndex(1);
    w.WMDropFiles({QString::fromStdString(other)});
    EXPECT_EQ(w.doc.lmax, 3);
    EXPECT_FALSE(locked(other));
    EXPECT_TRUE(prompts.asked.empty());
    w.CardPanel1->setCurrentIndex(0);
    // The document is still modified, yet an empty list asks nothing: it has to be dealt with
    // before the save question.
    w.WMDropFiles({});
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommands, DropOfAnotherFileAsksFirstThenRefuses) {
    // The first line is that of a real document, so the refusal comes from the extension and not
    // from the contents.
    const std::string text = write("notes.txt", "$TARVO 01010101\r\n");
    ScriptedPrompt prompts;
    prompts.answer(platform::resNo);
    prompts.answer(platform::resOK);
    FileMain w;
    w.doc.lmax = 3;
    w.doc.modified = true;
    w.WMDropFiles({QString::fromStdString(text)});
    EXPECT_EQ(prompts.texts(),
              (std::vector<std::string>{kSaveQuestion, "This is not a Tarvo document file."}));
    EXPECT_EQ(w.doc.lmax, 3);
    EXPECT_FALSE(locked(text));
    // Cancel stops before the extension is looked at.
    prompts.answer(platform::resCancel);
    w.WMDropFiles({QString::fromStdString(text)});
    // Two texts from the first drop and one question from the second make three; a refusal after
    // Cancel would have made four.
    EXPECT_EQ(prompts.texts().size(), 3u);
    EXPECT_EQ(prompts.texts().back(), kSaveQuestion);
}

TEST_F(FileCommands, DropOfAnUnreadableOrLockedDocument) {
    const std::string broken = write("broken.TVL", "$TARVO 01010101\r\n$LMAX x\r\n");
    const std::string taken = writeDocument("taken.TVL", 42);
    RMutex elsewhere;
    RMutexHandle held = elsewhere.Inquire(taken);
    ASSERT_TRUE(held);
    ScriptedPrompt prompts;
    prompts.answer(platform::resOK);
    prompts.answer(platform::resOK);
    FileMain w;
    // The modified flag stays unset, so no save question comes and the two queued answers go to
    // the two error messages.
    w.doc.lmax = 3;
    w.WMDropFiles({QString::fromStdString(taken)});
    EXPECT_EQ(w.doc.lmax, 3);
    w.WMDropFiles({QString::fromStdString(broken)});
    EXPECT_EQ(prompts.texts(),
              (std::vector<std::string>{"'" + taken + "' has been already opened.",
                                        "can't read\nnot an integer: x"}));
    // The locked file left lmax at 3, while the broken one leads to a new document with 1000: the
    // lock is asked for before the old document is given up, and a read error is found only after
    // that.
    EXPECT_EQ(w.doc.lmax, 1000);
    EXPECT_EQ(w.windowTitle(), "Untitled");
    EXPECT_FALSE(locked(broken));
}

} // namespace
