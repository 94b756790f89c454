/*
 * Runs the numerical entry points of a loaded library on model problems and judges the answers by
 * residuals and closed-form eigenvalues computed here with plain loops. load_library fills the
 * table of function pointers that the run functions take; each of these prints a line per check
 * and returns whether all of them held. finish turns that result into the exit status. It shares a
 * flag with the exit handler that fail_unless_main_finishes installs, so a host has to go through
 * finish before it leaves main, or the handler reports a failure.
 */
#include "entry_point_suite.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "convection_diffusion.hpp"
#include "hex_grid.hpp"
#include "random_vector.hpp"
#include "sparse_products.hpp"

namespace nsolverb::isolation {
namespace {

using cplx = std::complex<double>;
using Vec = std::vector<double>;
using models::SymmetricPencil;
using test::random_vector;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Set only by finish and read by the exit handler. While it is false, any exit of the process
// counts as premature.
bool main_finished = false;

// Runs inside exit(). A library that calls exit(0) would otherwise make an unfinished run look
// successful, so the status is replaced by 1. _exit is used because calling exit again from an
// exit handler is undefined.
void report_early_exit() {
    if (main_finished) return;
    static const char message[] =
        "isolation host: the process was ended in the middle of main (a numerical library "
        "stopped it)\n";
    // The size leaves out the terminating zero of the array.
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(written);
    _exit(1);
}

// ---- independent checks, plain loops

template <class T>
double max_abs(const std::vector<T>& v) {
    // Starting from 0 makes an empty vector give 0.
    double m = 0.0;
    for (const T& e : v) m = std::max(m, std::abs(e));
    return m;
}

// ||K z - lambda M z|| / ((||K|| + |lambda| ||M||) ||z||), infinity norms, from the products
template <class T>
double backward_error(const std::vector<T>& kz, const std::vector<T>& mz, const T* z, T lambda,
                      double norm_k, double norm_m) {
    double r = 0.0, zn = 0.0;
    for (std::size_t i = 0; i < kz.size(); ++i) {
        r = std::max(r, std::abs(kz[i] - lambda * mz[i]));
        zn = std::max(zn, std::abs(z[i]));
    }
    // Dividing by the norm of z makes the result independent of its scaling: doubling z doubles
    // numerator and denominator alike. Solvers may therefore normalize their vectors as they like.
    return r / ((norm_k + std::abs(lambda) * norm_m) * zn);
}

// p stores only the upper triangle of K and M, so both the products and the norms come from
// helpers that count the mirrored entries too.
double pencil_backward_error(const SymmetricPencil& p, const double* z, double lambda) {
    Vec kz(at(p.n)), mz(at(p.n));
    models::symmetric_product(p, p.K, z, kz.data());
    models::symmetric_product(p, p.M, z, mz.data());
    return backward_error(kz, mz, z, lambda, test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, p.K),
                          test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, p.M));
}

