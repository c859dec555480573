/*
 * Lets the user choose pages, a format and options, then renders each chosen page to an image,
 * video frame or PostScript output. The controls themselves hold the settings: the slots only keep
 * them consistent, and the save methods read them again when Output is pressed. The range passes
 * through GetPageNumber, which turns it into zero-based bounds and a count, and the suffix through
 * PageText, which also sets `numbered`. Button1Click uses both to pick one save path. FormShow
 * must have run first, since it fills `folder`, the name and the range.
 */
#include "plotpage/ui/ExportDialog.h"

#include "plotpage/PostScript.h"
#include "plotpage/ui/PageImage.h"
#include "plotpage/ui/QtPlotCanvas.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

TQuillExportForm* QuillExportForm = nullptr;

namespace {
// The error_code overload does not throw; a path that cannot be examined counts as absent, so no
// overwrite question is asked for it.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// False means the text is no number, and callers then leave `v` unused.
bool ToInt(const QLineEdit* e, int& v) { return platform::TryStrToInt(e->text().toStdString(), v); }

// Encodes an image into a file through a working file, so a failed write
// leaves the old file alone.
bool WriteImage(const QImage& img, const std::string& path, const char* format, int quality = -1) {
    // The image is encoded in memory first, so an encoder failure returns before the target path
    // is touched at all. A quality of -1 asks Qt for the format's default.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, format, quality)) return false;
    return platform::ReplaceFile(path, [&](platform::AtomicFile& f) {
               return f.write(bytes.constData(), static_cast<size_t>(bytes.size()));
           }) == platform::WriteStatus::Ok;
}

// The result points into the image's own pixels, so `img` must outlive it and must have 32-bit
// pixels. The last value is the row stride in pixels, not bytes: a row of 2560 bytes gives 640.
RPixels PixelsOf(const QImage& img) {
    return {reinterpret_cast<const uint32_t*>(img.constBits()), img.width(), img.height(),
            static_cast<int>(img.bytesPerLine() / 4)};
}

// A control that keeps its place in the layout while hidden, so the
// controls around it do not move when the format changes.
void KeepPlace(QWidget* w) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

// The pattern admits digits only, so no sign can be typed, but it also admits an empty field.
// Whoever reads the number must therefore still handle text that does not parse. The edit owns its
// validator.
QLineEdit* DigitsEdit(QWidget* parent, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}
} // namespace

// Returns a reference to the one shared function object, so assigning to the result replaces the
// chooser for later exports. SaveAVI calls it once the frame size is known. `choice` is written
// only when the dialog is accepted.
std::function<bool(QWidget*, QSize, RAviChoice&)>& TQuillExportForm::CompressorChooser() {
    static std::function<bool(QWidget*, QSize, RAviChoice&)> chooser =
        [](QWidget* parent, QSize frame, RAviChoice& choice) {
            TCompressorDialog d(parent, frame);
            if (d.exec() != QDialog::Accepted) return false;
            choice = d.Choice();
            return true;
        };
    return chooser;
}

// Shared and replaceable in the same way as CompressorChooser. Qt gives an empty string on cancel,
// which SpeedButton1Click takes as "keep the present folder".
std::function<std::string(QWidget*)>& TQuillExportForm::FolderChooser() {
    static std::function<std::string(QWidget*)> chooser = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, "Select destination folder").toStdString();
    };
    return chooser;
}

