/*
 * Builds solvers on small triangle meshes and checks what the constructor sets up, what
 * GetMeshData imports and when it refuses. Construction takes counts and tables from the mesh and
 * arguments; GetMeshData then fills cells, faces and node rings, so geometry may be read only
 * after it returns 0. Most tests share a square of four triangles meeting at a centre node,
 * numbered bottom, right, top, left, whose numbers can be worked out by hand. Refusals are
 * provoked by spoiling the mesh before the solver is built, or by shrinking it afterwards.
 */
#include "solver/Vela.h"
#include "solver_mesh_support.h"

#include "equation/EquationEval.h"
#include "mesh/TriangleGradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace testmesh;

namespace {

// The boundary table and scalar list are locals that are gone on return, so tests reading bc or
// phiOmega afterwards also show that the solver keeps its own copies. The mesh is passed as a raw
// pointer and has to outlive the solver. GetMeshData is left to the caller.
std::unique_ptr<RVela> makeSolver(RTriangleMesh* m, int nScalars = 0) {
    std::vector<RBC> table(5);
    std::vector<RUAS> scalars(static_cast<std::size_t>(nScalars));
    for (RBC& b : table) {
        b.flow.expr[0] = "1.5"; // texts are not carried into the solver
        if (nScalars > 0) b.phi = std::make_shared<std::vector<RBoundarySet>>(nScalars);
    }
    // Gives 0.25, 0.5 and so on, so that each scalar's value can be told from the others.
    for (int k = 0; k < nScalars; ++k)
        scalars[k].omega = 0.25 * (k + 1);
    return std::make_unique<RVela>(m, static_cast<int>(table.size()), table.data(), nScalars,
                                   scalars.data());
}

// Length of an inner edge of the square, from a corner such as (0,0) to the centre (1,1).
const double r2 = std::sqrt(2.0);

} // namespace

// The counts are ready before GetMeshData runs. Four triangles have twelve edge sides; the four on
// the boundary count once and the other eight pair up into four, which makes eight faces.
TEST(VelaConstruction, CountsCopiesAndReservedNames) {
    auto m = fourTriangleSquare();
    auto s = makeSolver(m.get(), 2);
    EXPECT_EQ(s->nCell, 4);
    EXPECT_EQ(s->nNode, 5);
    EXPECT_EQ(s->nFace, 8); // four inner edges, four boundary edges
    EXPECT_EQ(s->nSegment, 4);
    EXPECT_EQ(s->nBC, 5);
    ASSERT_EQ(s->bc.size(), 5u);
    EXPECT_TRUE(s->bc[0].flow.expr[0].empty());
    ASSERT_TRUE(s->bc[0].phi);
    EXPECT_EQ(s->bc[0].phi->size(), 2u);
    EXPECT_EQ(s->nUAS, 2);
    EXPECT_DOUBLE_EQ(s->phiOmega[1], 0.5);
    EXPECT_EQ(s->cell[0].cur.phi.size(), 2u);
    EXPECT_EQ(s->cell[3].cur.dphidy.size(), 2u);
    EXPECT_EQ(s->cell[3].prev.phiCons.size(), 2u);
    ASSERT_EQ(s->cellRows.size(), s->cell.size());
    EXPECT_EQ(s->cellRows[3].phiCoef[4].size(), 2u);
    EXPECT_DOUBLE_EQ(s->heatBalanceDen, 1.0);
    EXPECT_DOUBLE_EQ(s->rate, 1.0);
    // Scalar names exist only with scalars.
    auto names = [](const RVela& v) {
        std::vector<std::string> n;
        for (const RReserved& r : v.eval->reserved)
            n.push_back(r.name);
        return n;
    };
    const auto with = names(*s);
    EXPECT_NE(std::find(with.begin(), with.end(), "PHI"), with.end());
    // Scalars add five names to the 24 that always exist. These are exact totals, so adding a
    // reserved name means changing both numbers.
    EXPECT_EQ(with.size(), 29u);
    auto plain = makeSolver(m.get(), 0);
    const auto without = names(*plain);
    EXPECT_EQ(std::find(without.begin(), without.end(), "PHI"), without.end());
    EXPECT_EQ(without.size(), 24u);
    EXPECT_EQ(plain->eval->groups[3].allowedCode, 10);
    EXPECT_EQ(plain->eval->groups[9].allowedCode, 19);
}

