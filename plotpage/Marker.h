#pragma once
// Curve decorations of the plot pages: the stroke drawings of the nine marker
// glyphs in a unit square, and polylines dashed with one of eight patterns
// that carry over the polyline's corners.
#include <cstdint>

class RQuillPage;

class RMarker {
public:
    RMarker();
    // Point `index` of glyph `glyph` (0-8): its position in the unit square
    // and pen 3 (move) or 2 (draw); index is advanced. False, with nothing
    // changed, for a glyph outside 0-8 or once index has passed the last point.
    bool GetMarkerPTN(int32_t glyph, int32_t& index, double& x, double& y, int32_t& pen) const;

    static constexpr int kGlyphs = 20;
    static constexpr int kPoints = 20;
    // Stored x above 5 marks a pen-up move to x - 10.
    double glyphs[kGlyphs][kPoints][2] = {};
    int32_t glyphCounts[kGlyphs] = {};
};

class RStyleLine {
public:
    // Strokes go to `page` (not owned); `scale` is page units per pattern unit.
    RStyleLine(RQuillPage* page, double scale);

    // Starts a new polyline at (x, y): the pattern starts over; records nothing.
    void MoveTo(double x, double y);
    // Records the piece to (x, y) in style 0 (solid) or 1-8 (dash patterns),
    // continuing the pattern where the last piece stopped. A style outside
    // 0-8 records nothing and leaves the current point alone.
    void LineTo(double x, double y, int32_t style);

    // Boundary `index` of pattern `pattern`, unscaled; 0 outside the table.
    double GetPattern(int32_t pattern, int32_t index) const;
    // Number of boundaries of `pattern`; -1 outside 0-7.
    int32_t GetPatternCount(int32_t pattern) const;

    double phase = 0;
    int32_t step = 0;
    double currentX = 0, currentY = 0;
    RQuillPage* page;
    double scale;
    double patterns[8][20] = {};
    int32_t patternCounts[8] = {};
};
