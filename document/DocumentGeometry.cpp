// Geometry, mesh and integral-table sections of the project document.
#include "document/CommaText.h"
#include "document/DocumentSections.h"
#include "document/ScaleData.h"
#include "mesh/CheckIndex.h"
#include "mesh/DrawingScale.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

using Views = std::vector<std::string_view>;

bool isEndItems(const Views& items) {
    const std::string_view first = ItemText(items, 0);
    return first.size() == 4 && UpperAscii(first) == "$END";
}

// A list length read from the file; a negative one marks a corrupt line.
int32_t itemCount(const Views& items, size_t k) {
    const int32_t n = ItemInt(items, k);
    if (n < 0) throw DocumentReadError{"negative count"};
    return n;
}
int32_t itemCount(const std::vector<std::string>& items, size_t k) {
    const int32_t n = ItemInt(items, k);
    if (n < 0) throw DocumentReadError{"negative count"};
    return n;
}

// One more record of a kind than the program can make: the file is not ours.
void checkRoom(size_t count, long long limit, const char* what) {
    if (static_cast<long long>(count) >= limit) throw DocumentReadError{TooManyText(limit, what)};
}

RTriangleMesh& meshOf(RDocument& doc) {
    if (!doc.mesh) throw DocumentReadError{"no domain model"};
    return *doc.mesh;
}

void readPoints(DocumentLineReader& in, RTriangleMesh& m) {
    m.points.clear();
    size_t refs = 0;
    for (;;) {
        const auto& items = in.nextItemViews();
        if (isEndItems(items)) return;
        checkRoom(m.points.size(), kDocumentLimits.drawingPoints, "points");
        RPoint p;
        p.x = ItemReal(items, 0);
        p.y = ItemReal(items, 1);
        p.code = ItemInt(items, 2);
        p.group = ItemInt(items, 3);
        if (p.group == std::numeric_limits<int32_t>::max())
            throw DocumentReadError{"group number out of range"};
        if (p.group + 1 > m.groupCount) m.groupCount = p.group + 1;
        const int32_t n = itemCount(items, 4);
        for (int32_t k = 0; k < n; ++k) {
            checkRoom(refs++, kDocumentLimits.pointSegmentRefs(), "segment ends");
            p.segments.push_back(ItemInt(items, 5 + size_t(k)));
        }
        m.points.push_back(std::move(p));
    }
}

void readSegments(DocumentLineReader& in, RTriangleMesh& m) {
    m.segments.clear();
    for (;;) {
        const auto& items = in.nextItemViews();
        if (isEndItems(items)) return;
        checkRoom(m.segments.size(), kDocumentLimits.drawingSegments, "segments");
        RSegment s;
        s.start = ItemInt(items, 0);
        s.end = ItemInt(items, 1);
        s.hx = ItemReal(items, 2);
        s.hy = ItemReal(items, 3);
        s.radius = ItemReal(items, 4);
        s.division = ItemInt(items, 5);
        s.type = ItemInt(items, 6);
        s.boundaryCode = ItemInt(items, 7);
        s.bias = ItemReal(items, 8);
        s.label.assign(ItemText(items, 9));
        m.segments.push_back(std::move(s));
    }
}

void readOutlines(DocumentLineReader& in, RTriangleMesh& m) {
    m.outlines.clear();
    size_t refs = 0;
    for (;;) {
        const auto& items = in.nextItemViews();
        if (isEndItems(items)) return;
        checkRoom(m.outlines.size(), kDocumentLimits.outlines(), "outlines");
        ROutline o;
        o.region = ItemInt(items, 0);
        o.hx = ItemReal(items, 1);
        o.hy = ItemReal(items, 2);
        o.area = ItemReal(items, 3);
        const int32_t n = itemCount(items, 4);
        for (int32_t k = 0; k < n; ++k) {
            checkRoom(refs++, kDocumentLimits.outlineSegmentRefs(), "outline segments");
            o.segments.push_back(ItemInt(items, 5 + size_t(k)));
        }
        o.label.assign(ItemText(items, 5 + size_t(n)));
        m.outlines.push_back(std::move(o));
    }
}

