#include "folder_removal.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace nsolverb::platform {
namespace {

// struct linux_dirent64, as getdents64 writes it.
struct DirectoryEntry {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool remove_entry(int folder, const char* name, int depth);

// Removes what the folder open as `fd` holds; false when anything stays. The folder is read
// from its start again after every pass that removed something, so that no entry is missed
// however the file system orders its entries while they go.
bool empty_folder(int fd, int depth) {
    alignas(DirectoryEntry) char buffer[4096];
    for (;;) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return false;
        bool removed = false, stayed = false;
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got < 0) return false;
            if (got == 0) break;
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
                at += entry->reclen;
                if (is_dot_or_dot_dot(entry->name)) continue;
                if (remove_entry(fd, entry->name, depth))
                    removed = true;
                else
                    stayed = true;
            }
        }
        if (!stayed) return true;
        if (!removed) return false;
    }
}

// A file or link goes by unlinkat; a folder is emptied first (never through a link).
bool remove_entry(int folder, const char* name, int depth) {
    if (::unlinkat(folder, name, 0) == 0) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    if (depth >= kMaxFolderDepth) return false;
    const int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return false;
    const bool emptied = empty_folder(child, depth + 1);
    ::close(child);
    return emptied && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool remove_folder(const char* path) noexcept {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // gone already
        return ::unlink(path) == 0;        // a file or a link where the folder was
    }
    const bool emptied = empty_folder(fd, 1);
    ::close(fd);
    return emptied && ::rmdir(path) == 0;
}

}  // namespace nsolverb::platform
