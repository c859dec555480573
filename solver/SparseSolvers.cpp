#include "solver/SparseSolvers.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Per-thread work storage that only grows: a solver thread solving the same
// mesh every iteration allocates once.
class Workspace {
public:
    double* doubles(std::size_t count) {
        if (d_.size() < count) d_.resize(count);
        return d_.data();
    }
    int* ints(std::size_t count) {
        if (i_.size() < count) i_.resize(count);
        return i_.data();
    }

private:
    std::vector<double> d_;
    std::vector<int> i_;
};

thread_local Workspace pcgWork;
thread_local Workspace cgsWork;

[[noreturn]] void badLayout(const char* what, int rowIndex) {
    throw std::invalid_argument(std::string(what) + " in row " + std::to_string(rowIndex + 1));
}

// Row access of the conjugate-gradient iteration: through the caller's row
// pointers, or by index arithmetic when the rows lie evenly in one block
// (the solver's own layout), which saves two pointer loads per row and sweep.
struct PointerRows {
    double* const* rowPtr;
    int* const* columnPtr;
    const double* val(int i) const { return rowPtr[i]; }
    const int* col(int i) const { return columnPtr[i]; }
};
struct BlockRows {
    const double* values;
    const int* columns;
    std::size_t stride;
    const double* val(int i) const { return values + static_cast<std::size_t>(i) * stride; }
    const int* col(int i) const { return columns + static_cast<std::size_t>(i) * stride; }
};

template <class Rows>
bool pcgIterate(const Rows& rows, const double* diag, const double* invD, const int* nLower,
                const int* nUpper, const double* rhs, double* x, double* r, double* z, double* p,
                double* q, int n, int width, int maxIter, double tol, int& iterations,
                double& residual) {
    // r = b - A x
    residual = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = diag[i] * x[i];
        const int* ci = rows.col(i);
        const double* ai = rows.val(i);
        for (int c = 0; c < nLower[i]; ++c)
            s += ai[c] * x[ci[c] - 1];
        for (int c = width; c < width + nUpper[i]; ++c)
            s += ai[c] * x[ci[c] - 1];
        r[i] = rhs[i] - s;
        residual += std::fabs(r[i]);
    }
    if (residual < tol) return false;
    if (!std::isfinite(residual)) return true;

    // z = M^-1 r: forward with the lower half, backward in place with the
    // appended upper half; returns r . z.
    auto forward = [&](int i) {
        double s = r[i];
        const int* ci = rows.col(i);
        const double* ai = rows.val(i);
        for (int c = 0; c < nLower[i]; ++c)
            s -= ai[c] * z[ci[c] - 1];
        z[i] = s * invD[i];
    };
    auto backwardDot = [&]() {
        double rz = 0.0;
        for (int i = n - 1; i >= 0; --i) {
            double s = 0.0;
            const int* ci = rows.col(i) + width;
            const double* ai = rows.val(i) + width;
            for (int c = 0; c < nUpper[i]; ++c)
                s += ai[c] * z[ci[c] - 1];
            z[i] -= s * invD[i];
            rz += r[i] * z[i];
        }
        return rz;
    };

    for (int i = 0; i < n; ++i)
        forward(i);
    double rho = backwardDot();
    for (int i = 0; i < n; ++i)
        p[i] = z[i];
    iterations = 1;
    if (maxIter <= 0) return true;

    double beta = 0.0;
    bool pPending = false; // p = z + beta p is still to be formed
    for (;;) {
        // q = A p and sigma = p . q. The direction update of the previous
        // iteration is folded in: rows below i hold the new p already, rows
        // above are formed on the fly from z and the old p.
        double sigma = 0.0;
        if (pPending) {
            for (int i = 0; i < n; ++i) {
                const double pi = z[i] + beta * p[i];
                p[i] = pi;
                double s = diag[i] * pi;
                const int* ci = rows.col(i);
                const double* ai = rows.val(i);
                for (int c = 0; c < nLower[i]; ++c)
                    s += ai[c] * p[ci[c] - 1];
                for (int c = width; c < width + nUpper[i]; ++c) {
                    const int k = ci[c] - 1;
                    s += ai[c] * (z[k] + beta * p[k]);
                }
                q[i] = s;
                sigma += pi * s;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                double s = diag[i] * p[i];
                const int* ci = rows.col(i);
                const double* ai = rows.val(i);
                for (int c = 0; c < nLower[i]; ++c)
                    s += ai[c] * p[ci[c] - 1];
                for (int c = width; c < width + nUpper[i]; ++c)
                    s += ai[c] * p[ci[c] - 1];
                q[i] = s;
                sigma += p[i] * s;
            }
        }
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return false;
        if (!std::isfinite(residual)) return true;

        // Step along p, then the forward sweep of z = M^-1 r in the same pass.
        const double alpha = rho / sigma;
        double sumOld = 0.0;
        double sumChange = 0.0;
        for (int i = 0; i < n; ++i) {
            const double xi = x[i];
            const double dx = alpha * p[i];
            sumOld += xi * xi;
            sumChange += dx * dx;
            x[i] = xi + dx;
            r[i] -= alpha * q[i];
            forward(i);
        }
        const double rhoNew = backwardDot();

        if (sumOld != 0.0) {
            residual = std::sqrt(sumChange / sumOld);
            if (residual < tol) return false;
            if (!std::isfinite(residual)) return true;
        }

        beta = rhoNew / rho;
        rho = rhoNew;
        pPending = true;
        if (iterations++ >= maxIter) return true;
    }
}

