/*
 * Asks for a standard length or a ratio and hands the parsed number to AdjustDivisionsByLength or
 * AdjustDivisionsByRatio, which get the document's mesh. Each showing starts afresh in FormShow,
 * which takes the mesh, clears the accepted flag and refills both fields. The flag lives outside
 * the dialog and turns 1 only after an adjustment has succeeded, so cancelling, closing or
 * declining the warning leaves it at 0.
 */
#include "mesh/ui/AdjustMeshSizeDialog.h"

#include "mesh/TriangleMesh.h"
#include "mesh/Rounding.h"
#include "mesh/AdjustMeshSize.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TForm18* Form18 = nullptr;

TForm18::TForm18(QWidget* owner, RTriangleMesh* documentMesh, double& delp, int& dialogAccepted)
    : QDialog(owner), documentMesh_(documentMesh), delp_(delp), dialogAccepted_(dialogAccepted) {
    setWindowTitle(QStringLiteral("Adjust Mesh Size"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    RadioButton1 = new QRadioButton(QStringLiteral("standard length"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("ratio to current length"), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    // Room for a leading zero, the point and ten decimals, plus 12 pixels, and never below 65.
    for (QLineEdit* edit : {Edit1, Edit2})
        edit->setMinimumWidth(std::max(65, edit->fontMetrics().horizontalAdvance(
                                               QStringLiteral("0.0000000000")) + 12));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* button : {Button1, Button2})
        button->setMinimumSize(121, 33);

    // Laid out by the texts' own sizes, so no caption is cut at any font size.
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(12);
    choices->setVerticalSpacing(12);
    choices->addWidget(RadioButton1, 0, 0);
    choices->addWidget(Edit1, 0, 1);
    choices->addWidget(RadioButton2, 1, 0);
    choices->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(24);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm18::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm18::RadioButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Running FormShow then would overwrite what the user has typed.
void TForm18::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm18::FormShow() {
    mesh = documentMesh_;
    dialogAccepted_ = 0;
    Edit1->setText(QString::fromStdString(platform::FloatToStr(round45(delp_, 10))));
    Edit2->setText(QStringLiteral("1"));
    RadioButton1->setChecked(true);
    // setChecked() does not emit clicked, so the fields' enabled state has to be brought in line
    // by hand.
    RadioButton1Click();
    Button1->setFocus();
}

// Reads both buttons instead of assuming which was clicked, so RadioButton2Click and FormShow can
// share it.
void TForm18::RadioButton1Click() {
    Edit1->setEnabled(RadioButton1->isChecked());
    Edit2->setEnabled(RadioButton2->isChecked());
}

void TForm18::RadioButton2Click() {
    RadioButton1Click();
}

void TForm18::Button1Click() {
    if (!mesh) return;
    // The question appears only from state 2 on and comes before the entry is parsed. Any answer
    // but Yes closes the dialog with the mesh untouched.
    if (mesh->state >= 2 &&
        platform::MessageBox("You should remake grid again, OK?", "Warning", platform::btnYesNo,
                             platform::PromptIcon::Warning) != platform::resYes) {
        close();
        return;
    }
    const bool byLength = RadioButton1->isChecked();
    const QLineEdit* edit = byLength ? Edit1 : Edit2;
    double value = 0;
    // Zero and negative numbers are refused here, so neither adjust function is called with them.
    bool ok = platform::TryStrToFloat(edit->text().toStdString(), value) && value > 0;
    if (ok) {
        ok = byLength ? AdjustDivisionsByLength(*mesh, value, delp_)
                      : AdjustDivisionsByRatio(*mesh, value, delp_);
    }
    // The dialog stays open so that the entry can be corrected. This covers unreadable text as
    // well as a refusal by the adjust function.
    if (!ok) {
        platform::ShowMessage("Invalid value");
        return;
    }
    // Set before accept(), so that code reacting to the dialog's end already finds it.
    dialogAccepted_ = 1;
    accept();
}

void TForm18::Button2Click() {
    close();
}
