// Calls of SolveARPACKReal and SolveARPACKRealBuckling as a host makes them, and the checks
// that the tests of both share.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "matrices.hpp"
#include "nsolverb.h"

namespace nsolverb::test {

// The pencils of these tests hold K's pattern, K's values and the second matrix's values on
// that pattern: M, or G in buckling form.
using models::SymmetricPencil;

enum class Form { ShiftInvert, Buckling };

// Untouched outputs keep this value, and the statuses start from it: the entry points must
// neither read them nor leave them as they were.
inline constexpr double kUntouched = -777.25;
inline constexpr int kStatusOnEntry = 4242;

struct EigenResult {
    int info = kStatusOnEntry;
    int error = kStatusOnEntry;
    std::vector<double> d, z;

    bool outputs_untouched() const {
        return std::all_of(d.begin(), d.end(), [](double v) { return v == kUntouched; }) &&
               std::all_of(z.begin(), z.end(), [](double v) { return v == kUntouched; });
    }
};

struct Request {
    Request(Form f, int nev_, int ncv_, double sigma_)
        : form(f), nev(nev_), ncv(ncv_), sigma(sigma_) {}

    Form form;
    int nev;
    int ncv;
    double sigma;
    // The second matrix's row starts and column indices (the products' pattern in shift-invert
    // form, G's unread pattern in buckling form); unset: the very arrays of K's pattern.
    std::optional<const int*> second_ia, second_ja;
    std::optional<int> n;  // the order passed, when not the pencil's
};

// d and z have exactly nev and nev*n values (none when a count is negative), so that a write
// past them shows under the sanitizer.
inline EigenResult solve(const SymmetricPencil& p, const Request& q) {
    int nev = q.nev, ncv = q.ncv, n = q.n.value_or(p.n);
    double sigma = q.sigma;
    EigenResult r;
    const std::size_t rows = static_cast<std::size_t>(std::max(n, 0));
    r.d.assign(static_cast<std::size_t>(std::max(nev, 0)), kUntouched);
    r.z.assign(r.d.size() * rows, kUntouched);
    auto entry = q.form == Form::ShiftInvert ? SolveARPACKReal : SolveARPACKRealBuckling;
    entry(&nev, &n, p.M.data(), q.second_ia.value_or(p.ia.data()),
          q.second_ja.value_or(p.ja.data()), p.K.data(), p.ia.data(), p.ja.data(), &r.info,
          &r.error, &ncv, &sigma, r.d.data(), r.z.data());
    return r;
}

// The eigenvalues that the call must return, from the whole spectrum: the nev nearest sigma
// (shift-invert) or those with the largest |lambda / (lambda - sigma)| (buckling), ascending.
inline std::vector<double> wanted(Form form, std::vector<double> spectrum, int nev, double sigma) {
    auto closeness = [&](double l) {
        return form == Form::ShiftInvert ? -std::abs(l - sigma) : std::abs(l / (l - sigma));
    };
    std::sort(spectrum.begin(), spectrum.end(),
              [&](double a, double b) { return closeness(a) > closeness(b); });
    spectrum.resize(static_cast<std::size_t>(nev));
    std::sort(spectrum.begin(), spectrum.end());
    return spectrum;
}

inline std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

inline std::vector<double> fe1d_spectrum(int n) {
    std::vector<double> s;
    for (int k = 1; k <= n; ++k) s.push_back(fe1d_eigenvalue(n, k));
    return s;
}

// ||K x - lambda S x||_2 / ((||K||_inf + |lambda| ||S||_inf) ||x||_2) for column j of z.
double scaled_residual(const SymmetricPencil& p, const EigenResult& r, int j);

}  // namespace nsolverb::test
