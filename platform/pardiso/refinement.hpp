// Iterative refinement on demand: a solution is refined only while its backward error is
// above kRefinementTolerance, at most a given number of steps, whatever factorization solves.
#pragma once

#include <complex>
#include <functional>

namespace nsolverb::platform {

// The normwise backward error ||b - A x||_inf / (||A||_inf ||x||_inf + ||b||_inf) below which
// a solution is taken as it is. A backward-stable factorization (Cholesky; LDL^T or LU with
// pivots that did not grow) gives a few eps here, and one step of refinement in working
// precision brings a solution back to that level when pivots grew. Eight eps (1.8e-15) is
// what a sound factorization meets without refinement on the models of this library, and it
// stays under every accuracy a host asks of this solver (1e-14 and above) by a factor of five,
// so a solution that is not refined already meets it.
inline constexpr double kRefinementTolerance = 8.0 * 2.220446049250313e-16;

// The matrix of the systems, as refinement needs it: y = A x, and ||A||_inf.
template <class T>
struct ResidualMatrix {
    std::function<void(const T* x, T* y)> multiply;
    double norm_inf = 0.0;
};

// Solves the nrhs systems A x_j = b_j (columns of n values) into x, then refines each column
// while its backward error is above kRefinementTolerance, at most max_steps times; a column
// stops also when a step does not halve its backward error (the step is undone if it made it
// larger). `solve(k, v)` overwrites the k columns of v with inv(A) v and returns 0 or the
// solver's error code, which ends the whole solve. *steps: the most steps any column took.
template <class T>
int refined_solve(int n, int nrhs, const T* b, T* x, int max_steps, const ResidualMatrix<T>& A,
                  const std::function<int(int, T*)>& solve, int* steps);

// The backward error above of x as a solution of A x = b, from r = b - A x.
template <class T>
double backward_error(int n, const T* r, const T* x, const T* b, double norm_a);

// ||A||_inf of a one-based CSR matrix: stored whole, or symmetric by its upper triangle.
template <class T>
double csr_norm_inf(int n, const int* ia, const int* ja, const T* a, bool upper_symmetric);

// y = A x for a one-based CSR matrix stored whole.
template <class T>
void csr_multiply(int n, const int* ia, const int* ja, const T* a, const T* x, T* y);

}  // namespace nsolverb::platform
