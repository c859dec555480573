// The export dialog: names, sizes and previews per format and range, the
// validity check, the overwrite flow with scripted answers, animated GIF
// frames read back by Qt, and AVI files checked by ffprobe.
#include "plotpage/ui/ExportDialog.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QComboBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// Runs `cmd` through the shell and returns what it prints on standard output. The exit status is
// dropped, so a failed start and a silent command both give an empty string. The tests rely on
// that: an empty answer to "command -v ffprobe" means the tool is not installed.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        // The buffer size sets no limit on line length: fgets hands over a longer line in pieces,
        // and appending them joins it again.
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// Reads the file as raw bytes, so the "\r\n" ends of PostScript and the binary AVI headers arrive
// unchanged. A file that cannot be opened gives an empty string rather than an error, so tests
// that need the file to exist check that separately.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up a main form with `pages` drawn pages and a fresh temporary folder for the output. The
// form is given raw pointers into `pens` and `fonts`, so these are declared before it and are
// destroyed after it. Dialogs in turn hold a pointer to the form and must be gone before the
// fixture is.
struct ExportFixture {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    std::unique_ptr<TQuillMainForm> form;
    fs::path dir;
    explicit ExportFixture(int pages = 7) {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string of its own. The unique folder keeps tests running at the same time apart.
        std::string pattern = (fs::temp_directory_path() / "tarvo-export-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        form = std::make_unique<TQuillMainForm>(nullptr, pens.data(), fonts.data(), 0, 100,
                                                QSize(1024, 768));
        // The dialog takes its starting folder and file name from this path, which is why the
        // tests look for files such as doc.bmp and doc_2.bmp in `dir`.
        form->documentPath = (dir / "doc").string();
        for (int k = 0; k < pages; ++k) {
            RQuillPage* p = form->plsizeEx(297, 210, "MM");
            // A block whose colour tells the pages apart, 10-100 mm square.
            for (auto [x, y] : {std::pair{10, 10}, {100, 10}, {100, 100}, {10, 100}})
                p->pladdpEx(x, y);
            p->plclptEx(0);
            // The red and blue parts follow the zero-based `k`, so page 4 has k = 3 and the colour
            // 0.3, 0.5, 0.7. The exported pixel is then 76, 127, 178, as 0.3 * 255 = 76.5 loses
            // its fraction.
            p->plrgbpEx(k / 10.0, 0.5, 1 - k / 10.0, 0);
            p->plexitEx();
        }
        form->SetInteractiveMode(1);
    }
    ~ExportFixture() {
        // The error_code overload reports a failed removal through `ec` instead of throwing, as an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Each call gives a new dialog with its starting settings. It is shown at once because
    // isVisible() is false for every child of a window that is not shown, and many checks ask for
    // it.
    std::unique_ptr<TQuillExportForm> Dialog() {
        auto d = std::make_unique<TQuillExportForm>(form.get());
        d->show();
        return d;
    }
    fs::path At(const std::string& name) const { return dir / name; }
};

// Selects the "From" range by a click, as a user would, and then fills in first page, last page
// and step as text. Each setText can trigger the validity check, so the dialog passes through
// half-filled states before the last field is set.
void From(TQuillExportForm& d, const char* a, const char* b, const char* c) {
    d.RadioButton3->click();
    d.Edit2->setText(a);
    d.Edit3->setText(b);
    d.Edit4->setText(c);
}

// With a single page there is nothing to choose between, so the range stays on the current page
// and both other ranges are disabled. The remaining checks fix the starting values taken from the
// document path and the default resolution.
TEST(ExportDialog, OnePageOffersNoVideoOrRange) {
    ExportFixture f(1);
    auto d = f.Dialog();
    EXPECT_FALSE(d->formatButtons[TQuillExportForm::fmtAVI]->isVisible());
    EXPECT_FALSE(d->RadioButton2->isEnabled());
    EXPECT_FALSE(d->RadioButton3->isEnabled());
    EXPECT_TRUE(d->RadioButton1->isChecked());
    // The folder ends in a slash, since file names are appended to it directly.
    EXPECT_EQ(d->folder, f.dir.string() + "/");
    EXPECT_EQ(d->Edit1->text(), "doc");
    EXPECT_EQ(d->LabeledEdit1->text(), "96");
    EXPECT_TRUE(d->Button1->isEnabled());
}

TEST(ExportDialog, PreviewsAndValidity) {
    ExportFixture f;
    auto d = f.Dialog();
    EXPECT_TRUE(d->formatButtons[TQuillExportForm::fmtAVI]->isVisible());
    struct Case {
        int format;
        int range; // 0 current, 1 all
        bool animation;
        const char* preview;
        bool numbered;
    };
    // Each row gives format, range, animation, the expected preview and whether file names carry a
    // page number. BMP, JPEG and still GIF need one file per page, so "All pages" turns ".bmp"
    // into "_#.bmp". PostScript, animated GIF and AVI put all pages into one file and keep the
    // plain suffix.
    const Case cases[] = {{0, 0, false, ".bmp", false},   {0, 1, false, "_#.bmp", true},
                          {1, 0, false, ".jpg", false},   {1, 1, false, "_#.jpg", true},
                          {2, 1, false, ".PS", false},    {3, 0, false, ".GIF", false},
                          {3, 1, false, "_#.gif", true},  {3, 1, true, ".GIF", false},
                          {4, 1, false, ".AVI", false}};
    for (const Case& c : cases) {
        (c.range ? d->RadioButton2 : d->RadioButton1)->setChecked(true);
        // The animation box is set for every row, but only the GIF rows differ by it: with all
        // pages it decides between "_#.gif" and ".GIF".
        d->CheckBox1->setChecked(c.animation);
        d->SetFormat(c.format);
        EXPECT_EQ(d->Label1->text().toStdString(), c.preview) << c.format << c.range;
        EXPECT_EQ(d->numbered, c.numbered) << c.format << c.range;
    }
    // AVI never takes the current page only.
    d->RadioButton1->setChecked(true);
    d->SetFormat(TQuillExportForm::fmtAVI);
    EXPECT_TRUE(d->RadioButton2->isChecked());
    EXPECT_FALSE(d->RadioButton1->isEnabled());
    // JPEG starts at quality 70.
    d->SetFormat(TQuillExportForm::fmtJPEG);
    EXPECT_EQ(d->TrackBar1->value(), 70);
    EXPECT_EQ(d->Edit5->text(), "70");
    // Bad ranges disable Output, silently while typing.
    ScriptedPrompt prompt;
    // Pages 2 to 7 in steps of 2 are 2, 4 and 6, so GetPageNumber returns 3. It hands back `first`
    // counted from zero, so the typed 2 comes out as 1.
    From(*d, "2", "7", "2");
    int first, last, step;
    EXPECT_EQ(d->GetPageNumber(first, last, step), 3);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(d->Button1->isEnabled());
    // With seven pages these are, in turn, an end past the last page, a start after the end, a
    // step of zero, an empty start and a page number below 1. Each one alone has to disable the
    // button.
    for (auto [a, b, c] : {std::tuple{"1", "8", "1"}, {"5", "4", "1"}, {"1", "7", "0"},
                           {"", "7", "1"}, {"0", "7", "1"}}) {
        From(*d, a, b, c);
        EXPECT_FALSE(d->Button1->isEnabled()) << a << " " << b << " " << c;
    }
    // The range is still the bad one from the last round here. Once it is repaired below, the
    // empty resolution alone must keep the button disabled, which shows that both inputs are part
    // of the check.
    d->LabeledEdit1->setText("");
    EXPECT_TRUE(prompt.asked.empty()); // no "Invalid page number" while typing
    From(*d, "1", "7", "1");
    EXPECT_FALSE(d->Button1->isEnabled()); // the resolution is empty
    d->LabeledEdit1->setText("96");
    EXPECT_TRUE(d->Button1->isEnabled());
}

// Where each control of the dialog sits, and the dialog's own size.
std::vector<QRect> Places(TQuillExportForm& d) {
    // A format change only marks the layout as stale. Activating it and handling pending events
    // brings the positions up to date before they are read.
    d.layout()->activate();
    QApplication::processEvents();
    std::vector<QRect> v{d.rect()};
    // A widget counts only if it and its parent are both visible. Positions are mapped to the
    // dialog, so widgets in different group boxes can be compared with one another.
    for (QWidget* w : d.findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() && w->parentWidget()->isVisible())
            v.emplace_back(w->mapTo(&d, QPoint(0, 0)), w->size());
    return v;
}

// "Current page" gives way to "All pages" only while the video is chosen: a
// user who leaves it for another format gets the single page back, unless
// they chose a range themselves in between.
TEST(ExportDialog, RangeReturnsAfterTheVideoFormat) {
    ExportFixture f;
    for (const int then : {int(TQuillExportForm::fmtBMP), int(TQuillExportForm::fmtJPEG),
                           int(TQuillExportForm::fmtPostScript), int(TQuillExportForm::fmtGIF)}) {
        // Cases 0 and 2 differ only in one click on a button that is already checked. The dialog
        // must treat that click as the user's own choice and keep "All pages", although the
        // checked state does not change.
        for (const int chosen : {0, 2, 3}) { // 0: none; 2: "All pages"; 3: "From"
            auto d = f.Dialog();
            d->formatButtons[TQuillExportForm::fmtAVI]->click();
            ASSERT_TRUE(d->RadioButton2->isChecked());
            if (chosen == 2) d->RadioButton2->click();
            if (chosen == 3) d->RadioButton3->click();
            d->formatButtons[then]->click();
            EXPECT_TRUE(d->RadioButton1->isEnabled()) << then;
            QRadioButton* expected = chosen == 3   ? d->RadioButton3
                                     : chosen == 2 ? d->RadioButton2
                                                   : d->RadioButton1;
            EXPECT_TRUE(expected->isChecked()) << then << " " << chosen;
            // The page fields follow the "From" button, so restoring another range must disable
            // them as well.
            EXPECT_EQ(d->Edit2->isEnabled(), chosen == 3) << then << " " << chosen;
            if (chosen == 0) {
                // The array is indexed by the format constant, so its order has to match BMP,
                // JPEG, PostScript and GIF as 0 to 3. The suffixes are those of a single page, not
                // the "_#" forms.
                const char* suffix[] = {".bmp", ".jpg", ".PS", ".GIF"};
                EXPECT_EQ(d->Label1->text().toStdString(), suffix[then]) << then;
                EXPECT_FALSE(d->numbered) << then;
            }
        }
    }
    // What the user meant reaches the file: one page of PostScript.
    ScriptedPrompt prompt;
    // The scripted answer is there in case a question comes up. The check that `asked` is empty at
    // the end shows it was never needed.
    prompt.answer(platform::resOK);
    auto d = f.Dialog();
    d->formatButtons[TQuillExportForm::fmtAVI]->click();
    d->formatButtons[TQuillExportForm::fmtPostScript]->click();
    d->Button1Click();
    const std::string ps = Slurp(f.At("doc.PS"));
    size_t pages = 0;
    // The colon in the search text keeps the "%%Pages:" line of the header from being counted.
    // Moving on by one character after each hit lets the search find the next one.
    for (size_t at = 0; (at = ps.find("%%Page:", at)) != std::string::npos; ++at)
        ++pages;
    EXPECT_EQ(pages, 1u);
    EXPECT_TRUE(prompt.asked.empty());
}

// Compares rectangles before and after format changes, with the layout brought up to date each
// time. A control that moves or changes size by one pixel fails the comparison.
TEST(ExportDialog, ControlsKeepTheirPlaceAcrossFormats) {
    ExportFixture f;
    auto d = f.Dialog();
    const QPoint allPages = d->RadioButton2->mapTo(d.get(), QPoint(0, 0));
    // The controls every format shows stay where they are.
    std::vector<QWidget*> always{d->RadioButton1, d->RadioButton2, d->RadioButton3, d->Edit2, d->Edit3,
                                 d->Edit4,        d->Button1,      d->Button2,      d->Edit1, d->Label1};
    for (QRadioButton* r : d->formatButtons) always.push_back(r);
    // Places is called here for its layout pass alone and its result is dropped. The controls are
    // measured after it, so their rectangles belong to the format just set.
    auto at = [&] {
        std::vector<QRect> v{d->rect()};
        Places(*d);
        for (QWidget* w : always) v.emplace_back(w->mapTo(d.get(), QPoint(0, 0)), w->size());
        return v;
    };
    const std::vector<QRect> start = at();
    // No format follows itself, so each step is a real change. PostScript, which shows neither
    // option group, is reached from both BMP and GIF to catch space that collapses when a group is
    // hidden.
    for (int fmt : {TQuillExportForm::fmtPostScript, TQuillExportForm::fmtAVI, TQuillExportForm::fmtJPEG,
                    TQuillExportForm::fmtGIF, TQuillExportForm::fmtPostScript, TQuillExportForm::fmtBMP}) {
        d->SetFormat(fmt);
        EXPECT_EQ(at(), start) << fmt;
    }
    d->SetFormat(TQuillExportForm::fmtPostScript);
    Places(*d);
    EXPECT_EQ(d->RadioButton2->mapTo(d.get(), QPoint(0, 0)), allPages);
    EXPECT_FALSE(d->option1->isVisible());
    EXPECT_FALSE(d->option2->isVisible());
    // The two option groups take turns in one place.
    d->SetFormat(TQuillExportForm::fmtBMP);
    Places(*d);
    // Only the top left corner is compared below, since the two groups may differ in size but must
    // start at the same point.
    const QRect first(d->option1->mapTo(d.get(), QPoint(0, 0)), d->option1->size());
    d->SetFormat(TQuillExportForm::fmtAVI);
    Places(*d);
    EXPECT_EQ(QRect(d->option2->mapTo(d.get(), QPoint(0, 0)), d->option2->size()).topLeft(), first.topLeft());
    // A window of one page hides "AVI" without moving the other formats.
    ExportFixture one(1);
    auto d1 = one.Dialog();
    Places(*d1);
    EXPECT_FALSE(d1->formatButtons[TQuillExportForm::fmtAVI]->isVisible());
    // Indices 0 to 3 are the formats other than AVI. The one-page dialog is compared with the
    // seven-page one, so a hidden AVI button must still hold its space.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d1->formatButtons[k]->mapTo(d1.get(), QPoint(0, 0)),
                  d->formatButtons[k]->mapTo(d.get(), QPoint(0, 0)))
            << k;
}

