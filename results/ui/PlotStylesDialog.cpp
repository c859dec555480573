/*
 * Lets the user edit plot styles directly in the working copies held by the owning settings
 * dialog. Page 0 holds the flow field and stream line settings; pages from 1 on show one user
 * style each, as a field or a segment plot. DisplayPlotStyle fills the widgets from the style at
 * styleIndex, and SavePlotStyle writes them back before New, "<" and ">" move on. Curves of a
 * segment style follow the same pattern through curveIndex. Page 0 is filled once in the
 * constructor and stored only by Button1Click.
 */
#include "results/ui/PlotStylesDialog.h"

#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "results/GraphEngine.h"
#include "results/PlotStyles.h"
#include "app/ui/TarvoMain.h"
#include "results/ui/PlotSettingsDialog.h"
#include "plotpage/Marker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace plotstyles;

// Item 0 is the solid line and item k shows pattern k - 1. GetPattern is used as the end position
// of piece k within the cycle, not as its length, so the last end is also the cycle length. With
// ends 4 and 6, the drawn piece covers pixels x0 to x0 + 5 and the next cycle starts at x0 + 9.
void DrawDashItem(QPainter& p, const QRect& r, int item, bool enabled) {
    const QColor ink = enabled ? QColor(0, 0, 0) : QColor(192, 192, 192);
    const int y = r.top() + r.height() / 2;
    const int x0 = r.left() + 3, x1 = r.right() - 3;
    if (x1 <= x0) return;
    const RStyleLine table(nullptr, 1.5);
    const int pattern = item - 1;
    const int count = pattern >= 0 ? table.GetPatternCount(pattern) : -1;
    // Item 0 and a pattern without pieces both come out as one solid line, one pixel high, because
    // a QRect built from two points includes both.
    if (count <= 0) {
        p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), ink);
        return;
    }
    // Pieces of the pattern at 1.5 pixels per unit, drawn and blank in turn;
    // the cycle starts again with a draw.
    const double cycle = table.GetPattern(pattern, count - 1);
    // The loop advances by one cycle at a time, so it ends only if the last end position is
    // greater than zero.
    for (double start = 0; x0 + start * 1.5 < x1; start += cycle) {
        double from = 0;
        for (int k = 0; k < count; ++k) {
            const double to = table.GetPattern(pattern, k);
            if (k % 2 == 0) {
                const int a = x0 + static_cast<int>(std::lround((start + from) * 1.5));
                // The end pixel belongs to the rectangle, hence the - 1; without it each dash
                // would run one pixel into the gap. The min keeps the last dash inside the item.
                const int b = std::min(x1, x0 + static_cast<int>(std::lround((start + to) * 1.5)) - 1);
                if (b >= a) p.fillRect(QRect(QPoint(a, y), QPoint(b, y)), ink);
            }
            from = to;
        }
    }
}

