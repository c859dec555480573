/*
 * Turns the selected flags of the model into index lists and answers questions about them. The
 * flags are the source and the lists a copy, so code that changes flags, as SelectAll does, or
 * visibility, as Enlarge and Reduce do, leaves the lists as they were until RebuildSelection runs
 * again. Enlarge reads the lists, not the flags.
 */
#include "editor/Selection.h"

namespace editor {

void RebuildSelection(RTriangleMesh& mesh) {
    mesh.selPoints.clear();
    mesh.selSegments.clear();
    mesh.selOutlines.clear();
    for (size_t k = 0; k < mesh.outlines.size(); ++k)
        if (mesh.outlines[k].selected) mesh.selOutlines.push_back(static_cast<int>(k));
    for (size_t s = 0; s < mesh.segments.size(); ++s) {
        const RSegment& seg = mesh.segments[s];
        if (!seg.excluded && seg.selected) mesh.selSegments.push_back(static_cast<int>(s));
    }
    for (size_t p = 0; p < mesh.points.size(); ++p) {
        const RPoint& pt = mesh.points[p];
        if (!pt.excluded && pt.selected) mesh.selPoints.push_back(static_cast<int>(p));
    }
}

// The result is indexed by segment and fits only the mesh it was built from; rebuild it after
// segments or outlines change. Loop entries outside the segment range are passed over.
std::vector<char> SegmentsInLoops(const RTriangleMesh& mesh) {
    std::vector<char> inLoop(mesh.segments.size(), 0);
    for (const ROutline& o : mesh.outlines)
        for (int s : o.segments)
            if (s >= 0 && static_cast<size_t>(s) < inLoop.size()) inLoop[s] = 1;
    return inLoop;
}

// Costs only the segments at the point, where the overload without inLoop walks the loops of all
// outlines. A bad point index counts as not pinned.
bool MustBeFixedPt(const RTriangleMesh& mesh, const std::vector<char>& inLoop, int point) {
    if (point < 0 || static_cast<size_t>(point) >= mesh.points.size()) return false;
    for (int s : mesh.points[point].segments)
        if (s >= 0 && static_cast<size_t>(s) < inLoop.size() && inLoop[s]) return true;
    return false;
}

bool MustBeFixedPt(const RTriangleMesh& mesh, int point) {
    if (point < 0 || static_cast<size_t>(point) >= mesh.points.size()) return false;
    const std::vector<int>& mine = mesh.points[point].segments;
    for (const ROutline& o : mesh.outlines)
        for (int s : o.segments)
            for (int t : mine)
                if (s == t) return true;
    return false;
}

// Flags set on hidden objects stay set: RebuildSelection passes over hidden points and segments
// now, but lists them once Reduce has run.
void SelectAll(RTriangleMesh& mesh) {
    for (RPoint& p : mesh.points)
        p.selected = true;
    for (RSegment& s : mesh.segments)
        s.selected = true;
    for (ROutline& o : mesh.outlines)
        o.selected = true;
}

bool Enlarge(RTriangleMesh& mesh) {
    // Points and segments count together, so one of each is enough; selected outlines do not
    // count.
    if (mesh.selPoints.size() + mesh.selSegments.size() < 2) return false;
    // Checked before the first flag changes, so a stale list cannot leave the view half hidden or
    // index past the arrays below.
    if (!SelectionListsValid(mesh)) return false;
    for (RPoint& p : mesh.points)
        p.excluded = true;
    for (RSegment& s : mesh.segments)
        s.excluded = true;
    // Each kind follows its own list, so a segment can stay in view while its end points are
    // hidden.
    for (int p : mesh.selPoints)
        mesh.points[p].excluded = false;
    for (int s : mesh.selSegments)
        mesh.segments[s].excluded = false;
    return true;
}

void Reduce(RTriangleMesh& mesh) {
    for (RPoint& p : mesh.points)
        p.excluded = false;
    for (RSegment& s : mesh.segments)
        s.excluded = false;
}

// Empty lists are valid. Indices are tested for range only, not for whether the object is still
// selected.
bool SelectionListsValid(const RTriangleMesh& mesh) {
    auto valid = [](const std::vector<int>& list, size_t n) {
        for (int i : list)
            if (i < 0 || static_cast<size_t>(i) >= n) return false;
        return true;
    };
    return valid(mesh.selPoints, mesh.points.size()) &&
           valid(mesh.selSegments, mesh.segments.size()) &&
           valid(mesh.selOutlines, mesh.outlines.size());
}

} // namespace editor
