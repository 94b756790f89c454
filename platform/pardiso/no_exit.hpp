// A call of exit() inside C code of the numerical libraries, turned into a return.
//
// The library is linked with -Wl,--wrap=exit: every exit() of the code linked into it (the
// static archives included) goes to __wrap_exit first, which ends the process as exit() does
// unless the calling thread is inside call_without_exit.
#pragma once

namespace nsolverb::platform {

// Runs fn(arg) on this thread. When fn calls exit(), control comes back here (by longjmp)
// and the result is false; otherwise true. fn must be C code: nothing between this call
// and the exit() may need unwinding (no C++ frames with destructors). What fn had allocated
// before it called exit() is lost.
bool call_without_exit(void (*fn)(void*), void* arg);

}  // namespace nsolverb::platform
