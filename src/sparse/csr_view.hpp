// The host's CSR arrays as one value: order, values, row starts and column indices, one-based,
// real or complex. A view: it owns nothing and copies nothing.
#pragma once

#include <complex>
#include <type_traits>

#include "sparse_blas/csrsymv.hpp"

namespace nsolverb::sparse {

template <class T>
struct CsrView {
    const int* n;
    const T* val;
    const int* ia;
    const int* ja;
};

// y = B x for the symmetric (complex: unconjugated symmetric) B whose upper triangle the view
// holds; the pattern is checked before the first product. Real products run on the library's
// threads (platform::SymmetricProductTeam, whose room is taken here: it throws
// std::bad_alloc).
template <class T>
struct SymmetricCsrProduct {
    CsrView<T> B;
    mutable platform::SymmetricProductTeam team{std::is_same_v<T, double> ? *B.n : 0};

    void operator()(const T* x, T* y) const {
        if constexpr (std::is_same_v<T, double>) {
            team.multiply(*B.n, B.val, B.ia, B.ja, x, y);
        } else {
            const char uplo = 'U';
            static_assert(std::is_same_v<T, std::complex<double>>);
            platform::mkl_zcsrsymv(&uplo, B.n, B.val, B.ia, B.ja, x, y);
        }
    }
};

}  // namespace nsolverb::sparse