void readGridPoints(DocumentLineReader& in, RTriangleMesh& m) {
    m.gridPoints.clear();
    size_t links = 0;
    for (;;) {
        const auto& items = in.nextItemViews();
        if (isEndItems(items)) break;
        checkRoom(m.gridPoints.size(), kDocumentLimits.gridPoints, "grid points");
        RGridPoint g;
        g.x = ItemReal(items, 0);
        g.y = ItemReal(items, 1);
        g.drawnPoint = ItemInt(items, 2);
        g.kind = ItemInt(items, 3);
        g.code = ItemInt(items, 4);
        g.nx = ItemReal(items, 5);
        g.ny = ItemReal(items, 6);
        if (items.size() > 7) g.links.reserve(items.size() - 7);
        for (size_t k = 7; k < items.size(); ++k) {
            checkRoom(links++, kDocumentLimits.gridLinks(), "grid links");
            g.links.push_back(ItemInt(items, k));
        }
        g.size = 0;
        g.flag = 0;
        m.gridPoints.push_back(std::move(g));
    }
    if (!m.gridPoints.empty()) m.state = 2;
}

void readCells(DocumentLineReader& in, RTriangleMesh& m) {
    m.cells.clear();
    for (;;) {
        const auto& items = in.nextItemViews();
        if (isEndItems(items)) return;
        checkRoom(m.cells.size(), kDocumentLimits.cells, "cells");
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = ItemInt(items, size_t(k));
            c.opposite[k] = ItemInt(items, size_t(3 + k));
            c.neighbor[k] = ItemInt(items, size_t(6 + k));
            c.boundary[k] = ItemInt(items, size_t(9 + k));
        }
        c.aux1 = ItemInt(items, 12);
        c.aux2 = ItemInt(items, 13);
        c.quality = ItemReal(items, 14);
        c.keyEdge = ItemInt(items, 15);
        m.cells.push_back(c);
    }
}

void readIntegral(const std::vector<std::string>& head, DocumentLineReader& in,
                  std::vector<RIntegral>& table) {
    const int32_t n = itemCount(head, 1);
    std::vector<RIntegral> entries;
    std::string_view line;
    auto nextLine = [&]() -> std::string_view {
        if (!in.next(line)) throw DocumentReadError{"unexpected end of file"};
        return line;
    };
    for (int32_t e = 0; e < n; ++e) {
        RIntegral entry;
        entry.name.assign(nextLine());
        int count = 0;
        if (!platform::TryStrToInt(nextLine(), count) || count < 0)
            throw DocumentReadError{"bad integral count"};
        for (int k = 0; k < count; ++k) {
            int v = 0;
            if (!platform::TryStrToInt(nextLine(), v)) throw DocumentReadError{"bad integral"};
            entry.list.push_back(v);
        }
        entries.push_back(std::move(entry));
    }
    nextLine(); // the writer's end line, not looked at
    table = std::move(entries);
}

bool inRange(long long v, long long lo, long long hiExclusive) {
    return v >= lo && v < hiExclusive;
}

// A segment whose radius is at or below half its chord is the half circle
// over it, and its handle belongs at that half circle's midpoint; older
// documents hold the chord's midpoint, half a chord away. True, with `hx`
// and `hy` set to the point its geometry gives, when the segment's handle
// lies more than a quarter chord from it and its radius is at most a hair
// (a billionth) above half the chord: a radius written for half the chord
// can read back a rounding above it, a nearly half circle whose midpoint is
// as far from the chord's. Open settles handles by this rule and Save
// writes them by it, so that Save writes what Open settled and what Open
// reads back of it. A handle nearer is that point as stored digits give it
// and is left alone: worked out again from rounded end points it could
// differ in its last digits.
bool strayHalfCircleHandle(const RTriangleMesh& m, const RSegment& s, double& hx, double& hy) {
    constexpr double kWiden = 1.0 + 1e-9;
    if (s.radius == 0.0 || !std::isfinite(s.radius)) return false;
    const long long n = static_cast<long long>(m.points.size());
    if (!inRange(s.start, 0, n) || !inRange(s.end, 0, n)) return false;
    // The end points as their stored digits give them: a half circle over a
    // chord an ending digit long turns with that digit, and Open sees only
    // the stored ones. Fifteen digits move a coordinate by less than 1e-14
    // of it, so a radius beyond the chord that bound allows is no half
    // circle, and is passed without writing any digits.
    const RPoint& P0 = m.points[static_cast<size_t>(s.start)];
    const RPoint& Q0 = m.points[static_cast<size_t>(s.end)];
    {
        const double ex = Q0.x - P0.x, ey = Q0.y - P0.y;
        const double reach = std::sqrt(ex * ex + ey * ey) +
                             1e-14 * (std::fabs(P0.x) + std::fabs(P0.y) + std::fabs(Q0.x) +
                                      std::fabs(Q0.y));
        if (reach / 2.0 * kWiden < std::fabs(s.radius)) return false;
    }
    auto stored = [](double v) {
        double r = v;
        return platform::TryStrToStoredReal(Real23(v), r) ? r : v;
    };
    const double px = stored(P0.x), py = stored(P0.y), qx = stored(Q0.x), qy = stored(Q0.y);
    const double dx = qx - px, dy = qy - py;
    const double c = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(c) || !(c / 2.0 * kWiden >= std::fabs(s.radius))) return false;
    double x, y;
    RTriangleMesh::segmentHandle(px, py, qx, qy, s.radius, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (std::hypot(s.hx - x, s.hy - y) <= c / 4.0) return false;
    hx = x;
    hy = y;
    return true;
}

