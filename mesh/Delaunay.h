#pragma once
// The mesh generator: a constrained Delaunay triangulation of the drawn domain,
// refined and finished into the document's mesh. It works on the document's
// RTriangleMesh, whose grid points and cells it creates. Callers see the path
// check, one generation entry and the two integral tables; the working state
// stays behind it.
#include "mesh/TriangleMesh.h"

#include <memory>
#include <string>
#include <vector>

class RDelaunayKernel;

// Where a generation shows its stage text and its progress (0 to 100). The
// window side implements it and hands the values to its own thread; the
// generator never waits for them.
class RMeshStageView {
public:
    virtual ~RMeshStageView() = default;
    virtual void showStage(const std::string& text) = 0;
    virtual void showProgress(int position) = 0;
};

// The document's settings a generation follows.
struct RMeshOptions {
    // Refinement: 1 lattice, 2 boundary layer, 3 none, 4 graded; other values
    // choose by the boundary division lengths.
    int meshType = 0;
    double meshAngle = 0.0; // lattice rotation in degrees
};

class RDelaunay {
public:
    explicit RDelaunay(RTriangleMesh* mesh);
    ~RDelaunay();
    RDelaunay(const RDelaunay&) = delete;
    RDelaunay& operator=(const RDelaunay&) = delete;

    // Binds the generator to the document's present mesh (not owned).
    void bind(RTriangleMesh* mesh);
    RTriangleMesh* boundMesh() const;

    // The check of the drawing before a generation; 0 when it can be meshed.
    int CheckPath();

    // A whole generation of the bound mesh after CheckPath: rough mesh, the
    // refinement the options choose, rings and normals, the region table.
    // Stage texts and progress go to `view` while it runs. False when it was
    // cancelled or failed; a failure leaves its text in failMessage(). The
    // mesh of a stopped generation stays until discard().
    bool generate(const RMeshOptions& options, RMeshStageView* view = nullptr);

    // Asks a running generation to stop; safe from any thread. The flag stays
    // set until clearCancel(), which a caller does before it starts one.
    void cancel();
    void clearCancel();
    bool cancelled() const;
    const std::string& failMessage() const;
    // The options of the last generation started.
    const RMeshOptions& options() const { return lastOptions; }
    // The view of a generation that is running; none otherwise.
    RMeshStageView* stageView() const;

    // Drops the grid points and cells of a stopped generation.
    void discard();

    // Segment label -> runs of boundary grid points, and region label ->
    // corners of its cells: made by a generation, stored with the document.
    std::vector<RIntegral>& integTable1();
    std::vector<RIntegral>& integTable2();
    const std::vector<RIntegral>& integTable1() const;
    const std::vector<RIntegral>& integTable2() const;

private:
    std::unique_ptr<RDelaunayKernel> kernel;
    RMeshOptions lastOptions;
};
