#include "packed_shifted_factor.hpp"

#include "fortran/fortran.hpp"
#include "frame/work_array.hpp"

namespace nsolverb::dense {

namespace {
constexpr char kUpper = 'U';
}

PackedShiftedFactor::PackedShiftedFactor(int n, const double* Kp, const double* Mp,
                                         double sigma)
    : n_(n), ap_(work_array<double>(packed_count(n))) {
    form(Kp, Mp, sigma);
    int status = 0;
    dpptrf_(&kUpper, &n_, ap_.data(), &status, 1);
    if (status == 0) return;

    // Not positive definite: the shift lies inside (or above) the spectrum.
    ipiv_ = work_array<int>(n_);
    form(Kp, Mp, sigma);
    dsptrf_(&kUpper, &n_, ap_.data(), ipiv_.data(), &status, 1);
    singular_ = status != 0;
}

void PackedShiftedFactor::form(const double* Kp, const double* Mp, double sigma) {
    // Every stored entry of the upper triangle, on the diagonal and off it.
    for (std::size_t i = 0; i < ap_.size(); ++i) {
        const double shift = sigma * Mp[i];
        ap_[i] = Kp[i] - shift;
    }
}

void PackedShiftedFactor::solve_in_place(double* b) const {
    const int nrhs = 1;
    int status = 0;  // with a factor in hand and these arguments, always 0
    if (ipiv_.empty()) {
        dpptrs_(&kUpper, &n_, &nrhs, ap_.data(), b, &n_, &status, 1);
    } else {
        dsptrs_(&kUpper, &n_, &nrhs, ap_.data(), ipiv_.data(), b, &n_, &status, 1);
    }
}

}  // namespace nsolverb::dense