// A label as a message shows it, in quotes: whole up to a few dozen
// characters, cut at a character's start after that. (Appended piece by
// piece: GCC 12 warns falsely on "literal" + std::string at -O2.)
std::string shownLabel(const std::string& label) {
    constexpr size_t kShown = 60;
    size_t cut = label.size();
    if (cut > kShown) {
        cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80)
            --cut;
    }
    std::string shown(1, '"');
    shown.append(label, 0, cut);
    if (cut < label.size()) shown += "...";
    shown += '"';
    return shown;
}

// An integral entry as the user knows it: the label it is keyed by, as the
// property list's "label" row shows it, and the first segment (table 1) or
// outline (table 2) that carries it, with where it is drawn (its end points,
// or the outline's mark), so that the refusal says what to rename. The table
// takes a label's first spelling and matches regardless of case.
std::string integralEntryName(const RTriangleMesh& m, const char* keyword, bool ofSegments,
                              const std::string& name, size_t entry) {
    auto owner = [&](auto&& same) -> long long {
        if (ofSegments) {
            for (size_t i = 0; i < m.segments.size(); ++i)
                if (same(m.segments[i].label)) return static_cast<long long>(i);
        } else {
            for (size_t i = 0; i < m.outlines.size(); ++i)
                if (same(m.outlines[i].label)) return static_cast<long long>(i);
        }
        return -1;
    };
    long long k = owner([&](const std::string& label) { return label == name; });
    if (k < 0) {
        const std::string upper = UpperAscii(name);
        k = owner([&](const std::string& label) { return UpperAscii(label) == upper; });
    }
    std::string named;
    if (k < 0) {
        named = "the name of ";
        named += keyword;
        named += " entry ";
        named += std::to_string(entry);
        return named;
    }
    auto at = [&named](const char* where, double x, double y) {
        named += where;
        named += platform::FloatToStr(x);
        named += ", ";
        named += platform::FloatToStr(y);
        named += ')';
    };
    named = "the label ";
    named += shownLabel(name);
    named += ofSegments ? " of segment " : " of outline ";
    named += std::to_string(k);
    if (!ofSegments) {
        const ROutline& o = m.outlines[static_cast<size_t>(k)];
        at(" at (", o.hx, o.hy);
        return named;
    }
    const RSegment& s = m.segments[static_cast<size_t>(k)];
    const long long n = static_cast<long long>(m.points.size());
    if (!inRange(s.start, 0, n) || !inRange(s.end, 0, n)) return named;
    const RPoint& P = m.points[static_cast<size_t>(s.start)];
    const RPoint& Q = m.points[static_cast<size_t>(s.end)];
    at(" from (", P.x, P.y);
    at(" to (", Q.x, Q.y);
    return named;
}

void writeIntegral(DocumentTextWriter& out, const RTriangleMesh& m, const char* keyword,
                   bool ofSegments, const std::vector<RIntegral>& table) {
    if (table.empty()) return;
    out.text(keyword);
    out.text(" ");
    out.integer(static_cast<int>(table.size()));
    out.end();
    for (size_t e = 0; e < table.size(); ++e) {
        const RIntegral& entry = table[e];
        out.textLine(entry.name,
                     [&] { return integralEntryName(m, keyword, ofSegments, entry.name, e); });
        out.integer(static_cast<int>(entry.list.size()));
        out.end();
        for (int v : entry.list) {
            out.integer(v);
            out.end();
        }
    }
    out.line("$END");
}

} // namespace

