// The print dialog: picking pages by current page, all, range and thumbnail
// clicks, and printing the picked pages to a PDF file in page order.
#include "plotpage/ui/PlotWindow.h"
#include "plotpage/ui/PrintDialog.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

struct PrintFixture {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    std::unique_ptr<TQuillMainForm> form;
    QPrinter printer{QPrinter::HighResolution};
    fs::path dir;
    PrintFixture() {
        fonts[0].FaceName = "DejaVu Sans";
        form = std::make_unique<TQuillMainForm>(nullptr, pens.data(), fonts.data(), 0, 100,
                                                QSize(1024, 768));
        for (int k = 1; k <= 3; ++k) {
            RQuillPage* p = form->plsizeEx(297, 210, "MM");
            const std::string text = "Sheet" + std::to_string(k);
            p->symbolEx(20, 180, 10, text, 0, static_cast<int32_t>(text.size()));
            p->plotEx(10, 10, 3);
            p->plotEx(287, 200, 2);
            p->plexitEx();
        }
        form->SetInteractiveMode(1);
        std::string pattern = (fs::temp_directory_path() / "tarvo-print-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((dir / "out.pdf").string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setResolution(150);
    }
    ~PrintFixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// The value of a "Key:   value" line of pdfinfo.
std::string InfoField(const std::string& info, const std::string& key) {
    const size_t at = info.find(key + ":");
    if (at == std::string::npos) return {};
    size_t b = info.find_first_not_of(' ', at + key.size() + 1);
    const size_t e = info.find('\n', b);
    return info.substr(b, e - b);
}

std::vector<int> Picked(const TQuillPrintForm& d) { return d.picked; }

TEST(PrintDialog, PickingPages) {
    PrintFixture f;
    f.form->PageControl1->setCurrentIndex(1);
    TQuillPrintForm d(f.form.get(), f.printer);
    d.show();
    EXPECT_EQ(QuillPrintForm, &d);
    ASSERT_EQ(d.pageCount, 3);
    EXPECT_EQ(d.thumbnails.size(), 3u);
    // Square thumbnails side by side, as high as the scroll box less 21.
    const int S = d.ScrollBox1->height() - 21;
    EXPECT_EQ(d.thumbnails[2]->geometry(), QRect(2 * S, 0, S, S));
    // "print current page" at start: the active page only.
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(Picked(d), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(d.Edit1->text(), "1");
    EXPECT_EQ(d.Edit2->text(), "3");
    EXPECT_FALSE(d.Edit1->isEnabled());
    // Range, clamped into 1..3.
    d.RadioButton3->click();
    EXPECT_TRUE(d.Edit1->isEnabled());
    d.Edit1->setText("0");
    d.Edit2->setText("9");
    EXPECT_EQ(Picked(d), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(d.Button1->isEnabled());
    d.Edit1->setText("3");
    d.Edit2->setText("2");
    EXPECT_EQ(Picked(d), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(d.Button1->isEnabled());
    // Only digits go into the edits.
    d.Edit1->setText("");
    for (QChar c : QString("2a-")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(d.Edit1, &press);
    }
    EXPECT_EQ(d.Edit1->text(), "2");
    // Thumbnail clicks toggle and switch to "select from thumbnail".
    d.RadioButton2->click();
    EXPECT_EQ(Picked(d), (std::vector<int>{1, 1, 1}));
    for (int i : {0, 1, 2}) d.ImClick(i);
    EXPECT_TRUE(d.RadioButton4->isChecked());
    EXPECT_EQ(Picked(d), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(d.Button1->isEnabled());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.thumbnails[2], &click);
    EXPECT_EQ(Picked(d), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(d.Button1->isEnabled());
    // The picked frame is red on the thumbnail, the unpicked one white.
    const auto& fr = d.frames[2];
    EXPECT_EQ(d.thumbnailImages[2].pixel(fr[0].x() + 1, fr[0].y() + 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(d.thumbnailImages[1].pixel(fr[0].x() + 1, fr[0].y() + 1) & 0xFFFFFF, 0xFFFFFFu);
    // Back to the current page.
    d.RadioButton1->click();
    EXPECT_EQ(Picked(d), (std::vector<int>{0, 1, 0}));
}

TEST(PrintDialog, PrintsPickedPagesInOrderToPdf) {
    PrintFixture f;
    TQuillPrintForm d(f.form.get(), f.printer);
    d.show();
    // Picked in the order 3, 1, 2: printed 1, 2, 3.
    d.ImClick(0); // the current page, picked at start, is unpicked first
    EXPECT_FALSE(d.Button1->isEnabled());
    d.ImClick(2);
    d.ImClick(0);
    d.ImClick(1);
    EXPECT_EQ(Picked(d), (std::vector<int>{1, 1, 1}));
    d.Button1Click();
    const std::string pdf = (f.dir / "out.pdf").string();
    ASSERT_TRUE(fs::exists(pdf));
    if (Shell("command -v pdfinfo").empty()) GTEST_SKIP() << "poppler-utils not installed";
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    EXPECT_EQ(InfoField(info, "Pages"), "3") << info;
    EXPECT_EQ(InfoField(info, "Title"), "Quill") << info;
    EXPECT_EQ(InfoField(info, "Page size"), "842 x 595 pts (A4)") << info;
    for (int k = 1; k <= 3; ++k) {
        const std::string text = Shell("pdftotext -f " + std::to_string(k) + " -l " +
                                       std::to_string(k) + " '" + pdf + "' -");
        EXPECT_NE(text.find("Sheet" + std::to_string(k)), std::string::npos) << k << ": " << text;
    }
    EXPECT_FALSE(d.isVisible()); // the dialog closes after printing
}

TEST(PrintDialog, TwoPickedOfThree) {
    PrintFixture f;
    TQuillPrintForm d(f.form.get(), f.printer);
    d.show();
    d.RadioButton3->click();
    d.Edit1->setText("2");
    d.Edit2->setText("3");
    d.Button1Click();
    if (Shell("command -v pdfinfo").empty()) GTEST_SKIP() << "poppler-utils not installed";
    const std::string pdf = (f.dir / "out.pdf").string();
    EXPECT_EQ(InfoField(Shell("pdfinfo '" + pdf + "'"), "Pages"), "2");
    EXPECT_NE(Shell("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Sheet2"), std::string::npos);
}

// With no print system Qt's printer writes PDF but has no file to write to:
// the pages go to the PDF file the user names, as with no printer at all;
// cancelling that question prints nothing and says nothing.
TEST(PrintDialog, PrinterWithoutAFileAsksForThePdfName) {
    PrintFixture f;
    f.printer.setOutputFileName(QString());
    const auto saved = TQuillPrintForm::PdfFileChooser();
    std::string answer;
    int asked = 0;
    TQuillPrintForm::PdfFileChooser() = [&] {
        ++asked;
        return answer;
    };
    platform::ScriptedPrompt prompt;
    {
        TQuillPrintForm d(f.form.get(), f.printer);
        d.show();
        d.Button1Click(); // cancelled
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(prompt.asked.empty()) << "no \"Print error\"";
    answer = (f.dir / "named.pdf").string();
    {
        TQuillPrintForm d(f.form.get(), f.printer);
        d.show();
        d.RadioButton2->click();
        d.Button1Click();
    }
    TQuillPrintForm::PdfFileChooser() = saved;
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(prompt.asked.empty());
    ASSERT_TRUE(fs::exists(answer));
    if (Shell("command -v pdfinfo").empty()) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_EQ(InfoField(Shell("pdfinfo '" + answer + "'"), "Pages"), "3");
}

} // namespace
