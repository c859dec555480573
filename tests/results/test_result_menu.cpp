// Opening the Result menu: which commands are offered, the read of the field
// file's header, mesh and first record, the labelled segments when the
// document's mesh is the file's, and what a bad file leaves behind. Then the
// same through the main window's menu and "Show Log".
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "results/LabeledSegments.h"
#include "results/ResultMenu.h"
#include "plotpage/ui/PlotWindow.h"
#include "results/ui/OutputDialog.h"
#include "results/ui/ResultViewer.h"
#include "tests/app/temp_home_support.h"
#include "tests/platform/temp_folder_support.h"
#include "tests/results/field_fixture_support.h"
#include "tests/results/page_title_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QMenu>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <unistd.h>

using platform::ScriptedPrompt;

namespace {

fieldfixture::Record zeroRecord(double time) {
    fieldfixture::Record r;
    r.time = time;
    r.cell = [](size_t c) { return std::array<double, 10>{double(c), 1, 0, 0, 0, 0, 1, 1, 0, 0}; };
    r.face = [](size_t) { return std::array<double, 4>{}; };
    r.temperature = [](size_t) { return std::array<double, 5>{}; };
    return r;
}

// The document's mesh made the same as the fixture's (grid points + 3).
void copyMesh(RDocument& doc, const fieldfixture::Mesh& mesh) {
    RTriangleMesh& m = *doc.mesh;
    m.gridPoints.assign(3, RGridPoint{});
    for (const auto& p : mesh.points) {
        RGridPoint q;
        q.x = p[0];
        q.y = p[1];
        m.gridPoints.push_back(q);
    }
    m.cells.clear();
    for (size_t c = 0; c < mesh.cells.size(); ++c) {
        RCellTriangle t;
        for (int k = 0; k < 3; ++k) {
            t.vertex[k] = mesh.cells[c][static_cast<size_t>(k)] + 3;
            t.neighbor[k] = mesh.neighbor[c][static_cast<size_t>(k)];
        }
        m.cells.push_back(t);
    }
    m.state = 2;
}

class ResultMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.docFolder = folder.path() + "/";
        doc.docFileName = "case.TVL";
        copyMesh(doc, mesh);
        doc.integTable1().push_back({"bottom", {3, 4, 5}});
        doc.plotSettingName = {"Field Plot", "old"};
        doc.plotSettingText = {{"p"}, {"u"}};
    }
    void writeField(const std::string& text) { writeBytes(folder.file("case.TVO"), text); }
    std::string goodField() const {
        return fieldfixture::Header(mesh, 1, 0, 0, 0) +
               fieldfixture::RecordText(mesh, zeroRecord(0)) +
               fieldfixture::RecordText(mesh, zeroRecord(1));
    }

    TempFolder folder;
    fieldfixture::Mesh mesh = fieldfixture::Grid(3, 2);
    RDocument doc;
    RResultModel model;
    RResultMenuState menu;
    ScriptedPrompt prompt;
};

} // namespace

TEST_F(ResultMenuTest, NoFilesOffersNothing) {
    menu.ShowContour1 = menu.ShowLog1 = true;
    Browse1Click(doc, model, menu, [] { return true; });
    EXPECT_FALSE(menu.ShowLog1);
    EXPECT_FALSE(menu.ShowContour1);
    EXPECT_FALSE(menu.ConfigureGraphicPlot1);
    EXPECT_FALSE(menu.OutputTextFile1);
    EXPECT_FALSE(menu.Kurvo1);
    EXPECT_FALSE(model.HasMesh());
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ResultMenuTest, ReadsHeaderMeshFirstRecordAndBuildsTheSegments) {
    writeBytes(folder.file("case.LOG"), "log\r\n");
    writeField(goodField());
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_TRUE(menu.ShowLog1);
    EXPECT_TRUE(menu.ShowContour1);
    EXPECT_TRUE(menu.ConfigureGraphicPlot1);
    EXPECT_TRUE(menu.OutputTextFile1);
    EXPECT_FALSE(menu.Kurvo1); // the plotting program is not registered
    EXPECT_TRUE(prompt.asked.empty());
    ASSERT_TRUE(model.HasMesh());
    EXPECT_EQ(model.resultCellCount, 12);
    EXPECT_EQ(model.resultTime, 0.0); // the first record
    EXPECT_EQ(model.resultCells[5].p, 5.0);
    EXPECT_EQ(model.resultReader, nullptr);
    ASSERT_EQ(doc.labeledSegmentCount, 1);
    EXPECT_EQ(doc.labeledSegments[0].count, 2);
    // The definition of the label the drawing no longer has follows.
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "bottom", "old"}));
    EXPECT_EQ(doc.plotSettingText, (std::vector<RStringList>{{"p"}, {}, {"u"}}));

    Browse1Click(doc, model, menu, [] { return true; });
    EXPECT_TRUE(menu.Kurvo1);
}

