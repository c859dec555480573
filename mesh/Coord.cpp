#include "mesh/Coord.h"

#include <cmath>
#include <limits>

namespace {
// Truncates towards zero; values beyond the int range (far off-screen or NaN)
// are clamped so that the conversion is always defined.
int toPixel(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (v <= lo) return std::numeric_limits<int>::min();
    if (v >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}
} // namespace

RCoord::RCoord(int w, int h) : width(w), height(h) {}

void RCoord::calcScaleData() {
    // An empty box (maximum below minimum, or a NaN edge) changes nothing.
    if (!(xmax >= xmin) || !(ymax >= ymin)) return;
    const double f = 1.0 - margin;
    const double W = width;
    const double H = height;
    if ((ymax - ymin) * W * f > (xmax - xmin) * f * H) {
        scale = f * H / (ymax - ymin);
        yorg = ymin;
        xorg = xmin - (f * W / scale - (xmax - xmin)) / 2.0;
    } else if (xmax > xmin) {
        xorg = xmin;
        scale = f * W / (xmax - xmin);
        yorg = ymin - (f * H / scale - (ymax - ymin)) / 2.0;
    } else {
        // A single point: world origin at the centre of the area.
        scale = 1.0;
        xorg = -f * W / 2.0;
        yorg = -f * H / 2.0;
    }
}

double RCoord::calcX(int px) const {
    if (scale == 0.0) return 0.0;
    return (px - width * margin / 2.0) / scale + xorg;
}

double RCoord::calcY(int py) const {
    if (scale == 0.0) return 0.0;
    return ((height - py) - height * margin / 2.0) / scale + yorg;
}

int RCoord::calcPX(double x) const {
    return toPixel(width * margin / 2.0 + (x - xorg) * scale + 0.5);
}

int RCoord::calcPY(double y) const {
    return toPixel((1.0 - margin / 2.0) * height - (y - yorg) * scale + 0.5);
}
