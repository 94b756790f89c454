// A host that loads the library, then another program's OpenBLAS and ARPACK with RTLD_GLOBAL
// (as a plug-in loader may), so that their symbols come first in every later lookup. The
// library must still call its own copies: every entry point gives correct results, and the
// host's own Lanczos iteration through that ARPACK, interrupted half-way by SolveARPACKReal,
// ends as it does uninterrupted.
//   isolation_global_load_host path/to/libNSolverB.so
#include <dlfcn.h>

#include <cstdio>

#include "entry_point_suite.hpp"
#include "host_lanczos.hpp"

namespace {

void* load_global(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) std::fprintf(stderr, "cannot load %s: %s\n", name, dlerror());
    return library;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace nsolverb::isolation;
    fail_unless_main_finishes();
    const EntryPoints api = load_library(argv[1]);
    void* openblas = load_global("libopenblas.so.0");
    void* arpack = load_global("libarpack.so.2");
    if (openblas == nullptr || arpack == nullptr) return 2;
    const auto saupd = reinterpret_cast<Dsaupd>(dlsym(arpack, "dsaupd_"));
    const auto seupd = reinterpret_cast<Dseupd>(dlsym(arpack, "dseupd_"));
    if (saupd == nullptr || seupd == nullptr) return 2;

    bool ok = run_every_entry_point(api);
    ok &= run_interrupted_lanczos(api, saupd, seupd);
    return finish(ok);
}
