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

// The size of a drawing a mesh can be made of: its extent and every
// coordinate within 1e32 (the generator's start values for lengths lie at
// 1e35, and its cubic terms stay clear of overflow), and its extent at least
// 1e-32 (the same terms stay clear of underflow down to the tolerance, a
// hundred-millionth of the extent). Drawings of ordinary size scaled by any
// power of ten from 1e-30 to 1e30 lie within.
inline constexpr double kMinMeshExtent = 1e-32;
inline constexpr double kMaxMeshExtent = 1e32;

// How far from the origin a drawing may lie against its size. A double near
// a distance d from the origin is one of values at most 2^-52 d apart, so a
// drawing of size s there is carried in steps of up to 2^-52 d / s of its
// size. The generator judges a grid point settled when it moves less than
// about a thousandth of the drawing's size (squared moves below 1.5e-6 of
// the squared extent): its coordinates must carry steps finer than that,
// so the distance may be at most 2^52 / 1000, about 4.5e12, times the size.
inline constexpr double kMaxMeshOffsetRatio = 0x1p52 / 1000.0;
