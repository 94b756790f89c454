// Eigenpairs of SolveARPACKReal and SolveARPACKRealBuckling against closed-form spectra, with
// the residuals of the returned vectors.
#include <gtest/gtest.h>

#include <string>

#include "arpack_real_call.hpp"
#include "hex_grid.hpp"

namespace {

using namespace nsolverb::test;

void expect_eigenpairs(const SymmetricPencil& p, const EigenResult& r,
                       const std::vector<double>& expected) {
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.error, 0);
    const auto got = sorted(r.d);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-9 * std::abs(expected[k])) << "eigenvalue " << k;
    for (int j = 0; j < static_cast<int>(r.d.size()); ++j)
        EXPECT_LT(scaled_residual(p, r, j), 1e-11) << "eigenpair " << j;
}

struct SpectrumCase {
    std::string name;
    Form form;
    int nev, ncv;
    double sigma;
};

// n = 200: eigenvalues from about 9.87 (pi^2) to 4.8e5. A shift between the 20th and 21st
// makes K - sigma M indefinite.
TEST(SparseRealEigen, OneDimensionalElementsGiveTheClosedFormSpectrum) {
    const int n = 200;
    const SymmetricPencil p = fe1d_pencil(n);
    const auto spectrum = fe1d_spectrum(n);
    const double inside = 0.5 * (fe1d_eigenvalue(n, 20) + fe1d_eigenvalue(n, 21));
    const double below = 0.5 * fe1d_eigenvalue(n, 1);
    const std::vector<SpectrumCase> cases = {
        {"shift_invert_sigma_zero", Form::ShiftInvert, 6, 20, 0.0},
        {"shift_invert_below_the_spectrum", Form::ShiftInvert, 5, 16, -100.0},
        {"shift_invert_inside_the_spectrum", Form::ShiftInvert, 6, 20, inside},
        {"buckling_below_the_spectrum", Form::Buckling, 6, 20, below},
        {"buckling_inside_the_spectrum", Form::Buckling, 5, 20, inside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = solve(p, Request(c.form, c.nev, c.ncv, c.sigma));
        expect_eigenpairs(p, r, wanted(c.form, spectrum, c.nev, c.sigma));
    }
}

// The products read M through Mia and Mja: separate copies of K's arrays give what the very
// same arrays give. G's pattern in buckling form is never read, so null pointers do too.
TEST(SparseRealEigen, SecondPatternIsReadOnlyForItsEntries) {
    const int n = 120;
    const SymmetricPencil p = fe1d_pencil(n);
    const std::vector<int> ia = p.ia, ja = p.ja;
    const double sigma = 30.0;
    for (Form form : {Form::ShiftInvert, Form::Buckling}) {
        SCOPED_TRACE(form == Form::ShiftInvert ? "shift-invert" : "buckling");
        const Request same(form, 4, 16, sigma);
        Request copies = same;
        copies.second_ia = ia.data();
        copies.second_ja = ja.data();
        const auto expected = wanted(form, fe1d_spectrum(n), 4, sigma);
        expect_eigenpairs(p, solve(p, same), expected);
        expect_eigenpairs(p, solve(p, copies), expected);
        if (form == Form::Buckling) {
            Request absent = same;
            absent.second_ia = nullptr;
            absent.second_ja = nullptr;
            expect_eigenpairs(p, solve(p, absent), expected);
        }
    }
}

// A realistic size: trilinear hexahedra, 3150 unknowns, the ten lowest modes.
TEST(SparseRealEigen, HexahedraPencilLowestModes) {
    const int nx = 14, ny = 14, nz = 14;
    const double lx = 1.0, ly = 1.3, lz = 0.7;  // unequal sides: no repeated eigenvalues
    const auto m = nsolverb::models::laplace_hex_grid(nx, ny, nz, lx, ly, lz);
    const SymmetricPencil p{m.n, m.ia, m.ja, m.K, m.M};
    const auto r = solve(p, Request(Form::ShiftInvert, 10, 30, 0.0));
    expect_eigenpairs(p, r,
                      nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 10, lx, ly, lz));
}

}  // namespace
