#pragma once
// Small hand-built systems for the sparse-solver tests: a structured
// triangulation of a rectangle (two triangles per square, at most three
// neighbours per cell) and dense reference solves.
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace testgrid {

// Cell adjacency of nx x ny unit squares, each split along its rising
// diagonal into a lower (2s) and an upper (2s+1) triangle.
struct TriangleGrid {
    int nx = 0;
    int ny = 0;
    int nCell = 0;
    std::vector<std::array<int, 3>> neighbor; // -1 on the boundary
    std::vector<std::array<double, 3>> coef;  // face coefficient L/d
    std::vector<std::array<double, 2>> centroid;
};

inline TriangleGrid makeTriangleGrid(int nx, int ny) {
    TriangleGrid g;
    g.nx = nx;
    g.ny = ny;
    g.nCell = 2 * nx * ny;
    g.neighbor.assign(g.nCell, {-1, -1, -1});
    g.coef.assign(g.nCell, {0.0, 0.0, 0.0});
    g.centroid.resize(g.nCell);
    auto lower = [&](int i, int j) { return 2 * (j * nx + i); };
    auto upper = [&](int i, int j) { return 2 * (j * nx + i) + 1; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int lo = lower(i, j);
            const int up = upper(i, j);
            g.centroid[lo] = {i + 2.0 / 3.0, j + 1.0 / 3.0};
            g.centroid[up] = {i + 1.0 / 3.0, j + 2.0 / 3.0};
            // Lower: diagonal, bottom edge, right edge. The diagonal edge is
            // sqrt(2) long at centroid distance sqrt(2)/3; the legs are 1 long at
            // normal distance 2/3.
            g.neighbor[lo] = {up, j > 0 ? upper(i, j - 1) : -1, i + 1 < nx ? upper(i + 1, j) : -1};
            g.neighbor[up] = {lo, j + 1 < ny ? lower(i, j + 1) : -1, i > 0 ? lower(i - 1, j) : -1};
            g.coef[lo] = {3.0, 1.5, 1.5};
            g.coef[up] = {3.0, 1.5, 1.5};
        }
    }
    return g;
}

// Dense matrix in row-major order.
struct Dense {
    int n = 0;
    std::vector<double> a;
    explicit Dense(int size) : n(size), a(static_cast<std::size_t>(size) * size, 0.0) {}
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) * n + j]; }
};

// Gaussian elimination with partial pivoting.
inline std::vector<double> denseSolve(Dense m, std::vector<double> b) {
    const int n = m.n;
    for (int k = 0; k < n; ++k) {
        int piv = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(m(i, k)) > std::fabs(m(piv, k))) piv = i;
        if (piv != k) {
            for (int j = 0; j < n; ++j)
                std::swap(m(k, j), m(piv, j));
            std::swap(b[k], b[piv]);
        }
        for (int i = k + 1; i < n; ++i) {
            const double f = m(i, k) / m(k, k);
            if (f == 0.0) continue;
            for (int j = k; j < n; ++j)
                m(i, j) -= f * m(k, j);
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j)
            s -= m(i, j) * x[j];
        x[i] = s / m(i, i);
    }
    return x;
}

inline std::vector<double> multiply(const Dense& m, const std::vector<double>& x) {
    std::vector<double> y(m.n, 0.0);
    for (int i = 0; i < m.n; ++i)
        for (int j = 0; j < m.n; ++j)
            y[i] += m(i, j) * x[j];
    return y;
}

// Row-wise storage in the solvers' layout, built from a dense matrix.
struct RowMatrix {
    int n = 0;
    int width = 0;
    int slots = 0;
    std::vector<double> diag;
    std::vector<double> values;
    std::vector<int> columns;
    std::vector<double*> row;
    std::vector<int*> column;

    RowMatrix(int size, int w, int slotsPerRow)
        : n(size), width(w), slots(slotsPerRow), diag(size, 0.0),
          values(static_cast<std::size_t>(size) * slotsPerRow, 0.0),
          columns(static_cast<std::size_t>(size) * slotsPerRow, 0), row(size), column(size) {
        for (int i = 0; i < n; ++i) {
            row[i] = values.data() + static_cast<std::size_t>(i) * slots;
            column[i] = columns.data() + static_cast<std::size_t>(i) * slots;
        }
    }
};

// Symmetric layout: lower triangle only, 2*width slots a row.
inline RowMatrix lowerLayout(const Dense& m, int width) {
    RowMatrix r(m.n, width, 2 * width);
    for (int i = 0; i < m.n; ++i) {
        r.diag[i] = m(i, i);
        int s = 0;
        for (int k = 0; k < i; ++k)
            if (m(i, k) != 0.0) {
                r.row[i][s] = m(i, k);
                r.column[i][s] = k + 1;
                ++s;
            }
    }
    return r;
}

// General layout: every off-diagonal entry, width slots a row.
inline RowMatrix generalLayout(const Dense& m, int width) {
    RowMatrix r(m.n, width, width);
    for (int i = 0; i < m.n; ++i) {
        r.diag[i] = m(i, i);
        int s = 0;
        for (int k = 0; k < m.n; ++k)
            if (k != i && m(i, k) != 0.0) {
                r.row[i][s] = m(i, k);
                r.column[i][s] = k + 1;
                ++s;
            }
    }
    return r;
}

// Pressure-like Poisson matrix on the grid: face coefficients between cells,
// a fixed value (Dirichlet) on the right-hand boundary so it is definite.
inline Dense poissonMatrix(const TriangleGrid& g) {
    Dense m(g.nCell);
    for (int c = 0; c < g.nCell; ++c) {
        for (int k = 0; k < 3; ++k) {
            const int b = g.neighbor[c][k];
            if (b >= 0) {
                m(c, c) += g.coef[c][k];
                m(c, b) -= g.coef[c][k];
            } else if (g.centroid[c][0] > g.nx - 0.5 && k == 2) {
                m(c, c) += 2.0 * g.coef[c][k];
            }
        }
    }
    return m;
}

} // namespace testgrid
