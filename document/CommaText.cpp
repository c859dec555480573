#include "document/CommaText.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tarvo {

namespace {
bool isBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}
// Characters that end an unquoted item: the blanks (codes 1 to 32) and the comma.
constexpr auto kEndsItem = [] {
    std::array<bool, 256> ends{};
    for (int c = 1; c <= 32; ++c)
        ends[static_cast<size_t>(c)] = true;
    ends[static_cast<unsigned char>(',')] = true;
    return ends;
}();

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr uint64_t kEightSpaces = kOnes * ' ';
uint64_t load8(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}
// True when some byte of x is below 33 or a comma (exact as a test of
// whether there is one; which one is left to the table).
bool mayEndItem(uint64_t x) {
    const uint64_t below33 = (x - kOnes * 33) & ~x & kHighs;
    const uint64_t commas = x ^ (kOnes * ',');
    return (below33 | ((commas - kOnes) & ~commas & kHighs)) != 0;
}

} // namespace

bool ReadsAsEndItem(std::string_view item) {
    return item.size() == 4 && item[0] == '$' && (item[1] | 0x20) == 'e' &&
           (item[2] | 0x20) == 'n' && (item[3] | 0x20) == 'd';
}

std::vector<std::string> SplitCommaText(std::string_view line, char quote, bool breakCodes) {
    std::vector<std::string_view> views;
    std::string scratch;
    SplitCommaViews(line, views, scratch, quote, breakCodes);
    return {views.begin(), views.end()};
}

void SplitCommaViews(std::string_view line, std::vector<std::string_view>& items,
                     std::string& scratch, char quote, bool breakCodes) {
    items.clear();
    scratch.clear();
    // Unquoted items never take more room than the line: views into the
    // scratch stay valid while it fills.
    scratch.reserve(line.size());
    size_t i = 0;
    const size_t n = line.size();
    auto skipBlanks = [&] {
        // Eight blanks (code 32) at a time, as the fields' padding mostly is.
        while (i + 8 <= n && load8(line.data() + i) == kEightSpaces)
            i += 8;
        while (i < n && isBlank(line[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        if (line[i] == quote) {
            // With break codes, a quoted item is one or more quoted pieces;
            // pieces joined by \n and \r codes hold the line breaks of the text.
            const size_t at = scratch.size();
            bool inScratch = false;
            for (;;) {
                const size_t start = ++i;
                bool doubled = false;
                size_t end = n;
                while (i < n) {
                    if (line[i] == quote) {
                        if (i + 1 < n && line[i + 1] == quote) {
                            doubled = true;
                            i += 2;
                            continue;
                        }
                        end = i++; // closing quote
                        break;
                    }
                    ++i;
                }
                if (end == n) end = i;
                size_t breaks = i;
                while (breakCodes && breaks + 1 < n && line[breaks] == '\\' &&
                       (line[breaks + 1] == 'n' || line[breaks + 1] == 'r'))
                    breaks += 2;
                const bool continues = breaks > i && breaks < n && line[breaks] == quote;
                if (!inScratch && !doubled && !continues) {
                    items.push_back(line.substr(start, end - start));
                    break;
                }
                inScratch = true;
                for (size_t k = start; k < end; ++k) {
                    scratch += line[k];
                    if (line[k] == quote) ++k;
                }
                if (!continues) break;
                for (size_t k = i; k < breaks; k += 2)
                    scratch += line[k + 1] == 'n' ? '\n' : '\r';
                i = breaks;
            }
            if (inScratch) items.emplace_back(scratch.data() + at, scratch.size() - at);
        } else {
            const size_t start = i;
            // Eight bytes at a time while none of them is below 33 (a blank
            // or a zero byte) or a comma; the table decides the rest.
            while (i + 8 <= n && !mayEndItem(load8(line.data() + i)))
                i += 8;
            while (i < n && !kEndsItem[static_cast<unsigned char>(line[i])])
                ++i;
            items.push_back(line.substr(start, i - start));
        }
        skipBlanks();
        if (i < n && line[i] == ',') {
            if (i + 1 == n) {
                items.emplace_back();
                ++i;
                break;
            }
            ++i;
            skipBlanks();
        }
    }
}

namespace {
std::string quoteItem(std::string_view item, char quote, bool documentRules) {
    bool needs = documentRules && ReadsAsEndItem(item);
    for (char c : item) {
        if (isBlank(c) || c == quote || c == ',') {
            needs = true;
            break;
        }
    }
    if (!needs) return std::string(item);
    std::string out;
    out.reserve(item.size() + 2);
    out += quote;
    bool inBreaks = false;
    for (char c : item) {
        if (documentRules && (c == '\n' || c == '\r')) {
            if (!inBreaks) out += quote;
            inBreaks = true;
            out += '\\';
            out += c == '\n' ? 'n' : 'r';
            continue;
        }
        if (inBreaks) out += quote;
        inBreaks = false;
        out += c;
        if (c == quote) out += quote;
    }
    if (inBreaks) out += quote;
    out += quote;
    return out;
}

std::string joinItems(const std::vector<std::string>& items, char quote, bool documentRules) {
    if (items.size() == 1 && items[0].empty()) return std::string(2, quote);
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += ',';
        out += quoteItem(items[k], quote, documentRules);
    }
    return out;
}
} // namespace

std::string QuoteCommaItem(std::string_view item, char quote) {
    return quoteItem(item, quote, false);
}

std::string QuoteDocumentItem(std::string_view item, char quote) {
    // An item reading as the end line is quoted too: a section's reader ends
    // the section only at an unquoted one. A line break cannot stand inside a
    // line: the quoted piece is closed, the breaks follow as \n and \r, and
    // the next piece opens.
    return quoteItem(item, quote, true);
}

std::string JoinDocumentItems(const std::vector<std::string>& items, char quote) {
    return joinItems(items, quote, true);
}

bool StartsWithEndItem(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    size_t end = i;
    while (end < line.size() && !kEndsItem[static_cast<unsigned char>(line[end])])
        ++end;
    return ReadsAsEndItem(line.substr(i, end - i));
}

std::string JoinCommaText(const std::vector<std::string>& items, char quote) {
    return joinItems(items, quote, false);
}

} // namespace tarvo
