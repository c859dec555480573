#pragma once
// What the canvas draws of one segment besides its shape: the handle's spot
// and the direction mark. Kept apart from the painter so that it can be
// checked without a window.
#include "mesh/Coord.h"
#include "mesh/SegmentShape.h"
#include "mesh/TriangleMesh.h"

#include <array>
#include <vector>

namespace editor {

// The segment's shape lives with the domain model, so that every picture
// of the domain draws it alike.
using ::ArcPieces;
using ::RBezier;
using ::RSegmentPicture;
using ::SegmentPicture;

// Where the canvas puts segment s's handle: its direction mark, its hit
// spot and its place in a band. The model's handle point; for an arc whose
// |radius| is below half its chord, drawn as a half circle, always that half
// circle's midpoint, also where an older document stored the chord's.
void HandleSpot(const RTriangleMesh& mesh, int s, double& x, double& y);

// The hollow direction triangle at the handle's pixel position, pointing
// from start to end: three pixel points. False for a zero-length chord.
bool DirectionMark(const RCoord& coord, const RTriangleMesh& mesh, int s, std::array<int, 3>& px,
                   std::array<int, 3>& py);

// Segment divisions proposed for length L and the default element length
// delp: max(1, int(L / delp + 0.5)), never above the project's division
// limit; `keep` when delp is not positive or a value is not finite.
int ProposeDivision(double L, double delp, int keep);

} // namespace editor
