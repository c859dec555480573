#pragma once
// Picking on the canvas: the hit test within 5 pixels, the band selection and
// the select mode's release. Pixel positions come from the view's transform.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

namespace editor {

enum HitKind { hitNothing = 0, hitPoint = 1, hitSegment = 2, hitOutline = 3 };

// Hit test at pixel (X, Y): an object is hit when its pixel position lies
// within 5 pixels on both axes. Outline handles are tested first, then
// segment handles, then points, each in index order, and the last hit wins.
// The mesh view hits nothing. `index` is written only on a hit.
void findObject(const RTriangleMesh& mesh, const RCoord& coord, bool meshView, int X, int Y,
                int& kind, int& index);

// True when (px, py) lies in the band with corners (x0, y0) and (x1, y1), in
// either order, border included.
bool InBand(int x0, int y0, int x1, int y1, int px, int py);

// Band selection: every point, segment handle and outline handle in the band
// is selected (or toggled with Shift). The mesh view selects nothing.
void findObjectInRange(RTriangleMesh& mesh, const RCoord& coord, bool meshView, int x0, int y0,
                       int x1, int y1, bool shift);

// A release counts as a band only after a drag of more than 6 pixels on both axes.
bool IsBandDrag(int x0, int y0, int x1, int y1);

// The select mode's button release at (X, Y) after a press at (x0, y0):
// a band or a click, with or without Shift.
void SelectRelease(RTriangleMesh& mesh, const RCoord& coord, bool meshView, bool dragging, int x0,
                   int y0, int X, int Y, bool shift);

} // namespace editor
