/*
 * Takes snapshots of how the process handles each signal and describes the differences between two
 * of them, and installs counting handlers for two signals while an object lives. The usual order
 * is a snapshot, the code under test, a second snapshot, then the comparison. The counters are
 * file-wide, because a signal handler has no object to reach.
 */
#include "signal_dispositions.hpp"

#include <cstring>
#include <sstream>

namespace nsolverb::test {
namespace {

// Atomic, since a signal may arrive on any thread. Nothing resets them, so a test that follows
// another must compare against the counts it read at its start.
std::atomic<int> g_term{0}, g_abrt{0}, g_wrong{0};

void host_handler(int sig, siginfo_t* info, void* /*context*/) {
    if (info == nullptr || info->si_signo != sig) g_wrong.fetch_add(1);
    (sig == SIGTERM ? g_term : g_abrt).fetch_add(1);
}

}  // namespace

std::vector<SignalDisposition> signal_dispositions() {
    std::vector<SignalDisposition> all;
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction act;
        // When sigaction refuses a signal, act keeps these zeros, so two snapshots of that signal
        // still compare equal.
        std::memset(&act, 0, sizeof act);
        SignalDisposition d;
        d.status = sigaction(s, nullptr, &act);
        // Copies the pointer's bytes into an integer, at most as many as the smaller of the two
        // holds.
        std::memcpy(
            &d.handler, &act.sa_handler,
            sizeof d.handler < sizeof act.sa_handler ? sizeof d.handler : sizeof act.sa_handler);
        d.flags = act.sa_flags;
        for (int m = 1; m < NSIG; ++m) d.mask.push_back(sigismember(&act.sa_mask, m) == 1);
        all.push_back(d);
    }
    return all;
}

std::string disposition_changes(const std::vector<SignalDisposition>& before,
                                const std::vector<SignalDisposition>& after) {
    std::ostringstream out;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        // Index 0 is signal 1, hence i + 1. It must print in decimal, so the stream goes back to
        // std::dec before the line ends.
        out << "signal " << i + 1 << ": handler " << std::hex << before[i].handler << " -> "
            << after[i].handler << ", flags " << before[i].flags << " -> " << after[i].flags
            << std::dec << (before[i].mask != after[i].mask ? ", mask changed" : "") << "\n";
    }
    return out.str();
}

HostSignalHandlers::HostSignalHandlers() {
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_sigaction = host_handler;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    // A non-empty mask lets a comparison notice if the handler is put back without it.
    sigaddset(&act.sa_mask, SIGUSR2);
    sigaction(SIGTERM, &act, &old_term_);
    sigaction(SIGABRT, &act, &old_abrt_);
}

HostSignalHandlers::~HostSignalHandlers() {
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGABRT, &old_abrt_, nullptr);
}

// Any signal other than SIGTERM reads the SIGABRT count.
int HostSignalHandlers::received(int sig) { return (sig == SIGTERM ? g_term : g_abrt).load(); }
int HostSignalHandlers::wrong_siginfo() { return g_wrong.load(); }

}  // namespace nsolverb::test
