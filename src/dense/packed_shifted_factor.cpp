#include "packed_shifted_factor.hpp"

#include <algorithm>

#include "arnoldi/shifted_values.hpp"
#include "fortran/routines.hpp"
#include "frame/work_array.hpp"

namespace nsolverb::dense {

namespace {
constexpr char kUpper = 'U';
}

PackedShiftedFactor::PackedShiftedFactor(int n)
    : n_(n), ap_(work_array<double>(packed_count(n))), ipiv_(work_array<int>(n)) {}

bool PackedShiftedFactor::factorize(const double* Kp, const double* Mp, double sigma) {
    form(Kp, Mp, sigma);
    int status = 0;
    fortran::dpptrf(kUpper, n_, ap_.data(), &status);
    if (status == 0) return true;

    // Not positive definite: the shift lies inside (or above) the spectrum.
    indefinite_ = true;
    form(Kp, Mp, sigma);
    fortran::dsptrf(kUpper, n_, ap_.data(), ipiv_.data(), &status);
    return status == 0;
}

void PackedShiftedFactor::form(const double* Kp, const double* Mp, double sigma) {
    // Every stored entry of the upper triangle, on the diagonal and off it.
    arnoldi::shift(ap_.data(), ap_.size(), Kp, Mp, sigma);
}

void PackedShiftedFactor::solve(const double* b, double* x) const {
    std::copy_n(b, n_, x);
    int status = 0;  // with a factor in hand and these arguments, always 0
    if (indefinite_) {
        fortran::dsptrs(kUpper, n_, 1, ap_.data(), ipiv_.data(), x, n_, &status);
    } else {
        fortran::dpptrs(kUpper, n_, 1, ap_.data(), x, n_, &status);
    }
}

void PackedProduct::operator()(const double* x, double* y) const {
    fortran::dspmv(kUpper, n, 1.0, Mp, x, 1, 0.0, y, 1);
}

}  // namespace nsolverb::dense