template <class Rows>
bool cgsIterate(const Rows& rows, const double* diag, const double* invD, const int* count,
                const double* rhs, double* x, double* work, int n, int maxIter, double tol,
                int& iterations, double& residual) {
    const std::size_t un = static_cast<std::size_t>(n);
    double* r = work + un;
    double* rHat = work + 2 * un;
    double* u = work + 3 * un;
    double* p = work + 4 * un;
    double* v = work + 5 * un;
    double* q = work + 6 * un;
    double* w = work + 7 * un;
    double* t = work + 8 * un;

    // Forward sweep of M^-1 in place: y_i = (r_i - sum_{c<i} a_ic y_c) / D_i.
    auto forwardInPlace = [&](double* out) {
        for (int i = 0; i < n; ++i) {
            const int* ci = rows.col(i);
            const double* ai = rows.val(i);
            double lower = 0.0;
            for (int e = 0; e < count[i]; ++e) {
                const int c = ci[e] - 1;
                if (c < i) lower += ai[e] * out[c];
            }
            out[i] = (out[i] - lower) * invD[i];
        }
    };
    auto backwardRow = [&](double* out, int i) {
        const int* ci = rows.col(i);
        const double* ai = rows.val(i);
        double s = 0.0;
        for (int e = 0; e < count[i]; ++e) {
            const int c = ci[e] - 1;
            if (c > i) s += ai[e] * out[c];
        }
        out[i] -= s * invD[i];
    };

    // r = b - A x
    for (int i = 0; i < n; ++i) {
        double s = diag[i] * x[i];
        const int* ci = rows.col(i);
        const double* ai = rows.val(i);
        for (int e = 0; e < count[i]; ++e)
            s += ai[e] * x[ci[e] - 1];
        r[i] = rhs[i] - s;
        residual += std::fabs(r[i]);
    }
    if (residual < tol) return false;
    if (!std::isfinite(residual)) return true;

    // The iteration works on the preconditioned residual.
    forwardInPlace(r);
    double rho = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        backwardRow(r, i);
        const double ri = r[i];
        rHat[i] = ri;
        u[i] = ri;
        p[i] = ri;
        rho += ri * ri;
    }
    iterations = 1;
    if (maxIter <= 0) return true;

    // The two vector updates of each iteration are folded into the sweeps
    // that first need them: rows below i hold the new values already, rows
    // above are formed on the fly with the same expressions.
    double beta = 0.0;
    bool pPending = false; // u = r + beta q, p = u + beta (q + beta p) still to be formed
    for (;;) {
        // v = M^-1 A p, sigma = rHat . v
        for (int i = 0; i < n; ++i) {
            if (pPending) {
                const double ui = r[i] + beta * q[i];
                u[i] = ui;
                p[i] = ui + beta * (q[i] + beta * p[i]);
            }
            const int* ci = rows.col(i);
            const double* ai = rows.val(i);
            double s = diag[i] * p[i];
            double lower = 0.0;
            for (int e = 0; e < count[i]; ++e) {
                const int c = ci[e] - 1;
                double pc = p[c];
                if (pPending && c > i) {
                    const double uc = r[c] + beta * q[c];
                    pc = uc + beta * (q[c] + beta * p[c]);
                }
                s += ai[e] * pc;
                if (c < i) lower += ai[e] * v[c];
            }
            v[i] = (s - lower) * invD[i];
        }
        double sigma = 0.0;
        for (int i = n - 1; i >= 0; --i) {
            backwardRow(v, i);
            sigma += rHat[i] * v[i];
        }
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return false;
        if (!std::isfinite(residual)) return true;

        // q = u - alpha v, w = u + q, then t = M^-1 A w.
        const double alpha = rho / sigma;
        for (int i = 0; i < n; ++i) {
            const double qi = u[i] - alpha * v[i];
            q[i] = qi;
            w[i] = u[i] + qi;
            const int* ci = rows.col(i);
            const double* ai = rows.val(i);
            double s = diag[i] * w[i];
            double lower = 0.0;
            for (int e = 0; e < count[i]; ++e) {
                const int c = ci[e] - 1;
                const double wc = c > i ? u[c] + (u[c] - alpha * v[c]) : w[c];
                s += ai[e] * wc;
                if (c < i) lower += ai[e] * t[c];
            }
            t[i] = (s - lower) * invD[i];
        }
        // The step on x and r follows each finished row of the backward sweep.
        double sumOld = 0.0;
        double sumChange = 0.0;
        double rhoNew = 0.0;
        for (int i = n - 1; i >= 0; --i) {
            backwardRow(t, i);
            const double xi = x[i];
            const double dx = alpha * w[i];
            sumOld += xi * xi;
            sumChange += dx * dx;
            x[i] = xi + dx;
            r[i] -= alpha * t[i];
            rhoNew += r[i] * rHat[i];
        }

        if (sumOld != 0.0) {
            residual = std::sqrt(sumChange / sumOld);
            if (residual < tol) return false;
            if (!std::isfinite(residual)) return true;
        }

        beta = rhoNew / rho;
        rho = rhoNew;
        pPending = true;
        if (iterations++ >= maxIter) return true;
    }
}

} // namespace

