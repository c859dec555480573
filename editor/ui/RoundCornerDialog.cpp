/*
 * Rounds the corners at the selected points with one radius typed by the user. FormShow resets the
 * result flag and fetches the mesh at every showing. OK first checks that the selection can be
 * rounded, then asks about remaking the grid, then parses the radius and runs the edit. Some
 * failures keep the dialog open for another try and others close it, but main.dialogAccepted turns
 * 1 only when the rounding has run through.
 */
#include "editor/ui/RoundCornerDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/RoundCorner.h"
#include "editor/ui/WaitCursor.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Round corner");
    auto* l = new QLabel("Radius", this);
    LabeledEdit1 = new QLineEdit("0", this);
    LabeledEdit1->setMinimumWidth(140);
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumWidth(80);
    // Laid out by the captions' own sizes, so that none is cut whatever the font.
    auto* field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(l);
    field->addWidget(LabeledEdit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 16, 14, 13);
    layout->setSpacing(23);
    layout->addLayout(field);
    layout->addLayout(buttons);
    platform::ui::FitDialog(*this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form14 = this;
}

TForm14::~TForm14() {
    // Clears the global only while it still names this dialog, so that one created later stays
    // registered.
    if (Form14 == this) Form14 = nullptr;
}

void TForm14::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm14::FormShow() {
    main.dialogAccepted = 0;
    mesh = main.doc.mesh.get();
    // The focus goes to OK rather than the edit, so a key press on the button applies the radius
    // as it stands, "0" in a new dialog.
    Button1->setFocus();
}

void TForm14::Button2Click() {
    reject();
}

void TForm14::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    try {
        // Comes before the question, so that the user is not asked about the grid for a selection
        // that would be refused anyway. The dialog stays open after a refusal.
        CheckRoundCorners(*mesh);
    } catch (const editor::RRefusedEdit& e) {
        platform::ShowMessage(e.what());
        return;
    }
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double R = 0.0;
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), R)) {
        platform::ShowMessage("invalid radius");
        return;
    }
    // Declared outside the try block because the count is needed after it, when the wait cursor is
    // already gone and the warning can be shown.
    int skipped = 0;
    try {
        TWaitCursor hourglass;
        skipped = RoundCorners(*mesh, R, main.doc.delp);
    } catch (const editor::RRefusedEdit& e) {
        // Nothing has changed: the user may correct the radius or cancel.
        platform::ShowMessage(e.what());
        return;
    } catch (const std::exception& e) {
        // The rounding has put the model back; the command ends here.
        platform::ShowMessage(editor::FailedEditMessage("The corners could not be rounded", e));
        reject();
        return;
    }
    // Skipped points do not make the command fail: with 5 corners selected and 2 of them skipped,
    // the warning appears and the dialog still accepts.
    if (skipped > 0) platform::ShowMessage("WARNING! Some points could not be modified.");
    main.dialogAccepted = 1;
    accept();
}
