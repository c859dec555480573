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

// Division points on the boundaries of one mesh: the rough mesh's boundary
// recovery grows faster than their number (8 s for 32,000 on one core, and
// it fails past 60,000), so more are refused before the work starts.
inline constexpr int kMaxBoundaryPoints = 32000;

// Grid points of one mesh, the enclosing triangle's three corners not
// counted; a triangulation of n points has fewer than 2n cells.
inline constexpr int kMaxMeshGridPoints = 1000000;
inline constexpr int kMaxMeshCells = 2 * kMaxMeshGridPoints;
