// K - sigma M over packed upper triangles, factorized once for every solve of a shift-invert
// iteration: the factor side of the shift-invert operator (arnoldi/shifted_inverse.hpp) for
// the dense packed eigen-solution.
//
// The Cholesky factorization serves while the shifted matrix is positive definite, that is
// for a shift below the spectrum. It works on the rectangular full packed form of the
// triangle (the same n(n+1)/2 values, laid out so that LAPACK's blocked kernels apply: dpftrf,
// dpftrs), which the shift writes straight into the call's one array. For a shift inside the
// spectrum the matrix is indefinite; it is then formed again, in the packed layout, and
// factorized by the symmetric-indefinite Bunch-Kaufman factorization (dsptrf). Only when that
// one meets an exactly zero pivot block as well is the matrix singular: the shift is an
// eigenvalue, and no solve can be served.
#pragma once

#include <cstddef>
#include <vector>

namespace nsolverb::dense {

// Where entry (i, j), i <= j (zero-based), of an upper triangle of order n lies in its
// rectangular full packed form (TRANSR "N", UPLO "U"): the columns from n/2 on stand whole in
// the first columns of an array of n + 1 (n even) or n (n odd) rows, the triangle of the
// columns before n/2 transposed below them.
std::size_t rfp_index(int n, int i, int j);

class PackedShiftedFactor {
public:
    using scalar = double;

    // Allocates the shifted matrix and the pivots. Throws SizeOutOfRange for n < 0 or a packed
    // length beyond 32 bits.
    explicit PackedShiftedFactor(int n);

    // Kp, Mp: n(n+1)/2 values each, only read. False when K - sigma M is singular.
    bool factorize(const double* Kp, const double* Mp, double sigma);

    // x := (K - sigma M)^-1 b, n values; b is only read. Only after a factorization that
    // succeeded.
    void solve(const double* b, double* x) const;
    bool failed() const { return false; }  // with a factor in hand, a solve cannot fail

private:
    int n_;
    std::vector<double> a_;  // rectangular full packed, or packed once indefinite
    std::vector<int> ipiv_;  // the pivots of the indefinite factor
    bool indefinite_ = false;
};

// y = M x by the packed symmetric product.
struct PackedProduct {
    int n;
    const double* Mp;

    void operator()(const double* x, double* y) const;
};

}  // namespace nsolverb::dense
