#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct FloatText {
    double value;
    const char* text;
};

// Expected texts worked out by hand from the general format's rules:
// 15 significant digits, trailing zeros dropped, exponent form below 1E-4
// and from 1E15 on, exponent without "+" and without leading zeros.
const FloatText kFloatTexts[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-1.0, "-1"},
    {0.1, "0.1"},
    {100.0, "100"},
    {1.5, "1.5"},
    {-2.25, "-2.25"},
    {1.0 / 3.0, "0.333333333333333"},
    {2.0 / 3.0, "0.666666666666667"},
    {0.0001, "0.0001"},
    {0.00012345, "0.00012345"},
    {1e-5, "1E-5"},
    {-1.25e-5, "-1.25E-5"},
    {1e-300, "1E-300"},
    {123456789012345.0, "123456789012345"},
    {999999999999999.0, "999999999999999"},
    {999999999999999.9, "1E15"},
    {1e15, "1E15"},
    {1.5e20, "1.5E20"},
    {123456789012345678.0, "1.23456789012346E17"},
    {0.1 + 0.2, "0.3"},
    {1e100, "1E100"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN"},
};

struct FloatParse {
    const char* text;
    bool ok;
    double value;
};

const FloatParse kFloatParses[] = {
    {"1.5", true, 1.5},    {"  2e-3  ", true, 2e-3}, {"\t-0.25\t", true, -0.25},
    {"+1", true, 1.0},     {"-.5", true, -0.5},      {"5.", true, 5.0},
    {"1E+10", true, 1e10}, {"1e-400", true, 0.0}, // underflow is not an error
    {"0", true, 0.0},      {"", false, 0},           {"   ", false, 0},
    {"1,5", false, 0},     {"abc", false, 0},        {"1e", false, 0},
    {"1e+", false, 0},     {".", false, 0},          {"+", false, 0},
    {"0x10", false, 0},    {"inf", false, 0},        {"nan", false, 0},
    {"INF", false, 0},     {"1.5x", false, 0},       {"1 5", false, 0},
    {"--1", false, 0},     {"1..2", false, 0},       {"1e400", false, 0}, // overflow
    {"1d5", false, 0},
};

struct IntParse {
    const char* text;
    bool ok;
    int value;
};

const IntParse kIntParses[] = {
    {"42", true, 42},
    {" -7 ", true, -7},
    {"+3", true, 3},
    {"007", true, 7},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999", false, 0},
    {"1.0", false, 0},
    {"1e3", false, 0},
    {"0x1F", false, 0},
    {"$1F", false, 0},
    {"", false, 0},
    {"-", false, 0},
    {"12a", false, 0},
    {"1 2", false, 0},
};

// Every conversion in one place, so that it can be run under any locale.
void checkAllConversions() {
    EXPECT_EQ(Format("%23.14E", 1.0), "   1.00000000000000E+00");
    EXPECT_EQ(Format("%23.14E", -1234.5), "  -1.23450000000000E+03");
    EXPECT_EQ(Format("%23.14E", 6.02214076e-123), "  6.02214076000000E-123");
    EXPECT_EQ(Format("%15.8E", -0.5), "-5.00000000E-01");
    EXPECT_EQ(Format("%15.7E", 0.125), "  1.2500000E-01");
    EXPECT_EQ(Format("%6d", 42), "    42");
    EXPECT_EQ(Format("%5d", -3), "   -3");
    EXPECT_EQ(Format("%12d", 2147483647), "  2147483647");
    EXPECT_EQ(Format("%d,%d", 1, -2), "1,-2");
    EXPECT_EQ(Format("%g", 0.5), "0.5");
    EXPECT_EQ(Format("%.3f (%.3f)", 1.5, 0.25), "1.500 (0.250)");
    EXPECT_EQ(Format("%s|%%", "x"), "x|%");
    EXPECT_EQ(Format("%300d", 1), std::string(299, ' ') + "1"); // longer than the stack buffer

    // Fixed-width fields keep a blank before a value that fills them.
    EXPECT_EQ(IntField(42, 6), "    42");
    EXPECT_EQ(IntField(12345, 6), " 12345");
    EXPECT_EQ(IntField(123456, 6), " 123456");
    EXPECT_EQ(IntField(-99999, 6), " -99999");
    EXPECT_EQ(IntField(-9, 3), " -9");
    EXPECT_EQ(IntField(100, 3), " 100");
    EXPECT_EQ(IntField(7, 0), " 7");

    // User patterns: one float conversion, everything else literal.
    EXPECT_EQ(FormatFloatPattern("<result time=%15.8E>", 0.5), "<result time= 5.00000000E-01>");
    EXPECT_EQ(FormatFloatPattern("t=%g s, 100%%", 2.5), "t=2.5 s, 100%");
    EXPECT_EQ(FormatFloatPattern("%.3f|%.3f", 1.0), "1.000|%.3f");
    EXPECT_EQ(FormatFloatPattern("%s %n %d %x %*d %lf", 1.5), "%s %n %d %x %*d 1.500000");
    EXPECT_EQ(FormatFloatPattern("%-8.2e|", -1.0), "-1.00e+00|");
    EXPECT_EQ(FormatFloatPattern("%99999999.99999999f", 1.0).size(), 102u); // capped at 100
    EXPECT_EQ(FormatFloatPattern("no number", 1.0), "no number");
    EXPECT_EQ(FormatFloatPattern("end %", 1.0), "end %");

    for (const auto& c : kFloatTexts)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");

    for (const auto& c : kFloatParses) {
        double v = 77.0;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 77.0) << '"' << c.text << '"';
    }
    for (const auto& c : kIntParses) {
        int v = 77;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 77) << '"' << c.text << '"';
    }
    long long w = 0;
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", w));
    EXPECT_EQ(w, std::numeric_limits<long long>::min());
    EXPECT_TRUE(TryStrToInt64(" 9223372036854775807", w));
    EXPECT_EQ(w, std::numeric_limits<long long>::max());
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", w));

    EXPECT_EQ(StrToFloat(" 2.5 "), 2.5);
    EXPECT_EQ(StrToInt("-12"), -12);
}

} // namespace

