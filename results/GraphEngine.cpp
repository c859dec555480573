/*
 * Holds data sets, one x axis and a list of y axes, and draws them as a line graph on a plot page.
 * DrawGraph stores the rectangle and its longer side in members, then draws the frame, the x axis,
 * the y axes and last the curves with their marks and legend. The axis methods also settle the
 * scales, so they must run before the curves, whose points PageX and PageY place by those scales.
 * ClipLine cuts the curves at the rectangle, and legendY passes the current legend row between the
 * drawing methods.
 */
#include "results/GraphEngine.h"

#include "platform/NumberFormat.h"
#include "plotpage/Marker.h"
#include "plotpage/QuillPage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The first eight entries are fractions of the graph's longer side: heights of axis titles, axis
// numbers, labels and the names beside a y axis, then the offset of outside axes, major and minor
// tick lengths and the grid dash. On a graph 200 units long, 0.035 makes numbers 7 units high. The
// last two are used unscaled, for the styled line and the pen width.
constexpr double kDefaultOptions[10] = {0.05,  0.035,  0.0245, 0.01715, 0.03,
                                        0.015, 0.0075, 0.012,  0.6,     0.5};
constexpr double kColors[10][3] = {{0, 0, 0},     {0, 0, 1},    {0, 1, 0}, {1, 0, 0},
                                   {1, 1, 0},     {1, 0, 1},    {0, 1, 1}, {0.5, 0.5, 0},
                                   {0, 0.5, 0.5}, {0.5, 0, 0.5}};

std::string trim(const std::string& s) {
    // A text of blanks alone comes back empty, which the drawing code takes as no name or title.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

int32_t len(const std::string& s) {
    return static_cast<int32_t>(s.size());
}

// The value an axis places: its base-10 logarithm on a logarithmic axis.
double axisValue(double v, int logScale) {
    return logScale != 0 ? std::log10(v) : v;
}

// Position of value v along an axis of `length` page units from `start`.
double place(double start, double length, double v, const RScaleData& s) {
    // Works in real values, not tick units: with origin 0, step 2, count 5 and exponent 0 the span
    // is 10, so v = 5 on an axis 100 long from 20 lands on 70. Values outside the scale land
    // outside the axis and are left to the caller to clip.
    const double p = std::pow(10.0, s.exponent);
    const double span = s.count * s.step * p;
    // A scale without width would divide by zero; its values all fall on the start.
    if (!(span != 0) || !std::isfinite(span)) return start;
    return start + (v - s.origin * p) * length / span;
}

// Minor ticks per major interval on an axis that draws them: 9 on a
// logarithmic axis, else step / minor rounded. -1 when the whole axis would
// then hold more minor ticks than a page draws (a minor interval of 0 or
// 1e-8, a step that is not a number).
int minorTicks(const RScaleData& s, int logScale) {
    // Step 1 with minor 0.2 gives 5 parts, which means four ticks inside an interval.
    const double n = logScale != 0 ? 9.0 : std::floor(s.step / s.minor + 0.5);
    // This must come before the cast to int below, which is undefined for infinity or NaN.
    if (!std::isfinite(n)) return -1;
    if (n <= 1 || s.count <= 0) return 1; // no minor tick falls inside an interval
    // The limit applies to the whole axis: n parts hold n - 1 minor ticks in each of the count
    // intervals.
    if ((n - 1) * s.count > RGraph::kMaxAxisTicks) return -1;
    return static_cast<int>(n);
}

// Whether a page can draw the ticks of a scale as it stands.
bool drawableScale(const RScaleData& s, int logScale, int tickFlags) {
    if (s.count > RGraph::kMaxAxisTicks) return false;
    // Minor ticks matter only when flag 2 asks for them, so an unusable minor interval does no
    // harm on an axis without them.
    return (tickFlags & 2) == 0 || minorTicks(s, logScale) >= 0;
}

} // namespace

RGraph::RGraph() {
    // Each graph gets its own copy of the defaults, so SetGraphOption changes this graph alone.
    std::copy(std::begin(kDefaultOptions), std::end(kDefaultOptions), options);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 3; ++k)
            lineColors[i][k] = kColors[i][k];
}

