// SolveARPACKReal on 3D finite-element pencils (trilinear hexahedra, Laplace, one face fixed),
// sigma = 0, side by side with SciPy's eigsh(K, k, M, sigma=0) on the same matrices.
//
// Each case runs three times:
//   1. the entry point itself: the time of the call;
//   2. the same pieces in the same order (set-up, shift, pattern check, factorization, the one
//      Lanczos loop over the same operator, post-processing), with a timing wrapper around the
//      operator: the split into factorization, solves, products and ARPACK's own work (the
//      loop's time outside the operator, plus dseupd), and the number of OP x;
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
//     --refinement N    the timed run (2.) with iparm(8) = N instead of the entry point's 1,
//                       to show what the refinement step of each solve costs
//     nx ny nz nev      the cases; default: the sizes below
#include <algorithm>
#include <chrono>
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
#include "arnoldi/reverse_communication.hpp"
#include "frame/work_array.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"
#include "sparse_eigen/real_symmetric.hpp"
#include "sparse_eigen/shifted_matrix.hpp"

namespace {

using namespace nsolverb;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Case {
    int nx, ny, nz, nev;
};

// The box's sides differ, so that the spectrum has no repeated eigenvalues.
constexpr double kLx = 1.0, kLy = 1.2, kLz = 0.8;

struct Split {
    double factorization = 0, solves = 0, products = 0, arpack = 0, other = 0, total = 0;
    long op_x = 0, b_x = 0, refinement_steps = 0;
    int info = 0, error = 0;
    std::vector<double> d;
};

// The library's operator, with every solve and product timed.
class TimedOperator {
public:
    TimedOperator(sparse_eigen::ShiftInvertOperator& op, sparse_eigen::UpperCsr P,
                  std::vector<double>& Bx, sparse::SparseSolverControl& solver, Split& s)
        : op_(op), P_(P), Bx_(Bx), solver_(solver), s_(s) {}

    void apply(const double* x, double* y) {
        auto t0 = Clock::now();
        P_.times(x, Bx_.data());
        s_.products += seconds_since(t0);
        solve(Bx_.data(), y);
    }
    void solve(double* px, double* y) {
        auto t0 = Clock::now();
        op_.solve(px, y);
        s_.solves += seconds_since(t0);
        ++s_.op_x;
        s_.refinement_steps += solver_.iparm(7);
    }
    void apply_b(const double* x, double* y) {
        auto t0 = Clock::now();
        op_.apply_b(x, y);
        s_.products += seconds_since(t0);
        ++s_.b_x;
    }

private:
    sparse_eigen::ShiftInvertOperator& op_;
    sparse_eigen::UpperCsr P_;
    std::vector<double>& Bx_;
    sparse::SparseSolverControl& solver_;
    Split& s_;
};

// The steps of SolveARPACKReal, timed piece by piece.
Split instrumented(const models::SymmetricPencil& p, int nev, int ncv, double sigma,
                   int refinement, std::vector<double>& z) {
    using namespace sparse_eigen;
    Split s;
    const auto start = Clock::now();
    const int* n = &p.n;
    const UpperCsr K{n, p.K.data(), p.ia.data(), p.ja.data()};
    const UpperCsr M{n, p.M.data(), p.ia.data(), p.ja.data()};
    s.d.assign(static_cast<std::size_t>(nev), 0.0);

    arnoldi::SymmetricArnoldi lanczos(nev, p.n, ncv, kShiftInvert.arpack_mode, &s.info);
    auto Bx = work_array<double>(p.n);
    auto Aval = work_array<double>(shifted_entry_count(p.n, K.ia));
    sparse::SparseSolverControl solver(kShiftInvert.solver);
    solver.iparm(8) = refinement;
    shift(Aval, K.val, M.val, sigma);
    s.error = product_pattern_status(platform::kRealSymmetricIndefinite, p.n, M.val, M.ia, M.ja,
                                     K.ia);
    double no_value = 0.0;
    auto t0 = Clock::now();
    solver.run(12, n, Aval.data(), K.ia, K.ja, &no_value, &no_value, &s.error);
    s.factorization = seconds_since(t0);
    if (s.error != 0) return s;

    ShiftInvertOperator op(solver, UpperCsr{n, Aval.data(), K.ia, K.ja}, M, Bx, &s.error,
                           kShiftInvert.refinement_before_solve);
    TimedOperator timed(op, M, Bx, solver, s);
    t0 = Clock::now();
    {
        arnoldi::ArpackSession session;
        arnoldi::iterate(lanczos, timed);
        if (s.info == 0) {
            lanczos.post_process(s.d.data(), &sigma);
            lanczos.copy_eigenvectors(z.data());
        }
    }
    s.arpack = seconds_since(t0) - s.solves - s.products;
    int discarded = 0;
    solver.release(&discarded);
    s.total = seconds_since(start);
    s.other = s.total - s.factorization - s.solves - s.products - s.arpack;
    return s;
}

struct SciPyRun {
    bool ran = false;
    double eigsh = 0, splu = 0;
    std::vector<double> d;
};

template <class T>
void write_raw(const std::filesystem::path& file, const T* data, std::size_t count) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count * sizeof(T)));
}

