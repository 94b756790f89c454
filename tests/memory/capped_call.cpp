// One entry-point call under a memory limit, in a process of its own, as a host would make it:
// the problem is built, then the limit is set to the process's size plus a headroom, then the
// call is made; the limit is lifted again and the result is checked.
//
//   capped_call CASE LIMIT HEADROOM_MB
//     CASE      product (matrixmatrix 400 x 400), dense-solve (SolveGeneralLinear, n 1000),
//               sparse-solve (NIVUpardiso, hexahedra 30^3, n 28830), sparse-eigen
//               (SolveARPACKReal, hexahedra 20^3, 6 pairs nearest 0)
//     LIMIT     as (RLIMIT_AS over VmSize) or data (RLIMIT_DATA over VmData)
//
// Prints one line, "info I error E result R ooc O left L": the statuses (4711 where the entry
// point has none), R "ok" or "wrong" for a successful call ("none" otherwise), O 1 when the
// factor went to files (a private folder appeared in NSOLVERB_PARDISO_OOC_PATH), L the
// entries left in that folder. Exit status 0 once the line is printed, 2 on a usage error.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hex_grid.hpp"
#include "nsolverb.h"
#include "sparse_products.hpp"

namespace {

using Vec = std::vector<double>;
constexpr int kNoStatus = 4711;

struct Outcome {
    int info = kNoStatus, error = kNoStatus;
    const char* result = "none";
};

long long status_kb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long long kb = -1;
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            kb = std::atoll(line + length + 1);
    std::fclose(f);
    return kb;
}

struct Limit {
    bool data;  // RLIMIT_DATA over VmData; else RLIMIT_AS over VmSize
    long long headroom_mb;
};

// The limit, set once the problem is built, and its lifting after the call. Like a host that
// has done its set-up, it waits until the process's size has settled first: the BLAS threads
// map their buffers a few milliseconds after the library loads.
class Cap {
public:
    explicit Cap(const Limit& l) : resource_(l.data ? RLIMIT_DATA : RLIMIT_AS) {
        settle();
        const long long used_kb = status_kb(l.data ? "VmData" : "VmSize");
        rlimit limit{};
        getrlimit(resource_, &limit);
        limit.rlim_cur = static_cast<rlim_t>((used_kb + l.headroom_mb * 1024) * 1024);
        setrlimit(resource_, &limit);
    }
    void lift() {
        rlimit limit{};
        getrlimit(resource_, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(resource_, &limit);
    }

private:
    static void settle() {
        long long size = status_kb("VmSize");
        for (int unchanged = 0, waited = 0; unchanged < 10 && waited < 400; ++waited) {
            usleep(5000);
            const long long now = status_kb("VmSize");
            unchanged = now == size ? unchanged + 1 : 0;
            size = now;
        }
    }
    int resource_;
};

const char* verdict(bool ok) { return ok ? "ok" : "wrong"; }

// C += A * B for 400 x 400 matrices, against plain loops.
Outcome product(const Limit& limit) {
    const int n = 400, no = 0;
    const double alpha = 1.0;
    Vec A(static_cast<std::size_t>(n) * n), B(A.size()), C(A.size(), 1.0);
    for (std::size_t i = 0; i < A.size(); ++i) {
        A[i] = std::sin(0.001 * static_cast<double>(i));
        B[i] = std::cos(0.002 * static_cast<double>(i));
    }
    Cap cap(limit);
    matrixmatrix(&no, &no, &n, &n, &n, &alpha, A.data(), B.data(), C.data());
    cap.lift();
    Outcome o;
    double worst = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double s = 1.0;
            for (int l = 0; l < n; ++l) s += A[i + l * std::size_t{n}] * B[l + j * std::size_t{n}];
            worst = std::max(worst, std::abs(C[i + j * std::size_t{n}] - s));
        }
    o.result = verdict(worst < 1e-10);
    return o;
}

