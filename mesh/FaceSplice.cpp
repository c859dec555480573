/*
 * Joins two boundary walks at a shared segment, working on index lists and the points they pass.
 * ChainEntries supplies the entry points that SpliceFaces needs beside each list; SpliceFaces then
 * walks a, puts the rest of b where s stood, cancels segments passed out and back, and has
 * IsClosedChain accept the result before ChainChordArea sums it. The mesh is only read, and
 * nothing is kept between calls.
 */
#include "mesh/FaceSplice.h"

#include <algorithm>

namespace {

// p must be an end of s: a p that is not its start gives its start, even when p is not on the
// segment.
int otherEnd(const RTriangleMesh& m, int s, int p) {
    const RSegment& seg = m.segments.at(static_cast<size_t>(s));
    return seg.start == p ? seg.end : seg.start;
}

// On false, entries and area hold only the part walked before the failing segment, so they must
// not be used.
bool chainFrom(const RTriangleMesh& m, const std::vector<int>& segs, int start,
               std::vector<int>& entries, double& area) {
    entries.clear();
    area = 0.0;
    const size_t ns = m.segments.size(), np = m.points.size();
    int cur = start;
    for (int si : segs) {
        if (si < 0 || static_cast<size_t>(si) >= ns) return false;
        const RSegment& s = m.segments[static_cast<size_t>(si)];
        if (s.start != cur && s.end != cur) return false;
        const int next = s.start == cur ? s.end : s.start;
        if (next < 0 || static_cast<size_t>(next) >= np) return false;
        entries.push_back(cur);
        const RPoint& p = m.points[static_cast<size_t>(cur)];
        const RPoint& q = m.points[static_cast<size_t>(next)];
        // Trapezoid under the chord, positive for a clockwise walk: (0,0), (0,1), (1,1), (1,0) and
        // back gives 0 + 1 + 0 + 0 = 1.
        area += (q.x - p.x) * (q.y + p.y) / 2.0;
        cur = next;
    }
    return cur == start;
}

} // namespace

std::vector<int> ChainEntries(const RTriangleMesh& m, const std::vector<int>& segs, double sense) {
    if (segs.empty() || segs[0] < 0 || static_cast<size_t>(segs[0]) >= m.segments.size()) return {};
    const RSegment& first = m.segments[static_cast<size_t>(segs[0])];
    std::vector<int> fromStart, fromEnd;
    double areaStart = 0.0, areaEnd = 0.0;
    const bool okStart = chainFrom(m, segs, first.start, fromStart, areaStart);
    if (okStart && sense == 0.0) return fromStart;
    const bool okEnd = chainFrom(m, segs, first.end, fromEnd, areaEnd);
    // A zero area has no sign to match, so the walk from the start is kept then.
    if (okStart && okEnd)
        return (areaEnd > 0) == (sense > 0) && areaEnd != 0.0 ? fromEnd : fromStart;
    if (okStart) return fromStart;
    if (okEnd) return fromEnd;
    return {};
}