// Builds the controls and connects them last, so no slot runs while some of the controls it reads
// do not exist yet. Values that depend on the document are left to FormShow.
TQuillExportForm::TQuillExportForm(TQuillMainForm* owner) : QDialog(owner), owner_(owner) {
    QuillExportForm = this;
    setWindowTitle("Export");
    auto* layout = new QVBoxLayout(this);
    // The dialog is held at its layout's size hint, so a control that appeared or vanished would
    // resize it; KeepPlace below prevents that.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* fileBox = new QGroupBox("File name", this);
    auto* fl = new QGridLayout(fileBox);
    SpeedButton1 = new QToolButton(fileBox);
    SpeedButton1->setText("Folder :");
    SpeedButton1->setToolTip("Select destination folder");
    Label7 = new QLabel(fileBox);
    Label7->setMinimumWidth(300);
    Edit1 = new QLineEdit(fileBox);
    Label1 = new QLabel(fileBox);
    {
        // As wide as the widest suffix, so the name field keeps its size.
        int wide = 0;
        for (const char* t : {".bmp", "_#.bmp", ".jpg", "_#.jpg", ".PS", ".GIF", "_#.gif", ".AVI"})
            wide = std::max(wide, Label1->fontMetrics().horizontalAdvance(t));
        Label1->setFixedWidth(wide + 4);
    }
    fl->addWidget(SpeedButton1, 0, 0);
    fl->addWidget(Label7, 0, 1, 1, 2);
    fl->addWidget(new QLabel("File :", fileBox), 1, 0);
    fl->addWidget(Edit1, 1, 1);
    fl->addWidget(Label1, 1, 2);
    layout->addWidget(fileBox);

    auto* formatBox = new QGroupBox("File format", this);
    auto* fml = new QHBoxLayout(formatBox);
    // The button ids are the Format values, so `names` must stay in the order of that enum: id 3
    // is both "GIF" and fmtGIF.
    RadioGroup1 = new QButtonGroup(this);
    const char* names[5] = {"BMP", "JPEG", "PostScript", "GIF", "AVI"};
    for (int k = 0; k < 5; ++k) {
        formatButtons[k] = new QRadioButton(names[k], formatBox);
        RadioGroup1->addButton(formatButtons[k], k);
        fml->addWidget(formatButtons[k]);
    }
    layout->addWidget(formatBox);

    auto* rangeBox = new QGroupBox("Range", this);
    auto* rl = new QHBoxLayout(rangeBox);
    RadioButton1 = new QRadioButton("Current page", rangeBox);
    RadioButton2 = new QRadioButton("All pages", rangeBox);
    RadioButton3 = new QRadioButton("From", rangeBox);
    Edit2 = DigitsEdit(rangeBox, "1");
    Edit3 = DigitsEdit(rangeBox, "1");
    Edit4 = DigitsEdit(rangeBox, "1");
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, Edit2})
        rl->addWidget(w);
    rl->addWidget(new QLabel("to", rangeBox));
    rl->addWidget(Edit3);
    rl->addWidget(new QLabel("step", rangeBox));
    rl->addWidget(Edit4);
    layout->addWidget(rangeBox);

    option1 = new QGroupBox("Option", this);
    auto* o1 = new QHBoxLayout(option1);
    o1->addWidget(new QLabel("resolution (dpi)", option1));
    LabeledEdit1 = DigitsEdit(option1, "96");
    o1->addWidget(LabeledEdit1);
    Label4 = new QLabel("Quality", option1);
    TrackBar1 = new QSlider(Qt::Horizontal, option1);
    TrackBar1->setRange(0, 100);
    TrackBar1->setPageStep(10);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    Edit5 = DigitsEdit(option1, "100");
    CheckBox1 = new QCheckBox("Animation", option1);
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, TrackBar1, Edit5, CheckBox1})
        o1->addWidget(w);

    option2 = new QGroupBox("Option", this);
    auto* o2 = new QHBoxLayout(option2);
    LabeledEdit2 = DigitsEdit(option2, "640");
    LabeledEdit3 = DigitsEdit(option2, "480");
    LabeledEdit4 = DigitsEdit(option2, "30");
    o2->addWidget(new QLabel("Width", option2));
    o2->addWidget(LabeledEdit2);
    o2->addWidget(new QLabel("Height", option2));
    o2->addWidget(LabeledEdit3);
    o2->addWidget(new QLabel("Frame per second", option2));
    o2->addWidget(LabeledEdit4);
    // The two option groups share one place.
    auto* options = new QGridLayout;
    options->addWidget(option1, 0, 0);
    options->addWidget(option2, 0, 0);
    layout->addLayout(options);
    // Only controls that are hidden at some time need this. The AVI button is among them because
    // FormShow hides it for a document of one page.
    for (QWidget* w : std::initializer_list<QWidget*>{option1, option2, Label4, TrackBar1, Edit5, CheckBox1,
                                                      formatButtons[fmtAVI]})
        KeepPlace(w);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
    KeepPlace(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton("Output", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TQuillExportForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TQuillExportForm::Button2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TQuillExportForm::SpeedButton1Click);
    // idClicked and clicked report the user's clicks only; setChecked from code does not raise
    // them. Code that checks a button must call the matching slot itself, as SetFormat does.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, &TQuillExportForm::RangeClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TQuillExportForm::CheckBox1Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TQuillExportForm::TrackBar1Change);
    // textEdited is raised by typing but not by setText, so the slider can write its value here
    // without Edit5Change answering. The other edits use textChanged and react to both.
    connect(Edit5, &QLineEdit::textEdited, this, &TQuillExportForm::Edit5Change);
    for (QLineEdit* e : {Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, &TQuillExportForm::RangeEditChange);
    for (QLineEdit* e : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
        connect(e, &QLineEdit::textChanged, this, &TQuillExportForm::OptionChange);
}

TQuillExportForm::~TQuillExportForm() {
    // Clears the global only if it still names this dialog; a dialog created later may have taken
    // it over.
    if (QuillExportForm == this) QuillExportForm = nullptr;
}

void TQuillExportForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Show events can come more than once, for example after the window is minimised. The defaults
    // are filled in only the first time, so that the user's entries survive.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// checkedId() is -1 while no button is checked, which is read as 0, BMP.
int TQuillExportForm::FormatIndex() const { return std::max(0, RadioGroup1->checkedId()); }

// Values outside 0 to 4 are ignored. The slot is called by hand because setChecked does not raise
// idClicked.
void TQuillExportForm::SetFormat(int format) {
    if (format >= 0 && format < 5) {
        formatButtons[format]->setChecked(true);
        RadioGroup1Click();
    }
}

std::string TQuillExportForm::BaseName() const { return Edit1->text().toStdString(); }

// Sets the defaults: BMP, current page, 96 dpi, and the document's own folder and name, or the
// working directory and "Untitled" when it has no path.
void TQuillExportForm::FormShow() {
    ProgressBar1->hide();
    const int pages = owner_->PageCount();
    formatButtons[fmtAVI]->setVisible(pages > 1);
    const QString doc = QString::fromStdString(owner_->documentPath).trimmed();
    if (doc.isEmpty()) {
        folder = QDir::currentPath().toStdString();
        Edit1->setText("Untitled");
    } else {
        const QFileInfo info(doc);
        folder = info.path().toStdString();
        // fileName() keeps dots that belong to the name: "run.v2" stays whole, where
        // completeBaseName() would cut it to "run".
        Edit1->setText(info.fileName()); // the path comes without its extension
    }
    silentRange_ = true;
    formatButtons[fmtBMP]->setChecked(true);
    RadioButton1->setChecked(true);
    rangeGaveWay_ = false;
    Edit2->setText("1");
    Edit3->setText(QString::number(pages));
    Edit4->setText("1");
    // Called after the format and range are set, because it derives the suffix, the quality and
    // the visible option group from them.
    RadioGroup1Click();
    // The page fields count only for the "From" range; RangeClick enables them when it is chosen.
    for (QLineEdit* e : {Edit2, Edit3, Edit4}) e->setEnabled(false);
    LabeledEdit1->setText("96");
    silentRange_ = false;
    // File paths are made by plain joining of `folder` and the base name, so the slash must be
    // there: "/home/plots" becomes "/home/plots/", while "/" stays as it is.
    if (folder.empty() || folder.back() != '/') folder += '/';
    ShowFolder();
    Button1->setEnabled(ValueCheck() == 0);
}

// Shortens a long path in the middle, so that both its start and its last folder can be read; the
// tooltip holds the full text. The width is kept to at least 20 pixels for a label that is still
// very narrow.
void TQuillExportForm::ShowFolder() {
    const QString full = QString::fromStdString(folder);
    Label7->setText(Label7->fontMetrics().elidedText(full, Qt::ElideMiddle,
                                                     std::max(20, Label7->width() - 10)));
    Label7->setToolTip(full);
}

// Returns 0 when the fields are usable and 1 otherwise; the slots enable Output by it. It reads
// every number field whatever the format, so an unreadable video width holds back a BMP export
// too. The last page may not exceed the page count, but the upper limits of the video size are
// checked in SaveAVI.
int TQuillExportForm::ValueCheck() {
    int first, last, step, quality, dpi, w, h, rate;
    if (!ToInt(Edit2, first) || !ToInt(Edit3, last) || !ToInt(Edit4, step) || !ToInt(Edit5, quality) ||
        !ToInt(LabeledEdit1, dpi) || !ToInt(LabeledEdit2, w) || !ToInt(LabeledEdit3, h) ||
        !ToInt(LabeledEdit4, rate))
        return 1;
    const bool ok = first >= 1 && last >= first && step >= 1 && quality >= 0 && dpi >= 1 && w >= 1 &&
                    h >= 1 && rate >= 1 && last <= owner_->PageCount();
    return ok ? 0 : 1;
}

// Gives the suffix shown beside the name and, as a side effect, sets `numbered`, which
// Button1Click relies on. The "#" stands for the page number: three pages as BMP show "_#.bmp" and
// are written as "_1.bmp", "_2.bmp" and "_3.bmp".
std::string TQuillExportForm::PageText() {
    const bool current = RadioButton1->isChecked();
    const bool animation = CheckBox1->isChecked();
    numbered = false;
    switch (FormatIndex()) {
    case fmtBMP:
        numbered = !current;
        return current ? ".bmp" : "_#.bmp";
    case fmtJPEG:
        numbered = !current;
        return current ? ".jpg" : "_#.jpg";
    // The names as they are written.
    case fmtPostScript:
        return ".PS";
    case fmtGIF:
        // An animation puts its pages into one file, so a GIF is numbered only for several pages
        // without it.
        numbered = !current && !animation;
        return numbered ? "_#.gif" : ".GIF";
    default:
        return ".AVI";
    }
}

// Returns how many pages the range holds and sets zero-based bounds with `last` excluded, ready
// for `for (i = first; i < last; i += step)`. 0 means an empty range and -1 an unreadable one or a
// step below 1, so callers test for a count above 0 before they use the bounds.
int TQuillExportForm::GetPageNumber(int& first, int& last, int& step) {
    if (RadioButton1->isChecked()) {
        first = owner_->PageControl1 ? owner_->PageControl1->currentIndex() : 0;
        last = first + 1;
        step = 1;
    } else if (RadioButton2->isChecked()) {
        first = 0;
        last = owner_->PageCount();
        step = 1;
    } else {
        int a, b, c;
        if (!ToInt(Edit2, a) || !ToInt(Edit3, b) || !ToInt(Edit4, c)) {
            // Only the Output command says so; typing in the edits does not.
            if (!silentRange_) platform::ShowMessage("Invalid page number");
            return -1;
        }
        // The user counts pages from 1. Subtracting 1 from the start alone makes the end
        // exclusive: "2 to 9" becomes 1 up to, but not including, 9.
        first = a - 1;
        last = b;
        step = c;
        if (step < 1) return -1;
    }
    if (last <= first) return 0;
    // Division rounded up, as the first page counts even if the last step is not full. For 2 to 9
    // step 3 this is 8 / 3 = 2 plus 1 for the remainder, so 3: pages 2, 5 and 8.
    return (last - first) / step + ((last - first) % step > 0 ? 1 : 0);
}

// Brings the other controls into line with the chosen format. It also runs from FormShow and
// SetFormat, so it must give the right state from any earlier one.
void TQuillExportForm::RadioGroup1Click() {
    const int f = FormatIndex();
    const bool several = owner_->PageCount() > 1;
    Label1->setText(QString::fromStdString(PageText()));
    RadioButton1->setEnabled(f != fmtAVI);
    // The switch is remembered in rangeGaveWay_, so that trying AVI and going back to another
    // format does not lose the "Current page" choice.
    if (f == fmtAVI && RadioButton1->isChecked()) {
        RadioButton2->setChecked(true);
        rangeGaveWay_ = true;
    } else if (f != fmtAVI && rangeGaveWay_) {
        // "All pages" stood only because a video has no single-page form;
        // the user's own choice returns with a format that has one.
        RadioButton1->setChecked(true);
        rangeGaveWay_ = false;
    }
    RadioButton2->setEnabled(several);
    RadioButton3->setEnabled(several);
    LabeledEdit1->setEnabled(f == fmtBMP || f == fmtJPEG || f == fmtGIF);
    const bool jpeg = f == fmtJPEG;
    {
        // The slider's signal is held back while both controls are being set; the field is filled
        // directly below. JPEG starts at 70 again each time this runs.
        const QSignalBlocker block(TrackBar1);
        TrackBar1->setValue(jpeg ? 70 : 100);
    }
    Edit5->setText(QString::number(TrackBar1->value()));
    TrackBar1->setEnabled(jpeg);
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, TrackBar1, Edit5}) {
        w->setVisible(jpeg);
        w->setEnabled(jpeg);
    }
    if (f == fmtBMP || f == fmtJPEG) CheckBox1->hide();
    if (f == fmtGIF) {
        CheckBox1->show();
        // Counting the pages must not open a message box while the user is only changing the
        // format, even if a page field is unreadable.
        silentRange_ = true;
        int a, b, c;
        // Animation is offered only when the range gives more than one frame.
        CheckBox1->setEnabled(!RadioButton1->isChecked() && GetPageNumber(a, b, c) > 1);
        silentRange_ = false;
    }
    option1->setVisible(f == fmtBMP || f == fmtJPEG || f == fmtGIF);
    option2->setVisible(f == fmtAVI);
    // Set again because the range may have changed above, and the suffix depends on it.
    Label1->setText(QString::fromStdString(PageText()));
}

