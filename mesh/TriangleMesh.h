#pragma once
// The document's domain and mesh model: drawn points, segments, outlines and
// paths, the selection lists, the undo ring and the generated mesh. Not
// thread-safe; the mesh generator's worker touches it only while the editing
// UI waits.
#include "mesh/MeshRecords.h"

#include <string>
#include <cmath>
#include <vector>

class RCheckIndex;

class RTriangleMesh {
public:
    std::vector<int> loop1; // closed-path walk, direction +1
    std::vector<int> loop2; // closed-path walk, direction -1
    double area1 = 0.0;
    double area2 = 0.0;
    int state = 1; // 1 geometry only, 2 a mesh has been generated
    std::vector<RPoint> points;
    std::vector<RSegment> segments;
    std::vector<ROutline> outlines;
    std::vector<RPath> paths; // valid only between the path check and the next edit
    int groupCount = 0;       // next free point-group number
    double tolerance = 1e-10; // two positions closer than this are one point
    std::vector<int> selPoints;
    std::vector<int> selSegments;
    std::vector<int> selOutlines;
    std::vector<RUndoFrame> undoFrames;
    int undoOldest = 0;
    int undoCurrent = 0;
    int undoCount = 0;
    int redoCount = 0;
    int undoDepth = 0;
    std::vector<RGridPoint> gridPoints;
    std::vector<RCellTriangle> cells;
    // The spatial prefilter of the edit checks while an editing operation
    // has one attached (RCheckIndexScope); null otherwise. Not owned.
    RCheckIndex* checkIndex = nullptr;
    // The outline that the last createOutline split (the old one, which
    // kept its index), -1 when it made a new region without splitting.
    int lastSplitOutline = -1;

    // The tolerance a fresh model starts with, and the one used whenever the
    // stored value is not a positive finite number.
    static constexpr double defaultTolerance = 1e-10;

    explicit RTriangleMesh(int undoDepth);
    ~RTriangleMesh();

    // Clears selected flags: bit 0 points, bit 1 segments, bit 2 outlines.
    void deselect(int mask);

    // Stores a tolerance; zero, negative or non-finite values give the default.
    void setTolerance(double value);
    // The tolerance the checks use: never zero or negative.
    double tol() const;

    // --- segment and arc geometry ---
    // A radius below half the chord gives the half circle about the chord's
    // midpoint on the radius's side: centre there, handle half a chord off
    // the chord, length pi c / 2, as the canvas draws it and the mesh makes it.
    static void segmentCenter(double x1, double y1, double x2, double y2, double r, double& cx,
                              double& cy);
    static void segmentHandle(double x1, double y1, double x2, double y2, double r, double& hx,
                              double& hy);
    static double segmentLength(double x1, double y1, double x2, double y2, double r,
                                double& length);
    static double arccos(double x);
    // The signed radius of the circle the segment is drawn on: r, or half the
    // chord with r's sign when |r| is below it (the half circle); 0 straight.
    static double drawnRadius(double r, double chord);
    // An arc whose radius dwarfs its chord (more than 512 chords, where the
    // opening angle from the far centre starts losing digits, or r * r
    // overflows): a nearly straight arc whose angle, points and handle are
    // worked out from its chord, never from its centre. False for straight
    // and degenerate segments (c / 2 >= |r|).
    static bool isHugeArc(double r, double chord);
    // Opening angle of an arc of radius r over its chord (chord / 2 < |r|).
    static double arcAngle(double r, double chord);
    // The point of the arc P1 P2 with radius r at fraction s of its opening
    // angle from P1, from the chord: fine for any arc, used for huge ones.
    static void arcPoint(double x1, double y1, double x2, double y2, double r, double s, double& x,
                         double& y);
    static double calcGridPoint(double t, double q);
    double calcDeltaLength(int k, int s) const;
    static double getAngle(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4);
    bool isSamePt(double x1, double y1, double x2, double y2) const;
    bool isOnSimpleLine(double x, double y, double x1, double y1, double x2, double y2) const;
    static bool crossCheck(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4);
    static int getSubScr(const int a[3], int v);
    bool isInbound(double x, double y, int k) const;
    // The point the inside test's walk of the segment list S starts from and
    // comes back to: the end of S[0] that S[1] does not share or, where the
    // first two segments join the same two points and the walk from there
    // does not come back, S[0]'s other end when the chain closes from it.
    // -1 for fewer than two segments.
    int walkStart(const std::vector<int>& S) const;
    // The corners isInbound walks for outline k, computed as it computes them,
    // from its start point back to it (listed again at the end); false when
    // isInbound would throw for this outline.
    bool outlineWalk(int k, std::vector<double>& xs, std::vector<double>& ys) const;

