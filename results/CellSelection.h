#pragma once
// The cell selection of the text output: the selected cells in list order,
// each cell's row, sorting by cell number or centroid, picking by click and by
// rubber band with Shift toggling. The window draws it and shows the list;
// a band rebuilds the list in one batch (`listReset`), single edits insert or
// delete one row (`rowInserted`, `rowRemoved`).
#include "mesh/Coord.h"
#include "results/ResultModel.h"

#include <cstdint>
#include <functional>
#include <vector>

class RCellSelection {
public:
    // Takes over `initial` (cells outside the result are dropped) and
    // computes the sort keys of every cell of `model`.
    RCellSelection(const RResultModel& model, const std::vector<int32_t>& initial);

    const RResultModel& model;
    int32_t sortKey = 0; // 0 unsorted; +k / -k by column k (1 number, 2 x, 3 y)
    std::vector<double> cellNumber, centroidX, centroidY;
    std::vector<int32_t> selected; // list order
    std::vector<int32_t> listRow;  // per cell: position in `selected`, -1 when not
    std::vector<int32_t> rangeCells;

    std::function<void()> listReset;               // the whole list changed
    std::function<void(int row)> rowInserted;      // a row was inserted at `row`
    std::function<void(int row)> rowRemoved;       // the row at `row` went

    // The cell whose interior holds the world point (x, y), -1 for none; a
    // point on an edge or a corner belongs to no cell.
    int FindCell(double x, double y) const;
    // Cells whose centroid pixel lies strictly inside the band, in cell order.
    void FindCellInRange(const RCoord& coord, int x1, int y1, int x2, int y2);
    void AddCell(int cell);
    void RemoveCell(int cell);
    void Clear();
    // A click (cell may be -1) or a band, with or without Shift.
    void Click(int cell, bool shift);
    void Band(const RCoord& coord, int x1, int y1, int x2, int y2, bool shift);
    // Button released at (x, y) after going down at (x0, y0): a band when
    // it moved 7 pixels or more both ways, otherwise a click at (x, y).
    void MouseUp(const RCoord& coord, int x0, int y0, int x, int y, bool shift);
    // A click on header section `section` (0-based).
    void SortBy(int section);
    // Image of section 0..2: 0 none, 1 ascending, 2 descending.
    int SectionImage(int section) const;
    const std::vector<double>& keys(int column) const;

private:
    void renumber(size_t from);
};
