#pragma once
// Outlines a mesh cannot be made of, said in words before the work: a
// document may hold what the editor never makes.
#include "mesh/TriangleMesh.h"

#include <string>

// Why the outlines cannot give the cells their regions, or empty when they
// can: two outlines that hold the same segments (one region held twice), or
// a region whose shape, as the mesh sees it (arcs through their division
// points), has no area.
std::string OutlineFault(const RTriangleMesh& mesh);
