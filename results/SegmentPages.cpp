/*
 * Draws one graph per definition line of the labelled segments, with the distance along the
 * segment as abscissa and one curve per plotted record. For each record, SegmentFaceValues
 * interpolates cell values to the faces of a segment, and an RSegmentHost evaluates the lines on
 * them. The curves collect in the graphs while PlotRecords goes through the file; pages are
 * started only after it has succeeded.
 */
#include "results/SegmentPages.h"

#include "platform/NumberFormat.h"
#include "plotpage/QuillPage.h"
#include "results/GraphEngine.h"
#include "results/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Per-cell quantities in a fixed order for the face interpolation.
enum : int {
    // These index the vector made by cellQuantities. qScalars must stay last: it is the count of
    // the fixed quantities, 20, and so the start of the user scalars' blocks.
    qP, qRho, qMu, qEps, qFx, qFy, qS, qRegion, qOmega, qDudx, qDudy, qDvdx, qDvdy, qDpdx, qDpdy,
    qT, qLambda, qCp, qH, qQ, qScalars
};

// Puts a cell's values into one flat vector so that two cells can be blended in a single loop.
// Values the record lacks stay 0.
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
        // Each user scalar takes five places after the fixed ones: scalar 0 starts at 20, scalar 1
        // at 25. SegmentFaceValues relies on the order within a block.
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

