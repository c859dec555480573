#include "editor/ui/MoveCopyDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <exception>

TForm6* Form6 = nullptr;

namespace {
// An edit with its label on the left, at (x, y) of `parent`.
QLineEdit* labeledEdit(QWidget* parent, const char* label, const char* text, int x, int y,
                       QLabel** labelOut = nullptr) {
    auto* l = new QLabel(label, parent);
    l->setGeometry(x, y, 104, 21);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(text, parent);
    e->setGeometry(x + 110, y, 130, 21);
    if (labelOut) *labelOut = l;
    return e;
}
} // namespace

TForm6::TForm6(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(277, 210);
    RadioButton1 = new QRadioButton("Pararell", this);
    RadioButton1->setGeometry(12, 8, 80, 21);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Mirror", this);
    RadioButton2->setGeometry(96, 8, 80, 21);
    RadioButton3 = new QRadioButton("Rotate", this);
    RadioButton3->setGeometry(180, 8, 80, 21);
    CardPanel1 = new QStackedWidget(this);
    CardPanel1->setGeometry(8, 34, 261, 112);
    auto* card0 = new QWidget;
    LabeledEdit1 = labeledEdit(card0, "delta x", "0", 0, 4);
    LabeledEdit2 = labeledEdit(card0, "delta y", "0", 0, 30);
    LabeledEdit3 = labeledEdit(card0, "repeat", "1", 0, 56, &Label3);
    auto* card1 = new QWidget;
    LabeledEdit4 = labeledEdit(card1, "x start", "0", 0, 4);
    LabeledEdit5 = labeledEdit(card1, "y start", "0", 0, 30);
    LabeledEdit6 = labeledEdit(card1, "x end", "0", 0, 56);
    LabeledEdit7 = labeledEdit(card1, "y end", "0", 0, 82);
    auto* card2 = new QWidget;
    LabeledEdit8 = labeledEdit(card2, "x center", "0", 0, 4);
    LabeledEdit9 = labeledEdit(card2, "y center", "0", 0, 30);
    LabeledEdit10 = labeledEdit(card2, "angle (degree)", "0", 0, 56);
    LabeledEdit11 = labeledEdit(card2, "repeat", "1", 0, 82, &Label11);
    CardPanel1->addWidget(card0);
    CardPanel1->addWidget(card1);
    CardPanel1->addWidget(card2);
    CheckBox1 = new QCheckBox("auto connect", this);
    CheckBox1->setGeometry(12, 150, 120, 21);
    Button1 = new QPushButton("OK", this);
    Button1->setGeometry(100, 176, 80, 27);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setGeometry(188, 176, 80, 27);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form6 = this;
}

TForm6::~TForm6() {
    if (Form6 == this) Form6 = nullptr;
}

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm6::FormShow() {
    mesh = main.doc.mesh.get();
    const bool copy = windowTitle() == "Copy";
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabeledEdit3, Label3, LabeledEdit11, Label11, CheckBox1})
        w->setVisible(copy);
    RadioButton1Click();
    Button1->setFocus();
    main.dialogAccepted = 0;
}

void TForm6::RadioButton1Click() {
    CardPanel1->setCurrentIndex(RadioButton1->isChecked() ? 0 : RadioButton2->isChecked() ? 1 : 2);
}

void TForm6::Button2Click() {
    reject();
}

void TForm6::Button1Click() {
    try {
        run();
    } catch (const std::exception& e) {
        // The operation has put the model back; the command ends here.
        platform::ShowMessage(e.what());
        reject();
    }
}

void TForm6::run() {
    if (!mesh) mesh = main.doc.mesh.get();
    const bool copy = windowTitle() == "Copy";
    const bool chain = copy && CheckBox1->isChecked();
    const RTransform::Kind kind = RadioButton3->isChecked()   ? RTransform::Rotate
                                  : RadioButton2->isChecked() ? RTransform::Mirror
                                                              : RTransform::Shift;
    RTransformTexts texts;
    auto text = [](QLineEdit* e) { return e->text().toStdString(); };
    texts.dx = text(LabeledEdit1);
    texts.dy = text(LabeledEdit2);
    texts.shiftRepeat = text(LabeledEdit3);
    texts.xStart = text(LabeledEdit4);
    texts.yStart = text(LabeledEdit5);
    texts.xEnd = text(LabeledEdit6);
    texts.yEnd = text(LabeledEdit7);
    texts.xCenter = text(LabeledEdit8);
    texts.yCenter = text(LabeledEdit9);
    texts.angle = text(LabeledEdit10);
    texts.rotateRepeat = text(LabeledEdit11);
    RTransform t;
    if (!ReadTransform(kind, texts, chain, t)) {
        platform::ShowMessage("Invalid Value");
        return;
    }
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    if (!copy) {
        if (!MoveSelection(*mesh, t)) {
            reject();
            return;
        }
    } else if (chain) {
        CopySelectionAutoConnect(*mesh, t, main.doc.delp, autoConnect);
    } else if (CopySelection(*mesh, t) > 0) {
        platform::ShowMessage("Some objects were not Copied/Moved.");
    }
    main.dialogAccepted = 1;
    accept();
}