TEST_F(ResultMenuTest, WithoutAMeshOnlyTheStatesAreSet) {
    writeField(goodField());
    doc.mesh->state = 1;
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_TRUE(menu.ShowContour1);
    EXPECT_FALSE(model.HasMesh());
    EXPECT_EQ(doc.labeledSegmentCount, 0);
}

TEST_F(ResultMenuTest, AnotherMeshGivesNoSegments) {
    writeField(goodField());
    doc.mesh->cells[0].neighbor[2] = 7;
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_TRUE(menu.ShowContour1);
    EXPECT_TRUE(model.HasMesh());
    EXPECT_EQ(doc.labeledSegmentCount, 0);
    EXPECT_TRUE(doc.labeledSegments.empty());
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "old"}));
}

// A file that cannot be shown takes "Show Graphic Plot" only: the plot
// settings, the output dialog and the plotting program stay usable, and a
// mesh read before a bad first record stays with its labelled segments.
TEST_F(ResultMenuTest, ABadFileDisablesOnlyShowGraphicPlot) {
    struct Case {
        const char* what;
        std::string text;
        bool meshKept;
    };
    std::string badIndex = goodField();
    badIndex.replace(badIndex.find("12,"), 3, "13,"); // 13 cells announced, 12 written
    const std::string header = fieldfixture::Header(mesh, 1, 0, 0, 0);
    std::string noTemperature = header + fieldfixture::RecordText(mesh, zeroRecord(0));
    noTemperature.erase(noTemperature.find("1,0,1,1"));
    noTemperature += "-1,-1,-1,-1\r\n";
    const Case cases[] = {
        {"invalid header", badIndex, false},
        {"no record", header, true},
        {"first record without its temperature group", noTemperature, true},
        {"not a field file at all", std::string("\x7f"
                                                "ELF\0\0",
                                                6),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good read first, so there is something to release.
        writeField(goodField());
        Browse1Click(doc, model, menu, [] { return true; });
        ASSERT_TRUE(model.HasMesh());
        ASSERT_EQ(doc.labeledSegmentCount, 1);
        writeField(c.text);
        prompt.answer(platform::resOK);
        Browse1Click(doc, model, menu, [] { return true; });
        ASSERT_EQ(prompt.texts().back(), "Result file is invalid.");
        EXPECT_FALSE(menu.ShowContour1);
        EXPECT_TRUE(menu.ConfigureGraphicPlot1);
        EXPECT_TRUE(menu.OutputTextFile1);
        EXPECT_TRUE(menu.Kurvo1);
        EXPECT_EQ(model.HasMesh(), c.meshKept);
        EXPECT_EQ(model.resultCellCount, c.meshKept ? 12 : 0);
        EXPECT_EQ(model.resultReader, nullptr);
        EXPECT_EQ(doc.labeledSegmentCount, c.meshKept ? 1 : 0);
        EXPECT_EQ(doc.labeledSegments.size(), c.meshKept ? 1u : 0u);
    }
    EXPECT_EQ(prompt.unexpected, 0);
}

// A field file that cannot be read at all: the message names the file and
// gives the system's reason; nothing of an earlier read stays.
TEST_F(ResultMenuTest, AnUnreadableFieldFileSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string reason;
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a directory in its place",
         [](const std::string& p) { std::filesystem::create_directory(p); },
         std::strerror(EISDIR), false},
        {"a loop of links in its place",
         [](const std::string& p) { std::filesystem::create_symlink(p, p); },
         std::strerror(ELOOP), false},
        {"no read permission",
         [this](const std::string& p) {
             writeField(goodField());
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         std::strerror(EACCES), true},
    };
    const std::string path = folder.file("case.TVO");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && geteuid() == 0) continue; // root reads every file
        writeField(goodField());
        Browse1Click(doc, model, menu, nullptr);
        ASSERT_TRUE(model.HasMesh());
        std::filesystem::remove_all(path);
        c.make(path);
        prompt.answer(platform::resOK);
        Browse1Click(doc, model, menu, nullptr);
        ASSERT_FALSE(prompt.texts().empty());
        const std::string text = prompt.texts().back();
        EXPECT_EQ(text, "Result file cannot be read: " + path + " (" + c.reason + ")");
        EXPECT_FALSE(menu.ShowContour1);
        EXPECT_TRUE(menu.ConfigureGraphicPlot1);
        EXPECT_FALSE(model.HasMesh());
        EXPECT_EQ(doc.labeledSegmentCount, 0);
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    EXPECT_EQ(prompt.unexpected, 0);
}