// Exports through the dialog and reads each file back. The blocks share one folder and build on
// one another: the single-page GIF written first is what makes the animated GIF ask about
// overwriting later.
TEST(ExportDialog, NamesAndSizes) {
    ExportFixture f;
    {
        auto d = f.Dialog(); // BMP, current page (page 1)
        d->Button1Click();
    }
    QImage bmp(QString::fromStdString(f.At("doc.bmp").string()));
    ASSERT_FALSE(bmp.isNull());
    // The page of 297 x 210 mm at 96 dots per inch is 297 / 25.4 * 96 = 1122.5 by 793.7 pixels,
    // and the fraction is cut off. At 300 dots per inch the same sum gives 3507 by 2480 for the
    // JPEG below.
    EXPECT_EQ(bmp.size(), QSize(1122, 793));
    // Pixel (200, 600) lies about 53 mm from the left and 51 mm from the bottom, inside the
    // coloured block, because page coordinates run upwards from the lower edge. The mask drops the
    // alpha byte, so just the colour is compared.
    EXPECT_EQ(bmp.pixel(200, 600) & 0xFFFFFF, qRgb(0, 127, 255) & 0xFFFFFF);
    {
        auto d = f.Dialog();
        From(*d, "2", "7", "2");
        d->Button1Click();
    }
    // The number in a name is the page number, not a running count: the second file of this range
    // is doc_4, not doc_2 or doc_3.
    for (int k : {2, 4, 6}) EXPECT_TRUE(fs::exists(f.At("doc_" + std::to_string(k) + ".bmp"))) << k;
    for (int k : {1, 3, 5, 7}) EXPECT_FALSE(fs::exists(f.At("doc_" + std::to_string(k) + ".bmp"))) << k;
    QImage p4(QString::fromStdString(f.At("doc_4.bmp").string()));
    EXPECT_EQ(p4.pixel(200, 600) & 0xFFFFFF, qRgb(76, 127, 178) & 0xFFFFFF);
    {
        auto d = f.Dialog();
        d->SetFormat(TQuillExportForm::fmtJPEG);
        d->LabeledEdit1->setText("300");
        d->TrackBar1->setValue(0); // written as quality 1
        d->Button1Click();
    }
    QImage jpg(QString::fromStdString(f.At("doc.jpg").string()));
    EXPECT_EQ(jpg.size(), QSize(3507, 2480));
    {
        auto d = f.Dialog();
        d->SetFormat(TQuillExportForm::fmtGIF);
        d->Button1Click();
    }
    QImageReader one(QString::fromStdString(f.At("doc.GIF").string()));
    EXPECT_EQ(one.imageCount(), 1);
    EXPECT_EQ(one.size(), QSize(1122, 793));
    {
        auto d = f.Dialog();
        d->RadioButton2->click();
        d->SetFormat(TQuillExportForm::fmtGIF);
        EXPECT_TRUE(d->CheckBox1->isEnabled());
        d->Button1Click();
    }
    // The animation box was left unchecked, so all pages give seven still files with the
    // lower-case suffix. These names do not clash with the doc.GIF written before.
    for (int k = 1; k <= 7; ++k) EXPECT_TRUE(fs::exists(f.At("doc_" + std::to_string(k) + ".gif")));
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK); // overwrite doc.GIF
        auto d = f.Dialog();
        d->RadioButton2->click();
        d->SetFormat(TQuillExportForm::fmtGIF);
        d->CheckBox1->click();
        d->Button1Click();
        EXPECT_EQ(prompt.texts(),
                  std::vector<std::string>{f.At("doc.GIF").string() + " already exists. Overwrite?"});
    }
    QImageReader anim(QString::fromStdString(f.At("doc.GIF").string()));
    EXPECT_EQ(anim.imageCount(), 7);
    // Frame 5 shows page 5's colour.
    QImage frame;
    // Each read() moves on to the next frame, so the fifth call leaves page 5 in `frame`. Its k is
    // 4, which gives red 0.4 * 255 = 102 and blue 0.6 * 255 = 153.
    for (int k = 0; k < 5; ++k) frame = anim.read();
    ASSERT_FALSE(frame.isNull());
    const QRgb c = frame.pixel(200, 600);
    // GIF stores colours through a palette, so a difference of 2 is allowed here, while the BMP
    // pixels above must match exactly.
    EXPECT_NEAR(qRed(c), 102, 2);
    EXPECT_NEAR(qBlue(c), 153, 2);
    {
        auto d = f.Dialog();
        d->SetFormat(TQuillExportForm::fmtPostScript);
        d->RadioButton2->click();
        d->Button1Click();
    }
    const std::string ps = Slurp(f.At("doc.PS"));
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the file starts with this header.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(ps.find("%%Page: 7\r\n"), std::string::npos);
}

