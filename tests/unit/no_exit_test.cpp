// exit() inside C code run through call_without_exit comes back as a return; elsewhere it
// still ends the process with its status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "pardiso/no_exit.hpp"

namespace {

using nsolverb::platform::call_without_exit;

void exits(void* calls) {
    ++*static_cast<int*>(calls);
    std::exit(3);
}

void returns(void* calls) { ++*static_cast<int*>(calls); }

// An inner call_without_exit gives the outer one back its own return point.
void exits_after_an_inner_exit(void* calls) {
    EXPECT_FALSE(call_without_exit(exits, calls));
    std::exit(4);
}

TEST(NoExit, ExitInsideComesBackAsFalse) {
    int calls = 0;
    EXPECT_FALSE(call_without_exit(exits, &calls));
    EXPECT_TRUE(call_without_exit(returns, &calls));
    EXPECT_FALSE(call_without_exit(exits_after_an_inner_exit, &calls));
    EXPECT_EQ(calls, 3);
}

TEST(NoExit, ExitOutsideStillEndsTheProcessWithItsStatus) {
    int calls = 0;
    EXPECT_FALSE(call_without_exit(exits, &calls));  // leaves no return point behind
    const pid_t child = fork();
    if (child == 0) std::exit(5);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

}  // namespace
