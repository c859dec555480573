#pragma once
// A plot page: drawing calls in page units recorded as a display list (see
// DisplayList.h for the bytes) and replayed onto any RPlotCanvas. Page units
// have their origin at the lower-left corner, y up; angles are degrees
// counter-clockwise; colours are r, g, b from 0 to 1.
#include "document/PlotAttr.h"
#include "plotpage/DisplayList.h"
#include "plotpage/PlotCanvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Screen pixels per page unit at 96 dpi for a unit name in any case
// ("MM", "CM", "IN", "FT", "M"); 0 for an unknown unit.
double ScreenScaleOfUnit(std::string_view unit);
// Pixels per page unit at `dpi`; 0 for an unknown unit.
double PixelsPerUnit(std::string_view unit, double dpi);

// Table entry for pen or font n >= 1: (n - 1) mod 10, never negative.
int PlotTableIndex(int64_t n);

// The page-unit to pixel transform of one replay.
struct RQuillCoord {
    double pageWidth = 0, pageHeight = 0; // pixels, whole numbers
    double scrollX = 0, scrollY = 0;      // pixels
    double zoom = 100;                    // percent
    double pxPerUnit = 0;
    double factor = 1;
    double originX = 0, originY = 0; // page units

    // Pixel column / row, whole numbers (trunc(v + 0.5), towards zero).
    double PX(double x) const;
    double PY(double y) const;
};

// Fill paths collected by pladdp/plclpt until plrgbp fills them.
struct TRegionBuffer {
    struct SPoint {
        double x = 0, y = 0;
    };
    struct SPath {
        int32_t hole = 0;
        std::vector<SPoint> points;
    };
    int32_t count = 0;         // points of all paths, closing points included
    std::vector<SPath> paths;  // only the first `used` are live; the rest keep their memory
    size_t used = 1;

    TRegionBuffer() : paths(1) {}
    SPath& Last() { return paths[used - 1]; }
    void StartPath();
};

class RQuillPage {
public:
    // A page of `width` x `height` page units in `unit` (kept as given); the
    // tables belong to the caller and must outlive the page (null: built-in
    // empty tables).
    RQuillPage(int32_t pageNumber, double width, double height, std::string unit,
               TPenAttr* pens, TFontAttr* fonts);

    // Recording. Each call appends one command (plotting a marker appends
    // its strokes) to the end of the display list.
    void plexitEx();
    void plotEx(double x, double y, int32_t pen);
    void newpenEx(int32_t pen);
    // n < 0 records marker -n through CenterSymbolEx; n >= 0 records symbol
    // with the first n code units of text (n is cut to the text's length).
    void symbolEx(double x, double y, double height, std::u16string_view text, double angle,
                  int32_t n);
    void symbolEx(double x, double y, double height, std::string_view utf8Text, double angle,
                  int32_t n);
    void symbolEx(double x, double y, double height, const char* utf8Text, double angle,
                  int32_t n) {
        symbolEx(x, y, height, std::string_view(utf8Text), angle, n);
    }
    void symbolEx(double x, double y, double height, const char16_t* text, double angle,
                  int32_t n) {
        symbolEx(x, y, height, std::u16string_view(text), angle, n);
    }
    // Marker `marker` (1-9; 10 and above draw the dot, glyph 8) as plot
    // strokes centred on (x, y), `height` wide, turned by `angle`. Markers
    // below 1 record nothing.
    void CenterSymbolEx(double x, double y, double height, int32_t marker, double angle);
    // Text centred on (x, y) / ending at (x, y); a negative n is recorded as
    // it is (and draws nothing).
    void mdsymbEx(double x, double y, double height, std::u16string_view text, double angle,
                  int32_t n);
    void mdsymbEx(double x, double y, double height, std::string_view utf8Text, double angle,
                  int32_t n);
    void rtsymbEx(double x, double y, double height, std::u16string_view text, double angle,
                  int32_t n);
    void rtsymbEx(double x, double y, double height, std::string_view utf8Text, double angle,
                  int32_t n);
    void numberEx(double x, double y, double height, double value, double angle, int32_t format);
    void gentenEx(double dx, double dy);
    void factorEx(double factor);
    void circleEx(double x, double y, double startAngle, double endAngle, double startRadius,
                  double endRadius, double dashCode);
    void dashEx(double x1, double y1, double x2, double y2, double dashLength);
    void plfontEx(int32_t font);
    void pladdpEx(double x, double y);
    void plclptEx(int32_t hole);
    void plrgbpEx(double r, double g, double b, int32_t mode);
    void pl_SetRGBEx(double r, double g, double b);
    void pl_SetWidthEx(double width);

    // Width in page units of text at character height `height` in font
    // `font` (1-10; others taken mod 10 like the recorder's fonts). Records
    // nothing.
    double pl_TextWidthEx(std::u16string_view text, int32_t font, double height) const;
    double pl_TextWidthEx(std::string_view utf8Text, int32_t font, double height) const;

    // Replays the list onto `canvas` at `dpi` dots per inch and `zoom`
    // percent, shifted by the scroll offset in pixels. False when the
    // end-of-page command was reached, true when the list ended (or broke off
    // at a damaged record) without it.
    bool DrawCanvas(RPlotCanvas& canvas, int32_t unused, int32_t scrollX, int32_t scrollY,
                    double dpi, double zoom);

    // Replays the list as the PostScript block of page `pageNumber`, appended
    // to `out`. False when the end-of-page command was reached, true when the
    // list ended (or broke off at a damaged record) without it.
    bool PSDraw(int32_t unused, std::string& out, int32_t pageNumber);

    // The four points of one cubic Bezier piece of an arc or spiral about
    // (cx, cy) from angle a over the signed sweep da (degrees), radius r0 to r1.
    static void getBezierControlPoint(double cx, double cy, double r0, double r1, double a,
                                      double da, double (&xs)[4], double (&ys)[4]);
    static double AngleDiff(double from, double to, double direction);
    // The pieces an arc or spiral from (x, y) is drawn with, in page units:
    // cubic Bezier pieces and, for a last piece under one degree, a straight
    // line to the exact end point. Sweeps beyond 100 turns are cut there.
    static void ArcPieces(double x, double y, double a0, double a1, double r0, double r1,
                          const std::function<void(const double (&xs)[4], const double (&ys)[4])>& bezier,
                          const std::function<void(double x0, double y0, double x1, double y1)>& line);
    static void ClearRegion(TRegionBuffer& region);

    // The text numberEx records for a value and a format.
    static std::string NumberText(double value, int32_t format);

    const TPenAttr& PenEntry(int32_t n) const;
    const TFontAttr& FontEntry(int32_t n) const;

    int32_t pageNumber;
    // Font face, weight and slant that text fonts are built from.
    struct FontTemplate {
        std::string face;
        int32_t weight = 400;
        bool italic = false;
    } fontTemplate;
    double defaultPenWidth = 1.0; // points
    TColor defaultPenColor = 0;
    TPenAttr* pens;
    TFontAttr* fonts;
    int32_t currentPen = 0;
    double screenScale; // screen pixels per page unit at 96 dpi
    std::string unitName;
    double zoom = 100; // percent, the screen view's
    bool complete = false;
    double width, height; // page units
    std::vector<uint8_t> displayList;

    // Called by plexitEx once the page is complete (the window's view repaints).
    std::function<void()> onComplete;

private:
    RDisplayListWriter Writer() { return RDisplayListWriter(displayList); }
    void RecordText(PlotCommand code, double x, double y, double height, double angle,
                    int32_t n, std::u16string_view text);
};
