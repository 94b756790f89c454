// SCOTCH's malloc, realloc, free and exit as the library gives them to its copy of SCOTCH:
// inside run_scotch a failed allocation or an exit() abandons the C code and frees everything
// it held (the sanitizer build checks that nothing is left); outside they are the C library's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pardiso/scotch_runtime.hpp"

extern "C" {
void* nsolverb_scotch_malloc(std::size_t size);
void* nsolverb_scotch_realloc(void* p, std::size_t size);
void nsolverb_scotch_free(void* p);
[[noreturn]] void nsolverb_scotch_exit(int status);
}

namespace {

using nsolverb::platform::run_scotch;

// What a piece of C code did before it was abandoned, if it was.
struct Steps {
    int done = 0;
};

// Allocates, frees some, grows one block by realloc (its contents kept) and forgets the rest.
void allocates_and_forgets(void* steps) {
    auto* a = static_cast<char*>(nsolverb_scotch_malloc(100));
    void* b = nsolverb_scotch_malloc(3000);
    nsolverb_scotch_free(nsolverb_scotch_malloc(50));
    std::memset(a, 7, 100);
    a = static_cast<char*>(nsolverb_scotch_realloc(a, 100000));
    EXPECT_EQ(a[99], 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    nsolverb_scotch_free(b);
    nsolverb_scotch_free(nullptr);
    static_cast<Steps*>(steps)->done = 1;
}

void allocation_fails(void* steps) {
    nsolverb_scotch_malloc(1000);
    static_cast<Steps*>(steps)->done = 1;
    nsolverb_scotch_malloc(SIZE_MAX - 4);  // cannot be had (and is not asked of malloc)
    static_cast<Steps*>(steps)->done = 2;
}

void reallocation_fails(void* steps) {
    void* p = nsolverb_scotch_malloc(1000);
    static_cast<Steps*>(steps)->done = 1;
    nsolverb_scotch_realloc(p, SIZE_MAX - 8);
    static_cast<Steps*>(steps)->done = 2;
}

void exits(void* steps) {
    nsolverb_scotch_malloc(64);
    static_cast<Steps*>(steps)->done = 1;
    nsolverb_scotch_exit(2);
}

TEST(ScotchRuntime, BlocksLeftBehindAreFreedAtTheEnd) {
    Steps steps;
    EXPECT_TRUE(run_scotch(allocates_and_forgets, &steps));
    EXPECT_EQ(steps.done, 1);
}

TEST(ScotchRuntime, FailedAllocationOrExitEndsTheOrderingHoldingNothing) {
    for (auto fn : {allocation_fails, reallocation_fails, exits}) {
        Steps steps;
        EXPECT_FALSE(run_scotch(fn, &steps));
        EXPECT_EQ(steps.done, 1);
    }
    // the thread runs SCOTCH again as if nothing had happened
    Steps steps;
    EXPECT_TRUE(run_scotch(allocates_and_forgets, &steps));
}

TEST(ScotchRuntime, OutsideACallTheyAreTheCLibrarys) {
    void* p = nsolverb_scotch_malloc(10);
    ASSERT_NE(p, nullptr);
    p = nsolverb_scotch_realloc(p, 20000);
    std::free(p);  // blocks of the C library's: no header in front
    nsolverb_scotch_free(std::malloc(30));

    const pid_t child = fork();
    if (child == 0) nsolverb_scotch_exit(5);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

}  // namespace
