/*
 * Works out round-number axis scales, band colours and short number texts by arithmetic alone,
 * with no state kept between calls. AutoScaling first turns the range into decades if asked, then
 * widens an empty range, picks the step, and last derives origin and count from that step.
 */
#include "results/GraphCommon.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps a computed value inside what the int fields can hold; non-finite
// inputs (the logarithm of 0) end up at a bounded, harmless scale.
int32_t clampInt(double v) {
    // NaN is the one value unequal to itself; std::clamp would let it through, and casting it to
    // an integer is undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

} // namespace

void AutoScaling(double min, double max, int log, int divisions, RScaleData* scale) {
    if (!scale) return;
    if (log != 0) {
        min = std::log10(std::max(0.0, min));
        max = std::log10(std::max(0.0, max));
        // Data at or below 0 have no decade: they count as the one decade
        // of the other end, or 10^0 when both are.
        if (!std::isfinite(min)) min = std::isfinite(max) ? std::floor(max) : 0.0;
        if (!std::isfinite(max)) max = min;
    }
    if (divisions < 1) divisions = 1;
    double m = std::max(std::fabs(min), std::fabs(max));
    if (m == 0) m = 1;
    // A range this narrow counts as a single value and is widened: 5 ... 5 becomes 4 ... 6, so
    // log10(s) below has a width to work on.
    if ((max - min) / m < 1e-7) {
        min -= 1;
        max += 1;
    }
    const double s = (max - min) / divisions;
    int exponent = log != 0 ? 0 : clampInt(std::floor(std::log10(s)));
    double step = 1, minor = 0.2;
    if (log != 0) {
        step = 1;
        minor = 0.1;
    } else {
        // r is the raw step's mantissa: 0.3 ... 9.7 in 5 divisions gives s = 1.88, hence step 2,
        // origin 0 and, after rounding up, count 5.
        const double r = s / std::pow(10.0, exponent);
        if (r >= 7.5) {
            step = 1;
            minor = 0.2;
            exponent += 1;
        } else if (r >= 4) {
            step = 5;
            minor = 1;
        } else if (r >= 1.5) {
            step = 2;
            minor = 1;
        } else {
            step = 1;
            minor = 0.2;
        }
    }
    const double P = std::pow(10.0, exponent);
    const double origin = std::floor(min / P / step) * step;
    const double span = (max / P - origin) / step;
    int32_t count = clampInt(std::trunc(span));
    // Truncation can leave the last tick short of max, so one more step covers it.
    if (max / P > origin + count * step) count += 1;
    scale->origin = origin;
    scale->step = step;
    scale->minor = minor;
    scale->count = count;
    scale->exponent = exponent;
}

void FloatToColor(int mode, double x, double& r, double& g, double& b) {
    if (mode == 1 || mode == -1) {
        r = g = b = x;
        return;
    }
    r = std::clamp(4 * (x - 0.5), 0.0, 1.0);
    g = std::clamp(2 - 4 * std::fabs(x - 0.5), 0.0, 1.0);
    b = std::clamp(4 * (0.5 - x), 0.0, 1.0);
}

std::string GeneralFormat(double x) {
    if (std::fabs(x) < 1e-35) x = 0;
    std::string s = platform::Format("%.8g", x);
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
