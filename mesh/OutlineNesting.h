#pragma once
// Which outline a position belongs to. Outlines never cross, so the outlines
// around a position are nested, and the innermost one, the one of least
// area, gives the position its region (grid-point codes, the region table,
// the solver's cells, the outline a closing segment splits).
//
// Areas are those of the shapes the inside test walks: straight segments as
// they are, arcs through their division points (the half circle below half
// the chord, nearly straight arcs from their chord). The inside test decides
// membership on those shapes, and two of them that do not cross are nested
// with the inner one strictly smaller. The stored outline area takes every
// arc as its chord, which makes a circle drawn as three arcs smaller than
// the square it holds; it stays as it is, for the documents' sake, and is
// not used here.
#include "mesh/TriangleMesh.h"

#include <vector>

class ROutlineNesting {
public:
    ROutlineNesting() = default;
    // Measures every outline of the model once.
    explicit ROutlineNesting(const RTriangleMesh& mesh);

    // The number of outlines measured: a nesting of another drawing no longer fits.
    bool fits(const RTriangleMesh& mesh) const { return area_.size() == mesh.outlines.size(); }
    // The walked area of outline k, unsigned; the stored one's magnitude for
    // an outline that cannot be walked (infinite when not a number).
    double area(int k) const { return area_.at(static_cast<size_t>(k)); }

    // The innermost outline k for which inside(k) holds, the lowest index
    // among equal areas; -1 when none does. inside is asked from the
    // smallest outline outwards and not past the first that holds.
    template <class Inside> int innermost(Inside&& inside) const {
        for (int k : order_)
            if (inside(k)) return k;
        return -1;
    }
    // The same by the model's inside test at (x, y).
    int innermost(const RTriangleMesh& mesh, double x, double y) const;

private:
    std::vector<double> area_;
    std::vector<int> order_; // outlines by area, lower index first among equals
};

// The signed area of the shape the inside test walks for outline k, with the
// stored area's sense (positive when the walk runs clockwise); NaN when the
// outline cannot be walked (fewer than two segments, an index out of range,
// a chain that breaks or does not come back to its start).
double OutlineWalkedArea(const RTriangleMesh& mesh, int k);

// The innermost outline around (x, y), measured afresh: for a single lookup.
int InnermostOutline(const RTriangleMesh& mesh, double x, double y);
