// Independent sparse products for checking solutions: plain loops over one-based CSR.
#pragma once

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
