// The words "make grid" refuses a region of no area with: they name the
// region's segments, but only the first few of a long region, so that a flat
// shape of a thousand sides gives a short message box that still says where
// to look.
#include "document/Document.h"
#include "mesh/Delaunay.h"
#include "mesh/OutlineFaults.h"
#include "mesh/TriangleMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int addPoint(RTriangleMesh& m, double x, double y) {
    RPoint p;
    p.x = x;
    p.y = y;
    m.points.push_back(p);
    return static_cast<int>(m.points.size()) - 1;
}

int addSegment(RTriangleMesh& m, int a, int b, double radius, int type) {
    RSegment s;
    s.start = a;
    s.end = b;
    s.radius = radius;
    s.type = type;
    s.division = radius != 0.0 ? 1 : 2;
    const RPoint& pa = m.points[static_cast<size_t>(a)];
    const RPoint& pb = m.points[static_cast<size_t>(b)];
    s.hx = (pa.x + pb.x) / 2;
    s.hy = (pa.y + pb.y) / 2;
    m.segments.push_back(s);
    const int k = static_cast<int>(m.segments.size()) - 1;
    m.points[static_cast<size_t>(a)].segments.push_back(k);
    m.points[static_cast<size_t>(b)].segments.push_back(k);
    return k;
}

// A box of Outline segments 0 to 3 around a flat shape of 2 * steps inner
// borders: a zigzag of points (i, i mod 2) joined by undivided arcs of
// radius 1 and by straight segments, the region walked out along the arcs
// and back along the straight ones. The mesh places no point inside an
// undivided arc, so the region's sides lie on one another: segments 4 to
// 4 + 2 * steps - 1, no area.
void flatZigzag(RTriangleMesh& m, int steps) {
    const int c0 = addPoint(m, -1, -1), c1 = addPoint(m, steps + 1, -1),
              c2 = addPoint(m, steps + 1, 2), c3 = addPoint(m, -1, 2);
    ROutline box;
    box.segments = {addSegment(m, c0, c1, 0, 1), addSegment(m, c1, c2, 0, 1),
                    addSegment(m, c2, c3, 0, 1), addSegment(m, c3, c0, 0, 1)};
    box.region = 1;
    box.area = (steps + 2) * 3.0;
    box.hx = steps / 2.0;
    box.hy = 0.5;
    std::vector<int> zig;
    for (int i = 0; i <= steps; ++i)
        zig.push_back(addPoint(m, i, i % 2));
    std::vector<int> arcs, straight;
    for (int i = 0; i < steps; ++i)
        arcs.push_back(addSegment(m, zig[i], zig[i + 1], 1.0, 0));
    for (int i = 0; i < steps; ++i)
        straight.push_back(addSegment(m, zig[i], zig[i + 1], 0.0, 0));
    ROutline flat;
    flat.segments = arcs;
    flat.segments.insert(flat.segments.end(), straight.rbegin(), straight.rend());
    flat.region = 2;
    flat.hx = steps / 2.0;
    flat.hy = 0.5;
    m.outlines = {box, flat};
    for (auto& p : m.points)
        p.group = 0;
    m.groupCount = 1;
}

const char* const kTail = " has no area: its sides lie on one another where the mesh places its "
                          "points, so no cell can be made there. Give its arcs two or more "
                          "divisions, or delete one of those segments.";

} // namespace

// Short regions are named whole, in the words they always had; longer ones
// by their first four segments and how many more.
TEST(OutlineFaults, NoAreaNamesTheFirstFewSegmentsOfALongRegion) {
    struct Case {
        int steps;
        const char* named;
    };
    const Case cases[] = {
        {1, "4 and 5"},
        {2, "4, 5, 6 and 7"},
        {3, "4, 5, 6, 7 and 2 more"},
        {500, "4, 5, 6, 7 and 996 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        RTriangleMesh m(2);
        flatZigzag(m, c.steps);
        const std::string said = OutlineFault(m);
        EXPECT_EQ(said, std::string("The region of segments ") + c.named + kTail);
        EXPECT_LT(said.size(), 300u);
    }
}

// Through "make grid": the region of a thousand segments is refused before
// any cell is made, in a message of a few lines.
TEST(OutlineFaults, MakeGridRefusesAFlatThousandSidedRegionBriefly) {
    RDocument doc;
    flatZigzag(*doc.mesh, 500);
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    EXPECT_FALSE(g.generate({doc.meshType, doc.meshAngle}));
    EXPECT_EQ(g.failMessage(),
              std::string("The region of segments 4, 5, 6, 7 and 996 more") + kTail);
    EXPECT_TRUE(doc.mesh->cells.empty());
}
