// What the process can still get (memory/headroom.hpp), read under limits set in a child
// process, and where a factorization goes for what it needs (pardiso/factor_memory.hpp).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/headroom.hpp"
#include "pardiso/error_table.hpp"
#include "pardiso/factor_memory.hpp"

namespace {

using namespace nsolverb::platform;
constexpr std::int64_t kMB = std::int64_t{1} << 20;

// Finds the line of /proc/self/status that starts with key and turns its kB figure into bytes. The
// key carries its colon, so atoll starts past the separator behind it and stops at the unit: 5000
// kB gives 5120000. If no line matches, the result is -1024, not zero.
std::int64_t status_bytes(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    std::int64_t kb = -1;
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atoll(line + std::strlen(key) + 1);
    if (f != nullptr) std::fclose(f);
    return kb * 1024;
}

// Runs `check` in a child process (the limit stays there); true when it passed.
template <class Check>
bool in_child(Check check) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and the flush of stdio buffers copied from the parent, so the
    // test runner's pending output is not printed twice.
    if (pid == 0) _exit(check() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as a failed check.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The 8 MB either way absorbs what the process itself maps between reading its size and taking the
// headroom.
bool near(std::int64_t value, std::int64_t expected) {
    return value > expected - 8 * kMB && value < expected + 8 * kMB;
}

TEST(MemoryHeadroom, NoLimitLeavesTheSystemsAvailableMemory) {
    const MemoryHeadroom h = memory_headroom();
    // Holds only where the tests are started without address-space or data limits; with neither
    // set, system memory alone decides what is mappable.
    EXPECT_EQ(h.address_space, kNoLimit);
    EXPECT_EQ(h.data, kNoLimit);
    EXPECT_GT(h.available, 0);
    EXPECT_EQ(h.mappable(), h.available);
    EXPECT_GT(h.stack_size, 0);
}

TEST(MemoryHeadroom, EachLimitCountsAgainstItsOwnSize) {
    struct Case {
        int resource;
        const char* size;
        std::int64_t MemoryHeadroom::*field;
    };
    for (const Case c : {Case{RLIMIT_AS, "VmSize:", &MemoryHeadroom::address_space},
                         Case{RLIMIT_DATA, "VmData:", &MemoryHeadroom::data}}) {
        SCOPED_TRACE(c.size);
        EXPECT_TRUE(in_child([c] {
            // 300 MB above what is counted now; then 200 MB of it mapped
            rlimit l{};
            // Reading the limit first keeps the hard limit; only the soft one is changed.
            getrlimit(c.resource, &l);
            l.rlim_cur = static_cast<rlim_t>(status_bytes(c.size) + 300 * kMB);
            if (setrlimit(c.resource, &l) != 0) return false;
            const MemoryHeadroom before = memory_headroom();
            // A private writable mapping counts in both VmSize and VmData before any page is
            // touched, so either headroom drops from 300 to 100 MB. Nothing unmaps it: the child
            // exits.
            void* p = mmap(nullptr, 200 * kMB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
            const MemoryHeadroom after = memory_headroom();
            return p != MAP_FAILED && near(before.*c.field, 300 * kMB) &&
                   near(after.*c.field, 100 * kMB) && after.mappable() <= after.*c.field;
        }));
    }
}

TEST(FactorMemory, PlacementFollowsTheSwitchAndWhatFits) {
    const FactorEstimate e{.in_core_mb = 400, .out_of_core_mb = 100, .analysis_percent = 20};
    const std::int64_t in_core = factor_bytes(e, false, 20), files = factor_bytes(e, true, 20);
    EXPECT_GT(in_core, 400 * kMB);  // with its margin
    EXPECT_GT(files, 100 * kMB);
    EXPECT_LT(files, in_core);
    // a repeat with twice the relaxation needs more
    EXPECT_GT(factor_bytes(e, false, 40), in_core);
    struct Case {
        OocMode mode;
        std::int64_t mappable;
        FactorPlace place;
    };
    // Exactly the needed bytes still fit and one byte less does not. In automatic mode that byte
    // moves the factor to files, which works because files is less than in_core, as checked above.
    for (const Case c : {
             Case{OocMode::kInCore, in_core, FactorPlace::kInCore},
             Case{OocMode::kInCore, in_core - 1, FactorPlace::kTooLarge},
             Case{OocMode::kOutOfCore, files, FactorPlace::kOutOfCore},
             Case{OocMode::kOutOfCore, files - 1, FactorPlace::kTooLarge},
             Case{OocMode::kAutomatic, in_core, FactorPlace::kInCore},
             Case{OocMode::kAutomatic, in_core - 1, FactorPlace::kOutOfCore},
             Case{OocMode::kAutomatic, files - 1, FactorPlace::kTooLarge},
         }) {
        EXPECT_EQ(place_factor(c.mode, e, 20, c.mappable), c.place)
            << "mode " << static_cast<int>(c.mode) << ", " << c.mappable << " bytes";
    }
    EXPECT_EQ(factor_shortage_error(OocMode::kOutOfCore), pardiso_error::kNotEnoughMemoryOutOfCore);
    EXPECT_EQ(factor_shortage_error(OocMode::kAutomatic), pardiso_error::kNotEnoughMemory);
}

}  // namespace
