// The generator against its literal form on a drawing large enough for the
// index to be rebuilt as its lists double. The literal form scans every cell
// for every point, so this case runs in the optimised test program
// (tests/CMakeLists.txt); the drawings of test_mesh_oracle.cpp run sanitized.
#include "oracle/OracleCompare.h"
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using meshtest::Drawing;
using oraclecheck::compare;

// A finely divided square with a finely divided hole: many boundary pieces,
// large cells between them while the graded refinement runs.
TEST(MeshOracle, FinelyDividedSquareWithHole) {
    for (int type : {4, 1}) {
        Drawing d;
        d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 255, 1, 0, "box", 1);
        std::vector<int> c = meshtest::circle(d, 0.5, 0.5, 0.2, 160);
        d.outline(c, 0, "hole");
        d.finish();
        EXPECT_EQ(compare(d.m, type), "") << "type " << type;
        if (type == 4) break;
    }
}

} // namespace
