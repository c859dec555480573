#pragma once
// A cell's area as the solver takes it: the shoelace sum on the corners'
// coordinates as they stand, positive for a counter-clockwise cell. The
// generator judges its finished cells by this very sum, so that a mesh it
// keeps is one the solver accepts; the sum is rounded, and on a thin cell or
// far from the origin it can come out 0 or negative where the exact turn is
// counter-clockwise.

namespace meshcell {

inline double solverArea(const double xs[3], const double ys[3]) {
    return -0.5 * ((ys[0] + ys[2]) * (xs[0] - xs[2]) + (ys[1] + ys[2]) * (xs[2] - xs[1]) +
                   (xs[1] - xs[0]) * (ys[0] + ys[1]));
}

// Whether the solver takes a cell of area `a` (solverArea): not for 0,
// negative or not a number.
inline bool solverAccepts(double a) {
    return a > 0.0;
}

} // namespace meshcell
