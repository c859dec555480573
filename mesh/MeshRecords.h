#pragma once
// Records of the drawn domain and of the generated mesh. Plain data: copying a
// record copies its lists, never shares them.
#include <cstdint>
#include <string>
#include <vector>

// A drawn point.
struct RPoint {
    double x = 0.0;
    double y = 0.0;
    std::vector<int> segments; // segments ending here, in attach order
    int code = 0;
    int group = 0; // points joined by segments share one group
    int mark = 0;  // scratch of the move checks (-2 moves with selection, -1 under test)
    bool selected = false;
    bool excluded = false; // left out of the view extent
};

// A drawn segment: straight when radius is 0, otherwise the shorter circular
// arc; positive radius bulges to the left of start -> end (centre on the right).
struct RSegment {
    double radius = 0.0;
    int start = 0;
    int end = 0;
    int type = 0;     // 1 Outline, 0 InnerBorder
    int division = 1; // at least 1
    int boundaryCode = 0;
    int visited = 0; // scratch of the path check and the copy dialog
    double hx = 0.0; // handle point: midpoint of the arc (or chord)
    double hy = 0.0;
    double bias = 0.0; // -1 < bias < 1
    bool selected = false;
    bool excluded = false;
    std::string label;
};

// A closed loop of segments bounding one region.
struct ROutline {
    double hx = 0.0; // chord-weighted mean of the segments' handle points
    double hy = 0.0;
    double area = 0.0; // signed, chords for arcs; positive when clockwise
    int region = 0;    // below 1000 fluid region index, 1000 and above solid
    bool selected = false;
    std::vector<int> segments; // walking order
    std::string label;
    int copyLink = -1; // newest copy of this outline in an auto-connected copy; not saved
};

// A closed chain of Outline segments, rebuilt before meshing; not saved.
struct RPath {
    std::vector<int> segments;
};

// One frame of the undo ring: a deep copy of the drawing.
struct RUndoFrame {
    std::vector<RPoint> points;
    std::vector<RSegment> segments;
    std::vector<ROutline> outlines;
    std::vector<RPath> paths;
    int pointCount = 0;
    int segmentCount = 0;
    int outlineCount = 0;
    int pathCount = 0;
    int groupCount = 0;
};

// A mesh node. Grid points 0 to 2 are the corners of the generator's
// enclosing triangle and belong to no cell of a finished mesh.
struct RGridPoint {
    double x = 0.0;
    double y = 0.0;
    double nx = 0.0; // unit boundary normal
    double ny = 0.0;
    double size = 0.0; // wanted local element size; 0 for the enclosing corners
    int code = 0;
    int drawnPoint = 0;     // drawn point it stands on, -1 none
    int kind = 0;           // 0 enclosing corner, 1 free interior, 2 boundary, 3 fixed interior
    std::vector<int> links; // neighbouring grid points in ring order
    std::uint8_t flag = 0;
};

// A triangular mesh cell. Slot k is corner k and the edge opposite it.
struct RCellTriangle {
    double quality = 0.0;
    int keyEdge = 0; // slot of the key edge, -1 when not in the quality list
    int vertex[3] = {0, 0, 0};
    int aux1 = 0;                // 1 clockwise, -1 counter-clockwise
    int aux2 = 0;                // origin tag
    int opposite[3] = {0, 0, 0}; // neighbour's corner opposite the shared edge, -1 none
    int neighbor[3] = {0, 0, 0}; // cell across the edge, -1 none
    int boundary[3] = {0, 0, 0}; // drawn segment the edge lies on, -1 none
};

// One entry of an integral table: a label and its grid points or cells.
struct RIntegral {
    std::string name;
    std::vector<int> list;
};
