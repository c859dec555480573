#pragma once
// The turn of three points, decided exactly: whether c lies left of, right of
// or on the line a -> b. Rounded cross products far from the origin or on
// long, thin cells can show the opposite turn, and a cell built on that
// answer is turned over.
#include <cmath>

namespace meshturn {

// 1 when a -> b -> c turns counter-clockwise, -1 clockwise, 0 on one line;
// from the exact determinant.
int exactTurn(double ax, double ay, double bx, double by, double cx, double cy);

// The largest error of the rounded left - right, left and right being the
// rounded products (b - a).x (c - a).y and (b - a).y (c - a).x: (3 + 16e)e
// of their magnitude, e the unit rounding 2^-53. Beyond it the rounded cross
// product has the exact turn's sign, and the three points are clear of one
// line by more than rounding can blur.
inline double turnErrorBound(double left, double right) {
    constexpr double e = 0x1p-53;
    return (3.0 + 16.0 * e) * e * (std::fabs(left) + std::fabs(right));
}

// The same as exactTurn, from the rounded cross product (b - a) x (c - a)
// whenever it lies clear of its rounding error.
inline int turn(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (bx - ax) * (cy - ay);
    const double right = (by - ay) * (cx - ax);
    const double det = left - right;
    const double bound = turnErrorBound(left, right);
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return exactTurn(ax, ay, bx, by, cx, cy);
}

} // namespace meshturn
