/*
 * Runs the modal dialog in which the user edits plot definitions, one memo per item, plus the
 * plotting switches and the interval. The constructor loads a working copy from the document into
 * `edit` and fills the widgets from it; the handlers write to that copy, and the style dialog
 * edits the same one. Only Button1Click hands it to ApplyPlotSettings, so Cancel simply drops it.
 * Typing in a memo does not update `edit`, so storeShownMemo must run before another memo is shown
 * and before applying.
 */
#include "results/ui/PlotSettingsDialog.h"

#include "equation/ui/ExtraMemo.h"
#include "app/ui/TarvoMain.h"
#include "equation/ui/ReservedNameWindow.h"
#include "platform/Prompt.h"
#include "results/ui/PlotStylesDialog.h"
#include "results/ui/ResultViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Puts breaks between lines only: "a" and "b" give "a\nb". An empty list and a list of one empty
// line both give an empty string.
std::string JoinLines(const RStringList& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

// "a\n\nb\n" is cut into "a", "", "b" and "", and the last piece is dropped. Only one trailing
// empty line goes: "a\n\n" still yields "a" and "".
RStringList SplitLines(const std::string& text) {
    RStringList lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // A final line break does not make an empty definition line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

} // namespace

// The static lives for the whole run and is returned by reference, so assigning to the result
// changes what later clicks open.
std::function<void(TForm17&)>& TForm17::StyleDialogFactory() {
    static std::function<void(TForm17&)> factory = [](TForm17& owner) {
        TForm27 dialog(owner);
        dialog.exec();
    };
    return factory;
}

TForm17::TForm17(TTarvoMain& main, bool hasFlow) : QDialog(&main), main_(main), hasFlow_(hasFlow) {
    setWindowTitle("Graphic Plot Settings");
    setFixedSize(537, 347);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(8, 6, 169, 21);
    CheckBox2 = new QCheckBox("velocity and pressure", this);
    CheckBox2->setGeometry(184, 8, 160, 17);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText("Style ...");
    SpeedButton2->setGeometry(448, 6, 81, 22);
    CheckBox1 = new QCheckBox("last step only", this);
    CheckBox1->setGeometry(8, 310, 110, 17);
    auto* intervalLabel = new QLabel("interval", this);
    intervalLabel->setGeometry(130, 310, 45, 17);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setGeometry(178, 308, 90, 21);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText("reserved name");
    SpeedButton1->setGeometry(280, 307, 100, 22);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(380 + 8, 306, 68, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(461, 306, 68, 25);

    // FormShow: the working state from the main window.
    edit = LoadPlotSettings(main.doc);
    // The labels' own items, then the definitions kept for labels that no
    // segment has now: marked, so that one can be emptied (and so dropped).
    const size_t shown = edit.itemName.size();
    // One index runs over both lists. With 3 items and 2 kept names, indexes 0 to 2 read itemText
    // and index 3 reads keptText[0]. storeShownMemo relies on the same order.
    for (size_t i = 0; i < shown + edit.keptName.size(); ++i) {
        auto* m = new RExtraMemo(this, "ＭＳ ゴシック", 9, 1000);
        m->setGeometry(8, 32, 521, 265);
        m->hide();
        m->SetText(JoinLines(i < shown ? edit.itemText[i] : edit.keptText[i - shown]));
        memo.push_back(m);
        ComboBox1->addItem(QString::fromStdString(
            i < shown ? edit.itemName[i] : KeptPlotItemName(edit.keptName[i - shown])));
    }
    CheckBox1->setChecked(edit.lastStepOnly);
    CheckBox2->setChecked(edit.velocityPressure);
    LabeledEdit1->setText(QString::fromStdString(edit.intervalText));
    // No signal is connected yet, so both handlers are called by hand to enable or disable the
    // interval field and OK from the loaded values.
    CheckBox1Click();
    LabeledEdit1Change();
    reservedNameWindow = new TForm26(this, [&main] { return main.doc.uasCount(); });
    DisplayGraphicSetting(0);
    ComboBox1->setCurrentIndex(0);

    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(LabeledEdit1, &QLineEdit::textChanged, this, [this] { LabeledEdit1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Button1->setFocus();
}

TForm17::~TForm17() = default;

// Finds the list behind the shown memo, itemText first and keptText after it, and writes the text
// back. With no memo shown it does nothing.
void TForm17::storeShownMemo() {
    if (currentItem < 0 || currentItem >= static_cast<int>(memo.size())) return;
    const size_t item = static_cast<size_t>(currentItem);
    RStringList& lines = item < edit.itemText.size() ? edit.itemText[item]
                                                     : edit.keptText[item - edit.itemText.size()];
    const std::string text = memo[static_cast<size_t>(currentItem)]->Text();
    // An untouched memo keeps its lines exactly, trailing empty ones included.
    if (text != JoinLines(lines)) lines = SplitLines(text);
}

// The old memo is stored and hidden before currentItem moves on, because storeShownMemo finds its
// target through currentItem. An index outside `memo` changes nothing.
void TForm17::DisplayGraphicSetting(int item) {
    if (item < 0 || item >= static_cast<int>(memo.size())) return;
    if (currentItem >= 0) {
        storeShownMemo();
        memo[static_cast<size_t>(currentItem)]->hide();
    }
    memo[static_cast<size_t>(item)]->show();
    currentItem = item;
    // Hiding keeps the checked state, and Button1Click reads it whichever item is shown.
    CheckBox2->setVisible(item == 0 && hasFlow_);
}

void TForm17::ComboBox1Click() {
    const int index = ComboBox1->currentIndex();
    if (index == currentItem) return;
    DisplayGraphicSetting(index);
    // An open name window still points at the previous memo, so it is closed, given the new memo
    // and context, and shown again. Item 3 gets context 13.
    if (reservedNameWindow && reservedNameWindow->isVisible()) {
        reservedNameWindow->close();
        reservedNameWindow->context = 10 + currentItem;
        reservedNameWindow->target = memo[static_cast<size_t>(currentItem)];
        reservedNameWindow->show();
    }
}

void TForm17::SpeedButton1Click() {
    reservedNameWindow->context = 10 + currentItem;
    reservedNameWindow->target = memo[static_cast<size_t>(currentItem)];
    reservedNameWindow->show();
}

void TForm17::SpeedButton2Click() {
    if (auto& factory = StyleDialogFactory()) factory(*this);
}

// The tick goes into `edit` first, since PlotSettingsOkEnabled judges the copy and not the
// widgets.
void TForm17::CheckBox1Click() {
    edit.lastStepOnly = CheckBox1->isChecked();
    LabeledEdit1->setEnabled(!edit.lastStepOnly);
    // Unticking validates the interval again, so a refused text never
    // leaves OK enabled.
    Button1->setEnabled(PlotSettingsOkEnabled(edit));
}

void TForm17::LabeledEdit1Change() {
    edit.intervalText = LabeledEdit1->text().toStdString();
    Button1->setEnabled(PlotSettingsOkEnabled(edit));
}

// storeShownMemo comes first because text typed since the last item change is not yet in `edit`.
// If ApplyPlotSettings returns an error, its text is shown and the dialog stays open with the
// input kept; the status bar and accept are reached only on success.
void TForm17::Button1Click() {
    storeShownMemo();
    edit.intervalText = LabeledEdit1->text().toStdString();
    edit.lastStepOnly = CheckBox1->isChecked();
    edit.velocityPressure = CheckBox2->isChecked();
    if (auto error = ApplyPlotSettings(edit, main_.doc)) {
        platform::ShowMessage(*error);
        return;
    }
    main_.StatusBar1.SetText(0, "Changed");
    // Stored as typed; the user learns now, not only from the pages.
    const std::vector<std::string> unusable = UnusablePlotLines(edit);
    if (!unusable.empty()) {
        std::string text = "These plot definitions are stored but not drawn:";
        for (const std::string& line : unusable)
            text += "\n" + line;
        platform::ShowMessage(text);
    }
    accept();
}

// Without a viewer hasFlow is false, and the velocity and pressure box stays hidden.
void ShowPlotSettingsDialog(TTarvoMain& main) {
    TResultViewer* viewer = ResultViewerOf(main);
    TForm17 dialog(main, viewer && viewer->model.resultHasFlow);
    dialog.exec();
}
