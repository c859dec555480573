/*
 * Keeps one pick flag per page and lets the radio buttons, the range edits and clicks on
 * thumbnails change it through setPage and resetPage, which also repaint the thumbnail's frame.
 * FormShow runs when the dialog appears: it reads the page count, draws the thumbnails and fills
 * vectors that share the page index, so the handlers depend on it having run. Button1Click walks
 * the flags, draws the picked pages through the same canvas class as the thumbnails and closes the
 * dialog. FormClose frees the thumbnails, and the next show builds them again.
 */
#include "plotpage/ui/PrintDialog.h"

#include "plotpage/ui/QtPlotCanvas.h"
#include "plotpage/ui/PlotWindow.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

TQuillPrintForm* QuillPrintForm = nullptr;

namespace {
constexpr int kScrollHeight = 150;
}

// The chooser lives in a function-local static and is returned by reference, so assigning to the
// result replaces the file dialog for later prints.
std::function<std::string()>& TQuillPrintForm::PdfFileChooser() {
    static std::function<std::string()> chooser = [] {
        return QFileDialog::getSaveFileName(nullptr, "Print to PDF", QString(), "PDF (*.pdf)")
            .toStdString();
    };
    return chooser;
}

// Builds the widgets and connections but no thumbnails, as these wait for showEvent. The printer
// is held by reference and must outlive the dialog.
TQuillPrintForm::TQuillPrintForm(TQuillMainForm* owner, QPrinter& printer)
    : QDialog(owner), owner_(owner), printer_(printer) {
    setWindowTitle("Print");
    auto* layout = new QVBoxLayout(this);
    auto* picks = new QGridLayout;
    RadioButton1 = new QRadioButton("print current page", this);
    RadioButton2 = new QRadioButton("print all", this);
    RadioButton3 = new QRadioButton("select range", this);
    RadioButton4 = new QRadioButton("select from thumbnail", this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    for (QLineEdit* e : {Edit1, Edit2}) {
        // Digits only, as typed keys other than 0-9 and Backspace are dropped.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->setMaximumWidth(60);
        connect(e, &QLineEdit::textChanged, this, &TQuillPrintForm::Edit1Change);
    }
    picks->addWidget(RadioButton1, 0, 0);
    picks->addWidget(RadioButton2, 1, 0);
    picks->addWidget(RadioButton3, 0, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("from", this));
    range->addWidget(Edit1);
    range->addWidget(new QLabel("to", this));
    range->addWidget(Edit2);
    range->addStretch();
    picks->addLayout(range, 1, 1);
    picks->addWidget(RadioButton4, 0, 2);
    layout->addLayout(picks);
    // Tags follow the order of the list: 0 current page, 1 all, 2 range, 3 thumbnails.
    // RadioButton1Click switches on these numbers, so the two must change together.
    int tag = 0;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // The signal is clicked, which setChecked does not emit, so code can move the mark without
        // running the handler. The tag is captured by value because the loop goes on to change it.
        connect(r, &QRadioButton::clicked, this, [this, tag] { RadioButton1Click(tag); });
        ++tag;
    }
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setToolTip("Click on thumbnail");
    ScrollBox1->setFixedHeight(kScrollHeight);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(ScrollBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton("Print", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TQuillPrintForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TQuillPrintForm::Button2Click);
    setFixedSize(560, 300);
    QuillPrintForm = this;
}

TQuillPrintForm::~TQuillPrintForm() {
    // The check keeps an older dialog from clearing the pointer of a newer one that has taken its
    // place.
    if (QuillPrintForm == this) QuillPrintForm = nullptr;
}

void TQuillPrintForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A repeated show event finds the thumbnails in place and leaves the user's picks alone. After
    // FormClose the list is empty, so the next show starts afresh.
    if (thumbnails.empty()) FormShow();
}

void TQuillPrintForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

