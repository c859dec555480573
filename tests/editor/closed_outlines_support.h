#pragma once
// What every outline of a drawing must be: a closed chain of the drawing's
// own segments. Each segment starts where the one before it ended and the
// last ends where the first started; a segment comes at most twice, and
// then once each way (a bridge to an island inside the region, walked out
// and back); at least two come once.
#include "mesh/TriangleMesh.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace edtest {

// The points an outline passes, from `start`; empty when it is no closed
// chain from there.
inline std::vector<int> chainPoints(const RTriangleMesh& m, const ROutline& o, int start) {
    std::vector<int> pts;
    std::map<int, std::pair<int, int>> seen; // segment: times, the point it first left
    int cur = start;
    for (int si : o.segments) {
        if (si < 0 || static_cast<size_t>(si) >= m.segments.size()) return {};
        const RSegment& s = m.segments[si];
        if (s.start != cur && s.end != cur) return {};
        auto [it, fresh] = seen.insert({si, {1, cur}});
        if (!fresh && (it->second.first > 1 || it->second.second == cur)) return {};
        if (!fresh) ++it->second.first;
        pts.push_back(cur);
        cur = s.start == cur ? s.end : s.start;
    }
    int once = 0; // a chain of segments walked out and back encloses nothing
    for (const auto& entry : seen)
        once += entry.second.first == 1;
    if (cur != start || once < 2) return {};
    return pts;
}

// The points of outline k in walking order, empty when it is not closed.
inline std::vector<int> outlinePoints(const RTriangleMesh& m, size_t k) {
    const ROutline& o = m.outlines.at(k);
    if (o.segments.size() < 2) return {};
    const int first = o.segments[0];
    if (first < 0 || static_cast<size_t>(first) >= m.segments.size()) return {};
    std::vector<int> pts = chainPoints(m, o, m.segments[first].start);
    if (pts.empty()) pts = chainPoints(m, o, m.segments[first].end);
    return pts;
}

// "" when every outline is a closed chain, otherwise the first that is not.
inline std::string brokenOutline(const RTriangleMesh& m) {
    for (size_t k = 0; k < m.outlines.size(); ++k)
        if (outlinePoints(m, k).empty()) {
            std::string list = "outline " + std::to_string(k) + ":";
            for (int si : m.outlines[k].segments)
                list += " " + std::to_string(si);
            return list;
        }
    return "";
}

// "" when the outlines are the drawing's faces, each once: no two outlines
// hold the same segments, and there are as many as segments - points +
// connected parts (a free point is a part of its own), the bounded faces of
// the drawing taken as a plane graph. Otherwise what is wrong.
inline std::string faceFault(const RTriangleMesh& m) {
    std::vector<int> parent(m.points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int p) {
        while (parent[p] != p)
            p = parent[p] = parent[parent[p]];
        return p;
    };
    size_t parts = m.points.size();
    for (const RSegment& s : m.segments) {
        const int a = root(s.start), b = root(s.end);
        if (a != b) {
            parent[a] = b;
            --parts;
        }
    }
    const long faces = static_cast<long>(m.segments.size()) - static_cast<long>(m.points.size()) +
                       static_cast<long>(parts);
    std::map<std::vector<int>, size_t> seen;
    for (size_t k = 0; k < m.outlines.size(); ++k) {
        std::vector<int> key = m.outlines[k].segments;
        std::sort(key.begin(), key.end());
        auto [it, fresh] = seen.insert({key, k});
        if (!fresh)
            return "outlines " + std::to_string(it->second) + " and " + std::to_string(k) +
                   " hold the same segments";
    }
    if (static_cast<long>(m.outlines.size()) != faces)
        return std::to_string(m.outlines.size()) + " outlines for " + std::to_string(faces) +
               " faces";
    return "";
}

} // namespace edtest
