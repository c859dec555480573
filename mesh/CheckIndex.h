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
#include "mesh/BucketGrid.h"

#include <cstdint>
#include <vector>

class RTriangleMesh;
struct RSegment;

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
        RBucketGrid grid;
        std::vector<int> big;        // ids whose box spans too many buckets
        std::vector<uint32_t> stamp; // per id: the query that last visited it
        size_t filed = 0;            // ids 0 .. filed-1 are filed
        size_t outside = 0;          // filings that fell outside the grid's box
    };

    void rebuild();
    void sync();
    void filePoint(int i);
    void fileSegment(int s);
    void file(Layer& l, int id, double x0, double y0, double x1, double y1);
    bool insideGrid(double x0, double y0, double x1, double y1) const;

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
        auto once = [&](int id) {
            if (l.stamp[static_cast<size_t>(id)] == now) return false;
            l.stamp[static_cast<size_t>(id)] = now;
            return static_cast<bool>(f(id));
        };
        for (int id : l.big)
            if (once(id)) return true;
        if (l.grid.empty()) return false;
        // A box over more buckets than ids: every id is cheaper.
        if (l.grid.span(box[0], box[1], box[2], box[3]) > static_cast<long long>(l.filed) + 16) {
            for (size_t id = 0; id < l.filed; ++id)
                if (once(static_cast<int>(id))) return true;
            return false;
        }
        bool found = false;
        l.grid.visit(box[0], box[1], box[2], box[3], [&](int id) {
            if (!found && once(id)) found = true;
        });
        return found;
    }

    const RTriangleMesh& mesh_;
    Layer points_;
    Layer segments_;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0; // the grids' box
    double cell_ = 1.0;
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
