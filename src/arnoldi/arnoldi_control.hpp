// ArnoldiControl: the reverse-communication state of one ARPACK eigen-solution, owning its
// arrays, sized in one place from the routines' formulas.
//
//   SymmetricArnoldi  dsaupd / dseupd (real symmetric, modes 3 and 4)
//   ComplexArnoldi    znaupd / zneupd (complex, mode 3)
//
// The constructors first compute every element count (n*ncv, 3n, lworkl, nev*n, ...) and refuse
// one that is negative or beyond 32 bits (SizeOutOfRange) before anything is allocated; then
// they allocate every array, the post-processing's included, and only then clear the host's
// `info`. So an allocation failure leaves the host's arrays untouched, and nothing is
// allocated after the iteration.
#pragma once

#include <array>
#include <complex>
#include <vector>

namespace nsolverb::arnoldi {

class SymmetricArnoldi {
public:
    using scalar = double;

    // mode 3: shift-invert, OP = (K - sigma M)^-1 M, B = M
    // mode 4: buckling,     OP = (K - sigma G)^-1 K, B = K
    SymmetricArnoldi(int nev, int n, int ncv, int mode, int* info);

    // One dsaupd step; the next request is then in `ido`.
    void step();
    int request() const { return ido_; }
    int info() const { return *info_; }

    // workd(ipntr(k)): the slice of n values that ARPACK names for this request, k = 1, 2, 3.
    double* slot(int k) { return workd_.data() + (ipntr_[k - 1] - 1); }

    // dseupd with all Ritz vectors (the eigenvalues straight into `d`), then the copy-out of
    // the first nev columns of the basis into `z`, whatever dseupd reported. Only after an
    // iteration that ended with info 0.
    void extract(double* d, double* z, const double* sigma);

private:
    struct Sizes {
        Sizes(int nev, int n, int ncv);
        int basis, workd, workl, select;
    };

    Sizes sizes_;
    int ido_ = 0;
    char bmat_ = 'G';
    int n_;
    char which_[2] = {'L', 'M'};
    int nev_;
    double tol_ = -1.0;  // not above zero: ARPACK uses the machine precision
    std::vector<double> resid_;
    int ncv_;
    std::vector<double> v_;
    int ldv_;
    std::array<int, 11> iparam_{};
    std::array<int, 11> ipntr_{};
    std::vector<double> workd_;
    std::vector<double> workl_;
    int lworkl_;
    std::vector<int> select_;  // dseupd's work space with howmny "A"
    int* info_;
};

class ComplexArnoldi {
public:
    using scalar = std::complex<double>;

    // mode 3: shift-invert, OP = (K - sigma M)^-1 M, B = M; which "LR"
    ComplexArnoldi(int nev, int n, int ncv, int mode, int* info);

    void step();
    int request() const { return ido_; }
    int info() const { return *info_; }
    scalar* slot(int k) { return workd_.data() + (ipntr_[k - 1] - 1); }

    // zneupd with all Ritz vectors, then the copy-out whatever zneupd reports:
    // z := the first nev columns of the basis, d(j) := Re(Ritz value j).
    void extract(double* d, scalar* z, const scalar* sigma);

private:
    struct Sizes {
        Sizes(int nev, int n, int ncv);
        int basis, workd, workl, ritz, workev;
    };

    Sizes sizes_;
    int ido_ = 0;
    char bmat_ = 'G';
    int n_;
    char which_[2] = {'L', 'R'};
    int nev_;
    double tol_ = -1.0;
    std::vector<scalar> resid_;
    int ncv_;
    std::vector<scalar> v_;
    int ldv_;
    std::array<int, 11> iparam_{};
    std::array<int, 14> ipntr_{};
    std::vector<scalar> workd_;
    std::vector<scalar> workl_;
    int lworkl_;
    std::vector<double> rwork_;
    std::vector<int> select_;
    // Initialised, so that d never receives undefined values whatever zneupd reports.
    std::vector<scalar> ritz_;
    std::vector<scalar> workev_;
    int* info_;
};

}  // namespace nsolverb::arnoldi
