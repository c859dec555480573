/*
 * Records plotting calls as a page's display list and replays that list on a canvas. A recording
 * method appends a code and its fields in a fixed order, and DrawCanvas reads them back by
 * position, so the two sides must change together. The replay runs in list order and carries
 * scale, origin, factor, pen, font and an open region from record to record; plsize has to come
 * first because it sets the scale. Coordinates stay in page units until RQuillCoord turns them
 * into pixels, and arcs are cut into Bezier pieces on the way.
 */
#include "plotpage/QuillPage.h"

#include "plotpage/Marker.h"
#include "platform/TextWidth.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {
constexpr double kDegToRad = 0.0174532925199433;
constexpr double kPi = 3.14159265358979323846;

// Bounds on what one record can make the replay do, so that a damaged list
// cannot stall a repaint: pieces of one arc, dashes of one dash command,
// pixels of a pen or a character cell.
constexpr double kMaxArcSweep = 36000.0; // 100 turns, 400 pieces
constexpr long kMaxDashes = 100000;
constexpr double kMaxPenPixels = 100000.0;
constexpr double kMaxCellPixels = 32767.0;

// PenEntry and FontEntry return references, so the fallback for a page without tables has to be an
// object that outlives the call.
const TPenAttr kNoPen{};
const TFontAttr kNoFont{};

// trunc() into an int, saturating; NaN gives 0.
int TruncInt(double v, double lo, double hi) {
    // Only NaN differs from itself. The clamp must come before the cast, since converting a double
    // outside int's range is undefined.
    if (!(v == v)) return 0;
    v = std::trunc(v);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int>(v);
}

int Component(double c) {
    // Fractions are cut, not rounded: 0.5 gives 127.5 and so 127, while 1.0 gives 255.
    const double v = std::floor(c * 255.0);
    if (!(v >= 0)) return 0; // negative or NaN
    return v > 255 ? 255 : static_cast<int>(v);
}

TColor RgbColor(double r, double g, double b) {
    // Red takes the low byte: (1, 0.5, 0) gives 255 + 256 * 127 = 32767.
    return static_cast<TColor>(Component(r) + 256 * Component(g) + 65536 * Component(b));
}

std::string UpperAscii(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
} // namespace

double PixelsPerUnit(std::string_view unit, double dpi) {
    const std::string u = UpperAscii(unit);
    if (u == "MM") return dpi / 25.4;
    if (u == "CM") return dpi / 2.54;
    if (u == "IN") return dpi;
    if (u == "FT") return 12.0 * dpi;
    if (u == "M") return dpi / 0.0254;
    return 0;
}

// At 96 dpi a known unit gives a positive scale, so 0 can stand for an unknown one.
double ScreenScaleOfUnit(std::string_view unit) { return PixelsPerUnit(unit, 96.0); }

int PlotTableIndex(int64_t n) {
    // Table numbers start at 1 and wrap every ten: 1 gives 0, 10 gives 9, 11 gives 0 again. For 0
    // the remainder is -1, which becomes 9. The 64-bit argument keeps n - 1 from overflowing at
    // the smallest 32-bit number.
    const int64_t k = (n - 1) % 10;
    return static_cast<int>(k < 0 ? k + 10 : k);
}

double RQuillCoord::PX(double x) const {
    // Zoom is a percentage, hence the 0.01. With factor 1, origin 0 and 96 pixels per unit, x = 10
    // at zoom 50 lands on pixel 480 before scrolling.
    return std::trunc((x * factor + originX) * pxPerUnit * 0.01 * zoom - scrollX + 0.5);
}

double RQuillCoord::PY(double y) const {
    // Page y grows upwards and pixel y downwards, so the height is measured back from pageHeight,
    // which must already be at the same zoom.
    return pageHeight - scrollY - std::trunc((y * factor + originY) * pxPerUnit * 0.01 * zoom + 0.5);
}

void TRegionBuffer::StartPath() {
    // Paths past `used` are leftovers of earlier regions; taking them up again reuses the memory
    // of their point lists.
    if (used == paths.size()) paths.emplace_back();
    SPath& p = paths[used++];
    p.hole = 0;
    p.points.clear();
}

