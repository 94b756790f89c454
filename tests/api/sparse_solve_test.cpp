// NIVUpardiso and NIVUpardisoUnsym as the host calls them: finite-element-like systems of
// realistic size checked by their residuals, the statuses on failure, b left alone, and
// several host threads at once.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "random_vector.hpp"
#include "convection_diffusion.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"
#include "sparse_products.hpp"

namespace {

using Vec = std::vector<double>;
using nsolverb::models::CsrMatrix;
using nsolverb::models::SymmetricPencil;
std::size_t at(int k) { return static_cast<std::size_t>(k); }

using nsolverb::test::random_vector;

// K - sigma M with sigma halfway between eigenvalue `index` (from 1) and the next distinct
// one: indefinite, well away from singular.
struct Indefinite {
    SymmetricPencil p;
    // Values of K - sigma M on the pattern p.ia, p.ja; p.K and p.M stay unshifted.
    Vec a;
};
// Asks for twelve eigenvalues beyond `index` so that the search for the next distinct one has room
// to step over repeats. The search relies on ascending order. For index 40 it starts from ev[39]
// and first tries ev[40]; sigma is the midpoint of the pair it settles on.
Indefinite indefinite_hex_grid(int nx, int ny, int nz, int index) {
    Indefinite s{nsolverb::models::laplace_hex_grid(nx, ny, nz), {}};
    const auto ev = nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, index + 12);
    std::size_t next = at(index);
    while (ev[next] - ev[at(index - 1)] < 1e-6 * ev[next]) ++next;  // skip repeated ones
    const double sigma = 0.5 * (ev[at(index - 1)] + ev[next]);
    s.a.resize(s.p.K.size());
    for (std::size_t k = 0; k < s.a.size(); ++k) s.a[k] = s.p.K[k] - sigma * s.p.M[k];
    return s;
}

// Handles a single right-hand side, and multiplies by the shifted values s.a, the matrix that was
// actually solved with, not by p.K.
double symmetric_residual(const Indefinite& s, const double* x, const double* b) {
    const auto y = nsolverb::test::upper_symmetric_multiply(s.p.n, s.p.ia, s.p.ja, s.a, x);
    const double norm = nsolverb::test::upper_symmetric_norm_inf(s.p.n, s.p.ia, s.p.ja, s.a);
    return nsolverb::test::relative_residual(y, b, norm, x);
}

double general_residual(const CsrMatrix& m, const double* x, const double* b) {
    const auto y = nsolverb::test::csr_multiply(m.n, m.ia, m.ja, m.values, x);
    return nsolverb::test::relative_residual(y, b,
                                             nsolverb::test::csr_norm_inf(m.n, m.ia, m.values), x);
}

TEST(NIVUpardiso, IndefiniteSystemWithThreeRightHandSides) {
    const auto s = indefinite_hex_grid(24, 24, 24, 40);  // n = 15000
    const int nrhs = 3;
    // The right-hand sides lie one after another, n values each; x has the same layout.
    const Vec b = random_vector(at(s.p.n) * nrhs, 1);
    Vec b_copy = b, x(b.size(), 0.0);
    int error = 77;  // never read: a success clears it
    NIVUpardiso(&s.p.n, s.a.data(), s.p.ia.data(), s.p.ja.data(), &nrhs, b_copy.data(), x.data(),
                &error);
    ASSERT_EQ(error, 0);
    // The solve works on a copy so that any write to the right-hand side shows up as a difference
    // from b.
    EXPECT_EQ(b_copy, b);
    for (int r = 0; r < nrhs; ++r) {
        const std::size_t off = at(r) * at(s.p.n);
        EXPECT_LT(symmetric_residual(s, x.data() + off, b.data() + off), 1e-14) << "rhs " << r;
    }
}

