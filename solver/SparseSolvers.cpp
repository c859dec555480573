#include "solver/SparseSolvers.h"

#include "solver/WorkPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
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
// Taken only by a solve that needs its recovery.
thread_local Workspace recoverWork;
// The first guess of a solve, for its recovery.
thread_local Workspace firstGuess;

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

std::atomic<int> sweepMode{0};

// Sums per block that a sweep's follow-up may form.
constexpr int kMaxPerBlock = 3;

// A solve counts only when its true residual r = b - A x is small against
// the right-hand side, max |r_i| <= kAcceptResidual max |b_i|, or meets the
// tolerance as the first test does (sum |r_i| < tol), or is as small as
// rounding lets it be (a right-hand side near 0). The iterations' own tests
// look at the preconditioned residual, at a denominator or at the step, and
// a breakdown or stagnation meets them as well.
constexpr double kAcceptResidual = 1e-3;
// What the recovery iteration aims at, well inside the acceptance: this share
// of max |b_i|, plus rounding's share of max |A| max |x| (the sums of a row
// cannot be formed closer than that).
constexpr double kTargetResidual = 1e-10;
constexpr double kRoundingShare = 1e-13;
// The squared preconditioned residual of the conjugate-gradient-squared
// iteration may grow this much over the first before the iteration is given
// up: past it, rounding alone keeps the recursive residual from reaching the
// accuracy asked for, and the iterates are on their way to overflow.
constexpr double kBlowUp = 1e16;
// A denominator below this share of its vectors' norms is a breakdown.
constexpr double kBreakdown = 1e-14;
// Restarts of the recovery iteration at most.
constexpr int kMaxRestarts = 30;

// How an iteration ended: a test met, the limit, a value that is not finite
// (which no test can meet again), a runaway.
enum class Stop { Met, Limit, NotFinite, RunAway };

// Members of a sweep's team at most: the waits keep what they have seen of
// every other member on the stack.
constexpr int kMaxMembers = 64;

// Smaller systems are swept in row order: the waits would cost more than the
// rows.
constexpr int kMinTeamRows = 128;

// Members of a team: one a lane.
inline int teamSize() { return std::min(vela::WorkPool::Lanes(), kMaxMembers); }

// A triangular sweep of the preconditioner, in row order on one thread or by
// levels on a team of the pool's lanes. A row's level is one more than the
// highest level among the rows it reads. Every level's rows, by index, are
// cut into as many consecutive pieces as the team has members, and member m
// takes piece m of every level, level after level: rows next to each other
// in a level lie next to each other on the mesh, so a member reads mostly its
// own rows, keeps them in its own cache, and waits only where its pieces
// border another member's. Before a level, a member waits until each member
// whose rows it reads there has published that it is past them; a member
// publishes only after the levels somebody waits for. Every row is computed
// from the same operands in the same order either way, so the values do not
// depend on who computed them or when.
//
// Whether the team pays depends on the mesh's level widths and on how much of
// the machine is free (a member that loses its core holds up its
// neighbours), so each sweep times both ways now and then and runs the
// faster.
class Sweep {
public:
    // deps: the rows each row reads (lower rows for a forward sweep, upper
    // rows for a backward one).
    void build(const CompactRows& deps, int n, bool backward) {
        if (n != n_) {
            timed_ = 0;
            probeGap_ = 32;
            seconds_[0] = seconds_[1] = 0.0;
        }
        n_ = n;
        deps_ = &deps;
        backward_ = backward;
        listed_ = false;
    }

private:
    // The members' row lists, made when a sweep first runs by levels in a
    // call.
    void list() {
        listed_ = true;
        const CompactRows& deps = *deps_;
        const int n = n_;
        const bool backward = backward_;
        const int members = teamSize();
        members_ = members;
        std::vector<int> level(static_cast<std::size_t>(n), 0);
        int levels = 0;
        for (int s = 0; s < n; ++s) {
            const int i = backward ? n - 1 - s : s;
            int l = 0;
            for (int e = deps.start[i]; e < deps.start[i + 1]; ++e)
                l = std::max(l, level[deps.col[e]] + 1);
            level[i] = l;
            levels = std::max(levels, l + 1);
        }
        levels_ = levels;
        // Rows by level, then index; then each level's piece per member.
        std::vector<int> first(static_cast<std::size_t>(levels) + 1, 0);
        for (int i = 0; i < n; ++i)
            ++first[level[i] + 1];
        for (int l = 0; l < levels; ++l)
            first[l + 1] += first[l];
        std::vector<int> byLevel(static_cast<std::size_t>(n));
        {
            std::vector<int> next(first.begin(), first.end() - 1);
            for (int i = 0; i < n; ++i)
                byLevel[next[level[i]]++] = i;
        }
        const std::size_t segments = static_cast<std::size_t>(members) * levels;
        std::vector<int> owner(static_cast<std::size_t>(n));
        segStart_.assign(segments + 1, 0);
        for (int l = 0; l < levels; ++l) {
            const long long width = first[l + 1] - first[l];
            for (int pos = first[l]; pos < first[l + 1]; ++pos) {
                const int m = static_cast<int>((pos - first[l]) * members / width);
                owner[byLevel[pos]] = m;
                ++segStart_[static_cast<std::size_t>(m) * levels + l + 1];
            }
        }
        for (std::size_t g = 0; g < segments; ++g)
            segStart_[g + 1] += segStart_[g];
        rows_.resize(static_cast<std::size_t>(n));
        {
            std::vector<int> next(segStart_.begin(), segStart_.end() - 1);
            for (int pos = 0; pos < n; ++pos) {
                const int i = byLevel[pos];
                rows_[next[static_cast<std::size_t>(owner[i]) * levels + level[i]]++] = i;
            }
        }
        // The waits of every segment: per other member, the highest level it
        // must be past.
        waitStart_.assign(segments + 1, 0);
        waitMember_.clear();
        waitNeed_.clear();
        publish_.assign(segments, 0);
        std::vector<int> need(static_cast<std::size_t>(members), 0);
        for (std::size_t g = 0; g < segments; ++g) {
            const int m = static_cast<int>(g / levels);
            for (int k = segStart_[g]; k < segStart_[g + 1]; ++k) {
                const int i = rows_[k];
                for (int e = deps.start[i]; e < deps.start[i + 1]; ++e) {
                    const int j = deps.col[e];
                    if (owner[j] != m) need[owner[j]] = std::max(need[owner[j]], level[j] + 1);
                }
            }
            for (int q = 0; q < members; ++q) {
                if (need[q] == 0) continue;
                waitMember_.push_back(q);
                waitNeed_.push_back(need[q]);
                publish_[static_cast<std::size_t>(q) * levels + need[q] - 1] = 1;
                need[q] = 0;
            }
            waitStart_[g + 1] = static_cast<int>(waitMember_.size());
        }
        if (progressCount_ < members) {
            progress_ = std::make_unique<Progress[]>(static_cast<std::size_t>(members));
            progressCount_ = members;
            nextBase_ = 0;
        }
    }

public:
    // body(i, columns, values, count) for every row, each after the rows it
    // reads.
    template <class F>
    void run(F&& body) {
        choose([&] { inOrder(body); }, [&] {
            if (!byLevels(body)) inOrder(body);
        });
    }

