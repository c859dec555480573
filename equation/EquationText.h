#pragma once
// Small text helpers of the equation language: case-insensitive names,
// locale-free number conversion and the fixed printf-style fields of its
// messages and listing.
#include <cstddef>
#include <string>
#include <string_view>

namespace eqtext {

// Names compare upper-cased; only ASCII letters have case here.
char upper(char c);
std::string upperCase(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// White space of a statement: characters 1 to 32.
inline bool isBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}
std::string trimRight(std::string_view s);
std::string trim(std::string_view s);

// A number text as the lexer cuts it ("1.5D-3", ".5", "3.E2") to a double,
// "D"/"d" read as "E", "." as the decimal point whatever the locale. The whole
// text must convert; a value too large for a double does not, one too small
// becomes 0 (or a denormal).
bool convertNumber(std::string_view text, double& value);

// "%<width>d", or "%0<width>d" with zeroPad (C locale).
std::string formatInt(long long value, int width, bool zeroPad);
// "%<width>.<precision>E" (C locale)
std::string formatE(double value, int width, int precision);

// Input echoed in a message: at most `limit` bytes of it (cut at a character
// boundary), followed by how long the whole text was when it is longer.
inline constexpr size_t kEchoLimit = 200;
std::string echo(std::string_view text, size_t limit = kEchoLimit);

} // namespace eqtext
