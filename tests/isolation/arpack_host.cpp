// A host that runs its own ARPACK (linked to the shared libarpack) and calls SolveARPACKReal
// half-way through its own iteration. ARPACK keeps an iteration's state in saved variables; the
// host's and the library's must be separate, so the host's iteration ends as it does
// uninterrupted and both results are correct.
//   isolation_arpack_host path/to/libNSolverB.so
#include "entry_point_suite.hpp"
#include "host_lanczos.hpp"

extern "C" {
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
             double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, std::size_t,
             std::size_t);
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z, const int* ldz,
             const double* sigma, const char* bmat, const int* n, const char* which, const int* nev,
             double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, std::size_t,
             std::size_t, std::size_t);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace nsolverb::isolation;
    fail_unless_main_finishes();
    const EntryPoints api = load_library(argv[1]);
    return finish(run_interrupted_lanczos(api, dsaupd_, dseupd_));
}