    // run(body), then after(i, partial of i's block) for every row, the
    // blocks of kRowBlock rows each with its rows from the last down, as a
    // backward sweep in row order meets them: in row order right behind the
    // sweep, by levels in a pass of its own.
    template <class F, class A>
    void run(F&& body, double* partial, int perBlock, A&& after) {
        if (perBlock > kMaxPerBlock) throw std::logic_error("too many sums per block");
        // The block's sums in a local array, so that they can stay in
        // registers (the swept vector might alias the partials otherwise).
        auto afterBlock = [&](int begin, int end, double* part, auto&& rowFirst) {
            double sums[kMaxPerBlock] = {};
            for (int i = end - 1; i >= begin; --i) {
                rowFirst(i);
                after(i, sums);
            }
            for (int j = 0; j < perBlock; ++j)
                part[j] = sums[j];
        };
        choose(
            [&] {
                const int* start = deps_->start.data();
                const int* col = deps_->col.data();
                const double* val = deps_->val.data();
                for (int b = vela::BlockCount(n_, vela::kRowBlock) - 1; b >= 0; --b) {
                    const int begin = b * vela::kRowBlock;
                    afterBlock(begin, std::min(n_, begin + vela::kRowBlock),
                               partial + static_cast<std::size_t>(b) * perBlock, [&](int i) {
                                   body(i, col + start[i], val + start[i],
                                        start[i + 1] - start[i]);
                               });
                }
            },
            [&] {
                if (!byLevels(body)) inOrder(body);
                vela::ForRange(n_, vela::kRowBlock, [&](int, int begin, int end) {
                    afterBlock(begin, end,
                               partial + static_cast<std::size_t>(begin / vela::kRowBlock) *
                                             perBlock,
                               [](int) {});
                });
            });
    }

private:
    // Runs seq() or par(). The first runs time both; later the faster one
    // runs, and now and then the other is timed again, as the load changes:
    // after kProbe runs, and after twice as many each time it loses again
    // (on a machine with more threads than free cores the team can lose by
    // far).
    template <class Seq, class Par>
    void choose(Seq&& seq, Par&& par) {
        if (vela::WorkPool::Lanes() == 1 || n_ < kMinTeamRows) {
            seq();
            return;
        }
        if (!listed_ || members_ != teamSize()) list();
        const int mode = sweepMode.load(std::memory_order_relaxed);
        if (mode == 1) {
            seq();
            return;
        }
        constexpr int kProbe = 32;
        constexpr int kMaxProbeGap = 4096;
        const bool faster = seconds_[1] < seconds_[0];
        bool levels = faster;
        bool probe = false;
        if (timed_ < 4) {
            levels = (timed_ % 2) == 1;
        } else if (timed_ >= nextProbe_) {
            levels = !faster;
            probe = true;
        }
        if (mode == 2) levels = true;
        const auto t0 = std::chrono::steady_clock::now();
        if (levels)
            par();
        else
            seq();
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double& mean = seconds_[levels ? 1 : 0];
        mean = mean == 0.0 ? t : 0.75 * mean + 0.25 * t;
        ++timed_;
        if (timed_ <= 4) {
            nextProbe_ = timed_ + kProbe;
        } else if (probe) {
            const bool stillFaster = seconds_[1] < seconds_[0];
            probeGap_ = stillFaster == faster ? std::min(2 * probeGap_, kMaxProbeGap) : kProbe;
            nextProbe_ = timed_ + probeGap_;
        }
    }

