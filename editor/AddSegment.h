#pragma once
// The checked append of one segment between two existing points.
#include "mesh/TriangleMesh.h"

class RConnector;

namespace editor {

enum AddSegmentResult {
    addAppended = 0,       // appended and registered (NewConnection with region 0)
    addBadArgument = 1,    // an argument out of range; nothing changed, no message
    addInvalidOutline = 2, // "Invalid Outline!" shown; nothing changed
    addObstacles = 3,      // points on it or segments crossing it are now selected
};

// Appends the segment start -> end after the argument, outline and geometry
// checks. Refused as a bad argument: an index out of range, start = end,
// bias outside (-1, 1), division below 1 or above the project's division
// limit, a negative boundary code, a type other than 0 and 1, a radius,
// bias or handle (or, with setStandard, a standard length) that the document
// could not store, a drawing that holds as many segments
// as it may. With setStandard, delp := length / division.
// Records no undo frame, marks nothing modified and redraws nothing.
// Within an operation that appends many segments, `batch` registers the
// segment (and notes every flag set) instead of a pass over the drawing.
int AddSegment(RTriangleMesh& mesh, double& delp, int start, int end, double radius, double bias,
               int division, int type, int code, bool setStandard, RConnector* batch = nullptr);

// The candidate segment start -> end as AddSegment and the segment dialog
// build it (handle from segmentHandle, selected, empty label).
RSegment CandidateSegment(const RTriangleMesh& mesh, int start, int end, double radius, double bias,
                          int division, int type, int code);

// Flags every point (other than the candidate's ends) lying on the
// candidate and every segment crossing it; true when any was found.
bool FlagObstacles(RTriangleMesh& mesh, const RSegment& candidate);
// A segment between the same two points along the same course as another.
bool SameCourse(const RTriangleMesh& mesh, const RSegment& a, const RSegment& b);

// The standard length a candidate sets: its length over its division.
double StandardLength(const RTriangleMesh& mesh, const RSegment& candidate);

// Appends the candidate, lists it at its end points (start first) and
// registers the connection with region 0; with setStandard sets delp.
void AppendSegment(RTriangleMesh& mesh, double& delp, const RSegment& candidate, bool setStandard);

// True when an Outline segment may end at the point (fewer than two Outline
// segments there already).
bool OutlineAllowedAt(const RTriangleMesh& mesh, int point);

} // namespace editor