// The nev values of d ascending, each with its column of z.
std::vector<std::pair<double, const double*>> pairs_ascending(const Vec& d, const Vec& z, int n) {
    // The pointers refer into z, which must outlive the pairs and keep its storage. Sorting moves
    // only the pairs, so each value stays with its vector whatever order the solver returned.
    std::vector<std::pair<double, const double*>> pairs;
    for (std::size_t j = 0; j < d.size(); ++j) pairs.emplace_back(d[j], z.data() + j * at(n));
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

// exact must not be zero.
double relative_error(double got, double exact) { return std::abs(got - exact) / std::abs(exact); }

// ---- the problems

// Unequal sides, so that the closed-form spectrum has no repeated eigenvalue.
constexpr double kLx = 1.0, kLy = 1.3, kLz = 0.7;

// Must use the same side lengths as hex_spectrum, or the computed eigenvalues would be compared
// with those of another box.
SymmetricPencil hex_pencil(int nx, int ny, int nz) {
    return models::laplace_hex_grid(nx, ny, nz, kLx, kLy, kLz);
}
Vec hex_spectrum(int nx, int ny, int nz, int count) {
    return models::laplace_hex_grid_eigenvalues(nx, ny, nz, count, kLx, kLy, kLz);
}

// Upper triangle packed by columns: column j follows the j (j + 1) / 2 entries of the columns
// before it. Entry (1, 2) is at 3 + 1 = 4. With i = 0 and j = n the formula gives the length of
// the whole array, for n = 3 that is 6.
std::size_t packed_index(int i, int j) { return at(j) * (at(j) + 1) / 2 + at(i); }  // i <= j

template <class T>
std::vector<T> packed_from_csr(const SymmetricPencil& p, const std::vector<T>& values) {
    // Positions missing from the sparse pattern stay zero. The row pointers and columns count from
    // 1, hence the subtractions below, and each column must be at or right of the diagonal for
    // packed_index to hold.
    std::vector<T> ap(packed_index(0, p.n), T{});
    for (int i = 0; i < p.n; ++i)
        for (int q = p.ia[at(i)] - 1; q < p.ia[at(i) + 1] - 1; ++q)
            ap[packed_index(i, p.ja[at(q)] - 1)] = values[at(q)];
    return ap;
}

// std::conj of a double returns a complex number; this overload keeps the real instances of the
// templates below real.
double conj(double x) { return x; }
cplx conj(cplx x) { return std::conj(x); }

// y = A x and ||A||_inf for the Hermitian (real: symmetric) A whose upper triangle is packed
template <class T>
std::vector<T> packed_product(int n, const std::vector<T>& ap, const T* x) {
    std::vector<T> y(at(n), T{});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
            const T a = ap[packed_index(i, j)];
            y[at(i)] += a * x[j];
            // A stored entry above the diagonal also stands for its conjugate below it. The
            // diagonal is skipped here, or it would count twice.
            if (i != j) y[at(j)] += conj(a) * x[i];
        }
    return y;
}
template <class T>
double packed_norm_inf(int n, const std::vector<T>& ap) {
    // Collects the row sums of absolute values, with each entry above the diagonal counted in both
    // rows it belongs to. n must be at least 1, since the maximum of an empty range cannot be
    // dereferenced.
    Vec row(at(n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
            row[at(i)] += std::abs(ap[packed_index(i, j)]);
            if (i != j) row[at(j)] += std::abs(ap[packed_index(i, j)]);
        }
    return *std::max_element(row.begin(), row.end());
}
template <class T>
double packed_backward_error(int n, const std::vector<T>& kp, const std::vector<T>& mp, const T* z,
                             double lambda) {
    // The eigenvalue is real even for a Hermitian pencil; T(lambda) gives it the element type that
    // backward_error expects.
    return backward_error(packed_product(n, kp, z), packed_product(n, mp, z), z, T(lambda),
                          packed_norm_inf(n, kp), packed_norm_inf(n, mp));
}

// ---- the entry points

bool dense_products(const EntryPoints& api) {
    bool ok = true;
    // Three different sizes, so that a mix-up of dimensions or leading dimensions changes the
    // result.
    const int m = 67, n = 45, k = 83;
    const double alpha = 0.75;
    for (const int trans : {0, 1}) {
        const Vec A = random_vector(at(m) * at(k), 1), B = random_vector(at(k) * at(n), 2),
                  C0 = random_vector(at(m) * at(n), 3);
        // C starts with random values, not zeros, because the entry point adds the product to what
        // is there.
        Vec C = C0;
        api.matrixmatrix(&trans, &trans, &m, &n, &k, &alpha, A.data(), B.data(), C.data());
        // op(A)(i, l) and op(B)(l, j) in column-major storage, transposed or not
        auto a = [&](int i, int l) {
            // A transposed operand is stored with its own row count as leading dimension, k for A.
            // For i = 2, l = 5 that is element 5 + 2 * 83 = 171; as stored it is 2 + 5 * 67 = 337.
            return trans ? A[at(l) + at(i) * at(k)] : A[at(i) + at(l) * at(m)];
        };
        auto b = [&](int l, int j) {
            return trans ? B[at(j) + at(l) * at(n)] : B[at(l) + at(j) * at(k)];
        };
        double worst = 0.0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) {
                double sum = C0[at(i) + at(j) * at(m)], size = std::abs(sum);
                for (int l = 0; l < k; ++l) {
                    sum += alpha * a(i, l) * b(l, j);
                    // Sums the magnitudes of all terms. Measuring the error against this, and not
                    // against the sum itself, keeps cancellation from making a correct result look
                    // bad.
                    size += std::abs(alpha * a(i, l) * b(l, j));
                }
                worst = std::max(worst, std::abs(C[at(i) + at(j) * at(m)] - sum) / size);
            }
        ok &= check(worst < 1e-14, "matrixmatrix %d x %d x %d, %s: largest relative error %.1e", m,
                    n, k, trans ? "both transposed" : "as stored", worst);
    }
    // m < 0: the BLAS's own argument check reports it and C stays as it was
    const int bad = -1, zero = 0;
    // Single numbers are enough as arrays here. Had a 1 x 1 product been carried out, c would have
    // become 5 + 0.75 = 5.75.
    const double a = 1.0, b = 1.0;
    double c = 5.0;
    api.matrixmatrix(&zero, &zero, &bad, &bad, &bad, &alpha, &a, &b, &c);
    ok &= check(c == 5.0, "matrixmatrix with m = -1: C unchanged (%g)", c);
    return ok;
}

