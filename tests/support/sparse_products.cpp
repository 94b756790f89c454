/*
 * Multiplies, measures and expands sparse matrices with plain loops, so that a solver's answer can
 * be checked without its own code. A check forms y = A x with one of the products, takes the norm
 * of A with the matching function, and passes both to the relative residual. The functions for
 * symmetric input visit each stored entry once and apply it at its mirrored place too, except on
 * the diagonal. Nothing is shared between calls.
 */
#include "sparse_products.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nsolverb::test {
namespace {
// Converts before any multiplication, so an index such as i + j * n is computed in std::size_t and
// cannot overflow int for large n.
std::size_t at(int k) { return static_cast<std::size_t>(k); }
}  // namespace

// Row starts and columns are one-based while the loops and x are zero-based, hence each - 1. A row
// whose two starts are equal contributes nothing and leaves its y at 0.
std::vector<double> csr_multiply(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                 const std::vector<double>& a, const double* x) {
    std::vector<double> y(at(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k)
            y[at(i)] += a[at(k)] * x[ja[at(k)] - 1];
    return y;
}

template <class T>
std::vector<T> upper_symmetric_multiply(int n, const std::vector<int>& ia,
                                        const std::vector<int>& ja, const std::vector<T>& a,
                                        const T* x) {
    std::vector<T> y(at(n), T{});
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) {
            const int j = ja[at(k)] - 1;
            y[at(i)] += a[at(k)] * x[j];
            // The stored entry (i, j) also stands for (j, i), without conjugation for complex
            // values. With rows (2, 1) and (1, 3), stored as 2 1 3, and x = (1, 2), y becomes (2 +
            // 2, 1 + 6) = (4, 7). Input holding both triangles would count off-diagonal entries
            // twice.
            if (j != i) y[at(j)] += a[at(k)] * x[i];
        }
    return y;
}

template <class T>
double relative_residual(const std::vector<T>& y, const T* b, double norm_a, const T* x) {
    double r = 0.0, xn = 0.0, bn = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        r = std::max(r, std::abs(y[i] - b[i]));
        xn = std::max(xn, std::abs(x[i]));
        bn = std::max(bn, std::abs(b[i]));
    }
    // For y = (4, 7), b = (4, 7.5), a norm of 4 and a largest |x| of 2, this is 0.5 / (8 + 7.5),
    // about 0.032. If x and b are both zero the divisor is zero.
    return r / (norm_a * xn + bn);
}

// Sums absolute values entry by entry, so repeats of one position are not combined first: 3 and -3
// in the same place add 6. With repeats the result is therefore an upper bound of the norm.
double csr_norm_inf(int n, const std::vector<int>& ia, const std::vector<double>& a) {
    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
        double row = 0.0;
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) row += std::abs(a[at(k)]);
        norm = std::max(norm, row);
    }
    return norm;
}

template <class T>
double upper_symmetric_norm_inf(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                const std::vector<T>& a) {
    // Row sums need an array here, because an entry of row i also adds to the later row j, whose
    // sum is complete only after all rows are visited.
    std::vector<double> row(at(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) {
            const int j = ja[at(k)] - 1;
            row[at(i)] += std::abs(a[at(k)]);
            if (j != i) row[at(j)] += std::abs(a[at(k)]);
        }
    // Needs n of at least 1: with no rows there is no largest element to dereference.
    return *std::max_element(row.begin(), row.end());
}

template <class T>
std::vector<T> dense_symmetric(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                               const std::vector<T>& a) {
    std::vector<T> d(at(n) * at(n), T{});
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) {
            const int j = ja[at(k)] - 1;
            // Accumulates, so repeated entries add up just as they do in the product.
            d[at(i) + at(j) * at(n)] += a[at(k)];
            if (j != i) d[at(j) + at(i) * at(n)] += a[at(k)];
        }
    return d;
}

models::CsrMatrix whole_from_upper(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                                   const std::vector<double>& a, double lower_scale) {
    // Entries are gathered per row first, since mirrored ones land in rows other than the one
    // being read. Columns stay zero-based until they are written out.
    std::vector<std::vector<std::pair<int, double>>> rows(at(n));
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) {
            const int j = ja[at(k)] - 1;
            rows[at(i)].emplace_back(j, a[at(k)]);
            // With lower_scale 0.5, the upper entries 2 1 3 of order 2 give rows (2, 1) and (0.5,
            // 3), and ia is 1 3 5. The diagonal is never scaled.
            if (j != i) rows[at(j)].emplace_back(i, lower_scale * a[at(k)]);
        }
    models::CsrMatrix m;
    m.n = n;
    m.ia.push_back(1);
    for (auto& row : rows) {
        // Pairs sort by column first, which gives ascending columns even if the input row was
        // unordered. Repeats stay separate entries.
        std::sort(row.begin(), row.end());
        for (const auto& [j, v] : row) {
            m.ja.push_back(j + 1);
            m.values.push_back(v);
        }
        m.ia.push_back(static_cast<int>(m.ja.size()) + 1);
    }
    return m;
}

using C = std::complex<double>;
// The template bodies are visible only in this file, so other files can link only to the types
// instantiated here, double and complex double. A further element type needs its own lines below.
template std::vector<double> upper_symmetric_multiply(int, const std::vector<int>&,
                                                      const std::vector<int>&,
                                                      const std::vector<double>&, const double*);
template std::vector<C> upper_symmetric_multiply(int, const std::vector<int>&,
                                                 const std::vector<int>&, const std::vector<C>&,
                                                 const C*);
template double relative_residual(const std::vector<double>&, const double*, double, const double*);
template double relative_residual(const std::vector<C>&, const C*, double, const C*);
template double upper_symmetric_norm_inf(int, const std::vector<int>&, const std::vector<int>&,
                                         const std::vector<double>&);
template double upper_symmetric_norm_inf(int, const std::vector<int>&, const std::vector<int>&,
                                         const std::vector<C>&);
template std::vector<double> dense_symmetric(int, const std::vector<int>&, const std::vector<int>&,
                                             const std::vector<double>&);
template std::vector<C> dense_symmetric(int, const std::vector<int>&, const std::vector<int>&,
                                        const std::vector<C>&);

}  // namespace nsolverb::test
