// K - sigma M over packed upper triangles, factorized once for every solve of a shift-invert
// iteration.
//
// The Cholesky factorization (dpptrf) serves while the shifted matrix is positive definite,
// that is for a shift below the spectrum. For a shift inside the spectrum the matrix is
// indefinite; it is then formed again (the failed Cholesky step has overwritten part of it)
// and factorized by the symmetric-indefinite Bunch-Kaufman factorization (dsptrf). Only when
// that one meets an exactly zero pivot block as well is the matrix singular: the shift is an
// eigenvalue, and no solve can be served.
#pragma once

#include <vector>

namespace nsolverb::dense {

class PackedShiftedFactor {
public:
    // Kp, Mp: n(n+1)/2 values each, only read. Throws SizeOutOfRange for n < 0 or a packed
    // length beyond 32 bits.
    PackedShiftedFactor(int n, const double* Kp, const double* Mp, double sigma);

    bool singular() const { return singular_; }

    // b := (K - sigma M)^-1 b, n values. Not to be called on a singular factor.
    void solve_in_place(double* b) const;

private:
    void form(const double* Kp, const double* Mp, double sigma);

    int n_;
    std::vector<double> ap_;
    std::vector<int> ipiv_;  // the pivots of the indefinite factor; empty for Cholesky
    bool singular_ = false;
};

}  // namespace nsolverb::dense
