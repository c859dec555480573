// Finishing a generated mesh: grid-point rings, boundary normals, region table.
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace meshtest;

namespace {

// These tests generate meshes from small drawings whose result can be worked out by hand, then
// check the rings of neighbour indices, the boundary normals and the region table that generation
// leaves behind. Each test fills a drawing, binds a kernel to its mesh and calls a shared helper
// that finishes the drawing, checks the paths and generates. Rings and normals are then read from
// the drawing's mesh, the region table from the kernel. Expected neighbours are looked up by
// position, so the tests do not depend on how grid points are numbered.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v)
        s += t + "\n";
    return s;
}

// An ASSERT that fails here leaves only this function, and the calling test runs on. Tests that
// index into the mesh therefore need their own ASSERT on sizes or indices first.
void generate(Drawing& d, RDelaunayKernel& g, int meshType) {
    d.finish();
    ASSERT_EQ(g.CheckPath(), 0);
    g.meshType = meshType;
    g.generate();
    ASSERT_EQ(g.failMessage, "");
}

// Grid point indices at the given positions.
std::vector<int> at(const RTriangleMesh& m, std::vector<std::pair<double, double>> xy) {
    std::vector<int> r;
    for (auto [x, y] : xy)
        r.push_back(gridPointAt(m, x, y));
    return r;
}

// The 2 x 1 rectangle with its bottom side in two: three cells, (0,0)-(1,0)-(0,1),
// (1,0)-(2,0)-(2,1) and (1,0)-(2,1)-(0,1).
void rectangle(Drawing& d) {
    int p0 = d.point(0, 0), p1 = d.point(2, 0), p2 = d.point(2, 1), p3 = d.point(0, 1);
    d.outline({d.segment(p0, p1, 2), d.segment(p1, p2), d.segment(p2, p3), d.segment(p3, p0)});
}

TEST(MeshGenFinish, RingAndNormalOnAStraightBoundary) {
    Drawing d;
    rectangle(d);
    RDelaunayKernel g(&d.m);
    generate(d, g, 3);
    // Dividing the bottom side puts a fifth boundary point at (1,0). With no inner points, five
    // boundary points give 5 - 2 = 3 cells.
    ASSERT_EQ(d.m.cells.size(), 3u);
    const int j = gridPointAt(d.m, 1, 0);
    ASSERT_GE(j, 3);
    const RGridPoint& p = d.m.gridPoints[j];
    // Counter-clockwise from the next boundary point (domain on the left) to the previous.
    EXPECT_EQ(p.links, at(d.m, {{2, 0}, {2, 1}, {0, 1}, {0, 0}}));
    EXPECT_NEAR(p.nx, 0.0, 1e-15);
    EXPECT_NEAR(p.ny, -1.0, 1e-15);
}

TEST(MeshGenFinish, RingAndNormalAtRightAngledCorners) {
    Drawing d;
    rectangle(d);
    RDelaunayKernel g(&d.m);
    generate(d, g, 3);
    const double h = std::sqrt(0.5);
    struct Corner {
        double x, y;
        std::vector<std::pair<double, double>> ring;
        double nx, ny;
    };
    // A boundary ring is open and has one link more than the point has cells: two at (0,0), three
    // at (2,1). The corner normal is the unit diagonal between the two side normals. At (2,1) the
    // adjoining pieces are 2 and 1 long, yet h, h is expected, so weighting by length would fail
    // here.
    const Corner corners[] = {
        {0, 0, {{1, 0}, {0, 1}}, -h, -h},
        {2, 0, {{2, 1}, {1, 0}}, h, -h},
        {2, 1, {{0, 1}, {1, 0}, {2, 0}}, h, h},
        {0, 1, {{0, 0}, {1, 0}, {2, 1}}, -h, h},
    };
    for (const Corner& c : corners) {
        const RGridPoint& p = d.m.gridPoints[gridPointAt(d.m, c.x, c.y)];
        EXPECT_EQ(p.links, at(d.m, c.ring)) << c.x << "," << c.y;
        EXPECT_NEAR(p.nx, c.nx, 1e-15) << c.x << "," << c.y;
        EXPECT_NEAR(p.ny, c.ny, 1e-15) << c.x << "," << c.y;
    }
    // The points of the drawing start at index 3; the three before them must keep an empty ring
    // and a zero normal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(d.m.gridPoints[i].links.empty());
        EXPECT_EQ(d.m.gridPoints[i].nx, 0.0);
    }
}