// Handles a range picked by the user: the page fields open for "From" only, the suffix is renewed,
// and Animation is offered when more than one page results.
void TQuillExportForm::RangeClick() {
    rangeGaveWay_ = false; // the range is now the user's
    const bool from = RadioButton3->isChecked();
    for (QLineEdit* e : {Edit2, Edit3, Edit4}) e->setEnabled(from);
    Label1->setText(QString::fromStdString(PageText()));
    silentRange_ = true;
    int a, b, c;
    if (RadioButton1->isChecked()) {
        CheckBox1->setEnabled(false);
    } else if (RadioButton2->isChecked()) {
        CheckBox1->setEnabled(owner_->PageCount() > 1);
    } else {
        CheckBox1->setEnabled(GetPageNumber(a, b, c) > 1);
    }
    silentRange_ = false;
}

void TQuillExportForm::CheckBox1Click() { Label1->setText(QString::fromStdString(PageText())); }

void TQuillExportForm::TrackBar1Change(int value) {
    // While the user types in the field, the slider does not write into it, which would replace
    // half-typed text and move the cursor.
    if (!Edit5->hasFocus()) Edit5->setText(QString::number(value));
    Button1->setEnabled(ValueCheck() == 0);
}

// Moves the slider to the typed number, limited to 0 to 100. The text itself stays: with "250"
// typed, the slider stands at 100, and SaveRaster takes the slider's value.
void TQuillExportForm::Edit5Change() {
    int q;
    if (ToInt(Edit5, q)) {
        // Without the blocker the slider would report its move to TrackBar1Change.
        const QSignalBlocker block(TrackBar1);
        TrackBar1->setValue(std::clamp(q, 0, 100));
    }
    Button1->setEnabled(ValueCheck() == 0);
}

