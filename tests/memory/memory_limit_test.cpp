// Entry points under an address-space (RLIMIT_AS) or data-size (RLIMIT_DATA) limit set by the
// host before its first call: each call runs in a fresh process (capped_call.cpp), from 16 MB
// above the process's size to far above it. At no limit may a call hang or crash: it ends
// with -100, -2 or -9, or it finishes with the right result, out of core where only that
// fits, and leaves no files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ooc_folder.hpp"

namespace {

using nsolverb::test::OocFolder;

constexpr int kNoStatus = 4711;  // capped_call's value for a status the entry point lacks
constexpr auto kTimeout = std::chrono::seconds(180);

struct Child {
    bool finished = false;  // false: still running at the timeout, then killed
    int wait_status = 0;
    std::string out;
};

Child run_capped(const std::string& which, const std::string& limit, int headroom_mb) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    const std::string mb = std::to_string(headroom_mb);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        execl(NSOLVERB_CAPPED_CALL, NSOLVERB_CAPPED_CALL, which.c_str(), limit.c_str(), mb.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    Child c;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!c.finished) {
        if (waitpid(pid, &c.wait_status, WNOHANG) == pid) {
            c.finished = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &c.wait_status, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    char buffer[512];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        c.out.append(buffer, static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    return c;
}

struct Line {
    int info = 0, error = 0, ooc = 0;
    long left = 0;
    std::string result;
};

bool parse(const std::string& out, Line& l) {
    char result[16] = {};
    return std::sscanf(out.c_str(), "info %d error %d result %15s ooc %d left %ld", &l.info,
                       &l.error, result, &l.ooc, &l.left) == 5 &&
           (l.result = result, true);
}

bool succeeded(const Line& l) {
    return (l.info == 0 || l.info == kNoStatus) && (l.error == 0 || l.error == kNoStatus);
}

// -100 with error untouched, or the solver's shortage (-2, -9) with ARPACK's info cleared.
bool failed_as_documented(const Line& l) {
    if (l.info == -100) return l.error == kNoStatus;
    return (l.error == -2 || l.error == -9) && (l.info == 0 || l.info == kNoStatus);
}

struct Sweep {
    const char* which;
    const char* limit;
};
void PrintTo(const Sweep& s, std::ostream* os) { *os << s.which << " under " << s.limit; }

class UnderAMemoryLimit : public ::testing::TestWithParam<Sweep> {};

TEST_P(UnderAMemoryLimit, NeitherHangsNorCrashesAndFinishesWhereItFits) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's own mappings (shadow, allocator) fail under the limit "
                    "and it ends the process: the Release build runs these";
#endif
    const Sweep& sweep = GetParam();
    const OocFolder folder;  // NSOLVERB_PARDISO_OOC_PATH for the children
    const std::vector<int> headrooms = {16,  32,  64,  96,  128, 144, 160, 176, 192,
                                        208, 224, 240, 256, 288, 320, 384, 512, 2048};
    bool out_of_core_success = false;
    Line widest;
    for (const int mb : headrooms) {
        SCOPED_TRACE(std::string(sweep.which) + ", " + sweep.limit + " limit " +
                     std::to_string(mb) + " MB above the process");
        const Child c = run_capped(sweep.which, sweep.limit, mb);
        ASSERT_TRUE(c.finished) << "still running after " << kTimeout.count() << " s: a hang";
        ASSERT_TRUE(WIFEXITED(c.wait_status))
            << "ended by signal " << (WIFSIGNALED(c.wait_status) ? WTERMSIG(c.wait_status) : 0);
        ASSERT_EQ(WEXITSTATUS(c.wait_status), 0);
        Line l;
        ASSERT_TRUE(parse(c.out, l)) << c.out;
        EXPECT_EQ(l.left, 0) << "out-of-core files left behind";
        if (succeeded(l)) {
            EXPECT_EQ(l.result, "ok");
            out_of_core_success = out_of_core_success || l.ooc == 1;
        } else {
            EXPECT_TRUE(failed_as_documented(l)) << c.out;
        }
        widest = l;
    }
    // far above its needs, every call finishes, in core
    EXPECT_TRUE(succeeded(widest));
    EXPECT_EQ(widest.ooc, 0);
    // the sparse solve has limits at which only a factor in files fits, and finishes there
    if (std::string(sweep.which) == "sparse-solve") {
        EXPECT_TRUE(out_of_core_success);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, UnderAMemoryLimit,
    ::testing::Values(Sweep{"product", "as"}, Sweep{"product", "data"}, Sweep{"dense-solve", "as"},
                      Sweep{"dense-solve", "data"}, Sweep{"sparse-solve", "as"},
                      Sweep{"sparse-solve", "data"}, Sweep{"sparse-eigen", "as"},
                      Sweep{"sparse-eigen", "data"}),
    [](const auto& param) {
        std::string name = std::string(param.param.which) + "_" + param.param.limit;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
