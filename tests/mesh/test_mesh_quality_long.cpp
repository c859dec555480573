// Long sides of hundreds and thousands of divisions between ends of one:
// every refinement a mesh type chooses keeps its cells away from slivers.
// The cells' areas add up to the rectangle's, so the centroid walk, which
// would cost minutes here, is left to the smaller drawings in test_mesh.
#include "quality_support.h"

#include <gtest/gtest.h>

using namespace meshtest;

namespace {

TEST(MeshQualityLong, UndividedEndsOfFinelyDividedChannels) {
    const Rectangle rectangles[] = {
        {10, 1, 400, 1, 400, 1},      {10, 1, 400, 1, 400, 1, 1},    {10, 1, 1000, 1, 1000, 1},
        {10, 1, 1000, 1, 1000, 1, 1}, {100, 1, 1000, 1, 1000, 1},    {100, 1, 1000, 1, 1000, 1, 1},
        {100, 1, 4000, 1, 4000, 1},   {100, 1, 4000, 1, 4000, 1, 1},
    };
    for (const Rectangle& r : rectangles)
        for (int type : {2, 4})
            expectSoundMesh(r, type, false);
    // Type 0 chooses the graded refinement for all of them.
    for (const Rectangle& r : {rectangles[2], rectangles[6]})
        expectSoundMesh(r, 0, false);
}

} // namespace
