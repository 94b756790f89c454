/*
 * Pins the limits of three helpers: an entry point that reports success for each reason code, size
 * arithmetic that must stay within a 32-bit int, and a guard that turns exceptions into an info
 * code.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "frame/guard.hpp"
#include "frame/work_array.hpp"
#include "loading/dll_main.hpp"

namespace {

using namespace nsolverb;

TEST(DllMain, ReturnsTrueForEveryReason) {
    for (auto reason : {platform::DLL_PROCESS_ATTACH, platform::DLL_PROCESS_DETACH,
                        platform::DLL_THREAD_ATTACH, platform::DLL_THREAD_DETACH}) {
        EXPECT_EQ(DllMain(nullptr, reason, nullptr), platform::TRUE);
    }
}

TEST(WorkArray, CountsOutsideThirtyTwoBitsAreOutOfRange) {
    EXPECT_THROW(checked_count(-1), SizeOutOfRange);
    EXPECT_THROW(checked_count(std::int64_t{INT_MAX} + 1), SizeOutOfRange);
    EXPECT_EQ(checked_count(INT_MAX), INT_MAX);
    // The product is 2,500,000,000, above INT_MAX (2,147,483,647).
    EXPECT_THROW(checked_product(50000, 50000), SizeOutOfRange);
    EXPECT_THROW(checked_product(-2, 3), SizeOutOfRange);
    EXPECT_EQ(checked_product(0, INT_MAX), 0);
    EXPECT_EQ(checked_product(46340, 46340), 46340 * 46340);
    // 65535 * 65536 / 2 = 2,147,450,880 still fits an int, while order 65536 needs 2,147,516,416.
    // The LL keeps the test's own product from overflowing before it is halved.
    EXPECT_EQ(packed_count(65535), 65535LL * 65536 / 2);
    EXPECT_THROW(packed_count(65536), SizeOutOfRange);
    EXPECT_THROW(work_array<double>(-5), std::bad_alloc);
}

TEST(Guard, AnyExceptionBecomesAllocationFailure) {
    int info = 0;
    guarded(&info, [] { throw std::bad_alloc(); });
    EXPECT_EQ(info, -100);
    info = 0;
    guarded(&info, [] { throw std::runtime_error("anything"); });
    EXPECT_EQ(info, -100);
    info = 7;
    guarded(&info, [] {});
    EXPECT_EQ(info, 7);  // the guard itself writes nothing on success
}

}  // namespace
