/*
 * Reads just enough of a document to draw its thumbnail and keeps the results by path. peekfile
 * checks the header, then goes from one section keyword to the next, storing points and segments,
 * counting mesh lines and passing over the rest. Its helpers throw PeekStop on bad input, which
 * peekfile catches and turns into its return code. ArcBezierPieces converts a segment's radius and
 * handle point into curves, and RThumbnailCache calls peekfile when a file has no matching entry.
 */
#include "document/DocumentPeek.h"

#include "document/CommaText.h"
#include "document/DocumentFrame.h"
#include "platform/TextFile.h"
#include "platform/NumberFormat.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Items = std::vector<std::string>;

// Line source of one peek; the end of the file and a failed read are told
// apart so that a read error is never taken for a complete document.
class PeekLines {
public:
    explicit PeekLines(const std::string& path)
        : reader_(path, platform::TextEncoding::UTF8(), false,
                  platform::TextReader::Limits{tarvo::kMaxDocumentLineBytes,
                                               tarvo::kMaxDocumentBytes}) {}
    bool isOpen() const { return reader_.isOpen(); }
    bool next(std::string& line) { return reader_.readLine(line); }
    bool failed() const { return reader_.failed(); }

private:
    platform::TextReader reader_;
};

// Drawn points and segments a thumbnail takes at most; far beyond any drawing,
// it keeps a hostile file from costing many times its size in memory.
constexpr size_t kMaxPeekRecords = 1u << 20;

// Why a peek stops early.
struct PeekStop {
    int code;
};

// For lines that must be there: running out of lines inside a section is a read error, while in
// peekfile's main loop it is the normal end.
std::string nextLine(PeekLines& in) {
    std::string line;
    if (!in.next(line)) throw PeekStop{peekReadError};
    return line;
}

Items split(const std::string& line) {
    return tarvo::SplitCommaText(line, '\'');
}

bool isEndItem(const Items& items) {
    if (items.empty()) throw PeekStop{peekReadError};
    return tarvo::UpperAscii(items[0]) == "$END";
}

// A missing item and a malformed number end the peek alike, so callers need not check how many
// items a line has.
double real(const Items& items, size_t k) {
    double v = 0;
    if (k >= items.size() || !platform::TryStrToStoredReal(items[k], v))
        throw PeekStop{peekReadError};
    return v;
}

int32_t integer(const Items& items, size_t k) {
    int v = 0;
    if (k >= items.size() || !platform::TryStrToInt(items[k], v)) throw PeekStop{peekReadError};
    return v;
}

void skipRawSection(PeekLines& in) {
    while (!tarvo::IsEndLine(nextLine(in))) {
    }
}

// Lines of a section up to its end line (first item), counted.
int32_t countSection(PeekLines& in) {
    int32_t n = 0;
    while (!isEndItem(split(nextLine(in)))) {
        // Stops before the increment could overflow the signed count.
        if (n == INT32_MAX) throw PeekStop{peekReadError};
        ++n;
    }
    return n;
}

} // namespace

std::string CreatorVersionText(int32_t v) {
    return platform::Format("%d.%d.%d.%d", v / 1000000, v % 1000000 / 10000, v % 10000 / 100,
                            v % 100);
}

