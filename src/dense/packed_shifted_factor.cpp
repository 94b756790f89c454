#include "packed_shifted_factor.hpp"

#include <algorithm>

#include "arnoldi/shifted_values.hpp"
#include "fortran/routines.hpp"
#include "frame/work_array.hpp"

namespace nsolverb::dense {

namespace {
constexpr char kUpper = 'U';
constexpr char kNormal = 'N';  // the rectangular full packed form itself, not its transpose
}  // namespace

std::size_t rfp_index(int n, int i, int j) {
    const std::size_t rows = n % 2 == 0 ? std::size_t(n) + 1 : std::size_t(n);
    const int half = n / 2;
    if (j >= half) return std::size_t(i) + std::size_t(j - half) * rows;
    return std::size_t(half + 1 + j) + std::size_t(i) * rows;
}

PackedShiftedFactor::PackedShiftedFactor(int n)
    : n_(n), a_(work_array<double>(packed_count(n))), ipiv_(work_array<int>(n)) {}

bool PackedShiftedFactor::factorize(const double* Kp, const double* Mp, double sigma) {
    // Every stored entry of the upper triangle, on the diagonal and off it, column by column
    // as packed storage holds them, into its place in the rectangular full packed form.
    std::size_t packed = 0;
    for (int j = 0; j < n_; ++j)
        for (int i = 0; i <= j; ++i, ++packed)
            a_[rfp_index(n_, i, j)] = arnoldi::shifted_value(Kp[packed], Mp[packed], sigma);
    int status = 0;
    fortran::dpftrf(kNormal, kUpper, n_, a_.data(), &status);
    if (status == 0) return true;

    // Not positive definite: the shift lies inside (or above) the spectrum.
    indefinite_ = true;
    arnoldi::shift(a_.data(), a_.size(), Kp, Mp, sigma);
    fortran::dsptrf(kUpper, n_, a_.data(), ipiv_.data(), &status);
    return status == 0;
}

void PackedShiftedFactor::solve(const double* b, double* x) const {
    std::copy_n(b, n_, x);
    int status = 0;  // with a factor in hand and these arguments, always 0
    if (indefinite_) {
        fortran::dsptrs(kUpper, n_, 1, a_.data(), ipiv_.data(), x, n_, &status);
    } else {
        fortran::dpftrs(kNormal, kUpper, n_, 1, a_.data(), x, n_, &status);
    }
}

void PackedProduct::operator()(const double* x, double* y) const {
    fortran::dspmv(kUpper, n, 1.0, Mp, x, 1, 0.0, y, 1);
}

}  // namespace nsolverb::dense
