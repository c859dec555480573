#include "results/ResultPages.h"

#include "app/PlotDefinition.h"
#include "equation/equationeval.h"
#include "platform/EncodingDetect.h"
#include "platform/TextFile.h"
#include "platform/numfmt.h"
#include "plotpage/QuillPage.h"
#include "results/ContourEngine.h"
#include "results/GraphEngine.h"
#include "results/LabeledSegments.h"
#include "results/RecordWalk.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

namespace {

bool isFluid(int32_t region) { return region <= 999; }

std::string timeTitle(const std::string& head, double t) {
    return head + platform::Format(" (time=%15.8E)", t);
}

// "[ERROR]\r" and the evaluator's messages, as a failed expression is shown.
std::string evaluatorError(const REquationEval& e) {
    std::string error = "[ERROR]\r";
    for (size_t k = 0; k < e.message.size(); ++k) {
        if (k) error += "\n";
        error += e.message[k];
    }
    return error;
}

// An overflow (1e308*10) or an undefined result reaches the stack without a
// warning; it is no value to plot, so it is refused like a division by zero.
std::string notFiniteError(const std::string& expr, const char* where, int32_t index) {
    return "[ERROR]\r" + expr + "\n(E) Result is not a finite number (" + where + " " +
           std::to_string(index) + ")";
}

void title(RQuillPage* page, const std::string& text) {
    page->symbolEx(20.0, 200.0, 5.0, std::string_view(text), 0.0,
                   static_cast<int32_t>(text.size()));
}

} // namespace

bool GetEquStr(const std::string& line, std::string& expr, std::string& title, int& n) {
    std::string style;
    tarvo::SplitPlotDefinition(line, expr, title, style);
    n = 0;
    if (!style.empty() && !platform::TryStrToInt(style, n)) return true;
    if (expr.empty()) return true;
    expr = "(" + expr + ")";
    return false;
}

namespace {

bool isUtf8(const std::string& s) {
    return platform::DecodeText(s, platform::TextEncoding::UTF8()) == s;
}

} // namespace

platform::TextEncoding DocumentTextEncoding(const RDocument& doc) {
    // The guess is made over the document's text that is not UTF-8 (a
    // document saved here keeps such text as it was read, under a UTF-8
    // byte-order mark, so the file's head says nothing about it).
    std::string sample;
    auto take = [&](const std::string& s) {
        if (sample.size() >= platform::kDetectBytes || isUtf8(s)) return;
        sample += s;
        sample += '\n';
    };
    for (const auto& name : doc.plotSettingName) take(name);
    for (const auto& text : doc.plotSettingText)
        for (const auto& line : text) take(line);
    for (const auto& seg : doc.labeledSegments) take(seg.name);
    for (const auto& line : doc.fileDescription) take(line);
    for (const auto& list : doc.equationList)
        for (const auto& line : list) take(line);
    const platform::DetectedEncoding d = platform::DetectTextEncoding(sample);
    using Kind = platform::TextEncoding::Kind;
    const Kind k = d.encoding.kind();
    if (k == Kind::ANSI || k == Kind::UTF8 || k == Kind::ASCII || !d.encoding.isSupported())
        return platform::TextEncoding::Named("CP1252"); // no guess: the Western page
    return d.encoding;
}

std::string PageText(const RDocument& doc, const std::string& text) {
    if (isUtf8(text)) return text;
    return platform::DecodeText(text, DocumentTextEncoding(doc));
}

