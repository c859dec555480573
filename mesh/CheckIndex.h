#pragma once
// A spatial prefilter for the geometric edit checks. While one is attached to
// a domain model (RCheckIndexScope), existingPt, isOnline, SegmentTotalCheck
// and PointTotalCheck test only the points and segments filed near the
// position or segment asked about, boxes inflated beyond the tolerance, and
// so give the results of the full scans. Points and segments appended to the
// model are filed on the next query; whoever moves a point or changes a
// segment in place says so (touchPoint, touchSegment) before the next check.
// Filing only adds, so an object filed at an old place is still found there
// when a rollback puts it back.
//
// The cells cover the whole plane and only those holding something are
// stored, so a drawing that grows outward (a copy with many repeats) files
// each new object in a cell of its own place, never in a border cell shared
// with everything beyond the first extent. The cell size follows the
// drawing: from its area, made finer while the points line up or cluster,
// and fitted again when queries meet many objects after the drawing grew.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class RTriangleMesh;
struct RSegment;

// Cells of one size over the whole plane, keyed by column and row (positions
// beyond about 2^30 cells from the origin share the outermost ones), each
// listing the ids filed over it. The cells over the box given to reset are
// kept in an array when they are not many more than `budget`, all others
// in a table of the cells that hold something. Filing is append-only: an id
// filed again after a change stays listed where it was, so every list is a
// superset that the caller tests exactly.
class RCellTable {
public:
    void reset(double x0, double y0, double x1, double y1, double cell, size_t budget);
    bool empty() const { return entries_.empty(); }
    void add(int id, double xmin, double ymin, double xmax, double ymax);
    // Number of cells a box touches.
    long long span(double xmin, double ymin, double xmax, double ymax) const {
        return (col(xmax) - col(xmin) + 1) * (row(ymax) - row(ymin) + 1);
    }
    // Calls f(id) for every id filed over a cell that the box touches.
    template <class F> void visit(double xmin, double ymin, double xmax, double ymax, F f) const {
        const long long i0 = col(xmin), i1 = col(xmax), j0 = row(ymin), j1 = row(ymax);
        for (long long j = j0; j <= j1; ++j)
            for (long long i = i0; i <= i1; ++i)
                for (int e = head(i, j); e >= 0; e = entries_[static_cast<size_t>(e)].next)
                    f(entries_[static_cast<size_t>(e)].id);
    }
    // Sum over the cells of the square of their entry counts: n times the
    // entries a query at a random entry's cell visits.
    double crowding() const;

private:
    static constexpr long long kReach = 1LL << 30;
    static constexpr uint64_t kFree = ~uint64_t{0};
    struct Slot {
        uint64_t key = kFree; // kFree marks a free slot
        int head = -1;        // the cell's last filed entry
    };
    struct Entry {
        int id;
        int next; // the cell's entry filed before, -1 for none
    };
    long long col(double x) const { return index((x - x0_) * inv_); }
    long long row(double y) const { return index((y - y0_) * inv_); }
    // Compared as doubles first: a far or non-finite position never reaches the cast.
    static long long index(double v) {
        if (v >= 0.0) return v < static_cast<double>(kReach) ? static_cast<long long>(v) : kReach;
        if (!(v >= static_cast<double>(-kReach))) return -kReach;
        return static_cast<long long>(std::floor(v));
    }
    static uint64_t key(long long i, long long j) {
        return (static_cast<uint64_t>(i + kReach) << 32) | static_cast<uint64_t>(j + kReach);
    }
    static uint64_t mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return k;
    }
    bool inArray(long long i, long long j) const { return i >= 0 && j >= 0 && i < nx_ && j < ny_; }
    // The first entry of a cell, -1 when the cell holds none.
    int head(long long i, long long j) const {
        if (inArray(i, j)) return heads_[static_cast<size_t>(j * nx_ + i)];
        const uint64_t k = key(i, j);
        const uint64_t h = mix(k);
        // Most cells a check looks at hold nothing: the small bit table
        // says so without a visit to the large one.
        if (!marked(h)) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const Slot& slot = slots_[s];
            if (slot.key == k) return slot.head;
            if (slot.key == kFree) return -1;
        }
    }
    // One bit per four slots' worth of hash values, set for every cell kept.
    bool marked(uint64_t h) const {
        const size_t b = h & (4 * slots_.size() - 1);
        return (marks_[b >> 6] >> (b & 63)) & 1u;
    }
    void mark(uint64_t h) {
        const size_t b = h & (4 * slots_.size() - 1);
        marks_[b >> 6] |= uint64_t{1} << (b & 63);
    }
    size_t slotFor(uint64_t k);
    void grow();

    double x0_ = 0.0, y0_ = 0.0, inv_ = 1.0;
    long long nx_ = 0, ny_ = 0;   // the array's columns and rows
    std::vector<int> heads_;      // the array: per cell its last filed entry
    std::vector<Slot> slots_;     // open addressing, a power of two, at most half full
    std::vector<uint64_t> marks_; // 4 * slots_.size() bits
    std::vector<Entry> entries_;
    size_t cells_ = 0;
};