// Returns the new number of data sets, so the index SetData and DeleteDataSet expect is one less.
// A negative count becomes 0. Points that are never set keep their default value and still take
// part in scaling and drawing.
int RGraph::AddDataSet(const std::string& name, int axisId, int marker, int markInterval, int style,
                       double labelOffset, int count) {
    RDataSet d;
    d.name = name;
    d.axisId = axisId;
    d.marker = marker;
    d.markInterval = markInterval;
    d.style = style;
    d.labelOffset = labelOffset;
    d.count = std::max(0, count);
    d.data.resize(static_cast<size_t>(d.count));
    dataSets.push_back(std::move(d));
    return static_cast<int>(dataSets.size());
}

void RGraph::SetData(int set, int index, RVector point) {
    // An index out of range is ignored without notice, here and for the point below.
    if (set < 0 || set >= static_cast<int>(dataSets.size())) return;
    RDataSet& d = dataSets[static_cast<size_t>(set)];
    if (index < 0 || index >= d.count) return;
    d.data[static_cast<size_t>(index)] = point;
}

void RGraph::SetXAxis(const std::string& title, int logScale, int autoScale, int tickFlags,
                      RScaleData scale) {
    xTitle = title;
    xLogScale = logScale;
    xAutoScale = autoScale;
    xTickFlags = tickFlags;
    xScale = scale;
}

int RGraph::AddYAxis(int id, const std::string& title, int logScale, int autoScale, int tickFlags,
                     RScaleData scale) {
    RYAxis a;
    a.id = id;
    a.title = title;
    a.logScale = logScale;
    a.autoScale = autoScale;
    a.tickFlags = tickFlags;
    a.scale = scale;
    yAxes.push_back(a);
    return static_cast<int>(yAxes.size());
}

void RGraph::SetYAxis(int index, const std::string& title, int logScale, int autoScale,
                      int tickFlags, RScaleData scale) {
    // at() throws std::out_of_range for a bad index, unlike the silent returns of the data set
    // methods. The id stays as it is, so data sets remain attached.
    RYAxis& a = yAxes.at(static_cast<size_t>(index));
    a.title = title;
    a.logScale = logScale;
    a.autoScale = autoScale;
    a.tickFlags = tickFlags;
    a.scale = scale;
}

// Returns the number of axes when no id matches, so callers must compare the result with
// yAxes.size() before using it. With duplicate ids the first axis wins.
int RGraph::GetYAxisIndex(int id) const {
    for (size_t i = 0; i < yAxes.size(); ++i)
        if (yAxes[i].id == id) return static_cast<int>(i);
    return static_cast<int>(yAxes.size());
}

// The last set fills the gap, which avoids shifting the others but changes that set's index and
// its place in the drawing and legend order.
void RGraph::DeleteDataSet(int set) {
    if (set < 0 || set >= static_cast<int>(dataSets.size())) return;
    // Moving the last set onto itself could empty it, although it is dropped next anyway.
    if (static_cast<size_t>(set) + 1 != dataSets.size())
        dataSets[static_cast<size_t>(set)] = std::move(dataSets.back());
    dataSets.pop_back();
}

void RGraph::DeleteYAxis(int index) {
    if (index < 0 || index >= static_cast<int>(yAxes.size())) return;
    // Runs downwards because DeleteDataSet moves the last set into slot s: that set has a higher
    // index and was already examined, so none is skipped.
    for (int s = static_cast<int>(dataSets.size()) - 1; s >= 0; --s)
        if (dataSets[static_cast<size_t>(s)].axisId == index) DeleteDataSet(s);
    const int last = static_cast<int>(yAxes.size()) - 1;
    if (index != last) {
        const int id = yAxes[static_cast<size_t>(index)].id;
        yAxes[static_cast<size_t>(index)] = yAxes.back();
        yAxes[static_cast<size_t>(index)].id = id;
        for (RDataSet& d : dataSets)
            if (d.axisId == last) d.axisId = index;
    }
    yAxes.pop_back();
}

// Reads the built-in table rather than this graph's lineColors. Red sits in the low byte, so n = 3
// gives 255; adding 0.5 rounds, so a component of 0.5 becomes 128.
uint32_t RGraph::GetLineColor(int n) {
    if (n < 0 || n > 9) return 0;
    auto c = [](double v) { return static_cast<uint32_t>(v * 255 + 0.5); };
    return c(kColors[n][0]) | (c(kColors[n][1]) << 8) | (c(kColors[n][2]) << 16);
}