RGraphicPlotStyle ChooseGraphicStyle(const RDocument& doc, int n, int kind) {
    RGraphicPlotStyle style;
    const int count = static_cast<int>(doc.graphicPlotStyles.size());
    if (n >= 1 && n <= count && doc.graphicPlotStyles[static_cast<size_t>(n - 1)].kind == kind)
        CopyGraphicStyle(&doc.graphicPlotStyles[static_cast<size_t>(n - 1)], &style);
    else
        CopyGraphicStyle(&doc.defaultGraphicPlotStyle, &style);
    if (style.contourArea < 0 || style.contourArea > 2) style.contourArea = 0;
    if (kind == 1 && style.curves.empty()) style.curves.push_back(RYAxisStyle{});
    return style;
}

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
        g.value = area != 0 ? sum / area : 0.0;
    }
}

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
    const int32_t nc = m.resultCellCount, ng = m.resultGridCount;
    psi.resize(static_cast<size_t>(ng), 0.0);
    streamKey.resize(static_cast<size_t>(nc), 0);
    std::vector<char> visited(static_cast<size_t>(ng), 0);
    auto takesPart = [&](int32_t c) {
        const RCellResult& cell = m.resultCells[static_cast<size_t>(c)];
        return isFluid(cell.region) && cell.S == 0.0 && streamKey[static_cast<size_t>(c)] == key;
    };
    const double tolerance = 0.001 * m.resultMaxFlux;
    using Event = std::pair<int64_t, int32_t>; // (sweep, cell)
    std::priority_queue<Event, std::vector<Event>, std::greater<>> queue;
    std::vector<int64_t> queuedFor(static_cast<size_t>(nc), -1);
    auto schedule = [&](int64_t sweep, int32_t c) {
        if (queuedFor[static_cast<size_t>(c)] >= sweep) return;
        queuedFor[static_cast<size_t>(c)] = sweep;
        queue.push({sweep, c});
    };
    auto wake = [&](int32_t point, int64_t sweep, int32_t at) {
        for (int32_t c : m.resultGrids[static_cast<size_t>(point)].cells) {
            if (c < 0 || c >= nc || !takesPart(c)) continue;
            schedule(c > at ? sweep : sweep + 1, c);
        }
    };

    int sweeps = 0;
    int32_t seedCell = 0;
    for (;;) {
        // Next seed: taking part and visited only ever shrink and grow.
        while (seedCell < nc &&
               (!takesPart(seedCell) ||
                visited[static_cast<size_t>(m.resultCells[static_cast<size_t>(seedCell)].node[0])]))
            ++seedCell;
        if (seedCell >= nc) break;
        const int32_t seed = m.resultCells[static_cast<size_t>(seedCell)].node[0];
        if (key == 0) psi[static_cast<size_t>(seed)] = 0.0;
        visited[static_cast<size_t>(seed)] = 1;
        std::fill(queuedFor.begin(), queuedFor.end(), -1);
        queue = {};
        wake(seed, 0, -1);
        int64_t sweep = 0;
        bool assigned = false;
        ++sweeps;
        while (!queue.empty()) {
            const auto [s, c] = queue.top();
            queue.pop();
            if (s > sweep) {
                if (!assigned) break; // the last sweep assigned nothing
                sweep = s;
                assigned = false;
                ++sweeps;
            }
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
                const int32_t K = va ? a : b, N = va ? b : a;
                const RGridResult& gk = m.resultGrids[static_cast<size_t>(K)];
                const RGridResult& gn = m.resultGrids[static_cast<size_t>(N)];
                const double dx = gn.x - gk.x, dy = gn.y - gk.y;
                double F = dx * face.hf - dy * face.gf;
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
                    streamKey[static_cast<size_t>(c)] = 1 - key;
                    break;
                }
            }
            if (takesPart(c) && !allCompared) schedule(sweep + 1, c);
        }
    }
    return sweeps;
}

void DrawFigure(const RResultModel& m, RQuillPage* page, double x0, double y0, double x1,
                double y1, const std::string& docFileName) {
    static const double fluidColor[7][3] = {{0.6, 1.0, 1.0}, {0.8, 0.8, 1.0}, {1.0, 0.6, 1.0},
                                            {0.85, 0.85, 0.85}, {0.8, 1.0, 0.8}, {1.0, 0.8, 0.8},
                                            {1.0, 1.0, 0.6}};
    // Region codes outside 0..1999 (-1: outside every outline) take colour 0
    // and stay out of the legend.
    auto colorOf = [](int32_t region, double rgb[3]) {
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
    if (m.resultGrids.empty()) return;
    const double W = xmax - xmin, H = ymax - ymin;
    double s, ox, oy;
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
        page->mdsymbEx(PX(cx / 3.0), PY(cy / 3.0) - h * 0.5, h, std::string_view(text), 0.0,
                       static_cast<int32_t>(text.size()));
    }
    double lx, ly, stepX, stepY;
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
    title(page, docFileName);
}