TEST(NumFmt, ConversionsInTheCLocale) {
    std::setlocale(LC_ALL, "C");
    checkAllConversions();
}

TEST(NumFmt, ConversionsIgnoreACommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    checkAllConversions();
    // From another thread too: the locale is per process, our C locale per call.
    std::thread t(checkAllConversions);
    t.join();
    std::setlocale(LC_ALL, "C");
}

TEST(NumFmt, ConvertErrorsCarryTheClassLibraryMessage) {
    try {
        StrToFloat("abc");
        FAIL() << "no exception";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message, "'abc' is not a valid floating point value");
    }
    try {
        StrToInt("1.5");
        FAIL() << "no exception";
    } catch (const std::exception& e) { // reachable through the standard base
        EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt(""), ConvertError);
    EXPECT_THROW(StrToFloat("1e999"), ConvertError);
}

TEST(NumFmt, TextsReadBackToTheSameNumber) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        double x = mant(rng) * std::pow(10.0, expo(rng));
        double back = 0;
        // 15 significant digits: within half a unit of the 15th digit.
        ASSERT_TRUE(TryStrToFloat(FloatToStr(x), back)) << FloatToStr(x);
        EXPECT_LE(std::abs(back - x), 5.000001e-15 * std::abs(x)) << FloatToStr(x);
        // The file format keeps 15 significant digits as well.
        ASSERT_TRUE(TryStrToFloat(Format("%23.14E", x), back));
        EXPECT_LE(std::abs(back - x), 5.000001e-15 * std::abs(x));
        // "%.17g" is exact, and so must be the reader.
        ASSERT_TRUE(TryStrToFloat(Format("%.17g", x), back));
        EXPECT_EQ(back, x);
    }
}

namespace {

// Awkward values for fixed formats: zeros of both signs, the ends of the
// denormal and normal ranges, values whose last digit is a rounding tie or
// rounds up into a new power of ten, and the non-finite ones.
const double kAwkward[] = {
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    2.2250738585072009e-308, // largest denormal
    std::numeric_limits<double>::min(),
    1e-300,
    -1e-300,
    9.99999999999995e+99,
    9.999999999999949e+99,
    9.99999999999999e-5,
    0.5,
    1.5,
    2.5,
    0.125,
    1.000000000000005, // a tie at the 15th digit in decimal, not in binary
    0.000123450000000000005,
    123456789012345.5,
    1e15,
    1e22,
    1e23,
    -1.23456789012345e+300,
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
};

std::string exponentText(double value, int width, int precision) {
    std::string out = "<";
    AppendExponent(out, value, width, precision);
    return out;
}

} // namespace