// The equation is compiled once without reference to a cell; SetCellVarAddress then points its
// names at one cell's values, and calculate writes the result straight into that cell's rho.
// Scalars count from one in equation text, so phi{1} reads phi[0].
TEST(VelaConstruction, BoundCellIsWhatEquationsRead) {
    auto m = fourTriangleSquare();
    auto s = makeSolver(m.get(), 1);
    // The import has to come first because the equation reads x and region from the cell.
    ASSERT_EQ(s->GetMeshData(), 0);
    s->timeNew = 2.5;
    s->cell[2].cur.T = 40.0;
    s->cell[2].cur.phi[0] = 3.0;
    REquationEval& e = *s->eval;
    e.currentGroup = 0;
    e.compile({"rho = 1000 - 0.1*T + x + time + phi{1} + region"});
    ASSERT_EQ(e.errorCount, 0);
    s->SetCellVarAddress(2);
    e.currentGroup = 0;
    e.calculate();
    // centroid x of the top cell is (2 + 0 + 1)/3 = 1, region 0
    EXPECT_NEAR(s->cell[2].cur.rho, 1000 - 4.0 + 1.0 + 2.5 + 3.0, 1e-12);
}

// Edge k lies opposite corner k and its normal points out of the cell. In the bottom cell, edge 2
// therefore joins corners 0 and 1 along the base, with normal (0,-1) and length 2. The length
// scale is the square root of the area.
TEST(VelaMeshImport, GeometryOfFourTriangles) {
    auto m = fourTriangleSquare();
    auto s = makeSolver(m.get());
    ASSERT_EQ(s->GetMeshData(), 0) << s->errorText;
    for (int c = 0; c < 4; ++c) {
        EXPECT_DOUBLE_EQ(s->cell[c].area, 1.0) << c;
        EXPECT_DOUBLE_EQ(s->cell[c].lengthScale, 1.0) << c;
        EXPECT_EQ(s->cell[c].region, 0);
    }
    EXPECT_TRUE(s->flowSolved);
    // Bottom cell: corners (0,0), (2,0), (1,1).
    const RVelaCell& c0 = s->cell[0];
    EXPECT_DOUBLE_EQ(c0.x, 1.0);
    EXPECT_DOUBLE_EQ(c0.y, 1.0 / 3.0);
    EXPECT_NEAR(c0.normal[2][0], 0.0, 1e-15);
    EXPECT_NEAR(c0.normal[2][1], -1.0, 1e-15);
    EXPECT_NEAR(c0.normal[0][0], 1 / r2, 1e-15);
    EXPECT_NEAR(c0.normal[0][1], 1 / r2, 1e-15);
    EXPECT_NEAR(c0.normal[1][0], -1 / r2, 1e-15);
    EXPECT_NEAR(c0.normal[1][1], 1 / r2, 1e-15);
    EXPECT_DOUBLE_EQ(c0.edgeLength[2], 2.0);
    EXPECT_NEAR(c0.edgeLength[0], r2, 1e-15);
    EXPECT_EQ(c0.neighbor[0], 1);
    EXPECT_EQ(c0.neighbor[1], 3);
    EXPECT_EQ(c0.neighbor[2], -1);
    EXPECT_EQ(c0.bcCode[2], 1); // bottom segment's code
    EXPECT_EQ(s->cell[1].bcCode[2], 2);
    EXPECT_EQ(c0.nbEdge[0], 1); // in cell 1 the shared edge is opposite corner 1
    // Faces: every edge once, owned by the first cell, normal out of the owner.
    EXPECT_EQ(c0.face[0], 0);
    EXPECT_EQ(c0.face[1], 1);
    EXPECT_EQ(c0.face[2], 2);
    EXPECT_EQ(s->cell[1].face[1], 0);
    EXPECT_EQ(s->cell[3].face[0], 1);
    int boundary = 0;
    // Checks the links both ways: a face names its owner and the edge there, and that edge has to
    // name the face again. Normal and length must be those of the owner's edge.
    for (int f = 0; f < s->nFace; ++f) {
        const RVelaFace& fc = s->face[f];
        const RVelaCell& own = s->cell[fc.cell];
        EXPECT_EQ(own.face[fc.edge], f);
        EXPECT_DOUBLE_EQ(fc.normal[0], own.normal[fc.edge][0]);
        EXPECT_DOUBLE_EQ(fc.length, own.edgeLength[fc.edge]);
        // A boundary face has no second cell, so the owner's weight is 0 and the whole weight goes
        // to the other side.
        if (fc.neighbor < 0) {
            ++boundary;
            EXPECT_DOUBLE_EQ(fc.weight[0], 0.0);
            EXPECT_DOUBLE_EQ(fc.weight[1], 1.0);
        } else {
            // Faces are numbered while going through the cells in order, so the owner is the cell
            // with the lower index.
            EXPECT_GT(fc.neighbor, fc.cell);
            EXPECT_EQ(s->cell[fc.neighbor].face[fc.nbEdge], f);
            EXPECT_DOUBLE_EQ(fc.weight[0], 0.5);
        }
    }
    EXPECT_EQ(boundary, 4);
    // Face 0 joins corners 1 and 2 of cell 0: nodes 1 and 4.
    EXPECT_EQ(s->face[0].node[0], 1);
    // Edge 0 runs from corner 1 to corner 2, and the face keeps that order.
    EXPECT_EQ(s->face[0].node[1], 4);
}

