// Arbitrary bytes as the user's settings file, read as the main window reads
// it at start-up. Whatever is read gives a usable window rectangle, and what
// the preference dialog then writes (with the placement) reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/Settings.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkSame(const RSettings& a, const RSettings& b) {
    check(a.treeRootFolder == b.treeRootFolder);
    check(a.thumbnailSortType == b.thumbnailSortType);
    check(a.fitWindow == b.fitWindow);
    if (a.fitWindow == 0) check(a.startupRatio == b.startupRatio);
    for (size_t i = 0; i < 4; ++i) {
        check(a.plotFonts[i].Italic == b.plotFonts[i].Italic);
        check(a.plotFonts[i].Weight == b.plotFonts[i].Weight);
        check(a.plotFonts[i].FaceName == b.plotFonts[i].FaceName);
        check(a.plotFonts[i].PSFont == b.plotFonts[i].PSFont);
    }
    for (size_t i = 2; i < 4; ++i) {
        check(a.plotPens[i].Width == b.plotPens[i].Width);
        check(a.plotPens[i].Color == b.plotPens[i].Color);
    }
    check(a.plotLineWidth == b.plotLineWidth);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RUserSettingsStore store(fuzzfolder::write("Tarvo.ini", data, size));
    RSettings read;
    read.ResetPenFont();
    const RWindowPlacement placement = read.ReadSettings(store);
    check(read.startupRatio == read.startupRatio); // never NaN
    RWindowRect rect;
    if (PlacementRect(placement, 1280, 1024, rect)) {
        check(placement.mode >= 0 && placement.mode <= 2);
        check(rect.width >= 0 || placement.mode == 2);
    }

    // Written anew with a placement, everything reads back as it was read.
    const std::string again = fuzzfolder::path("again.ini");
    std::remove(again.c_str());
    RUserSettingsStore out(again);
    check(WriteWindowPlacement(out, 0, 10, 20, 300, 200));
    check(read.WritePreferences(out));
    RSettings back;
    back.ResetPenFont();
    const RWindowPlacement p2 = back.ReadSettings(out);
    check(p2.mode == 2 && p2.left == 10 && p2.top == 20 && p2.right == 310 && p2.bottom == 220);
    checkSame(read, back);
    return 0;
}
