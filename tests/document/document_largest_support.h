/*
 * Fills a document with synthetic records in the counts a limits object gives, replacing the
 * drawing, mesh and integral lists it held. The records refer to each other by valid indices,
 * mostly made by wrapping a running number at the count of the target list, but they describe no
 * real shape. Points come before segments because a segment enters itself in the lists of its two
 * end points. In wide mode the free numbers take their longest form while the indices stay in
 * range.
 */
#pragma once
// Documents at given counts of drawing and mesh records, for the reader's
// bounds: with `widest`, every number as wide as the writer ever makes it.
#include "document/Document.h"
#include "document/DocumentFrame.h"

#include <climits>
#include <string>

namespace doctest_largest {

// The counts must fit an int, and the point, segment and grid point counts must not be zero where
// records refer to them, since they serve as divisors of the wrapping.
inline void fill(RDocument& doc, const tarvo::RDocumentLimits& lim, bool widest) {
    RTriangleMesh& m = *doc.mesh;
    const int P = static_cast<int>(lim.drawingPoints);
    const int S = static_cast<int>(lim.drawingSegments);
    const int G = static_cast<int>(lim.gridPoints);
    const int C = static_cast<int>(lim.cells);
    const double wideReal = -1.23456789012345e+300;
    const int wideInt = INT_MIN;
    // With fourteen decimals the wide real prints as -1.23456789012345E+300, 22 characters, so it
    // fills a 23-wide field but for one blank; INT_MIN takes 11 characters.
    auto real = [&](int i) { return widest ? wideReal : 0.001 * i; };
    auto code = [&](int i) { return widest ? wideInt : i % 7; };

    m.points.assign(static_cast<size_t>(P), RPoint{});
    for (int i = 0; i < P; ++i) {
        RPoint& p = m.points[static_cast<size_t>(i)];
        p.x = real(i);
        p.y = real(i + 1);
        p.code = code(i);
        p.group = widest ? wideInt : 0;
    }
    m.segments.assign(static_cast<size_t>(S), RSegment{});
    for (int i = 0; i < S; ++i) {
        RSegment& s = m.segments[static_cast<size_t>(i)];
        // The segments run as a closed chain: with 4 points, segment 3 goes from point 3 back to
        // point 0, and segment 4 would start a second round.
        s.start = i % P;
        s.end = (i + 1) % P;
        s.hx = real(i);
        s.hy = real(i);
        s.radius = real(i);
        s.bias = real(i);
        s.division = widest ? kMaxSegmentDivision : 1 + i % 20;
        s.type = 1;
        s.boundaryCode = code(i);
        m.points[static_cast<size_t>(s.start)].segments.push_back(i);
        m.points[static_cast<size_t>(s.end)].segments.push_back(i);
    }
    m.outlines.assign(static_cast<size_t>(lim.outlines()), ROutline{});
    for (int i = 0; i < static_cast<int>(m.outlines.size()); ++i) {
        ROutline& o = m.outlines[static_cast<size_t>(i)];
        o.region = code(i);
        o.hx = o.hy = o.area = real(i);
        o.segments = {i % S, (i + 1) % S};
    }
    m.gridPoints.assign(static_cast<size_t>(G), RGridPoint{});
    for (int i = 0; i < G; ++i) {
        RGridPoint& g = m.gridPoints[static_cast<size_t>(i)];
        g.x = g.nx = real(i);
        g.y = g.ny = real(i + 2);
        g.drawnPoint = i < P ? i : -1;
        g.kind = 1;
        g.code = code(i);
        // With 10 grid points, point 7 links to 8, 9, 0, 1, 2 and 3.
        for (int k = 1; k <= 6; ++k)
            g.links.push_back((i + k) % G);
    }
    m.cells.assign(static_cast<size_t>(C), RCellTriangle{});
    for (int i = 0; i < C; ++i) {
        RCellTriangle& c = m.cells[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = (i + k) % G;
            c.opposite[k] = (i + k + 3) % G;
            c.neighbor[k] = (i + k + 1) % C;
            c.boundary[k] = widest ? (i + k) % S : -1;
        }
        c.aux1 = widest ? wideInt : -1;
        c.aux2 = widest ? wideInt : 0;
        c.quality = real(i);
        c.keyEdge = -1;
    }
    m.state = 2;
    // Integral tables at their bounds: a run per segment and a corner list
    // per outline.
    auto& t1 = doc.integTable1();
    auto& t2 = doc.integTable2();
    t1.assign(static_cast<size_t>(S), RIntegral{});
    t2.assign(static_cast<size_t>(lim.outlines()), RIntegral{});
    long long v1 = lim.integral1Values(), corners = lim.cells;
    for (size_t e = 0; e < t1.size(); ++e) {
        t1[e].name = std::to_string(e);
        t1[e].name.insert(t1[e].name.begin(), 's');
        // Dividing what is left by the entries left spends the whole bound without a remainder: 10
        // values over 4 entries go out as 2, 2, 3 and 3.
        const long long n = v1 / static_cast<long long>(t1.size() - e);
        for (long long k = 0; k < n; ++k)
            t1[e].list.push_back(widest ? -(G - 1) : static_cast<int>(k % G));
        v1 -= n;
    }
    for (size_t e = 0; e < t2.size(); ++e) {
        t2[e].name = std::to_string(e);
        t2[e].name.insert(t2[e].name.begin(), 'r');
        // The same sharing, but counted in cells, each of which adds three numbers to the list.
        const long long n = corners / static_cast<long long>(t2.size() - e);
        for (long long k = 0; k < 3 * n; ++k)
            t2[e].list.push_back(widest ? G - 1 : static_cast<int>(k % G));
        corners -= n;
    }
}

} // namespace doctest_largest
