#pragma once
// The drawing surface a page is replayed on. Coordinates are device pixels
// (whole numbers carried as doubles, so that huge zooms cannot overflow an
// integer before the surface clips them); y grows downwards. The surface keeps
// its own current position, as the class library's canvas does: MoveTo and
// LineTo move it, text leaves it right of the drawn text.
#include "document/PlotAttr.h"

#include <string>
#include <string_view>
#include <vector>

struct RPixelPoint {
    double x = 0, y = 0;
};

// One text font as the replay asks for it: a face by name with weight and
// slant, `cellHeight` pixels from the top of the character cell to its
// bottom, the baseline turned by `escapement` tenths of a degree
// counter-clockwise.
struct RPlotFont {
    std::string face;
    int32_t weight = 400;
    bool italic = false;
    int cellHeight = 1;
    int escapement = 0;
    bool operator==(const RPlotFont&) const = default;
};

class RPlotCanvas {
public:
    virtual ~RPlotCanvas() = default;
    // Pen colour (also the text colour) and width in pixels; width 0 is the
    // thinnest line the surface has.
    virtual void SetPen(TColor color, int width) = 0;
    virtual void SetFont(const RPlotFont& font) = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // A straight line that leaves the current position alone.
    virtual void Line(RPixelPoint a, RPixelPoint b) = 0;
    // One cubic Bezier curve through four points; the current position stays.
    virtual void Bezier(const RPixelPoint (&p)[4]) = 0;
    // Draws text with the cell's top-left corner (before turning) at (x, y);
    // the current position becomes (x + text width, y).
    virtual void TextOut(double x, double y, std::u16string_view text) = 0;
    virtual double TextWidth(std::u16string_view text) = 0;
    // Fills the polygons together by the non-zero winding rule; no outline.
    virtual void FillPolygons(const std::vector<std::vector<RPixelPoint>>& polygons,
                              TColor color) = 0;
};