// Runs at each keystroke, when a number may be half typed or missing, so GetPageNumber is kept
// silent and Output is simply disabled until the fields are valid.
void TQuillExportForm::RangeEditChange() {
    silentRange_ = true;
    int a, b, c;
    if (RadioButton3->isChecked()) CheckBox1->setEnabled(GetPageNumber(a, b, c) > 1);
    silentRange_ = false;
    Button1->setEnabled(ValueCheck() == 0);
}

void TQuillExportForm::OptionChange() { Button1->setEnabled(ValueCheck() == 0); }

void TQuillExportForm::SpeedButton1Click() {
    // An empty function is treated like a cancelled dialog, and the folder stays unchanged.
    const std::string chosen = FolderChooser() ? FolderChooser()(this) : std::string();
    if (chosen.empty()) return;
    folder = chosen;
    if (folder.back() != '/') folder += '/';
    ShowFolder();
}

// Takes a fraction from 0 to 1 and cuts it to whole percent, so 1 of 3 pages shows 33. Pending
// events are handled here so that the bar is repainted during a long output; user input is
// delivered then as well, which is why Button1Click disables the controls first.
void TQuillExportForm::SetProgress(double fraction) {
    ProgressBar1->setValue(std::clamp(static_cast<int>(fraction * 100), 0, 100));
    QApplication::processEvents();
}

