// ArnoldiControl: the reverse-communication state of one ARPACK eigen-solution, owning its
// arrays, sized in one place from the routines' formulas.
//
//   SymmetricArnoldi  dsaupd / dseupd (real symmetric, modes 3 and 4)
//   ComplexArnoldi    znaupd / zneupd (complex, mode 3)
//
// Set-up allocates every array first, the post-processing's included, and only then clears
// the host's `info`, so that an allocation failure (or an element count n*ncv, 3n, lworkl or
// nev*n beyond 32 bits) leaves the host's arrays untouched and none can come later.
#pragma once

#include <array>
#include <complex>
#include <vector>

namespace nsolverb::arnoldi {

class SymmetricArnoldi {
public:
    // mode 3: shift-invert, OP = (K - sigma M)^-1 M, B = M
    // mode 4: buckling,     OP = (K - sigma G)^-1 K, B = K
    SymmetricArnoldi(int nev, int n, int ncv, int mode, int* info);

    // One dsaupd step; the next request is then in `ido`.
    void step();
    int request() const { return ido_; }
    int n() const { return n_; }

    // workd(ipntr(k)): the slice of n values that ARPACK names for this request, k = 1, 2, 3.
    double* slot(int k) { return workd_.data() + (ipntr_[k - 1] - 1); }

    // dseupd with all Ritz vectors; the eigenvalues go into `d`, the vectors into the first nev
    // columns of the basis. Call only after the iteration ended with info 0.
    void post_process(double* d, const double* sigma);
    // z := the first nev columns of the basis (nev * n values).
    void copy_eigenvectors(double* z) const;

private:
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
    std::vector<int> select_;  // dseupd's workspace, allocated with the rest
    int* info_;
};

class ComplexArnoldi {
public:
    using scalar = std::complex<double>;

    // mode 3, shift-invert, which "LR"
    ComplexArnoldi(int nev, int n, int ncv, int* info);

    void step();
    int request() const { return ido_; }
    int n() const { return n_; }
    scalar* slot(int k) { return workd_.data() + (ipntr_[k - 1] - 1); }

    // zneupd with all Ritz vectors, then the copy-out whatever zneupd reports:
    // z := the first nev columns of the basis, d(j) := Re(Ritz value j).
    void post_process_and_copy(double* d, scalar* z, const scalar* sigma);

private:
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
    // zneupd's workspace and the Ritz values, allocated with the rest
    std::vector<scalar> ritz_;
    std::vector<int> select_;
    std::vector<scalar> workev_;
    int* info_;
};

}  // namespace nsolverb::arnoldi