bool SpliceFaces(const RTriangleMesh& m, const std::vector<int>& a, const std::vector<int>& aIn,
                 const std::vector<int>& b, const std::vector<int>& bIn, int s, size_t from,
                 RSplicedFace& out) {
    out = RSplicedFace{};
    if (a.size() != aIn.size() || b.size() != bIn.size() || a.empty() || b.empty()) return false;
    // Exactly one occurrence makes i and j below valid and unambiguous.
    if (std::count(a.begin(), a.end(), s) != 1 || std::count(b.begin(), b.end(), s) != 1)
        return false;
    const size_t i = std::find(a.begin(), a.end(), s) - a.begin();
    const size_t j = std::find(b.begin(), b.end(), s) - b.begin();
    const size_t na = a.size(), nb = b.size();
    const int exitA = otherEnd(m, s, aIn[i]);

    // Built as a stack: a segment entered right after it was left is a dead
    // end walked out and back, which a face's list does not hold.
    struct Entry {
        int seg, in;
    };
    std::vector<Entry> list;
    list.reserve(na + nb);
    // Cancelling uncovers the entry before, so nested dead ends fold up as well: 5, 7, 7, 5 leaves
    // nothing.
    auto push = [&](int seg, int in) {
        if (!list.empty() && list.back().seg == seg)
            list.pop_back();
        else
            list.push_back({seg, in});
    };
    for (size_t k = 0; k < na; ++k) {
        const size_t at = (from + k) % na;
        if (at != i) {
            push(a[at], aIn[at]);
            continue;
        }
        // b's way round from s's entry in a to its exit, instead of s.
        if (bIn[j] == exitA) { // b passes s the other way: on from s
            for (size_t q = 1; q < nb; ++q) {
                const size_t k2 = (j + q) % nb;
                push(b[k2], bIn[k2]);
            }
        } else { // the same way: back from s
            for (size_t q = 1; q < nb; ++q) {
                const size_t k2 = (j + nb - q) % nb;
                // Walked backwards (0, 3, 2 for j = 1, nb = 4), each segment is entered at the end
                // where b leaves it.
                push(b[k2], otherEnd(m, b[k2], bIn[k2]));
            }
        }
    }
    // Dead ends across the list's two ends.
    size_t lo = 0, hi = list.size();
    // The list is a ring, so its last and first entries are neighbours too, which push never
    // compares. At least two entries are required, or a single one would cancel against itself.
    while (hi - lo >= 2 && list[lo].seg == list[hi - 1].seg) {
        ++lo;
        --hi;
    }
    if (hi == lo) return true; // nothing is enclosed
    for (size_t k = lo; k < hi; ++k)
        out.segments.push_back(list[k].seg);
    // Taken after trimming, so it can differ from the point where a's entry `from` begins.
    out.start = list[lo].in;
    if (!IsClosedChain(m, out.segments, 0, out.start)) {
        out = RSplicedFace{};
        return false;
    }
    out.area = ChainChordArea(m, out.segments, out.start);
    return true;
}

// The segments must already connect from startPt, since no step here checks it; IsClosedChain
// does.
double ChainChordArea(const RTriangleMesh& m, const std::vector<int>& segs, int startPt) {
    if (segs.size() < 2) return 0.0;
    int cur = startPt;
    double area = 0.0;
    for (int si : segs) {
        const int next = otherEnd(m, si, cur);
        const RPoint& p = m.points.at(static_cast<size_t>(cur));
        const RPoint& q = m.points.at(static_cast<size_t>(next));
        area += (q.x - p.x) * (q.y + p.y) / 2.0;
        cur = next;
    }
    return area;
}

bool IsClosedChain(const RTriangleMesh& m, const std::vector<int>& segs, size_t from, int startPt) {
    const size_t n = m.segments.size();
    if (from > segs.size()) return false;
    // Book-keeping for the chain's own segments only: each entry is a
    // segment, the point it was first entered from and how often it was
    // passed.
    struct Seen {
        int seg;
        int enteredFrom;
        int times;
    };
    std::vector<Seen> seen;
    seen.reserve(segs.size() - from);
    for (size_t i = from; i < segs.size(); ++i) {
        const int si = segs[i];
        if (si < 0 || static_cast<size_t>(si) >= n) return false;
        seen.push_back({si, -1, 0});
    }
    auto bySeg = [](const Seen& x, const Seen& y) { return x.seg < y.seg; };
    std::sort(seen.begin(), seen.end(), bySeg);
    // One record per segment, so that both passes of a bridge find the same counts.
    seen.erase(std::unique(seen.begin(), seen.end(),
                           [](const Seen& x, const Seen& y) { return x.seg == y.seg; }),
               seen.end());
    int cur = startPt;
    int once = 0;
    for (size_t i = from; i < segs.size(); ++i) {
        const int si = segs[i];
        Seen& e = *std::lower_bound(seen.begin(), seen.end(), Seen{si, -1, 0}, bySeg);
        const RSegment& seg = m.segments[static_cast<size_t>(si)];
        if (seg.start != cur && seg.end != cur) return false;
        // Refuses a third pass, and a second in the same direction: a bridge first entered from
        // point 2 must be entered from its other end next time.
        if (e.times >= 2 || (e.times == 1 && e.enteredFrom == cur)) return false;
        if (e.times++ == 0) {
            e.enteredFrom = cur;
            ++once;
        } else {
            --once;
        }
        cur = seg.start == cur ? seg.end : seg.start;
    }
    // `once` rises on a first pass and falls on a second, so 7, 7 ends at 0 and is refused
    // although it returns to startPt. An empty range is refused likewise.
    return once >= 2 && cur == startPt;
}
