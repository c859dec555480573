// Sparse solvers on a pressure-like Poisson system of a triangle mesh.
//
// The mesh is a structured triangulation of a square (two triangles per grid
// square, at most three neighbours a cell), numbered square by square. Each
// benchmark reports the time per cell and CG iteration (setup excluded: the
// difference of two solves with fixed iteration counts) next to the floor: the
// bytes that one iteration must move per cell divided by the bandwidth of a
// STREAM-like triad measured in the same run. The Solve benchmarks time a
// whole solve to the solver's tolerance, the check of its answer included.
#include "solver/SparseSolvers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3;

struct System {
    int n = 0;
    std::vector<double> diag;
    std::vector<double> values; // 2*kWidth slots a row for OVMPCG
    std::vector<int> columns;
    std::vector<double*> row;
    std::vector<int*> column;
    std::vector<double> gValues; // kWidth slots a row for OVMILUCGS
    std::vector<int> gColumns;
    std::vector<double*> gRow;
    std::vector<int*> gColumn;
    std::vector<double> rhs;
};

// Face coefficients L/d of the right triangles: 3 across the diagonal, 1.5
// across the legs. A fixed pressure on the right-hand side makes it definite.
std::unique_ptr<System> makeSystem(int squares) {
    auto s = std::make_unique<System>();
    const int nx = squares;
    const int ny = squares;
    const int n = 2 * nx * ny;
    s->n = n;
    s->diag.assign(n, 0.0);
    s->values.assign(static_cast<std::size_t>(n) * 2 * kWidth, 0.0);
    s->columns.assign(static_cast<std::size_t>(n) * 2 * kWidth, 0);
    s->gValues.assign(static_cast<std::size_t>(n) * kWidth, 0.0);
    s->gColumns.assign(static_cast<std::size_t>(n) * kWidth, 0);
    s->row.resize(n);
    s->column.resize(n);
    s->gRow.resize(n);
    s->gColumn.resize(n);
    s->rhs.resize(n);
    for (int i = 0; i < n; ++i) {
        s->row[i] = s->values.data() + static_cast<std::size_t>(i) * 2 * kWidth;
        s->column[i] = s->columns.data() + static_cast<std::size_t>(i) * 2 * kWidth;
        s->gRow[i] = s->gValues.data() + static_cast<std::size_t>(i) * kWidth;
        s->gColumn[i] = s->gColumns.data() + static_cast<std::size_t>(i) * kWidth;
    }
    auto lower = [&](int i, int j) { return 2 * (j * nx + i); };
    auto upper = [&](int i, int j) { return 2 * (j * nx + i) + 1; };
    std::vector<int> nLow(n, 0), nAll(n, 0);
    auto link = [&](int c, int b, double coef) {
        s->diag[c] += coef;
        s->gRow[c][nAll[c]] = -coef;
        s->gColumn[c][nAll[c]++] = b + 1;
        if (b < c) {
            s->row[c][nLow[c]] = -coef;
            s->column[c][nLow[c]++] = b + 1;
        }
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int lo = lower(i, j);
            const int up = upper(i, j);
            link(lo, up, 3.0);
            if (j > 0) link(lo, upper(i, j - 1), 1.5);
            if (i + 1 < nx)
                link(lo, upper(i + 1, j), 1.5);
            else
                s->diag[lo] += 3.0;
            link(up, lo, 3.0);
            if (j + 1 < ny) link(up, lower(i, j + 1), 1.5);
            if (i > 0) link(up, lower(i - 1, j), 1.5);
            const double x = (i + 0.5) / nx;
            const double y = (j + 0.5) / ny;
            s->rhs[lo] = std::sin(6.0 * x) * std::cos(4.0 * y) / (nx * ny);
            s->rhs[up] = s->rhs[lo];
        }
    }
    return s;
}

// STREAM-like triad a = b + s c over arrays far larger than the caches;
// bytes per second, best of several sweeps (24 bytes an element, as STREAM
// counts). Measured right after each solver benchmark, so that both see the
// same load on a shared machine.
double triadBandwidth() {
    double best = 0.0;
    const std::size_t n = 16u << 20; // 3 x 128 MiB
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    for (int rep = 0; rep < 8; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        const double scale = 1.0 + rep * 1e-3;
        for (std::size_t i = 0; i < n; ++i)
            a[i] = b[i] + scale * c[i];
        benchmark::ClobberMemory();
        const double sec =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::max(best, 24.0 * static_cast<double>(n) / sec);
    }
    benchmark::DoNotOptimize(a.data());
    return best;
}

// Bytes one PCG iteration must move per cell if every array it touches were
// streamed exactly once: the row storage as laid out (diagonal, 2*width values
// and column indices, two row pointers), the inverse pivots and the two row
// counters, and five work vectors (x, r, p, q, z) each read and written once.
constexpr double kPcgFloorBytes =
    8.0 + 2 * kWidth * (8.0 + 4.0) + 2 * 8.0 + 8.0 + 2 * 4.0 + 5 * 16.0;