    template <class F>
    void inOrder(F&& body) {
        const int* start = deps_->start.data();
        const int* col = deps_->col.data();
        const double* val = deps_->val.data();
        if (backward_) {
            for (int i = n_ - 1; i >= 0; --i)
                body(i, col + start[i], val + start[i], start[i + 1] - start[i]);
        } else {
            for (int i = 0; i < n_; ++i)
                body(i, col + start[i], val + start[i], start[i + 1] - start[i]);
        }
    }

    // Runs the sweep on the team; false when the pool cannot give one now.
    template <class F>
    bool byLevels(F&& body) {
        // A pass's progress values lie above every value of the passes
        // before it (compared modulo 2^32), so nothing is ever reset.
        const std::uint32_t base = nextBase_;
        nextBase_ = base + static_cast<std::uint32_t>(levels_) + 1;
        const int levels = levels_;
        const int* rows = rows_.data();
        const int* segStart = segStart_.data();
        const int* waitStart = waitStart_.data();
        const int* waitMember = waitMember_.data();
        const int* waitNeed = waitNeed_.data();
        const char* publish = publish_.data();
        const int* start = deps_->start.data();
        const int* col = deps_->col.data();
        const double* val = deps_->val.data();
        Progress* progress = progress_.get();
        auto reached = [](std::uint32_t value, std::uint32_t target) {
            return static_cast<std::int32_t>(value - target) >= 0;
        };
        return vela::WorkPool::RunTeam(members_, [&](int, int m) {
            std::uint32_t seen[kMaxMembers];
            for (int q = 0; q < members_; ++q)
                seen[q] = base;
            for (int l = 0; l < levels; ++l) {
                const std::size_t g = static_cast<std::size_t>(m) * levels + l;
                for (int w = waitStart[g]; w < waitStart[g + 1]; ++w) {
                    const int q = waitMember[w];
                    const std::uint32_t target = base + static_cast<std::uint32_t>(waitNeed[w]);
                    // A neighbour is usually a few rows away from done; one
                    // that is not has most likely lost its core, and this
                    // lane sleeps until it publishes.
                    if (reached(seen[q], target)) continue;
                    gate_.wait([&] {
                        seen[q] = progress[q].value.load(std::memory_order_seq_cst);
                        return reached(seen[q], target);
                    });
                }
                for (int k = segStart[g]; k < segStart[g + 1]; ++k) {
                    const int i = rows[k];
                    body(i, col + start[i], val + start[i], start[i + 1] - start[i]);
                }
                if (publish[g]) {
                    // Stored before the gate looks for sleepers.
                    progress[m].value.store(base + static_cast<std::uint32_t>(l) + 1,
                                            std::memory_order_seq_cst);
                    gate_.wake();
                }
            }
        });
    }

private:
    // Levels done by a member, counted on from pass to pass (wrapping).
    struct alignas(64) Progress {
        std::atomic<std::uint32_t> value{0};
    };

    int n_ = -1;
    const CompactRows* deps_ = nullptr;
    bool backward_ = false;
    bool listed_ = false;
    int timed_ = 0;
    int nextProbe_ = 0;
    int probeGap_ = 32;
    double seconds_[2] = {0.0, 0.0}; // mean times in order, by levels
    int members_ = 0;
    int levels_ = 0;
    std::vector<int> rows_;     // per member, its rows by level, then index
    std::vector<int> segStart_; // per member and level: first of rows_
    std::vector<int> waitStart_, waitMember_, waitNeed_;
    std::vector<char> publish_; // per member and level: others wait for it
    std::unique_ptr<Progress[]> progress_;
    int progressCount_ = 0;
    std::uint32_t nextBase_ = 0;
    // Members that wait long sleep here (a neighbour has lost its core).
    vela::WaitGate gate_;
};

struct SolverWork {
    Workspace vectors;
    CompactRows lower, upper, all;
    Sweep forward, backward;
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

Stop pcgIterate(const CompactRows& lo, const CompactRows& up, Sweep& fwd, Sweep& bwd,
                double* partial, const double* diag, const double* invD, const double* rhs,
                double* x, double* r, double* z, double* p, double* q, int n, int maxIter,
                double tol, int& iterations, double& residual) {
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
    if (residual < tol) return Stop::Met;
    if (!std::isfinite(residual)) return Stop::NotFinite;

    // z = M^-1 r: forward with the lower half, backward in place with the
    // upper half; returns r . z, summed per block with the rows of a block
    // from the last down.
    auto precondition = [&]() {
        fwd.run([&](int i, const int* col, const double* val, int count) {
            double s = r[i];
            for (int e = 0; e < count; ++e)
                s -= val[e] * z[col[e]];
            z[i] = s * invD[i];
        });
        bwd.run(
            [&](int i, const int* col, const double* val, int count) {
                double s = 0.0;
                for (int e = 0; e < count; ++e)
                    s += val[e] * z[col[e]];
                z[i] -= s * invD[i];
            },
            partial, 1, [&](int i, double* part) { part[0] += r[i] * z[i]; });
        return blockSum(partial, blocks, 1, 0);
    };

    double rho = precondition();
    rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
        for (int i = begin; i < end; ++i)
            p[i] = z[i];
    });
    iterations = 1;
    if (maxIter <= 0) return Stop::Limit;

    double beta = 0.0;
    bool pPending = false; // p = z + beta p is still to be formed
    for (;;) {
        // q = A p and sigma = p . q, after the direction update of the
        // previous iteration. The update runs as a pass of its own: folded
        // into the product, every row would form its neighbours' new values
        // from two vectors read out of order.
        if (pPending) {
            rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
                for (int i = begin; i < end; ++i)
                    p[i] = z[i] + beta * p[i];
            });
        }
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
        const double sigma = blockSum(partial, blocks, 1, 0);
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return Stop::Met;
        if (!std::isfinite(residual)) return Stop::NotFinite;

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
            if (residual < tol) return Stop::Met;
            if (!std::isfinite(residual)) return Stop::NotFinite;
        }

        beta = rhoNew / rho;
        rho = rhoNew;
        pPending = true;
        if (iterations++ >= maxIter) return Stop::Limit;
    }
}

