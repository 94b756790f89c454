// A host's own Lanczos iteration through its own ARPACK (dsaupd_, dseupd_), driven one
// reverse-communication step at a time so that the host can call the library in the middle of
// it: the nev largest eigenvalues of A = tridiag(-1, 2, -1) of order n, whose spectrum is
// 2 - 2 cos(k pi / (n + 1)). ARPACK keeps the state of an iteration in saved variables between
// the steps; the host's and the library's must be separate.
#pragma once

#include <cstddef>
#include <vector>

#include "entry_point_suite.hpp"

namespace nsolverb::isolation {

// arpack-ng's routines, gfortran's calling convention (hidden lengths of the CHARACTER
// arguments last)
using Dsaupd = void (*)(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
                        double* tol, double* resid, const int* ncv, double* v, const int* ldv,
                        int* iparam, int* ipntr, double* workd, double* workl, const int* lworkl,
                        int* info, std::size_t, std::size_t);
using Dseupd = void (*)(const int* rvec, const char* howmny, int* select, double* d, double* z,
                        const int* ldz, const double* sigma, const char* bmat, const int* n,
                        const char* which, const int* nev, double* tol, double* resid,
                        const int* ncv, double* v, const int* ldv, int* iparam, int* ipntr,
                        double* workd, double* workl, const int* lworkl, int* info, std::size_t,
                        std::size_t, std::size_t);

class HostLanczos {
public:
    HostLanczos(Dsaupd saupd, Dseupd seupd);

    // One call of dsaupd_ and the product it asks for; false once it asks for none.
    bool step();
    int products() const { return products_; }

    // dseupd_, then the eigenpairs against the closed form and their residuals; prints one
    // line under `label` and returns whether it passed.
    bool finish_and_check(const char* label);

private:
    static constexpr int n_ = 120, nev_ = 4, ncv_ = 12;
    Dsaupd saupd_;
    Dseupd seupd_;
    int ido_ = 0, info_ = 1, products_ = 0;
    int iparam_[11] = {}, ipntr_[11] = {};
    double tol_ = 0.0;
    std::vector<double> resid_, v_, workd_, workl_;
};

// The host's iteration once uninterrupted, then again with SolveARPACKReal called once it has
// done half as many products; the second must end as the first did (the same number of
// products, the same closed-form check) and the library's result must be correct.
bool run_interrupted_lanczos(const EntryPoints& api, Dsaupd saupd, Dseupd seupd);

}  // namespace nsolverb::isolation