// Results of another mesh: one message, not one at every opening of the
// menu; a new file of the same name that matches clears it, and a later
// mismatch is said again.
TEST_F(ResultMenuTest, AnotherMeshIsSaidOnce) {
    writeField(goodField());
    doc.mesh->cells[0].neighbor[2] = 7;
    prompt.answer(platform::resOK);
    Browse1Click(doc, model, menu, nullptr);
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_NE(prompt.texts()[0].find("another mesh"), std::string::npos);
    EXPECT_NE(prompt.texts()[0].find("labelled segments are not made"), std::string::npos);
    EXPECT_TRUE(menu.ShowContour1);
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_EQ(prompt.texts().size(), 1u);

    doc.mesh->cells[0].neighbor[2] = mesh.neighbor[0][2];
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(doc.labeledSegmentCount, 1);
    doc.mesh->cells[0].neighbor[2] = 7;
    prompt.answer(platform::resOK);
    Browse1Click(doc, model, menu, nullptr);
    EXPECT_EQ(prompt.texts().size(), 2u);
    EXPECT_EQ(prompt.unexpected, 0);
}

// Region -1 (a cell outside every outline) reads and counts as a region
// code below the solid range.
TEST_F(ResultMenuTest, RegionMinusOneReads) {
    mesh.region[3] = -1;
    writeField(goodField());
    Browse1Click(doc, model, menu, nullptr);
    ASSERT_TRUE(model.HasMesh());
    EXPECT_EQ(model.resultCells[3].region, -1);
    EXPECT_EQ(model.resultCells[3].regionValue, -1.0);
}

class ResultWindowTest : public TempHomeTest {
protected:
    ResultWindowTest() : TempHomeTest("/tmp/tarvo-results-menu") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        if (HasFatalFailure()) return;
        w = std::make_unique<TTarvoMain>();
        w->shellOpen = [this](const QUrl& url) {
            opened.push_back(url);
            return shellAnswer;
        };
    }
    void TearDown() override {
        w.reset();
        TempHomeTest::TearDown();
    }
    std::unique_ptr<TTarvoMain> w;
    // The document "run.TVL" in `folder` with the mesh of `mesh`; its viewer.
    TResultViewer* openRun() {
        w->doc.docFolder = folder.path() + "/";
        w->doc.docFileName = "run.TVL";
        copyMesh(w->doc, mesh);
        return ResultViewerOf(*w);
    }
    std::vector<QUrl> opened;
    bool shellAnswer = true;
    TempFolder folder;
    fieldfixture::Mesh mesh = fieldfixture::Grid(2, 1);
};

