// SolveLAPACKReal and NIVUeigencomplex: eigenpairs il..iu of a packed generalized
// symmetric- (Hermitian-) definite problem A x = lambda B x, by one dspgvx / zhpgvx call on
// the host's arrays.
//
// The routines' own argument checks do all the checking. One range passes them although it
// has no eigenpair: il > n with iu = n. The routine refuses it only inside its standard
// eigen-solution step and then transforms back as many eigenvectors as `m` holds; `m` is
// therefore cleared before the call, so that this count is never undefined.
#include <algorithm>
#include <complex>
#include <cstdint>

#include "fortran/routines.hpp"
#include "frame/guard.hpp"
#include "frame/host_complex.hpp"
#include "frame/work_array.hpp"
#include "nsolverb.h"

namespace nsolverb {
namespace {

// A workspace of `count` elements that has an address to pass also when count is 0 (n = 0
// reaches the routine, whose check then answers).
template <class T>
std::vector<T> workspace(std::int64_t count) {
    return work_array<T>(std::max(checked_count(count), 1));
}

// twice the safe minimum
double absolute_tolerance() { return 2.0 * fortran::dlamch('S'); }

struct Switches {
    const int itype = 1;     // A x = lambda B x
    const char jobz = 'V';   // eigenvectors too
    const char range = 'I';  // by index
    const char uplo = 'U';   // upper triangles
    const double vl = 0.0;   // not read with range "I"
    const double vu = 0.0;
};

void solve_lapack_real(const int* n, double* AP, double* BP, const int* il, const int* iu,
                       double* w, double* z, int* info) {
    const int packed = packed_count(*n);  // a negative order is out of range
    auto bp_saved = workspace<double>(packed);
    auto work = workspace<double>(checked_product(8, *n));
    auto iwork = workspace<int>(checked_product(5, *n));
    auto ifail = workspace<int>(*n);

    std::copy_n(BP, packed, bp_saved.data());
    const double abstol = absolute_tolerance();
    const Switches s;
    int m = 0;
    fortran::dspgvx(s.itype, s.jobz, s.range, s.uplo, *n, AP, BP, s.vl, s.vu, *il, *iu, abstol, &m,
                    w, z, *n, work.data(), iwork.data(), ifail.data(), info);
    // The routine has replaced B by its Cholesky factor (or part of it): give B back, whatever
    // the status.
    std::copy_n(bp_saved.data(), packed, BP);
}

void solve_lapack_complex(const int* n, std::complex<double>* AP, std::complex<double>* BP,
                          const int* il, const int* iu, double* w, std::complex<double>* z,
                          int* info) {
    auto work = workspace<std::complex<double>>(checked_product(2, *n));  // n < 0: out of range
    auto rwork = workspace<double>(checked_product(7, *n));
    auto iwork = workspace<int>(checked_product(5, *n));
    auto ifail = workspace<int>(*n);

    const double abstol = absolute_tolerance();
    const Switches s;
    int m = 0;
    fortran::zhpgvx(s.itype, s.jobz, s.range, s.uplo, *n, AP, BP, s.vl, s.vu, *il, *iu, abstol, &m,
                    w, z, *n, work.data(), rwork.data(), iwork.data(), ifail.data(), info);
    // BP keeps the Cholesky factor of B.
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void SolveLAPACKReal(const int* n, double* AP, double* BP, const int* il,
                                             const int* iu, double* w, double* z, int* info) {
    nsolverb::guarded(info, [&] { nsolverb::solve_lapack_real(n, AP, BP, il, iu, w, z, info); });
}

extern "C" NSOLVERB_API void NIVUeigencomplex(const int* n, NSolverBComplex* AP,
                                              NSolverBComplex* BP, const int* il, const int* iu,
                                              double* w, NSolverBComplex* z, int* info) {
    using nsolverb::as_complex;
    nsolverb::guarded(info, [&] {
        nsolverb::solve_lapack_complex(n, as_complex(AP), as_complex(BP), il, iu, w, as_complex(z),
                                       info);
    });
}
