// SCOTCH's memory and exit(), owned by the call that runs SCOTCH.
//
// The library's copy of SCOTCH is its static archive with malloc, realloc, free and exit
// renamed to the nsolverb_scotch_* functions of scotch_runtime.cpp (CMakeLists.txt: objcopy
// --redefine-sym). Inside run_scotch every block SCOTCH allocates is recorded on the calling
// thread; when an allocation fails, or SCOTCH calls exit() (its strategy scanner does when it
// finds no memory), SCOTCH is abandoned on the spot (longjmp back into run_scotch) and every
// block it still holds is freed. No SCOTCH code runs after a failed allocation: SCOTCH 7.0.3
// does not survive its own (its coarsening goes on with the array it could not get). Blocks
// that SCOTCH forgets to free on a normal return are freed too. Outside run_scotch the
// functions are plain malloc, realloc, free and exit.
#pragma once

namespace nsolverb::platform {

// Runs fn(arg), which calls SCOTCH, on this thread. Returns false when SCOTCH was abandoned (an
// allocation failed or it called exit()). fn must be C code, or C++ without anything to
// unwind: no destructors between here and SCOTCH, no locks held. Not reentrant: fn does not
// call run_scotch.
bool run_scotch(void (*fn)(void*), void* arg);

}  // namespace nsolverb::platform