int RGraph::SetGraphOption(int index, double value) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (index < 0 || index > 9 || !(value >= 0)) return 1;
    options[index] = value;
    return 0;
}

double RGraph::GetGraphOption(int index) const {
    return index < 0 || index > 9 ? 0 : options[index];
}

// The last two digits choose the colour. 0 to 9 are taken directly; higher ones cycle through 1 to
// 9 and never return to colour 0: 10 gives 1, 18 gives 9, 19 gives 1 again. The double remainder
// keeps negative styles in range, so -1 counts as 99 and gives 9.
int RGraph::ColorIndexOf(int style) {
    const int s = ((style % 100) + 100) % 100;
    return s < 10 ? s : (s - 1) % 9 + 1;
}

// The hundreds choose one of eight dash patterns, independent of the colour: style 305 is dash 3
// in colour 5, and 800 is dash 0 again.
int RGraph::DashOf(int style) {
    return (((style / 100) % 8) + 8) % 8;
}

// On a logarithmic axis a value of 0 gives an infinite position and a negative one NaN, so callers
// must test the result before drawing.
double RGraph::PageX(double v) const {
    return place(x0, x1 - x0, axisValue(v, xLogScale), xScale);
}

double RGraph::PageY(double v, const RYAxis& axis) const {
    return place(y0, y1 - y0, axisValue(v, axis.logScale), axis.scale);
}

// The colour index is not checked and must be 0 to 9, which ColorIndexOf ensures.
void RGraph::setColor(RQuillPage* page, int color) {
    page->pl_SetRGBEx(lineColors[color][0], lineColors[color][1], lineColors[color][2]);
    page->newpenEx(0);
}

// ------------------------------------------------------------ clipping