Stop cgsIterate(const CompactRows& all, Sweep& fwd, Sweep& bwd, double* partial, const double* diag,
                const double* invD, const double* rhs, double* x, double* work, int n, int maxIter,
                double tol, int& iterations, double& residual) {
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
    const int* aStart = all.start.data();
    const int* aCol = all.col.data();
    const double* aVal = all.val.data();

    // M^-1 applied in place to the rows that first(i) gives: the forward
    // sweep y_i = (y_i - sum_{c<i} a_ic y_c) / D_i with y_i = first(i) formed
    // in the same step, then the backward one, each finished row followed by
    // after(i, block partial) (see Sweep::run).
    // With several lanes the products run as a pass of their own, so that
    // they run on all lanes whichever way the sweep runs.
    const bool lanes = vela::WorkPool::Lanes() > 1;
    auto solveM = [&](double* out, auto&& first, int perBlock, auto&& after) {
        if (lanes) {
            rowBlocks(n, partial, perBlock, [&](int begin, int end, double*) {
                for (int i = begin; i < end; ++i)
                    out[i] = first(i);
            });
        }
        fwd.run([&](int i, const int* col, const double* val, int count) {
            const double yi = lanes ? out[i] : first(i);
            double lower = 0.0;
            for (int e = 0; e < count; ++e)
                lower += val[e] * out[col[e]];
            out[i] = (yi - lower) * invD[i];
        });
        bwd.run(
            [&](int i, const int* col, const double* val, int count) {
                double s = 0.0;
                for (int e = 0; e < count; ++e)
                    s += val[e] * out[col[e]];
                out[i] -= s * invD[i];
            },
            partial, perBlock, after);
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
    if (residual < tol) return Stop::Met;
    if (!std::isfinite(residual)) return Stop::NotFinite;

    // The iteration works on the preconditioned residual.
    solveM(r, [&](int i) { return r[i]; }, 1, [&](int i, double* part) {
        const double ri = r[i];
        rHat[i] = ri;
        u[i] = ri;
        p[i] = ri;
        part[0] += ri * ri;
    });
    double rho = blockSum(partial, blocks, 1, 0);
    const double rr0 = rho;
    iterations = 1;
    if (maxIter <= 0) return Stop::Limit;

    // Each product reads one vector, formed in a pass before it: folded into
    // the product, every row would form its neighbours' values from two or
    // three vectors read out of order.
    double beta = 0.0;
    bool pPending = false; // u = r + beta q, p = u + beta (q + beta p) still to be formed
    for (;;) {
        if (pPending) {
            // Every eighth pass also sums |r|^2, which watches for a runaway
            // (in four lanes, so that the sum does not hold up the pass).
            const bool watch = (iterations & 7) == 0;
            rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
                if (!watch) {
                    for (int i = begin; i < end; ++i) {
                        const double ui = r[i] + beta * q[i];
                        u[i] = ui;
                        p[i] = ui + beta * (q[i] + beta * p[i]);
                    }
                    return;
                }
                double rr[4] = {0.0, 0.0, 0.0, 0.0};
                for (int i = begin; i < end; ++i) {
                    const double ri = r[i];
                    rr[i & 3] += ri * ri;
                    const double ui = ri + beta * q[i];
                    u[i] = ui;
                    p[i] = ui + beta * (q[i] + beta * p[i]);
                }
                part[0] = (rr[0] + rr[1]) + (rr[2] + rr[3]);
            });
            if (watch && !(blockSum(partial, blocks, 1, 0) <= kBlowUp * rr0)) return Stop::RunAway;
        }
        // v = M^-1 A p, sigma = rHat . v; each row's product is formed as
        // the forward sweep reaches it.
        solveM(
            v,
            [&](int i) {
                double s = diag[i] * p[i];
                for (int e = aStart[i]; e < aStart[i + 1]; ++e)
                    s += aVal[e] * p[aCol[e]];
                return s;
            },
            1, [&](int i, double* part) { part[0] += rHat[i] * v[i]; });
        const double sigma = blockSum(partial, blocks, 1, 0);
        residual = std::sqrt(std::fabs(sigma));
        if (residual < tol) return Stop::Met;
        if (!std::isfinite(residual)) return Stop::NotFinite;

        // q = u - alpha v, w = u + q, t = M^-1 A w, then the step on x and r.
        const double alpha = rho / sigma;
        rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
            for (int i = begin; i < end; ++i) {
                const double qi = u[i] - alpha * v[i];
                q[i] = qi;
                w[i] = u[i] + qi;
            }
        });
        solveM(
            t,
            [&](int i) {
                double s = diag[i] * w[i];
                for (int e = aStart[i]; e < aStart[i + 1]; ++e)
                    s += aVal[e] * w[aCol[e]];
                return s;
            },
            3, [&](int i, double* part) {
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
            if (residual < tol) return Stop::Met;
            if (!std::isfinite(residual)) return Stop::NotFinite;
        }

        beta = rhoNew / rho;
        rho = rhoNew;
        pPending = true;
        if (iterations++ >= maxIter) return Stop::Limit;
    }
}

