// SolveARPACKReal on 3D finite-element pencils (trilinear hexahedra, Laplace, one face fixed),
// sigma = 0, side by side with SciPy's eigsh(K, k, M, sigma=0) on the same matrices.
//
// Each case runs three times:
//   1. the entry point itself: the time of the call;
//   2. the entry point's own body (sparse_eigen::solve_sparse_eigen) with timed sides of its
//      operator: the split into factorization, solves, products and the rest (ARPACK's own
//      work, set-up and release), the number of OP x and the refinement steps;
//   3. bench/scipy_eigsh.py with /usr/bin/python3 on the same matrices, written as raw files to
//      a temporary folder (eigsh, and below 150,000 unknowns one SuperLU factorization of
//      K - sigma M on its own), its address space capped (SuperLU's fill grows fast on 3D
//      pencils): a run that hits the cap shows as "-".
// Both use the same ncv, SciPy's default max(2 nev + 1, 20), and the same BLAS (OpenBLAS): set
// OPENBLAS_NUM_THREADS for both at once.
//
//   arpack_real_bench [--no-scipy] [--scipy-memory-gb G] [--refinement N] [nx ny nz nev ...]
//     --no-scipy        our side only
//     --scipy-memory-gb the cap of SciPy's address space (default 12)
//     --refinement N    the timed run (2.) with iparm(8) = N instead of the entry point's own,
//                       to show what the refinement of each solve costs
//     nx ny nz nev      the cases; default: the sizes below
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arnoldi/arnoldi_control.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"
#include "sparse_eigen/eigen_solution.hpp"
#include "scipy_eigsh.hpp"
#include "timing.hpp"

namespace {

using namespace nsolverb;
using bench::now;

struct Case {
    int nx, ny, nz, nev;
};

// The box's sides differ, so that the spectrum has no repeated eigenvalues.
constexpr double kLx = 1.0, kLy = 1.2, kLz = 0.8;

struct Split {
    double factorization = 0, solves = 0, products = 0, rest = 0, total = 0;
    long op_x = 0, b_x = 0, refinement_steps = 0;
    int info = 0, error = 0;
    std::vector<double> d;
};

// The timed run's figures; the benchmark runs one case at a time.
Split* current = nullptr;

// The entry point's factor, every phase timed.
class TimedFactor : public sparse_eigen::SparseShiftedFactor<double> {
public:
    using SparseShiftedFactor::SparseShiftedFactor;

