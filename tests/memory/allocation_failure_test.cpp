// Every allocation of every entry point, failed in turn: the library's own allocations (the
// global operator new of this executable, countdown_allocator.hpp) fail at the first, the
// second, ... until a call succeeds without reaching its countdown. At every point the call
// ends with info -100, or with the solver's -2 in error; nothing else of the host's is written
// (inputs as given, outputs still holding their sentinel); nothing stays allocated; and the
// out-of-core folder is empty again (the sparse calls factor in files: in-core limit 1 MB).
#include <gtest/gtest.h>

#include <complex>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "countdown_allocator.hpp"
#include "hex_grid.hpp"
#include "matrices.hpp"
#include "nsolverb.h"
#include "ooc_folder.hpp"
#include "sparse_products.hpp"

namespace {

namespace countdown = nsolverb::test::countdown;
using nsolverb::test::OocFolder;
using nsolverb::test::ScopedEnv;
using Vec = std::vector<double>;
using IVec = std::vector<int>;

constexpr double kSentinel = -7777.0;
// A status still equal to this after a call was not written, which failed_as_documented() uses to
// tell an untouched error from a reported one.
constexpr int kStatusSentinel = 4711;

// The host's arrays of one call: inputs, which a failed call leaves as given, and outputs,
// which it leaves holding the sentinel. Complex arrays are doubles in pairs.
class HostArrays {
public:
    double* in(Vec values) { return add(reals_, std::move(values)); }
    int* in(IVec values) { return add(ints_, std::move(values)); }
    double* out(std::size_t count) { return add(reals_, Vec(count, kSentinel)); }
    // The count of complex_out() is in complex numbers, so it reserves twice as many doubles;
    // changed() then compares real and imaginary parts like any other reals.
    NSolverBComplex* complex_in(Vec pairs) { return as_complex(in(std::move(pairs))); }
    NSolverBComplex* complex_out(std::size_t count) { return as_complex(out(2 * count)); }

    // The arrays that differ from what the host gave, by position; empty when none.
    std::string changed() const {
        // Positions follow the order of adding, inputs and outputs counted together: in
        // sparse_symmetric() real#0 is a, real#1 is b and real#2 is x. The comparison is exact, so
        // a rewritten value passes only if it compares equal, and a NaN counts as a change.
        std::string names;
        for (std::size_t i = 0; i < reals_.size(); ++i)
            if (reals_[i].now != reals_[i].given) names += " real#" + std::to_string(i);
        for (std::size_t i = 0; i < ints_.size(); ++i)
            if (ints_[i].now != ints_[i].given) names += " int#" + std::to_string(i);
        return names;
    }

private:
    template <class T>
    struct Array {
        std::vector<T> now, given;
    };
    template <class T>
    static T* add(std::deque<Array<T>>& arrays, std::vector<T> values) {
        // Two separate copies: the call gets a pointer into `now`, while `given` stays out of its
        // reach for changed() to compare with.
        arrays.push_back({values, values});
        return arrays.back().now.data();
    }
    static NSolverBComplex* as_complex(double* p) { return reinterpret_cast<NSolverBComplex*>(p); }

    std::deque<Array<double>> reals_;  // a deque keeps every array where it is
    std::deque<Array<int>> ints_;
};

// One call of one entry point on its own arrays.
struct Job {
    // `call` holds raw pointers into these arrays. Moving a Job keeps them valid, because a moved
    // deque hands over its elements; a copied Job would still work on the arrays of the first.
    HostArrays data;
    int info = kStatusSentinel, error = kStatusSentinel, nsteps = kStatusSentinel;
    // Which statuses the entry point reports; one that is not reported is ignored in the checks
    // below.
    bool has_info = false, has_error = false;
    // The job comes in as an argument so that the statuses are written to the object being run,
    // not to the maker's local, which may have been moved from.
    std::function<void(Job&)> call;
    std::function<bool(const Job&)> result_ok = [](const Job&) { return true; };

