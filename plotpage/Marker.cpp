/*
 * Expands two constant tables, marker glyph strokes and dash patterns, into the fixed arrays of
 * RMarker and RStyleLine. A caller steps through a glyph with GetMarkerPTN and places the points
 * itself, while RStyleLine sends its strokes to the page through plotEx, with pen 3 for moves and
 * 2 for draws. RStyleLine carries its place in the pattern in `step` and `phase` from one LineTo
 * to the next, and MoveTo resets both.
 */
#include "plotpage/Marker.h"

#include "plotpage/QuillPage.h"

#include <cmath>
#include <initializer_list>

namespace {
struct GlyphPoint {
    bool move;
    double x, y;
};
constexpr bool M = true, D = false;

// The position in this table is the glyph number. The closed outlines end with a pen-up move to
// the centre (0.5, 0.5).
const std::initializer_list<GlyphPoint> kGlyphTable[9] = {
    // circle (octagon)
    {{M, 0.3, 0.1}, {D, 0.1, 0.3}, {D, 0.1, 0.7}, {D, 0.3, 0.9}, {D, 0.7, 0.9},
     {D, 0.9, 0.7}, {D, 0.9, 0.3}, {D, 0.7, 0.1}, {D, 0.3, 0.1}, {M, 0.5, 0.5}},
    // plus
    {{M, 0.1, 0.5}, {D, 0.9, 0.5}, {M, 0.5, 0.9}, {D, 0.5, 0.1}},
    // asterisk
    {{M, 0.1, 0.5}, {D, 0.9, 0.5}, {M, 0.5, 0.9}, {D, 0.5, 0.1}, {M, 0.2, 0.2},
     {D, 0.8, 0.8}, {M, 0.2, 0.8}, {D, 0.8, 0.2}},
    // triangle
    {{M, 0.0, 0.2}, {D, 0.5, 0.9}, {D, 1.0, 0.2}, {D, 0.0, 0.2}, {M, 0.5, 0.5}},
    // hash
    {{M, 0.1, 0.35}, {D, 0.9, 0.35}, {M, 0.1, 0.65}, {D, 0.9, 0.65}, {M, 0.35, 0.1},
     {D, 0.35, 0.9}, {M, 0.65, 0.1}, {D, 0.65, 0.9}},
    // diamond
    {{M, 0.0, 0.5}, {D, 0.5, 0.8}, {D, 1.0, 0.5}, {D, 0.5, 0.2}, {D, 0.0, 0.5}, {M, 0.5, 0.5}},
    // square
    {{M, 0.1, 0.1}, {D, 0.1, 0.9}, {D, 0.9, 0.9}, {D, 0.9, 0.1}, {D, 0.1, 0.1}, {M, 0.5, 0.5}},
    // five-pointed star
    {{M, 0.5, 1.0},
     {D, 0.61225699, 0.6545085},
     {D, 0.97552826, 0.6545085},
     {D, 0.68163563, 0.440983},
     {D, 0.79389263, 0.0954915},
     {D, 0.5, 0.30901699},
     {D, 0.20610737, 0.0954915},
     {D, 0.31836436, 0.440983},
     {D, 0.0244717, 0.6545085},
     {D, 0.38774301, 0.6545085},
     {D, 0.5, 1.0}},
    // dot (small octagon)
    {{M, 0.45, 0.4}, {D, 0.4, 0.45}, {D, 0.4, 0.55}, {D, 0.45, 0.6}, {D, 0.55, 0.6},
     {D, 0.6, 0.55}, {D, 0.6, 0.45}, {D, 0.55, 0.4}, {D, 0.45, 0.4}, {M, 0.5, 0.5}},
};

// Each row lists cumulative distances at which the pen changes, starting with the pen down: {14,
// 16, 18, 20} is 14 drawn, 2 blank, 2 drawn, 2 blank. A row with an odd count ends drawn and runs
// into the next repeat's first dash, so {17, 18, 19, 20, 40} shows a joined dash of 20 + 17.
const std::initializer_list<double> kPatternTable[8] = {
    {7, 14},
    {14, 16, 18, 20},
    {10, 12, 14, 16, 18, 20},
    {3, 4},
    {1, 2},
    {17, 18, 19, 20, 40},
    {15, 16, 17, 18, 19, 20, 40},
    {1, 4},
};

// A LineTo longer than this many pattern pieces finishes as one stroke, so
// a runaway length cannot stall the caller.
constexpr long kMaxPieces = 1000000;
} // namespace