// The same for CGS: the general storage once (width values and indices, two
// pointers, diagonal, inverse pivot, counter) and nine work vectors.
constexpr double kCgsFloorBytes = 8.0 + kWidth * (8.0 + 4.0) + 2 * 8.0 + 8.0 + 4.0 + 9 * 16.0;

int squaresFor(int cells) {
    return static_cast<int>(std::lround(std::sqrt(cells / 2.0)));
}

template <bool Symmetric> void solveIterations(benchmark::State& state) {
    const auto sys = makeSystem(squaresFor(static_cast<int>(state.range(0))));
    const int n = sys->n;
    std::vector<double> x(n);
    constexpr int kShort = 5;
    constexpr int kLong = 45;
    auto run = [&](int maxIter) {
        std::fill(x.begin(), x.end(), 0.0);
        int it = 0;
        double res = 0.0;
        const auto t0 = std::chrono::steady_clock::now();
        if constexpr (Symmetric)
            OVMPCG(sys->diag.data(), sys->row.data(), sys->column.data(), sys->rhs.data(), x.data(),
                   n, kWidth, 0.8, maxIter, 0.0, it, res);
        else
            OVMILUCGS(sys->diag.data(), sys->gRow.data(), sys->gColumn.data(), sys->rhs.data(),
                      x.data(), n, kWidth, 0.8, maxIter, 0.0, it, res);
        benchmark::DoNotOptimize(x.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    run(kShort); // work storage grows here, not in the timed solves
    double perIter = 0.0;
    int samples = 0;
    for (auto _ : state) {
        const double shortTime = run(kShort);
        const double longTime = run(kLong);
        const double t = std::max(0.0, longTime - shortTime) / (kLong - kShort);
        state.SetIterationTime(t);
        perIter += t;
        ++samples;
    }
    const double nsPerCell = perIter / samples / n * 1e9;
    const double bw = triadBandwidth();
    const double floorBytes = Symmetric ? kPcgFloorBytes : kCgsFloorBytes;
    const double floorNs = floorBytes / bw * 1e9;
    state.counters["cells"] = n;
    state.counters["ns_cell_iter"] = nsPerCell;
    state.counters["floor_ns"] = floorNs;
    state.counters["floor_B"] = floorBytes;
    state.counters["triad_GBs"] = bw / 1e9;
    state.counters["ratio"] = nsPerCell / floorNs;
}

// A whole solve from x = 0 to the solver's tolerance, as the iteration calls
// it: setup, the iterations and the check of the answer's true residual.
template <bool Symmetric> void solveWhole(benchmark::State& state) {
    const auto sys = makeSystem(squaresFor(static_cast<int>(state.range(0))));
    const int n = sys->n;
    std::vector<double> x(n);
    int it = 0;
    double res = 0.0;
    bool failed = false;
    for (auto _ : state) {
        std::fill(x.begin(), x.end(), 0.0);
        if constexpr (Symmetric)
            failed = OVMPCG(sys->diag.data(), sys->row.data(), sys->column.data(), sys->rhs.data(),
                            x.data(), n, kWidth, 0.8, 2 * n, 1e-9, it, res);
        else
            failed = OVMILUCGS(sys->diag.data(), sys->gRow.data(), sys->gColumn.data(),
                               sys->rhs.data(), x.data(), n, kWidth, 0.8, 2 * n, 1e-9, it, res);
        benchmark::DoNotOptimize(x.data());
    }
    if (failed) state.SkipWithError("the system was not solved");
    state.counters["cells"] = n;
    state.counters["iterations"] = it;
}

void BM_OVMPCG(benchmark::State& state) {
    solveIterations<true>(state);
}
void BM_OVMILUCGS(benchmark::State& state) {
    solveIterations<false>(state);
}

// Fixed sample counts keep a whole run to about a minute.
void sizes(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}
void BM_OVMPCGSolve(benchmark::State& state) {
    solveWhole<true>(state);
}
void BM_OVMILUCGSSolve(benchmark::State& state) {
    solveWhole<false>(state);
}

BENCHMARK(BM_OVMPCG)->Apply(sizes)->Arg(10000)->Iterations(300);
BENCHMARK(BM_OVMPCG)->Apply(sizes)->Arg(100000)->Iterations(30);
BENCHMARK(BM_OVMPCG)->Apply(sizes)->Arg(1000000)->Iterations(4);
BENCHMARK(BM_OVMILUCGS)->Apply(sizes)->Arg(10000)->Iterations(200);
BENCHMARK(BM_OVMILUCGS)->Apply(sizes)->Arg(100000)->Iterations(20);
BENCHMARK(BM_OVMILUCGS)->Apply(sizes)->Arg(1000000)->Iterations(3);
BENCHMARK(BM_OVMPCGSolve)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_OVMILUCGSSolve)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
