/*
 * Collects the data of a new segment between main.firstPoint and main.secondPoint and adds it to
 * the mesh. While the radius is typed, a division is proposed from the segment's length and the
 * document's delp; a division changed by the user reveals the "standard" box instead. The member
 * ready separates the two cases by muting the change handlers while the code itself writes to an
 * edit. OK checks the bound, asks about the grid, parses the fields and hands them to
 * SegmentDialogApply, whose result decides whether the dialog closes.
 */
#include "editor/ui/SegmentDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/SegmentPicture.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Segment data");
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(9);
    int row = 0;
    // An edit with its label on the left, in the next row.
    auto labeledEdit = [&](const char* caption) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        edit->setMinimumWidth(100);
        fields->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(edit, row, 1);
        // After each call row is the next free grid row, which the code below relies on when it
        // places the type box between two labelled edits.
        ++row;
        return edit;
    };
    LabeledEdit1 = labeledEdit("radius");
    LabeledEdit2 = labeledEdit("bias");
    LabeledEdit3 = labeledEdit("division");
    CheckBox1 = new QCheckBox("standard", this);
    // Its room is kept while it is hidden: the dialog does not jump when
    // the division is edited.
    QSizePolicy keep = CheckBox1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    CheckBox1->setSizePolicy(keep);
    CheckBox1->setVisible(false);
    // Three edits have been placed, so row is 3 here and row - 1 is 2, the row of the division;
    // the box goes into the third column beside it.
    fields->addWidget(CheckBox1, row - 1, 2);
    Label1 = new QLabel("type", this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({"Inner border", "Outline"});
    // The index itself is later passed on as the segment type, 0 for "Inner border" and 1 for
    // "Outline", so the order of the items must not change.
    ComboBox1->setCurrentIndex(1);
    fields->addWidget(Label1, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(ComboBox1, row, 1);
    ++row;
    LabeledEdit4 = labeledEdit("boundary code");
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumWidth(80);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 16);
    layout->setSpacing(28);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Tab goes through the fields as they stand: down the column, the
    // "standard" box beside the division when shown, then the buttons.
    QWidget* order[] = {LabeledEdit1, LabeledEdit2, LabeledEdit3, CheckBox1,
                        ComboBox1,    LabeledEdit4, Button1,      Button2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    platform::ui::FitDialog(*this);
    // textChanged also fires when the code sets a text, not just on typing. Both handlers
    // therefore test ready first.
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
    // Hidden and unticked at each showing, so a choice made for an earlier segment does not carry
    // over. The texts of the edits are left as they were.
    CheckBox1->setVisible(false);
    CheckBox1->setChecked(false);
    LabeledEdit1->setFocus();
    ready = true;
}

void TForm3::LabeledEdit1Change() {
    if (!ready) return;
    // Setting the division below calls LabeledEdit3Change at once, inside setText. With ready
    // false that call does nothing, so a proposed division does not bring up the "standard" box.
    ready = false;
    double r = 0;
    RTriangleMesh* m = mesh ? mesh : main.doc.mesh.get();
    // Without a mesh n is 0, so no index can pass the range tests below and no point is read.
    const int n = m ? static_cast<int>(m->points.size()) : 0;
    const int a = main.firstPoint, b = main.secondPoint;
    if (platform::TryStrToFloat(LabeledEdit1->text().toStdString(), r) && a >= 0 && a < n &&
        b >= 0 && b < n) {
        const RPoint& p = m->points[a];
        const RPoint& q = m->points[b];
        double L = 0;
        // The length comes back in L. It depends on the radius as well as on the two end points,
        // which is why a new radius calls for a new proposal.
        RTriangleMesh::segmentLength(p.x, p.y, q.x, q.y, r, L);
        if (main.doc.delp > 0) {
            const int division = editor::ProposeDivision(L, main.doc.delp, -1);
            // A proposal of 0 or less is dropped and the division already in the edit stays.
            if (division > 0) LabeledEdit3->setText(QString::number(division));
        }
    }
    // Reached on every path after the flag was cleared, also when the radius is not a number yet;
    // otherwise later changes would be ignored.
    ready = true;
}

void TForm3::LabeledEdit3Change() {
    if (ready) CheckBox1->setVisible(true);
}

void TForm3::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    // Asks about room for one more segment and no new point, since the segment joins two points
    // that exist.
    const std::string full = editor::DrawingBoundMessage(*mesh, 0, 1);
    if (!full.empty()) {
        platform::ShowMessage(full);
        reject();
        return;
    }
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double radius = 0, bias = 0;
    int division = 0, code = 0;
    // A field that does not parse ends the attempt here with the dialog still open and nothing
    // applied.
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), radius)) return;
    if (!platform::TryStrToFloat(LabeledEdit2->text().toStdString(), bias)) return;
    if (!platform::TryStrToInt(LabeledEdit3->text().toStdString(), division)) return;
    const int type = ComboBox1->currentIndex();
    if (!platform::TryStrToInt(LabeledEdit4->text().toStdString(), code)) return;
    const int result =
        editor::SegmentDialogApply(*mesh, main.doc.delp, main.firstPoint, main.secondPoint, radius,
                                   bias, division, type, code, CheckBox1->isChecked());
    // These two results close the dialog without acceptance. Any other result but segAdded falls
    // to the next test and leaves it open, with the entries kept for correction.
    if (result == editor::segCrossing || result == editor::segTooMany) {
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
