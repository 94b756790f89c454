/*
 * Turns exit() into a false return by a jump to the innermost call_without_exit on the same
 * thread; outside such a call exit() proceeds as usual.
 */
#include "no_exit.hpp"

#include <csetjmp>

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status);

namespace nsolverb::platform {
namespace {

// Where an exit() of this thread returns to; null outside call_without_exit.
thread_local std::jmp_buf* t_return_point = nullptr;

}  // namespace

bool call_without_exit(void (*fn)(void*), void* arg) {
    std::jmp_buf back;
    // Saved so that calls can nest; not modified after setjmp, it still has its value when longjmp
    // lands here.
    std::jmp_buf* const outer = t_return_point;
    if (setjmp(back) != 0) {
        t_return_point = outer;
        return false;
    }
    t_return_point = &back;
    fn(arg);
    t_return_point = outer;
    return true;
}

}  // namespace nsolverb::platform

extern "C" void __wrap_exit(int status) {
    if (std::jmp_buf* back = nsolverb::platform::t_return_point) std::longjmp(*back, 1);
    __real_exit(status);
}
