// A host that exports numerical routines of its own (linked with --export-dynamic, as programs
// that carry their own BLAS, LAPACK or ARPACK are), each of which reports its call and aborts.
// The library must call its own copies: every entry point runs to correct results and none of
// the host's copies is called, not even xerbla_ for the argument errors the library's LAPACK
// and BLAS report.
//   isolation_exporting_host path/to/libNSolverB.so
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "entry_point_suite.hpp"

namespace {

[[noreturn]] void host_copy_called(const char* name) {
    static const char prefix[] = "isolation host: the library called the host's own ";
    ssize_t written = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    written += write(STDERR_FILENO, name, std::strlen(name));
    written += write(STDERR_FILENO, "\n", 1);
    static_cast<void>(written);
    std::abort();
}

}  // namespace

// The host's copies: never to be called. The BLAS and LAPACK routines the library and MUMPS
// call most, the error handler, ARPACK's drivers, MUMPS's own entries, the orderings' (SCOTCH's,
// its message routine included, and METIS's, which the library no longer uses).
#define NSOLVERB_HOST_COPY(name) \
    extern "C" void name() { host_copy_called(#name); }
NSOLVERB_HOST_COPY(dgemm_)
NSOLVERB_HOST_COPY(dgemv_)
NSOLVERB_HOST_COPY(dtrsm_)
NSOLVERB_HOST_COPY(dspmv_)
NSOLVERB_HOST_COPY(zgemm_)
NSOLVERB_HOST_COPY(dgetrf_)
NSOLVERB_HOST_COPY(dgetrs_)
NSOLVERB_HOST_COPY(dpptrf_)
NSOLVERB_HOST_COPY(dpptrs_)
NSOLVERB_HOST_COPY(dsptrf_)
NSOLVERB_HOST_COPY(dsptrs_)
NSOLVERB_HOST_COPY(dspgvx_)
NSOLVERB_HOST_COPY(zhpgvx_)
NSOLVERB_HOST_COPY(dsteqr_)
NSOLVERB_HOST_COPY(xerbla_)
NSOLVERB_HOST_COPY(dsaupd_)
NSOLVERB_HOST_COPY(dseupd_)
NSOLVERB_HOST_COPY(znaupd_)
NSOLVERB_HOST_COPY(zneupd_)
NSOLVERB_HOST_COPY(dmumps_c)
NSOLVERB_HOST_COPY(zmumps_c)
NSOLVERB_HOST_COPY(SCOTCH_contextInit)
NSOLVERB_HOST_COPY(SCOTCH_graphBuild)
NSOLVERB_HOST_COPY(SCOTCH_stratGraphOrder)
NSOLVERB_HOST_COPY(SCOTCH_graphOrder)
NSOLVERB_HOST_COPY(SCOTCH_errorPrint)
NSOLVERB_HOST_COPY(METIS_NodeND)
#undef NSOLVERB_HOST_COPY

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace nsolverb::isolation;
    fail_unless_main_finishes();
    const EntryPoints api = load_library(argv[1]);
    return finish(run_every_entry_point(api));
}
