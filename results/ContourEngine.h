#pragma once
// The contour engine: filled bands and contour lines of a value over a
// triangle mesh, the outline of the plotted region, the mesh itself, a colour
// legend, length scale bars and vector arrows, fitted without distortion into
// a rectangle of a plot page and recorded into its display list.
//
// A world point (x, y) is drawn at (offsetX + x * scale, offsetY + y * scale).
// Edge k of a triangle lies opposite vertex k and runs, counter-clockwise,
// from vertex (k + 1) mod 3 to vertex (k + 2) mod 3.
#include <array>
#include <cstdint>
#include <vector>

class RQuillPage;

struct RContourPoint {
    double x = 0, y = 0;
    double area = 0;        // sum of the areas of the registered triangles
    std::vector<int> cells; // registered triangles
};

struct RContourTriangle {
    int vertex[3] = {0, 0, 0};
    int neighbor[3] = {-1, -1, -1};
    int outlineStroke[3] = {-1, -1, -1};
    int traceRegion[3] = {-1, -1, -1};
    int key = 0;
    double value = 0;
    double area = 0; // unsigned
};

struct RContourVector {
    double vx = 0, vy = 0;
    double x = 0, y = 0;
};

struct ROutPoint {
    int gridPoint = 0;
    int triangle = 0; // the triangle whose boundary edge ends at this point
};

// A closed loop of boundary edges with the region on its left: outer
// boundaries counter-clockwise (positive area), holes clockwise.
struct ROutStroke {
    std::vector<ROutPoint> points;
    int key = 0;
    int group = 0;
    double area = 0;
    int touched = 0;
};

struct RContourRegionPoint {
    double x = 0, y = 0;
    int onOutline = 0; // 1: the edge from this point to the next runs along the outline
};

struct RContourRegion {
    double area = 0; // signed, positive counter-clockwise
    std::vector<RContourRegionPoint> points;
};

class RContour {
public:
    RContour(int nPoints, int nTriangles, int nVectors);

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double scale = 0, offsetX = 0, offsetY = 0;
    int pointCount = 0;
    std::vector<double> values;
    std::vector<RContourPoint> points;
    int triangleCount = 0;
    std::vector<RContourTriangle> triangles;
    std::vector<ROutStroke> strokes;
    std::vector<RContourRegion> regions;
    std::vector<double> levels;
    int vectorCount = 0;
    std::vector<RContourVector> vectors;
    double arrowFactor = 0;
    double maxEdge = 0;
    int fitByWidth = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    // Setters; an index outside the counts given to the constructor is
    // ignored, and so is a triangle whose corners are not grid points.
    void SetPointLocation(int i, double x, double y);
    void SetScalarData(int i, double value);
    void SetTriangleData(int i, int a, int b, int c, int key);
    void SetTriangleDataEx(int i, int a, int b, int c, int key, double value);
    // Point value := area-weighted mean of its registered cells; a point no
    // registered cell touches keeps its value.
    void ElementValueToGridValue();
    void SetVectorData(int i, double vx, double vy);
    void SetPointLoactionVF(int i, double x, double y);
    // Keeps the levels ascending; an equal or non-finite level is ignored.
    void AddContourLevel(double level);
    void ClearContourLevel();

    void DrawContour(RQuillPage* page, double x0, double y0, double x1, double y1, int key,
                     int paintMode, int autoLevels, bool vectors, double vectorScale,
                     double vectorMax, bool noOutline, int legend, double xyScale, int scaleRegion);

    // The steps of DrawContour.
    void SetCellAttribute();
    void CalcScaleData(int scaleRegion);
    void GetOutline(int key);
    bool IsInsideOutline(double x, double y, int stroke) const;
    void TraceContour(int key, double level, bool lineMode);
    void TraceContourSub(int triangle, int edge, double level, bool lineMode);
    void PaintRegion(RQuillPage* page, double fraction, int paintMode);
    void DrawRegion(RQuillPage* page, bool unused = false);
    void DrawTriangle(RQuillPage* page);
    void DrawOutline(RQuillPage* page);
    void DrawLegend(RQuillPage* page, int paintMode);
    void DrawXYscale(RQuillPage* page, double unit);
    void DrawVector(RQuillPage* page, double ratio, double vMax);
    void DrawArrow(RQuillPage* page, double x, double y, double dx, double dy);

    void InitWork();
    static int getSubScr(const int* vertex, int point);
    static double getAngle(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4);

    // World to page.
    double PX(double x) const { return offsetX + x * scale; }
    double PY(double y) const { return offsetY + y * scale; }

private:
    void GetOutlineSub(int triangle, int edge, int key);
    bool above(int point, double level) const;
    double crossing(int low, int high, double level) const;
    int slotOf(int triangle, int from, int to) const;
    // Position in its stroke of the point at which each triangle edge on the
    // outline ends, so a stroke that visits a vertex twice is followed from
    // the right place.
    std::vector<std::array<int, 3>> strokePosition_;
};
