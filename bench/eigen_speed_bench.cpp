// The main job at the speed of the machine: SolveARPACKReal and SolveARPACKRealBuckling on
// clamped elastic hexahedra cantilevers (models/elastic_hex), whole calls through the entry
// points, at several BLAS thread counts, beside SciPy's eigsh(K, k, M, sigma) at one thread,
// with the solver layer's own phases on the same shifted matrix against what the machine does
// in the same run (dgemm for the factorization, a triad for the solves).
//
// Every measurement runs in a child process of its own (this program again, with
// OPENBLAS_NUM_THREADS set for it), so that its peak memory (ru_maxrss) is its own:
//   call     the model, then one entry-point call: seconds, peak memory, eigenvalues
//   phases   the model, the shifted matrix A = K - sigma S, then the layer's analysis (11),
//            factorization (22) and solve (33, best of five) with the driver's settings
//            ("analysis": the analysis alone, with the factor's size and flops); "factored by"
//            is "tree" (the Cholesky across the elimination tree), "CHOLMOD" or "MUMPS"
//   machine  dgemm (n = 4000, best of three) and a triad a = b + s c over 3 x 256 MB
//            (best of five, split over the thread count)
//   split    (--split) the entry point's own body (sparse_eigen::solve_sparse_eigen) with its
//            operator's sides timed: the analysis (phase 11, with A = K - sigma S), the
//            factorization (22), the solves and their count, the products by M, and the rest
//            (ARPACK's own work, the eigenvectors, set-up and release)
// SciPy (bench/scipy_eigsh.py, /usr/bin/python3, one BLAS thread, its address space capped)
// runs on the same matrices and shift (buckling mode for the buckling case).
//
//   eigen_speed_bench [--threads 1,4,15] [--scipy-memory-gb G] [--no-scipy] [--cases LIST]
//                     [--eigenvalues FILE] [--split]
//     --cases        comma-separated names from the table below (default: all)
//     --eigenvalues  append "case threads eigenvalues..." lines to FILE, to compare runs
//     --split        a third child per row: the split of the call (a second table)
//
// Cases: sigma = 0 for the natural frequencies (K - sigma M positive definite: Cholesky);
// "inside" puts sigma between the 5th and 6th natural frequencies' eigenvalues and "buckling"
// between the first two buckling loads (both indefinite: the LDL^T fallback), found from the
// results nearest 0 (natural frequencies) or half Euler's load of the cantilever (buckling
// loads: buckling form needs a sigma of the loads' size) of the same model at the first
// thread count.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "elastic_hex.hpp"
#include "fortran/fortran.hpp"
#include "nsolverb.h"
#include "pardiso/pardiso.hpp"
#include "pardiso/statistics.hpp"
#include "arnoldi/arnoldi_control.hpp"
#include "sparse_eigen/eigen_solution.hpp"
#include "scipy_eigsh.hpp"
#include "timing.hpp"

extern char** environ;

namespace {

using namespace nsolverb;

// ---- the models

struct Model {
    std::string name;
    int nx, ny, nz;
};

// Cubic elements of 10 mm, steel; the cross-section is ny x nz elements, not square, so that
// the two bending directions have distinct frequencies.
models::ElasticBox box_of(const Model& m) {
    models::ElasticBox b;
    b.nx = m.nx;
    b.ny = m.ny;
    b.nz = m.nz;
    b.length = 0.01 * m.nx;
    b.width = 0.01 * m.ny;
    b.height = 0.01 * m.nz;
    b.young = 210e9;
    b.poisson = 0.3;
    b.density = 7850.0;
    b.clamped = true;
    return b;
}

const std::vector<Model> kModels{{"35k", 90, 11, 10}, {"280k", 195, 22, 20}};

enum class Kind { kNatural, kInside, kBuckling };

struct Case {
    std::string name;
    Model model;
    Kind kind;
    int nev;
};

std::vector<Case> all_cases() {
    return {{"35k-10", kModels[0], Kind::kNatural, 10},
            {"35k-50", kModels[0], Kind::kNatural, 50},
            {"35k-inside", kModels[0], Kind::kInside, 10},
            {"35k-buckling", kModels[0], Kind::kBuckling, 5},
            {"280k-10", kModels[1], Kind::kNatural, 10},
            {"280k-50", kModels[1], Kind::kNatural, 50}};
}

// Euler's buckling load of the clamped-free column, pi^2 E I / (4 L^2), about the weaker axis.
double euler_load(const Model& m) {
    const auto b = box_of(m);
    const double I =
        std::min(b.width * b.height * b.height * b.height, b.height * b.width * b.width * b.width) /
        12.0;
    return M_PI * M_PI * b.young * I / (4.0 * b.length * b.length);
}

int ncv_of(int nev, int n) { return std::min(n, std::max(2 * nev + 1, 20)); }

// The pencil of a case: (K, M) for the natural frequencies, (K, G) in buckling form (unit
// axial load: the eigenvalues are the buckling loads in N).
struct Pencil {
    models::SymmetricPencil p;
    std::vector<double> S;  // M, or G
};

Pencil pencil_of(const Model& m, Kind kind) {
    Pencil pen{models::elastic_hex(box_of(m)), {}};
    if (kind == Kind::kBuckling)
        pen.S = models::elastic_hex_geometric(box_of(m), 1.0);
    else
        pen.S = pen.p.M;
    pen.p.M.clear();
    pen.p.M.shrink_to_fit();
    return pen;
}

// A case's call as a host makes it: the pencil, the sizes and the host's arrays for the answer.
struct HostCall {
    Pencil pen;
    int nev, ncv;
    std::vector<double> d, z;
    int info = 0, error = 0;