namespace {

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
    contour.ClearContourLevel();
    for (double l : style.levels) contour.AddContourLevel(l);
}

} // namespace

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
        contour.SetPointLoactionVF(c, cx / 3.0, cy / 3.0);
        contour.SetVectorData(c, cell.u, cell.v);
    }
    RQuillPage* page = start(297, 210, "mm");
    if (!page) return 2;
    const RGraphicPlotStyle& fs = doc.flowFieldStyle;
    setLevels(contour, fs);
    contour.DrawContour(page, 40, 30, 250, 190, 1, -2, fs.autoLevel, true,
                        2.0 * fs.arrowLengthRatio, fs.maxVelocity, false, fs.legend, -1.0, 0);
    title(page, timeTitle("flow field", m.resultTime));
    page->plexitEx();
    if (m.resultBlockFlag != 0) return 0;

    page = start(297, 210, "mm");
    if (!page) return 2;
    contour.ClearContourLevel();
    contour.DrawContour(page, 40, 30, 250, 190, 1, 0, 0, false, 1.0, 0, false, 0, -1.0, 0);
    std::vector<double> psi(static_cast<size_t>(m.resultGridCount), 0.0);
    std::vector<int32_t> streamKey(static_cast<size_t>(m.resultCellCount), 0);
    CalcStreamFunction(m, 0, psi, streamKey);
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
    CalcStreamFunction(m, 1, psi, streamKey);
    loadMesh(m, contour, psi, passKey(1));
    contour.DrawContour(page, 40, 30, 250, 190, 1, 0, 0, false, 1.0, 0, true, 0, -1.0, 0);
    title(page, timeTitle("stream line", m.resultTime));
    page->plexitEx();
    return 0;
}

RFieldHost::RFieldHost(const RResultModel& m) : m_(m), eval_(std::make_unique<REquationEval>(1, 100)) {
    const int n = m.resultUASCount;
    phi_.assign(static_cast<size_t>(n), 0.0);
    cphi_ = Sphi_ = dphidx_ = dphidy_ = phi_;
    REquationEval& e = *eval_;
    auto scalar = [&](const char* name, int code, double* at) {
        e.DefineReservedName(name, code, 0);
        e.SetVariableAddress(code, 0, at);
    };
    auto array = [&](const char* name, int code, std::vector<double>& at) {
        e.DefineReservedName(name, code, n);
        for (int k = 1; k <= n; ++k) e.SetVariableAddress(code, k, &at[static_cast<size_t>(k - 1)]);
    };
    scalar("time", 1, &time_);
    scalar("x", 2, &x_);
    scalar("y", 3, &y_);
    scalar("u", 4, &u_);
    scalar("v", 5, &v_);
    scalar("p", 6, &p_);
    scalar("rho", 7, &rho_);
    scalar("mu", 8, &mu_);
    scalar("epsilon", 9, &eps_);
    e.DefineReservedName("force", 10, 2);
    e.SetVariableAddress(10, 1, &force_[0]);
    e.SetVariableAddress(10, 2, &force_[1]);
    scalar("S", 11, &S_);
    scalar("T", 12, &T_);
    scalar("lambda", 13, &lambda_);
    scalar("Cp", 14, &Cp_);
    scalar("H", 15, &H_);
    scalar("q", 16, &q_);
    if (n > 0) {
        array("phi", 17, phi_);
        array("cphi", 18, cphi_);
        array("Sphi", 19, Sphi_);
        array("dphidx", 63, dphidx_);
        array("dphidy", 64, dphidy_);
    }
    scalar("region", 20, &region_);
    scalar("omega", 21, &omega_);
    scalar("area", 22, &area_);
    scalar("dudx", 23, &dudx_);
    scalar("dudy", 24, &dudy_);
    scalar("dvdx", 25, &dvdx_);
    scalar("dvdy", 26, &dvdy_);
    scalar("dpdx", 61, &dpdx_);
    scalar("dpdy", 62, &dpdy_);
    e.abortFlag = 0;
    e.currentGroup = 0;
    e.SetAllowedCode(0, 0);
}

RFieldHost::~RFieldHost() = default;

