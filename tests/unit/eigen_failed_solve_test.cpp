// A solve that fails inside the iteration (an out-of-core read error, memory): the entry
// points' own body (sparse_eigen::solve_sparse_eigen) runs with a factor whose k-th solve
// reports the solver layer's out-of-core read/write error in place of calling the solver.
// ARPACK must not be served again after the failure, the failed solve's status must reach the
// host's error (the release must not overwrite it), and neither d nor z may be written: every
// Ritz value after a failed solve is meaningless.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "arnoldi/arnoldi_control.hpp"
#include "hex_grid.hpp"
#include "sparse_eigen/eigen_solution.hpp"

namespace {

using namespace nsolverb;

// What the factor saw, for the one call each test makes.
struct Record {
    int failing_solve = 0;  // the solve (from 1) that fails; 0: none
    int solves = 0;
};
Record record;

constexpr int kReadError = -11;  // the solver layer's out-of-core read/write error

template <class T>
class FailingFactor : public sparse_eigen::SparseShiftedFactor<T> {
public:
    using Base = sparse_eigen::SparseShiftedFactor<T>;
    using Base::Base;

    void solve(const T* b, T* x) {
        ++record.solves;
        if (record.solves != record.failing_solve) {
            Base::solve(b, x);
            return;
        }
        *this->error_ = kReadError;
        this->failed_ = true;
    }
};

template <class T>
models::SymmetricPencilOf<T> hex_pencil() {
    const auto p = models::laplace_hex_grid(8, 8, 8);
    models::SymmetricPencilOf<T> c{p.n, p.ia, p.ja, {}, {}};
    for (const double v : p.K) c.K.push_back(T(v));
    for (const double v : p.M) c.M.push_back(T(v));
    return c;
}

constexpr double kUntouched = -777.25;

struct Outcome {
    int info = 4242, error = 4242;
    bool outputs_untouched = false;
};

template <class Arnoldi>
Outcome run(const sparse_eigen::EigenSettings& settings, int failing_solve) {
    using T = typename Arnoldi::scalar;
    record = Record{failing_solve};

    const auto p = hex_pencil<T>();
    int nev = 4, ncv = 12;
    const T sigma(-1.0);
    std::vector<double> d(static_cast<std::size_t>(nev), kUntouched);
    std::vector<T> z(static_cast<std::size_t>(nev * p.n), T(kUntouched));
    const sparse::CsrView<T> K{&p.n, p.K.data(), p.ia.data(), p.ja.data()};
    const sparse::CsrView<T> B =
        settings.arpack_mode == 4 ? K
                                  : sparse::CsrView<T>{&p.n, p.M.data(), p.ia.data(), p.ja.data()};
    Outcome o;
    sparse_eigen::solve_sparse_eigen<Arnoldi, FailingFactor<T>>(
        settings, &nev, p.M.data(), B, K, &o.info, &o.error, &ncv, &sigma, d.data(), z.data());
    o.outputs_untouched = d == std::vector<double>(d.size(), kUntouched) &&
                          z == std::vector<T>(z.size(), T(kUntouched));
    return o;
}

struct Form {
    const char* name;
    Outcome (*run)(const sparse_eigen::EigenSettings&, int);
    const sparse_eigen::EigenSettings& settings;
};

TEST(EigenSolveFailure, EndsTheIterationWithNoEigenpairWritten) {
    const Form forms[] = {
        {"shift-invert", run<arnoldi::SymmetricArnoldi>, sparse_eigen::kShiftInvert},
        {"buckling", run<arnoldi::SymmetricArnoldi>, sparse_eigen::kBuckling},
        {"complex", run<arnoldi::ComplexArnoldi>, sparse_eigen::kComplexShiftInvert},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        // the fixture: without a failure, the call succeeds
        Outcome o = f.run(f.settings, 0);
        ASSERT_EQ(o.info, 0);
        ASSERT_EQ(o.error, 0);
        ASSERT_FALSE(o.outputs_untouched);
        ASSERT_GT(record.solves, 5);

        for (const int k : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "solve " << k << " fails");
            o = f.run(f.settings, k);
            EXPECT_EQ(record.solves, k) << "ARPACK was served after the failure";
            EXPECT_EQ(o.error, kReadError);
            EXPECT_EQ(o.info, 0);
            EXPECT_TRUE(o.outputs_untouched);
        }
    }
}

}  // namespace
