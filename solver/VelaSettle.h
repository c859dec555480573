#pragma once
// When the explicit update of a transport equation settles within a step.

#include <cmath>

namespace vela {

// The explicit update of a cell, x += omega * ((b - a0 x - sum ak xk) / t - x),
// repeated within a step, is a relaxed Jacobi iteration on the implicit rows
// (t + a0) x + sum ak xk = b. It contracts when every row's Gershgorin disc of
// the iteration matrix lies inside the unit circle; past that (a cell's
// diffusion number near 1 or more) the iterates may grow without bound.
inline bool JacobiRowContracts(double omega, double t, double a0, const double* a) {
    const double centre = 1.0 - omega * (1.0 + a0 / t);
    const double radius = omega * (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2])) / t;
    return std::fabs(centre) + radius < 1.0; // false for NaN too
}

} // namespace vela