TEST(ExportDialog, OverwriteQuestionsForNumberedFiles) {
    ExportFixture f;
    auto mark = [&](int k) {
        std::ofstream(f.At("doc_" + std::to_string(k) + ".bmp")) << "old";
    };
    // A missing file also counts as not old, because Slurp then returns an empty string. Where a
    // file has to be newly written, the test therefore checks that it exists too.
    auto isOld = [&](int k) { return Slurp(f.At("doc_" + std::to_string(k) + ".bmp")) == "old"; };
    // Exports pages 2, 4 and 6 with the answers already queued in `prompt`, and returns the
    // questions asked. The dialog is destroyed on return, so each run starts from a new one.
    auto run = [&](ScriptedPrompt& prompt) {
        auto d = f.Dialog();
        From(*d, "2", "7", "2");
        d->Button1Click();
        return prompt.texts();
    };
    const std::string q2 = f.At("doc_2.bmp").string() + " already exists. Overwrite?";
    // Yes to All: one question, every existing file overwritten.
    for (int k : {2, 4, 6}) mark(k);
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resYesToAll);
        EXPECT_EQ(run(prompt), std::vector<std::string>{q2});
        // The buttons are bit flags. Masking with btnNoToAll and comparing with the same value
        // shows that the question for several files offers that button, whatever others it has.
        EXPECT_EQ(prompt.asked[0].buttons & platform::btnNoToAll, unsigned(platform::btnNoToAll));
        for (int k : {2, 4, 6}) EXPECT_FALSE(isOld(k)) << k;
    }
    // No to All: one question, existing files kept, new names still written.
    for (int k : {2, 6}) mark(k);
    // The previous block wrote doc_4.bmp, so it has to be removed to stand for a new name between
    // two existing files. "No to All" may skip just the files that exist.
    fs::remove(f.At("doc_4.bmp"));
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resNoToAll);
        EXPECT_EQ(run(prompt), std::vector<std::string>{q2});
        EXPECT_TRUE(isOld(2));
        EXPECT_TRUE(isOld(6));
        EXPECT_TRUE(fs::exists(f.At("doc_4.bmp")));
        EXPECT_FALSE(isOld(4));
    }
    // No then Yes: asked for each existing file.
    for (int k : {2, 4, 6}) mark(k);
    {
        ScriptedPrompt prompt;
        // The answers are used up in the order of the questions, so they belong to pages 2, 4 and
        // 6. After the first "No" the output must go on to the next page.
        prompt.answer(platform::resNo);
        prompt.answer(platform::resYes);
        prompt.answer(platform::resNo);
        EXPECT_EQ(run(prompt).size(), 3u);
        EXPECT_TRUE(isOld(2));
        EXPECT_FALSE(isOld(4));
        EXPECT_TRUE(isOld(6));
    }
    // Cancel ends the output; the dialog closes.
    for (int k : {2, 4, 6}) mark(k);
    // With doc_2.bmp gone, page 2 is written without a question. The first question is then about
    // page 4, and cancelling there must leave pages 4 and 6 untouched.
    fs::remove(f.At("doc_2.bmp"));
    {
        ScriptedPrompt prompt;
        prompt.answer(platform::resCancel);
        auto d = f.Dialog();
        From(*d, "2", "7", "2");
        d->Button1Click();
        EXPECT_EQ(prompt.texts().size(), 1u);
        EXPECT_FALSE(isOld(2)); // written before the question
        EXPECT_TRUE(isOld(4));
        EXPECT_TRUE(isOld(6));
        EXPECT_FALSE(d->isVisible());
    }
}

