#pragma once
// Faces that meet along one segment. Removing the segment joins the two
// faces into one whose boundary is the two boundaries spliced where the
// segment stood; adding a segment across a face splits it into two whose
// splice is the face it split. Both are found from the segment lists alone,
// so points joined more than once, whose pieces the geometry cannot always
// tell apart, are no harder than any other drawing.
#include "mesh/TriangleMesh.h"

#include <vector>

// The point each entry of a segment list is entered from, walking it as a
// closed chain (from its first segment's start or, failing that, its end);
// empty when the list is no closed chain from either. With `sense` nonzero
// and both ways closed (a list whose first two segments join the same two
// points), the way whose chord area has that sign.
std::vector<int> ChainEntries(const RTriangleMesh& m, const std::vector<int>& segs,
                              double sense = 0.0);

struct RSplicedFace {
    std::vector<int> segments; // the boundary, dead ends walked out and back removed
    int start = -1;            // the point its first segment is entered from
    double area = 0.0;         // signed, arcs as chords, as the closed-path walk sums it
};

// The face that faces a and b (segment lists with their entries) make
// together without segment s, which each holds once; its list follows a's
// order from a's entry `from`. False when s is not once in each or the result
// is no closed chain; a result with nothing left encloses nothing (empty).
bool SpliceFaces(const RTriangleMesh& m, const std::vector<int>& a, const std::vector<int>& aIn,
                 const std::vector<int>& b, const std::vector<int>& bIn, int s, size_t from,
                 RSplicedFace& out);

// Is segs[from..] a closed chain from startPt back to it? Each segment
// once, or twice when walked out and back (a bridge to an island inside the
// region), once each way; at least two segments once, or it encloses
// nothing. Costs the length of the chain, not of the drawing.
bool IsClosedChain(const RTriangleMesh& m, const std::vector<int>& segs, size_t from, int startPt);

// The signed chord area of a chain of segments walked from startPt, summed
// as the closed-path walk sums it.
double ChainChordArea(const RTriangleMesh& m, const std::vector<int>& segs, int startPt);
