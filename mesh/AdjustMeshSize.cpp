#include "mesh/AdjustMeshSize.h"

#include "mesh/TriangleMesh.h"
#include "platform/NumberFormat.h"

#include <cmath>
#include <vector>

namespace {

// int(value + 0.5), at least 1; false when above the limit (or not a number).
bool roundedDivision(double value, int& division) {
    const double rounded = std::floor(value + 0.5);
    if (!(rounded <= kMaxSegmentDivision)) return false;
    division = rounded < 1 ? 1 : static_cast<int>(rounded);
    return true;
}

} // namespace

double SegmentChord(const RTriangleMesh& mesh, int segment) {
    const RSegment& s = mesh.segments[segment];
    const int n = static_cast<int>(mesh.points.size());
    if (s.start < 0 || s.start >= n || s.end < 0 || s.end >= n) return 0.0;
    const RPoint& a = mesh.points[s.start];
    const RPoint& b = mesh.points[s.end];
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool AdjustDivisionsByLength(RTriangleMesh& mesh, double length, double& delp) {
    // The length becomes the document's standard length: it must store back.
    if (!platform::ReadsBackAsReal(length) || length <= 0) return false;
    std::vector<int> divisions(mesh.segments.size());
    for (size_t i = 0; i < mesh.segments.size(); ++i) {
        // c / L + 0.5 truncated: for c / L >= 0 truncation and floor agree.
        if (!roundedDivision(SegmentChord(mesh, static_cast<int>(i)) / length, divisions[i]))
            return false;
    }
    for (size_t i = 0; i < divisions.size(); ++i)
        mesh.segments[i].division = divisions[i];
    delp = length;
    return true;
}

bool AdjustDivisionsByRatio(RTriangleMesh& mesh, double ratio, double& delp) {
    if (!std::isfinite(ratio) || ratio <= 0) return false;
    std::vector<int> divisions(mesh.segments.size());
    double longest = 0.0;
    for (size_t i = 0; i < mesh.segments.size(); ++i) {
        const double scaled = mesh.segments[i].division / ratio;
        // Division counts below 1 scale to nothing: they become 1 like any other.
        if (!roundedDivision(scaled < 0 ? 0.0 : scaled, divisions[i])) return false;
        const double perDivision = SegmentChord(mesh, static_cast<int>(i)) / divisions[i];
        if (perDivision > longest) longest = perDivision;
    }
    if (!platform::ReadsBackAsReal(longest)) return false;
    for (size_t i = 0; i < divisions.size(); ++i)
        mesh.segments[i].division = divisions[i];
    delp = longest;
    return true;
}
