#pragma once
// Reading the maker's archive page: which setup archive is the newest, and how
// its number is shown. Plain text handling, no network and no widgets.
#include <string>
#include <string_view>

namespace tarvo {

// Link prefix of a setup archive on the archive page (31 characters).
inline constexpr std::string_view kSetupLinkKey = "<a href=\"Resources/Tarvo_Setup_";

// The number text of the highest setup archive linked from `pageSource`, or
// empty when there is none. Keys and ".zip" are matched without regard to case;
// only links whose text between the key and ".zip" (within 100 characters) is
// 1 to 9 decimal digits count, numbers of 0 or less never win, and among equal
// numbers the first link wins. Anything else on the page is skipped.
std::string LatestSetupVersion(std::string_view pageSource);

// True when `text` is 1 to 9 decimal digits and nothing else: the only form a
// version may take before it goes into an address.
bool IsVersionDigits(std::string_view text);

// "%d.%d.%d(%02d)" of a version number major*1000000 + minor*10000 +
// release*100 + build.
std::string UpdateVersionText(int version);

// The maker's web site used when the settings name none.
inline constexpr std::string_view kDefaultSiteAddress = "https://www.orvik.example/tarvo/";

// The site address as the pages are built from it: an absolute http or https
// address with a host, ending with "/", without query or fragment. Returns an
// empty text for anything else (a page is then never fetched).
std::string NormalizeSiteAddress(std::string_view address);

} // namespace tarvo
