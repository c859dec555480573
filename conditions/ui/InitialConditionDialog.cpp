/*
 * Runs a modal-style editor over working copies of the document's fluid and solid region tables.
 * Showing the dialog fills tfc and tsolid and builds one edit per scalar. DisplayData then moves
 * the entries at ix1 and ix2 into the edits, and SaveData1 and SaveData2 move the texts back. Any
 * action that redisplays must save first, or typed text is lost. OK copies the tables into the
 * document, and every way of closing ends in FormClose, which drops the copies, the scalar edits
 * and the picture transform.
 */
#include "conditions/ui/InitialConditionDialog.h"

#include "conditions/InitialConditions.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/DomainPicture.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

TForm9* Form9 = nullptr;

namespace {
QToolButton* button(QWidget* parent, const char* caption, int left) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(caption));
    b->setGeometry(left, 3, 73, 25);
    return b;
}
// The content widget is not auto-resized by the scroll area, so FormShow has to size it once the
// number of scalar rows is known.
QScrollArea* scrollBox(QWidget* parent, int width) {
    auto* box = new QScrollArea(parent);
    box->setGeometry(232, 140, width, 137);
    box->setFrameShape(QFrame::NoFrame);
    box->setWidget(new QWidget);
    return box;
}
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

TForm9::TForm9(QWidget* owner, RDocument& document, int32_t& dialogAccepted,
               std::function<bool()> editingCard)
    : QDialog(owner), document_(document), dialogAccepted_(dialogAccepted),
      editingCard_(std::move(editingCard)) {
    setWindowTitle(QStringLiteral("Initial Condition"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);
    setFixedSize(537, 347);
    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 537, 305);
    auto* fluidPage = new QWidget;
    auto* solidPage = new QWidget;
    PageControl1->addTab(fluidPage, QStringLiteral("Fluid"));
    PageControl1->addTab(solidPage, QStringLiteral("Solid"));

    Label1 = new QLabel(fluidPage);
    Label1->setGeometry(16, 8, 185, 17);
    SpeedButton1 = button(fluidPage, "New", 216);
    SpeedButton2 = button(fluidPage, "<", 295);
    SpeedButton3 = button(fluidPage, ">", 374);
    SpeedButton4 = button(fluidPage, "Delete", 453);
    PaintBox1 = new TBCPaintBox(fluidPage);
    PaintBox1->setGeometry(3, 40, 214, 234);
    // The callback may run while no transform exists; paintRegion returns early in that case.
    PaintBox1->onPaint = [this](QPainter& c) { PaintBox1Paint(c); };
    LabeledEdit10 = new TLabeledEdit(fluidPage, 276, 64, "u [m/s]", "", 89, true);
    LabeledEdit11 = new TLabeledEdit(fluidPage, 420, 64, "v [m/s]", "", 89, true);
    LabeledEdit12 = new TLabeledEdit(fluidPage, 420, 91, "temperature [c. degree]", "", 89, true);
    ScrollBox1 = scrollBox(fluidPage, 297);

    Label2 = new QLabel(solidPage);
    Label2->setGeometry(16, 8, 185, 17);
    SpeedButton5 = button(solidPage, "New", 216);
    SpeedButton6 = button(solidPage, "<", 295);
    SpeedButton7 = button(solidPage, ">", 374);
    SpeedButton8 = button(solidPage, "Delete", 453);
    PaintBox2 = new TBCPaintBox(solidPage);
    PaintBox2->setGeometry(3, 40, 214, 234);
    PaintBox2->onPaint = [this](QPainter& c) { PaintBox2Paint(c); };
    LabeledEdit13 = new TLabeledEdit(solidPage, 420, 67, "temperature [c. degree]", "", 89, true);
    ScrollBox2 = scrollBox(solidPage, 296);

    Label3 = new QLabel(QStringLiteral("Initial File Encoding :"), this);
    // The face that stands in for Tahoma here is wider: the caption takes
    // the room its text needs and the list moves right by as much.
    const int label3Width =
        std::max({110, Label3->sizeHint().width(),
                  Label3->fontMetrics().horizontalAdvance(Label3->text())});
    // With the minimum width of 110 the list starts at 120. It is 113 wide, so the caption can
    // grow to 157 before the list reaches the OK button at 280.
    Label3->setGeometry(8, 320, label3Width, 19);
    ComboBox1 = new QComboBox(this);
    // The position in this list is the value stored in initialFileEncodingType, so reordering the
    // items would change the meaning of stored settings.
    ComboBox1->addItems(
        {"auto detect", "ANSI", "ASCII", "Unicode", "Big Endian Unicode", "UTF-8", "UTF-7"});
    ComboBox1->setGeometry(8 + label3Width + 2, 318, 113, 21);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(280, 311, 105, 28);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(408, 311, 105, 28);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm9::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm9::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm9::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm9::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm9::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm9::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm9::SpeedButton7Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &TForm9::SpeedButton8Click);
    connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
}

