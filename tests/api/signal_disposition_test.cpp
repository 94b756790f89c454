// Signal dispositions are the host's. After a call of any sparse entry point, from one thread
// or from sixteen at once, every disposition of the process (handler, flags, mask of every
// signal) is what it was, bit for bit; and a SIGTERM or SIGABRT raised while a sparse solve
// runs reaches the host's own handler, while the solve still succeeds.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <complex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arpack_real_call.hpp"
#include "convection_diffusion.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"
#include "random_vector.hpp"
#include "signal_dispositions.hpp"
#include "sparse_products.hpp"

namespace {

using namespace nsolverb::test;
using Vec = std::vector<double>;
using cplx = std::complex<double>;
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// K - 3 M of the hexahedra Laplace pencil: symmetric, indefinite above its third eigenvalue.
struct SymmetricSystem {
    nsolverb::models::SymmetricPencil p;
    Vec a, b;
};
SymmetricSystem hex_system(int m) {
    SymmetricSystem s{nsolverb::models::laplace_hex_grid(m, m, m), {}, {}};
    s.a.resize(s.p.K.size());
    for (std::size_t k = 0; k < s.a.size(); ++k) s.a[k] = s.p.K[k] - 3.0 * s.p.M[k];
    s.b = random_vector(at(s.p.n), 7);
    return s;
}

double solve_symmetric(const SymmetricSystem& s, int* error) {
    const int nrhs = 1;
    Vec x(s.b.size(), 0.0);
    NIVUpardiso(&s.p.n, s.a.data(), s.p.ia.data(), s.p.ja.data(), &nrhs, s.b.data(), x.data(),
                error);
    const auto y = upper_symmetric_multiply(s.p.n, s.p.ia, s.p.ja, s.a, x.data());
    return relative_residual(y, s.b.data(), upper_symmetric_norm_inf(s.p.n, s.p.ia, s.p.ja, s.a),
                             x.data());
}

enum class Entry { kPardiso, kPardisoUnsym, kArpackReal, kArpackBuckling, kArpackComplex };
constexpr std::array kEntries{Entry::kPardiso, Entry::kPardisoUnsym, Entry::kArpackReal,
                              Entry::kArpackBuckling, Entry::kArpackComplex};

const char* name(Entry e) {
    switch (e) {
        case Entry::kPardiso: return "NIVUpardiso";
        case Entry::kPardisoUnsym: return "NIVUpardisoUnsym";
        case Entry::kArpackReal: return "SolveARPACKReal";
        case Entry::kArpackBuckling: return "SolveARPACKRealBuckling";
        case Entry::kArpackComplex: return "SolveARPACKComplex";
    }
    return "";
}

// One call of the entry point on a small problem; true when every status is 0.
bool call(Entry e) {
    switch (e) {
        case Entry::kPardiso: {
            static const SymmetricSystem s = hex_system(8);
            int error = 1;
            const double r = solve_symmetric(s, &error);
            return error == 0 && r < 1e-13;
        }
        case Entry::kPardisoUnsym: {
            static const auto m = nsolverb::models::convection_diffusion_grid(10, 20.0);
            const Vec b = random_vector(at(m.n), 3);
            Vec x(b.size());
            int error = 1, steps = 0;
            NIVUpardisoUnsym(&m.n, m.values.data(), m.ia.data(), m.ja.data(), b.data(), x.data(),
                             &error, &steps);
            return error == 0;
        }
        case Entry::kArpackReal:
        case Entry::kArpackBuckling: {
            static const SymmetricPencil p = fe1d_pencil(200);
            const Form form = e == Entry::kArpackReal ? Form::ShiftInvert : Form::Buckling;
            const auto r = solve(p, Request(form, 4, 12, 0.5 * fe1d_eigenvalue(200, 1)));
            return r.info == 0 && r.error == 0;
        }
        case Entry::kArpackComplex: {
            // K: the 1D finite-element stiffness times (1 + 0.1 i), M: its mass, on one pattern
            static const SymmetricPencil p = fe1d_pencil(200);
            std::vector<cplx> K, M;
            for (std::size_t k = 0; k < p.K.size(); ++k) {
                K.push_back(p.K[k] * cplx(1.0, 0.1));
                M.emplace_back(p.M[k], 0.0);
            }
            const int nev = 4, ncv = 12;
            const cplx sigma(0.5 * fe1d_eigenvalue(200, 1), 0.0);
            int info = 1, error = 1;
            std::vector<double> d(nev);
            std::vector<cplx> z(at(nev) * at(p.n));
            auto host = [](auto* v) { return reinterpret_cast<NSolverBComplex*>(v); };
            SolveARPACKComplex(&nev, &p.n, host(M.data()), p.ia.data(), p.ja.data(), host(K.data()),
                               p.ia.data(), p.ja.data(), &info, &error, &ncv,
                               reinterpret_cast<const NSolverBComplex*>(&sigma), d.data(),
                               host(z.data()));
            return info == 0 && error == 0;
        }
    }
    return false;
}

TEST(SignalDispositions, EachSparseEntryPointLeavesThemAsFound) {
    // with the process's own dispositions, then with a host's handlers installed
    for (const bool host_handlers : {false, true}) {
        std::optional<HostSignalHandlers> handlers;
        if (host_handlers) handlers.emplace();
        for (Entry e : kEntries) {
            SCOPED_TRACE(std::string(name(e)) + (host_handlers ? ", host handlers" : ""));
            const auto before = signal_dispositions();
            EXPECT_TRUE(call(e));
            EXPECT_EQ(disposition_changes(before, signal_dispositions()), "");
        }
    }
}

TEST(SignalDispositions, SixteenThreadsAtOnceLeaveThemAsFound) {
    const HostSignalHandlers handlers;
    const auto before = signal_dispositions();
    std::atomic<int> failed{0};
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < 16; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = 0; k < 2 * kEntries.size(); ++k)
                    if (!call(kEntries[(t + k) % kEntries.size()])) failed.fetch_add(1);
            });
    }
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(disposition_changes(before, signal_dispositions()), "");
}

