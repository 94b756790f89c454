// Where a factor lives: in memory while MUMPS's estimate fits the in-core limit, otherwise in
// files of a private folder that lives as long as the factor (iparm(60) = 1, automatic).
//
// Environment settings of this layer, read at each factorization:
//   NSOLVERB_PARDISO_OOC_MAX_CORE_SIZE  in-core limit in MB (default: half the physical memory)
//   NSOLVERB_PARDISO_OOC_PATH           folder in which the private folders are made (default:
//                                       the system's temporary folder, TMPDIR or /tmp)
#pragma once

#include <cstdint>
#include <string>

namespace nsolverb::platform {

inline constexpr const char* kOocMaxCoreSizeVariable = "NSOLVERB_PARDISO_OOC_MAX_CORE_SIZE";
inline constexpr const char* kOocPathVariable = "NSOLVERB_PARDISO_OOC_PATH";

// iparm(60): 0 in core, 1 automatic, 2 out of core.
enum class OocMode { kInCore = 0, kAutomatic = 1, kOutOfCore = 2 };

// The in-core limit in MB: the environment's setting when it is a positive whole number,
// otherwise half the physical memory.
std::int64_t ooc_max_core_size_mb();

// Whether a factorization that MUMPS estimates at `estimate_mb` MB in core goes out of core.
bool factor_out_of_core(OocMode mode, std::int64_t estimate_mb);

// A folder of its own (mode 0700, made by mkdtemp) for one factor's files; removed with its
// contents when the object goes.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes the folder in NSOLVERB_PARDISO_OOC_PATH or the temporary folder; false when it
    // cannot be made (or its path is longer than `max_length`).
    bool create(std::size_t max_length);
    void remove() noexcept;
    bool exists() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace nsolverb::platform
