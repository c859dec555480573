/*
 * Turns numbers into text and back without letting the process locale change the decimal point.
 * Code that needs printf goes through VFormat, which puts the calling thread in a shared C locale
 * for the length of the call, while the to_chars and from_chars paths need no switch because they
 * ignore locales. Reading starts with a syntax check of the file's own, so the library parsers see
 * nothing but plain decimal text, and results are stored on success alone. TryStrToStoredReal and
 * ReadsBackAsReal join the two directions: a real is accepted in a form whose 15 written digits
 * can be parsed again.
 */
#include "platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

namespace platform {

namespace {

// One C locale for the whole process; uselocale() makes it the calling
// thread's locale only for the duration of a conversion.
locale_t cLocale() {
    // Made once, on first use, and kept until the process ends. newlocale() may give null, so
    // callers test the result before using it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

class ScopedCLocale {
public:
    // uselocale() returns the locale it replaced, which is non-null on success, so null here means
    // that no switch took place and the destructor has nothing to restore.
    ScopedCLocale() : previous_(cLocale() ? uselocale(cLocale()) : nullptr) {}
    ~ScopedCLocale() {
        if (previous_) uselocale(previous_);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's text, empty when there is nothing but blanks. Line ends
// are not trimmed, so "5\n" later fails as a number.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Decimal number syntax: [sign] digits [. [digits]] | [sign] . digits, then an
// optional exponent e/E [sign] digits.
bool isDecimalFloat(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "+"
    // fail. Words such as "inf" and hexadecimal forms, which strtod would take, stop here too.
    size_t mantissaDigits = 0;
    while (i < n && isDigit(s[i]))
        ++i, ++mantissaDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(s[i]))
            ++i, ++expDigits;
        // An exponent letter needs digits after it: "1E" and "1E+" are refused.
        if (expDigits == 0) return false;
    }
    return i == n;
}

template <typename T> bool parseDecimalInt(std::string_view text, T& value) {
    std::string_view s = trimBlanks(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    // Too few digits to overflow: no range check per digit.
    if (s.size() - i <= static_cast<size_t>(std::numeric_limits<T>::digits10)) {
        T small = 0;
        for (; i < s.size(); ++i) {
            if (!isDigit(s[i])) return false;
            small = static_cast<T>(small * 10 + (s[i] - '0'));
        }
        value = negative ? static_cast<T>(-small) : small;
        return true;
    }
    // Accumulate negatively so that the minimum value converts too.
    T acc = 0;
    constexpr T lowest = std::numeric_limits<T>::min();
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return false;
        T digit = static_cast<T>(s[i] - '0');
        // Tests before multiplying, since signed overflow is undefined. The division truncates
        // toward zero, which gives the exact bound: for a 32-bit int and acc -214748364, digit 8
        // gives the bound -214748364 and passes, digit 9 gives -214748363 and is refused.
        if (acc < (lowest + digit) / 10) return false;
        acc = static_cast<T>(acc * 10 - digit);
    }
    if (!negative) {
        // The minimum has no positive counterpart: "2147483648" ends here for a 32-bit int,
        // "-2147483648" does not.
        if (acc == lowest) return false;
        acc = static_cast<T>(-acc);
    }
    value = acc;
    return true;
}

} // namespace

std::string VFormat(const char* fmt, va_list args) {
    ScopedCLocale inC;
    char small[256];
    va_list copy;
    // A va_list can be walked only once, so each pass formats from its own copy of args.
    va_copy(copy, args);
    int len = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (len < 0) return {};
    // vsnprintf returns the full length even when it cut the text. A length of 255 still fits
    // beside the terminator; 256 needs the second pass with an exact buffer.
    if (static_cast<size_t>(len) < sizeof small)
        return std::string(small, static_cast<size_t>(len));
    std::vector<char> big(static_cast<size_t>(len) + 1);
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    return std::string(big.data(), static_cast<size_t>(len));
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = VFormat(fmt, args);
    va_end(args);
    return out;
}

void AppendExponent(std::string& out, double value, int width, int precision) {
    // These limits keep the result within digits[64]: at precision 30 it takes at most 38
    // characters, sign and three-digit exponent included. Infinities and NaN go to printf because
    // to_chars writes them in lower case.
    if (!std::isfinite(value) || precision < 0 || precision > 30 || width > 60) {
        out += Format("%*.*E", width, precision, value);
        return;
    }
    // to_chars with a precision is printf's "%.*e", correctly rounded from
    // the exact binary value; only the exponent's letter differs.
    char digits[64];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value,
                                         std::chars_format::scientific, precision);
    if (ec != std::errc()) {
        out += Format("%*.*E", width, precision, value);
        return;
    }
    const size_t length = static_cast<size_t>(end - digits);
    for (size_t k = length; k-- > 0;)
        if (digits[k] == 'e') {
            digits[k] = 'E';
            break;
        }
    // Pads on the left as printf does: 1.0 with width 15 and precision 7 is "1.0000000E+00", 13
    // characters, so two blanks come first.
    if (static_cast<size_t>(width) > length) out.append(static_cast<size_t>(width) - length, ' ');
    out.append(digits, length);
}

void AppendInt(std::string& out, long long value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec; // 24 characters hold every long long
    out.append(digits, static_cast<size_t>(end - digits));
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0"; // negative zero too

    // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]x".
    std::string sci = Format("%.14e", value);
    bool negative = sci[0] == '-';
    size_t pos = negative ? 1 : 0;
    std::string digits;
    // Collects the digits without the point and leaves pos on the 'e', from where the exponent is
    // read. 1234.5 gives digits "12345" and exponent 3, and later "1234.5".
    for (; pos < sci.size() && sci[pos] != 'e'; ++pos)
        if (isDigit(sci[pos])) digits += sci[pos];
    int exponent = std::atoi(sci.c_str() + pos + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The exponent is taken after rounding, so 999999999999999.9 has already become
    // 1.00000000000000e+15 and is written "1E15".
    if (exponent < -4 || exponent >= 15) {
        // Exponent form when the fixed form would need more than 15 integer
        // digits, or for values below 1E-4.
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        // 0.00123 has exponent -3 and digits "123": two zeros go after the point.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        size_t intDigits = static_cast<size_t>(exponent) + 1;
        // The trailing zeros stripped above are put back where they hold integer places: 1500 has
        // digits "15" and four integer places.
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return out;
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}

std::string IntField(long long value, int width) {
    std::string digits = std::to_string(value);
    // A value that fills the field makes it longer: 123456 in width 6 takes seven characters, so
    // later columns shift.
    if (width <= 0 || digits.size() >= static_cast<size_t>(width)) return " " + digits;
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The user's pattern never reaches printf itself. A new specification is built from the parts
// recognised here, so it always matches the single double passed with it.
std::string FormatFloatPattern(std::string_view pattern, double value) {
    std::string out;
    bool used = false;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // Try to read "%[flags][width][.precision][l|L]conversion".
        size_t j = i + 1;
        std::string flags;
        while (j < pattern.size() &&
               std::string_view("-+ #0").find(pattern[j]) != std::string_view::npos)
            flags += pattern[j++];
        auto number = [&](int& n) {
            size_t start = j;
            n = 0;
            while (j < pattern.size() && isDigit(pattern[j])) {
                // Stops growing past 100 so that a long digit run cannot overflow n, yet still
                // consumes the digits: "%12345f" leaves 123, capped to 100 below.
                if (n <= 100) n = n * 10 + (pattern[j] - '0');
                ++j;
            }
            return j > start;
        };
        int width = 0, precision = -1;
        number(width);
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            // number() sets 0 before reading, so "%.f" means precision 0, while -1 stays for a
            // pattern without a point and leaves printf its default.
            number(precision);
            if (precision < 0) precision = 0;
        }
        // The length letter is dropped: with "L" printf would expect a long double, but a double
        // is passed.
        if (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'L')) ++j;
        char conv = j < pattern.size() ? pattern[j] : '\0';
        bool isFloat =
            conv != '\0' && std::string_view("eEfFgG").find(conv) != std::string_view::npos;
        if (!isFloat || used) {
            out += '%'; // not ours to interpret: literal text
            // Steps over the "%" alone, so the rest is scanned again as ordinary text: "%g and %g"
            // with 2 gives "2 and %g".
            ++i;
            continue;
        }
        std::string spec = "%" + flags;
        if (width > 0) spec += std::to_string(std::min(width, 100));
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(std::min(precision, 100));
        }
        spec += conv;
        out += Format(spec.c_str(), value);
        used = true;
        i = j + 1;
    }
    return out;
}

