#include "blas_threads.hpp"

#include <condition_variable>
#include <mutex>

// OpenBLAS's thread count (driver/others/memory.c): what every routine reads when it is called.
// openblas_set_num_threads writes the same variable, and would also start the BLAS threads if
// they were stopped (memory/blas_workspace.hpp starts them, with the host's signals blocked).
extern "C" int blas_cpu_number;

namespace nsolverb::platform {
namespace {

using Mode = BlasThreadPhase::Mode;

int index_of(Mode m) { return m == Mode::kOneThread ? 0 : 1; }
Mode other(Mode m) { return m == Mode::kOneThread ? Mode::kAllThreads : Mode::kOneThread; }

struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int holders = 0;  // phases running, all of mode `running`
    Mode running = Mode::kAllThreads;
    int waiting[2] = {0, 0};  // phases waiting, by mode
    bool turn_given = false;  // the last phase to end left the turn to `turn`
    Mode turn = Mode::kAllThreads;
    int host_count = 0;  // the host's count, while kOneThread phases run

    bool may_start(Mode m) const {
        if (holders == 0) return !turn_given || turn == m || waiting[index_of(turn)] == 0;
        return running == m && waiting[index_of(other(m))] == 0;
    }
};

Gate& gate() {
    static Gate g;
    return g;
}

}  // namespace

int blas_threads() noexcept {
    Gate& g = gate();
    const std::lock_guard hold(g.lock);
    if (g.holders > 0 && g.running == Mode::kOneThread) return g.host_count;
    return __atomic_load_n(&blas_cpu_number, __ATOMIC_RELAXED);
}

BlasThreadPhase::BlasThreadPhase(Mode mode) noexcept : mode_(mode) {
    Gate& g = gate();
    std::unique_lock hold(g.lock);
    ++g.waiting[index_of(mode)];
    g.changed.wait(hold, [&] { return g.may_start(mode); });
    --g.waiting[index_of(mode)];
    if (g.holders == 0) {
        g.running = mode;
        g.turn_given = false;
        if (mode == Mode::kOneThread) {
            g.host_count = __atomic_load_n(&blas_cpu_number, __ATOMIC_RELAXED);
            __atomic_store_n(&blas_cpu_number, 1, __ATOMIC_RELAXED);
        }
    }
    ++g.holders;
}

BlasThreadPhase::~BlasThreadPhase() {
    Gate& g = gate();
    {
        const std::lock_guard hold(g.lock);
        if (--g.holders == 0) {
            if (mode_ == Mode::kOneThread)
                __atomic_store_n(&blas_cpu_number, g.host_count, __ATOMIC_RELAXED);
            if (g.waiting[index_of(other(mode_))] > 0) {
                g.turn = other(mode_);
                g.turn_given = true;
            }
        }
    }
    g.changed.notify_all();
}

}  // namespace nsolverb::platform
