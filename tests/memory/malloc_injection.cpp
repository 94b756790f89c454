// Fails the k-th malloc of the whole process (the numerical libraries' included) during one
// entry-point call, for k = 1, 2, ... until a call no longer reaches its countdown, each in a
// child process, and tells for each point where the failing allocation was made and how the
// call ended. It shows which allocation failures the numerical libraries do not survive.
//
//   nsolverb_malloc_injection [sparse-solve|sparse-eigen] [--all | --point K]
//
// sparse-solve: NIVUpardiso, hexahedra 12 x 12 x 11, factor in files (in-core limit 1 MB);
// sparse-eigen: SolveARPACKReal on the same pencil. One line per point that did not end with
// a status (--all: every point): the allocating function, MUMPS's job (ana, fac, sol, end,
// ini) when inside MUMPS, the size asked for, the outcome; then a summary by library and
// outcome. --point K runs point K alone and prints the call stack of its failing allocation.
// Exit status 0 when every point that did not end with a status failed inside a numerical
// library and none that did left files behind; 1 otherwise (a failure in the library's own
// code or the runtime under it, or a hang).
//
// malloc, calloc, realloc, free and the aligned forms are replaced here (over glibc's
// __libc_* functions); the AddressSanitizer build, which owns malloc, does not build this.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hex_grid.hpp"
#include "nsolverb.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> remaining{0};  // 0: not armed
int report_fd = -1;              // where the failing allocation's call stack goes

