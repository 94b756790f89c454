// The sparse direct solver of NIVUpardiso (MUMPS behind the PARDISO-shaped layer) on 3D
// trilinear-hexahedra systems K - sigma M (27-point pattern) of 100k to 500k unknowns:
// analysis, factorization and solve times, factor size and flops, and the factorization's
// GFLOP/s beside the machine's dgemm GFLOP/s in the same run, for the METIS, SCOTCH and AMD
// orderings and for one and all BLAS threads.
//
//   pardiso_bench [--quick] [--max-mb MB]
//     --quick    the 100k problem only (about a minute)
//     --max-mb   skip a factorization whose in-core estimate passes MB (default 8000)
//
// The BLAS thread count is set here, in the benchmark process (the library never changes it).
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hex_grid.hpp"
#include "pardiso/pardiso.hpp"
#include "pardiso/settings.hpp"
#include "pardiso/statistics.hpp"

extern "C" {
void openblas_set_num_threads(int num_threads);
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*,
            const double*, const int*, const double*, const int*, const double*, double*,
            const int*, std::size_t, std::size_t);
}

namespace {

namespace platform = nsolverb::platform;

double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// SCOTCH's orderings change from run to run unless it runs on one thread of its own
// (SCOTCH_PTHREAD_NUMBER, set in main) and its random state is reset before each ordering;
// MUMPS loads SCOTCH, so the reset is looked up in the process.
void reset_scotch_random() {
    using Reset = void (*)();
    if (auto reset = reinterpret_cast<Reset>(dlsym(RTLD_DEFAULT, "SCOTCH_randomReset"))) reset();
}

double dgemm_gflops() {
    const int n = 3000;
    std::vector<double> a(at(n) * at(n), 1.0), b(a.size(), 0.5), c(a.size(), 0.0);
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
    double best = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        const double start = now();
        dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
        best = std::min(best, now() - start);
    }
    return 2.0 * n * n * static_cast<double>(n) / best * 1e-9;
}

struct Problem {
    int grid;
    nsolverb::models::SymmetricPencil p;
    std::vector<double> a, b;
};

Problem make_problem(int m) {
    Problem pr{m, nsolverb::models::laplace_hex_grid(m, m, m), {}, {}};
    const auto ev = nsolverb::models::laplace_hex_grid_eigenvalues(m, m, m, 40);
    std::size_t next = 20;
    while (ev[next] - ev[19] < 1e-6 * ev[next]) ++next;
    const double sigma = 0.5 * (ev[19] + ev[next]);  // inside the spectrum: indefinite
    pr.a.resize(pr.p.K.size());
    for (std::size_t k = 0; k < pr.a.size(); ++k) pr.a[k] = pr.p.K[k] - sigma * pr.p.M[k];
    pr.b.resize(at(pr.p.n));
    for (std::size_t i = 0; i < pr.b.size(); ++i) pr.b[i] = std::sin(0.37 * static_cast<double>(i));
    return pr;
}

double residual(const Problem& pr, const std::vector<double>& x) {
    const auto& p = pr.p;
    std::vector<double> y(at(p.n), 0.0), row(at(p.n), 0.0);
    for (int i = 0; i < p.n; ++i)
        for (int k = p.ia[at(i)] - 1; k < p.ia[at(i + 1)] - 1; ++k) {
            const int j = p.ja[at(k)] - 1;
            y[at(i)] += pr.a[at(k)] * x[at(j)];
            row[at(i)] += std::abs(pr.a[at(k)]);
            if (j != i) {
                y[at(j)] += pr.a[at(k)] * x[at(i)];
                row[at(j)] += std::abs(pr.a[at(k)]);
            }
        }
    double r = 0.0, xn = 0.0, bn = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        r = std::max(r, std::abs(y[i] - pr.b[i]));
        xn = std::max(xn, std::abs(x[i]));
        bn = std::max(bn, std::abs(pr.b[i]));
    }
    return r / (*std::max_element(row.begin(), row.end()) * xn + bn);
}

struct Ordering {
    const char* name;
    int iparm2;
};
constexpr std::array kOrderings{
    Ordering{"METIS", 2}, Ordering{"SCOTCH", platform::kIparmOrderingScotch}, Ordering{"AMD", 0}};