void WriteGeometrySections(DocumentTextWriter& out, const RDocument& doc) {
    if (!doc.mesh) return;
    const RTriangleMesh& m = *doc.mesh;
    if (!m.points.empty()) {
        out.line("$SEG_POINT");
        for (size_t i = 0; i < m.points.size(); ++i) {
            const RPoint& p = m.points[i];
            out.record("point", static_cast<long long>(i));
            out.real23(p.x, "x coordinate");
            out.real23(p.y, "y coordinate");
            out.fixedInt(12, p.code);
            out.fixedInt(6, p.group);
            out.fixedInt(6, static_cast<long long>(p.segments.size()));
            for (int seg : p.segments)
                out.fixedInt(6, seg);
            out.end();
        }
        out.line("$END");
    }
    if (!m.segments.empty()) {
        out.line("$SEG_LINE");
        for (size_t i = 0; i < m.segments.size(); ++i) {
            const RSegment& s = m.segments[i];
            out.record("segment", static_cast<long long>(i));
            out.fixedInt(6, s.start);
            out.fixedInt(6, s.end);
            // A half circle's handle goes where the reader puts it, so
            // that what is written reads back as written.
            double hx = s.hx, hy = s.hy;
            strayHalfCircleHandle(m, s, hx, hy);
            out.real23(hx, "handle x");
            out.real23(hy, "handle y");
            out.real23(s.radius, "radius");
            out.fixedInt(6, s.division);
            out.fixedInt(6, s.type);
            out.fixedInt(12, s.boundaryCode);
            out.real23(s.bias, "bias");
            out.text(",");
            out.text(QuoteDocumentItem(s.label));
            out.end();
        }
        out.line("$END");
    }
    if (!m.outlines.empty()) {
        out.line("$SEG_PATH");
        for (size_t i = 0; i < m.outlines.size(); ++i) {
            const ROutline& o = m.outlines[i];
            out.record("outline", static_cast<long long>(i));
            out.fixedInt(12, o.region);
            out.real23(o.hx, "handle x");
            out.real23(o.hy, "handle y");
            out.real23(o.area, "area");
            out.fixedInt(6, static_cast<long long>(o.segments.size()));
            for (int seg : o.segments)
                out.fixedInt(6, seg);
            // A label with blanks or commas is quoted, or it would come back cut.
            out.text(",");
            out.text(QuoteDocumentItem(o.label));
            out.end();
        }
        out.line("$END");
    }
    if (MeshIsStored(m)) {
        out.line("$GRID_POINT");
        for (size_t i = 0; i < m.gridPoints.size(); ++i) {
            const RGridPoint& g = m.gridPoints[i];
            out.record("grid point", static_cast<long long>(i));
            out.real23(g.x, "x coordinate");
            out.real23(g.y, "y coordinate");
            out.fixedInt(6, g.drawnPoint);
            out.fixedInt(6, g.kind);
            out.fixedInt(12, g.code);
            out.real23(g.nx, "normal x");
            out.real23(g.ny, "normal y");
            for (int l : g.links)
                out.fixedInt(6, l);
            out.end();
        }
        out.line("$END");
        out.line("$CELL_TRIANGLE");
        for (size_t i = 0; i < m.cells.size(); ++i) {
            const RCellTriangle& c = m.cells[i];
            out.record("cell", static_cast<long long>(i));
            for (int k = 0; k < 3; ++k)
                out.fixedInt(6, c.vertex[k]);
            for (int k = 0; k < 3; ++k)
                out.fixedInt(6, c.opposite[k]);
            for (int k = 0; k < 3; ++k)
                out.fixedInt(6, c.neighbor[k]);
            for (int k = 0; k < 3; ++k)
                out.fixedInt(6, c.boundary[k]);
            out.fixedInt(3, c.aux1);
            out.fixedInt(3, c.aux2);
            out.real23(c.quality, "quality");
            out.fixedInt(3, c.keyEdge);
            out.end();
        }
        out.line("$END");
        writeIntegral(out, m, "$INTEGRAL1", true, doc.integTable1());
        writeIntegral(out, m, "$INTEGRAL2", false, doc.integTable2());
    }
}

