#pragma once
// Hand-built domain models and meshes for the solver tests.
#include "mesh/TriangleMesh.h"

#include <array>
#include <memory>
#include <vector>

namespace testmesh {

// Appends a closed polygon of straight segments as an outline with the given
// region code; its signed area is positive when the corners run clockwise.
inline void addOutline(RTriangleMesh& m, const std::vector<std::array<double, 2>>& corners,
                       int region, int boundaryCode = 1) {
    const int first = static_cast<int>(m.points.size());
    const int n = static_cast<int>(corners.size());
    for (const auto& c : corners) {
        RPoint p;
        p.x = c[0];
        p.y = c[1];
        m.points.push_back(p);
    }
    ROutline o;
    double twiceArea = 0.0;
    for (int i = 0; i < n; ++i) {
        RSegment s;
        s.start = first + i;
        s.end = first + (i + 1) % n;
        s.type = 1;
        s.boundaryCode = boundaryCode;
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        s.hx = 0.5 * (a[0] + b[0]);
        s.hy = 0.5 * (a[1] + b[1]);
        o.segments.push_back(static_cast<int>(m.segments.size()));
        m.points[s.start].segments.push_back(static_cast<int>(m.segments.size()));
        m.points[s.end].segments.push_back(static_cast<int>(m.segments.size()));
        m.segments.push_back(s);
        twiceArea += a[0] * b[1] - b[0] * a[1];
    }
    o.area = -0.5 * twiceArea;
    o.region = region;
    m.outlines.push_back(o);
}

// Mesh from node coordinates and counter-clockwise triangles (node indices);
// grid points 0..2 are placeholders for the generator's enclosing triangle.
// Neighbours are found by shared edges; an edge on no other cell gets the
// segment that boundarySegment names for its midpoint (-1 none).
template <class SegmentOf>
void setMesh(RTriangleMesh& m, const std::vector<std::array<double, 2>>& nodes,
             const std::vector<std::array<int, 3>>& triangles, SegmentOf boundarySegment) {
    m.gridPoints.assign(3, RGridPoint{});
    for (const auto& p : nodes) {
        RGridPoint g;
        g.x = p[0];
        g.y = p[1];
        m.gridPoints.push_back(g);
    }
    m.cells.clear();
    for (const auto& t : triangles) {
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = t[k] + 3;
            c.neighbor[k] = -1;
            c.opposite[k] = -1;
            c.boundary[k] = -1;
        }
        m.cells.push_back(c);
    }
    const int n = static_cast<int>(m.cells.size());
    for (int c = 0; c < n; ++c) {
        for (int k = 0; k < 3; ++k) {
            const int a0 = m.cells[c].vertex[(k + 1) % 3];
            const int a1 = m.cells[c].vertex[(k + 2) % 3];
            for (int b = 0; b < n; ++b) {
                if (b == c) continue;
                for (int j = 0; j < 3; ++j) {
                    const int b0 = m.cells[b].vertex[(j + 1) % 3];
                    const int b1 = m.cells[b].vertex[(j + 2) % 3];
                    if (a0 == b1 && a1 == b0) {
                        m.cells[c].neighbor[k] = b;
                        m.cells[c].opposite[k] = m.cells[b].vertex[j];
                    }
                }
            }
            if (m.cells[c].neighbor[k] < 0) {
                const double mx = 0.5 * (m.gridPoints[a0].x + m.gridPoints[a1].x);
                const double my = 0.5 * (m.gridPoints[a0].y + m.gridPoints[a1].y);
                m.cells[c].boundary[k] = boundarySegment(mx, my);
            }
        }
    }
    m.state = 2;
}

// The square [0,2]x[0,2] as one outline (segments 0 bottom, 1 right, 2 top,
// 3 left with boundary codes 1..4), meshed as four triangles around the centre:
// cell 0 bottom, 1 right, 2 top, 3 left; node 4 is the centre.
inline std::unique_ptr<RTriangleMesh> fourTriangleSquare(int region = 0) {
    auto m = std::make_unique<RTriangleMesh>(30);
    addOutline(*m, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, region);
    for (int s = 0; s < 4; ++s)
        m->segments[s].boundaryCode = s + 1;
    setMesh(*m, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}},
            {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}}, [](double x, double y) {
                if (y < 1e-9) return 0;
                if (x > 2 - 1e-9) return 1;
                if (y > 2 - 1e-9) return 2;
                return 3;
            });
    return m;
}

} // namespace testmesh
