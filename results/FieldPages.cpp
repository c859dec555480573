/*
 * Turns a loaded result into plot pages: first a figure of the mesh with its regions, then the
 * contour pages of the records that PlotRecords walks. Values held per cell are averaged onto the
 * grid points by area, loaded into a contour together with a key per cell, and drawn for the cells
 * with key 1. The averages are stored in the model's own grids, and one contour serves all pages
 * of a record, so a plot has to average, load the mesh and set its levels before it draws.
 * Failures travel up as small codes, 1 for a bad expression and 2 for a page that could not be
 * started, and end in the status of the run.
 */
#include "results/FieldPages.h"

#include "platform/NumberFormat.h"
#include "plotpage/QuillPage.h"
#include "results/ContourEngine.h"
#include "results/PlotSettings.h"
#include "results/RecordWalk.h"
#include "results/ResultHosts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <queue>
#include <utility>

namespace {

// Negative codes, such as -1 for a cell outside every outline, count as fluid too.
bool isFluid(int32_t region) { return region <= 999; }

std::string timeTitle(const std::string& head, double t) {
    return head + platform::Format(" (time=%15.8E)", t);
}

} // namespace

// Stores in g.value the area-weighted mean of the cells around the point. With which 1 only cells
// below region 1000 count, with 2 only those from 1000 up, otherwise all. Areas 1 and 3 with
// values 10 and 2 give (10 + 6) / 4 = 4. cellValues must hold resultCellCount values.
void CellToGridS(RResultModel& m, const double* cellValues, int which) {
    for (auto& g : m.resultGrids) {
        double sum = 0, area = 0;
        for (int32_t c : g.cells) {
            if (c < 0 || c >= m.resultCellCount) continue;
            const RCellResult& cell = m.resultCells[static_cast<size_t>(c)];
            if (which == 1 && cell.region >= 1000) continue;
            if (which == 2 && cell.region < 1000) continue;
            sum += cellValues[c] * cell.area;
            area += cell.area;
        }
        // A point without any accepted cell gets 0, which also avoids a division by zero.
        g.value = area != 0 ? sum / area : 0.0;
    }
}

// The same weighting for p and omega in one pass, over fluid cells only, so solid cells do not
// pull down the values along a wall. It overwrites g.p and g.omega, which PlotFlowField reads
// straight afterwards.
void CellToGridP(RResultModel& m) {
    for (auto& g : m.resultGrids) {
        double sp = 0, so = 0, area = 0;
        for (int32_t c : g.cells) {
            if (c < 0 || c >= m.resultCellCount) continue;
            const RCellResult& cell = m.resultCells[static_cast<size_t>(c)];
            if (!isFluid(cell.region)) continue;
            sp += cell.p * cell.area;
            so += cell.omega * cell.area;
            area += cell.area;
        }
        g.p = area != 0 ? sp / area : 0.0;
        g.omega = area != 0 ? so / area : 0.0;
    }
}