// A x = b, A row by row, diagonally dominant.
Outcome dense_solve(const Limit& limit) {
    const int n = 1000;
    Vec A(static_cast<std::size_t>(n) * n), b(n), x(n, 0.0);
    for (int i = 0; i < n; ++i) {
        b[i] = 1.0 + 0.001 * i;
        for (int j = 0; j < n; ++j)
            A[i * std::size_t{n} + j] = i == j ? 4.0 * n : 1.0 / (1 + i + j);
    }
    const Vec A0 = A, b0 = b;
    Outcome o;
    Cap cap(limit);
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &o.info);
    cap.lift();
    if (o.info != 0) return o;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        double r = -b0[i];
        for (int j = 0; j < n; ++j) r += A0[i * std::size_t{n} + j] * x[j];
        worst = std::max(worst, std::abs(r));
    }
    o.result = verdict(worst < 1e-9);
    return o;
}

// K - 3 M of the hexahedra Laplace pencil (indefinite), one right-hand side.
Outcome sparse_solve(const Limit& limit) {
    const auto p = nsolverb::models::laplace_hex_grid(30, 30, 30);
    Vec a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - 3.0 * p.M[k];
    const Vec b(static_cast<std::size_t>(p.n), 1.0);
    Vec x(b.size(), 0.0);
    const int nrhs = 1;
    Outcome o;
    Cap cap(limit);
    NIVUpardiso(&p.n, a.data(), p.ia.data(), p.ja.data(), &nrhs, b.data(), x.data(), &o.error);
    cap.lift();
    if (o.error != 0) return o;
    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, a, x.data());
    const double norm = nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, a);
    o.result = verdict(nsolverb::test::relative_residual(y, b.data(), norm, x.data()) < 1e-13);
    return o;
}

// The 6 eigenpairs nearest 0, against the closed-form spectrum.
Outcome sparse_eigen(const Limit& limit) {
    const auto p = nsolverb::models::laplace_hex_grid(20, 20, 20);
    const int nev = 6, ncv = 20;
    const double sigma = 0.0;
    Vec d(nev, 0.0), z(static_cast<std::size_t>(p.n) * nev, 0.0);
    Outcome o;
    Cap cap(limit);
    SolveARPACKReal(&nev, &p.n, p.M.data(), p.ia.data(), p.ja.data(), p.K.data(), p.ia.data(),
                    p.ja.data(), &o.info, &o.error, &ncv, &sigma, d.data(), z.data());
    cap.lift();
    if (o.info != 0 || o.error != 0) return o;
    const auto exact = nsolverb::models::laplace_hex_grid_eigenvalues(20, 20, 20, nev);
    std::sort(d.begin(), d.end());
    bool ok = true;
    for (int j = 0; j < nev; ++j) ok = ok && std::abs(d[j] - exact[j]) < 1e-8 * exact[j];
    o.result = verdict(ok);
    return o;
}

// Watches the out-of-core folder for the private folder of a factor in files.
class FolderWatch {
public:
    explicit FolderWatch(const char* folder)
        : folder_(folder ? folder : ""), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && folder) inotify_add_watch(fd_, folder, IN_CREATE);
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool saw_a_folder() const {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : -1;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((e->mask & IN_ISDIR) != 0) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        return false;
    }
    long entries_left() const {
        if (folder_.empty()) return 0;
        std::error_code ec;
        long count = 0;
        for (auto it = std::filesystem::directory_iterator(folder_, ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++count;
        return count;
    }

private:
    std::string folder_;
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CASE as|data HEADROOM_MB\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1], limit = argv[2];
    const long long headroom = std::atoll(argv[3]);
    using Case = Outcome (*)(const Limit&);
    Case run = which == "product"        ? product
               : which == "dense-solve"  ? dense_solve
               : which == "sparse-solve" ? sparse_solve
               : which == "sparse-eigen" ? sparse_eigen
                                         : nullptr;
    if (run == nullptr || (limit != "as" && limit != "data") || headroom <= 0) return 2;
    const FolderWatch watch(std::getenv("NSOLVERB_PARDISO_OOC_PATH"));
    const Outcome o = run(Limit{limit == "data", headroom});
    std::printf("info %d error %d result %s ooc %d left %ld\n", o.info, o.error, o.result,
                watch.saw_a_folder() ? 1 : 0, watch.entries_left());
    return 0;
}
