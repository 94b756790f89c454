// The library's load-time entry point, run by the loading layer with the process-attach reason
// when the shared library is loaded and with the process-detach reason when it is unloaded.
#pragma once

#include "windows_types.hpp"

namespace nsolverb {
platform::BOOL DllMain(platform::HINSTANCE module, platform::DWORD reason,
                       platform::LPVOID reserved) noexcept;
}
