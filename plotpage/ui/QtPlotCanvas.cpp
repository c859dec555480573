/*
 * Draws plot lines, curves, text and filled polygons through a QPainter, cutting far-off
 * coordinates in double precision first so that the painter gets numbers it can handle. Drawing
 * calls test against clip_, the visible rectangle widened by a margin and the pen width, which the
 * constructor and SetPen compute. Fonts come from one cache shared by the canvas and the text
 * width service, so measured and drawn widths agree. SetFont has to precede TextOut, or no text
 * appears and widths are 0. MoveTo, LineTo and TextOut share a current position, which Line,
 * Bezier and FillPolygons leave alone.
 */
#include "plotpage/ui/QtPlotCanvas.h"

#include "platform/TextWidth.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

// Keeps a font together with metrics built from that same font, so a cache hit saves constructing
// both.
struct CachedFont {
    QFont font;
    QFontMetricsF metrics;
    explicit CachedFont(const QFont& f) : font(f), metrics(f) {}
};

namespace {

// Farther than this outside the visible rectangle nothing can show, yet the
// numbers stay far inside what the painter handles.
constexpr double kMargin = 64.0;

// Fonts are built with cells up to this many pixels (Qt's metrics overflow
// far above it); larger text is measured and drawn from this size scaled,
// as outlines cut to the surface.
constexpr int kMaxFontCell = 1024;

using FontKey = std::tuple<std::string, int32_t, bool, int>;

std::map<FontKey, std::unique_ptr<CachedFont>>& FontCache() {
    static std::map<FontKey, std::unique_ptr<CachedFont>> cache;
    return cache;
}

// Finds or builds the font whose ascent plus descent comes to about `cell` pixels. The key holds
// the arguments as given, so weights 0 and 400 have separate entries although both give a normal
// font.
const CachedFont& CellFont(const std::string& face, int32_t weight, bool italic, int cell) {
    auto& cache = FontCache();
    const FontKey key{face, weight, italic, cell};
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    if (cache.size() > 512) cache.clear();
    QFont f(QString::fromStdString(face));
    // A weight of zero or less counts as 400, and others are held within 100 to 900, so 950
    // becomes 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    f.setItalic(italic);
    // This first size only serves to measure the face. Qt rejects pixel sizes below 1, hence the
    // lower bound.
    f.setPixelSize(std::max(1, cell));
    // The cell (ascent + descent) of the class library's fonts is the asked
    // height; Qt's pixel size is the em, usually somewhat smaller.
    const QFontMetricsF probe(f);
    const double h = probe.ascent() + probe.descent();
    // Scales the em by the ratio of wanted to measured height. If a cell of 100 measures 120, the
    // size becomes 100 * 100 / 120, rounded to 83, and the cell comes out near 100.
    if (h > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(cell * double(cell) / h))));
    auto made = std::make_unique<CachedFont>(f);
    // The reference is taken before the pointer is moved into the map. The font object itself does
    // not move, so the reference stays good.
    const CachedFont& ref = *made;
    cache.emplace(key, std::move(made));
    return ref;
}

// The font for a cell height and the factor its sizes are multiplied by.
struct ScaledFont {
    const CachedFont* font;
    double scale;
};

// A cell of 4096 gives the font for 1024 with a scale of 4, while cells up to 1024 are used as
// they are with a scale of 1. Metrics and outlines of the returned font must be multiplied by that
// scale.
ScaledFont CellFontScaled(const std::string& face, int32_t weight, bool italic, int cell) {
    if (cell <= kMaxFontCell) return {&CellFont(face, weight, italic, cell), 1.0};
    return {&CellFont(face, weight, italic, kMaxFontCell), double(cell) / kMaxFontCell};
}

QString ToQString(std::u16string_view t) {
    // The length is passed along because a string view need not end in a zero.
    return QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()));
}

bool Finite(double v) { return std::isfinite(v); }

