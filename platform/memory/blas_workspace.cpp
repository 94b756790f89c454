#include "blas_workspace.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "headroom.hpp"

// OpenBLAS's own pool (driver/others/memory.c) and thread server (blas_server.c), exported by
// the library.
extern "C" {
void* blas_memory_alloc(int procpos);
void blas_memory_free(void* buffer);
int blas_thread_init(void);
int blas_thread_shutdown_(void);
extern int blas_server_avail;  // 0: the BLAS threads are not running
extern int blas_num_threads;   // threads of the server, the caller's own included
}

namespace nsolverb::platform {
namespace {

std::mutex& pool_lock() {
    static std::mutex lock;
    return lock;
}
int calls_holding = 0;  // BlasWorkspace scopes that count on a buffer of the pool

// The buffers the pool is known to hold: their addresses, as blas_memory_alloc returned them
// (OpenBLAS unmaps none before the process ends). Beyond kTracked, no more are tracked and a
// call goes ahead on the headroom check alone.
constexpr int kTracked = 256;
void* known_buffers[kTracked];
int known_count = 0;

bool main_stack_grown = false;  // the stack mapping never shrinks: once is enough

// The threads inside an outermost scope, with its answer, for the scopes nested in them. A
// table rather than thread-local storage: in a library loaded by dlopen that would take the
// heap at a thread's first call, and glibc ends the process when it cannot.
struct OuterScope {
    pthread_t thread;
    bool ready;
};
OuterScope outer_scopes[kTracked];
int outer_count = 0;

OuterScope* outer_scope_of_this_thread() {
    const pthread_t self = ::pthread_self();
    for (int i = 0; i < outer_count; ++i)
        if (::pthread_equal(outer_scopes[i].thread, self)) return &outer_scopes[i];
    return nullptr;
}

bool on_main_thread() { return ::gettid() == ::getpid(); }

// How far the main thread's stack must still grow to reach kStackReserve (0 elsewhere: a
// thread's stack is mapped whole when the thread starts).
std::int64_t stack_growth(const MemoryHeadroom& h) {
    if (!on_main_thread()) return 0;
    std::int64_t target = kStackReserve;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        target = std::min<std::int64_t>(
            target, static_cast<std::int64_t>(limit.rlim_cur) - (std::int64_t{256} << 10));
    return std::max<std::int64_t>(target - h.stack_size, 0);
}

// Grows the stack below this frame by `bytes`, page by page from the top, then gives the
// pages back: the mapping stays, so that later frames need no growth, but not the memory.
[[gnu::noinline]] void grow_stack(std::size_t bytes) {
    auto* frame = static_cast<volatile char*>(__builtin_alloca(bytes));
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (std::size_t top = bytes; top > 0; top = top > page ? top - page : 0) frame[top - 1] = 0;
    const auto first = reinterpret_cast<std::uintptr_t>(frame);
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The stack of one BLAS thread, with its guard page.
std::int64_t thread_stack_bytes() {
    std::size_t stack = std::size_t{8} << 20;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) == 0) {
        ::pthread_attr_getstacksize(&attr, &stack);
        ::pthread_attr_destroy(&attr);
    }
    return static_cast<std::int64_t>(stack) + 4096;
}

// Whether a buffer of OpenBLAS's size can be mapped now, as OpenBLAS maps it.
bool buffer_mappable() {
    const auto bytes = static_cast<std::size_t>(kBlasBufferBytes);
    void* probe =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, bytes);
    return true;
}

// Starts the BLAS threads with every signal blocked, so that none of the host's signals is
// ever delivered to them (a thread starts with its creator's mask; the caller's own mask is
// as it was afterwards).
void start_threads() {
    sigset_t all, callers;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &callers);
    blas_thread_init();
    ::pthread_sigmask(SIG_SETMASK, &callers, nullptr);
}

bool known(void* buffer) {
    return std::find(known_buffers, known_buffers + known_count, buffer) !=
           known_buffers + known_count;
}

// Takes buffers from the pool, holding each, until `wanted` are known, then gives them all
// back. Each one taken is a free one (known or not) or one that OpenBLAS maps now, so that at
// most wanted - known_count are mapped.
void fill_pool(int wanted) {
    void* held[2 * kTracked];
    int taken = 0;
    while (known_count < wanted && taken < 2 * kTracked) {
        void* buffer = blas_memory_alloc(1);
        if (buffer == nullptr) break;  // the pool's table is full: OpenBLAS's own limit
        held[taken++] = buffer;
        if (!known(buffer)) known_buffers[known_count++] = buffer;
    }
    for (int i = 0; i < taken; ++i) blas_memory_free(held[i]);
}

}  // namespace

