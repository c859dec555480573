#pragma once
// A uniform grid of buckets over a rectangle, each listing the ids filed over
// it. Positions outside the rectangle fall into its border buckets. Filing is
// append-only: an id filed again after a change stays listed where it was, so
// every list is a superset that the caller tests exactly.
#include <algorithm>
#include <cmath>
#include <vector>

class RBucketGrid {
public:
    void reset(double xmin, double ymin, double xmax, double ymax, double size) {
        x0 = xmin;
        y0 = ymin;
        inv = 1.0 / size;
        nx = count((xmax - xmin) * inv);
        ny = count((ymax - ymin) * inv);
        buckets.assign(static_cast<size_t>(nx) * ny, {});
        entries = 0;
    }
    void clear() {
        buckets = {};
        entries = 0;
    }
    bool empty() const { return buckets.empty(); }
    size_t size() const { return entries; }

    void add(int id, double xmin, double ymin, double xmax, double ymax) {
        const int i0 = ix(xmin), i1 = ix(xmax), j0 = iy(ymin), j1 = iy(ymax);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                buckets[static_cast<size_t>(j) * nx + i].push_back(id);
                ++entries;
            }
    }
    // The bucket a position is filed in.
    int bucket(double x, double y) const { return iy(y) * nx + ix(x); }
    // The ids filed over the bucket of a position.
    const std::vector<int>& list(double x, double y) const {
        static const std::vector<int> none;
        return buckets.empty() ? none : buckets[bucket(x, y)];
    }
    // Number of buckets a box touches.
    long long span(double xmin, double ymin, double xmax, double ymax) const {
        return static_cast<long long>(ix(xmax) - ix(xmin) + 1) * (iy(ymax) - iy(ymin) + 1);
    }
    // Calls f(id) for every id filed over a bucket that the box touches.
    template <class F> void visit(double xmin, double ymin, double xmax, double ymax, F f) const {
        const int i0 = ix(xmin), i1 = ix(xmax), j0 = iy(ymin), j1 = iy(ymax);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                for (int id : buckets[static_cast<size_t>(j) * nx + i])
                    f(id);
    }

private:
    // Buckets along a side of that many bucket sizes, 1 to 4096; compared as a
    // double first, so that a span beyond the number range (INF, NaN) or
    // beyond an int never reaches the cast.
    static int count(double sizes) {
        if (!(sizes >= 0.0)) return 1;
        if (sizes >= 4095.0) return 4096;
        return static_cast<int>(sizes) + 1;
    }
    // Compared as doubles first: a far or non-finite position never reaches the cast.
    static int index(double v, int n) {
        if (!(v >= 0.0)) return 0;
        if (v >= n - 1) return n - 1;
        return static_cast<int>(v);
    }
    int ix(double x) const { return index((x - x0) * inv, nx); }
    int iy(double y) const { return index((y - y0) * inv, ny); }

    double x0 = 0.0, y0 = 0.0, inv = 1.0;
    int nx = 1, ny = 1;
    std::vector<std::vector<int>> buckets;
    size_t entries = 0;
};
