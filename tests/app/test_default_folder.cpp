// The default folder of untitled documents in a home that has no documents
// folder yet: a run, Save As and the document browser each make it when they
// first need it, so a new user's first steps end without a blocking message.
#include "tests/app/temp_home_support.h"
#include "tests/app/run_support.h"

#include "app/ui/DocumentBrowser.h"
#include "app/ui/TarvoMain.h"
#include "tests/app/modal_support.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The tests start from a home folder, dir, in which Documents does not exist yet. tarvoFolder()
// ends in a slash because it is compared with docFolder and has file names appended to it
// directly.
class DefaultFolder : public TempHomeTest {
protected:
    DefaultFolder() : TempHomeTest("/tmp/tarvo-default") {}
    std::string documents() const { return dir + "/Documents"; }
    std::string tarvoFolder() const { return dir + "/Documents/Tarvo/"; }
};

} // namespace

TEST_F(DefaultFolder, ExecuteOnAnUntitledDocumentMakesTheFolderAndRuns) {
    platform::setDispatcher(&runtest::testDispatcher());
    platform::ScriptedPrompt prompt;
    TTarvoMain w(nullptr, {});
    ASSERT_EQ(w.doc.docFolder, tarvoFolder());
    // The window already names its default folder but must not have made it; otherwise the checks
    // after the run would not show that the run made it.
    ASSERT_FALSE(fs::exists(documents()));
    runexamples::cavity(w.doc, 4);
    runtest::generateMesh(w.doc);
    w.doc.delt = 0.01;
    w.doc.tend = 0.03;

    // The menu is not opened here, so its signal is sent by hand before the action's state is
    // read.
    Q_EMIT w.Run1->aboutToShow();
    ASSERT_TRUE(w.Execute1->isEnabled());
    w.Execute1->trigger();
    // trigger() may return while the run still goes on, so the files are looked at once it is
    // over.
    platform::WaitFor([&] { return !w.run.InProgress(); });
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_directory(tarvoFolder()));
    for (const char* name : {"$.TVO", "$.TVR", "$.LOG"})
        EXPECT_TRUE(fs::is_regular_file(tarvoFolder() + name)) << name;
    // The results are there to be looked at.
    Q_EMIT w.Result1->aboutToShow();
    EXPECT_TRUE(w.ShowLog1->isEnabled());
    EXPECT_TRUE(w.ShowContour1->isEnabled());
}

TEST_F(DefaultFolder, SaveAsOfAnUntitledDocumentStartsInTheDefaultFolder) {
    platform::ScriptedPrompt prompt;
    TTarvoMain w(nullptr, {});
    ASSERT_FALSE(fs::exists(documents()));
    std::string shownFolder;
    onModal<QFileDialog>([&shownFolder](QFileDialog& d) {
        shownFolder = d.directory().absolutePath().toStdString();
        d.selectFile("First.TVL");
        // QFileDialog declares accept() protected. Through QDialog it can be called, and the
        // virtual call still reaches the file dialog's own version.
        static_cast<QDialog&>(d).accept();
    });
    w.SaveAs1->trigger();
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
    // absolutePath() gives no trailing slash, while tarvoFolder() has one.
    EXPECT_EQ(shownFolder + "/", tarvoFolder());
    EXPECT_TRUE(w.doc.hasFileName);
    EXPECT_EQ(w.doc.docFolder, tarvoFolder());
    EXPECT_TRUE(fs::is_regular_file(tarvoFolder() + "First.TVL"));
}

TEST_F(DefaultFolder, BrowserOfAFreshHomeShowsTheDocumentsFolder) {
    TTarvoMain w(nullptr, {});
    ASSERT_FALSE(fs::exists(documents()));
    std::string rootNode, edit;
    std::vector<std::string> subFolders;
    onModal<TForm30>([&](TForm30& b) {
        edit = b.Edit1->text().toStdString();
        if (QTreeWidgetItem* top = b.TreeView1->topLevelItem(0)) rootNode = top->text(0).toStdString();
        // Item 0 is the root node. The folders below it are top-level items beside it, not its
        // children, so the loop starts at 1.
        for (int i = 1; i < b.TreeView1->topLevelItemCount(); ++i)
            subFolders.push_back(b.TreeView1->topLevelItem(i)->text(0).toStdString());
        b.close();
    });
    w.OpenFromPreviewList1->trigger();
    EXPECT_EQ(edit, documents());
    EXPECT_EQ(rootNode, "Documents");
    EXPECT_EQ(subFolders, std::vector<std::string>{"Tarvo"});
}
