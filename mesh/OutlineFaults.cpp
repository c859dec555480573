/*
 * Looks for the first outline fault and words it as a message for the user. OutlineFault makes two
 * passes, first comparing the outlines' segment sets and then measuring their walked areas, so a
 * drawing with both faults is told of the doubled region first. The helpers above it only build
 * text, and the mesh is left unchanged.
 */
#include "mesh/OutlineFaults.h"
#include "mesh/OutlineNesting.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// "4", "4 and 6", "3, 4 and 6".
std::string numberList(const std::vector<int>& v) {
    std::string text;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) text += i + 1 == v.size() ? " and " : ", ";
        text += std::to_string(v[i]);
    }
    return text;
}

// The outline's segments, each once, in index order.
std::vector<int> segmentSet(const ROutline& o) {
    // Works on a copy because the outline's own list is in walking order. Sorting makes loops
    // comparable whatever their first segment or direction: 7, 3, 5 and 5, 7, 3 both become 3, 5,
    // 7.
    std::vector<int> set = o.segments;
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

std::string twinOutlines(const RTriangleMesh& m, int a, int b) {
    const ROutline& oa = m.outlines[static_cast<size_t>(a)];
    const ROutline& ob = m.outlines[static_cast<size_t>(b)];
    const std::vector<int> set = segmentSet(oa);
    return "Outlines " + std::to_string(a) + " and " + std::to_string(b) + " (regions " +
           std::to_string(oa.region) + " and " + std::to_string(ob.region) + ", marked at (" +
           platform::Format("%.6g", oa.hx) + ", " + platform::Format("%.6g", oa.hy) +
           ")) hold the same segments, " + numberList(set) +
           ": the document gives that region twice, so the cells there cannot be given their "
           "region. Delete one of those segments and draw it again to make its regions anew.";
}

// The first few numbers and how many more: a region of a thousand segments
// must not give a message box of thousands of characters.
std::string fewNumbers(const std::vector<int>& v) {
    constexpr size_t named = 4;
    // Five numbers are still written out, as "and 1 more" would save nothing; six become "1, 2, 3,
    // 4 and 2 more".
    if (v.size() <= named + 1) return numberList(v);
    std::string text;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(v[i]);
    }
    text += " and ";
    text += std::to_string(v.size() - named);
    text += " more";
    return text;
}

std::string noArea(const RTriangleMesh& m, int k) {
    const ROutline& o = m.outlines[static_cast<size_t>(k)];
    const std::vector<int> set = segmentSet(o);
    bool flatArc = false;
    for (int s : set) {
        const RSegment& g = m.segments[static_cast<size_t>(s)];
        // An arc with one division is meshed as its chord, so more divisions can give the region
        // an area; the advice below depends on this.
        if (g.radius != 0.0 && g.division < 2) flatArc = true;
    }
    return "The region of segments " + fewNumbers(set) +
           " has no area: its sides lie on one another where the mesh places its points, so no "
           "cell can be made there. " +
           (flatArc ? std::string("Give its arcs two or more divisions, or delete one of those "
                                  "segments.")
                    : std::string("Delete one of those segments."));
}

} // namespace

std::string OutlineFault(const RTriangleMesh& m) {
    const int n = static_cast<int>(m.outlines.size());
    const int ns = static_cast<int>(m.segments.size());
    std::map<std::vector<int>, int> seen;
    for (int k = 0; k < n; ++k) {
        const std::vector<int> set = segmentSet(m.outlines[static_cast<size_t>(k)]);
        // The set is sorted, so its two ends bound every index. Outlines skipped here get
        // not-a-number in the second pass and are not reported there either.
        if (set.empty() || set.front() < 0 || set.back() >= ns) continue;
        const auto [at, fresh] = seen.emplace(set, k);
        if (!fresh) return twinOutlines(m, at->second, k);
    }
    for (int k = 0; k < n; ++k) {
        // Not a number where the outline cannot be walked: the inside test
        // says so itself.
        if (OutlineWalkedArea(m, k) == 0.0) return noArea(m, k);
    }
    return {};
}
