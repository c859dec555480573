// A drawing meshes alike at every size the generator takes: scaled by a
// power of ten it gives the same cells with scaled coordinates; beyond the
// sizes it takes, or with details below its tolerance, it is refused in
// words before the work; and no generation ends in a mesh that does not
// cover its domain.
#include "delaunay_support.h"
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "document/ScaleData.h"
#include "mesh/Delaunay.h"
#include "tests/mesh/scale_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace scaletest;

namespace {

struct Mesh {
    std::vector<RGridPoint> points;
    std::vector<RCellTriangle> cells;
    std::string fail;
};

// Opens `name` as Open and tarvo-run do and makes its mesh.
Mesh meshOf(const std::string& folder, const std::string& name) {
    Mesh out;
    RDocument doc;
    if (tarvo::LoadDocument(doc, folder, name) != tarvo::loadOK) {
        out.fail = "not read";
        return out;
    }
    RDelaunay& g = *doc.delaunay;
    if (g.CheckPath() != 0) {
        out.fail = "path check";
        return out;
    }
    g.clearCancel();
    g.generate({doc.meshType, doc.meshAngle});
    out.fail = g.failMessage();
    out.points = doc.mesh->gridPoints;
    out.cells = doc.mesh->cells;
    return out;
}

// Shoelace area of the cells, and the extent of the grid points.
double cellArea(const Mesh& m) {
    double a = 0.0;
    for (const RCellTriangle& c : m.cells) {
        const RGridPoint& p = m.points[c.vertex[0]];
        const RGridPoint& q = m.points[c.vertex[1]];
        const RGridPoint& r = m.points[c.vertex[2]];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5;
    }
    return a;
}

} // namespace

// The table: every power of ten from 1e-30 to 1e30 on the cavity (a unit
// square), every fifth on a conjugate-heat drawing with two regions and on a
// channel. Each scaled drawing is saved and opened as a user's would be.
TEST(MeshScale, ADrawingScaledByAPowerOfTenMeshesToTheSameCells) {
    struct Example {
        const char* file;
        int step;
    };
    for (const Example e :
         {Example{"Cavity.TVL", 1}, Example{"Conjugate.TVL", 5}, Example{"ScalarChannel.TVL", 5}}) {
        const Mesh ref = meshOf(examplesFolder(), e.file);
        ASSERT_EQ(ref.fail, "") << e.file;
        ASSERT_GT(ref.cells.size(), 100u) << e.file;
        double extent = 0.0;
        for (size_t i = 3; i < ref.points.size(); ++i)
            extent = std::max({extent, std::fabs(ref.points[i].x), std::fabs(ref.points[i].y)});
        for (int k = -30; k <= 30; k += e.step) {
            SCOPED_TRACE(std::string(e.file) + " scaled by 1e" + std::to_string(k));
            const double s = std::pow(10.0, k);
            TempFolder folder;
            ASSERT_TRUE(saveScaled(examplesFolder(), e.file, s, folder.path() + "/", "Scaled.TVL"));
            const Mesh m = meshOf(folder.path() + "/", "Scaled.TVL");
            ASSERT_EQ(m.fail, "");
            ASSERT_EQ(m.cells.size(), ref.cells.size());
            ASSERT_EQ(m.points.size(), ref.points.size());
            // The domain's area scales with s^2: the cells cover it all.
            EXPECT_NEAR(cellArea(m) / (s * s), cellArea(ref), 1e-9 * cellArea(ref));
            int differing = 0;
            for (size_t c = 0; c < ref.cells.size() && differing < 5; ++c)
                for (int j = 0; j < 3; ++j)
                    if (m.cells[c].vertex[j] != ref.cells[c].vertex[j] ||
                        m.cells[c].neighbor[j] != ref.cells[c].neighbor[j] ||
                        m.cells[c].boundary[j] != ref.cells[c].boundary[j]) {
                        ADD_FAILURE() << "cell " << c << " slot " << j;
                        ++differing;
                    }
            // The enclosing corners aside, every grid point where the
            // unscaled one lies times s, of the same kind and region.
            for (size_t i = 3; i < ref.points.size() && differing < 5; ++i) {
                const RGridPoint& a = ref.points[i];
                const RGridPoint& b = m.points[i];
                if (std::fabs(b.x / s - a.x) > 1e-9 * extent ||
                    std::fabs(b.y / s - a.y) > 1e-9 * extent || b.kind != a.kind ||
                    b.code != a.code || b.drawnPoint != a.drawnPoint) {
                    ADD_FAILURE() << "grid point " << i << " at " << b.x / s << ", " << b.y / s
                                  << " for " << a.x << ", " << a.y;
                    ++differing;
                }
            }
        }
    }
}

