#pragma once
// Rounding of the selected corners: where two straight segments meet at a
// selected point, the corner point moves back along the first segment to
// the tangent point, a new point is added at the tangent point on the second
// segment, and an arc of the given radius joins the two.
#include "mesh/TriangleMesh.h"

// Records one undo frame and rounds the corners at the points of selPoints,
// in list order; returns the number of corners left as they were (no corner
// there, a radius that does not fit, or an arc that the edit checks refuse;
// the caller shows "WARNING! Some points could not be modified." when it is
// above 0). A failure half-way puts the model back as it was, with no frame.
int RoundCorners(RTriangleMesh& m, double radius, double delp);
