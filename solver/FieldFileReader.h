#pragma once
// The reader of the field file ".TVO" and the model it fills: the mesh of the
// file and the values of one time record, with the gradients derived from
// them. The result viewer's model is built on it, and the restart check reads
// a field file with it before a run appends to the file, so that whatever
// the check lets through every result reader reads.
//
// The field file is outside input: every count and index is checked before it
// is used, a record must hold the groups its header announces, and a bad file
// gives the reader's code, never a crash or an unbounded allocation.
#include "document/Document.h"
#include "solver/FieldFileLines.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One grid point of the field file's mesh. Grid-point numbers are the
// solver's: the domain model's numbers minus 3.
struct RGridResult {
    double x = 0, y = 0;
    double value = 0;        // a cell quantity averaged to the point (plot pages)
    double p = 0, omega = 0; // pressure and vorticity averaged to the point (flow page)
    int32_t cellCount = 0;
    std::vector<int32_t> cells;   // cellCount cells around the point, each < resultCellCount
    std::vector<int32_t> corners; // which corner 0..2 of that cell the point is
    double area = 0;
    int32_t interior = 0;
};

// One triangular cell with the values of the current record.
struct RCellResult {
    int32_t node[3] = {0, 0, 0};        // corner grid points, counter-clockwise
    int32_t neighbor[3] = {-1, -1, -1}; // across the edge opposite corner k; -1 boundary
    int32_t face[3] = {0, 0, 0};        // face of edge k
    int32_t region = 0;                 // <1000 fluid, >=1000 solid, -1 outside every outline
    double area = 0;
    double p = 0, rho = 0, u = 0, v = 0, S = 0, omega = 0, epsilon = 0, mu = 0;
    double regionValue = 0;
    double force[2] = {0, 0};
    double dudx = 0, dvdx = 0, dudy = 0, dvdy = 0, dpdx = 0, dpdy = 0;
};

// One face with the values of the current record.
struct RFaceResult {
    int32_t node[2] = {0, 0}; // grid points in file order
    int32_t owner = 0;
    int32_t neighbor = -1; // -1 at the boundary
    double uf = 0, vf = 0; // face velocity
    double gf = 0, hf = 0; // the vector whose flux the stream function integrates
};

// Codes of ReadFigData and ReadOutData.
enum : int {
    figOK = 0,
    figCannotOpen = 1,
    figInvalid = 2,
    outOK = 0,
    outEndOfFile = 1,
    outIncomplete = -1,
};

// The reader with the model it fills; the members keep the names the result
// viewer knows them by.
class RFieldFileReader {
public:
    RFieldFileReader();
    ~RFieldFileReader();
    RFieldFileReader(const RFieldFileReader&) = delete;
    RFieldFileReader& operator=(const RFieldFileReader&) = delete;

    bool resultHasFlow = false;
    bool resultHasHeat = false;
    int32_t resultAxisMode = 0; // 0 plane, 1 radius along y, 2 radius along x
    int32_t resultUASCount = 0;
    int32_t resultGridCount = 0, resultCellCount = 0, resultFaceCount = 0;
    std::vector<RGridResult> resultGrids;
    std::vector<RCellResult> resultCells;
    std::vector<RFaceResult> resultFaces;
    double resultTime = 0;
    double resultBlockFlag = 0;
    double resultMaxFlux = 0;
    // Group 0 the temperature group, group k the k-th user-added scalar.
    std::vector<RCellResultScalar> resultScalars;
    // The open field file, positioned after the last line read; null when
    // none is open.
    std::unique_ptr<fieldfile::RLineSource> resultReader;

    // Reads the header and mesh from a line source: 0 success with the
    // reader open, 1 no source, 2 invalid (the arrays are released and the
    // reader closed).
    int ReadFigData(std::unique_ptr<fieldfile::RLineSource> source);
    // Reads the next record: 0 read, 1 already at the end of the file
    // (nothing changed), -1 incomplete or invalid (the scalar groups are
    // released, and every later call gives -1 too).
    int ReadOutData();
    // Releases the grid, cell and face arrays and sets the three counts to 0;
    // also closes the reader and releases the scalar groups, which belong to
    // the mesh that goes.
    void DeleteFileResult();
    // Closes and frees the reader; the arrays stay.
    void CloseReader();
    // The grid, cell and face arrays hold a mesh read successfully.
    bool HasMesh() const { return meshRead_; }

private:
    int readHeader();
    bool readFlowGroup(const fieldfile::RItems& kind);
    bool readScalarGroup(int kind, const fieldfile::RItems& kindLine, std::string_view name);
    void releaseScalars();
    void flowGradients();
    void scalarGradients(RCellResultScalar& group);
    bool nextLine(std::string_view& line);
    bool nextItems(fieldfile::RItems& items);

    fieldfile::RItems items_;
    std::vector<RCellResultScalar> spareScalars_; // arrays of earlier records, for reuse
    std::vector<double> cx_, cy_;                 // cell centroids: mean of the corners
    bool meshRead_ = false;
    bool recordFailed_ = false;
};
