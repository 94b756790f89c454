// The streams of the library's SuiteSparse copies: the build renames their references to
// libc's stdout and stderr (which position-independent executable code cannot reach from a
// shared library) to these two, which hold libc's own streams. CHOLMOD prints nothing here
// (Common->print = 0); should some path print, it goes where libc's would.
#include <cstdio>

extern "C" {
__attribute__((visibility("hidden"))) std::FILE* nsolverb_suitesparse_stdout = stdout;
__attribute__((visibility("hidden"))) std::FILE* nsolverb_suitesparse_stderr = stderr;
}
