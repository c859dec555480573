#include "document/ScaleData.h"

#include <algorithm>
#include <cmath>

double updateScaleData(const RTriangleMesh& mesh, RCoord& coord) {
    coord.xmax = -1e30;
    coord.ymax = -1e30;
    coord.xmin = 1e30;
    coord.ymin = 1e30;
    auto take = [&coord](double x, double y) {
        if (x > coord.xmax) coord.xmax = x;
        if (x < coord.xmin) coord.xmin = x;
        if (y > coord.ymax) coord.ymax = y;
        if (y < coord.ymin) coord.ymin = y;
    };
    for (const auto& p : mesh.points)
        if (!p.excluded) take(p.x, p.y);
    for (const auto& s : mesh.segments)
        if (!s.excluded) take(s.hx, s.hy);
    coord.calcScaleData();
    const double tolerance = std::max(coord.xmax - coord.xmin, coord.ymax - coord.ymin) * 1e-8;
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return RTriangleMesh::defaultTolerance;
    return tolerance;
}
