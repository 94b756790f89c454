// Example host: loads libNSolverB by name and runs every job on built-in problems.
//   nsolverb-host [path/to/libNSolverB.so] [--mtx K.mtx M.mtx]
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "api.hpp"

namespace host {

// Seconds on a monotonic clock with an arbitrary zero, so only the difference of two calls means
// anything.
double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

namespace {

Options parse(int argc, char** argv) {
    Options o;
    o.library = "libNSolverB.so";
    for (int i = 1; i < argc; ++i) {
        // The bound guarantees that both file names exist; the increments below consume them, so
        // the loop does not take them for library paths.
        if (std::strcmp(argv[i], "--mtx") == 0 && i + 2 < argc) {
            o.stiffness_file = argv[++i];
            o.mass_file = argv[++i];
        } else {
            o.library = argv[i];
        }
    }
    return o;
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
    const host::Options options = host::parse(argc, argv);
    // RTLD_NOW binds undefined functions here, so an unresolved one fails the load instead of a
    // later call.
    void* lib = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", options.library.c_str(), dlerror());
        return 2;
    }
    host::Api api;
    if (!host::load(lib, api)) return 2;

    // The non-short-circuit &= lets later groups run after a failed one.
    bool ok = true;
    ok &= host::run_dense_jobs(api);
    ok &= host::run_sparse_solve_jobs(api);
    ok &= host::run_dense_eigen_jobs(api);
    ok &= host::run_complex_eigen_jobs(api);
    ok &= host::run_eigen_jobs(api, options);

    // The pointers in api dangle from here on.
    dlclose(lib);
    std::printf("\n%s\n", ok ? "all jobs passed their checks" : "SOME JOBS FAILED THEIR CHECKS");
    return ok ? 0 : 1;
}
