// Result pages of one record: the domain, flow-field and stream-line pages
// and four expression pages of a field file of about 10^5 cells, recorded
// into a page book on one core; and the stream function alone over growing
// meshes, which must stay linear in the cells.
//
//   pages_bench [grid-side]     (default 224: 2 * 224^2 = 100352 cells)
#include "document/Document.h"
#include "plotpage/QuillBook.h"
#include "results/ContourEngine.h"
#include "results/ResultModel.h"
#include "results/FieldPages.h"
#include "tests/results/field_fixture_support.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A swirl in the unit square: rho u = curl of sin(pi x) sin(pi y).
std::string Field(int n, bool shuffled = false) {
    // Gives the whole field file as text in memory, so no disk access enters the timings. The grid
    // has 2 n^2 triangles.
    fieldfixture::Mesh mesh = fieldfixture::Grid(n, n, 1.0 / n);
    if (shuffled) {
        // Cells in random order: full sweeps would need many passes here.
        std::mt19937 rng(7);
        // The fixed seed repeats the same order from run to run. The shuffle and Build come before
        // the centroids and faces are read, because the functions below look both up by index in
        // the final order.
        std::shuffle(mesh.cells.begin(), mesh.cells.end(), rng);
        mesh.Build();
    }
    std::vector<std::array<double, 2>> mid(mesh.cells.size());
    for (size_t c = 0; c < mesh.cells.size(); ++c) {
        double x = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            x += mesh.points[static_cast<size_t>(mesh.cells[c][static_cast<size_t>(k)])][0];
            y += mesh.points[static_cast<size_t>(mesh.cells[c][static_cast<size_t>(k)])][1];
        }
        mid[c] = {x / 3, y / 3};
    }
    const double pi = 3.141592653589793;
    // With psi = sin(pi x) sin(pi y) this is (d psi/dy, -d psi/dx), so it has no divergence and no
    // flow crosses the sides of the square. At (0.5, 0) it gives (pi, 0), along the bottom side.
    auto vel = [pi](double x, double y) {
        return std::array<double, 2>{pi * std::sin(pi * x) * std::cos(pi * y),
                                     -pi * std::cos(pi * x) * std::sin(pi * y)};
    };
    fieldfixture::Record r;
    r.time = 1;
    r.cell = [&](size_t c) {
        const auto v = vel(mid[c][0], mid[c][1]);
        return std::array<double, 10>{mid[c][0] * mid[c][1], 1, v[0], v[1], 0, 1, 1, 1e-3, 0, 0};
    };
    r.face = [&](size_t f) {
        const auto& a = mesh.points[static_cast<size_t>(mesh.faceNodes[f][0])];
        const auto& b = mesh.points[static_cast<size_t>(mesh.faceNodes[f][1])];
        const auto v = vel((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        // Both pairs are equal because the factor between them, slot 1 of the cells, is 1 here.
        return std::array<double, 4>{v[0], v[1], v[0], v[1]};
    };
    r.temperature = [](size_t) { return std::array<double, 5>{0, 1, 0, 0, 1}; };
    return fieldfixture::Header(mesh, 1, 0, 0, 0) + fieldfixture::RecordText(mesh, r);
}

// The figure data has to be read before the record. The && stops at the first failure, and success
// leaves the single record loaded in m.
bool Load(RResultModel& m, const std::string& text) {
    return m.ReadFigData(std::make_unique<results::RMemoryLines>(text)) == figOK &&
           m.ReadOutData() == outOK;
}

} // namespace

// Times the pages of one mesh first, then the stream function on its own for two cell orders and
// four sizes. A field that does not load ends the run with 1.
int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 224;
    {
        RResultModel m;
        if (!Load(m, Field(side))) return 1;
        RDocument doc;
        doc.docFileName = "bench.TVL";
        doc.flowFieldStyle.autoLevel = 1;
        doc.streamLineStyle.autoLevel = 1;
        doc.defaultGraphicPlotStyle.autoLevel = 1;
        doc.defaultGraphicPlotStyle.paintStyle = 2;
        // Four definitions, each an expression and a label parted by #, give the four expression
        // pages named in the table.
        doc.plotSettingText = {{"p # p", "u*u+v*v # speed", "omega # vorticity", "x+y*2 # plane"}};
        TPenAttr pens[10]{};
        TFontAttr fonts[10]{};
        RQuillBook book(pens, fonts);
        // The plotting functions open their pages through this callback, so the pages land in book
        // and PageCount at the end covers them.
        RPageStarter start = [&](double w, double h, std::string_view unit) {
            return book.plsizeEx(w, h, unit);
        };
        const auto t0 = Clock::now();
        RQuillPage* page = start(297, 210, "mm");
        DrawFigure(m, page, 40, 30, 250, 190, doc.docFileName);
        page->plexitEx();
        const double tDomain = since(t0);
        const auto t1 = Clock::now();
        // Built after t1, so its allocation counts towards the flow time. The same object then
        // serves the expression pages, which do not pay for it again.
        RContour contour(m.resultGridCount, m.resultCellCount, m.resultCellCount);
        PlotFlowField(m, doc, start, contour);
        const double tFlow = since(t1);
        const auto t2 = Clock::now();
        std::string error;
        // A nonzero result only adds a note to the printed row; the stream function part still
        // runs.
        const int s = PlotScalarField(m, doc, start, contour, error);
        const double tExpr = since(t2);
        std::printf("| cells | domain s | flow+stream s | 4 expression pages s | total s | pages |\n");
        std::printf("|---|---|---|---|---|---|\n");
        std::printf("| %d | %.3f | %.3f | %.3f | %.3f | %d |%s\n", m.resultCellCount, tDomain,
                    tFlow, tExpr, since(t0), book.PageCount(), s ? " (expression failed)" : "");
    }
    std::printf("\n| cells | cell order | stream function s | s per 10^5 cells | sweeps |\n|---|---|---|---|---|\n");
    for (bool shuffled : {false, true})
    for (int n : {56, 112, 224, 316}) {
        RResultModel m;
        if (!Load(m, Field(n, shuffled))) return 1;
        // One psi value per grid point and one key per cell, sized from the loaded model and
        // zeroed anew for each case, so no case starts from an earlier result.
        std::vector<double> psi(static_cast<size_t>(m.resultGridCount), 0.0);
        std::vector<int32_t> key(static_cast<size_t>(m.resultCellCount), 0);
        const auto t = Clock::now();
        const int sweeps = CalcStreamFunction(m, 0, psi, key);
        const double dt = since(t);
        // Scaling to 10^5 cells makes the growth easy to see: linear time keeps this column level,
        // while quadratic time would make it four times larger from 6272 to 25088 cells.
        std::printf("| %d | %s | %.4f | %.4f | %d |\n", m.resultCellCount,
                    shuffled ? "random" : "rows", dt,
                    dt / m.resultCellCount * 1e5, sweeps);
    }
    return 0;
}
