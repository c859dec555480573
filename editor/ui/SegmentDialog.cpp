#include "editor/ui/SegmentDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/SegmentPicture.h"
#include "platform/NumberFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm3* Form3 = nullptr;

namespace {
QLineEdit* labeledEdit(QWidget* parent, const char* caption, int y) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(8, y, 90, 21);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(104, y, 100, 21);
    edit->setFocusPolicy(Qt::ClickFocus); // no tab stop
    return edit;
}
} // namespace

TForm3::TForm3(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Segment data");
    setFixedSize(260, 236);
    LabeledEdit1 = labeledEdit(this, "radius", 12);
    LabeledEdit2 = labeledEdit(this, "bias", 42);
    LabeledEdit3 = labeledEdit(this, "division", 72);
    CheckBox1 = new QCheckBox("standard", this);
    CheckBox1->setGeometry(208, 72, 50, 21);
    CheckBox1->setVisible(false);
    Label1 = new QLabel("type", this);
    Label1->setGeometry(8, 102, 90, 21);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(104, 102, 100, 23);
    ComboBox1->addItems({"Inner border", "Outline"});
    ComboBox1->setCurrentIndex(1);
    LabeledEdit4 = labeledEdit(this, "boundary code", 134);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(40, 190, 80, 27);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(140, 190, 80, 27);
    connect(LabeledEdit1, &QLineEdit::textChanged, this, [this] { LabeledEdit1Change(); });
    connect(LabeledEdit3, &QLineEdit::textChanged, this, [this] { LabeledEdit3Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form3 = this;
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm3::FormShow() {
    mesh = main.doc.mesh.get();
    main.dialogAccepted = 0;
    CheckBox1->setVisible(false);
    CheckBox1->setChecked(false);
    LabeledEdit1->setFocus();
    ready = true;
}

void TForm3::LabeledEdit1Change() {
    if (!ready) return;
    ready = false;
    double r = 0;
    RTriangleMesh* m = mesh ? mesh : main.doc.mesh.get();
    const int n = m ? static_cast<int>(m->points.size()) : 0;
    const int a = main.firstPoint, b = main.secondPoint;
    if (platform::TryStrToFloat(LabeledEdit1->text().toStdString(), r) && a >= 0 && a < n &&
        b >= 0 && b < n) {
        const RPoint& p = m->points[a];
        const RPoint& q = m->points[b];
        double L = 0;
        RTriangleMesh::segmentLength(p.x, p.y, q.x, q.y, r, L);
        if (main.doc.delp > 0) {
            const int division = editor::ProposeDivision(L, main.doc.delp, -1);
            if (division > 0) LabeledEdit3->setText(QString::number(division));
        }
    }
    ready = true;
}

void TForm3::LabeledEdit3Change() {
    if (ready) CheckBox1->setVisible(true);
}

void TForm3::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double radius = 0, bias = 0;
    int division = 0, code = 0;
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), radius)) return;
    if (!platform::TryStrToFloat(LabeledEdit2->text().toStdString(), bias)) return;
    if (!platform::TryStrToInt(LabeledEdit3->text().toStdString(), division)) return;
    const int type = ComboBox1->currentIndex();
    if (!platform::TryStrToInt(LabeledEdit4->text().toStdString(), code)) return;
    const int result =
        editor::SegmentDialogApply(*mesh, main.doc.delp, main.firstPoint, main.secondPoint, radius,
                                   bias, division, type, code, CheckBox1->isChecked());
    if (result == editor::segCrossing) {
        reject();
        return;
    }
    if (result != editor::segAdded) return;
    main.dialogAccepted = 1;
    accept();
}

void TForm3::Button2Click() {
    reject();
}
