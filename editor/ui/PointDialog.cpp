#include "editor/ui/PointDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "platform/NumberFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Point data");
    setFixedSize(225, 147);
    auto* lx = new QLabel("x", this);
    lx->setGeometry(16, 20, 20, 21);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setGeometry(40, 20, 169, 21);
    auto* ly = new QLabel("y", this);
    ly->setGeometry(16, 56, 20, 21);
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setGeometry(40, 56, 169, 21);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(24, 104, 80, 27);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(120, 104, 80, 27);
    for (QWidget* w : std::initializer_list<QWidget*>{LabeledEdit1, LabeledEdit2, Button1, Button2})
        w->setFocusPolicy(Qt::ClickFocus); // no tab stops
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form2 = this;
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow() {
    mesh = main.doc.mesh.get();
    main.dialogAccepted = 0;
    LabeledEdit1->setFocus();
}

void TForm2::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double x = 0, y = 0;
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), x)) return;
    if (!platform::TryStrToFloat(LabeledEdit2->text().toStdString(), y)) return;
    if (!editor::AddPoint(*mesh, x, y)) return;
    main.dialogAccepted = 1;
    accept();
}

void TForm2::Button2Click() {
    reject();
}