SciPyRun scipy(const models::SymmetricPencil& p, int nev, int ncv, double sigma,
               int memory_gb) {
    SciPyRun r;
    std::string templ = (std::filesystem::temp_directory_path() / "nsolverb-eigsh-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return r;
    const std::filesystem::path dir(templ);
    write_raw(dir / "n.i32", &p.n, 1);
    write_raw(dir / "ia.i32", p.ia.data(), p.ia.size());
    write_raw(dir / "ja.i32", p.ja.data(), p.ja.size());
    write_raw(dir / "K.f64", p.K.data(), p.K.size());
    write_raw(dir / "M.f64", p.M.data(), p.M.size());
    const auto script = std::filesystem::path(__FILE__).parent_path() / "scipy_eigsh.py";
    std::ostringstream cmd;
    cmd << "ulimit -v " << std::int64_t{memory_gb} * 1024 * 1024 << " && /usr/bin/python3 "
        << script << ' ' << dir << ' ' << nev << ' ' << ncv << ' ' << sigma
        << (p.n < 150000 ? "" : " --no-splu") << " > " << (dir / "out.txt");
    if (std::system(cmd.str().c_str()) == 0) {
        std::ifstream in(dir / "out.txt");
        in >> r.eigsh >> r.splu;
        for (double v; in >> v;) r.d.push_back(v);
        r.ran = static_cast<int>(r.d.size()) == nev;
    }
    std::filesystem::remove_all(dir);
    return r;
}

double max_relative_difference(std::vector<double> a, std::vector<double> b) {
    if (a.size() != b.size() || a.empty()) return INFINITY;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    double m = 0;
    for (std::size_t k = 0; k < a.size(); ++k) m = std::max(m, std::abs(a[k] - b[k]) / std::abs(b[k]));
    return m;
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
        else
            numbers.push_back(std::atoi(argv[k]));
    }
    std::vector<Case> cases;
    for (std::size_t k = 0; k + 3 < numbers.size(); k += 4)
        cases.push_back({numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3]});
    if (cases.empty())
        for (int size : {46, 62, 79})
            for (int nev : {10, 50}) cases.push_back({size, size, size, nev});

    const char* threads = std::getenv("OPENBLAS_NUM_THREADS");
    std::printf("OPENBLAS_NUM_THREADS=%s, sigma = 0, box %.1f x %.1f x %.1f, "
                "split measured with iparm(8) = %d\n\n",
                threads ? threads : "(unset)", kLx, kLy, kLz, refinement);
    std::printf("| n | nev | ncv | OP x | refine | call s | factor s | solves s | products s "
                "| ARPACK s | other s | factor+solves | SciPy s | SuperLU s | speed-up "
                "| vs SciPy | vs exact |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& c : cases) {
        const auto p = models::laplace_hex_grid(c.nx, c.ny, c.nz, kLx, kLy, kLz);
        const int ncv = std::min(p.n, std::max(2 * c.nev + 1, 20));
        const double sigma = 0.0;
        std::vector<double> d(static_cast<std::size_t>(c.nev));
        std::vector<double> z(static_cast<std::size_t>(c.nev) * static_cast<std::size_t>(p.n));

        int info = 0, error = 0;
        auto t0 = Clock::now();
        SolveARPACKReal(&c.nev, &p.n, p.M.data(), p.ia.data(), p.ja.data(), p.K.data(),
                        p.ia.data(), p.ja.data(), &info, &error, &ncv, &sigma, d.data(),
                        z.data());
        const double call = seconds_since(t0);
        if (info != 0 || error != 0) {
            std::printf("| %d | %d | %d | info %d, error %d |\n", p.n, c.nev, ncv, info, error);
            continue;
        }
        const Split s = instrumented(p, c.nev, ncv, sigma, refinement, z);
        const auto exact =
            models::laplace_hex_grid_eigenvalues(c.nx, c.ny, c.nz, c.nev, kLx, kLy, kLz);
        const SciPyRun sp =
            with_scipy ? scipy(p, c.nev, ncv, sigma, scipy_memory_gb) : SciPyRun{};
        std::printf("| %d | %d | %d | %ld | %ld | %.2f | %.2f | %.2f | %.3f | %.3f | %.3f | %.1f%% ",
                    p.n, c.nev, ncv, s.op_x, s.refinement_steps, call, s.factorization,
                    s.solves, s.products, s.arpack, s.other,
                    100.0 * (s.factorization + s.solves) / s.total);
        if (sp.ran && sp.splu >= 0)
            std::printf("| %.2f | %.2f | %.1fx | %.1e ", sp.eigsh, sp.splu, sp.eigsh / call,
                        max_relative_difference(d, sp.d));
        else if (sp.ran)
            std::printf("| %.2f | - | %.1fx | %.1e ", sp.eigsh, sp.eigsh / call,
                        max_relative_difference(d, sp.d));
        else
            std::printf("| - | - | - | - ");
        std::printf("| %.1e |\n", max_relative_difference(d, exact));
        std::fflush(stdout);
    }
}
