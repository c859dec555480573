// Literal copy of the mesh generator as it was before the indexed searches,
// kept in its own namespace to check the fast one result for result.
#pragma once
// The mesh generator: a constrained Delaunay triangulation of the drawn domain,
// refined and finished into the document's mesh. It works on the document's
// RTriangleMesh, whose grid points and cells it creates.
#include "OracleRegions.h"
#include "mesh/TriangleMesh.h"

#include <atomic>
#include <string>
#include <vector>

namespace meshoracle {

// One corner of a side polygon of the boundary edge recovery, with the edge
// that joins it to the corner before it.
struct RPoly {
    int vertex = -1;
    int neighbor = -1;
    int opposite = -1;
    int boundary = -1;
};

// Where a generation shows its stage text and its progress (0 to 100). The
// window side implements it and hands the values to its own thread; the
// generator never waits for them.
class RMeshStageView {
public:
    virtual ~RMeshStageView() = default;
    virtual void showStage(const std::string& text) = 0;
    virtual void showProgress(int position) = 0;
};

class RDelaunay {
public:
    int stackCount = 0;
    std::vector<int> stack;       // cells still to pass the flip test, top last; grows
    std::vector<int> cellOrder;   // cells with a key edge, by quality ascending
    std::vector<int> innerPoints; // lone drawn points inside the domain
    std::vector<RPoly> polygons1; // right of b -> a, counter-clockwise
    std::vector<RPoly> polygons2; // left of b -> a, clockwise
    double bxmax = -1e30;
    double bymax = -1e30;
    double bxmin = 1e30;
    double bymin = 1e30;
    RTriangleMesh* mesh = nullptr; // not owned
    double maxDivLength = 0.0;
    double minDivLength = 1e35;
    double meshAngle = 0.0; // lattice rotation in degrees
    bool longAndThin = false; // box over 100 times longer than wide
    int meshType = 0;
    std::atomic<int> abortFlag{0};      // written by the UI thread, polled by the stages
    std::vector<RIntegral> integTable1; // segment label -> runs of boundary grid points
    std::vector<RIntegral> integTable2; // region label -> corners of its cells
    // The outlines as walked polygons, for the region of a point; walked when
    // a generation starts.
    ROutlineRegions outlineRegions;
    // Where stage texts and progress go; nothing is shown while stageLabel is unset.
    RMeshStageView* stageLabel = nullptr;
    RMeshStageView* progressBar = nullptr;

    // Set when a generation cannot go on (a boundary piece that cannot be made
    // an edge); the stages stop as on a cancel and the mesh is discarded.
    std::string failMessage;
    // Graded splits refused during the last graded refinement.
    int refusedSplits = 0;

    explicit RDelaunay(RTriangleMesh* mesh);
    ~RDelaunay();
    RDelaunay(const RDelaunay&) = delete;
    RDelaunay& operator=(const RDelaunay&) = delete;

    // --- kernel ---
    int enclosePath(double x, double y);
    int WhereIsThisPt(double x, double y, int& cell, int& otherCell, int& corner, int& otherCorner);
    int MeshInsertPoint(double x, double y, int drawnPoint, int kind, int code, double size);
    // A point that the location puts on an edge it does not lie on: into the
    // first cell, in index order, that holds it by the turn of its corners.
    int insertInHoldingCell(double x, double y, int drawnPoint, int kind, int code, double size);
    // The steps of MeshInsertPoint after the location.
    int insertLocated(int loc, int t, int u, int corner, int otherCorner, double x, double y,
                      int drawnPoint, int kind, int code, double size);
    static int getSubScr(int a, int b, int c, int v);
    void getMaxAngle(int cell, double& key, int& edge);
    void addTriangleSeq(int cell);
    void delTriangleSeq(int cell);
    void changeTriangleSeq(int oldCell, int newCell);
    int swapTriangle();
    void searchPoint(int p, int cell, int& q, int& neighbor);
    void deleteTriangle(int cell);
    int getDirection(int o, int a, int b) const;
    void linkNextTriangle(int cell);

    // --- path check ---
    int CheckPath();

    // --- rough mesh and boundary recovery ---
    void roughMesh();
    int AddIntegTable1(const std::string& label, int row, int gridPoint);
    void removeOuterTriangle();
    void forceBoundary(int a, int b, int side, int segment);
    void dividePolygon(std::vector<int>& crossed, int a, int b, int side);
    void setAgainstTriangle(int p, int q);

    // --- refinement ---
    void smallMesh_type1();
    void smallMesh_type2();
    void smallMesh_type3();
    double getNeighborhood(int point, std::vector<int>& ring, std::vector<int>& cellList);
    double correctInnerPoint(int point);
    int checkCorrectPoint(const std::vector<int>& ring, double x, double y);
    void deleteGridPoint(int point);
    void CheckMaxAngle(int cell, double& key, int& edge);
    // Merges away every interior point that has exactly three cells around it.
    void deleteThreeCellPoints();
    // The refinement a mesh type stands for: 1 lattice, 2 boundary layer,
    // 3 none, 4 graded (other types choose by the division lengths).
    static int refinementType(int meshType, double minDivLength, double maxDivLength);

    // (x0, y0) turned about (cx, cy) by `angle`: clockwise for a positive
    // radius, counter-clockwise for a negative one.
    static void turnAbout(double x0, double y0, double cx, double cy, double angle, double radius,
                          double& x, double& y);

    // --- finishing ---
    void SetConnNorm();
    void SetInteg2Grid();
    int AddIntegTable2(const std::string& label, int r, int cell);

    // A whole generation, in the worker's order: rough mesh, the refinement of
    // meshType, rings and normals, the region table.
    void generate();
    // True when the stages must stop: cancelled or failed.
    bool stopped() const {
        return abortFlag.load(std::memory_order_relaxed) != 0 || !failMessage.empty();
    }

private:
    void showStage(const std::string& text);
    void showProgress(int position);
    void fail(const std::string& text);
    void push(int cell);
    // Takes a cell out of cellOrder when filed, keys it again and files it.
    void rekey(int cell);
    // Keys a cell and files it when it has a key edge.
    void keyAndFile(int cell);
    // Position of a cell in cellOrder, -1 when absent.
    int findSeq(int cell) const;
    // Whether a cell is filed in the ordered list now.
    bool orderHolds(int cell);
    // Whether corners a, b, c turn the way the orientation flag says, with
    // room to spare: no cell may be made flat or turned over.
    bool turnsAs(int a, int b, int c, int aux1) const;
    // Slot of cell whose edge joins grid points p and q, -1 none.
    int edgeSlot(int cell, int p, int q) const;
    // Slot of cell `d` that faces cell `c` across their shared edge.
    int backSlot(int d, int c, int oppositeCorner) const;
    // Smoothing passes of the graded refinements: at most 10, ending early
    // when no point moved by more than the square root of tol.
    bool smoothUntilSettled(int type);
    int lastProgress = 0;
};

} // namespace meshoracle
