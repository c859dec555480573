// Drawings whose points are joined more than once, as documents may hold
// them: the inside test walks every closed chain whatever its first two
// segments, and "make grid" refuses in words what cannot be meshed (a region
// of no area, a region held twice) before the work.
#include "document/Document.h"
#include "document/DocumentIO.h"
#include "mesh/Delaunay.h"
#include "mesh/OutlineNesting.h"

#include "tests/mesh/make_grid_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string dataFolder() {
    return std::string(TARVO_SOURCE_DIR) + "/tests/mesh/data/";
}

void load(RDocument& doc, const char* name) {
    ASSERT_EQ(tarvo::LoadDocument(doc, dataFolder(), name), tarvo::loadOK) << name;
}

// The document as the reader gives it, before Open makes its outlines the
// drawing's faces: what make grid may still be handed in memory.
void read(RDocument& doc, const char* name) {
    std::ifstream in(dataFolder() + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    ASSERT_EQ(tarvo::ReadDocumentText(doc, s), tarvo::loadOK) << name;
}

// lens-hanging.TVL: a 4 x 4 box (outline 0) holding the triangle (1, 1),
// (3, 1), (2, 3) (outline 1, without the lens) and an eye of two arcs of
// radius 0.8 from its top corner (2, 3) down to (2, 2), two divisions each
// (outline 2). Each arc is walked through its middle, the sagitta 0.8 -
// sqrt(0.8^2 - 0.5^2) off the chord x = 2.
const double kSagitta = 0.8 - std::sqrt(0.39);

bool inLens(double x, double y) {
    // The four-cornered shape (2, 3), (2 +- s, 2.5), (2, 2).
    return y > 2.0 && y < 3.0 && std::fabs(x - 2.0) < kSagitta * (1.0 - 2.0 * std::fabs(y - 2.5));
}
bool inTriangle(double x, double y) {
    return y > 1.0 && y < 3.0 && std::fabs(x - 2.0) < (3.0 - y) / 2.0;
}

} // namespace

// Outlines whose first two segments join the same two points, in both
// senses: the inside test and the walked area go round the chain from the
// point where it closes, so the triangle without the lens and the lens
// itself hold what they enclose, with the areas of their shapes.
TEST(JoinedTwice, TheInsideTestWalksAChainThatStartsWithALens) {
    RDocument doc;
    load(doc, "lens-hanging.TVL");
    RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(m.outlines.size(), 3u);
    ASSERT_EQ(m.outlines[1].segments, (std::vector<int>{8, 7, 5, 4, 6}));
    ASSERT_EQ(m.outlines[2].segments, (std::vector<int>{8, 7}));
    struct Case {
        std::vector<int> segments;
        double area;
    };
    const double lens = kSagitta; // chord 1 times the two sagittas over 2
    const Case cases[] = {
        {{8, 7, 5, 4, 6}, 2.0 - lens},
        {{7, 8, 6, 4, 5}, 2.0 - lens}, // the same face the other way round
        {{8, 7}, lens},
        {{7, 8}, lens},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.segments));
        m.outlines[1].segments = c.segments;
        const bool triangle = c.segments.size() > 2;
        std::vector<double> xs, ys;
        ASSERT_TRUE(m.outlineWalk(1, xs, ys));
        EXPECT_EQ(xs.size(), triangle ? 8u : 5u);
        EXPECT_NEAR(std::fabs(OutlineWalkedArea(m, 1)), c.area, 1e-12);
        bool inside = false;
        ASSERT_NO_THROW(inside = m.isInbound(2.0, 1.5, 1));
        EXPECT_EQ(inside, triangle);
        ASSERT_NO_THROW(inside = m.isInbound(2.0, 2.5, 1));
        EXPECT_EQ(inside, !triangle);
        ASSERT_NO_THROW(inside = m.isInbound(0.5, 3.5, 1));
        EXPECT_FALSE(inside);
    }
    // A list that is no closed chain from either end still raises.
    m.outlines[1].segments = {8, 7, 5, 4};
    EXPECT_THROW(m.isInbound(2.0, 1.5, 1), std::out_of_range);
}