// A node's cells are listed counter-clockwise, and corner[i] tells which corner of cellList[i] the
// node is. Both lists must stay in step. An inner node is marked -1 and a boundary node 0, and the
// node's area is the sum of its cells' areas.
TEST(VelaMeshImport, NodeRings) {
    auto m = fourTriangleSquare();
    auto s = makeSolver(m.get());
    ASSERT_EQ(s->GetMeshData(), 0);
    // The centre: a closed walk, starting from where the first walk stopped.
    const RVelaNode& centre = s->node[4];
    EXPECT_EQ(centre.interior, -1);
    EXPECT_EQ(centre.cellList, (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(centre.corner, (std::vector<int32_t>{2, 2, 2, 2}));
    EXPECT_DOUBLE_EQ(centre.area, 4.0);
    // A corner of the square: from boundary to boundary.
    const RVelaNode& corner = s->node[0];
    EXPECT_EQ(corner.interior, 0);
    // The walk starts at the cell on the bottom boundary and ends at the one on the left; the node
    // is corner 0 of the first and corner 1 of the second.
    EXPECT_EQ(corner.cellList, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(corner.corner, (std::vector<int32_t>{0, 1}));
    EXPECT_DOUBLE_EQ(corner.area, 2.0);
    EXPECT_DOUBLE_EQ(s->nodeXY[4][0], 1.0);
}

// With no neighbours at all, every face is a boundary face and every node ring holds one cell. The
// area of 0.5 gives a length scale of sqrt(0.5), and the only region, 1002, is solid, so no flow
// is solved.
TEST(VelaMeshImport, SingleCell) {
    auto m = std::make_unique<RTriangleMesh>(30);
    addOutline(*m, {{0, 0}, {1, 0}, {0, 1}}, 1002);
    setMesh(*m, {{0, 0}, {1, 0}, {0, 1}}, {{{0, 1, 2}}}, [](double, double) { return -1; });
    auto s = makeSolver(m.get());
    EXPECT_EQ(s->nFace, 3);
    ASSERT_EQ(s->GetMeshData(), 0);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(s->face[f].neighbor, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->node[i].nCell, 1);
        EXPECT_EQ(s->node[i].interior, 0);
    }
    EXPECT_DOUBLE_EQ(s->cell[0].area, 0.5);
    EXPECT_NEAR(s->cell[0].lengthScale, 1.0 / r2, 1e-15);
    EXPECT_EQ(s->cell[0].region, 1002);
    EXPECT_DOUBLE_EQ(s->cell[0].regionValue, 1002.0);
    EXPECT_FALSE(s->flowSolved);
}

// A cell takes the region of the smallest outline around its centroid. The islands measure 1 by
// 0.25 against the square's area of 4 and enclose (1, 1/3) but not the right cell's centroid (5/3,
// 1), so only the bottom cell changes.
TEST(VelaMeshImport, RegionOfSmallestOutline) {
    struct Case {
        const char* name;
        std::vector<int> regions; // outline 0 is the square, further ones the island
        int bottomRegion;
        int rightRegion;
        bool flowSolved;
    };
    // Codes from 1000 up act as solid here and smaller ones from 0 as fluid; one fluid cell is
    // enough to set flowSolved. Without any outline the region is -1, which does not count as
    // fluid.
    const std::vector<Case> cases = {
        {"island wins by its smaller area", {0, 1001}, 1001, 0, true},
        {"equal areas: the first one", {0, 5, 7}, 5, 0, true},
        {"fluid met on the way sets the flow", {1000, 3, 1004}, 3, 1000, true},
        {"solid only", {1000, 1001}, 1001, 1000, false},
        {"no outline", {}, -1, -1, false},
    };
    for (const Case& k : cases) {
        auto m = fourTriangleSquare();
        // Drops the outline that comes with the square, so that the case's list alone decides the
        // regions.
        m->outlines.clear();
        if (!k.regions.empty()) {
            m->outlines.push_back(fourTriangleSquare(k.regions[0])->outlines[0]);
            // Islands around the bottom cell's centroid (1, 1/3), listed
            // counter-clockwise and clockwise.
            for (std::size_t i = 1; i < k.regions.size(); ++i)
                addOutline(*m,
                           i % 2 ? std::vector<std::array<double, 2>>{{0.5, 0.25},
                                                                      {1.5, 0.25},
                                                                      {1.5, 0.5},
                                                                      {0.5, 0.5}}
                                 : std::vector<std::array<double, 2>>{{0.5, 0.25},
                                                                      {0.5, 0.5},
                                                                      {1.5, 0.5},
                                                                      {1.5, 0.25}},
                           k.regions[i]);
        }
        auto s = makeSolver(m.get());
        ASSERT_EQ(s->GetMeshData(), 0) << k.name;
        EXPECT_EQ(s->cell[0].region, k.bottomRegion) << k.name;
        EXPECT_EQ(s->cell[1].region, k.rightRegion) << k.name;
        EXPECT_EQ(s->flowSolved, k.flowSolved) << k.name;
    }
}

// GetMeshData returns 1 for a clockwise cell and 2 for the other faults, and leaves a text in both
// cases. Grid points 0 to 2 belong to the enclosing triangle, so node n is grid point n + 3 and a
// cell may not use a corner below 3.
TEST(VelaMeshImport, IllegalMeshIsRefused) {
    struct Case {
        const char* name;
        std::function<void(RTriangleMesh&)> spoil;
        int result;
    };
    const std::vector<Case> cases = {
        {"corner is an enclosing-triangle point",
         [](RTriangleMesh& m) { m.cells[1].vertex[0] = 2; }, 2},
        {"corner beyond the grid", [](RTriangleMesh& m) { m.cells[2].vertex[2] = 99; }, 2},
        {"neighbour beyond the cells", [](RTriangleMesh& m) { m.cells[0].neighbor[2] = 4; }, 2},
        {"neighbour is the cell itself", [](RTriangleMesh& m) { m.cells[0].neighbor[2] = 0; }, 2},
        {"one-sided link", [](RTriangleMesh& m) { m.cells[0].neighbor[2] = 2; }, 2},
        {"link to a cell not sharing the edge",
         [](RTriangleMesh& m) {
             // The link is entered on both sides so that it passes as mutual. Bottom and top cells
             // share only the centre node, so just the comparison of edge ends can refuse it.
             m.cells[0].neighbor[0] = 2;
             m.cells[2].neighbor[1] = 0;
         },
         2},
        {"segment beyond the drawing", [](RTriangleMesh& m) { m.cells[0].boundary[2] = 9; }, 2},
        {"cell without area",
         [](RTriangleMesh& m) {
             // Moves the centre node onto the bottom edge, which flattens the bottom cell to zero
             // area.
             m.gridPoints[7].x = 1.0;
             m.gridPoints[7].y = 0.0;
         },
         2},
        {"clockwise cell",
         [](RTriangleMesh& m) {
             // Neighbour, boundary and opposite entries are swapped along with the corners, so
             // each stays with its edge and the turning direction is what is wrong.
             RCellTriangle& c = m.cells[0];
             std::swap(c.vertex[0], c.vertex[1]);
             std::swap(c.neighbor[0], c.neighbor[1]);
             std::swap(c.boundary[0], c.boundary[1]);
             std::swap(c.opposite[0], c.opposite[1]);
         },
         1},
        {"coordinate not a number", [](RTriangleMesh& m) { m.gridPoints[4].x = std::nan(""); }, 2},
    };
    for (const Case& k : cases) {
        auto m = fourTriangleSquare();
        k.spoil(*m);
        auto s = makeSolver(m.get());
        EXPECT_EQ(s->GetMeshData(), k.result) << k.name;
        EXPECT_FALSE(s->errorText.empty()) << k.name;
        if (k.result == 1) {
            EXPECT_EQ(s->errorText, "Illegal triangle definition (must be counter-clockwise)");
        }
    }
    // The mesh changed after the solver was built.
    auto m = fourTriangleSquare();
    auto s = makeSolver(m.get());
    // The solver was sized for four cells, so importing three has to fail instead of leaving its
    // arrays half filled.
    m->cells.pop_back();
    EXPECT_NE(s->GetMeshData(), 0);
}

// The gradient of the linear function through three corners is exact for a plane: slopes 3 and -2
// come back and the constant 7 drops out.
TEST(VelaMeshImport, GradientOfPlane) {
    const double x[3] = {0.0, 2.0, 0.5};
    const double y[3] = {0.0, 0.3, 1.7};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = 3.0 * x[i] - 2.0 * y[i] + 7.0;
    double gx = 0, gy = 0;
    gradient(x, y, f, gx, gy);
    EXPECT_NEAR(gx, 3.0, 1e-13);
    EXPECT_NEAR(gy, -2.0, 1e-13);
    // Three points on a line span no area to divide by. The result is then zero, written over the
    // slopes left from the call above.
    const double cx[3] = {0.0, 1.0, 2.0};
    const double cy[3] = {0.0, 1.0, 2.0};
    gradient(cx, cy, f, gx, gy);
    EXPECT_EQ(gx, 0.0);
    EXPECT_EQ(gy, 0.0);
    // isubsc gives the position of a node among a cell's three corners, and 3 when it is not
    // there.
    const int32_t t[3] = {4, 7, 9};
    EXPECT_EQ(isubsc(t, 9), 2);
    EXPECT_EQ(isubsc(t, 5), 3);
}

TEST(VelaMeshImport, RandomlyBrokenMeshesAreRefusedOrImported) {
    // A 3x3 grid of squares, two triangles each, then one random fault per
    // round. Every outcome must be a clean import or a refusal; the sanitizers
    // watch for anything written or read out of bounds.
    std::vector<std::array<double, 2>> nodes;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 3; ++i)
            nodes.push_back({double(i), double(j)});
    std::vector<std::array<int, 3>> tris;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Nodes are numbered in rows of four, so a + 1 is to the right, a + 4 above and a + 5
            // diagonal. Both triangles run counter-clockwise and share the diagonal, giving 18
            // cells on 16 nodes.
            const int a = j * 4 + i;
            tris.push_back({a, a + 1, a + 5});
            tris.push_back({a, a + 5, a + 4});
        }
    // The fixed seed repeats the same faults on every run, so a failing round can be found again
    // by its number.
    std::mt19937 rng(12345);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        auto m = std::make_unique<RTriangleMesh>(30);
        addOutline(*m, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 0);
        setMesh(*m, nodes, tris, [](double, double) { return 0; });
        const int nc = static_cast<int>(m->cells.size());
        const int faults = 1 + static_cast<int>(rng() % 3);
        for (int f = 0; f < faults; ++f) {
            RCellTriangle& c = m->cells[rng() % nc];
            const int k = static_cast<int>(rng() % 3);
            // Ranges from -8 to 31, which covers negative, valid and too large indices for 18
            // cells and 19 grid points. Some faults are therefore harmless and the import
            // succeeds.
            const int v = static_cast<int>(rng() % 40) - 8;
            switch (rng() % 4) {
            case 0:
                c.vertex[k] = v;
                break;
            case 1:
                c.neighbor[k] = v;
                break;
            case 2:
                c.boundary[k] = v;
                break;
            default:
                // Skips the three enclosing-triangle points, so a real node moves, to an x between
                // -2 and 7.75.
                m->gridPoints[3 + rng() % nodes.size()].x = v * 0.25;
                break;
            }
        }
        auto s = makeSolver(m.get());
        const int result = s->GetMeshData();
        ASSERT_TRUE(result == 0 || result == 1 || result == 2) << round;
        // After a refusal the arrays may be only partly filled, so nothing beyond the error text
        // is checked.
        if (result != 0) {
            ++refused;
            EXPECT_FALSE(s->errorText.empty());
            continue;
        }
        // The neighbour has no lower check because a boundary face holds a negative index there.
        for (const RVelaFace& f : s->face) {
            ASSERT_GE(f.cell, 0);
            ASSERT_LT(f.cell, s->nCell);
            ASSERT_LT(f.neighbor, s->nCell);
        }
        for (const RVelaNode& nd : s->node)
            EXPECT_EQ(nd.nCell, int(nd.cellList.size()));
    }
    // Guards the test itself: if more than a third of the rounds were not refused, the random
    // faults would hardly be reaching the checks.
    EXPECT_GT(refused, 1000);
}