// Item 0, or no chosen item, is written as the word None; item k draws marker k - 1.
void DrawMarkerItem(QPainter& p, const QRect& r, int item, bool enabled) {
    const QColor ink = enabled ? QColor(0, 0, 0) : QColor(192, 192, 192);
    if (item <= 0) {
        p.setPen(ink);
        p.drawText(QRect(r.left() + 3, r.top(), r.width() - 3, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("None"));
        return;
    }
    // The glyph's unit square (y up) scaled to the item height less 4,
    // 3 pixels from the left and 2 above the bottom.
    const double size = r.height() - 4;
    // Widget y grows downward, so glyph y is subtracted from the bottom. In an item at 0, 0 with
    // height 21 the size is 17 and the point 0.5, 0.5 lands at 11.5, 9.5.
    const double left = r.left() + 3, bottom = r.bottom() - 2;
    const RMarker marker;
    p.setPen(QPen(ink, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    QPointF at;
    int32_t index = 0, pen = 0;
    double x = 0, y = 0;
    // The loop itself never changes index; it relies on GetMarkerPTN to step it and to return
    // false after the last point. Pen 2 draws from the previous point, while other values only
    // move there, so one glyph can hold separate strokes.
    while (marker.GetMarkerPTN(item - 1, index, x, y, pen)) {
        const QPointF next(left + x * size, bottom - y * size);
        if (pen == 2) p.drawLine(at, next);
        at = next;
    }
}

namespace {

// The closed list shows its chosen item drawn as in the open list.
class TOwnerDrawnCombo : public QComboBox {
public:
    using Draw = void (*)(QPainter&, const QRect&, int, bool);
    TOwnerDrawnCombo(QWidget* parent, Draw draw) : QComboBox(parent), draw_(draw) {}

protected:
    // Text and icon are removed from the option so that the style paints only the frame and arrow,
    // and the sample then goes into the edit field area.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // With nothing chosen currentIndex is -1, which both draw functions accept: one paints a
        // solid line, the other None.
        draw_(painter, field, currentIndex(), isEnabled());
    }

private:
    Draw draw_;
};

class TOwnerDrawnItems : public QStyledItemDelegate {
public:
    TOwnerDrawnItems(QObject* parent, TOwnerDrawnCombo::Draw draw)
        : QStyledItemDelegate(parent), draw_(draw) {}
    // The row number is passed as the item number, so rows must stay in pattern order. The base
    // class paint is not called, and so the item texts are not shown.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The item's rectangle is filled first.
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        draw_(*painter, option.rect, index.row(), option.state & QStyle::State_Enabled);
    }

private:
    TOwnerDrawnCombo::Draw draw_;
};

// The same function draws the closed box and the open list, which keeps them alike. The delegate
// is a child of the box because setItemDelegate does not take ownership.
QComboBox* ownerDrawnCombo(QWidget* parent, TOwnerDrawnCombo::Draw draw) {
    auto* box = new TOwnerDrawnCombo(parent, draw);
    box->setItemDelegate(new TOwnerDrawnItems(box, draw));
    return box;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::vector<double> ListValues(QListWidget* list) {
    std::vector<double> v;
    // The exact values ride with the items; the text is only shown.
    for (int i = 0; i < list->count(); ++i)
        v.push_back(list->item(i)->data(Qt::UserRole).toDouble());
    return v;
}

// Replaces the whole list. Each item is appended by passing the list as its parent, and carries
// the exact double that ListValues reads back.
void FillList(QListWidget* list, const std::vector<double>& levels) {
    list->clear();
    for (double d : levels) {
        auto* item = new QListWidgetItem(Q(platform::FloatToStr(d)), list);
        item->setData(Qt::UserRole, d);
    }
}

// The caption takes 14 pixels and the field 21, 35 in all, so callers that place rows 40 apart
// leave a gap of 5. The label is 40 wider than the field so that longer captions fit.
QLineEdit* LabeledEdit(QWidget* parent, const char* caption, int x, int y, int w = 70) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x, y, w + 40, 14);
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y + 14, w, 21);
    return edit;
}

} // namespace

// Only builds the widgets, which belong to `parent`; the returned struct is a set of pointers and
// can be copied freely. Signals are connected later, in the constructor, where the group has its
// final place as a member.
TForm27::LevelGroup TForm27::makeLevelGroup(QWidget* parent, int x, int y, const char* autoName) {
    LevelGroup g;
    g.autoBox = new QCheckBox("auto", parent);
    g.autoBox->setObjectName(autoName);
    g.autoBox->setGeometry(x, y, 60, 17);
    g.list = new QListWidget(parent);
    g.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g.list->setGeometry(x, y + 20, 90, 150);
    g.maxEdit = LabeledEdit(parent, "max value", x + 100, y + 20);
    g.minEdit = LabeledEdit(parent, "min value", x + 100, y + 60);
    g.division = LabeledEdit(parent, "# of division", x + 100, y + 100);
    g.add = new QToolButton(parent);
    g.add->setText("Add");
    g.add->setGeometry(x + 100, y + 140, 34, 22);
    g.remove = new QToolButton(parent);
    g.remove->setText("Remove");
    g.remove->setGeometry(x + 136, y + 140, 50, 22);
    return g;
}

// The order of the captions is a contract: DisplayPlotStyle and SavePlotStyle fill and read
// `edits` by position, from Min at 0 to Exponent at 4. A new field has to be added in the same
// place in all three.
TForm27::AxisGroup TForm27::makeAxisGroup(QWidget* parent) {
    AxisGroup a;
    a.grid = new QCheckBox("Grid line", parent);
    a.grid->setGeometry(8, 8, 120, 17);
    a.minor = new QCheckBox("Minor tick", parent);
    a.minor->setGeometry(8, 30, 120, 17);
    a.outside = new QCheckBox("Outside tick", parent);
    a.outside->setGeometry(8, 52, 120, 17);
    a.log = new QCheckBox("Log scale", parent);
    a.log->setGeometry(8, 74, 120, 17);
    a.fixed = new QCheckBox("Fixed scale", parent);
    a.fixed->setGeometry(8, 96, 120, 17);
    const char* captions[5] = {"Min", "Interval", "Interval(minor)", "# of majour tick",
                               "Exponent"};
    for (int i = 0; i < 5; ++i)
        a.edits[i] = LabeledEdit(parent, captions[i], 160, 8 + 40 * i, 100);
    return a;
}