bool OVMPCG(double* diag, double** row, int** column, const double* rhs, double* x, int n,
            int width, double relax, int maxIter, double tol, int& iterations, double& residual) {
    iterations = 0;
    residual = 0.0;
    if (n <= 0) return false;
    if (width < 0) width = 0;
    const std::size_t un = static_cast<std::size_t>(n);

    int* nLower = pcgWork.ints(2 * un);
    int* nUpper = nLower + un;
    double* work = pcgWork.doubles(5 * un);
    double* invD = work;
    double* r = work + un;
    double* z = work + 2 * un;
    double* p = work + 3 * un;
    double* q = work + 4 * un;

    // Count the lower entries and append their transposes to the rows they
    // name, in one pass: row k receives a_ik in the order of i.
    for (int i = 0; i < n; ++i)
        nUpper[i] = 0;
    for (int i = 0; i < n; ++i) {
        const int* ci = column[i];
        const double* ai = row[i];
        int c = 0;
        while (c < width && ci[c] != 0) {
            const int k = ci[c] - 1;
            if (k < 0 || k >= i) badLayout("column not below the diagonal", i);
            if (nUpper[k] >= width) badLayout("too many transposed entries", k);
            const int slot = width + nUpper[k]++;
            row[k][slot] = ai[c];
            column[k][slot] = i + 1;
            ++c;
        }
        nLower[i] = c;
    }

    // Preconditioner pivots D_i, kept as 1/D_i. A pivot of exactly 0 would
    // divide by zero; it is taken as 1, as the incomplete LU does.
    const int mode = relax == 0.0 ? 0 : (relax > 0.0 && relax < 1.0 ? 1 : 2);
    for (int i = 0; i < n; ++i) {
        double d = mode == 2 ? relax * diag[i] : diag[i];
        const int* ci = column[i];
        const double* ai = row[i];
        for (int c = 0; c < nLower[i]; ++c) {
            const int k = ci[c] - 1;
            const double a = ai[c];
            if (mode == 0) {
                d -= a * a * invD[k];
                continue;
            }
            double s = 0.0;
            const int* ck = column[k] + width;
            const double* ak = row[k] + width;
            for (int j = 0; j < nUpper[k]; ++j)
                if (ck[j] != i + 1) s += ak[j];
            d -= a * (a + (mode == 1 ? relax * s : s)) * invD[k];
        }
        invD[i] = d == 0.0 ? 1.0 : 1.0 / d;
    }

    const std::size_t stride = 2 * static_cast<std::size_t>(width);
    bool block = true;
    for (int i = 1; i < n && block; ++i)
        block = row[i] == row[0] + static_cast<std::size_t>(i) * stride &&
                column[i] == column[0] + static_cast<std::size_t>(i) * stride;
    if (block)
        return pcgIterate(BlockRows{row[0], column[0], stride}, diag, invD, nLower, nUpper, rhs, x,
                          r, z, p, q, n, width, maxIter, tol, iterations, residual);
    return pcgIterate(PointerRows{row, column}, diag, invD, nLower, nUpper, rhs, x, r, z, p, q, n,
                      width, maxIter, tol, iterations, residual);
}