BlasWorkspace::BlasWorkspace() noexcept {
    const std::lock_guard lock(pool_lock());
    if (const OuterScope* outer = outer_scope_of_this_thread()) {
        ready_ = outer->ready;
        return;
    }
    outermost_ = true;
    ready_ = settle();
    if (outer_count < kTracked) outer_scopes[outer_count++] = {::pthread_self(), ready_};
}

// Called with the pool's lock held.
bool BlasWorkspace::settle() noexcept {
    // A buffer for every BLAS thread and for every call, this one included.
    const int workers = std::max(blas_num_threads - 1, 0);
    const int wanted = std::min(workers + calls_holding + 1, kTracked);
    const bool threads_stopped = workers > 0 && blas_server_avail == 0;
    const bool needs_buffer = known_count < wanted;
    const bool needs_stack = !main_stack_grown && on_main_thread();
    if (!needs_buffer && !needs_stack && !threads_stopped) {
        if (limit_headroom() < kBlasCallReserve) return false;
        ++calls_holding;
        return true;
    }
    // The buffers of running threads cannot be seen: they are stopped first (which gives
    // their buffers back to the pool) when no other call needs them, and started again after.
    const bool restart = threads_stopped || (needs_buffer && workers > 0 && calls_holding == 0);
    const MemoryHeadroom h = memory_headroom();
    const std::int64_t stack = stack_growth(h);
    // At most this many are mapped: stopped threads have given their buffers back to the pool.
    const int missing = wanted - std::max(known_count, restart ? workers : 0);
    const std::int64_t buffers = needs_buffer ? std::max(missing, 0) * kBlasBufferBytes : 0;
    const std::int64_t threads = restart ? workers * thread_stack_bytes() : 0;
    const std::int64_t heap = buffers + threads + kBlasCallReserve;
    bool ok = h.address_space >= heap + stack && h.data >= heap;
    if (ok && buffers > 0) ok = buffer_mappable();
    if (ok) {
        if (restart && !threads_stopped) blas_thread_shutdown_();
        if (needs_buffer) fill_pool(wanted);
        if (restart) start_threads();  // they take their buffers from the pool
        if (needs_stack) {
            if (stack > 0) grow_stack(static_cast<std::size_t>(stack));
            main_stack_grown = true;
        }
        ++calls_holding;
    }
    return ok;
}

BlasTeamWorkspace::BlasTeamWorkspace(int wanted) noexcept {
    if (wanted <= 0) return;
    const std::lock_guard lock(pool_lock());
    const int workers = std::max(blas_num_threads - 1, 0);
    const MemoryHeadroom h = memory_headroom();
    // The threads' buffers are known (the call's own BlasWorkspace saw to it), so every buffer
    // missing is mapped now; the most callers whose buffers, stacks and reserves fit.
    for (int extra = std::min(wanted, kTracked); extra > 0; --extra) {
        const int want = workers + calls_holding + extra;
        if (want > kTracked) continue;
        const int missing = std::max(want - known_count, 0);
        const std::int64_t heap = missing * kBlasBufferBytes +
                                  extra * (thread_stack_bytes() + kBlasCallReserve) +
                                  kBlasCallReserve;
        if (h.address_space < heap || h.data < heap) continue;
        if (missing > 0) {
            if (!buffer_mappable()) continue;
            fill_pool(want);
            if (known_count < want) continue;  // OpenBLAS's table is full
        }
        calls_holding += extra;
        callers_ = extra;
        return;
    }
}

BlasTeamWorkspace::~BlasTeamWorkspace() {
    if (callers_ == 0) return;
    const std::lock_guard lock(pool_lock());
    calls_holding -= callers_;
}

BlasWorkspace::~BlasWorkspace() {
    if (!outermost_) return;
    const std::lock_guard lock(pool_lock());
    if (ready_) --calls_holding;
    if (OuterScope* outer = outer_scope_of_this_thread()) *outer = outer_scopes[--outer_count];
}

}  // namespace nsolverb::platform
