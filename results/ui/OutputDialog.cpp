/*
 * Drives text and Tecplot output from one dialog with an editor per output item: item 0 is the
 * field plot, item n is labeled segment n - 1. Editor text reaches the settings when the user
 * switches items or starts an output, and the writers in output then work from those settings. The
 * cell and header/footer dialogs edit the same settings through a reference to TForm16. The
 * completion window hands its answer back through openTextFile, which Button1Click reads after the
 * save returns.
 */
#include "results/ui/OutputDialog.h"

#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"
#include "app/ui/TextViewer.h"
#include "platform/Prompt.h"
#include "results/ui/CellSelectDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TForm16* Form16 = nullptr;
// Form28 and Form29 point at dialogs on the stack, so they are set just before the modal run and
// cleared right after it.
TForm28* Form28 = nullptr;
TForm29* Form29 = nullptr;

std::function<int(QDialog&)> ROutputDialogHooks::exec = [](QDialog& d) { return d.exec(); };

// The save dialog with the encoding list below the file name.
std::function<bool(QWidget*, RSaveFileRequest&)> ROutputDialogHooks::saveFile =
    [](QWidget* owner, RSaveFileRequest& r) {
        QFileDialog dlg(owner, r.title, r.folder, r.filter);
        // The encoding row is added to the dialog's own grid layout, which a native dialog would
        // not show.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(r.defaultExt);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        auto* combo = new QComboBox(&dlg);
        combo->addItems(r.encodings);
        combo->setCurrentText(r.encoding);
        // If the layout is not a grid, the list is left unplaced, but its preselected encoding is
        // still returned.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel("Encoding:", &dlg), row, 0);
            grid->addWidget(combo, row, 1);
        }
        // The request is filled in only after acceptance, so a cancelled dialog leaves path and
        // encoding as they were.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        r.path = dlg.selectedFiles().front();
        r.encoding = combo->currentText();
        return true;
    };