// The owner's weight is the neighbour's area over the sum of both: 1.0 / (0.5 + 1.0) = 2/3 for the
// smaller bottom cell.
TEST(VelaMeshImport, SmallerCellWeighsMoreAndRadiusFactors) {
    auto m = fourTriangleSquare();
    m->gridPoints[7].y = 0.5; // centre node down to (1, 0.5)
    auto s = makeSolver(m.get());
    ASSERT_EQ(s->GetMeshData(), 0);
    EXPECT_DOUBLE_EQ(s->cell[0].area, 0.5);
    EXPECT_DOUBLE_EQ(s->cell[1].area, 1.0);
    const RVelaFace& f = s->face[s->cell[0].face[0]]; // bottom (owner) - right
    ASSERT_EQ(f.neighbor, 1);
    EXPECT_DOUBLE_EQ(f.weight[0], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(f.weight[1], 1.0 / 3.0);
    // Face 0 joins (2,0) and (1,0.5); the bottom cell's centroid is (1, 1/6).
    EXPECT_DOUBLE_EQ(s->faceFactor(0), 1.0);
    // The factors follow method at the time of the call, with no new import. A face uses the mean
    // of its end nodes, here (0 + 0.5) / 2 = 0.25 along y and (2 + 1) / 2 = 1.5 along x; a cell
    // uses its centroid.
    s->method = 1; // radius along y
    EXPECT_DOUBLE_EQ(s->faceFactor(0), 0.25);
    EXPECT_DOUBLE_EQ(s->cellFactor(0), 0.5 / 3.0);
    s->method = 2; // radius along x
    EXPECT_DOUBLE_EQ(s->faceFactor(0), 1.5);
    EXPECT_DOUBLE_EQ(s->cellFactor(0), 1.0);
}
