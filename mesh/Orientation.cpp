#include "mesh/Orientation.h"

namespace meshturn {

int exactTurn(double ax, double ay, double bx, double by, double cx, double cy) {
    // The determinant ax by - ay bx + bx cy - by cx + cx ay - cy ax as a sum
    // of error-free products (each product and its rounding error).
    double terms[12];
    int n = 0;
    auto product = [&](double u, double v) {
        const double p = u * v;
        terms[n++] = std::fma(u, v, -p);
        terms[n++] = p;
    };
    product(ax, by);
    product(-ay, bx);
    product(bx, cy);
    product(-by, cx);
    product(cx, ay);
    product(-cy, ax);
    // Summed into an expansion one term at a time, it stays nonoverlapping
    // and ordered by magnitude: its sign is its largest nonzero part's.
    double sum[13];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double q = terms[i];
        int k = 0;
        for (int j = 0; j < m; ++j) {
            const double s = q + sum[j];
            const double bv = s - q;
            const double err = (q - (s - bv)) + (sum[j] - bv);
            if (err != 0.0) sum[k++] = err;
            q = s;
        }
        if (q != 0.0) sum[k++] = q;
        m = k;
    }
    if (m == 0) return 0;
    return sum[m - 1] > 0.0 ? 1 : -1;
}

} // namespace meshturn
