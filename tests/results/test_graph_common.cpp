// Scale, colour and number helpers against the worked examples.
#include "results/GraphCommon.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GraphCommon, AutoScalingExamples) {
    struct Case {
        double min, max;
        int log, divisions;
        double origin, step, minor;
        int count, exponent;
    };
    // Columns are min, max, log, divisions, then the expected origin, step, minor, count and
    // exponent. Origin and step are in units of ten to the exponent: 12 .. 97 gives 0, 2, 4 ... 10
    // with exponent 1, so the ticks run from 0 to 100. A range of no width is widened first: 5 ..
    // 5 gives 40 .. 60 with exponent -1, which is 4 .. 6.
    const Case table[] = {
        {0, 1, 0, 5, 0, 2, 1, 5, -1},       {5, 5, 0, 5, 40, 5, 1, 4, -1},
        {0, 0, 0, 20, -10, 1, 0.2, 20, -1}, {1, 1000, 1, 5, 0, 1, 0.1, 3, 0},
        {-3.2, 7.9, 0, 5, -4, 2, 1, 6, 0},  {0.0013, 0.0087, 0, 20, 12, 2, 1, 38, -4},
        {12, 97, 0, 5, 0, 2, 1, 5, 1},      {1, 1, 0, 5, 0, 5, 1, 4, -1},
        {0, 1, 0, 20, 0, 5, 1, 20, -2},     {-1, 0, 0, 20, -100, 5, 1, 20, -2},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max << " log " << c.log);
        RScaleData s;
        AutoScaling(c.min, c.max, c.log, c.divisions, &s);
        EXPECT_DOUBLE_EQ(s.origin, c.origin);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.minor, c.minor);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.exponent, c.exponent);
        // The ticks cover the range.
        const double P = std::pow(10.0, s.exponent);
        // On a log axis the origin is itself a power of ten (1 .. 1000 gives origin 0 and 3
        // decades), so it cannot be compared with the data this way.
        if (!c.log) {
            EXPECT_LE(s.origin * P, std::min(c.min, c.max) + 1e-12);
            EXPECT_GE((s.origin + s.count * s.step) * P, c.max - 1e-12);
        }
    }
}

TEST(GraphCommon, AutoScalingOfNothingPositiveOnALogAxisStaysFinite) {
    for (double min : {0.0, -5.0}) {
        // The pairs include a max below min, such as 0 and -1, and a positive max whose min has no
        // logarithm.
        for (double max : {0.0, -1.0, 100.0}) {
            RScaleData s;
            AutoScaling(min, max, 1, 5, &s);
            EXPECT_TRUE(std::isfinite(s.origin));
            EXPECT_GE(s.count, 0);
            EXPECT_LT(s.count, 100);
        }
    }
}

TEST(GraphCommon, FloatToColorRampAndGrey) {
    struct Case {
        int mode;
        double x, r, g, b;
    };
    // The sign of the mode makes no difference. Between the corner colours the ramp is linear:
    // 0.125 lies halfway from blue to cyan, so green is 0.5. An x of 2 is held at the red end.
    const Case table[] = {
        {2, 0.0, 0, 0, 1},       {2, 0.25, 0, 1, 1},       {2, 0.5, 0, 1, 0},
        {-2, 0.5, 0, 1, 0},      {2, 0.75, 1, 1, 0},       {2, 1.0, 1, 0, 0},
        {1, 0.3, 0.3, 0.3, 0.3}, {-1, 0.8, 0.8, 0.8, 0.8}, {0, 0.5, 0, 1, 0},
        {2, 0.125, 0, 0.5, 1},   {2, 2.0, 1, 0, 0},
    };
    for (const Case& c : table) {
        // Start values outside 0 .. 1 make a channel that is never written fail the comparison.
        double r = -1, g = -1, b = -1;
        FloatToColor(c.mode, c.x, r, g, b);
        EXPECT_DOUBLE_EQ(r, c.r) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(g, c.g) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(b, c.b) << c.mode << " " << c.x;
    }
}

TEST(GraphCommon, GeneralFormatTexts) {
    // Magnitudes as small as 1e-36 print as a plain zero. Other values keep eight significant
    // digits, so 12345678 stays whole while 123456789 is rounded and gets an exponent.
    EXPECT_EQ(GeneralFormat(1e-40), "0");
    EXPECT_EQ(GeneralFormat(-1e-36), "0");
    EXPECT_EQ(GeneralFormat(0.1), "0.1");
    EXPECT_EQ(GeneralFormat(123456789), "1.2345679e+08");
    EXPECT_EQ(GeneralFormat(0.00001), "1e-05");
    EXPECT_EQ(GeneralFormat(-2.5), "-2.5");
    EXPECT_EQ(GeneralFormat(12345678), "12345678");
    EXPECT_EQ(GeneralFormat(0.0001), "0.0001");
}
