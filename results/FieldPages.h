#pragma once
// The field pages of a field file: the domain page, and per plotted record
// the flow-field and stream-line pages and the contour pages of the user's
// "Field Plot" expressions; with the cell-to-grid averaging and the stream
// function they draw from.
#include "document/Document.h"
#include "results/PageCommon.h"
#include "results/ResultModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RContour;
class RQuillPage;

// Cell values averaged to the grid points' `value`: which 1 fluid cells only,
// 2 solid cells only, anything else every cell; 0 where no cell counts.
void CellToGridS(RResultModel& m, const double* cellValues, int which);
// Pressure and vorticity of the fluid cells averaged to the grid points.
void CellToGridP(RResultModel& m);

// One pass of the stream-function integration over the fluid cells without
// a volume source whose streamKey equals `key`. Returns the number of sweeps
// made (for tests and benchmarks).
int CalcStreamFunction(const RResultModel& m, int key, std::vector<double>& streamFunction,
                       std::vector<int32_t>& streamKey);

// The domain page's content into the rectangle (the caller starts and ends
// the page).
void DrawFigure(const RResultModel& m, RQuillPage* page, double x0, double y0, double x1,
                double y1, const std::string& docFileName);

// Flow-field page and, unless the record's block flag is set, the stream-line
// page: 0 done, 2 a page could not be started.
int PlotFlowField(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                  RContour& contour);

// Contour pages of the "Field Plot" definition for the current record:
// 0 done, 1 an expression failed (`error` holds the message), 2 a page could
// not be started.
int PlotScalarField(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                    RContour& contour, std::string& error);

// The plot run's field part: the domain page, then per plotted record the
// flow-field, stream-line and expression pages. Reads the field file
// through `m` (ReadFigData must have succeeded); the reader is closed at the
// end and on every failure. A record that cannot be read ends the records;
// with "last step only" the last complete record is read again through
// `reopen` (ReadFigData of the same file), since the failed read left part
// of the damaged one in the model.
RPageRunResult RunFieldPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                             const std::function<int()>& reopen = {});
