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
// Corners that could take the drawing past its bounds throw
// editor::RRefusedEdit before any work, a result holding a number beyond the
// range of doubles throws it ("invalid radius") after, with the model as
// before.
int RoundCorners(RTriangleMesh& m, double radius, double delp);

// Throws editor::RRefusedEdit, with the drawing bound's message, when one
// point and one arc per selected corner would not fit.
void CheckRoundCorners(const RTriangleMesh& m);
