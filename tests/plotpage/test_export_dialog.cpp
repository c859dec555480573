// The export dialog: names, sizes and previews per format and range, the
// validity check, the overwrite flow with scripted answers, animated GIF
// frames read back by Qt, and AVI files checked by ffprobe.
#include "plotpage/ui/QuillExportForm.h"
#include "plotpage/ui/QuillMainForm.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ExportFixture {
    std::array<TPenAttr, 10> pens{};
    std::array<TFontAttr, 10> fonts{};
    std::unique_ptr<TQuillMainForm> form;
    fs::path dir;
    explicit ExportFixture(int pages = 7) {
        std::string pattern = (fs::temp_directory_path() / "tarvo-export-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        form = std::make_unique<TQuillMainForm>(nullptr, pens.data(), fonts.data(), 0, 100,
                                                QSize(1024, 768));
        form->documentPath = (dir / "doc").string();
        for (int k = 0; k < pages; ++k) {
            RQuillPage* p = form->plsizeEx(297, 210, "MM");
            // A block whose colour tells the pages apart, 10-100 mm square.
            for (auto [x, y] : {std::pair{10, 10}, {100, 10}, {100, 100}, {10, 100}})
                p->pladdpEx(x, y);
            p->plclptEx(0);
            p->plrgbpEx(k / 10.0, 0.5, 1 - k / 10.0, 0);
            p->plexitEx();
        }
        form->SetInteractiveMode(1);
    }
    ~ExportFixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<TQuillExportForm> Dialog() {
        auto d = std::make_unique<TQuillExportForm>(form.get());
        d->show();
        return d;
    }
    fs::path At(const std::string& name) const { return dir / name; }
};

void From(TQuillExportForm& d, const char* a, const char* b, const char* c) {
    d.RadioButton3->click();
    d.Edit2->setText(a);
    d.Edit3->setText(b);
    d.Edit4->setText(c);
}

TEST(ExportDialog, OnePageOffersNoVideoOrRange) {
    ExportFixture f(1);
    auto d = f.Dialog();
    EXPECT_FALSE(d->formatButtons[TQuillExportForm::fmtAVI]->isVisible());
    EXPECT_FALSE(d->RadioButton2->isEnabled());
    EXPECT_FALSE(d->RadioButton3->isEnabled());
    EXPECT_TRUE(d->RadioButton1->isChecked());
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
    const Case cases[] = {{0, 0, false, ".bmp", false},   {0, 1, false, "_#.bmp", true},
                          {1, 0, false, ".jpg", false},   {1, 1, false, "_#.jpg", true},
                          {2, 1, false, ".ps", false},    {3, 0, false, ".gif", false},
                          {3, 1, false, "_#.gif", true},  {3, 1, true, ".gif", false},
                          {4, 1, false, ".avi", false}};
    for (const Case& c : cases) {
        (c.range ? d->RadioButton2 : d->RadioButton1)->setChecked(true);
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
    From(*d, "2", "7", "2");
    int first, last, step;
    EXPECT_EQ(d->GetPageNumber(first, last, step), 3);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(d->Button1->isEnabled());
    for (auto [a, b, c] : {std::tuple{"1", "8", "1"}, {"5", "4", "1"}, {"1", "7", "0"},
                           {"", "7", "1"}, {"0", "7", "1"}}) {
        From(*d, a, b, c);
        EXPECT_FALSE(d->Button1->isEnabled()) << a << " " << b << " " << c;
    }
    d->LabeledEdit1->setText("");
    EXPECT_TRUE(prompt.asked.empty()); // no "Invalid page number" while typing
    From(*d, "1", "7", "1");
    EXPECT_FALSE(d->Button1->isEnabled()); // the resolution is empty
    d->LabeledEdit1->setText("96");
    EXPECT_TRUE(d->Button1->isEnabled());
}

TEST(ExportDialog, NamesAndSizes) {
    ExportFixture f;
    {
        auto d = f.Dialog(); // BMP, current page (page 1)
        d->Button1Click();
    }
    QImage bmp(QString::fromStdString(f.At("doc.bmp").string()));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(1122, 793));
    EXPECT_EQ(bmp.pixel(200, 600) & 0xFFFFFF, qRgb(0, 127, 255) & 0xFFFFFF);
    {
        auto d = f.Dialog();
        From(*d, "2", "7", "2");
        d->Button1Click();
    }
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
    for (int k = 0; k < 5; ++k) frame = anim.read();
    ASSERT_FALSE(frame.isNull());
    const QRgb c = frame.pixel(200, 600);
    EXPECT_NEAR(qRed(c), 102, 2);
    EXPECT_NEAR(qBlue(c), 153, 2);
    {
        auto d = f.Dialog();
        d->SetFormat(TQuillExportForm::fmtPostScript);
        d->RadioButton2->click();
        d->Button1Click();
    }
    const std::string ps = Slurp(f.At("doc.PS"));
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\r\n", 0), 0u);
    EXPECT_NE(ps.find("%%Page: 7\r\n"), std::string::npos);
}