TEST_F(ResultWindowTest, OpeningTheMenuSetsTheItemsAndShowLogOpensTheLog) {
    TResultViewer* viewer = openRun();
    ASSERT_NE(viewer, nullptr);
    writeBytes(folder.file("run.LOG"), "log\r\n");
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, zeroRecord(0)));
    Q_EMIT w->Result1->aboutToShow();
    EXPECT_TRUE(w->ShowLog1->isEnabled());
    EXPECT_TRUE(w->ShowContour1->isEnabled());
    EXPECT_TRUE(w->ConfigureGraphicPlot1->isEnabled());
    EXPECT_TRUE(w->OutputTextFile1->isEnabled());
    EXPECT_FALSE(w->Kurvo1->isEnabled());
    EXPECT_EQ(viewer->model.resultCellCount, 4);

    w->ShowLog1->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), folder.file("run.LOG"));
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    // No graphical program takes the log: our own read-only window shows it.
    shellAnswer = false;
    writeBytes(folder.file("run.LOG"), "> Step 1\r\n  time = 1.0\r\n");
    w->ShowLog1->trigger();
    EXPECT_TRUE(prompt.texts().empty());
    QWidget* viewerWindow = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TextViewer" && top->isVisible()) viewerWindow = top;
    ASSERT_NE(viewerWindow, nullptr);
    EXPECT_EQ(viewerWindow->windowTitle().toStdString(), "run.LOG");
    auto* text = viewerWindow->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText().toStdString(), "> Step 1\n  time = 1.0\n");
    EXPECT_EQ(text->font().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    viewerWindow->close();

    // Not even readable: the message says what could not be opened and why.
    std::filesystem::remove(folder.file("run.LOG"));
    w->ShowLog1->trigger();
    ASSERT_EQ(prompt.texts().size(), 1u);
    EXPECT_EQ(prompt.texts()[0], "The run log " + folder.file("run.LOG") +
                                     " could not be opened: the file does not exist.");
    writeBytes(folder.file("run.LOG"), "log\r\n");

    // A broken field file: the message, and only "Show Graphic Plot" goes.
    writeBytes(folder.file("run.TVO"), "garbage\r\n");
    prompt.answer(platform::resOK);
    Q_EMIT w->Result1->aboutToShow();
    EXPECT_EQ(prompt.texts().back(), "Result file is invalid.");
    EXPECT_FALSE(w->ShowContour1->isEnabled());
    EXPECT_TRUE(w->ConfigureGraphicPlot1->isEnabled());
    EXPECT_TRUE(w->OutputTextFile1->isEnabled());
    EXPECT_TRUE(w->ShowLog1->isEnabled());
    EXPECT_FALSE(viewer->model.HasMesh());
}

// "Output Text File ..." after the document's mesh went (an edit drops it):
// the field file is read for the dialog, which then opens with the file's
// cells; a file that cannot be read is named with the system's reason and
// no dialog opens.
TEST_F(ResultWindowTest, OutputTextFileReadsTheFieldFileWhenNoMeshWasRead) {
    TResultViewer* viewer = openRun();
    ASSERT_NE(viewer, nullptr);
    w->doc.mesh->state = 1; // geometry only: opening the menu reads nothing
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, zeroRecord(0)));
    Q_EMIT w->Result1->aboutToShow();
    ASSERT_TRUE(w->OutputTextFile1->isEnabled());
    ASSERT_FALSE(viewer->model.HasMesh());

    const auto oldExec = ROutputDialogHooks::exec;
    std::vector<std::string> shown; // what each dialog offered
    ROutputDialogHooks::exec = [&shown](QDialog& d) {
        if (auto* f = qobject_cast<TForm16*>(&d))
            shown.push_back(f->ComboBox1->itemText(0).toStdString() + " " +
                            std::to_string(f->settings().selCells.size()));
        return 0;
    };
    ScriptedPrompt prompt;
    w->OutputTextFile1->trigger();
    EXPECT_EQ(shown, (std::vector<std::string>{"Field Plot 4"}));
    EXPECT_TRUE(prompt.asked.empty());

    viewer->model.DeleteFileResult();
    std::filesystem::remove(folder.file("run.TVO"));
    std::filesystem::create_directory(folder.file("run.TVO"));
    prompt.answer(platform::resOK);
    w->OutputTextFile1->trigger();
    ROutputDialogHooks::exec = oldExec;
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Result file cannot be read: " +
                                                        folder.file("run.TVO") + " (" +
                                                        std::strerror(EISDIR) + ")"}));
    EXPECT_EQ(prompt.unexpected, 0);
}