int RGraph::ClipLine(double xa, double ya, double xb, double yb, int& inside, double& cx0,
                     double& cy0, double& cx1, double& cy1) const {
    // Results: 0 the segment lies inside, 1 it leaves the box, 2 it enters, 3 it crosses from
    // outside to outside, -1 it misses, -2 it meets the box in a single point. `inside` tells on
    // entry whether the start is inside and on return whether the end is, so a caller walking
    // along a curve must pass the same variable each time and reset it when the curve breaks.
    cx0 = xa;
    cy0 = ya;
    cx1 = xb;
    cy1 = yb;
    // The border counts as inside, so points exactly on the frame are kept.
    auto in = [this](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    const double dx = xb - xa, dy = yb - ya;
    // Crossings of the segment's line with the sides beyond which `px, py` lies.
    struct Cross {
        double t, x, y;
    };
    // t is the fraction of the way from a to b. The side's own coordinate is stored instead of
    // being recomputed from t, so rounding cannot push the point off that side.
    auto beyond = [&](double px, double py, std::vector<Cross>& out) {
        if (px < x0 && dx != 0) out.push_back({(x0 - xa) / dx, x0, ya + (x0 - xa) / dx * dy});
        if (px > x1 && dx != 0) out.push_back({(x1 - xa) / dx, x1, ya + (x1 - xa) / dx * dy});
        if (py < y0 && dy != 0) out.push_back({(y0 - ya) / dy, xa + (y0 - ya) / dy * dx, y0});
        if (py > y1 && dy != 0) out.push_back({(y1 - ya) / dy, xa + (y1 - ya) / dy * dx, y1});
    };
    std::vector<Cross> c;
    if (inside) {
        if (in(xb, yb)) return 0;
        beyond(xb, yb, c);
        if (!c.empty()) {
            // Going outwards, the first side met is the exit. In a box 0 ... 10, the segment (5,
            // 5) to (25, 15) meets the right side at t = 0.25 and the top at t = 0.5, so it is cut
            // at (10, 7.5).
            auto it = std::min_element(c.begin(), c.end(),
                                       [](const Cross& a, const Cross& b) { return a.t < b.t; });
            cx1 = it->x;
            cy1 = it->y;
        }
        inside = 0;
        return 1;
    }
    if (in(xb, yb)) {
        beyond(xa, ya, c);
        if (!c.empty()) {
            // Coming inwards, the last side met is the entry, because until then the segment is
            // still beyond one of the sides. The example above taken backwards has the top at t =
            // 0.5 and the right side at 0.75, giving (10, 7.5) again.
            auto it = std::max_element(c.begin(), c.end(),
                                       [](const Cross& a, const Cross& b) { return a.t < b.t; });
            cx0 = it->x;
            cy0 = it->y;
        }
        inside = 1;
        return 2;
    }
    // Both outside: the crossings on the box between the two ends, in the
    // order left, right, bottom, top.
    std::vector<std::pair<double, double>> on;
    auto add = [&](double t, double x, double y) {
        // A side's line may be met beyond the segment's ends or beyond the side itself; neither is
        // a crossing of the box.
        if (!(t >= 0 && t <= 1) || !in(x, y)) return;
        for (const auto& p : on)
            if (p.first == x && p.second == y) return; // a corner met from two sides
        on.push_back({x, y});
    };
    if (dx != 0) {
        add((x0 - xa) / dx, x0, ya + (x0 - xa) / dx * dy);
        add((x1 - xa) / dx, x1, ya + (x1 - xa) / dx * dy);
    }
    if (dy != 0) {
        add((y0 - ya) / dy, xa + (y0 - ya) / dy * dx, y0);
        add((y1 - ya) / dy, xa + (y1 - ya) / dy * dx, y1);
    }
    if (on.empty()) return -1;
    // Touching a corner leaves nothing to draw.
    if (on.size() == 1) return -2;
    cx0 = on[0].first;
    cy0 = on[0].second;
    cx1 = on[1].first;
    cy1 = on[1].second;
    return 3;
}

// ------------------------------------------------------------ curves

void RGraph::DrawSub(RQuillPage* page, int set) {
    // Needs the rectangle, frameSize, legendY and the scales that DrawGraph sets up first.
    if (!page || set < 0 || set >= static_cast<int>(dataSets.size())) return;
    const RDataSet& d = dataSets[static_cast<size_t>(set)];
    const int axis = GetYAxisIndex(d.axisId);
    // A curve without its axis has no place on the graph.
    if (axis >= static_cast<int>(yAxes.size())) return;
    const RYAxis& ya = yAxes[static_cast<size_t>(axis)];
    const double D = frameSize, h2 = options[2] * D, W = x1 - x0;
    const int color = ColorIndexOf(d.style);
    const int dash = DashOf(d.style);
    // A negative marker means marks without a line. The pieces are still collected below, so a
    // label can be placed along the undrawn curve.
    const bool line = d.marker >= 0;
    page->pl_SetWidthEx(options[9]);
    setColor(page, color);
    RStyleLine sl(page, options[8]);

    struct Piece {
        double x, y, dx, dy, angle, length, sum;
    };
    std::vector<Piece> pieces;
    double total = 0;
    int inside = 0;
    double px = 0, py = 0;
    bool havePrev = false;
    for (int i = 0; i < d.count; ++i) {
        const double x = PageX(d.data[static_cast<size_t>(i)].x);
        const double y = PageY(d.data[static_cast<size_t>(i)].y, ya);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            // A value the axis cannot place (a logarithm of 0) breaks the line.
            havePrev = false;
            // The next usable point then starts a new stretch instead of being joined across the
            // gap.
            inside = 0;
            continue;
        }
        if (!havePrev) {
            havePrev = true;
            px = x;
            py = y;
            inside = 0;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                // A start outside needs no move: ClipLine supplies the entry point once the curve
                // reaches the box.
                if (line) sl.MoveTo(x, y);
                inside = 1;
            }
            continue;
        }
        double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
        const int code = ClipLine(px, py, x, y, inside, a0, b0, a1, b1);
        // Must be updated before the skip below, or the next segment would start from an outdated
        // point.
        px = x;
        py = y;
        if (code < 0) continue;
        // Only after entering or crossing is the pen elsewhere; for codes 0 and 1 it already
        // stands at the segment's start.
        if (code >= 2 && line) sl.MoveTo(a0, b0);
        if (line) sl.LineTo(a1, b1, dash);
        // Only visible parts add to the length, so a label offset of 0.5 means the middle of what
        // is seen of the curve.
        const double l = std::hypot(a1 - a0, b1 - b0);
        // Repeated points give a length of 0, for which the direction is set to 0 rather than
        // divided.
        const double ux = l > 0 ? (a1 - a0) / l : 0, uy = l > 0 ? (b1 - b0) / l : 0;
        total += l;
        pieces.push_back(
            {a0, b0, ux, uy, std::atan2(b1 - b0, a1 - a0) * 57.2957795130823, l, total});
    }

    const std::string name = trim(d.name);
    if (d.labelOffset >= 0 && d.labelOffset <= 1 && !name.empty()) {
        const double target = d.labelOffset * total;
        // Finds the piece that contains the target length. With pieces of 30 and 50 and an offset
        // of 0.5 the target is 40: the first sum, 30, is too small, and the second piece holds the
        // label 10 units from its start.
        for (const Piece& p : pieces) {
            if (!(p.sum > target)) continue;
            const double along = target - (p.sum - p.length);
            const double ax = p.x + along * p.dx, ay = p.y + along * p.dy;
            setColor(page, 0);
            page->plfontEx(4);
            // (-dy, dx) is the direction to the left of the curve, so the label stands 0.3 of its
            // height off the line and is turned along it.
            page->mdsymbEx(ax - 0.3 * h2 * p.dy, ay + 0.3 * h2 * p.dx, h2, std::string_view(d.name),
                           p.angle, len(d.name));
            page->plfontEx(1);
            setColor(page, color);
            break;
        }
    }
    // An offset above 1 puts the name in the legend right of the graph instead of on the curve.
    // This is the line sample, centred on the row that legendY heads.
    if (d.labelOffset > 1 && !name.empty() && line) {
        sl.MoveTo(x1 + 0.05 * W, legendY - h2 / 2);
        sl.LineTo(x1 + 0.2 * W, legendY - h2 / 2, dash);
    }
    page->newpenEx(1);
    page->pl_SetRGBEx(0, 0, 0);
}