// Members are initialised in the order the class declares them, so screenScale has to stay
// declared before unitName; otherwise it would read a string that has been moved from.
RQuillPage::RQuillPage(int32_t pageNumber_, double width_, double height_, std::string unit,
                       TPenAttr* pens_, TFontAttr* fonts_)
    : pageNumber(pageNumber_), pens(pens_), fonts(fonts_),
      screenScale(ScreenScaleOfUnit(unit)), unitName(std::move(unit)), width(width_),
      height(height_) {}

const TPenAttr& RQuillPage::PenEntry(int32_t n) const {
    return pens ? pens[PlotTableIndex(n)] : kNoPen;
}

const TFontAttr& RQuillPage::FontEntry(int32_t n) const {
    return fonts ? fonts[PlotTableIndex(n)] : kNoFont;
}

// ---- recording -------------------------------------------------------------

void RQuillPage::plexitEx() {
    Writer().Code(PlotCommand::plexit);
    // Set before the hook runs, so the hook already sees a complete page.
    complete = true;
    if (onComplete) onComplete();
}

void RQuillPage::plotEx(double x, double y, int32_t pen) {
    auto w = Writer();
    w.Code(PlotCommand::plot);
    w.F64(x);
    w.F64(y);
    w.I32(pen);
    w.Pad(4);
}

void RQuillPage::newpenEx(int32_t pen) {
    auto w = Writer();
    w.Code(PlotCommand::newpen);
    w.I32(pen);
}

// Shared by the three text records. The count is in UTF-16 units, so a character outside the basic
// plane counts as two. A zero or negative count is recorded without text, and the replay skips it.
void RQuillPage::RecordText(PlotCommand code, double x, double y, double h, double angle,
                            int32_t n, std::u16string_view text) {
    // The list must hold exactly the units its count promises.
    if (n > 0 && static_cast<size_t>(n) > text.size()) n = static_cast<int32_t>(text.size());
    auto w = Writer();
    w.Code(code);
    w.F64(x);
    w.F64(y);
    w.F64(h);
    w.F64(angle);
    w.I32(n);
    w.Pad(4);
    for (int32_t k = 0; k < n; ++k) w.U16(text[static_cast<size_t>(k)]);
}

void RQuillPage::symbolEx(double x, double y, double h, std::u16string_view text, double angle,
                          int32_t n) {
    if (n < 0) {
        // A negative count is a marker number: -3 draws marker 3. The smallest int32 has no
        // positive counterpart; 10 stands in for it because markers from 10 up share one glyph.
        CenterSymbolEx(x, y, h, n == std::numeric_limits<int32_t>::min() ? 10 : -n, angle);
        return;
    }
    RecordText(PlotCommand::symbol, x, y, h, angle, n, text);
}

void RQuillPage::symbolEx(double x, double y, double h, std::string_view utf8Text, double angle,
                          int32_t n) {
    symbolEx(x, y, h, std::u16string_view(Utf8ToUtf16(utf8Text)), angle, n);
}

void RQuillPage::CenterSymbolEx(double x, double y, double h, int32_t marker, double angle) {
    if (marker < 1) return;
    // Marker 1 is glyph 0 and marker 9 is glyph 8, which larger numbers use too.
    const int glyph = marker >= 10 ? 8 : marker - 1;
    const double t = angle * kDegToRad;
    const double c = std::cos(t), s = std::sin(t);
    RMarker m;
    int32_t index = 0, pen = 0;
    double gx = 0, gy = 0;
    // Glyph points are shifted by half a cell so that the centre falls on (x, y), then scaled by h
    // and turned. With h = 2 and 90 degrees, the point (1, 0.5) ends up one unit above the centre.
    // The strokes become plain plot records, so the replay knows nothing of markers. The loop
    // relies on GetMarkerPTN to advance index and to report the end.
    while (m.GetMarkerPTN(glyph, index, gx, gy, pen)) {
        const double X = (c * (gx - 0.5) - s * (gy - 0.5)) * h + x;
        const double Y = (s * (gx - 0.5) + c * (gy - 0.5)) * h + y;
        plotEx(X, Y, pen);
    }
}

void RQuillPage::mdsymbEx(double x, double y, double h, std::u16string_view text, double angle,
                          int32_t n) {
    RecordText(PlotCommand::mdsymb, x, y, h, angle, n, text);
}

