#include "solver/SparseSolvers.h"

#include "solver/WorkPool.h"

#include <algorithm>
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

// The matrix once more in compact rows, built per call: only the stored
// entries, back to back, so that every pass streams through them. Each row's
// entries keep the order in which the caller's rows hold them, so every sum
// runs over the same operands in the same order as on the caller's rows.
struct CompactRows {
    std::vector<int> start;   // n + 1 offsets
    std::vector<int> col;     // 0-based
    std::vector<double> val;
    void reset(int n) {
        start.assign(static_cast<std::size_t>(n) + 1, 0);
        col.clear();
        val.clear();
    }
    void add(int column, double value) {
        col.push_back(column);
        val.push_back(value);
    }
    void close(int i) { start[static_cast<std::size_t>(i) + 1] = static_cast<int>(col.size()); }
};

struct SolverWork {
    Workspace vectors;
    CompactRows lower, upper, all;
    std::vector<double> partial;
    double* sums(int blocks, int perBlock) {
        const std::size_t count = static_cast<std::size_t>(blocks) * perBlock;
        if (partial.size() < count) partial.resize(count);
        return partial.data();
    }
};

thread_local SolverWork pcgLayout;
thread_local SolverWork cgsLayout;

using vela::kRowBlock;

// Sums of per-block partial sums, added in block order.
double blockSum(const double* partial, int blocks, int perBlock, int which) {
    double s = 0.0;
    for (int b = 0; b < blocks; ++b)
        s += partial[static_cast<std::size_t>(b) * perBlock + which];
    return s;
}

// body(begin, end, partial of the block) over the rows in fixed blocks, on
// the pool's lanes.
template <class F>
void rowBlocks(int n, double* partial, int perBlock, F&& body) {
    vela::ForRange(n, kRowBlock, [&](int, int begin, int end) {
        body(begin, end, partial + static_cast<std::size_t>(begin / kRowBlock) * perBlock);
    });
}

bool pcgIterate(const CompactRows& lo, const CompactRows& up, double* partial, const double* diag,
                const double* invD, const double* rhs, double* x, double* r, double* z, double* p,
                double* pNext, double* q, int n, int maxIter, double tol, int& iterations,
                double& residual) {
    const int blocks = vela::BlockCount(n, kRowBlock);
    const int* loStart = lo.start.data();
    const int* loCol = lo.col.data();
    const double* loVal = lo.val.data();
    const int* upStart = up.start.data();
    const int* upCol = up.col.data();
    const double* upVal = up.val.data();

    // r = b - A x
    rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
        double sum = 0.0;
        for (int i = begin; i < end; ++i) {
            double s = diag[i] * x[i];
            for (int e = loStart[i]; e < loStart[i + 1]; ++e)
                s += loVal[e] * x[loCol[e]];
            for (int e = upStart[i]; e < upStart[i + 1]; ++e)
                s += upVal[e] * x[upCol[e]];
            r[i] = rhs[i] - s;
            sum += std::fabs(r[i]);
        }
        part[0] = sum;
    });
    residual = blockSum(partial, blocks, 1, 0);
    if (residual < tol) return false;
    if (!std::isfinite(residual)) return true;

    // z = M^-1 r: forward with the lower half, backward in place with the
    // upper half; returns r . z. The sweeps are recurrences and run on one
    // thread; the product is summed per block all the same.
    auto precondition = [&]() {
        for (int i = 0; i < n; ++i) {
            double s = r[i];
            for (int e = loStart[i]; e < loStart[i + 1]; ++e)
                s -= loVal[e] * z[loCol[e]];
            z[i] = s * invD[i];
        }
        for (int b = blocks - 1; b >= 0; --b) {
            const int begin = b * kRowBlock;
            double rz = 0.0;
            for (int i = std::min(n, begin + kRowBlock) - 1; i >= begin; --i) {
                double s = 0.0;
                for (int e = upStart[i]; e < upStart[i + 1]; ++e)
                    s += upVal[e] * z[upCol[e]];
                z[i] -= s * invD[i];
                rz += r[i] * z[i];
            }
            partial[b] = rz;
        }
        return blockSum(partial, blocks, 1, 0);
    };

    double rho = precondition();
    rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
        for (int i = begin; i < end; ++i)
            p[i] = z[i];
    });
    iterations = 1;
    if (maxIter <= 0) return true;

    double beta = 0.0;
    bool pPending = false; // p = z + beta p is still to be formed
    for (;;) {
        // q = A p and sigma = p . q. The direction update of the previous
        // iteration is folded in: the new p goes to the other buffer, and
        // every row forms its neighbours' new values from z and the old p.
        if (pPending) {
            rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
                double sigma = 0.0;
                for (int i = begin; i < end; ++i) {
                    const double pi = z[i] + beta * p[i];
                    pNext[i] = pi;
                    double s = diag[i] * pi;
                    for (int e = loStart[i]; e < loStart[i + 1]; ++e) {
                        const int k = loCol[e];
                        s += loVal[e] * (z[k] + beta * p[k]);
                    }
                    for (int e = upStart[i]; e < upStart[i + 1]; ++e) {
                        const int k = upCol[e];
                        s += upVal[e] * (z[k] + beta * p[k]);
                    }
                    q[i] = s;
                    sigma += pi * s;
                }
                part[0] = sigma;
            });
            std::swap(p, pNext);
        } else {
            rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
                double sigma = 0.0;
                for (int i = begin; i < end; ++i) {
                    double s = diag[i] * p[i];
                    for (int e = loStart[i]; e < loStart[i + 1]; ++e)
                        s += loVal[e] * p[loCol[e]];
                    for (int e = upStart[i]; e < upStart[i + 1]; ++e)
                        s += upVal[e] * p[upCol[e]];
                    q[i] = s;
                    sigma += p[i] * s;
                }
                part[0] = sigma;
            });
        }
        const double sigma = blockSum(partial, blocks, 1, 0);
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return false;
        if (!std::isfinite(residual)) return true;

        // Step along p.
        const double alpha = rho / sigma;
        rowBlocks(n, partial, 2, [&](int begin, int end, double* part) {
            double sumOld = 0.0;
            double sumChange = 0.0;
            for (int i = begin; i < end; ++i) {
                const double xi = x[i];
                const double dx = alpha * p[i];
                sumOld += xi * xi;
                sumChange += dx * dx;
                x[i] = xi + dx;
                r[i] -= alpha * q[i];
            }
            part[0] = sumOld;
            part[1] = sumChange;
        });
        const double sumOld = blockSum(partial, blocks, 2, 0);
        const double sumChange = blockSum(partial, blocks, 2, 1);
        const double rhoNew = precondition();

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

