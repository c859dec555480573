#pragma once
// Numbers as text, always with "." as the decimal point whatever the process
// locale. Every number the program writes or reads goes through here; never
// call printf/strtod-family functions directly.
#include <cstdarg>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// printf-style formatting in the C locale ("%23.14E", "%6d", "%15.7E", ...).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* fmt, va_list args);

// Appends "%<width>.<precision>E" of `value` exactly as printf writes it in
// the C locale, without printf's cost for finite values (precision at most
// 30, width at most 60).
void AppendExponent(std::string& out, double value, int width, int precision);
// Appends "%lld".
void AppendInt(std::string& out, long long value);

// An integer right-aligned in a fixed-width field ("%6d"), with one blank
// before a value as wide as the field or wider, so that fields written side
// by side never run together.
std::string IntField(long long value, int width);

// A printf pattern typed by the user, with one number: literal text, "%%"
// and the first floating-point conversion ("%15.8E", "%g", "%.3f", ...) are
// honoured; every other "%" sequence is copied as it stands. Width and
// precision are capped at 100.
std::string FormatFloatPattern(std::string_view pattern, double value);

// The class library's general float text: 15 significant digits, no trailing
// zeros, exponent form "1E-5" / "1.5E20" where the fixed form would not fit
// (values below 1E-4, or 1E15 and above). Negative zero gives "0"; the
// non-finite values give "NAN", "INF" and "-INF".
std::string FloatToStr(double value);
std::string IntToStr(long long value);

// Strict conversions: decimal only, the whole text must convert (leading and
// trailing blanks allowed as the class library allows them); false otherwise.
// A value beyond the type's range does not convert; `value` is left alone on
// failure.
bool TryStrToFloat(std::string_view text, double& value);
// True when `value` written with 15 significant digits ("%.14E", as the
// program's files store reals) reads back as a number: finite, and not so
// close to the largest double that the digits round past it.
bool ReadsBackAsReal(double value);
// The largest magnitude whose 15 digits read back (1.79769313486231E+308).
inline constexpr double kLargestReadBackReal = 1.79769313486231e308;
// A real of the program's files: TryStrToFloat, except that a number so
// close to the largest double that 15 digits would write it past the largest
// (up to 1.79769313486232E+308, which itself overflows) is taken as
// kLargestReadBackReal with its sign, so that what is read can be written
// and read again. Numbers beyond that still do not convert.
bool TryStrToStoredReal(std::string_view text, double& value);
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, long long& value);

// Throwing forms for code that mirrors the class library's conversion errors.
// Derives from std::exception so that the application's error report catches it.
struct ConvertError : std::runtime_error {
    explicit ConvertError(std::string text) : std::runtime_error(text), message(std::move(text)) {}
    std::string message; // "'text' is not a valid floating point value" etc.
};
double StrToFloat(std::string_view text);
int StrToInt(std::string_view text);

} // namespace platform
