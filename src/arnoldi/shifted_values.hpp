// The values of the shifted matrix A = K - sigma S, formed entry by entry over the stored
// entries that K and S share (S is M, or G in buckling form): the product sigma * S(i) first,
// then subtracted from K(i). Real or complex.
#pragma once

#include <cstddef>

namespace nsolverb::arnoldi {

template <class T>
T shifted_value(const T& k, const T& s, const T& sigma) {
    const T product = sigma * s;
    return k - product;
}

// A(i) = K(i) - sigma S(i) for i < count.
template <class T>
void shift(T* A, std::size_t count, const T* K, const T* S, const T& sigma) {
    for (std::size_t i = 0; i < count; ++i) A[i] = shifted_value(K[i], S[i], sigma);
}

}  // namespace nsolverb::arnoldi
