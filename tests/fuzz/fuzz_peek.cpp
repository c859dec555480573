// Arbitrary bytes through the browser's partial document reader: every result
// is one of its codes, and a drawing it accepts names only points it holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/DocumentPeek.h"

namespace {

// The reader takes a path: each input goes through one private file.
const std::string& inputPath() {
    static const std::string path = [] {
        std::string pattern = std::string(P_tmpdir) + "/tarvo-fuzz-peek-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) std::abort();
        close(fd);
        return pattern;
    }();
    return path;
}

struct RemoveInput {
    ~RemoveInput() { std::remove(inputPath().c_str()); }
} removeInput;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    STVLInfo info;
    std::vector<SPrevPoint> points;
    std::vector<SPrevSegment> segments;
    const int code = peekfile(info, points, segments, inputPath());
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
