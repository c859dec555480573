/*
 * Edits the document's boundary conditions through a row of RBCPanel objects whose index is the
 * boundary code. Showing the dialog builds the panels from the document, the plus and minus
 * buttons add or drop the last one, and OK collects them into a new table. The picture reads the
 * same panels, so changes to their number or collapsed state ask for a repaint. Both ways of
 * finishing pass through done(), which releases the panels; anything needed from them must be read
 * before that.
 */
#include "conditions/ui/BoundaryConditionDialog.h"

#include "conditions/BoundaryConditions.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/CategoryPanel.h"
#include "conditions/ui/DomainPicture.h"

#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

TForm7* Form7 = nullptr;

TBCPaintBox::TBCPaintBox(QWidget* parent) : QWidget(parent) {}

void TBCPaintBox::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (onPaint) onPaint(canvas);
}

TForm7::TForm7(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
               std::function<bool()> editingCard)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted),
      editingCard_(std::move(editingCard)) {
    setWindowTitle(QStringLiteral("Boundary Condition"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);
    setFixedSize(693, 442);

    CategoryPanelGroup1 = new RCategoryPanelGroup(this);
    CategoryPanelGroup1->setObjectName(QStringLiteral("CategoryPanelGroup1"));
    CategoryPanelGroup1->setGeometry(0, 0, 449, 442);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setGeometry(480, 16, 25, 25);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("-"));
    SpeedButton2->setGeometry(520, 16, 25, 25);
    PaintBox1 = new TBCPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(456, 56, 233, 337);
    PaintBox1->onPaint = [this](QPainter& canvas) { PaintBox1Paint(canvas); };
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(455, 399, 113, 33);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(574, 399, 113, 33);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm7::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm7::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
}

// The panels must go while CategoryPanelGroup1 still exists. QWidget's destructor deletes the
// group and its children, and RBCPanel would then delete its panel a second time.
TForm7::~TForm7() {
    FormClose();
}

void TForm7::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Reloading then would discard the user's edits.
    if (!event->spontaneous()) FormShow();
}

void TForm7::addPanel(int code) {
    auto panel = std::make_unique<RBCPanel>(CategoryPanelGroup1, code, document_.uasCount());
    // Opening or closing a panel recolours its segments.
    connect(panel->panel, &RCategoryPanel::collapsed, PaintBox1, qOverload<>(&QWidget::update));
    // The empty qOverload picks the update() without parameters among QWidget's overloads.
    connect(panel->panel, &RCategoryPanel::expanded, PaintBox1, qOverload<>(&QWidget::update));
    // A widget added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    panel->panel->show();
    bp.push_back(std::move(panel));
}

void TForm7::FormShow() {
    dialogAccepted_ = 0;
    // Drops panels from an earlier show, so that entry i again matches code i.
    FormClose();
    // The panels are the dialog's working copy; the document's table is
    // read through a copy that shares nothing with it.
    const std::vector<RBC> work = CopyConditionTable(document_.bc);
    for (int i = 0; i < static_cast<int>(work.size()); ++i) {
        addPanel(i);
        bp.back()->DisplayBC(work[i]);
    }
    // The last remaining panel cannot be removed, so code 0 keeps its panel once there is one.
    SpeedButton2->setEnabled(bp.size() > 1);
    coord = std::make_unique<RCoord>(PaintBox1->width(), PaintBox1->height());
    if (document_.mesh) conditions::FitDomainPicture(*document_.mesh, *coord);
    // Without a callback the dialog counts as editable.
    const bool editing = !editingCard_ || editingCard_();
    Button1->setEnabled(editing);
    if (editing) Button1->setFocus();
    PaintBox1->update();
}

// Paints nothing before FormShow or after FormClose, when coord is null, or without a mesh.
void TForm7::PaintBox1Paint(QPainter& canvas) {
    if (!coord || !document_.mesh) return;
    const RTriangleMesh& mesh = *document_.mesh;
    for (int s = 0; s < static_cast<int>(mesh.segments.size()); ++s) {
        const int c = mesh.segments[s].boundaryCode;
        QColor colour(0x80, 0x80, 0x80);
        // With three panels, codes 0 to 2 have a state to show; a segment of code 3 or of a
        // negative code stays grey.
        if (c >= 0 && c < static_cast<int>(bp.size()))
            colour = bp[c]->panel->Collapsed() ? QColor(0, 0xFF, 0) : QColor(0xFF, 0, 0);
        conditions::drawSegment(mesh, *coord, s, 1, colour, canvas);
    }
}

// The new code is the current count: panels 0 to 2 are followed by code 3. It starts with the
// defaults of the RBCPanel constructor, as DisplayBC is not called.
void TForm7::SpeedButton1Click() {
    addPanel(static_cast<int>(bp.size()));
    SpeedButton2->setEnabled(bp.size() > 1);
    PaintBox1->update();
}

void TForm7::SpeedButton2Click() {
    if (bp.size() <= 1) return;
    bp.pop_back();
    SpeedButton2->setEnabled(bp.size() > 1);
    PaintBox1->update();
}

// The whole table is built aside and then moved into the document, so the old conditions remain
// until all panels have been read.
void TForm7::Button1Click() {
    if (!Button1->isEnabled()) return;
    const int n = static_cast<int>(bp.size());
    const int scalars = document_.uasCount();
    std::vector<RBC> table(n);
    for (int t = n - 1; t >= 0; --t) {
        if (scalars > 0) table[t].phi = std::make_shared<std::vector<RBoundarySet>>(scalars);
        bp[t]->StoreBC(&table[t]);
    }
    document_.bc = std::move(table);
    dialogAccepted_ = 1;
    // Has to be last, because accept() runs done() and that destroys the panels.
    accept();
}

void TForm7::Button2Click() {
    reject();
}

// accept(), reject() and the window's close button all end here.
void TForm7::done(int result) {
    QDialog::done(result);
    FormClose();
}

// May be called repeatedly: with no panels and no coord it does nothing.
void TForm7::FormClose() {
    while (!bp.empty())
        bp.pop_back();
    coord.reset();
}
