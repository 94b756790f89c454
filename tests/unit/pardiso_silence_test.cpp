// With message level 0 nothing reaches the console: neither MUMPS's own output (Fortran
// unit 6, buffered until the process ends) nor its error messages, nor SCOTCH's. The calls run in a
// child process whose standard output and error go to a file, read after the child has exited and
// so has flushed everything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hex_grid.hpp"
#include "pardiso/ordering_graph.hpp"
#include "pardiso/scotch_ordering.hpp"
#include "pardiso_driver.hpp"

namespace {

using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;

// Good, singular and malformed calls of every type at message level `msglvl`.
void solver_calls(int msglvl) {
    const auto p = nsolverb::models::laplace_hex_grid(6, 6, 6);
    std::vector<double> b(static_cast<std::size_t>(p.n) * 2, 1.0), x(b.size());
    std::vector<double> complex_k;
    for (double v : p.K) {
        complex_k.push_back(v);
        complex_k.push_back(0.1 * v);
    }
    const int n2 = 2;
    const std::vector<int> ia{1, 3, 4}, ja{1, 2, 2}, ja_bad{1, 3, 2};
    const std::vector<double> singular{1, 1, 1, 0, 0, 0};
    for (int mtype : {PardisoMatrixType::kRealSymmetricIndefinite,
                      PardisoMatrixType::kRealUnsymmetric, PardisoMatrixType::kComplexSymmetric}) {
        const double* good =
            mtype == PardisoMatrixType::kComplexSymmetric ? complex_k.data() : p.K.data();
        PardisoDriver solver(mtype);
        const auto run = [&](int phase, int n, const double* a, const int* ia_, const int* ja_) {
            solver.call({.phase = phase, .n = n, .msglvl = msglvl}, a, ia_, ja_, b.data(),
                        x.data());
        };
        run(13, p.n, good, p.ia.data(), p.ja.data());
        solver.release();
        run(13, n2, singular.data(), ia.data(), ja.data());
        run(13, n2, singular.data(), ia.data(), ja_bad.data());
        run(33, n2, singular.data(), ia.data(), ja.data());
    }
    // SCOTCH refusing a strategy reports it through its message routine
    nsolverb::platform::OrderingGraph g;
    nsolverb::platform::ordering_graph(p.n, p.ia.data(), p.ja.data(), g);
    std::vector<int> perm;
    nsolverb::platform::scotch_order(g, "q{}", perm);
}

// What the calls print, from a child process.
std::string printed_by_calls(int msglvl) {
    char name[] = "/tmp/nsolverb-silence-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        solver_calls(msglvl);
        std::exit(0);  // runs the Fortran runtime's flush of its units
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(fd);
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(name);
    return text.str();
}

TEST(PardisoMessages, LevelZeroPrintsNothing) {
    EXPECT_EQ(printed_by_calls(0), "");
    // the capture sees MUMPS's output when there is some
    EXPECT_NE(printed_by_calls(1), "");
}

}  // namespace