// Gives one entry per usable face, in segment order. A face index outside the model is passed over
// and adds no distance, so entry k need not belong to seg.faces[k].
std::vector<RFaceValues> SegmentFaceValues(const RResultModel& m, const RLabeledSegment& seg) {
    const int n = m.resultUASCount;
    std::vector<RFaceValues> out;
    double along = 0;
    for (size_t k = 0; k < seg.faces.size(); ++k) {
        const int32_t fi = seg.faces[k];
        if (fi < 0 || fi >= m.resultFaceCount) continue;
        const RFaceResult& f = m.resultFaces[static_cast<size_t>(fi)];
        // A face without an orientation entry is taken in its stored node order.
        const bool reversed = k < seg.orient.size() && seg.orient[k] != 0;
        const RGridResult& A = m.resultGrids[static_cast<size_t>(reversed ? f.node[1] : f.node[0])];
        const RGridResult& B = m.resultGrids[static_cast<size_t>(reversed ? f.node[0] : f.node[1])];
        RFaceValues r;
        r.x = (A.x + B.x) * 0.5;
        r.y = (A.y + B.y) * 0.5;
        const double L = std::hypot(B.x - A.x, B.y - A.y);
        r.dface = L;
        // Measured to the middle of the face: faces of length 2 and 4 lie at distances 1 and 4.
        r.distance = along + 0.5 * L;
        along += L;
        // The unit normal is the direction from A to B turned left by 90 degrees: A (0,0) and B
        // (2,0) give (0,1). A face of zero length gets a zero normal, hence zero flux, instead of
        // a division by zero.
        r.xnorm = L > 0 ? (A.y - B.y) / L : 0.0;
        r.ynorm = L > 0 ? (B.x - A.x) / L : 0.0;
        r.uf = f.uf;
        r.vf = f.vf;
        r.flux = r.xnorm * f.uf + r.ynorm * f.vf;
        // On a boundary face the owner's values are used as they are. f.owner is not checked and
        // must be a valid cell.
        std::vector<double> v = cellQuantities(m, f.owner, n);
        if (f.neighbor >= 0 && f.neighbor < m.resultCellCount) {
            const std::vector<double> a = v, b = cellQuantities(m, f.neighbor, n);
            const RCellResult& ca = m.resultCells[static_cast<size_t>(f.owner)];
            const RCellResult& cb = m.resultCells[static_cast<size_t>(f.neighbor)];
            const double sum = ca.area + cb.area;
            // Each cell is weighted by the other's area, so the smaller one counts more: values 10
            // and 20 in cells of area 1 and 3 give (10*3 + 20*1)/4 = 12.5. The plain mean serves
            // when the areas sum to 0.
            for (size_t q = 0; q < v.size(); ++q)
                v[q] = sum != 0 ? (a[q] * cb.area + b[q] * ca.area) / sum : 0.5 * (a[q] + b[q]);
            const bool solidA = ca.region >= 1000, solidB = cb.region >= 1000;
            // Where exactly one side is solid, the flow quantities come from the fluid cell alone,
            // so the solid's values do not dilute them. Density, region, the temperature group and
            // the user scalars keep the weighted mean. Between two solids everything keeps it.
            if (solidA != solidB) {
                const std::vector<double>& fluid = solidA ? b : a;
                for (int q : {qP, qMu, qEps, qFx, qFy, qS, qOmega, qDudx, qDudy, qDvdx, qDvdy,
                              qDpdx, qDpdy})
                    v[static_cast<size_t>(q)] = fluid[static_cast<size_t>(q)];
            } else if (!solidA) {
                // Walking a face backwards flips the sign of its flux; `s` undoes that, so the
                // same cell is chosen in either direction. A flux of -1 in stored order picks the
                // owner, and so does the +1 seen when reversed.
                const double s = reversed ? -1.0 : 1.0;
                const std::vector<double>& up = s * r.flux <= 0 ? a : b;
                for (int q : {qRho, qEps, qT, qLambda, qCp, qH, qQ})
                    v[static_cast<size_t>(q)] = up[static_cast<size_t>(q)];
                for (int k2 = 0; k2 < n; ++k2) {
                    // Only user scalars with a nonzero attr2 take the chosen cell's values.
                    if (static_cast<size_t>(k2 + 1) >= m.resultScalars.size() ||
                        m.resultScalars[static_cast<size_t>(k2 + 1)].attr2 == 0)
                        continue;
                    // Covers the first three places of the block, phi, cphi and Sphi; the
                    // gradients stay averaged.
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
        // All five arrays grow together, which RSegmentHost::Bind needs since it measures only
        // phi.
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

// One usable definition line; `segment` indexes doc.labeledSegments, and the line's own position
// in the list is both its graph and its evaluator group.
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
    RReaderCloser closer{m};
    const size_t nseg = std::min(static_cast<size_t>(std::max(0, doc.labeledSegmentCount)),
                                 doc.labeledSegments.size());
    if (nseg == 0) return r;
    int graphCount = 0;
    std::vector<RSegmentLine> lines; // of the segments with faces, graph order
    for (size_t s = 0; s < nseg; ++s) {
        // Entry 0 of the setting text is not a segment's, so segment s has its lines in entry s +
        // 1.
        if (s + 1 >= doc.plotSettingText.size()) break;
        for (const std::string& line : doc.plotSettingText[s + 1]) {
            std::string expr, head;
            int n = 0;
            if (GetEquStr(line, expr, head, n)) continue;
            // Counted even for a segment without faces, so there can be more graphs than lines but
            // never fewer, and graphs[g] is valid for each line.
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

    // Adds the current record's curve to every graph; false, with status 1 and the message set, as
    // soon as one expression fails.
    auto curves = [&](int plotIndex) -> bool {
        const std::string label = platform::Format("t=%.5g", m.resultTime);
        std::vector<int> curveNo(lines.size());
        for (size_t g = 0; g < lines.size(); ++g) {
            const RGraphicPlotStyle& st = styles[g];
            // Curve styles repeat when records outnumber them: with three styles, record 4 uses
            // index 0 again. plotIndex counts from 1, and the style must have at least one curve.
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
        // A new host for each record, so every line is compiled again at its segment's first face.
        RSegmentHost host(m.resultUASCount, static_cast<int>(lines.size()));
        for (size_t s = 0; s < nseg; ++s) {
            const RLabeledSegment& seg = doc.labeledSegments[s];
            if (seg.faces.empty()) continue;
            const std::vector<RFaceValues> faces = SegmentFaceValues(m, seg);
            for (size_t k = 0; k < faces.size(); ++k) {
                host.Bind(m.resultTime, faces[k]);
                // Faces are the outer loop, so within a segment the failure reported is that of
                // the earliest face, not of the earliest line.
                for (size_t g = 0; g < lines.size(); ++g) {
                    if (lines[g].segment != s) continue;
                    double value = 0;
                    if (!host.Run(static_cast<int>(g), lines[g].expr, k == 0,
                                  static_cast<int32_t>(k), value, r.message)) {
                        r.status = 1;
                        return false;
                    }
                    // AddDataSet numbers curves from 1, SetData from 0.
                    graphs[g].SetData(curveNo[g] - 1, static_cast<int>(k),
                                      RVector{faces[k].distance, value});
                }
            }
        }
        return true;
    };

    int plotted = 0;
    // The counter is raised before the call, so the first record is number 1. A false return ends
    // the run before any page is started.
    if (!PlotRecords(m, doc, reopen, [&] { return curves(++plotted); })) return r;

    for (size_t g = 0; g < lines.size(); ++g) {
        RQuillPage* page = start(297, 210, "mm");
        // Pages already started stay when a later one cannot be had.
        if (!page) {
            r.status = 2;
            r.message = "Lack of memory";
            return r;
        }
        graphs[g].SetGraphOption(9, lineWidth);
        graphs[g].DrawGraph(page, 80, 50, 220, 180, 1, 1, 1);
        DrawPageTitle(page, lines[g].title);
        page->plexitEx();
    }
    return r;
}