TEST(MeshGenFinish, InnerPointRingRunsClockwiseOnce) {
    Drawing d;
    d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1);
    d.point(1, 0.8);
    RDelaunayKernel g(&d.m);
    generate(d, g, 3);
    const int j = gridPointAt(d.m, 1, 0.8);
    ASSERT_GE(j, 3);
    const RGridPoint& p = d.m.gridPoints[j];
    EXPECT_EQ(p.nx, 0.0);
    EXPECT_EQ(p.ny, 0.0);
    // Together with the set comparison below, the size rules out a repeated neighbour: a closed
    // ring does not list its first point again at the end.
    ASSERT_EQ(p.links.size(), 4u);
    EXPECT_EQ(std::set<int>(p.links.begin(), p.links.end()),
              std::set<int>({gridPointAt(d.m, 0, 0), gridPointAt(d.m, 2, 0), gridPointAt(d.m, 2, 2),
                             gridPointAt(d.m, 0, 2)}));
    for (size_t i = 0; i < 4; ++i) {
        const RGridPoint& a = d.m.gridPoints[p.links[i]];
        const RGridPoint& b = d.m.gridPoints[p.links[(i + 1) % 4]];
        // Cross product of the directions to two successive links, negative for a clockwise turn.
        // From (0,0) to (0,2) about (1,0.8) it is (-1)(1.2) - (-0.8)(-1) = -2. The modulo also
        // tests the step from the last link back to the first.
        double c = (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
        EXPECT_LT(c, 0.0); // clockwise
    }
    // It starts at the corner that follows the point counter-clockwise in its first cell.
    for (const RCellTriangle& c : d.m.cells) {
        // Gives the place of j among the cell's three vertices, negative if the cell does not have
        // it. Only the first cell found counts, hence the break.
        int k = RDelaunayKernel::getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], j);
        if (k < 0) continue;
        EXPECT_EQ(p.links[0], c.vertex[(k + 1) % 3]);
        break;
    }
}

TEST(MeshGenFinish, RingsAndNormalsOfRefinedMeshes) {
    // Every boundary normal of a refined disc points out along the radius.
    Drawing d;
    d.outline(circle(d, 0, 0, 1, 12));
    RDelaunayKernel g(&d.m);
    generate(d, g, 1);
    int boundary = 0;
    for (int j = 3; j < static_cast<int>(d.m.gridPoints.size()); ++j) {
        const RGridPoint& p = d.m.gridPoints[j];
        // Collected by scanning every cell, independently of the links under test.
        std::set<int> neighbours;
        for (const RCellTriangle& c : d.m.cells) {
            int k = RDelaunayKernel::getSubScr(c.vertex[0], c.vertex[1], c.vertex[2], j);
            if (k < 0) continue;
            neighbours.insert(c.vertex[(k + 1) % 3]);
            neighbours.insert(c.vertex[(k + 2) % 3]);
        }
        EXPECT_EQ(std::set<int>(p.links.begin(), p.links.end()), neighbours);
        // The set above hides duplicates, so the length is compared as well.
        EXPECT_EQ(p.links.size(), neighbours.size());
        if (p.kind == 2) {
            ++boundary;
            double r = std::hypot(p.x, p.y);
            EXPECT_NEAR(p.nx, p.x / r, 1e-12);
            EXPECT_NEAR(p.ny, p.y / r, 1e-12);
        } else {
            EXPECT_EQ(p.nx, 0.0);
            EXPECT_EQ(p.ny, 0.0);
        }
    }
    // Also proves that the branch for boundary points ran at all.
    EXPECT_EQ(boundary, 24);
}

TEST(MeshGenFinish, RegionTableListsCornersUnderTheLabel) {
    Drawing d;
    d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 3, 1, 0, "Water");
    RDelaunayKernel g(&d.m);
    generate(d, g, 1);
    ASSERT_EQ(g.integTable2.size(), 1u);
    EXPECT_EQ(g.integTable2[0].name, "Water");
    // The table holds a flat list, three vertex indices per cell in cell order, so cell i starts
    // at 3 * i.
    std::vector<int> expect;
    for (const RCellTriangle& c : d.m.cells)
        expect.insert(expect.end(), c.vertex, c.vertex + 3);
    EXPECT_EQ(g.integTable2[0].list, expect);
}