RMarker::RMarker() {
    for (int g = 0; g < 9; ++g) {
        int k = 0;
        for (const GlyphPoint& p : kGlyphTable[g]) {
            // Table x values lie in 0 to 1, so moves are stored as 10 to 11 and draws as 0 to 1;
            // the test against 5 in GetMarkerPTN separates them.
            glyphs[g][k][0] = p.move ? p.x + 10.0 : p.x;
            glyphs[g][k][1] = p.y;
            ++k;
        }
        glyphCounts[g] = k;
    }
}

// Start with index 0 and call until it returns false; each success advances index by one.
bool RMarker::GetMarkerPTN(int32_t glyph, int32_t& index, double& x, double& y,
                           int32_t& pen) const {
    if (glyph < 0 || glyph > 8) return false;
    if (index < 0 || index >= glyphCounts[glyph]) return false;
    const double gx = glyphs[glyph][index][0];
    y = glyphs[glyph][index][1];
    if (gx > 5.0) {
        x = gx - 10.0;
        pen = 3;
    } else {
        x = gx;
        pen = 2;
    }
    ++index;
    return true;
}

RStyleLine::RStyleLine(RQuillPage* page_, double scale_) : page(page_), scale(scale_) {
    for (int p = 0; p < 8; ++p) {
        int k = 0;
        for (double b : kPatternTable[p]) patterns[p][k++] = b;
        patternCounts[p] = k;
    }
}

void RStyleLine::MoveTo(double x, double y) {
    currentX = x;
    currentY = y;
    phase = 0;
    step = 0;
}

// Walks the segment from boundary to boundary. With style 1 (7, 14) and scale 1, a first segment
// of length 10 draws 7, moves 3 and leaves step 1, phase 10. The next segment then moves 14 - 10 =
// 4 before drawing again.
void RStyleLine::LineTo(double x, double y, int32_t style) {
    if (style < 0 || style > 8) return;
    // Puts the page's pen back at the current point, so strokes recorded between two calls do not
    // matter.
    page->plotEx(currentX, currentY, 3);
    // A solid piece leaves step and phase alone, so a dashed piece after it resumes the pattern.
    if (style == 0) {
        page->plotEx(x, y, 2);
        currentX = x;
        currentY = y;
        return;
    }
    const int p = style - 1;
    double L = std::hypot(x - currentX, y - currentY);
    const double ux = L > 0 ? (x - currentX) / L : 0.0;
    const double uy = L > 0 ? (y - currentY) / L : 0.0;
    // A non-positive or non-finite scale has no pattern; the piece is one stroke.
    if (scale > 0 && std::isfinite(scale) && std::isfinite(L)) {
        // `step` is the next boundary and `phase` the distance already covered in the pattern,
        // both unscaled; only their difference is scaled to page units.
        double piece = (patterns[p][step] - phase) * scale;
        long pieces = 0;
        while (L >= piece && pieces++ < kMaxPieces) {
            currentX += ux * piece;
            currentY += uy * piece;
            page->plotEx(currentX, currentY, step % 2 == 0 ? 2 : 3);
            L -= piece;
            phase = patterns[p][step];
            ++step;
            if (step >= patternCounts[p]) {
                step = 0;
                phase = 0;
            }
            piece = (patterns[p][step] - phase) * scale;
        }
        // The rest of the segment ends before the next boundary, so the pen state stays and only
        // phase grows. A zero-length segment arrives here directly and leaves phase unchanged.
        page->plotEx(x, y, step % 2 == 0 ? 2 : 3);
        phase += L / scale;
    } else {
        page->plotEx(x, y, step % 2 == 0 ? 2 : 3);
    }
    currentX = x;
    currentY = y;
}

double RStyleLine::GetPattern(int32_t pattern, int32_t index) const {
    if (pattern < 0 || pattern > 7 || index < 0 || index > 19) return 0;
    return patterns[pattern][index];
}

int32_t RStyleLine::GetPatternCount(int32_t pattern) const {
    if (pattern < 0 || pattern > 7) return -1;
    return patternCounts[pattern];
}
