/*
 * Text and number helpers: ASCII case folding, blank trimming, strict number reading and
 * fixed-width number output. The functions share no state and need no order of calls; trim builds
 * on trimRight, and upperCase and equalsNoCase build on upper. Numbers go through from_chars and
 * to_chars, so the locale does not affect the decimal point.
 */
#include "equation/eqtext.h"

#include <charconv>
#include <cmath>

namespace eqtext {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = upper(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Cuts every trailing byte up to 32, control characters included. The unsigned cast matters: bytes
// from 128 up, as in UTF-8 text, could otherwise be negative and be cut as blanks.
std::string trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
    return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
    return trimRight(s.substr(b));
}

// Succeeds only if the whole text is a number, with no blanks around it. value is written only
// when the result is true.
bool convertNumber(std::string_view text, double& value) {
    if (text.empty() || text.size() > 4096) return false;
    std::string t(text);
    // A D exponent counts as E: 1.5D3 is read as 1.5E3 and gives 1500.
    for (auto& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    double v = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ptr != last) return false;
    if (ec == std::errc()) {
        value = v;
        return true;
    }
    if (ec != std::errc::result_out_of_range) return false;
    // Out of range: tell underflow (becomes 0) from overflow by the decimal
    // exponent of the first significant digit.
    long long exponent = 0;
    size_t i = 0;
    long long intDigits = 0;
    bool seenSignificant = false;
    long long leadingFractionZeros = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (t[i] != '0') seenSignificant = true;
        if (seenSignificant) ++intDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (seenSignificant) continue;
            if (t[i] == '0') {
                ++leadingFractionZeros;
            } else {
                seenSignificant = true;
            }
        }
    }
    if (i < t.size() && t[i] == 'E') {
        long long e = 0;
        // from_chars takes a minus sign but no plus, so a plus is stepped over. An exponent too
        // long for long long becomes a million of its sign, which outweighs the at most 4096
        // characters let in above.
        const auto r = std::from_chars(t.data() + i + 1 + (t[i + 1] == '+'), last, e);
        if (r.ec != std::errc()) e = (t[i + 1] == '-') ? -1000000 : 1000000;
        exponent = e;
    }
    // 123E400 gives 3 + 400 = 403 and is refused; 0.001E-400 gives -400 - 2 = -402 and becomes 0.
    const long long magnitude = intDigits > 0 ? intDigits + exponent
                                              : exponent - leadingFractionZeros;
    if (magnitude <= 0) {
        value = 0.0;
        return true;
    }
    return false;
}

std::string formatInt(long long value, int width, bool zeroPad) {
    char buf[32];
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    (void)ec;
    std::string digits(buf, end);
    std::string out;
    const int len = static_cast<int>(digits.size()) + (negative ? 1 : 0);
    // The sign goes before zeros but after blanks: -5 at width 4 gives -005 or, without zeroPad,
    // two blanks and -5. Longer numbers are not cut.
    if (zeroPad) {
        if (negative) out += '-';
        if (len < width) out.append(static_cast<size_t>(width - len), '0');
    } else {
        if (len < width) out.append(static_cast<size_t>(width - len), ' ');
        if (negative) out += '-';
    }
    out += digits;
    return out;
}

std::string formatE(double value, int width, int precision) {
    std::string out;
    if (std::isnan(value)) {
        out = std::signbit(value) ? "-NAN" : "NAN";
    } else if (std::isinf(value)) {
        out = value < 0 ? "-INF" : "INF";
    } else {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                       precision);
        (void)ec;
        out.assign(buf, end);
        for (auto& c : out)
            if (c == 'e') c = 'E';
    }
    // 1500 with precision 2 is 1.50E+03, 8 characters, so width 10 puts two blanks in front.
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    return out;
}

} // namespace eqtext
