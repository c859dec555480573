#pragma once
// The gradient of a linear function over one triangle, as the solver and the
// result reader both take it.

// Gradient of the plane through (x[i], y[i], f[i]); 0, 0 when the points are
// collinear within 1e-15.
void gradient(const double x[3], const double y[3], const double f[3], double& dfdx, double& dfdy);