// Rebuilds the per-page state and the thumbnail strip, then returns the controls to "print current
// page". The leading FormClose frees a strip left from an earlier show.
void TQuillPrintForm::FormShow() {
    FormClose();
    pageCount = owner_->PageCount();
    // From here on picked, frames and thumbnailImages have pageCount entries each, and setPage and
    // resetPage check their index against pageCount alone.
    picked.assign(static_cast<size_t>(pageCount), 0);
    frames.assign(static_cast<size_t>(pageCount), {});
    thumbnailImages.assign(static_cast<size_t>(pageCount), QImage());
    // The side of a square thumbnail is 150 - 21 = 129 pixels, so three pages make a strip 387
    // pixels wide.
    const int S = std::max(8, kScrollHeight - 21);
    strip_ = new QWidget;
    strip_->setFixedSize(std::max(1, S * pageCount), S);
    // D is a divisor further down, so a printer that reports no resolution is treated as having
    // 600.
    const double D = printer_.resolution() > 0 ? printer_.resolution() : 600;
    const QRect paper = printer_.pageLayout().paintRectPixels(static_cast<int>(D));
    const double PW = std::max(1, paper.width()), PH = std::max(1, paper.height());
    for (int i = 0; i < pageCount; ++i) {
        auto* label = new QLabel(strip_);
        label->setGeometry(S * i, 0, S, S);
        // eventFilter reads this property to learn which page was clicked. A QLabel has no click
        // signal, hence the filter.
        label->setProperty("tag", i);
        label->installEventFilter(this);
        thumbnails.push_back(label);
        QImage img(S, S, QImage::Format_RGB32);
        img.fill(palette().window().color());
        const RQuillPage* page = owner_->Page(i);
        // A missing, incomplete or unscaled page keeps a plain thumbnail in the window colour, and
        // its frame stays at four zero points.
        if (page && page->complete && page->screenScale > 0) {
            const double inchW = page->width * page->screenScale / 96;
            const double inchH = page->height * page->screenScale / 96;
            // f is in thumbnail pixels per inch, the smaller of what fits the paper and what fits
            // the page. For a paint area of 4800 x 6600 at 600 per inch the paper gives 129 / 6600
            // * 600, about 11.7. A page 6 inches wide and 4 high would allow 21.5, so 11.7 wins
            // and paper and page keep their true proportion.
            const double f = std::min(S / std::max(PW, PH) * D, S / std::max(inchW, inchH));
            img.fill(QColor(128, 128, 128));
            QPainter p(&img);
            p.fillRect(QRect(0, 0, int(PW / D * f), int(PH / D * f)), Qt::white);
            const QRect area(0, 0, int(inchW * f), int(inchH * f));
            p.setPen(QPen(QColor(152, 0, 152), 1));
            p.setBrush(Qt::NoBrush);
            // An outline of width 1 covers one pixel more than the rectangle's size. With the size
            // cut by one it runs through area.right() and area.bottom(), the same corners that are
            // stored in frames.
            p.drawRect(area.adjusted(0, 0, -1, -1));
            frames[static_cast<size_t>(i)] = {area.topLeft(), QPoint(area.right(), area.top()),
                                               area.bottomRight(), QPoint(area.left(), area.bottom())};
            p.setPen(QPen(Qt::black, 1));
            TQtPlotCanvas canvas(p, QRectF(0, 0, S, S));
            // The plot starts from the lower left corner, as it does in Button1Click, with f
            // standing where the printer's resolution stands there.
            canvas.MoveTo(0, area.bottom());
            if (owner_->Page(i)->DrawCanvas(canvas, 0, 0, 0, f, 100))
                platform::ShowMessage("can not create thumbnail");
        }
        thumbnailImages[static_cast<size_t>(i)] = img;
        label->setPixmap(QPixmap::fromImage(img));
    }
    ScrollBox1->setWidget(strip_);
    // Without the blockers setText would emit textChanged, and Edit1Change would switch the picks
    // to the range.
    const QSignalBlocker b1(Edit1), b2(Edit2);
    Edit1->setText("1");
    Edit2->setText(QString::number(pageCount));
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    ScrollBox1->setEnabled(true);
    RadioButton1->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly to pick the current
    // page and set the Print button.
    RadioButton1Click(0);
}

// The labels are children of strip_, so their raw pointers are dropped before it is deleted.
// takeWidget gives ownership back from the scroll area, which leaves the delete to this method.
// With no strip there is nothing to free, so repeated calls do no harm.
void TQuillPrintForm::FormClose() {
    thumbnails.clear();
    if (strip_) {
        ScrollBox1->takeWidget();
        delete strip_;
        strip_ = nullptr;
    }
}

// Paints over the stored image, not a fresh copy, so a white frame covers the red one drawn
// earlier along the same four points.
void TQuillPrintForm::DrawFrame(int index, const QColor& colour) {
    if (index < 0 || index >= static_cast<int>(thumbnails.size())) return;
    const auto& fr = frames[static_cast<size_t>(index)];
    QImage& img = thumbnailImages[static_cast<size_t>(index)];
    if (img.isNull()) return;
    {
        // The painter lives in its own scope, so it has finished with the image before a pixmap is
        // made from it.
        QPainter p(&img);
        p.setPen(QPen(colour, 4));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(fr.data(), 4);
    }
    thumbnails[static_cast<size_t>(index)]->setPixmap(QPixmap::fromImage(img));
}

void TQuillPrintForm::setPage(int index) {
    // An index out of range is ignored. That covers the -1 a tab control returns when it has no
    // current tab: nothing is picked and Print stays disabled.
    if (index < 0 || index >= pageCount) return;
    picked[static_cast<size_t>(index)] = 1;
    DrawFrame(index, Qt::red);
}

