/*
 * Builds the tridiagonal matrix pair of a uniform 1D mesh in two storage forms, sparse and packed,
 * and gives its exact eigenvalues. Both builders evaluate the same expressions for the entries, so
 * the two forms agree. Either form can be expanded to a full dense matrix, and two such matrices
 * feed the residual check, which multiplies by plain loops instead of calling a library.
 */
#include "matrices.hpp"

#include <cmath>
#include <numbers>

namespace nsolverb::test {

models::SymmetricPencil fe1d_pencil(int n) {
    const double h = 1.0 / (n + 1);
    models::SymmetricPencil p;
    p.n = n;
    p.ia.push_back(1);
    for (int i = 1; i <= n; ++i) {
        p.ja.push_back(i);
        p.K.push_back(2.0 / h);
        p.M.push_back(4.0 * h / 6.0);
        if (i < n) {
            p.ja.push_back(i + 1);
            p.K.push_back(-1.0 / h);
            p.M.push_back(h / 6.0);
        }
        // The count so far plus one is the one-based start of the next row. For n = 3, ja is 1 2 2
        // 3 3 and ia becomes 1 3 5 6.
        p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
    }
    return p;
}

// With n = 1 and k = 1, h is 1/2 and the cosine is 0, so the result is 24 * 1 / 2 = 12, the ratio
// of the single entries 4 and 1/3.
double fe1d_eigenvalue(int n, int k) {
    const double h = 1.0 / (n + 1);
    const double c = std::cos(k * std::numbers::pi * h);
    return 6.0 / (h * h) * (1.0 - c) / (2.0 + c);
}

namespace {
std::vector<double> packed_tridiagonal(int n, double diagonal, double off) {
    std::vector<double> ap(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    for (int j = 0; j < n; ++j) {
        // Columns 0 to j-1 hold 1 + 2 + ... + j entries before this one, and the diagonal closes
        // each column. For j = 2 the column starts at 3, with the off-diagonal at 4 and the
        // diagonal at 5.
        const std::size_t column = static_cast<std::size_t>(j) * (j + 1) / 2;
        ap[column + j] = diagonal;
        if (j > 0) ap[column + j - 1] = off;
    }
    return ap;
}
}  // namespace

std::vector<double> fe1d_packed_K(int n) {
    const double h = 1.0 / (n + 1);
    return packed_tridiagonal(n, 2.0 / h, -1.0 / h);
}

std::vector<double> fe1d_packed_M(int n) {
    const double h = 1.0 / (n + 1);
    return packed_tridiagonal(n, 4.0 * h / 6.0, h / 6.0);
}

std::vector<double> dense_from_packed(int n, const std::vector<double>& packed) {
    const std::size_t N = static_cast<std::size_t>(n);
    std::vector<double> d(N * N, 0.0);
    std::size_t k = 0;
    for (std::size_t j = 0; j < N; ++j) {
        // k must advance in exactly this column order, since it is the only link to the packed
        // layout.
        for (std::size_t i = 0; i <= j; ++i, ++k) {
            d[i + j * N] = packed[k];
            d[j + i * N] = packed[k];
        }
    }
    return d;
}

std::vector<double> dense_from_upper(const models::SymmetricPencil& a,
                                     const std::vector<double>& values) {
    const std::size_t n = static_cast<std::size_t>(a.n);
    std::vector<double> d(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (int p = a.ia[i] - 1; p < a.ia[i + 1] - 1; ++p) {
            const std::size_t j = static_cast<std::size_t>(a.ja[static_cast<std::size_t>(p)] - 1);
            // Adding, not assigning, sums repeated entries. The test on the next line keeps a
            // diagonal entry from being counted twice.
            d[i + j * n] += values[static_cast<std::size_t>(p)];
            if (i != j) d[j + i * n] += values[static_cast<std::size_t>(p)];
        }
    }
    return d;
}

double dense_pencil_residual(int n, const std::vector<double>& A, const std::vector<double>& B,
                             const double* x, double lambda) {
    const std::size_t N = static_cast<std::size_t>(n);
    double r2 = 0.0, ax2 = 0.0, bx2 = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        double ax = 0.0, bx = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
            ax += A[i + j * N] * x[j];
            bx += B[i + j * N] * x[j];
        }
        r2 += (ax - lambda * bx) * (ax - lambda * bx);
        ax2 += ax * ax;
        bx2 += bx * bx;
    }
    // Dividing by the size of both terms makes the result independent of the scale of x. A zero x
    // gives 0/0, a NaN, not a small residual.
    return std::sqrt(r2) / (std::sqrt(ax2) + std::abs(lambda) * std::sqrt(bx2));
}

}  // namespace nsolverb::test
