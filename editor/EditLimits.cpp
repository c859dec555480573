/*
 * Bounds and number checks that edits consult before or after their work. They come in two styles:
 * some return a message or a bool and leave the decision to the caller, while the Require
 * functions turn the same finding into an RRefusedEdit. None of them changes the mesh, so a caller
 * may run one before it starts or as the last step inside RunTransaction, where the throw puts the
 * drawing back.
 */
#include "editor/EditLimits.h"

#include "mesh/MeshLimits.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace editor {

std::string DrawingBoundMessage(const RTriangleMesh& m, long long addPoints,
                                long long addSegments) {
    // Counts are summed in 64 bits: a repeat count times a selection may pass
    // the range of int long before it is compared.
    if (static_cast<long long>(m.points.size()) + addPoints > kMaxDrawingPoints)
        return "The drawing would have more than " + std::to_string(kMaxDrawingPoints) + " points.";
    // Points are tested first, so an addition that breaks both bounds reports the points only.
    // Landing exactly on a bound is accepted.
    if (static_cast<long long>(m.segments.size()) + addSegments > kMaxDrawingSegments)
        return "The drawing would have more than " + std::to_string(kMaxDrawingSegments) +
               " segments.";
    return {};
}

void RequireRoom(const RTriangleMesh& m, long long addPoints, long long addSegments) {
    const std::string msg = DrawingBoundMessage(m, addPoints, addSegments);
    if (!msg.empty()) throw RRefusedEdit(msg);
}

bool DivisionAllowed(long long division) {
    return division >= 1 && division <= kMaxSegmentDivision;
}

std::string DivisionBoundMessage() {
    return "The number of divisions must be from 1 to " + std::to_string(kMaxSegmentDivision) + ".";
}

long long BoundaryPoints(const RTriangleMesh& m) {
    long long n = static_cast<long long>(m.points.size());
    // A negative division counts as 0 and cannot lower the sum: 4 points and divisions 3, 3 and -1
    // give 10.
    for (const RSegment& s : m.segments)
        n += std::max(s.division, 0);
    return n;
}

std::string BoundaryPointsMessage(long long boundary, long long before) {
    if (boundary <= kMaxMeshGridPoints || boundary <= before) return {};
    return "The segments' divisions would ask for " + std::to_string(boundary) +
           " boundary points; at most " + std::to_string(kMaxMeshGridPoints) + " can be meshed.";
}

bool Storable(double v) {
    return platform::ReadsBackAsReal(v);
}

bool SegmentFinite(const RSegment& s) {
    return Storable(s.radius) && Storable(s.bias) && Storable(s.hx) && Storable(s.hy);
}

bool DrawingFinite(const RTriangleMesh& m) {
    for (const RPoint& p : m.points)
        if (!Storable(p.x) || !Storable(p.y)) return false;
    for (const RSegment& s : m.segments)
        if (!SegmentFinite(s)) return false;
    // Derived numbers need their own test: coordinates near 1e200 are storable, yet an area made
    // from their products is past the range of a double.
    for (const ROutline& o : m.outlines)
        if (!Storable(o.hx) || !Storable(o.hy) || !Storable(o.area)) return false;
    return true;
}

void RequireFinite(const RTriangleMesh& m, const char* message) {
    if (!DrawingFinite(m)) throw RRefusedEdit(message);
}

} // namespace editor
