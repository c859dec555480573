/*
 * Edits the document's user-added scalars through one set of widgets that shows a single entry of
 * a working list at a time. FormShow fills the list and creates the two equation editors;
 * DisplayUAS copies the entry at ix into the widgets and SaveData copies the widgets back. New,
 * the arrows and OK call SaveData first and stop if it fails, so ix moves only after the shown
 * entry is stored. The document is written in Button1Click alone, and FormClose drops the list and
 * editors after either outcome.
 */
#include "conditions/ui/ScalarDialog.h"

#include "conditions/ui/BCPanel.h"
#include "equation/ui/ExtraMemo.h"
#include "equation/ui/ReservedNameWindow.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TForm12* Form12 = nullptr;

namespace {
QToolButton* button(QWidget* parent, const char* caption, int left, int width) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(caption));
    b->setGeometry(left, 8, width, 33);
    return b;
}
QLabel* picture(QWidget* parent, const char* equation, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(equation), parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}
std::string s8(const QLineEdit* e) {
    return e->text().toStdString();
}
} // namespace

// Both document and dialogAccepted are kept as references, so they must outlive the dialog. Only
// the fixed widgets are built here; the list, the memos and the reserved name window exist from
// FormShow to FormClose.
TForm12::TForm12(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
                 std::function<bool()> editingCard)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted),
      editingCard_(std::move(editingCard)) {
    setWindowTitle(QStringLiteral("User Added Scalar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont face(QStringLiteral("Tahoma"));
    // A size in pixels, not points, keeps the text in step with the fixed pixel geometry below.
    face.setPixelSize(11);
    setFont(face);
    setFixedSize(645, 469);
    SpeedButton1 = button(this, "New", 8, 81);
    SpeedButton2 = button(this, "Delete", 104, 81);
    SpeedButton3 = button(this, "<", 208, 49);
    SpeedButton4 = button(this, ">", 272, 49);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 48, 649, 378);
    Label1 = new QLabel(Panel1);
    Label1->setGeometry(-4, 11, 57, 17);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setGeometry(60, 8, 80, 21);
    LabeledEdit3 = new TLabeledEdit(Panel1, 192, 8, "Omega :", "", 49, true);
    CheckBox1 = new QCheckBox(QStringLiteral("convection"), Panel1);
    CheckBox1->move(275, 10);
    CheckBox2 = new QCheckBox(QStringLiteral("time rate"), Panel1);
    CheckBox2->move(398, 10);
    CheckBox2->setChecked(true);
    LabeledEdit1 = new TLabeledEdit(Panel1, 448, 8, "drift velocity u :", "", 73, true);
    LabeledEdit2 = new TLabeledEdit(Panel1, 552, 8, "v :", "", 73, true);
    RadioButton1 = new QRadioButton(Panel1);
    RadioButton1->move(56, 48);
    Image1 = picture(Panel1,
                     "\u2202(\u03B5\u03C1\u03C6)/\u2202t + \u2207\u00B7(\u03C1\u03C6u \u2212 "
                     "c\u03C6\u2207\u03C6) = S\u03C6",
                     79, 36 + 12);
    RadioButton2 = new QRadioButton(Panel1);
    RadioButton2->move(336, 48);
    // Images 2 to 4 share one position; showPictures keeps exactly one of them visible.
    Image2 = picture(
        Panel1,
        "\u2202(\u03B5\u03C6)/\u2202t + \u2207\u00B7(\u03C6u \u2212 c\u03C6\u2207\u03C6) = S\u03C6",
        359, 36 + 12);
    Image3 =
        picture(Panel1, "\u2202\u03C6/\u2202t + \u2207\u00B7(\u2212c\u03C6\u2207\u03C6) = S\u03C6",
                359, 36 + 12);
    Image4 = picture(Panel1, "\u2207\u00B7(\u2212c\u03C6\u2207\u03C6) = S\u03C6", 359, 36 + 12);
    LabeledEdit4 = new TLabeledEdit(Panel1, 600, 72, "Calculation method", "", 25, true);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setGeometry(0, 88, 649, 290);
    // Tab order matters: tab 0 goes with memo[0] and equation group 8, tab 1 with memo[1] and
    // group 9. Each sheet gets an empty layout that FormShow puts its memo into.
    for (const char* caption : {"diffusion coefficient", "source"}) {
        auto* sheet = new QWidget;
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
    }
    SpeedButton5 = new QToolButton(this);
    SpeedButton5->setText(QStringLiteral("reserved name"));
    SpeedButton5->setGeometry(48, 432, 113, 25);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(408, 432, 97, 33);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(528, 432, 97, 33);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm12::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm12::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm12::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm12::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm12::SpeedButton5Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm12::PageControl1Change);
    // The clicked signal fires for user action but not for setChecked, so DisplayUAS can load an
    // entry without setting off these slots.
    connect(RadioButton1, &QRadioButton::clicked, this, &TForm12::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm12::RadioButton2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm12::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm12::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Button2Click);
}