// The fast exponent form writes what printf writes in the C locale, for the
// document's "%23.14E" and the other widths and precisions, in any locale.
TEST(NumFmt, ExponentFormIsPrintfsByteForByte) {
    const int forms[][2] = {{23, 14}, {15, 7}, {10, 3}, {0, 0}, {1, 1}, {30, 20}, {12, 16}};
    auto check = [&](double v) {
        for (const auto& f : forms) {
            ASSERT_EQ(exponentText(v, f[0], f[1]), "<" + Format("%*.*E", f[0], f[1], v))
                << Format("%a", v) << " " << f[0] << "." << f[1];
        }
    };
    for (double v : kAwkward)
        check(v);
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        check(v);
    }
    std::uniform_real_distribution<double> unit(-1000.0, 1000.0);
    for (int i = 0; i < 100000; ++i)
        check(unit(rng));
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(exponentText(0.01, 23, 14), "<   1.00000000000000E-02");
        std::setlocale(LC_ALL, "C");
    }
}

TEST(NumFmt, IntegersAreAppendedAsPrintfWritesThem) {
    for (long long v :
         {0LL, -1LL, 7LL, 99999LL, 100000LL, -2147483648LL, 2147483647LL,
          std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}) {
        std::string out = "x";
        AppendInt(out, v);
        EXPECT_EQ(out, "x" + Format("%lld", v));
    }
}

// The reader's conversion gives what strtod gives in the C locale, bit for
// bit, and refuses what it refuses: overflow, while underflow reads as the
// nearest denormal or zero.
TEST(NumFmt, RealsReadAsStrtodReadsThem) {
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c, static_cast<locale_t>(nullptr));
    auto check = [&](const std::string& text) {
        char* end = nullptr;
        const double expected = strtod_l(text.c_str(), &end, c);
        const bool converts = *end == '\0' && !std::isinf(expected);
        double got = -12345.0;
        ASSERT_EQ(TryStrToFloat(text, got), converts) << text;
        if (converts) {
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
        }
    };
    for (const char* text : {"0",
                             "-0",
                             "+0",
                             "0e0",
                             "-0.0E-00",
                             "1e-400",
                             "-1e-400",
                             "4.9e-324",
                             "2.4703282292062328e-324",
                             "2.4703282292062327e-324",
                             "2.2250738585072011e-308",
                             "1.7976931348623157e308",
                             "1.7976931348623158e308",
                             "1.7976931348623159e308",
                             "1.79769313486232E+308",
                             "1.79769313486231E+308",
                             "1e308",
                             "1e309",
                             "+.5",
                             "5.",
                             "-.5E+3",
                             "00001.5",
                             "9007199254740993",
                             "0.1",
                             "  2.5",
                             "1.000000000000005",
                             "1E+0308",
                             "123456789012345678901234567890e-30",
                             "   1.00000000000000E-02"})
        check(text);
    std::mt19937_64 rng(99);
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        check(Format("%23.14E", v));
        check(Format("%.17g", v));
        check(Format("%.3e", v));
    }
    freelocale(c);
}

// Reals of the program's files: 15 digits of the largest doubles read back
// as the largest value whose 15 digits read back; past them nothing converts.
TEST(NumberFormat, StoredRealsTakeTheLargestNumbersBack) {
    const double largest = platform::kLargestReadBackReal;
    EXPECT_TRUE(platform::ReadsBackAsReal(largest));
    EXPECT_FALSE(platform::ReadsBackAsReal(
        std::nextafter(1.797693134862315e308, std::numeric_limits<double>::infinity())));
    struct Case {
        const char* text;
        bool converts;
        double value;
    } cases[] = {
        {"1.79769313486232E+308", true, largest},
        {"-1.79769313486232E+308", true, -largest},
        {" 1.7976931348623157E+308", true, largest},
        {"1.7976931348623155e308", true, largest},
        {"1.797693134862315e308", true, 1.797693134862315e308},
        {"1.79769313486231E+308", true, largest},
        {"1.7976931348623249e308", true, largest},
        {"1.797693134862325e308", false, 0},
        {"1.8e308", false, 0},
        {"-1e309", false, 0},
        {"0x1p1023", false, 0},
        {"inf", false, 0},
        {"1.79769313486232E+308x", false, 0},
        {"0.5", true, 0.5},
        {"1e-400", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 7;
        EXPECT_EQ(platform::TryStrToStoredReal(c.text, v), c.converts);
        EXPECT_EQ(v, c.converts ? c.value : 7.0);
        if (c.converts) {
            EXPECT_TRUE(platform::ReadsBackAsReal(v));
        }
    }
}