    HostCall(const Model& m, Kind kind, int wanted)
        : pen(pencil_of(m, kind)),
          nev(wanted),
          ncv(ncv_of(wanted, pen.p.n)),
          d(static_cast<std::size_t>(wanted)),
          z(static_cast<std::size_t>(wanted) * static_cast<std::size_t>(pen.p.n)) {}
};

// ---- the child processes

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The resident memory now (the process's libraries and the host's arrays, before a call).
double resident_mb() {
    long pages_total = 0, pages_resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           1048576.0;
}

int child_call(const Model& m, Kind kind, int nev, double sigma) {
    HostCall h(m, kind, nev);
    const auto& p = h.pen.p;
    const double before = resident_mb();
    const double t0 = bench::now();
    if (kind == Kind::kBuckling)
        SolveARPACKRealBuckling(&h.nev, &p.n, h.pen.S.data(), p.ia.data(), p.ja.data(), p.K.data(),
                                p.ia.data(), p.ja.data(), &h.info, &h.error, &h.ncv, &sigma,
                                h.d.data(), h.z.data());
    else
        SolveARPACKReal(&h.nev, &p.n, h.pen.S.data(), p.ia.data(), p.ja.data(), p.K.data(),
                        p.ia.data(), p.ja.data(), &h.info, &h.error, &h.ncv, &sigma, h.d.data(),
                        h.z.data());
    const double seconds = bench::now() - t0;
    std::printf(
        "n %d\nnnz %d\nseconds %.6f\ninfo %d\nerror %d\npeak_mb %.1f\n"
        "resident_before_mb %.1f\nd",
        p.n, p.stored_entries(), seconds, h.info, h.error, peak_mb(), before);
    for (double v : h.d) std::printf(" %.17g", v);
    std::printf("\n");
    return 0;
}

// One phase of the layer on A with the driver's own control set (iparm).
struct Layer {
    std::vector<int> iparm;
    void* pt[platform::kPardisoHandleSize] = {};
    int mtype;
    int run(int phase, const models::SymmetricPencil& p, const double* a, double* b, double* x) {
        const int maxfct = 1, mnum = 1, nrhs = 1, msglvl = 0;
        int perm = 0, error = 0;
        platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &p.n, a, p.ia.data(), p.ja.data(),
                          &perm, &nrhs, iparm.data(), &msglvl, b, x, &error);
        return error;
    }
};

