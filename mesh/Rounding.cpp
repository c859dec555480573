#include "mesh/Rounding.h"

#include <cmath>
#include <locale>
#include <string>
#include <unordered_map>
#include <utility>

double round45(double x, int n) {
    if (!std::isfinite(x)) return x;
    const double ax = std::fabs(x);
    if (std::pow(10.0, 1 - n) > ax) return 0.0;
    const double sign = x > 0 ? 1.0 : -1.0;
    // Scale so that n significant digits lie left of the decimal point.
    const int k = n - 1 - static_cast<int>(std::floor(std::log10(ax)));
    // Beyond double precision there is nothing left to round.
    if (k > 300 || n > 17) return x;
    if (k >= 0) {
        const double m = std::pow(10.0, k);
        return sign * std::floor(ax * m + 0.5) / m;
    }
    const double m = std::pow(10.0, -k);
    return sign * std::floor(ax / m + 0.5) * m;
}

namespace {

// 1-based heapsort of idx by a "less" relation on its values.
template <class Less> void heapSort(std::vector<int>& idx, Less less) {
    const int n = static_cast<int>(idx.size());
    if (n <= 1) return;
    int l = n / 2 + 1;
    int ir = n;
    for (;;) {
        int rra;
        if (l > 1) {
            rra = idx[--l - 1];
        } else {
            rra = idx[ir - 1];
            idx[ir - 1] = idx[0];
            if (--ir == 1) {
                idx[0] = rra;
                break;
            }
        }
        int i = l;
        int j = l + l;
        while (j <= ir) {
            if (j < ir && less(idx[j - 1], idx[j])) ++j;
            if (less(rra, idx[j - 1])) {
                idx[i - 1] = idx[j - 1];
                i = j;
                j += j;
            } else {
                j = ir + 1;
            }
        }
        idx[i - 1] = rra;
    }
}

// Decodes one UTF-8 sequence; a malformed byte stands for itself.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t v = c;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        v = c & 0x07;
    }
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        v = (v << 6) | (d & 0x3F);
    }
    i += 1 + extra;
    return v;
}

const std::ctype<wchar_t>& foldFacet() {
    static const std::locale loc = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (...) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(loc);
}

char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<char32_t>(foldFacet().tolower(static_cast<wchar_t>(c)));
}

std::wstring foldedText(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(static_cast<wchar_t>(fold(nextCodePoint(s, i))));
    return out;
}

// The user's locale, whose collation orders text as the user expects
// ("Ärger" between "apple" and "Zebra" in German or English). Looked up for
// each sort, so it follows the environment; the C locale, and a locale this
// system does not have, order by code points.
std::locale userLocale() {
    try {
        return std::locale("");
    } catch (...) {
        return std::locale::classic();
    }
}

// Case-folded texts compared under a collation; texts that it holds equal
// fall back to code points, so that the order is total.
int compareFolded(const std::collate<wchar_t>& collation, const std::wstring& a,
                  const std::wstring& b) {
    const int byLocale =
        collation.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    if (byLocale != 0) return byLocale < 0 ? -1 : 1;
    const int byCode = a.compare(b);
    return byCode < 0 ? -1 : (byCode > 0 ? 1 : 0);
}

} // namespace

int compareTextNoCase(const std::string& a, const std::string& b) {
    const std::locale user = userLocale();
    return compareFolded(std::use_facet<std::collate<wchar_t>>(user), foldedText(a), foldedText(b));
}

void hsort(std::vector<int>& idx, const double* keys, double dir) {
    heapSort(idx, [&](int a, int b) { return keys[a] * dir < keys[b] * dir; });
}

void hsort(std::vector<int>& idx, const std::string* keys, double dir) {
    if (idx.size() <= 1) return;
    const int sign = dir > 0 ? 1 : -1;
    const std::locale user = userLocale();
    const auto& collation = std::use_facet<std::collate<wchar_t>>(user);
    // Each key is folded once, not once per comparison.
    std::unordered_map<int, std::wstring> folded;
    for (int k : idx)
        if (!folded.count(k)) folded.emplace(k, foldedText(keys[k]));
    heapSort(idx, [&](int a, int b) {
        return compareFolded(collation, folded.at(a), folded.at(b)) * sign < 0;
    });
}

void bsort(std::vector<int>& idx, const double* keys, double dir) {
    const size_t n = idx.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (keys[idx[i]] * dir > keys[idx[j]] * dir) std::swap(idx[i], idx[j]);
}
