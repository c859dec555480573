// The output dialog, its header/footer editor, completion window and cell
// selection, driven offscreen through the dialog hooks.
#include "field_fixture_support.h"

#include "tests/platform/temp_folder_support.h"
#include "equation/ui/ExtraMemo.h"
#include "platform/Prompt.h"
#include "results/ui/CellSelectDialog.h"
#include "results/ui/OutputDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Each test gets its own folder, document and model with one result record. The two static hooks
// stand in for the nested modal dialogs and the file dialog, so no test waits for a user.
struct OutputDialogTest : ::testing::Test {
    TempFolder dir;
    RDocument doc;
    RResultModel model;
    platform::ScriptedPrompt prompt;
    // What the dialog proposed at each save, copied before the scripted answer is written into the
    // request.
    std::vector<RSaveFileRequest> requests;
    std::vector<QUrl> opened;
    std::function<void(QDialog&)> drive; // what the user does in a nested modal dialog
    // The hooks are static and outlive the test, so their former values are kept here for TearDown
    // to put back.
    decltype(ROutputDialogHooks::exec) oldExec = ROutputDialogHooks::exec;
    decltype(ROutputDialogHooks::saveFile) oldSave = ROutputDialogHooks::saveFile;
    // An empty path stands for a cancelled file dialog, which is how each test starts.
    QString answerPath, answerEncoding = "UTF-8";

    void SetUp() override {
        const auto mesh = fieldfixture::Grid(2, 2);
        std::string text = fieldfixture::Header(mesh, 1, 1, 0, 0);
        fieldfixture::Record rec;
        rec.time = 0.5;
        // The first value of a cell is its own number, so a line of the output such as "3,
        // 3.00000000E+00" shows which cell it came from.
        rec.cell = [](size_t c) {
            return std::array<double, 10>{c * 1.0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
        };
        rec.face = [](size_t) { return std::array<double, 4>{0, 0, 0, 0}; };
        rec.temperature = [](size_t) { return std::array<double, 5>{0, 0, 0, 0, 0}; };
        text += fieldfixture::RecordText(mesh, rec);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadFigData opens it.
        std::ofstream(dir.file("pipe.TVO"), std::ios::binary) << text;
        doc.docFolder = dir.path() + "/";
        doc.docFileName = "pipe.TVL";
        doc.hasFileName = true;
        ASSERT_EQ(model.ReadFigData(doc.docFolder, "pipe.TVO"), figOK);
        model.CloseReader();
        // Runs `drive` in place of a modal loop and returns the result left by the button it
        // clicked. Without a `drive` the result is that of a dialog nobody accepted. `drive` stays
        // set until a test replaces it.
        ROutputDialogHooks::exec = [this](QDialog& d) {
            if (drive) drive(d);
            return d.result();
        };
        ROutputDialogHooks::saveFile = [this](QWidget*, RSaveFileRequest& r) {
            requests.push_back(r);
            if (answerPath.isEmpty()) return false;
            r.path = answerPath;
            r.encoding = answerEncoding;
            return true;
        };
    }
    void TearDown() override {
        ROutputDialogHooks::exec = oldExec;
        ROutputDialogHooks::saveFile = oldSave;
    }
    // The opener passed in stands for the desktop: it records the address and returns true,
    // meaning that a program took the file.
    std::unique_ptr<TForm16> form() {
        return std::make_unique<TForm16>(nullptr, doc, model,
                                         [this](const QUrl& u) { opened.push_back(u); return true; });
    }
    // Adds a segment with a name but no faces, which is enough for the item list. The separate
    // count must be kept equal to the list's size.
    void segment(const std::string& name) {
        RLabeledSegment s;
        s.name = name;
        doc.labeledSegments.push_back(s);
        doc.labeledSegmentCount = static_cast<int>(doc.labeledSegments.size());
    }
};

// Binary mode keeps the "\r\n" line ends as they were written, so they can be compared on every
// platform.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(OutputDialogTest, ItemsButtonsAndProposedNames) {
    {
        auto f = form();
        EXPECT_EQ(f->windowTitle(), "Output Text File");
        ASSERT_EQ(f->ComboBox1->count(), 1);
        EXPECT_EQ(f->ComboBox1->itemText(0), "Field Plot");
        EXPECT_EQ(f->settings().selCells.size(), 8u); // first use: every cell
        EXPECT_EQ(f->settings().timeHeader, "<result time=%15.8E>");
    }
    segment("inlet");
    auto f = form();
    ASSERT_EQ(f->ComboBox1->count(), 2);
    EXPECT_EQ(f->ComboBox1->itemText(1), "inlet");
    EXPECT_FALSE(f->Button3->isHidden());
    f->ComboBox1->setCurrentIndex(1);
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called directly; the check box is handled the same way below.
    f->ComboBox1Click();
    EXPECT_TRUE(f->Button3->isHidden());
    f->CheckBox2->setChecked(true);
    f->CheckBox2Click();
    EXPECT_FALSE(f->Button3->isEnabled());
    EXPECT_FALSE(f->Button4->isEnabled());