int child_phases(const Model& m, Kind kind, double sigma, bool analysis_only) {
    const Pencil pen = pencil_of(m, kind);
    const auto& p = pen.p;
    std::vector<double> a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - sigma * pen.S[k];
    const auto& mode =
        kind == Kind::kBuckling ? sparse_eigen::kBuckling : sparse_eigen::kShiftInvert;
    sparse::SparseSolverControl control(mode.solver);
    Layer layer{std::vector<int>(platform::kPardisoParamCount), {}, mode.solver.mtype};
    for (int k = 1; k <= platform::kPardisoParamCount; ++k)
        layer.iparm[static_cast<std::size_t>(k - 1)] = control.iparm(k);
    std::vector<double> b(static_cast<std::size_t>(p.n), 1.0), x(b.size());
    double t0 = bench::now();
    int error = layer.run(11, p, a.data(), b.data(), x.data());
    const double analysis = bench::now() - t0;
    if (analysis_only) {
        const auto st = platform::pardiso_statistics(layer.pt);
        std::printf("analysis %.6f\nerror %d\nfactor_entries %lld\nflops %.6g\n", analysis, error,
                    st ? static_cast<long long>(st->factor_entries) : -1LL,
                    st ? st->factorization_flops : -1.0);
        layer.run(-1, p, a.data(), b.data(), x.data());
        return 0;
    }
    t0 = bench::now();
    if (error == 0) error = layer.run(22, p, a.data(), b.data(), x.data());
    const double factorization = bench::now() - t0;
    double solve = 1e300;
    for (int r = 0; r < 5 && error == 0; ++r) {
        if (mode.refinement_before_solve) layer.iparm[7] = *mode.refinement_before_solve;
        t0 = bench::now();
        error = layer.run(33, p, a.data(), b.data(), x.data());
        solve = std::min(solve, bench::now() - t0);
    }
    std::printf("analysis %.6f\nfactorization %.6f\nsolve %.6f\nsteps %d\nerror %d\n", analysis,
                factorization, solve, layer.iparm[6], error);
    const auto st = platform::pardiso_statistics(layer.pt);
    std::printf("across_tree %d\n", st ? int{st->across_tree} : -1);
    std::printf("cholesky %d\nfactor_entries %lld\nflops %.6g\npeak_mb %.1f\n",
                st ? int{st->cholesky} : -1, st ? static_cast<long long>(st->factor_entries) : -1LL,
                st ? st->factorization_flops : -1.0, peak_mb());
    layer.run(-1, p, a.data(), b.data(), x.data());
    return 0;
}

// ---- the split of one call: the entry point's body, its operator's sides timed

struct Split {
    double analysis = 0, factorization = 0, solves = 0, products = 0;
    long solve_count = 0, product_count = 0;
};
Split* timed = nullptr;

class TimedFactor : public sparse_eigen::SparseShiftedFactor<double> {
public:
    using SparseShiftedFactor::SparseShiftedFactor;

    // phase 12 as its two steps, 11 and 22, each timed
    bool factorize(const double* Sval, const double& sigma) {
        double t0 = bench::now();
        arnoldi::shift(aval_.data(), aval_.size(), K_.val, Sval, sigma);
        double none = 0.0;
        solver_.run(11, K_.n, aval_.data(), K_.ia, K_.ja, &none, &none, error_);
        timed->analysis += bench::now() - t0;
        if (*error_ != 0) return false;
        t0 = bench::now();
        solver_.run(22, K_.n, aval_.data(), K_.ia, K_.ja, &none, &none, error_);
        timed->factorization += bench::now() - t0;
        return *error_ == 0;
    }
    void solve(const double* b, double* x) {
        const double t0 = bench::now();
        SparseShiftedFactor::solve(b, x);
        timed->solves += bench::now() - t0;
        ++timed->solve_count;
    }
};

struct TimedProduct : sparse::SymmetricCsrProduct<double> {
    void operator()(const double* x, double* y) const {
        const double t0 = bench::now();
        SymmetricCsrProduct::operator()(x, y);
        timed->products += bench::now() - t0;
        ++timed->product_count;
    }
};

int child_split(const Model& m, Kind kind, int nev, double sigma) {
    HostCall h(m, kind, nev);
    const auto& p = h.pen.p;
    Split split;
    timed = &split;
    const sparse::CsrView<double> K{&p.n, p.K.data(), p.ia.data(), p.ja.data()};
    const sparse::CsrView<double> S{&p.n, h.pen.S.data(), p.ia.data(), p.ja.data()};
    const bool buckling = kind == Kind::kBuckling;
    const double t0 = bench::now();
    sparse_eigen::solve_sparse_eigen<arnoldi::SymmetricArnoldi, TimedFactor, TimedProduct>(
        buckling ? sparse_eigen::kBuckling : sparse_eigen::kShiftInvert, &h.nev, h.pen.S.data(),
        buckling ? K : S, K, &h.info, &h.error, &h.ncv, &sigma, h.d.data(), h.z.data());
    const double total = bench::now() - t0;
    std::printf(
        "total %.6f\nanalysis %.6f\nfactorization %.6f\nsolves %.6f\nsolve_count %ld\n"
        "products %.6f\nproduct_count %ld\nrest %.6f\ninfo %d\nerror %d\n",
        total, split.analysis, split.factorization, split.solves, split.solve_count, split.products,
        split.product_count,
        total - split.analysis - split.factorization - split.solves - split.products, h.info,
        h.error);
    return 0;
}