// One analysis (phase 11), factorization (22) and solve (33) with NIVUpardiso's settings.
void run(const Problem& pr, const Ordering& ordering, int threads, double gemm, int max_mb) {
    std::array<void*, platform::kPardisoHandleSize> pt{};
    std::array<int, platform::kPardisoParamCount> iparm{};
    iparm[0] = 1;
    iparm[1] = ordering.iparm2;
    iparm[2] = 1;
    iparm[7] = 2;
    iparm[9] = 13;
    iparm[10] = 1;
    iparm[59] = 1;
    const int maxfct = 1, mnum = 1, mtype = -2, msglvl = 0, nrhs = 1;
    int perm = 0, error = 0;
    std::vector<double> x(at(pr.p.n)), b = pr.b;
    auto phase = [&](int ph, void* rhs, void* sol) {
        const double start = now();
        platform::pardiso(pt.data(), &maxfct, &mnum, &mtype, &ph, &pr.p.n, pr.a.data(),
                          pr.p.ia.data(), pr.p.ja.data(), &perm, &nrhs, iparm.data(), &msglvl, rhs,
                          sol, &error);
        return now() - start;
    };
    reset_scotch_random();
    const double analysis = phase(11, nullptr, nullptr);
    if (error != 0) {
        std::printf("| %7d | %-6s | %2d | analysis error %d\n", pr.p.n, ordering.name, threads,
                    error);
        phase(-1, nullptr, nullptr);
        return;
    }
    const auto estimate = platform::pardiso_statistics(pt.data())->estimated_in_core_mb;
    if (estimate > max_mb) {
        std::printf("| %7d | %-6s | %2d | %7.2f | skipped: in-core estimate %lld MB\n", pr.p.n,
                    ordering.name, threads, analysis, static_cast<long long>(estimate));
        phase(-1, nullptr, nullptr);
        return;
    }
    const double factorization = phase(22, nullptr, nullptr);
    const auto stats = *platform::pardiso_statistics(pt.data());
    const double solve = error == 0 ? phase(33, b.data(), x.data()) : 0.0;
    const int steps = iparm[6];
    const int status = error;
    phase(-1, nullptr, nullptr);
    std::printf(
        "| %7d | %-6s | %2d | %7.2f | %7.2f | %6.3f | %2d | %9.1f | %8.1f | %6.1f | %6.1f "
        "| %5lld | %s | %.1e |\n",
        pr.p.n, ordering.name, threads, analysis, factorization, solve, steps,
        static_cast<double>(stats.factor_entries) * 1e-6, stats.factorization_flops * 1e-9,
        stats.factorization_flops / factorization * 1e-9, gemm,
        static_cast<long long>(stats.estimated_in_core_mb), stats.out_of_core ? "ooc" : "in ",
        status == 0 ? residual(pr, x) : -1.0);
}

void header() {
    std::printf(
        "| n       | order  | th | analyse | factor  | solve  | it | L entries | GFLOP    |"
        " GF/s   | dgemm  | MB    | mem | residual |\n");
    std::printf(
        "|---------|--------|----|---------|---------|--------|----|-----------|----------|"
        "--------|--------|-------|-----|----------|\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    int max_mb = 8000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--max-mb") == 0 && i + 1 < argc)
            max_mb = std::atoi(argv[++i]);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // a line as soon as a run ends
    setenv("SCOTCH_PTHREAD_NUMBER", "1", 1);
    const int all = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));  // every core
    std::printf(
        "pardiso_bench: K - sigma M of trilinear hexahedra (27-point), NIVUpardiso's"
        " settings (mtype -2, METIS unless stated, 2 refinement steps, scaling)\n");
    std::printf(
        "th: BLAS threads; times in s (analyse: phase 11, factor: 22, solve: 33 with refinement);"
        " it: refinement steps;\nL entries: factor entries in millions (INFOG(29)); GFLOP:"
        " factorization operations (RINFOG(3));\nGF/s: GFLOP / factor time; dgemm: GFLOP/s of"
        " a 3000^3 dgemm with the same thread count in the same run;\nMB: MUMPS's in-core"
        " estimate (INFOG(16)); mem: where the factor went\n\n");
    header();
    // grid m gives n = m (m + 1)^2 unknowns; each entry: the thread counts and orderings to run
    struct Plan {
        int grid;
        std::vector<int> threads;
        std::vector<int> orderings;  // indexes into kOrderings
    };
    // about five minutes in all; AMD and SCOTCH, behind METIS at 100k, only where they tell
    std::vector<Plan> plans{{46, {1, 4, all}, {0, 1, 2}}};  // 101,614 unknowns
    if (!quick) {
        plans.push_back({62, {1, 4, all}, {0}});  // 246,078
        plans.push_back({62, {4}, {1}});
        plans.push_back({79, {4, all}, {0}});  // 505,600
    }
    int last_grid = 0;
    Problem pr;
    for (const Plan& plan : plans) {
        if (plan.grid != last_grid) {
            pr = make_problem(plan.grid);
            last_grid = plan.grid;
        }
        for (int t : plan.threads) {
            openblas_set_num_threads(t);
            const double gemm = dgemm_gflops();
            for (int o : plan.orderings) run(pr, kOrderings[at(o)], t, gemm, max_mb);
        }
    }
    return 0;
}
