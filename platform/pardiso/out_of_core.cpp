/*
 * Decides whether a factor goes to disk and manages the folder for its files. The limit comes from
 * the environment or from physical memory, and is consulted only in automatic mode. PrivateFolder
 * takes a non-empty path_ to mean that it owns a folder: create sets it last, remove clears it.
 */
#include "out_of_core.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "folder_removal.hpp"

namespace nsolverb::platform {

std::int64_t ooc_max_core_size_mb() {
    if (const char* value = std::getenv(kOocMaxCoreSizeVariable)) {
        char* end = nullptr;
        errno = 0;
        const long long mb = std::strtoll(value, &end, 10);
        // The whole text must be a number: 12x, 0 or a value beyond long long falls through to the
        // memory-based limit.
        if (errno == 0 && end != value && *end == '\0' && mb > 0) return mb;
    }
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 2000;  // unknown memory: MKL's own default
    // Halved before multiplying, which keeps the product smaller: 4194304 pages of 4096 bytes give
    // 8192 MB.
    return std::int64_t{pages} / 2 * page_size / (1024 * 1024);
}

bool factor_out_of_core(OocMode mode, std::int64_t estimate_mb) {
    switch (mode) {
        case OocMode::kInCore: return false;
        case OocMode::kOutOfCore: return true;
        case OocMode::kAutomatic: break;
    }
    return estimate_mb > ooc_max_core_size_mb();
}

bool PrivateFolder::create(std::size_t max_length) {
    remove();
    std::string base;
    if (const char* path = std::getenv(kOocPathVariable); path != nullptr && *path != '\0') {
        base = path;
    } else {
        std::error_code ec;
        base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty()) base = "/tmp";
    }
    std::string pattern = base + "/nsolverb-pardiso-XXXXXX";
    if (pattern.size() > max_length) return false;
    // Room for the name before the folder exists: once it does, nothing may fail any more.
    path_.reserve(pattern.size());
    if (mkdtemp(pattern.data()) == nullptr) return false;
    // mkdtemp has replaced the X's within pattern, so its length still fits the reserve.
    path_.assign(pattern);
    return true;
}

void PrivateFolder::remove() noexcept {
    if (path_.empty()) return;
    remove_folder(path_.c_str());
    path_.clear();
}

}  // namespace nsolverb::platform
