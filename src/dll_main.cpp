#include "loading/dll_main.hpp"

namespace nsolverb {

// Reads none of its arguments and sets up nothing: every job is one self-contained call.
platform::BOOL DllMain(platform::HINSTANCE /*module*/, platform::DWORD /*reason*/,
                       platform::LPVOID /*reserved*/) noexcept {
    return platform::TRUE;
}

}  // namespace nsolverb