bool ReadGeometrySection(const std::string& keyword, const std::vector<std::string>& items,
                         DocumentLineReader& in, RDocument& doc) {
    if (keyword == "$SEG_POINT")
        readPoints(in, meshOf(doc));
    else if (keyword == "$SEG_LINE")
        readSegments(in, meshOf(doc));
    else if (keyword == "$SEG_PATH")
        readOutlines(in, meshOf(doc));
    else if (keyword == "$GRID_POINT")
        readGridPoints(in, meshOf(doc));
    else if (keyword == "$CELL_TRIANGLE")
        readCells(in, meshOf(doc));
    else if (keyword == "$INTEGRAL1")
        readIntegral(items, in, doc.integTable1());
    else if (keyword == "$INTEGRAL2")
        readIntegral(items, in, doc.integTable2());
    else
        return false;
    return true;
}

bool MeshIsStored(const RTriangleMesh& m) {
    // A generated mesh without grid points reads back as no mesh: written as
    // none, so that what is read is what is written again.
    return m.state >= 2 && !m.gridPoints.empty();
}

namespace {

// The first stored index outside its array, or division count out of range,
// in the domain model as the document holds it; `withMesh` includes the mesh
// and its integral tables.
struct GeometryFault {
    bool division = false;
    std::string text;
};

std::optional<GeometryFault> findGeometryFault(const RDocument& doc, bool withMesh) {
    const RTriangleMesh& m = *doc.mesh;
    const long long nPoints = static_cast<long long>(m.points.size());
    const long long nSegments = static_cast<long long>(m.segments.size());
    const long long nGrid = withMesh ? static_cast<long long>(m.gridPoints.size()) : 0;
    const long long nCells = withMesh ? static_cast<long long>(m.cells.size()) : 0;
    auto missing = [](const char* kind, size_t i, const char* what, long long v) {
        return GeometryFault{false, std::string(kind) + " " + std::to_string(i) + " refers to " +
                                        what + " " + std::to_string(v) + ", which does not exist"};
    };
    for (size_t i = 0; i < m.points.size(); ++i)
        for (int s : m.points[i].segments)
            if (!inRange(s, 0, nSegments)) return missing("point", i, "segment", s);
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const RSegment& s = m.segments[i];
        if (!inRange(s.start, 0, nPoints)) return missing("segment", i, "point", s.start);
        if (!inRange(s.end, 0, nPoints)) return missing("segment", i, "point", s.end);
        if (s.division < 1)
            return GeometryFault{false, "segment " + std::to_string(i) + " has " +
                                            std::to_string(s.division) + " divisions"};
        if (s.division > kMaxSegmentDivision)
            return GeometryFault{true, "Segment " + std::to_string(i) + " has " +
                                           std::to_string(s.division) + " divisions; at most " +
                                           std::to_string(kMaxSegmentDivision) + " are allowed"};
    }
    for (size_t i = 0; i < m.outlines.size(); ++i)
        for (int s : m.outlines[i].segments)
            if (!inRange(s, 0, nSegments)) return missing("outline", i, "segment", s);
    if (!withMesh) return std::nullopt;
    for (size_t i = 0; i < m.gridPoints.size(); ++i) {
        const RGridPoint& g = m.gridPoints[i];
        if (!inRange(g.drawnPoint, -1, nPoints))
            return missing("grid point", i, "point", g.drawnPoint);
        for (int l : g.links)
            if (!inRange(l, 0, nGrid)) return missing("grid point", i, "grid point", l);
    }
    for (size_t i = 0; i < m.cells.size(); ++i) {
        const RCellTriangle& c = m.cells[i];
        for (int k = 0; k < 3; ++k) {
            if (!inRange(c.vertex[k], 0, nGrid))
                return missing("cell", i, "grid point", c.vertex[k]);
            if (!inRange(c.opposite[k], -1, nGrid))
                return missing("cell", i, "grid point", c.opposite[k]);
            if (!inRange(c.neighbor[k], -1, nCells))
                return missing("cell", i, "cell", c.neighbor[k]);
            if (!inRange(c.boundary[k], -1, nSegments))
                return missing("cell", i, "segment", c.boundary[k]);
        }
        if (!inRange(c.keyEdge, -1, 3))
            return GeometryFault{false, "cell " + std::to_string(i) + " has key edge " +
                                            std::to_string(c.keyEdge)};
    }
    // Table 1 holds boundary grid points, the last of each run negated;
    // table 2 the three corners of each cell of a region.
    const auto& t1 = doc.integTable1();
    for (size_t e = 0; e < t1.size(); ++e)
        for (int v : t1[e].list)
            if (!inRange(v < 0 ? -static_cast<long long>(v) : v, 0, nGrid))
                return missing("boundary integral entry", e, "grid point", v);
    const auto& t2 = doc.integTable2();
    for (size_t e = 0; e < t2.size(); ++e) {
        if (t2[e].list.size() % 3 != 0)
            return GeometryFault{false, "region integral entry " + std::to_string(e) +
                                            " does not list whole cells"};
        for (int v : t2[e].list)
            if (!inRange(v, 0, nGrid)) return missing("region integral entry", e, "grid point", v);
    }
    return std::nullopt;
}

} // namespace

