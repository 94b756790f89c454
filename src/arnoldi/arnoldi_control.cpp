/*
 * Keeps one ARPACK iteration's arguments alive between calls, for a real symmetric and a complex
 * problem. The constructor sizes and allocates the arrays, step() is called until ARPACK has no
 * further request, and extract() then hands the same, unaltered state to the post-processing
 * routine and copies the vectors out. ARPACK's verdict goes straight to the caller's `info`
 * through the stored pointer.
 */
#include "arnoldi_control.hpp"

#include <algorithm>
#include <cstdint>

#include "fortran/routines.hpp"
#include "frame/work_array.hpp"

namespace nsolverb::arnoldi {
namespace {

// iparam as every entry point sets it: exact shifts, at most 3,000,000 restarts, block size 1.
std::array<int, 11> initial_iparam(int mode, int nconv) {
    // Zero-filled first, so the entries not set below are 0; p[i] is Fortran's iparam(i+1).
    std::array<int, 11> p{};
    p[0] = 1;        // exact shifts
    p[2] = 3000000;  // maximum number of restarts
    p[3] = 1;        // block size
    p[4] = nconv;    // converged Ritz values (output)
    p[6] = mode;
    p[7] = 1;
    return p;
}

// The copy-out: the first nev columns of the basis. After a successful iteration
// 0 < nev < ncv; the bound only keeps the copy inside the basis.
template <class T>
void copy_columns(const std::vector<T>& v, int nev, int ncv, int n, T* z) {
    // The basis has leading dimension n, so its columns lie without gaps and one copy takes them
    // all: nev = 3 and n = 100 give 300 values.
    const int columns = std::clamp(nev, 0, ncv);
    std::copy_n(v.data(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(n), z);
}

}  // namespace

// ncv is widened to 64 bits before the addition, so the sum cannot overflow an int. For ncv = 20,
// workl holds 20 * 28 = 560 values. A negative nev counts as 0 in the last check.
SymmetricArnoldi::Sizes::Sizes(int nev, int n, int ncv)
    : basis(checked_product(n, ncv)),
      workd(checked_product(3, n)),
      workl(checked_product(ncv, std::int64_t{ncv} + 8)),
      select(checked_count(ncv)) {
    (void)checked_product(std::max(nev, 0), n);  // the copy-out's length must be countable
}

SymmetricArnoldi::SymmetricArnoldi(int nev, int n, int ncv, int mode, int* info)
    : sizes_(nev, n, ncv),
      n_(n),
      nev_(nev),
      resid_(work_array<double>(n)),
      ncv_(ncv),
      v_(work_array<double>(sizes_.basis)),
      ldv_(n),
      iparam_(initial_iparam(mode, 0)),
      workd_(work_array<double>(sizes_.workd)),
      workl_(work_array<double>(sizes_.workl)),
      lworkl_(sizes_.workl),
      select_(work_array<int>(sizes_.select)),
      info_(info) {
    *info_ = 0;  // ARPACK starts from a random vector
}

// ido_ is 0 on the first call, which opens a new iteration; each call replaces it with the next
// request, which must be served before step() is called again.
void SymmetricArnoldi::step() {
    fortran::dsaupd(&ido_, bmat_, n_, which_, nev_, &tol_, resid_.data(), ncv_, v_.data(), ldv_,
                    iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), lworkl_, info_);
}

// The basis is passed both as the output Z and as the input V, so the Ritz vectors overwrite it
// and the copy below reads them from there. The copy runs whatever dseupd puts in info.
void SymmetricArnoldi::extract(double* d, double* z, const double* sigma) {
    fortran::dseupd(true, 'A', select_.data(), d, v_.data(), ldv_, *sigma, bmat_, n_, which_, nev_,
                    &tol_, resid_.data(), ncv_, v_.data(), ldv_, iparam_.data(), ipntr_.data(),
                    workd_.data(), workl_.data(), lworkl_, info_);
    copy_columns(v_, nev_, ncv_, n_, z);
}

// For ncv = 20, workl holds 20 * 65 = 1300 values. zneupd's array of Ritz values needs nev + 1
// elements, one more than the caller receives.
ComplexArnoldi::Sizes::Sizes(int nev, int n, int ncv)
    : basis(checked_product(n, ncv)),
      workd(checked_product(3, n)),
      workl(checked_product(ncv, 3 * std::int64_t{ncv} + 5)),
      ritz(checked_count(std::int64_t{nev} + 1)),
      workev(checked_product(2, ncv)) {
    (void)checked_product(std::max(nev, 0), n);
}

ComplexArnoldi::ComplexArnoldi(int nev, int n, int ncv, int mode, int* info)
    : sizes_(nev, n, ncv),
      n_(n),
      nev_(nev),
      resid_(work_array<scalar>(n)),
      ncv_(ncv),
      v_(work_array<scalar>(sizes_.basis)),
      ldv_(n),
      iparam_(initial_iparam(mode, nev)),
      workd_(work_array<scalar>(sizes_.workd)),
      workl_(work_array<scalar>(sizes_.workl)),
      lworkl_(sizes_.workl),
      rwork_(work_array<double>(ncv)),
      select_(work_array<int>(ncv)),
      ritz_(work_array<scalar>(sizes_.ritz)),
      workev_(work_array<scalar>(sizes_.workev)),
      info_(info) {
    *info_ = 0;
}

void ComplexArnoldi::step() {
    fortran::znaupd(&ido_, bmat_, n_, which_, nev_, &tol_, resid_.data(), ncv_, v_.data(), ldv_,
                    iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), lworkl_,
                    rwork_.data(), info_);
}

// zneupd returns complex Ritz values, so they land in ritz_ first; d receives the real parts of
// the first nev, and the imaginary parts are dropped.
void ComplexArnoldi::extract(double* d, scalar* z, const scalar* sigma) {
    fortran::zneupd(true, 'A', select_.data(), ritz_.data(), v_.data(), ldv_, *sigma,
                    workev_.data(), bmat_, n_, which_, nev_, &tol_, resid_.data(), ncv_, v_.data(),
                    ldv_, iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), lworkl_,
                    rwork_.data(), info_);
    copy_columns(v_, nev_, ncv_, n_, z);
    for (int j = 0; j < nev_; ++j) d[j] = ritz_[static_cast<std::size_t>(j)].real();
}

}  // namespace nsolverb::arnoldi