// Renders one page, given by its zero-based index, and returns 0, 1 for lack of memory or 3 for
// another failure. A missing page gives 3 without a message.
int TQuillExportForm::CreateBitmap(QImage& bitmap, int pageIndex, int dpi) {
    RQuillPage* page = owner_->Page(pageIndex);
    if (!page) return 3;
    const int r = RenderPageImage(*page, dpi, bitmap);
    if (r == 1) {
        platform::ShowMessage("lack of memory");
        return 1;
    }
    if (r != 0) {
        platform::ShowMessage("Error occurred (Drawing)");
        return 3;
    }
    return 0;
}

// The common path of the three single-image savers: read the resolution, render, encode. A result
// other than 0 makes the numbered loop in Button1Click stop. Overwriting is settled by the caller,
// not here.
int TQuillExportForm::SaveRaster(const std::string& path, int pageIndex, Format format) {
    int dpi;
    if (!ToInt(LabeledEdit1, dpi) || dpi < 1) {
        platform::ShowMessage("Invalid resolution");
        return 1;
    }
    QImage bitmap;
    if (const int r = CreateBitmap(bitmap, pageIndex, dpi); r != 0) return r;
    bool ok;
    if (format == fmtBMP) {
        ok = WriteImage(bitmap, path, "BMP");
    } else if (format == fmtJPEG) {
        // A slider at 0 is passed as 1, the lowest quality used here.
        ok = WriteImage(bitmap, path, "JPEG", std::max(1, TrackBar1->value()));
    } else {
        RGifWriter gif;
        // The chain stops at the first step that fails, and Close counts as one of them, so an
        // error on finishing the file is reported too.
        ok = gif.Open(path, bitmap.width(), bitmap.height()) && gif.AddFrame(PixelsOf(bitmap)) &&
             gif.Close();
    }
    if (!ok) {
        platform::ShowMessage("Unable to write " + path);
        return 1;
    }
    return 0;
}

