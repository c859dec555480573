/*
 * Keeps a list of picked mesh cells together with its inverse: selected gives the cell of a row,
 * listRow the row of a cell or -1. Mouse input enters through MouseUp, which hands it to Click or
 * Band; both change the two arrays and then tell the window through the callbacks. While sortKey
 * is not 0 the list is held in the order SortBy gave it, and AddCell and Band count on that order
 * to place new cells.
 */
#include "results/CellSelection.h"

#include "mesh/Rounding.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

RCellSelection::RCellSelection(const RResultModel& m, const std::vector<int32_t>& initial)
    : model(m) {
    const int n = m.resultCellCount;
    cellNumber.resize(static_cast<size_t>(n));
    centroidX.resize(static_cast<size_t>(n));
    centroidY.resize(static_cast<size_t>(n));
    listRow.assign(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const RCellResult& c = m.resultCells[static_cast<size_t>(i)];
        double x = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            x += m.resultGrids[static_cast<size_t>(c.node[k])].x;
            y += m.resultGrids[static_cast<size_t>(c.node[k])].y;
        }
        // The number is stored as a double so that keys can return any of the three sort columns
        // as the same type.
        cellNumber[static_cast<size_t>(i)] = i;
        centroidX[static_cast<size_t>(i)] = x / 3.0;
        centroidY[static_cast<size_t>(i)] = y / 3.0;
    }
    // A kept selection may come from an earlier mesh: only cells this result
    // has, each once.
    for (int32_t c : initial)
        if (c >= 0 && c < n && listRow[static_cast<size_t>(c)] < 0) {
            // Filling listRow at once is what catches a repeat: with 6 cells, an initial list of
            // 4, 4, 9 leaves only cell 4, in row 0.
            listRow[static_cast<size_t>(c)] = static_cast<int32_t>(selected.size());
            selected.push_back(c);
        }
}

const std::vector<double>& RCellSelection::keys(int column) const {
    return column == 2 ? centroidX : column == 3 ? centroidY : cellNumber;
}

int RCellSelection::FindCell(double x, double y) const {
    for (int i = 0; i < model.resultCellCount; ++i) {
        const RCellResult& c = model.resultCells[static_cast<size_t>(i)];
        const auto& A = model.resultGrids[static_cast<size_t>(c.node[0])];
        const auto& B = model.resultGrids[static_cast<size_t>(c.node[1])];
        const auto& C = model.resultGrids[static_cast<size_t>(c.node[2])];
        // Cross products of the corners as seen from the point, one for each edge. They share one
        // sign only when the point is inside, whichever way round the corners run; a zero, from a
        // point on an edge line, fails the strict test.
        const double a = (A.x - x) * (B.y - y) - (B.x - x) * (A.y - y);
        const double b = (B.x - x) * (C.y - y) - (B.y - y) * (C.x - x);
        const double cc = (C.x - x) * (A.y - y) - (A.x - x) * (C.y - y);
        if (a * b > 0 && a * cc > 0) return i;
    }
    return -1;
}

void RCellSelection::FindCellInRange(const RCoord& coord, int x1, int y1, int x2, int y2) {
    rangeCells.clear();
    for (int i = 0; i < model.resultCellCount; ++i) {
        const long px = coord.calcPX(centroidX[static_cast<size_t>(i)]);
        const long py = coord.calcPY(centroidY[static_cast<size_t>(i)]);
        // The product is negative only strictly between the two corners, so the band may be
        // dragged in any direction: for pixel 10 and corners 20 and 5 it is -10 * 5 = -50.
        if ((px - x2) * (px - x1) < 0 && (py - y2) * (py - y1) < 0) rangeCells.push_back(i);
    }
}

void RCellSelection::renumber(size_t from) {
    for (size_t i = from; i < selected.size(); ++i)
        listRow[static_cast<size_t>(selected[i])] = static_cast<int32_t>(i);
}

void RCellSelection::AddCell(int cell) {
    // A miss (-1) or a cell already listed changes nothing and calls nobody.
    if (cell < 0 || cell >= model.resultCellCount || listRow[static_cast<size_t>(cell)] >= 0) return;
    size_t pos = selected.size();
    if (sortKey != 0) {
        const auto& k = keys(std::abs(sortKey));
        const double sign = sortKey > 0 ? 1.0 : -1.0;
        const double key = k[static_cast<size_t>(cell)] * sign;
        // Finds the first row with a greater key, so a new cell goes after its equals: among keys
        // 1, 3, 3, 5 a new 3 lands in row 3. The sign makes a descending list look ascending to
        // the search.
        size_t lo = 0, hi = selected.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (k[static_cast<size_t>(selected[mid])] * sign > key)
                hi = mid;
            else
                lo = mid + 1;
        }
        pos = lo;
    }
    selected.insert(selected.begin() + static_cast<long>(pos), cell);
    renumber(pos);
    // Told last, so that the callback finds both arrays already in step.
    if (rowInserted) rowInserted(static_cast<int>(pos));
}

