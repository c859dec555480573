/*
 * Compares two drawings field by field and names the first mismatch as text, so a test can expect
 * an empty string and print the reason otherwise. Both the selected flags on the elements and the
 * index lists derived from them count, so rebuildSelection can bring the lists in line with the
 * flags before a comparison. Nothing here changes a model except rebuildSelection.
 */
#pragma once
// Helpers of the geometry operation tests: deep comparison of two domain
// models and of the undo ring's counters.
#include "mesh/TriangleMesh.h"

#include <string>

namespace geomtest {

inline bool samePoint(const RPoint& a, const RPoint& b) {
    // Coordinates are compared exactly, without a tolerance, so a result that differs only by
    // rounding counts as different.
    return a.x == b.x && a.y == b.y && a.segments == b.segments && a.code == b.code &&
           a.group == b.group && a.mark == b.mark && a.selected == b.selected &&
           a.excluded == b.excluded;
}
inline bool sameSegment(const RSegment& a, const RSegment& b) {
    return a.radius == b.radius && a.start == b.start && a.end == b.end && a.type == b.type &&
           a.division == b.division && a.boundaryCode == b.boundaryCode && a.visited == b.visited &&
           a.hx == b.hx && a.hy == b.hy && a.bias == b.bias && a.selected == b.selected &&
           a.excluded == b.excluded && a.label == b.label;
}
inline bool sameOutline(const ROutline& a, const ROutline& b) {
    return a.hx == b.hx && a.hy == b.hy && a.area == b.area && a.region == b.region &&
           a.selected == b.selected && a.segments == b.segments && a.label == b.label &&
           a.copyLink == b.copyLink;
}

// "" when the drawings, selection lists and undo counters are equal;
// otherwise what differs first.
inline std::string compareModels(const RTriangleMesh& a, const RTriangleMesh& b) {
    // The counts must match before the loops below, which index b with a's range.
    if (a.points.size() != b.points.size()) return "point count";
    if (a.segments.size() != b.segments.size()) return "segment count";
    if (a.outlines.size() != b.outlines.size()) return "outline count";
    if (a.paths.size() != b.paths.size()) return "path count";
    // The lowest differing index is reported: if points 2 and 5 differ, the result is "point 2"
    // and segments are never reached.
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!samePoint(a.points[i], b.points[i])) return "point " + std::to_string(i);
    for (size_t i = 0; i < a.segments.size(); ++i)
        if (!sameSegment(a.segments[i], b.segments[i])) return "segment " + std::to_string(i);
    for (size_t i = 0; i < a.outlines.size(); ++i)
        if (!sameOutline(a.outlines[i], b.outlines[i])) return "outline " + std::to_string(i);
    for (size_t i = 0; i < a.paths.size(); ++i)
        if (a.paths[i].segments != b.paths[i].segments) return "path " + std::to_string(i);
    if (a.groupCount != b.groupCount) return "group count";
    // Order matters here: {1, 2} and {2, 1} differ.
    if (a.selPoints != b.selPoints || a.selSegments != b.selSegments ||
        a.selOutlines != b.selOutlines)
        return "selection lists";
    // Only the ring's counters are compared, not the drawings stored in it.
    if (a.undoCount != b.undoCount || a.redoCount != b.redoCount ||
        a.undoCurrent != b.undoCurrent || a.undoOldest != b.undoOldest)
        return "undo ring";
    if (a.state != b.state) return "state";
    return "";
}

// The selection lists as the domain redraw rebuilds them from the flags.
inline void rebuildSelection(RTriangleMesh& m) {
    m.selPoints.clear();
    m.selSegments.clear();
    m.selOutlines.clear();
    // Outlines go in by their selected flag alone, while segments and points must also not be
    // excluded. Each list ends up in ascending index order.
    for (size_t i = 0; i < m.outlines.size(); ++i)
        if (m.outlines[i].selected) m.selOutlines.push_back(static_cast<int>(i));
    for (size_t i = 0; i < m.segments.size(); ++i)
        if (m.segments[i].selected && !m.segments[i].excluded)
            m.selSegments.push_back(static_cast<int>(i));
    for (size_t i = 0; i < m.points.size(); ++i)
        if (m.points[i].selected && !m.points[i].excluded)
            m.selPoints.push_back(static_cast<int>(i));
}

// Index of the point at (x, y) within 1e-9, -1 when none.
inline int pointAt(const RTriangleMesh& m, double x, double y) {
    // Each coordinate is tested on its own, and the lowest index wins when points coincide.
    for (size_t i = 0; i < m.points.size(); ++i)
        if (std::abs(m.points[i].x - x) < 1e-9 && std::abs(m.points[i].y - y) < 1e-9)
            return static_cast<int>(i);
    return -1;
}

} // namespace geomtest
