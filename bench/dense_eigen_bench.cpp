// Dense generalized eigen-solutions side by side: SolveARPACKRealDense (shift-invert Lanczos on
// packed storage, the nev lowest pairs, sigma below the spectrum) and SolveLAPACKReal (dspgvx,
// packed, the same index range) against LAPACK's dsygvx on the same pencil in full storage.
// The pencil is the trilinear-hexahedra Laplace model, whose spectrum is known in closed form;
// each result is checked against it.
//   dense_eigen_bench [n ...]    (default 1000 2000 3000 4000; n must be a multiple of 100)
// Each time is the best of three runs. Set OPENBLAS_NUM_THREADS for the thread count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "timing.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"

extern "C" void dsygvx_(const int* itype, const char* jobz, const char* range, const char* uplo,
                        const int* n, double* a, const int* lda, double* b, const int* ldb,
                        const double* vl, const double* vu, const int* il, const int* iu,
                        const double* abstol, int* m, double* w, double* z, const int* ldz,
                        double* work, const int* lwork, int* iwork, int* ifail, int* info,
                        std::size_t, std::size_t, std::size_t);
extern "C" double dlamch_(const char* cmach, std::size_t);

namespace {

constexpr int kWanted = 10;  // nev, and iu with il = 1
constexpr int kBasis = 30;   // ncv

using nsolverb::bench::best_of_three;
using nsolverb::bench::now;

double worst_relative_error(std::vector<double> got, const std::vector<double>& exact) {
    std::sort(got.begin(), got.end());
    double worst = 0.0;
    for (std::size_t j = 0; j < exact.size(); ++j)
        worst = std::max(worst, std::abs(got[j] - exact[j]) / exact[j]);
    return worst;
}

struct Row {
    int n;
    double arpack, lapack_packed, lapack_full;
    double err_arpack, err_packed, err_full;
};

Row measure(int n) {
    // n = nx * 10 * 10 nodes: nx elements along x (fixed at x = 0), 9 x 9 across
    const int nx = n / 100, ny = 9, nz = 9;
    const double lx = 0.1 * nx, ly = 1.0, lz = 0.8;
    const auto p = nsolverb::models::laplace_hex_grid(nx, ny, nz, lx, ly, lz);
    const auto exact =
        nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, kWanted, lx, ly, lz);
    const std::size_t N = static_cast<std::size_t>(n);

    // packed upper triangles and full column-major matrices of the same pencil
    std::vector<double> Kp(N * (N + 1) / 2, 0.0), Mp(Kp.size(), 0.0);
    std::vector<double> Kf(N * N, 0.0), Mf(N * N, 0.0);
    for (std::size_t i = 0; i < N; ++i)
        for (int q = p.ia[i] - 1; q < p.ia[i + 1] - 1; ++q) {
            const std::size_t j = static_cast<std::size_t>(p.ja[static_cast<std::size_t>(q)] - 1);
            const double k = p.K[static_cast<std::size_t>(q)], m = p.M[static_cast<std::size_t>(q)];
            Kp[j * (j + 1) / 2 + i] = k;
            Mp[j * (j + 1) / 2 + i] = m;
            Kf[i + j * N] = Kf[j + i * N] = k;
            Mf[i + j * N] = Mf[j + i * N] = m;
        }

    Row row{n, 0, 0, 0, 0, 0, 0};
    std::vector<double> w(N), z(N * kWanted);

    const int nev = kWanted, ncv = kBasis;
    const double sigma = -1.0;  // below the spectrum: K - sigma M positive definite
    row.arpack = best_of_three([&] {
        int info = 0;
        const double t = now();
        SolveARPACKRealDense(&nev, &n, Mp.data(), Kp.data(), &info, &ncv, &sigma, w.data(),
                             z.data());
        const double elapsed = now() - t;
        if (info != 0) std::printf("SolveARPACKRealDense n %d: info %d\n", n, info);
        return elapsed;
    });
    row.err_arpack = worst_relative_error({w.begin(), w.begin() + kWanted}, exact);

    const int il = 1, iu = kWanted;
    row.lapack_packed = best_of_three([&] {
        std::vector<double> AP = Kp;  // overwritten by the call
        int info = 0;
        const double t = now();
        SolveLAPACKReal(&n, AP.data(), Mp.data(), &il, &iu, w.data(), z.data(), &info);
        const double elapsed = now() - t;
        if (info != 0) std::printf("SolveLAPACKReal n %d: info %d\n", n, info);
        return elapsed;
    });
    row.err_packed = worst_relative_error({w.begin(), w.begin() + kWanted}, exact);

    row.lapack_full = best_of_three([&] {
        std::vector<double> A = Kf, B = Mf;  // both overwritten
        const int itype = 1;
        const double vl = 0.0, vu = 0.0, abstol = 2.0 * dlamch_("S", 1);
        int m = 0, info = 0, lwork = -1;
        std::vector<int> iwork(5 * N), ifail(N);
        const double t = now();
        double query = 0.0;
        dsygvx_(&itype, "V", "I", "U", &n, A.data(), &n, B.data(), &n, &vl, &vu, &il, &iu, &abstol,
                &m, w.data(), z.data(), &n, &query, &lwork, iwork.data(), ifail.data(), &info, 1, 1,
                1);
        lwork = static_cast<int>(query);
        std::vector<double> work(static_cast<std::size_t>(lwork));
        dsygvx_(&itype, "V", "I", "U", &n, A.data(), &n, B.data(), &n, &vl, &vu, &il, &iu, &abstol,
                &m, w.data(), z.data(), &n, work.data(), &lwork, iwork.data(), ifail.data(), &info,
                1, 1, 1);
        const double elapsed = now() - t;
        if (info != 0) std::printf("dsygvx n %d: info %d\n", n, info);
        return elapsed;
    });
    row.err_full = worst_relative_error({w.begin(), w.begin() + kWanted}, exact);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 2000, 3000, 4000};
    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    std::printf(
        "Lowest %d eigenpairs of the hexahedra Laplace pencil; ARPACK nev %d, ncv %d, "
        "sigma -1; LAPACK il 1, iu %d. OPENBLAS_NUM_THREADS=%s. Best of 3, seconds.\n\n",
        kWanted, kWanted, kBasis, kWanted, threads ? threads : "(default)");
    std::printf(
        "| n | SolveARPACKRealDense | SolveLAPACKReal (dspgvx) | dsygvx, full | "
        "ARPACK / dsygvx | dspgvx / dsygvx | max rel. error vs closed form "
        "(ARPACK, dspgvx, dsygvx) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---|\n");
    for (const int n : sizes) {
        if (n < 100 || n % 100 != 0) {
            std::printf("skipping n = %d: not a multiple of 100\n", n);
            continue;
        }
        const Row r = measure(n);
        std::printf("| %d | %.3f | %.3f | %.3f | %.2f | %.2f | %.1e, %.1e, %.1e |\n", r.n, r.arpack,
                    r.lapack_packed, r.lapack_full, r.arpack / r.lapack_full,
                    r.lapack_packed / r.lapack_full, r.err_arpack, r.err_packed, r.err_full);
        std::fflush(stdout);
    }
    return 0;
}