TForm12::~TForm12() {
    // Runs while the members still exist; the base destructor, which deletes remaining child
    // widgets, comes later.
    FormClose();
}

void TForm12::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Loading again then would throw away the edits in progress.
    if (!event->spontaneous()) FormShow();
}

void TForm12::FormShow() {
    dialogAccepted_ = 0;
    // Clears what an earlier show may have left, so the memos and the window are not created
    // twice.
    FormClose();
    for (int i = 0; i < 2; ++i) {
        QWidget* sheet = PageControl1->widget(i);
        memo[i] = new RExtraMemo(sheet, "ＭＳ ゴシック", 9, 1000);
        sheet->layout()->addWidget(memo[i]);
    }
    u = LoadScalars(document_);
    // The count is asked for at each call and comes from the document, not from u, so scalars
    // added here are not counted before OK.
    reservedNameWindow = new TForm26(this, [this] { return document_.uasCount(); });
    ix = 0;
    DisplayUAS();
    memo[0]->SetLines(document_.equationList[8]);
    memo[1]->SetLines(document_.equationList[9]);
    // Without a callback, editing is allowed.
    const bool editing = !editingCard_ || editingCard_();
    Button1->setEnabled(editing);
    if (editing) Button1->setFocus();
}

// Loads entry ix into the widgets and sets which controls are usable. With an empty list the panel
// is hidden and the fields keep their old contents, which SaveData then ignores because ix is out
// of range.
void TForm12::DisplayUAS() {
    const int n = static_cast<int>(u.size());
    const bool any = n > 0 && ix >= 0 && ix < n;
    if (any) {
        const TMPUAS& t = u[ix];
        Label1->setText(QStringLiteral("phi{%1}").arg(ix + 1));
        Edit1->setText(QString::fromStdString(t.name));
        // The buttons exclude each other, and Qt does not let the checked one be unchecked
        // directly; checking the other does it. Type 0 ends with the first checked, type 1 with
        // the second.
        RadioButton1->setChecked(t.type != 1);
        RadioButton2->setChecked(t.type != 0);
        CheckBox1->setChecked(t.convection != 0);
        CheckBox2->setChecked(t.timeDependency != 0);
        LabeledEdit1->setText(QString::fromStdString(platform::FloatToStr(t.u0)));
        LabeledEdit2->setText(QString::fromStdString(platform::FloatToStr(t.v0)));
        LabeledEdit3->setText(QString::fromStdString(platform::FloatToStr(t.omega)));
        LabeledEdit4->setText(QString::fromStdString(platform::IntToStr(t.calcMethod)));
    }
    Panel1->setVisible(any);
    SpeedButton5->setVisible(any);
    // Called by hand because the setChecked calls above do not emit clicked.
    RadioButton1Click();
    SpeedButton2->setEnabled(n > 0);
    SpeedButton3->setEnabled(ix > 0);
    SpeedButton4->setEnabled(ix < n - 1);
}

void TForm12::showPictures() {
    const bool convection = CheckBox1->isChecked();
    const bool timeRate = CheckBox2->isChecked();
    Image2->setVisible(convection);
    Image3->setVisible(!convection && timeRate);
    Image4->setVisible(!convection && !timeRate);
}

// Serves both radio buttons by reading the state instead of the sender. In the second form with
// convection on, the drift fields show and the time rate box hides; with convection off it is the
// reverse. The first form hides them all, but their values stay and are still saved.
void TForm12::RadioButton1Click() {
    const bool second = RadioButton2->isChecked();
    const bool convection = CheckBox1->isChecked();
    CheckBox1->setVisible(second);
    showPictures();
    LabeledEdit1->setVisible(second && convection);
    LabeledEdit2->setVisible(second && convection);
    CheckBox2->setVisible(second && !convection);
}

void TForm12::RadioButton2Click() {
    RadioButton1Click();
}