// The child widgets still exist here, because QWidget's own destructor deletes them later, so
// FormClose can still use ScrollBox1.
TForm9::~TForm9() {
    FormClose();
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading on those would throw away what the user has typed.
    if (!event->spontaneous()) FormShow();
}

// Starts a fresh session: the accepted flag goes back to 0, and leftovers of an earlier one are
// cleared before new edits are built, so rows cannot pile up.
void TForm9::FormShow() {
    dialogAccepted_ = 0;
    FormClose();
    const int scalars = document_.uasCount();
    for (int h = 0; h < scalars; ++h) {
        const QString label = QStringLiteral("phi{%1}").arg(h + 1);
        fluidPhiEdits.push_back(
            new TLabeledEdit(ScrollBox1->widget(), 92, 5 + 27 * h, label, "", 89, true));
        solidPhiEdits.push_back(
            new TLabeledEdit(ScrollBox2->widget(), 92, 5 + 27 * h, label, "", 89, true));
    }
    // Rows are 27 pixels apart with a margin of 5 at both ends. Four scalars need 118 pixels and
    // fit the box height of 137; five need 145 and scroll.
    for (QScrollArea* box : {ScrollBox1, ScrollBox2})
        box->widget()->resize(box->width() - 20, 5 + 27 * scalars + 5);
    tfc = CopyFluidTable(document_.fluid, scalars);
    tsolid = CopySolidTable(document_.solid, scalars);
    ix1 = 0;
    ix2 = 0;
    // FormClose hid this box before the edits were added. Qt shows such children together with
    // their parent, while children added to a visible parent would stay hidden until shown
    // themselves.
    ScrollBox1->show();
    DisplayData();
    // One transform serves both pictures because PaintBox1 and PaintBox2 have the same size, 214
    // by 234. Give them different sizes and each needs its own.
    coord = std::make_unique<RCoord>(PaintBox1->width(), PaintBox1->height());
    if (document_.mesh) conditions::FitDomainPicture(*document_.mesh, *coord);
    // An empty callback counts as permission to edit. Without permission the regions can still be
    // browsed, but OK is disabled.
    const bool editing = !editingCard_ || editingCard_();
    Button1->setEnabled(editing);
    const int enc = document_.initialFileEncodingType;
    // A stored value outside the list, such as 7 or -1, selects entry 0.
    ComboBox1->setCurrentIndex(enc >= 0 && enc < ComboBox1->count() ? enc : 0);
    if (editing) Button1->setFocus();
}

