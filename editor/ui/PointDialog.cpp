/*
 * Takes an x and a y as text and adds one point there to the drawing of the main window. Each
 * showing runs FormShow, which picks up the current mesh and clears main.dialogAccepted. OK then
 * goes through the size bound, the question about remaking the grid, the parsing of both numbers
 * and the edit itself, in that order. The flag becomes 1 only after the point has been added, so a
 * caller can tell success from every other way of closing.
 */
#include "editor/ui/PointDialog.h"

#include "app/ui/TarvoMain.h"
#include "editor/EditCommands.h"
#include "editor/EditLimits.h"
#include "editor/ui/WaitCursor.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowTitle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner, TTarvoMain& m) : QDialog(owner), main(m) {
    setWindowTitle("Point data");
    auto* lx = new QLabel("x", this);
    LabeledEdit1 = new QLineEdit(this);
    auto* ly = new QLabel("y", this);
    LabeledEdit2 = new QLineEdit(this);
    for (QLineEdit* e : {LabeledEdit1, LabeledEdit2})
        e->setMinimumWidth(169);
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumWidth(80);

    // Laid out by the texts' own sizes, so that no caption is cut whatever
    // the font; the labels stand left of their edits.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(15);
    fields->addWidget(lx, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(LabeledEdit1, 0, 1);
    fields->addWidget(ly, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(LabeledEdit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(24);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Tab goes through the fields as they stand, then the buttons.
    setTabOrder(LabeledEdit1, LabeledEdit2);
    setTabOrder(LabeledEdit2, Button1);
    setTabOrder(Button1, Button2);
    platform::ui::FitDialog(*this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Form2 = this;
}

TForm2::~TForm2() {
    // A later dialog may have taken over the global pointer in its constructor; the test keeps
    // this destructor from clearing that one's entry.
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow() {
    // Taken afresh at each showing, as the document may hold another mesh than last time. The
    // pointer is borrowed: the document keeps ownership.
    mesh = main.doc.mesh.get();
    main.dialogAccepted = 0;
    LabeledEdit1->setFocus();
}

void TForm2::Button1Click() {
    if (!mesh) mesh = main.doc.mesh.get();
    // Asks about room for one more point and no segment. An empty text means that it fits;
    // otherwise the text is shown and the dialog closes with the flag still 0.
    const std::string full = editor::DrawingBoundMessage(*mesh, 1, 0);
    if (!full.empty()) {
        platform::ShowMessage(full);
        reject();
        return;
    }
    if (!editor::AskRemakeGrid(*mesh)) {
        reject();
        return;
    }
    double x = 0, y = 0;
    // Text that is not a number leaves the dialog open with the drawing untouched, so that the
    // entry can be corrected.
    if (!platform::TryStrToFloat(LabeledEdit1->text().toStdString(), x)) return;
    if (!platform::TryStrToFloat(LabeledEdit2->text().toStdString(), y)) return;
    // The cursor object lives inside the try block, so it is destroyed before the handler shows
    // its message.
    try {
        // The undo frame copies the drawing: on a large one a while.
        TWaitCursor hourglass;
        if (!editor::AddPoint(*mesh, x, y)) return;
    } catch (const editor::RRefusedEdit& e) {
        // Nothing has changed; the command ends here.
        platform::ShowMessage(e.what());
        reject();
        return;
    }
    main.dialogAccepted = 1;
    accept();
}

void TForm2::Button2Click() {
    reject();
}
