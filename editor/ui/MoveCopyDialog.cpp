/*
 * Runs the modal form that moves or copies the selection by a shift, mirror or rotation. The
 * window title decides the command: exactly "Copy" copies, anything else moves, so the opener must
 * set it before showing the form. Each show picks up the current mesh and clears
 * main.dialogAccepted. OK then reads the edits, checks the transform, asks about the existing grid
 * and only after that changes the model. Just a completed run sets dialogAccepted to 1; refused
 * input leaves the form open for correction.
 */
#include "editor/ui/MoveCopyDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/ui/WaitCursor.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowTitle.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

// Points at the latest form constructed, and is null again once that one is destroyed.
TForm6* Form6 = nullptr;

namespace {
// An edit with its label on the left, in the next row of `grid`.
QLineEdit* labeledEdit(QWidget* parent, QGridLayout* grid, const char* label, const char* text,
                       QLabel** labelOut = nullptr) {
    auto* l = new QLabel(label, parent);
    auto* e = new QLineEdit(text, parent);
    e->setMinimumWidth(130);
    // Read once before either widget is added, because adding the label already raises rowCount.
    // An empty QGridLayout reports one row, so the first pair lands in row 1 and the next in row
    // 2.
    const int row = grid->rowCount();
    grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(e, row, 1);
    if (labelOut) *labelOut = l;
    return e;
}

// A card of the transform's edits, laid out by their captions.
QGridLayout* cardLayout(QWidget* card) {
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    return grid;
}
} // namespace

TForm6::TForm6(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    RadioButton1 = new QRadioButton("Pararell", this);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Mirror", this);
    RadioButton3 = new QRadioButton("Rotate", this);
    CardPanel1 = new QStackedWidget(this);
    auto* card0 = new QWidget;
    QGridLayout* grid0 = cardLayout(card0);
    LabeledEdit1 = labeledEdit(card0, grid0, "delta x", "0");
    LabeledEdit2 = labeledEdit(card0, grid0, "delta y", "0");
    LabeledEdit3 = labeledEdit(card0, grid0, "repeat", "1", &Label3);
    // The empty row after the last edit takes the spare height. The stack is as tall as its
    // tallest card, so without it these three rows would spread out beside the four of the mirror
    // card.
    grid0->setRowStretch(grid0->rowCount(), 1);
    auto* card1 = new QWidget;
    QGridLayout* grid1 = cardLayout(card1);
    LabeledEdit4 = labeledEdit(card1, grid1, "x start", "0");
    LabeledEdit5 = labeledEdit(card1, grid1, "y start", "0");
    LabeledEdit6 = labeledEdit(card1, grid1, "x end", "0");
    LabeledEdit7 = labeledEdit(card1, grid1, "y end", "0");
    grid1->setRowStretch(grid1->rowCount(), 1);
    auto* card2 = new QWidget;
    QGridLayout* grid2 = cardLayout(card2);
    LabeledEdit8 = labeledEdit(card2, grid2, "x center", "0");
    LabeledEdit9 = labeledEdit(card2, grid2, "y center", "0");
    LabeledEdit10 = labeledEdit(card2, grid2, "angle (degree)", "0");
    LabeledEdit11 = labeledEdit(card2, grid2, "repeat", "1", &Label11);
    grid2->setRowStretch(grid2->rowCount(), 1);
    // The order of the pages matters: RadioButton1Click selects them by index, 0 for shift, 1 for
    // mirror, 2 for rotate.
    CardPanel1->addWidget(card0);
    CardPanel1->addWidget(card1);
    CardPanel1->addWidget(card2);
    CheckBox1 = new QCheckBox("auto connect", this);
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumWidth(80);

    // Laid out by the captions' own sizes, so that none is cut whatever the font.
    auto* radios = new QHBoxLayout;
    radios->setSpacing(12);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addWidget(RadioButton3);
    radios->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(radios);
    layout->addWidget(CardPanel1);
    layout->addWidget(CheckBox1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    platform::ui::FitDialog(*this);
    // The clicked signal comes from the user's clicks and not from setChecked, which is why
    // FormShow also calls the handler itself.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form6 = this;
}

TForm6::~TForm6() {
    // A newer form may have taken the pointer over, and then it must stay.
    if (Form6 == this) Form6 = nullptr;
}

void TForm6::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The opener sets the caption ("Move" or "Copy") after construction.
    if (event->type() == QEvent::WindowTitleChange) platform::ui::FitDialog(*this);
}

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm6::FormShow() {
    // Borrowed from the document and fetched again on each show, since the document may hold
    // another mesh by then.
    mesh = main.doc.mesh.get();
    const bool copy = windowTitle() == "Copy";
    // Repeat counts and auto connect have a meaning for copies only, so a move hides them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabeledEdit3, Label3, LabeledEdit11, Label11, CheckBox1})
        w->setVisible(copy);
    RadioButton1Click();
    Button1->setFocus();
    // Cleared up front, so that Cancel, the close button and a failed run all read as not
    // accepted.
    main.dialogAccepted = 0;
}

void TForm6::RadioButton1Click() {
    // The radio buttons exclude each other, so the third needs no test. With Mirror checked the
    // first test fails, the second holds, and page 1 is shown.
    CardPanel1->setCurrentIndex(RadioButton1->isChecked() ? 0 : RadioButton2->isChecked() ? 1 : 2);
}

void TForm6::Button2Click() {
    reject();
}

void TForm6::Button1Click() {
    // The refused-edit handler has to come before the general one to be reached if its type
    // derives from std::exception. It does not close the form, while the general handler does.
    try {
        run();
    } catch (const editor::RRefusedEdit& e) {
        // Nothing has changed: the user may correct the values or cancel.
        platform::ShowMessage(e.what());
    } catch (const std::exception& e) {
        // The operation has put the model back; the command ends here.
        const bool copy = windowTitle() == "Copy";
        platform::ShowMessage(editor::FailedEditMessage(
            copy ? "The copy could not be made" : "The move could not be made", e));
        reject();
    }
}

void TForm6::run() {
    if (!mesh) mesh = main.doc.mesh.get();
    const bool copy = windowTitle() == "Copy";
    // The box keeps its state while hidden, so a move must not look at it alone.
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
    // Texts that cannot be read end the run with the form still open and the model unchanged.
    if (!ReadTransform(kind, texts, chain, t)) {
        platform::ShowMessage("Invalid Value");
        return;
    }
    // No result is looked at here: a check can stop the run only by throwing, which Button1Click
    // catches. It stands before the grid question so that the user is not asked about an edit that
    // will be refused.
    if (copy)
        CheckCopy(*mesh, t, chain);
    else
        CheckMove(*mesh, t);
    // Declining closes the form with dialogAccepted still 0.
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    int skipped = 0;
    {
        // Many repeats take a while: the wait cursor shows it.
        TWaitCursor hourglass;
        if (!copy) {
            if (!MoveSelection(*mesh, t)) {
                reject();
                return;
            }
        } else if (chain) {
            // This path reports no skipped objects, so skipped stays 0 and no message follows.
            CopySelectionAutoConnect(*mesh, t, main.doc.delp, autoConnect);
        } else {
            skipped = CopySelection(*mesh, t);
        }
    }
    // Skipped objects do not undo the command: with 2 skipped the message appears, and the run
    // still ends as accepted.
    if (skipped > 0) platform::ShowMessage("Some objects were not Copied/Moved.");
    main.dialogAccepted = 1;
    accept();
}
