#pragma once
// Sparse linear solvers for one unknown per cell.
//
// A matrix of order n is given row by row: diag[i] is a_ii; row[i] and column[i]
// hold the off-diagonal values of row i and their 1-based column indices, 0
// marking an empty slot. The stored entries of a row come first, from slot 0,
// without gaps; reading stops at the first empty slot.
//
// OVMPCG (symmetric, conjugate gradients with a modified incomplete Cholesky
// preconditioner): each row has 2*width slots. The caller stores every
// symmetric pair once, in the row with the larger index (slots 0..width-1, only
// columns below the row's own). The call appends the transposed entries to
// slots width.. of each row, so the caller's arrays serve a single call.
//
// OVMILUCGS (general, conjugate gradients squared with an incomplete LU
// preconditioner): each row has width slots with all off-diagonal entries; the
// arrays are not changed. relax is ignored.
//
// Both take x as the initial guess and overwrite it with the solution; rhs is
// only read. They return false when the system is solved and true when it is
// not. iterations is 0 when the initial guess already met the first test, else
// the number of the iteration that met a test, or maxIter + 1 at the limit.
// residual is the last test value computed.
//
// Solved means that the true residual r = b - A x of the x returned is small:
// sum |r_i| < tol (the first test), max |r_i| <= 1e-3 max |b_i|, or a
// residual at the rounding level of the products (1e-13 max |A| max |x|). The
// iterations' own tests (a small denominator, a small change of x) are also
// met by a breakdown and by stagnation, so an answer they accept is checked
// first. The squared method is given up once its residual has grown by 1e8
// over the first (it then runs away). An answer that fails, a breakdown or a
// runaway is recovered within what is left of maxIter, from the better of
// the first guess and that answer: stabilised biconjugate gradients for the
// general layout, conjugate gradients restarted from the true residual for
// the symmetric one, both with the same preconditioner, aiming at a residual
// of 1e-10 max |b_i| and judged by the same test. After a recovery,
// iterations counts the iterations of both, and residual is
// max |r_i| / max |b_i|. When the limit ends the first iteration, nothing is
// left to recover with: the solve fails with iterations maxIter + 1.
// A test value that is not finite (NaN or infinite entries) can never meet the
// tolerance again: the solve ends at once as a failure (true) instead of
// running out the limit; iterations is then the iteration that found it.
//
// The products, vector updates and sums run on the solver's worker threads
// (solver/WorkPool.h) in blocks of fixed rows, sums added in block order, so
// the result does not depend on the number of threads. The triangular sweeps
// of the preconditioners run in row order on the calling thread or by levels
// on the worker threads, whichever the solve has timed faster; every row is
// computed from the same operands in the same order either way. The
// matrix is copied per call into compact rows in the caller's entry order.
// Work vectors are kept per thread between calls and only grow, so repeated
// solves of the same size do not allocate. A row that breaks the layout (a
// column outside 1..n, a lower-half entry at or above the diagonal, more
// transposed entries than free slots) throws std::invalid_argument before
// anything of x is changed.

bool OVMPCG(double* diag, double** row, int** column, const double* rhs, double* x, int n,
            int width, double relax, int maxIter, double tol, int& iterations, double& residual);

bool OVMILUCGS(const double* diag, double* const* row, int* const* column, const double* rhs,
               double* x, int n, int width, double relax, int maxIter, double tol, int& iterations,
               double& residual);

// How the triangular sweeps run, for tests and benchmarks: 0 the faster by
// timing (the default), 1 always in row order, 2 by levels whenever there are
// several threads. Returns the previous setting.
int SetSweepMode(int mode);
