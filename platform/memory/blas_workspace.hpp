// The memory that OpenBLAS takes for itself while the library works, made sure of before the
// work starts (OpenBLAS 0.3.21, pthreads build, as Debian ships it).
//
// OpenBLAS keeps a process-wide pool of work buffers (128 MiB of address space each on
// x86-64). Each of its threads takes one for good when it starts (a few milliseconds after
// the library loads, or after the threads were stopped, as its fork handler does before every
// fork); a calling thread takes a free one for every level-2/3 routine and LAPACK driver. When
// none is free a new one is mapped, and when that mapping fails OpenBLAS tries again, for
// ever: under an address-space or data-size limit a BLAS call would hang. A thread that
// cannot be created makes OpenBLAS raise SIGINT. Its LU factorization also wants about 3 MiB
// of stack, which the main thread's stack only gets by growing, and under an address-space
// limit that growth ends in SIGSEGV.
//
// A BlasWorkspace, held for the length of one call, settles all of this before anything
// runs. The pool must hold a buffer for every BLAS thread and one for every call that holds a
// BlasWorkspace, and the buffers it holds are known by their addresses: when it may hold
// fewer, the missing ones are checked to fit in what the process can still map and are made
// now (OpenBLAS maps them; they go back to the pool at once). The buffers of running threads
// cannot be seen: the first time, the threads are stopped (their buffers come back to the
// pool), and started again once the pool is full, which also covers threads stopped by a
// fork; their stacks are checked to fit too. On the main thread the stack is grown to
// kStackReserve. Under a limit, kBlasCallReserve must be left besides, at every call. When
// anything cannot be had, ready() is false, nothing has been mapped or started, and the call
// must not reach the BLAS.
//
// One call holds at most one buffer at a time (its routines run one after the other), unless it
// runs a team of threads that each call the BLAS: a BlasTeamWorkspace, held inside the call's
// BlasWorkspace for as long as the team runs, makes sure of a buffer for each of the team's
// other threads in the same way (and of their stacks and heap reserves), as many as fit: the
// team then runs on that many threads besides the caller, or on the caller alone. Like every
// buffer of the pool, those stay mapped for the life of the process. Scopes
// nest: inside an outer one on the same thread, an inner one repeats the outer one's answer.
// The threads are stopped only when no other call holds a BlasWorkspace: the library relies
// on being the only user of its OpenBLAS.
#pragma once

#include <cstdint>

namespace nsolverb::platform {

// The size of one OpenBLAS work buffer, with the page that its malloc fallback adds.
inline constexpr std::int64_t kBlasBufferBytes = (std::int64_t{32} << 22) + 4096;
// The stack the main thread keeps mapped while a call runs (bounded by RLIMIT_STACK).
inline constexpr std::int64_t kStackReserve = std::int64_t{4} << 20;
// What OpenBLAS takes from the heap for one routine, beside its buffer (a threaded level-3
// routine's job table is 512 KiB; when that allocation fails, OpenBLAS exits the process).
inline constexpr std::int64_t kBlasCallReserve = std::int64_t{4} << 20;

class BlasWorkspace {
public:
    BlasWorkspace() noexcept;
    ~BlasWorkspace();
    BlasWorkspace(const BlasWorkspace&) = delete;
    BlasWorkspace& operator=(const BlasWorkspace&) = delete;

    bool ready() const { return ready_; }

private:
    bool settle() noexcept;

    bool outermost_ = false;
    bool ready_ = false;
};

class BlasTeamWorkspace {
public:
    // Room for up to `wanted` more concurrent callers of the BLAS (threads besides the calling
    // one, whose BlasWorkspace must be ready). No BLAS call is made.
    explicit BlasTeamWorkspace(int wanted) noexcept;
    ~BlasTeamWorkspace();
    BlasTeamWorkspace(const BlasTeamWorkspace&) = delete;
    BlasTeamWorkspace& operator=(const BlasTeamWorkspace&) = delete;

    // How many were made sure of (0 to wanted): the team's threads besides the caller.
    int callers() const { return callers_; }

private:
    int callers_ = 0;
};

}  // namespace nsolverb::platform
