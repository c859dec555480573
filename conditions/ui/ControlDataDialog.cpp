/*
 * Shows the document's control data as texts and ticks and writes them back on OK. FormShow
 * spreads an RControlTexts over the widgets and texts() gathers one from them, so checking and
 * conversion work on that struct and not on widgets. The check box handlers enable the fields that
 * depend on them. The list of output times has its own small cycle: typing, adding, removing and
 * selecting each bring its two buttons up to date. The document stays as it was until
 * StoreControlTexts succeeds.
 */
#include "conditions/ui/ControlDataDialog.h"

#include "conditions/ControlData.h"
#include "conditions/ui/BCPanel.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

TForm10* Form10 = nullptr;

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s8(const QLineEdit* e) {
    return e->text().toStdString();
}
QCheckBox* check(QWidget* parent, const char* caption, int left, int top, int width) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    // Taller than 17 where the check mark's style needs it, about the same middle.
    const QSize need = box->sizeHint();
    const int height = std::max(17, need.height());
    // Half of the extra height goes above the given top: a box that needs 21 pixels at top 20 is
    // placed at 18.
    box->setGeometry(left, top - (height - 17) / 2, std::max(width, need.width()), height);
    return box;
}
} // namespace

TForm10::TForm10(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
                 std::function<bool()> editingCard)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted),
      editingCard_(std::move(editingCard)) {
    setWindowTitle(QStringLiteral("Control data"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);
    setFixedSize(537, 347);

    CheckBox2 = check(this, "Restart", 31, 20, 57);
    CheckBox3 = check(this, "Log output", 136, 20, 73);
    CheckBox1 = check(this, "Temperature field", 31, 47, 113);
    // 20 pixels right of the Windows place: this platform's face is wider, and
    // "Temperature field" would run into the label.
    LabeledEdit8 = new TLabeledEdit(this, 212, 45, "Omega", "", 41, true);
    LabeledEdit9 = new TLabeledEdit(this, 212, 72, "Heat calculation method", "", 40, true);
    CheckBox4 = check(this, "Flow field from restart file", 31, 96, 155);
    // The time step adjustment stays hidden; its values round-trip unchanged.
    CheckBox6 = check(this, "Time step auto adjustment", 31, 124, 60);
    CheckBox6->hide();
    Edit3 = new QLineEdit(this);
    Edit3->setGeometry(94, 122, 40, 21);
    Edit3->hide();
    LabeledEdit7 = new TLabeledEdit(this, 184, 122, "tolerance", "", 48, true);
    LabeledEdit7->hide();
    Label1 = new QLabel(QStringLiteral("Coordinates"), this);
    Label1->adjustSize();
    Label1->move(104 - 5 - Label1->width(), 160);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({"Cartesian", "Cylindrical (x-r)", "Cylindrical (r-y)"});
    ComboBox1->setGeometry(104, 157, 105, 21);
    LabeledEdit3 = new TLabeledEdit(this, 104, 189, "Iteration limit", "", 89, true);
    LabeledEdit4 = new TLabeledEdit(this, 104, 221, "Omega", "", 89, true);
    LabeledEdit5 = new TLabeledEdit(this, 104, 253, "Epsilon", "", 89, true);
    LabeledEdit6 = new TLabeledEdit(this, 104, 287, "Steady rate", "", 89, true);
    LabeledEdit1 = new TLabeledEdit(this, 368, 18, "Delta t [s]", "", 89, true);
    LabeledEdit2 = new TLabeledEdit(this, 368, 45, "Simulation time [s]", "", 89, true);
    GroupBox1 = new QGroupBox(QStringLiteral("Time grid"), this);
    GroupBox1->setGeometry(256, 72, 265, 226);
    CheckBox5 = check(GroupBox1, "Time interval", 32, 24, 90);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(128, 22, 57, 21);
    CheckBox7 = check(GroupBox1, "specify", 32, 83, 57);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setGeometry(135, 65, 113, 150);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setGeometry(32, 112, 57, 21);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setText(QStringLiteral("Add"));
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setText(QStringLiteral("Remove"));
    // As wide as the wider caption needs in the face that stands in for Tahoma.
    const int buttonWidth = std::max(
        {57, SpeedButton1->sizeHint().width(), SpeedButton2->sizeHint().width()});
    SpeedButton1->setGeometry(32, 139, buttonWidth, 25);
    SpeedButton2->setGeometry(32, 170, buttonWidth, 25);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(256, 304, 113, 33);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(400, 304, 113, 33);

    // clicked is not emitted by setChecked, so code that sets a tick has to call the handler
    // itself, as FormShow does.
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm10::CheckBox1Click);
    connect(CheckBox5, &QCheckBox::clicked, this, &TForm10::CheckBox5Click);
    connect(CheckBox6, &QCheckBox::clicked, this, &TForm10::CheckBox6Click);
    connect(CheckBox7, &QCheckBox::clicked, this, &TForm10::CheckBox7Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm10::ListBox1Click);
    // textChanged also fires when code changes the text, so clearing the edit runs Edit2Change as
    // well.
    connect(Edit2, &QLineEdit::textChanged, this, &TForm10::Edit2Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm10::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm10::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
}

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore after minimising, must not reload the
    // fields over the user's input.
    if (!event->spontaneous()) FormShow();
}