// "make grid" on the hanging lens (the drawing ended in "outline walk does
// not return to its start point"): a mesh of the whole box, every cell
// counter-clockwise, and each cell's and interior grid point's region the
// region of the outline really around it.
TEST(JoinedTwice, MakeGridMeshesALensHangingFromACornerWithItsRegions) {
    RDocument doc;
    load(doc, "lens-hanging.TVL");
    RTriangleMesh& m = *doc.mesh;
    m.outlines[0].region = 1;
    m.outlines[1].region = 2;
    m.outlines[2].region = 3;
    const meshtest::Made made = meshtest::meshDocument(doc);
    ASSERT_TRUE(made.ok) << made.fail;
    ASSERT_EQ(made.fail, "");
    ASSERT_FALSE(m.cells.empty());
    auto expected = [](double x, double y) { return inLens(x, y) ? 3 : inTriangle(x, y) ? 2 : 1; };
    double area = 0.0;
    int counts[4] = {};
    const ROutlineNesting nesting(m);
    for (size_t c = 0; c < m.cells.size(); ++c) {
        const RCellTriangle& t = m.cells[c];
        const RGridPoint& a = m.gridPoints[static_cast<size_t>(t.vertex[0])];
        const RGridPoint& b = m.gridPoints[static_cast<size_t>(t.vertex[1])];
        const RGridPoint& d = m.gridPoints[static_cast<size_t>(t.vertex[2])];
        const double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        EXPECT_GT(twice, 0.0) << "cell " << c;
        area += twice / 2.0;
        const double x = (a.x + b.x + d.x) / 3.0, y = (a.y + b.y + d.y) / 3.0;
        const int k = nesting.innermost(m, x, y);
        ASSERT_GE(k, 0) << "cell " << c;
        const int region = m.outlines[static_cast<size_t>(k)].region;
        EXPECT_EQ(region, expected(x, y)) << "cell " << c << " at " << x << ", " << y;
        ++counts[region];
    }
    EXPECT_NEAR(area, 16.0, 1e-9);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
    EXPECT_GT(counts[3], 0);
    for (size_t i = 3; i < m.gridPoints.size(); ++i) {
        const RGridPoint& g = m.gridPoints[i];
        if (g.kind != 1) continue;
        EXPECT_EQ(g.code, expected(g.x, g.y)) << "grid point " << i;
    }
}

// A region whose sides lie on one another where the mesh places its points
// (an undivided arc over a straight segment, as lens-flat.TVL has it, two
// straight segments, two undivided arcs): refused in words that name its
// segments, before any mesh is made. lens-flat.TVL ended in "This is never
// happened.".
TEST(JoinedTwice, MakeGridRefusesARegionOfNoAreaNamingItsSegments) {
    struct Case {
        const char* name;
        double radius8; // segment 8, straight in the file
        double radius7; // segment 7, an arc of one division in the file
        const char* advice;
    };
    const Case cases[] = {
        {"arc over a straight segment", 0.0, -0.8, "Give its arcs two or more divisions"},
        {"two straight segments", 0.0, 0.0, "Delete one of those segments."},
        {"two undivided arcs", 0.8, -0.8, "Give its arcs two or more divisions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        load(doc, "lens-flat.TVL");
        RTriangleMesh& m = *doc.mesh;
        ASSERT_EQ(m.segments.size(), 9u);
        ASSERT_EQ(m.segments[7].division, 1);
        m.segments[7].radius = c.radius7;
        m.segments[8].radius = c.radius8;
        m.segments[8].division = c.radius8 != 0.0 ? 1 : 2;
        const meshtest::Made made = meshtest::meshDocument(doc);
        EXPECT_FALSE(made.ok);
        EXPECT_NE(made.fail.find("The region of segments 7 and 8 has no area"), std::string::npos)
            << made.fail;
        EXPECT_NE(made.fail.find(c.advice), std::string::npos) << made.fail;
        EXPECT_EQ(made.fail.find("never happened"), std::string::npos) << made.fail;
        EXPECT_TRUE(m.cells.empty());
    }
}

// A document holding two outlines over the same segments (as an older
// Delete wrote them: merge.TVL with its straight segment deleted, the region
// between the half circle and the 2.5 arc missing, so its cells would take
// the box's region): refused in words that name the outlines, before any
// mesh is made; the document stays as it was read.
TEST(JoinedTwice, MakeGridRefusesTwinOutlinesNamingThem) {
    RDocument doc;
    read(doc, "twins.TVL");
    RTriangleMesh& m = *doc.mesh;
    ASSERT_EQ(m.outlines.size(), 3u);
    const std::vector<ROutline> before = m.outlines;
    const meshtest::Made made = meshtest::meshDocument(doc);
    EXPECT_FALSE(made.ok);
    EXPECT_NE(made.fail.find("Outlines 1 and 2 (regions 2 and 4"), std::string::npos) << made.fail;
    EXPECT_NE(made.fail.find("hold the same segments, 4 and 6"), std::string::npos) << made.fail;
    EXPECT_EQ(made.fail.find("never happened"), std::string::npos) << made.fail;
    EXPECT_TRUE(m.cells.empty());
    ASSERT_EQ(m.outlines.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(m.outlines[k].segments, before[k].segments);
        EXPECT_EQ(m.outlines[k].region, before[k].region);
    }
    // With the missing region in place of one twin, the same drawing meshes.
    m.outlines[2].segments = {6, 5};
    const meshtest::Made mended = meshtest::meshDocument(doc);
    EXPECT_TRUE(mended.ok) << mended.fail;
    EXPECT_FALSE(m.cells.empty());
}