int TQuillExportForm::SaveBMP(const std::string& path, int i) { return SaveRaster(path, i, fmtBMP); }
int TQuillExportForm::SaveJPG(const std::string& path, int i) { return SaveRaster(path, i, fmtJPEG); }
int TQuillExportForm::SaveGIF(const std::string& path, int i) { return SaveRaster(path, i, fmtGIF); }

// Writes the range as the frames of one GIF. Returns 0 when done, 4 when the user declines to
// overwrite, and 1 on any failure, including an empty range.
int TQuillExportForm::SaveGIFAnimation(const std::string& path) {
    int first, last, step;
    if (GetPageNumber(first, last, step) <= 0) return 1;
    if (Exists(path) && platform::MessageBox(path + " already exists. Overwrite?", "",
                                             platform::btnOKCancel,
                                             platform::PromptIcon::Warning) != platform::resOK)
        return 4;
    int dpi;
    if (!ToInt(LabeledEdit1, dpi) || dpi < 1) {
        platform::ShowMessage("Invalid resolution");
        return 1;
    }
    RGifWriter gif;
    int k = 0;
    for (int i = first; i < last; i += step, ++k) {
        QImage bitmap;
        if (CreateBitmap(bitmap, i, dpi) != 0) return 1;
        // The file is opened only after the first page has been rendered, because its size comes
        // from that image. If the first page cannot be drawn, no file is begun.
        if (k == 0 && !gif.Open(path, bitmap.width(), bitmap.height())) {
            platform::ShowMessage("Unable to write " + path);
            return 1;
        }
        if (!gif.AddFrame(PixelsOf(bitmap))) {
            platform::ShowMessage("Unable to write " + path);
            return 1;
        }
        // Measures the distance covered in the range, not the frames: with pages 2 to 9 step 3,
        // the frame of page 5 gives 4 / 8, or 50 percent.
        SetProgress(double(i - first + 1) / (last - first));
    }
    if (!gif.Close()) {
        platform::ShowMessage("Unable to write " + path);
        return 1;
    }
    return 0;
}

