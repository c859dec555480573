// The plot style rules: level lists and their enable rule, paint style and
// curve option encoding, curve +/- with renumbering, axis storing with its
// refusal, and deleting user styles.
#include "results/PlotStyles.h"

#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace plotstyles;

TEST(PlotStyles, AddLevelsKeepsDescendingOrderWithoutDuplicates) {
    std::vector<double> levels;
    AddLevels(levels, 1, 0, 4);
    EXPECT_EQ(levels, (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
    AddLevels(levels, 0.5, 0.5, 0);
    EXPECT_EQ(levels.size(), 5u);
    // n = 0 adds the max alone (the caller passes it as min too).
    AddLevels(levels, 2, 2, 0);
    AddLevels(levels, 0.6, 0.4, 2);
    EXPECT_EQ(levels, (std::vector<double>{2, 1, 0.75, 0.6, 0.5, 0.4, 0.25, 0}));
}

TEST(PlotStyles, AddLevelsBoundsTheDivisionCount) {
    // The count comes straight from the dialog's text: a huge one must not
    // loop for ever or fill memory, so it adds nothing at all.
    struct Case {
        int n;
        size_t added;
    } cases[] = {{1000, 1001}, {1001, 0}, {2147483647, 0}, {-1, 0}};
    for (const Case& c : cases) {
        std::vector<double> levels = {5, -5};
        AddLevels(levels, 1, 0, c.n);
        EXPECT_EQ(levels.size(), 2 + c.added) << c.n;
        EXPECT_EQ(levels.front(), 5);
        EXPECT_EQ(levels.back(), -5);
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_GT(levels[i - 1], levels[i]) << c.n << " at " << i;
    }
}

TEST(PlotStyles, LevelEnableRule) {
    struct Case {
        bool autoLevel;
        const char *max, *min, *div;
        bool selected;
        RLevelEnable want;
    } cases[] = {
        {true, "1", "0", "4", true, {false, false, false, false, false, false}},
        {false, "1", "0", "4", false, {true, true, true, true, true, false}},
        {false, "1", "", "0", true, {true, true, true, false, true, true}},    // min disabled
        {false, "1", "2", "4", false, {true, true, true, true, false, false}}, // max < min
        {false, "1", "1", "4", false, {true, true, true, true, true, false}},
        {false, "x", "0", "4", false, {true, true, true, true, false, false}},
        {false, "1", "0", "", false, {true, true, true, false, false, false}},
        {false, "1", "0", "abc", false, {true, true, true, false, false, false}},
        {false, "1", "0", "-2", false, {true, true, true, false, false, false}},
        // Add only up to the largest division count it makes.
        {false, "1", "0", "1000", false, {true, true, true, true, true, false}},
        {false, "1", "0", "1001", false, {true, true, true, true, false, false}},
        {false, "1", "0", "2147483647", false, {true, true, true, true, false, false}},
        // Ends the document could not store back (15 digits round past the
        // largest double) are not offered; the largest that store are.
        {false, "1.7976931348623157e308", "0", "2", false, {true, true, true, true, false, false}},
        {false, "1e308", "-1.7976931348623157e308", "4", false,
         {true, true, true, true, false, false}},
        {false, "1.7976931348623157e308", "", "0", false, {true, true, true, false, false, false}},
        {false, "1.79769313486231e308", "-1.79769313486231e308", "4", false,
         {true, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        const RLevelEnable e = LevelEnableRule(c.autoLevel, c.max, c.min, c.div, c.selected);
        EXPECT_EQ(e.list, c.want.list) << c.max << " " << c.min << " " << c.div;
        EXPECT_EQ(e.maxEdit, c.want.maxEdit);
        EXPECT_EQ(e.division, c.want.division);
        EXPECT_EQ(e.minEdit, c.want.minEdit) << c.div;
        EXPECT_EQ(e.add, c.want.add) << c.max << " " << c.min << " " << c.div;
        EXPECT_EQ(e.remove, c.want.remove);
    }
}

TEST(PlotStyles, PaintStyleAndCurveOptions) {
    EXPECT_EQ(EncodePaintStyle(true, 2), 2);
    EXPECT_EQ(EncodePaintStyle(false, 2), -2);
    EXPECT_EQ(EncodePaintStyle(false, 1), -1);
    EXPECT_EQ(DecodePaintFill(-1), 1);

    RYAxisStyle c;
    RCurveOption o;
    o.color = 3;
    o.dash = 8;
    o.marker = 5;
    o.line = false;
    o.labelKind = 1;
    o.offsetText = "0.25";
    EncodeCurve(o, c);
    EXPECT_EQ(c.colorDash, 803);
    EXPECT_EQ(c.markerLine, -5);
    EXPECT_EQ(c.labelPosition, 0.25);
    const RCurveOption back = DecodeCurve(c);
    EXPECT_EQ(back.color, 3);
    EXPECT_EQ(back.dash, 8);
    EXPECT_EQ(back.marker, 5);
    EXPECT_FALSE(back.line);
    EXPECT_EQ(back.labelKind, 1);

    o.offsetText = "abc";
    EncodeCurve(o, c);
    EXPECT_EQ(c.labelPosition, 0.5);
    o.labelKind = 0;
    EncodeCurve(o, c);
    EXPECT_EQ(c.labelPosition, -0.5);
    EXPECT_EQ(DecodeCurve(c).labelKind, 0);
    o.labelKind = 2;
    EncodeCurve(o, c);
    EXPECT_EQ(c.labelPosition, 1.5);
    EXPECT_EQ(DecodeCurve(c).labelKind, 2);
}

TEST(PlotStyles, CurvePlusMinusAndRenumbering) {
    RGraphicPlotStyle s;
    s.curves.resize(1);
    s.curves[0].colorDash = 4;
    EXPECT_EQ(AddCurve(s, 0), 1);
    EXPECT_EQ(s.curves[1].colorDash, 4); // a copy of the current curve
    s.curves[1].colorDash = 5;
    EXPECT_EQ(AddCurve(s, 1), 2);
    s.curves[2].colorDash = 6;
    EXPECT_EQ(CurveItems(s.curves.size()),
              (std::vector<std::string>{"Curve 1", "Curve 2", "Curve 3"}));

    // Removing the middle curve shows the one that moved into its place.
    EXPECT_EQ(RemoveCurve(s, 1), 1);
    ASSERT_EQ(s.curves.size(), 2u);
    EXPECT_EQ(s.curves[1].colorDash, 6);
    EXPECT_EQ(CurveItems(s.curves.size()), (std::vector<std::string>{"Curve 1", "Curve 2"}));
    // Removing the last shows the new last one.
    EXPECT_EQ(RemoveCurve(s, 1), 0);
    // The only curve stays.
    EXPECT_EQ(RemoveCurve(s, 0), 0);
    EXPECT_EQ(s.curves.size(), 1u);
}

TEST(PlotStyles, StoreAxisStoresFieldByFieldAndRefuses) {
    RGraphicPlotStyle s;
    RAxisTexts t;
    t.min = "0";
    t.interval = "0.2";
    t.minorInterval = "0.1";
    t.majorTicks = "5";
    t.exponent = "0";
    t.fixedScale = true;
    t.gridLine = t.minorTick = true;
    ASSERT_TRUE(StoreAxis(t, true, s));
    EXPECT_EQ(s.xInterval, 0.2);
    EXPECT_EQ(s.xScaleMode, 0);
    EXPECT_EQ(s.xFlags, 3);
    EXPECT_EQ(AxisTexts(s, true).interval, "0.2");

    RAxisTexts bad = t;
    bad.min = "-1";
    bad.majorTicks = "x";
    EXPECT_FALSE(StoreAxis(bad, false, s));
    EXPECT_EQ(s.yMin, -1); // stored before the refusal
    EXPECT_EQ(s.yMajorTicks, 0);

    RAxisTexts minorTooLarge = t;
    minorTooLarge.minorInterval = "0.3";
    minorTooLarge.fixedScale = false;
    EXPECT_FALSE(StoreAxis(minorTooLarge, true, s));
    EXPECT_EQ(s.xMinorInterval, 0.3);
    EXPECT_EQ(s.xScaleMode, 0); // not reached
}

// Axis numbers and a label offset that the document could not store back
// are refused as texts that do not convert; the largest that store are kept.
TEST(PlotStyles, SegmentNumbersTheDocumentCannotStoreAreRefused) {
    const char* tooLarge[] = {"1.7976931348623157e308", "-1.79769313486232e308"};
    for (int field = 0; field < 3; ++field)
        for (const char* text : tooLarge) {
            RGraphicPlotStyle s;
            s.yMin = 7;
            s.yInterval = 8;
            s.yMinorInterval = 9;
            RAxisTexts t{"-1", "1e300", "1", "5", "0"};
            (field == 0 ? t.min : field == 1 ? t.interval : t.minorInterval) = text;
            EXPECT_FALSE(StoreAxis(t, false, s)) << field << " " << text;
            EXPECT_EQ(field == 0 ? s.yMin : field == 1 ? s.yInterval : s.yMinorInterval,
                      7.0 + field)
                << text;
            t = {"-1.79769313486231e308", "1.79769313486231e308", "1.79769313486231e308", "5", "0"};
            EXPECT_TRUE(StoreAxis(t, false, s));
            EXPECT_EQ(s.yMin, -1.79769313486231e308);
            EXPECT_EQ(s.yMinorInterval, 1.79769313486231e308);
        }
    RYAxisStyle c;
    RCurveOption o;
    o.labelKind = 1;
    o.offsetText = "1.7976931348623157e308";
    EncodeCurve(o, c);
    EXPECT_EQ(c.labelPosition, 0.5);
    o.offsetText = "1.79769313486231e308";
    EncodeCurve(o, c);
    EXPECT_EQ(c.labelPosition, 1.79769313486231e308);
}

TEST(PlotStyles, DeleteStyleMovesLaterStylesDown) {
    std::vector<RGraphicPlotStyle> styles(3);
    for (int i = 0; i < 3; ++i)
        styles[static_cast<size_t>(i)].levels = {double(i)};
    EXPECT_EQ(DeleteStyle(styles, 2), 2);
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[1].levels, std::vector<double>{2});
    EXPECT_EQ(DeleteStyle(styles, 2), 1);
    EXPECT_EQ(DeleteStyle(styles, 1), 0);
    EXPECT_TRUE(styles.empty());
}

TEST(PlotStyles, FlowFieldTexts) {
    EXPECT_EQ(ArrowLengthRatioFromText("abc"), 1.0);
    EXPECT_EQ(ArrowLengthRatioFromText("0.3"), 0.3);
    EXPECT_EQ(MaxVelocityFromText("-2"), 0);
    EXPECT_EQ(MaxVelocityFromText("x"), 0);
    EXPECT_EQ(MaxVelocityFromText("2.5"), 2.5);
}

TEST(PlotStyles, FlowFieldNumbersTheDocumentCannotStoreAreRefused) {
    struct Case {
        const char *ratio, *maxVelocity;
        bool storable;
    } cases[] = {
        {"1", "0", true},
        {"1.79769313486231e308", "1.79769313486231e308", true},
        {"-1.79769313486231e308", "0", true},
        {"1.7976931348623157e308", "0", false},
        {"-1.7976931348623157e308", "0", false},
        {"1", "1.7976931348623157e308", false},
        {"1", "-1.7976931348623157e308", true}, // a negative velocity is stored as 0
        {"x", "1e999", true},                   // neither converts: 1.0 and 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowFieldNumbersStorable(c.ratio, c.maxVelocity), c.storable)
            << c.ratio << " " << c.maxVelocity;
    EXPECT_EQ(ArrowLengthRatioFromText("1.79769313486231e308"), 1.79769313486231e308);
    EXPECT_EQ(ArrowLengthRatioFromText("1.7976931348623157e308"), 1.0);
    EXPECT_EQ(MaxVelocityFromText("1.7976931348623157e308"), 0);
}

namespace {

uint64_t bits(double v) {
    return std::bit_cast<uint64_t>(v);
}

} // namespace

// Ranges whose levels the written formula already gives as numbers keep each
// level to the bit, up to the widest range whose multiples stay finite.
TEST(PlotStyles, LevelsOfOrdinaryRangesAreTheFormulaToTheBit) {
    struct Case {
        double max, min;
        int n;
    } cases[] = {
        {1, 0, 4},         {0.6, 0.4, 2},         {1, -1, 3},      {100, 1e-3, 7},
        {-2.5, -7.25, 13}, {1.5, 0.1, 1000},      {3.3, 3.3, 5},   {1e-300, -1e-300, 9},
        {1e-310, 0, 3},    {1e300, -1e300, 1000}, {8.9e307, 0, 2}, {7, 7, 0},
        {0.3, -0.1, 10},   {2e5, 1.7e5, 999},
    };
    for (const Case& c : cases) {
        std::vector<double> want;
        for (int j = 0; j <= c.n; ++j) {
            const double v = c.n == 0 ? c.min : c.min + j * (c.max - c.min) / c.n;
            EXPECT_EQ(bits(LevelValue(c.max, c.min, j, c.n)), bits(v))
                << c.max << " " << c.min << " " << c.n << " level " << j;
            if (std::find(want.begin(), want.end(), v) == want.end()) want.push_back(v);
        }
        std::sort(want.begin(), want.end(), [](double a, double b) { return a > b; });
        std::vector<double> levels;
        AddLevels(levels, c.max, c.min, c.n);
        ASSERT_EQ(levels.size(), want.size()) << c.max << " " << c.min << " " << c.n;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(bits(levels[i]), bits(want[i])) << c.max << " " << c.min << " " << c.n;
    }
}

// Ranges wider than the largest double: every level is a number the document
// stores, the ends are the typed ends, and level j lies where j / n of the way
// from min to max is, as the wider long double reckons it.
TEST(PlotStyles, LevelsOfWideRangesAreStorableAndInPlace) {
    static_assert(std::numeric_limits<long double>::max_exponent >
                  std::numeric_limits<double>::max_exponent);
    const double top = platform::kLargestReadBackReal;
    struct Case {
        double max, min;
        int n;
    } cases[] = {
        {top, 0, 2},     {1e308, -1e308, 4}, {1e308, 0, 4},     {top, -top, 1},
        {top, -top, 2},  {top, -top, 3},     {top, -top, 1000}, {0, -top, 7},
        {top, 1e308, 3}, {-1e308, -top, 5},  {top, top, 6},     {1.5e308, -2, 999},
    };
    for (const Case& c : cases) {
        std::vector<double> levels;
        AddLevels(levels, c.max, c.min, c.n);
        const std::string name = platform::FloatToStr(c.max) + " " + platform::FloatToStr(c.min) +
                                 " " + std::to_string(c.n);
        const size_t count = c.max == c.min ? 1 : static_cast<size_t>(c.n) + 1;
        ASSERT_EQ(levels.size(), count) << name;
        EXPECT_EQ(levels.front(), c.max) << name;
        EXPECT_EQ(levels.back(), c.min) << name;
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_TRUE(platform::ReadsBackAsReal(levels[i])) << name << " level " << i;
            if (i > 0) {
                EXPECT_GT(levels[i - 1], levels[i]) << name << " level " << i;
            }
            const int j = c.n - static_cast<int>(i);
            const long double exact =
                static_cast<long double>(c.min) +
                j * (static_cast<long double>(c.max) - static_cast<long double>(c.min)) / c.n;
            const long double span = std::fabs(static_cast<long double>(c.max)) +
                                     std::fabs(static_cast<long double>(c.min));
            if (count > 1) {
                EXPECT_LE(std::fabs(levels[i] - exact), span * 1e-15L) << name << " level " << i;
            }
        }
    }
    // Ends the document could not store add nothing.
    std::vector<double> levels = {1};
    AddLevels(levels, std::numeric_limits<double>::max(), 0, 2);
    AddLevels(levels, 1e308, -std::numeric_limits<double>::max(), 4);
    EXPECT_EQ(levels, std::vector<double>{1});
}