// The sweeps visit every taking-part cell in order, but a cell changes
// nothing unless one of its corners was visited since it last ran, or it
// last ran before all its faces could be compared. Only such cells are
// queued: a corner visited while cell c runs wakes the cells after c in the
// same sweep and those up to c in the next, which gives the full sweeps'
// assignments and flags in time linear in the cells.
int CalcStreamFunction(const RResultModel& m, int key, std::vector<double>& psi,
                       std::vector<int32_t>& streamKey) {
    // psi and streamKey are input as well as output: resize keeps what they hold, so a call with
    // key 1 goes on from the values and switched cells of the call with key 0. The visited marks,
    // in contrast, start afresh in every call.
    const int32_t nc = m.resultCellCount, ng = m.resultGridCount;
    psi.resize(static_cast<size_t>(ng), 0.0);
    streamKey.resize(static_cast<size_t>(nc), 0);
    std::vector<char> visited(static_cast<size_t>(ng), 0);
    // Reads streamKey at the moment of the call, so a cell drops out as soon as its key is
    // switched.
    auto takesPart = [&](int32_t c) {
        const RCellResult& cell = m.resultCells[static_cast<size_t>(c)];
        return isFluid(cell.region) && cell.S == 0.0 && streamKey[static_cast<size_t>(c)] == key;
    };
    // Two ways to the same point may differ by a thousandth of the largest flux: with a maximum of
    // 2, a gap of 0.001 passes and one of 0.003 switches the cell.
    const double tolerance = 0.001 * m.resultMaxFlux;
    using Event = std::pair<int64_t, int32_t>; // (sweep, cell)
    // std::greater puts the smallest pair on top: the earlier sweep first and, within a sweep, the
    // lower cell index. This order decides which cell assigns a point first, and so the result.
    std::priority_queue<Event, std::vector<Event>, std::greater<>> queue;
    std::vector<int64_t> queuedFor(static_cast<size_t>(nc), -1);
    auto schedule = [&](int64_t sweep, int32_t c) {
        // One entry per cell and sweep is enough. A cell already queued for the next sweep has
        // been passed in this one, so a higher number also rules out the lower.
        if (queuedFor[static_cast<size_t>(c)] >= sweep) return;
        queuedFor[static_cast<size_t>(c)] = sweep;
        queue.push({sweep, c});
    };
    // If cell 5 visits a point shared by cells 3, 5 and 8, cell 8 still runs in this sweep while 3
    // and 5 wait for the next.
    auto wake = [&](int32_t point, int64_t sweep, int32_t at) {
        for (int32_t c : m.resultGrids[static_cast<size_t>(point)].cells) {
            if (c < 0 || c >= nc || !takesPart(c)) continue;
            schedule(c > at ? sweep : sweep + 1, c);
        }
    };

    int sweeps = 0;
    int32_t seedCell = 0;
    // Each round fills what can be reached from one seed point. Parts of the mesh that are not
    // connected, or are cut off by switched cells, get a seed of their own in a later round. The
    // loop ends because every round visits at least its seed.
    for (;;) {
        // Next seed: taking part and visited only ever shrink and grow.
        while (seedCell < nc &&
               (!takesPart(seedCell) ||
                visited[static_cast<size_t>(m.resultCells[static_cast<size_t>(seedCell)].node[0])]))
            ++seedCell;
        if (seedCell >= nc) break;
        const int32_t seed = m.resultCells[static_cast<size_t>(seedCell)].node[0];
        // With key 0 every seed starts from zero. With key 1 the seed keeps the value it already
        // has in psi, which ties the second set of lines to the first.
        if (key == 0) psi[static_cast<size_t>(seed)] = 0.0;
        visited[static_cast<size_t>(seed)] = 1;
        // Sweep numbers restart at 0 for each seed. Old entries would make schedule refuse cells,
        // and the queue can still hold cells from a round that ended early.
        std::fill(queuedFor.begin(), queuedFor.end(), -1);
        queue = {};
        // With -1 as the running cell, all cells around the seed come after it and land in sweep
        // 0.
        wake(seed, 0, -1);
        int64_t sweep = 0;
        bool assigned = false;
        ++sweeps;
        while (!queue.empty()) {
            const auto [s, c] = queue.top();
            queue.pop();
            if (s > sweep) {
                // Without a newly visited point the waiting cells would meet the same values
                // again, so they are dropped.
                if (!assigned) break; // the last sweep assigned nothing
                sweep = s;
                assigned = false;
                ++sweeps;
            }
            // A cell can queue itself for the next sweep and then be switched by a later face in
            // the same run, so the key is tested again here.
            if (!takesPart(c)) continue;
            const RCellResult& cell = m.resultCells[static_cast<size_t>(c)];
            bool allCompared = true;
            for (int k = 0; k < 3; ++k) {
                const int32_t f = cell.face[k];
                if (f < 0 || f >= m.resultFaceCount) continue;
                const RFaceResult& face = m.resultFaces[static_cast<size_t>(f)];
                const int32_t a = face.node[0], b = face.node[1];
                const bool va = visited[static_cast<size_t>(a)] != 0;
                const bool vb = visited[static_cast<size_t>(b)] != 0;
                if (!va && !vb) {
                    allCompared = false;
                    continue;
                }
                // K is an end with a known value and N the other one. If both are known, N is only
                // compared.
                const int32_t K = va ? a : b, N = va ? b : a;
                const RGridResult& gk = m.resultGrids[static_cast<size_t>(K)];
                const RGridResult& gn = m.resultGrids[static_cast<size_t>(N)];
                const double dx = gn.x - gk.x, dy = gn.y - gk.y;
                // dx and dy run from K to N, so F changes sign with the direction and both
                // directions agree. For a = (0, 0), b = (0, 2), hf = 0 and gf = 3, going from a to
                // b gives F = -6 and psi 6 higher at b; going back gives F = 6 and psi 6 lower at
                // a.
                double F = dx * face.hf - dy * face.gf;
                // In the axisymmetric modes the flux grows with the distance from the axis, taken
                // at the middle of the face: y in mode 1, x in mode 2.
                if (m.resultAxisMode == 1) F *= (gk.y + gn.y) * 0.5;
                else if (m.resultAxisMode == 2) F *= (gk.x + gn.x) * 0.5;
                const double candidate = psi[static_cast<size_t>(K)] - F;
                if (!visited[static_cast<size_t>(N)]) {
                    psi[static_cast<size_t>(N)] = candidate;
                    visited[static_cast<size_t>(N)] = 1;
                    assigned = true;
                    allCompared = false; // faces before this one did not see N
                    wake(N, sweep, c);
                } else if (std::fabs(psi[static_cast<size_t>(N)] - candidate) > tolerance) {
                    // The value at N stays as it was first assigned; the cell moves to the other
                    // key instead. The break leaves its remaining faces untouched, and the
                    // takesPart test below keeps it from being queued again.
                    streamKey[static_cast<size_t>(c)] = 1 - key;
                    break;
                }
            }
            if (takesPart(c) && !allCompared) schedule(sweep + 1, c);
        }
    }
    return sweeps;
}