void RGraph::MarkSub(RQuillPage* page, int set) {
    if (!page || set < 0 || set >= static_cast<int>(dataSets.size())) return;
    const RDataSet& d = dataSets[static_cast<size_t>(set)];
    const int axis = GetYAxisIndex(d.axisId);
    if (axis >= static_cast<int>(yAxes.size())) return;
    const RYAxis& ya = yAxes[static_cast<size_t>(axis)];
    const double h2 = options[2] * frameSize, W = x1 - x0;
    // The sign only tells DrawSub whether to draw the line; the mark itself is the magnitude.
    const int marker = std::abs(d.marker);
    // An interval of 0 or less would keep the loop below from advancing to the end.
    const int n = std::max(1, d.markInterval);
    setColor(page, ColorIndexOf(d.style));
    for (int i = 0; i < d.count; i += n) {
        const double x = PageX(d.data[static_cast<size_t>(i)].x);
        const double y = PageY(d.data[static_cast<size_t>(i)].y, ya);
        // The negated test also drops NaN positions, which fail the comparisons.
        if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
        page->symbolEx(x, y, 0.5 * h2, std::string_view(), 0.0, -marker);
    }
    // 0.125 is midway between 0.05 and 0.2, so the mark sits in the centre of the line sample that
    // DrawSub draws.
    if (d.labelOffset > 1 && !trim(d.name).empty())
        page->symbolEx(x1 + 0.125 * W, legendY - h2 / 2, 0.5 * h2, std::string_view(), 0.0,
                       -marker);
    page->newpenEx(1);
    page->pl_SetRGBEx(0, 0, 0);
}

// ------------------------------------------------------------ the graph