bool sparse_solves(const EntryPoints& api) {
    bool ok = true;
    {  // K - sigma M with sigma between the 10th and 11th eigenvalue: indefinite
        const int nx = 8, ny = 7, nz = 6;
        const auto p = hex_pencil(nx, ny, nz);
        const Vec ev = hex_spectrum(nx, ny, nz, 11);
        // ev counts from 0, so ev[9] and ev[10] are the 10th and 11th eigenvalues.
        const double sigma = 0.5 * (ev[9] + ev[10]);
        // Copies the pattern along with the values; the loop then replaces K by the shifted
        // matrix, which both the solve and the residual use.
        SymmetricPencil s = p;
        for (std::size_t q = 0; q < s.K.size(); ++q) s.K[q] = p.K[q] - sigma * p.M[q];
        const int nrhs = 2;
        const Vec b = random_vector(at(s.n) * nrhs, 4);
        Vec x(b.size(), 0.0);
        int error = 99;
        api.NIVUpardiso(&s.n, s.K.data(), s.ia.data(), s.ja.data(), &nrhs, b.data(), x.data(),
                        &error);
        const double norm = test::upper_symmetric_norm_inf(s.n, s.ia, s.ja, s.K);
        double worst = 0.0;
        for (int r = 0; r < nrhs; ++r) {
            const double* xr = x.data() + at(r) * at(s.n);
            const auto y = test::upper_symmetric_multiply(s.n, s.ia, s.ja, s.K, xr);
            // Keeps the worse of the two columns, so one bad right-hand side fails the check.
            worst =
                std::max(worst, test::relative_residual(y, b.data() + at(r) * at(s.n), norm, xr));
        }
        ok &= check(error == 0 && worst < 1e-13,
                    "NIVUpardiso indefinite n = %d, 2 right-hand sides: error %d, residual %.1e",
                    s.n, error, worst);
    }
    {
        const auto a = models::convection_diffusion_grid(10, 30.0);
        const Vec b = random_vector(at(a.n), 5);
        Vec x(b.size(), 0.0);
        int error = 99, nsteps = -1;
        api.NIVUpardisoUnsym(&a.n, a.values.data(), a.ia.data(), a.ja.data(), b.data(), x.data(),
                             &error, &nsteps);
        const auto y = test::csr_multiply(a.n, a.ia, a.ja, a.values, x.data());
        const double r =
            test::relative_residual(y, b.data(), test::csr_norm_inf(a.n, a.ia, a.values), x.data());
        ok &= check(error == 0 && r < 1e-13 && nsteps >= 0,
                    "NIVUpardisoUnsym convection-diffusion n = %d: error %d, residual %.1e, "
                    "%d refinement steps",
                    a.n, error, r, nsteps);
    }
    return ok;
}

