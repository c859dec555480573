/*
 * Cuts one token per call out of UTF-8 text. getToken chooses by the first character: a letter
 * starts an identifier that letterAt extends, a digit or a dot before a digit goes to getNumber,
 * and the rest is matched as an operator or a single character. A caller walks a text by passing
 * each returned position back in, until -1 comes. The only state kept between calls is the
 * character classification that unicodeCtype looks up once.
 */
#include "equation/Lexer.h"

#include <locale>

namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Decodes one UTF-8 character at `pos`. Returns its byte length (1 for a
// malformed byte, which then stands for itself) and the code point.
int decodeUtf8(const std::string& text, size_t pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        cp = 0xFFFD;
        return 1;
    }
    // A sequence cut off by the end of the text counts as one malformed byte, which also keeps the
    // loop below inside the string.
    if (pos + len > text.size()) {
        cp = 0xFFFD;
        return 1;
    }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 0x03 and gives (0x03 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

// Unicode classification from the C.UTF-8 locale, chosen explicitly so that
// the process locale never changes what an identifier is.
const std::ctype<wchar_t>* unicodeCtype() {
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        for (const char* name : {"C.UTF-8", "C.utf8"}) {
            try {
                // The locale is static because it owns the facet whose address is returned. If its
                // constructor throws, the static stays uninitialized, so the next pass of the loop
                // tries again with the other name.
                static const std::locale loc(name);
                return &std::use_facet<std::ctype<wchar_t>>(loc);
            } catch (...) {
            }
        }
        return nullptr;
    }();
    return facet;
}

bool isUnicodeLetter(char32_t cp, bool orDigit) {
    // decodeUtf8 reports malformed bytes as U+FFFD, so this keeps them out of identifiers even
    // when no classification data is there.
    if (cp == 0xFFFD) return false;
    if (const auto* ct = unicodeCtype()) {
        const auto mask = orDigit ? std::ctype_base::alnum : std::ctype_base::alpha;
        return ct->is(mask, static_cast<wchar_t>(cp));
    }
    // Without classification data every character beyond Latin-1 counts as a
    // letter; in Latin-1 the letters are known.
    if (cp >= 0x100) return true;
    // From 0xC0 up, Latin-1 has just two characters that are not letters: the multiplication sign
    // 0xD7 and the division sign 0xF7.
    return cp >= 0xC0 && cp != 0xD7 && cp != 0xF7;
}

// A letter (ASCII or Unicode) at pos: its byte length, else 0.
int letterAt(const std::string& text, size_t pos, bool orDigitOrUnderscore) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        if (isAsciiLetter(c)) return 1;
        if (orDigitOrUnderscore && (isDigit(c) || c == '_')) return 1;
        return 0;
    }
    char32_t cp = 0;
    const int len = decodeUtf8(text, pos, cp);
    return isUnicodeLetter(cp, orDigitOrUnderscore) ? len : 0;
}

} // namespace

// Scans a run of digits, then calls itself for what follows, with the flags telling which parts
// are already behind it. Each call sets `code` anew, so the deepest one decides. "1.5D-3" scans
// "1", then "5" with inFraction set, then "3" with both flags set, and returns 6 with kReal.
int getNumber(const std::string& text, int pos, int& code, int inFraction, int inExponent) {
    const int n = static_cast<int>(text.size());
    code = inFraction ? tokencode::kReal : tokencode::kInteger;
    int p = pos;
    while (p < n && isDigit(static_cast<unsigned char>(text[p])))
        ++p;
    if (p >= n) return p;
    const char c = text[p];
    // Only one exponent is taken: "1E2E3" gives the number "1E2", and "E3" is left to become an
    // identifier.
    if ((c == 'D' || c == 'E' || c == 'd' || c == 'e') && !inExponent && p + 1 < n) {
        const char next = text[p + 1];
        if (isDigit(static_cast<unsigned char>(next))) {
            return getNumber(text, p + 1, code, 1, 1);
        }
        if (next == '+' || next == '-') {
            if (p + 2 >= n) return p + 1; // the letter stays, the sign does not
            return getNumber(text, p + 2, code, 1, 1);
        }
        // A letter with neither digit nor sign behind it is no exponent: "2EX" gives the integer
        // "2", and the next token is "EX".
        return p;
    }
    if (c == '.') {
        if (!inFraction && !inExponent) {
            if (p + 1 < n) return getNumber(text, p + 1, code, 1, 0);
            return p + 1;
        }
        return p + 1;
    }
    return p;
}

int getToken(const std::string& text, int pos, std::string& token, int& code) {
    token.clear();
    code = tokencode::kOther;
    const int n = static_cast<int>(text.size());
    if (pos < 0 || pos >= n) return -1;
    const auto c = static_cast<unsigned char>(text[pos]);
    int end = pos + 1;
    auto nextIs = [&](char want) { return pos + 1 < n && text[pos + 1] == want; };

    if (const int len = letterAt(text, pos, false)) {
        end = pos + len;
        while (end < n) {
            const int more = letterAt(text, end, true);
            if (more == 0) break;
            end += more;
        }
        code = tokencode::kIdentifier;
    } else if (isDigit(c) ||
               (c == '.' && pos + 1 < n && isDigit(static_cast<unsigned char>(text[pos + 1])))) {
        // A dot gets here only with a digit behind it; any other dot falls to the switch and stays
        // kOther.
        end = getNumber(text, pos, code, 0, 0);
    } else {
        switch (c) {
        case '*':
            // Two-character operators are tried before their one-character beginnings. The
            // characters must touch: "* *" gives two kTimes tokens with a blank between them.
            if (nextIs('*')) {
                end = pos + 2;
                code = tokencode::kPower;
            } else {
                code = tokencode::kTimes;
            }
            break;
        case '<':
            if (nextIs('=')) {
                end = pos + 2;
                code = tokencode::kLessEqual;
            } else if (nextIs('>')) {
                end = pos + 2;
                code = tokencode::kNotEqual;
            } else {
                code = tokencode::kLess;
            }
            break;
        case '=':
            if (nextIs('>')) {
                end = pos + 2;
                code = tokencode::kGreaterEqual;
            } else if (nextIs('<')) {
                end = pos + 2;
                code = tokencode::kLessEqual;
            } else {
                code = tokencode::kEqual;
            }
            break;
        case '>':
            if (nextIs('=')) {
                end = pos + 2;
                code = tokencode::kGreaterEqual;
            } else if (nextIs('<')) {
                end = pos + 2;
                code = tokencode::kNotEqual;
            } else {
                code = tokencode::kGreater;
            }
            break;
        case '+':
            code = tokencode::kPlus;
            break;
        case '-':
            code = tokencode::kMinus;
            break;
        case '/':
            code = tokencode::kDivide;
            break;
        case '^':
            code = tokencode::kIntPower;
            break;
        case '~':
            code = tokencode::kNear;
            break;
        default:
            // A character that is no letter is taken with all its bytes, so the degree sign C2 B0
            // is one token of two bytes. A malformed byte has length 1, so the position still
            // moves forward.
            if (c >= 0x80) {
                char32_t cp = 0;
                end = pos + decodeUtf8(text, pos, cp);
            }
            break;
        }
    }
    token.assign(text, pos, end - pos);
    return end;
}
