#pragma once
// The working state and the operations of the mesh generator behind RDelaunay:
// the point location, insertion and flips, the quality-ordered cell list, the
// stages of a generation and their search indexes. Only the generator's own
// sources and the tests see it.
#include "mesh/BucketGrid.h"
#include "mesh/Delaunay.h"
#include "mesh/OutlineNesting.h"
#include "mesh/TriangleMesh.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

// One corner of a side polygon of the boundary edge recovery, with the edge
// that joins it to the corner before it.
struct RPoly {
    int vertex = -1;
    int neighbor = -1;
    int opposite = -1;
    int boundary = -1;
};

class RDelaunayKernel {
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
    // Set by the rough mesh for a drawing over kFlatAspect times longer than
    // wide: the flip test then bounds its slack by the cells' own size.
    bool flatDrawing = false;
    static constexpr double kFlatAspect = 100.0;
    int meshType = 0;
    std::atomic<int> abortFlag{0};      // written by the UI thread, polled by the stages
    std::vector<RIntegral> integTable1; // segment label -> runs of boundary grid points
    std::vector<RIntegral> integTable2; // region label -> corners of its cells
    // Where stage texts and progress go; nothing is shown while stageLabel is unset.
    RMeshStageView* stageLabel = nullptr;
    RMeshStageView* progressBar = nullptr;

    // Set when a generation cannot go on (a boundary piece that cannot be made
    // an edge); the stages stop as on a cancel and the mesh is discarded.
    std::string failMessage;
    // Graded splits refused during the last graded refinement.
    int refusedSplits = 0;
    // Most entries the ordered cell list held in the last stage that kept it.
    size_t orderHeapPeak = 0;
    // Set when the ordered cell list could not be handed back for want of
    // memory; the generation stops and reports it as out of memory.
    bool memoryShort = false;

    explicit RDelaunayKernel(RTriangleMesh* mesh);
    ~RDelaunayKernel();
    RDelaunayKernel(const RDelaunayKernel&) = delete;
    RDelaunayKernel& operator=(const RDelaunayKernel&) = delete;

    // --- kernel ---
    // Number of closed paths that wind around (x, y).
    int enclosePath(double x, double y);
    // The same, always by the angle sum over every path's pieces.
    int enclosePathBySum(double x, double y);
    int WhereIsThisPt(double x, double y, int& cell, int& otherCell, int& corner, int& otherCorner);
    int MeshInsertPoint(double x, double y, int drawnPoint, int kind, int code, double size);
    // A point that the location puts on an edge by the tolerance while it
    // lies off the edge's line, so that splitting the edge would turn a cell
    // over (a point a hair beside a long, thin cell's edge): it goes into
    // whichever of the edge's two cells holds it by the corners' turn alone.
    // 0 inserted, 1 refused (nothing changed).
    int insertInHoldingCell(double x, double y, int drawnPoint, int kind, int code, double size);
    static int getSubScr(int a, int b, int c, int v) {
        if (a == v) return 0;
        if (b == v) return 1;
        if (c == v) return 2;
        return -1;
    }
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
    // About how many grid points the refinement of `type` brings the rough
    // mesh to; and whether the mesh may take one more point (a failure when
    // not).
    long long refinedPointEstimate(int type) const;
    // The same for a rough mesh of `rough` grid points over `area` with
    // those extreme boundary division lengths.
    long long pointEstimate(int type, long long rough, double area, double minDiv,
                            double maxDiv) const;
    // The same worked out from the drawing before the rough mesh, for the
    // refinement the options choose (set in `type`): never more than the
    // estimate after the rough mesh, 0 when the drawing cannot tell.
    long long drawnPointEstimate(int& type) const;
    bool roomForPoint();
    int AddIntegTable1(const std::string& label, int row, int gridPoint);
    void removeOuterTriangle();
    void forceBoundary(int a, int b, int side, int segment);
    void dividePolygon(std::vector<int>& crossed, int a, int b, int side);
    // The lowest-numbered cell whose edge a-b carries the segment; -1 none.
    int filledEdgeCell(int a, int b, int segment);
    void setAgainstTriangle(int p, int q);

    // --- refinement ---
    void smallMesh_type1();
    void smallMesh_type2();
    void smallMesh_type3();
    // A boundary piece much longer than the spacing at its ends: the cell on
    // it never reaches the graded key (the key offers no boundary edge), and
    // each split of its long inner edges lands nearer the piece, until the
    // points lie a rounding away from it and the cells between them and the
    // piece are slivers. A new point must keep a distance from such a piece
    // that grows with the edge it splits, so that the cells near the piece
    // stay as large as the piece needs.
    struct LongSide {
        double ax, ay, bx, by;
    };
    // The pieces whose end spacings add up to less than 0.6 of their length.
    // A point's spacing is the shorter of its size and the boundary pieces
    // at it: a corner's size comes from whichever segment reached it first.
    std::vector<LongSide> longBoundarySides() const;
    // Whether (x, y) lies within `reach` of one of the pieces.
    static bool nearLongSide(const std::vector<LongSide>& sides, double x, double y, double reach);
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