TEST(NIVUpardisoUnsym, ConvectionDiffusionSystem) {
    const auto m = nsolverb::models::convection_diffusion_grid(30, 80.0);  // n = 27000
    const Vec b = random_vector(at(m.n), 2);
    Vec b_copy = b, x(b.size(), 0.0);
    // Both start outside what the checks accept, so the assertions below hold only if the call
    // wrote them.
    int error = 3, nsteps = -5;
    NIVUpardisoUnsym(&m.n, m.values.data(), m.ia.data(), m.ja.data(), b_copy.data(), x.data(),
                     &error, &nsteps);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(b_copy, b);
    EXPECT_GE(nsteps, 0);
    EXPECT_LE(nsteps, 20);
    EXPECT_LT(general_residual(m, x.data(), b.data()), 1e-14);
}

// One error variable runs through alternating failing and good calls. A good solve after each
// failure shows that no state of the failed factorization reaches the next call.
TEST(SparseSolves, FailedCallLeavesNothingForTheNextOne) {
    // singular: [[1, 1], [1, 1]]; malformed: column 3 in a matrix of order 2
    const int n = 2, nrhs = 1;
    // Row pointers and columns count from 1. Here row 1 owns entries 1 and 2, and row 2 owns entry
    // 3, its diagonal.
    const std::vector<int> ia_upper{1, 3, 4}, ja_upper{1, 2, 2};
    // The good values mean [[2, 1], [1, 2]], whose rows both sum to 3, so b = (3, 3) has the
    // solution (1, 1).
    const Vec singular_upper{1, 1, 1}, good_upper{2, 1, 2};
    const std::vector<int> ia_whole{1, 3, 5}, ja_whole{1, 2, 1, 2}, ja_bad{1, 3, 1, 2};
    const Vec singular_whole{1, 1, 1, 1}, good_whole{2, 1, 0, 2};
    const Vec b{3, 3};
    Vec x{0, 0};
    int error = 0;
    NIVUpardiso(&n, singular_upper.data(), ia_upper.data(), ja_upper.data(), &nrhs, b.data(),
                x.data(), &error);
    EXPECT_EQ(error, -4);
    NIVUpardiso(&n, good_upper.data(), ia_upper.data(), ja_upper.data(), &nrhs, b.data(), x.data(),
                &error);
    // error still held -4 before this call, so 0 proves that a success overwrites it.
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 1.0, 1e-15);

    int nsteps = -99;  // written also when phase 13 fails
    NIVUpardisoUnsym(&n, singular_whole.data(), ia_whole.data(), ja_whole.data(), b.data(),
                     x.data(), &error, &nsteps);
    EXPECT_EQ(error, -4);
    EXPECT_EQ(nsteps, 0);
    // Reset so that the 0 expected after the malformed matrix cannot be left over from the
    // singular one.
    nsteps = -99;
    NIVUpardisoUnsym(&n, good_whole.data(), ia_whole.data(), ja_bad.data(), b.data(), x.data(),
                     &error, &nsteps);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(nsteps, 0);
    NIVUpardisoUnsym(&n, good_whole.data(), ia_whole.data(), ja_whole.data(), b.data(), x.data(),
                     &error, &nsteps);
    EXPECT_EQ(error, 0);
    // Back substitution: 2 x2 = 3 gives x2 = 1.5, then 2 x1 + 1.5 = 3 gives x1 = 0.75.
    EXPECT_NEAR(x[0], 0.75, 1e-15);  // [[2, 1], [0, 2]] x = [3, 3]
    EXPECT_NEAR(x[1], 1.5, 1e-15);
    EXPECT_EQ(b, (Vec{3, 3}));
}

