#pragma once
// The cavity finely divided and meshed with a boundary layer, as "make grid"
// meshes it, checked against what any such mesh of a unit square must be.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace layertest {

// examples/Cavity.TVL (a unit square) with its sides divided as given
// (bottom, right, lid, left). The cells must cover the square once; every
// division point is a boundary grid point; the boundary layer is whole, one
// apex inside the square over every division edge but each side's first and
// last; and a triangulated square of V grid points, B of them on its
// boundary, has 2V - B - 2 cells.
inline void expectCavityMeshesWithABoundaryLayer(const std::array<int, 4>& division) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL"),
              tarvo::loadOK);
    RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(m.segments.size(), 4u);
    long long boundary = 0;
    for (int k = 0; k < 4; ++k) {
        m.segments[k].division = division[k];
        boundary += division[k];
    }
    doc.meshType = 2;
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    EXPECT_TRUE(g.generate({doc.meshType, doc.meshAngle}));
    EXPECT_EQ(g.failMessage(), "");
    ASSERT_FALSE(m.cells.empty());
    double area = 0.0;
    for (const RCellTriangle& t : m.cells) {
        const RGridPoint& p = m.gridPoints[t.vertex[0]];
        const RGridPoint& q = m.gridPoints[t.vertex[1]];
        const RGridPoint& r = m.gridPoints[t.vertex[2]];
        area += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5;
    }
    EXPECT_NEAR(area, 1.0, 1e-9);
    long long onBoundary = 0, layer = 0;
    for (const RGridPoint& p : m.gridPoints) {
        if (p.kind == 2) ++onBoundary;
        if (p.kind == 3) ++layer;
    }
    EXPECT_EQ(onBoundary, boundary);
    EXPECT_EQ(layer, boundary - 2 * 4);
    const long long v = static_cast<long long>(m.gridPoints.size()) - 3;
    EXPECT_EQ(static_cast<long long>(m.cells.size()), 2 * v - onBoundary - 2);
}

} // namespace layertest
