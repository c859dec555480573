#pragma once
// A fast partial read of a project document for the document browser's
// thumbnails: the header, the description, the drawn points and segments and
// the two mesh counts. Everything else in the file is skipped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One project document found in the browsed folder.
struct STVLInfo {
    std::string name;   // file name with extension
    std::string folder; // with trailing separator
    double date = 0;    // last-modified time, seconds since 1970-01-01 UTC
    std::string creatorVersion;
    std::string description; // each line followed by CR LF
    int32_t cells = 0;
    int32_t grids = 0;
    double minX = 1e35;
    double minY = 1e35;
    double maxX = -1e35;
    double maxY = -1e35;
};

// A drawn point of the document being peeked (world coordinates).
struct SPrevPoint {
    double x = 0;
    double y = 0;
};

// A drawn segment of the document being peeked.
struct SPrevSegment {
    int32_t start = 0;
    int32_t end = 0;
    double hx = 0;
    double hy = 0;
    double radius = 0; // 0 straight; the sign gives the side of an arc
    int32_t type = 0;  // 0 inner border, otherwise outline
    int32_t boundaryCode = 0;
};

// Results of peekfile.
enum PeekCode : int {
    peekOK = 0,
    peekCannotOpen = 1,
    peekNotDocument = 2,
    peekTooNew = 3,
    peekReadError = 4,
};

// The header number V as "major.minor.release.build" (1010101 gives 1.1.1.1).
std::string CreatorVersionText(int32_t version);

// Reads the document at `path` into `info` (all but name, folder and date),
// `points` and `segments`. Returns a PeekCode. Every count and index is
// checked: a segment naming a point the document does not hold, more than a
// million points or segments, or a file beyond the reader's size bounds,
// gives 4.
int peekfile(STVLInfo& info, std::vector<SPrevPoint>& points, std::vector<SPrevSegment>& segments,
             const std::string& path);

// One cubic Bezier piece of a drawn arc, in world coordinates.
struct SBezierPiece {
    double x[4];
    double y[4];
};

// The arc from (x1, y1) to (x2, y2) with radius r (sign = side) and handle
// point (hx, hy) as Bezier pieces: one for a central angle up to 90 degrees,
// two through the handle point beyond. Meant for |r| at least half the chord;
// a radius that allows no arc, or arithmetic that leaves the finite range,
// gives the straight piece from start to end.
std::vector<SBezierPiece> ArcBezierPieces(double x1, double y1, double x2, double y2, double r,
                                          double hx, double hy);

// What peekfile made of one document.
struct RPeekResult {
    int code = peekCannotOpen;
    STVLInfo info;
    std::vector<SPrevPoint> points;
    std::vector<SPrevSegment> segments;
};

// Peek results by path, kept while the file's size and modification time stay
// the same, so that a new sort order or a return to a folder reads nothing
// again. Holds at most about `maxRecords` points and segments in all.
class RThumbnailCache {
public:
    explicit RThumbnailCache(size_t maxRecords = 4u << 20) : maxRecords_(maxRecords) {}

    // The peek result of `path`, read when the cache holds none for the
    // file's current size and modification time.
    const RPeekResult& Peek(const std::string& path);

    // How many times a document was actually read.
    size_t ReadCount() const { return reads_; }
    size_t Size() const { return entries_.size(); }
    void Clear();

private:
    struct Entry {
        bool statOK = false;
        uint64_t size = 0;
        int64_t mtime = 0; // nanoseconds
        RPeekResult result;
    };
    std::map<std::string, Entry> entries_;
    size_t records_ = 0;
    size_t reads_ = 0;
    size_t maxRecords_;
};
