/*
 * Finds the newest setup version named in a download page's source, formats version numbers for
 * display and checks a site address before use. The functions share no state and do no network
 * access: callers pass in text, and an empty string means nothing usable was found.
 */
#include "app/ui/UpdateCheck.h"

#include <algorithm>
#include <cctype>

namespace tarvo {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

// The nine-digit limit keeps the value below 1,000,000,000, so std::stol below cannot overflow
// even where long has 32 bits.
bool IsVersionDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string LatestSetupVersion(std::string_view pageSource) {
    const std::string key = upper(kSetupLinkKey);
    // Upper-casing keeps the length, so offsets found in this copy also fit pageSource.
    const std::string page = upper(pageSource);
    const std::string zip = ".ZIP";
    std::string result;
    long best = 0;
    size_t start = 0;
    for (;;) {
        const size_t at = page.find(key, start);
        if (at == std::string::npos) return result;
        const size_t after = at + key.size();
        // Moving on before the checks lets a rejected link continue the loop without finding the
        // same key again.
        start = after;
        // ".zip" must end within the 100 characters after the key.
        const std::string_view window = std::string_view(page).substr(after, 100);
        const size_t q = window.find(zip);
        if (q == std::string_view::npos) continue;
        const std::string_view text = pageSource.substr(after, q);
        if (!IsVersionDigits(text)) continue;
        const long n = std::stol(std::string(text));
        // The comparison is numeric, so "10" beats "9"; equal versions keep the first text, and
        // zero is never returned.
        if (n > best) {
            best = n;
            result = std::string(text);
        }
        start = after + q + zip.size();
    }
}

// Splits off two decimal digits at a time from the right: 12030405 gives "12.3.4(05)".
std::string UpdateVersionText(int version) {
    return std::to_string(version / 1000000) + "." + std::to_string(version / 10000 % 100) + "." +
           std::to_string(version / 100 % 100) + "(" + twoDigits(version % 100) + ")";
}

// The lower-case copy serves only the scheme test; the result keeps the caller's spelling.
std::string NormalizeSiteAddress(std::string_view address) {
    const std::string lower = [&] {
        std::string s(address);
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }();
    size_t schemeEnd = 0;
    if (lower.rfind("http://", 0) == 0)
        schemeEnd = 7;
    else if (lower.rfind("https://", 0) == 0)
        schemeEnd = 8;
    else
        return {};
    for (unsigned char c : address) {
        // No blanks or controls, no query, fragment, credentials or back-slashes.
        if (c <= 32 || c == 127 || c == '?' || c == '#' || c == '@' || c == '\\') return {};
    }
    const size_t hostEnd = address.find('/', schemeEnd);
    const std::string_view host =
        address.substr(schemeEnd, hostEnd == std::string_view::npos ? std::string_view::npos
                                                                    : hostEnd - schemeEnd);
    if (host.empty() || host.front() == ':') return {};
    std::string out(address);
    if (out.back() != '/') out += '/';
    return out;
}

} // namespace tarvo