TForm27::TForm27(TForm17& owner) : QDialog(&owner), owner_(owner) {
    setWindowTitle("Graphic Plot Styles");
    // With CustomizeWindowHint only the listed decorations are asked for, so the title bar is
    // requested without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(548, 404);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);

    Label1 = new QLabel("Flow Field Style", this);
    Label1->setGeometry(8, 10, 150, 17);
    Label2 = new QLabel(this);
    Label2->setGeometry(8, 10, 80, 17);
    RadioButton1 = new QRadioButton("Field Plot", this);
    RadioButton1->setGeometry(100, 10, 90, 17);
    RadioButton2 = new QRadioButton("Segment Plot", this);
    RadioButton2->setGeometry(195, 10, 100, 17);
    const char* nav[4] = {"New", "Delete", "<", ">"};
    QToolButton** navButtons[4] = {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4};
    for (int i = 0; i < 4; ++i) {
        *navButtons[i] = new QToolButton(this);
        (*navButtons[i])->setText(nav[i]);
        (*navButtons[i])->setGeometry(340 + 50 * i, 8, 46, 22);
    }

    // Page 0.
    Panel1 = new QWidget(this);
    // The three panels share one rectangle, and DisplayPlotStyle makes at most one of them
    // visible.
    Panel1->setGeometry(0, 39, 548, 315);
    auto* vector = new QGroupBox("Vector / Contour", Panel1);
    vector->setGeometry(8, 0, 300, 310);
    LabeledEdit1 = LabeledEdit(vector, "Arrow length ratio", 8, 16);
    LabeledEdit21 = LabeledEdit(vector, "Max velocity", 110, 16);
    RadioButton3 = new QRadioButton("pressure", vector);
    RadioButton3->setGeometry(200, 16, 90, 17);
    RadioButton4 = new QRadioButton("vorticity", vector);
    RadioButton4->setGeometry(200, 36, 90, 17);
    CheckBox18 = new QCheckBox("Contour legend", vector);
    CheckBox18->setGeometry(8, 60, 120, 17);
    flowLevels = makeLevelGroup(vector, 8, 82, "CheckBox1");
    auto* stream = new QGroupBox("Stream line", Panel1);
    stream->setGeometry(314, 0, 226, 310);
    CheckBox16 = new QCheckBox("Contour legend", stream);
    CheckBox16->setGeometry(8, 60, 120, 17);
    streamLevels = makeLevelGroup(stream, 8, 82, "CheckBox2");

    // Field style.
    Panel2 = new QWidget(this);
    Panel2->setGeometry(0, 39, 548, 315);
    CheckBox3 = new QCheckBox("Contour line", Panel2);
    CheckBox3->setGeometry(8, 8, 120, 17);
    // Radio buttons with the same parent exclude one another by default. The paint and area
    // choices both sit on Panel2, so each needs its own button group; otherwise choosing an area
    // would clear the paint choice.
    auto* paint = new QButtonGroup(Panel2);
    RadioButton5 = new QRadioButton("Color", Panel2);
    RadioButton6 = new QRadioButton("Gray scale", Panel2);
    RadioButton7 = new QRadioButton("None", Panel2);
    int px = 8;
    for (QRadioButton* r : {RadioButton5, RadioButton6, RadioButton7}) {
        r->setGeometry(px, 30, 90, 17);
        paint->addButton(r);
        px += 95;
    }
    auto* area = new QButtonGroup(Panel2);
    RadioButton8 = new QRadioButton("All", Panel2);
    RadioButton9 = new QRadioButton("Fluid only", Panel2);
    RadioButton10 = new QRadioButton("Solid only", Panel2);
    px = 8;
    for (QRadioButton* r : {RadioButton8, RadioButton9, RadioButton10}) {
        r->setGeometry(px, 52, 90, 17);
        area->addButton(r);
        px += 95;
    }
    CheckBox17 = new QCheckBox("Contour legend", Panel2);
    CheckBox17->setGeometry(300, 8, 120, 17);
    fieldLevels = makeLevelGroup(Panel2, 8, 80, "CheckBox4");

    // Segment style.
    Panel3 = new QWidget(this);
    Panel3->setGeometry(0, 39, 548, 315);
    PageControl1 = new QTabWidget(Panel3);
    PageControl1->setGeometry(4, 0, 540, 312);
    // The tabs are created without a parent because addTab hands them to the tab widget.
    auto* hTab = new QWidget;
    auto* vTab = new QWidget;
    auto* dTab = new QWidget;
    PageControl1->addTab(hTab, "Horizontal axis");
    PageControl1->addTab(vTab, "Vertical axis");
    PageControl1->addTab(dTab, "Data plot");
    xAxis = makeAxisGroup(hTab);
    yAxis = makeAxisGroup(vTab);
    ComboBox1 = new QComboBox(dTab);
    ComboBox1->setGeometry(8, 8, 100, 21);
    SpeedButton11 = new QToolButton(dTab);
    SpeedButton11->setText("+");
    SpeedButton11->setGeometry(112, 8, 22, 21);
    SpeedButton12 = new QToolButton(dTab);
    SpeedButton12->setText(QString::fromUtf8("\u2212"));
    SpeedButton12->setGeometry(136, 8, 22, 21);
    ColorBox1 = new QComboBox(dTab);
    ColorBox1->setGeometry(8, 40, 100, 21);
    for (int i = 0; i < 10; ++i) {
        const uint32_t c = RGraph::GetLineColor(i);
        QPixmap swatch(40, 12);
        // Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128 and
        // blue 255. The item index is the colour number stored with a curve.
        swatch.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        ColorBox1->addItem(QIcon(swatch), QString());
    }
    CheckBox15 = new QCheckBox("Line", dTab);
    CheckBox15->setGeometry(116, 42, 60, 17);
    StyleLabel = new QLabel("Style", dTab);
    StyleLabel->setGeometry(8, 71, 90, 17);
    ComboBox2 = ownerDrawnCombo(dTab, DrawDashItem);
    ComboBox2->setGeometry(100, 68, 100, 21);
    ComboBox2->addItem("Line");
    auto* markerLabel = new QLabel("Marker", dTab);
    markerLabel->setGeometry(8, 99, 90, 17);
    ComboBox3 = ownerDrawnCombo(dTab, DrawMarkerItem);
    ComboBox3->setGeometry(100, 96, 100, 21);
    ComboBox3->addItem("None");
    // These texts are never painted, but each call adds a row. Row k stands for pattern or marker
    // k - 1, with row 0 taken by Line and None above.
    for (int k = 1; k <= 8; ++k) {
        ComboBox2->addItem(Q("Dash " + std::to_string(k)));
        ComboBox3->addItem(Q("Mark " + std::to_string(k)));
    }
    auto* positionLabel = new QLabel("Label position", dTab);
    positionLabel->setGeometry(8, 127, 90, 17);
    ComboBox4 = new QComboBox(dTab);
    ComboBox4->setGeometry(100, 124, 100, 21);
    ComboBox4->addItems({"None", "Above line", "Outside"});
    // The preset offset stays until a curve labelled above its line is displayed and brings its
    // own text.
    Edit1 = new QLineEdit("0.5", dTab);
    Edit1->setGeometry(206, 124, 60, 21);

    Button1 = new QPushButton("Close", this);
    Button1->setGeometry(460, 368, 80, 25);
    Button1->setDefault(true);

    // FormShow.
    const RPlotSettingsEdit& e = owner_.edit;
    // The page 0 widgets are filled only here. Moving between styles merely hides Panel1, so what
    // was typed there survives until Close reads it.
    LabeledEdit1->setText(Q(platform::FloatToStr(e.flowFieldStyle.arrowLengthRatio)));
    LabeledEdit21->setText(Q(platform::FloatToStr(e.flowFieldStyle.maxVelocity)));
    (e.flowFieldContourVariable != 0 ? RadioButton4 : RadioButton3)->setChecked(true);
    flowLevels.autoBox->setChecked(e.flowFieldStyle.autoLevel != 0);
    FillList(flowLevels.list, e.flowFieldStyle.levels);
    flowLevels.division->setText("0");
    CheckBox18->setChecked(e.flowFieldStyle.legend != 0);
    CheckBox16->setChecked(e.streamLineStyle.legend != 0);
    streamLevels.autoBox->setChecked(e.streamLineStyle.autoLevel != 0);
    FillList(streamLevels.list, e.streamLineStyle.levels);
    streamLevels.division->setText("0");

    // The lambdas hold a pointer to a member group, which lives as long as the dialog. The values
    // above were set before connecting, so LevelRule is run once by hand for each group.
    for (LevelGroup* g : {&flowLevels, &streamLevels, &fieldLevels}) {
        connect(g->autoBox, &QCheckBox::toggled, this, [this, g] { LevelRule(*g); });
        for (QLineEdit* ed : {g->maxEdit, g->minEdit, g->division})
            connect(ed, &QLineEdit::textChanged, this, [this, g] { LevelRule(*g); });
        connect(g->list, &QListWidget::itemSelectionChanged, this, [this, g] { LevelRule(*g); });
        connect(g->add, &QToolButton::clicked, this, [this, g] { LevelAdd(*g); });
        connect(g->remove, &QToolButton::clicked, this, [this, g] { LevelRemove(*g); });
        LevelRule(*g);
    }
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { paintRule(); });
    // axisRule may clear the fixed box and so call itself once more through toggled. This ends
    // there, since clearing a box that is already clear sends no signal.
    for (AxisGroup* a : {&xAxis, &yAxis}) {
        connect(a->log, &QCheckBox::toggled, this, [this, a] { axisRule(*a); });
        connect(a->fixed, &QCheckBox::toggled, this, [this, a] { axisRule(*a); });
    }
    connect(CheckBox15, &QCheckBox::toggled, this, [this] { lineRule(); });
    connect(ComboBox3, qOverload<int>(&QComboBox::activated), this, [this] { markerChosen(); });
    connect(ComboBox4, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { Edit1->setVisible(ComboBox4->currentIndex() == 1); });
    // activated is sent for a choice by the user and not for setCurrentIndex. With
    // currentIndexChanged, refilling the list in code would run CurveChosen and save the old
    // widget values into a curve.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { CurveChosen(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    // clicked is used because DisplayPlotStyle checks these buttons itself; with toggled, each
    // display could call KindClick and start another display.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { KindClick(false); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { KindClick(true); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Index 0 is the flow field page, and user style n is graphicPlotStyles[n - 1].
    styleIndex = 0;
    DisplayPlotStyle();
    Button1->setFocus();
}

