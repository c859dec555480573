/*
 * Turns the texts and switches of plot style controls into the numbers a plot style stores, and
 * back again. Decimal texts to be stored pass through one check, which demands both that they
 * convert and that the value reads back, so an unusable number either stops the store or gives way
 * to a default. The functions keep no state of their own: callers hand in the levels, curves or
 * styles to change. Level lists stay in descending order as long as they are filled through the
 * add step.
 */
#include "results/PlotStyles.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plotstyles {

using platform::ReadsBackAsReal;
using platform::TryStrToFloat;
using platform::TryStrToInt;

namespace {

// A typed number that the document can write and read back.
bool storedFloat(const std::string& text, double& value) {
    // The caller's value is written only on success, so a refused text leaves the number it
    // already held.
    double v = 0;
    if (!TryStrToFloat(text, v) || !ReadsBackAsReal(v)) return false;
    value = v;
    return true;
}

} // namespace

// With the min edit disabled its text is never looked at, so a leftover unreadable min cannot
// block Add.
bool IsAbleToAdd(const std::string& maxText, const std::string& minText, bool minEnabled) {
    double max = 0, min = 0;
    if (!storedFloat(maxText, max)) return false;
    if (!minEnabled) return true;
    if (!storedFloat(minText, min)) return false;
    return max >= min;
}

RLevelEnable LevelEnableRule(bool autoLevel, const std::string& maxText, const std::string& minText,
                             const std::string& divisionText, bool anySelected) {
    // A division text that is not an integer counts as -1, which fails both the d > 0 test for the
    // min edit and the d >= 0 test for Add.
    int d = -1;
    if (!TryStrToInt(divisionText, d)) d = -1;
    RLevelEnable e;
    e.list = e.maxEdit = e.division = !autoLevel;
    e.minEdit = !autoLevel && d > 0;
    e.add = !autoLevel && d >= 0 && d <= kMaxLevelDivisions &&
            IsAbleToAdd(maxText, minText, e.minEdit);
    e.remove = !autoLevel && anySelected;
    return e;
}

double LevelValue(double max, double min, int j, int n) {
    if (n == 0) return min;
    const double v = min + j * (max - min) / n;
    if (ReadsBackAsReal(v)) return v;
    // Only a range wider than the formula's arithmetic gets here: the ends
    // themselves store, and the weighed sum keeps between them.
    if (j <= 0) return min;
    if (j >= n) return max;
    // Dividing before weighing keeps the terms finite. With max 1e308, min -1e308, n 4 and j 1 the
    // difference overflows, but 3 * -2.5e307 + 2.5e307 gives -5e307. The clamp then removes any
    // rounding past the ends.
    const double w = (n - j) * (min / n) + j * (max / n);
    return std::clamp(w, std::min(min, max), std::max(min, max));
}

void AddLevels(std::vector<double>& levels, double max, double min, int n) {
    if (n < 0 || n > kMaxLevelDivisions) return;
    if (!ReadsBackAsReal(max) || !ReadsBackAsReal(min)) return;
    for (int j = 0; j <= n; ++j) {
        const double v = LevelValue(max, min, j, n);
        // The scan relies on descending order: adding 7 to 10, 5 stops at 5 and inserts at index
        // 1. A value smaller than all the others leaves the index at the end and is appended.
        size_t at = 0;
        bool equal = false;
        for (; at < levels.size(); ++at) {
            if (levels[at] == v) {
                equal = true;
                break;
            }
            if (levels[at] < v) break;
        }
        if (!equal) levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(at), v);
    }
}

int32_t EncodePaintStyle(bool contourLine, int fill) {
    return contourLine ? fill : -fill;
}

int DecodePaintFill(int32_t paintStyle) {
    const int l = std::abs(paintStyle);
    return l > 2 ? 2 : l;
}

RCurveOption DecodeCurve(const RYAxisStyle& curve) {
    RCurveOption o;
    // The hundreds hold the dash and the last digit the colour: 305 gives dash 3, colour 5. The
    // tens digit is dropped, a dash above 8 becomes 8, and a negative value reads as 0.
    const int cd = curve.colorDash < 0 ? 0 : curve.colorDash;
    o.color = cd % 100 % 10;
    o.dash = cd / 100 > 8 ? 8 : cd / 100;
    o.line = curve.markerLine >= 0;
    const int m = std::abs(curve.markerLine);
    o.marker = m > 8 ? 8 : m;
    // The position doubles as the label kind: 0 to 1 is an offset along with kind 1, above 1 is
    // kind 2, below 0 is kind 0. Encoding writes 1.5 and -0.5 for the last two so that they land
    // outside the offset range.
    if (curve.labelPosition >= 0 && curve.labelPosition <= 1) {
        o.labelKind = 1;
        o.offsetText = platform::FloatToStr(curve.labelPosition);
    } else {
        o.labelKind = curve.labelPosition > 1 ? 2 : 0;
    }
    return o;
}

void EncodeCurve(const RCurveOption& o, RYAxisStyle& curve) {
    curve.colorDash = o.color + 100 * o.dash;
    curve.markerLine = o.line ? o.marker : -o.marker;
    if (o.labelKind == 0) {
        curve.labelPosition = -0.5;
    } else if (o.labelKind == 2) {
        curve.labelPosition = 1.5;
    } else {
        double v = 0.5;
        if (!storedFloat(o.offsetText, v)) v = 0.5;
        curve.labelPosition = v;
    }
}

