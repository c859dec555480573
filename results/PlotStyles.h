#pragma once
// The rules of the plot styles dialog without its controls: level lists,
// curve lists, the encoding of paint style and curve options, the storing of
// a segment plot's axes, and the list of user styles.
#include "document/Document.h"

#include <string>
#include <vector>

namespace plotstyles {

// Which controls of a level group are enabled.
struct RLevelEnable {
    bool list = false, maxEdit = false, division = false, minEdit = false, add = false,
         remove = false;
};

// `IsAbleToAdd`: the max text converts, and when the min edit is enabled its
// text converts and max >= min. A number the document could not store back
// (platform::ReadsBackAsReal) counts as one that does not convert, so Add
// never lists a level that Save would refuse.
bool IsAbleToAdd(const std::string& maxText, const std::string& minText, bool minEnabled);

// The most divisions one Add makes: more levels than any plot can tell
// apart, and each is inserted into the sorted list one by one.
inline constexpr int kMaxLevelDivisions = 1000;

// Add is enabled only for a division count of 0 to kMaxLevelDivisions.
RLevelEnable LevelEnableRule(bool autoLevel, const std::string& maxText, const std::string& minText,
                             const std::string& divisionText, bool anySelected);

// Add: n + 1 values from min to max (max alone for n = 0), each inserted into
// the descending list before the first smaller item; equal values are skipped.
// A count outside 0 .. kMaxLevelDivisions, or a max or min the document could
// not store back, adds nothing.
void AddLevels(std::vector<double>& levels, double max, double min, int n);

// Level j of n from min to max: min + j (max - min) / n as written wherever
// that is a number the document stores back, to the bit. A range too wide for
// it (the difference or its multiple overflows) weighs the two ends, each
// divided by n first, so every level of a storable range is storable too.
double LevelValue(double max, double min, int j, int n);

// Paint style: magnitude 2 colour, 1 grey, 0 none; negative without lines.
int32_t EncodePaintStyle(bool contourLine, int fill);
int DecodePaintFill(int32_t paintStyle);

// Curve options as the "Data plot" tab shows them.
struct RCurveOption {
    int color = 0;  // 0..9
    int dash = 0;   // 0 "Line", k "Dash k"
    int marker = 0; // 0 "None", k "Mark k"
    bool line = true;
    int labelKind = 1; // 0 "None", 1 "Above line", 2 "Outside"
    std::string offsetText = "0.5";
};
RCurveOption DecodeCurve(const RYAxisStyle& curve);
// An "Above line" offset that does not convert, or that the document could
// not store back, is stored as 0.5.
void EncodeCurve(const RCurveOption& option, RYAxisStyle& curve);

// "Curve 1" ... "Curve m".
std::vector<std::string> CurveItems(size_t count);
// "+": appends a copy of the current curve; returns its index.
int AddCurve(RGraphicPlotStyle& style, int current);
// "-": removes the current curve (never the only one); returns the index of
// the curve now shown.
int RemoveCurve(RGraphicPlotStyle& style, int current);

// One axis of a segment plot as typed.
struct RAxisTexts {
    std::string min, interval, minorInterval, majorTicks, exponent;
    bool fixedScale = false, log = false, gridLine = false, outsideTick = false, minorTick = false;
};
RAxisTexts AxisTexts(const RGraphicPlotStyle& style, bool xAxis);
// Stores the axis field by field; false at the first text that does not
// convert (or is a number the document could not store back) or when the
// minor interval exceeds the interval (the fields stored before stay stored).
bool StoreAxis(const RAxisTexts& texts, bool xAxis, RGraphicPlotStyle& style);

// Delete: later styles move down one place; returns the page shown next.
int DeleteStyle(std::vector<RGraphicPlotStyle>& styles, int styleIndex);

// "Arrow length ratio" (1.0 when not a number) and "Max velocity" (0 when
// not a number or negative). A number the document could not store back is
// taken as not a number here; the dialog refuses it first (below).
double ArrowLengthRatioFromText(const std::string& text);
double MaxVelocityFromText(const std::string& text);
// False when "Arrow length ratio" or "Max velocity" is a number that would be
// stored but that the document could not store back: the flow-field page is
// then refused as a page holding an invalid value.
bool FlowFieldNumbersStorable(const std::string& ratioText, const std::string& maxVelocityText);

} // namespace plotstyles
