#include "conditions/ui/DomainPicture.h"

#include "mesh/SegmentShape.h"

#include <QPainter>
#include <QPainterPath>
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
    // A half circle drawn for a radius too short for its chord reaches
    // beyond the model's handle.
    for (int s = 0; s < static_cast<int>(mesh.segments.size()); ++s) {
        RSegmentPicture pic;
        if (SegmentPicture(mesh, s, false, pic) && !pic.straight) fold(pic.mx, pic.my);
    }
    coord.calcScaleData();
}

void drawSegment(const RTriangleMesh& mesh, const RCoord& coord, int s, int width,
                 const QColor& colour, QPainter& canvas, bool mask) {
    QPen pen(colour);
    pen.setWidth(width);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.setCompositionMode(mask ? QPainter::RasterOp_SourceAndDestination
                                   : QPainter::CompositionMode_SourceOver);

    // The shape the editor's canvas draws: an arc too short for its chord
    // is its half circle there, so it is here as well.
    RSegmentPicture pic;
    if (!SegmentPicture(mesh, s, false, pic)) return;
    auto pixel = [&coord](double x, double y) { return QPointF(coord.calcPX(x), coord.calcPY(y)); };
    if (pic.straight) {
        canvas.drawLine(pixel(pic.sx, pic.sy), pixel(pic.ex, pic.ey));
        return;
    }
    QPainterPath path;
    path.moveTo(pixel(pic.pieces.front().x[0], pic.pieces.front().y[0]));
    for (const RBezier& b : pic.pieces)
        path.cubicTo(pixel(b.x[1], b.y[1]), pixel(b.x[2], b.y[2]), pixel(b.x[3], b.y[3]));
    canvas.drawPath(path);
}

} // namespace conditions
