// What the process can still get: the address-space and data-size limits (RLIMIT_AS,
// RLIMIT_DATA) against the sizes the kernel counts for them (VmSize, VmData in
// /proc/self/status), and the system's available memory (MemAvailable in /proc/meminfo).
// Read without the heap, so that it also answers when the heap has run out.
#pragma once

#include <cstdint>

namespace nsolverb::platform {

inline constexpr std::int64_t kNoLimit = INT64_MAX;

struct MemoryHeadroom {
    std::int64_t address_space = kNoLimit;  // RLIMIT_AS - VmSize, bytes (0 when at or over)
    std::int64_t data = kNoLimit;           // RLIMIT_DATA - VmData, bytes
    std::int64_t available = kNoLimit;      // MemAvailable, bytes
    std::int64_t stack_size = 0;            // VmStk: the main thread's stack as mapped now

    // What one more private, writable mapping may take: the smallest of the three.
    std::int64_t mappable() const;
};

// kNoLimit in a field whose limit is not set or whose figure cannot be read.
MemoryHeadroom memory_headroom() noexcept;

// The smaller of address_space and data alone, for the checks made before every call: with
// neither limit set it is kNoLimit at the cost of two getrlimit calls, nothing read.
std::int64_t limit_headroom() noexcept;

}  // namespace nsolverb::platform