int peekfile(STVLInfo& info, std::vector<SPrevPoint>& points, std::vector<SPrevSegment>& segments,
             const std::string& path) {
    // The bounds start inverted, so the first point sets all four; with no points the minimum
    // stays above the maximum.
    info.minX = info.minY = 1e35;
    info.maxX = info.maxY = -1e35;
    info.cells = 0;
    info.description.clear();

    PeekLines in(path);
    if (!in.isOpen()) return peekCannotOpen;
    try {
        std::string line;
        // An empty file is no document, while a failed first read is an error; only failed() tells
        // them apart.
        if (!in.next(line)) return in.failed() ? peekReadError : peekNotDocument;
        const Items head = split(line);
        if (head.empty() || tarvo::UpperAscii(head[0]) != "$TARVO") return peekNotDocument;
        const int32_t version = integer(head, 1);
        // Set before the version test, so a document refused as too new still reports its version.
        // The highest accepted number, 1019999, reads 1.1.99.99.
        info.creatorVersion = CreatorVersionText(version);
        if (version > 1019999) return peekTooNew;

        // Any return before this point leaves the caller's points and segments as they were.
        points.clear();
        segments.clear();
        info.grids = 0;
        info.cells = 0;

        while (in.next(line)) {
            const Items items = split(line);
            const std::string key = items.empty() ? std::string() : tarvo::UpperAscii(items[0]);
            if (key == "$FILEDESCRIPTION") {
                for (;;) {
                    std::string raw = nextLine(in);
                    if (tarvo::IsEndLine(raw)) break;
                    info.description += tarvo::RawLineRead(std::move(raw));
                    info.description += "\r\n";
                }
            } else if (key == "$SEG_POINT") {
                for (;;) {
                    const Items p = split(nextLine(in));
                    if (isEndItem(p)) break;
                    if (points.size() >= kMaxPeekRecords) return peekReadError;
                    SPrevPoint pt{real(p, 0), real(p, 1)};
                    points.push_back(pt);
                    if (pt.x < info.minX) info.minX = pt.x;
                    if (pt.x > info.maxX) info.maxX = pt.x;
                    if (pt.y < info.minY) info.minY = pt.y;
                    if (pt.y > info.maxY) info.maxY = pt.y;
                }
            } else if (key == "$SEG_LINE") {
                for (;;) {
                    const Items s = split(nextLine(in));
                    if (isEndItem(s)) break;
                    if (segments.size() >= kMaxPeekRecords) return peekReadError;
                    SPrevSegment seg;
                    seg.start = integer(s, 0);
                    seg.end = integer(s, 1);
                    seg.hx = real(s, 2);
                    seg.hy = real(s, 3);
                    seg.radius = real(s, 4);
                    // Item 5 of the line is passed over; SPrevSegment has no field for it.
                    seg.type = integer(s, 6);
                    seg.boundaryCode = integer(s, 7);
                    segments.push_back(seg);
                }
            } else if (key == "$GRID_POINT") {
                info.grids = countSection(in);
            } else if (key == "$CELL_TRIANGLE") {
                info.cells = countSection(in);
            } else if (key == "$INTEGRAL1" || key == "$INTEGRAL2") {
                skipRawSection(in);
            } else if (key == "$GRAPHICPLOTSETTINGS") {
                // The third item counts the definitions, each a name line and then text up to its
                // own $END. No further $END closes the section, so this count alone tells where it
                // stops.
                const int32_t blocks = integer(split(nextLine(in)), 2);
                if (blocks < 0) return peekReadError;
                // A block's first line is its name, whatever it reads.
                for (int32_t b = 0; b < blocks; ++b) {
                    nextLine(in);
                    skipRawSection(in);
                }
            } else if (items.size() >= 2) {
                // a single-value line
            } else {
                // A line with fewer than two items, even a blank one, is taken as the start of an
                // unknown section and skipped up to the next end line.
                skipRawSection(in);
            }
        }
        if (in.failed()) return peekReadError;
    } catch (const PeekStop& stop) {
        return stop.code;
    }

    // The thumbnail draws each segment between its two points.
    const auto n = static_cast<int64_t>(points.size());
    // Checked after the whole file is read, so the segments may stand before the points they name.
    for (const SPrevSegment& s : segments)
        if (s.start < 0 || s.start >= n || s.end < 0 || s.end >= n) return peekReadError;
    return peekOK;
}

