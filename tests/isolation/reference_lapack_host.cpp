// A host linked to Debian's reference LAPACK and BLAS, as Fortran analysis programs often are
// (-llapack -lblas), and calling them itself. The reference xerbla stops the process on an
// invalid argument; the library's own LAPACK reports it as a status instead: SolveGeneralLinear
// with n = 0 gives info -4 and the host goes on to the end of main.
//   isolation_reference_lapack_host path/to/libNSolverB.so
#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "entry_point_suite.hpp"

extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
}

namespace {

using nsolverb::isolation::check;

// The file that defines `routine`, when it is the reference library of `folder`.
const char* reference_file(void* routine, const char* folder) {
    Dl_info where{};
    if (dladdr(routine, &where) == 0 || where.dli_fname == nullptr) return nullptr;
    return std::strstr(where.dli_fname, folder) != nullptr ? where.dli_fname : nullptr;
}

// The host's own solve and dot product, through the reference LAPACK and BLAS it is linked to.
bool host_solve() {
    const char* lapack = reference_file(reinterpret_cast<void*>(&dgesv_), "/lapack/liblapack.so");
    const char* blas = reference_file(reinterpret_cast<void*>(&ddot_), "/blas/libblas.so");
    const int n = 2, one = 1;
    double a[4] = {4, 1, 2, 3}, b[2] = {8, 9};  // column by column: [4 2; 1 3] x = [8; 9]
    int ipiv[2], info = 99;
    dgesv_(&n, &one, a, &n, ipiv, b, &n, &info);
    const double dot = ddot_(&n, b, &one, b, &one);
    return check(lapack && blas && info == 0 && std::abs(b[0] - 0.6) < 1e-14 &&
                     std::abs(b[1] - 2.8) < 1e-14 && std::abs(dot - 8.2) < 1e-14,
                 "the host's dgesv_ from %s: info %d, x = [%g, %g]; its ddot_ from %s: %g",
                 lapack ? lapack : "elsewhere", info, b[0], b[1], blas ? blas : "elsewhere", dot);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace nsolverb::isolation;
    fail_unless_main_finishes();
    bool ok = host_solve();
    const EntryPoints api = load_library(argv[1]);
    ok &= run_dense_solves(api);
    ok &= host_solve();
    ok &= run_every_entry_point(api);
    return finish(ok);
}