    // With neither status, as for matrixmatrix, this is true after any call and
    // failed_as_documented() is false, so such an entry point passes only if no allocation of its
    // own reaches the countdown.
    bool succeeded() const { return (!has_info || info == 0) && (!has_error || error == 0); }
    // -100 with error untouched, or the solver's -2 (ARPACK's info then cleared)
    bool failed_as_documented() const {
        if (has_info && info == NSOLVERB_ALLOCATION_FAILURE)
            return !has_error || error == kStatusSentinel;
        // An entry point with error alone must therefore end in -2, and one with info alone in
        // -100; the sparse eigen solvers, which have both, may end either way.
        return has_error && error == -2 && (!has_info || info == 0);
    }
};

using JobMaker = std::function<Job()>;

// K - sigma M of a small hexahedra grid: large enough for MUMPS to estimate more than 1 MB,
// so that its factor goes to files under the 1 MB in-core limit of these tests.
nsolverb::models::SymmetricPencil grid() { return nsolverb::models::laplace_hex_grid(12, 12, 11); }

// Subtracts entry by entry, which is right because K and M share the pencil's one pattern, ia and
// ja.
Vec shifted(const nsolverb::models::SymmetricPencil& p, double sigma) {
    Vec a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - sigma * p.M[k];
    return a;
}

// An empty `im` stands for zero imaginary parts: re = {1, 2} gives {1, 0, 2, 0}. Otherwise `im`
// must be at least as long as `re`.
Vec as_pairs(const Vec& re, const Vec& im) {
    Vec pairs;
    for (std::size_t k = 0; k < re.size(); ++k) {
        pairs.push_back(re[k]);
        pairs.push_back(im.empty() ? 0.0 : im[k]);
    }
    return pairs;
}

Job dense_product() {
    Job job;
    const int m = 4, n = 3, k = 5, trans_a = 1, trans_b = 0;
    Vec A(k * m), B(k * n);
    for (std::size_t i = 0; i < A.size(); ++i) A[i] = 1.0 / (1.0 + static_cast<double>(i));
    for (std::size_t i = 0; i < B.size(); ++i) B[i] = 0.5 - static_cast<double>(i % 3);
    const double* a = job.data.in(A);
    const double* b = job.data.in(B);
    // C is added to, so it goes in as an input of ones; each entry must end as 1 + 2 s, where s is
    // the entry of A^T B.
    double* c = job.data.in(Vec(m * n, 1.0));
    // [=] copies the sizes into the closure, so the addresses passed point there and stay valid
    // after this function has returned. The other makers rely on the same.
    job.call = [=](Job&) {
        const double alpha = 2.0;
        matrixmatrix(&trans_a, &trans_b, &m, &n, &k, &alpha, a, b, c);
    };
    job.result_ok = [=](const Job&) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) {
                double s = 0.0;
                // A is stored 5 by 4, column by column, so row i of its transpose is column i: for
                // i = 1, a[5] to a[9].
                for (int l = 0; l < k; ++l) s += a[l + i * k] * b[l + j * k];
                if (std::abs(c[i + j * m] - (1.0 + 2.0 * s)) > 1e-12 * (1.0 + std::abs(s)))
                    return false;
            }
        return true;
    };
    return job;
}

Job general_linear() {
    Job job;
    const int n = 6;
    Vec A(n * n);
    // Off the diagonal the entries are at most 1/2 (i = 1, j = 0), five to a row against 10 on the
    // diagonal, so the matrix is regular and the undisturbed call has a solution to find.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) A[i * n + j] = i == j ? 10.0 : 1.0 / (1 + i + 2 * j);
    double* a = job.data.in(A);
    double* b = job.data.in(Vec(n, 1.0));
    double* x = job.data.out(n);
    job.has_info = true;
    job.call = [=](Job& j) { SolveGeneralLinear(&n, a, b, x, &j.info); };
    return job;
}

Job sparse_symmetric() {
    Job job;
    const auto p = grid();
    const int n = p.n, nrhs = 2;
    const double* a = job.data.in(shifted(p, 7.3));
    const int* ia = job.data.in(p.ia);
    const int* ja = job.data.in(p.ja);
    const double* b = job.data.in(Vec(static_cast<std::size_t>(n) * nrhs, 1.0));
    // Both right-hand sides lie one after the other, so b and x hold 2 n values each.
    double* x = job.data.out(static_cast<std::size_t>(n) * nrhs);
    job.has_error = true;
    job.call = [=](Job& j) { NIVUpardiso(&n, a, ia, ja, &nrhs, b, x, &j.error); };
    return job;
}

Job sparse_unsymmetric() {
    Job job;
    const auto p = grid();
    // The full matrix has its own ia and ja, so the pencil's must not be passed with it. `whole`
    // and `p` may go when this function returns, since in() takes its own copies.
    const auto whole = nsolverb::test::whole_from_upper(p.n, p.ia, p.ja, shifted(p, 7.3), 0.7);
    const int n = p.n;
    const double* a = job.data.in(whole.values);
    const int* ia = job.data.in(whole.ia);
    const int* ja = job.data.in(whole.ja);
    const double* b = job.data.in(Vec(n, 1.0));
    double* x = job.data.out(n);
    job.has_error = true;  // nsteps is written on every path
    // nsteps goes into the Job and not into `data`, so changed() does not take its being written
    // for damage to the host's arrays.
    job.call = [=](Job& j) { NIVUpardisoUnsym(&n, a, ia, ja, b, x, &j.error, &j.nsteps); };
    return job;
}

