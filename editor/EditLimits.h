#pragma once
// What every edit must keep: a drawing within the bounds the document reader
// accepts, and finite numbers only. An edit that would break either is
// refused before or instead of its work and changes nothing, so that every
// drawing the editor makes can be saved and opened again.
#include "mesh/TriangleMesh.h"

#include <stdexcept>
#include <string>

namespace editor {

// An edit refused as a whole; what() is the message to show.
struct RRefusedEdit : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message for a drawing that would grow past the drawing bounds by
// adding so many points and segments; empty when it stays within them.
std::string DrawingBoundMessage(const RTriangleMesh& mesh, long long addPoints,
                                long long addSegments);
// Throws RRefusedEdit with that message when the drawing would not fit.
void RequireRoom(const RTriangleMesh& mesh, long long addPoints, long long addSegments);

// The number of divisions a segment may have, as the segment dialog and
// the property list refuse others: from 1 to kMaxSegmentDivision.
bool DivisionAllowed(long long division);
std::string DivisionBoundMessage();

// The boundary points the segments' divisions ask of the mesh generator, as
// it counts them before it starts: every point of the drawing and every
// division of every segment.
long long BoundaryPoints(const RTriangleMesh& mesh);
// The message for an edit that would leave the divisions asking for
// `boundary` boundary points when the generator meshes at most
// kMaxMeshGridPoints; empty when they stay within, or when the edit asks
// for no more than `before` (lowering the divisions of a drawing already
// beyond the bound is allowed).
std::string BoundaryPointsMessage(long long boundary, long long before);

// True when the document stores the number and reads it back: finite, and
// not so near the largest double that its 15 digits round past it.
bool Storable(double v);

// True when every coordinate, radius, handle and outline area of the drawing
// is storable.
bool DrawingFinite(const RTriangleMesh& mesh);
// Throws RRefusedEdit(message) when the drawing holds a number that is not.
void RequireFinite(const RTriangleMesh& mesh, const char* message);
// A segment's own numbers (radius, bias, handle).
bool SegmentFinite(const RSegment& s);

} // namespace editor