bool OVMILUCGS(const double* diag, double* const* row, int* const* column, const double* rhs,
               double* x, int n, int width, double /*relax*/, int maxIter, double tol,
               int& iterations, double& residual) {
    iterations = 0;
    residual = 0.0;
    if (n <= 0) return false;
    if (width < 0) width = 0;
    const std::size_t un = static_cast<std::size_t>(n);

    int* count = cgsWork.ints(un);
    double* work = cgsWork.doubles(9 * un);
    double* invD = work; // the iteration's vectors follow it

    for (int i = 0; i < n; ++i) {
        const int* ci = column[i];
        int c = 0;
        while (c < width && ci[c] != 0) {
            if (ci[c] < 1 || ci[c] > n) badLayout("column out of range", i);
            ++c;
        }
        count[i] = c;
    }

    // Diagonal incomplete LU: D_j = a_jj - sum a_jc a_cj / D_c over c < j.
    for (int j = 0; j < n; ++j) {
        double d = diag[j];
        const int* cj = column[j];
        const double* aj = row[j];
        for (int e = 0; e < count[j]; ++e) {
            const int c = cj[e] - 1;
            if (c >= j) continue;
            const int* cc = column[c];
            for (int f = 0; f < count[c]; ++f) {
                if (cc[f] == j + 1) {
                    d -= aj[e] * row[c][f] * invD[c];
                    break;
                }
            }
        }
        invD[j] = d == 0.0 ? 1.0 : 1.0 / d;
    }

    const std::size_t stride = static_cast<std::size_t>(width);
    bool block = true;
    for (int i = 1; i < n && block; ++i)
        block = row[i] == row[0] + static_cast<std::size_t>(i) * stride &&
                column[i] == column[0] + static_cast<std::size_t>(i) * stride;
    if (block)
        return cgsIterate(BlockRows{row[0], column[0], stride}, diag, invD, count, rhs, x, work, n,
                          maxIter, tol, iterations, residual);
    return cgsIterate(PointerRows{row, column}, diag, invD, count, rhs, x, work, n, maxIter, tol,
                      iterations, residual);
}