bool TryStrToFloat(std::string_view text, double& value) {
    std::string_view s = trimBlanks(text);
    if (!isDecimalFloat(s)) return false;
    // from_chars rounds correctly as strtod does; a value out of its range
    // (an overflow, or an underflow that strtod reads as 0 or a denormal)
    // is left to strtod.
    {
        // from_chars does not accept a leading "+". Reading front() is valid because the syntax
        // check has refused empty text.
        const char* first = s.data() + (s.front() == '+' ? 1 : 0);
        double v = 0;
        const auto [end, ec] =
            std::from_chars(first, s.data() + s.size(), v, std::chars_format::general);
        if (ec == std::errc() && end == s.data() + s.size()) {
            if (std::isinf(v)) return false;
            value = v;
            return true;
        }
    }
    // strtod needs a terminating null, which a string_view does not promise.
    std::string buffer(s);
    errno = 0;
    char* end = nullptr;
    double v =
        cLocale() ? strtod_l(buffer.c_str(), &end, cLocale()) : std::strtod(buffer.c_str(), &end);
    if (end != buffer.c_str() + buffer.size()) return false;
    if (std::isinf(v)) return false; // overflow; underflow gives 0 or a denormal
    value = v;
    return true;
}

bool TryStrToInt(std::string_view text, int& value) {
    return parseDecimalInt(text, value);
}

