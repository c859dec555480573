// Results do not depend on the number of worker threads: the sparse solvers,
// whole solver iterations with heat and scalars, and the field files of runs
// of the examples through the headless driver are the same bit for bit with
// 1, 2 and 3 threads.
#include "triangle_grid_support.h"
#include "verify_support.h"

#include "document/DocumentIO.h"
#include "solver/SparseSolvers.h"
#include "solver/WorkPool.h"
#include "tests/platform/temp_folder_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Restores the default thread count when a test ends.
struct ThreadCount {
    ~ThreadCount() { vela::SetVelaThreads(0); }
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct SolveResult {
    bool limit = false;
    int iterations = 0;
    double residual = 0.0;
    std::vector<double> x;
};

// A Poisson matrix of a triangle grid large enough for several row blocks,
// made non-symmetric for the general solver by an upwind convection part.
struct Systems {
    testgrid::Dense symmetric{0};
    testgrid::Dense general{0};
    std::vector<double> rhs;
    Systems() {
        const testgrid::TriangleGrid g = testgrid::makeTriangleGrid(45, 40);
        symmetric = testgrid::poissonMatrix(g);
        general = symmetric;
        for (int c = 0; c < g.nCell; ++c)
            for (int k = 0; k < 3; ++k) {
                const int b = g.neighbor[c][k];
                if (b < 0) continue;
                const double flow = g.centroid[b][0] - g.centroid[c][0];
                if (flow > 0) {
                    general(c, c) += 0.7 * flow;
                    general(b, c) -= 0.7 * flow;
                }
            }
        rhs.resize(static_cast<std::size_t>(g.nCell));
        for (int c = 0; c < g.nCell; ++c)
            rhs[c] = std::sin(0.37 * c) + 0.1 * (c % 7);
    }
};

SolveResult solve(const Systems& s, bool symmetric) {
    SolveResult r;
    const int n = s.symmetric.n;
    r.x.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        r.x[i] = 0.01 * (i % 13);
    if (symmetric) {
        testgrid::RowMatrix a = testgrid::lowerLayout(s.symmetric, 3);
        r.limit = OVMPCG(a.diag.data(), a.row.data(), a.column.data(), s.rhs.data(), r.x.data(), n,
                         3, 0.8, 2 * n, 1e-12, r.iterations, r.residual);
    } else {
        testgrid::RowMatrix a = testgrid::generalLayout(s.general, 3);
        r.limit = OVMILUCGS(a.diag.data(), a.row.data(), a.column.data(), s.rhs.data(),
                            r.x.data(), n, 3, 0.8, 2 * n, 1e-12, r.iterations, r.residual);
    }
    return r;
}

TEST(Threads, SparseSolversGiveTheSameBitsOnAnyThreadCount) {
    ThreadCount restore;
    const Systems s;
    ASSERT_GT(s.symmetric.n, 4 * vela::kRowBlock);
    for (bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric ? "OVMPCG" : "OVMILUCGS");
        vela::SetVelaThreads(1);
        const SolveResult one = solve(s, symmetric);
        EXPECT_FALSE(one.limit);
        EXPECT_GT(one.iterations, 5);
        // The solution solves the system (checked against the dense product).
        const std::vector<double> ax =
            testgrid::multiply(symmetric ? s.symmetric : s.general, one.x);
        double worst = 0.0;
        for (std::size_t i = 0; i < ax.size(); ++i)
            worst = std::max(worst, std::fabs(ax[i] - s.rhs[i]));
        EXPECT_LT(worst, 1e-6);
        // The sweeps by levels on the lanes, in row order, and as timed.
        for (int mode : {2, 1, 0})
            for (int threads : {2, 3, 8}) {
                SCOPED_TRACE(threads);
                SCOPED_TRACE(mode);
                vela::SetVelaThreads(threads);
                const int before = SetSweepMode(mode);
                const SolveResult other = solve(s, symmetric);
                SetSweepMode(before);
                EXPECT_EQ(other.limit, one.limit);
                EXPECT_EQ(other.iterations, one.iterations);
                EXPECT_EQ(std::memcmp(&other.residual, &one.residual, sizeof(double)), 0);
                EXPECT_TRUE(sameBits(other.x, one.x));
            }
    }
}