TEST(ExportDialog, WriteFailureNamesThePath) {
    ExportFixture f;
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    auto d = f.Dialog();
    // The folder is set to one that does not exist, so opening the output file must fail. The
    // message has to show the full path with the file name, and it goes through the prompt, which
    // needs an answer.
    d->folder = (f.dir / "missing").string() + "/";
    d->Button1Click();
    EXPECT_EQ(prompt.texts(),
              std::vector<std::string>{"Unable to write " + (f.dir / "missing" / "doc.bmp").string()});
}

// The values as ffprobe prints them. Frame count and rate stay text, for example "6" and "12/1"; a
// field that is absent gives an empty string or a size of 0, so a failed probe fails the
// comparisons that follow.
struct Probe {
    std::string codec, frames;
    int width = 0, height = 0;
    std::string rate;
};

Probe FfProbe(const fs::path& file) {
    // With -count_frames ffprobe decodes the stream and counts what it gets, so the number does
    // not merely repeat what the file header claims.
    const std::string out = Shell("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                                  "-of default=noprint_wrappers=1 '" + file.string() + "'");
    Probe p;
    // Cuts the value out of a "key=value" line. For "width=64" the text starts 6 characters after
    // the match and runs to the line end, which leaves "64".
    auto field = [&](const std::string& key) {
        const size_t at = out.find(key + "=");
        if (at == std::string::npos) return std::string();
        const size_t e = out.find('\n', at);
        return out.substr(at + key.size() + 1, e - at - key.size() - 1);
    };
    p.codec = field("codec_name");
    p.frames = field("nb_read_frames");
    p.rate = field("r_frame_rate");
    p.width = std::atoi(field("width").c_str());
    p.height = std::atoi(field("height").c_str());
    return p;
}

// Chooses `codec` with `options` in place of the "Compressor" dialog.
void ChooseCompressor(const std::string& codec, RVideoOptions options = {}) {
    // The chooser is shared by all dialogs and stays set after the test that set it, so a test
    // that exports a video installs its own first. The lambda outlives this call and therefore
    // captures by value.
    TQuillExportForm::CompressorChooser() = [codec, options](QWidget*, QSize, RAviChoice& c) {
        for (const RVideoCodec& k : AviCodecs())
            if (k.name == codec) c = {k, options};
        // If the codec is not in the list, `c` was not set to it and the result is false, which
        // the dialog treats as a cancelled choice.
        return c.codec.name == codec;
    };
}

bool HasCodec(const std::string& name) {
    for (const RVideoCodec& k : AviCodecs())
        if (k.name == name) return true;
    return false;
}

// Pages with fine detail, so compression has something to keep or drop.
void DetailedPages(ExportFixture& f, int count) {
    for (int k = 0; k < count; ++k) {
        RQuillPage* p = f.form->plsizeEx(297, 210, "MM");
        for (int i = 0; i < 60; ++i) {
            p->plotEx(5 + 4.7 * i, 5, 3);
            // The 2 * k term shifts these points from page to page, so successive frames differ
            // and a frame predicted from the one before still has something to store.
            p->plotEx(290 - 3.1 * i + 2 * k, 205 - 1.3 * i, 2);
        }
        p->symbolEx(20, 100, 12, "Page text " + std::to_string(k), 0, 11);
        p->plexitEx();
    }
    f.form->SetInteractiveMode(1);
}

// Writes pages `from`..`to` as <name>.AVI with the frame size and rate given.
fs::path ExportAvi(ExportFixture& f, const std::string& name, const char* from, const char* to,
                   const char* w = "64", const char* h = "48", const char* fps = "12") {
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    auto d = f.Dialog();
    d->Edit1->setText(QString::fromStdString(name));
    d->SetFormat(TQuillExportForm::fmtAVI);
    // The range is set after the format, because choosing AVI switches "Current page" to "All
    // pages". The step is fixed at 1, so the frame count is to - from + 1.
    From(*d, from, to, "1");
    d->LabeledEdit2->setText(w);
    d->LabeledEdit3->setText(h);
    d->LabeledEdit4->setText(fps);
    d->Button1Click();
    // Exactly one message is expected, so the target must not exist yet: an overwrite question
    // would add a second text. Callers give each video a name of its own.
    EXPECT_EQ(prompt.texts(), std::vector<std::string>{"AVI File Completed"}) << name;
    return f.At(name + ".AVI");
}

// One value per line of an ffprobe listing of the video stream's `entry`.
std::vector<std::string> ProbeList(const fs::path& file, const std::string& entry) {
    const std::string section = entry.substr(0, entry.find('='));
    const std::string out = Shell("ffprobe -v error -select_streams v:0 -show_entries " + entry +
                                  " -of csv=p=0 '" + file.string() + "'");
    std::vector<std::string> v;
    size_t at = 0;
    // Takes one line per round and skips empty ones. Text after the last line break is ignored, as
    // ffprobe ends each entry with one.
    for (size_t e; (e = out.find('\n', at)) != std::string::npos; at = e + 1)
        if (e > at) v.push_back(out.substr(at, e - at));
    return v;
}

TEST(ExportDialog, CompressorChoice) {
    const auto& codecs = AviCodecs();
    ASSERT_GE(codecs.size(), 3u);
    EXPECT_EQ(codecs[0].name, "Full Frames (Uncompressed)");
    EXPECT_EQ(codecs[0].fourcc, "DIB ");
    EXPECT_TRUE(HasCodec("Motion JPEG"));
    EXPECT_TRUE(HasCodec("MPEG-4 Part 2"));
    // H.264 exactly when the FFmpeg on this machine has a software encoder for it.
    if (!Shell("command -v ffmpeg").empty()) {
        const std::string encoders = Shell("ffmpeg -hide_banner -encoders 2>/dev/null");
        // Comparing the two truth values checks both directions: H.264 must be listed if an
        // encoder is there and must be absent if not. The spaces around the names keep longer ones
        // such as libx264rgb from matching.
        EXPECT_EQ(HasCodec("H.264"), encoders.find(" libx264 ") != std::string::npos ||
                                         encoders.find(" libopenh264 ") != std::string::npos);
    }
    TCompressorDialog d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Compressor");
    EXPECT_EQ(d.Compressor->count(), static_cast<int>(codecs.size()));
    EXPECT_EQ(d.Compressor->currentIndex(), 0); // uncompressed preselected
    struct Case {
        const char* codec;
        bool quality, keyFrames, dataRate;
    };
    // The flags say which settings each compressor takes. Uncompressed video takes none, and
    // Motion JPEG has no key frame setting because each of its frames is compressed on its own.
    for (const Case& c : {Case{"Full Frames (Uncompressed)", false, false, false},
                          Case{"Motion JPEG", true, false, true}, Case{"MPEG-4 Part 2", true, true, true}}) {
        d.Compressor->setCurrentText(c.codec);
        EXPECT_EQ(d.Quality->isEnabled(), c.quality) << c.codec;
        EXPECT_EQ(d.KeyFrames->isEnabled(), c.keyFrames) << c.codec;
        EXPECT_EQ(d.DataRate->isEnabled(), c.dataRate) << c.codec;
    }
    d.Compressor->setCurrentText("MPEG-4 Part 2");
    EXPECT_FALSE(d.KeyFrameEvery->isEnabled());
    d.KeyFrames->setChecked(true);
    EXPECT_TRUE(d.KeyFrameEvery->isEnabled());
    d.KeyFrameEvery->setValue(4);
    d.Quality->setValue(30);
    RAviChoice c = d.Choice();
    EXPECT_EQ(c.codec.name, "MPEG-4 Part 2");
    EXPECT_EQ(c.options.quality, 30);
    EXPECT_EQ(c.options.keyFrameEvery, 4);
    EXPECT_EQ(c.options.dataRate, 0); // unchecked
    d.DataRate->setChecked(true);
    d.DataRateValue->setValue(50);
    EXPECT_EQ(d.Choice().options.dataRate, 50);
    // Settings a compressor does not take are not passed on.
    d.Compressor->setCurrentText("Full Frames (Uncompressed)");
    c = d.Choice();
    // The values for "not set" differ: -1 for the quality, since 0 could be a real setting, and 0
    // for the key frame interval and the data rate.
    EXPECT_EQ(c.options.quality, -1);
    EXPECT_EQ(c.options.keyFrameEvery, 0);
    EXPECT_EQ(c.options.dataRate, 0);
}

TEST(ExportDialog, AviWithEachCompressor) {
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    ExportFixture f;
    // Maps each compressor's name in the dialog to the codec name ffprobe reports. The lookup uses
    // at(), which throws for a name not in the map, so a compressor added to AviCodecs() needs an
    // entry here.
    const std::map<std::string, std::string> probed = {{"Full Frames (Uncompressed)", "rawvideo"},
                                                       {"Motion JPEG", "mjpeg"},
                                                       {"MPEG-4 Part 2", "mpeg4"},
                                                       {"H.264", "h264"}};
    int n = 0;
    for (const RVideoCodec& codec : AviCodecs()) {
        // The three options are quality, key frame interval and data rate in that order, so this
        // asks for quality 50 and leaves the other two unset.
        ChooseCompressor(codec.name, {50, 0, 0});
        const std::string name = "v" + std::to_string(n++);
        const fs::path avi = ExportAvi(f, name, "2", "7");
        ASSERT_TRUE(fs::exists(avi)) << codec.name;
        // The working file must be gone once the video is complete.
        EXPECT_FALSE(fs::exists(avi.string() + ".part"));
        const Probe p = FfProbe(avi);
        EXPECT_EQ(p.codec, probed.at(codec.name)) << codec.name;
        EXPECT_EQ(p.frames, "6") << codec.name;
        EXPECT_EQ(p.width, 64) << codec.name;
        EXPECT_EQ(p.height, 48) << codec.name;
        EXPECT_EQ(p.rate, "12/1") << codec.name;
        // The stream header names the chosen compressor.
        const std::string bytes = Slurp(avi);
        const size_t strh = bytes.find("strh");
        ASSERT_NE(strh, std::string::npos);
        // A chunk starts with a four-byte name and a four-byte size, so the stream header's data
        // begins 8 bytes after "strh". Its first two fields are the stream type "vids" and the
        // four-character code of the compressor.
        EXPECT_EQ(bytes.substr(strh + 8, 8), "vids" + codec.fourcc) << codec.name;
        // For uncompressed frames the stream format holds a compression value of 0 instead of a
        // code, which ffprobe prints as four zero bytes. The "DIB " code appears only in the
        // stream header.
        EXPECT_EQ(ProbeList(avi, "stream=codec_tag_string").at(0),
                  codec.Uncompressed() ? "[0][0][0][0]" : codec.fourcc)
            << codec.name;
    }
    // Cancelling the compressor choice writes nothing, silently.
    TQuillExportForm::CompressorChooser() = [](QWidget*, QSize, RAviChoice&) { return false; };
    ScriptedPrompt prompt;
    auto d = f.Dialog();
    d->Edit1->setText("none");
    d->SetFormat(TQuillExportForm::fmtAVI);
    d->Button1Click();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(fs::exists(f.At("none.AVI")));
}

TEST(ExportDialog, AviKeyFrameInterval) {
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    // The fixture starts without pages, so the detailed pages are the only ones and the range 1 to
    // 7 covers exactly them.
    ExportFixture f(0);
    DetailedPages(f, 7);
    for (const char* codec : {"MPEG-4 Part 2", "H.264"}) {
        if (!HasCodec(codec)) continue;
        ChooseCompressor(codec, {60, 3, 0});
        const fs::path avi = ExportAvi(f, codec[0] == 'M' ? "mpeg4" : "h264", "1", "7");
        // Decoded frames and the file's index agree: a key frame every third frame.
        const std::vector<std::string> key = {"1", "0", "0", "1", "0", "0", "1"};
        std::vector<std::string> frames;
        // Only the first character is kept, because the listing may add further fields or
        // separators after the flag. The packet flags below are read the same way, with a leading
        // K for a key frame.
        for (const std::string& s : ProbeList(avi, "frame=key_frame")) frames.push_back(s.substr(0, 1));
        EXPECT_EQ(frames, key) << codec;
        std::vector<std::string> flags;
        for (const std::string& s : ProbeList(avi, "packet=flags")) flags.push_back(s.substr(0, 1) == "K" ? "1" : "0");
        EXPECT_EQ(flags, key) << codec;
    }
}

TEST(ExportDialog, AviLowerQualityOrDataRateGivesSmallerFile) {
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    ExportFixture f(0);
    DetailedPages(f, 3);
    struct Case {
        const char* codec;
        RVideoOptions small, large;
    };
    int n = 0;
    // Each row pairs settings for a small and a large file. The quality rows leave the data rate
    // unset; the rate rows keep quality 90 in both, so the change from 4 to 400 KB/s is the only
    // cause of a difference.
    for (const Case& c : {Case{"Motion JPEG", {10, 0, 0}, {90, 0, 0}}, Case{"MPEG-4 Part 2", {10, 0, 0}, {90, 0, 0}},
                          Case{"MPEG-4 Part 2", {90, 0, 4}, {90, 0, 400}}, Case{"H.264", {10, 0, 0}, {90, 0, 0}},
                          Case{"H.264", {90, 0, 4}, {90, 0, 400}}}) {
        if (!HasCodec(c.codec)) continue;
        uintmax_t size[2];
        for (int k = 0; k < 2; ++k) {
            ChooseCompressor(c.codec, k == 0 ? c.small : c.large);
            // The frames are larger than the default 64 x 48, so that the fine lines survive
            // scaling and the settings have a visible effect on size.
            const fs::path avi = ExportAvi(f, "q" + std::to_string(n++), "1", "3", "320", "240");
            EXPECT_EQ(FfProbe(avi).frames, "3") << c.codec;
            size[k] = fs::file_size(avi);
        }
        // The larger file must be more than one and a half times the smaller: 1000 bytes against
        // anything above 1500. A slight difference, such as one in the headers, does not pass.
        EXPECT_LT(size[0] * 3 / 2, size[1]) << c.codec << " " << size[0] << " " << size[1];
    }
}

// The files of a folder, by name.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to make them comparable
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// The chooser lists every compressor but lets the user pick only those that
// take the frame size, and the data rate only as far as the compressor goes.
TEST(ExportDialog, CompressorOffersWhatTheEncoderTakes) {
    struct Case {
        const char* codec;
        int width, height;
        bool offered;
    };
    // The rows sit on both sides of each limit: MPEG-4 Part 2 takes 8191 pixels a side but not
    // 8192, and H.264 needs width and height to be even. Uncompressed video takes even the largest
    // size here.
    const Case cases[] = {
        {"Full Frames (Uncompressed)", 641, 481, true},
        {"Full Frames (Uncompressed)", 16384, 16384, true},
        {"Motion JPEG", 641, 481, true},
        {"Motion JPEG", 16384, 16384, false},
        {"MPEG-4 Part 2", 641, 481, true},
        {"MPEG-4 Part 2", 8191, 64, true},
        {"MPEG-4 Part 2", 8192, 64, false},
        {"MPEG-4 Part 2", 16384, 16384, false},
        {"H.264", 640, 480, true},
        {"H.264", 641, 480, false},
        {"H.264", 640, 481, false},
        {"H.264", 16384, 16384, false},
    };
    for (const Case& c : cases) {
        if (!HasCodec(c.codec)) continue;
        TCompressorDialog d(nullptr, QSize(c.width, c.height));
        const int at = d.Compressor->findText(c.codec);
        ASSERT_GE(at, 0) << c.codec;
        // Whether a single entry can be picked is a property of the model's item, not of the combo
        // box, so the test needs the item model behind it.
        const auto* model = qobject_cast<QStandardItemModel*>(d.Compressor->model());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->item(at)->isEnabled(), c.offered)
            << c.codec << " " << c.width << "x" << c.height;
        EXPECT_EQ(model->item(at)->toolTip().isEmpty(), c.offered) << c.codec; // why not
    }
    // The data rate reaches what each compressor accepts: its largest value
    // makes a video that ffprobe reads, at the slowest frame rate too.
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    ExportFixture f(3);
    int n = 0;
    for (const RVideoCodec& codec : AviCodecs()) {
        if (!codec.dataRate) continue;
        TCompressorDialog d(nullptr, QSize(64, 48));
        d.Compressor->setCurrentText(QString::fromStdString(codec.name));
        d.DataRate->setChecked(true);
        // The maximum is read from the control, so the test follows whatever limit the dialog sets
        // for each compressor instead of repeating the number.
        d.DataRateValue->setValue(d.DataRateValue->maximum());
        const RAviChoice choice = d.Choice();
        ASSERT_GT(choice.options.dataRate, 0) << codec.name;
        ChooseCompressor(codec.name, choice.options);
        const fs::path avi = ExportAvi(f, "rate" + std::to_string(n++), "1", "3", "64", "48", "1");
        EXPECT_EQ(FfProbe(avi).frames, "3")
            << codec.name << " at " << choice.options.dataRate << " KB/s";
    }
}