// Checks the range, overwriting and sizes, asks for the compressor, opens encoder and file, then
// draws and adds the frames in page order. Returns 0 when done, 1 for unusable input, 2 when no
// compressor was chosen or it refused, 3 for a drawing or file failure and 4 when overwriting was
// declined.
int TQuillExportForm::SaveAVI(const std::string& path) {
    int first, last, step;
    const int count = GetPageNumber(first, last, step);
    if (count <= 0) return 1;
    if (Exists(path) && platform::MessageBox(path + " already exists. Overwrite?", "",
                                             platform::btnOKCancel,
                                             platform::PromptIcon::Warning) != platform::resOK)
        return 4;
    int W, H, R;
    if (!ToInt(LabeledEdit2, W) || !ToInt(LabeledEdit3, H) || !ToInt(LabeledEdit4, R) || W < 1 ||
        H < 1 || R < 1 || W > 16384 || H > 16384) {
        platform::ShowMessage("Invalid options");
        return 1;
    }
    // The first codec with default options is where the chooser starts from; an accepted dialog
    // replaces it.
    RAviChoice choice{AviCodecs().front(), {}};
    if (!CompressorChooser() || !CompressorChooser()(this, QSize(W, H), choice)) return 2;
    const RVideoOptions& o = choice.options;
    // The encoder first: when it refuses the settings, no file is begun.
    const bool compressed = !choice.codec.Uncompressed();
    RVideoEncoder encoder;
    const std::string cannotCompress = "Unable to compress with " + choice.codec.name + ": ";
    if (compressed && !encoder.Open(choice.codec, W, H, R, o)) {
        platform::ShowMessage(cannotCompress + encoder.Error());
        return 2;
    }
    RAviWriter avi;
    // A quality below 0 means none was set and is passed on as -1; otherwise 75 becomes 7500. A
    // data rate of 300 becomes 307200, and a negative one counts as 0.
    if (!avi.Open(path, W, H, R, choice.codec.fourcc, o.quality < 0 ? -1 : o.quality * 100,
                  static_cast<uint32_t>(std::max(0, o.dataRate)) * 1024u)) {
        platform::ShowMessage("Unable to open " + path);
        return 3;
    }
    // The encoder hands its finished data to this function, which holds `avi` by reference; both
    // live until the method returns.
    const RVideoEncoder::Sink toFile = [&avi](const uint8_t* data, size_t size, bool key) {
        return avi.AddFrame(data, size, key);
    };
    // A failure of the file, else of the encoder, with its reason.
    const auto refused = [&] {
        platform::ShowMessage(compressed && avi.Error().empty() ? cannotCompress + encoder.Error()
                                                                : "Unable to write " + path);
        return 3;
    };
    // RGB32 stores four bytes per pixel, as PixelsOf requires. One bitmap serves for all frames
    // and is filled white before each.
    QImage bitmap(W, H, QImage::Format_RGB32);
    if (bitmap.isNull()) {
        platform::ShowMessage("lack of memory");
        return 3;
    }
    const RQuillPage* firstPage = owner_->Page(first);
    const double inches = firstPage->width * firstPage->screenScale / 96;
    // The resolution is chosen so that the first page's width fills the frame, and it is kept for
    // the whole video. A width of 960 at scale 1 is 10 inches, so a 640 pixel frame gives 64 dpi.
    // Without a usable width, 96 is taken.
    const int dpi = inches > 0 ? static_cast<int>(W / inches) : 96;
    std::vector<uint8_t> frame;
    int k = 0;
    for (int i = first; i < last; i += step, ++k) {
        bitmap.fill(Qt::white);
        bool failed;
        {
            // The painter lives in its own block so that it has finished with the bitmap before
            // the pixels are read below.
            QPainter p(&bitmap);
            p.setPen(QPen(Qt::black, 1));
            TQtPlotCanvas canvas(p, QRectF(0, 0, W, H));
            canvas.MoveTo(0, H);
            failed = owner_->Page(i)->DrawCanvas(canvas, 0, 0, 0, dpi, 100);
        }
        if (failed) {
            platform::ShowMessage("Error occurred (Drawing)");
            return 3;
        }
        bool ok;
        if (compressed) {
            ok = encoder.Encode(PixelsOf(bitmap), toFile);
        } else {
            RAviWriter::Bgr24Rows(PixelsOf(bitmap), W, H, frame);
            ok = avi.AddFrame(frame.data(), frame.size());
        }
        if (!ok) return refused();
        SetProgress(double(1 + k * step) / (last - first));
    }
    // Whatever the encoder still holds must reach the file before Close, through the same sink as
    // the frames.
    if (compressed && !encoder.Flush(toFile)) return refused();
    if (!avi.Close()) {
        platform::ShowMessage("Unable to write " + path);
        return 3;
    }
    if (avi.Frames() < count) platform::ShowMessage("incomplete");
    platform::ShowMessage("AVI File Completed");
    return 0;
}

