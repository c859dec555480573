#pragma once
// The view extent of the drawing and the domain model's tolerance.
#include "mesh/Coord.h"
#include "mesh/TriangleMesh.h"

// Fits `coord` to the points and segment handle points in view and returns
// the tolerance: the larger side of their box times 1e-8. With a single
// point, or nothing in view, the box has no size and the fresh model's
// tolerance 1e-10 is returned, so the tolerance never becomes zero or
// negative.
double updateScaleData(const RTriangleMesh& mesh, RCoord& coord);
