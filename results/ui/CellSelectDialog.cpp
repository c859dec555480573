/*
 * Runs the modal cell picker on one RCellSelection, which feeds both the table of cells and the
 * mesh picture. The picture forwards mouse and resize events to TForm22, which converts between
 * pixels and mesh coordinates through coord and hands finished drags to the selection. The
 * selection reports changes through three callbacks that become model notifications, while
 * hovering over a table row outlines its cell in the picture. OK writes the chosen cells to the
 * settings of the owning TForm16; Cancel skips that step.
 */
#include "results/ui/CellSelectDialog.h"

#include "platform/NumberFormat.h"
#include "results/ui/OutputDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRubberBand>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

TForm22* Form22 = nullptr;

int RSelectedCellModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sel.selected.size());
}
int RSelectedCellModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant RSelectedCellModel::data(const QModelIndex& index, int role) const {
    // An out-of-range row or a non-display role yields an empty QVariant, so the vector is not
    // indexed past its end.
    if (role != Qt::DisplayRole || index.row() < 0 ||
        index.row() >= static_cast<int>(sel.selected.size()))
        return {};
    // A row holds a cell number, and that number indexes the centroid arrays. With selected = {4,
    // 9}, row 1 shows 9, centroidX[9] and centroidY[9].
    const size_t c = static_cast<size_t>(sel.selected[static_cast<size_t>(index.row())]);
    if (index.column() == 0) return QString::number(static_cast<int>(c));
    const double v = index.column() == 1 ? sel.centroidX[c] : sel.centroidY[c];
    return QString::fromStdString(platform::Format("%.6g", v));
}

QVariant RSelectedCellModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QString() : section == 1 ? QString("x") : QString("y");
}

RCellPicture::RCellPicture(TForm22& f) : QWidget(&f), form(f) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Paints in layers: fills, then the outlines of the whole mesh, then the hovered cell. Filling
// last would cover the black lines, and drawing the hover earlier would let neighbours' outlines
// cut into it.
void RCellPicture::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const RResultModel& m = form.selection->model;
    // Follows the cell's three node numbers to grid points and maps those to pixels, so coord must
    // already be scaled to the widget's present size.
    auto tri = [&](int cell) {
        const RCellResult& c = m.resultCells[static_cast<size_t>(cell)];
        QPolygon poly;
        for (int k = 0; k < 3; ++k) {
            const auto& p = m.resultGrids[static_cast<size_t>(c.node[k])];
            poly << QPoint(form.coord.calcPX(p.x), form.coord.calcPY(p.y));
        }
        return poly;
    };
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(255, 208, 208));
    for (int c : form.selection->selected)
        g.drawPolygon(tri(c));
    g.setPen(QPen(Qt::black, 1));
    // Without clearing the brush, the next loop would fill every cell pink, not just the selected
    // ones.
    g.setBrush(Qt::NoBrush);
    for (int c = 0; c < m.resultCellCount; ++c)
        g.drawPolygon(tri(c));
    if (form.hoverCell >= 0 && form.hoverCell < m.resultCellCount) {
        g.setPen(QPen(QColor(0, 255, 0), 2));
        g.drawPolygon(tri(form.hoverCell));
    }
}

void RCellPicture::resizeEvent(QResizeEvent*) { form.Panel2Resize(); }
void RCellPicture::mousePressEvent(QMouseEvent* e) { form.MouseDown(e->position().toPoint()); }
void RCellPicture::mouseMoveEvent(QMouseEvent* e) { form.MouseMove(e->position().toPoint()); }
void RCellPicture::mouseReleaseEvent(QMouseEvent* e) {
    form.MouseUp(e->position().toPoint(), e->modifiers() & Qt::ShiftModifier);
}