void RFieldHost::Bind(int i) {
    const RResultModel& m = m_;
    const RCellResult& c = m.resultCells[static_cast<size_t>(i)];
    auto at = [](const std::vector<double>& v, int i) {
        return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0;
    };
    time_ = m.resultTime;
    x_ = (m.resultGrids[static_cast<size_t>(c.node[0])].x +
          m.resultGrids[static_cast<size_t>(c.node[1])].x +
          m.resultGrids[static_cast<size_t>(c.node[2])].x) /
         3.0;
    y_ = (m.resultGrids[static_cast<size_t>(c.node[0])].y +
          m.resultGrids[static_cast<size_t>(c.node[1])].y +
          m.resultGrids[static_cast<size_t>(c.node[2])].y) /
         3.0;
    u_ = c.u;
    v_ = c.v;
    p_ = c.p;
    rho_ = c.rho;
    mu_ = c.mu;
    eps_ = c.epsilon;
    force_[0] = c.force[0];
    force_[1] = c.force[1];
    S_ = c.S;
    if (!m.resultScalars.empty()) {
        const auto& g0 = m.resultScalars[0];
        T_ = at(g0.phi, i);
        lambda_ = at(g0.cphi, i);
        Cp_ = at(g0.Cp, i);
        H_ = at(g0.H, i);
        q_ = at(g0.Sphi, i);
    }
    for (size_t k = 0; k < phi_.size(); ++k) {
        if (k + 1 >= m.resultScalars.size()) break;
        const auto& g = m.resultScalars[k + 1];
        phi_[k] = at(g.phi, i);
        cphi_[k] = at(g.cphi, i);
        Sphi_[k] = at(g.Sphi, i);
        dphidx_[k] = at(g.dphidx, i);
        dphidy_[k] = at(g.dphidy, i);
    }
    region_ = c.regionValue;
    omega_ = c.omega;
    area_ = c.area;
    dudx_ = c.dudx;
    dudy_ = c.dudy;
    dvdx_ = c.dvdx;
    dvdy_ = c.dvdy;
    dpdx_ = c.dpdx;
    dpdy_ = c.dpdy;
}

bool RFieldHost::Evaluate(const std::string& expr, std::vector<double>& values, std::string& error) {
    REquationEval& e = *eval_;
    values.assign(static_cast<size_t>(m_.resultCellCount), 0.0);
    for (int32_t i = 0; i < m_.resultCellCount; ++i) {
        Bind(i);
        if (i == 0) {
            e.compile_and_go(expr);
        } else {
            // Same code as a new compilation would give; counts start anew
            // per cell as compile_and_go's do.
            e.errorCount = 0;
            e.warningCount = 0;
            e.calculate();
        }
        if (e.errorCount + e.warningCount > 0) {
            error = evaluatorError(e);
            return false;
        }
        if (!std::isfinite(e.stack[1])) {
            error = notFiniteError(expr, "cell", i);
            return false;
        }
        values[static_cast<size_t>(i)] = e.stack[1];
    }
    return true;
}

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
        title(page, timeTitle(PageText(doc, head), m.resultTime));
        page->plexitEx();
    }
    return 0;
}

RPageRunResult RunFieldPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                             const std::function<int()>& reopen) {
    RPageRunResult r;
    // Every way out closes the reader.
    struct CloseReader {
        RResultModel& m;
        ~CloseReader() { m.CloseReader(); }
    } closer{m};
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
        ++r.plottedRecords;
        return true;
    };

    double prev = std::numeric_limits<double>::lowest();
    RRecordWalk walk(m, reopen);
    while (walk.Next()) {
        if (doc.plotLastStepOnly == 0 && m.resultTime > prev + doc.plotInterval * 0.999999) {
            if (!fieldPages()) return r;
            prev = m.resultTime;
        }
    }
    if (walk.Damaged()) {
        r.damaged = true;
        r.note = DamagedFieldText(walk.Complete(), walk.LastTime());
    }
    const bool last = walk.Complete() > 0 && (!walk.Damaged() || walk.RestoreLast());
    m.CloseReader();
    if (doc.plotLastStepOnly == 1 && last && !fieldPages()) return r;
    return r;
}

// ---- segment graphs -----------------------------------------------------------

