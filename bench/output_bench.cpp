// Text and Tecplot output of a field file of about 10^5 cells with 10
// records, and the cell selection's band over every cell (one list rebuild),
// against adding the band's cells one at a time into a sorted list.
//
//   output_bench [grid-side]     (default 224: 2 * 224^2 = 100352 cells)
#include "platform/Prompt.h"
#include "results/CellSelection.h"
#include "results/ResultModel.h"
#include "results/TextOutput.h"
#include "tests/results/field_fixture_support.h"

#include "bench/BenchClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using benchclock::Clock;
using benchclock::cpuSeconds;
using benchclock::since;

} // namespace

// Builds its own input first, then times each stage with a wall clock and a CPU clock restarted
// just before it, and prints one table row per stage. The model filled by the first read supplies
// the cell count and grid points that the later stages use, so the read has to come first. Returns
// 1 when the set-up or first read fails, 2 for the text output, 3 for the Tecplot output and 4
// when a message was asked.
int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 224;
    const int records = 10;
    fieldfixture::Mesh mesh = fieldfixture::Grid(side, side, 1.0 / side);
    // mkdtemp overwrites the six X characters in place, so it works on the string's own buffer and
    // dir then holds the real folder name.
    std::string dir = (std::filesystem::temp_directory_path() / "tarvo-output-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before the
        // model opens it.
        std::ofstream out(dir + "/bench.TVO", std::ios::binary);
        out << fieldfixture::Header(mesh, 1, 1, 0, 0);
        for (int r = 0; r < records; ++r) {
            fieldfixture::Record rec;
            rec.time = r * 0.1;
            // The sine is shifted by r, so the first value differs from record to record. Slots 2
            // and 3 hold the rotation (y, -x), which has no divergence.
            rec.cell = [&](size_t c) {
                const auto ctr = mesh.centroid(c);
                return std::array<double, 10>{std::sin(6 * ctr[0] + r), 1000, ctr[1], -ctr[0], 0, 2,
                                              1, 1e-3, 0, -9.8};
            };
            // The faces carry the same rotation at their midpoints, then the same pair times 1000,
            // the value in slot 1 of the cells.
            rec.face = [&](size_t f) {
                const auto m = mesh.faceMid(f);
                return std::array<double, 4>{m[1], -m[0], 1000 * m[1], -1000 * m[0]};
            };
            rec.temperature = [&](size_t c) {
                // The first value cycles through 20 to 26 with the cell index.
                return std::array<double, 5>{20.0 + c % 7, 0.6, 0, 1.5, 4186};
            };
            out << fieldfixture::RecordText(mesh, rec);
        }
    }
    platform::ScriptedPrompt prompt; // no message may come

    RDocument doc;
    doc.docFolder = dir + "/";
    doc.docFileName = "bench.TVL";
    doc.hasFileName = true;
    RResultModel model;
    std::printf("| case | cells | wall s | CPU s |\n|---|---|---|---|\n");

    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    if (model.ReadFigData(dir + "/", "bench.TVO") != figOK) return 1;
    // The body is empty because each call loads the next record into the model; the first result
    // other than outOK ends the loop.
    while (model.ReadOutData() == outOK) {
    }
    model.CloseReader();
    std::printf("| read the field file alone (%d records) | %d | %.3f | %.3f |\n", records,
                model.resultCellCount, since(t0), cpuSeconds() - c0);

    RTextOutput out(doc, model);
    out.settings.itemText = {{"p # pressure", "sqrt(u*u+v*v) # speed", "T"}};
    // Selects each cell by its index, so the text output has the largest selection this mesh
    // allows.
    for (int i = 0; i < model.resultCellCount; ++i)
        out.settings.selCells.push_back(i);
    t0 = Clock::now();
    c0 = cpuSeconds();
    if (out.SaveTextFile(dir + "/out.TXT", platform::TextEncoding::UTF8()) !=
        ROutputResult::Completed)
        return 2;
    std::printf("| text output, every cell, 3 definitions, %d records (read included) | %d | %.3f | "
                "%.3f |\n",
                records, model.resultCellCount, since(t0), cpuSeconds() - c0);

    t0 = Clock::now();
    c0 = cpuSeconds();
    if (out.SaveTecplotFileField(dir + "/out.DAT", platform::TextEncoding::UTF8()) !=
        ROutputResult::Completed)
        return 3;
    std::printf("| Tecplot field output, 3 definitions, %d zones (read included) | %d | %.3f | "
                "%.3f |\n",
                records, model.resultCellCount, since(t0), cpuSeconds() - c0);

    // Cell selection: a band over the whole mesh, unsorted and sorted by x.
    RCoord coord(1000, 1000);
    coord.margin = 0.05;
    for (const auto& g : model.resultGrids) {
        // The ranges can only widen from the values the coordinate object starts with, and
        // calcScaleData runs after the last point has been counted.
        coord.xmin = std::min(coord.xmin, g.x);
        coord.xmax = std::max(coord.xmax, g.x);
        coord.ymin = std::min(coord.ymin, g.y);
        coord.ymax = std::max(coord.ymax, g.y);
    }
    coord.calcScaleData();
    RCellSelection sel(model, {});
    int resets = 0;
    sel.listReset = [&] { ++resets; };
    t0 = Clock::now();
    c0 = cpuSeconds();
    // The band overshoots the 1000 x 1000 canvas by 10 on each side, so no cell at the edge is
    // missed.
    sel.MouseUp(coord, -10, -10, 1010, 1010, false);
    std::printf("| cell selection: band over every cell, unsorted (%zu selected, %d list rebuild) | "
                "%d | %.3f | %.3f |\n",
                sel.selected.size(), resets, model.resultCellCount, since(t0), cpuSeconds() - c0);
    sel.SortBy(1);
    // Left out of the timing: it empties the sorted list, so the next band has to put each cell
    // back in.
    sel.MouseUp(coord, -10, -10, 1010, 1010, true); // toggle all off
    t0 = Clock::now();
    c0 = cpuSeconds();
    sel.MouseUp(coord, -10, -10, 1010, 1010, true); // and on again, sorted by x
    std::printf("| cell selection: Shift band over every cell, sorted by x (%zu selected) | %d | "
                "%.3f | %.3f |\n",
                sel.selected.size(), model.resultCellCount, since(t0), cpuSeconds() - c0);
    // The one-at-a-time form the batch replaces, on a tenth of the cells.
    RCellSelection one(model, {});
    one.SortBy(1);
    t0 = Clock::now();
    c0 = cpuSeconds();
    // Since i stays below a tenth of the count, i * 10 never reaches the count and the remainder
    // changes nothing. With 100352 cells the indices run 100351, 100341 and so on down to 11, so
    // no cell is added twice.
    for (int i = 0; i < model.resultCellCount / 10; ++i)
        one.AddCell(model.resultCellCount - 1 - i * 10 % model.resultCellCount);
    std::printf("| (reference) sorted AddCell one at a time, %d cells | %d | %.3f | %.3f |\n",
                model.resultCellCount / 10, model.resultCellCount, since(t0), cpuSeconds() - c0);
    std::filesystem::remove_all(dir);
    return prompt.asked.empty() ? 0 : 4;
}