int child_machine(int threads) {
    const int n = 4000;
    std::vector<double> A(static_cast<std::size_t>(n) * n, 1.0), B(A.size(), 0.5), C(A.size());
    const double one = 1.0, zero = 0.0;
    const double gemm = bench::best_of_three_runs([&] {
        dgemm_("N", "N", &n, &n, &n, &one, A.data(), &n, B.data(), &n, &zero, C.data(), &n, 1, 1);
    });
    A = {};
    B = {};
    C = {};
    const std::size_t len = std::size_t{32} << 20;  // 256 MB each
    std::vector<double> a(len), b(len, 1.0), c(len, 2.0);
    auto triad = [&] {
        std::vector<std::thread> team;
        for (int t = 0; t < threads; ++t)
            team.emplace_back([&, t] {
                const std::size_t lo = len * t / threads, hi = len * (t + 1) / threads;
                for (std::size_t i = lo; i < hi; ++i) a[i] = b[i] + 3.0 * c[i];
            });
        for (auto& th : team) th.join();
    };
    triad();
    double best = 1e300;
    for (int r = 0; r < 5; ++r) {
        const double t0 = bench::now();
        triad();
        best = std::min(best, bench::now() - t0);
    }
    std::printf("dgemm_gflops %.3f\ntriad_gbs %.3f\n", 2.0 * n * n * double(n) / gemm / 1e9,
                3.0 * 8.0 * double(len) / best / 1e9);
    return 0;
}

// ---- the parent

using Fields = std::map<std::string, std::string>;

struct ChildResult {
    Fields fields;
    double max_rss_mb = 0;
    bool ok = false;
};

ChildResult run_child(const std::vector<std::string>& args, int threads) {
    ChildResult r;
    int out[2];
    if (pipe(out) != 0) return r;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "OPENBLAS_NUM_THREADS=", 21) != 0) env.emplace_back(*e);
    env.push_back("OPENBLAS_NUM_THREADS=" + std::to_string(threads));
    std::vector<char*> argv{const_cast<char*>("/proc/self/exe")}, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    r.max_rss_mb = static_cast<double>(u.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos) r.fields[line.substr(0, space)] = line.substr(space + 1);
    }
    return r;
}

double number(const Fields& f, const std::string& key) {
    const auto it = f.find(key);
    return it == f.end() ? NAN : std::atof(it->second.c_str());
}

std::vector<double> values(const Fields& f, const std::string& key) {
    std::vector<double> v;
    const auto it = f.find(key);
    if (it == f.end()) return v;
    std::istringstream in(it->second);
    for (double x; in >> x;) v.push_back(x);
    std::sort(v.begin(), v.end());
    return v;
}

bench::SciPyRun scipy(const Model& m, Kind kind, int nev, double sigma, int memory_gb) {
    const Pencil pen = pencil_of(m, kind);
    const auto& p = pen.p;
    return bench::run_scipy_eigsh(
        {p.n, p.ia, p.ja, p.K, pen.S}, nev, ncv_of(nev, p.n), sigma,
        {.memory_gb = memory_gb, .one_thread = true, .buckling = kind == Kind::kBuckling});
}

std::string kind_name(Kind k) {
    return k == Kind::kNatural ? "natural" : k == Kind::kInside ? "inside" : "buckling";
}

Kind kind_from(const std::string& s) {
    return s == "inside" ? Kind::kInside : s == "buckling" ? Kind::kBuckling : Kind::kNatural;
}

