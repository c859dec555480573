/*
 * Shows the properties of the selected objects as rows and writes an edited cell back to all of
 * them. PropertyConvert turns typed text into the value that PropertyApply takes; PropertyApply
 * checks the division bound, then runs applyKey and a check of the whole drawing in one
 * transaction. The row names double as keys, so the strings in PropertyRows, isRealKey, isIntKey
 * and applyKey must stay identical. Everything works through the selection's index lists, and the
 * functions that follow them give up when SelectionListsValid says they no longer fit the mesh.
 */
#include "editor/PropertyList.h"

#include "editor/EditLimits.h"
#include "editor/Selection.h"
#include "editor/TransformTransaction.h"
#include "mesh/AdjustMeshSize.h"
#include "mesh/CheckIndex.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace editor {

namespace {

std::string upper(std::string s) {
    // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

bool isRealKey(const std::string& k) {
    return k == "x" || k == "y" || k == "radius" || k == "bias";
}
bool isIntKey(const std::string& k) {
    // "type" and "label" are in neither list, so PropertyConvert does no number test for them.
    return k == "number of mesh" || k == "boundary code" || k == "region";
}

double realOf(const std::string& v) {
    double d = 0;
    // Text that does not read becomes 0. PropertyConvert refuses such text, so this matters only
    // for a caller that passes a value it did not convert.
    if (!platform::TryStrToFloat(v, d) || !Storable(d)) return 0;
    return d;
}

int intOf(const std::string& v) {
    int n = 0;
    if (!platform::TryStrToInt(v, n)) return 0;
    return n;
}

void setMarks(RTriangleMesh& m, int mark) {
    for (RPoint& p : m.points)
        p.mark = mark;
}

// The copy-and-check the segment keys share: true when the segment may take
// radius r, bias b and division n.
bool segmentPasses(const RTriangleMesh& m, int s, double r, double b, int n, double& hx,
                   double& hy) {
    // The trial runs on a copy, so a failed check leaves the segment as it was. The handle is
    // worked out for radius r and returned through hx and hy even on failure; the caller must use
    // it only on true.
    const RSegment& seg = m.segments[s];
    RSegment copy;
    copy.radius = r;
    copy.start = seg.start;
    copy.end = seg.end;
    copy.type = seg.type;
    copy.division = n;
    copy.boundaryCode = seg.boundaryCode;
    copy.bias = b;
    const RPoint& a = m.points[seg.start];
    const RPoint& e = m.points[seg.end];
    RTriangleMesh::segmentHandle(a.x, a.y, e.x, e.y, r, hx, hy);
    copy.hx = hx;
    copy.hy = hy;
    copy.selected = true;
    return m.SegmentTotalCheck(&copy, s);
}

bool segmentEndsValid(const RTriangleMesh& m, int s) {
    const RSegment& seg = m.segments[s];
    const int n = static_cast<int>(m.points.size());
    return seg.start >= 0 && seg.start < n && seg.end >= 0 && seg.end < n;
}

// Gives all selected points the same x or y, or moves none of them. The first pass only hands the
// new coordinate to PointTotalCheck, and one failure cancels the whole move; the second pass
// writes.
void movePoints(RTriangleMesh& m, RRollbackSnapshot& snap, bool isX, double v) {
    snap.Push(m);
    setMarks(m, -2);
    bool failed = false;
    for (int i : m.selPoints) {
        const RPoint& p = m.points[i];
        const bool ok = isX ? m.PointTotalCheck(v, p.y, i, 0) : m.PointTotalCheck(p.x, v, i, 0);
        if (!ok) {
            failed = true;
            break;
        }
    }
    // The marks must be taken back before PushFU, so that the undo frame holds the drawing as it
    // was before the trial. Pop swaps the vectors but not the selection lists, so selPoints still
    // serves the second pass, while references into the old vectors do not survive.
    snap.Pop(m);
    if (failed) return;
    m.PushFU();
    for (int i : m.selPoints) {
        RPoint& p = m.points[i];
        (isX ? p.x : p.y) = v;
        // The handle depends on both ends. When both are selected the segment is worked out twice,
        // and the second time sees both new positions, so the result does not depend on the order
        // of the points.
        for (int s : p.segments) {
            if (s < 0 || static_cast<size_t>(s) >= m.segments.size() || !segmentEndsValid(m, s))
                continue;
            RSegment& seg = m.segments[s];
            const RPoint& a = m.points[seg.start];
            const RPoint& e = m.points[seg.end];
            RTriangleMesh::segmentHandle(a.x, a.y, e.x, e.y, seg.radius, seg.hx, seg.hy);
        }
    }
}

} // namespace

// For callers without the loop flags; one that already has them from SegmentsInLoops should pass
// them to the other overload and spare the second computation.
std::vector<RPropertyRow> PropertyRows(const RTriangleMesh& m) {
    return PropertyRows(m, SegmentsInLoops(m));
}

std::vector<RPropertyRow> PropertyRows(const RTriangleMesh& m, const std::vector<char>& inLoop) {
    std::vector<RPropertyRow> rows;
    if (!SelectionListsValid(m)) return rows;
    if (!m.selPoints.empty()) {
        const RPoint& first = m.points[m.selPoints[0]];
        bool sameX = true, sameY = true, pinned = false;
        // Coordinates are compared exactly, without the mesh tolerance: 1 and 1.0000001 count as
        // different. One point that must stay fixed pins both rows for the whole selection.
        for (int i : m.selPoints) {
            const RPoint& p = m.points[i];
            if (p.x != first.x) sameX = false;
            if (p.y != first.y) sameY = false;
            if (!pinned && MustBeFixedPt(m, inLoop, i)) pinned = true;
        }
        rows.push_back({"x", sameX ? platform::FloatToStr(first.x) : "", pinned, false});
        rows.push_back({"y", sameY ? platform::FloatToStr(first.y) : "", pinned, false});
    }
    std::string label;
    bool labelSet = false;
    if (!m.selSegments.empty()) {
        const RSegment& f = m.segments[m.selSegments[0]];
        bool r = true, b = true, d = true, c = true, t = true, l = true;
        const std::string firstLabel = upper(f.label);
        // Each flag stays true only while every segment equals the first. Labels are compared in
        // upper case, so "Wall" and "WALL" count as the same and the first one's spelling is
        // shown.
        for (int s : m.selSegments) {
            const RSegment& g = m.segments[s];
            r = r && g.radius == f.radius;
            b = b && g.bias == f.bias;
            d = d && g.division == f.division;
            c = c && g.boundaryCode == f.boundaryCode;
            t = t && g.type == f.type;
            l = l && upper(g.label) == firstLabel;
        }
        rows.push_back({"radius", r ? platform::FloatToStr(f.radius) : "", false, false});
        rows.push_back({"bias", b ? platform::FloatToStr(f.bias) : "", false, false});
        rows.push_back({"number of mesh", d ? std::to_string(f.division) : "", false, false});
        rows.push_back({"boundary code", c ? std::to_string(f.boundaryCode) : "", false, false});
        rows.push_back({"type", t ? (f.type != 0 ? "Outline" : "InnerBorder") : "", true, true});
        label = l ? f.label : "";
        labelSet = true;
    }
    if (!m.selOutlines.empty()) {
        const ROutline& f = m.outlines[m.selOutlines[0]];
        // One label row serves both kinds. With segments selected as well, the outlines are
        // compared with the segments' label and not with the first outline's, and here case
        // matters.
        if (!labelSet) label = f.label;
        const std::string start = label;
        bool region = true, sameLabel = true;
        for (int k : m.selOutlines) {
            const ROutline& o = m.outlines[k];
            region = region && o.region == f.region;
            sameLabel = sameLabel && o.label == start;
        }
        if (!sameLabel) label.clear();
        rows.push_back({"region", region ? std::to_string(f.region) : "", false, false});
    }
    if (!m.selSegments.empty() || !m.selOutlines.empty())
        rows.push_back({"label", label, false, false});
    return rows;
}

// Of ASCII this leaves letters, digits and the characters * + - . _ only. Every code from 128 up
// passes, so Unicode blanks are left to LabelAllowed.
bool PropertyCharAllowed(char32_t c) {
    if (c >= 32 && c <= 41) return false;
    if (c == 44 || c == 47) return false;
    if (c >= 58 && c <= 64) return false;
    if (c >= 91 && c <= 94) return false;
    if (c == 96) return false;
    if (c >= 123 && c <= 126) return false;
    // Control characters (tab, line breaks) cannot be typed into a cell and
    // would split a line of the document.
    if (c < 32 || c == 127) return false;
    return true;
}

// Decodes the label as UTF-8 and tests each character, refusing malformed bytes. For C3 A9 the
// lead byte gives 3 and one byte to follow; 3 shifted by 6 plus 0x29 is 0xE9, which is allowed. An
// empty label passes.
bool LabelAllowed(const std::string& label) {
    size_t i = 0;
    const size_t n = label.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(label[i]);
        char32_t c = 0;
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // A continuation byte in the lead position, or a byte from F8 up, starts no character.
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must be below n. This keeps
        // the loop below inside the string when a character is cut off at the end.
        if (extra > 0 && i + static_cast<size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(label[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Non-breaking and other Unicode blanks split items like a blank.
        if (c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
            c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF)
            return false;
        if (!PropertyCharAllowed(c)) return false;
        i += 1 + static_cast<size_t>(extra);
    }
    return true;
}

RPropertyValue PropertyConvert(const std::string& key, const std::string& value,
                               std::string& converted) {
    if (key.empty()) return RPropertyValue::Nothing;
    // A label is taken as typed, with its blanks, and an empty one still applies, so a label can
    // be cleared. For the other keys an empty cell means no edit. The output is written only when
    // the result is Apply.
    if (key == "label") {
        converted = value;
        return RPropertyValue::Apply;
    }
    const std::string t = trimmed(value);
    if (t.empty()) return RPropertyValue::Nothing;
    // A value that does not convert would be taken as 0 and move every
    // selected point or straighten every selected arc: it is refused.
    bool readable = true;
    if (isRealKey(key)) {
        double d = 0;
        readable = platform::TryStrToFloat(t, d) && Storable(d);
    } else if (isIntKey(key)) {
        int n = 0;
        readable = platform::TryStrToInt(t, n);
    }
    if (!readable) return RPropertyValue::Refused;
    converted = t;
    return RPropertyValue::Apply;
}

std::string PropertyBoundMessage(const RTriangleMesh& m, const std::string& key,
                                 const std::string& converted) {
    if (key != "number of mesh") return {};
    int n = 0;
    if (!platform::TryStrToInt(converted, n) || !DivisionAllowed(n)) return DivisionBoundMessage();
    if (!SelectionListsValid(m)) return {}; // the edit changes nothing
    // Every selected segment taking the count: the mesh generator would
    // refuse a drawing whose divisions ask for too many boundary points, so
    // the edit does, before any segment is checked.
    const long long before = BoundaryPoints(m);
    // Starts from the present total and adds each segment's difference: with 1000 before and two
    // selected segments going from 10 to 30, the result is 1040.
    long long after = before;
    std::vector<char> counted(m.segments.size(), 0);
    for (int s : m.selSegments) {
        // A segment listed twice must add its difference only once.
        if (counted[static_cast<size_t>(s)]) continue;
        counted[static_cast<size_t>(s)] = 1;
        // Negative divisions are raised to 0 just as BoundaryPoints does; otherwise the difference
        // would not match the total it is added to.
        after += n - std::max(m.segments[static_cast<size_t>(s)].division, 0);
    }
    return BoundaryPointsMessage(after, before);
}

// Holds one level only: a second Push replaces the first. The selection lists and the undo ring
// are not part of it.
void RRollbackSnapshot::Push(const RTriangleMesh& m) {
    points_ = m.points;
    segments_ = m.segments;
    outlines_ = m.outlines;
    paths_ = m.paths;
    groupCount_ = m.groupCount;
    held_ = true;
}

bool RRollbackSnapshot::Pop(RTriangleMesh& m) {
    // Each Push can be taken back once. A further Pop returns false and leaves the mesh alone,
    // which matters because the stored vectors have been moved out.
    if (!held_) return false;
    m.points = std::move(points_);
    m.segments = std::move(segments_);
    m.outlines = std::move(outlines_);
    m.paths = std::move(paths_);
    m.groupCount = groupCount_;
    points_.clear();
    segments_.clear();
    outlines_.clear();
    paths_.clear();
    held_ = false;
    return true;
}

namespace {

void applyKey(RTriangleMesh& m, RRollbackSnapshot& snap, const std::string& key,
              const std::string& value) {
    // These checks come before any PushFU, so an edit that cannot run adds no undo frame. The end
    // check applies to every key: a selected segment with a bad end also stops an edit of x.
    if (!SelectionListsValid(m)) return;
    for (int s : m.selSegments)
        if (!segmentEndsValid(m, s)) return;
    if (key == "x" || key == "y") {
        if (m.selPoints.empty()) return;
        movePoints(m, snap, key == "x", realOf(value));
    } else if (key == "radius" || key == "bias" || key == "number of mesh") {
        // The frame is pushed before the marks are set, so it records the mesh without them.
        m.PushFU();
        setMarks(m, -1);
        double r = 0, b = 0;
        int n = 1;
        if (key == "radius") r = realOf(value);
        if (key == "bias") {
            b = realOf(value);
            // The bias must lie strictly between -1 and 1, as the segment dialog also demands.
            // Here it is pulled in, not refused: 1.5 becomes 0.999.
            if (b >= 1) b = 0.999;
            if (b <= -1) b = -0.999;
        }
        if (key == "number of mesh") n = intOf(value); // within the bound: refused before
        // Each changed segment is checked against its neighbours only, not
        // against the whole drawing: many selected segments stay cheap.
        RCheckIndexScope scope(m);
        // Unlike movePoints, this works segment by segment: one that fails its check is skipped
        // and the rest still change. A change is written at once, so the following segments are
        // checked against a mesh that already has it.
        for (int s : m.selSegments) {
            RSegment& seg = m.segments[s];
            // Only the edited property takes the new value; the other two keep the segment's own,
            // so one check serves all three keys.
            const double rr = key == "radius" ? r : seg.radius;
            const double bb = key == "bias" ? b : seg.bias;
            const int nn = key == "number of mesh" ? n : seg.division;
            double hx = 0, hy = 0;
            if (!segmentPasses(m, s, rr, bb, nn, hx, hy)) continue;
            if (key == "radius") {
                seg.radius = r;
                seg.hx = hx;
                seg.hy = hy;
            } else if (key == "bias") {
                // The handle is worked out from the ends and the radius alone, so a new bias or
                // division leaves hx and hy valid.
                seg.bias = b;
            } else {
                seg.division = n;
            }
            // Its test polyline changed: later checks must find it where it lies now.
            scope.index().touchSegment(s);
        }
    } else if (key == "type") {
        m.PushFU();
        // Turning segments into inner borders needs no check. Any other value takes the path
        // below.
        if (value == "InnerBorder") {
            for (int s : m.selSegments)
                m.segments[s].type = 0;
            return;
        }
        for (int s : m.selSegments) {
            // Both ends must have a count below 2, or the segment keeps its type while the others
            // go on. The counts are taken anew for each segment, after the earlier ones have
            // changed.
            int all = 0, o1 = 0, o2 = 0;
            m.countConnection(m.segments[s].start, all, o1);
            m.countConnection(m.segments[s].end, all, o2);
            if (o1 < 2 && o2 < 2) m.segments[s].type = 1;
        }
    } else if (key == "boundary code") {
        // Negative numbers become 0, so -3 is stored as 0; the region key does the same.
        const int n = std::max(0, intOf(value));
        m.PushFU();
        for (int s : m.selSegments)
            m.segments[s].boundaryCode = n;
    } else if (key == "region") {
        const int n = std::max(0, intOf(value));
        m.PushFU();
        for (int k : m.selOutlines)
            m.outlines[k].region = n;
    } else if (key == "label") {
        // Goes to segments and outlines alike, matching the single label row that PropertyRows
        // shows for both.
        m.PushFU();
        for (int s : m.selSegments)
            m.segments[s].label = value;
        for (int k : m.selOutlines)
            m.outlines[k].label = value;
    }
}

} // namespace

void PropertyApply(RTriangleMesh& m, RRollbackSnapshot& snap, const std::string& key,
                   const std::string& value) {
    // Checked before the transaction starts, so a refused division count throws with nothing yet
    // changed. For other keys the message is empty.
    const std::string bound = PropertyBoundMessage(m, key, value);
    if (!bound.empty()) throw RRefusedEdit(bound);
    // A finite value can still give a number beyond the range of doubles (a
    // handle half-way between two huge coordinates); such an edit is undone
    // whole, as a document holding it could not be opened again.
    RunTransaction(m, [&] {
        applyKey(m, snap, key, value);
        // This has to stay inside the lambda and after applyKey: only a throw from here makes
        // RunTransaction put the drawing back.
        RequireFinite(m, kInvalidPropertyValue);
    });
}

} // namespace editor