// Scaled by a power of two every coordinate scales without rounding, so the
// generator must give the very same cells and exactly the scaled grid
// points: any difference is a rule of its own that depends on the size
// (a start value, a bound, a length held against an area). Every example,
// the graded ones too, from 2^-100 to 2^100.
TEST(MeshScale, EveryExampleScaledByAPowerOfTwoMeshesExactlyAlike) {
    for (const char* file : {"Cavity.TVL", "Conjugate.TVL", "Cylinder.TVL", "NaturalConvection.TVL",
                             "Pipe.TVL", "ScalarChannel.TVL"}) {
        Mesh ref;
        for (const int k : {0, -100, -60, -20, 20, 60, 100}) {
            SCOPED_TRACE(std::string(file) + " scaled by 2^" + std::to_string(k));
            RDocument doc;
            ASSERT_EQ(tarvo::LoadDocument(doc, examplesFolder(), file), tarvo::loadOK);
            const double s = std::ldexp(1.0, k);
            scaleDrawing(doc, s);
            RCoord coord(500, 400);
            doc.mesh->setTolerance(updateScaleData(*doc.mesh, coord));
            RDelaunay& g = *doc.delaunay;
            ASSERT_EQ(g.CheckPath(), 0);
            g.clearCancel();
            ASSERT_TRUE(g.generate({doc.meshType, doc.meshAngle})) << g.failMessage();
            const Mesh m{doc.mesh->gridPoints, doc.mesh->cells, ""};
            if (k == 0) {
                ref = m;
                continue;
            }
            ASSERT_EQ(m.cells.size(), ref.cells.size());
            ASSERT_EQ(m.points.size(), ref.points.size());
            int differing = 0;
            for (size_t c = 0; c < ref.cells.size() && differing < 5; ++c)
                for (int j = 0; j < 3; ++j)
                    if (m.cells[c].vertex[j] != ref.cells[c].vertex[j] ||
                        m.cells[c].neighbor[j] != ref.cells[c].neighbor[j]) {
                        ADD_FAILURE() << "cell " << c << " slot " << j;
                        ++differing;
                    }
            for (size_t i = 0; i < ref.points.size() && differing < 5; ++i)
                if (m.points[i].x != ref.points[i].x * s || m.points[i].y != ref.points[i].y * s) {
                    ADD_FAILURE() << "grid point " << i << " at " << m.points[i].x / s << ", "
                                  << m.points[i].y / s << " for " << ref.points[i].x << ", "
                                  << ref.points[i].y;
                    ++differing;
                }
        }
    }
}

// A drawing of a size no mesh can be made at, or with details below its
// tolerance, is refused before the work with a message that says why;
// "This is never happened." is kept for faults of the generator itself.
TEST(MeshScale, ADrawingThatCannotBeMeshedIsRefusedInWords) {
    struct Case {
        const char* name;
        double scale;
        double cornerX; // point 1 moved there; 0 leaves it
        const char* says;
    };
    const Case cases[] = {
        {"1e-40", 1e-40, 0.0, "The drawing is only 1e-40 across"},
        {"1e-160", 1e-160, 0.0, "The drawing is only 1e-160 across"},
        {"1e-300", 1e-300, 0.0, "The drawing is only 1e-300 across"},
        {"1e40", 1e40, 0.0, "The drawing is 1e+40 across"},
        {"1e150", 1e150, 0.0, "The drawing is 1e+150 across"},
        {"corner at 1e20", 1.0, 1e20, "The drawing's details are too small against its size"},
        {"corner at 1e9", 1.0, 1e9, "The drawing's details are too small against its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, examplesFolder(), "Cavity.TVL"), tarvo::loadOK);
        scaleDrawing(doc, c.scale);
        if (c.cornerX != 0.0) doc.mesh->points[1].x = c.cornerX;
        // The tolerance as the window sets it after an edit.
        RCoord coord(500, 400);
        doc.mesh->setTolerance(updateScaleData(*doc.mesh, coord));
        RDelaunay& g = *doc.delaunay;
        ASSERT_EQ(g.CheckPath(), 0);
        g.clearCancel();
        EXPECT_FALSE(g.generate({doc.meshType, doc.meshAngle}));
        EXPECT_NE(g.failMessage().find(c.says), std::string::npos) << g.failMessage();
        EXPECT_EQ(g.failMessage().find("never happened"), std::string::npos);
        // Nothing was made.
        EXPECT_TRUE(doc.mesh->cells.empty());
    }
}

// Meshed with a tolerance far coarser than its details (a model whose
// tolerance was never set to its drawing's), the cavity scaled down once
// gave one cell, reported as made. A generation either covers the domain or
// fails with a message.
TEST(MeshScale, NoGenerationEndsInAMeshThatDoesNotCoverTheDomain) {
    for (const double s : {1e-9, 1e-10, 1e-12, 1e-20}) {
        SCOPED_TRACE(s);
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, examplesFolder(), "Cavity.TVL"), tarvo::loadOK);
        scaleDrawing(doc, s);
        doc.mesh->setTolerance(1e-10);
        RDelaunay& g = *doc.delaunay;
        ASSERT_EQ(g.CheckPath(), 0);
        g.clearCancel();
        const bool made = g.generate({doc.meshType, doc.meshAngle});
        Mesh m{doc.mesh->gridPoints, doc.mesh->cells, g.failMessage()};
        if (made) {
            EXPECT_EQ(m.fail, "");
            EXPECT_NEAR(cellArea(m), s * s, 1e-9 * s * s);
        } else {
            EXPECT_NE(m.fail, "");
            EXPECT_EQ(m.fail.find("never happened"), std::string::npos) << m.fail;
        }
    }
}