int RGraph::DrawGraph(RQuillPage* page, double gx0, double gy0, double gx1, double gy1, int drawX,
                      int drawY, int frame) {
    // Stored before anything else, since the placing, clipping and axis methods read these members
    // instead of taking parameters.
    x0 = gx0;
    y0 = gy0;
    x1 = gx1;
    y1 = gy1;
    drawXAxis = drawX;
    drawYAxes = drawY;
    drawFrame = frame;
    const double W = x1 - x0, H = y1 - y0;
    const double D = std::max(W, H);
    frameSize = D;
    // Without a page the rectangle and flags are still stored, but no scale is computed.
    if (!page) return 0;
    const double h2 = options[2] * D, o0 = options[0] * D;

    if (drawFrame != 0) {
        page->pl_SetWidthEx(1.5);
        page->newpenEx(0);
        page->plotEx(x0, y0, 3);
        page->plotEx(x0, y1, 2);
        page->plotEx(x1, y1, 2);
        page->plotEx(x1, y0, 2);
        page->plotEx(x0, y0, 2);
        page->newpenEx(1);
    }

    // A fixed scale with too many ticks is replaced as well. The computed scale overwrites xScale
    // and so remains after drawing.
    if (xAutoScale != 0 || !drawableScale(xScale, xLogScale, xTickFlags)) {
        double lo = 1e35, hi = -1e35;
        for (const RDataSet& d : dataSets)
            for (int i = 0; i < d.count; ++i) {
                // With the running value as first argument, std::min and std::max keep it when the
                // point is NaN, so such points do not affect the range.
                lo = std::min(lo, d.data[static_cast<size_t>(i)].x);
                hi = std::max(hi, d.data[static_cast<size_t>(i)].x);
            }
        // No point at all: the range 1 ... 1, as an empty y axis has.
        if (lo > hi) lo = hi = 1;
        AutoScaling(lo, hi, xLogScale, 5, &xScale);
    }

    // ---- x axis
    DrawXAxis(page);

    // ---- y axes, each further left
    double shift = 0;
    // Each axis moves the next one left by the width of its own numbers plus 1.2 title heights: a
    // width of 12 and a title height of 10 shift it by 24.
    for (size_t a = 0; a < yAxes.size(); ++a) shift -= DrawYAxis(page, a, shift) + 1.2 * o0;
    axesLeft = x0 + shift;
    // Has to be reset before the loop, because each legend entry moves it down.
    legendY = y1;

    for (size_t i = 0; i < dataSets.size(); ++i) {
        const RDataSet& d = dataSets[i];
        DrawSub(page, static_cast<int>(i));
        if (d.marker != 0) MarkSub(page, static_cast<int>(i));
        const std::string name = trim(d.name);
        if (d.labelOffset > 1 && !name.empty()) {
            setColor(page, 0);
            page->plfontEx(4);
            page->symbolEx(x1 + 0.22 * W, legendY - h2, h2, std::string_view(d.name), 0.0,
                           len(d.name));
            page->plfontEx(1);
            // Moved only after the line sample, the mark and the name are drawn, so the three
            // share a row. Sets without a legend entry take no space.
            legendY -= h2;
        }
    }
    return 0;
}

// " %d" keeps its blank; 10^1 shows as "x10" alone.
void RGraph::DrawPowerOfTen(RQuillPage* page, int exponent, double px, double py) const {
    const double h2 = options[2] * frameSize;
    if (exponent != 0 && exponent != 1) {
        const std::string t = platform::Format(" %d", exponent);
        page->symbolEx(px, py + h2 / 2, 0.7 * h2, std::string_view(t), 0.0, len(t));
    }
    // Exponent 0 draws nothing, as the tick numbers are then the values themselves.
    if (exponent != 0) page->rtsymbEx(px, py, h2, std::string_view("x10"), 0.0, 3);
}

