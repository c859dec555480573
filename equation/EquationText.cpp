/*
 * Folds case, trims blanks, converts number texts and formats the fields of messages. Nothing here
 * keeps state between calls. Case folding in names and comparisons goes through upper, and trim
 * cuts the left end itself, then leaves the right end to trimRight.
 */
#include "equation/EquationText.h"

#include "platform/NumberFormat.h"

namespace eqtext {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = upper(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string trimRight(std::string_view s) {
    size_t n = s.size();
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
    // pass the test and be trimmed.
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32)
        --n;
    return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    return trimRight(s.substr(b));
}

bool convertNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    std::string t(text);
    for (auto& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    return platform::TryStrToFloat(t, value);
}

std::string formatInt(long long value, int width, bool zeroPad) {
    return platform::Format(zeroPad ? "%0*lld" : "%*lld", width, value);
}

std::string formatE(double value, int width, int precision) {
    return platform::Format("%*.*E", width, precision, value);
}

std::string echo(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // With limit 200 and a two-byte character at bytes 199 and 200, text[200] is a continuation
    // byte, so cut drops to 199 and the character is left out whole.
    size_t cut = limit;
    // Not inside a UTF-8 sequence: back off over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + " ... (" + std::to_string(text.size()) +
           " characters in all)";
}

} // namespace eqtext
