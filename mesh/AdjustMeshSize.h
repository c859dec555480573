#pragma once
// Setting every segment's division count at once: from a standard element
// length, or by scaling the present element lengths by a ratio.
#include "mesh/MeshLimits.h"

#include <string>

class RTriangleMesh;

// division := int(chord / length + 0.5), at least 1, for every segment; then
// delp := length. False, with nothing changed, when the length is not a
// positive number the document can store back (platform::ReadsBackAsReal) or
// a segment would get more than kMaxSegmentDivision.
bool AdjustDivisionsByLength(RTriangleMesh& mesh, double length, double& delp);

// division := int(division / ratio + 0.5), at least 1, for every segment;
// then delp := the longest chord per division (0 without segments). False,
// with nothing changed, for a ratio that is not positive and finite, that
// would give a segment more than kMaxSegmentDivision, or a delp the document
// could not store back.
bool AdjustDivisionsByRatio(RTriangleMesh& mesh, double ratio, double& delp);

// Straight distance between a segment's end points (also for an arc); 0 when
// the segment names a point that does not exist.
double SegmentChord(const RTriangleMesh& mesh, int segment);
