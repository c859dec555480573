// A run from the main window: "Execute" switches to the run monitor and
// disables the editing commands, the window refuses to close while the run
// is shown, "Stop" ends it, and the window closes afterwards.
#include "tests/app/run_support.h"

#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>

namespace {

std::string runStatus(TTarvoMain& w) {
    auto* label = w.statusBar()->findChild<QLabel*>(QStringLiteral("RunStatus"));
    return label ? label->text().toStdString() : std::string("(no run status)");
}

// The memo's lines at the top and at the bottom of its viewport.
std::string visibleLine(QPlainTextEdit* memo, bool bottom) {
    const int y = bottom ? memo->viewport()->height() - 2 : 2;
    return memo->cursorForPosition(QPoint(4, y)).block().text().toStdString();
}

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
        ASSERT_EQ(w.doc.mesh->state, 2);
        ASSERT_NE(w.Execute1, nullptr);
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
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
        platform::WaitFor([&] { return !w.run.InProgress(); });
        EXPECT_FALSE(w.RunShown());
        EXPECT_TRUE(w.Execute1->isEnabled());
        EXPECT_TRUE(w.File1->menuAction()->isEnabled());
        for (QAction* a : w.ToolBar1->actions())
            EXPECT_TRUE(a->isEnabled());
        const std::string memo = w.Memo1->toPlainText().toStdString();
        EXPECT_NE(memo.find("> Stopped by user action"), std::string::npos);
        EXPECT_EQ(runStatus(w), "Run stopped by the user, results not saved");
        EXPECT_NE(memo.find("> Elapsed (CPU) time : "), std::string::npos);
        EXPECT_EQ(prompt.texts().back(), "Save result ?");
        EXPECT_FALSE(folder.names().count("Win.TVO"));

        canClose = true;
        w.doc.modified = false;
        w.FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
    }
    platform::setDispatcher(nullptr);
}