// Passes the group's present state to LevelEnableRule and applies the answer to its widgets. It
// runs after each change of text, tick or selection, so no other place has to work out the
// combination.
void TForm27::LevelRule(LevelGroup& g) {
    const RLevelEnable e = LevelEnableRule(
        g.autoBox->isChecked(), g.maxEdit->text().toStdString(), g.minEdit->text().toStdString(),
        g.division->text().toStdString(), !g.list->selectedItems().isEmpty());
    g.list->setEnabled(e.list);
    g.maxEdit->setEnabled(e.maxEdit);
    g.division->setEnabled(e.division);
    g.minEdit->setEnabled(e.minEdit);
    g.add->setEnabled(e.add);
    g.remove->setEnabled(e.remove);
}

// Texts that are not numbers end the call silently and leave the list alone. The existing levels
// are read out, extended by AddLevels and put back as a whole.
void TForm27::LevelAdd(LevelGroup& g) {
    int n = 0;
    double max = 0, min = 0;
    if (!platform::TryStrToInt(g.division->text().toStdString(), n) ||
        !platform::TryStrToFloat(g.maxEdit->text().toStdString(), max))
        return;
    // A disabled minimum is not read: the maximum stands in for it, so a maximum of 5 passes 5 and
    // 5 to AddLevels.
    min = max;
    if (g.minEdit->isEnabled() && !platform::TryStrToFloat(g.minEdit->text().toStdString(), min))
        return;
    std::vector<double> levels = ListValues(g.list);
    AddLevels(levels, max, min, n);
    FillList(g.list, levels);
    g.maxEdit->clear();
    g.minEdit->clear();
    g.list->clearSelection();
    LevelRule(g);
    g.remove->setEnabled(false);
}

