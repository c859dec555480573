#pragma once
// The view extent of the drawing and the domain model's tolerance.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

// The tolerance of the drawing as it stands: the larger side of the box of
// its points and segment handle points in view, times 1e-8. With a single
// point, or nothing in view, the box has no size and the fresh model's
// tolerance 1e-10 is returned, so the tolerance never becomes zero or
// negative. Every place that sets the domain model's tolerance (opening a
// document, with or without a window, and every edit) takes it from here,
// so the same drawing meshes alike wherever it is meshed.
double drawingTolerance(const RTriangleMesh& mesh);

// Fits `coord` to the same box and returns drawingTolerance(mesh).
double updateScaleData(const RTriangleMesh& mesh, RCoord& coord);
