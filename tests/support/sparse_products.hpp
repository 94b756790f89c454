// Independent sparse products for checking solutions: plain loops over one-based CSR.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "convection_diffusion.hpp"

namespace nsolverb::test {

// y = A x, A stored whole (every entry given, repeats added).
std::vector<double> csr_multiply(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                 const std::vector<double>& a, const double* x);

// y = A x, A symmetric (A^T = A, complex ones included) given by its upper triangle.
template <class T>
std::vector<T> upper_symmetric_multiply(int n, const std::vector<int>& ia,
                                        const std::vector<int>& ja, const std::vector<T>& a,
                                        const T* x);

// ||A x - b||_inf / (||A||_inf ||x||_inf + ||b||_inf) from the product y = A x.
template <class T>
double relative_residual(const std::vector<T>& y, const T* b, double norm_a, const T* x);

// max |x - ref| / max |ref|, entry by entry: how far a solution is from a reference one.
template <class T>
double max_relative_difference(const std::vector<T>& x, const std::vector<T>& ref) {
    double d = 0.0, r = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d = std::max(d, static_cast<double>(std::abs(x[i] - ref[i])));
        r = std::max(r, static_cast<double>(std::abs(ref[i])));
    }
    return d / r;
}

// ||A||_inf of a matrix stored whole, or of a symmetric one given by its upper triangle.
double csr_norm_inf(int n, const std::vector<int>& ia, const std::vector<double>& a);
template <class T>
double upper_symmetric_norm_inf(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                const std::vector<T>& a);

// The whole of a symmetric matrix given by its upper triangle, as dense column-major.
template <class T>
std::vector<T> dense_symmetric(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                               const std::vector<T>& a);

// The whole matrix (both triangles, ascending columns) of one given by its upper triangle:
// entry (j, i) below the diagonal is lower_scale times entry (i, j) (1: the symmetric matrix).
models::CsrMatrix whole_from_upper(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                   const std::vector<double>& a, double lower_scale = 1.0);

}  // namespace nsolverb::test
