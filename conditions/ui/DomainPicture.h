#pragma once
// The condition dialogs' small picture of the drawn domain: one segment at
// a time, straight or as its arc, mapped by the picture's own transform.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

#include <QColor>

class QPainter;

// Kept apart from the editor canvas's drawing functions of the same name.
namespace conditions {

// Folds every point and segment handle of `mesh` (hidden ones included), and
// the middle of every arc as it is drawn, into `coord`'s box and fits it.
void FitDomainPicture(const RTriangleMesh& mesh, RCoord& coord);

// Draws segment `s` with a pen of `width` pixels in `colour`, in the shape
// the editor's canvas gives it (an arc whose radius is below half its chord
// as its half circle). With `mask` the pixels become the pen colour AND what
// was there (raster surfaces only).
void drawSegment(const RTriangleMesh& mesh, const RCoord& coord, int s, int width,
                 const QColor& colour, QPainter& canvas, bool mask = false);

} // namespace conditions
