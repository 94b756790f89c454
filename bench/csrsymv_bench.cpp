// Speed of the symmetric CSR products against a plain stream of the same bytes.
//
// The matrix is the upper triangle of a 27-point pattern (trilinear hexahedra on an
// nx*nx*nx grid of nodes, natural ordering). The kernel has to move at least
//   stored entries * (value + column index) + row starts + x (read) + y (written)
// bytes; "stream" reads exactly those arrays once, front to back, and writes y once, the
// best that any kernel over them could do on one thread. Figures are the best of the
// repetitions.
//
//   csrsymv_bench [nx ...]        (default 47 64 80 100: about 0.1, 0.26, 0.5 and 1 million rows)
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "sparse_blas/csrsymv.hpp"

namespace {

struct Upper {
    int n = 0;
    std::vector<int> ia, ja;
};

Upper hex_grid_pattern(int nx) {
    Upper u;
    u.n = nx * nx * nx;
    u.ia.reserve(static_cast<std::size_t>(u.n) + 1);
    u.ja.reserve(static_cast<std::size_t>(u.n) * 14);
    u.ia.push_back(1);
    auto id = [nx](int i, int j, int k) { return (k * nx + j) * nx + i; };
    for (int k = 0; k < nx; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                const int row = id(i, j, k);
                for (int dk = -1; dk <= 1; ++dk)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di) {
                            const int ii = i + di, jj = j + dj, kk = k + dk;
                            if (ii < 0 || jj < 0 || kk < 0 || ii >= nx || jj >= nx || kk >= nx)
                                continue;
                            const int col = id(ii, jj, kk);
                            if (col >= row) u.ja.push_back(col + 1);
                        }
                u.ia.push_back(static_cast<int>(u.ja.size()) + 1);
            }
    return u;
}

template <class F>
double best_seconds(F&& f, int reps) {
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// Reads a, ja, ia and x once and writes y once; vectorizable, so only the memory bounds it.
template <class T>
void stream_same_bytes(int n, const T* a, const int* ia, const int* ja, std::size_t nnz,
                       const T* x, T* y) {
    T s[8] = {};
    unsigned t[8] = {};
    std::size_t p = 0;
    for (; p + 8 <= nnz; p += 8)
        for (int k = 0; k < 8; ++k) {
            s[k] += a[p + k];
            t[k] += static_cast<unsigned>(ja[p + k]);
        }
    for (int i = 0; i <= n; ++i) t[i & 7] += static_cast<unsigned>(ia[i]);
    T total{};
    for (int k = 0; k < 8; ++k) total += s[k] + static_cast<double>(t[k]);
    for (int i = 0; i < n; ++i) y[i] = x[i] + total;
}

template <class T>
void run(const char* kind, const Upper& u, int reps) {
    const std::size_t nnz = u.ja.size(), n = static_cast<std::size_t>(u.n);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> a(nnz), x(n), y(n);
    for (auto& v : a) v = T(d(rng));
    for (auto& v : x) v = T(d(rng));
    const double bytes = static_cast<double>(nnz * (sizeof(T) + sizeof(int)) +
                                             (n + 1) * sizeof(int) + 2 * n * sizeof(T));
    const char uplo = 'U';
    const double t_kernel = best_seconds(
        [&] {
            if constexpr (sizeof(T) == sizeof(double))
                nsolverb::platform::mkl_dcsrsymv(&uplo, &u.n, a.data(), u.ia.data(),
                                                 u.ja.data(), x.data(), y.data());
            else
                nsolverb::platform::mkl_zcsrsymv(&uplo, &u.n, a.data(), u.ia.data(),
                                                 u.ja.data(), x.data(), y.data());
        },
        reps);
    const double t_stream = best_seconds(
        [&] { stream_same_bytes(u.n, a.data(), u.ia.data(), u.ja.data(), nnz, x.data(), y.data()); },
        reps);
    std::printf("| %-7s | %9d | %10zu | %8.1f | %9.3f | %8.2f | %9.3f | %8.2f | %5.2f |\n", kind,
                u.n, nnz, bytes / 1e6, t_kernel * 1e3, bytes / t_kernel / 1e9, t_stream * 1e3,
                bytes / t_stream / 1e9, t_stream / t_kernel);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    if (sizes.empty()) sizes = {47, 64, 80, 100};
    std::printf("| product | rows      | stored     | MB moved | kernel ms | GB/s     | stream ms "
                "| GB/s     | ratio |\n");
    std::printf("|---------|-----------|------------|----------|-----------|----------|-----------"
                "|----------|-------|\n");
    for (int nx : sizes) {
        const Upper u = hex_grid_pattern(nx);
        run<double>("real", u, 30);
        run<std::complex<double>>("complex", u, 15);
    }
}
