// Drives the PARDISO-shaped solver the way the entry points do: one control set, phases by
// number, a release at the end (also when a test fails half-way).
#pragma once

#include <array>
#include <complex>
#include <vector>

#include "pardiso/pardiso.hpp"

namespace nsolverb::test {

struct PardisoDriver {
    std::array<void*, platform::kPardisoHandleSize> pt{};
    std::array<int, platform::kPardisoParamCount> iparm{};
    int mtype, maxfct = 1, mnum = 1, msglvl = 0, perm = 0;

    // The parameters every sparse solve of the library passes, with `refinement` steps.
    explicit PardisoDriver(int type, int refinement = 2) : mtype(type) {
        iparm[0] = 1;
        iparm[1] = 2;
        iparm[2] = 1;
        iparm[7] = refinement;
        iparm[9] = 13;
        iparm[10] = 1;
        iparm[59] = 1;
    }
    ~PardisoDriver() { release(); }
    PardisoDriver(const PardisoDriver&) = delete;
    PardisoDriver& operator=(const PardisoDriver&) = delete;

    int run(int phase, int n, const void* a, const int* ia, const int* ja, int nrhs = 1,
            void* b = nullptr, void* x = nullptr) {
        int error = 12345;
        platform::pardiso(pt.data(), &maxfct, &mnum, &mtype, &phase, &n, a, ia, ja, &perm, &nrhs,
                          iparm.data(), &msglvl, b, x, &error);
        return error;
    }
    int release() {
        const int phase = -1, n = 1, nrhs = 1;
        double none = 0.0;
        int error = 12345;
        platform::pardiso(pt.data(), &maxfct, &mnum, &mtype, &phase, &n, &none, nullptr, nullptr,
                          &perm, &nrhs, iparm.data(), &msglvl, &none, &none, &error);
        return error;
    }
    bool holds_nothing() const {
        for (void* p : pt)
            if (p != nullptr) return false;
        return true;
    }
};

}  // namespace nsolverb::test