    // The corners of an outline's inside test (RTriangleMesh::outlineWalk),
    // for a winding count that decides the test wherever the point keeps
    // clear of the walk.
    struct OutlineWalk {
        std::vector<double> x, y;
        // 1 where the piece from corner i to the next (the last: back to the
        // first) is not summed: the rounding gap an arc's last piece leaves.
        std::vector<unsigned char> gap;
        double scale = 0.0; // largest coordinate magnitude
        bool usable = false;
        // Box of each run of kWalkRun pieces, and whether the run has a gap
        // piece; empty when not made (every piece is then looked at).
        std::vector<std::array<double, 4>> runBox;
        std::vector<unsigned char> runGap;
        // The pieces by horizontal strip: strip s lists (in stripPiece, from
        // stripFirst[s] to stripFirst[s + 1]) every piece that reaches within
        // stripPad of it, except the gap pieces of nonzero length, which are
        // listed in longGaps and always looked at. Empty when not made.
        std::vector<int> stripFirst;
        std::vector<int> stripPiece;
        std::vector<int> longGaps;
        double stripY0 = 0.0, stripInv = 0.0, stripPad = 0.0;
    };
    static constexpr size_t kWalkRun = 16;
    // Fills in the boxes of a walk's runs of pieces and its strips.
    static void boxRuns(OutlineWalk& w);
    // Files a walk's pieces by horizontal strip.
    static void stripPieces(OutlineWalk& w);
    // 1 inside, 0 outside, as RTriangleMesh::isInbound; -1 when the point
    // comes too close to the walk to tell without it.
    static int windingOf(double x, double y, const OutlineWalk& w);
    static OutlineWalk walkOf(const RTriangleMesh& m, int k);

    // --- finishing ---
    void SetConnNorm();
    void SetInteg2Grid();
    int AddIntegTable2(const std::string& label, int r, int cell);

    // A whole generation, in the worker's order: rough mesh, the refinement of
    // meshType, rings and normals, the region table.
    void generate();
    // Why the drawing cannot be meshed at its size, in words: its extent or
    // a coordinate beyond the bounds of MeshLimits.h, its distance from the
    // origin too large against its size, its height too few coordinate steps
    // there, or boundary division points closer than the tolerance
    // (DrawingScaleProblem); empty when it can be.
    std::string scaleProblem() const;
    // Fails the generation when the finished mesh does not cover the domain:
    // an open edge on no drawn segment, or cells whose area is not the
    // domain's. Needs the paths of CheckPath.
    void checkCover();
    // Fails the generation when a cell of the mesh does not turn
    // counter-clockwise by the exact test (turned over or flat): the solver
    // cannot take such a mesh, and no stage may make one.
    void checkTurns();
    // Fails the generation when the solver would refuse a cell: its area by
    // the solver's own rounded sum (mesh/CellArea.h) is 0 or negative.
    void checkSolverAreas();
    // True when the stages must stop: cancelled or failed.
    bool stopped() const {
        return abortFlag.load(std::memory_order_relaxed) != 0 || !failMessage.empty() ||
               memoryShort;
    }
    // Frees the working state of a generation that an exception ended; it
    // allocates nothing.
    void releaseWork() noexcept;

private:
    void showStage(const std::string& text);
    void showProgress(int position);
    void fail(const std::string& text);
    void push(int cell) {
        // The stack grows as needed: a deep flip cascade must never write past it.
        if (stackCount < static_cast<int>(stack.size()))
            stack[stackCount] = cell;
        else
            stack.push_back(cell);
        ++stackCount;
    }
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
    // The steps of MeshInsertPoint.
    // Slots of the edge between cells t and u that a point on it splits: ea
    // t's corner opposite it, eb u's corner opposite it, ec u's slot of the
    // corner two after ea in t; false when the edge cannot be split.
    bool sharedEdgeSlots(int t, int u, int corner, int otherCorner, int& ea, int& eb,
                         int& ec) const;
    // Appends the new grid point, in the region of the innermost outline
    // around it unless the caller's code holds; its index.
    int appendInsertedPoint(double x, double y, int drawnPoint, int kind, int code, double size);
    // Whether every cell the split makes turns as the cells it replaces.
    bool splitKeepsTurn(int loc, int t, int u, int ea, int eb, int ec, int P) const;
    // Cell t split into three at its inner point P.
    [[gnu::always_inline]] inline void splitCellAt(int t, int P);
    // Cells t and u split into four at P on their shared edge.
    [[gnu::always_inline]] inline void splitEdgeAt(int t, int u, int ea, int eb, int ec, int P);
    // Files a new cell of a split, in the orientation and origin of `from`.
    [[gnu::always_inline]] inline void appendSplitCell(RCellTriangle& c, const RCellTriangle& from);
    // Cell `cell` becomes the split's cell v0, v1, P in place (see shapeSplitCell).
    [[gnu::always_inline]] inline void reshapeSplitCell(int cell, int v0, int v1, int P,
                                                        const RCellTriangle& from, int keep,
                                                        int nb0, int op0, int nb1, int op1);
    // The outer cell across `slot` of `old` now faces `now`, with P opposite.
    [[gnu::always_inline]] inline void relinkOuter(const RCellTriangle& old, int slot, int oldIndex,
                                                   int now, int P);
    // Smoothing passes of the graded refinements: at most 10, ending early
    // when no point moved by more than the square root of tol.
    bool smoothUntilSettled(int type);
    // The ring and cells around an interior point, as getNeighborhood finds
    // them; false (both empty) when the star does not close.
    bool walkStar(int p, std::vector<int>& ring, std::vector<int>& cellList);
    std::vector<int> starRing, starCells; // reused by correctInnerPoint
    // When set, the corners of every cell that an insertion, flip or
    // smoothing move changes are appended to it.
    std::vector<int>* touchLog = nullptr;
    int lastProgress = 0;
    // searchPoint's test, inlined into the flip loop.
    // Flat: the drawing's flatDrawing, fixed for the whole loop.
    template <bool Flat>
    [[gnu::always_inline]] inline void circleTest(int p, int cell, int& q, int& neighbor) const;
    template <bool Flat> int flipLoop();
    // Whether Q lies inside the circle through P, A and B of a flat drawing
    // when that circle is far larger than the four corners, by a slack of
    // their own size; false when the circle is not that large.
    [[gnu::noinline]] bool insideHugeCircle(int p, int a, int b, int q, double r2) const;

