/*
 * Finds a plane's two slopes from three corners by Cramer's rule.
 */
#include "mesh/TriangleGradient.h"

#include <cmath>

void gradient(const double x[3], const double y[3], const double f[3], double& dfdx, double& dfdy) {
    // Twice the signed area: reversed winding flips it and both sums below, so the slopes stay.
    const double d = (y[2] - y[0]) * (x[1] - x[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (std::fabs(d) > 1e-15) {
        dfdx = -((y[1] - y[0]) * f[2] + (y[0] - y[2]) * f[1] + (y[2] - y[1]) * f[0]) / d;
        dfdy = -((x[0] - x[1]) * f[2] + (x[2] - x[0]) * f[1] + (x[1] - x[2]) * f[0]) / d;
    } else {
        dfdx = 0.0;
        dfdy = 0.0;
    }
}
