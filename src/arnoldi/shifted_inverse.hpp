// The operator of every shift-invert and buckling iteration:
//
//   y = inv(K - sigma S) * B * x
//
// one factor of the shifted matrix serving every solve, and B the matrix of the products:
//   shift-invert (mode 3)   S = M, B = M:   y = inv(K - sigma M) * M * x
//   buckling     (mode 4)   S = G, B = K:   y = inv(K - sigma G) * K * x
//
// Factor: `scalar`, solve(b, x) (x := inv(A) b, b left as it is) and failed() (a solve has
// failed). Product: y = B x by `product(x, y)`. The operator owns Bx, the product that
// request -1 forms before its solve.
#pragma once

#include <utility>
#include <vector>

#include "frame/work_array.hpp"

namespace nsolverb::arnoldi {

template <class Factor, class Product>
class ShiftedInverse {
public:
    using scalar = typename Factor::scalar;

    ShiftedInverse(Factor& factor, Product product, int n)
        : factor_(factor), product_(std::move(product)), bx_(work_array<scalar>(n)) {}

    // request -1: Bx = B x, then y = inv(A) Bx
    void apply(const scalar* x, scalar* y) {
        product_(x, bx_.data());
        factor_.solve(bx_.data(), y);
    }
    // request 1: y = inv(A) bx, bx = B x given by ARPACK
    void solve(const scalar* bx, scalar* y) { factor_.solve(bx, y); }
    // request 2: y = B x
    void apply_b(const scalar* x, scalar* y) { product_(x, y); }

    bool failed() const { return factor_.failed(); }

private:
    Factor& factor_;
    Product product_;
    std::vector<scalar> bx_;
};

}  // namespace nsolverb::arnoldi
