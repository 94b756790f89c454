// The solve across the elimination tree against CHOLMOD's own solve with the same supernodal
// factor, for thread counts from two up to more threads than subtrees.
#include <gtest/gtest.h>

#include <cholmod.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "elastic_hex.hpp"
#include "pardiso/supernodal_solve.hpp"
#include "random_vector.hpp"

namespace {

struct Factor {
    cholmod_common common{};
    cholmod_factor* L = nullptr;
    Factor() { cholmod_start(&common); }
    ~Factor() {
        cholmod_free_factor(&L, &common);
        cholmod_finish(&common);
    }
};

TEST(SupernodalSolve, AgreesWithCholmodsSolveForEveryThreadCount) {
    nsolverb::models::ElasticBox box;
    box.nx = 24;
    box.ny = 5;
    box.nz = 4;
    const auto p = nsolverb::models::elastic_hex(box);
    // the host's upper triangle by rows is the lower triangle by columns
    std::vector<int> colptr(p.ia.size()), rowind(p.ja.size());
    for (std::size_t i = 0; i < p.ia.size(); ++i) colptr[i] = p.ia[i] - 1;
    for (std::size_t k = 0; k < p.ja.size(); ++k) rowind[k] = p.ja[k] - 1;
    std::vector<double> values = p.K;
    cholmod_sparse A{};
    A.nrow = A.ncol = static_cast<std::size_t>(p.n);
    A.nzmax = rowind.size();
    A.p = colptr.data();
    A.i = rowind.data();
    A.x = values.data();
    A.stype = -1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.packed = 1;
    Factor f;
    f.common.print = 0;
    f.common.supernodal = CHOLMOD_SUPERNODAL;
    f.common.final_ll = 1;
    f.common.nmethods = 1;  // AMD alone (the library's copy of CHOLMOD has no METIS)
    f.common.method[0].ordering = CHOLMOD_AMD;
    f.L = cholmod_analyze(&A, &f.common);
    ASSERT_NE(f.L, nullptr);
    ASSERT_TRUE(cholmod_factorize(&A, f.L, &f.common));
    ASSERT_EQ(f.common.status, CHOLMOD_OK);
    ASSERT_TRUE(f.L->is_super);

    // CHOLMOD's solve of L L^T y = c, c in the factor's order
    const std::vector<double> c = nsolverb::test::random_vector(static_cast<std::size_t>(p.n), 3);
    cholmod_dense C{};
    C.nrow = C.d = C.nzmax = static_cast<std::size_t>(p.n);
    C.ncol = 1;
    C.x = const_cast<double*>(c.data());
    C.xtype = CHOLMOD_REAL;
    C.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* Y = cholmod_solve(CHOLMOD_LDLt, f.L, &C, &f.common);
    ASSERT_NE(Y, nullptr);
    const auto* y = static_cast<const double*>(Y->x);
    double scale = 0.0;
    for (int i = 0; i < p.n; ++i) scale = std::max(scale, std::abs(y[i]));

    for (int threads : {2, 3, 4, 7, 15, 64}) {
        const nsolverb::platform::SupernodalSolve solve(*f.L, threads);
        ASSERT_TRUE(solve.usable()) << threads;
        std::vector<double> v = c;
        solve.solve(*f.L, v.data());
        double worst = 0.0;
        for (int i = 0; i < p.n; ++i)
            worst = std::max(worst, std::abs(v[static_cast<std::size_t>(i)] - y[i]));
        EXPECT_LT(worst / scale, 1e-12) << threads << " threads";
    }
    cholmod_free_dense(&Y, &f.common);
}

}  // namespace