void TForm10::FormShow() {
    // Starts as not accepted; only a successful OK sets it to 1, so Cancel needs no step of its
    // own.
    dialogAccepted_ = 0;
    const RControlTexts c = LoadControlTexts(document_);
    CheckBox2->setChecked(c.restart);
    CheckBox3->setChecked(c.logOutput);
    CheckBox1->setChecked(c.heat);
    LabeledEdit8->setText(q(c.omegaQ));
    LabeledEdit9->setText(q(c.heatCalcMethod));
    CheckBox4->setChecked(c.noFlow);
    CheckBox6->setChecked(c.autoDeltOn);
    Edit3->setText(q(c.autoDelt));
    LabeledEdit7->setText(q(c.epsDif));
    // A method outside the list's range shows no item.
    ComboBox1->setCurrentIndex(c.method >= 0 && c.method < ComboBox1->count() ? c.method : -1);
    LabeledEdit3->setText(q(c.lmax));
    LabeledEdit4->setText(q(c.omega));
    LabeledEdit5->setText(q(c.eps));
    LabeledEdit6->setText(q(c.steadyRate));
    LabeledEdit1->setText(q(c.delt));
    LabeledEdit2->setText(q(c.tend));
    CheckBox5->setChecked(c.intervalOn);
    Edit1->setText(q(c.interval));
    CheckBox7->setChecked(c.specify);
    // The dialog may be shown again, and the times would otherwise be appended to the earlier
    // ones.
    ListBox1->clear();
    for (const std::string& t : c.times)
        ListBox1->addItem(q(t));
    // The handlers come after all fields are filled, because Edit2Change passes the complete set
    // of texts to CanAddTime.
    CheckBox1Click();
    CheckBox5Click();
    CheckBox6Click();
    CheckBox7Click();
    const bool editing = !editingCard_ || editingCard_();
    Button1->setEnabled(editing);
    if (editing) Button1->setFocus();
}

void TForm10::CheckBox1Click() {
    const bool heat = CheckBox1->isChecked();
    // Taking the flow field from the restart file is offered when there is something else to
    // compute: temperature or at least one scalar. Disabling the box leaves its tick as it is.
    CheckBox4->setEnabled(heat || document_.uasCount() > 0);
    LabeledEdit8->setEnabled(heat);
    LabeledEdit9->setEnabled(heat);
}

void TForm10::CheckBox5Click() {
    Edit1->setEnabled(CheckBox5->isChecked());
}

void TForm10::CheckBox6Click() {
    Edit3->setEnabled(CheckBox6->isChecked());
    LabeledEdit7->setEnabled(CheckBox6->isChecked());
}

