#include "conditions/ui/DomainPicture.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace conditions {

void FitDomainPicture(const RTriangleMesh& mesh, RCoord& coord) {
    auto fold = [&coord](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        coord.xmax = std::max(coord.xmax, x);
        coord.xmin = std::min(coord.xmin, x);
        coord.ymax = std::max(coord.ymax, y);
        coord.ymin = std::min(coord.ymin, y);
    };
    for (const RPoint& p : mesh.points)
        fold(p.x, p.y);
    for (const RSegment& s : mesh.segments)
        fold(s.hx, s.hy);
    coord.calcScaleData();
}

void drawSegment(const RTriangleMesh& mesh, const RCoord& coord, int s, int width,
                 const QColor& colour, QPainter& canvas, bool mask) {
    if (s < 0 || s >= static_cast<int>(mesh.segments.size())) return;
    const RSegment& seg = mesh.segments[s];
    const int n = static_cast<int>(mesh.points.size());
    if (seg.start < 0 || seg.start >= n || seg.end < 0 || seg.end >= n) return;
    const RPoint& a = mesh.points[seg.start];
    const RPoint& b = mesh.points[seg.end];
    QPen pen(colour);
    pen.setWidth(width);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.setCompositionMode(mask ? QPainter::RasterOp_SourceAndDestination
                                   : QPainter::CompositionMode_SourceOver);

    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double r = std::fabs(seg.radius);
    const QPoint pa(coord.calcPX(a.x), coord.calcPY(a.y));
    const QPoint pb(coord.calcPX(b.x), coord.calcPY(b.y));
    if (0.5 * chord > r) {
        canvas.drawLine(pa, pb);
        return;
    }
    double cx = 0, cy = 0;
    RTriangleMesh::segmentCenter(a.x, a.y, b.x, b.y, seg.radius, cx, cy);
    const QPoint c1(coord.calcPX(cx - r), coord.calcPY(cy - r));
    const QPoint c2(coord.calcPX(cx + r), coord.calcPY(cy + r));
    const QRect box(QPoint(std::min(c1.x(), c2.x()), std::min(c1.y(), c2.y())),
                    QPoint(std::max(c1.x(), c2.x()), std::max(c1.y(), c2.y())));
    // Counter-clockwise on screen from the first radial point to the second:
    // from the end to the start for a positive radius.
    const QPoint first = seg.radius > 0 ? pb : pa;
    const QPoint second = seg.radius > 0 ? pa : pb;
    const QPointF centre = QRectF(box).center();
    const double a1 = std::atan2(-(first.y() - centre.y()), first.x() - centre.x());
    const double a2 = std::atan2(-(second.y() - centre.y()), second.x() - centre.x());
    double span = (a2 - a1) * 180.0 / M_PI;
    while (span <= 0)
        span += 360.0;
    while (span > 360.0)
        span -= 360.0;
    canvas.drawArc(box, static_cast<int>(std::lround(a1 * 180.0 / M_PI * 16.0)),
                   static_cast<int>(std::lround(span * 16.0)));
}

} // namespace conditions
