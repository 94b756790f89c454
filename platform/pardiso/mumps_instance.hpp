// One MUMPS instance (Debian's sequential build), real or complex, owned for its lifetime:
// created with JOB = -1, destroyed with JOB = -2.
//
// MUMPS keeps module-level state: two instances driven at the same time from different
// threads crash or give wrong solutions. Every MUMPS call of the process therefore goes
// through one lock (instances may interleave between calls). The lock guards the MUMPS call
// alone and calls out to nothing else that locks.
//
// MUMPS survives a failed allocation of its work arrays (INFO(1) = -13 and the like), but not
// one among the small allocations that each job makes first (bookkeeping of a few bytes to a
// few KB: SIGSEGV, Fortran runtime errors, exits). Under a memory limit, no job therefore
// starts with less than kMumpsJobReserve left: it reports -13 without running.
#pragma once

#include <dmumps_c.h>
#include <zmumps_c.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "memory/headroom.hpp"

namespace nsolverb::platform {

inline constexpr std::int64_t kMumpsJobReserve = std::int64_t{16} << 20;
inline constexpr int kMumpsAllocationFailed = -13;  // MUMPS's INFO(1) for a failed allocation

// The lock around every MUMPS call of the process.
std::mutex& mumps_call_lock();

struct RealArithmetic {
    using Struc = DMUMPS_STRUC_C;
    using Value = double;
    static void call(Struc* id) {
        const std::lock_guard lock(mumps_call_lock());
        dmumps_c(id);
    }
};

struct ComplexArithmetic {
    using Struc = ZMUMPS_STRUC_C;
    using Value = mumps_double_complex;  // real part first, as the host stores it
    static void call(Struc* id) {
        const std::lock_guard lock(mumps_call_lock());
        zmumps_c(id);
    }
};

// ICNTL(k), INFO(k), ... numbered from 1 as MUMPS's documentation numbers them.
template <class Struc>
int& icntl(Struc& id, int k) {
    return id.icntl[k - 1];
}
template <class Struc>
double& cntl(Struc& id, int k) {
    return id.cntl[k - 1];
}
template <class Struc>
int infog(const Struc& id, int k) {
    return id.infog[k - 1];
}
template <class Struc>
double rinfog(const Struc& id, int k) {
    return id.rinfog[k - 1];
}

template <class Arithmetic>
class MumpsInstance {
public:
    using Struc = typename Arithmetic::Struc;

    // sym: 0 unsymmetric, 2 general symmetric. The status of the creation is init_status().
    explicit MumpsInstance(int sym) : id_(std::make_unique<Struc>()) {
        if (limit_headroom() < kMumpsJobReserve) {
            init_status_ = kMumpsAllocationFailed;  // no instance: nothing to end
            return;
        }
        id_->comm_fortran = kUseCommWorld;
        id_->par = 1;  // the host takes part in the work (there is only the host)
        id_->sym = sym;
        id_->job = -1;
        Arithmetic::call(id_.get());  // sets the defaults of every control
        init_status_ = id_->infog[0];
        initialized_ = true;
        quiet();
    }
    ~MumpsInstance() {
        if (!initialized_) return;
        id_->job = -2;
        Arithmetic::call(id_.get());
    }
    MumpsInstance(const MumpsInstance&) = delete;
    MumpsInstance& operator=(const MumpsInstance&) = delete;

    int init_status() const { return init_status_; }
    Struc& id() { return *id_; }
    const Struc& id() const { return *id_; }

    // Runs one job; returns INFOG(1), or -13 when the job cannot have its reserve.
    int run(int job) {
        if (limit_headroom() < kMumpsJobReserve) return kMumpsAllocationFailed;
        id_->job = job;
        Arithmetic::call(id_.get());
        return id_->infog[0];
    }

    // Errors, diagnostics, statistics and the print level all off.
    void quiet() {
        icntl(*id_, 1) = -1;
        icntl(*id_, 2) = -1;
        icntl(*id_, 3) = -1;
        icntl(*id_, 4) = 0;
    }

private:
    static constexpr int kUseCommWorld = -987654;  // MUMPS's stand-in for MPI_COMM_WORLD
    std::unique_ptr<Struc> id_;
    int init_status_ = 0;
    bool initialized_ = false;
};

}  // namespace nsolverb::platform