// Draws in layers: cell fills first, then the faces, the cell numbers, the legend and the title,
// so that the fills do not cover lines and text.
void DrawFigure(const RResultModel& m, RQuillPage* page, double x0, double y0, double x1,
                double y1, const std::string& docFileName) {
    static const double fluidColor[7][3] = {{0.6, 1.0, 1.0}, {0.8, 0.8, 1.0}, {1.0, 0.6, 1.0},
                                            {0.85, 0.85, 0.85}, {0.8, 1.0, 0.8}, {1.0, 0.8, 0.8},
                                            {1.0, 1.0, 0.6}};
    // Region codes outside 0..1999 (-1: outside every outline) take colour 0
    // and stay out of the legend.
    auto colorOf = [](int32_t region, double rgb[3]) {
        // The seven colours repeat, so region 8 looks like region 1. A solid takes the colour of
        // its code less 1000, darkened by 0.5: 1001 becomes (0.3, 0.3, 0.5). The smallest entry in
        // the table is 0.6, so no component falls below zero.
        const bool solid = region >= 1000;
        int32_t index = solid ? region - 1000 : region;
        if (index < 0) index = 0;
        for (int i = 0; i < 3; ++i) rgb[i] = fluidColor[index % 7][i] - (solid ? 0.5 : 0.0);
    };
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (const auto& g : m.resultGrids) {
        xmin = std::min(xmin, g.x);
        xmax = std::max(xmax, g.x);
        ymin = std::min(ymin, g.y);
        ymax = std::max(ymax, g.y);
    }
    // Without points the bounds still hold their start values, so this must come before they are
    // used.
    if (m.resultGrids.empty()) return;
    const double W = xmax - xmin, H = ymax - ymin;
    double s, ox, oy;
    // The mesh is wide when it is flatter than the rectangle; then the width sets the scale and
    // the height is centred, otherwise the reverse. In a rectangle of 210 by 160 (ratio 1.3125) a
    // mesh of 4 by 1 is wide: s = 52.5, with 53.75 left free above and below. A mesh without
    // height counts as wide, which keeps H out of the division.
    const bool wide = H <= 0 || (W > 0 && W / H > (x1 - x0) / (y1 - y0));
    if (wide) {
        s = W > 0 ? (x1 - x0) / W : 1.0;
        ox = x0 - xmin * s;
        oy = y0 + 0.5 * ((y1 - y0) - H * s) - ymin * s;
    } else {
        s = (y1 - y0) / H;
        ox = x0 + 0.5 * ((x1 - x0) - W * s) - xmin * s;
        oy = y0 - ymin * s;
    }
    auto PX = [&](double x) { return x * s + ox; };
    auto PY = [&](double y) { return y * s + oy; };
    std::vector<int32_t> fluidCount(1000, 0), solidCount(1000, 0);
    for (const auto& c : m.resultCells) {
        for (int k = 0; k < 3; ++k) {
            const auto& g = m.resultGrids[static_cast<size_t>(c.node[k])];
            page->pladdpEx(PX(g.x), PY(g.y));
        }
        double rgb[3];
        colorOf(c.region, rgb);
        page->plrgbpEx(rgb[0], rgb[1], rgb[2], 0);
        if (c.region >= 0 && c.region < 1000) ++fluidCount[static_cast<size_t>(c.region)];
        else if (c.region >= 1000 && c.region < 2000)
            ++solidCount[static_cast<size_t>(c.region - 1000)];
    }
    double lmin = DBL_MAX;
    for (const auto& f : m.resultFaces) {
        const auto& a = m.resultGrids[static_cast<size_t>(f.node[0])];
        const auto& b = m.resultGrids[static_cast<size_t>(f.node[1])];
        // A face with no neighbour is the outer boundary and gets the thick black line. Faces
        // inside one region are thin and grey, those between two regions thin and black.
        if (f.neighbor < 0) {
            page->pl_SetWidthEx(0.5);
            page->pl_SetRGBEx(0, 0, 0);
        } else if (m.resultCells[static_cast<size_t>(f.owner)].region ==
                   m.resultCells[static_cast<size_t>(f.neighbor)].region) {
            page->pl_SetWidthEx(0.25);
            page->pl_SetRGBEx(0.7, 0.7, 0.7);
        } else {
            page->pl_SetWidthEx(0.25);
            page->pl_SetRGBEx(0, 0, 0);
        }
        page->newpenEx(0);
        page->plotEx(PX(a.x), PY(a.y), 3);
        page->plotEx(PX(b.x), PY(b.y), 2);
        lmin = std::min(lmin, std::hypot(b.x - a.x, b.y - a.y));
    }
    page->newpenEx(1);
    // The text height follows the shortest face on the page, so the numbers stay small enough for
    // the finest cells: a face of 0.1 at s = 52.5 gives 2.1.
    const double h = lmin * s * 0.4;
    for (size_t i = 0; i < m.resultCells.size(); ++i) {
        const auto& c = m.resultCells[i];
        if (isFluid(c.region)) page->pl_SetRGBEx(0, 0, 0);
        else page->pl_SetRGBEx(1, 1, 1);
        page->newpenEx(0);
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += m.resultGrids[static_cast<size_t>(c.node[k])].x;
            cy += m.resultGrids[static_cast<size_t>(c.node[k])].y;
        }
        const std::string text = std::to_string(i);
        // The number is the cell's index counted from 0, placed at the centroid and lowered by
        // half its height to centre it vertically.
        page->mdsymbEx(PX(cx / 3.0), PY(cy / 3.0) - h * 0.5, h, std::string_view(text), 0.0,
                       static_cast<int32_t>(text.size()));
    }
    double lx, ly, stepX, stepY;
    // A wide mesh leaves room below it, so the legend runs as a row to the right; otherwise it
    // runs down a column beside the mesh. Boxes are 20 by 5, so the steps leave gaps of 5 across
    // or 2 down.
    if (wide) {
        lx = 50;
        ly = PY(ymin) - 20;
        stepX = 25;
        stepY = 0;
    } else {
        lx = PX(xmax) + 20;
        ly = y1 - 20;
        stepX = 0;
        stepY = -7;
    }
    // Draws one box at (lx, ly) and then moves that position on, so the order of the calls is the
    // order in the legend: fluids by rising code, then solids.
    auto legendBox = [&](int32_t code) {
        double rgb[3];
        colorOf(code, rgb);
        page->pladdpEx(lx, ly);
        page->pladdpEx(lx + 20, ly);
        page->pladdpEx(lx + 20, ly + 5);
        page->pladdpEx(lx, ly + 5);
        page->plrgbpEx(rgb[0], rgb[1], rgb[2], 0);
        page->pl_SetWidthEx(0.5);
        page->pl_SetRGBEx(0, 0, 0);
        page->newpenEx(0);
        page->plotEx(lx, ly, 3);
        page->plotEx(lx + 20, ly, 2);
        page->plotEx(lx + 20, ly + 5, 2);
        page->plotEx(lx, ly + 5, 2);
        page->plotEx(lx, ly, 2);
        if (code < 1000) page->pl_SetRGBEx(0, 0, 0);
        else page->pl_SetRGBEx(1, 1, 1);
        page->newpenEx(0);
        const std::string text = "region:" + std::to_string(code);
        page->mdsymbEx(lx + 10, ly + 1, 3.5, std::string_view(text), 0.0,
                       static_cast<int32_t>(text.size()));
        lx += stepX;
        ly += stepY;
    };
    for (int32_t r = 0; r < 1000; ++r)
        if (fluidCount[static_cast<size_t>(r)] > 0) legendBox(r);
    for (int32_t r = 0; r < 1000; ++r)
        if (solidCount[static_cast<size_t>(r)] > 0) legendBox(r + 1000);
    page->newpenEx(1);
    DrawPageTitle(page, docFileName);
}