void RQuillPage::mdsymbEx(double x, double y, double h, std::string_view utf8Text, double angle,
                          int32_t n) {
    mdsymbEx(x, y, h, std::u16string_view(Utf8ToUtf16(utf8Text)), angle, n);
}

void RQuillPage::rtsymbEx(double x, double y, double h, std::u16string_view text, double angle,
                          int32_t n) {
    RecordText(PlotCommand::rtsymb, x, y, h, angle, n, text);
}

void RQuillPage::rtsymbEx(double x, double y, double h, std::string_view utf8Text, double angle,
                          int32_t n) {
    rtsymbEx(x, y, h, std::u16string_view(Utf8ToUtf16(utf8Text)), angle, n);
}

std::string RQuillPage::NumberText(double value, int32_t f) {
    if (f < 0) {
        // A negative format rounds to a power of ten and prints no point: for -3, k is 3 and 1234
        // becomes floor(12.34 + 0.5) * 100 = 1200. Widening before the negation covers the
        // smallest int32.
        const int64_t k = -static_cast<int64_t>(f);
        const double l = std::floor(value * std::pow(10.0, static_cast<double>(1 - k)) + 0.5);
        const double r = std::pow(10.0, static_cast<double>(k - 1)) * l;
        // The bound lies below 2^63, so the cast fits; larger values and NaN fail the test and
        // take the floating format.
        if (std::fabs(r) < 9.0e18) return platform::Format("%lld", static_cast<long long>(r));
        return platform::Format("%.0f", r);
    }
    if (f % 10 != 0) {
        // Tens give the width and the last digit the decimals: 83 prints as %8.3f.
        const int W = std::min(f / 10, 100);
        return platform::Format("%*.*f", W, f % 10, value);
    }
    // A whole number with a trailing point, which takes one place of the width: 80 gives seven
    // places and the point. Format 0 makes V -1, which printf reads as left-justified in width 1,
    // so 4.6 prints as "5.".
    const int V = std::min(f / 10 - 1, 100);
    const double v = std::floor(value + 0.5);
    if (std::fabs(v) < 9.0e18) return platform::Format("%*lld.", V, static_cast<long long>(v));
    return platform::Format("%*.0f.", V, v);
}

void RQuillPage::numberEx(double x, double y, double h, double value, double angle,
                          int32_t format) {
    const std::u16string text = Utf8ToUtf16(NumberText(value, format));
    RecordText(PlotCommand::symbol, x, y, h, angle, static_cast<int32_t>(text.size()), text);
}

void RQuillPage::gentenEx(double dx, double dy) {
    auto w = Writer();
    w.Code(PlotCommand::genten);
    w.F64(dx);
    w.F64(dy);
}

void RQuillPage::factorEx(double f) {
    auto w = Writer();
    w.Code(PlotCommand::factor);
    w.F64(f);
}

void RQuillPage::circleEx(double x, double y, double a0, double a1, double r0, double r1,
                          double dashCode) {
    auto w = Writer();
    w.Code(PlotCommand::circle);
    for (double v : {x, y, a0, a1, r0, r1, dashCode}) w.F64(v);
}

void RQuillPage::dashEx(double x1, double y1, double x2, double y2, double len) {
    auto w = Writer();
    w.Code(PlotCommand::dash);
    for (double v : {x1, y1, x2, y2, len}) w.F64(v);
}

void RQuillPage::plfontEx(int32_t font) {
    auto w = Writer();
    w.Code(PlotCommand::plfont);
    w.I32(font);
}

void RQuillPage::pladdpEx(double x, double y) {
    auto w = Writer();
    w.Code(PlotCommand::pladdp);
    w.F64(x);
    w.F64(y);
}

void RQuillPage::plclptEx(int32_t hole) {
    auto w = Writer();
    w.Code(PlotCommand::plclpt);
    w.I32(hole);
}

void RQuillPage::plrgbpEx(double r, double g, double b, int32_t mode) {
    auto w = Writer();
    w.Code(PlotCommand::plrgbp);
    w.F64(r);
    w.F64(g);
    w.F64(b);
    w.I32(mode);
    w.Pad(4);
}