TForm22::TForm22(TForm16& owner) : QDialog(&owner), form16(owner) {
    setWindowTitle("Cell selection");
    setObjectName("Form22");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    resize(647, 417);
    // Must exist before the model below, which binds a reference to it, and before anything that
    // can paint the picture.
    selection = std::make_unique<RCellSelection>(form16.model, form16.settings().selCells);
    coord.margin = 0.05;

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* mid = new QHBoxLayout;
    ListView1 = new QTableView(this);
    listModel = new RSelectedCellModel(*selection, ListView1);
    ListView1->setModel(listModel);
    ListView1->setFixedWidth(177);
    ListView1->verticalHeader()->hide();
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->setColumnWidth(0, 40);
    ListView1->setColumnWidth(1, 60);
    ListView1->setColumnWidth(2, 60);
    ListView1->verticalHeader()->setDefaultSectionSize(16);
    ListView1->setMouseTracking(true);
    // Item views receive mouse events on their viewport, so the filter goes there. Mouse tracking
    // makes moves arrive with no button held.
    ListView1->viewport()->installEventFilter(this);
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int s) { HeaderControl1SectionClick(s); });
    mid->addWidget(ListView1);
    PaintBox1 = new RCellPicture(*this);
    mid->addWidget(PaintBox1, 1);
    top->addLayout(mid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton("OK", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    auto* status = new QStatusBar(this);
    for (auto*& p : panel) {
        p = new QLabel(status);
        p->setMinimumWidth(50);
        status->addWidget(p);
    }
    top->addWidget(status);
    // As a child of PaintBox1, the band uses the same pixel coordinates as the mouse points passed
    // to MouseMove.
    band = new QRubberBand(QRubberBand::Rectangle, PaintBox1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    selection->listReset = [this] { listModel->resetAll(); };
    selection->rowInserted = [this](int r) { listModel->inserted(r); };
    selection->rowRemoved = [this](int r) { listModel->removed(r); };

    const RResultModel& m = form16.model;
    // Widens the bounds to take in each grid point; the scale is computed only after the loop,
    // once they are complete.
    for (int i = 0; i < m.resultGridCount; ++i) {
        const auto& g = m.resultGrids[static_cast<size_t>(i)];
        coord.xmin = std::min(coord.xmin, g.x);
        coord.xmax = std::max(coord.xmax, g.x);
        coord.ymin = std::min(coord.ymin, g.y);
        coord.ymax = std::max(coord.ymax, g.y);
    }
    coord.calcScaleData();
    // OK is available only while at least one cell is selected; MouseUp applies the same test
    // after each drag.
    Button1->setEnabled(!selection->selected.empty());
    Button1->setFocus();
}

// Clears the global only if it still points here, so destroying one dialog does not drop the
// pointer to another.
TForm22::~TForm22() {
    if (Form22 == this) Form22 = nullptr;
}

// The new size must be in coord before the scale is recomputed, and the repaint comes last because
// it uses that scale.
void TForm22::Panel2Resize() {
    coord.width = PaintBox1->width();
    coord.height = PaintBox1->height();
    coord.calcScaleData();
    PaintBox1->update();
}

void TForm22::MouseDown(QPoint p) {
    pressPoint = p;
    dragging = true;
}

// Without a drag, looks up the cell under the pointer, and a negative result blanks the first
// panel. During a drag, only the band follows and that panel keeps its text. The coordinates are
// refreshed in both cases.
void TForm22::MouseMove(QPoint p) {
    if (!dragging) {
        const int c = selection->FindCell(coord.calcX(p.x()), coord.calcY(p.y()));
        panel[0]->setText(c >= 0 ? QString::number(c) : QString());
    } else {
        // Dragging up or left gives a rectangle of negative size; normalized() swaps its edges so
        // the band can show it.
        band->setGeometry(QRect(pressPoint, p).normalized());
        band->show();
    }
    panel[1]->setText(QString::fromStdString(
        platform::Format("%14.7f,%14.7f", coord.calcX(p.x()), coord.calcY(p.y()))));
}

// Acts on the selection only if a press started a drag, passing both corners in pixels along with
// coord. Table updates are off meanwhile, so a drag that adds or removes many rows does not
// repaint for each.
void TForm22::MouseUp(QPoint p, bool shift) {
    band->hide();
    if (dragging) {
        ListView1->setUpdatesEnabled(false);
        selection->MouseUp(coord, pressPoint.x(), pressPoint.y(), p.x(), p.y(), shift);
        ListView1->setUpdatesEnabled(true);
    }
    Button1->setEnabled(!selection->selected.empty());
    dragging = false;
    PaintBox1->update();
}

void TForm22::HeaderControl1SectionClick(int section) {
    selection->SortBy(section);
    ListView1->horizontalHeader()->setSortIndicatorShown(true);
    // The arrow follows the sign of sortKey, so this must come after SortBy.
    ListView1->horizontalHeader()->setSortIndicator(
        section, selection->sortKey > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm22::SetHover(int cell) {
    // Moves within one row arrive often; returning early spares a repaint of the whole mesh.
    if (cell == hoverCell) return;
    hoverCell = cell;
    PaintBox1->update();
}

bool TForm22::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex i =
                ListView1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Below the last row indexAt gives an invalid index, which turns into -1, meaning no
            // hovered cell.
            SetHover(i.isValid() ? selection->selected[static_cast<size_t>(i.row())] : -1);
        } else if (event->type() == QEvent::Leave) {
            SetHover(-1);
        }
    }
    // Events are only observed here; passing them on lets the table handle them as usual.
    return QDialog::eventFilter(watched, event);
}

void TForm22::Button1Click() {
    form16.settings().selCells = selection->selected;
    accept();
}