void ValidateGeometry(const RDocument& doc) {
    if (!doc.mesh) return;
    if (const auto fault = findGeometryFault(doc, true))
        throw DocumentReadError{fault->division ? fault->text + "." : "reference out of range"};
}

void SettleHalfCircleHandles(RDocument& doc) {
    if (!doc.mesh) return;
    RTriangleMesh& m = *doc.mesh;
    for (RSegment& s : m.segments)
        strayHalfCircleHandle(m, s, s.hx, s.hy);
}

std::string GeometrySaveProblem(const RDocument& doc) {
    if (!doc.mesh) return {};
    const RTriangleMesh& m = *doc.mesh;
    const RDocumentLimits& lim = kDocumentLimits;
    auto over = [](long long count, long long limit, const char* what) {
        return count > limit ? "the document would hold " + TooManyText(limit, what)
                             : std::string();
    };
    auto refs = [](const auto& records) {
        long long n = 0;
        for (const auto& r : records)
            n += static_cast<long long>(r.segments.size());
        return n;
    };
    std::string why;
    if (!(why = over(static_cast<long long>(m.points.size()), lim.drawingPoints, "points"))
             .empty() ||
        !(why = over(refs(m.points), lim.pointSegmentRefs(), "segment ends")).empty() ||
        !(why = over(static_cast<long long>(m.segments.size()), lim.drawingSegments, "segments"))
             .empty() ||
        !(why = over(static_cast<long long>(m.outlines.size()), lim.outlines(), "outlines"))
             .empty() ||
        !(why = over(refs(m.outlines), lim.outlineSegmentRefs(), "outline segments")).empty())
        return why;
    for (size_t i = 0; i < m.points.size(); ++i)
        if (m.points[i].group == std::numeric_limits<int32_t>::max())
            return "point " + std::to_string(i) + " has a group number out of range";
    const bool withMesh = MeshIsStored(m);
    if (withMesh) {
        long long links = 0;
        for (const auto& g : m.gridPoints)
            links += static_cast<long long>(g.links.size());
        if (!(why =
                  over(static_cast<long long>(m.gridPoints.size()), lim.gridPoints, "grid points"))
                 .empty() ||
            !(why = over(links, lim.gridLinks(), "grid links")).empty() ||
            !(why = over(static_cast<long long>(m.cells.size()), lim.cells, "cells")).empty())
            return why;
    }
    if (const auto fault = findGeometryFault(doc, withMesh)) return fault->text;
    return {};
}