// The last guard after a generation: a mesh with a hole, a missing cell at
// its boundary or a cell twice over is no mesh of the domain.
TEST(MeshScale, TheCoverCheckFindsHolesGapsAndOverlaps) {
    using meshtest::Drawing;
    struct Case {
        const char* name;
        void (*damage)(RTriangleMesh&);
        const char* says;
    };
    const Case cases[] = {
        {"hole",
         [](RTriangleMesh& m) {
             // Unlink an interior cell from its neighbours and drop it.
             for (size_t c = 0; c < m.cells.size(); ++c) {
                 RCellTriangle& t = m.cells[c];
                 if (t.neighbor[0] < 0 || t.neighbor[1] < 0 || t.neighbor[2] < 0) continue;
                 for (int j = 0; j < 3; ++j) {
                     RCellTriangle& n = m.cells[t.neighbor[j]];
                     for (int k = 0; k < 3; ++k)
                         if (n.neighbor[k] == static_cast<int>(c)) n.neighbor[k] = -1;
                 }
                 t.vertex[1] = t.vertex[0];
                 t.vertex[2] = t.vertex[0];
                 return;
             }
         },
         "cell edges inside the domain have no cell beyond them"},
        {"gap at the boundary",
         [](RTriangleMesh& m) {
             // A boundary cell gone, its neighbours' edges marked as if on the boundary.
             for (size_t c = 0; c < m.cells.size(); ++c) {
                 RCellTriangle& t = m.cells[c];
                 if (t.boundary[0] < 0 && t.boundary[1] < 0 && t.boundary[2] < 0) continue;
                 for (int j = 0; j < 3; ++j) {
                     if (t.neighbor[j] < 0) continue;
                     RCellTriangle& n = m.cells[t.neighbor[j]];
                     for (int k = 0; k < 3; ++k)
                         if (n.neighbor[k] == static_cast<int>(c)) {
                             n.neighbor[k] = -1;
                             n.boundary[k] = 0;
                         }
                 }
                 m.cells.erase(m.cells.begin() + static_cast<long>(c));
                 return;
             }
         },
         "of the domain's area"},
        {"a cell twice over",
         [](RTriangleMesh& m) {
             RCellTriangle twin = m.cells[0];
             for (int j = 0; j < 3; ++j)
                 if (twin.neighbor[j] < 0) twin.boundary[j] = 0;
             m.cells.push_back(twin);
         },
         "of the domain's area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        d.polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 8);
        d.finish();
        RDelaunayKernel g(&d.m);
        ASSERT_EQ(g.CheckPath(), 0);
        g.meshType = 1;
        g.generate();
        ASSERT_EQ(g.failMessage, "");
        g.checkCover(); // a whole mesh passes
        ASSERT_EQ(g.failMessage, "");
        c.damage(d.m);
        g.checkCover();
        EXPECT_NE(g.failMessage.find("The mesh made does not cover the domain"), std::string::npos)
            << g.failMessage;
        EXPECT_NE(g.failMessage.find(c.says), std::string::npos) << g.failMessage;
    }
}