// selectedItems returns its own list, so deleting while looping over it is sound; deleting an item
// also takes it out of the widget.
void TForm27::LevelRemove(LevelGroup& g) {
    for (QListWidgetItem* item : g.list->selectedItems())
        delete item;
    LevelRule(g);
    g.remove->setEnabled(false);
}

// Keeps at least one thing drawn: without contour lines, None is not offered as a fill, and if it
// was chosen Color takes its place.
void TForm27::paintRule() {
    const bool lines = CheckBox3->isChecked();
    if (!lines && RadioButton7->isChecked()) RadioButton5->setChecked(true);
    RadioButton7->setEnabled(lines);
}

// Log and fixed scale exclude each other, and log wins. The fixed box is cleared before the loop
// reads it, so the five fields follow the final state. Disabled fields keep their text, which
// SavePlotStyle still passes on.
void TForm27::axisRule(AxisGroup& a) {
    if (a.log->isChecked()) a.fixed->setChecked(false);
    a.fixed->setEnabled(!a.log->isChecked());
    for (QLineEdit* ed : a.edits)
        ed->setEnabled(a.fixed->isChecked());
}

// A curve with neither line nor marker would be invisible, so turning the line off while the
// marker is None selects the first marker. markerChosen guards the same rule from the other side.
void TForm27::lineRule() {
    const bool line = CheckBox15->isChecked();
    ComboBox2->setEnabled(line);
    StyleLabel->setEnabled(line);
    if (!line && ComboBox3->currentIndex() == 0) ComboBox3->setCurrentIndex(1);
}

