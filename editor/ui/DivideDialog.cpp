/*
 * Collects five numbers in a modal dialog and cuts the selected segments of the mesh with them.
 * Each showing clears main.dialogAccepted and fetches the mesh; OK parses the fields, tests the
 * cut, asks about remaking the grid and only then divides. The flag becomes 1 on full success
 * alone, which is what the editor's DivideSub reads to finish the edit. The pick button closes the
 * dialog and leaves the editor to collect two points.
 */
#include "editor/ui/DivideDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/Divide.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/ui/DomainEditor.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowTitle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Divide selected segments");
    // Pointers to the member pointers let the loop create each field and store it in its member.
    // The three arrays share one order, which Button2Click repeats when it reads the values.
    QLineEdit** edits[] = {&LabeledEdit1, &LabeledEdit2, &LabeledEdit3, &LabeledEdit4,
                           &LabeledEdit5};
    const char* labels[] = {"start x", "start y", "end x", "end y", "radius"};
    // The defaults describe the vertical line x = 0, through (0, 0) and (0, 1).
    const char* texts[] = {"0", "0", "0", "1", "0"};
    // Laid out by the captions' own sizes, so that none is cut whatever the font.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(7);
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(labels[i], this);
        *edits[i] = new QLineEdit(texts[i], this);
        (*edits[i])->setMinimumWidth(170);
        fields->addWidget(l, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(*edits[i], i, 1);
    }
    SpeedButton1 = new QPushButton("Click on 2 points", this);
    // A focused auto-default button takes over the Enter key in a QDialog; Enter here would start
    // a pick.
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setMinimumHeight(25);
    fields->addWidget(SpeedButton1, 5, 1);
    Button2 = new QPushButton("OK", this);
    Button2->setDefault(true);
    Button1 = new QPushButton("Cancel", this);
    for (QPushButton* b : {Button2, Button1})
        b->setMinimumWidth(80);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 14, 11);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    platform::ui::FitDialog(*this);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    Form13 = this;
}

TForm13::~TForm13() {
    // A newer dialog may have registered itself meanwhile, and its pointer must survive this one.
    if (Form13 == this) Form13 = nullptr;
}

void TForm13::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm13::FormShow() {
    main.dialogAccepted = 0;
    mesh = main.doc.mesh.get();
    // The canvas picks no point while the mesh is shown: the pick could
    // never end there.
    SpeedButton1->setEnabled(!(main.ToolButton1 && main.ToolButton1->isChecked()) &&
                             DomainEditor != nullptr);
    Button2->setFocus();
}

void TForm13::Button1Click() {
    reject();
}

void TForm13::SpeedButton1Click() {
    if (!SpeedButton1->isEnabled() || !DomainEditor) return;
    // The flag stays 0 on this way out, so DivideSub finishes no edit; the editor shows the dialog
    // again after the second point.
    DomainEditor->StartDividePick();
    reject();
}

void TForm13::Button2Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    double v[5];
    QLineEdit* edits[] = {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4, LabeledEdit5};
    for (int i = 0; i < 5; ++i)
        if (!platform::TryStrToFloat(edits[i]->text().toStdString(), v[i])) {
            platform::ShowMessage("invalid value");
            return;
        }
    // Copied only once all five fields have parsed, so a bad field leaves the former values whole.
    startX = v[0];
    startY = v[1];
    endX = v[2];
    endY = v[3];
    radius = v[4];
    // Written as a negated >= so that NaN is refused too. Coinciding points give length 0 and are
    // refused even when a radius is set; (0, 0) to (0, 1) gives 1 and passes.
    if (!(std::hypot(endX - startX, endY - startY) >= 1e-10)) {
        platform::ShowMessage("invalid value");
        return;
    }
    try {
        // Tested before the question below, so that nobody is asked to give up the grid for a cut
        // that is refused anyway.
        CheckDivide(*mesh, typedCut());
    } catch (const editor::RRefusedEdit& e) {
        platform::ShowMessage(e.what());
        return;
    }
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    try {
        DivideSegment();
    } catch (const editor::RRefusedEdit& e) {
        // Nothing has changed: the user may correct the values or cancel.
        platform::ShowMessage(e.what());
        return;
    } catch (const std::exception& e) {
        // The division has put the model back; the command ends here.
        platform::ShowMessage(e.what());
        reject();
        return;
    }
    main.dialogAccepted = 1;
    accept();
}

RCut TForm13::typedCut() const {
    RCut cut;
    cut.sx = startX;
    cut.sy = startY;
    cut.ex = endX;
    cut.ey = endY;
    cut.radius = radius;
    return cut;
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no arguments.
void TForm13::DivideSegment() {
    ::DivideSegment(*mesh, typedCut());
}
