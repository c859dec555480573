// Geometry, mesh and integral-table sections of the project document.
#include "document/CommaText.h"
#include "document/DocumentSections.h"
#include "platform/NumberFormat.h"

#include <limits>
#include <string>

namespace tarvo {

namespace {

bool isEndItems(const std::vector<std::string>& items) {
    return UpperAscii(ItemText(items, 0)) == "$END";
}

// A list length read from the file; a negative one marks a corrupt line.
int32_t itemCount(const std::vector<std::string>& items, size_t k) {
    const int32_t n = ItemInt(items, k);
    if (n < 0) throw DocumentReadError{"negative count"};
    return n;
}

// One more record of a kind than the program can make: the file is not ours.
void checkRoom(size_t count, long long limit, const char* what) {
    if (static_cast<long long>(count) >= limit)
        throw DocumentReadError{"more than " + std::to_string(limit) + " " + what};
}

RTriangleMesh& meshOf(RDocument& doc) {
    if (!doc.mesh) throw DocumentReadError{"no domain model"};
    return *doc.mesh;
}

void readPoints(DocumentLineReader& in, RTriangleMesh& m) {
    m.points.clear();
    size_t refs = 0;
    for (;;) {
        const auto items = in.nextItems();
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
        const auto items = in.nextItems();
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
        s.label = ItemText(items, 9);
        m.segments.push_back(std::move(s));
    }
}

void readOutlines(DocumentLineReader& in, RTriangleMesh& m) {
    m.outlines.clear();
    size_t refs = 0;
    for (;;) {
        const auto items = in.nextItems();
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
        o.label = ItemText(items, 5 + size_t(n));
        m.outlines.push_back(std::move(o));
    }
}

void readGridPoints(DocumentLineReader& in, RTriangleMesh& m) {
    m.gridPoints.clear();
    size_t links = 0;
    for (;;) {
        const auto items = in.nextItems();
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
        const auto items = in.nextItems();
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
    for (int32_t e = 0; e < n; ++e) {
        RIntegral entry;
        entry.name = in.nextRaw();
        int count = 0;
        if (!platform::TryStrToInt(in.nextRaw(), count) || count < 0)
            throw DocumentReadError{"bad integral count"};
        for (int k = 0; k < count; ++k) {
            int v = 0;
            if (!platform::TryStrToInt(in.nextRaw(), v)) throw DocumentReadError{"bad integral"};
            entry.list.push_back(v);
        }
        entries.push_back(std::move(entry));
    }
    in.nextRaw(); // the writer's end line, not looked at
    table = std::move(entries);
}

void writeIntegral(DocumentTextWriter& out, const char* keyword,
                   const std::vector<RIntegral>& table) {
    if (table.empty()) return;
    out.line(platform::Format("%s %d", keyword, static_cast<int>(table.size())));
    for (const auto& entry : table) {
        out.line(entry.name);
        out.line(platform::Format("%d", static_cast<int>(entry.list.size())));
        for (int v : entry.list)
            out.line(platform::Format("%d", v));
    }
    out.line("$END");
}

bool inRange(long long v, long long lo, long long hiExclusive) {
    return v >= lo && v < hiExclusive;
}

} // namespace

void WriteGeometrySections(DocumentTextWriter& out, const RDocument& doc) {
    if (!doc.mesh) return;
    const RTriangleMesh& m = *doc.mesh;
    if (!m.points.empty()) {
        out.line("$SEG_POINT");
        for (const auto& p : m.points) {
            std::string line = Real23(p.x) + Real23(p.y) + FixedInt(12, p.code) +
                               FixedInt(6, p.group) +
                               FixedInt(6, static_cast<long long>(p.segments.size()));
            for (int s : p.segments)
                line += FixedInt(6, s);
            out.line(line);
        }
        out.line("$END");
    }
    if (!m.segments.empty()) {
        out.line("$SEG_LINE");
        for (const auto& s : m.segments) {
            out.line(FixedInt(6, s.start) + FixedInt(6, s.end) + Real23(s.hx) + Real23(s.hy) +
                     Real23(s.radius) + FixedInt(6, s.division) + FixedInt(6, s.type) +
                     FixedInt(12, s.boundaryCode) + Real23(s.bias) + "," +
                     QuoteCommaItem(s.label));
        }
        out.line("$END");
    }
    if (!m.outlines.empty()) {
        out.line("$SEG_PATH");
        for (const auto& o : m.outlines) {
            std::string line = FixedInt(12, o.region) + Real23(o.hx) + Real23(o.hy) +
                               Real23(o.area) +
                               FixedInt(6, static_cast<long long>(o.segments.size()));
            for (int s : o.segments)
                line += FixedInt(6, s);
            // A label with blanks or commas is quoted, or it would come back cut.
            out.line(line + "," + QuoteCommaItem(o.label));
        }
        out.line("$END");
    }
    // A generated mesh without grid points reads back as no mesh: written as
    // none, so that what is read is what is written again.
    if (m.state >= 2 && !m.gridPoints.empty()) {
        out.line("$GRID_POINT");
        for (const auto& g : m.gridPoints) {
            std::string line = Real23(g.x) + Real23(g.y) + FixedInt(6, g.drawnPoint) +
                               FixedInt(6, g.kind) + FixedInt(12, g.code) + Real23(g.nx) +
                               Real23(g.ny);
            for (int l : g.links)
                line += FixedInt(6, l);
            out.line(line);
        }
        out.line("$END");
        out.line("$CELL_TRIANGLE");
        for (const auto& c : m.cells) {
            std::string line;
            for (int k = 0; k < 3; ++k)
                line += FixedInt(6, c.vertex[k]);
            for (int k = 0; k < 3; ++k)
                line += FixedInt(6, c.opposite[k]);
            for (int k = 0; k < 3; ++k)
                line += FixedInt(6, c.neighbor[k]);
            for (int k = 0; k < 3; ++k)
                line += FixedInt(6, c.boundary[k]);
            line += FixedInt(3, c.aux1) + FixedInt(3, c.aux2) + Real23(c.quality) +
                    FixedInt(3, c.keyEdge);
            out.line(line);
        }
        out.line("$END");
        writeIntegral(out, "$INTEGRAL1", doc.integTable1());
        writeIntegral(out, "$INTEGRAL2", doc.integTable2());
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

void ValidateGeometry(const RDocument& doc) {
    if (!doc.mesh) return;
    const RTriangleMesh& m = *doc.mesh;
    const long long nPoints = static_cast<long long>(m.points.size());
    const long long nSegments = static_cast<long long>(m.segments.size());
    const long long nGrid = static_cast<long long>(m.gridPoints.size());
    const long long nCells = static_cast<long long>(m.cells.size());
    auto fail = [] { throw DocumentReadError{"reference out of range"}; };
    for (const auto& p : m.points)
        for (int s : p.segments)
            if (!inRange(s, 0, nSegments)) fail();
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const RSegment& s = m.segments[i];
        if (!inRange(s.start, 0, nPoints) || !inRange(s.end, 0, nPoints)) fail();
        if (s.division < 1) fail();
        if (s.division > kMaxSegmentDivision)
            throw DocumentReadError{"Segment " + std::to_string(i) + " has " +
                                    std::to_string(s.division) + " divisions; at most " +
                                    std::to_string(kMaxSegmentDivision) + " are allowed."};
    }
    for (const auto& o : m.outlines)
        for (int s : o.segments)
            if (!inRange(s, 0, nSegments)) fail();
    for (const auto& g : m.gridPoints) {
        if (!inRange(g.drawnPoint, -1, nPoints)) fail();
        for (int l : g.links)
            if (!inRange(l, 0, nGrid)) fail();
    }
    for (const auto& c : m.cells) {
        for (int k = 0; k < 3; ++k) {
            if (!inRange(c.vertex[k], 0, nGrid)) fail();
            if (!inRange(c.opposite[k], -1, nGrid)) fail();
            if (!inRange(c.neighbor[k], -1, nCells)) fail();
            if (!inRange(c.boundary[k], -1, nSegments)) fail();
        }
        if (!inRange(c.keyEdge, -1, 3)) fail();
    }
    // Table 1 holds boundary grid points, the last of each run negated;
    // table 2 the three corners of each cell of a region.
    for (const auto& entry : doc.integTable1())
        for (int v : entry.list)
            if (!inRange(v < 0 ? -static_cast<long long>(v) : v, 0, nGrid)) fail();
    for (const auto& entry : doc.integTable2()) {
        if (entry.list.size() % 3 != 0) fail();
        for (int v : entry.list)
            if (!inRange(v, 0, nGrid)) fail();
    }
}

} // namespace tarvo