// The true residual r = b - A x, with rowProduct(i, v, absSum) giving
// (A v)_i and the row's sum of |a_ij|, and the sizes that judge it.
struct TrueResidual {
    double rMax = 0.0; // max |r_i|
    double rSum = 0.0; // sum |r_i|
    double aMax = 0.0; // max row sum of |a_ij|
    double xMax = 0.0;
    double bMax = 0.0;
    bool finite = true;
    bool accepted(double tol) const {
        return finite && (rSum < tol || rMax <= kAcceptResidual * bMax ||
                          rMax <= kRoundingShare * aMax * xMax);
    }
    bool onTarget() const { return finite && reached(rMax, xMax); }
    bool reached(double r, double x) const {
        return r <= kTargetResidual * bMax + kRoundingShare * aMax * x;
    }
    // max |r_i| / max |b_i|, the measure reported back.
    double ratio() const {
        if (!finite) return std::numeric_limits<double>::infinity();
        return rMax == 0.0 ? 0.0 : rMax / bMax;
    }
};

template <class RowProduct>
[[gnu::noinline]] TrueResidual trueResidual(int n, double* partial, const double* rhs,
                                            const double* x, double* r, RowProduct&& rowProduct) {
    const int blocks = vela::BlockCount(n, kRowBlock);
    rowBlocks(n, partial, 6, [&](int begin, int end, double* part) {
        double rMax = 0.0, rSum = 0.0, aMax = 0.0, xMax = 0.0, bMax = 0.0;
        bool finite = true;
        for (int i = begin; i < end; ++i) {
            double absSum = 0.0;
            const double ri = rhs[i] - rowProduct(i, x, absSum);
            r[i] = ri;
            finite = finite && std::isfinite(ri) && std::isfinite(x[i]);
            rMax = std::max(rMax, std::fabs(ri));
            rSum += std::fabs(ri);
            aMax = std::max(aMax, absSum);
            xMax = std::max(xMax, std::fabs(x[i]));
            bMax = std::max(bMax, std::fabs(rhs[i]));
        }
        part[0] = rMax;
        part[1] = rSum;
        part[2] = aMax;
        part[3] = xMax;
        part[4] = bMax;
        part[5] = finite ? 0.0 : 1.0;
    });
    TrueResidual t;
    for (int b = 0; b < blocks; ++b) {
        const double* part = partial + static_cast<std::size_t>(b) * 6;
        t.rMax = std::max(t.rMax, part[0]);
        t.rSum += part[1];
        t.aMax = std::max(t.aMax, part[2]);
        t.xMax = std::max(t.xMax, part[3]);
        t.bMax = std::max(t.bMax, part[4]);
        t.finite = t.finite && part[5] == 0.0;
    }
    t.finite = t.finite && std::isfinite(t.aMax) && std::isfinite(t.bMax);
    return t;
}

// M^-1 in = out by the incomplete factorisation's two sweeps.
[[gnu::cold]] void applyPreconditioner(Sweep& fwd, Sweep& bwd, const double* invD, const double* in,
                                       double* out) {
    fwd.run([&](int i, const int* col, const double* val, int count) {
        double lower = 0.0;
        for (int e = 0; e < count; ++e)
            lower += val[e] * out[col[e]];
        out[i] = (in[i] - lower) * invD[i];
    });
    bwd.run([&](int i, const int* col, const double* val, int count) {
        double s = 0.0;
        for (int e = 0; e < count; ++e)
            s += val[e] * out[col[e]];
        out[i] -= s * invD[i];
    });
}

