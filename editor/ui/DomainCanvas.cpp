/*
 * Turns the model's geometry into QPainter strokes, with RCoord mapping world coordinates to
 * pixels. PaintDomain goes through outlines, segments and points in that order, so later items
 * cover earlier ones, and passes each curve to drawSegment, which gets its shape from
 * SegmentPicture. PaintMesh draws the cells independently. The model is only read, but the
 * painter's pen and brush are left changed, so each item sets its own before drawing.
 */
#include "editor/ui/DomainCanvas.h"

#include "editor/SegmentPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace editor {

namespace {
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kFuchsia(255, 0, 255);

QPointF pixel(const RCoord& c, double x, double y) {
    return QPointF(c.calcPX(x), c.calcPY(y));
}
} // namespace

// With k = 3 at x = 10 the box starts at 7 and is 5 wide; a 1 px pen adds one pixel, so the disc
// covers 7 to 12, six pixels.
void drawDisc(QPainter& canvas, int x, int y, int k) {
    // The box's right and bottom edges are outside the figure.
    canvas.drawEllipse(QRect(x - k, y - k, 2 * k - 1, 2 * k - 1));
}

void drawArcSegment(QPainter& canvas, const RCoord& coord, double x1, double y1, double x2,
                    double y2, double radius, double hx, double hy) {
    QPainterPath path;
    bool first = true;
    // Only the first piece moves the pen. Each further piece must begin where the last one ended,
    // as its own start point is not used.
    for (const RBezier& b : ArcPieces(x1, y1, x2, y2, radius, hx, hy)) {
        if (first) path.moveTo(pixel(coord, b.x[0], b.y[0]));
        first = false;
        path.cubicTo(pixel(coord, b.x[1], b.y[1]), pixel(coord, b.x[2], b.y[2]),
                     pixel(coord, b.x[3], b.y[3]));
    }
    // drawPath fills with the current brush, which would colour the area between arc and chord;
    // the caller's brush is restored afterwards.
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
    canvas.restore();
}

void drawSegment(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord, int s, int width,
                 const QColor& color, bool marks) {
    RSegmentPicture pic;
    if (!SegmentPicture(mesh, s, marks, pic)) return;
    canvas.setPen(QPen(color, width));
    if (pic.straight) {
        canvas.drawLine(pixel(coord, pic.sx, pic.sy), pixel(coord, pic.ex, pic.ey));
    } else {
        QPainterPath path;
        // A picture that is not straight must hold at least one piece, since front() of an empty
        // list is undefined.
        path.moveTo(pixel(coord, pic.pieces.front().x[0], pic.pieces.front().y[0]));
        for (const RBezier& b : pic.pieces)
            path.cubicTo(pixel(coord, b.x[1], b.y[1]), pixel(coord, b.x[2], b.y[2]),
                         pixel(coord, b.x[3], b.y[3]));
        const QBrush brush = canvas.brush();
        canvas.setBrush(Qt::NoBrush);
        canvas.drawPath(path);
        canvas.setBrush(brush);
    }
    if (marks && !pic.marks.empty()) {
        canvas.setPen(QPen(kBlack, 1));
        canvas.setBrush(kBlack);
        for (const auto& m : pic.marks)
            drawDisc(canvas, coord.calcPX(m[0]), coord.calcPY(m[1]), 2);
    }
    // Drawn last so that the line and the division marks do not cover it.
    std::array<int, 3> px{}, py{};
    if (DirectionMark(coord, mesh, s, px, py)) {
        canvas.setPen(QPen(kBlack, 1));
        canvas.setBrush(Qt::NoBrush);
        const QPoint tri[3] = {{px[0], py[0]}, {px[1], py[1]}, {px[2], py[2]}};
        canvas.drawPolygon(tri, 3);
    }
}

void PaintDomain(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord) {
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (const ROutline& o : mesh.outlines) {
        canvas.setBrush(Qt::NoBrush);
        for (int s : o.segments)
            drawSegment(canvas, mesh, coord, s, o.selected ? 3 : 1, kBlue, false);
        canvas.setPen(QPen(kBlack, 1));
        canvas.setBrush(Qt::NoBrush);
        const int hx = coord.calcPX(o.hx), hy = coord.calcPY(o.hy);
        // As with the discs, the pen widens the 5 px box to 6 px, from hx - 3 to hx + 2.
        canvas.drawRect(QRect(hx - 3, hy - 3, 5, 5));
    }
    // Coming after the outlines, a 1 px segment leaves a blue rim on both sides of a selected 3 px
    // outline and hides an unselected one that follows the same path.
    for (size_t s = 0; s < mesh.segments.size(); ++s) {
        const RSegment& seg = mesh.segments[s];
        if (seg.excluded) continue;
        if (seg.selected)
            drawSegment(canvas, mesh, coord, static_cast<int>(s), 2, kRed, true);
        else
            drawSegment(canvas, mesh, coord, static_cast<int>(s), 1,
                        seg.type != 0 ? kBlack : kSilver, false);
    }
    for (const RPoint& p : mesh.points) {
        if (p.excluded) continue;
        const QColor& c = p.selected ? kRed : kBlack;
        canvas.setPen(QPen(c, 1));
        canvas.setBrush(c);
        drawDisc(canvas, coord.calcPX(p.x), coord.calcPY(p.y), 3);
    }
    canvas.setBrush(Qt::NoBrush);
}

void PaintMesh(QPainter& canvas, const RTriangleMesh& mesh, const RCoord& coord) {
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(kFuchsia, 1));
    const int n = static_cast<int>(mesh.gridPoints.size());
    for (const RCellTriangle& c : mesh.cells) {
        // With 100 grid points the valid indices are 0 to 99; a cell with -1 or 100 is left out
        // whole instead of reading outside the list.
        bool ok = true;
        for (int v : c.vertex)
            ok = ok && v >= 0 && v < n;
        if (!ok) continue;
        QPoint p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = QPoint(coord.calcPX(mesh.gridPoints[c.vertex[k]].x),
                          coord.calcPY(mesh.gridPoints[c.vertex[k]].y));
        // An edge shared by two cells is drawn twice, which does not show with an opaque 1 px pen.
        canvas.drawLine(p[2], p[0]);
        canvas.drawLine(p[0], p[1]);
        canvas.drawLine(p[1], p[2]);
    }
}

} // namespace editor