namespace {

// Rewrites all points, but a cell with a negative key keeps the triangle from an earlier load. As
// the contour is reused between plots, callers return 0 for cells to leave out, which replaces an
// old 1.
void loadMesh(const RResultModel& m, RContour& contour, const std::vector<double>& pointValues,
              const std::function<int(int32_t)>& keyOf) {
    for (int32_t i = 0; i < m.resultGridCount; ++i) {
        const auto& g = m.resultGrids[static_cast<size_t>(i)];
        contour.SetPointLocation(i, g.x, g.y);
        contour.SetScalarData(i, pointValues[static_cast<size_t>(i)]);
    }
    for (int32_t c = 0; c < m.resultCellCount; ++c) {
        const auto& cell = m.resultCells[static_cast<size_t>(c)];
        const int key = keyOf(c);
        if (key >= 0) contour.SetTriangleData(c, cell.node[0], cell.node[1], cell.node[2], key);
    }
}

void setLevels(RContour& contour, const RGraphicPlotStyle& style) {
    if (style.autoLevel == 1) return;
    // Levels add up in the contour, so those of the previous plot have to go first.
    contour.ClearContourLevel();
    for (double l : style.levels) contour.AddContourLevel(l);
}

} // namespace

// Draws the flow page and, unless resultBlockFlag is set, the stream line page. Returns 2 when a
// page cannot be started, otherwise 0.
int PlotFlowField(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                  RContour& contour) {
    CellToGridP(m);
    std::vector<double> values(static_cast<size_t>(m.resultGridCount));
    for (int32_t i = 0; i < m.resultGridCount; ++i) {
        const auto& g = m.resultGrids[static_cast<size_t>(i)];
        values[static_cast<size_t>(i)] = doc.flowFieldContourVariable != 0 ? g.omega : g.p;
    }
    auto fluidKey = [&](int32_t c) {
        return isFluid(m.resultCells[static_cast<size_t>(c)].region) &&
                       m.resultCells[static_cast<size_t>(c)].region < 1000
                   ? 1
                   : 0;
    };
    loadMesh(m, contour, values, fluidKey);
    for (int32_t c = 0; c < m.resultCellCount; ++c) {
        const auto& cell = m.resultCells[static_cast<size_t>(c)];
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += m.resultGrids[static_cast<size_t>(cell.node[k])].x;
            cy += m.resultGrids[static_cast<size_t>(cell.node[k])].y;
        }
        // One arrow per cell, at its centroid and under the cell's own index, so the contour must
        // have been built with room for as many vectors as cells.
        contour.SetPointLoactionVF(c, cx / 3.0, cy / 3.0);
        contour.SetVectorData(c, cell.u, cell.v);
    }
    RQuillPage* page = start(297, 210, "mm");
    if (!page) return 2;
    const RGraphicPlotStyle& fs = doc.flowFieldStyle;
    setLevels(contour, fs);
    contour.DrawContour(page, 40, 30, 250, 190, 1, -2, fs.autoLevel, true,
                        2.0 * fs.arrowLengthRatio, fs.maxVelocity, false, fs.legend, -1.0, 0);
    DrawPageTitle(page, timeTitle("flow field", m.resultTime));
    page->plexitEx();
    if (m.resultBlockFlag != 0) return 0;

    page = start(297, 210, "mm");
    if (!page) return 2;
    contour.ClearContourLevel();
    // Runs without levels, arrows or legend but with the outline on, while the keys of the whole
    // fluid from the flow page are still loaded. The two later draws on this page switch the
    // outline off, so the border between the two sets of stream cells is not drawn.
    contour.DrawContour(page, 40, 30, 250, 190, 1, 0, 0, false, 1.0, 0, false, 0, -1.0, 0);
    std::vector<double> psi(static_cast<size_t>(m.resultGridCount), 0.0);
    std::vector<int32_t> streamKey(static_cast<size_t>(m.resultCellCount), 0);
    CalcStreamFunction(m, 0, psi, streamKey);
    // The returned function reads streamKey by reference when loadMesh calls it, so
    // CalcStreamFunction for that pass must have run before. Its tests match those that let a cell
    // take part there.
    auto passKey = [&](int pass) {
        return [&, pass](int32_t c) {
            const auto& cell = m.resultCells[static_cast<size_t>(c)];
            return isFluid(cell.region) && cell.S == 0.0 &&
                           streamKey[static_cast<size_t>(c)] == pass
                       ? 1
                       : 0;
        };
    };
    loadMesh(m, contour, psi, passKey(0));
    const RGraphicPlotStyle& ss = doc.streamLineStyle;
    setLevels(contour, ss);
    contour.DrawContour(page, 40, 30, 250, 190, 1, 0, ss.autoLevel, false, 1.0, 0, true,
                        ss.legend, -1.0, 0);
    // The second pass covers the cells the first one switched and writes new values into psi at
    // points both may share, so the lines of the first pass must be drawn before this call.
    CalcStreamFunction(m, 1, psi, streamKey);
    loadMesh(m, contour, psi, passKey(1));
    // No levels are set in between and automatic levels are off, so this draw uses the levels the
    // contour still holds from the first set. The legend is off because that draw has already
    // dealt with it.
    contour.DrawContour(page, 40, 30, 250, 190, 1, 0, 0, false, 1.0, 0, true, 0, -1.0, 0);
    DrawPageTitle(page, timeTitle("stream line", m.resultTime));
    page->plexitEx();
    return 0;
}