namespace {

std::string pointNamed(const RTriangleMesh& m, size_t i) {
    const RPoint& p = m.points[i];
    return "point " + std::to_string(i) + " at (" + platform::FloatToStr(p.x) + ", " +
           platform::FloatToStr(p.y) + ")";
}

// The drawing's lone points: what the generator may find inside the domain.
std::vector<int> lonePoints(const RTriangleMesh& m) {
    std::vector<int> lone;
    for (size_t i = 0; i < m.points.size(); ++i)
        if (m.points[i].segments.empty()) lone.push_back(static_cast<int>(i));
    return lone;
}

const char* const kMoveIn = " this far from the origin; move the drawing towards the origin";

// A point the digits would put on a straight segment it does not end at,
// where in the drawing it lies clear of it (an inner border laid on the side
// it runs along). Tested at the drawing's tolerance, as the edit checks
// test them, one indexed query a point. Where no point moves by a
// thousandth of the tolerance, none can cross it but by the tests' own
// rounding, and nothing is tested. Arcs are left to the bulge check: their
// polylines cost their divisions at every query.
std::string onSegmentProblem(const RTriangleMesh& drawn, RTriangleMesh& back) {
    const double tol = drawn.tol();
    double most = 0.0;
    for (size_t i = 0; i < back.points.size(); ++i)
        most = std::max(most, std::hypot(back.points[i].x - drawn.points[i].x,
                                         back.points[i].y - drawn.points[i].y));
    if (!(most >= 1e-3 * tol)) return {};
    const double kept = back.tolerance;
    back.tolerance = tol;
    std::string why;
    {
        RCheckIndex index(back);
        for (size_t i = 0; i < back.points.size() && why.empty(); ++i) {
            const RPoint& p = back.points[i];
            const RPoint& q = drawn.points[i];
            const double m = index.margin(std::max(std::fabs(p.x), std::fabs(p.y)));
            const double box[4] = {p.x - m, p.y - m, p.x + m, p.y + m};
            int hit = -1;
            index.anySegment(box, [&](int s) {
                const RSegment& g = back.segments[static_cast<size_t>(s)];
                if (g.radius != 0.0 || g.start == static_cast<int>(i) ||
                    g.end == static_cast<int>(i))
                    return false;
                if (!back.isOnlineBySeg(s, p.x, p.y) || drawn.isOnlineBySeg(s, q.x, q.y))
                    return false;
                hit = s;
                return true;
            });
            if (hit >= 0)
                why = pointNamed(drawn, i) + " would be stored on segment " + std::to_string(hit) +
                      ", which it does not end at: the document's 15 digits cannot tell them "
                      "apart" +
                      kMoveIn;
        }
    }
    back.tolerance = kept;
    return why;
}

// How far the digits may move a point, against the shortest segment at it,
// or an arc's midpoint off its chord, against the arc's length: a hundredth
// keeps the shape as drawn.
constexpr double kMostShapeMove = 0.01;

// A point or an arc that the stored digits would move past that share of
// the segments at it: the drawing that opens again would not be the one
// drawn. One pass over the segments and one over the points.
std::string reshapeProblem(const RTriangleMesh& drawn, const RTriangleMesh& back) {
    const size_t np = drawn.points.size();
    auto valid = [np](int i) { return i >= 0 && static_cast<size_t>(i) < np; };
    std::vector<double> shortest(np, std::numeric_limits<double>::infinity());
    for (const RSegment& s : drawn.segments) {
        if (!valid(s.start) || !valid(s.end)) continue;
        const RPoint& p = drawn.points[static_cast<size_t>(s.start)];
        const RPoint& q = drawn.points[static_cast<size_t>(s.end)];
        double length = 0.0;
        RTriangleMesh::segmentLength(p.x, p.y, q.x, q.y, s.radius, length);
        for (const int k : {s.start, s.end})
            shortest[static_cast<size_t>(k)] = std::min(shortest[static_cast<size_t>(k)], length);
    }
    auto shown = [](double v) { return platform::Format("%.3g", v); };
    const std::string reshapes = ": the document's 15 digits would reshape the drawing";
    for (size_t i = 0; i < np; ++i) {
        if (!std::isfinite(shortest[i])) continue; // a lone point shapes no segment
        const RPoint& a = drawn.points[i];
        const RPoint& b = back.points[i];
        const double move = std::hypot(b.x - a.x, b.y - a.y);
        if (!(move > kMostShapeMove * shortest[i])) continue;
        return pointNamed(drawn, i) + " would be stored " + shown(move) +
               " from where it is drawn, more than 1 % of the shortest segment at it (" +
               shown(shortest[i]) + ")" + reshapes + kMoveIn;
    }
    // An arc's bulge as its midpoint's offset from the middle of its chord:
    // near a half circle a small change of the chord or the radius turns it
    // far more than the ends move.
    auto bulge = [](const RTriangleMesh& m, const RSegment& s) {
        const RPoint& p = m.points[static_cast<size_t>(s.start)];
        const RPoint& q = m.points[static_cast<size_t>(s.end)];
        double hx = 0.0, hy = 0.0;
        RTriangleMesh::segmentHandle(p.x, p.y, q.x, q.y, s.radius, hx, hy);
        return std::pair(hx - (p.x / 2.0 + q.x / 2.0), hy - (p.y / 2.0 + q.y / 2.0));
    };
    for (size_t k = 0; k < drawn.segments.size(); ++k) {
        const RSegment& s = drawn.segments[k];
        const RSegment& t = back.segments[k];
        if (s.radius == 0.0 || !valid(s.start) || !valid(s.end) || t.start != s.start ||
            t.end != s.end)
            continue;
        const auto [ax, ay] = bulge(drawn, s);
        const auto [bx, by] = bulge(back, t);
        const double change = std::hypot(bx - ax, by - ay);
        const RPoint& p = drawn.points[static_cast<size_t>(s.start)];
        const RPoint& q = drawn.points[static_cast<size_t>(s.end)];
        double length = 0.0;
        RTriangleMesh::segmentLength(p.x, p.y, q.x, q.y, s.radius, length);
        if (!(change > kMostShapeMove * length)) continue;
        return "segment " + std::to_string(k) + ", an arc from point " + std::to_string(s.start) +
               " to point " + std::to_string(s.end) + ", would be stored with its midpoint " +
               shown(change) +
               " off the arc drawn against its ends, more than 1 % of its length (" +
               shown(length) + ")" + reshapes + kMoveIn;
    }
    return {};
}

} // namespace

