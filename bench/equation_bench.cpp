// Property-group evaluation the way the solver does it: rebind the reserved
// names to each cell, then run the group. Reports the time per evaluation
// (counter "per_eval", seconds) over 10^6 cells.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "equation/EquationEval.h"

namespace {

constexpr int kCells = 1000000;

struct Cell {
    double T, p, rho;
};

std::vector<Cell> makeCells() {
    std::vector<Cell> cells(kCells);
    for (int i = 0; i < kCells; ++i)
        cells[i] = {200.0 * i / kCells, 1e5 + i % 100, 0.0};
    return cells;
}

void runGroup(benchmark::State& state, const std::vector<std::string>& lines) {
    REquationEval ev(10, 100);
    ev.DefineReservedName("rho", 7, 0);
    ev.DefineReservedName("p", 6, 0);
    ev.DefineReservedName("T", 12, 0);
    ev.SetAllowedCode(0, 7);
    ev.currentGroup = 0;
    ev.abortFlag = 0;
    ev.compile(lines);
    if (ev.errorCount != 0) {
        state.SkipWithError("compile error");
        return;
    }
    auto cells = makeCells();
    for (auto _ : state) {
        for (auto& c : cells) {
            ev.SetVariableAddress(12, 0, &c.T);
            ev.SetVariableAddress(6, 0, &c.p);
            ev.SetVariableAddress(7, 0, &c.rho);
            ev.calculate();
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_eval"] =
        benchmark::Counter(static_cast<double>(kCells) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Five operators and a store.
void BM_FiveOperationStatement(benchmark::State& state) {
    runGroup(state, {"rho = 1000*(1 - 2.1E-4*(T - 20)) + p"});
}
BENCHMARK(BM_FiveOperationStatement)->Unit(benchmark::kMillisecond);

// A typical density group: an %IF on temperature and a linear law.
void BM_DensityGroupWithIf(benchmark::State& state) {
    runGroup(state, {"# water, boiling off above 100 C", "%IF: T > 100", "  rho = 958.4", "%ELSE",
                     "  rho = 999.8*(1 - 2.1E-4*(T - 20))", "%ENDIF"});
}
BENCHMARK(BM_DensityGroupWithIf)->Unit(benchmark::kMillisecond);

// A result host: compile and run one expression per cell.
void BM_CompileAndGoPerCell(benchmark::State& state) {
    REquationEval ev(1, 100);
    ev.DefineReservedName("T", 12, 0);
    ev.SetAllowedCode(0, 0);
    ev.currentGroup = 0;
    ev.abortFlag = 0;
    auto cells = makeCells();
    const int n = kCells / 10;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            ev.SetVariableAddress(12, 0, &cells[i].T);
            ev.compile_and_go("(999.8*(1 - 2.1E-4*(T - 20)))");
            cells[i].rho = ev.stack[1];
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_eval"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileAndGoPerCell)->Unit(benchmark::kMillisecond);

// One property group of 100,000 short statements, each defining a new
// variable from the one before (a name made and a name found per
// statement). Reports the compile time per statement ("per_statement").
void BM_CompileManyStatements(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(n) + 1);
    lines.emplace_back("a0 = 1");
    for (int i = 1; i < n; ++i) {
        // Appended piece by piece: a chain of + on temporaries makes GCC 12
        // warn of overlapping copies (-Wrestrict).
        std::string line = "a";
        line += std::to_string(i);
        line += " = A";
        line += std::to_string(i - 1);
        line += " + 1";
        lines.push_back(std::move(line));
    }
    lines.emplace_back("rho = a" + std::to_string(n - 1));
    for (auto _ : state) {
        REquationEval ev(10, 100);
        ev.DefineReservedName("rho", 7, 0);
        ev.DefineReservedName("T", 12, 0);
        ev.SetAllowedCode(0, 7);
        ev.currentGroup = 0;
        ev.abortFlag = 0;
        ev.compile(lines);
        if (ev.errorCount != 0 || ev.warningCount != 0) {
            state.SkipWithError("compile error or warning");
            return;
        }
        benchmark::DoNotOptimize(ev.groups[0].code.data());
    }
    state.counters["per_statement"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileManyStatements)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