namespace {

// Per-cell quantities in a fixed order for the face interpolation.
enum : int {
    qP, qRho, qMu, qEps, qFx, qFy, qS, qRegion, qOmega, qDudx, qDudy, qDvdx, qDvdy, qDpdx, qDpdy,
    qT, qLambda, qCp, qH, qQ, qScalars
};

std::vector<double> cellQuantities(const RResultModel& m, int32_t i, int nScalars) {
    std::vector<double> v(static_cast<size_t>(qScalars + 5 * nScalars), 0.0);
    const RCellResult& c = m.resultCells[static_cast<size_t>(i)];
    auto at = [i](const std::vector<double>& a) {
        return static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : 0.0;
    };
    v[qP] = c.p;
    v[qRho] = c.rho;
    v[qMu] = c.mu;
    v[qEps] = c.epsilon;
    v[qFx] = c.force[0];
    v[qFy] = c.force[1];
    v[qS] = c.S;
    v[qRegion] = c.regionValue;
    v[qOmega] = c.omega;
    v[qDudx] = c.dudx;
    v[qDudy] = c.dudy;
    v[qDvdx] = c.dvdx;
    v[qDvdy] = c.dvdy;
    v[qDpdx] = c.dpdx;
    v[qDpdy] = c.dpdy;
    if (!m.resultScalars.empty()) {
        const auto& g = m.resultScalars[0];
        v[qT] = at(g.phi);
        v[qLambda] = at(g.cphi);
        v[qCp] = at(g.Cp);
        v[qH] = at(g.H);
        v[qQ] = at(g.Sphi);
    }
    for (int k = 0; k < nScalars; ++k) {
        if (static_cast<size_t>(k + 1) >= m.resultScalars.size()) break;
        const auto& g = m.resultScalars[static_cast<size_t>(k + 1)];
        const size_t b = static_cast<size_t>(qScalars + 5 * k);
        v[b] = at(g.phi);
        v[b + 1] = at(g.cphi);
        v[b + 2] = at(g.Sphi);
        v[b + 3] = at(g.dphidx);
        v[b + 4] = at(g.dphidy);
    }
    return v;
}

} // namespace

