/*
 * Reads a shift, mirror or rotation from the dialog's texts and applies it to single points.
 * ReadTransform prepares what apply relies on, the unit axis direction and the angle in radians,
 * so a mirror or rotation filled in by hand must set these too.
 */
#include "editor/Transform.h"

#include "mesh/Rounding.h"
#include "platform/NumberFormat.h"

#include <cmath>

void RTransform::apply(int k, double x, double y, double& xo, double& yo) const {
    double X = x, Y = y;
    switch (kind) {
    case Shift:
        X = x + k * dx;
        Y = y + k * dy;
        break;
    case Mirror: {
        // t is the distance along the axis to the foot of the perpendicular; the point then moves
        // twice its offset to that foot. With the axis through (0,0) along (0,1), (3,4) has t = 4
        // and lands on (-3,4).
        const double t = (x - xs) * ux + (y - ys) * uy;
        X = 2.0 * (ux * t + xs - x) + x;
        Y = 2.0 * (uy * t + ys - y) + y;
        break;
    }
    case Rotate: {
        // Step k turns the original point by the whole angle, so errors do not build up from copy
        // to copy. A step of 90 degrees about the origin takes (1,0) to (0,-1).
        const double b = k * a;
        const double c = std::cos(b), s = std::sin(b);
        X = cx + c * (x - cx) + s * (y - cy);
        Y = cy + c * (y - cy) - s * (x - cx);
        break;
    }
    }
    xo = round45(X, 10);
    yo = round45(Y, 10);
}

bool ReadTransform(RTransform::Kind kind, const RTransformTexts& texts, bool autoConnectCopy,
                   RTransform& out) {
    using platform::TryStrToFloat;
    using platform::TryStrToInt;
    // Filled locally and copied out at the end, so a refused text leaves out unchanged.
    RTransform t;
    t.kind = kind;
    switch (kind) {
    case RTransform::Shift:
        if (!TryStrToFloat(texts.dx, t.dx) || !TryStrToFloat(texts.dy, t.dy) ||
            !TryStrToInt(texts.shiftRepeat, t.repeat) || t.repeat < 1)
            return false;
        break;
    case RTransform::Mirror: {
        double xe = 0, ye = 0;
        if (!TryStrToFloat(texts.xStart, t.xs) || !TryStrToFloat(texts.yStart, t.ys) ||
            !TryStrToFloat(texts.xEnd, xe) || !TryStrToFloat(texts.yEnd, ye))
            return false;
        const double l = std::sqrt((xe - t.xs) * (xe - t.xs) + (ye - t.ys) * (ye - t.ys));
        // Also refuses an axis so long that its squared length overflows; the division below needs
        // a finite, positive l.
        if (!(l > 0.0) || !std::isfinite(l)) return false;
        t.ux = (xe - t.xs) / l;
        t.uy = (ye - t.ys) / l;
        t.repeat = 1;
        break;
    }
    case RTransform::Rotate:
        if (!TryStrToFloat(texts.xCenter, t.cx) || !TryStrToFloat(texts.yCenter, t.cy) ||
            !TryStrToFloat(texts.angle, t.angle) || !TryStrToInt(texts.rotateRepeat, t.repeat) ||
            t.repeat < 1)
            return false;
        t.a = t.angle / 180.0 * 3.14159265358979;
        if (autoConnectCopy && std::fabs(t.angle) >= 180.0) return false;
        break;
    }
    out = t;
    return true;
}