// Choosing None while the line is off turns the line on again; the tick then runs lineRule, which
// enables the dash list.
void TForm27::markerChosen() {
    if (ComboBox3->currentIndex() == 0 && !CheckBox15->isChecked()) CheckBox15->setChecked(true);
}

// Valid positions run from 0 to the number of styles. With 3 styles, ">" is off at 3, while "<"
// and Delete are off at 0.
void TForm27::SetButtonEnabled() {
    const int count = static_cast<int>(owner_.edit.graphicPlotStyles.size());
    SpeedButton2->setEnabled(styleIndex > 0);
    SpeedButton3->setEnabled(styleIndex > 0);
    SpeedButton4->setEnabled(styleIndex < count);
}

// Expects styleIndex between 0 and the number of styles. It only loads widgets, overwriting what
// they held, so callers that want to keep the input save first.
void TForm27::DisplayPlotStyle() {
    Label2->setText(Q("Style " + std::to_string(styleIndex)));
    const bool user = styleIndex > 0;
    Label1->setVisible(!user);
    Label2->setVisible(user);
    RadioButton1->setVisible(user);
    RadioButton2->setVisible(user);
    Panel1->setVisible(!user);
    Panel2->setVisible(false);
    Panel3->setVisible(false);
    if (user) {
        const RGraphicPlotStyle& s =
            owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
        if (s.kind == 0) {
            Panel2->setVisible(true);
            RadioButton1->setChecked(true);
            // A negative paintStyle means no contour line. Changing this tick can already run
            // paintRule and move the fill choice, so the fill is set after it.
            CheckBox3->setChecked(s.paintStyle >= 0);
            const int fill = DecodePaintFill(s.paintStyle);
            (fill == 2 ? RadioButton5 : fill == 1 ? RadioButton6 : RadioButton7)->setChecked(true);
            (s.contourArea == 1   ? RadioButton9
             : s.contourArea == 2 ? RadioButton10
                                  : RadioButton8)
                ->setChecked(true);
            // toggled is silent when the tick did not change, so the rule is applied by hand. A
            // stored style with no lines and no fill is therefore shown as Color.
            paintRule();
            fieldLevels.autoBox->setChecked(s.autoLevel != 0);
            FillList(fieldLevels.list, s.levels);
            fieldLevels.division->setText("0");
            CheckBox17->setChecked(s.legend != 0);
            LevelRule(fieldLevels);
        } else {
            Panel3->setVisible(true);
            RadioButton2->setChecked(true);
            for (int axis = 0; axis < 2; ++axis) {
                AxisGroup& a = axis == 0 ? xAxis : yAxis;
                const RAxisTexts t = AxisTexts(s, axis == 0);
                a.grid->setChecked(t.gridLine);
                a.outside->setChecked(t.outsideTick);
                a.minor->setChecked(t.minorTick);
                // Setting log may clear the fixed box through axisRule, so the stored fixed flag
                // is set afterwards. If both are stored as true, log still wins.
                a.log->setChecked(t.log);
                a.fixed->setChecked(t.fixedScale);
                const std::string* texts[5] = {&t.min, &t.interval, &t.minorInterval, &t.majorTicks,
                                               &t.exponent};
                for (int i = 0; i < 5; ++i)
                    a.edits[i]->setText(Q(*texts[i]));
                axisRule(a);
            }
            // The list is rebuilt because each style has its own number of curves. No activated
            // signal follows, so DisplayCurveOption is called directly.
            ComboBox1->clear();
            for (const std::string& item : CurveItems(s.curves.size()))
                ComboBox1->addItem(Q(item));
            ComboBox1->setCurrentIndex(0);
            DisplayCurveOption();
        }
    }
    SetButtonEnabled();
}