    // No answer path is set, so each of the three presses ends as a cancelled save and leaves only
    // its request behind.
    f->Button1Click(); // Tecplot, segment item
    f->CheckBox2->setChecked(false);
    f->Button1Click(); // text
    f->ComboBox1->setCurrentIndex(0);
    f->ComboBox1Click();
    f->CheckBox2->setChecked(true);
    f->Button1Click(); // Tecplot, field item
    ASSERT_EQ(requests.size(), 3u);
    // The segment's name goes into the proposed name for Tecplot output only; the text output of
    // the same item is plain "pipe.TXT".
    EXPECT_EQ(requests[0].fileName, "pipe(inlet).DAT");
    EXPECT_EQ(requests[0].defaultExt, "DAT");
    EXPECT_EQ(requests[1].fileName, "pipe.TXT");
    EXPECT_EQ(requests[1].defaultExt, "TXT");
    EXPECT_EQ(requests[2].fileName, "pipe.DAT");
    EXPECT_EQ(requests[2].folder.toStdString(), doc.docFolder);
    EXPECT_EQ(requests[2].encoding, "UTF-8");
    EXPECT_EQ(requests[2].encodings,
              (QStringList{"ANSI", "ASCII", "Unicode", "Big Endian Unicode", "UTF-8", "UTF-7"}));

    // A document without a file name offers nothing to derive a proposal from, so both name and
    // folder stay empty.
    doc.hasFileName = false;
    requests.clear();
    f->Button1Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].fileName.isEmpty());
    EXPECT_TRUE(requests[0].folder.isEmpty());
}

TEST_F(OutputDialogTest, EscKeepsTheSelectionTheCloseBoxDoesNot) {
    {
        auto f = form();
        // The cells are deliberately out of order, so the checks below also show that the order of
        // selection is kept.
        f->settings().selCells = {7, 3};
        f->show();
        f->close(); // the title bar's close box
    }
    EXPECT_EQ(doc.textOutCellCount, 0);
    {
        auto f = form();
        f->settings().selCells = {7, 3};
        f->show();
        // The event is delivered synchronously to the dialog, so its effect can be checked on the
        // next line without running an event loop.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.get(), &esc);
        EXPECT_FALSE(f->isVisible());
    }
    EXPECT_EQ(doc.textOutCellCount, 2);
    EXPECT_EQ(doc.textOutCells, (std::vector<int32_t>{7, 3}));
    auto f = form(); // the next use starts with the kept cells
    EXPECT_EQ(f->settings().selCells, (std::vector<int32_t>{7, 3}));
    // Kept cells of an earlier, larger mesh never reach the writers.
    doc.textOutCells = {1, 50};
    // The mesh has eight cells, numbered 0 to 7, so 50 is dropped and 1 stays.
    auto g = form();
    EXPECT_EQ(g->settings().selCells, (std::vector<int32_t>{1}));
}

