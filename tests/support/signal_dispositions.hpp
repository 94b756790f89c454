// The process's signal dispositions, read with sigaction for every signal 1..NSIG-1, and a
// test host's own SIGTERM and SIGABRT handlers (SA_SIGINFO) that count what reaches them.
#pragma once

#include <signal.h>

#include <atomic>
#include <string>
#include <vector>

namespace nsolverb::test {

struct SignalDisposition {
    int status = 0;  // sigaction's result (glibc refuses the signals it keeps for itself)
    unsigned long handler = 0;  // the handler's address, whichever member holds it
    int flags = 0;
    std::vector<bool> mask;  // sigismember for 1..NSIG-1
    bool operator==(const SignalDisposition&) const = default;
};

// Index s - 1 holds signal s.
std::vector<SignalDisposition> signal_dispositions();

// One line per signal whose disposition differs ("" when none does).
std::string disposition_changes(const std::vector<SignalDisposition>& before,
                                const std::vector<SignalDisposition>& after);

// For its lifetime, SIGTERM and SIGABRT go to a handler of the test host's, installed with
// SA_SIGINFO and a mask (SIGUSR2); the previous dispositions come back at the end. The
// handler counts each delivery, and counts as wrong one whose siginfo does not name it.
class HostSignalHandlers {
public:
    HostSignalHandlers();
    ~HostSignalHandlers();
    HostSignalHandlers(const HostSignalHandlers&) = delete;
    HostSignalHandlers& operator=(const HostSignalHandlers&) = delete;

    static int received(int sig);
    static int wrong_siginfo();

private:
    struct sigaction old_term_ {
    }, old_abrt_{};
};

}  // namespace nsolverb::test