// Liang-Barsky: cuts the segment to the rectangle; false when none of it is inside.
bool ClipSegment(const QRectF& r, double& x0, double& y0, double& x1, double& y1) {
    // NaN makes every comparison below false and would slip past the tests, so it is turned away
    // first, as is infinity.
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) return false;
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0, t1 = 1;
    // The sides come in the order left, right, top, bottom. A negative p means the segment enters
    // through that side and raises t0, a positive p means it leaves and lowers t1. From (-50, 50)
    // to (150, 50) in a rectangle from 0 to 100, t0 becomes 0.25 and t1 0.75, which leaves x from
    // 0 to 100.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this side, so it is either wholly outside, with q negative,
        // or not limited by it.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
        } else {
            const double t = q[k] / p[k];
            if (p[k] < 0) {
                if (t > t1) return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return false;
                t1 = std::min(t1, t);
            }
        }
    }
    // The new start is held aside because the new end is still computed from the old x0 and y0.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

// Sutherland-Hodgman against one side of the rectangle; keeps the winding of
// the part of the polygon inside.
template <typename Inside, typename Cut>
void ClipSide(std::vector<QPointF>& poly, std::vector<QPointF>& out, Inside inside, Cut cut) {
    out.clear();
    const size_t n = poly.size();
    for (size_t k = 0; k < n; ++k) {
        const QPointF& a = poly[k];
        // The modulo joins the last point to the first, so callers pass polygons without repeating
        // the starting point.
        const QPointF& b = poly[(k + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        // An edge that crosses the side adds the crossing point, whether it is going in or out. An
        // edge wholly outside adds nothing.
        if (ia != ib) out.push_back(cut(a, b));
    }
    // The result goes back into poly, and the old storage stays in out for the next side to reuse.
    poly.swap(out);
}

// Cuts against the four sides in turn, each working on what the last one left. The result may be
// empty or have under three points, which callers check for.
void ClipPolygon(std::vector<QPointF>& poly, const QRectF& r) {
    std::vector<QPointF> tmp;
    const double L = r.left(), R = r.right(), T = r.top(), B = r.bottom();
    // ClipSide calls the cut only for points on different sides of x, so the divisor is not zero.
    // From (-10, 0) to (30, 20) at x = 0 the result is y = 20 * 10 / 40 = 5.
    auto atX = [](const QPointF& a, const QPointF& b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    auto atY = [](const QPointF& a, const QPointF& b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    ClipSide(poly, tmp, [&](const QPointF& p) { return p.x() >= L; },
             [&](const QPointF& a, const QPointF& b) { return atX(a, b, L); });
    ClipSide(poly, tmp, [&](const QPointF& p) { return p.x() <= R; },
             [&](const QPointF& a, const QPointF& b) { return atX(a, b, R); });
    ClipSide(poly, tmp, [&](const QPointF& p) { return p.y() >= T; },
             [&](const QPointF& a, const QPointF& b) { return atY(a, b, T); });
    ClipSide(poly, tmp, [&](const QPointF& p) { return p.y() <= B; },
             [&](const QPointF& a, const QPointF& b) { return atY(a, b, B); });
}

// Glyph outlines of `text` in `font` scaled by `scale`, placed by `place`
// and cut to `clip` in double before the painter sees them.
void DrawOutlines(QPainter& painter, const QRectF& clip, const QFont& font, double ascent,
                  double scale, const QColor& color, const QTransform& place,
                  const QString& text) {
    QPainterPath glyphs;
    // addText takes a baseline position. Starting at the ascent puts the top of the cell at y = 0,
    // the origin about which `place` rotates.
    glyphs.addText(QPointF(0, ascent), font, text);
    // Curves are flattened at the font's own size, so the number of pieces
    // does not grow with the scale.
    const QTransform t = QTransform::fromScale(scale, scale) * place;
    QPainterPath path;
    // All rings go into one path under the glyphs' own fill rule, so the inner ring of a letter
    // such as "o" stays a hole.
    path.setFillRule(glyphs.fillRule());
    for (const QPolygonF& ring : glyphs.toSubpathPolygons()) {
        // t scales first and moves afterwards. With a scale of 4 and a shift of 100, x = 10 lands
        // on 140. The opposite order would scale the shift too and give 440.
        const QPolygonF placed = t.map(ring);
        const QRectF bounds = placed.boundingRect();
        if (!bounds.intersects(clip)) continue;
        std::vector<QPointF> piece(placed.begin(), placed.end());
        if (!clip.contains(bounds)) ClipPolygon(piece, clip);
        if (piece.size() < 3) continue;
        path.moveTo(piece[0]);
        for (size_t k = 1; k < piece.size(); ++k) path.lineTo(piece[k]);
        path.closeSubpath();
    }
    if (!path.isEmpty()) painter.fillPath(path, color);
}

} // namespace

// Uses the cell height directly, without the kMaxFontCell limit and scale that QtTextWidth and
// SetFont apply.
const QFont& PlotCellFont(const std::string& face, int32_t weight, bool italic, int cellHeight) {
    return CellFont(face, weight, italic, cellHeight).font;
}

// Measures with the cached font and scales the result: for a cell of 2048 the font for 1024 is
// used, and an advance of 300 becomes 600.
static double QtTextWidth(const std::string& face, int32_t weight, bool italic, int cellHeight,
                          std::u16string_view text) {
    const ScaledFont f = CellFontScaled(face, weight, italic, cellHeight);
    return f.font->metrics.horizontalAdvance(ToQString(text)) * f.scale;
}

void InstallQtTextWidth() { platform::setTextWidthService(&QtTextWidth); }

// Red sits in the lowest byte, then green, then blue, so 0x0080FF is red 255, green 128, blue 0.
// Higher bits are ignored.
QColor TQtPlotCanvas::ToQColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Takes over the painter's pen, so text drawn before the first SetPen has a defined colour and
// clip_ allows for that pen's width.
TQtPlotCanvas::TQtPlotCanvas(QPainter& painter, const QRectF& visible)
    : painter_(painter), visible_(visible) {
    pen_ = painter.pen();
    const double m = kMargin + pen_.widthF();
    clip_ = visible_.adjusted(-m, -m, m, m);
}

void TQtPlotCanvas::SetPen(TColor color, int width) {
    pen_ = QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(pen_);
    // A wide pen can reach into view from a line outside it, so the margin grows with the width: a
    // pen of 10 gives 74. It also keeps the caps at cut ends out of sight.
    const double m = kMargin + width;
    clip_ = visible_.adjusted(-m, -m, m, m);
}

// Leaves the painter untouched. TextOut sets the font on it inside a save and restore.
void TQtPlotCanvas::SetFont(const RPlotFont& font) {
    const ScaledFont f = CellFontScaled(font.face, font.weight, font.italic, font.cellHeight);
    font_ = f.font;
    fontScale_ = f.scale;
    escapement_ = font.escapement;
}

void TQtPlotCanvas::MoveTo(double x, double y) {
    curX_ = x;
    curY_ = y;
}

// The coordinates are taken by value because ClipSegment overwrites them, and the caller's points
// must stay uncut.
void TQtPlotCanvas::DrawClipped(double x0, double y0, double x1, double y1) {
    if (ClipSegment(clip_, x0, y0, x1, y1)) painter_.drawLine(QLineF(x0, y0, x1, y1));
}

void TQtPlotCanvas::LineTo(double x, double y) {
    DrawClipped(curX_, curY_, x, y);
    // The uncut target becomes the current position even if nothing was drawn, so the next segment
    // starts from the true point and keeps its slope.
    curX_ = x;
    curY_ = y;
}

void TQtPlotCanvas::Line(RPixelPoint a, RPixelPoint b) { DrawClipped(a.x, a.y, b.x, b.y); }

// Draws a cubic curve in one of two ways, depending on how large its coordinates are. A control
// point that is not finite drops the whole curve.
void TQtPlotCanvas::Bezier(const RPixelPoint (&p)[4]) {
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        if (!Finite(q.x) || !Finite(q.y)) return;
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The curve lies inside its control points' hull.
    if (maxX < clip_.left() || minX > clip_.right() || maxY < clip_.top() ||
        minY > clip_.bottom())
        return;
    const double reach = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY),
                                   std::fabs(maxY)});
    if (reach < 1e6) {
        QPainterPath path(QPointF(p[0].x, p[0].y));
        path.cubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
        // A brush left on the painter would fill the curve's path, so it is switched off for this
        // call and restored afterwards.
        painter_.save();
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
        painter_.restore();
        return;
    }
    // Too large for the painter: flatten in double and clip each piece.
    const int n = 256;
    // Steps through 256 equal parts of t and joins the points with clipped lines. At k = 256 u is
    // 0, so the last piece ends exactly on p[3].
    double px = p[0].x, py = p[0].y;
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t;
        const double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x +
                         t * t * t * p[3].x;
        const double y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y +
                         t * t * t * p[3].y;
        DrawClipped(px, py, x, y);
        px = x;
        py = y;
    }
}