void RQuillPage::pl_SetRGBEx(double r, double g, double b) {
    auto w = Writer();
    w.Code(PlotCommand::pl_SetRGB);
    w.F64(r);
    w.F64(g);
    w.F64(b);
}

void RQuillPage::pl_SetWidthEx(double wd) {
    auto w = Writer();
    w.Code(PlotCommand::pl_SetWidth);
    w.F64(wd);
}

double RQuillPage::pl_TextWidthEx(std::u16string_view text, int32_t font, double h) const {
    const TFontAttr& e = FontEntry(font);
    // Weight and slant are not applied: the width is that of the upright face.
    return platform::TextWidth(e.FaceName, 400, false, 256, text) / 256.0 * h;
}

double RQuillPage::pl_TextWidthEx(std::string_view utf8Text, int32_t font, double h) const {
    return pl_TextWidthEx(std::u16string_view(Utf8ToUtf16(utf8Text)), font, h);
}

// ---- replay ----------------------------------------------------------------

double RQuillPage::AngleDiff(double from, double to, double direction) {
    double d = to - from;
    // direction is 1 or -1. From 3 to 1 with direction 1 the difference -2 becomes about 4.28. A
    // single turn is added, so angles further apart than that are not fully wrapped.
    if (d * direction < 0) d += 2 * kPi * direction;
    return d;
}

void RQuillPage::ClearRegion(TRegionBuffer& region) {
    for (size_t k = 0; k < region.used; ++k) {
        region.paths[k].points.clear();
        region.paths[k].hole = 0;
    }
    // One path stays open rather than none, because pladdp appends to the last path without
    // starting one.
    region.used = 1;
    region.count = 0;
}

void RQuillPage::getBezierControlPoint(double cx, double cy, double r0, double r1, double a,
                                       double da, double (&xs)[4], double (&ys)[4]) {
    // A moves a control point along the radius and B along the tangent, both as fractions of the
    // radius and fitted to the sweep in degrees. At 90 degrees A is about 0.9989 and B about
    // 0.5507, so a unit arc from (1, 0) gets (0.9989, 0.5507) as its first control point.
    const double s = da < 0 ? -1.0 : 1.0;
    const double D = std::fabs(da);
    double A, B;
    if (D < 40) {
        A = 0.99998 + 1.2123e-05 * D - 5.271e-07 * D * D;
        B = 0.010882 + 0.0074014 * D;
    } else {
        A = 1.0021 - 0.00010893 * D + 2.0738e-06 * D * D - 1.3931e-08 * D * D * D;
        B = -0.042572 + 0.0065922 * D;
    }
    const double ar = a * kDegToRad;
    const double dar = da * kDegToRad;
    const double X0 = r0 * std::cos(ar), Y0 = r0 * std::sin(ar);
    xs[0] = cx + X0;
    ys[0] = cy + Y0;
    // The radius at a control point's angle, for spirals; a circle keeps r0.
    auto radiusAt = [&](double qx, double qy) {
        // The control point's angle past the start, in the sweep's direction;
        // wrapped whole turns at a time, so that start angles beyond half a
        // turn (spirals of several turns) measure it the same way.
        double t = std::fmod(std::atan2(qy, qx) - ar, 2 * kPi);
        if (s * t < 0) t += 2 * kPi * s;
        // Both values are divisors below. With r0 = 0 the control points sit on the centre anyway,
        // so a ratio of 1 changes nothing.
        if (r0 == 0 || dar == 0) return 1.0;
        // A ratio to r0, since the points are already scaled by r0. From radius 1 to 2 over 90
        // degrees, a point at 45 degrees gets 1.5.
        return (r0 + (r1 - r0) * t / dar) / r0;
    };
    const double Q1x = A * X0 - s * B * Y0, Q1y = A * Y0 + s * B * X0;
    const double k1 = radiusAt(Q1x, Q1y);
    xs[1] = cx + Q1x * k1;
    ys[1] = cy + Q1y * k1;
    const double ae = ar + dar;
    const double X3 = r0 * std::cos(ae), Y3 = r0 * std::sin(ae);
    // Here the tangent part points back towards the start, hence the signs opposite to those of
    // the first control point.
    const double Q2x = A * X3 + s * B * Y3, Q2y = A * Y3 - s * B * X3;
    const double k2 = radiusAt(Q2x, Q2y);
    xs[2] = cx + Q2x * k2;
    ys[2] = cy + Q2y * k2;
    xs[3] = cx + r1 * std::cos(ae);
    ys[3] = cy + r1 * std::sin(ae);
}

