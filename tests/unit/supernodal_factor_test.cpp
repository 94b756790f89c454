// The factorization across the elimination tree against CHOLMOD's own factorization of the
// same matrix on the same symbolic factor, and against a dense LAPACK solve, for partitions
// made for 1 to 16 threads; not positive definite found in a subtree and in the top part; the
// BLAS thread count as it was afterwards.
#include <gtest/gtest.h>

#include <cholmod.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "elastic_hex.hpp"
#include "hex_grid.hpp"
#include "pardiso/scotch_ordering.hpp"
#include "pardiso/supernodal_factor.hpp"
#include "random_vector.hpp"
#include "reference_lapack.hpp"
#include "sparse_products.hpp"

extern "C" int openblas_get_num_threads(void);

namespace {

using nsolverb::platform::SupernodalFactor;
using Vec = std::vector<double>;
std::size_t at(int k) { return static_cast<std::size_t>(k); }

struct Problem {
    std::string name;
    int n;
    std::vector<int> ia, ja;  // upper triangle, one-based CSR
    Vec a;
};

Problem laplace(int nx, int ny, int nz) {
    const auto p = nsolverb::models::laplace_hex_grid(nx, ny, nz);
    return {"Laplace " + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz),
            p.n, p.ia, p.ja, p.K};
}

Problem elastic(int nx, int ny, int nz) {
    nsolverb::models::ElasticBox box;
    box.nx = nx;
    box.ny = ny;
    box.nz = nz;
    const auto p = nsolverb::models::elastic_hex(box);
    return {"elastic " + std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz),
            p.n, p.ia, p.ja, p.K};
}

// CHOLMOD's supernodal symbolic factor of a problem in the layer's order (SCOTCH's nested
// dissection, given to CHOLMOD, then its postorder), as the Cholesky of the layer makes it.
class Analysed {
public:
    explicit Analysed(const Problem& p) : p_(p) {
        cholmod_start(&common_);
        common_.print = 0;
        common_.nmethods = 1;
        common_.method[0].ordering = CHOLMOD_GIVEN;
        common_.postorder = 1;
        common_.supernodal = CHOLMOD_SUPERNODAL;
        common_.final_ll = 1;
        for (int v : p.ia) colptr_.push_back(v - 1);
        for (int v : p.ja) rowind_.push_back(v - 1);
        std::vector<int> perm_in;
        EXPECT_EQ(nsolverb::platform::nested_dissection(p.n, p.ia.data(), p.ja.data(), perm_in), 0);
        std::vector<int> order(at(p.n));
        for (int i = 0; i < p.n; ++i) order[at(perm_in[at(i)] - 1)] = i;
        cholmod_sparse A = view(nullptr);
        symbolic_ = cholmod_analyze_p(&A, order.data(), nullptr, 0, &common_);
    }
    ~Analysed() {
        cholmod_free_factor(&symbolic_, &common_);
        cholmod_finish(&common_);
    }
    Analysed(const Analysed&) = delete;
    Analysed& operator=(const Analysed&) = delete;

    const cholmod_factor* symbolic() const { return symbolic_; }
    const int* colptr() const { return colptr_.data(); }
    const int* rowind() const { return rowind_.data(); }

    // A numeric copy of the symbolic factor (values not yet set), for the caller to free.
    cholmod_factor* numeric() {
        cholmod_factor* L = cholmod_copy_factor(symbolic_, &common_);
        cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, L, &common_);
        return L;
    }
    cholmod_factor* cholmods_own(const Vec& a) {
        cholmod_factor* L = cholmod_copy_factor(symbolic_, &common_);
        cholmod_sparse A = view(a.data());
        cholmod_factorize(&A, L, &common_);
        EXPECT_EQ(common_.status, CHOLMOD_OK);
        return L;
    }
    void free(cholmod_factor* L) { cholmod_free_factor(&L, &common_); }

    // inv(A) b with the factor L
    Vec solve(cholmod_factor* L, const Vec& b) {
        cholmod_dense B{};
        B.nrow = B.d = B.nzmax = at(p_.n);
        B.ncol = 1;
        B.x = const_cast<double*>(b.data());
        B.xtype = CHOLMOD_REAL;
        B.dtype = CHOLMOD_DOUBLE;
        cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, &B, &common_);
        const auto* x = static_cast<const double*>(X->x);
        Vec v(x, x + p_.n);
        cholmod_free_dense(&X, &common_);
        return v;
    }

private:
    cholmod_sparse view(const double* a) {
        cholmod_sparse A{};
        A.nrow = A.ncol = at(p_.n);
        A.nzmax = rowind_.size();
        A.p = colptr_.data();
        A.i = rowind_.data();
        A.x = const_cast<double*>(a);
        A.stype = -1;
        A.itype = CHOLMOD_INT;
        A.xtype = a == nullptr ? CHOLMOD_PATTERN : CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.packed = 1;
        return A;
    }

    const Problem& p_;
    cholmod_common common_{};
    cholmod_factor* symbolic_ = nullptr;
    std::vector<int> colptr_, rowind_;
};

