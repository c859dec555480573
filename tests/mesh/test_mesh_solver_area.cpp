// A mesh that "make grid" keeps is one the solver takes: the generator's
// finishing check works each cell's area with the solver's own rounded sum,
// and a cell the solver would find without area ends the generation in words
// that say where it is and what to change, rather than "Illegal grid" at the
// start of the run.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "document/ScaleData.h"
#include "mesh/CellArea.h"
#include "mesh/Delaunay.h"
#include "mesh/DelaunayKernel.h"
#include "mesh/Orientation.h"
#include "solver/Vela.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Pt {
    double x, y;
};

// Grid points and cells, corners as given (the check reads nothing else).
RTriangleMesh cellsOf(const std::vector<Pt>& points, const std::vector<std::array<int, 3>>& cells) {
    RTriangleMesh m(0);
    for (const Pt& p : points) {
        RGridPoint g;
        g.x = p.x;
        g.y = p.y;
        m.gridPoints.push_back(g);
    }
    for (const auto& v : cells) {
        RCellTriangle c;
        for (int k = 0; k < 3; ++k) {
            c.vertex[k] = v[k];
            c.neighbor[k] = c.opposite[k] = c.boundary[k] = -1;
        }
        m.cells.push_back(c);
    }
    return m;
}

double solverArea(const RTriangleMesh& m, const RCellTriangle& c) {
    double xs[3], ys[3];
    for (int k = 0; k < 3; ++k) {
        xs[k] = m.gridPoints[c.vertex[k]].x;
        ys[k] = m.gridPoints[c.vertex[k]].y;
    }
    return meshcell::solverArea(xs, ys);
}

const double kStep12 = 0x1p-13; // the coordinates' step at 1e12

// Cells that turn counter-clockwise by the exact test but whose area the
// solver's sum on their coordinates rounds to 0: 10 long and one rounding
// step high at y = 1, and 1 long and one coordinate step high at (1e12,
// 1e12), which taken nearer the origin would do.
TEST(MeshSolverArea, ACellTheSolverFindsWithoutAreaIsNotKept) {
    struct Case {
        const char* what;
        std::vector<Pt> points;
        std::vector<std::array<int, 3>> cells;
        std::string says; // empty when the mesh is kept
    };
    const std::vector<Case> cases = {
        {"a square of two cells", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}}, ""},
        {"a rounding step high at y = 1",
         {{0, 1}, {10, 1}, {5, 1 + 0x1p-52}, {5, 2}},
         {{0, 1, 3}, {0, 1, 2}},
         "The mesh made has 1 of its 2 cells too thin for the solver, which finds no area in it "
         "(the first at (0, 1), (10, 1), (5, 1)), so it is not kept. Give the segments near "
         "there other divisions: many close boundary points facing a side of few divisions "
         "make such cells."},
        {"a coordinate step high at (1e12, 1e12)",
         {{1e12, 1e12}, {1e12 + 1, 1e12}, {1e12 + 0.5, 1e12 + kStep12}},
         {{0, 1, 2}, {0, 1, 2}},
         "The mesh made has 2 of its 2 cells too thin for the solver, which finds no area in "
         "them (the first at (1000000000000, 1000000000000), (1000000000001, 1000000000000), "
         "(1000000000000.5, 1000000000000)), so it is not kept. Move the drawing towards the "
         "origin, or give the segments near there other divisions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RTriangleMesh m = cellsOf(c.points, c.cells);
        // The cells are as the case says: counter-clockwise exactly, and
        // without area by the solver's sum where refused.
        for (const RCellTriangle& t : m.cells) {
            const RGridPoint& a = m.gridPoints[t.vertex[0]];
            const RGridPoint& b = m.gridPoints[t.vertex[1]];
            const RGridPoint& d = m.gridPoints[t.vertex[2]];
            ASSERT_EQ(meshturn::exactTurn(a.x, a.y, b.x, b.y, d.x, d.y), 1);
        }
        if (!c.says.empty()) {
            ASSERT_FALSE(meshcell::solverAccepts(solverArea(m, m.cells.back())));
        }
        RDelaunayKernel g(&m);
        g.checkTurns();
        EXPECT_EQ(g.failMessage, "");
        g.checkSolverAreas();
        EXPECT_EQ(g.failMessage, c.says);
    }
}

// examples/Cavity.TVL stretched to a channel `length` long and 1 high, its
// long sides in `along` divisions and its ends in `across`.
void channel(RDocument& doc, double length, int along, int across) {
    ASSERT_EQ(tarvo::LoadDocument(doc, std::string(TARVO_SOURCE_DIR) + "/examples/", "Cavity.TVL"),
              tarvo::loadOK);
    RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(m.segments.size(), 4u);
    for (RPoint& p : m.points)
        p.x *= length;
    for (RSegment& s : m.segments) {
        s.hx *= length;
        const bool level = m.points[s.start].y == m.points[s.end].y;
        s.division = level ? along : across;
    }
    for (ROutline& o : m.outlines) {
        o.hx *= length;
        o.area *= length;
    }
    m.setTolerance(drawingTolerance(m));
}

// A 10 x 1 channel of one division along and 100 across: the points of its
// ends face a side with none between its corners, and the graded types made
// cells so thin that the solver's sum gives them no area; "make grid" kept
// the mesh and the run stopped with "Illegal grid". At every type the mesh is
// now one the solver takes, or it is refused in words that say where.
TEST(MeshSolverArea, AChannelOfOneDivisionAlongGivesAMeshTheSolverTakesOrNone) {
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("mesh type " + std::to_string(type));
        RDocument doc;
        channel(doc, 10.0, 1, 100);
        doc.meshType = type;
        RDelaunay& g = *doc.delaunay;
        ASSERT_EQ(g.CheckPath(), 0);
        g.clearCancel();
        const bool made = g.generate({doc.meshType, doc.meshAngle});
        const RTriangleMesh& m = *doc.mesh;
        if (!made) {
            EXPECT_EQ(g.failMessage().rfind("The mesh made has ", 0), 0u) << g.failMessage();
            EXPECT_NE(g.failMessage().find("too thin for the solver, which finds no area in"),
                      std::string::npos)
                << g.failMessage();
            EXPECT_NE(g.failMessage().find("(the first at ("), std::string::npos);
            EXPECT_NE(g.failMessage().find("other divisions"), std::string::npos);
            continue;
        }
        ASSERT_FALSE(m.cells.empty());
        int refused = 0;
        for (const RCellTriangle& c : m.cells)
            if (!meshcell::solverAccepts(solverArea(m, c))) ++refused;
        EXPECT_EQ(refused, 0);
        doc.mesh->state = 2;
        RVela vela(doc.mesh.get(), doc.bcCount(), doc.bc.data(), doc.uasCount(), doc.uas.data());
        EXPECT_EQ(vela.GetMeshData(), 0) << vela.errorText;
    }
}

} // namespace
