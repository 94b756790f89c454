// An order or count whose element counts pass 32 bits is refused before anything is
// allocated: the host's process must not grow by gigabytes (or be killed in a memory group)
// on the way to -100. Every array of the call is sized first, then allocated.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "nsolverb.h"

namespace {

// The peak resident size of the process so far, MB.
long peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct Case {
    std::string name;
    std::function<int()> call;  // returns info
};

TEST(SizeLimits, CountsBeyondThirtyTwoBitsAllocateNothingBeforeMinusOneHundred) {
    const int huge = INT_MAX, nev = 2, ncv = 20;
    std::vector<int> ia{1, 2}, ja{1};
    std::vector<double> v{1.0};
    std::vector<NSolverBComplex> c{{1.0, 0.0}};
    const double sigma = 0.5;
    const NSolverBComplex csigma{0.5, 0.0};
    double d[2] = {0, 0};
    const std::vector<Case> cases = {
        {"SolveARPACKReal",
         [&] {
             int info = 0, error = 4711;
             SolveARPACKReal(&nev, &huge, v.data(), ia.data(), ja.data(), v.data(), ia.data(),
                             ja.data(), &info, &error, &ncv, &sigma, d, nullptr);
             EXPECT_EQ(error, 4711);
             return info;
         }},
        {"SolveARPACKRealBuckling",
         [&] {
             int info = 0, error = 4711;
             SolveARPACKRealBuckling(&nev, &huge, v.data(), ia.data(), ja.data(), v.data(),
                                     ia.data(), ja.data(), &info, &error, &ncv, &sigma, d, nullptr);
             return info;
         }},
        {"SolveARPACKComplex",
         [&] {
             int info = 0, error = 4711;
             SolveARPACKComplex(&nev, &huge, c.data(), ia.data(), ja.data(), c.data(), ia.data(),
                                ja.data(), &info, &error, &ncv, &csigma, d, nullptr);
             return info;
         }},
        {"SolveARPACKRealDense",
         [&] {
             int info = 0;
             SolveARPACKRealDense(&nev, &huge, v.data(), v.data(), &info, &ncv, &sigma, d, nullptr);
             return info;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long before = peak_mb();
        EXPECT_EQ(k.call(), NSOLVERB_ALLOCATION_FAILURE);
        EXPECT_LT(peak_mb() - before, 64) << "MB taken on the way to -100";
    }
}

}  // namespace