std::vector<RFaceValues> SegmentFaceValues(const RResultModel& m, const RLabeledSegment& seg) {
    const int n = m.resultUASCount;
    std::vector<RFaceValues> out;
    double along = 0;
    for (size_t k = 0; k < seg.faces.size(); ++k) {
        const int32_t fi = seg.faces[k];
        if (fi < 0 || fi >= m.resultFaceCount) continue;
        const RFaceResult& f = m.resultFaces[static_cast<size_t>(fi)];
        const bool reversed = k < seg.orient.size() && seg.orient[k] != 0;
        const RGridResult& A = m.resultGrids[static_cast<size_t>(reversed ? f.node[1] : f.node[0])];
        const RGridResult& B = m.resultGrids[static_cast<size_t>(reversed ? f.node[0] : f.node[1])];
        RFaceValues r;
        r.x = (A.x + B.x) * 0.5;
        r.y = (A.y + B.y) * 0.5;
        const double L = std::hypot(B.x - A.x, B.y - A.y);
        r.dface = L;
        r.distance = along + 0.5 * L;
        along += L;
        r.xnorm = L > 0 ? (A.y - B.y) / L : 0.0;
        r.ynorm = L > 0 ? (B.x - A.x) / L : 0.0;
        r.uf = f.uf;
        r.vf = f.vf;
        r.flux = r.xnorm * f.uf + r.ynorm * f.vf;
        std::vector<double> v = cellQuantities(m, f.owner, n);
        if (f.neighbor >= 0 && f.neighbor < m.resultCellCount) {
            const std::vector<double> a = v, b = cellQuantities(m, f.neighbor, n);
            const RCellResult& ca = m.resultCells[static_cast<size_t>(f.owner)];
            const RCellResult& cb = m.resultCells[static_cast<size_t>(f.neighbor)];
            const double sum = ca.area + cb.area;
            for (size_t q = 0; q < v.size(); ++q)
                v[q] = sum != 0 ? (a[q] * cb.area + b[q] * ca.area) / sum : 0.5 * (a[q] + b[q]);
            const bool solidA = ca.region >= 1000, solidB = cb.region >= 1000;
            if (solidA != solidB) {
                const std::vector<double>& fluid = solidA ? b : a;
                for (int q : {qP, qMu, qEps, qFx, qFy, qS, qOmega, qDudx, qDudy, qDvdx, qDvdy,
                              qDpdx, qDpdy})
                    v[static_cast<size_t>(q)] = fluid[static_cast<size_t>(q)];
            } else if (!solidA) {
                const double s = reversed ? -1.0 : 1.0;
                const std::vector<double>& up = s * r.flux <= 0 ? a : b;
                for (int q : {qRho, qEps, qT, qLambda, qCp, qH, qQ})
                    v[static_cast<size_t>(q)] = up[static_cast<size_t>(q)];
                for (int k2 = 0; k2 < n; ++k2) {
                    if (static_cast<size_t>(k2 + 1) >= m.resultScalars.size() ||
                        m.resultScalars[static_cast<size_t>(k2 + 1)].attr2 == 0)
                        continue;
                    for (int j = 0; j < 3; ++j) {
                        const size_t q = static_cast<size_t>(qScalars + 5 * k2 + j);
                        v[q] = up[q];
                    }
                }
            }
        }
        r.p = v[qP];
        r.rho = v[qRho];
        r.mu = v[qMu];
        r.epsilon = v[qEps];
        r.force[0] = v[qFx];
        r.force[1] = v[qFy];
        r.S = v[qS];
        r.region = v[qRegion];
        r.omega = v[qOmega];
        r.dudx = v[qDudx];
        r.dudy = v[qDudy];
        r.dvdx = v[qDvdx];
        r.dvdy = v[qDvdy];
        r.dpdx = v[qDpdx];
        r.dpdy = v[qDpdy];
        r.T = v[qT];
        r.lambda = v[qLambda];
        r.Cp = v[qCp];
        r.H = v[qH];
        r.q = v[qQ];
        for (int k2 = 0; k2 < n; ++k2) {
            const size_t b = static_cast<size_t>(qScalars + 5 * k2);
            r.phi.push_back(v[b]);
            r.cphi.push_back(v[b + 1]);
            r.Sphi.push_back(v[b + 2]);
            r.dphidx.push_back(v[b + 3]);
            r.dphidy.push_back(v[b + 4]);
        }
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// The segment host: the reserved names bound to one face's values. One
// evaluator group per definition line, so each line is compiled once per
// record and segment and run per face in the order of a per-face compile.
class RSegmentHost {
public:
    RSegmentHost(int uas, int lines) : eval_(std::max(1, lines), 100), n_(uas) {
        phi_.assign(static_cast<size_t>(uas), 0.0);
        cphi_ = Sphi_ = dphidx_ = dphidy_ = phi_;
        REquationEval& e = eval_;
        auto scalar = [&](const char* name, int code, double* at) {
            e.DefineReservedName(name, code, 0);
            e.SetVariableAddress(code, 0, at);
        };
        auto array = [&](const char* name, int code, std::vector<double>& at) {
            e.DefineReservedName(name, code, uas);
            for (int k = 1; k <= uas; ++k)
                e.SetVariableAddress(code, k, &at[static_cast<size_t>(k - 1)]);
        };
        scalar("time", 1, &time_);
        scalar("x", 2, &f_.x);
        scalar("y", 3, &f_.y);
        scalar("u", 4, &f_.uf);
        scalar("v", 5, &f_.vf);
        scalar("p", 6, &f_.p);
        scalar("rho", 7, &f_.rho);
        scalar("mu", 8, &f_.mu);
        scalar("epsilon", 9, &f_.epsilon);
        e.DefineReservedName("force", 10, 2);
        e.SetVariableAddress(10, 1, &f_.force[0]);
        e.SetVariableAddress(10, 2, &f_.force[1]);
        scalar("S", 11, &f_.S);
        scalar("T", 12, &f_.T);
        scalar("lambda", 13, &f_.lambda);
        scalar("Cp", 14, &f_.Cp);
        scalar("H", 15, &f_.H);
        scalar("q", 16, &f_.q);
        if (uas > 0) {
            array("phi", 17, phi_);
            array("cphi", 18, cphi_);
            array("Sphi", 19, Sphi_);
            array("dphidx", 63, dphidx_);
            array("dphidy", 64, dphidy_);
        }
        scalar("region", 20, &f_.region);
        scalar("omega", 21, &f_.omega);
        scalar("flux", 22, &f_.flux);
        scalar("dface", 23, &f_.dface);
        scalar("distance", 24, &f_.distance);
        scalar("xnorm", 25, &f_.xnorm);
        scalar("ynorm", 26, &f_.ynorm);
        scalar("dudx", 27, &f_.dudx);
        scalar("dudy", 28, &f_.dudy);
        scalar("dvdx", 29, &f_.dvdx);
        scalar("dvdy", 30, &f_.dvdy);
        scalar("dpdx", 61, &f_.dpdx);
        scalar("dpdy", 62, &f_.dpdy);
        e.abortFlag = 0;
        for (int g = 0; g < std::max(1, lines); ++g) e.SetAllowedCode(g, 0);
        e.currentGroup = 0;
    }
    void Bind(double time, const RFaceValues& f) {
        time_ = time;
        f_.x = f.x, f_.y = f.y, f_.uf = f.uf, f_.vf = f.vf, f_.p = f.p, f_.rho = f.rho;
        f_.mu = f.mu, f_.epsilon = f.epsilon, f_.force[0] = f.force[0], f_.force[1] = f.force[1];
        f_.S = f.S, f_.T = f.T, f_.lambda = f.lambda, f_.Cp = f.Cp, f_.H = f.H, f_.q = f.q;
        f_.region = f.region, f_.omega = f.omega, f_.flux = f.flux, f_.dface = f.dface;
        f_.distance = f.distance, f_.xnorm = f.xnorm, f_.ynorm = f.ynorm;
        f_.dudx = f.dudx, f_.dudy = f.dudy, f_.dvdx = f.dvdx, f_.dvdy = f.dvdy;
        f_.dpdx = f.dpdx, f_.dpdy = f.dpdy;
        for (size_t k = 0; k < static_cast<size_t>(n_) && k < f.phi.size(); ++k) {
            phi_[k] = f.phi[k];
            cphi_[k] = f.cphi[k];
            Sphi_[k] = f.Sphi[k];
            dphidx_[k] = f.dphidx[k];
            dphidy_[k] = f.dphidy[k];
        }
    }
    // Runs line `line`'s expression; `first` compiles it.
    bool Run(int line, const std::string& expr, bool first, int32_t face, double& value,
             std::string& error) {
        REquationEval& e = eval_;
        e.currentGroup = line;
        if (first) {
            e.compile_and_go(expr);
        } else {
            e.errorCount = 0;
            e.warningCount = 0;
            e.calculate();
        }
        if (e.errorCount + e.warningCount > 0) {
            error = evaluatorError(e);
            return false;
        }
        if (!std::isfinite(e.stack[1])) {
            error = notFiniteError(expr, "face", face);
            return false;
        }
        value = e.stack[1];
        return true;
    }

private:
    REquationEval eval_;
    int n_;
    double time_ = 0;
    RFaceValues f_;
    std::vector<double> phi_, cphi_, Sphi_, dphidx_, dphidy_;
};

struct RSegmentLine {
    size_t segment;
    std::string expr, title; // the title as the page shows it
    int style;
    std::string label; // the segment's label as the page shows it
};

} // namespace

RPageRunResult RunSegmentPages(RResultModel& m, const RDocument& doc, const RPageStarter& start,
                               const std::function<int()>& reopen, double lineWidth) {
    RPageRunResult r;
    struct CloseReader {
        RResultModel& m;
        ~CloseReader() { m.CloseReader(); }
    } closer{m};
    const size_t nseg = std::min(static_cast<size_t>(std::max(0, doc.labeledSegmentCount)),
                                 doc.labeledSegments.size());
    if (nseg == 0) return r;
    int graphCount = 0;
    std::vector<RSegmentLine> lines; // of the segments with faces, graph order
    for (size_t s = 0; s < nseg; ++s) {
        if (s + 1 >= doc.plotSettingText.size()) break;
        for (const std::string& line : doc.plotSettingText[s + 1]) {
            std::string expr, head;
            int n = 0;
            if (GetEquStr(line, expr, head, n)) continue;
            ++graphCount;
            if (!doc.labeledSegments[s].faces.empty())
                lines.push_back({s, expr, PageText(doc, head), n,
                                 PageText(doc, doc.labeledSegments[s].name)});
        }
    }
    if (graphCount == 0) return r;
    if (reopen() != figOK) return r;
    std::vector<RGraph> graphs(static_cast<size_t>(graphCount));
    for (RGraph& g : graphs) g.AddYAxis(0, "", 0, 1, 7, RScaleData{0, 0, 0, 0, 0});
    std::vector<RGraphicPlotStyle> styles;
    for (const auto& l : lines) styles.push_back(ChooseGraphicStyle(doc, l.style, 1));

    auto curves = [&](int plotIndex) -> bool {
        const std::string label = platform::Format("t=%.5g", m.resultTime);
        std::vector<int> curveNo(lines.size());
        for (size_t g = 0; g < lines.size(); ++g) {
            const RGraphicPlotStyle& st = styles[g];
            const size_t c = static_cast<size_t>(plotIndex - 1) % st.curves.size();
            RGraph& graph = graphs[g];
            const RLabeledSegment& seg = doc.labeledSegments[lines[g].segment];
            graph.SetXAxis(lines[g].label, st.xLog, st.xScaleMode, st.xFlags,
                           RScaleData{st.xMin, st.xInterval, st.xMinorInterval, st.xMajorTicks,
                                      st.xExponent});
            graph.SetYAxis(0, lines[g].title, st.yLog, st.yScaleMode, st.yFlags,
                           RScaleData{st.yMin, st.yInterval, st.yMinorInterval, st.yMajorTicks,
                                      st.yExponent});
            curveNo[g] = graph.AddDataSet(label, 0, st.curves[c].markerLine, 1,
                                          st.curves[c].colorDash, st.curves[c].labelPosition,
                                          static_cast<int>(seg.faces.size()));
        }
        RSegmentHost host(m.resultUASCount, static_cast<int>(lines.size()));
        for (size_t s = 0; s < nseg; ++s) {
            const RLabeledSegment& seg = doc.labeledSegments[s];
            if (seg.faces.empty()) continue;
            const std::vector<RFaceValues> faces = SegmentFaceValues(m, seg);
            for (size_t k = 0; k < faces.size(); ++k) {
                host.Bind(m.resultTime, faces[k]);
                for (size_t g = 0; g < lines.size(); ++g) {
                    if (lines[g].segment != s) continue;
                    double value = 0;
                    if (!host.Run(static_cast<int>(g), lines[g].expr, k == 0,
                                  static_cast<int32_t>(k), value, r.message)) {
                        r.status = 1;
                        return false;
                    }
                    graphs[g].SetData(curveNo[g] - 1, static_cast<int>(k),
                                      RVector{faces[k].distance, value});
                }
            }
        }
        return true;
    };

    double prev = std::numeric_limits<double>::lowest();
    int plotted = 0;
    RRecordWalk walk(m, reopen);
    while (walk.Next()) {
        if (doc.plotLastStepOnly == 0 && m.resultTime > prev + doc.plotInterval * 0.999999) {
            ++plotted;
            if (!curves(plotted)) return r;
            prev = m.resultTime;
        }
    }
    const bool last = walk.Complete() > 0 && (!walk.Damaged() || walk.RestoreLast());
    m.CloseReader();
    if (doc.plotLastStepOnly == 1 && last && !curves(1)) return r;

    for (size_t g = 0; g < lines.size(); ++g) {
        RQuillPage* page = start(297, 210, "mm");
        if (!page) {
            r.status = 2;
            r.message = "Lack of memory";
            return r;
        }
        graphs[g].SetGraphOption(9, lineWidth);
        graphs[g].DrawGraph(page, 80, 50, 220, 180, 1, 1, 1);
        title(page, lines[g].title);
        page->plexitEx();
    }
    return r;
}

RPageRunResult RecordResultPages(RResultModel& m, RDocument& doc, const RPageStarter& start,
                                 double lineWidth) {
    const std::string field = ResultFileName(doc, ".TVO");
    RPageRunResult result;
    const auto reopen = [&m, &doc, &field] { return m.ReadFigData(doc.docFolder, field); };
    if (m.ReadFigData(doc.docFolder, field) == figOK) {
        result = RunFieldPages(m, doc, start, reopen);
        if (result.status == 0) {
            RPageRunResult graphs = RunSegmentPages(m, doc, start, reopen, lineWidth);
            graphs.damaged = result.damaged;
            graphs.note = result.note;
            graphs.plottedRecords = result.plottedRecords;
            result = graphs;
        }
    } else {
        result.status = 3;
        result.message = "Result file is invalid.";
    }
    // The run's arrays go with it; the menu reads the file anew.
    m.DeleteFileResult();
    DeleteLabeledSegment(doc);
    doc.labeledSegmentCount = 0;
    return result;
}

int FindPlotSetting(const RDocument& doc, const std::string& name) {
    for (size_t i = 0; i < doc.plotSettingName.size(); ++i)
        if (doc.plotSettingName[i] == name) return static_cast<int>(i);
    return -1;
}