TEST_F(OutputDialogTest, OutputHeaderFooterAndOpenTextFile) {
    auto f = form();
    f->memo[0]->SetText("p # pressure\n");
    // Header / Footer: a new time header; the field label record off.
    drive = [](QDialog& d) {
        auto* hf = qobject_cast<TForm28*>(&d);
        // A failed ASSERT_ in this lambda leaves only the lambda, not the test; it still keeps the
        // null pointer from being used.
        ASSERT_NE(hf, nullptr);
        EXPECT_EQ(hf->LabeledEdit[0]->text(), "<result time=%15.8E>");
        EXPECT_TRUE(hf->CheckBox1->isChecked());
        // The format has two specifiers but there is only one value, the time. The output below
        // reads "t=0.5 %d": the second one stays as plain text.
        hf->LabeledEdit[0]->setText("t=%g %d");
        hf->CheckBox1->setChecked(false);
        hf->Button1->click();
    };
    f->Button4Click();
    EXPECT_EQ(f->settings().timeHeader, "t=%g %d");
    // The completion window: "Open text file" ticked.
    drive = [](QDialog& d) {
        auto* done = qobject_cast<TForm29*>(&d);
        ASSERT_NE(done, nullptr);
        EXPECT_FALSE(done->CheckBox1->isChecked());
        done->CheckBox1->setChecked(true);
        done->Button1->click();
    };
    answerPath = QString::fromStdString(dir.file("out.TXT"));
    answerEncoding = "ANSI";
    // One press goes through both hooks: the file hook supplies path and encoding, and the
    // completion window then runs `drive`, so all three must be set beforehand.
    f->Button1Click();
    EXPECT_EQ(readAll(dir.file("out.TXT")), "t=0.5 %d\r\n<field_data>\r\n"
                                            "0, 0.00000000E+00\r\n1, 1.00000000E+00\r\n"
                                            "2, 2.00000000E+00\r\n3, 3.00000000E+00\r\n"
                                            "4, 4.00000000E+00\r\n5, 5.00000000E+00\r\n"
                                            "6, 6.00000000E+00\r\n7, 7.00000000E+00\r\n"
                                            "</field_data>\r\n</result>\r\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(answerPath));
    // A desktop without a program for text: our own read-only window shows
    // the file, and no message names another system's program.
    auto g = std::make_unique<TForm16>(nullptr, doc, model, [](const QUrl&) { return false; });
    g->memo[0]->SetText("p");
    // The check below wants no message at all, so this answer should stay unused.
    prompt.answer(platform::resOK);
    g->Button1Click();
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
    QWidget* viewer = nullptr;
    // The form has no owner, so the viewer is looked for among the top-level windows by its object
    // name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TextViewer" && top->isVisible()) viewer = top;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle().toStdString(), "out.TXT");
    auto* text = viewer->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The text widget returns its lines separated by "\n" alone, so the "\r" of each pair is
    // removed before comparing. The check for emptiness keeps two empty texts from passing as
    // equal.
    std::string shown = readAll(dir.file("out.TXT"));
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;)
        shown.erase(at, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(text->toPlainText().toStdString(), shown);
    g.reset();
    // Opened from a dialog with an owner, the window stays after the dialog.
    QWidget owner;
    // Destroying the form early is fine although it has a parent: Qt takes a destroyed child off
    // its parent's list, so it is not deleted twice.
    auto h = std::make_unique<TForm16>(&owner, doc, model, [](const QUrl&) { return false; });
    h->memo[0]->SetText("p");
    h->Button1Click();
    h.reset();
    // Only direct children are searched, so the window must belong to the owner itself and not to
    // something below it.
    auto* kept = owner.findChild<QWidget*>("TextViewer", Qt::FindDirectChildrenOnly);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{});
}

TEST_F(OutputDialogTest, CellSelectionDialogOkAndCancel) {
    auto f = form();
    drive = [](QDialog& d) {
        auto* cs = qobject_cast<TForm22*>(&d);
        ASSERT_NE(cs, nullptr);
        EXPECT_EQ(cs->windowTitle(), "Cell selection");
        EXPECT_EQ(cs->listModel->rowCount(), 8);
        EXPECT_TRUE(cs->Button1->isEnabled());
        // A plain click inside cell 0 (centroid (2/3, 1/3)).
        const QPoint p(cs->coord.calcPX(2.0 / 3), cs->coord.calcPY(1.0 / 3));
        // Press and release at the same pixel make a click. With false as the last argument it
        // replaces the selection, so the eight rows shrink to one.
        cs->MouseDown(p);
        cs->MouseUp(p, false);
        EXPECT_EQ(cs->listModel->rowCount(), 1);
        // Column 1 holds the x coordinate of the cell's centroid, here 2/3 shown to six decimals.
        EXPECT_EQ(cs->listModel->data(cs->listModel->index(0, 1), Qt::DisplayRole).toString(),
                  "0.666667");
        // A click outside the mesh: nothing selected, OK disabled.
        cs->MouseDown({1, 1});
        cs->MouseUp({1, 1}, false);
        EXPECT_FALSE(cs->Button1->isEnabled());
        cs->MouseDown(p);
        cs->MouseUp(p, true);
        EXPECT_TRUE(cs->Button1->isEnabled());
        cs->SetHover(0);
        EXPECT_EQ(cs->hoverCell, 0);
        cs->Button1->click();
    };
    f->Button3Click();
    EXPECT_EQ(f->settings().selCells, (std::vector<int32_t>{0}));
    drive = [](QDialog& d) {
        auto* cs = qobject_cast<TForm22*>(&d);
        // Empties the selection and then cancels. The settings must still hold cell 0, so the
        // dialog's changes reach them only through OK.
        cs->MouseDown({1, 1});
        cs->MouseUp({1, 1}, false);
        cs->Button2->click();
    };
    f->Button3Click();
    EXPECT_EQ(f->settings().selCells, (std::vector<int32_t>{0}));
}