bool TryStrToInt64(std::string_view text, long long& value) {
    return parseDecimalInt(text, value);
}

double StrToFloat(std::string_view text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

int StrToInt(std::string_view text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

bool TryStrToStoredReal(std::string_view text, double& value) {
    double v = 0;
    if (TryStrToFloat(text, v)) {
        // The largest double would be written 1.79769313486232E+308, which overflows when read, so
        // it is lowered to kLargestReadBackReal here.
        value = ReadsBackAsReal(v) ? v : std::copysign(kLargestReadBackReal, v);
        return true;
    }
    // Past the largest double: read with the wider long double, and taken
    // when 15 digits of a double could have written it.
    std::string_view s = trimBlanks(text);
    // TryStrToFloat fails for bad syntax as well as for overflow; this separates the two.
    if (!isDecimalFloat(s)) return false;
    std::string buffer(s);
    char* end = nullptr;
    const long double wide = cLocale() ? strtold_l(buffer.c_str(), &end, cLocale())
                                       : std::strtold(buffer.c_str(), &end);
    if (end != buffer.c_str() + buffer.size()) return false;
    // Half a step above the 15-digit value 1.79769313486232E+308: text below it is lowered to the
    // limit, while "1.8E308" is refused. Where long double is no wider than double, the value is
    // infinite and is refused too.
    if (!(std::fabs(wide) < 1.797693134862325e308L)) return false;
    value = std::signbit(wide) ? -kLargestReadBackReal : kLargestReadBackReal;
    return true;
}

bool ReadsBackAsReal(double value) {
    if (!std::isfinite(value)) return false;
    // Only the last few doubles below the largest can round up past it.
    if (std::fabs(value) < 1.7976931348623e308) return true;
    double back = 0;
    // Uses the plain TryStrToFloat, since TryStrToStoredReal calls this function and would also
    // accept the overflowing text.
    return TryStrToFloat(Format("%.14E", value), back);
}

} // namespace platform
