#pragma once
// How large a drawing and a mesh may grow. The mesh generator refuses a
// generation beyond them before it starts, and the document reader derives
// its bounds from them, so that every document the program saves opens again.

// Largest division count a segment may get. Values that would give more are
// refused, so that a tiny length or ratio never overflows the count or asks
// the mesh generator for an absurd number of boundary points.
inline constexpr int kMaxSegmentDivision = 100000;

// Points and segments of a drawing.
inline constexpr int kMaxDrawingPoints = 1000000;
inline constexpr int kMaxDrawingSegments = 1000000;

// Grid points of one mesh, the enclosing triangle's three corners not
// counted; a triangulation of n points has fewer than 2n cells. Boundary
// division points are grid points too: a drawing whose divisions ask for
// more is refused before the work starts.
inline constexpr int kMaxMeshGridPoints = 1000000;
inline constexpr int kMaxMeshCells = 2 * kMaxMeshGridPoints;
