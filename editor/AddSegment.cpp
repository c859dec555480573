#include "editor/AddSegment.h"

#include "editor/CopyConnector.h"
#include "editor/EditLimits.h"
#include "mesh/AdjustMeshSize.h"
#include "mesh/CheckIndex.h"
#include "mesh/DrawingFaces.h"
#include "platform/Prompt.h"

#include <cmath>

namespace editor {

RSegment CandidateSegment(const RTriangleMesh& mesh, int start, int end, double radius, double bias,
                          int division, int type, int code) {
    RSegment s;
    s.radius = radius;
    s.start = start;
    s.end = end;
    s.type = type;
    s.division = division;
    s.boundaryCode = code;
    s.bias = bias;
    const RPoint& a = mesh.points.at(start);
    const RPoint& b = mesh.points.at(end);
    RTriangleMesh::segmentHandle(a.x, a.y, b.x, b.y, radius, s.hx, s.hy);
    s.selected = true;
    s.excluded = false;
    return s;
}

// The crossing test passes over pieces that meet at shared end points, so a
// second segment along the very course of an existing one would go unseen and
// leave two outlines over one loop.
bool SameCourse(const RTriangleMesh& mesh, const RSegment& a, const RSegment& b) {
    const bool sameEnds =
        (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start);
    return sameEnds && std::hypot(a.hx - b.hx, a.hy - b.hy) < mesh.tol();
}

bool FlagObstacles(RTriangleMesh& mesh, const RSegment& candidate) {
    bool found = false;
    for (size_t p = 0; p < mesh.points.size(); ++p) {
        if (static_cast<int>(p) == candidate.start || static_cast<int>(p) == candidate.end)
            continue;
        if (mesh.isOnSegment(&candidate, mesh.points[p].x, mesh.points[p].y)) {
            mesh.points[p].selected = true;
            found = true;
        }
    }
    for (RSegment& s : mesh.segments)
        if (mesh.isCrossingSegment(&candidate, &s) || SameCourse(mesh, candidate, s)) {
            s.selected = true;
            found = true;
        }
    return found;
}

double StandardLength(const RTriangleMesh& mesh, const RSegment& candidate) {
    const RPoint& a = mesh.points[candidate.start];
    const RPoint& b = mesh.points[candidate.end];
    double length = 0;
    RTriangleMesh::segmentLength(a.x, a.y, b.x, b.y, candidate.radius, length);
    return length / candidate.division;
}

void AppendSegment(RTriangleMesh& mesh, double& delp, const RSegment& candidate, bool setStandard) {
    // Two pieces joined that both have segments: one may lie in a face of
    // the other, whose outline the walks do not join to it.
    const RPoint& a = mesh.points[candidate.start];
    const RPoint& b = mesh.points[candidate.end];
    const bool bridge = a.group != b.group && !a.segments.empty() && !b.segments.empty();
    const size_t outlines = mesh.outlines.size();
    mesh.segments.push_back(candidate);
    const int n = static_cast<int>(mesh.segments.size()) - 1;
    mesh.points[candidate.start].segments.push_back(n);
    mesh.points[candidate.end].segments.push_back(n);
    if (setStandard) delp = StandardLength(mesh, candidate);
    mesh.NewConnection(candidate.start, candidate.end, 0);
    // Where the walks may not have given the faces (points joined more than
    // once, arcs meeting other segments, an island joined to its
    // surroundings), the faces are settled here; elsewhere the walks' new
    // outlines are the faces.
    bool unsure =
        bridge || FacesUnsureAt(mesh, candidate.start) || FacesUnsureAt(mesh, candidate.end);
    auto unsureAlong = [&](int k) {
        if (k < 0 || static_cast<size_t>(k) >= mesh.outlines.size()) return false;
        for (int s : mesh.outlines[static_cast<size_t>(k)].segments) {
            const RSegment& g = mesh.segments[static_cast<size_t>(s)];
            if (FacesUnsureAt(mesh, g.start) || FacesUnsureAt(mesh, g.end)) return true;
        }
        return false;
    };
    if (!unsure && mesh.outlines.size() > outlines)
        unsure = unsureAlong(static_cast<int>(mesh.outlines.size()) - 1) ||
                 unsureAlong(mesh.lastSplitOutline);
    if (!unsure) return;
    const std::vector<int> seeds{candidate.start, candidate.end};
    SettleOutlineFaces(mesh, &seeds);
}

bool OutlineAllowedAt(const RTriangleMesh& mesh, int point) {
    int all = 0, outline = 0;
    mesh.countConnection(point, all, outline);
    return outline < 2;
}

namespace {

// The obstacle test of a batch: the model's check index narrows the search
// when it is built, and every flag set is noted with the connector.
bool flagObstaclesInBatch(RTriangleMesh& m, RConnector& c, const RSegment& s) {
    bool blocked = false;
    auto pointTest = [&](int i) {
        if (i == s.start || i == s.end) return false;
        if (m.isOnSegment(&s, m.points[i].x, m.points[i].y)) {
            m.points[i].selected = true;
            c.notePoint(i);
            blocked = true;
        }
        return false; // every obstacle is selected, not only the first
    };
    auto segmentTest = [&](int j) {
        if (m.isCrossingSegment(&s, &m.segments[j]) || SameCourse(m, s, m.segments[j])) {
            m.segments[j].selected = true;
            c.noteSegment(j);
            blocked = true;
        }
        return false;
    };
    double box[4];
    if (m.checkIndex) {
        if (m.checkIndex->segmentBox(s, box)) {
            m.checkIndex->anyPoint(box, pointTest);
            m.checkIndex->anySegment(box, segmentTest);
        }
    } else {
        for (int i = 0; i < static_cast<int>(m.points.size()); ++i)
            pointTest(i);
        for (int j = 0; j < static_cast<int>(m.segments.size()); ++j)
            segmentTest(j);
    }
    return blocked;
}

} // namespace

int AddSegment(RTriangleMesh& mesh, double& delp, int start, int end, double radius, double bias,
               int division, int type, int code, bool setStandard, RConnector* batch) {
    const int n = static_cast<int>(mesh.points.size());
    if (start < 0 || start >= n || end < 0 || end >= n || start == end) return addBadArgument;
    if (!Storable(radius) || !std::isfinite(bias) || !(bias > -1 && bias < 1))
        return addBadArgument;
    if (division < 1 || division > kMaxSegmentDivision || code < 0) return addBadArgument;
    if (type != 0 && type != 1) return addBadArgument;
    if (!DrawingBoundMessage(mesh, 0, 1).empty()) return addBadArgument;
    if (type == 1 && (!OutlineAllowedAt(mesh, start) || !OutlineAllowedAt(mesh, end))) {
        platform::ShowMessage("Invalid Outline!");
        return addInvalidOutline;
    }
    const RSegment candidate =
        CandidateSegment(mesh, start, end, radius, bias, division, type, code);
    if (!SegmentFinite(candidate)) return addBadArgument;
    if (setStandard && !Storable(StandardLength(mesh, candidate))) return addBadArgument;
    if (!batch) {
        if (FlagObstacles(mesh, candidate)) return addObstacles;
        AppendSegment(mesh, delp, candidate, setStandard);
        return addAppended;
    }
    if (flagObstaclesInBatch(mesh, *batch, candidate)) return addObstacles;
    mesh.segments.push_back(candidate);
    const int added = static_cast<int>(mesh.segments.size()) - 1;
    mesh.points[start].segments.push_back(added);
    mesh.points[end].segments.push_back(added);
    batch->noteSegment(added);
    if (setStandard) delp = StandardLength(mesh, candidate);
    batch->connect(start, end, 0);
    return addAppended;
}

} // namespace editor
