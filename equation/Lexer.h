#pragma once
// Tokens of the equation language. Shared by the compiler, the run road's
// boundary-value parser and the equation editor's whole-word replace.
#include <string>

namespace tokencode {
constexpr int kOther = 1000;      // any other single character (blank included)
constexpr int kIdentifier = 1001; // letter { letter | digit | '_' }
constexpr int kInteger = 1002;
constexpr int kReal = 1003;
constexpr int kPlus = 1021;
constexpr int kMinus = 1022;
constexpr int kTimes = 1023;
constexpr int kDivide = 1024;
constexpr int kPower = 1025;    // "**"
constexpr int kIntPower = 1026; // "^"
constexpr int kEqual = 1027;
constexpr int kGreater = 1028;
constexpr int kGreaterEqual = 1029; // ">=" or "=>"
constexpr int kLess = 1030;
constexpr int kLessEqual = 1031; // "<=" or "=<"
constexpr int kNotEqual = 1032;  // "<>" or "><"
constexpr int kNear = 1033;      // "~"
} // namespace tokencode

// Cuts the token that starts at byte `pos` of the UTF-8 `text`. Returns the
// position after it, or -1 (empty token, code 1000) when `pos` is at or past
// the end. Nothing is skipped: a blank is a token of its own. A character
// outside ASCII is never split: it is a letter of an identifier when it is a
// Unicode letter or digit, otherwise a code-1000 token of all its bytes.
int getToken(const std::string& text, int pos, std::string& token, int& code);

// Scans a number from `pos`; returns the position after it. `code` becomes
// 1002 (integer) or 1003 (fraction or exponent scanned). getToken calls it
// with both flags 0; it calls itself for the fraction and the exponent.
int getNumber(const std::string& text, int pos, int& code, int inFraction, int inExponent);