Vec dense_solve(const Problem& p, Vec b) {
    auto A = nsolverb::test::dense_symmetric(p.n, p.ia, p.ja, p.a);
    std::vector<int> ipiv(at(p.n));
    int info = 0, one = 1;
    dgesv_(&p.n, &one, A.data(), &p.n, ipiv.data(), b.data(), &p.n, &info);
    EXPECT_EQ(info, 0);
    return b;
}

const double* values(const cholmod_factor* L) { return static_cast<const double*>(L->x); }

TEST(SupernodalFactor, SolvesAsCholmodsFactorAndADenseSolveForEveryPartition) {
    for (const Problem& p : {laplace(11, 10, 9), elastic(14, 4, 4)}) {
        SCOPED_TRACE(p.name);
        Analysed an(p);
        ASSERT_NE(an.symbolic(), nullptr);
        const Vec b = nsolverb::test::random_vector(at(p.n), 21);
        cholmod_factor* own = an.cholmods_own(p.a);
        const Vec by_cholmod = an.solve(own, b);
        an.free(own);
        const Vec dense = dense_solve(p, b);
        const int blas_threads = openblas_get_num_threads();
        for (int threads : {1, 2, 4, 7, 16}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const SupernodalFactor tree(*an.symbolic(), an.colptr(), an.rowind(), threads);
            ASSERT_TRUE(tree.usable());
            cholmod_factor* L = an.numeric();
            ASSERT_EQ(tree.factorize(*L, p.a.data(), 1e-13), SupernodalFactor::Outcome::kDone);
            const Vec x = an.solve(L, b);
            EXPECT_LT(nsolverb::test::max_relative_difference(x, by_cholmod), 1e-12);
            EXPECT_LT(nsolverb::test::max_relative_difference(x, dense), 1e-10);
            // the same factor, to the last bit, from a second factorization
            cholmod_factor* again = an.numeric();
            ASSERT_EQ(tree.factorize(*again, p.a.data(), 1e-13), SupernodalFactor::Outcome::kDone);
            EXPECT_TRUE(std::equal(values(L), values(L) + L->xsize, values(again)));
            an.free(again);
            an.free(L);
            EXPECT_EQ(openblas_get_num_threads(), blas_threads);
        }
    }
}

// A diagonal entry made negative fails the pivot of its column, whether a team thread or the
// calling thread factors it; a pivot at or below the null-pivot ratio of its diagonal entry
// counts as not positive definite too. Each failure leaves the schedule as it was.
TEST(SupernodalFactor, NotPositiveDefiniteFoundInASubtreeAndInTheTopPart) {
    const Problem p = laplace(12, 11, 10);
    Analysed an(p);
    ASSERT_NE(an.symbolic(), nullptr);
    const SupernodalFactor tree(*an.symbolic(), an.colptr(), an.rowind(), 4);
    ASSERT_TRUE(tree.usable());
    const auto* perm = static_cast<const int*>(an.symbolic()->Perm);
    std::vector<int> diagonal_at(at(p.n), -1);
    for (int i = 0; i < p.n; ++i)
        for (int k = p.ia[at(i)] - 1; k < p.ia[at(i) + 1] - 1; ++k)
            if (p.ja[at(k)] == i + 1) diagonal_at[at(i)] = k;
    int in_subtree = -1, in_top = -1;
    for (int j = 0; j < p.n; ++j) {
        int& slot = tree.in_top_part(*an.symbolic(), j) ? in_top : in_subtree;
        if (slot < 0) slot = j;
    }
    ASSERT_GE(in_subtree, 0);
    ASSERT_GE(in_top, 0);
    const int blas_threads = openblas_get_num_threads();
    for (const auto& [where, j] : {std::pair{"subtree", in_subtree}, std::pair{"top", in_top}}) {
        SCOPED_TRACE(where);
        Vec a = p.a;
        a[at(diagonal_at[at(perm[j])])] = -1.0;
        cholmod_factor* L = an.numeric();
        EXPECT_EQ(tree.factorize(*L, a.data(), 0.0),
                  SupernodalFactor::Outcome::kNotPositiveDefinite);
        an.free(L);
        EXPECT_EQ(openblas_get_num_threads(), blas_threads);
    }
    // the smallest ratio L(j,j)^2 / A(j,j) of CHOLMOD's factor: just above it every factor
    // fails, just below it none does
    cholmod_factor* own = an.cholmods_own(p.a);
    double smallest = 1.0;
    const auto* super = static_cast<const int*>(own->super);
    const auto* pi = static_cast<const int*>(own->pi);
    const auto* px = static_cast<const int*>(own->px);
    for (std::size_t s = 0; s < own->nsuper; ++s)
        for (int j = super[s]; j < super[s + 1]; ++j) {
            const double l = values(own)[px[s] + (j - super[s]) * (pi[s + 1] - pi[s] + 1)];
            smallest = std::min(smallest, l * l / p.a[at(diagonal_at[at(perm[j])])]);
        }
    an.free(own);
    for (const auto& [ratio, outcome] :
         {std::pair{smallest * (1 + 1e-6), SupernodalFactor::Outcome::kNotPositiveDefinite},
          std::pair{smallest * (1 - 1e-6), SupernodalFactor::Outcome::kDone}}) {
        cholmod_factor* L = an.numeric();
        EXPECT_EQ(tree.factorize(*L, p.a.data(), ratio), outcome) << ratio;
        an.free(L);
    }
}

}  // namespace