TEST(ExportDialog, OverwriteQuestionsForNumberedFiles) {
    ExportFixture f;
    auto mark = [&](int k) {
        std::ofstream(f.At("doc_" + std::to_string(k) + ".bmp")) << "old";
    };
    auto isOld = [&](int k) { return Slurp(f.At("doc_" + std::to_string(k) + ".bmp")) == "old"; };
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
        EXPECT_EQ(prompt.asked[0].buttons & platform::btnNoToAll, unsigned(platform::btnNoToAll));
        for (int k : {2, 4, 6}) EXPECT_FALSE(isOld(k)) << k;
    }
    // No to All: one question, existing files kept, new names still written.
    for (int k : {2, 6}) mark(k);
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
    d->folder = (f.dir / "missing").string() + "/";
    d->Button1Click();
    EXPECT_EQ(prompt.texts(),
              std::vector<std::string>{"Unable to write " + (f.dir / "missing" / "doc.bmp").string()});
}

struct Probe {
    std::string codec, frames;
    int width = 0, height = 0;
    std::string rate;
};

Probe FfProbe(const fs::path& file) {
    const std::string out = Shell("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                                  "-of default=noprint_wrappers=1 '" + file.string() + "'");
    Probe p;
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

TEST(ExportDialog, AviUncompressedAndMotionJpeg) {
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    ExportFixture f;
    for (auto codec : {RAviWriter::Codec::Uncompressed, RAviWriter::Codec::MotionJpeg}) {
        TQuillExportForm::CompressorChooser() = [codec](QWidget*, RAviWriter::Codec& c) {
            c = codec;
            return true;
        };
        const std::string name =
            codec == RAviWriter::Codec::MotionJpeg ? "mjpeg" : "raw";
        ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        auto d = f.Dialog();
        d->Edit1->setText(QString::fromStdString(name));
        d->SetFormat(TQuillExportForm::fmtAVI);
        From(*d, "2", "7", "2");
        d->LabeledEdit2->setText("320");
        d->LabeledEdit3->setText("240");
        d->LabeledEdit4->setText("12");
        d->Button1Click();
        EXPECT_EQ(prompt.texts(), std::vector<std::string>{"AVI File Completed"});
        const fs::path avi = f.At(name + ".AVI");
        ASSERT_TRUE(fs::exists(avi));
        EXPECT_FALSE(fs::exists(avi.string() + ".part"));
        const Probe p = FfProbe(avi);
        EXPECT_EQ(p.codec, codec == RAviWriter::Codec::MotionJpeg ? "mjpeg" : "rawvideo");
        EXPECT_EQ(p.frames, "3");
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 240);
        EXPECT_EQ(p.rate, "12/1");
    }
    // Cancelling the compressor choice writes nothing, silently.
    TQuillExportForm::CompressorChooser() = [](QWidget*, RAviWriter::Codec&) { return false; };
    ScriptedPrompt prompt;
    auto d = f.Dialog();
    d->Edit1->setText("none");
    d->SetFormat(TQuillExportForm::fmtAVI);
    d->Button1Click();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(fs::exists(f.At("none.AVI")));
}

TEST(ExportDialog, AviHeaderAgreesWithItsFrames) {
    ExportFixture f;
    TQuillExportForm::CompressorChooser() = [](QWidget*, RAviWriter::Codec& c) {
        c = RAviWriter::Codec::Uncompressed;
        return true;
    };
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    auto d = f.Dialog();
    d->SetFormat(TQuillExportForm::fmtAVI);
    d->LabeledEdit2->setText("33"); // rows padded to 4 bytes: 100 bytes a row
    d->LabeledEdit3->setText("20");
    d->Button1Click();
    const std::string avi = Slurp(f.At("doc.AVI"));
    ASSERT_GT(avi.size(), 300u);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(avi[at])) | uint32_t(uint8_t(avi[at + 1])) << 8 |
               uint32_t(uint8_t(avi[at + 2])) << 16 | uint32_t(uint8_t(avi[at + 3])) << 24;
    };
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), avi.size() - 8);
    const size_t strf = avi.find("strf");
    ASSERT_NE(strf, std::string::npos);
    EXPECT_EQ(u32(strf + 8 + 14) & 0xFFFF, 24u); // bits per pixel
    EXPECT_EQ(u32(strf + 8 + 20), 100u * 20u);   // image size
    const size_t frame = avi.find("00db");
    ASSERT_NE(frame, std::string::npos);
    EXPECT_EQ(u32(frame + 4), 2000u);
    EXPECT_NE(avi.find("strn"), std::string::npos);
    EXPECT_NE(avi.find("Video"), std::string::npos);
    const size_t idx = avi.find("idx1");
    ASSERT_NE(idx, std::string::npos);
    EXPECT_EQ(u32(idx + 4), 16u * 7u);
}

} // namespace