TEST(MeshGenFinish, RegionLabelsByCaseBlanksAndNesting) {
    // Left and right halves labelled "Steel" and "STEEL", an island " steel"
    // drawn in the same direction as the outline around it, and a blank region.
    Drawing d;
    int a = d.point(0, 0), b = d.point(2, 0), c = d.point(4, 0), e = d.point(4, 4),
        f = d.point(2, 4), h = d.point(0, 4);
    int s0 = d.segment(a, b, 2), s1 = d.segment(b, c, 2), s2 = d.segment(c, e, 4),
        s3 = d.segment(e, f, 2), s4 = d.segment(f, h, 2), s5 = d.segment(h, a, 4);
    // One segment serves both halves: the left outline walks it from b to f, the right one from f
    // to b.
    int s6 = d.segment(b, f, 4, 0, 0);
    d.outline({s0, s6, s4, s5}, 0, "Steel");
    d.outline({s1, s2, s3, s6}, 1, "STEEL");
    d.polygon({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 2, 0, 2, " steel");
    d.polygon({{2.5, 2.5}, {3.5, 2.5}, {3.5, 3.5}, {2.5, 3.5}}, 2, 0, 3, "  ");
    // Guards the setup: the island must have the same sign of area as the outline around it, or
    // the case described above is not tested.
    ASSERT_EQ(d.m.outlines[2].area < 0, d.m.outlines[0].area < 0);
    RDelaunayKernel g(&d.m);
    generate(d, g, 1);
    // Four outlines make two rows: "Steel" and "STEEL" share one, the leading blank keeps " steel"
    // apart, and the blank label gets none.
    ASSERT_EQ(g.integTable2.size(), 2u);
    const auto& gp = d.m.gridPoints;
    // Centroids are used because they lie strictly inside their cells, while vertices may sit on a
    // region's border.
    auto centroidIn = [&](const std::vector<int>& list, auto inside) {
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            double x = (gp[list[i]].x + gp[list[i + 1]].x + gp[list[i + 2]].x) / 3;
            double y = (gp[list[i]].y + gp[list[i + 1]].y + gp[list[i + 2]].y) / 3;
            if (!inside(x, y)) return false;
        }
        return true;
    };
    auto inIsland = [](double x, double y) { return x > 0.5 && x < 1.5 && y > 0.5 && y < 1.5; };
    auto inBlank = [](double x, double y) { return x > 2.5 && x < 3.5 && y > 2.5 && y < 3.5; };
    // Which row comes first depends on the cell order, so the rows are told apart by name.
    int steel = g.integTable2[0].name == " steel" ? 1 : 0;
    int island = 1 - steel;
    EXPECT_EQ(g.integTable2[island].name, " steel");
    // The entry is named as on the outline of its first cell in cell order.
    for (const RCellTriangle& c : d.m.cells) {
        double x = (gp[c.vertex[0]].x + gp[c.vertex[1]].x + gp[c.vertex[2]].x) / 3;
        double y = (gp[c.vertex[0]].y + gp[c.vertex[1]].y + gp[c.vertex[2]].y) / 3;
        if (inIsland(x, y) || inBlank(x, y)) continue;
        EXPECT_EQ(g.integTable2[steel].name, x < 2 ? "Steel" : "STEEL");
        break;
    }
    EXPECT_TRUE(centroidIn(g.integTable2[island].list, inIsland));
    EXPECT_TRUE(centroidIn(g.integTable2[steel].list,
                           [&](double x, double y) { return !inIsland(x, y) && !inBlank(x, y); }));
    // Every cell is listed once, except those of the blank region.
    size_t blank = 0;
    for (const RCellTriangle& c : d.m.cells) {
        double x = (gp[c.vertex[0]].x + gp[c.vertex[1]].x + gp[c.vertex[2]].x) / 3;
        double y = (gp[c.vertex[0]].y + gp[c.vertex[1]].y + gp[c.vertex[2]].y) / 3;
        blank += inBlank(x, y);
    }
    // Without a cell in the blank region, the sum below would not show that such cells are left
    // out.
    EXPECT_GT(blank, 0u);
    EXPECT_EQ(g.integTable2[0].list.size() + g.integTable2[1].list.size(),
              3 * (d.m.cells.size() - blank));
}

TEST(MeshGenFinish, CellsInNoOutlineAreLeftOut) {
    // Paths without outline records: no cell lies in an outline.
    Drawing d;
    d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2, 1, 0, "gone");
    // Only the outline records go; points and segments stay, so the square is still meshed, with
    // its area of 4.
    d.m.outlines.clear();
    RDelaunayKernel g(&d.m);
    generate(d, g, 1);
    EXPECT_TRUE(g.integTable2.empty());
    EXPECT_EQ(joined(validateMesh(d.m, {true, 4.0})), "");
}

TEST(MeshGenFinish, AddIntegTable2) {
    Drawing d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    RDelaunayKernel g(&d.m);
    // The outline has no label, so the table is still empty, and the square's two cells serve as
    // cells 0 and 1 below.
    generate(d, g, 3);
    // A blank label adds no row and hands back the second argument.
    EXPECT_EQ(g.AddIntegTable2("   ", 7, 0), 7);
    EXPECT_EQ(g.AddIntegTable2("", 4, 0), 4);
    EXPECT_TRUE(g.integTable2.empty());
    EXPECT_EQ(g.AddIntegTable2("Air", 0, 0), 0);
    // The second argument does not choose the row: it is 0 here, yet the new label gets row 1.
    EXPECT_EQ(g.AddIntegTable2("Oil", 0, 1), 1);
    EXPECT_EQ(g.AddIntegTable2("aIR", 0, 1), 0);
    EXPECT_EQ(g.AddIntegTable2(" Air", 0, 1), 2); // blanks are not trimmed for the match
    // "Air" added cell 0 and "aIR" cell 1 to the same row, 3 + 3 indices, so entry 3 is the first
    // vertex of cell 1.
    ASSERT_EQ(g.integTable2[0].list.size(), 6u);
    EXPECT_EQ(g.integTable2[0].list[3], d.m.cells[1].vertex[0]);
    EXPECT_EQ(g.integTable2[2].name, " Air");
}

} // namespace
