// Removal of a folder with everything in it, without the heap: the folder's own descriptor,
// the kernel's directory entries read into a fixed buffer, unlinkat on each. It serves the
// failure paths, where the heap may be exhausted.
#pragma once

namespace nsolverb::platform {

inline constexpr int kMaxFolderDepth = 8;

// Removes `path` and what it holds (folders inside included, to a depth of kMaxFolderDepth);
// symbolic links are removed, never followed. true when nothing stays.
bool remove_folder(const char* path) noexcept;

}  // namespace nsolverb::platform
