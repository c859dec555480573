// A drawing far from the origin meshes as at the origin as long as its
// coordinates carry it, and beyond the bound on its distance against its
// size it is refused in words before the work. Each drawing is saved and
// opened as a user's would be and meshed as tarvo-run and "make grid" do.
#include "delaunay_support.h"
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"
#include "mesh/MeshLimits.h"
#include "mesh/Orientation.h"
#include "solver/Vela.h"
#include "tests/mesh/far_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace fartest;

namespace {

struct Made {
    bool ok = false;
    std::string fail;
    RTriangleMesh mesh{0};
};

// The document meshed as "make grid" does.
Made meshed(RDocument& doc) {
    Made out;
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

// The document `name` of the folder opened and meshed as "make grid" does.
Made meshSaved(const TempFolder& folder, const std::string& name) {
    RDocument doc;
    if (tarvo::LoadDocument(doc, folder.path() + "/", name) != tarvo::loadOK) {
        Made out;
        out.fail = "not read";
        return out;
    }
    return meshed(doc);
}

// The cavity scaled by `scale` and moved by (dx, dy), opened and meshed.
Made meshMovedCavity(double scale, double dx, double dy) {
    Made out;
    TempFolder folder;
    if (!saveMovedCavity(scale, dx, dy, folder.path() + "/", "Far.TVL")) {
        out.fail = "not saved";
        return out;
    }
    return meshSaved(folder, "Far.TVL");
}

// A mesh made far out whose cells the solver's sum on their coordinates
// finds without area: refused in the solver's words, nothing kept.
// `cells`, when not negative, is the number the mesh made has.
void expectRefusedForTheSolverFarOut(const Made& m, long cells = -1) {
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.fail.rfind("The mesh made has ", 0), 0u) << m.fail;
    EXPECT_NE(m.fail.find(" too thin for the solver, which finds no area in "), std::string::npos)
        << m.fail;
    if (cells >= 0) {
        EXPECT_NE(m.fail.find(" of its " + std::to_string(cells) + " cells too thin"),
                  std::string::npos)
            << m.fail;
    }
    EXPECT_NE(m.fail.find("Move the drawing towards the origin"), std::string::npos) << m.fail;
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

namespace {

// The tilted cavity of saveTiltedCavity, opened and meshed.
Made meshTiltedCavity(int times, double offset, int meshType, double degrees = 30.0) {
    Made out;
    TempFolder folder;
    if (!saveTiltedCavity(degrees, times, offset, offset, meshType, folder.path() + "/",
                          "Tilt.TVL")) {
        out.fail = "not saved";
        return out;
    }
    return meshSaved(folder, "Tilt.TVL");
}

// A mesh of the tilted unit square, taken to its first corner (differences
// of coordinates this close are exact): closed, linked both ways, every cell
// counter-clockwise, every boundary piece a cell's edge, and its cells'
// area the area its boundary edges enclose, about the unit square's. Far
// out the boundary points lie a coordinate step off the drawn sides, and so
// may the centres of the thin cells between them.
void expectTiltedMesh(RTriangleMesh m, int pieces) {
    const double x0 = m.points[0].x, y0 = m.points[0].y;
    RTriangleMesh unit = m;
    for (RGridPoint& p : unit.gridPoints) {
        p.x -= x0;
        p.y -= y0;
    }
    for (RPoint& p : unit.points) {
        p.x -= x0;
        p.y -= y0;
    }
    for (RSegment& s : unit.segments) {
        s.hx -= x0;
        s.hy -= y0;
    }
    double enclosed = 0.0;
    for (const RCellTriangle& c : unit.cells)
        for (int k = 0; k < 3; ++k)
            if (c.neighbor[k] < 0) {
                const RGridPoint& p = unit.gridPoints[c.vertex[(k + 1) % 3]];
                const RGridPoint& q = unit.gridPoints[c.vertex[(k + 2) % 3]];
                enclosed += 0.5 * (p.x * q.y - q.x * p.y);
            }
    // The saved corners carry 15 digits of the offset.
    EXPECT_NEAR(enclosed, 1.0, 1e-13 * std::fabs(x0) + 1e-9);
    double reach = 0.0;
    for (const RPoint& p : m.points)
        reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
    unit.setTolerance(std::max(1e-8, 4.0 * std::ldexp(reach, -52)));
    meshtest::ValidateOptions opt;
    opt.delaunay = false;
    opt.area = enclosed;
    opt.areaTolerance = 1e-9;
    for (const std::string& b : meshtest::validateMesh(unit, opt))
        if (b.find("centroid outside the domain") == std::string::npos) ADD_FAILURE() << b;
    int marked = 0;
    for (const RCellTriangle& c : m.cells)
        for (int k = 0; k < 3; ++k)
            if (c.boundary[k] >= 0) ++marked;
    EXPECT_EQ(marked, pieces);
}

} // namespace

// The cavity turned by 30 degrees, its sides divided finer, far from the
// origin: its boundary points lie a coordinate step off their sides, more
// than the drawing's tolerance. Each meshes, closed and whole. Before, the
// rough mesh of 28 times the divisions at 1e10 ended in "This is never
// happened." (the boundary recovery found no corner to cut), and slivers
// between a side's points were taken as outside at 1e9 and 1e12, and the
// cells' area was held to the drawn sides' within a millionth ("does not
// cover the domain"). The rough mesh (type 3) of a polygon of N boundary
// points with none inside has N - 2 cells; the refined one about as many
// as at the origin.
TEST(MeshFar, ATiltedFinelyDividedDrawingFarFromTheOriginMeshes) {
    struct Case {
        const char* name;
        int times;
        double offset;
        int meshType;
        bool runs = true; // every cell one the solver's sum carries there
        double degrees = 30.0;
    };
    // The rough meshes of the finely divided sides hold slivers of three
    // points of a side, which lie a coordinate step off one line: their area
    // is below what the solver's sum on the coordinates carries that far
    // out, and the run would stop with "Illegal grid"; having passed the
    // turn and cover checks, they are refused in the solver's words.
    const Case cases[] = {
        {"rough, x28 at 1e10", 28, 1e10, 3, false},
        {"rough, x28 at 1e12", 28, 1e12, 3, false},
        {"rough, x28 near the bound", 28, 4e12, 3, false},
        {"as drawn, x1 at 1e9", 1, 1e9, 0},
        {"as drawn, x2 at 1e10", 2, 1e10, 0},
        {"as drawn, x4 at 1e12", 4, 1e12, 0},
        // Its boundary points' steps off the sides change its area by more
        // than a millionth.
        {"rough, x1 turned 2.245 degrees at 9.251e11", 1, 9.251e11, 3, true, 2.245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.offset, kMaxMeshOffsetRatio);
        const int pieces = 4 * 20 * c.times;
        const Made m = meshTiltedCavity(c.times, c.offset, c.meshType, c.degrees);
        if (!c.runs) {
            expectRefusedForTheSolverFarOut(m, pieces - 2);
            continue;
        }
        EXPECT_TRUE(m.ok);
        EXPECT_EQ(m.fail, "");
        if (!m.ok) continue;
        if (c.meshType == 3) {
            EXPECT_EQ(m.mesh.cells.size(), static_cast<size_t>(pieces - 2));
        } else {
            const Made ref = meshTiltedCavity(c.times, 0.0, c.meshType, c.degrees);
            ASSERT_TRUE(ref.ok) << ref.fail;
            EXPECT_NEAR(static_cast<double>(m.mesh.cells.size()), ref.mesh.cells.size(),
                        0.1 * ref.mesh.cells.size());
        }
        expectTiltedMesh(m.mesh, pieces);
    }
}

namespace {

// The squashed cavity of thinCavity, meshed in memory as "make grid" does.
Made meshThinCavity(double height, int divisions, double dx, double dy, int meshType) {
    Made out;
    RDocument doc;
    if (!thinCavity(doc, height, divisions, dx, dy)) {
        out.fail = "not read";
        return out;
    }
    doc.meshType = meshType;
    return meshed(doc);
}

} // namespace

// A rectangle 1 across and 0.002 high at 1e12, where the coordinates carry
// steps of 2^-13: 16 steps high, so that the generator's enclosing triangle,
// three hundredths of that below it, rounds onto its bottom side. Refused
// before the work in words that name its height against the steps, at every
// mesh type, however its sides are divided; "This is never happened." ended
// it. From 17 steps high the generator gets through, even with its short
// sides' points about a step apart (0.003 in 20 pieces): where its cells are
// large against the coordinates' steps (0.0021 in 1) the mesh is made and the
// solver takes it; where they are 0.0003 across, the solver's sum on the
// coordinates rounds by more than their area and the run would stop with
// "Illegal grid", so the mesh, having passed the turn and cover checks, is
// refused in the solver's words.

TEST(MeshFar, ADrawingTooFewCoordinateStepsHighIsRefusedInWords) {
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("mesh type " + std::to_string(type));
        for (const int divisions : {1, 10}) {
            const Made m = meshThinCavity(0.002, divisions, 1e12, 1e12, type);
            EXPECT_FALSE(m.ok);
            EXPECT_EQ(m.fail, "The drawing is only 0.00195 high and lies 1e+12 from the x axis, "
                              "where its y coordinates are carried in steps of 0.000122; a mesh "
                              "can be made of a drawing at least 17 such steps (0.00208) high "
                              "there. Move the drawing towards the x axis or make it higher.");
            EXPECT_TRUE(m.mesh.cells.empty());
        }
        struct Fine {
            double height;
            int divisions;
            bool runs; // cells the solver's sum carries at 1e12
        };
        for (const Fine f :
             {Fine{0.003, 10, false}, Fine{0.003, 20, false}, Fine{0.0021, 1, true}}) {
            SCOPED_TRACE("height " + std::to_string(f.height) + " in " +
                         std::to_string(f.divisions));
            const Made far = meshThinCavity(f.height, f.divisions, 1e12, 1e12, type);
            if (!f.runs) {
                expectRefusedForTheSolverFarOut(far);
                continue;
            }
            EXPECT_TRUE(far.ok) << far.fail;
            // Counter-clockwise cells covering the rectangle as its corners
            // lie (differences this close to a corner are exact).
            const RTriangleMesh& m = far.mesh;
            ASSERT_FALSE(m.cells.empty());
            const double x0 = m.points[0].x, y0 = m.points[0].y;
            double area = 0.0;
            for (const RCellTriangle& c : m.cells) {
                const RGridPoint& a = m.gridPoints[c.vertex[0]];
                const RGridPoint& b = m.gridPoints[c.vertex[1]];
                const RGridPoint& d = m.gridPoints[c.vertex[2]];
                const double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
                EXPECT_GT(twice, 0.0);
                area += 0.5 * twice;
            }
            EXPECT_NEAR(area, (m.points[1].x - x0) * (m.points[3].y - y0), 1e-9);
        }
    }
}

namespace {

// The squashed cavity of thinCavity, `high` high or, turned a quarter about
// the origin first ((x, y) -> (-y, x)), as wide; then moved by (dx, dy) and
// meshed in memory as "make grid" does.
Made meshThinOrNarrowCavity(double thin, bool turned, int divisions, double dx, double dy,
                            int meshType) {
    Made out;
    RDocument doc;
    if (!thinCavity(doc, thin, divisions, 0.0, 0.0)) {
        out.fail = "not read";
        return out;
    }
    RTriangleMesh& m = *doc.mesh;
    auto turn = [turned](double& x, double& y) {
        if (!turned) return;
        const double t = x;
        x = -y;
        y = t;
    };
    for (RPoint& p : m.points)
        turn(p.x, p.y);
    for (RSegment& s : m.segments)
        turn(s.hx, s.hy);
    for (ROutline& o : m.outlines)
        turn(o.hx, o.hy);
    moveDrawing(doc, dx, dy);
    m.setTolerance(drawingTolerance(m));
    doc.meshType = meshType;
    return meshed(doc);
}

} // namespace

// A rectangle 0.002 thin far from the origin only along its length: 1 x
// 0.002 at (1e12, 0), whose y coordinates are carried in steps of 2^-61 or
// finer, and the same turned upright at (1e12, 0) and at (0, 1e12). The
// height bound took the coordinates' step at the drawing's farthest
// coordinate (2^-13) and refused the first, which meshes. None is refused
// for its size. The first two give at every type a mesh of counter-clockwise
// cells that the solver takes, covering the rectangle. Upright at (0, 1e12)
// the solver's sum on y coordinates that far out carries no sliver a few
// hundredths of the width across, such as the refined types make next to
// the long sides: the rough mesh is made, and a refined one is made as the
// others or refused in the solver's words.
TEST(MeshFar, ADrawingThinWhereItsCoordinatesAreFineMeshesFarOutAlongIt) {
    struct Case {
        const char* name;
        bool turned;
        double dx, dy;
        bool everyType; // made at every type, not only the rough one
    };
    const Case cases[] = {
        {"1 x 0.002 at (1e12, 0)", false, 1e12, 0.0, true},
        {"0.002 x 1 at (1e12, 0)", true, 1e12, 0.0, true},
        {"0.002 x 1 at (0, 1e12)", true, 0.0, 1e12, false},
    };
    for (const Case& c : cases) {
        for (int type = 0; type <= 4; ++type) {
            for (const int divisions : {1, 10}) {
                SCOPED_TRACE(std::string(c.name) + ", mesh type " + std::to_string(type) + ", " +
                             std::to_string(divisions) + " divisions");
                Made far = meshThinOrNarrowCavity(0.002, c.turned, divisions, c.dx, c.dy, type);
                if (!far.ok && !c.everyType && type != 3) {
                    expectRefusedForTheSolverFarOut(far);
                    continue;
                }
                ASSERT_TRUE(far.ok) << far.fail;
                RTriangleMesh& m = far.mesh;
                ASSERT_FALSE(m.cells.empty());
                // Corners 0 and 2 are opposite: the rectangle's area as its
                // corners lie.
                const double drawn =
                    std::fabs((m.points[2].x - m.points[0].x) * (m.points[2].y - m.points[0].y));
                double area = 0.0;
                for (const RCellTriangle& t : m.cells) {
                    double xs[3], ys[3];
                    for (int k = 0; k < 3; ++k) {
                        xs[k] = m.gridPoints[t.vertex[k]].x;
                        ys[k] = m.gridPoints[t.vertex[k]].y;
                    }
                    EXPECT_EQ(meshturn::exactTurn(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]), 1);
                    // About the first corner, where differences are exact.
                    area += 0.5 *
                            ((xs[1] - xs[0]) * (ys[2] - ys[0]) - (ys[1] - ys[0]) * (xs[2] - xs[0]));
                }
                EXPECT_NEAR(area, drawn, 1e-9);
                m.state = 2;
                RDocument run;
                *run.mesh = m;
                RVela vela(run.mesh.get(), run.bcCount(), run.bc.data(), run.uasCount(),
                           run.uas.data());
                EXPECT_EQ(vela.GetMeshData(), 0) << vela.errorText;
            }
        }
    }
}
