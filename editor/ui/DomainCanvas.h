#pragma once
// The domain and mesh pictures of the canvas, painted with QPainter.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

#include <QColor>

class QPainter;

namespace editor {

// The domain view: outlines (blue, 3 px when selected) with their handle
// squares, segments (black Outline, silver InnerBorder, red 2 px selected
// with division marks) with direction marks, points as 6 px discs (red when
// selected). Excluded points and segments are left out. Paints only: the
// selection lists are the caller's.
void PaintDomain(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord);

// The mesh view: every cell's edges in fuchsia.
void PaintMesh(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord);

// Segment s with the given pen, its division marks when asked, and its
// direction mark. Nothing for a segment without a drawable shape.
void drawSegment(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord, int s, int width,
                 const QColor& color, bool marks);

// The arc P1 -> P2 of signed radius r with midpoint (hx, hy), as one or two
// Bézier pieces in pixels.
void drawArcSegment(QPainter& canvas, const RCoord& coord, double x1, double y1, double x2,
                    double y2, double radius, double hx, double hy);

// A filled disc of size 2k centred on pixel (x, y) in the painter's pen and brush.
void drawDisc(QPainter& canvas, int x, int y, int k);

} // namespace editor