// Both entry points share one argument list, so a flag picks the function and its shift. M and K
// have the same pattern, which is why ia and ja are passed twice.
Job sparse_eigen(bool buckling) {
    Job job;
    const auto p = grid();
    const int n = p.n, nev = 3, ncv = 12;
    const double sigma = buckling ? 1.0 : 0.0;
    const double* m = job.data.in(p.M);
    const int* ia = job.data.in(p.ia);
    const int* ja = job.data.in(p.ja);
    const double* k = job.data.in(p.K);
    double* d = job.data.out(nev);
    double* z = job.data.out(static_cast<std::size_t>(n) * nev);
    job.has_info = job.has_error = true;
    job.call = [=](Job& j) {
        (buckling ? SolveARPACKRealBuckling : SolveARPACKReal)(
            &nev, &n, m, ia, ja, k, ia, ja, &j.info, &j.error, &ncv, &sigma, d, z);
    };
    return job;
}

// The dense counterpart on packed matrices: there is no error argument, so a failed allocation has
// to show as info -100.
Job dense_eigen() {
    Job job;
    const int n = 30, nev = 3, ncv = 10;
    const double sigma = 0.0;
    const double* m = job.data.in(nsolverb::test::fe1d_packed_M(n));
    const double* k = job.data.in(nsolverb::test::fe1d_packed_K(n));
    double* d = job.data.out(nev);
    double* z = job.data.out(n * nev);
    job.has_info = true;
    job.call = [=](Job& j) { SolveARPACKRealDense(&nev, &n, m, k, &j.info, &ncv, &sigma, d, z); };
    return job;
}

Job complex_eigen() {
    Job job;
    const auto p = grid();
    const int n = p.n, nev = 3, ncv = 12;
    Vec damping(p.M.size());
    // An imaginary part of 0.05 K multiplies each eigenvalue mu of the real pencil by 1 + 0.05 i.
    // The shift 20 + 0.5 i lies off that line, which passes through 20 + 1 i, so it does not meet
    // an eigenvalue.
    for (std::size_t i = 0; i < damping.size(); ++i) damping[i] = 0.05 * p.K[i];
    const NSolverBComplex* m = job.data.complex_in(as_pairs(p.M, {}));
    const int* ia = job.data.in(p.ia);
    const int* ja = job.data.in(p.ja);
    const NSolverBComplex* k = job.data.complex_in(as_pairs(p.K, damping));
    double* d = job.data.out(nev);
    NSolverBComplex* z = job.data.complex_out(static_cast<std::size_t>(n) * nev);
    job.has_info = job.has_error = true;
    job.call = [=](Job& j) {
        const NSolverBComplex sigma{20.0, 0.5};
        SolveARPACKComplex(&nev, &n, m, ia, ja, k, ia, ja, &j.info, &j.error, &ncv, &sigma, d, z);
    };
    return job;
}

Job packed_eigen(bool complex) {
    Job job;
    const int n = 8, il = 1, iu = 3;
    const Vec A = nsolverb::test::fe1d_packed_K(n), B = nsolverb::test::fe1d_packed_M(n);
    job.has_info = true;
    if (!complex) {
        double* a = job.data.in(A);
        double* b = job.data.in(B);
        // w has n = 8 places although three eigenvalues are asked for, because LAPACK's packed
        // expert drivers want it of length n; z needs n * 3 = 24.
        double* w = job.data.out(n);
        double* z = job.data.out(n * (iu - il + 1));
        job.call = [=](Job& j) { SolveLAPACKReal(&n, a, b, &il, &iu, w, z, &j.info); };
    } else {
        Vec imag(A.size(), 0.0);
        // `at` is where column j starts: 0, 1, 3, 6 and so on. It must grow by the old j before j
        // does, or column 2 would start at 2. Entry (1, 3) lands in imag[3] as -0.2, and the
        // diagonal stays real, as a Hermitian matrix requires.
        for (int j = 1, at = 0; j <= n; at += j, ++j)  // column j: entries 1..j, diagonal last
            for (int i = 1; i < j; ++i) imag[at + i - 1] = 0.1 * (i - j);
        NSolverBComplex* a = job.data.complex_in(as_pairs(A, imag));
        NSolverBComplex* b = job.data.complex_in(as_pairs(B, {}));
        double* w = job.data.out(n);
        NSolverBComplex* z = job.data.complex_out(n * (iu - il + 1));
        job.call = [=](Job& j) { NIVUeigencomplex(&n, a, b, &il, &iu, w, z, &j.info); };
    }
    return job;
}

