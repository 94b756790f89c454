// The sparse direct solver of NIVUpardiso (MUMPS behind the PARDISO-shaped layer) under
// different fill-in reducing orderings, on 3D trilinear-hexahedra systems K - sigma M
// (27-point pattern, 100k to 500k unknowns) and on clamped 3-dof elastic hexahedra K (35k and
// 280k unknowns): ordering, analysis, factorization and solve times, factor size and flops,
// the factorization's GFLOP/s, the residual, and the load average beside each run.
//
//   pardiso_bench --help   the arguments (problems, orderings, thread counts, strategies)
//
// Orderings: SCOTCH is the layer's own (iparm(2) = 2, the one every entry point uses); AMD is
// MUMPS's approximate minimum degree (iparm(2) = 0). The others are computed here and handed
// to the solver through iparm(5) = 1: METIS (libmetis, linked into this benchmark only),
// SCOTCH-default (SCOTCH's default ordering strategy), SCOTCH-mumps (the strategy MUMPS uses
// for SCOTCH), and those given with --scotch. The ordering time of a handed-over ordering is part
// of the analysis column, as the layer's own ordering is part of its phase 11.
//
// The BLAS thread count is set here, in the benchmark process (the library never changes it).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "elastic_hex.hpp"
#include "hex_grid.hpp"
#include "metis_order.hpp"
#include "pardiso/ordering_graph.hpp"
#include "pardiso/pardiso.hpp"
#include "pardiso/scotch_ordering.hpp"
#include "pardiso/statistics.hpp"
#include "timing.hpp"

extern "C" {
// Declared by hand because no BLAS header is included. The setting holds for the whole process, so
// one call in main governs both the dgemm measurement and the solver runs that follow it.
void openblas_set_num_threads(int num_threads);
// Fortran calling convention: scalars go by address, and the two trailing sizes are the hidden
// lengths of the two character arguments, passed as 1 and 1.
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*,
            const double*, const int*, const double*, const int*, const double*, double*,
            const int*, std::size_t, std::size_t);
}

namespace {

namespace platform = nsolverb::platform;
using nsolverb::bench::now;

// Converts an int index before it is used or multiplied, so at(n) * at(n) is computed in
// std::size_t and not in int. The argument must not be negative.
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Reads the first field of /proc/loadavg, the one-minute average. Where the file cannot be opened,
// the value stays 0.0.
double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

double dgemm_gflops() {
    const int n = 3000;
    std::vector<double> a(at(n) * at(n), 1.0), b(a.size(), 0.5), c(a.size(), 0.0);
    const double one = 1.0, zero = 0.0;
    // An untimed first call, so that one-time costs such as starting the BLAS threads and touching
    // the memory of c stay out of the measurement. With beta zero, c is overwritten and each
    // repetition does the same work.
    dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
    double best = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        const double start = now();
        dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
        best = std::min(best, now() - start);
    }
    // An n by n product costs 2 n^3 operations, here 5.4e10, so a best time of 0.5 s gives 108
    // GFLOP/s. Starting with 2.0 keeps the product in double, since 3000^3 does not fit in a
    // 32-bit int.
    return 2.0 * n * n * static_cast<double>(n) / best * 1e-9;
}

// A symmetric system: its upper triangle (one-based CSR) and a right-hand side.
struct Problem {
    std::string name;
    int n = 0;
    std::vector<int> ia, ja;
    std::vector<double> a, b;
};

// Needs pr.n to be set. The values are a fixed function of the index, so each ordering and thread
// count solves the same system and the residuals can be compared.
void fill_rhs(Problem& pr) {
    pr.b.resize(at(pr.n));
    for (std::size_t i = 0; i < pr.b.size(); ++i) pr.b[i] = std::sin(0.37 * static_cast<double>(i));
}

