#include "arnoldi_control.hpp"

#include <algorithm>
#include <cstdint>

#include "fortran/fortran.hpp"
#include "frame/work_array.hpp"

namespace nsolverb::arnoldi {
namespace {

// iparam as every entry point sets it: exact shifts, at most 3,000,000 restarts, block size 1.
std::array<int, 11> initial_iparam(int mode, int nconv) {
    std::array<int, 11> p{};
    p[0] = 1;        // exact shifts
    p[2] = 3000000;  // maximum number of restarts
    p[3] = 1;        // block size
    p[4] = nconv;    // converged Ritz values (output)
    p[6] = mode;
    p[7] = 1;
    return p;
}

}  // namespace

SymmetricArnoldi::SymmetricArnoldi(int nev, int n, int ncv, int mode, int* info)
    : n_(n),
      nev_(nev),
      resid_(work_array<double>(n)),
      ncv_(ncv),
      v_(work_array<double>(checked_product(n, ncv))),
      ldv_(n),
      iparam_(initial_iparam(mode, 0)),
      workd_(work_array<double>(checked_product(3, n))),
      workl_(work_array<double>(checked_product(ncv, std::int64_t{ncv} + 8))),
      lworkl_(static_cast<int>(workl_.size())),
      select_(work_array<int>(ncv)),
      info_(info) {
    (void)checked_product(std::max(nev, 0), n);  // the copy-out's length must be countable
    *info_ = 0;  // ARPACK starts from a random vector
}

void SymmetricArnoldi::step() {
    dsaupd_(&ido_, &bmat_, &n_, which_, &nev_, &tol_, resid_.data(), &ncv_, v_.data(), &ldv_,
            iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), &lworkl_, info_, 1, 2);
}

void SymmetricArnoldi::post_process(double* d, const double* sigma) {
    const int rvec = 1;
    const char howmny = 'A';
    dseupd_(&rvec, &howmny, select_.data(), d, v_.data(), &ldv_, sigma, &bmat_, &n_, which_,
            &nev_, &tol_, resid_.data(), &ncv_, v_.data(), &ldv_, iparam_.data(),
            ipntr_.data(), workd_.data(), workl_.data(), &lworkl_, info_, 1, 1, 2);
}

void SymmetricArnoldi::copy_eigenvectors(double* z) const {
    // After a successful iteration 0 < nev < ncv; the bound only keeps the copy inside v.
    const int columns = std::clamp(nev_, 0, ncv_);
    std::copy_n(v_.data(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(n_), z);
}

ComplexArnoldi::ComplexArnoldi(int nev, int n, int ncv, int* info)
    : n_(n),
      nev_(nev),
      resid_(work_array<scalar>(n)),
      ncv_(ncv),
      v_(work_array<scalar>(checked_product(n, ncv))),
      ldv_(n),
      iparam_(initial_iparam(3, nev)),
      workd_(work_array<scalar>(checked_product(3, n))),
      workl_(work_array<scalar>(checked_product(ncv, 3 * std::int64_t{ncv} + 5))),
      lworkl_(static_cast<int>(workl_.size())),
      rwork_(work_array<double>(ncv)),
      // initialised, so that d never receives undefined values whatever zneupd reports
      ritz_(work_array<scalar>(std::int64_t{nev} + 1)),
      select_(work_array<int>(ncv)),
      workev_(work_array<scalar>(checked_product(2, ncv))),
      info_(info) {
    (void)checked_product(std::max(nev, 0), n);
    *info_ = 0;
}

void ComplexArnoldi::step() {
    znaupd_(&ido_, &bmat_, &n_, which_, &nev_, &tol_, resid_.data(), &ncv_, v_.data(), &ldv_,
            iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), &lworkl_,
            rwork_.data(), info_, 1, 2);
}

void ComplexArnoldi::post_process_and_copy(double* d, scalar* z, const scalar* sigma) {
    const int rvec = 1;
    const char howmny = 'A';
    zneupd_(&rvec, &howmny, select_.data(), ritz_.data(), v_.data(), &ldv_, sigma,
            workev_.data(), &bmat_, &n_, which_, &nev_, &tol_, resid_.data(), &ncv_, v_.data(),
            &ldv_, iparam_.data(), ipntr_.data(), workd_.data(), workl_.data(), &lworkl_,
            rwork_.data(), info_, 1, 1, 2);
    const int columns = std::clamp(nev_, 0, ncv_);
    std::copy_n(v_.data(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(n_), z);
    for (int j = 0; j < nev_; ++j) d[j] = ritz_[static_cast<std::size_t>(j)].real();
}

}  // namespace nsolverb::arnoldi
