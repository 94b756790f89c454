// Loading layer: runs the library entry point at load and unload of the shared object, as the
// platform's loader would.
#include <dlfcn.h>

#include "dll_main.hpp"

namespace nsolverb::platform {
namespace {

HINSTANCE this_module() noexcept {
    Dl_info where{};
    if (dladdr(reinterpret_cast<void*>(&this_module), &where) == 0) return nullptr;
    return where.dli_fbase;
}

__attribute__((constructor)) void on_load() noexcept {
    (void)DllMain(this_module(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void on_unload() noexcept {
    (void)DllMain(this_module(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
}  // namespace nsolverb::platform