// Shift-invert (K, M) near sigma, or buckling K x = lambda M x (M in G's place, sigma below
// the spectrum: the lowest modes again).
bool sparse_real_eigen(const EntryPoints& api, bool buckling) {
    const int nx = 10, ny = 8, nz = 6, nev = 6, ncv = 20;
    const auto p = hex_pencil(nx, ny, nz);
    const Vec exact = hex_spectrum(nx, ny, nz, nev);
    // Buckling mode needs a nonzero shift, because it works with lambda / (lambda - sigma), which
    // is 1 for every lambda when sigma is 0. With half the lowest eigenvalue the lowest mode maps
    // to 2 and higher ones fall towards 1, so the wanted modes stand out.
    const double sigma = buckling ? 0.5 * exact[0] : 0.0;
    Vec d(at(nev)), z(at(nev) * at(p.n));
    int info = 99, error = 99;
    // Both entry points have the same signature, so one call serves both; M goes in before K.
    auto entry = buckling ? api.SolveARPACKRealBuckling : api.SolveARPACKReal;
    entry(&nev, &p.n, p.M.data(), p.ia.data(), p.ja.data(), p.K.data(), p.ia.data(), p.ja.data(),
          &info, &error, &ncv, &sigma, d.data(), z.data());
    double eigen_error = 0.0, backward = 0.0;
    const auto pairs = pairs_ascending(d, z, p.n);
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        // Comparing by position works because the pairs are sorted and the closed-form values
        // ascend; a skipped mode shifts all later ones and shows as a large error.
        eigen_error = std::max(eigen_error, relative_error(pairs[j].first, exact[j]));
        backward = std::max(backward, pencil_backward_error(p, pairs[j].second, pairs[j].first));
    }
    return check(info == 0 && error == 0 && eigen_error < 1e-9 && backward < 1e-11,
                 "%s hexahedra n = %d, %d modes: info %d, error %d, closed form rel. error "
                 "%.1e, backward error %.1e",
                 buckling ? "SolveARPACKRealBuckling" : "SolveARPACKReal", p.n, nev, info, error,
                 eigen_error, backward);
}

bool dense_real_eigen(const EntryPoints& api) {
    bool ok = true;
    const int nx = 6, ny = 5, nz = 4, count = 6;
    const auto p = hex_pencil(nx, ny, nz);
    const auto kp = packed_from_csr(p, p.K), mp = packed_from_csr(p, p.M);
    const Vec exact = hex_spectrum(nx, ny, nz, count);
    {
        const int ncv = 20;
        // Below the spectrum of this pencil, so the eigenvalues nearest the shift are the lowest
        // ones, those that exact lists.
        const double sigma = -1.0;
        Vec d(at(count)), z(at(count) * at(p.n));
        int info = 99;
        api.SolveARPACKRealDense(&count, &p.n, mp.data(), kp.data(), &info, &ncv, &sigma, d.data(),
                                 z.data());
        double eigen_error = 0.0, backward = 0.0;
        const auto pairs = pairs_ascending(d, z, p.n);
        for (std::size_t j = 0; j < pairs.size(); ++j) {
            eigen_error = std::max(eigen_error, relative_error(pairs[j].first, exact[j]));
            backward = std::max(
                backward, packed_backward_error(p.n, kp, mp, pairs[j].second, pairs[j].first));
        }
        ok &= check(info == 0 && eigen_error < 1e-9 && backward < 1e-11,
                    "SolveARPACKRealDense packed n = %d, %d modes: info %d, closed form rel. "
                    "error %.1e, backward error %.1e",
                    p.n, count, info, eigen_error, backward);
    }
    {
        const int il = 1, iu = count;
        // The solver gets copies, because the backward error afterwards needs the original
        // matrices. w has room for n values although only the first count are checked.
        Vec AP = kp, BP = mp, w(at(p.n)), z(at(count) * at(p.n));
        int info = 99;
        api.SolveLAPACKReal(&p.n, AP.data(), BP.data(), &il, &iu, w.data(), z.data(), &info);
        double eigen_error = 0.0, backward = 0.0;
        for (int j = 0; j < count; ++j) {
            // No sorting here: the eigenvalues themselves must come back in ascending order.
            eigen_error = std::max(eigen_error, relative_error(w[at(j)], exact[at(j)]));
            backward = std::max(
                backward, packed_backward_error(p.n, kp, mp, z.data() + at(j) * at(p.n), w[at(j)]));
        }
        // BP == mp also demands that the packed mass matrix is handed back bit for bit.
        ok &= check(info == 0 && BP == mp && eigen_error < 1e-9 && backward < 1e-11,
                    "SolveLAPACKReal packed n = %d, eigenpairs %d..%d: info %d, closed form "
                    "rel. error %.1e, backward error %.1e",
                    p.n, il, iu, info, eigen_error, backward);
    }
    return ok;
}