// Overwrites the edits from the tables without saving them. With three fluid regions and ix1 at 2,
// "<" and Delete are enabled and ">" is not; with an empty table all three are disabled and the
// fields are hidden.
void TForm9::DisplayData() {
    const int nf = static_cast<int>(tfc.size());
    SpeedButton2->setEnabled(ix1 > 0);
    SpeedButton3->setEnabled(ix1 < nf - 1);
    SpeedButton4->setEnabled(ix1 > 0 && ix1 < nf);
    const bool fluidShown = ix1 >= 0 && ix1 < nf;
    if (fluidShown) {
        const RFLUID& f = tfc[ix1];
        Label1->setText(q(RegionCaption(ix1)));
        LabeledEdit10->setText(q(f.u));
        LabeledEdit11->setText(q(f.v));
        LabeledEdit12->setText(q(f.T));
        // A missing scalar text is displayed as "0", and the next save of this region stores that
        // "0" in the table.
        for (size_t i = 0; i < fluidPhiEdits.size(); ++i)
            fluidPhiEdits[i]->setText(f.phi && i < f.phi->size() ? q((*f.phi)[i]) : "0");
    }
    Label1->setVisible(fluidShown);
    LabeledEdit10->setVisible(fluidShown);
    LabeledEdit11->setVisible(fluidShown);
    LabeledEdit12->setVisible(fluidShown);
    ScrollBox1->setVisible(fluidShown && !fluidPhiEdits.empty());

    const int ns = static_cast<int>(tsolid.size());
    SpeedButton6->setEnabled(ix2 > 0);
    SpeedButton7->setEnabled(ix2 < ns - 1);
    SpeedButton8->setEnabled(ns > 0);
    const bool solidShown = ix2 >= 0 && ix2 < ns;
    if (solidShown) {
        const RSOLID& s = tsolid[ix2];
        // Solid regions are numbered from 1000, so solid index 2 is captioned as region 1002.
        Label2->setText(q(RegionCaption(ix2 + 1000)));
        LabeledEdit13->setText(q(s.T));
        for (size_t i = 0; i < solidPhiEdits.size(); ++i)
            solidPhiEdits[i]->setText(s.phi && i < s.phi->size() ? q((*s.phi)[i]) : "0");
    }
    Label2->setVisible(solidShown);
    LabeledEdit13->setVisible(solidShown);
    ScrollBox2->setVisible(solidShown && !solidPhiEdits.empty());
    PaintBox1->update();
    PaintBox2->update();
}

// Stores the fluid edits in the entry at ix1, so it must run before ix1 changes. It returns 0 on
// every path; callers treat a nonzero result as a reason to stop.
int TForm9::SaveData1() {
    if (ix1 < 0 || ix1 >= static_cast<int>(tfc.size())) return 0;
    RFLUID& f = tfc[ix1];
    f.u = LabeledEdit10->text().toStdString();
    f.v = LabeledEdit11->text().toStdString();
    f.T = LabeledEdit12->text().toStdString();
    if (!fluidPhiEdits.empty()) {
        // A list that is too short is replaced, not resized, and then filled completely by the
        // loop. A longer list keeps its extra entries.
        if (!f.phi || f.phi->size() < fluidPhiEdits.size())
            f.phi = std::make_shared<std::vector<std::string>>(fluidPhiEdits.size(), "0");
        for (size_t i = 0; i < fluidPhiEdits.size(); ++i)
            (*f.phi)[i] = fluidPhiEdits[i]->text().toStdString();
    }
    return 0;
}

// The solid counterpart of SaveData1, working on ix2; with no solid region it does nothing and
// still returns 0.
int TForm9::SaveData2() {
    if (ix2 < 0 || ix2 >= static_cast<int>(tsolid.size())) return 0;
    RSOLID& s = tsolid[ix2];
    s.T = LabeledEdit13->text().toStdString();
    if (!solidPhiEdits.empty()) {
        if (!s.phi || s.phi->size() < solidPhiEdits.size())
            s.phi = std::make_shared<std::vector<std::string>>(solidPhiEdits.size(), "0");
        for (size_t i = 0; i < solidPhiEdits.size(); ++i)
            (*s.phi)[i] = solidPhiEdits[i]->text().toStdString();
    }
    return 0;
}

// Each page's buttons also keep what was typed on the other page, which the
// redisplay would otherwise overwrite.
void TForm9::SpeedButton1Click() {
    // Both saves run because each returns 0. They come before push_back since ix1 still names the
    // region whose texts are in the edits.
    if (SaveData1() || SaveData2()) return;
    tfc.push_back(NewFluidRegion(document_.uasCount()));
    ix1 = static_cast<int>(tfc.size()) - 1;
    DisplayData();
}