void RCellSelection::RemoveCell(int cell) {
    if (cell < 0 || cell >= model.resultCellCount) return;
    const int32_t row = listRow[static_cast<size_t>(cell)];
    if (row < 0) return;
    selected.erase(selected.begin() + row);
    listRow[static_cast<size_t>(cell)] = -1;
    renumber(static_cast<size_t>(row));
    if (rowRemoved) rowRemoved(row);
}

void RCellSelection::Clear() {
    // Only the listed cells have a row to reset. The window is not told here; the callers do that.
    for (int32_t c : selected)
        listRow[static_cast<size_t>(c)] = -1;
    selected.clear();
}

void RCellSelection::Click(int cell, bool shift) {
    if (shift) {
        if (cell < 0) return;
        if (listRow[static_cast<size_t>(cell)] >= 0)
            RemoveCell(cell);
        else
            AddCell(cell);
        return;
    }
    // Without Shift a miss empties the list, because AddCell ignores -1. The reset is announced
    // before the new row, so the window inserts that row into an empty list.
    Clear();
    if (listReset) listReset();
    AddCell(cell);
}

void RCellSelection::Band(const RCoord& coord, int x1, int y1, int x2, int y2, bool shift) {
    FindCellInRange(coord, x1, y1, x2, y2);
    // Cells of the band that join the list: all of them, or with Shift those
    // not selected before (the selected ones leave).
    std::vector<int32_t> added;
    if (shift) {
        std::vector<char> inBand(static_cast<size_t>(model.resultCellCount), 0);
        for (int c : rangeCells)
            inBand[static_cast<size_t>(c)] = 1;
        std::vector<int32_t> kept;
        kept.reserve(selected.size());
        for (int32_t c : selected)
            if (!inBand[static_cast<size_t>(c)]) kept.push_back(c);
        // Must read listRow before the next loop wipes the band's rows; otherwise the cells that
        // leave would be added again.
        for (int c : rangeCells)
            if (listRow[static_cast<size_t>(c)] < 0) added.push_back(c);
        for (int c : rangeCells)
            listRow[static_cast<size_t>(c)] = -1;
        selected = std::move(kept);
    } else {
        Clear();
        added = rangeCells;
    }
    if (sortKey == 0) {
        selected.insert(selected.end(), added.begin(), added.end());
    } else {
        // As adding one by one would place them: by key, after equal keys
        // already listed, ties among the new cells in cell order.
        const auto& k = keys(std::abs(sortKey));
        const double sign = sortKey > 0 ? 1.0 : -1.0;
        auto less = [&](int32_t a, int32_t b) {
            return k[static_cast<size_t>(a)] * sign < k[static_cast<size_t>(b)] * sign;
        };
        std::stable_sort(added.begin(), added.end(), less);
        std::vector<int32_t> merged;
        merged.reserve(selected.size() + added.size());
        // On equal keys std::merge takes from the first range, which keeps cells already listed
        // ahead of new ones. Both ranges must already be sorted by the current key.
        std::merge(selected.begin(), selected.end(), added.begin(), added.end(),
                   std::back_inserter(merged), less);
        selected = std::move(merged);
    }
    renumber(0);
    if (listReset) listReset();
}

void RCellSelection::MouseUp(const RCoord& coord, int x0, int y0, int x, int y, bool shift) {
    if (std::abs(x - x0) > 6 && std::abs(y - y0) > 6)
        Band(coord, x0, y0, x, y, shift);
    else
        Click(FindCell(coord.calcX(x), coord.calcY(y)), shift);
}

void RCellSelection::SortBy(int section) {
    // Section 0 gives key 1; a second click on it gives -1, which turns the order round.
    const int key = section + 1;
    if (std::abs(sortKey) == key)
        sortKey = -sortKey;
    else
        sortKey = key;
    std::vector<int> idx(selected.begin(), selected.end());
    hsort(idx, keys(std::abs(sortKey)).data(), sortKey > 0 ? 1.0 : -1.0);
    selected.assign(idx.begin(), idx.end());
    renumber(0);
    if (listReset) listReset();
}

int RCellSelection::SectionImage(int section) const {
    if (std::abs(sortKey) != section + 1) return 0;
    return sortKey > 0 ? 1 : 2;
}
