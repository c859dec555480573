// Arbitrary bytes through the browser's partial document reader: every result
// is one of its codes, and a drawing it accepts names only points it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/DocumentPeek.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path: each input goes through one file of a
    // private folder that is removed at exit.
    const std::string input = fuzzfolder::write("input.TVL", data, size);

    STVLInfo info;
    std::vector<SPrevPoint> points;
    std::vector<SPrevSegment> segments;
    const int code = peekfile(info, points, segments, input);
    if (code < peekOK || code > peekReadError || code == peekCannotOpen) std::abort();
    if (code != peekOK) return 0;
    for (const SPrevSegment& s : segments)
        if (s.start < 0 || s.end < 0 || size_t(s.start) >= points.size() ||
            size_t(s.end) >= points.size())
            std::abort();
    for (const SPrevPoint& p : points)
        if (p.x < info.minX || p.x > info.maxX || p.y < info.minY || p.y > info.maxY) std::abort();
    if (info.cells < 0 || info.grids < 0) std::abort();
    return 0;
}
