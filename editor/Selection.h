#pragma once
// The selection lists of the domain model and the questions asked of a
// selection. The lists are rebuilt from the objects' selected flags; every
// command, dialog and the property list read the lists of the last rebuild.
#include "mesh/TriangleMesh.h"

#include <vector>

namespace editor {

// Empties and refills selPoints, selSegments and selOutlines from the flags,
// in ascending index order. Every selected outline is listed; points and
// segments only while they are in view (excluded flag clear).
void RebuildSelection(RTriangleMesh& mesh);

// True when at least one segment ending at `point` belongs to the loop of at
// least one outline: such a point is pinned by a closed outline.
bool MustBeFixedPt(const RTriangleMesh& mesh, int point);

// Per segment: whether any outline's loop lists it. One pass over the
// outlines, for callers that ask MustBeFixedPt of many points.
std::vector<char> SegmentsInLoops(const RTriangleMesh& mesh);
bool MustBeFixedPt(const RTriangleMesh& mesh, const std::vector<char>& inLoop, int point);

// Sets the selected flag of every point, segment and outline (excluded ones
// included).
void SelectAll(RTriangleMesh& mesh);

// "enlarge": with at least two selected points and segments (from the lists),
// hides everything but them; false (nothing changed) otherwise.
bool Enlarge(RTriangleMesh& mesh);
// "reduce": shows every point and segment again.
void Reduce(RTriangleMesh& mesh);

// True when every index the lists hold names an existing object.
bool SelectionListsValid(const RTriangleMesh& mesh);

} // namespace editor