namespace {

std::vector<std::string>* loggedResults = nullptr;
void logCollector(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (loggedResults && context.category && std::string(context.category) == "tarvo.results")
        loggedResults->push_back(text.toStdString());
}

} // namespace

// A field file whose last record is cut short: the pages show the complete
// records before it, and the plot window's status line and the log say after
// which time the file cannot be read. With "last step only" the page is the
// last complete record, not what the damaged one left in the arrays.
TEST_F(ResultWindowTest, ADamagedLastRecordIsShownInTheStatusLineAndTheLog) {
    TResultViewer* viewer = openRun();
    ASSERT_NE(viewer, nullptr);
    w->doc.plotVelocityPressure = 0;
    w->doc.plotSettingName = {"Field Plot"};
    w->doc.plotSettingText = {{"p # pres"}};
    auto record = [](double t) {
        fieldfixture::Record r = zeroRecord(t);
        r.cell = [t](size_t c) {
            return std::array<double, 10>{double(c) + 10 * t, 1, 0, 0, 0, 0, 1, 1, 0, 0};
        };
        return r;
    };
    std::string cut = fieldfixture::RecordText(mesh, record(2));
    size_t end = cut.find("0,0,1,");
    for (int k = 0; k < 3; ++k) end = cut.find('\n', end) + 1; // kind, name, one cell
    cut.erase(end + 10);                                       // and part of the next
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, record(0)) +
                                           fieldfixture::RecordText(mesh, record(1)) + cut);
    Q_EMIT w->Result1->aboutToShow();
    ASSERT_TRUE(w->ShowContour1->isEnabled());

    const std::string note =
        "The field file cannot be read after time= 1.00000000E+00: later records are missing.";
    std::vector<std::string> logged;
    loggedResults = &logged;
    const QtMessageHandler oldHandler = qInstallMessageHandler(logCollector);
    std::vector<std::string> titles;
    QString status;
    viewer->showPlotWindow = [&](TQuillMainForm& f) {
        status = f.statusPanel[0]->text();
        titles.clear();
        for (int i = 0; i < f.PageCount(); ++i) titles.push_back(PageTitle(*f.Page(i)));
    };
    ScriptedPrompt prompt;
    w->ShowContour1->trigger();
    EXPECT_EQ(status.toStdString(), note);
    EXPECT_EQ(titles, (std::vector<std::string>{"run.TVL", "pres (time= 0.00000000E+00)",
                                                "pres (time= 1.00000000E+00)"}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], folder.file("run.TVO") + ": " + note);

    w->doc.plotLastStepOnly = 1;
    w->ShowContour1->trigger();
    EXPECT_EQ(status.toStdString(), note);
    EXPECT_EQ(titles, (std::vector<std::string>{"run.TVL", "pres (time= 1.00000000E+00)"}));
    EXPECT_EQ(logged.size(), 2u);

    // A whole file says nothing.
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, record(0)));
    w->ShowContour1->trigger();
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(titles, (std::vector<std::string>{"run.TVL", "pres (time= 0.00000000E+00)"}));
    EXPECT_EQ(logged.size(), 2u);
    qInstallMessageHandler(oldHandler);
    loggedResults = nullptr;
    EXPECT_TRUE(prompt.asked.empty());
}