void TForm9::SpeedButton2Click() {
    if (ix1 <= 0 || SaveData1() || SaveData2()) return;
    --ix1;
    DisplayData();
}

void TForm9::SpeedButton3Click() {
    if (ix1 >= static_cast<int>(tfc.size()) - 1 || SaveData1() || SaveData2()) return;
    ++ix1;
    DisplayData();
}

void TForm9::SpeedButton4Click() {
    // Only the solid page is saved, as the fluid texts on display belong to the region being
    // deleted.
    if (ix1 <= 0 || SaveData2()) return; // fluid region 0 stays
    DeleteRegion(tfc, ix1);
    DisplayData();
}

void TForm9::SpeedButton5Click() {
    if (SaveData2() || SaveData1()) return;
    tsolid.push_back(NewSolidRegion(document_.uasCount()));
    ix2 = static_cast<int>(tsolid.size()) - 1;
    DisplayData();
}

void TForm9::SpeedButton6Click() {
    if (ix2 <= 0 || SaveData2() || SaveData1()) return;
    --ix2;
    DisplayData();
}

void TForm9::SpeedButton7Click() {
    if (ix2 >= static_cast<int>(tsolid.size()) - 1 || SaveData2() || SaveData1()) return;
    ++ix2;
    DisplayData();
}

// Unlike the fluid page, index 0 may be deleted here too. The solid edits are not saved because
// their region is going away.
void TForm9::SpeedButton8Click() {
    if (SaveData1()) return;
    DeleteRegion(tsolid, ix2);
    DisplayData();
}

void TForm9::Button1Click() {
    if (!Button1->isEnabled()) return;
    if (SaveData1() || SaveData2()) return;
    const int scalars = document_.uasCount();
    // The copying has to precede accept(), which leads through done to FormClose and empties both
    // working tables.
    document_.fluid = CopyFluidTable(tfc, scalars);
    document_.solid = CopySolidTable(tsolid, scalars);
    document_.initialFileEncodingType =
        ComboBox1->currentIndex() >= 0 ? ComboBox1->currentIndex() : 0;
    dialogAccepted_ = 1;
    accept();
}

void TForm9::Button2Click() {
    reject();
}

// accept, reject and the window's close button all pass through here, so the clean-up needs no
// call in the button handlers.
void TForm9::done(int result) {
    QDialog::done(result);
    FormClose();
}

void TForm9::FormClose() {
    ScrollBox1->hide();
    tfc.clear();
    tsolid.clear();
    for (TLabeledEdit* e : fluidPhiEdits) {
        // The caption is a separate widget from the edit, so it is deleted on its own, and first,
        // while the edit's pointer to it can still be read.
        delete e->EditLabel;
        delete e;
    }
    for (TLabeledEdit* e : solidPhiEdits) {
        delete e->EditLabel;
        delete e;
    }
    fluidPhiEdits.clear();
    solidPhiEdits.clear();
    coord.reset();
}

// Draws every outline, with the chosen region's in red. The pen is ANDed with the pixels, so a
// segment shared by two regions gives the same colour in either order: FF0000 AND 808080 is
// 800000, a dark red, while on white the red stays FF0000.
void TForm9::paintRegion(QPainter& canvas, int region) {
    if (!coord || !document_.mesh) return;
    const RTriangleMesh& mesh = *document_.mesh;
    for (const ROutline& o : mesh.outlines) {
        canvas.setBrush(Qt::NoBrush);
        const bool shown = o.region == region;
        for (int s : o.segments)
            conditions::drawSegment(mesh, *coord, s, shown ? 2 : 1,
                                    shown ? QColor(0xFF, 0, 0) : QColor(0x80, 0x80, 0x80), canvas,
                                    true);
    }
}

void TForm9::PaintBox1Paint(QPainter& canvas) {
    paintRegion(canvas, ix1);
}

void TForm9::PaintBox2Paint(QPainter& canvas) {
    // Outlines carry the same numbering as the captions, so solid index 0 matches outlines of
    // region 1000.
    paintRegion(canvas, ix2 + 1000);
}