class RCheckIndex {
public:
    explicit RCheckIndex(const RTriangleMesh& mesh);

    // Re-files a moved point and the segments ending at it.
    void touchPoint(int i);
    // Re-files a segment whose ends or shape changed.
    void touchSegment(int s);

    // The box a check must search around a segment record: the box of the
    // polyline the checks test, inflated by the margin. False when the
    // record is never hit (an arc without divisions).
    bool segmentBox(const RSegment& s, double box[4]) const;
    // The margin added to every query box: more than the tolerance.
    double margin(double scale) const;

    // Calls f(id) once for each point (segment) filed over the box, until f
    // returns true; returns whether one did. Every object that lies in the
    // box is among those visited.
    template <class F> bool anyPoint(const double box[4], F f) { return visit(true, box, f); }
    template <class F> bool anySegment(const double box[4], F f) { return visit(false, box, f); }

private:
    struct Layer {
        RCellTable grid;
        std::vector<int> big;        // ids whose box spans too many buckets
        std::vector<uint32_t> stamp; // per id: the query that last visited it
        size_t filed = 0;            // ids 0 .. filed-1 are filed
    };

    void rebuild();
    void sync();
    void filePoint(int i);
    void fileSegment(int s);
    void file(Layer& l, int id, double x0, double y0, double x1, double y1);
    double finestCell() const;
    void fileAllPoints(const double box[4], double cell);

    template <class F> bool visit(bool pointsLayer, const double box[4], F& f) {
        sync();
        Layer& l = pointsLayer ? points_ : segments_;
        const uint32_t q = ++query_;
        if (q == 0) { // the counter wrapped: forget every old stamp
            std::fill(points_.stamp.begin(), points_.stamp.end(), 0u);
            std::fill(segments_.stamp.begin(), segments_.stamp.end(), 0u);
            query_ = 1;
        }
        const uint32_t now = query_;
        // Every so many queries: did they look at many more cells and
        // objects than the cells were fitted for?
        if (++queries_ >= kSample) {
            crowded_ = crowded_ || visits_ > kSample * kVisitsPerQuery;
            queries_ = 0;
            visits_ = 0;
        }
        auto once = [&](int id) {
            ++visits_;
            if (l.stamp[static_cast<size_t>(id)] == now) return false;
            l.stamp[static_cast<size_t>(id)] = now;
            return static_cast<bool>(f(id));
        };
        for (int id : l.big)
            if (once(id)) return true;
        if (l.grid.empty()) return false;
        // A box over more cells than ids: every id is cheaper.
        const long long span = l.grid.span(box[0], box[1], box[2], box[3]);
        if (span > static_cast<long long>(l.filed) + 16) {
            for (size_t id = 0; id < l.filed; ++id)
                if (once(static_cast<int>(id))) return true;
            return false;
        }
        visits_ += static_cast<size_t>(span);
        bool found = false;
        l.grid.visit(box[0], box[1], box[2], box[3], [&](int id) {
            if (!found && once(id)) found = true;
        });
        return found;
    }

    const RTriangleMesh& mesh_;
    Layer points_;
    Layer segments_;
    static constexpr size_t kSample = 1024;
    static constexpr size_t kVisitsPerQuery = 32;
    size_t fitted_ = 0;               // points and segments when the cells were last fitted
    size_t queries_ = 0, visits_ = 0; // of the present sample: cells and objects looked at
    bool crowded_ = false;            // a sample since the fit looked at too many
    uint32_t query_ = 0;
};

// Attaches an index to a model for the scope's lifetime; the model's checks
// use it meanwhile. Scopes nest: the inner one's index is used.
class RCheckIndexScope {
public:
    explicit RCheckIndexScope(RTriangleMesh& mesh);
    ~RCheckIndexScope();
    RCheckIndexScope(const RCheckIndexScope&) = delete;
    RCheckIndexScope& operator=(const RCheckIndexScope&) = delete;
    RCheckIndex& index() { return index_; }

private:
    RTriangleMesh& mesh_;
    RCheckIndex index_;
    RCheckIndex* previous_;
};