// A buoyant lid-driven cavity with heat and two scalars (one by the implicit
// path, one explicit and nonlinear) on a lattice of some thousand cells.
verify::CaseSetup busyCase() {
    verify::CaseSetup cs;
    cs.bottom = {24, 1};
    cs.right = {24, 1};
    cs.top = {24, 2};
    cs.left = {24, 1};
    cs.bcCount = 3;
    cs.bc = {verify::condition(1), verify::condition(1), verify::condition(2, {"0", "-1"})};
    verify::setTemp(cs.bc[1], 2, "0", "0", "0");
    verify::setTemp(cs.bc[2], 1, "1");
    RUAS implicitScalar;
    implicitScalar.type = 1;
    implicitScalar.calcMethod = 1;
    RUAS explicitScalar;
    explicitScalar.type = 0;
    explicitScalar.calcMethod = 0;
    cs.uas = {implicitScalar, explicitScalar};
    for (RBC& b : cs.bc) {
        b.phi = std::make_shared<std::vector<RBoundarySet>>(2);
        for (RBoundarySet& p : *b.phi) {
            p.type = &b == &cs.bc[2] ? 1 : 2;
            for (auto& t : p.expr)
                t = "0";
            if (&b == &cs.bc[2]) p.expr[2] = "1";
        }
    }
    cs.groups = {{"rho = 1 - 0.01*T"},
                 {"mu = 0.01*(1 + 0.1*T)"},
                 {"epsilon = 1"},
                 {"force{1} = 0", "force{2} = 0.5*T"},
                 {"S = 0"},
                 {"lambda = 0.01 + 0.001*T"},
                 {"H = T + 0.01*T*T"},
                 {"q = 0"},
                 {"cphi{1} = 0.01", "cphi{2} = 0.02*(1 + phi{2})"},
                 {"Sphi{1} = 0", "Sphi{2} = 0.1*(1 - phi{2})"}};
    cs.delt = 0.002;
    cs.heat = true;
    return cs;
}

struct RunRecord {
    std::vector<double> cells;
    std::vector<double> monitor;
    std::vector<int> iterations;
};

RunRecord runBusyCase(int threads) {
    vela::SetVelaThreads(threads);
    verify::Case c(busyCase());
    RVela& s = *c;
    RunRecord r;
    stepdriver::Control ctl;
    ctl.lmax = 12;
    for (int step = 0; step < 3; ++step) {
        const stepdriver::StepResult sr = stepdriver::step(s, ctl);
        EXPECT_EQ(sr.rc, 0);
        r.iterations.push_back(sr.iterations);
        s.time += s.delt;
        for (double v : {s.fluxIn, s.fluxOut, s.courant, s.fourier, s.uError, s.qError, s.rate,
                         s.uScale, s.qScale, s.heatBalanceNum, s.heatBalanceDen, s.omegaNow})
            r.monitor.push_back(v);
        r.monitor.push_back(s.heatCalcType);
        for (int k = 0; k < s.nUAS; ++k) {
            r.monitor.push_back(s.phiError[k]);
            r.monitor.push_back(s.uas[k].calcFlags);
        }
    }
    for (const RVelaCell& cl : s.cell) {
        const CVAR& v = cl.cur;
        for (double x : {v.p, v.u, v.v, v.rho, v.mu, v.T, v.H, v.rhoH, v.Cp, v.dpdx, v.dpdy,
                         v.gradDivX, v.divgradrho, v.heatCond})
            r.cells.push_back(x);
        for (int k = 0; k < s.nUAS; ++k) {
            r.cells.push_back(v.phi[k]);
            r.cells.push_back(v.dphidx[k]);
        }
    }
    for (const RVelaFace& f : s.face)
        r.cells.insert(r.cells.end(), f.cur, f.cur + fvCount);
    return r;
}

