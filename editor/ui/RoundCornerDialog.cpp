#include "editor/ui/RoundCornerDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/RoundCorner.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Round corner");
    setFixedSize(220, 100);
    auto* l = new QLabel("Radius", this);
    l->setGeometry(8, 16, 50, 21);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabeledEdit1 = new QLineEdit("0", this);
    LabeledEdit1->setGeometry(66, 16, 140, 21);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(36, 60, 80, 27);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(126, 60, 80, 27);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form14 = this;
}

TForm14::~TForm14() {
    if (Form14 == this) Form14 = nullptr;
}

void TForm14::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm14::FormShow() {
    main.dialogAccepted = 0;
    mesh = main.doc.mesh.get();
    Button1->setFocus();
}

void TForm14::Button2Click() {
    reject();
}

void TForm14::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double R = 0.0;
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), R)) {
        platform::ShowMessage("invalid radius");
        return;
    }
    int skipped = 0;
    try {
        skipped = RoundCorners(*mesh, R, main.doc.delp);
    } catch (const std::exception& e) {
        // The rounding has put the model back; the command ends here.
        platform::ShowMessage(e.what());
        reject();
        return;
    }
    if (skipped > 0) platform::ShowMessage("WARNING! Some points could not be modified.");
    main.dialogAccepted = 1;
    accept();
}
