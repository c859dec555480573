#include "document/CommaText.h"

#include <array>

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

} // namespace

std::vector<std::string> SplitCommaText(std::string_view line, char quote) {
    std::vector<std::string_view> views;
    std::string scratch;
    SplitCommaViews(line, views, scratch, quote);
    return {views.begin(), views.end()};
}

void SplitCommaViews(std::string_view line, std::vector<std::string_view>& items,
                     std::string& scratch, char quote) {
    items.clear();
    scratch.clear();
    // Unquoted items never take more room than the line: views into the
    // scratch stay valid while it fills.
    scratch.reserve(line.size());
    size_t i = 0;
    const size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(line[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        if (line[i] == quote) {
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
            if (!doubled) {
                items.push_back(line.substr(start, end - start));
            } else {
                const size_t at = scratch.size();
                for (size_t k = start; k < end; ++k) {
                    scratch += line[k];
                    if (line[k] == quote) ++k;
                }
                items.emplace_back(scratch.data() + at, scratch.size() - at);
            }
        } else {
            const size_t start = i;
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

std::string QuoteCommaItem(std::string_view item, char quote) {
    bool needs = false;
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
    for (char c : item) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string JoinCommaText(const std::vector<std::string>& items, char quote) {
    if (items.size() == 1 && items[0].empty()) return std::string(2, quote);
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += ',';
        out += QuoteCommaItem(items[k], quote);
    }
    return out;
}

} // namespace tarvo