// While one host thread runs sparse solves, another raises SIGTERM and SIGABRT one after the
// other, aimed at the solving thread (pthread_kill) or at the process (kill), and waits until
// the host's handler has seen each before raising the next.
TEST(SignalDispositions, SignalsDuringASparseSolveReachTheHostsHandler) {
    const HostSignalHandlers handlers;
    const SymmetricSystem s = hex_system(22);  // n = 11638
    constexpr int kSolves = 6;
    std::array<int, kSolves> errors{};
    std::array<double, kSolves> residuals{};
    std::atomic<bool> solves_done{false}, raising_done{false};
    std::thread solver([&] {
        for (int k = 0; k < kSolves; ++k) residuals[at(k)] = solve_symmetric(s, &errors[at(k)]);
        solves_done = true;
        while (!raising_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    int raised = 0, lost = 0;
    while (!solves_done && lost == 0) {
        const int sig = raised % 2 == 0 ? SIGTERM : SIGABRT;
        const int seen = HostSignalHandlers::received(sig);
        const int sent =
            (raised / 2) % 2 == 0 ? pthread_kill(solver.native_handle(), sig) : kill(getpid(), sig);
        EXPECT_EQ(sent, 0);
        ++raised;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (HostSignalHandlers::received(sig) == seen) {
            if (std::chrono::steady_clock::now() > deadline) {
                ++lost;
                break;
            }
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    raising_done = true;
    solver.join();
    EXPECT_EQ(lost, 0) << "a signal never reached the host's handler";
    EXPECT_GT(raised, 20);
    EXPECT_EQ(HostSignalHandlers::wrong_siginfo(), 0);
    for (int k = 0; k < kSolves; ++k) {
        SCOPED_TRACE("solve " + std::to_string(k));
        EXPECT_EQ(errors[at(k)], 0);
        EXPECT_LT(residuals[at(k)], 1e-13);
    }
}

}  // namespace