std::vector<std::string> CurveItems(size_t count) {
    std::vector<std::string> items;
    for (size_t i = 1; i <= count; ++i)
        items.push_back("Curve " + std::to_string(i));
    return items;
}

int AddCurve(RGraphicPlotStyle& style, int current) {
    if (current < 0 || current >= static_cast<int>(style.curves.size())) {
        style.curves.push_back(RYAxisStyle{});
    } else {
        const RYAxisStyle copy = style.curves[static_cast<size_t>(current)];
        style.curves.push_back(copy);
    }
    return static_cast<int>(style.curves.size()) - 1;
}

int RemoveCurve(RGraphicPlotStyle& style, int current) {
    const int m = static_cast<int>(style.curves.size());
    // An index out of range comes back unchanged and nothing is removed. Otherwise the index
    // stays, now showing the following curve, unless the last one went: removing index 2 of 3
    // returns 1.
    if (m <= 1 || current < 0 || current >= m) return current;
    style.curves.erase(style.curves.begin() + current);
    return current < m - 1 ? current : m - 2;
}

RAxisTexts AxisTexts(const RGraphicPlotStyle& s, bool x) {
    RAxisTexts t;
    const int flags = x ? s.xFlags : s.yFlags;
    t.min = platform::FloatToStr(x ? s.xMin : s.yMin);
    t.interval = platform::FloatToStr(x ? s.xInterval : s.yInterval);
    t.minorInterval = platform::FloatToStr(x ? s.xMinorInterval : s.yMinorInterval);
    t.majorTicks = platform::IntToStr(x ? s.xMajorTicks : s.yMajorTicks);
    t.exponent = platform::IntToStr(x ? s.xExponent : s.yExponent);
    t.log = (x ? s.xLog : s.yLog) != 0;
    t.fixedScale = (x ? s.xScaleMode : s.yScaleMode) != 1;
    // Bits 1, 2 and 4 are independent, so flags of 5 mean grid lines and outside ticks without
    // minor ticks.
    t.gridLine = flags & 1;
    t.minorTick = flags & 2;
    t.outsideTick = flags & 4;
    return t;
}

bool StoreAxis(const RAxisTexts& t, bool x, RGraphicPlotStyle& s) {
    double v = 0;
    int n = 0;
    if (!storedFloat(t.min, v)) return false;
    (x ? s.xMin : s.yMin) = v;
    if (!storedFloat(t.interval, v)) return false;
    (x ? s.xInterval : s.yInterval) = v;
    if (!storedFloat(t.minorInterval, v)) return false;
    (x ? s.xMinorInterval : s.yMinorInterval) = v;
    if (!TryStrToInt(t.majorTicks, n)) return false;
    (x ? s.xMajorTicks : s.yMajorTicks) = n;
    if (!TryStrToInt(t.exponent, n)) return false;
    (x ? s.xExponent : s.yExponent) = n;
    // This compares the values just stored, so it must follow both interval stores. On failure the
    // scale mode, log switch and flags keep their old values.
    if ((x ? s.xMinorInterval : s.yMinorInterval) > (x ? s.xInterval : s.yInterval)) return false;
    (x ? s.xScaleMode : s.yScaleMode) = t.fixedScale ? 0 : 1;
    (x ? s.xLog : s.yLog) = t.log ? 1 : 0;
    (x ? s.xFlags : s.yFlags) =
        (t.gridLine ? 1 : 0) + (t.outsideTick ? 4 : 0) + (t.minorTick ? 2 : 0);
    return true;
}

int DeleteStyle(std::vector<RGraphicPlotStyle>& styles, int styleIndex) {
    // The index counts from 1, so styleIndex is also the position of the style after the deleted
    // one, where the shift starts. Deleting 2 of 3 returns 2, deleting 3 of 3 returns 2, and
    // deleting the only style returns 0.
    if (styleIndex < 1 || styleIndex > static_cast<int>(styles.size())) return styleIndex;
    for (size_t i = static_cast<size_t>(styleIndex); i < styles.size(); ++i)
        CopyGraphicStyle(&styles[i], &styles[i - 1]);
    styles.pop_back();
    return styleIndex > static_cast<int>(styles.size()) ? static_cast<int>(styles.size())
                                                        : styleIndex;
}

double ArrowLengthRatioFromText(const std::string& text) {
    double v = 1.0;
    return storedFloat(text, v) ? v : 1.0;
}

double MaxVelocityFromText(const std::string& text) {
    double v = 0;
    return storedFloat(text, v) && v >= 0 ? v : 0;
}

bool FlowFieldNumbersStorable(const std::string& ratioText, const std::string& maxVelocityText) {
    // Text that is no number passes here, since storing replaces it with 1.0 or 0.
    double v = 0;
    if (TryStrToFloat(ratioText, v) && !ReadsBackAsReal(v)) return false;
    // A negative velocity is stored as 0, whatever its size.
    return !(TryStrToFloat(maxVelocityText, v) && v >= 0 && !ReadsBackAsReal(v));
}

} // namespace plotstyles