// Moves curveIndex to the chosen entry and loads that curve. A user style must be shown, since
// styleIndex - 1 is used unchecked.
void TForm27::DisplayCurveOption() {
    curveIndex = ComboBox1->currentIndex();
    const RGraphicPlotStyle& s = owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
    if (curveIndex < 0 || curveIndex >= static_cast<int>(s.curves.size())) return;
    const RCurveOption o = DecodeCurve(s.curves[static_cast<size_t>(curveIndex)]);
    ColorBox1->setCurrentIndex(o.color);
    // The line tick can run lineRule, which may change the marker while the previous curve's
    // marker is still shown. The marker is therefore set later, so that the stored one stands.
    CheckBox15->setChecked(o.line);
    ComboBox2->setCurrentIndex(o.dash);
    ComboBox2->setEnabled(o.line);
    StyleLabel->setEnabled(o.line);
    ComboBox3->setCurrentIndex(o.marker);
    ComboBox4->setCurrentIndex(o.labelKind);
    if (o.labelKind == 1) Edit1->setText(Q(o.offsetText));
    Edit1->setVisible(o.labelKind == 1);
    SpeedButton12->setEnabled(s.curves.size() > 1);
}

// Writes to the curve at curveIndex, not to the one the list now shows. After a new choice that is
// still the previous curve, whose values the widgets hold.
void TForm27::SaveCurveOption() {
    if (styleIndex < 1) return;
    RGraphicPlotStyle& s = owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
    if (curveIndex < 0 || curveIndex >= static_cast<int>(s.curves.size())) return;
    RCurveOption o;
    o.color = ColorBox1->currentIndex();
    o.dash = ComboBox2->currentIndex();
    o.marker = ComboBox3->currentIndex();
    o.line = CheckBox15->isChecked();
    o.labelKind = ComboBox4->currentIndex();
    o.offsetText = Edit1->text().toStdString();
    EncodeCurve(o, s.curves[static_cast<size_t>(curveIndex)]);
}

// Returns 0 when the page was accepted and 1 when a value was refused; navigateAllowed turns the
// latter into a message.
int TForm27::SavePlotStyle() {
    // Page 0 stores nothing here, but it is not left holding a number that
    // Close would store and Save could not write.
    if (styleIndex < 1)
        return FlowFieldNumbersStorable(LabeledEdit1->text().toStdString(),
                                        LabeledEdit21->text().toStdString())
                   ? 0
                   : 1;
    RGraphicPlotStyle& s = owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
    if (!RadioButton1->isChecked()) {
        s.kind = 1;
        // Axis 0 is horizontal and axis 1 vertical. The first refusal by StoreAxis ends the save,
        // and the shown curve is then not written.
        for (int axis = 0; axis < 2; ++axis) {
            AxisGroup& a = axis == 0 ? xAxis : yAxis;
            RAxisTexts t;
            std::string* texts[5] = {&t.min, &t.interval, &t.minorInterval, &t.majorTicks,
                                     &t.exponent};
            for (int i = 0; i < 5; ++i)
                *texts[i] = a.edits[i]->text().toStdString();
            t.fixedScale = a.fixed->isChecked();
            t.log = a.log->isChecked();
            t.gridLine = a.grid->isChecked();
            t.outsideTick = a.outside->isChecked();
            t.minorTick = a.minor->isChecked();
            if (!StoreAxis(t, axis == 0, s)) return 1;
        }
        SaveCurveOption();
        return 0;
    }
    s.kind = 0;
    s.levels = ListValues(fieldLevels.list);
    s.autoLevel = fieldLevels.autoBox->isChecked() ? 1 : 0;
    s.contourArea = RadioButton9->isChecked() ? 1 : RadioButton10->isChecked() ? 2 : 0;
    // The fill numbers mirror those in DisplayPlotStyle: 2 is Color, 1 Gray scale and 0 None.
    // EncodePaintStyle packs them with the contour line tick into one value.
    const int l = RadioButton5->isChecked() ? 2 : RadioButton6->isChecked() ? 1 : 0;
    s.paintStyle = EncodePaintStyle(CheckBox3->isChecked(), l);
    s.legend = CheckBox17->isChecked() ? 1 : 0;
    return 0;
}

// Besides asking, this stores the shown user style, so it must run while styleIndex still names
// that style.
bool TForm27::navigateAllowed() {
    if (SavePlotStyle() == 1) {
        platform::ShowMessage("Invalid value in current style");
        return false;
    }
    return true;
}

