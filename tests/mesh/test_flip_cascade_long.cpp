// The cavity (a unit square) with every side divided 6,000 times (its
// divisions 10,000 times its tolerance apart) meshes with a boundary layer.
// One apex insertion near a corner there needs tens of millions of flips,
// which once ended the generation with "This is never happened.".
// Optimised, as it takes seconds; test_flip_cascade.cpp meshes the smallest
// cut of it that failed the same way.
#include "tests/mesh/boundary_layer_support.h"

#include <gtest/gtest.h>

namespace {

TEST(FlipCascadeLong, TheCavityDividedSixThousandTimesASideMeshesWithABoundaryLayer) {
    layertest::expectCavityMeshesWithABoundaryLayer({6000, 6000, 6000, 6000});
}

} // namespace