    bool factorize(const double* Sval, const double& sigma) {
        const double t0 = now();
        const bool ok = SparseShiftedFactor::factorize(Sval, sigma);
        current->factorization += now() - t0;
        return ok;
    }
    void solve(const double* b, double* x) {
        const double t0 = now();
        SparseShiftedFactor::solve(b, x);
        current->solves += now() - t0;
        ++current->op_x;
        current->refinement_steps += solver_.iparm(7);
    }
};

// The entry point's product, timed.
struct TimedProduct : sparse::SymmetricCsrProduct<double> {
    void operator()(const double* x, double* y) const {
        const double t0 = now();
        SymmetricCsrProduct::operator()(x, y);
        current->products += now() - t0;
        ++current->b_x;
    }
};

// The body of SolveARPACKReal with its operator's sides timed.
Split instrumented(const models::SymmetricPencil& p, int nev, int ncv, double sigma, int refinement,
                   std::vector<double>& z) {
    Split s;
    current = &s;
    s.d.assign(static_cast<std::size_t>(nev), 0.0);
    auto settings = sparse_eigen::kShiftInvert;
    settings.solver.max_refinement_steps = refinement;
    const sparse::CsrView<double> K{&p.n, p.K.data(), p.ia.data(), p.ja.data()};
    const sparse::CsrView<double> M{&p.n, p.M.data(), p.ia.data(), p.ja.data()};
    const double start = now();
    sparse_eigen::solve_sparse_eigen<arnoldi::SymmetricArnoldi, TimedFactor, TimedProduct>(
        settings, &nev, p.M.data(), M, K, &s.info, &s.error, &ncv, &sigma, s.d.data(), z.data());
    s.total = now() - start;
    s.rest = s.total - s.factorization - s.solves - s.products;
    current = nullptr;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    bool with_scipy = true;
    int scipy_memory_gb = 12;
    int refinement = sparse_eigen::kShiftInvert.solver.max_refinement_steps;
    std::vector<int> numbers;
    for (int k = 1; k < argc; ++k) {
        if (std::string(argv[k]) == "--no-scipy")
            with_scipy = false;
        else if (std::string(argv[k]) == "--scipy-memory-gb" && k + 1 < argc)
            scipy_memory_gb = std::atoi(argv[++k]);
        else if (std::string(argv[k]) == "--refinement" && k + 1 < argc)
            refinement = std::atoi(argv[++k]);
        else if (argv[k][0] != '-' && std::isdigit(static_cast<unsigned char>(argv[k][0])))
            numbers.push_back(std::atoi(argv[k]));
        else {
            std::fprintf(stderr,
                         "usage: %s [--no-scipy] [--scipy-memory-gb G] [--refinement N] "
                         "[nx ny nz nev ...]\n",
                         argv[0]);
            return 2;
        }
    }
    std::vector<Case> cases;
    for (std::size_t k = 0; k + 3 < numbers.size(); k += 4)
        cases.push_back({numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3]});
    if (cases.empty())
        for (int size : {46, 62, 79})
            for (int nev : {10, 50}) cases.push_back({size, size, size, nev});

    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    std::printf(
        "OPENBLAS_NUM_THREADS=%s, sigma = 0, box %.1f x %.1f x %.1f, "
        "split measured with iparm(8) = %d\n\n",
        threads ? threads : "(unset)", kLx, kLy, kLz, refinement);
    std::printf(
        "| n | nev | ncv | OP x | refine | call s | factor s | solves s | products s "
        "| rest s | factor+solves | SciPy s | SuperLU s | speed-up "
        "| vs SciPy | vs exact |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& c : cases) {
        const auto p = models::laplace_hex_grid(c.nx, c.ny, c.nz, kLx, kLy, kLz);
        const int ncv = std::min(p.n, std::max(2 * c.nev + 1, 20));
        const double sigma = 0.0;
        std::vector<double> d(static_cast<std::size_t>(c.nev));
        std::vector<double> z(static_cast<std::size_t>(c.nev) * static_cast<std::size_t>(p.n));

        int info = 0, error = 0;
        const double t0 = now();
        SolveARPACKReal(&c.nev, &p.n, p.M.data(), p.ia.data(), p.ja.data(), p.K.data(), p.ia.data(),
                        p.ja.data(), &info, &error, &ncv, &sigma, d.data(), z.data());
        const double call = now() - t0;
        if (info != 0 || error != 0) {
            std::printf("| %d | %d | %d | info %d, error %d |\n", p.n, c.nev, ncv, info, error);
            continue;
        }
        const Split s = instrumented(p, c.nev, ncv, sigma, refinement, z);
        const auto exact =
            models::laplace_hex_grid_eigenvalues(c.nx, c.ny, c.nz, c.nev, kLx, kLy, kLz);
        const bench::SciPyRun sp =
            with_scipy
                ? bench::run_scipy_eigsh({p.n, p.ia, p.ja, p.K, p.M}, c.nev, ncv, sigma,
                                         {.memory_gb = scipy_memory_gb, .splu = p.n < 150000})
                : bench::SciPyRun{};
        std::printf("| %d | %d | %d | %ld | %ld | %.2f | %.2f | %.2f | %.3f | %.3f | %.1f%% ", p.n,
                    c.nev, ncv, s.op_x, s.refinement_steps, call, s.factorization, s.solves,
                    s.products, s.rest, 100.0 * (s.factorization + s.solves) / s.total);
        if (sp.ran && sp.splu >= 0)
            std::printf("| %.2f | %.2f | %.1fx | %.1e ", sp.eigsh, sp.splu, sp.eigsh / call,
                        bench::max_relative_difference(d, sp.d));
        else if (sp.ran)
            std::printf("| %.2f | - | %.1fx | %.1e ", sp.eigsh, sp.eigsh / call,
                        bench::max_relative_difference(d, sp.d));
        else
            std::printf("| - | - | - | - ");
        std::printf("| %.1e |\n", bench::max_relative_difference(d, exact));
        std::fflush(stdout);
    }
}