void TQtPlotCanvas::TextOut(double x, double y, std::u16string_view text) {
    // Measured before the checks because the current position moves on by this width even when the
    // text lies out of view.
    const double w = TextWidth(text);
    if (font_ && Finite(x) && Finite(y) && Finite(w) && !text.empty()) {
        const QString s = ToQString(text);
        const double ascent = font_->metrics.ascent() * fontScale_;
        const double cell = ascent + font_->metrics.descent() * fontScale_;
        // The text's cell rotated about its origin, with room for glyphs
        // reaching past their advance or their cell (slant, accents).
        const double pad = 0.25 * cell + 2;
        QTransform place;
        place.translate(x, y);
        // Escapement is in tenths of a degree, counterclockwise. Qt turns clockwise for positive
        // angles with y pointing down, hence the minus: 900 becomes -90 and the text runs upwards.
        place.rotate(-escapement_ / 10.0);
        const QRectF box = place.mapRect(QRectF(-pad, -pad, w + 2 * pad, cell + 2 * pad));
        if (box.intersects(clip_)) {
            // Glyphs far larger than the surface go as outlines cut to it: the
            // painter would rasterise (and cache) each glyph whole.
            if (fontScale_ > 1 || cell > 2 * std::max(visible_.width(), visible_.height())) {
                // The ascent is passed unscaled here, since DrawOutlines applies fontScale_ to the
                // whole outline, ascent included.
                DrawOutlines(painter_, clip_, font_->font, font_->metrics.ascent(), fontScale_,
                             pen_.color(), place, s);
            } else {
                painter_.save();
                painter_.setFont(font_->font);
                painter_.setPen(QPen(pen_.color()));
                // The true argument combines the placement with the painter's present transform
                // where the default would replace it.
                painter_.setTransform(place, true);
                painter_.drawText(QPointF(0, font_->metrics.ascent()), s);
                painter_.restore();
            }
        }
    }
    curX_ = x + w;
    curY_ = y;
}