void RGraph::DrawXAxis(RQuillPage* page) {
    const double W = x1 - x0, D = frameSize;
    const double h = options[1] * D;
    // o1 stays a fraction and is multiplied by D where it is used; the other sizes are already
    // page lengths.
    const double o0 = options[0] * D, o1 = options[1], o5 = options[5] * D;
    // Tick flags: 1 draws grid lines, 2 minor ticks, and 4 sets the axis off from the graph with
    // its ticks pointing away from it.
    const bool outside = (xTickFlags & 4) != 0;
    const double offset = outside ? options[4] * D : 0;
    const double tick = outside ? -o5 : o5;
    const double minorTick = outside ? -options[6] * D : options[6] * D;
    const double ya = y0 - offset;
    // The lowest point of the axis including outward ticks; numbers and title are measured from
    // here so that they clear the ticks.
    const double yb = ya + std::min(tick, 0.0);
    const RScaleData& s = xScale;
    // Inward ticks on a framed graph are mirrored on the opposite side.
    const bool repeat = drawFrame != 0 && !outside;
    if (drawXAxis != 0) {
        // With a frame and inward ticks, the frame's lower side already serves as the axis line.
        if (!(drawFrame != 0 && !outside)) {
            page->pl_SetWidthEx(1.5);
            page->newpenEx(0);
            page->plotEx(x0, ya + tick, 3);
            page->plotEx(x0, ya, 2);
            page->plotEx(x1, ya, 2);
            page->plotEx(x1, ya + tick, 2);
            page->newpenEx(1);
        }
        page->plfontEx(3);
        auto number = [&](int k, double xk) {
            // On a logarithmic axis this text is the power, set above a separate "10"; otherwise
            // it is the tick value without the axis's power of ten.
            const std::string t = GeneralFormat(s.origin + k * s.step);
            if (xLogScale != 0) {
                page->rtsymbEx(xk + h / 2, yb - (1.1 * o1 + options[5]) * D, 0.7 * h,
                               std::string_view("10"), 0.0, 2);
                page->symbolEx(xk + h / 2, yb - (0.6 * o1 + options[5]) * D, 0.7 * h,
                               std::string_view(t), 0.0, len(t));
            } else {
                page->mdsymbEx(xk, yb - (o1 + options[5]) * D, h, std::string_view(t), 0.0, len(t));
            }
        };
        // The two ends get numbers only, since the loops below run over the inner ticks.
        number(0, x0);
        number(s.count, x1);
        for (int k = 1; k < s.count; ++k) {
            const double xk = x0 + W * k / s.count;
            page->plotEx(xk, ya, 3);
            page->plotEx(xk, ya + tick, 2);
            number(k, xk);
        }
        for (int k = 1; k < s.count; ++k) {
            const double xk = x0 + W * k / s.count;
            if (xTickFlags & 1) {
                page->pl_SetWidthEx(0.25);
                page->newpenEx(0);
                page->dashEx(xk, y0, xk, y1, options[7] * D);
                page->newpenEx(1);
            }
            if (repeat) {
                page->plotEx(xk, y1, 3);
                page->plotEx(xk, y1 - tick, 2);
            }
        }
        const int n = (xTickFlags & 2) != 0 ? minorTicks(s, xLogScale) : -1;
        if (n >= 0) {
            for (int k = 0; k < s.count; ++k)
                for (int j = 2; j <= n; ++j) {
                    // j = 2 ... n gives n - 1 ticks: with n = 5 they lie at 0.2, 0.4, 0.6 and 0.8
                    // of the interval. In a decade they lie at the logarithms of 2 to 9, the first
                    // at about 0.301.
                    const double f = xLogScale != 0 ? std::log10(double(j)) : double(j - 1) / n;
                    const double x = x0 + W * (k + f) / s.count;
                    page->plotEx(x, ya, 3);
                    page->plotEx(x, ya + minorTick, 2);
                    if (repeat) {
                        page->plotEx(x, y1, 3);
                        page->plotEx(x, y1 - minorTick, 2);
                    }
                }
        }
        DrawPowerOfTen(page, s.exponent, x1, ya + h);
        page->plfontEx(2);
        page->mdsymbEx((x0 + x1) / 2, yb - (o1 + options[5]) * D - 1.2 * o0, o0,
                       std::string_view(xTitle), 0.0, len(xTitle));
        page->plfontEx(1);
    }
}