void RQuillPage::ArcPieces(
    double x, double y, double a0, double a1, double r0, double r1,
    const std::function<void(const double (&xs)[4], const double (&ys)[4])>& bezier,
    const std::function<void(double x0, double y0, double x1, double y1)>& line) {
    // (x, y) is the arc's starting point, not its centre: x = 5, y = 0, a0 = 0 and r0 = 2 put the
    // centre at (3, 0).
    const double ccx = x - r0 * std::cos(a0 * kDegToRad);
    const double ccy = y - r0 * std::sin(a0 * kDegToRad);
    double S = std::fabs(a1 - a0);
    // Equal angles and NaN both end here, before the division by S.
    if (!(S > 0)) return;
    // Taken from the full sweep before the cap, so a shortened spiral still grows at its recorded
    // rate per degree.
    const double dr = (r1 - r0) / S;
    if (S > kMaxArcSweep) S = kMaxArcSweep;
    const double s = a1 < a0 ? -1.0 : 1.0;
    double a = a0, rad = r0, curX = x, curY = y;
    // Pieces are at most 90 degrees: 200 splits into 90, 90 and 20, while 130 gives 90 and then
    // two of 20. A rest below one degree becomes a straight line to the end computed from a1 and
    // r1, which also absorbs small rounding left in S.
    while (S > 0) {
        double piece;
        if (S < 1) {
            line(curX, curY, ccx + r1 * std::cos(a1 * kDegToRad), ccy + r1 * std::sin(a1 * kDegToRad));
            return;
        } else if (S > 90) {
            piece = 90;
        } else if (S > 25 && S < 45) {
            piece = S / 2;
        } else {
            piece = S;
        }
        const double rEnd = rad + piece * dr;
        double xs[4], ys[4];
        getBezierControlPoint(ccx, ccy, rad, rEnd, a, s * piece, xs, ys);
        bezier(xs, ys);
        a += s * piece;
        rad = rEnd;
        S -= piece;
        curX = xs[3];
        curY = ys[3];
    }
}