void TQuillPrintForm::resetPage(int index) {
    if (index < 0 || index >= pageCount) return;
    picked[static_cast<size_t>(index)] = 0;
    DrawFrame(index, Qt::white);
}

void TQuillPrintForm::UpdatePrintEnabled() {
    Button1->setEnabled(std::find(picked.begin(), picked.end(), 1) != picked.end());
}

// Sets the picks for the chosen mode. Tag 3 falls to the default and keeps the present picks, so
// choosing by thumbnail starts from what the previous mode had marked.
void TQuillPrintForm::RadioButton1Click(int tag) {
    Edit1->setEnabled(tag == 2);
    Edit2->setEnabled(tag == 2);
    switch (tag) {
    case 0: {
        for (int i = 0; i < pageCount; ++i) resetPage(i);
        setPage(owner_->PageControl1 ? owner_->PageControl1->currentIndex() : 0);
        break;
    }
    case 1:
        for (int i = 0; i < pageCount; ++i) setPage(i);
        break;
    case 2: {
        for (int i = 0; i < pageCount; ++i) resetPage(i);
        bool ok1 = false, ok2 = false;
        const long long a = Edit1->text().toLongLong(&ok1), b = Edit2->text().toLongLong(&ok2);
        // An empty or unreadable edit picks nothing.
        if (ok1 && ok2) {
            // Both ends are clamped to the existing pages: with 5 pages, 3 to 9 marks pages 3 to
            // 5, which are indexes 2 to 4. A start above the end picks nothing. With no pages both
            // ends become 0, and setPage ignores the resulting -1.
            const long long from = std::min<long long>(pageCount, std::max<long long>(1, a));
            const long long to = std::min<long long>(pageCount, std::max<long long>(1, b));
            for (long long k = from; k <= to; ++k) setPage(static_cast<int>(k - 1));
        }
        break;
    }
    default:
        break;
    }
    UpdatePrintEnabled();
}

void TQuillPrintForm::ImClick(int index) {
    if (index < 0 || index >= pageCount) return;
    if (picked[static_cast<size_t>(index)]) {
        resetPage(index);
    } else {
        setPage(index);
    }
    // Moving the mark this way does not run RadioButton1Click, so the picks made by clicking
    // survive.
    RadioButton4->setChecked(true);
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    UpdatePrintEnabled();
}

void TQuillPrintForm::Edit1Change() {
    // While the user retypes a number one edit may be empty, and the picks then stay as they were
    // until both hold text.
    if (!Edit1->text().isEmpty() && !Edit2->text().isEmpty()) RadioButton1Click(2);
}

bool TQuillPrintForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant tag = watched->property("tag");
        // Objects without the property give an invalid variant and fall through to the base class.
        // A press on a thumbnail is consumed here.
        if (tag.isValid()) {
            ImClick(tag.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQuillPrintForm::Button1Click() {
    // Without a print system Qt's printer is a PDF writer with no file yet.
    const bool noPrinter = printer_.outputFormat() == QPrinter::NativeFormat
                               ? QPrinterInfo::availablePrinterNames().isEmpty()
                               : printer_.outputFileName().isEmpty();
    if (noPrinter) {
        // No printer installed: the pages go to a PDF file instead.
        const std::string path = PdfFileChooser() ? PdfFileChooser()() : std::string();
        // A cancelled choice returns with the dialog still open and the picks unchanged.
        if (path.empty()) return;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(QString::fromStdString(path));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double D = printer_.resolution();
    printer_.setDocName("Quill");
    QPainter painter;
    // begin opens the print job. If it fails, the wait cursor has to be restored before the
    // message and the early return.
    if (!painter.begin(&printer_)) {
        QApplication::restoreOverrideCursor();
        platform::ShowMessage("Print error");
        close();
        return;
    }
    const QRect paint = printer_.pageLayout().paintRectPixels(static_cast<int>(D));
    bool first = true;
    for (int i = 0; i < pageCount; ++i) {
        if (!picked[static_cast<size_t>(i)]) continue;
        // begin has already supplied the first sheet, so a new one is asked for only before the
        // second and later picked pages. Picking pages 2 and 4 calls newPage once.
        if (!first) printer_.newPage();
        first = false;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // Each page gets a new canvas, which takes over the pen just set, so pen and font do not
        // carry over from the page before.
        TQtPlotCanvas canvas(painter, QRectF(0, 0, paint.width(), paint.height()));
        canvas.MoveTo(0, paint.height());
        if (owner_->Page(i)->DrawCanvas(canvas, 0, 0, 0, D, 100)) platform::ShowMessage("Print error");
    }
    // Ending the painter completes the job, so it comes before the cursor is restored and the
    // dialog closes.
    painter.end();
    QApplication::restoreOverrideCursor();
    close();
}

void TQuillPrintForm::Button2Click() { close(); }