void TForm12::CheckBox1Click() {
    // The second form need not be tested, since this box is visible only there.
    const bool convection = CheckBox1->isChecked();
    showPictures();
    LabeledEdit1->setVisible(convection);
    LabeledEdit2->setVisible(convection);
    CheckBox2->setVisible(!convection);
}

void TForm12::CheckBox2Click() {
    showPictures();
}

// Returns 0 when the entry is stored or there is none, 1 when a number is refused. Values are
// written as they are read: if v is refused, the name, the switches and u0 are already in the
// working entry, while v0, omega and calcMethod keep their old values. Hidden drift fields must be
// readable too.
int TForm12::SaveData() {
    if (ix < 0 || ix >= static_cast<int>(u.size())) return 0;
    TMPUAS& t = u[ix];
    t.name = s8(Edit1);
    t.type = RadioButton2->isChecked() ? 1 : 0;
    t.convection = CheckBox1->isChecked() ? 1 : 0;
    t.timeDependency = CheckBox2->isChecked() ? 1 : 0;
    double v = 0;
    // A number the document could not store back is refused with a word.
    auto real = [&v](const std::string& text) {
        if (!platform::TryStrToFloat(text, v)) return false;
        if (platform::ReadsBackAsReal(v)) return true;
        platform::ShowMessage("Invalid Value");
        return false;
    };
    if (!real(s8(LabeledEdit1))) return 1;
    t.u0 = v;
    if (!real(s8(LabeledEdit2))) return 1;
    t.v0 = v;
    if (!real(s8(LabeledEdit3))) return 1;
    t.omega = v;
    int method = 0;
    if (!platform::TryStrToInt(s8(LabeledEdit4), method)) return 1;
    t.calcMethod = method;
    return 0;
}

void TForm12::SpeedButton1Click() {
    if (SaveData()) return;
    // The old size is the new entry's index: with two scalars ix becomes 2, shown as phi{3}.
    ix = static_cast<int>(u.size());
    u.push_back(NewScalar(ix, document_.bcCount(), document_.fluidCount(), document_.solidCount()));
    DisplayUAS();
}

void TForm12::SpeedButton2Click() {
    // No SaveData here, so an unreadable number cannot block the deletion.
    DeleteScalar(u, ix);
    DisplayUAS();
}

void TForm12::SpeedButton3Click() {
    // The range test comes first, so at the first entry nothing is saved.
    if (ix <= 0 || SaveData()) return;
    --ix;
    DisplayUAS();
}

void TForm12::SpeedButton4Click() {
    // The cast keeps the subtraction signed: an empty list gives -1 and returns, where an unsigned
    // size would wrap to a huge value.
    if (ix >= static_cast<int>(u.size()) - 1 || SaveData()) return;
    ++ix;
    DisplayUAS();
}

void TForm12::SpeedButton5Click() {
    if (!reservedNameWindow) return;
    // The tab may not have changed since the show, so context and target are set before the window
    // appears.
    PageControl1Change();
    reservedNameWindow->show();
}

void TForm12::PageControl1Change() {
    if (!reservedNameWindow) return;
    const int tab = PageControl1->currentIndex();
    if (tab < 0 || tab > 1) return;
    reservedNameWindow->context = tab + 8;
    reservedNameWindow->target = memo[tab];
}

void TForm12::Button1Click() {
    // The slot is public and can be called without a click, hence the test of the button; a null
    // memo means nothing is loaded.
    if (!Button1->isEnabled() || !memo[0]) return;
    if (SaveData()) return;
    // All copying must precede accept, which reaches done and there empties u and deletes the
    // memos.
    StoreScalars(u, document_);
    document_.equationList[8] = memo[0]->Lines();
    document_.equationList[9] = memo[1]->Lines();
    dialogAccepted_ = 1;
    accept();
}

void TForm12::Button2Click() {
    reject();
}

void TForm12::done(int result) {
    // The base call hides the dialog and emits its result signals, so directly connected slots
    // still find u and the memos.
    QDialog::done(result);
    FormClose();
}

// Cancel and close both end here; the working copy is released once, by
// the vector that owns it.
void TForm12::FormClose() {
    // The window goes before the memos because its target may point to one. Every pointer is
    // nulled, so repeated calls from show, done and the destructor do no harm.
    delete reservedNameWindow;
    reservedNameWindow = nullptr;
    u.clear();
    for (RExtraMemo*& m : memo) {
        delete m;
        m = nullptr;
    }
}
