/*
 * Solves for several right-hand sides through a callback, then corrects only the columns whose
 * backward error is too large. The residuals of those columns are packed side by side, so one
 * callback call turns them all into corrections, and the batch shrinks as columns converge or
 * stall. The same bookkeeping carries each column's last error, against which the next step is
 * judged. The CSR helpers compute the norm and the product that such a refinement needs.
 */
#include "refinement.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace nsolverb::platform {
namespace {

double magnitude(double v) { return std::abs(v); }
double magnitude(const std::complex<double>& v) { return std::abs(v); }

template <class T>
double max_magnitude(int n, const T* v) {
    double m = 0.0;
    for (int i = 0; i < n; ++i) m = std::max(m, magnitude(v[i]));
    return m;
}

}  // namespace

template <class T>
double backward_error(int n, const T* r, const T* x, const T* b, double norm_a) {
    // With norm_a = 2, largest entries 3 in x and 4 in b, the scale is 10, so a residual of 1e-15
    // gives 1e-16.
    const double scale = norm_a * max_magnitude(n, x) + max_magnitude(n, b);
    const double rn = max_magnitude(n, r);
    if (scale > 0.0) return rn / scale;
    // A zero scale would divide by zero: a zero residual then counts as exact, any other as worse
    // than every tolerance.
    return rn > 0.0 ? INFINITY : 0.0;
}

template <class T>
int refined_solve(int n, int nrhs, const T* b, T* x, int max_steps, const ResidualMatrix<T>& A,
                  const std::function<int(int, T*)>& solve, int* steps) {
    *steps = 0;
    const auto N = static_cast<std::size_t>(n);
    const auto columns = static_cast<std::size_t>(nrhs);
    // Every work array first: once x is written, nothing is allocated any more.
    const bool refining = max_steps > 0;
    std::vector<T> b_kept;  // b itself, when the solutions overwrite it
    // The residuals need the original b after the solve has overwritten x; without refinement
    // nothing reads b again, so the copy is spared.
    if (b == x && refining) {
        b_kept.assign(b, b + N * columns);
        b = b_kept.data();
    }
    struct Column {
        std::size_t j;
        double omega;  // backward error of the current solution
    };
    std::vector<T> ax(refining ? N : 0), r(refining ? N : 0);
    std::vector<T> corrections(refining ? N * columns : 0);
    std::vector<Column> open;
    open.reserve(refining ? columns : 0);

    if (b != x) std::copy_n(b, N * columns, x);
    if (const int err = solve(nrhs, x)) return err;
    if (!refining) return 0;

    // b - A x of column j into `out`; its backward error
    auto residual = [&](std::size_t j, T* out) {
        const T* xj = x + j * N;
        const T* bj = b + j * N;
        A.multiply(xj, ax.data());
        for (std::size_t i = 0; i < N; ++i) out[i] = bj[i] - ax[i];
        return backward_error(n, out, xj, bj, A.norm_inf);
    };
    // The columns still above the tolerance, their residuals packed at the front of
    // `corrections` in the same order.
    for (std::size_t j = 0; j < columns; ++j) {
        // The slot advances only when a column stays open, so a converged column's residual is
        // overwritten: if column 1 of 0, 1, 2 converges, column 2 lands in slot 1.
        T* rj = corrections.data() + open.size() * N;
        const double omega = residual(j, rj);
        if (omega > kRefinementTolerance) open.push_back({j, omega});
    }
    for (int step = 1; step <= max_steps && !open.empty(); ++step) {
        // Residuals go in and corrections come out in the same array. On an error x keeps the
        // result of the steps already applied.
        if (const int err = solve(static_cast<int>(open.size()), corrections.data())) return err;
        *steps = step;
        std::size_t kept = 0;
        for (std::size_t c = 0; c < open.size(); ++c) {
            T* xj = x + open[c].j * N;
            const T* d = corrections.data() + c * N;
            for (std::size_t i = 0; i < N; ++i) xj[i] += d[i];
            // Goes into r, not into the column's slot, because d is still needed to undo the step.
            const double omega = residual(open[c].j, r.data());
            if (omega > open[c].omega) {  // the step made it worse: back to what it was
                for (std::size_t i = 0; i < N; ++i) xj[i] -= d[i];
                continue;
            }
            // From 8e-15, a step to 3e-15 keeps the column open; one to 5e-15 stays in x but ends
            // its refinement, being less than a halving.
            if (omega > kRefinementTolerance && omega <= 0.5 * open[c].omega) {
                // its next correction's residual, packed at or before d (d is used up)
                std::copy(r.begin(), r.end(), corrections.begin() + kept * N);
                open[kept++] = {open[c].j, omega};
            }
        }
        open.resize(kept);
    }
    return 0;
}

template <class T>
double csr_norm_inf(int n, const int* ia, const int* ja, const T* a, bool upper_symmetric) {
    std::vector<double> row(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const double v = magnitude(a[k]);
            row[static_cast<std::size_t>(i)] += v;
            const int j = ja[k] - 1;
            // An off-diagonal entry of the upper triangle also stands for its mirror image: stored
            // 2, -1, 3 of a 2 by 2 matrix give row sums 3 and 4, hence norm 4.
            if (upper_symmetric && j != i) row[static_cast<std::size_t>(j)] += v;
        }
    // For n = 0 max_element would return the end iterator, which must not be dereferenced.
    return row.empty() ? 0.0 : *std::max_element(row.begin(), row.end());
}

template <class T>
void csr_multiply(int n, const int* ia, const int* ja, const T* a, const T* x, T* y) {
    for (int i = 0; i < n; ++i) {
        T sum{};
        // Later rows still read x after y[i] is written, so x and y must not overlap.
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) sum += a[k] * x[ja[k] - 1];
        y[i] = sum;
    }
}

// The template bodies are visible only here, so other sources can link only against the types
// instantiated below.
template int refined_solve(int, int, const double*, double*, int, const ResidualMatrix<double>&,
                           const std::function<int(int, double*)>&, int*);
template int refined_solve(int, int, const std::complex<double>*, std::complex<double>*, int,
                           const ResidualMatrix<std::complex<double>>&,
                           const std::function<int(int, std::complex<double>*)>&, int*);
template double backward_error(int, const double*, const double*, const double*, double);
template double backward_error(int, const std::complex<double>*, const std::complex<double>*,
                               const std::complex<double>*, double);
template double csr_norm_inf(int, const int*, const int*, const double*, bool);
template double csr_norm_inf(int, const int*, const int*, const std::complex<double>*, bool);
template void csr_multiply(int, const int*, const int*, const double*, const double*, double*);

}  // namespace nsolverb::platform