// Makes one page for each usable line of the first plot setting text. Returns 1 with error filled
// when an expression fails and 2 when a page cannot be started; pages finished before that remain.
int PlotScalarField(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                    RContour& contour, std::string& error) {
    if (doc.plotSettingText.empty()) return 0;
    RFieldHost host(m);
    std::vector<double> values;
    for (const std::string& line : doc.plotSettingText[0]) {
        std::string expr, head;
        int n = 0;
        if (GetEquStr(line, expr, head, n)) continue;
        const RGraphicPlotStyle style = ChooseGraphicStyle(doc, n, 0);
        if (!host.Evaluate(expr, values, error)) return 1;
        // contourArea picks the cells for the mean here and the cells to draw below, so a plot of
        // the fluid takes in no solid values at the wall. g.value is overwritten for every line
        // and therefore copied at once.
        CellToGridS(m, values.data(), style.contourArea);
        std::vector<double> pointValues(static_cast<size_t>(m.resultGridCount));
        for (int32_t i = 0; i < m.resultGridCount; ++i)
            pointValues[static_cast<size_t>(i)] = m.resultGrids[static_cast<size_t>(i)].value;
        loadMesh(m, contour, pointValues, [&](int32_t c) {
            const int32_t r = m.resultCells[static_cast<size_t>(c)].region;
            switch (style.contourArea) {
            case 1: return r < 1000 ? 1 : 0;
            case 2: return r >= 1000 ? 1 : 0;
            default: return 1;
            }
        });
        RQuillPage* page = start(297, 210, "mm");
        if (!page) return 2;
        setLevels(contour, style);
        contour.DrawContour(page, 40, 30, 250, 190, 1, style.paintStyle, style.autoLevel, false,
                            1.0, 0, false, style.legend, -1.0, 0);
        DrawPageTitle(page, timeTitle(PageText(doc, head), m.resultTime));
        page->plexitEx();
    }
    return 0;
}

