// Dense jobs: a product and a linear solve of moderate size, checked by residuals.
#include <cmath>
#include <cstdio>
#include <vector>

#include "api.hpp"

namespace host {

bool run_dense_jobs(const Api& api) {
    std::printf("== dense product and dense solve\n");
    const int n = 1500;
    const std::size_t N = static_cast<std::size_t>(n);
    // A diagonally dominant matrix, stored row by row as the host keeps it.
    std::vector<double> A(N * N), b(N), x(N);
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j)
            A[i * N + j] = 1.0 / (1.0 + static_cast<double>(i > j ? i - j : j - i));
        A[i * N + i] += static_cast<double>(N) / 4.0;
        b[i] = std::sin(static_cast<double>(i));
    }

    // C = A * A^T (column by column), timed as GFLOP/s
    std::vector<double> C(N * N, 0.0);
    const int t0 = 0, t1 = 1;
    const double alpha = 1.0;
    double start = now();
    api.matrixmatrix(&t0, &t1, &n, &n, &n, &alpha, A.data(), A.data(), C.data());
    const double product_time = now() - start;
    std::printf("  matrixmatrix %d x %d x %d: %.3f s, %.1f GFLOP/s\n", n, n, n, product_time,
                2.0 * n * n * static_cast<double>(n) / product_time * 1e-9);

    const std::vector<double> A0 = A, b0 = b;
    int info = 0;
    start = now();
    api.SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    const double solve_time = now() - start;
    double r = 0.0, bn = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        double s = -b0[i];
        for (std::size_t j = 0; j < N; ++j) s += A0[i * N + j] * x[j];
        r = std::max(r, std::abs(s));
        bn = std::max(bn, std::abs(b0[i]));
    }
    std::printf("  SolveGeneralLinear n = %d: info %d, %.3f s, max |Ax - b| / max |b| = %.2e\n", n,
                info, solve_time, r / bn);
    return info == 0 && r / bn < 1e-10;
}

}  // namespace host