// The damped model: stiffness K (1 + i eta), real mass M; eigenvalues mu (1 + i eta) for the
// closed-form mu of (K, M). The returned d are their real parts, mu.
bool sparse_complex_eigen(const EntryPoints& api) {
    const int nx = 8, ny = 6, nz = 5, nev = 4, ncv = 16;
    const double eta = 0.04;
    const auto p = hex_pencil(nx, ny, nz);
    const Vec mu = hex_spectrum(nx, ny, nz, nev);
    // Scaling K by loss scales each eigenvalue by it as well, so the shift is put on the same ray
    // in the complex plane, at half the lowest eigenvalue.
    const cplx loss(1.0, eta), sigma = 0.5 * mu[0] * loss;
    std::vector<cplx> K, M;
    for (const double k : p.K) K.push_back(k * loss);
    for (const double m : p.M) M.emplace_back(m, 0.0);
    Vec d(at(nev));
    std::vector<cplx> z(at(nev) * at(p.n));
    int info = 99, error = 99;
    api.SolveARPACKComplex(
        &nev, &p.n, reinterpret_cast<const NSolverBComplex*>(M.data()), p.ia.data(), p.ja.data(),
        reinterpret_cast<const NSolverBComplex*>(K.data()), p.ia.data(), p.ja.data(), &info, &error,
        &ncv, reinterpret_cast<const NSolverBComplex*>(&sigma), d.data(),
        reinterpret_cast<NSolverBComplex*>(z.data()));
    std::vector<std::pair<double, const cplx*>> pairs;
    // pairs_ascending takes real vectors only, so the pairing is repeated here for complex ones.
    for (std::size_t j = 0; j < d.size(); ++j) pairs.emplace_back(d[j], z.data() + j * at(p.n));
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const double norm_k = test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, K),
                 norm_m = test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, M);
    double eigen_error = 0.0, backward = 0.0;
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        const cplx* zj = pairs[j].second;
        const auto kz = test::upper_symmetric_multiply(p.n, p.ia, p.ja, K, zj),
                   mz = test::upper_symmetric_multiply(p.n, p.ia, p.ja, M, zj);
        eigen_error = std::max(eigen_error, relative_error(pairs[j].first, mu[j]));
        // d carries only real parts, so the full eigenvalue is rebuilt as mu (1 + i eta) from the
        // closed form; the vector is thus tested against the exact value.
        backward = std::max(backward, backward_error(kz, mz, zj, mu[j] * loss, norm_k, norm_m));
    }
    return check(info == 0 && error == 0 && eigen_error < 1e-9 && backward < 1e-10,
                 "SolveARPACKComplex damped hexahedra n = %d, %d modes: info %d, error %d, "
                 "closed form rel. error %.1e, backward error %.1e",
                 p.n, nev, info, error, eigen_error, backward);
}

// A ring of n linear elements with the Bloch condition u(x + 1) = e^(i theta) u(x): Hermitian
// K = (1/h) [2, -1], M = (h/6) [4, 1], the closing element carrying the phase; eigenvalues
// (6/h^2)(1 - cos t)/(2 + cos t), t = (theta + 2 pi k)/n.
bool dense_complex_eigen(const EntryPoints& api) {
    const int n = 80, il = 1, iu = 4, count = iu - il + 1;
    const double h = 1.0 / n, theta = 0.7;
    std::vector<cplx> kp(packed_index(0, n)), mp(packed_index(0, n));
    // Two elements meet at every node of the ring, so all diagonal entries are equal and no end
    // node needs its own value.
    for (int j = 0; j < n; ++j) {
        kp[packed_index(j, j)] = 2.0 / h;
        mp[packed_index(j, j)] = 4.0 * h / 6.0;
        if (j > 0) {
            kp[packed_index(j - 1, j)] = -1.0 / h;
            mp[packed_index(j - 1, j)] = h / 6.0;
        }
    }
    // Node n equals node 0 times e^(i theta), which puts that factor into row n - 1, column 0.
    // Only the upper triangle is stored, so the entry at (0, n - 1) takes the conjugate, hence the
    // minus sign.
    const cplx phase = std::polar(1.0, -theta);
    kp[packed_index(0, n - 1)] = -phase / h;
    mp[packed_index(0, n - 1)] = phase * h / 6.0;
    Vec exact;
    // All n values are needed before sorting, because they do not ascend with k. k = 79 is
    // equivalent to k = -1 and gives |t| = 5.58 / 80, below the 6.98 / 80 of k = 1, so it ranks
    // second after k = 0.
    for (int k = 0; k < n; ++k) {
        const double c = std::cos((theta + 2.0 * std::numbers::pi * k) / n);
        exact.push_back(6.0 / (h * h) * (1.0 - c) / (2.0 + c));
    }
    std::sort(exact.begin(), exact.end());

    std::vector<cplx> AP = kp, BP = mp, z(at(count) * at(n));
    Vec w(at(n));
    int info = 99;
    api.NIVUeigencomplex(&n, reinterpret_cast<NSolverBComplex*>(AP.data()),
                         reinterpret_cast<NSolverBComplex*>(BP.data()), &il, &iu, w.data(),
                         reinterpret_cast<NSolverBComplex*>(z.data()), &info);
    double eigen_error = 0.0, backward = 0.0;
    for (int j = 0; j < count; ++j) {
        eigen_error = std::max(eigen_error, relative_error(w[at(j)], exact[at(j)]));
        backward = std::max(backward,
                            packed_backward_error(n, kp, mp, z.data() + at(j) * at(n), w[at(j)]));
    }
    return check(info == 0 && eigen_error < 1e-9 && backward < 1e-11,
                 "NIVUeigencomplex Bloch ring n = %d, eigenpairs %d..%d: info %d, closed form "
                 "rel. error %.1e, backward error %.1e",
                 n, il, iu, info, eigen_error, backward);
}

}  // namespace

