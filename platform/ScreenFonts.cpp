/*
 * Keeps one process-wide pair of font family names behind a mutex; the getter returns a copy, so
 * no caller holds a reference into the shared pair.
 */
#include "platform/ScreenFonts.h"

#include <mutex>

namespace platform {

namespace {
std::mutex facesMutex;
ScreenFontFaces& faces() {
    static ScreenFontFaces installed;
    return installed;
}
} // namespace

void setScreenFontFaces(const ScreenFontFaces& f) {
    std::lock_guard<std::mutex> lock(facesMutex);
    ScreenFontFaces& now = faces();
    // An empty name leaves the family already set.
    if (!f.sansSerif.empty()) now.sansSerif = f.sansSerif;
    if (!f.serif.empty()) now.serif = f.serif;
}

ScreenFontFaces screenFontFaces() {
    std::lock_guard<std::mutex> lock(facesMutex);
    return faces();
}

} // namespace platform