std::string DrawingReadBackProblem(const RTriangleMesh& drawn, RTriangleMesh& back) {
    if (drawn.points.size() != back.points.size() || drawn.segments.size() != back.segments.size())
        return {};
    // Where every position and shape reads back to the bit, the drawing is
    // the same.
    bool same = true;
    for (size_t i = 0; i < drawn.points.size() && same; ++i)
        same = drawn.points[i].x == back.points[i].x && drawn.points[i].y == back.points[i].y;
    for (size_t i = 0; i < drawn.segments.size() && same; ++i) {
        const RSegment& a = drawn.segments[i];
        const RSegment& b = back.segments[i];
        same = a.hx == b.hx && a.hy == b.hy && a.radius == b.radius && a.bias == b.bias;
    }
    if (same) return {};

    // Points apart in the drawing that the digits put on one position: the
    // stored positions sorted, so that such points stand side by side.
    std::vector<uint32_t> order(back.points.size());
    std::iota(order.begin(), order.end(), 0u);
    auto at = [&back](uint32_t i) {
        const RPoint& p = back.points[i];
        return std::pair(p.x, p.y);
    };
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return at(a) < at(b) || (at(a) == at(b) && a < b); });
    for (size_t k = 1; k < order.size(); ++k) {
        const uint32_t a = order[k - 1], b = order[k];
        if (at(a) != at(b)) continue;
        const RPoint& p = drawn.points[a];
        const RPoint& q = drawn.points[b];
        if (p.x == q.x && p.y == q.y) continue;
        return pointNamed(drawn, b) + " would be stored on point " + std::to_string(a) +
               ": the document's 15 digits cannot tell them apart" + kMoveIn;
    }

    if (std::string why = onSegmentProblem(drawn, back); !why.empty()) return why;

    // A drawing the digits take past what the generator meshes, where the
    // drawing as it stands is within.
    const DrawingScaleFault stored = DrawingScaleProblem(back, lonePoints(back));
    if (stored.kind == DrawingScaleFault::None ||
        DrawingScaleProblem(drawn, lonePoints(drawn)).kind != DrawingScaleFault::None)
        return reshapeProblem(drawn, back);
    std::string what;
    if (stored.kind == DrawingScaleFault::Thin)
        what = "it would be only " + platform::FloatToStr(stored.value) + " high, under " +
               std::to_string(kMinMeshHeightSteps) + " steps of its y coordinates (" +
               platform::FloatToStr(stored.limit) + ")";
    else if (stored.kind == DrawingScaleFault::Pieces)
        what = "boundary points would lie " + platform::FloatToStr(stored.value) +
               " apart, closer than its tolerance (" + platform::FloatToStr(stored.limit) + ")";
    else
        what = stored.text;
    const std::string who =
        stored.point >= 0 && static_cast<size_t>(stored.point) < drawn.points.size()
            ? pointNamed(drawn, static_cast<size_t>(stored.point))
            : std::string("the drawing");
    return who + " would be stored so that the drawing would not mesh as it does now: " + what +
           kMoveIn;
}

} // namespace tarvo