// The recovery of a general system whose conjugate-gradient-squared answer
// did not pass: stabilised biconjugate gradients, preconditioned from the
// right by the same factorisation, whose residual norm does not swing as the
// squared method's does. It restarts from the true residual after a
// breakdown and whenever its own residual claims the target, so an answer is
// always judged by its true residual. work holds 7 n doubles; used counts
// the iterations (at most budget). Returns the true residual of x at the end.
[[gnu::cold, gnu::noinline]] TrueResidual stabRecover(const CompactRows& all, Sweep& fwd,
                                                      Sweep& bwd, double* partial,
                                                      const double* diag, const double* invD,
                                                      const double* rhs, double* x, double* work,
                                                      int n, int budget, int& used) {
    const std::size_t un = static_cast<std::size_t>(n);
    const int blocks = vela::BlockCount(n, kRowBlock);
    double* r = work;
    double* rHat = work + un;
    double* p = work + 2 * un;
    double* v = work + 3 * un;
    double* pHat = work + 4 * un;
    double* sHat = work + 5 * un;
    double* t = work + 6 * un;
    const int* aStart = all.start.data();
    const int* aCol = all.col.data();
    const double* aVal = all.val.data();
    auto rowProduct = [&](int i, const double* in, double& absSum) {
        double s = diag[i] * in[i];
        absSum = std::fabs(diag[i]);
        for (int e = aStart[i]; e < aStart[i + 1]; ++e) {
            s += aVal[e] * in[aCol[e]];
            absSum += std::fabs(aVal[e]);
        }
        return s;
    };
    auto product = [&](int i, const double* in) {
        double s = diag[i] * in[i];
        for (int e = aStart[i]; e < aStart[i + 1]; ++e)
            s += aVal[e] * in[aCol[e]];
        return s;
    };

    used = 0;
    TrueResidual now = trueResidual(n, partial, rhs, x, r, rowProduct);
    for (int restart = 0; restart <= kMaxRestarts; ++restart) {
        if (now.onTarget() || !now.finite || used >= budget) break;
        rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
            double rr = 0.0;
            for (int i = begin; i < end; ++i) {
                rHat[i] = r[i];
                p[i] = r[i];
                rr += r[i] * r[i];
            }
            part[0] = rr;
        });
        double rho = blockSum(partial, blocks, 1, 0);
        const double hatNorm = std::sqrt(rho);
        while (used < budget) {
            ++used;
            // v = A M^-1 p
            applyPreconditioner(fwd, bwd, invD, p, pHat);
            rowBlocks(n, partial, 2, [&](int begin, int end, double* part) {
                double sigma = 0.0, vv = 0.0;
                for (int i = begin; i < end; ++i) {
                    const double vi = product(i, pHat);
                    v[i] = vi;
                    sigma += rHat[i] * vi;
                    vv += vi * vi;
                }
                part[0] = sigma;
                part[1] = vv;
            });
            const double sigma = blockSum(partial, blocks, 2, 0);
            const double vNorm = std::sqrt(blockSum(partial, blocks, 2, 1));
            if (!(std::fabs(sigma) > kBreakdown * hatNorm * vNorm)) break;
            const double alpha = rho / sigma;
            // s = r - alpha v (kept in r), t = A M^-1 s
            rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
                for (int i = begin; i < end; ++i)
                    r[i] -= alpha * v[i];
            });
            applyPreconditioner(fwd, bwd, invD, r, sHat);
            rowBlocks(n, partial, 2, [&](int begin, int end, double* part) {
                double ts = 0.0, tt = 0.0;
                for (int i = begin; i < end; ++i) {
                    const double ti = product(i, sHat);
                    t[i] = ti;
                    ts += ti * r[i];
                    tt += ti * ti;
                }
                part[0] = ts;
                part[1] = tt;
            });
            const double tt = blockSum(partial, blocks, 2, 1);
            const double omega = tt > 0.0 ? blockSum(partial, blocks, 2, 0) / tt : 0.0;
            rowBlocks(n, partial, 4, [&](int begin, int end, double* part) {
                double rhoNew = 0.0, rr = 0.0, rMax = 0.0, xMax = 0.0;
                for (int i = begin; i < end; ++i) {
                    const double xi = x[i] + alpha * pHat[i] + omega * sHat[i];
                    x[i] = xi;
                    const double ri = r[i] - omega * t[i];
                    r[i] = ri;
                    rhoNew += rHat[i] * ri;
                    rr += ri * ri;
                    rMax = std::max(rMax, std::fabs(ri));
                    xMax = std::max(xMax, std::fabs(xi));
                }
                part[0] = rhoNew;
                part[1] = rr;
                part[2] = rMax;
                part[3] = xMax;
            });
            const double rhoNew = blockSum(partial, blocks, 4, 0);
            const double rNorm = std::sqrt(blockSum(partial, blocks, 4, 1));
            double rMax = 0.0, xMax = 0.0;
            for (int b = 0; b < blocks; ++b) {
                rMax = std::max(rMax, partial[static_cast<std::size_t>(b) * 4 + 2]);
                xMax = std::max(xMax, partial[static_cast<std::size_t>(b) * 4 + 3]);
            }
            if (!std::isfinite(rNorm) || !std::isfinite(xMax)) break;
            // Its own residual claims the target: judged by the true one.
            if (now.reached(rMax, xMax)) break;
            if (omega == 0.0 || !(std::fabs(rhoNew) > kBreakdown * hatNorm * rNorm)) break;
            const double beta = (rhoNew / rho) * (alpha / omega);
            rho = rhoNew;
            rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
                for (int i = begin; i < end; ++i)
                    p[i] = r[i] + beta * (p[i] - omega * v[i]);
            });
        }
        now = trueResidual(n, partial, rhs, x, r, rowProduct);
    }
    return now;
}