// Hands over the whole document's pages; the bounds and step select among them. Progress arrives
// in percent and is divided by 100 for SetProgress.
int TQuillExportForm::SavePostScript(const std::string& path) {
    int first, last, step;
    if (GetPageNumber(first, last, step) <= 0) return psNoPage;
    std::vector<RQuillPage*> pages;
    for (int i = 0; i < owner_->PageCount(); ++i) pages.push_back(owner_->Page(i));
    // The leading `::` is needed, as a plain SavePostScript would find this method instead of the
    // free function.
    return ::SavePostScript(path, BaseName(), pages, first, last, step,
                            [this](int pc) { SetProgress(pc / 100.0); });
}

// A file that does not exist is written without asking. After a "to All" answer, the remembered
// reply serves for the rest of this output; Button1Click forgets it before the next one.
bool TQuillExportForm::AskNumbered(const std::string& path, bool& cancel) {
    cancel = false;
    if (!Exists(path)) return true;
    if (overwriteAll) return overwriteAllAnswer;
    const int r = platform::MessageBox(path + " already exists. Overwrite?", "",
                                       platform::btnYes | platform::btnNo | platform::btnCancel |
                                           platform::btnNoToAll | platform::btnYesToAll,
                                       platform::PromptIcon::Warning);
    switch (r) {
    case platform::resYes:
        return true;
    case platform::resYesToAll:
        overwriteAll = true;
        overwriteAllAnswer = true;
        return true;
    case platform::resNoToAll:
        overwriteAll = true;
        overwriteAllAnswer = false;
        return false;
    case platform::resNo:
        return false;
    // Any other result, Cancel among them, ends the whole output rather than skipping one file.
    default:
        cancel = true;
        return false;
    }
}

// Runs the output from start to finish. No branch returns early, because the wait cursor set here
// must be restored at the end.
void TQuillExportForm::Button1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool valid = ValueCheck() == 0;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    for (QWidget* w : findChildren<QGroupBox*>()) w->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const int f = FormatIndex();
    // Called for its side effect: it brings `numbered` up to date with the controls before the
    // branches below test it.
    PageText();
    const std::string base = folder + BaseName();
    if (!valid) {
        int a, b, c;
        GetPageNumber(a, b, c); // says "Invalid page number" for an unreadable range
    } else if (f == fmtPostScript) {
        SavePostScript(base + ".PS");
    } else if (f == fmtAVI) {
        SaveAVI(base + ".AVI");
    } else if (f == fmtGIF && !numbered) {
        if (RadioButton1->isChecked()) {
            const std::string path = base + ".GIF";
            int a, b, c;
            // Only `a`, the zero-based index of the current page, is needed here.
            GetPageNumber(a, b, c);
            if (!Exists(path) || platform::MessageBox(path + " already exists. Overwrite?", "",
                                                      platform::btnOKCancel,
                                                      platform::PromptIcon::Warning) == platform::resOK)
                SaveGIF(path, a);
        } else {
            SaveGIFAnimation(base + ".GIF");
        }
    } else {
        int first, last, step;
        if (GetPageNumber(first, last, step) > 0) {
            // A "to All" answer holds for one output only.
            overwriteAll = false;
            const char* ext = f == fmtBMP ? ".bmp" : f == fmtJPEG ? ".jpg" : ".gif";
            // Serves BMP and JPEG in both forms and the numbered GIFs. The file name carries the
            // page's number counted from 1, so pages 2, 5 and 8 give "_2", "_5" and "_8". For a
            // single page the loop runs once.
            for (int i = first; i < last; i += step) {
                const std::string path =
                    numbered ? base + "_" + std::to_string(i + 1) + ext : base + ext;
                bool write = true, cancel = false;
                if (numbered) {
                    write = AskNumbered(path, cancel);
                } else if (Exists(path)) {
                    write = platform::MessageBox(path + " already exists. Overwrite?", "",
                                                 platform::btnOKCancel,
                                                 platform::PromptIcon::Warning) == platform::resOK;
                }
                if (cancel) break;
                if (write) {
                    const int r = f == fmtBMP ? SaveBMP(path, i) : f == fmtJPEG ? SaveJPG(path, i)
                                                                                 : SaveGIF(path, i);
                    // A failed page ends the output, while a page the user chose to skip still
                    // moves the progress on.
                    if (r != 0) break;
                }
                SetProgress(double(i - first + 1) / (last - first));
            }
        }
    }
    ProgressBar1->hide();
    QApplication::restoreOverrideCursor();
    // The dialog closes after a cancelled or failed output as well as after a complete one.
    close();
}

void TQuillExportForm::Button2Click() { close(); }
