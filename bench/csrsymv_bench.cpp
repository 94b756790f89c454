// Speed of the symmetric CSR products against a plain stream of the same bytes.
//
// The matrix is the stiffness of trilinear hexahedra on an nx*nx*nx grid of elements (the
// 27-point pattern, natural ordering, upper triangle). The kernel has to move at least
//   stored entries * (value + column index) + row starts + x (read) + y (written)
// bytes; "stream" reads exactly those arrays once, front to back, and writes y once, the
// best that any kernel over them could do on one thread. Figures are the best of the
// repetitions.
//
//   csrsymv_bench [nx ...]        (default 46 62 79 99: about 0.1, 0.25, 0.5 and 1 million rows)
#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "hex_grid.hpp"
#include "sparse_blas/csrsymv.hpp"
#include "timing.hpp"

namespace {

// Reads a, ja, ia and x once and writes y once; vectorizable, so only the memory bounds it.
template <class T>
void stream_same_bytes(int n, const T* a, const int* ia, const int* ja, std::size_t nnz, const T* x,
                       T* y) {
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
void run(const char* kind, const nsolverb::models::SymmetricPencil& u, int reps) {
    const std::size_t nnz = u.ja.size(), n = static_cast<std::size_t>(u.n);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> a(u.K.begin(), u.K.end()), x(n), y(n);
    for (auto& v : x) v = T(d(rng));
    const double bytes = static_cast<double>(nnz * (sizeof(T) + sizeof(int)) +
                                             (n + 1) * sizeof(int) + 2 * n * sizeof(T));
    const char uplo = 'U';
    const double t_kernel = nsolverb::bench::best_of_runs(reps, [&] {
        if constexpr (sizeof(T) == sizeof(double))
            nsolverb::platform::mkl_dcsrsymv(&uplo, &u.n, a.data(), u.ia.data(), u.ja.data(),
                                             x.data(), y.data());
        else
            nsolverb::platform::mkl_zcsrsymv(&uplo, &u.n, a.data(), u.ia.data(), u.ja.data(),
                                             x.data(), y.data());
    });
    const double t_stream = nsolverb::bench::best_of_runs(reps, [&] {
        stream_same_bytes(u.n, a.data(), u.ia.data(), u.ja.data(), nnz, x.data(), y.data());
    });
    std::printf("| %-7s | %9d | %10zu | %8.1f | %9.3f | %8.2f | %9.3f | %8.2f | %5.2f |\n", kind,
                u.n, nnz, bytes / 1e6, t_kernel * 1e3, bytes / t_kernel / 1e9, t_stream * 1e3,
                bytes / t_stream / 1e9, t_stream / t_kernel);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    if (sizes.empty()) sizes = {46, 62, 79, 99};
    std::printf(
        "| product | rows      | stored     | MB moved | kernel ms | GB/s     | stream ms "
        "| GB/s     | ratio |\n");
    std::printf(
        "|---------|-----------|------------|----------|-----------|----------|-----------"
        "|----------|-------|\n");
    for (int nx : sizes) {
        const auto u = nsolverb::models::laplace_hex_grid(nx, nx, nx);
        run<double>("real", u, 30);
        run<std::complex<double>>("complex", u, 15);
    }
}