// Edit2Change runs last: with the tick off it disables the edit and both buttons, and with the
// tick on it decides about the add button while ListBox1Click has settled the remove button.
void TForm10::CheckBox7Click() {
    Edit2->setEnabled(CheckBox7->isChecked());
    ListBox1Click();
    Edit2Change();
}

void TForm10::ListBox1Click() {
    SpeedButton2->setEnabled(CheckBox7->isChecked() && !ListBox1->selectedItems().isEmpty());
}

// Reads disabled and hidden widgets as well, which is how the hidden time step values get back to
// the document. The times keep the list's order.
RControlTexts TForm10::texts() const {
    RControlTexts c;
    c.restart = CheckBox2->isChecked();
    c.logOutput = CheckBox3->isChecked();
    c.heat = CheckBox1->isChecked();
    c.omegaQ = s8(LabeledEdit8);
    c.heatCalcMethod = s8(LabeledEdit9);
    c.noFlow = CheckBox4->isChecked();
    c.autoDeltOn = CheckBox6->isChecked();
    c.autoDelt = s8(Edit3);
    c.epsDif = s8(LabeledEdit7);
    c.method = ComboBox1->currentIndex();
    c.lmax = s8(LabeledEdit3);
    c.omega = s8(LabeledEdit4);
    c.eps = s8(LabeledEdit5);
    c.steadyRate = s8(LabeledEdit6);
    c.delt = s8(LabeledEdit1);
    c.tend = s8(LabeledEdit2);
    c.intervalOn = CheckBox5->isChecked();
    c.interval = s8(Edit1);
    c.specify = CheckBox7->isChecked();
    for (int i = 0; i < ListBox1->count(); ++i)
        c.times.push_back(ListBox1->item(i)->text().toStdString());
    return c;
}

// Also called directly after a tick or a removal, since either can change whether the text may be
// added.
void TForm10::Edit2Change() {
    if (!CheckBox7->isChecked()) {
        Edit2->setEnabled(false);
        SpeedButton1->setEnabled(false);
        SpeedButton2->setEnabled(false);
        return;
    }
    SpeedButton1->setEnabled(CanAddTime(texts(), s8(Edit2)));
}

void TForm10::SpeedButton1Click() {
    double v = 0;
    // Asked again at the click, because other fields may have changed since the button was last
    // enabled. The conversion also supplies the number that AddTime needs.
    if (!CanAddTime(texts(), s8(Edit2)) || !platform::TryStrToFloat(s8(Edit2), v)) return;
    std::vector<std::string> times = texts().times;
    // AddTime works on a copy of the list's texts and returns the new entry's index. Inserting
    // that one text at the same row keeps the list equal to the vector without refilling it.
    const int at = AddTime(times, v);
    ListBox1->insertItem(at, q(times[at]));
    // Selection and current row are both cleared, so no entry is left picked for removal and the
    // remove button can be disabled below.
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
    Edit2->clear();
    SpeedButton2->setEnabled(false);
}

void TForm10::SpeedButton2Click() {
    const QList<QListWidgetItem*> picked = ListBox1->selectedItems();
    if (picked.isEmpty()) return;
    // takeItem detaches the item and leaves it to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(ListBox1->row(picked.front()));
    ListBox1Click();
    // With one time fewer, the text still in Edit2 may have become acceptable or not, so the add
    // button is decided afresh.
    Edit2Change();
}

void TForm10::Button1Click() {
    // The slot is public and can be called without the button, so the editing state is checked
    // here too.
    if (!Button1->isEnabled()) return;
    // A text that does not convert keeps the dialog open and the document as
    // it was; so does a number the document could not store, with a word.
    bool unstorable = false;
    // The texts are read from the widgets at this moment. On failure dialogAccepted_ keeps the 0
    // from FormShow, and the user can correct the entry and press OK again.
    if (!StoreControlTexts(texts(), document_.uasCount(), document_, &unstorable)) {
        if (unstorable) platform::ShowMessage("Invalid Value");
        return;
    }
    dialogAccepted_ = 1;
    accept();
}

void TForm10::Button2Click() {
    reject();
}