// A run that reaches its end time: the log pane shows its last lines (the end
// line and the elapsed time) rather than jumping back to its first, and the
// status bar says how the run ended.
TEST(RunWindow, EndOfRunShowsTheLastLinesAndSaysHowItEnded) {
    TempFolder folder;
    {
        RDocument doc;
        runexamples::cavity(doc, 4);
        runtest::generateMesh(doc);
        doc.delt = 0.01;
        doc.tend = 0.4; // more lines than the pane shows
        doc.tgridA = -1.0;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", "End.TVL", 1010101), 0);
    }
    platform::setDispatcher(&runtest::testDispatcher());
    platform::ScriptedPrompt prompt;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(folder.file("End.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        w.resize(900, 700);
        w.show();
        QApplication::processEvents();
        w.Execute1Click();
        ASSERT_TRUE(w.run.InProgress());
        EXPECT_EQ(runStatus(w), "Running ...");
        platform::WaitFor([&] { return !w.run.InProgress(); });
        QApplication::processEvents();
        EXPECT_FALSE(w.RunShown());
        EXPECT_EQ(runStatus(w), "Run ended: end time reached, results saved");
        EXPECT_TRUE(prompt.asked.empty());

        QPlainTextEdit* memo = w.Memo1;
        const int lines = memo->document()->blockCount();
        ASSERT_GT(lines, 40); // forty steps and the end
        const std::string last = memo->document()->lastBlock().text().toStdString();
        EXPECT_EQ(last.rfind("> Elapsed (CPU) time : ", 0), 0u) << last;
        // The view is at the end: its bottom line is the last line, and the
        // end line is in view too; the first line is scrolled away.
        EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
        EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(visibleLine(memo, true), last);
        const QTextBlock endLine =
            memo->document()->findBlock(memo->toPlainText().indexOf("> Normal end (time)"));
        ASSERT_TRUE(endLine.isValid());
        EXPECT_GT(memo->cursorForPosition(QPoint(4, 2)).block().blockNumber(), 0);
        EXPECT_LE(memo->cursorForPosition(QPoint(4, 2)).block().blockNumber(),
                  endLine.blockNumber());
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

// A window whose Open dialog is answered by the test.
class OpeningMain : public TTarvoMain {
public:
    using TTarvoMain::TTarvoMain;
    std::string openPath;
    bool ExecuteOpenDialog(std::string& path) override {
        path = openPath;
        return !path.empty();
    }
};

// Picks `item` of `menu` with the mouse, the menu opened from the bar.
void choose(TTarvoMain& w, QMenu* menu, QAction* item) {
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// A run stopped with "No" to "Save result ?" leaves its lines in the memo
// and its word in the status bar; File > New, and File > Open ... of a
// document whose run had ended, each start with a memo and a status of
// their own. And a second run's monitor starts from its own first step,
// not from the last values of the run before.
TEST(RunWindow, NewAndOpenShowNoEarlierRunAndARunStartsItsOwnMonitor) {
    TempFolder folder;
    for (const auto& [name, end] : {std::pair<const char*, double>{"Long.TVL", 100.0},
                                    std::pair<const char*, double>{"Done.TVL", 0.05}}) {
        RDocument doc;
        runexamples::cavity(doc, 4);
        runtest::generateMesh(doc);
        doc.delt = 0.01;
        doc.tend = end;
        ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", name, 1010101), 0);
    }
    platform::setDispatcher(&runtest::testDispatcher());
    platform::ScriptedPrompt prompt;
    {
        OpeningMain w(nullptr, {QString::fromStdString(folder.file("Done.TVL"))});
        ASSERT_EQ(w.startup, TStartup::startOK);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto memo = [&] { return w.Memo1->toPlainText().toStdString(); };

        // A run to its end: the monitor shows its last step.
        choose(w, w.Run1, w.Execute1);
        platform::WaitFor([&] { return !w.run.InProgress(); });
        QApplication::processEvents();
        ASSERT_EQ(runStatus(w), "Run ended: end time reached, results saved");
        const QString lastTime = w.MonitorLabels[11]->text();
        ASSERT_FALSE(lastTime.isEmpty());
        ASSERT_FALSE(w.MonitorLabels[12]->text().isEmpty());

        // The next run: before its first step the monitor shows nothing of
        // the run before.
        choose(w, w.Run1, w.Execute1);
        ASSERT_TRUE(w.RunShown());
        for (int k : {11, 12, 13, 14, 22})
            EXPECT_TRUE(w.MonitorLabels[k]->text().isEmpty() ||
                        (k == 11 && w.MonitorLabels[k]->text() != lastTime))
                << "Label" << k << ": " << w.MonitorLabels[k]->text().toStdString();
        platform::WaitFor([&] { return !w.run.InProgress(); });
        QApplication::processEvents();

        // Open the long document and stop its run, not keeping the results.
        w.openPath = folder.file("Long.TVL");
        choose(w, w.File1, w.Open1);
        ASSERT_EQ(w.doc.docFileName, "Long.TVL");
        EXPECT_EQ(memo(), "");
        EXPECT_EQ(runStatus(w), "");
        const auto stopped = [&] {
            choose(w, w.Run1, w.Execute1);
            ASSERT_TRUE(w.run.InProgress());
            prompt.answer(platform::resNo);
            QTest::mouseClick(w.StopButton, Qt::LeftButton);
            platform::WaitFor([&] { return !w.run.InProgress(); });
            QApplication::processEvents();
            ASSERT_NE(memo().find("> Stopped by user action"), std::string::npos);
            ASSERT_EQ(runStatus(w), "Run stopped by the user, results not saved");
            w.doc.modified = false;
        };
        stopped();
        if (HasFatalFailure()) return;
        choose(w, w.File1, w.New1);
        EXPECT_EQ(w.windowTitle(), "Untitled");
        EXPECT_EQ(memo(), "");
        EXPECT_EQ(runStatus(w), "");

        w.openPath = folder.file("Long.TVL");
        choose(w, w.File1, w.Open1);
        stopped();
        if (HasFatalFailure()) return;
        w.openPath = folder.file("Done.TVL");
        choose(w, w.File1, w.Open1);
        EXPECT_EQ(w.doc.docFileName, "Done.TVL");
        EXPECT_EQ(memo(), "");
        EXPECT_EQ(runStatus(w), "");
        EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Save result ?", "Save result ?"}));
        w.doc.modified = false;
    }
    platform::setDispatcher(nullptr);
}

} // namespace
