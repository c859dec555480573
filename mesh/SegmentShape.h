#pragma once
// The one shape of a drawn segment, in world coordinates: the straight line
// or the arc as cubic Bézier pieces, and its division marks. Every picture
// of the domain (the editor's canvas, the condition dialogs' pictures) draws
// a segment from this, so that one segment has one shape everywhere.
#include "mesh/TriangleMesh.h"

#include <array>
#include <vector>

struct RBezier {
    std::array<double, 4> x{};
    std::array<double, 4> y{};
};

struct RSegmentPicture {
    bool straight = true;
    double sx = 0, sy = 0, ex = 0, ey = 0; // start and end
    double cx = 0, cy = 0;                 // arc centre
    double radius = 0;                     // the radius drawn (signed)
    double mx = 0, my = 0;                 // arc midpoint, opposite the centre
    std::vector<RBezier> pieces;           // arcs only: one or two pieces
    std::vector<std::array<double, 2>> marks;
};

// The picture of segment s. False when there is nothing to draw: an end
// point that does not exist, a zero-length chord or a value that is not
// finite. An arc whose |radius| is below half its chord is drawn as the
// checks and the mesh generator see it: the half circle about the chord's
// midpoint. Marks (division points by the bias law) only when asked; their
// number is bounded by the project's division limit.
bool SegmentPicture(const RTriangleMesh& mesh, int s, bool withMarks, RSegmentPicture& out);

// The same shape, without marks, for a segment known only by its end points
// and its signed radius (0 straight): a drawing read apart from a mesh.
bool SegmentPicture(double sx, double sy, double ex, double ey, double radius,
                    RSegmentPicture& out);

// The Bézier pieces of the arc P1 -> P2 with signed radius r (|r| at least
// half the chord) whose midpoint is (hx, hy): one piece up to a quarter
// circle, otherwise two pieces meeting at the midpoint.
std::vector<RBezier> ArcPieces(double x1, double y1, double x2, double y2, double r, double hx,
                               double hy);