// Status 3 means there is no mesh, 2 that a page could not be started and 1 that an expression
// failed.
RPageRunResult RunFieldPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                             const std::function<int()>& reopen) {
    RPageRunResult r;
    // Declared ahead of the first return, so its destructor runs on every way out.
    RReaderCloser closer{m};
    if (!m.HasMesh()) {
        r.status = 3;
        return r;
    }
    RQuillPage* page = start(297, 210, "mm");
    if (!page) {
        r.status = 2;
        r.message = "Lack of memory";
        return r;
    }
    DrawFigure(m, page, 40, 30, 250, 190, PageText(doc, doc.docFileName));
    page->plexitEx();

    auto fieldPages = [&]() -> bool {
        // A new contour for every record keeps levels and keys from carrying over to the next. The
        // third count is that of the cells, because PlotFlowField stores one vector per cell.
        RContour contour(m.resultGridCount, m.resultCellCount, m.resultCellCount);
        if (m.resultHasFlow && doc.plotVelocityPressure != 0) {
            if (PlotFlowField(m, doc, start, contour) != 0) {
                r.status = 2;
                r.message = "Lack of memory";
                return false;
            }
        }
        std::string error;
        const int s = PlotScalarField(m, doc, start, contour, error);
        if (s == 1) {
            r.status = 1;
            r.message = error;
            return false;
        }
        if (s == 2) {
            r.status = 2;
            r.message = "Lack of memory";
            return false;
        }
        // Reached only when all pages of the record succeeded, so a record that fails halfway is
        // not counted.
        ++r.plottedRecords;
        return true;
    };

    RSkippedRecords skipped;
    PlotRecords(
        m, doc, reopen, fieldPages,
        [&](const RRecordWalk& walk) {
            // Damage is reported through the flag and the note; r.status stays as the pages left
            // it.
            if (walk.Damaged()) {
                r.damaged = true;
                r.note = DamagedFieldText(walk.Complete(), walk.LastTime());
            }
        },
        &skipped);
    if (skipped.count > 0) r.notes.push_back(SkippedRecordsText(skipped));
    return r;
}
