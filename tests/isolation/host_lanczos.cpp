/*
 * Computes the four largest eigenvalues of tridiag(-1, 2, -1) of order 120 by ARPACK's reverse
 * communication, once straight through and once with a library eigen solve in the middle. Each
 * step() answers one request with a matrix product inside workd_, so an iteration lives in the
 * object's arrays plus whatever ARPACK saves itself. Call finish_and_check() after step() has
 * returned false, because it extracts the eigenpairs from the arrays the last call left.
 */
#include "host_lanczos.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "entry_point_suite.hpp"
#include "random_vector.hpp"

namespace nsolverb::isolation {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

void tridiagonal_product(int n, const double* x, double* y) {  // y = tridiag(-1, 2, -1) x
    for (int i = 0; i < n; ++i)
        y[i] = 2.0 * x[i] - (i > 0 ? x[i - 1] : 0.0) - (i + 1 < n ? x[i + 1] : 0.0);
}

// dsaupd_ needs at least ncv * (ncv + 8) doubles, here 12 * 20 = 240; ncv_ is private, so the
// constructor ties the two together.
constexpr int kLworkl = 12 * (12 + 8);

}  // namespace

// info_ starts at 1, which makes dsaupd_ take resid_ as its starting vector; comparing the product
// counts of two objects rests on both starting alike.
HostLanczos::HostLanczos(Dsaupd saupd, Dseupd seupd)
    : saupd_(saupd),
      seupd_(seupd),
      resid_(test::random_vector(at(n_), 11)),
      v_(at(n_) * at(ncv_)),
      workd_(3 * at(n_)),
      workl_(at(kLworkl)) {
    static_assert(kLworkl == ncv_ * (ncv_ + 8));
    iparam_[0] = 1;     // exact shifts
    iparam_[2] = 5000;  // restarts at most
    iparam_[6] = 1;     // mode 1: A x = lambda x
}

bool HostLanczos::step() {
    if (ido_ == 99) return false;
    const int lworkl = kLworkl;
    saupd_(&ido_, "I", &n_, "LA", &nev_, &tol_, resid_.data(), &ncv_, v_.data(), &n_, iparam_,
           ipntr_, workd_.data(), workl_.data(), &lworkl, &info_, 1, 2);
    // Anything but a request for a product, convergence or an error, ends the iteration; 99 keeps
    // later calls away from dsaupd_.
    if (ido_ != -1 && ido_ != 1) {
        ido_ = 99;
        return false;
    }
    // ipntr_ holds Fortran positions counted from 1, hence the - 1.
    tridiagonal_product(n_, workd_.data() + ipntr_[0] - 1, workd_.data() + ipntr_[1] - 1);
    ++products_;
    return true;
}

bool HostLanczos::finish_and_check(const char* label) {
    const int saupd_info = info_, rvec = 1, lworkl = kLworkl;
    std::vector<int> select(at(ncv_));
    std::vector<double> d(at(nev_)), z(at(n_) * at(nev_));
    const double sigma = 0.0;
    int info = 99;
    // After a failed dsaupd_, info stays 99, which skips the loop below and fails the check.
    if (saupd_info == 0)
        seupd_(&rvec, "A", select.data(), d.data(), z.data(), &n_, &sigma, "I", &n_, "LA", &nev_,
               &tol_, resid_.data(), &ncv_, v_.data(), &n_, iparam_, ipntr_, workd_.data(),
               workl_.data(), &lworkl, &info, 1, 1, 2);
    // d comes back ascending: the closed form's k = n - nev + 1 .. n
    double eigen_error = 0.0, backward = 0.0;
    std::vector<double> az(at(n_));
    for (int j = 0; j < nev_ && info == 0; ++j) {
        // With n = 120 and nev = 4, j = 0..3 gives k = 117..120.
        const int k = n_ - nev_ + 1 + j;
        const double exact = 2.0 - 2.0 * std::cos(k * std::numbers::pi / (n_ + 1));
        eigen_error = std::max(eigen_error, std::abs(d[at(j)] - exact) / exact);
        const double* zj = z.data() + at(j) * at(n_);
        tridiagonal_product(n_, zj, az.data());
        double r = 0.0, zn = 0.0;
        for (int i = 0; i < n_; ++i) {
            r = std::max(r, std::abs(az[at(i)] - d[at(j)] * zj[i]));
            zn = std::max(zn, std::abs(zj[i]));
        }
        // 4 is the matrix's largest absolute row sum, and dividing by zn removes the vector's
        // scale.
        backward = std::max(backward, r / ((4.0 + std::abs(d[at(j)])) * zn));
    }
    return check(saupd_info == 0 && info == 0 && eigen_error < 1e-12 && backward < 1e-13,
                 "%s: dsaupd info %d, dseupd info %d, %d products, closed form rel. error "
                 "%.1e, backward error %.1e",
                 label, saupd_info, info, products_, eigen_error, backward);
}

bool run_interrupted_lanczos(const EntryPoints& api, Dsaupd saupd, Dseupd seupd) {
    HostLanczos whole(saupd, seupd);
    while (whole.step()) {
    }
    bool ok = whole.finish_and_check("the host's own Lanczos iteration, uninterrupted");

    HostLanczos interrupted(saupd, seupd);
    // The count is tested before step(), so no further product is made at the half: 101 products
    // would stop at 50.
    while (interrupted.products() < whole.products() / 2 && interrupted.step()) {
    }
    ok &= check(interrupted.products() == whole.products() / 2,
                "the host's iteration stopped half-way, after %d products", interrupted.products());
    ok &= run_sparse_eigen_solution(api);
    while (interrupted.step()) {
    }
    ok &= interrupted.finish_and_check("the host's iteration, resumed after SolveARPACKReal");
    ok &= check(interrupted.products() == whole.products(),
                "the resumed iteration took the uninterrupted one's path: %d products, as %d",
                interrupted.products(), whole.products());
    return ok;
}

}  // namespace nsolverb::isolation
