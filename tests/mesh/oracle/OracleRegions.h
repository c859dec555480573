#pragma once
// The region of a position, worked out on its own: every outline is walked
// into a polygon (arcs through their division points), a position is inside
// an outline when that polygon winds around it, and of the outlines around a
// position the one that lies within all the others gives the region. It
// shares no code with the generator's nesting, so that the two check each
// other.
#include "mesh/TriangleMesh.h"

#include <vector>

namespace meshoracle {

class ROutlineRegions {
public:
    ROutlineRegions() = default;
    // Walks every outline of the model once.
    explicit ROutlineRegions(const RTriangleMesh& mesh);

    // Walks of another drawing no longer fit.
    bool fits(const RTriangleMesh& mesh) const { return walks_.size() == mesh.outlines.size(); }
    // Whether outline k's walked polygon winds around (x, y); never for an
    // outline that cannot be walked.
    bool inside(int k, double x, double y) const;
    // Whether outline k's walked polygon lies within outline j's: none of its
    // corners off j's boundary lies outside j. Outlines that hold the same
    // corners lie within each other.
    bool within(int k, int j) const;
    // The outline around (x, y) that lies within every other outline around
    // it, the lowest index when several do; -1 when no outline is around it.
    int innermost(double x, double y) const;

private:
    // A corner of a walk: a drawn point, or a division point of a segment.
    struct Corner {
        double x = 0.0, y = 0.0;
        int point = -1;
        int segment = -1;
    };
    struct Walk {
        std::vector<Corner> corners; // closed: the last corner is the first again
        std::vector<int> points;     // drawn points of the outline, sorted
        std::vector<int> segments;   // its segments, sorted
        double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    };
    static Walk walk(const RTriangleMesh& mesh, int k);
    static bool onBoundary(const Corner& c, const Walk& w);

    std::vector<Walk> walks_;
    mutable std::vector<signed char> within_; // k * n + j: -1 not yet known
};

} // namespace meshoracle
