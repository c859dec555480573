#pragma once
// The exact point of an arc, for tests of where division points and marks lie.
#include <cmath>

namespace arctest {

// The exact point of the arc P1 -> P2 of signed radius r at fraction s of its
// opening angle, worked in long double from the chord and the half angle
// (never from the far centre): the distance along the chord c/2 + R sin(psi)
// and off it, towards the bulge, R (cos psi - cos(half)), psi measured from
// the arc's middle.
inline void exactArcPoint(double x1, double y1, double x2, double y2, double r, double s,
                          double& x, double& y) {
    const long double dx = (long double)x2 - x1, dy = (long double)y2 - y1;
    const long double c = std::sqrt(dx * dx + dy * dy);
    const long double R = std::fabs((long double)r);
    const long double half = std::asin(c / (2.0L * R));
    const long double psi = (2.0L * s - 1.0L) * half;
    const long double along = c / 2.0L + R * std::sin(psi);
    const long double off = 2.0L * R * std::sin((half + psi) / 2.0L) * std::sin((half - psi) / 2.0L);
    const long double sg = r > 0 ? 1.0L : -1.0L; // a positive radius bulges to the left
    x = static_cast<double>(x1 + along * dx / c - sg * off * dy / c);
    y = static_cast<double>(y1 + along * dy / c + sg * off * dx / c);
}

} // namespace arctest