TEST(Threads, SolverIterationsGiveTheSameBitsOnAnyThreadCount) {
    ThreadCount restore;
    const RunRecord one = runBusyCase(1);
    ASSERT_GT(one.cells.size(), 0u);
    for (int threads : {2, 3}) {
        SCOPED_TRACE(threads);
        const RunRecord other = runBusyCase(threads);
        EXPECT_EQ(other.iterations, one.iterations);
        EXPECT_TRUE(sameBits(other.monitor, one.monitor));
        EXPECT_TRUE(sameBits(other.cells, one.cells));
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The examples' field files through the headless driver.
TEST(Threads, ExampleFieldFilesAreTheSameBytesOnAnyThreadCount) {
    const std::string examples = std::string(TARVO_SOURCE_DIR) + "/examples/";
    const std::string driver =
        QCoreApplication::applicationDirPath().toStdString() + "/../tarvo-run";
    struct Example {
        const char* name;
        std::vector<int> threads;
    };
    // Flow only, and heat through fluid and solid. One step each: the first
    // record and the step's.
    const Example examples_[] = {{"Cavity", {1, 2, 3}}, {"Conjugate", {1, 3}}};
    for (const Example& e : examples_) {
        const char* name = e.name;
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".TVL";
        std::string first;
        for (int threads : e.threads) {
            TempFolder folder;
            RDocument doc;
            ASSERT_EQ(tarvo::LoadDocument(doc, examples, file), tarvo::loadOK);
            doc.tend = doc.delt;
            ASSERT_EQ(tarvo::SaveDocument(doc, folder.path() + "/", file, 1010101), 0);
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TARVO_THREADS", QString::number(threads));
            run.setProcessEnvironment(env);
            run.start(QString::fromStdString(driver), {QString::fromStdString(folder.file(file))});
            ASSERT_TRUE(run.waitForFinished(300000));
            ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
            const std::string field = readAll(folder.file(std::string(name) + ".TVO"));
            ASSERT_GT(field.size(), 1000u);
            if (threads == 1)
                first = field;
            else
                EXPECT_TRUE(field == first) << "field file differs with " << threads << " threads";
        }
    }
}

// A force that is not a finite number in several blocks of cells: whichever
// lane meets one first, the iteration fails naming the first such cell in
// cell order, as one thread does, with the element of the force.
TEST(Threads, ANonFiniteForceIsNamedByItsFirstCellOnAnyThreadCount) {
    ThreadCount restore;
    verify::CaseSetup cs;
    cs.bottom = {14, 1};
    cs.right = {14, 1};
    cs.top = {14, 2};
    cs.left = {14, 1};
    cs.bcCount = 3;
    cs.bc = {verify::condition(0), verify::condition(1),
             verify::condition(2, {"0", "-1", nullptr, nullptr, nullptr, "0"})};
    cs.groups = {{"rho = 1"},
                 {"mu = 0.01"},
                 {"epsilon = 1"},
                 // exp overflows beyond x = 0.9 + 709.8/1e4, about 0.971
                 {"force{1} = 0", "force{2} = EXP(1E4*(x-0.9))"},
                 {},
                 {},
                 {"H = T"},
                 {},
                 {},
                 {}};
    std::string first;
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        vela::SetVelaThreads(threads);
        verify::Case c(cs);
        RVela& s = *c;
        ASSERT_GT(s.nCell, 2 * vela::kCellBlock);
        int bad = -1;
        int badBlocks = 0;
        for (int k = 0, block = -1; k < s.nCell; ++k) {
            if (std::isfinite(std::exp(1E4 * (s.cell[static_cast<std::size_t>(k)].x - 0.9))))
                continue;
            if (bad < 0) bad = k;
            if (k / vela::kCellBlock != block) ++badBlocks;
            block = k / vela::kCellBlock;
        }
        ASSERT_GE(bad, 0);
        ASSERT_GE(badBlocks, 2);
        stepdriver::beginStep(s);
        s.iteration = 0;
        EXPECT_EQ(s.Solver(), 99);
        EXPECT_EQ(s.failText, "force{2} of Equation group 3 (Force) is not a finite number in " +
                                  s.cellText(bad) +
                                  ": the group gave INF, a result beyond the range of numbers.");
        if (threads == 1) first = s.failText;
        EXPECT_EQ(s.failText, first);
    }
}

} // namespace

// Members of a team wait for one another, so each needs a lane of its own;
// that holds on the first pass after the pool is rebuilt for another thread
// count, when the workers are only starting.
TEST(Threads, TeamMembersRunTogetherOrNotAtAll) {
    ThreadCount restore;
    for (int threads : {2, 3, 8, 4}) {
        SCOPED_TRACE(threads);
        vela::SetVelaThreads(threads);
        for (int round = 0; round < 3; ++round) {
            // Every member passes a barrier that needs all of them: a member
            // left without a lane would hang the pass.
            std::atomic<int> arrived{0};
            std::vector<int> lanes(static_cast<std::size_t>(threads), -1);
            const bool ran = vela::WorkPool::RunTeam(threads, [&](int lane, int member) {
                lanes[static_cast<std::size_t>(member)] = lane;
                arrived.fetch_add(1);
                while (arrived.load() < threads)
                    std::this_thread::yield();
            });
            ASSERT_TRUE(ran);
            EXPECT_EQ(arrived.load(), threads);
            std::vector<int> sorted = lanes;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
                << "two members on one lane";
        }
        // More members than lanes, or a team asked for from inside a pass,
        // cannot run together: nothing runs.
        int calls = 0;
        EXPECT_FALSE(vela::WorkPool::RunTeam(threads + 1, [&](int, int) { ++calls; }));
        bool inner = true;
        vela::WorkPool::Run(1, [&](int, int) {
            inner = vela::WorkPool::RunTeam(2, [&](int, int) { ++calls; });
        });
        EXPECT_FALSE(inner);
        EXPECT_EQ(calls, 0);
    }
}
