#pragma once
// The replay surface over QPainter (screen, QImage, printer). Lines, curves
// and fill paths are clipped in double to the visible rectangle before they
// reach the painter, whose fixed-point rasteriser would overflow at the
// plot window's largest zooms. Text fonts are built from a character cell
// height and cached with their metrics.
#include "plotpage/PlotCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRectF>

class TQtPlotCanvas : public RPlotCanvas {
public:
    // `visible`: the device rectangle that can show anything (the image or
    // paint box), in the painter's coordinates.
    TQtPlotCanvas(QPainter& painter, const QRectF& visible);

    void SetPen(TColor color, int width) override;
    void SetFont(const RPlotFont& font) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void Line(RPixelPoint a, RPixelPoint b) override;
    void Bezier(const RPixelPoint (&p)[4]) override;
    void TextOut(double x, double y, std::u16string_view text) override;
    double TextWidth(std::u16string_view text) override;
    void FillPolygons(const std::vector<std::vector<RPixelPoint>>& polygons,
                      TColor color) override;

    // The class library's colour value 0x00BBGGRR as a QColor.
    static QColor ToQColor(TColor c);

private:
    void DrawClipped(double x0, double y0, double x1, double y1);

    QPainter& painter_;
    QRectF visible_;
    QRectF clip_; // visible_ grown by the pen width
    QPen pen_;
    double curX_ = 0, curY_ = 0;
    const struct CachedFont* font_ = nullptr;
    double fontScale_ = 1; // text sizes are font_'s times this
    int escapement_ = 0;
    std::vector<QPointF> scratch_;
};

// A font whose character cell (ascent + descent) is `cellHeight` pixels,
// and its metrics; cached for the process (UI thread). Text with larger cells
// than a font is built with is drawn from a smaller font scaled up.
const QFont& PlotCellFont(const std::string& face, int32_t weight, bool italic, int cellHeight);

// Installs the measurer of pl_TextWidthEx over Qt's fonts.
void InstallQtTextWidth();