TEST(SparseSolves, SymmetricMatrixGivenWholeToTheUnsymmetricSolveAgrees) {
    const auto s = indefinite_hex_grid(14, 13, 12, 25);
    // Mirrors the stored triangle, because the unsymmetric solve takes the entries it is given as
    // the whole matrix.
    const auto whole = nsolverb::test::whole_from_upper(s.p.n, s.p.ia, s.p.ja, s.a);
    const int nrhs = 1;
    const Vec b = random_vector(at(s.p.n), 3);
    Vec x_sym(b.size()), x_unsym(b.size());
    int error = 1, nsteps = -1;
    NIVUpardiso(&s.p.n, s.a.data(), s.p.ia.data(), s.p.ja.data(), &nrhs, b.data(), x_sym.data(),
                &error);
    ASSERT_EQ(error, 0);
    NIVUpardisoUnsym(&whole.n, whole.values.data(), whole.ia.data(), whole.ja.data(), b.data(),
                     x_unsym.data(), &error, &nsteps);
    ASSERT_EQ(error, 0);
    double diff = 0.0, size = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        diff = std::max(diff, std::abs(x_sym[i] - x_unsym[i]));
        size = std::max(size, std::abs(x_sym[i]));
    }
    // Compares two solutions, not residuals. Their difference grows with the condition of the
    // matrix, so the bound is looser than the residual bounds.
    EXPECT_LT(diff / size, 1e-11);

    // the upper triangle alone, given to the unsymmetric solve, is the triangular matrix
    CsrMatrix upper{s.p.n, s.p.ia, s.p.ja, s.a};
    Vec x_tri(b.size());
    NIVUpardisoUnsym(&upper.n, upper.values.data(), upper.ia.data(), upper.ja.data(), b.data(),
                     x_tri.data(), &error, &nsteps);
    ASSERT_EQ(error, 0);
    EXPECT_LT(general_residual(upper, x_tri.data(), b.data()), 1e-14);
    // A lower bound on purpose: the triangular solution must clearly fail the symmetric system. If
    // the solve mirrored the triangle by itself, this residual would be tiny.
    EXPECT_GT(symmetric_residual(s, x_tri.data(), b.data()), 1e-3);
}

// Each thread solves a system of its own; every solution must be that system's.
TEST(SparseSolves, EightHostThreadsSolveDifferentSystemsAtOnce) {
    constexpr int kThreads = 8;
    // The systems are built before any thread starts and are only read afterwards, so the threads
    // share them without locks.
    std::vector<Indefinite> symmetric;
    std::vector<CsrMatrix> general;
    for (int t = 0; t < kThreads; ++t) {
        // Even t go to one list and odd t to the other, so t / 2 is the index in either: t = 5 is
        // the third general system, general[2].
        if (t % 2 == 0)
            symmetric.push_back(indefinite_hex_grid(10 + t, 11, 9 + t / 2, 5 + t));
        else
            general.push_back(nsolverb::models::convection_diffusion_grid(14 + t, 10.0 * t));
    }
    // Starting values that fail the final checks, so a thread that never stored a result is
    // noticed. Each thread writes only its own element, and the vectors are not resized while
    // threads run.
    std::vector<double> residual(kThreads, 1.0);
    std::vector<int> errors(kThreads, 99);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // Gives each thread and round its own right-hand side: thread 3 in round 2 uses
                // seed 302.
                const auto seed = static_cast<unsigned>(100 * t + round);
                if (t % 2 == 0) {
                    const Indefinite& s = symmetric[at(t / 2)];
                    // Varies the count between threads: t = 0, 2, 4, 6 solve for 1, 3, 2 and 1
                    // right-hand sides.
                    const int nrhs = 1 + t % 3;
                    const Vec b = random_vector(at(s.p.n) * at(nrhs), seed);
                    Vec x(b.size());
                    NIVUpardiso(&s.p.n, s.a.data(), s.p.ia.data(), s.p.ja.data(), &nrhs, b.data(),
                                x.data(), &errors[at(t)]);
                    residual[at(t)] = symmetric_residual(s, x.data(), b.data());
                } else {
                    const CsrMatrix& m = general[at(t / 2)];
                    const Vec b = random_vector(at(m.n), seed);
                    Vec x(b.size());
                    int nsteps = 0;
                    NIVUpardisoUnsym(&m.n, m.values.data(), m.ia.data(), m.ja.data(), b.data(),
                                     x.data(), &errors[at(t)], &nsteps);
                    residual[at(t)] = general_residual(m, x.data(), b.data());
                }
                // Stops at the first bad round, since a later good round would overwrite the
                // recorded error and residual.
                if (errors[at(t)] != 0 || residual[at(t)] > 1e-13) return;
            }
        });
    // The joins must come before the results are read; they make the threads' writes visible here.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[at(t)], 0) << "thread " << t;
        EXPECT_LT(residual[at(t)], 1e-13) << "thread " << t;
    }
}

}  // namespace