// A symmetric system can be singular: when its coupled rows all sum to 0
// (the pressure of a region without an outlet), a constant added on them
// solves it as well, and a right-hand side that does not sum to 0 there
// leaves that constant part in every residual; a row without any entry (a
// cell closed on every side) leaves its right-hand side. Such an answer
// counts when its residual without those parts is small against the
// right-hand side without them. r holds the answer's true residual.
[[gnu::cold, gnu::noinline]] bool singularAccepted(const CompactRows& lo, const CompactRows& up,
                                                   const double* diag, const double* rhs,
                                                   const double* r, int n) {
    auto coupled = [&](int i) {
        return lo.start[i + 1] > lo.start[i] || up.start[i + 1] > up.start[i];
    };
    auto empty = [&](int i) { return !coupled(i) && diag[i] == 0.0; };
    bool sumsVanish = true;
    double rMean = 0.0, bMean = 0.0;
    int count = 0, emptyRows = 0;
    for (int i = 0; i < n; ++i) {
        if (!coupled(i)) {
            emptyRows += empty(i) ? 1 : 0;
            continue;
        }
        double sum = diag[i], absSum = std::fabs(diag[i]);
        for (int e = lo.start[i]; e < lo.start[i + 1]; ++e) {
            sum += lo.val[e];
            absSum += std::fabs(lo.val[e]);
        }
        for (int e = up.start[i]; e < up.start[i + 1]; ++e) {
            sum += up.val[e];
            absSum += std::fabs(up.val[e]);
        }
        sumsVanish = sumsVanish && std::fabs(sum) <= 1e-10 * absSum;
        rMean += r[i];
        bMean += rhs[i];
        ++count;
    }
    const bool constantPart = sumsVanish && count > 0;
    if (!constantPart && emptyRows == 0) return false;
    if (constantPart) {
        rMean /= count;
        bMean /= count;
    } else {
        rMean = bMean = 0.0;
    }
    double rMax = 0.0, bMax = 0.0;
    for (int i = 0; i < n; ++i) {
        if (empty(i)) continue;
        const double shift = coupled(i) ? 1.0 : 0.0;
        rMax = std::max(rMax, std::fabs(r[i] - shift * rMean));
        bMax = std::max(bMax, std::fabs(rhs[i] - shift * bMean));
    }
    return std::isfinite(rMax) && rMax <= kAcceptResidual * bMax;
}

// The recovery of a symmetric system whose answer did not pass: the same
// preconditioned conjugate gradients, restarted from the true residual, and
// stopped by the residual against the target instead of by a denominator or
// the step. work holds 4 n doubles; used counts the iterations (at most
// budget). Returns the true residual of x at the end.
[[gnu::cold, gnu::noinline]] TrueResidual cgRecover(const CompactRows& lo, const CompactRows& up,
                                                    Sweep& fwd, Sweep& bwd, double* partial,
                                                    const double* diag, const double* invD,
                                                    const double* rhs, double* x, double* work,
                                                    int n, int budget, int& used) {
    const std::size_t un = static_cast<std::size_t>(n);
    const int blocks = vela::BlockCount(n, kRowBlock);
    double* r = work;
    double* z = work + un;
    double* p = work + 2 * un;
    double* q = work + 3 * un;
    const int* loStart = lo.start.data();
    const int* loCol = lo.col.data();
    const double* loVal = lo.val.data();
    const int* upStart = up.start.data();
    const int* upCol = up.col.data();
    const double* upVal = up.val.data();
    auto rowProduct = [&](int i, const double* in, double& absSum) {
        double s = diag[i] * in[i];
        absSum = std::fabs(diag[i]);
        for (int e = loStart[i]; e < loStart[i + 1]; ++e) {
            s += loVal[e] * in[loCol[e]];
            absSum += std::fabs(loVal[e]);
        }
        for (int e = upStart[i]; e < upStart[i + 1]; ++e) {
            s += upVal[e] * in[upCol[e]];
            absSum += std::fabs(upVal[e]);
        }
        return s;
    };
    auto precondition = [&] {
        applyPreconditioner(fwd, bwd, invD, r, z);
        rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
            double rz = 0.0;
            for (int i = begin; i < end; ++i)
                rz += r[i] * z[i];
            part[0] = rz;
        });
        return blockSum(partial, blocks, 1, 0);
    };

    used = 0;
    TrueResidual now = trueResidual(n, partial, rhs, x, r, rowProduct);
    for (int restart = 0; restart <= kMaxRestarts; ++restart) {
        if (now.onTarget() || !now.finite || used >= budget) break;
        double rho = precondition();
        std::copy(z, z + n, p);
        while (used < budget) {
            ++used;
            rowBlocks(n, partial, 1, [&](int begin, int end, double* part) {
                double sigma = 0.0;
                for (int i = begin; i < end; ++i) {
                    double absSum = 0.0;
                    q[i] = rowProduct(i, p, absSum);
                    sigma += p[i] * q[i];
                }
                part[0] = sigma;
            });
            const double sigma = blockSum(partial, blocks, 1, 0);
            if (!(std::fabs(sigma) > 0.0) || !std::isfinite(sigma)) break;
            const double alpha = rho / sigma;
            rowBlocks(n, partial, 2, [&](int begin, int end, double* part) {
                double rMax = 0.0, xMax = 0.0;
                for (int i = begin; i < end; ++i) {
                    x[i] += alpha * p[i];
                    r[i] -= alpha * q[i];
                    rMax = std::max(rMax, std::fabs(r[i]));
                    xMax = std::max(xMax, std::fabs(x[i]));
                }
                part[0] = rMax;
                part[1] = xMax;
            });
            double rMax = 0.0, xMax = 0.0;
            for (int b = 0; b < blocks; ++b) {
                rMax = std::max(rMax, partial[static_cast<std::size_t>(b) * 2]);
                xMax = std::max(xMax, partial[static_cast<std::size_t>(b) * 2 + 1]);
            }
            if (!std::isfinite(rMax) || !std::isfinite(xMax)) break;
            if (now.reached(rMax, xMax)) break;
            const double rhoNew = precondition();
            if (!(std::fabs(rhoNew) > 0.0) || !std::isfinite(rhoNew)) break;
            const double beta = rhoNew / rho;
            rho = rhoNew;
            rowBlocks(n, partial, 1, [&](int begin, int end, double*) {
                for (int i = begin; i < end; ++i)
                    p[i] = z[i] + beta * p[i];
            });
        }
        now = trueResidual(n, partial, rhs, x, r, rowProduct);
    }
    return now;
}

} // namespace

