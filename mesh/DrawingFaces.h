#pragma once
// The faces of the drawing as the window draws it: straight segments as
// they are and arcs as arcs, whatever their divisions. At each point the
// segments are ordered by the direction in which they leave it (an arc by its
// tangent, then by how it bends), and each face is traced with the drawing
// on its left. The outlines are these faces, each once; the edits and Open
// settle them.
#include "mesh/TriangleMesh.h"

#include <vector>

struct RDrawnFace {
    // The boundary walked anticlockwise, dead ends walked out and back left
    // out; a bridge to an island inside the face comes twice, once each way.
    std::vector<int> segments;
    int start = -1; // the point segments[0] is entered from
};

// The bounded faces of the drawing, piece by piece.
std::vector<RDrawnFace> DrawingFaces(const RTriangleMesh& m);

// Makes the outlines the faces: of the whole drawing when seeds is null (as
// Open does), otherwise where an edit changed the drawing: the faces through
// the segments at the seed points and their neighbours, and the outlines
// that hold their segments. An outline that holds the segments of a face, as
// a closed chain, stays as it is (several: the lowest index stays, with the
// lowest region code among them); a face without one gets a new outline,
// with the region of the innermost outline that held the face before;
// outlines that hold no face go. Other outlines keep their order. Returns
// how many outlines were made or dropped: 0 when the outlines were the faces
// already, and then nothing changes.
// An outline whose handle or area would be no number is never made: the
// outlines are then left as they were and 0 is returned.
int SettleOutlineFaces(RTriangleMesh& m, const std::vector<int>* seeds = nullptr);

// Where the outline walks may not have given the faces: a point with two
// segments between the same two points, or an arc among three or more.
bool FacesUnsureAt(const RTriangleMesh& m, int p);

// SettleOutlineFaces for a document as it opens, where FacesDecidable says
// the faces can be told (0 otherwise): where the outlines can be
// the faces already (each segment in two outlines at most, every segment
// that no outline holds a dead end) only the faces near points where the
// walks are unsure are traced, and the whole drawing when those are not
// what they should be. Returns what SettleOutlineFaces returns.
int MendOutlineFaces(RTriangleMesh& m);

// Can the drawing's faces be told from what a document holds? Every point
// and arc handle a finite number, every segment between two different
// points, every outline a closed chain of segments. Records that
// are no drawing (damaged, or written by hand) are left as they are.
bool FacesDecidable(const RTriangleMesh& m);
