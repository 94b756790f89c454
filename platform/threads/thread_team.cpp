/*
 * Runs one callable for every index below `parts` on POSIX threads and returns once all are done.
 * The caller blocks signals, starts a thread for each part from 1 up, restores its mask, runs part
 * 0, then goes through the rest in order, joining or running each.
 */
#include "thread_team.hpp"

#include <pthread.h>
#include <signal.h>

#include <vector>

namespace nsolverb::platform {
namespace {

struct Part {
    const std::function<void(int)>* work;
    int index;
};

void* run_part(void* arg) {
    const auto* part = static_cast<const Part*>(arg);
    (*part->work)(part->index);
    return nullptr;
}

}  // namespace

void run_parts(int parts, const std::function<void(int part)>& work) noexcept {
    if (parts <= 1) {
        if (parts == 1) work(0);
        return;
    }
    std::vector<Part> part;
    std::vector<pthread_t> thread;
    std::vector<bool> started;
    try {
        part.resize(static_cast<std::size_t>(parts));
        thread.resize(static_cast<std::size_t>(parts));
        started.assign(static_cast<std::size_t>(parts), false);
    } catch (...) {  // no room for the team: the calling thread does it all
        for (int p = 0; p < parts; ++p) work(p);
        return;
    }
    sigset_t all, callers;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &callers);  // the new threads inherit it
    for (int p = 1; p < parts; ++p) {
        const auto k = static_cast<std::size_t>(p);
        // The vectors have their full size before the first thread starts and outlive the last
        // join, so the pointers given to pthread_create stay valid.
        part[k] = {&work, p};
        started[k] = pthread_create(&thread[k], nullptr, run_part, &part[k]) == 0;
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
    work(0);
    for (int p = 1; p < parts; ++p) {
        const auto k = static_cast<std::size_t>(p);
        if (started[k])
            pthread_join(thread[k], nullptr);
        else
            work(p);
    }
}

}  // namespace nsolverb::platform
