#include "scotch_runtime.hpp"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

namespace nsolverb::platform {
namespace {

// The header in front of each block SCOTCH gets inside run_scotch: a link of the call's
// circular list. 16 bytes, so the block keeps malloc's alignment.
struct Block {
    Block* prev;
    Block* next;
};
static_assert(sizeof(Block) == 16, "a block header keeps malloc's 16-byte alignment");

// The running call of this thread (static storage: nothing that longjmp passes over lives in
// an automatic variable).
struct ScotchCall {
    bool active = false;
    bool finished = false;  // fn returned (false: SCOTCH was abandoned)
    std::jmp_buf back;
    Block blocks;  // the list's sentinel
};
thread_local ScotchCall t_call;

void link_block(Block* b) {
    Block& head = t_call.blocks;
    b->next = head.next;
    b->prev = &head;
    head.next->prev = b;
    head.next = b;
}

void unlink_block(Block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
}

[[noreturn]] void abandon() { std::longjmp(t_call.back, 1); }

}  // namespace

bool run_scotch(void (*fn)(void*), void* arg) {
    ScotchCall& call = t_call;
    call.blocks.prev = call.blocks.next = &call.blocks;
    call.finished = false;
    if (setjmp(call.back) == 0) {
        call.active = true;
        fn(arg);
        call.finished = true;
    }
    call.active = false;
    // what SCOTCH still holds: everything when it was abandoned, what it forgot otherwise
    for (Block* b = call.blocks.next; b != &call.blocks;) {
        Block* const next = b->next;
        std::free(b);
        b = next;
    }
    call.blocks.prev = call.blocks.next = &call.blocks;
    return call.finished;
}

}  // namespace nsolverb::platform

using nsolverb::platform::Block;
using nsolverb::platform::t_call;

// SCOTCH's malloc, realloc, free and exit (the names its archive is given when the library is
// linked).
extern "C" void* nsolverb_scotch_malloc(std::size_t size) {
    if (!t_call.active) return std::malloc(size);
    if (size > SIZE_MAX - sizeof(Block)) nsolverb::platform::abandon();
    auto* b = static_cast<Block*>(std::malloc(size + sizeof(Block)));
    if (b == nullptr) nsolverb::platform::abandon();
    nsolverb::platform::link_block(b);
    return b + 1;
}

extern "C" void nsolverb_scotch_free(void* p) {
    if (!t_call.active) return std::free(p);
    if (p == nullptr) return;
    Block* const b = static_cast<Block*>(p) - 1;
    nsolverb::platform::unlink_block(b);
    std::free(b);
}

extern "C" void* nsolverb_scotch_realloc(void* p, std::size_t size) {
    if (!t_call.active) return std::realloc(p, size);
    if (p == nullptr) return nsolverb_scotch_malloc(size);
    if (size == 0) {  // as glibc's realloc: the block is freed
        nsolverb_scotch_free(p);
        return nullptr;
    }
    if (size > SIZE_MAX - sizeof(Block)) nsolverb::platform::abandon();
    Block* const b = static_cast<Block*>(p) - 1;
    nsolverb::platform::unlink_block(b);
    auto* moved = static_cast<Block*>(std::realloc(b, size + sizeof(Block)));
    if (moved == nullptr) {  // b is still SCOTCH's: freed with the rest
        nsolverb::platform::link_block(b);
        nsolverb::platform::abandon();
    }
    nsolverb::platform::link_block(moved);
    return moved + 1;
}

extern "C" [[noreturn]] void nsolverb_scotch_exit(int status) {
    if (t_call.active) nsolverb::platform::abandon();
    std::exit(status);
}