// Grid m: n = m (m + 1)^2 unknowns, sigma between the 20th and the next distinct eigenvalue
// (inside the spectrum: indefinite).
Problem hex_problem(int m) {
    auto p = nsolverb::models::laplace_hex_grid(m, m, m);
    const auto ev = nsolverb::models::laplace_hex_grid_eigenvalues(m, m, m, 40);
    // ev[19] is the 20th eigenvalue. The loop steps over repeats of it, taken as equal within a
    // relative 1e-6: with ev[19] = ev[20] = 5.0 and ev[21] = 5.2, next stops at 21 and sigma
    // becomes 5.1. This relies on a distinct value being among the 40 requested.
    std::size_t next = 20;
    while (ev[next] - ev[19] < 1e-6 * ev[next]) ++next;
    const double sigma = 0.5 * (ev[19] + ev[next]);
    // Only the index arrays are moved out of p; K and M are still needed below for the shifted
    // values.
    Problem pr{"hex" + std::to_string(m), p.n, std::move(p.ia), std::move(p.ja), {}, {}};
    pr.a.resize(p.K.size());
    // K and M share one pattern, so the shift works entry by entry and ia and ja serve the result
    // unchanged.
    for (std::size_t k = 0; k < pr.a.size(); ++k) pr.a[k] = p.K[k] - sigma * p.M[k];
    fill_rhs(pr);
    return pr;
}

// A clamped steel cube of m^3 elements: n = 3 m (m + 1)^2 unknowns, K positive definite.
Problem elastic_problem(int m) {
    nsolverb::models::ElasticBox box;
    box.nx = box.ny = box.nz = m;
    box.young = 210e9;
    box.density = 7850.0;
    auto p = nsolverb::models::elastic_hex(box);
    Problem pr{
        "elastic" + std::to_string(m), p.n, std::move(p.ia), std::move(p.ja), std::move(p.K), {}};
    fill_rhs(pr);
    return pr;
}

// The digits after the prefix are the mesh size: hex46 skips 3 characters and gives m = 46,
// elastic22 skips 7 and gives m = 22, hence 3 * 22 * 23^2 = 34914 unknowns.
Problem make_problem(const std::string& name) {
    if (name.rfind("hex", 0) == 0) return hex_problem(std::atoi(name.c_str() + 3));
    return elastic_problem(std::atoi(name.c_str() + 7));
}

