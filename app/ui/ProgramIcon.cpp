#include "app/ui/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

QPixmap ProgramPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 128 x 128 grid, scaled to the size asked for.
    p.scale(size / 128.0, size / 128.0);

    // The badge: a rounded square in the blue of water.
    QLinearGradient sea(0, 0, 0, 128);
    sea.setColorAt(0, QColor(52, 132, 204));
    sea.setColorAt(1, QColor(18, 66, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);

    // A small Delaunay-like mesh: grid points and the triangles between them.
    const std::array<QPointF, 9> pts = {QPointF(18, 26),  QPointF(62, 18),  QPointF(108, 28),
                                        QPointF(24, 70),  QPointF(66, 62),  QPointF(104, 74),
                                        QPointF(20, 108), QPointF(64, 110), QPointF(110, 106)};
    const int triangles[][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4},
                                {3, 4, 7}, {3, 7, 6}, {4, 5, 7}, {5, 8, 7}};
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& t : triangles)
        p.drawPolygon(QPolygonF({pts[t[0]], pts[t[1]], pts[t[2]]}));

    // A stream line through the mesh, ending in an arrow head.
    QPainterPath stream(QPointF(14, 92));
    stream.cubicTo(QPointF(44, 96), QPointF(52, 44), QPointF(96, 46));
    p.setPen(QPen(QColor(255, 170, 40), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(stream);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 40));
    p.drawPolygon(QPolygonF({QPointF(114, 46), QPointF(92, 33), QPointF(94, 59)}));
    p.end();
    return picture;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramPicture(size));
    return icon;
}