// Returns false when the replay meets plexit and true when the reader stops giving records before
// that. Font template, default pen and current pen are members, so they carry over from one replay
// to the next, whereas coordinates, region and the pen in use start afresh.
bool RQuillPage::DrawCanvas(RPlotCanvas& canvas, int32_t, int32_t scrollX, int32_t scrollY,
                            double dpi, double Z) {
    RQuillCoord c;
    TRegionBuffer region;
    std::vector<std::vector<RPixelPoint>> polygons;
    std::u16string textBuffer;
    RDisplayListReader reader(displayList);
    RPlotRecord r;
    TColor penColor = 0;
    int penWidth = 1;
    // Pen widths are in points: width 1 at 96 dpi and zoom 150 is 96 / 72 * 1.5 = 2 pixels.
    const double ptToPx = dpi / 72.0 * Z * 0.01;

    for (;;) {
        const auto status = reader.Next(r);
        if (status != RDisplayListReader::Status::Record) return true;
        switch (static_cast<PlotCommand>(r.code)) {
        case PlotCommand::plsize: {
            const double ppu = PixelsPerUnit(r.unit, dpi);
            if (ppu == 0) {
                platform::ShowMessage("This is never written.");
            } else {
                c.pxPerUnit = ppu;
            }
            c.pageWidth = std::trunc(r.f[0] * c.pxPerUnit * Z * 0.01);
            c.pageHeight = std::trunc(r.f[1] * c.pxPerUnit * Z * 0.01);
            // A new size also drops the factor and origin built up by earlier records, and the
            // unfinished region with them.
            c.factor = 1;
            c.originX = c.originY = 0;
            c.scrollX = scrollX;
            c.scrollY = scrollY;
            c.zoom = Z;
            ClearRegion(region);
            break;
        }
        case PlotCommand::plexit:
            return false;
        case PlotCommand::plot: {
            // Held in 64 bits so that negating the smallest int32 is defined.
            const int64_t pen = r.i;
            const int64_t ap = pen < 0 ? -pen : pen;
            if (ap == 2) {
                canvas.LineTo(c.PX(r.f[0]), c.PY(r.f[1]));
            } else if (ap == 3) {
                canvas.MoveTo(c.PX(r.f[0]), c.PY(r.f[1]));
            }
            // A negative pen moves the origin after drawing, so the point itself still uses the
            // old one. The shift is scaled by the factor now in force, and later factors leave it
            // alone: at factor 2, plot(3, 1, -3) adds (6, 2).
            if (pen < 0) {
                c.originX += r.f[0] * c.factor;
                c.originY += r.f[1] * c.factor;
            }
            break;
        }
        case PlotCommand::newpen:
            // Pen 0 is the page's own pen, set by pl_SetRGB and pl_SetWidth, and its width may
            // come out as 0; table pens are at least one pixel wide.
            if (r.i != 0) {
                const TPenAttr& e = PenEntry(r.i);
                penColor = e.Color & 0xFFFFFF;
                penWidth = std::max(1, TruncInt(e.Width * ptToPx, 0, kMaxPenPixels));
            } else {
                penColor = defaultPenColor & 0xFFFFFF;
                penWidth = TruncInt(defaultPenWidth * ptToPx, 0, kMaxPenPixels);
            }
            canvas.SetPen(penColor, penWidth);
            currentPen = r.i;
            break;
        case PlotCommand::symbol:
        case PlotCommand::mdsymb:
        case PlotCommand::rtsymb: {
            if (r.textUnits <= 0) break;
            const double x = r.f[0], y = r.f[1], h = r.f[2], a = r.f[3];
            const double unitPx = c.pxPerUnit * c.factor * Z * 0.01;
            RPlotFont font;
            font.face = fontTemplate.face;
            font.weight = fontTemplate.weight;
            font.italic = fontTemplate.italic;
            font.cellHeight = std::max(1, TruncInt(h * unitPx + 0.5, 1, kMaxCellPixels));
            // Tenths of a degree: 45 gives 450. The remainder by 3600 drops whole turns, so 370
            // degrees becomes 100, and keeps the value within int.
            const double esc = std::trunc((a + 0.05) * 10);
            font.escapement = std::isfinite(esc) ? static_cast<int>(std::fmod(esc, 3600.0)) : 0;
            canvas.SetFont(font);
            const double ar = a * kDegToRad;
            // Moves from the recorded point by h along the text's upward direction: at angle 0 to
            // (x, y + h), at 90 degrees to (x - h, y).
            double cx = x - h * std::sin(ar), cy = y + h * std::cos(ar);
            // The text sits unaligned in the list; decode it into a reused buffer.
            textBuffer.resize(static_cast<size_t>(r.textUnits));
            for (int k = 0; k < r.textUnits; ++k)
                textBuffer[static_cast<size_t>(k)] = r.TextUnit(k);
            const std::u16string_view text = textBuffer;
            if (r.code != static_cast<int16_t>(PlotCommand::symbol)) {
                // mdsymb steps back half the text's width along its baseline and rtsymb all of it.
                // The width depends on the font, so SetFont has to come before TextWidth.
                const double k = r.code == static_cast<int16_t>(PlotCommand::mdsymb) ? 0.5 : 1.0;
                const double W = unitPx != 0 ? canvas.TextWidth(text) / unitPx : 0.0;
                cx -= k * W * std::cos(ar);
                cy -= k * W * std::sin(ar);
            }
            canvas.TextOut(c.PX(cx), c.PY(cy), text);
            break;
        }
        case PlotCommand::genten:
            c.originX += r.f[0] * c.factor;
            c.originY += r.f[1] * c.factor;
            break;
        case PlotCommand::factor:
            // Replaces the factor rather than multiplying it; the origin stays where it is.
            c.factor = r.f[0];
            break;
        case PlotCommand::circle:
            ArcPieces(
                r.f[0], r.f[1], r.f[2], r.f[3], r.f[4], r.f[5],
                [&](const double (&xs)[4], const double (&ys)[4]) {
                    // Each piece brings its own starting point, so it doesn't depend on where the
                    // canvas position was left.
                    RPixelPoint p[4];
                    for (int k = 0; k < 4; ++k) p[k] = {c.PX(xs[k]), c.PY(ys[k])};
                    canvas.Bezier(p);
                },
                [&](double x0, double y0, double x1, double y1) {
                    canvas.Line({c.PX(x0), c.PY(y0)}, {c.PX(x1), c.PY(y1)});
                });
            break;
        case PlotCommand::dash: {
            const double x1 = r.f[0], y1 = r.f[1], x2 = r.f[2], y2 = r.f[3], d = r.f[4];
            const double L = std::hypot(x2 - x1, y2 - y1);
            // Zero length would divide by zero below, and a zero or negative dash would never
            // advance.
            if (!(L > 0) || !std::isfinite(L) || !(d > 0) || !std::isfinite(d)) break;
            const double ux = (x2 - x1) / L, uy = (y2 - y1) / L;
            double px = x1, py = y1;
            long n = 0;
            // Dash and gap are both d long. A line of 10 with d = 3 draws 0 to 3 and 6 to 9 and
            // stops at 12; a line of 8 has its second dash cut at 8. The products with the unit
            // direction tell whether a point is past the end, whichever way the line runs.
            do {
                double ex = px + d * ux, ey = py + d * uy;
                if ((x2 - ex) * ux + (y2 - ey) * uy < 0) {
                    ex = x2;
                    ey = y2;
                }
                canvas.MoveTo(c.PX(px), c.PY(py));
                canvas.LineTo(c.PX(ex), c.PY(ey));
                px = ex + d * ux;
                py = ey + d * uy;
            } while ((x2 - px) * ux + (y2 - py) * uy > 0 && ++n < kMaxDashes);
            break;
        }
        case PlotCommand::plfont: {
            const TFontAttr& e = FontEntry(r.i);
            // Only the template changes here; the canvas gets its font with the next text record,
            // which supplies height and angle.
            fontTemplate.face = e.FaceName;
            fontTemplate.weight = e.Weight;
            fontTemplate.italic = e.Italic;
            break;
        }
        case PlotCommand::pladdp:
            // Kept in page units and converted at plrgbp, so the factor and origin in force at the
            // fill apply to the whole region.
            region.Last().points.push_back({r.f[0], r.f[1]});
            ++region.count;
            break;
        case PlotCommand::plclpt: {
            TRegionBuffer::SPath& p = region.Last();
            // Closes the path by repeating its first point. The hole flag belongs to the path just
            // ended, not to the one started after it.
            if (!p.points.empty()) {
                p.points.push_back(p.points.front());
                ++region.count;
            }
            p.hole = r.i;
            region.StartPath();
            break;
        }
        case PlotCommand::plrgbp: {
            if (region.count == 0) break;
            size_t n = region.used;
            // plclpt leaves an empty path open at the end, which is left out; a last path that has
            // points is filled even without a closing plclpt.
            if (region.paths[n - 1].points.empty()) --n;
            polygons.resize(n);
            for (size_t k = 0; k < n; ++k) {
                const TRegionBuffer::SPath& p = region.paths[k];
                auto& poly = polygons[k];
                poly.clear();
                poly.reserve(p.points.size());
                // Reversing the points turns the winding round, so a hole recorded in the same
                // sense as its outline runs against it.
                if (p.hole != 0) {
                    for (auto it = p.points.rbegin(); it != p.points.rend(); ++it)
                        poly.push_back({c.PX(it->x), c.PY(it->y)});
                } else {
                    for (const auto& q : p.points) poly.push_back({c.PX(q.x), c.PY(q.y)});
                }
            }
            canvas.FillPolygons(polygons, RgbColor(r.f[0], r.f[1], r.f[2]));
            ClearRegion(region);
            break;
        }
        case PlotCommand::pl_SetRGB:
            defaultPenColor = RgbColor(r.f[0], r.f[1], r.f[2]);
            // With a table pen selected, the new colour waits for the next newpen 0.
            if (currentPen == 0) {
                penColor = defaultPenColor;
                canvas.SetPen(penColor, penWidth);
            }
            break;
        case PlotCommand::pl_SetWidth:
            defaultPenWidth = r.f[0];
            if (currentPen == 0) {
                penWidth = TruncInt(r.f[0] * ptToPx, 0, kMaxPenPixels);
                canvas.SetPen(penColor, penWidth);
            }
            break;
        }
    }
}