std::vector<int> parse_list(const std::string& s) {
    std::vector<int> v;
    std::istringstream in(s);
    for (std::string item; std::getline(in, item, ',');) v.push_back(std::atoi(item.c_str()));
    return v;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string item; std::getline(in, item, ',');) v.push_back(item);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--child") {
        const std::string what = argv[2];
        if (what == "machine") return child_machine(std::atoi(argv[3]));
        const Model m{"", std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
        const Kind kind = kind_from(argv[6]);
        const double sigma = std::atof(argv[8]);
        if (what == "call") return child_call(m, kind, std::atoi(argv[7]), sigma);
        if (what == "split") return child_split(m, kind, std::atoi(argv[7]), sigma);
        return child_phases(m, kind, sigma, what == "analysis");
    }
    std::vector<int> threads{1, 4, 15};
    int scipy_gb = 12;
    bool with_scipy = true, with_split = false;
    std::vector<std::string> names;
    std::FILE* eigenvalues = nullptr;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--threads" && k + 1 < argc)
            threads = parse_list(argv[++k]);
        else if (a == "--scipy-memory-gb" && k + 1 < argc)
            scipy_gb = std::atoi(argv[++k]);
        else if (a == "--no-scipy")
            with_scipy = false;
        else if (a == "--split")
            with_split = true;
        else if (a == "--cases" && k + 1 < argc)
            names = split(argv[++k]);
        else if (a == "--eigenvalues" && k + 1 < argc)
            eigenvalues = std::fopen(argv[++k], "a");
        else {
            std::fprintf(stderr,
                         "usage: %s [--threads 1,4,15] [--scipy-memory-gb G] "
                         "[--no-scipy] [--cases 35k-10,...] [--eigenvalues FILE] "
                         "[--split]\n",
                         argv[0]);
            return 2;
        }
    }
    std::vector<std::string> split_rows;
    std::vector<Case> cases;
    for (const auto& c : all_cases())
        if (names.empty() || std::find(names.begin(), names.end(), c.name) != names.end())
            cases.push_back(c);

    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = NAN;
    std::printf("load average at start %.2f %.2f %.2f, %u hardware threads\n\n", load[0], load[1],
                load[2], std::thread::hardware_concurrency());

    std::printf("| threads | dgemm GF/s | triad GB/s |\n|---:|---:|---:|\n");
    std::map<int, Fields> machine;
    for (int t : threads) {
        machine[t] = run_child({"--child", "machine", std::to_string(t)}, t).fields;
        std::printf("| %d | %.1f | %.1f |\n", t, number(machine[t], "dgemm_gflops"),
                    number(machine[t], "triad_gbs"));
        std::fflush(stdout);
    }
    std::printf(
        "\n| case | n | nev | sigma | threads | call s | peak MB | before MB | bound MB "
        "| error | analysis s | factor s | factor GF/s | %% dgemm | solve s | steps | GB/s "
        "| %% triad | factored by | vs 1 thread | SciPy s | SciPy MB | speed-up "
        "| vs SciPy |\n");
    std::printf(
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
        "---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");

    for (const auto& c : cases) {
        const Model& m = c.model;
        double sigma = 0.0;
        if (c.kind != Kind::kNatural) {
            // the spectrum at sigma = 0 of this model and pencil, at the first thread count
            const auto r = run_child(
                {"--child", "call", std::to_string(m.nx), std::to_string(m.ny),
                 std::to_string(m.nz),
                 kind_name(c.kind == Kind::kInside ? Kind::kNatural : Kind::kBuckling), "6",
                 bench::exact_string(c.kind == Kind::kInside ? 0.0 : 0.5 * euler_load(m))},
                threads.front());
            const auto d = values(r.fields, "d");
            if (d.size() < 6) {
                std::printf("| %s | spectrum at sigma 0 failed |\n", c.name.c_str());
                continue;
            }
            sigma = c.kind == Kind::kInside ? 0.5 * (d[4] + d[5]) : 0.5 * (d[0] + d[1]);
        }
        bench::SciPyRun sp;
        if (with_scipy) sp = scipy(m, c.kind, c.nev, sigma, scipy_gb);
        std::vector<double> first;
        for (int t : threads) {
            const std::vector<std::string> model_args{
                std::to_string(m.nx), std::to_string(m.ny),  std::to_string(m.nz),
                kind_name(c.kind),    std::to_string(c.nev), bench::exact_string(sigma)};
            std::vector<std::string> call_args{"--child", "call"}, phase_args{"--child", "phases"};
            call_args.insert(call_args.end(), model_args.begin(), model_args.end());
            phase_args.insert(phase_args.end(), model_args.begin(), model_args.end());
            const ChildResult call = run_child(call_args, t);
            const ChildResult ph = run_child(phase_args, t);
            if (with_split) {
                std::vector<std::string> split_args{"--child", "split"};
                split_args.insert(split_args.end(), model_args.begin(), model_args.end());
                const Fields sp_f = run_child(split_args, t).fields;
                const double total = number(sp_f, "total");
                char row[512];
                std::snprintf(row, sizeof row,
                              "| %s | %d | %.2f | %.2f (%.0f%%) | %.2f (%.0f%%) | %.2f (%.0f%%) "
                              "| %s | %.2f (%.0f%%) | %.2f (%.0f%%) |",
                              c.name.c_str(), t, total, number(sp_f, "analysis"),
                              100.0 * number(sp_f, "analysis") / total,
                              number(sp_f, "factorization"),
                              100.0 * number(sp_f, "factorization") / total, number(sp_f, "solves"),
                              100.0 * number(sp_f, "solves") / total,
                              sp_f.count("solve_count") ? sp_f.at("solve_count").c_str() : "-",
                              number(sp_f, "products"), 100.0 * number(sp_f, "products") / total,
                              number(sp_f, "rest"), 100.0 * number(sp_f, "rest") / total);
                split_rows.emplace_back(row);
            }
            const Fields& f = call.fields;
            const Fields& g = ph.fields;
            const auto d = values(f, "d");
            if (first.empty()) first = d;
            if (eigenvalues != nullptr) {
                std::fprintf(eigenvalues, "%s %d", c.name.c_str(), t);
                for (double v : d) std::fprintf(eigenvalues, " %.17g", v);
                std::fprintf(eigenvalues, "\n");
                std::fflush(eigenvalues);
            }
            const double n = number(f, "n"), nnz = number(f, "nnz");
            const int ncv = ncv_of(c.nev, static_cast<int>(n));
            const double factor_mb = 8.0 * number(g, "factor_entries") / 1048576.0;
            // the host's arrays: K, S (values, nnz each), ia, ja, z, d
            const double host_mb =
                (16.0 * nnz + 4.0 * (n + 1) + 4.0 * nnz + 8.0 * n * c.nev) / 1048576.0;
            const double bound_mb = 1.2 * (factor_mb + 8.0 * n * ncv / 1048576.0 + host_mb);
            const double fgfs = number(g, "flops") / number(g, "factorization") / 1e9;
            const double sgbs = 2.0 * 8.0 * number(g, "factor_entries") / number(g, "solve") / 1e9;
            const std::string factored = !g.count("cholesky")      ? "-"
                                         : g.at("cholesky") != "1" ? "MUMPS"
                                         : g.count("across_tree") != 0 && g.at("across_tree") == "1"
                                             ? "tree"
                                             : "CHOLMOD";
            std::printf(
                "| %s | %.0f | %d | %.4g | %d | %.2f | %.0f | %.0f | %.0f | %s | %.2f "
                "| %.2f | %.1f | %.0f%% | %.3f | %s | %.1f | %.0f%% | %s | %.1e ",
                c.name.c_str(), n, c.nev, sigma, t, number(f, "seconds"), call.max_rss_mb,
                number(f, "resident_before_mb"), bound_mb,
                (f.count("info") ? f.at("info") + "/" + f.at("error") : "-").c_str(),
                number(g, "analysis"), number(g, "factorization"), fgfs,
                100.0 * fgfs / number(machine[t], "dgemm_gflops"), number(g, "solve"),
                g.count("steps") ? g.at("steps").c_str() : "-", sgbs,
                100.0 * sgbs / number(machine[t], "triad_gbs"), factored.c_str(),
                bench::max_relative_difference(d, first));
            if (sp.ran && t == threads.front())
                std::printf("| %.2f | %.0f | %.1fx | %.1e |\n", sp.eigsh, sp.peak_mb,
                            sp.eigsh / number(f, "seconds"),
                            bench::max_relative_difference(d, sp.d));
            else if (sp.ran)
                std::printf("| | | | %.1e |\n", bench::max_relative_difference(d, sp.d));
            else
                std::printf("| - | - | - | - |\n");
            std::fflush(stdout);
        }
    }
    if (eigenvalues != nullptr) std::fclose(eigenvalues);
    if (with_split) {
        std::printf(
            "\n| case | threads | body s | analysis s | factorization s | solves s "
            "| solves | products s | rest s |\n|---|---:|---:|---:|---:|---:|---:|---:|"
            "---:|\n");
        for (const auto& row : split_rows) std::printf("%s\n", row.c_str());
    }
    if (getloadavg(load, 3) < 0) load[0] = NAN;
    std::printf("\nload average at end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}