double TQtPlotCanvas::TextWidth(std::u16string_view text) {
    if (!font_) return 0;
    return font_->metrics.horizontalAdvance(ToQString(text)) * fontScale_;
}

void TQtPlotCanvas::FillPolygons(const std::vector<std::vector<RPixelPoint>>& polygons,
                                 TColor color) {
    bool any = false;
    bool needsClip = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& poly : polygons) {
        for (const auto& q : poly) {
            // One point that is not finite drops the whole call, since the bounds and the cuts
            // would mean nothing.
            if (!Finite(q.x) || !Finite(q.y)) return;
            // The first point seeds the bounds. Starting from the zeros above would pull the
            // origin into them. If no point turns up, the call ends below with nothing drawn.
            if (!any) {
                minX = maxX = q.x;
                minY = maxY = q.y;
                any = true;
            }
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
    }
    if (!any) return;
    if (maxX < clip_.left() || minX > clip_.right() || maxY < clip_.top() ||
        minY > clip_.bottom())
        return;
    needsClip = minX < clip_.left() || maxX > clip_.right() || minY < clip_.top() ||
                maxY > clip_.bottom();
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(color));
    // A single polygon inside the clip needs no path and goes to the painter directly, with the
    // same winding rule as the path below.
    if (polygons.size() == 1 && !needsClip) {
        scratch_.clear();
        for (const auto& q : polygons[0]) scratch_.emplace_back(q.x, q.y);
        painter_.drawPolygon(scratch_.data(), static_cast<int>(scratch_.size()), Qt::WindingFill);
    } else {
        // The polygons share one path, so a ring wound against the one around it cuts a hole.
        // Filled one by one, the hole would be painted over.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const auto& poly : polygons) {
            if (poly.empty()) continue;
            scratch_.clear();
            for (const auto& q : poly) scratch_.emplace_back(q.x, q.y);
            // The cut keeps the winding direction, on which the holes depend. What remains can
            // have fewer than three points, which enclose no area and are skipped.
            if (needsClip) ClipPolygon(scratch_, clip_);
            if (scratch_.size() < 3) continue;
            path.moveTo(scratch_[0]);
            for (size_t k = 1; k < scratch_.size(); ++k) path.lineTo(scratch_[k]);
            path.closeSubpath();
        }
        painter_.drawPath(path);
    }
    painter_.restore();
}
