/*
 * Declares the dialog with its two views: a table model and a mesh picture. Neither view keeps a
 * copy of the cells: the model holds a reference to the RCellSelection that the dialog owns, and
 * the picture reaches it through the form. Changes go from the selection to the model's
 * notification methods, and from the form to the picture as repaints.
 */
#pragma once
// "Cell selection": the result's mesh with the selected cells filled, and the
// list of selected cells with their centroids, sortable by column.
#include "mesh/Coord.h"
#include "results/CellSelection.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

#include <memory>

class QHeaderView;
class QLabel;
class QPushButton;
class QRubberBand;
class QTableView;
class TForm16;
class TForm22;

// The list: one row per selected cell (number, x, y of the centroid).
class RSelectedCellModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RSelectedCellModel(RCellSelection& s, QObject* parent) : QAbstractTableModel(parent), sel(s) {}
    // Shared with the dialog, so the selection must outlive every read through this model.
    RCellSelection& sel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void resetAll() {
        beginResetModel();
        endResetModel();
    }
    // Begin and end run back to back: this only tells the views that a row appeared and changes no
    // data itself. removed() works the same way.
    void inserted(int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    }
    void removed(int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    }
};

class RCellPicture : public QWidget {
    Q_OBJECT
public:
    explicit RCellPicture(TForm22& form);
    TForm22& form;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
};

class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(TForm16& owner);
    ~TForm22() override;

    TForm16& form16;
    // Destroyed before the child widgets, which the base class deletes later, so a child's
    // destructor must not read it.
    std::unique_ptr<RCellSelection> selection;
    RCoord coord{400, 360};
    bool dragging = false;
    QPoint pressPoint;
    // Cell outlined in green, or -1 for none.
    int32_t hoverCell = -1;

    RCellPicture* PaintBox1 = nullptr;
    QTableView* ListView1 = nullptr;
    RSelectedCellModel* listModel = nullptr;
    QRubberBand* band = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* panel[2] = {};

    void Button1Click();
    void HeaderControl1SectionClick(int section);
    void Panel2Resize();
    void MouseDown(QPoint p);
    void MouseMove(QPoint p);
    void MouseUp(QPoint p, bool shift);
    void SetHover(int cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm22* Form22;
