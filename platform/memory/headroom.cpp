/*
 * Works out how much memory the process can still take by setting its resource limits against
 * figures read from /proc. Each figure goes from a stack buffer through a small line parser to a
 * subtraction that treats an unset limit or an unreadable figure as no limit. Nothing is shared or
 * cached, so each answer describes only the moment of the call.
 */
#include "headroom.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace nsolverb::platform {
namespace {

// The text of a small /proc file in a fixed buffer; an empty string when it cannot be read.
template <std::size_t N>
const char* read_proc_file(const char* path, char (&buffer)[N]) {
    buffer[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return buffer;
    std::size_t used = 0;
    // Loops because one read may return only part of the file; the last byte is kept for the
    // terminator, and longer text is cut off.
    while (used + 1 < N) {
        const ssize_t got = ::read(fd, buffer + used, N - 1 - used);
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer[used] = '\0';
    return buffer;
}

// The value of the line "key: <number> kB" in bytes, or -1.
std::int64_t field_bytes(const char* text, const char* key) {
    const std::size_t key_length = std::strlen(key);
    for (const char* line = text; *line != '\0';) {
        // The colon check keeps a key from matching a longer name that begins with it.
        if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
            std::int64_t kb = 0;
            const char* p = line + key_length + 1;
            while (*p == ' ' || *p == '\t') ++p;
            if (*p < '0' || *p > '9') return -1;
            for (; *p >= '0' && *p <= '9'; ++p) kb = kb * 10 + (*p - '0');
            // "VmSize:   2048 kB" gives 2048 * 1024 = 2097152.
            return kb * 1024;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr) break;
        line = next + 1;
    }
    return -1;
}

std::int64_t limit_bytes(int resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoLimit;
    // A larger value would turn negative in the signed cast below.
    if (limit.rlim_cur > static_cast<rlim_t>(kNoLimit)) return kNoLimit;
    return static_cast<std::int64_t>(limit.rlim_cur);
}

std::int64_t left_under(std::int64_t limit, std::int64_t used) {
    if (limit == kNoLimit || used < 0) return kNoLimit;
    // Lowering a limit below current use is possible: limit 100 with 150 used gives 0, not -50.
    return std::max<std::int64_t>(limit - used, 0);
}

}  // namespace

std::int64_t limit_headroom() noexcept {
    const std::int64_t as = limit_bytes(RLIMIT_AS), data = limit_bytes(RLIMIT_DATA);
    if (as == kNoLimit && data == kNoLimit) return kNoLimit;
    char status[8192];
    read_proc_file("/proc/self/status", status);
    return std::min(left_under(as, field_bytes(status, "VmSize")),
                    left_under(data, field_bytes(status, "VmData")));
}

std::int64_t MemoryHeadroom::mappable() const { return std::min({address_space, data, available}); }

MemoryHeadroom memory_headroom() noexcept {
    MemoryHeadroom h;
    char status[8192];
    read_proc_file("/proc/self/status", status);
    h.address_space = left_under(limit_bytes(RLIMIT_AS), field_bytes(status, "VmSize"));
    h.data = left_under(limit_bytes(RLIMIT_DATA), field_bytes(status, "VmData"));
    // An unreadable figure (-1) counts as no stack mapped.
    h.stack_size = std::max<std::int64_t>(field_bytes(status, "VmStk"), 0);
    char meminfo[8192];
    read_proc_file("/proc/meminfo", meminfo);
    const std::int64_t available = field_bytes(meminfo, "MemAvailable");
    if (available >= 0) h.available = available;
    return h;
}

}  // namespace nsolverb::platform