namespace {

// Cuts at the last dot, but only if it lies in the file name itself: "a/b.c.d" becomes "a/b.c",
// while "run.v2/model" stays whole because its dot comes before the last slash.
std::string withoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

// Splits at line feeds, drops one trailing carriage return per line and removes empty lines at the
// end, but keeps those in between. "a\r\n\r\nb\n\n" gives "a", "" and "b"; empty text gives no
// lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets the text after the last line feed through, even when empty. For that piece end
    // is text.size(), so start moves beyond it and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

TForm16::TForm16(QWidget* owner, RDocument& d, RResultModel& m,
                 std::function<bool(const QUrl&)> open)
    : QDialog(owner), doc(d), model(m), shellOpen(std::move(open)), output(d, m) {
    setWindowTitle("Output Text File");
    setObjectName("Form16");
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(537, 347);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(8, 6, 160, 20);
    Button3 = new QPushButton("Cell selection", this);
    Button3->setGeometry(176, 4, 96, 24);
    Button4 = new QPushButton("Header / Footer", this);
    Button4->setGeometry(280, 4, 104, 24);
    CheckBox2 = new QCheckBox("Tecplot format", this);
    CheckBox2->setGeometry(400, 8, 120, 17);
    CheckBox1 = new QCheckBox("last step only", this);
    CheckBox1->setGeometry(8, 308, 110, 17);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText("reserved name");
    SpeedButton1->setGeometry(128, 304, 100, 24);
    Button1 = new QPushButton("Output Text File", this);
    Button1->setGeometry(330, 304, 110, 28);
    Button1->setDefault(true);
    Button2 = new QPushButton("Close", this);
    Button2->setGeometry(448, 304, 80, 28);
    // activated fires on the user's choice only, so the setCurrentIndex call in FormShow does not
    // come back through ComboBox1Click.
    connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBox1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Override cursors form a stack, so each busy(true) needs its matching busy(false) or the wait
    // cursor stays.
    output.onBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    output.onCompleted = [this] {
        TForm29 done(*this);
        Form29 = &done;
        ROutputDialogHooks::exec(done);
        Form29 = nullptr;
    };
    // Comes last because it fills and focuses the widgets created above.
    FormShow();
}

TForm16::~TForm16() {
    // Text windows opened from here stay open after the dialog, with its owner.
    if (QWidget* owner = parentWidget())
        for (QWidget* viewer :
             findChildren<QWidget*>(QStringLiteral("TextViewer"), Qt::FindDirectChildrenOnly)) {
            // Visibility is read first because setParent hides the widget. The flags are passed
            // along so that the viewer remains a window of its own.
            const bool shown = viewer->isVisible();
            viewer->setParent(owner, viewer->windowFlags());
            if (shown) viewer->show();
        }
    if (Form16 == this) Form16 = nullptr;
}

// Resets the settings, restores the cell selection from the document and builds one editor per
// item. It appends to memo without clearing it, so it must run only once per dialog; the
// constructor does that.
void TForm16::FormShow() {
    ROutputSettings& s = settings();
    s = ROutputSettings{}; // default texts and switches, no definitions
    s.selCells.clear();
    const int cells = model.resultCellCount;
    // A count below 1 means no stored choice, so all cells are taken.
    if (doc.textOutCellCount < 1) {
        for (int i = 0; i < cells; ++i)
            s.selCells.push_back(i);
    } else {
        // The stored count may exceed the list, so the smaller one limits the loop. With cells {2,
        // 7, 50}, a count of 3 and a mesh of 40 cells, {2, 7} remains.
        const size_t n = std::min(doc.textOutCells.size(), static_cast<size_t>(doc.textOutCellCount));
        // A kept selection of an earlier mesh: only cells this result has.
        for (size_t i = 0; i < n; ++i)
            if (doc.textOutCells[i] >= 0 && doc.textOutCells[i] < cells)
                s.selCells.push_back(doc.textOutCells[i]);
    }
    const int segs = std::min<int>(doc.labeledSegmentCount, static_cast<int>(doc.labeledSegments.size()));
    // The extra one is the field plot, so 3 segments give 4 items; a negative segment count is
    // treated as 0.
    itemCount = std::max(0, segs) + 1;
    itemName.assign(1, "Field Plot");
    for (int i = 0; i < segs; ++i)
        itemName.push_back(doc.labeledSegments[static_cast<size_t>(i)].name);
    s.itemText.assign(static_cast<size_t>(itemCount), {});
    for (int i = 0; i < itemCount; ++i) {
        // All editors share one position and start hidden; DisplayTextOutSetting shows one at a
        // time. The dialog is their parent and deletes them.
        auto* m = new RExtraMemo(this, "ＭＳ ゴシック", 9, 1000);
        m->setGeometry(8, 32, 521, 265);
        m->hide();
        memo.push_back(m);
    }
    CheckBox1->setChecked(false);
    ComboBox1->clear();
    for (const auto& n : itemName)
        ComboBox1->addItem(QString::fromStdString(n));
    // The callback reads the count whenever the window asks, not just once here.
    reservedNameWindow = new TForm26(this, [this] { return model.resultUASCount; });
    // With no current item, the next call shows item 0 without first storing an editor's text.
    currentItem = -1;
    DisplayTextOutSetting(0);
    ComboBox1->setCurrentIndex(currentItem);
    Button1->setFocus();
}

// Stores the text and the step switch of the item being left, then swaps the editors. An index
// outside the items changes nothing.
void TForm16::DisplayTextOutSetting(int item) {
    if (item < 0 || item >= itemCount) return;
    if (currentItem >= 0) {
        settings().itemText[static_cast<size_t>(currentItem)] =
            splitLines(memo[static_cast<size_t>(currentItem)]->Text());
        settings().lastStepOnly = CheckBox1->isChecked() ? 1 : 0;
        memo[static_cast<size_t>(currentItem)]->hide();
    }
    memo[static_cast<size_t>(item)]->show();
    currentItem = item;
    // The cell selection button is offered for the field plot only.
    Button3->setVisible(item == 0);
}

void TForm16::ComboBox1Click() {
    const int index = ComboBox1->currentIndex();
    if (index == currentItem) return;
    DisplayTextOutSetting(index);
    if (reservedNameWindow && reservedNameWindow->isVisible()) {
        // Reopening through SpeedButton1Click points the window at the new item's context and
        // editor; otherwise it would keep the previous item's.
        reservedNameWindow->hide();
        SpeedButton1Click();
    }
}

void TForm16::SpeedButton1Click() {
    if (!reservedNameWindow || currentItem < 0) return;
    // The context is the item number shifted by 10, so item 2 gives 12.
    reservedNameWindow->context = 10 + currentItem;
    reservedNameWindow->target = memo[static_cast<size_t>(currentItem)];
    reservedNameWindow->show();
}

// Tecplot output greys out the cell selection and header/footer buttons; their stored settings are
// left alone.
void TForm16::CheckBox2Click() {
    const bool text = !CheckBox2->isChecked();
    Button3->setEnabled(text);
    Button4->setEnabled(text);
}

// For "beam.dat" with segment "Inlet" current, text output proposes "beam.TXT" and Tecplot
// "beam(Inlet).DAT"; with the field plot current, Tecplot proposes "beam.DAT".
QString TForm16::ProposedName(bool tecplot) const {
    if (!doc.hasFileName) return {};
    const std::string base = withoutExtension(doc.docFileName);
    if (!tecplot) return QString::fromStdString(base + ".TXT");
    if (currentItem <= 0) return QString::fromStdString(base + ".DAT");
    return QString::fromStdString(base + "(" + itemName[static_cast<size_t>(currentItem)] + ").DAT");
}

void TForm16::Button1Click() {
    // The visible editor is otherwise stored only when the user leaves its item, so its latest
    // text has to be saved before writing.
    if (currentItem >= 0) {
        settings().itemText[static_cast<size_t>(currentItem)] =
            splitLines(memo[static_cast<size_t>(currentItem)]->Text());
        settings().lastStepOnly = CheckBox1->isChecked() ? 1 : 0;
    }
    const bool tecplot = CheckBox2->isChecked();
    RSaveFileRequest r;
    r.encodings = {"ANSI", "ASCII", "Unicode", "Big Endian Unicode", "UTF-8", "UTF-7"};
    r.encoding = "UTF-8";
    r.defaultExt = tecplot ? "DAT" : "TXT";
    r.filter = tecplot ? "Tecplot data file (*.DAT)" : "Text file (*.TXT)";
    if (doc.hasFileName) {
        r.folder = QString::fromStdString(doc.docFolder);
        r.fileName = ProposedName(tecplot);
    }
    if (!ROutputDialogHooks::saveFile(this, r)) return;
    const auto enc = platform::TextEncoding::FromShownName(r.encoding.toStdString());
    // A name that FromShownName does not recognise falls back to UTF-8.
    const platform::TextEncoding encoding = enc ? *enc : platform::TextEncoding::UTF8();
    // Cleared before the save, so that an answer from an earlier output cannot open this file.
    openTextFile = false;
    const std::string path = r.path.toStdString();
    ROutputResult result;
    // Text output ignores which item is shown. Tecplot writes just the current one, and the field
    // plot's place at 0 shifts segments by one: item 3 is segment index 2.
    if (!tecplot)
        result = output.SaveTextFile(path, encoding);
    else if (currentItem <= 0)
        result = output.SaveTecplotFileField(path, encoding);
    else
        result = output.SaveTecplotFileSegment(path, encoding, currentItem - 1);
    if (result == ROutputResult::Completed && openTextFile) {
        // The desktop's viewer for the file, never a command line; without
        // one, our own read-only window, which the user can read while this
        // dialog stays open.
        QString why;
        if (!OpenTextFile(this, r.path, shellOpen, why))
            platform::ShowMessage("The text file " + path +
                                  " could not be opened: " + why.toStdString() + ".");
    }
}

// Keeps the cell selection in the document for the next time the dialog opens. An empty selection
// is stored as count 0, which FormShow reads as all cells.
void TForm16::Button2Click() {
    doc.textOutCells = settings().selCells;
    doc.textOutCellCount = static_cast<int32_t>(settings().selCells.size());
    // Calls the base version by name; the override below would lead straight back here and recurse
    // without end.
    QDialog::reject();
}

// Esc and the close box both arrive here, because QDialog's close handling calls reject(). The
// flag set in closeEvent tells them apart: Esc acts like the Close button, the close box does not.
void TForm16::reject() {
    if (closeBox_)
        QDialog::reject();
    else
        Button2Click();
}

void TForm16::closeEvent(QCloseEvent* event) {
    // The title bar's close box leaves without keeping the selection.
    closeBox_ = true;
    QDialog::closeEvent(event);
    // Reset so that a later Esc on the same dialog keeps the selection again.
    closeBox_ = false;
}

void TForm16::Button3Click() {
    TForm22 dlg(*this);
    Form22 = &dlg;
    ROutputDialogHooks::exec(dlg);
    Form22 = nullptr;
}

void TForm16::Button4Click() {
    TForm28 dlg(*this);
    Form28 = &dlg;
    ROutputDialogHooks::exec(dlg);
    Form28 = nullptr;
}

// ---- Header / Footer ----------------------------------------------------

TForm28::TForm28(TForm16& owner) : QDialog(&owner), form16(owner) {
    setWindowTitle("Header / Footer");
    setObjectName("Form28");
    resize(362, 400);
    auto* top = new QVBoxLayout(this);
    auto* time = new QGroupBox("Time data", this);
    auto* tl = new QVBoxLayout(time);
    // Adds a caption and an edit field at index i, where even numbers are headers and odd ones
    // footers.
    auto edit = [this](QWidget* parent, QVBoxLayout* l, int i) {
        l->addWidget(new QLabel(i % 2 == 0 ? "Header" : "Footer", parent));
        LabeledEdit[i] = new QLineEdit(parent);
        l->addWidget(LabeledEdit[i]);
    };
    edit(time, tl, 0);
    const char* groups[2] = {"Field data", "Segment data"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(groups[g], time);
        auto* bl = new QVBoxLayout(box);
        // Gives 2 for the field header and 4 for the segment header; the footers below get 3 and
        // 5.
        edit(box, bl, 2 + 2 * g);
        auto* block = new QGroupBox("Data block", box);
        auto* kl = new QVBoxLayout(block);
        auto* check = new QCheckBox("Item label record", block);
        kl->addWidget(check);
        (g == 0 ? CheckBox1 : CheckBox2) = check;
        bl->addWidget(block);
        edit(box, bl, 3 + 2 * g);
        tl->addWidget(box);
    }
    // Added after both groups, so the time footer sits below them just as the time header sits
    // above.
    edit(time, tl, 1);
    top->addWidget(time);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void TForm28::FormShow() {
    const ROutputSettings& s = form16.settings();
    // The order must match the LabeledEdit indices and the array in Button1Click, or texts would
    // be saved under the wrong heading.
    const std::string* texts[6] = {&s.timeHeader,  &s.timeFooter,    &s.fieldHeader,
                                   &s.fieldFooter, &s.segmentHeader, &s.segmentFooter};
    for (int i = 0; i < 6; ++i)
        LabeledEdit[i]->setText(QString::fromStdString(*texts[i]));
    // Only the value 1 shows as checked; OK writes back 1 or 0.
    CheckBox1->setChecked(s.fieldLabelRecord == 1);
    CheckBox2->setChecked(s.segmentLabelRecord == 1);
    Button1->setFocus();
}

// The only place where this dialog changes the settings, so Cancel leaves them as they were.
void TForm28::Button1Click() {
    ROutputSettings& s = form16.settings();
    std::string* texts[6] = {&s.timeHeader,  &s.timeFooter,    &s.fieldHeader,
                             &s.fieldFooter, &s.segmentHeader, &s.segmentFooter};
    for (int i = 0; i < 6; ++i)
        *texts[i] = LabeledEdit[i]->text().toStdString();
    s.fieldLabelRecord = CheckBox1->isChecked() ? 1 : 0;
    s.segmentLabelRecord = CheckBox2->isChecked() ? 1 : 0;
    accept();
}

// ---- completion window --------------------------------------------------

TForm29::TForm29(TForm16& owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint), form16(owner) {
    setObjectName("Form29");
    setFixedSize(206, 118);
    auto* label = new QLabel("Output file Completed !", this);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 12, 206, 20);
    CheckBox1 = new QCheckBox("Open text file", this);
    CheckBox1->setGeometry(56, 44, 120, 17);
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button1->setGeometry(66, 80, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm29::Button1Click() {
    // Passed to the owner before the window closes, since this object is gone once onCompleted
    // returns.
    form16.openTextFile = CheckBox1->isChecked();
    accept();
}
