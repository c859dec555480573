// A drawing far from the origin meshes as at the origin as long as its
// coordinates carry it, and beyond the bound on its distance against its
// size it is refused in words before the work. Each drawing is saved and
// opened as a user's would be and meshed as tarvo-run and "make grid" do.
#include "delaunay_support.h"
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"
#include "mesh/MeshLimits.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace fartest;

namespace {

struct Made {
    bool ok = false;
    std::string fail;
    RTriangleMesh mesh{0};
};

// The cavity scaled by `scale` and moved by (dx, dy), opened and meshed.
Made meshMovedCavity(double scale, double dx, double dy) {
    Made out;
    TempFolder folder;
    if (!saveMovedCavity(scale, dx, dy, folder.path() + "/", "Far.TVL")) {
        out.fail = "not saved";
        return out;
    }
    RDocument doc;
    if (tarvo::LoadDocument(doc, folder.path() + "/", "Far.TVL") != tarvo::loadOK) {
        out.fail = "not read";
        return out;
    }
    RDelaunay& g = *doc.delaunay;
    if (g.CheckPath() != 0) {
        out.fail = "path check";
        return out;
    }
    g.clearCancel();
    out.ok = g.generate({doc.meshType, doc.meshAngle});
    out.fail = g.failMessage();
    out.mesh = *doc.mesh;
    return out;
}

// The mesh as a mesh of a square `side` across: closed, linked both ways,
// every cell counter-clockwise, every boundary piece a marked edge, and its
// cells' area the square's. Positions are matched to the coordinates' steps
// where the drawing lies, as far out they carry no finer.
void expectSquareMesh(RTriangleMesh m, double side) {
    double reach = 0.0;
    for (const RPoint& p : m.points)
        reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
    m.setTolerance(std::max(m.tol(), std::ldexp(reach, -52)));
    meshtest::ValidateOptions opt;
    opt.delaunay = false; // far out the corners are rounded off their circles
    // The check works on the square taken to the unit square at the origin;
    // its drawn sides are as the coordinates carry them.
    const double sx = m.points[1].x - m.points[0].x, sy = m.points[2].y - m.points[1].y;
    opt.area = (sx / side) * (sy / side);
    opt.areaTolerance = 1e-9;
    RTriangleMesh unit = m;
    const double x0 = m.points[0].x, y0 = m.points[0].y;
    for (RGridPoint& p : unit.gridPoints) {
        p.x = (p.x - x0) / side;
        p.y = (p.y - y0) / side;
    }
    for (RPoint& p : unit.points) {
        p.x = (p.x - x0) / side;
        p.y = (p.y - y0) / side;
    }
    for (RSegment& s : unit.segments) {
        s.hx = (s.hx - x0) / side;
        s.hy = (s.hy - y0) / side;
    }
    unit.setTolerance(std::max(1e-8, 4.0 * m.tol() / side));
    const auto bad = meshtest::validateMesh(unit, opt);
    for (const std::string& b : bad)
        ADD_FAILURE() << b;
    // 80 boundary pieces, each the edge of one cell.
    int marked = 0;
    for (const RCellTriangle& c : m.cells)
        for (int k = 0; k < 3; ++k)
            if (c.boundary[k] >= 0) ++marked;
    EXPECT_EQ(marked, 80);
}

} // namespace

// The cavity at the origin, moved along its diagonal by a table of offsets up
// to near the bound, and the squares the hostile trial found: a unit square
// at (0, 1e10) and one 1e20 across at x = 1e31. Each gives the cavity's 976
// cells, a closed mesh of the whole square; "This is never happened." ended
// all but the first three.
TEST(MeshFar, ADrawingFarFromTheOriginMeshesAsAtTheOrigin) {
    const Made ref = meshMovedCavity(1.0, 0.0, 0.0);
    ASSERT_TRUE(ref.ok) << ref.fail;
    ASSERT_EQ(ref.mesh.cells.size(), 976u);
    struct Case {
        const char* name;
        double scale, dx, dy;
    };
    const Case cases[] = {
        {"moved by 1e6", 1.0, 1e6, 1e6},
        {"moved by 1e9", 1.0, 1e9, 1e9},
        {"moved by 1e10", 1.0, 1e10, 1e10},
        {"moved by 1e12", 1.0, 1e12, 1e12},
        {"moved by 4e12, near the bound", 1.0, 4e12, 4e12},
        {"unit square at (0, 1e10)", 1.0, 0.0, 1e10},
        {"1e20 across at x = 1e31", 1e20, 1e31, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(std::max(c.dx, c.dy), kMaxMeshOffsetRatio * c.scale);
        const Made m = meshMovedCavity(c.scale, c.dx, c.dy);
        EXPECT_TRUE(m.ok);
        EXPECT_EQ(m.fail, "");
        EXPECT_EQ(m.mesh.cells.size(), ref.mesh.cells.size());
        if (!m.ok) continue;
        expectSquareMesh(m.mesh, c.scale);
    }
}

// The bound is what double precision carries: 2^52 / 1000 times the size.
// Just beyond it, and far beyond, the drawing is refused before the work in
// words that name its distance against its size, and no mesh is made.
TEST(MeshFar, ADrawingBeyondTheBoundIsRefusedInWordsBeforeTheWork) {
    EXPECT_NEAR(kMaxMeshOffsetRatio, 4.5036e12, 1e8);
    struct Case {
        const char* name;
        double scale, dx, dy;
        const char* says;
    };
    const Case cases[] = {
        {"cavity moved by 5e12", 1.0, 5e12, 5e12,
         "The drawing lies 5e+12 from the origin, 5e+12 times its size of 1;"},
        {"cavity moved by 1e14", 1.0, 1e14, 0.0,
         "The drawing lies 1e+14 from the origin, 1e+14 times its size of 1;"},
        {"1e10 across at x = 1e31", 1e10, 1e31, 0.0,
         "The drawing lies 1e+31 from the origin, 1e+21 times its size of 1e+10;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Made m = meshMovedCavity(c.scale, c.dx, c.dy);
        EXPECT_FALSE(m.ok);
        EXPECT_NE(m.fail.find(c.says), std::string::npos) << m.fail;
        EXPECT_NE(m.fail.find("at most 4.5e+12 times its size from the origin"), std::string::npos)
            << m.fail;
        EXPECT_EQ(m.fail.find("never happened"), std::string::npos) << m.fail;
        EXPECT_TRUE(m.mesh.cells.empty());
        EXPECT_TRUE(m.mesh.gridPoints.empty());
    }
}
