#pragma once
// The plot pages of a field file without the window: the domain page, the
// flow-field and stream-line pages of a record, the contour pages of the
// user's expressions and the run over the records that records them in
// order. Pages are started through a page starter (the plot window, or a
// page book in tests and benchmarks).
#include "app/Document.h"
#include "platform/TextFile.h"
#include "results/ResultModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RContour;
class REquationEval;
class RQuillPage;

// Starts a page (width, height, unit); null when it cannot be started.
using RPageStarter = std::function<RQuillPage*(double, double, std::string_view)>;

// Splits a definition line "expression # title # style": false for a valid
// line (then expr is the bracketed expression without blanks), true for a
// line to skip.
bool GetEquStr(const std::string& line, std::string& expr, std::string& title, int& n);

// The encoding of the document's text that is not UTF-8 (text of a document
// written in a Windows code page, kept as read): guessed over that text,
// Windows-1252 when nothing is recognised.
platform::TextEncoding DocumentTextEncoding(const RDocument& doc);
// A title or label of the document as a page shows it: UTF-8 text as it is,
// any other decoded with the document's encoding.
std::string PageText(const RDocument& doc, const std::string& text);

// The style a definition line's number selects for `kind` (0 field plot,
// 1 segment plot), copied; the default style otherwise. A segment style
// without curves gets one default curve, and a contour area outside 0..2 is
// taken as 0 (every cell), so no document can make the pages divide by zero
// or contour triangles that were never set.
RGraphicPlotStyle ChooseGraphicStyle(const RDocument& doc, int n, int kind);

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

// The reserved names of the field host bound to one cell at a time. Each
// expression is compiled once and run per cell; the values and messages are
// those of compiling it for every cell, since the compiled code does not
// depend on the cell and the counts are reset per cell.
class RFieldHost {
public:
    explicit RFieldHost(const RResultModel& m);
    ~RFieldHost();
    REquationEval& eval() { return *eval_; }
    // Evaluates `expr` for every cell into `values`; false with `error` set
    // to "[ERROR]\r" and the evaluator's messages when any cell fails.
    bool Evaluate(const std::string& expr, std::vector<double>& values, std::string& error);

    // Binds the reserved names to cell i.
    void Bind(int cell);

private:
    const RResultModel& m_;
    std::unique_ptr<REquationEval> eval_;
    double time_ = 0, x_ = 0, y_ = 0, u_ = 0, v_ = 0, p_ = 0, rho_ = 0, mu_ = 0, eps_ = 0;
    double force_[2] = {0, 0};
    double S_ = 0, T_ = 0, lambda_ = 0, Cp_ = 0, H_ = 0, q_ = 0;
    std::vector<double> phi_, cphi_, Sphi_, dphidx_, dphidy_;
    double region_ = 0, omega_ = 0, area_ = 0, dudx_ = 0, dudy_ = 0, dvdx_ = 0, dvdy_ = 0,
           dpdx_ = 0, dpdy_ = 0;
};

// Contour pages of the "Field Plot" definition for the current record:
// 0 done, 1 an expression failed (`error` holds the message), 2 a page could
// not be started.
int PlotScalarField(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                    RContour& contour, std::string& error);

// Outcome of a page run.
struct RPageRunResult {
    int status = 0; // 0 done, 1 expression failed, 2 a page could not be started, 3 no file
    std::string message;  // the message to show ("Lack of memory", "[ERROR]\r...")
    int plottedRecords = 0;
    // The records ended at one that cannot be read; `note` says after which
    // time (DamagedFieldText). The pages show the complete records before it.
    bool damaged = false;
    std::string note;
};

// The plot run's field part: the domain page, then per plotted record the
// flow-field, stream-line and expression pages. Reads the field file
// through `m` (ReadFigData must have succeeded); the reader is closed at the
// end and on every failure. A record that cannot be read ends the records;
// with "last step only" the last complete record is read again through
// `reopen` (ReadFigData of the same file), since the failed read left part
// of the damaged one in the model.
RPageRunResult RunFieldPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                             const std::function<int()>& reopen = {});

// The values of one face of a labelled segment for the segment graphs.
struct RFaceValues {
    double x = 0, y = 0;
    double p = 0, rho = 0, mu = 0, epsilon = 0, force[2] = {0, 0}, S = 0;
    double T = 0, lambda = 0, Cp = 0, H = 0, q = 0;
    std::vector<double> phi, cphi, Sphi, dphidx, dphidy;
    double region = 0, omega = 0, flux = 0, dface = 0;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0, dpdx = 0, dpdy = 0;
    // Not kept by the record of the original layout, but needed per face.
    double distance = 0, xnorm = 0, ynorm = 0, uf = 0, vf = 0;
};

// The face values of every face of a labelled segment's chain, in order.
std::vector<RFaceValues> SegmentFaceValues(const RResultModel& m, const RLabeledSegment& seg);

// The segment graphs: one graph page per valid definition line of every
// labelled segment with faces, one curve per plotted record. `reopen` reads
// the field file's header and mesh again (0 on success). 0 done, 1 an
// expression failed, 2 a page could not be started (message set).
RPageRunResult RunSegmentPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                               const std::function<int()>& reopen, double lineWidth);

// The whole page run of "Show Graphic Plot" after the plot window exists:
// reads the document's field file, records the field pages and then the
// segment graphs through `start`, and releases the result arrays and the
// labelled segments whatever the outcome, so the next opening of the
// "Result" menu reads the file anew. Status 3 with "Result file is invalid."
// when the file cannot be read. The window and the headless driver both
// record their pages through this.
RPageRunResult RecordResultPages(RResultModel& m, RDocument& doc, const RPageStarter& start,
                                 double lineWidth);

// Index of the first plot definition named exactly `name` (case counts, as
// in the plot settings dialog), or -1.
int FindPlotSetting(const RDocument& doc, const std::string& name);
