/*
 * Keeps the drawing's point groups in a union-find forest while many points and segments are
 * appended, so that joining two groups needs no pass over all points. A new point starts as a
 * group of its own; connect, called once its segment is the last one appended, either merges two
 * groups or, when both ends already share one, has the model create an outline. The merged numbers
 * reach the points only in finish.
 */
#include "editor/CopyConnector.h"

#include "mesh/AdjustMeshSize.h"

#include <algorithm>
#include <cmath>

RConnector::RConnector(RTriangleMesh& m) : m_(m) {
    const size_t n = m.points.size();
    parent_.reserve(n);
    for (size_t i = 0; i < n; ++i)
        registerPoint(static_cast<int>(i));
}

// Hooks visited nodes to their grandparents on the way up, which shortens later walks.
int RConnector::rootOf(int i) {
    while (parent_[i] != i) {
        parent_[i] = parent_[parent_[i]];
        i = parent_[i];
    }
    return i;
}

// Must run in index order, since entry i is pushed at the end of each vector. label_ and size_
// count only at roots.
void RConnector::registerPoint(int i) {
    // Points of one group number form one set, as the model sees them.
    parent_.push_back(i);
    size_.push_back(1);
    const int g = m_.points[static_cast<size_t>(i)].group;
    label_.push_back(g);
    auto it = rootOfLabel_.find(g);
    if (it == rootOfLabel_.end()) {
        rootOfLabel_[g] = i;
        return;
    }
    const int r = it->second;
    parent_[i] = r;
    size_[r] += 1;
}

int RConnector::addPoint(double x, double y, int code) {
    RPoint p;
    p.x = x;
    p.y = y;
    p.code = code;
    p.group = m_.groupCount++;
    p.mark = -1;
    m_.points.push_back(std::move(p));
    const int i = static_cast<int>(m_.points.size()) - 1;
    while (parent_.size() < m_.points.size())
        registerPoint(static_cast<int>(parent_.size()));
    return i;
}

// The first call clears the whole drawing; later ones clear only the indices noted since, so a
// flag set in between without being noted would stay.
void RConnector::clearSelection() {
    if (!allClear_) {
        m_.deselect(7);
        allClear_ = true;
    } else {
        const size_t np = m_.points.size(), ns = m_.segments.size(), no = m_.outlines.size();
        for (int i : selPoints_)
            if (i >= 0 && static_cast<size_t>(i) < np) m_.points[i].selected = false;
        for (int i : selSegments_)
            if (i >= 0 && static_cast<size_t>(i) < ns) m_.segments[i].selected = false;
        for (int i : selOutlines_)
            if (i >= 0 && static_cast<size_t>(i) < no) m_.outlines[i].selected = false;
    }
    selPoints_.clear();
    selSegments_.clear();
    selOutlines_.clear();
}

void RConnector::connect(int p1, int p2, int region) {
    while (parent_.size() < m_.points.size())
        registerPoint(static_cast<int>(parent_.size()));
    const int r1 = rootOf(p1), r2 = rootOf(p2);
    if (r1 == r2) {
        clearSelection();
        m_.createOutline(static_cast<int>(m_.segments.size()) - 1, region);
        noteOutline(static_cast<int>(m_.outlines.size()) - 1);
        if (m_.lastSplitOutline >= 0) noteOutline(m_.lastSplitOutline);
        return;
    }
    // p2's group joins p1's; the highest number then takes the freed one.
    const int g1 = label_[r1], g2 = label_[r2];
    // Size decides which root survives, but the merged set keeps p1's number either way.
    int r = r1, child = r2;
    if (size_[r1] < size_[r2]) std::swap(r, child);
    parent_[child] = r;
    size_[r] += size_[child];
    label_[r] = g1;
    rootOfLabel_.erase(g2);
    rootOfLabel_[g1] = r;
    // Keeps the numbers dense. With groupCount 5, g1 = 4 and g2 = 2, the merged set itself holds
    // the highest number and is relabelled 2, leaving 0 to 3; this is why g1 is entered in the map
    // first.
    const int highest = m_.groupCount - 1;
    if (highest != g2) {
        auto it = rootOfLabel_.find(highest);
        if (it != rootOfLabel_.end()) {
            const int rh = it->second;
            rootOfLabel_.erase(it);
            label_[rh] = g2;
            rootOfLabel_[g2] = rh;
        }
    }
    --m_.groupCount;
}

void RConnector::finish() {
    for (size_t i = 0; i < m_.points.size() && i < parent_.size(); ++i)
        m_.points[i].group = label_[rootOf(static_cast<int>(i))];
}

// Rounds to the nearest whole division within the limits: 2.5 gives 3 and 0.2 gives 1. NaN and
// large values are handled before the cast, which is undefined for them.
int DivisionCount(double v) {
    if (v != v) return 1;
    if (!(v < kMaxSegmentDivision)) return kMaxSegmentDivision;
    return std::max(1, static_cast<int>(v + 0.5));
}

// Places the last appended segment next to s, on the side away from the neighbour that touches
// farEnd. In the list 4, 7, 9 with s = 7 and 12 appended, the result is 4, 7, 12, 9 if segment 4
// touches farEnd, otherwise 4, 12, 7, 9.
void InsertAppendedBeside(RTriangleMesh& m, int s, int farEnd) {
    const int added = static_cast<int>(m.segments.size()) - 1;
    auto touches = [&](int x) {
        const RSegment& sx = m.segments.at(x);
        return sx.start == farEnd || sx.end == farEnd;
    };
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        std::vector<int>& list = m.outlines[k].segments;
        auto it = std::find(list.begin(), list.end(), s);
        if (it == list.end()) continue;
        const size_t j = static_cast<size_t>(it - list.begin());
        size_t at;
        if (list.size() < 2)
            at = j + 1;
        else if (j == 0)
            at = touches(list[1]) ? 0 : 1;
        else
            at = touches(list[j - 1]) ? j + 1 : j;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), added);
        m.getPathHandle(static_cast<int>(k));
    }
}