// What the pages pass over is said once, in the plot window's status line and
// the log: a definition line they cannot use (named, kept in the document as
// typed), records whose time is not after the record plotted before them, and
// definitions that no labelled segment takes (a label the drawing no longer
// has; then, without a mesh of the results, every segment definition).
TEST_F(ResultWindowTest, WhatThePagesPassOverIsSaidOnce) {
    TResultViewer* viewer = openRun();
    ASSERT_NE(viewer, nullptr);
    w->doc.integTable1().push_back({"bottom", {3, 4, 5}});
    w->doc.plotVelocityPressure = 0;
    w->doc.plotSettingName = {"Field Plot", "BOTTOM", "gone"};
    w->doc.plotSettingText = {
        {"p # pres", "p # pressure # two"}, {"u # along # x", "u # speed"}, {"v"}};
    std::string file = fieldfixture::Header(mesh, 1, 0, 0, 0);
    for (double t : {0.0, 1.0, 0.5, 1.0, 2.0})
        file += fieldfixture::RecordText(mesh, zeroRecord(t));
    writeBytes(folder.file("run.TVO"), file);
    Q_EMIT w->Result1->aboutToShow();
    ASSERT_TRUE(w->ShowContour1->isEnabled());
    ASSERT_EQ(w->doc.labeledSegmentCount, 1);

    std::vector<std::string> logged;
    loggedResults = &logged;
    const QtMessageHandler oldHandler = qInstallMessageHandler(logCollector);
    std::vector<std::string> titles;
    QString status;
    viewer->showPlotWindow = [&](TQuillMainForm& f) {
        status = f.statusPanel[0]->text();
        titles.clear();
        for (int i = 0; i < f.PageCount(); ++i)
            titles.push_back(PageTitle(*f.Page(i)));
    };
    ScriptedPrompt prompt;
    w->ShowContour1->trigger();
    const std::vector<std::string> notes = {
        "Plot definition \"p # pressure # two\" of \"Field Plot\" is skipped: the style number "
        "is not an integer.",
        "Plot definition \"u # along # x\" of \"bottom\" is skipped: the style number is not an "
        "integer.",
        "Plot definitions of \"gone\" are not drawn: no labelled segment of the results takes "
        "them.",
        "2 records are not plotted: their time is not after that of the record plotted before "
        "them (the first at time= 5.00000000E-01)."};
    EXPECT_EQ(titles, (std::vector<std::string>{"run.TVL", "pres (time= 0.00000000E+00)",
                                                "pres (time= 1.00000000E+00)",
                                                "pres (time= 2.00000000E+00)", "speed"}));
    EXPECT_EQ(status.toStdString(), notes[0] + " " + notes[1] + " " + notes[2] + " " + notes[3]);
    std::vector<std::string> expectedLog;
    for (const std::string& n : notes)
        expectedLog.push_back(folder.file("run.TVO") + ": " + n);
    EXPECT_EQ(logged, expectedLog);
    // The document keeps the lines as typed, and the definition of the label
    // that is gone after the label's.
    EXPECT_EQ(w->doc.plotSettingName, (std::vector<std::string>{"Field Plot", "bottom", "gone"}));
    EXPECT_EQ(w->doc.plotSettingText,
              (std::vector<RStringList>{
                  {"p # pres", "p # pressure # two"}, {"u # along # x", "u # speed"}, {"v"}}));

    // No mesh in the document: no labelled segments take the definitions.
    w->doc.mesh->state = 1;
    logged.clear();
    Q_EMIT w->Result1->aboutToShow();
    w->ShowContour1->trigger();
    const std::string unused = "Plot definitions of \"bottom\", \"gone\" are not drawn: no "
                               "labelled segment of the results takes them.";
    EXPECT_EQ(status.toStdString(), notes[0] + " " + unused + " " + notes[3]);
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_EQ(titles.size(), 4u);

    // Nothing passed over: nothing said.
    w->doc.plotSettingName = {"Field Plot"};
    w->doc.plotSettingText = {{"p # pres"}};
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, zeroRecord(0)) +
                                           fieldfixture::RecordText(mesh, zeroRecord(1)));
    logged.clear();
    w->ShowContour1->trigger();
    EXPECT_TRUE(status.isEmpty());
    EXPECT_TRUE(logged.empty());
    qInstallMessageHandler(oldHandler);
    loggedResults = nullptr;
    EXPECT_TRUE(prompt.asked.empty());
}
