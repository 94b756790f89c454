// The few Windows types that the library entry point's signature uses, defined for this
// platform. Only what DllMain needs.
#pragma once

namespace nsolverb::platform {
using BOOL = int;
using DWORD = unsigned long;
using LPVOID = void*;
using HINSTANCE = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;
}  // namespace nsolverb::platform