    // --- geometric edit checks ---
    bool existingPt(double x, double y, int skip) const;
    bool isOnSegment(const RSegment* s, double x, double y) const;
    // The box of the polyline that the checks test for a segment record;
    // false when no check can hit it (an arc without divisions).
    bool polylineBox(const RSegment& s, double box[4]) const;
    bool isOnlineBySeg(int s, double x, double y) const;
    bool isOnline(double x, double y) const;
    bool isCrossingSegment(const RSegment* a, const RSegment* b) const;
    int isConnect(int p1, int p2) const;
    void countConnection(int p, int& all, int& outline) const;
    bool SegmentTotalCheck(const RSegment* s, int skip) const;
    bool PointTotalCheck(double x, double y, int index, int mirror);

    // --- connections, outlines and closed paths ---
    void NewConnection(int p1, int p2, int region);
    void createOutline(int s, int region);
    int searchClosedPath(int target, int s, int c, int dir);
    double getAngleByIP(int i1, int i2, int i3, int i4) const;
    static int checkClosedPt(int a, int b);

    // --- undo ring ---
    void PushFU();
    void PopFU(int i);
    // Undo and redo act only when the ring allows them (canUndo / canRedo);
    // they return whether a step was taken.
    bool UndoFU();
    bool RedoFU();
    bool canUndo() const;
    bool canRedo() const;

    // --- deletion and renumbering ---
    void renumberPoint(int newIndex, int oldIndex);
    void renumberSegment(int newIndex, int oldIndex);
    void renumberGroup(int g, int p);
    void deletePoint(int i);
    void deleteSegment(int s);
    void getPathHandle(int k);

private:
    // Handle point of a loop: chord-weighted mean of its segments' handles.
    void loopHandle(const std::vector<int>& segs, double& hx, double& hy) const;
    // The test polyline of a segment (chord, or division points of an arc).
    void testPolyline(const RSegment& s, std::vector<double>& xs, std::vector<double>& ys) const;
    int otherEnd(int s, int p) const;
    // Signed area of a closed walk through the segments' polylines, from
    // startPt (-1: the end of the first segment that the second lacks), with
    // lengths in `unit` (a power of two).
    double walkArea(const std::vector<int>& segs, int startPt, double unit = 1.0) const;
    // The polyline point next to end point p along segment s.
    void pieceNear(int s, int p, double& x, double& y) const;
    // The closed-path walk; strict: close only where the face closes.
    int walkClosedPath(int target, int s, int c, int dir, bool strict);
    // Signed chord area of a closed chain of segments in list order.
    double chainArea(const std::vector<int>& segs) const;
    // Outline k loses the bridge s: it keeps the loop around the region.
    void keepOuterLoop(int k, int s);
};

// The location tests run in the generator's innermost loops: defined here so
// that they inline there.
inline double RTriangleMesh::tol() const {
    // A zero tolerance would let two points coincide and segments shrink to
    // nothing; whatever was stored, the checks work with a positive one.
    return (std::isfinite(tolerance) && tolerance > 0.0) ? tolerance : defaultTolerance;
}

inline bool RTriangleMesh::isSamePt(double x1, double y1, double x2, double y2) const {
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy) < tol();
}

inline bool RTriangleMesh::isOnSimpleLine(double x, double y, double x1, double y1, double x2,
                                          double y2) const {
    const double dx = x2 - x1, dy = y2 - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0.0)) return false;
    const double ux = dx / L, uy = dy / L;
    const double p = (x - x1) * ux + (y - y1) * uy;
    if (!(p > 0.0 && p < L)) return false;
    return std::fabs(ux * (y - y1) - uy * (x - x1)) < tol();
}