    // The ordered cell list of a refinement stage: keyed by quality, then by
    // filing sequence, so equal keys keep their filing order as in cellOrder.
    // cellOrder is handed over at the start of the stage and back at its end.
    // Held as a heap whose entries go stale instead of being taken out: an
    // entry counts while its cell is still filed under that sequence.
    struct OrderEntry {
        double quality;
        long long seq;
        int cell;
        // The heap keeps its greatest on top: the lowest key must compare greatest.
        bool operator<(const OrderEntry& o) const {
            return quality != o.quality ? quality > o.quality : seq > o.seq;
        }
    };
    struct FiledKey {
        double quality = 0.0;
        long long seq = -1; // -1 not filed
    };
    bool orderOn = false;
    std::vector<OrderEntry> orderHeap;
    std::vector<FiledKey> filedKey; // per cell
    size_t orderLive = 0;           // entries that count
    long long orderSeq = 0;
    void orderAdd(int cell, double quality, long long seq);
    void orderDrop(int cell);
    // Drops every stale entry.
    void compactOrder();
    // Drops stale entries from the top; the heap holds at most about twice its live ones.
    void orderClean();
    void beginOrder();
    void endOrder();
    // Forgets the list, whatever state it is in; allocates nothing.
    void dropOrder() noexcept;
    // While the list is on, keying waits until the list is read: a cell keyed
    // again and again by flips and smoothing moves is keyed once, under the
    // sequence of its last filing. Steps that change a key's inputs without
    // keying again (removal, linking, a shorter division length) take the
    // waiting keys first.
    std::vector<long long> pendingSeq; // per cell: -1 unlisted, -2 listed but withdrawn
    std::vector<int> pendingCells;
    static constexpr int kPendingEdge = 3; // keyEdge of a cell whose key waits
    void flushKeys();
    bool orderEmpty() {
        flushKeys();
        if (!orderOn) return cellOrder.empty();
        orderClean();
        return orderHeap.empty();
    }
    int orderFront() {
        flushKeys();
        if (!orderOn) return cellOrder.front();
        orderClean();
        return orderHeap.front().cell;
    }
    struct OrderScope {
        RDelaunayKernel& d;
        explicit OrderScope(RDelaunayKernel& g) : d(g) { d.beginOrder(); }
        // Also runs while an out-of-memory error unwinds the stage, when
        // handing the list back may run out again: that must not throw.
        ~OrderScope() {
            // A cancelled stage's list goes with its mesh, unsorted.
            if (d.abortFlag.load(std::memory_order_relaxed) != 0) {
                d.dropOrder();
                return;
            }
            try {
                d.endOrder();
            } catch (...) {
                d.dropOrder();
                d.memoryShort = true;
            }
        }
        OrderScope(const OrderScope&) = delete;
        OrderScope& operator=(const OrderScope&) = delete;
    };

