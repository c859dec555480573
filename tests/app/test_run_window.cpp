// A run from the main window: "Execute" switches to the run monitor and
// disables the editing commands, the window refuses to close while the run
// is shown, "Stop" ends it, and the window closes afterwards.
#include "tests/app/test_run_support.h"

#include "app/DocumentIO.h"
#include "app/ui/TarvoMain.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolBar>

namespace {

TEST(RunWindow, RefusesToCloseDuringARunAndClosesAfter) {
    TempFolder folder;
    {
        RDocument doc;
        runexamples::cavity(doc, 4);
        runtest::generateMesh(doc);
        doc.delt = 0.01;
        doc.tend = 100.0;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "Win.TVL", 1010101), 0);
    }
    platform::setDispatcher(&runtest::testDispatcher());
    platform::ScriptedPrompt prompt;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("Win.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        ASSERT_EQ(w.mesh->state, 2);
        ASSERT_NE(w.Execute1, nullptr);
        w.Execute1Click();
        ASSERT_TRUE(RunInProgress());
        EXPECT_TRUE(w.RunShown());
        EXPECT_FALSE(w.Execute1->isEnabled());
        EXPECT_FALSE(w.File1->menuAction()->isEnabled());
        EXPECT_FALSE(w.Edit1->menuAction()->isEnabled());
        EXPECT_FALSE(w.Result1->menuAction()->isEnabled());
        EXPECT_TRUE(w.Run1->menuAction()->isEnabled());
        for (QAction* a : w.ToolBar1->actions())
            EXPECT_FALSE(a->isEnabled());

        bool canClose = true;
        w.FormCloseQuery(canClose);
        EXPECT_FALSE(canClose);
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Not finished yet"});

        prompt.answer(platform::resNo);
        w.SpeedButton1Click();
        platform::WaitFor([] { return !RunInProgress(); });
        EXPECT_FALSE(w.RunShown());
        EXPECT_TRUE(w.Execute1->isEnabled());
        EXPECT_TRUE(w.File1->menuAction()->isEnabled());
        for (QAction* a : w.ToolBar1->actions())
            EXPECT_TRUE(a->isEnabled());
        const std::string memo = w.Memo1->toPlainText().toStdString();
        EXPECT_NE(memo.find("> Stopped by user action"), std::string::npos);
        EXPECT_NE(memo.find("> Elapsed (CPU) time : "), std::string::npos);
        EXPECT_EQ(prompt.texts().back(), "Save result ?");
        EXPECT_FALSE(folder.names().count("Win.TVO"));

        canClose = true;
        w.modified = false;
        w.FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
    }
    platform::setDispatcher(nullptr);
}

} // namespace