int SetSweepMode(int mode) {
    return sweepMode.exchange(mode < 0 || mode > 2 ? 0 : mode);
}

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
    double* x0 = firstGuess.doubles(un);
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
    layout.forward.build(layout.lower, n, false);
    layout.backward.build(layout.upper, n, true);
    double* partial = layout.sums(vela::BlockCount(n, vela::kRowBlock), 6);
    std::copy(x, x + n, x0);
    const Stop stop =
        pcgIterate(layout.lower, layout.upper, layout.forward, layout.backward, partial, diag, invD,
                   rhs, x, r, z, p, q, n, maxIter, tol, iterations, residual);
    if (stop == Stop::Met && iterations == 0) return false; // its test is the true residual
    if (stop == Stop::Limit || stop == Stop::NotFinite) return true;

    const CompactRows& lo = layout.lower;
    const CompactRows& up = layout.upper;
    auto rowProduct = [&](int i, const double* in, double& absSum) {
        double s = diag[i] * in[i];
        absSum = std::fabs(diag[i]);
        for (int e = lo.start[i]; e < lo.start[i + 1]; ++e) {
            s += lo.val[e] * in[lo.col[e]];
            absSum += std::fabs(lo.val[e]);
        }
        for (int e = up.start[i]; e < up.start[i + 1]; ++e) {
            s += up.val[e] * in[up.col[e]];
            absSum += std::fabs(up.val[e]);
        }
        return s;
    };
    const TrueResidual answer = trueResidual(n, partial, rhs, x, r, rowProduct);
    if (stop == Stop::Met && answer.finite &&
        (answer.accepted(tol) || singularAccepted(lo, up, diag, rhs, r, n)))
        return false;

    // Not a solution: recover from the better of the first guess and the
    // answer, within what is left of the iteration limit.
    const int used = std::min(iterations, maxIter);
    if (used >= maxIter) return true;
    if (!(trueResidual(n, partial, rhs, x0, r, rowProduct).ratio() >= answer.ratio()))
        std::copy(x0, x0 + n, x);
    int more = 0;
    double* rw = recoverWork.doubles(4 * un); // its first n: the true residual at the end
    const TrueResidual end = cgRecover(lo, up, layout.forward, layout.backward, partial, diag, invD,
                                       rhs, x, rw, n, maxIter - used, more);
    iterations = used + more;
    residual = end.ratio();
    return !(end.finite && (end.accepted(tol) || singularAccepted(lo, up, diag, rhs, rw, n)));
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
    double* x0 = firstGuess.doubles(un);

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
    double* partial = layout.sums(vela::BlockCount(n, vela::kRowBlock), 6);
    layout.forward.build(layout.lower, n, false);
    layout.backward.build(layout.upper, n, true);
    std::copy(x, x + n, x0);
    const Stop stop = cgsIterate(layout.all, layout.forward, layout.backward, partial, diag, invD,
                                 rhs, x, work, n, maxIter, tol, iterations, residual);
    if (stop == Stop::Met && iterations == 0) return false; // its test is the true residual
    if (stop == Stop::Limit || stop == Stop::NotFinite) return true;

    const int* aStart = layout.all.start.data();
    const int* aCol = layout.all.col.data();
    const double* aVal = layout.all.val.data();
    auto rowProduct = [&](int i, const double* in, double& absSum) {
        double s = diag[i] * in[i];
        absSum = std::fabs(diag[i]);
        for (int e = aStart[i]; e < aStart[i + 1]; ++e) {
            s += aVal[e] * in[aCol[e]];
            absSum += std::fabs(aVal[e]);
        }
        return s;
    };
    double* r = work + un;
    const TrueResidual answer = trueResidual(n, partial, rhs, x, r, rowProduct);
    if (stop == Stop::Met && answer.accepted(tol)) return false;

    // Not a solution: recover from the better of the first guess and the
    // answer, within what is left of the iteration limit.
    const int used = std::min(iterations, maxIter);
    if (used >= maxIter) return true;
    if (!(trueResidual(n, partial, rhs, x0, r, rowProduct).ratio() >= answer.ratio()))
        std::copy(x0, x0 + n, x);
    int more = 0;
    const TrueResidual end =
        stabRecover(layout.all, layout.forward, layout.backward, partial, diag, invD, rhs, x,
                    recoverWork.doubles(7 * un), n, maxIter - used, more);
    iterations = used + more;
    residual = end.ratio();
    return !end.accepted(tol);
}
