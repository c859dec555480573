#pragma once
// The graph engine: an x-y graph on a plot page with a frame, one x axis and
// one or more y axes (linear or logarithmic), ticks, numbers, powers of ten,
// titles, dashed grid lines, and curves in ten colours with dash patterns,
// markers every n-th point and names along the line or listed outside the
// frame. Curves are clipped to the frame.
#include "results/GraphCommon.h"

#include <cstdint>
#include <string>
#include <vector>

class RQuillPage;

struct RVector {
    double x = 0, y = 0;
};

// One curve.
struct RDataSet {
    std::string name;
    int count = 0;
    std::vector<RVector> data;
    int axisId = 0;
    int marker = 0;         // |marker| drawn at marked points; the line only when >= 0
    int markInterval = 1;   // every n-th point; 0 or less counts as 1
    int style = 0;          // colour style mod 100, dash (style / 100) mod 8
    double labelOffset = 0; // <0 no name, 0..1 on the line, >1 listed outside
};

struct RYAxis {
    std::string title;
    int logScale = 0;
    int autoScale = 1;
    int tickFlags = 0; // 1 grid lines, 2 minor ticks, 4 ticks outside
    RScaleData scale;
    int id = 0;
};

class RGraph {
public:
    RGraph();

    // The most major ticks, and the most minor ticks, one axis draws. A
    // fixed scale beyond either is drawn with the automatic scale of its
    // data instead, so a style's tick counts cannot flood a page.
    static constexpr int kMaxAxisTicks = 500;

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<RDataSet> dataSets;
    std::string xTitle;
    int xLogScale = 0;
    int xAutoScale = 1;
    int xTickFlags = 0;
    RScaleData xScale;
    std::vector<RYAxis> yAxes;
    int drawXAxis = 0, drawYAxes = 0, drawFrame = 0;
    double options[10];
    double frameSize = 0;
    double axesLeft = 0;
    double lineColors[10][3];
    double legendY = 0;

    // Appends a curve with room for `count` points; returns the number of curves.
    int AddDataSet(const std::string& name, int axisId, int marker, int markInterval, int style,
                   double labelOffset, int count);
    // Ignored for a set or index outside the curves and their points.
    void SetData(int set, int index, RVector point);
    void SetXAxis(const std::string& title, int logScale, int autoScale, int tickFlags,
                  RScaleData scale);
    int AddYAxis(int id, const std::string& title, int logScale, int autoScale, int tickFlags,
                 RScaleData scale);
    // Throws std::out_of_range for an index outside the axes.
    void SetYAxis(int index, const std::string& title, int logScale, int autoScale, int tickFlags,
                  RScaleData scale);
    int GetYAxisIndex(int id) const;

    int DrawGraph(RQuillPage* page, double x0, double y0, double x1, double y1, int drawXAxis,
                  int drawYAxes, int drawFrame);
    void DrawSub(RQuillPage* page, int set);
    void MarkSub(RQuillPage* page, int set);
    // Clips the segment a-b to the frame (bounds included): 0 whole, 1 end
    // clipped (leaves), 2 start clipped (enters), 3 both clipped (passes
    // through), -1 / -2 nothing to draw. `inside` carries whether a is in.
    int ClipLine(double xa, double ya, double xb, double yb, int& inside, double& cx0, double& cy0,
                 double& cx1, double& cy1) const;

    void DeleteDataSet(int set);
    void DeleteYAxis(int index);
    // Colour n (0 ... 9) as r | g << 8 | b << 16; 0 outside.
    static uint32_t GetLineColor(int n);
    int SetGraphOption(int index, double value);
    double GetGraphOption(int index) const;

    // The colour index of a curve style: style mod 100, 10 ... 99 wrapped onto 1 ... 9.
    static int ColorIndexOf(int style);
    // The dash pattern of a curve style: (style / 100) mod 8.
    static int DashOf(int style);

private:
    double PageX(double v) const;
    double PageY(double v, const RYAxis& axis) const;
    void setColor(RQuillPage* page, int color);
    // The power of ten of an axis's numbers at (px, py).
    void DrawPowerOfTen(RQuillPage* page, int exponent, double px, double py) const;
    // The x axis under the frame, when it is drawn.
    void DrawXAxis(RQuillPage* page);
    // Scales y axis `a` and draws it, when the axes are drawn, `shift` left of
    // the frame; returns the width its numbers take.
    double DrawYAxis(RQuillPage* page, size_t a, double shift);
};