// The handle is never closed, so the function pointers in the returned table stay valid until the
// process ends. A library that cannot be opened or lacks what host::load wants ends the process
// here.
EntryPoints load_library(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit(2);
    }
    EntryPoints api;
    if (!host::load(library, api)) std::exit(2);
    return api;
}

// Has to be called before the code that might end the process, as the handler covers only exits
// after its registration.
void fail_unless_main_finishes() { std::atexit(report_early_exit); }

int finish(bool ok) {
    // Must be set before main returns, since exit handlers run after that.
    main_finished = true;
    std::printf("%s\n", ok ? "every check passed" : "SOME CHECKS FAILED");
    return ok ? 0 : 1;
}

// Prints the line whether or not the check held and passes ok through, so callers can collect
// results with &=.
bool check(bool ok, const char* format, ...) {
    std::printf("  %s  ", ok ? "ok  " : "FAIL");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    // The exit handler leaves through _exit, which does not flush stdio; without this the lines
    // printed before an early stop could be lost.
    std::fflush(stdout);
    return ok;
}

bool run_dense_solves(const EntryPoints& api) {
    bool ok = true;
    {  // n = 0: LAPACK's dgetrf rejects the leading dimension 0 (argument 4)
        const int n = 0;
        // Single variables suffice as storage, since order 0 has no elements.
        double A = 0.0, b = 0.0, x = 0.0;
        int info = 99;
        api.SolveGeneralLinear(&n, &A, &b, &x, &info);
        ok &= check(info == -4, "SolveGeneralLinear with n = 0: info %d (LAPACK's -4)", info);
    }
    const int n = 60;
    Vec A = random_vector(at(n) * at(n), 6);  // row by row, diagonally dominant
    for (int i = 0; i < n; ++i) A[at(i) * at(n) + at(i)] += n;
    // The solve may overwrite A and b, so the residual below is formed from these copies.
    const Vec A0 = A, b0 = random_vector(at(n), 7);
    Vec b = b0, x(at(n), 0.0);
    int info = 99;
    api.SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    double r = 0.0, norm_a = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = -b0[at(i)], row = 0.0;
        for (int j = 0; j < n; ++j) {
            s += A0[at(i) * at(n) + at(j)] * x[at(j)];
            row += std::abs(A0[at(i) * at(n) + at(j)]);
        }
        r = std::max(r, std::abs(s));
        norm_a = std::max(norm_a, row);
    }
    // Scaled by the sizes of A, x and b, so the bound does not depend on the magnitude of the
    // data.
    r /= norm_a * max_abs(x) + max_abs(b0);
    ok &= check(info == 0 && r < 1e-15 && b == x,
                "SolveGeneralLinear n = %d: info %d, residual %.1e, b overwritten by x %s", n, info,
                r, b == x ? "yes" : "NO");
    return ok;
}

bool run_sparse_eigen_solution(const EntryPoints& api) { return sparse_real_eigen(api, false); }

bool run_every_entry_point(const EntryPoints& api) {
    bool ok = true;
    // &= on bool does not short-circuit, so the later groups run and report even after one has
    // failed.
    ok &= dense_products(api);
    ok &= run_dense_solves(api);
    ok &= sparse_solves(api);
    ok &= sparse_real_eigen(api, false);
    ok &= sparse_real_eigen(api, true);
    ok &= dense_real_eigen(api);
    ok &= sparse_complex_eigen(api);
    ok &= dense_complex_eigen(api);
    return ok;
}

}  // namespace nsolverb::isolation