// The chooser learns the frame size the video will have.
TEST(ExportDialog, CompressorChooserGetsTheFrameSize) {
    ExportFixture f(2);
    QSize seen;
    // Returning false cancels the export after the size has been noted, so no video is encoded and
    // no file may appear. An odd size that differs from the defaults shows that the typed values
    // are passed on.
    TQuillExportForm::CompressorChooser() = [&seen](QWidget*, QSize frame, RAviChoice&) {
        seen = frame;
        return false;
    };
    auto d = f.Dialog();
    d->SetFormat(TQuillExportForm::fmtAVI);
    d->LabeledEdit2->setText("641");
    d->LabeledEdit3->setText("359");
    d->Button1Click();
    EXPECT_EQ(seen, QSize(641, 359));
    EXPECT_FALSE(fs::exists(f.At("doc.AVI")));
}

// An encoder that still refuses its settings says so, with its own reason,
// and no file is left behind.
TEST(ExportDialog, AviEncoderRefusalIsShown) {
    ExportFixture f(2);
    // One refused combination of compressor, frame size, rate and options, with a piece of the
    // message expected for it.
    struct Case {
        const char* codec;
        const char* width;
        const char* height;
        const char* fps;
        RVideoOptions options;
        const char* reason; // as libavcodec words it
    };
    // Sizes known beforehand are refused in the chooser's words, the rest in
    // libavcodec's.
    const Case cases[] = {
        {"MPEG-4 Part 2", "8192", "64", "30", {50, 0, 0}, "takes at most 8191 pixels a side"},
        {"MPEG-4 Part 2",
         "16384",
         "16384",
         "30",
         {50, 0, 0},
         "Picture size 16384x16384 is invalid"},
        {"MPEG-4 Part 2", "64", "48", "2", {50, 0, 524288}, "VBV buffer too small for bitrate"},
        {"Motion JPEG", "64", "48", "1", {50, 0, 1000000}, "VBV buffer too small for bitrate"},
        {"Motion JPEG", "16384", "16384", "30", {50, 0, 0}, "Picture size 16384x16384 is invalid"},
        {"H.264", "65", "48", "30", {50, 0, 0}, "needs an even width and height"},
        {"H.264", "64", "49", "30", {50, 0, 0}, "needs an even width and height"},
        {"H.264", "16384", "16384", "30", {50, 0, 0}, "Picture size 16384x16384 is invalid"},
    };
    for (const Case& c : cases) {
        if (!HasCodec(c.codec)) continue;
        // The scripted chooser stands in for the real one, which would not offer these sizes, so
        // the refused settings get as far as the encoder.
        ChooseCompressor(c.codec, c.options);
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        auto d = f.Dialog();
        d->SetFormat(TQuillExportForm::fmtAVI);
        d->LabeledEdit2->setText(c.width);
        d->LabeledEdit3->setText(c.height);
        d->LabeledEdit4->setText(c.fps);
        d->Button1Click();
        ASSERT_EQ(prompt.texts().size(), 1u) << c.codec << " " << c.width << "x" << c.height;
        const std::string said = prompt.texts()[0];
        EXPECT_EQ(said.rfind(std::string("Unable to compress with ") + c.codec + ": ", 0), 0u)
            << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // The folder must be empty, which covers both the target and any working file. It also
        // means each row starts from a clean folder.
        EXPECT_EQ(Listing(f.dir), std::vector<std::string>{}) << c.codec;
    }
}