bool fails_now(std::size_t size) {
    long left = remaining.load(std::memory_order_relaxed);
    while (left > 0 && !remaining.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return false;
    char line[48];  // the size first, then the stack
    const int length = std::snprintf(line, sizeof line, "%zu\n", size);
    if (write(report_fd, line, static_cast<std::size_t>(length)) < 0) return true;
    void* frames[64];
    const int depth = backtrace(frames, 64);  // loaded before arming: takes no memory now
    backtrace_symbols_fd(frames, depth, report_fd);
    return true;
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return fails_now(size) ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) {
    return fails_now(count * size) ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    return fails_now(size) ? nullptr : __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
    return fails_now(size) ? nullptr : __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

using Vec = std::vector<double>;

struct Problem {
    nsolverb::models::SymmetricPencil p;
    Vec a;
};

// The call of one point, in the child, with the countdown armed at k for the call alone; its
// statuses go to fd as "info I error E".
void call(const std::string& which, const Problem& pr, long k, int fd) {
    const auto& p = pr.p;
    int info = 4711, error = 4711;
    const int nrhs = 1, nev = 3, ncv = 12;
    const double sigma = 0.0;
    const Vec b(static_cast<std::size_t>(p.n), 1.0);
    Vec x(b.size(), 0.0), d(nev), z(static_cast<std::size_t>(p.n) * nev);
    remaining = k;
    if (which == "sparse-solve") {
        NIVUpardiso(&p.n, pr.a.data(), p.ia.data(), p.ja.data(), &nrhs, b.data(), x.data(), &error);
    } else {
        SolveARPACKReal(&nev, &p.n, p.M.data(), p.ia.data(), p.ja.data(), p.K.data(), p.ia.data(),
                        p.ja.data(), &info, &error, &ncv, &sigma, d.data(), z.data());
    }
    remaining = 0;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "info %d error %d\n", info, error);
    if (write(fd, line, static_cast<std::size_t>(length)) < 0) _exit(3);
}

struct Point {
    bool reached = false;  // the countdown came to this point
    std::string outcome;   // "status ..." or how the process ended
    bool ended_with_status = false;
    std::string site;  // library (function) of the innermost frame outside the runtime
    std::string library;
    std::string stack;     // the failing allocation's call stack
    std::size_t size = 0;  // of the failing allocation
    std::string phase;     // MUMPS's job at the time, when in MUMPS
};

// The library carries its numerical libraries inside it (private static copies), so the
// object a frame lies in does not tell whose code it is: the function does. The library's whole
// symbol table (local symbols included), by address, read with nm before the first point.
struct Symbols {
    std::uintptr_t base = 0;  // where the library is loaded
    std::string file;         // its file name as the call stacks give it
    std::vector<std::pair<std::uintptr_t, std::string>> functions;  // offset, demangled name

    void load() {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&NIVUpardiso), &info) == 0) return;
        base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        file = std::filesystem::path(info.dli_fname).filename().string();
        const std::string command = std::string("nm -C --defined-only '") + info.dli_fname + "'";
        FILE* nm = popen(command.c_str(), "r");
        if (nm == nullptr) return;
        char line[4096];
        while (std::fgets(line, sizeof line, nm) != nullptr) {
            char* end = nullptr;
            const unsigned long long offset = std::strtoull(line, &end, 16);
            if (end == line || end[0] != ' ' || std::strchr("tTwW", end[1]) == nullptr) continue;
            std::string name(end + 3);
            if (!name.empty() && name.back() == '\n') name.pop_back();
            functions.emplace_back(static_cast<std::uintptr_t>(offset), name);
        }
        pclose(nm);
        std::sort(functions.begin(), functions.end());
    }

    // The function at an absolute address inside the library ("" when unknown).
    std::string function_at(std::uintptr_t address) const {
        if (address < base) return {};
        const std::uintptr_t offset = address - base;
        auto it = std::upper_bound(functions.begin(), functions.end(), offset,
                                   [](std::uintptr_t o, const auto& f) { return o < f.first; });
        return it == functions.begin() ? std::string() : std::prev(it)->second;
    }
};
Symbols symbols;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Whose code a function of the library is: the library's own (its namespace and its ten entry
// points), the C++ library's templates that its code instantiated (passed over, like the
// runtimes), or one of the numerical libraries it carries.
enum class Owner { kOwn, kRuntime, kNumerical };
Owner owner_of(const std::string& function) {
    if (starts_with(function, "nsolverb::")) return Owner::kOwn;
    for (const char* entry :
         {"matrixmatrix", "SolveGeneralLinear", "NIVUpardiso", "NIVUpardisoUnsym",
          "SolveARPACKReal", "SolveARPACKRealBuckling", "SolveARPACKRealDense",
          "SolveARPACKComplex", "SolveLAPACKReal", "NIVUeigencomplex"})
        if (function == entry) return Owner::kOwn;
    if (starts_with(function, "std::") || starts_with(function, "__gnu_cxx::") ||
        starts_with(function, "operator new") || starts_with(function, "void std::") ||
        function.empty())
        return Owner::kRuntime;
    return Owner::kNumerical;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// The innermost frame that is not the allocator (this program, libc, the C++ and Fortran
// runtimes' allocation entry points, the C++ library's templates): "owner (function)".
void locate(const std::string& report, Point& point) {
    const std::size_t first = report.find('\n');
    point.size = std::strtoull(report.c_str(), nullptr, 10);
    const std::string stack = first == std::string::npos ? "" : report.substr(first + 1);
    for (const char* job : {"ana_driver", "fac_driver", "solve_driver", "end_driver", "ini_driver"})
        if (stack.find(job) != std::string::npos) point.phase = std::string(job, 3);
    std::size_t at = 0;
    int frame = 0;
    while (at < stack.size()) {
        const std::size_t end = stack.find('\n', at);
        const std::string line = stack.substr(at, end - at);
        at = end == std::string::npos ? stack.size() : end + 1;
        if (frame++ < 2) continue;  // fails_now and the replaced function itself
        const std::size_t open = std::min(line.find('('), line.size());
        std::string name = std::filesystem::path(line.substr(0, open)).filename().string();
        if (name.rfind("libc.so", 0) == 0 || name.rfind("libstdc++", 0) == 0 ||
            name.rfind("libgfortran", 0) == 0 || name.rfind("ld-linux", 0) == 0)
            continue;
        std::string function = open < line.size() ? line.substr(open + 1) : std::string();
        function.resize(std::min(function.find('+'), function.size()));
        if (name == symbols.file) {
            const std::size_t bracket = line.rfind("[0x");
            if (bracket != std::string::npos)
                function =
                    symbols.function_at(std::strtoull(line.c_str() + bracket + 1, nullptr, 16));
            const Owner owner = owner_of(function);
            if (owner == Owner::kRuntime) continue;
            name = owner == Owner::kOwn ? "own code" : "numerical libraries";
        }
        point.library = name;
        point.site = name + " (" + function + ")";
        return;
    }
    point.library.assign(1, '?');
    point.site = point.library;
}

Point run_point(const std::string& which, const Problem& pr, long k) {
    int status_pipe[2], stack_pipe[2];
    if (pipe(status_pipe) != 0 || pipe(stack_pipe) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        close(status_pipe[0]);
        close(stack_pipe[0]);
        report_fd = stack_pipe[1];
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);  // what the libraries print on their way down
        dup2(quiet, STDERR_FILENO);
        call(which, pr, k, status_pipe[1]);
        _exit(0);
    }
    close(status_pipe[1]);
    close(stack_pipe[1]);
    Point point;
    int wait_status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool hung = false;
    while (waitpid(pid, &wait_status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string stack = read_all(stack_pipe[0]), statuses = read_all(status_pipe[0]);
    close(stack_pipe[0]);
    close(status_pipe[0]);
    point.reached = !stack.empty();
    point.stack = stack;
    if (point.reached) locate(stack, point);
    if (hung) {
        point.outcome = "hang";
    } else if (WIFSIGNALED(wait_status)) {
        point.outcome = std::string("signal ") + strsignal(WTERMSIG(wait_status));
    } else if (WEXITSTATUS(wait_status) != 0 || statuses.empty()) {
        point.outcome = "exit " + std::to_string(WEXITSTATUS(wait_status));
    } else {
        point.outcome = "status " + statuses.substr(0, statuses.size() - 1);
        point.ended_with_status = true;
    }
    return point;
}

bool numerical_library(const std::string& library) {
    for (const char* name : {"numerical libraries", "libmetis"})
        if (library.rfind(name, 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "sparse-solve";
    const bool all = argc > 2 && std::strcmp(argv[2], "--all") == 0;
    const long only = argc > 3 && std::strcmp(argv[2], "--point") == 0 ? std::atol(argv[3]) : 0;
    if (which != "sparse-solve" && which != "sparse-eigen") {
        std::fprintf(stderr, "usage: %s [sparse-solve|sparse-eigen] [--all | --point K]\n",
                     argv[0]);
        return 2;
    }
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder now, not at the failing allocation
    symbols.load();

    Problem pr{nsolverb::models::laplace_hex_grid(12, 12, 11), {}};
    for (std::size_t k = 0; k < pr.p.K.size(); ++k) pr.a.push_back(pr.p.K[k] - 7.3 * pr.p.M[k]);
    const auto folder =
        std::filesystem::temp_directory_path() / ("nsolverb-injection-" + std::to_string(getpid()));
    std::filesystem::create_directory(folder);
    setenv("NSOLVERB_PARDISO_OOC_PATH", folder.c_str(), 1);
    setenv("NSOLVERB_PARDISO_OOC_MAX_CORE_SIZE", "1", 1);

    std::map<std::string, std::map<std::string, int>> summary;  // library -> outcome -> points
    bool own_code_failed = false;
    if (only > 0) {  // one point, with the whole call stack of its failing allocation
        const Point point = run_point(which, pr, only);
        std::printf("%s\n%s\n", point.outcome.c_str(), point.stack.c_str());
        std::filesystem::remove_all(folder);
        return 0;
    }
    long k = 1;
    for (;; ++k) {
        const Point point = run_point(which, pr, k);
        if (!point.reached) {
            std::printf("%ld points; without a failure: %s\n", k - 1, point.outcome.c_str());
            break;
        }
        ++summary[point.library][point.ended_with_status ? "status" : point.outcome];
        if (!point.ended_with_status && !numerical_library(point.library)) own_code_failed = true;
        if (point.outcome == "hang") own_code_failed = true;
        if (all || !point.ended_with_status)
            std::printf("%5ld  %-72s %-4s %9zu  %s\n", k, point.site.c_str(), point.phase.c_str(),
                        point.size, point.outcome.c_str());
        if (!std::filesystem::is_empty(folder)) {  // a process that crashed leaves its files
            if (point.ended_with_status) {
                std::printf("%5ld  files left in %s\n", k, folder.c_str());
                own_code_failed = true;
            }
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        }
    }
    std::printf("\nby library of the failing allocation:\n");
    for (const auto& [library, outcomes] : summary)
        for (const auto& [outcome, count] : outcomes)
            std::printf("  %-28s %-28s %d\n", library.c_str(), outcome.c_str(), count);
    std::filesystem::remove_all(folder);
    return own_code_failed ? 1 : 0;
}