std::vector<SBezierPiece> ArcBezierPieces(double x1, double y1, double x2, double y2, double r,
                                          double hx, double hy) {
    const SBezierPiece line{{x1, x1 + (x2 - x1) / 3, x2 - (x2 - x1) / 3, x2},
                            {y1, y1 + (y2 - y1) / 3, y2 - (y2 - y1) / 3, y2}};
    // Written as a negated comparison so that a NaN radius also gives the straight piece.
    if (!(std::fabs(r) > 0) || !std::isfinite(r)) return {line};
    const double s = r > 0 ? 1.0 : -1.0;
    double c = std::hypot(x2 - x1, y2 - y1);
    // Coinciding ends would otherwise divide by zero below.
    if (c == 0) c = 1;
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Rounding can leave r^2 a hair below c^2 / 4 for a half circle.
    const double d = std::sqrt(std::max(0.0, r * r - c * c / 4));
    // The centre lies at distance d from the chord's middle, on the side the sign of r picks. From
    // (0, 0) to (6, 0) with r = 5, c is 6 and d is 4, so the centre is (3, -4); r = -5 gives (3,
    // 4).
    const double cx = mx + d * s * (y2 - y1) / c;
    const double cy = my - d * s * (x2 - x1) / c;
    const double cosTheta = ((x1 - cx) * (x2 - cx) + (y1 - cy) * (y2 - cy)) / (r * r);
    // A radius so small that r * r becomes 0 ends here.
    if (!std::isfinite(cosTheta)) return {line};
    const double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0));

    // Each control point lies on the tangent at its end, k times the radius vector turned by a
    // right angle. In the example with r = 5, cosTheta is 0.28 and k is 4/9, so the first control
    // point is about (1.78, 1.33).
    auto piece = [&](double ax, double ay, double bx, double by, double k) {
        return SBezierPiece{{ax, ax + k * (ay - cy), bx - k * (by - cy), bx},
                            {ay, ay - k * (ax - cx), by + k * (bx - cx), by}};
    };
    std::vector<SBezierPiece> pieces;
    if (theta > 1.570796326794895) {
        // Each piece spans half of theta, hence an eighth here against a quarter below. The
        // tangents fit only when the handle point is the middle of the arc.
        const double k = s * (4.0 / 3.0) * std::tan(theta / 8);
        pieces.push_back(piece(x1, y1, hx, hy, k));
        pieces.push_back(piece(hx, hy, x2, y2, k));
    } else {
        const double k = s * (4.0 / 3.0) * std::tan(theta / 4);
        pieces.push_back(piece(x1, y1, x2, y2, k));
    }
    for (const SBezierPiece& p : pieces)
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i])) return {line};
    return pieces;
}

// The reference stays valid until that entry is replaced or the cache is cleared, and a later Peek
// of another path can do either to make room, so callers should not keep it across calls.
const RPeekResult& RThumbnailCache::Peek(const std::string& path) {
    struct stat st {};
    const bool statOK = ::stat(path.c_str(), &st) == 0;
    const auto size = statOK ? static_cast<uint64_t>(st.st_size) : 0;
    const int64_t mtime =
        statOK ? int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec) : 0;

    auto found = entries_.find(path);
    if (found != entries_.end()) {
        const Entry& e = found->second;
        // A failed stat never matches, so such a path is tried again each time; a failed peek of a
        // file whose stat worked is kept like a good one.
        if (statOK && e.statOK && e.size == size && e.mtime == mtime) return e.result;
        records_ -= e.result.points.size() + e.result.segments.size();
        entries_.erase(found);
    }

    Entry entry;
    // These values were taken before the reading, so a file written meanwhile shows a different
    // size or time at the next Peek and is read again.
    entry.statOK = statOK;
    entry.size = size;
    entry.mtime = mtime;
    ++reads_;
    entry.result.code =
        peekfile(entry.result.info, entry.result.points, entry.result.segments, path);
    const size_t records = entry.result.points.size() + entry.result.segments.size();
    // Everything is dropped at once rather than entry by entry. A document larger than maxRecords_
    // by itself is still stored, alone, until the next one that is read clears it.
    if (records_ + records > maxRecords_) Clear();
    records_ += records;
    return entries_.insert_or_assign(path, std::move(entry)).first->second.result;
}

void RThumbnailCache::Clear() {
    entries_.clear();
    records_ = 0;
}