// The shown style is saved before the vector grows. The new one starts as a copy of the document's
// default and is shown at once: with 2 styles present it becomes style 3, stored at index 2.
void TForm27::SpeedButton1Click() {
    if (!navigateAllowed()) return;
    auto& styles = owner_.edit.graphicPlotStyles;
    styles.emplace_back();
    CopyGraphicStyle(&owner_.mainWindow().doc.defaultGraphicPlotStyle, &styles.back());
    styleIndex = static_cast<int>(styles.size());
    DisplayPlotStyle();
}

// Nothing is saved first, as the shown style is the one being removed. DeleteStyle returns the
// position to show next.
void TForm27::SpeedButton2Click() {
    if (styleIndex < 1) return;
    styleIndex = DeleteStyle(owner_.edit.graphicPlotStyles, styleIndex);
    DisplayPlotStyle();
}

void TForm27::SpeedButton3Click() {
    if (styleIndex < 1 || !navigateAllowed()) return;
    --styleIndex;
    DisplayPlotStyle();
}

// The bound is tested before navigateAllowed, so at the last style nothing is saved and no message
// appears.
void TForm27::SpeedButton4Click() {
    if (styleIndex >= static_cast<int>(owner_.edit.graphicPlotStyles.size()) || !navigateAllowed())
        return;
    ++styleIndex;
    DisplayPlotStyle();
}

// Changes only the kind in the stored style, then shows the matching panel filled from that style.
void TForm27::KindClick(bool segment) {
    if (styleIndex < 1) return;
    owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)].kind = segment ? 1 : 0;
    DisplayPlotStyle();
}

// The order matters: saving needs the old curveIndex, and displaying replaces it.
void TForm27::CurveChosen() {
    SaveCurveOption();
    DisplayCurveOption();
}

// The shown curve is saved first because AddCurve works from the stored curves and curveIndex. An
// index of 2 in return gives the entry "Curve 3".
void TForm27::SpeedButton11Click() {
    if (styleIndex < 1) return;
    SaveCurveOption();
    RGraphicPlotStyle& s = owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
    const int index = AddCurve(s, curveIndex);
    ComboBox1->addItem(Q("Curve " + std::to_string(index + 1)));
    ComboBox1->setCurrentIndex(index);
    DisplayCurveOption();
}

// The last curve cannot be removed. The whole list is rebuilt because the numbers close up: taking
// curve 2 out of 3 leaves Curve 1 and Curve 2. Nothing is saved, since the shown curve is the one
// that goes.
void TForm27::SpeedButton12Click() {
    if (styleIndex < 1) return;
    RGraphicPlotStyle& s = owner_.edit.graphicPlotStyles[static_cast<size_t>(styleIndex - 1)];
    if (s.curves.size() <= 1) return;
    const int shown = RemoveCurve(s, curveIndex);
    ComboBox1->clear();
    for (const std::string& item : CurveItems(s.curves.size()))
        ComboBox1->addItem(Q(item));
    ComboBox1->setCurrentIndex(shown);
    DisplayCurveOption();
}

void TForm27::Button1Click() {
    // The flow-field numbers are stored whatever page is shown: one that the
    // document could not store keeps the dialog open, as leaving page 0 does.
    if (!FlowFieldNumbersStorable(LabeledEdit1->text().toStdString(),
                                  LabeledEdit21->text().toStdString())) {
        platform::ShowMessage("Invalid value in current style");
        return;
    }
    SavePlotStyle(); // a refusal of a user style is silent here
    RPlotSettingsEdit& e = owner_.edit;
    e.flowFieldContourVariable = RadioButton4->isChecked() ? 1 : 0;
    e.flowFieldStyle.arrowLengthRatio =
        ArrowLengthRatioFromText(LabeledEdit1->text().toStdString());
    e.flowFieldStyle.maxVelocity = MaxVelocityFromText(LabeledEdit21->text().toStdString());
    e.flowFieldStyle.autoLevel = flowLevels.autoBox->isChecked() ? 1 : 0;
    e.flowFieldStyle.levels = ListValues(flowLevels.list);
    e.flowFieldStyle.legend = CheckBox18->isChecked() ? 1 : 0;
    e.streamLineStyle.legend = CheckBox16->isChecked() ? 1 : 0;
    e.streamLineStyle.autoLevel = streamLevels.autoBox->isChecked() ? 1 : 0;
    e.streamLineStyle.levels = ListValues(streamLevels.list);
    // Closing leaves the document untouched; the values are in the owner's working copy and wait
    // for its OK.
    accept();
}
