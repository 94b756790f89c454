// The replacement of the global operator new / operator delete family (all the forms that the
// C++ runtime defines), over malloc and free.
#include "countdown_allocator.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace nsolverb::test::countdown {
namespace {

// Holds how many allocations are left up to and including the one that fails; the step from 1 to 0
// is the failure, after which it stays at 0 until armed again.
std::atomic<long> remaining{0};  // 0: not armed
std::atomic<bool> reached{false};
// Goes up only for a successful allocation and down for each non-null release; arming and
// disarming leave it alone, so compare two readings to find what a call left behind.
std::atomic<long> live{0};

// Whether this allocation is the one the countdown fails.
bool fails_now() {
    long left = remaining.load();
    // A failed exchange reloads left, so concurrent threads each take a different count and just
    // one of them sees 1. Armed with 3, successive calls see 3, 2 and 1, and the third fails.
    while (left > 0 && !remaining.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return false;
    reached = true;
    return true;
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (fails_now()) return nullptr;
    // malloc(0) may return null, which would pass for exhausted memory here.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        // posix_memalign need not leave p null when it fails.
        p = nullptr;
    }
    if (p != nullptr) ++live;
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    --live;
    std::free(p);
}

// Throws at once on null, without calling a new-handler.
void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void arm(long k) {
    // Cleared before the countdown starts; the other order could erase a failure that another
    // thread hits straight away.
    reached = false;
    remaining = k;
}

bool disarm() {
    // Stopped first, then the flag is read and cleared in one step.
    remaining = 0;
    return reached.exchange(false);
}

long outstanding() { return live.load(); }

}  // namespace nsolverb::test::countdown

using nsolverb::test::countdown::allocate;
using nsolverb::test::countdown::allocate_or_throw;
using nsolverb::test::countdown::kPlain;
using nsolverb::test::countdown::release;

void* operator new(std::size_t size) { return allocate_or_throw(size, kPlain); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}

// Every form of delete can ignore size and alignment, since free takes memory from both malloc and
// posix_memalign.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