// Returns the width taken up by numbers and ticks, which DrawGraph uses to place the next axis.
// The scale is settled even when the axes are not drawn, because the curves need it.
double RGraph::DrawYAxis(RQuillPage* page, size_t a, double shift) {
    const double H = y1 - y0, D = frameSize;
    const double h = options[1] * D;
    const double o0 = options[0] * D, o3 = options[3] * D, o5 = options[5] * D;
    RYAxis& axis = yAxes[a];
    if (axis.autoScale != 0 || !drawableScale(axis.scale, axis.logScale, axis.tickFlags)) {
        double lo = 1e35, hi = -1e35;
        for (const RDataSet& d : dataSets) {
            if (d.axisId != axis.id) continue;
            for (int i = 0; i < d.count; ++i) {
                lo = std::min(lo, d.data[static_cast<size_t>(i)].y);
                hi = std::max(hi, d.data[static_cast<size_t>(i)].y);
            }
        }
        if (lo > hi) lo = hi = 1;
        AutoScaling(lo, hi, axis.logScale, 5, &axis.scale);
    }
    const bool outside = (axis.tickFlags & 4) != 0;
    // A further axis with inward ticks is moved out by one tick length, so its tick ends fall
    // exactly on x0 + shift.
    const double offset = outside ? options[4] * D : (a == 0 ? 0 : o5);
    const double tick = outside ? -o5 : o5;
    const double minorTick = outside ? -options[6] * D : options[6] * D;
    const double xa = x0 + shift - offset;
    const RScaleData& s = axis.scale;
    double column = 0;
    if (drawYAxes != 0) {
        // The first axis with inward ticks can use the frame's left side; further axes need a line
        // of their own.
        if (!(a == 0 && drawFrame != 0 && !outside)) {
            page->pl_SetWidthEx(1.5);
            page->newpenEx(0);
            page->plotEx(xa + tick, y1, 3);
            page->plotEx(xa, y1, 2);
            page->plotEx(xa, y0, 2);
            page->plotEx(xa + tick, y0, 2);
            page->newpenEx(1);
        }
        page->plfontEx(3);
        const double xr = xa + std::min(tick, 0.0) - o5;
        const double sH = 0.7 * h;
        auto number = [&](int k, double yk) {
            const std::string t = GeneralFormat(s.origin + k * s.step);
            if (axis.logScale != 0) {
                page->rtsymbEx(xr - 3 * sH, yk - h / 2, sH, std::string_view("10"), 0.0, 2);
                page->symbolEx(xr - 3 * sH, yk, sH, std::string_view(t), 0.0, len(t));
                // Keeps the widest number. An outward tick is negative, so subtracting it adds its
                // length.
                column = std::max(column, page->pl_TextWidthEx(std::string_view("10"), 1, sH) +
                                              3 * sH + o5 - std::min(tick, 0.0));
            } else {
                page->rtsymbEx(xr, yk - h / 2, h, std::string_view(t), 0.0, len(t));
                column = std::max(column, page->pl_TextWidthEx(std::string_view(t), 1, h) + 2 * o5 -
                                              std::min(tick, 0.0));
            }
        };
        number(0, y0);
        number(s.count, y1);
        for (int k = 1; k < s.count; ++k) {
            const double yk = y0 + H * k / s.count;
            page->plotEx(xa, yk, 3);
            page->plotEx(xa + tick, yk, 2);
            number(k, yk);
        }
        const bool repeat = drawFrame != 0 && !outside;
        const double xe = x1 + shift + offset;
        for (int k = 1; k < s.count; ++k) {
            const double yk = y0 + H * k / s.count;
            // Grid lines span the graph itself even for an axis standing further left.
            if (axis.tickFlags & 1) {
                page->pl_SetWidthEx(0.25);
                page->newpenEx(0);
                page->dashEx(x0, yk, x1, yk, options[7] * D);
                page->newpenEx(1);
            }
            if (repeat) {
                page->plotEx(xe, yk, 3);
                page->plotEx(xe - tick, yk, 2);
            }
        }
        const int n = (axis.tickFlags & 2) != 0 ? minorTicks(s, axis.logScale) : -1;
        if (n >= 0) {
            for (int k = 0; k < s.count; ++k)
                for (int j = 2; j <= n; ++j) {
                    const double f = axis.logScale != 0 ? std::log10(double(j)) : double(j - 1) / n;
                    const double y = y0 + H * (k + f) / s.count;
                    page->plotEx(xa, y, 3);
                    page->plotEx(xa + minorTick, y, 2);
                    if (repeat) {
                        page->plotEx(xe, y, 3);
                        page->plotEx(xe - minorTick, y, 2);
                    }
                }
        }
        DrawPowerOfTen(page, s.exponent, xa - o5, y1 + 0.6 * h);
        if (yAxes.size() >= 2) {
            page->plfontEx(4);
            int m = 0;
            for (const RDataSet& d : dataSets) {
                if (d.axisId != static_cast<int>(a)) continue;
                const std::string t = trim(d.name);
                page->rtsymbEx(xa - (options[5] + options[3]) * D, y0 - 1.5 * o3 - m * 2 * o3, o3,
                               std::string_view(t), 60.0, len(t));
                ++m;
            }
            page->plfontEx(1);
        }
        const std::string title = trim(axis.title);
        if (!title.empty()) {
            page->plfontEx(2);
            // Placed only now because `column` is final once the numbers are drawn; the title then
            // stands left of the widest one.
            page->mdsymbEx(xa - column, (y0 + y1) / 2, o0, std::string_view(axis.title), 90.0,
                           len(axis.title));
            page->plfontEx(1);
        }
    }
    return column;
}