bool cgsIterate(const CompactRows& all, const CompactRows& lo, const CompactRows& up,
                double* partial, const double* diag, const double* invD, const double* rhs,
                double* x, double* work, int n, int maxIter, double tol, int& iterations,
                double& residual) {
    const std::size_t un = static_cast<std::size_t>(n);
    const int blocks = vela::BlockCount(n, kRowBlock);
    double* r = work + un;
    double* rHat = work + 2 * un;
    double* u = work + 3 * un;
    double* p = work + 4 * un;
    double* v = work + 5 * un;
    double* q = work + 6 * un;
    double* w = work + 7 * un;
    double* t = work + 8 * un;
    double* pNext = work + 9 * un;
    const int* aStart = all.start.data();
    const int* aCol = all.col.data();
    const double* aVal = all.val.data();
    const int* loStart = lo.start.data();
    const int* loCol = lo.col.data();
    const double* loVal = lo.val.data();
    const int* upStart = up.start.data();
    const int* upCol = up.col.data();
    const double* upVal = up.val.data();

    // Forward sweep of M^-1 in place: y_i = (y_i - sum_{c<i} a_ic y_c) / D_i.
    auto forward = [&](double* out) {
        for (int i = 0; i < n; ++i) {
            double lower = 0.0;
            for (int e = loStart[i]; e < loStart[i + 1]; ++e)
                lower += loVal[e] * out[loCol[e]];
            out[i] = (out[i] - lower) * invD[i];
        }
    };
    // Backward sweep in place, then after (i, block partial) for each row
    // once it is final; blocks from the last down, rows likewise.
    auto backward = [&](double* out, int perBlock, auto&& after) {
        for (int b = blocks - 1; b >= 0; --b) {
            const int begin = b * kRowBlock;
            double* part = partial + static_cast<std::size_t>(b) * perBlock;
            for (int j = 0; j < perBlock; ++j)
                part[j] = 0.0;
            for (int i = std::min(n, begin + kRowBlock) - 1; i >= begin; --i) {
                double s = 0.0;
                for (int e = upStart[i]; e < upStart[i + 1]; ++e)
                    s += upVal[e] * out[upCol[e]];
                out[i] -= s * invD[i];
                after(i, part);
            }
        }
    };

    // r = b - A x
    rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
        double sum = 0.0;
        for (int i = begin; i < end; ++i) {
            double s = diag[i] * x[i];
            for (int e = aStart[i]; e < aStart[i + 1]; ++e)
                s += aVal[e] * x[aCol[e]];
            r[i] = rhs[i] - s;
            sum += std::fabs(r[i]);
        }
        part[0] = sum;
    });
    residual = blockSum(partial, blocks, 1, 0);
    if (residual < tol) return false;
    if (!std::isfinite(residual)) return true;

    // The iteration works on the preconditioned residual.
    forward(r);
    backward(r, 1, [&](int i, double* part) {
        const double ri = r[i];
        rHat[i] = ri;
        u[i] = ri;
        p[i] = ri;
        part[0] += ri * ri;
    });
    double rho = blockSum(partial, blocks, 1, 0);
    iterations = 1;
    if (maxIter <= 0) return true;

    // The vector updates are folded into the products that first need them:
    // each row forms its neighbours' new values on the fly from the old
    // vectors, with the same expressions, and the new p goes to the other
    // buffer.
    double beta = 0.0;
    bool pPending = false; // u = r + beta q, p = u + beta (q + beta p) still to be formed
    for (;;) {
        // v = M^-1 A p, sigma = rHat . v
        rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
            for (int i = begin; i < end; ++i) {
                double pi = p[i];
                if (pPending) {
                    const double ui = r[i] + beta * q[i];
                    u[i] = ui;
                    pi = ui + beta * (q[i] + beta * p[i]);
                    pNext[i] = pi;
                }
                double s = diag[i] * pi;
                for (int e = aStart[i]; e < aStart[i + 1]; ++e) {
                    const int c = aCol[e];
                    double pc = p[c];
                    if (pPending) {
                        const double uc = r[c] + beta * q[c];
                        pc = uc + beta * (q[c] + beta * p[c]);
                    }
                    s += aVal[e] * pc;
                }
                v[i] = s;
            }
        });
        if (pPending) std::swap(p, pNext);
        forward(v);
        backward(v, 1, [&](int i, double* part) { part[0] += rHat[i] * v[i]; });
        const double sigma = blockSum(partial, blocks, 1, 0);
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return false;
        if (!std::isfinite(residual)) return true;

        // q = u - alpha v, w = u + q, then t = M^-1 A w.
        const double alpha = rho / sigma;
        rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
            for (int i = begin; i < end; ++i) {
                const double qi = u[i] - alpha * v[i];
                q[i] = qi;
                const double wi = u[i] + qi;
                w[i] = wi;
                double s = diag[i] * wi;
                for (int e = aStart[i]; e < aStart[i + 1]; ++e) {
                    const int c = aCol[e];
                    s += aVal[e] * (u[c] + (u[c] - alpha * v[c]));
                }
                t[i] = s;
            }
        });
        forward(t);
        // The step on x and r follows each finished row of the backward sweep.
        backward(t, 3, [&](int i, double* part) {
            const double xi = x[i];
            const double dx = alpha * w[i];
            part[0] += xi * xi;
            part[1] += dx * dx;
            x[i] = xi + dx;
            r[i] -= alpha * t[i];
            part[2] += r[i] * rHat[i];
        });
        const double sumOld = blockSum(partial, blocks, 3, 0);
        const double sumChange = blockSum(partial, blocks, 3, 1);
        const double rhoNew = blockSum(partial, blocks, 3, 2);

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
    double* work = pcgWork.doubles(6 * un);
    double* invD = work;
    double* r = work + un;
    double* z = work + 2 * un;
    double* p = work + 3 * un;
    double* q = work + 4 * un;
    double* pNext = work + 5 * un;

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

    // Compact rows for the iteration: the lower entries, then the appended
    // upper ones.
    SolverWork& layout = pcgLayout;
    layout.lower.reset(n);
    layout.upper.reset(n);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < nLower[i]; ++c)
            layout.lower.add(column[i][c] - 1, row[i][c]);
        for (int c = width; c < width + nUpper[i]; ++c)
            layout.upper.add(column[i][c] - 1, row[i][c]);
        layout.lower.close(i);
        layout.upper.close(i);
    }
    double* partial = layout.sums(vela::BlockCount(n, vela::kRowBlock), 2);
    return pcgIterate(layout.lower, layout.upper, partial, diag, invD, rhs, x, r, z, p, pNext, q,
                      n, maxIter, tol, iterations, residual);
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
    double* work = cgsWork.doubles(10 * un);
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

    // Compact rows for the iteration: every entry for the products, those
    // below and above the diagonal for the sweeps.
    SolverWork& layout = cgsLayout;
    layout.all.reset(n);
    layout.lower.reset(n);
    layout.upper.reset(n);
    for (int i = 0; i < n; ++i) {
        for (int e = 0; e < count[i]; ++e) {
            const int c = column[i][e] - 1;
            const double a = row[i][e];
            layout.all.add(c, a);
            if (c < i) layout.lower.add(c, a);
            if (c > i) layout.upper.add(c, a);
        }
        layout.all.close(i);
        layout.lower.close(i);
        layout.upper.close(i);
    }
    double* partial = layout.sums(vela::BlockCount(n, vela::kRowBlock), 3);
    return cgsIterate(layout.all, layout.lower, layout.upper, partial, diag, invD, rhs, x, work, n,
                      maxIter, tol, iterations, residual);
}