// The video's working file is a name of its own: a file the user keeps
// beside the target under the old fixed working name stays as it was.
TEST(ExportDialog, AviLeavesOtherFilesAlone) {
    ExportFixture f(3);
    ChooseCompressor("Full Frames (Uncompressed)");
    const fs::path mine = f.At("doc.AVI.part");
    {
        std::ofstream out(mine, std::ios::binary);
        out << "the user's own file";
    }
    ExportAvi(f, "doc", "1", "3");
    EXPECT_EQ(Slurp(mine), "the user's own file");
    // The complete listing shows more than the unchanged text: the finished video and the user's
    // file are there, and no working file under another name is left over.
    EXPECT_EQ(Listing(f.dir), (std::vector<std::string>{"doc.AVI", "doc.AVI.part"}));
    if (!Shell("command -v ffprobe").empty()) {
        EXPECT_EQ(FfProbe(f.At("doc.AVI")).frames, "3");
    }
}

TEST(ExportDialog, AviHeaderAgreesWithItsFrames) {
    ExportFixture f;
    ChooseCompressor("Full Frames (Uncompressed)");
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    auto d = f.Dialog();
    d->SetFormat(TQuillExportForm::fmtAVI);
    // A row of 33 pixels at 3 bytes takes 99 bytes, so one byte of padding is needed. An odd width
    // is what makes a missing padding byte show up in the sizes below.
    d->LabeledEdit2->setText("33"); // rows padded to 4 bytes: 100 bytes a row
    d->LabeledEdit3->setText("20");
    d->Button1Click();
    const std::string avi = Slurp(f.At("doc.AVI"));
    ASSERT_GT(avi.size(), 300u);
    // Puts four bytes together with the lowest first, as RIFF stores its numbers. The step through
    // uint8_t stops bytes above 127 from being widened as negative values.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(avi[at])) | uint32_t(uint8_t(avi[at + 1])) << 8 |
               uint32_t(uint8_t(avi[at + 2])) << 16 | uint32_t(uint8_t(avi[at + 3])) << 24;
    };
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    // The RIFF size leaves out the eight bytes of the name and of the size field itself.
    EXPECT_EQ(u32(4), avi.size() - 8);
    const size_t strf = avi.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // After the chunk's 8-byte head comes the bitmap header, with the bits per pixel at offset 14
    // as a 16-bit number. The mask cuts off the next field, which the 32-bit read takes in as
    // well.
    EXPECT_EQ(u32(strf + 8 + 14) & 0xFFFF, 24u); // bits per pixel
    EXPECT_EQ(u32(strf + 8 + 20), 100u * 20u);   // image size
    const size_t frame = avi.find("00db");
    ASSERT_NE(frame, std::string::npos);
    // The frame chunk's own size must equal the image size given in the header: 20 rows of 100
    // bytes.
    EXPECT_EQ(u32(frame + 4), 2000u);
    EXPECT_NE(avi.find("strn"), std::string::npos);
    EXPECT_NE(avi.find("Video"), std::string::npos);
    const size_t idx = avi.find("idx1");
    ASSERT_NE(idx, std::string::npos);
    // The index has one 16-byte entry per frame, and choosing AVI took all seven pages, so it
    // holds 112 bytes.
    EXPECT_EQ(u32(idx + 4), 16u * 7u);
}

} // namespace