struct EntryPoint {
    const char* name;
    // Builds a fresh Job for every call, so that no run sees arrays or statuses an earlier one has
    // written.
    JobMaker make;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const EntryPoint& e, std::ostream* os) { *os << e.name; }

const EntryPoint kEntryPoints[] = {
    {"matrixmatrix", dense_product},
    {"SolveGeneralLinear", general_linear},
    {"NIVUpardiso", sparse_symmetric},
    {"NIVUpardisoUnsym", sparse_unsymmetric},
    {"SolveARPACKReal", [] { return sparse_eigen(false); }},
    {"SolveARPACKRealBuckling", [] { return sparse_eigen(true); }},
    {"SolveARPACKRealDense", dense_eigen},
    {"SolveARPACKComplex", complex_eigen},
    {"SolveLAPACKReal", [] { return packed_eigen(false); }},
    {"NIVUeigencomplex", [] { return packed_eigen(true); }},
};

// GoogleTest builds a new fixture for each entry point, so the folder and the limit are set up
// before the first call of the test body.
class EveryAllocationFails : public ::testing::TestWithParam<EntryPoint> {
protected:
    OocFolder folder_;
    ScopedEnv limit_{nsolverb::platform::kOocMaxCoreSizeVariable, "1"};
};

// Repeats the call with allocation 1, 2, 3, ... failing until one run ends without reaching its
// countdown. A call that makes five allocations fails at k = 1..5, succeeds at k = 6 and is
// recorded as 5.
TEST_P(EveryAllocationFails, EndsWithTheStatusAndLeavesNothingBehind) {
    const EntryPoint& entry = GetParam();
    {
        // Memory that a first call allocates once and keeps is allocated here, before any count of
        // outstanding allocations is taken. The assertions stop the test when the undisturbed call
        // already fails, since the loop would then show nothing.
        Job first = entry.make();  // once through: the call succeeds as it is
        first.call(first);
        ASSERT_TRUE(first.succeeded()) << "info " << first.info << ", error " << first.error;
        ASSERT_TRUE(first.result_ok(first));
        ASSERT_TRUE(folder_.empty());
    }
    // A bound, so that a call that reaches its countdown every time cannot keep the loop running.
    constexpr long kMostAllocations = 100000;
    long k = 1;
    for (; k <= kMostAllocations; ++k) {
        SCOPED_TRACE(std::string(entry.name) + ", allocation " + std::to_string(k) + " fails");
        Job job = entry.make();
        // Counted after make(), so that the job's own arrays, still alive at the second count, do
        // not pass for leftovers. Arming comes last, just before the call, or the maker's
        // allocations would use up the countdown.
        const long before = countdown::outstanding();
        countdown::arm(k);
        job.call(job);
        // Disarmed before any check, because the messages and strings of the checks allocate
        // through the same operator new.
        const bool reached = countdown::disarm();
        EXPECT_EQ(countdown::outstanding(), before) << "allocations left behind";
        EXPECT_TRUE(folder_.empty()) << "out-of-core files left behind";
        // The call needed fewer than k allocations, so nothing was made to fail and it has to give
        // a full result.
        if (!reached) {
            EXPECT_TRUE(job.succeeded()) << "info " << job.info << ", error " << job.error;
            EXPECT_TRUE(job.result_ok(job));
            break;
        }
        EXPECT_TRUE(job.failed_as_documented()) << "info " << job.info << ", error " << job.error;
        EXPECT_EQ(job.data.changed(), "") << "host arrays written";
        // Also stops after a failure of the two checks above that follow every call.
        if (HasFailure()) break;  // one failing point says enough
    }
    // Without a break the loop leaves k at 100001, which fails here.
    EXPECT_LE(k, kMostAllocations);
    RecordProperty("allocations", static_cast<int>(k - 1));
}

// The names become test name suffixes, for which GoogleTest accepts letters, digits and
// underscores; a new entry in the table must keep to that and be unique.
INSTANTIATE_TEST_SUITE_P(EntryPoints, EveryAllocationFails, ::testing::ValuesIn(kEntryPoints),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