// Scaled residual in the maximum norm: |Ax - b| / (|A| |x| + |b|), with |A| the largest absolute
// row sum. For the upper triangle of [2 1; 1 3], x = (1, 1) and b = (3, 5), Ax is (3, 4), so the
// result is 1 / (4 * 1 + 5), about 0.11.
double residual(const Problem& pr, const std::vector<double>& x) {
    std::vector<double> y(at(pr.n), 0.0), row(at(pr.n), 0.0);
    for (int i = 0; i < pr.n; ++i)
        for (int k = pr.ia[at(i)] - 1; k < pr.ia[at(i + 1)] - 1; ++k) {
            const int j = pr.ja[at(k)] - 1;
            y[at(i)] += pr.a[at(k)] * x[at(j)];
            row[at(i)] += std::abs(pr.a[at(k)]);
            // Only the upper triangle is stored, so an off-diagonal entry also acts as its mirror
            // image in row j. A diagonal entry must count once.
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

// The strategy MUMPS 5.5 gives SCOTCH (through libesmumps).
constexpr const char* kMumpsScotchStrategy =
    "c{rat=0.7,cpr=n{sep=/(vert>120)?m{type=h,rat=0.7,vert=100,low=h{pass=10},asc=b{width=3,"
    "bnd=f{bal=0.2},org=(|h{pass=10})f{bal=0.2}}}|m{type=h,rat=0.7,vert=100,low=h{pass=10},"
    "asc=b{width=3,bnd=f{bal=0.2},org=(|h{pass=10})f{bal=0.2}}};,ole=f{cmin=0,cmax=100000,"
    "frat=0.0},ose=g},unc=n{sep=/(vert>120)?m{type=h,rat=0.7,vert=100,low=h{pass=10},"
    "asc=b{width=3,bnd=f{bal=0.2},org=(|h{pass=10})f{bal=0.2}}}|m{type=h,rat=0.7,vert=100,"
    "low=h{pass=10},asc=b{width=3,bnd=f{bal=0.2},org=(|h{pass=10})f{bal=0.2}}};,"
    "ole=f{cmin=15,cmax=100000,frat=0.0},ose=g}}";

// An ordering: either one of the layer's (iparm(2)), or a permutation computed here.
struct Ordering {
    std::string name;
    int iparm2 = 2;
    // When set, it fills the permutation in the one-based PERM_IN form and returns false on
    // failure; run then hands the result over through iparm(5).
    std::function<bool(const platform::OrderingGraph&, std::vector<int>&)> compute;  // or null
};

// SCOTCH with the strategy `text` ("": SCOTCH's default).
Ordering scotch_ordering(const std::string& name, const std::string& text) {
    // The lambda captures text by value because it is stored in the Ordering and called long after
    // this function's arguments are gone.
    return {name, 2, [text](const platform::OrderingGraph& g, std::vector<int>& perm_in) {
                const char* strategy = text.empty() ? nullptr : text.c_str();
                return platform::scotch_order(g, strategy, perm_in) == 0;
            }};
}

std::vector<Ordering> known_orderings() {
    return {
        {"SCOTCH", 2, {}},
        {"AMD", 0, {}},
        {"METIS", 2, nsolverb::bench::metis_order},
        scotch_ordering("SCOTCH-default", ""),
        scotch_ordering("SCOTCH-mumps", kMumpsScotchStrategy),
    };
}

struct Options {
    bool analysis_only = false;
    // Compared in run with the in-core estimate known after the analysis; a problem above it is
    // reported but not factorized.
    int max_mb = 8000;
};

// One analysis (phase 11), factorization (22) and solve (33) with NIVUpardiso's settings.
void run(const Problem& pr, const Ordering& ordering, int threads, double gemm,
         const Options& opt) {
    // The handle must start as all zeros; it then carries the solver's state from phase to phase
    // until phase -1 releases it. The array is indexed from 0, so iparm[1] is iparm(2).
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
    int error = 0;
    std::vector<int> perm(at(pr.n), 0);
    // The solver takes the right-hand side through a non-const pointer, so it gets a copy; pr.b
    // stays intact for the residual and for later runs.
    std::vector<double> x(at(pr.n)), b = pr.b;
    // Runs one phase and returns its wall time. Each call passes the same error variable, so its
    // value must be read before the next phase is called.
    auto phase = [&](int ph, void* rhs, void* sol) {
        const double start = now();
        platform::pardiso(pt.data(), &maxfct, &mnum, &mtype, &ph, &pr.n, pr.a.data(), pr.ia.data(),
                          pr.ja.data(), perm.data(), &nrhs, iparm.data(), &msglvl, rhs, sol,
                          &error);
        return now() - start;
    };
    // Prints the cells that identify the run. The failure paths use it too, so a failed ordering
    // or analysis still shows up in the table.
    auto line_start = [&] {
        std::printf("| %-9s | %7d | %-14s | %2d |", pr.name.c_str(), pr.n, ordering.name.c_str(),
                    threads);
    };
    // the ordering alone: computed here, or the layer's own timed by itself
    double order = 0.0;
    {
        const double start = now();
        platform::OrderingGraph g;
        bool ok = true;
        // Three cases. A computed ordering is timed with the building of its graph and kept in
        // perm. The layer's own is computed once just for its time and thrown away, since phase 11
        // computes it again. For AMD nothing is run here, so the order column shows about 0.
        if (ordering.compute) {
            ok = platform::ordering_graph(pr.n, pr.ia.data(), pr.ja.data(), g) &&
                 ordering.compute(g, perm);
            iparm[4] = 1;
        } else if (ordering.iparm2 == 2) {
            std::vector<int> own;
            ok = platform::nested_dissection(pr.n, pr.ia.data(), pr.ja.data(), own) == 0;
        }
        order = now() - start;
        if (!ok) {
            line_start();
            std::printf(" ordering failed\n");
            return;
        }
    }
    double analysis = phase(11, nullptr, nullptr);
    // Makes the column comparable: phase 11 already contains the layer's own ordering, but not one
    // handed over. An ordering of 1.5 s and a phase 11 of 0.8 s are reported as 2.3 s.
    if (ordering.compute) analysis += order;
    if (error != 0) {
        line_start();
        std::printf(" analysis error %d\n", error);
        phase(-1, nullptr, nullptr);
        return;
    }
    const auto estimate = *platform::pardiso_statistics(pt.data());
    if (opt.analysis_only || estimate.estimated_in_core_mb > opt.max_mb) {
        line_start();
        std::printf(
            " %6.2f | %7.2f | %7s | %6s | %9.1f | %8.1f | %6s | %6s | %5lld | %9s | %4.1f |%s\n",
            order, analysis, "-", "-",
            static_cast<double>(estimate.estimated_factor_entries) * 1e-6,
            estimate.estimated_flops * 1e-9, "-", "-",
            static_cast<long long>(estimate.estimated_in_core_mb), "-", load_average(),
            opt.analysis_only ? "" : " skipped: in-core estimate");
        // Early returns after the analysis also pass through phase -1, so that memory held by one
        // run does not weigh on the next.
        phase(-1, nullptr, nullptr);
        return;
    }
    const double factorization = phase(22, nullptr, nullptr);
    // Copied by value, and before the release below, because the figures are printed after the
    // handle has been released.
    const auto stats = *platform::pardiso_statistics(pt.data());
    const double solve = error == 0 ? phase(33, b.data(), x.data()) : 0.0;
    // Keeps the result of the factorization or solve, since the release call reuses error. A
    // nonzero status prints a residual of -1, and a failed factorization also a solve time of 0.
    const int status = error;
    phase(-1, nullptr, nullptr);
    line_start();
    std::printf(
        " %6.2f | %7.2f | %7.2f | %6.3f | %9.1f | %8.1f | %6.1f | %6.1f | %5lld | %9.1e"
        " | %4.1f |%s\n",
        order, analysis, factorization, solve, static_cast<double>(stats.factor_entries) * 1e-6,
        stats.factorization_flops * 1e-9, stats.factorization_flops / factorization * 1e-9, gemm,
        static_cast<long long>(stats.estimated_in_core_mb), status == 0 ? residual(pr, x) : -1.0,
        load_average(), stats.out_of_core ? " out of core" : "");
}

void header(const Options& opt) {
    std::printf(
        "pardiso_bench: NIVUpardiso's settings (mtype -2, 2 refinement steps, scaling)\n"
        "th: BLAS threads; times in s (order: the ordering alone; analyse: phase 11, with"
        " the ordering; factor: 22; solve: 33 with refinement);\nL entries: factor entries in"
        " millions (INFOG(29)%s); GFLOP: factorization operations (RINFOG(3)%s);\n"
        "GF/s: GFLOP / factor time; dgemm: GFLOP/s of a 3000^3 dgemm with the same thread count"
        " in the same run;\nMB: MUMPS's in-core estimate (INFOG(16)); load: 1-minute load"
        " average after the run\n\n",
        opt.analysis_only ? "; after analysis: estimate INFOG(20)" : "",
        opt.analysis_only ? "; after analysis: estimate RINFOG(1)" : "");
    // The column widths here are matched by hand to the formats in run and line_start; change them
    // together.
    std::printf(
        "| problem   | n       | ordering       | th | order  | analyse | factor  | solve  |"
        " L entries | GFLOP    | GF/s   | dgemm  | MB    | residual  | load |\n");
    std::printf(
        "|-----------|---------|----------------|----|--------|---------|---------|--------|"
        "-----------|----------|--------|--------|-------|-----------|------|\n");
}

constexpr const char* kUsage =
    "pardiso_bench [--quick] [--analysis-only] [--max-mb MB] [--problems LIST]\n"
    "              [--orderings LIST] [--threads LIST] [--scotch NAME=STRATEGY]...\n"
    "  --quick          the 100k hexahedra and the 35k elastic problem only\n"
    "  --analysis-only  no factorization: MUMPS's estimates of the factor after the analysis\n"
    "  --max-mb         skip a factorization whose in-core estimate passes MB (default 8000)\n"
    "  --problems       of hex46 hex62 hex79 elastic22 elastic45 (default: all)\n"
    "  --orderings      of SCOTCH METIS AMD SCOTCH-default SCOTCH-mumps and the --scotch\n"
    "                   names (default: SCOTCH,METIS,AMD)\n"
    "  --threads        BLAS thread counts (default: 4)\n"
    "  --scotch         one more ordering NAME: SCOTCH with the strategy string STRATEGY\n";

// Empty items are dropped: "hex46,,hex62" gives two names, and an empty string gives an empty
// list.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> problems{"hex46", "hex62", "hex79", "elastic22", "elastic45"};
    std::vector<std::string> ordering_names{"SCOTCH", "METIS", "AMD"};
    std::vector<int> threads{4};
    auto orderings = known_orderings();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails this test and ends in the
        // unknown-argument branch.
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--quick") {
            problems = {"hex46", "elastic22"};
        } else if (arg == "--analysis-only") {
            opt.analysis_only = true;
        } else if (arg == "--max-mb" && has_value) {
            opt.max_mb = std::atoi(argv[++i]);
        } else if (arg == "--problems" && has_value) {
            problems = split(argv[++i]);
        } else if (arg == "--orderings" && has_value) {
            ordering_names = split(argv[++i]);
        } else if (arg == "--threads" && has_value) {
            threads.clear();
            for (const auto& t : split(argv[++i])) threads.push_back(std::atoi(t.c_str()));
        } else if (arg == "--scotch" && has_value) {
            const std::string spec = argv[++i];
            // Splits at the first equals sign only, because strategy strings contain more of them:
            // A=c{rat=0.7} gives the name A and the strategy c{rat=0.7}.
            const auto eq = spec.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "pardiso_bench: --scotch NAME=STRATEGY\n");
                return 2;
            }
            orderings.push_back(scotch_ordering(spec.substr(0, eq), spec.substr(eq + 1)));
            // Adds to the names chosen so far. A later --orderings replaces that list, so it must
            // then name this ordering itself.
            ordering_names.push_back(spec.substr(0, eq));
        } else {
            std::fprintf(stderr, "pardiso_bench: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // a line as soon as a run ends
    header(opt);
    for (const auto& name : problems) {
        // Built once per problem and shared read-only by its runs, which keeps assembly out of the
        // timings.
        const Problem pr = make_problem(name);
        for (int t : threads) {
            openblas_set_num_threads(t);
            // Measured again for each thread count, after the count is set, as the yardstick for
            // the GF/s column. An analysis-only table prints a dash there, so the measurement is
            // skipped.
            const double gemm = opt.analysis_only ? 0.0 : dgemm_gflops();
            for (const auto& o : ordering_names) {
                // Takes the first match, and the built-in orderings come first in the list, so a
                // --scotch entry that reuses a built-in name is not reached.
                const auto it = std::find_if(orderings.begin(), orderings.end(),
                                             [&](const Ordering& k) { return k.name == o; });
                if (it == orderings.end()) {
                    std::fprintf(stderr, "pardiso_bench: unknown ordering %s\n", o.c_str());
                    return 2;
                }
                run(pr, *it, t, gemm, opt);
            }
        }
    }
    return 0;
}
