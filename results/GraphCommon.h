#pragma once
// Helpers shared by the contour and graph engines: an axis scale of round
// numbers, the colour map of filled bands, and the short text of tick and
// level values.
#include <cstdint>
#include <string>

// An axis scale: tick k (k = 0 ... count) has the value
// (origin + k * step) * 10^exponent.
struct RScaleData {
    double origin = 0;
    double step = 1;  // 1, 2 or 5 (1 on a logarithmic axis)
    double minor = 0; // minor tick interval in the units of step
    int32_t count = 0;
    int32_t exponent = 0;
};

// A scale of round numbers that covers [min, max] in about `divisions` major
// steps; `log` non-zero makes decades (the data taken as base-10 logarithms).
void AutoScaling(double min, double max, int log, int divisions, RScaleData* scale);

// Colour of the fraction x (0 ... 1): grey when |mode| is 1, otherwise the
// blue-cyan-green-yellow-red ramp; components 0 ... 1.
void FloatToColor(int mode, double x, double& r, double& g, double& b);

// "%.8g" of x, 0 for magnitudes below 1e-35.
std::string GeneralFormat(double x);