    // Search indexes of a generation, from the rough mesh's enclosing triangle
    // to the end of generate(): grid points and cells filed by position, and a
    // cell at every grid point. They only narrow the searches down; every
    // candidate is tested as the plain scans test it, lowest index first.
    bool indexOn = false;
    RBucketGrid pointIndex;
    RBucketGrid cellIndex;
    std::vector<int> pointCell;   // a cell with this corner, checked before use
    std::vector<int> pointBucket; // bucket a grid point was last filed in, -1 none
    std::vector<int> candidates;
    // Cells too large to file bucket by bucket, with their padded boxes when
    // filed; an entry whose cell has since become small is dropped on a scan.
    struct BigCell {
        int cell;
        double xmin, ymin, xmax, ymax;
    };
    std::vector<BigCell> bigCells;
    std::vector<int> bigPos; // entry of a cell in bigCells, -1 none
    // Box each cell was last filed over; a cell still inside it is found there.
    std::vector<std::array<double, 4>> filedBox;
    // Boxes around the walks of the outlines' inside tests; a point outside
    // one winds zero times around it. Empty when an outline cannot be walked.
    std::vector<std::array<double, 4>> outlineBoxes;
    void makeOutlineBoxes(std::vector<std::array<double, 4>>& boxes) const;
    std::vector<OutlineWalk> outlineWalks;
    // The outlines from the innermost outwards, for the region of a point.
    ROutlineNesting outlineNesting;
    void prepareOutlineWalks();
    // The innermost outline around (x, y) by the inside test above; -1 none.
    int innermostOutline(double x, double y, const std::vector<std::array<double, 4>>& boxes) const;
    // The pieces of the closed paths, while the outside cells are removed.
    std::vector<OutlineWalk> pathWalks;
    bool pathWalk(const RPath& path, OutlineWalk& w) const;
    // The outline's inside test, passed over for points outside its box.
    bool inOutline(double x, double y, int k,
                   const std::vector<std::array<double, 4>>& boxes) const;
    std::vector<int> fan;
    size_t indexedCells = 0;
    size_t indexedPoints = 0;
    size_t cellsAtBuild = 0;
    size_t entriesAtBuild = 0;
    double indexPad = 0.0;
    void startIndex();
    void stopIndex();
    void buildIndex();
    // True when the indexes may be used; rebuilds them when the mesh changed
    // behind them or they grew stale.
    bool indexReady();
    // Notes a cell whose corners or their positions changed: its corners
    // point at it at once, its filing waits until a search needs the buckets.
    void noteCell(int cell);
    std::vector<unsigned char> cellWaiting; // per cell, 1 when listed in waitingCells
    std::vector<int> waitingCells;
    void fileWaitingCells();
    void fileCell(int cell);
    // Files a grid point that was added or moved.
    void notePoint(int point);
    // Cells around grid point p, walked from the indexed cell; false when the
    // walk does not close (a boundary point) or the links disagree.
    bool closedFan(int p, std::vector<int>& cellsAround);
    // The cells that may hold an edge ending at p: p's closed fan (in `fan`)
    // when the index has it, otherwise every cell, filled into `all`.
    const std::vector<int>& cellsAt(int p, std::vector<int>& all);
    // Lowest-index cell with corner p and p's slot in it; -1 when none.
    int firstCellOf(int p, int& slot);
    // Grid points that may be the corner of no cell (a superset): the same-point
    // test of a walk's location looks at them besides the corners it met.
    std::vector<int> orphans;
    std::vector<unsigned char> orphanListed;
    void mayOrphan(int p);
    // Drops listed points that are back in a cell; true when few are left.
    bool fewOrphans();
    int walkHint = -1;   // cell the last walk reached
    int locateHint = -1; // cell the next location starts from when set; used once
    // Walks from cell c towards (x, y); the cell that holds it, or -1 when the
    // walk leaves the mesh, meets a flat cell or runs too long.
    int walkTo(double x, double y, int c) const;
    // Cells around c0 that (x, y) lies on or within the tolerance of, through
    // edges that pass near it; false when the search meets the mesh's edge or
    // a link that does not agree, so that only the filed cells can tell.
    bool cellsNear(double x, double y, int c0, std::vector<int>& out) const;
    // Cells filed over the bucket of (x, y) and large cells whose box holds it.
    void filedCandidates(double x, double y, std::vector<int>& out);
    // Outcome of the location test on one cell: -3 no hit, else as WhereIsThisPt.
    int locateIn(int c, double x, double y, int& cell, int& otherCell, int& corner,
                 int& otherCorner) const;
};
