#pragma once
// The screen's default proportional font families, for built-in settings
// that name a font. Core code asks here; the Qt side installs the families
// the platform really has (platform/ui/UiThread.h). Until then the
// fontconfig aliases "Sans Serif" and "Serif" stand for them.
#include <string>

namespace platform {

struct ScreenFontFaces {
    std::string sansSerif = "Sans Serif";
    std::string serif = "Serif";
};

void setScreenFontFaces(const ScreenFontFaces& faces);
ScreenFontFaces screenFontFaces();

// PostScript's standard names of the matching fonts.
inline constexpr const char* kPostScriptSansSerif = "Helvetica";
inline constexpr const char* kPostScriptSerif = "Times-Roman";

} // namespace platform
