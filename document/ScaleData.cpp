/*
 * Finds the box around the points and segment handles that are not excluded, and turns its larger
 * side into the drawing's tolerance. Both public functions go through viewBox and toleranceOf, so
 * fitting a view and asking for the tolerance alone give the same number.
 */
#include "document/ScaleData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Open bounds, so that a drawing lying wholly beyond 1e30 gets its own box
// (an empty one stays empty: maximum below minimum).
struct ViewBox {
    double xmax = -std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();
    double xmin = std::numeric_limits<double>::infinity();
    double ymin = std::numeric_limits<double>::infinity();
};

ViewBox viewBox(const RTriangleMesh& mesh) {
    ViewBox b;
    auto take = [&b](double x, double y) {
        if (x > b.xmax) b.xmax = x;
        if (x < b.xmin) b.xmin = x;
        if (y > b.ymax) b.ymax = y;
        if (y < b.ymin) b.ymin = y;
    };
    for (const auto& p : mesh.points)
        if (!p.excluded) take(p.x, p.y);
    for (const auto& s : mesh.segments)
        if (!s.excluded) take(s.hx, s.hy);
    return b;
}

double toleranceOf(const ViewBox& b) {
    const double tolerance = std::max(b.xmax - b.xmin, b.ymax - b.ymin) * 1e-8;
    // Written as a negated test so that NaN falls back too, as does the minus infinity of an empty
    // box. A box of 200 by 50 gives 2e-6.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return RTriangleMesh::defaultTolerance;
    return tolerance;
}

} // namespace

double drawingTolerance(const RTriangleMesh& mesh) {
    return toleranceOf(viewBox(mesh));
}

double updateScaleData(const RTriangleMesh& mesh, RCoord& coord) {
    const ViewBox b = viewBox(mesh);
    coord.xmax = b.xmax;
    coord.ymax = b.ymax;
    coord.xmin = b.xmin;
    coord.ymin = b.ymin;
    coord.calcScaleData();
    return toleranceOf(b);
}
