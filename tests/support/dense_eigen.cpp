/*
 * Wraps LAPACK's dsygv and dsygvx for the symmetric problem A x = lambda B x. Both functions take
 * the matrices by value because the routines overwrite them, and pass LAPACK's status on in info
 * without testing it, so callers check it before using the result.
 */
#include "dense_eigen.hpp"

#include "reference_lapack.hpp"

namespace nsolverb::test {

DenseEigen dense_generalized_eigen(int n, std::vector<double> A, std::vector<double> B) {
    DenseEigen r;
    r.values.resize(static_cast<std::size_t>(n));
    const int itype = 1, lwork = 64 * n;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dsygv_(&itype, "N", "U", &n, A.data(), &n, B.data(), &n, r.values.data(), work.data(), &lwork,
           &r.info, 1, 1);
    return r;
}

DenseEigen lowest_generalized_eigen(int n, std::vector<double> A, std::vector<double> B,
                                    int count) {
    DenseEigen r;
    const std::size_t N = static_cast<std::size_t>(n);
    r.values.resize(N);
    r.vectors.resize(N * static_cast<std::size_t>(count));
    const int itype = 1, il = 1, lwork = 64 * n;
    // Range "I" selects by index, so the two value bounds are ignored; abstol 0 asks for the
    // default tolerance.
    const double unused = 0.0, abstol = 0.0;
    int found = 0;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    std::vector<int> iwork(5 * N), ifail(N);
    // count doubles as the upper index, so it must lie between 1 and n.
    dsygvx_(&itype, "V", "I", "U", &n, A.data(), &n, B.data(), &n, &unused, &unused, &il, &count,
            &abstol, &found, r.values.data(), r.vectors.data(), &n, work.data(), &lwork,
            iwork.data(), ifail.data(), &r.info, 1, 1, 1);
    // dsygvx needs room for n values although it fills only the first found.
    r.values.resize(static_cast<std::size_t>(found));
    return r;
}

}  // namespace nsolverb::test
