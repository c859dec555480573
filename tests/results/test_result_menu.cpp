// Opening the Result menu: which commands are offered, the read of the field
// file's header, mesh and first record, the labelled segments when the
// document's mesh is the file's, and what a bad file leaves behind. Then the
// same through the main window's menu and "Show Log".
#include "app/ui/TarvoMain.h"
#include "platform/prompt.h"
#include "results/LabeledSegments.h"
#include "results/ResultMenu.h"
#include "results/ui/ResultViewer.h"
#include "tests/app/temp_home_fixture.h"
#include "tests/platform/TempFolder.h"
#include "tests/results/field_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QMenu>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(doc.plotSettingName, (std::vector<std::string>{"Field Plot", "bottom"}));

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

TEST_F(ResultMenuTest, ABadFileLeavesNothingAndDisablesItsCommands) {
    struct Case {
        const char* what;
        std::string text;
    };
    std::string badIndex = goodField();
    badIndex.replace(badIndex.find("12,"), 3, "13,"); // 13 cells announced, 12 written
    const std::string header = fieldfixture::Header(mesh, 1, 0, 0, 0);
    std::string noTemperature = header + fieldfixture::RecordText(mesh, zeroRecord(0));
    noTemperature.erase(noTemperature.find("1,0,1,1"));
    noTemperature += "-1,-1,-1,-1\r\n";
    const Case cases[] = {
        {"invalid header", badIndex},
        {"no record", header},
        {"first record without its temperature group", noTemperature},
        {"not a field file at all", std::string("\x7f"
                                                "ELF\0\0",
                                                6)},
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
        EXPECT_FALSE(menu.ConfigureGraphicPlot1);
        EXPECT_FALSE(menu.OutputTextFile1);
        EXPECT_FALSE(menu.Kurvo1);
        EXPECT_FALSE(model.HasMesh());
        EXPECT_EQ(model.resultCellCount, 0);
        EXPECT_TRUE(model.resultCells.empty());
        EXPECT_EQ(model.resultReader, nullptr);
        EXPECT_EQ(doc.labeledSegmentCount, 0);
        EXPECT_TRUE(doc.labeledSegments.empty());
    }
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
    std::vector<QUrl> opened;
    bool shellAnswer = true;
};

TEST_F(ResultWindowTest, OpeningTheMenuSetsTheItemsAndShowLogOpensTheLog) {
    TResultViewer* viewer = ResultViewerOf(*w);
    ASSERT_NE(viewer, nullptr);
    TempFolder folder;
    fieldfixture::Mesh mesh = fieldfixture::Grid(2, 1);
    w->docFolder = folder.path() + "/";
    w->docFileName = "run.TVL";
    copyMesh(*w, mesh);
    writeBytes(folder.file("run.LOG"), "log\r\n");
    writeBytes(folder.file("run.TVO"), fieldfixture::Header(mesh, 1, 0, 0, 0) +
                                           fieldfixture::RecordText(mesh, zeroRecord(0)));
    emit w->Result1->aboutToShow();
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

    // A broken field file: the message, and the commands that need it go.
    writeBytes(folder.file("run.TVO"), "garbage\r\n");
    prompt.answer(platform::resOK);
    emit w->Result1->aboutToShow();
    EXPECT_EQ(prompt.texts().back(), "Result file is invalid.");
    EXPECT_FALSE(w->ShowContour1->isEnabled());
    EXPECT_FALSE(w->ConfigureGraphicPlot1->isEnabled());
    EXPECT_FALSE(w->OutputTextFile1->isEnabled());
    EXPECT_TRUE(w->ShowLog1->isEnabled());
    EXPECT_FALSE(viewer->model.HasMesh());
}
