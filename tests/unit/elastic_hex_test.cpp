#include "elastic_hex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "beam_theory.hpp"
#include "dense_eigen.hpp"
#include "matrices.hpp"
#include "pattern_checks.hpp"
#include "sparse_products.hpp"

namespace {

using namespace nsolverb::models;
using nsolverb::test::dense_generalized_eigen;
using nsolverb::test::lowest_generalized_eigen;

std::vector<double> dense(const SymmetricPencil& p, const std::vector<double>& values) {
    return nsolverb::test::dense_from_upper(p, values);
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// x^T A x for the upper triangle `values` on p's pattern.
double quadratic_form(const SymmetricPencil& p, const std::vector<double>& values,
                      const std::vector<double>& x) {
    return dot(x, nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, values, x.data()));
}

// The nodal values of the displacement field u(x, y, z) on the box's free nodes.
template <class Field>
std::vector<double> interpolate(const ElasticBox& box, Field u) {
    std::vector<double> v(static_cast<std::size_t>(elastic_hex_order(box)), 0.0);
    for (int i = 0; i <= box.nx; ++i)
        for (int j = 0; j <= box.ny; ++j)
            for (int k = 0; k <= box.nz; ++k) {
                const std::array<double, 3> r{i * box.length / box.nx, j * box.width / box.ny,
                                              k * box.height / box.nz};
                const std::array<double, 3> value = u(r);
                for (int c = 0; c < 3; ++c) {
                    const int dof = elastic_hex_dof(box, i, j, k, c);
                    if (dof >= 0)
                        v[static_cast<std::size_t>(dof)] = value[static_cast<std::size_t>(c)];
                }
            }
    return v;
}

ElasticBox small_free_box() {
    ElasticBox b;
    b.length = 1.5;
    b.width = 0.7;
    b.height = 0.4;
    b.nx = 3;
    b.ny = 2;
    b.nz = 2;
    b.young = 1000.0;
    b.poisson = 0.25;
    b.density = 3.0;
    b.clamped = false;
    return b;
}

TEST(ElasticHex, UpperTriangleWithAscendingColumnsAndEveryMatrixOnOnePattern) {
    for (const bool clamped : {true, false}) {
        ElasticBox box = small_free_box();
        box.clamped = clamped;
        const auto p = elastic_hex(box);
        const auto G = elastic_hex_geometric(box, 1.0);
        ASSERT_EQ(p.n, 3 * (clamped ? 3 : 4) * 3 * 3);
        EXPECT_TRUE(nsolverb::test::is_upper_csr(p));
        EXPECT_EQ(G.size(), p.ja.size());
        EXPECT_EQ(elastic_hex_dof(box, 0, 0, 0, 0), clamped ? -1 : 0);
    }
}

// The assembled pencil against a dense solve: K and M positive definite once clamped (dsygv
// factors M and every eigenvalue of K x = lambda M x is positive), and a free element or mesh
// has exactly the six rigid-body modes in the null space of K.
TEST(ElasticHex, NullSpaceIsTheRigidBodyModesUnlessClamped) {
    ElasticBox box = small_free_box();
    box.clamped = true;
    auto p = elastic_hex(box);
    auto e = dense_generalized_eigen(p.n, dense(p, p.K), dense(p, p.M));
    ASSERT_EQ(e.info, 0);
    EXPECT_GT(e.values.front(), 1e-8 * e.values.back());

    for (const int elements : {1, 2}) {
        box = small_free_box();
        box.nx = box.ny = box.nz = elements;
        p = elastic_hex(box);
        e = dense_generalized_eigen(p.n, dense(p, p.K), dense(p, p.M));
        ASSERT_EQ(e.info, 0);
        const double top = e.values.back();
        for (int i = 0; i < 6; ++i)
            EXPECT_LT(std::abs(e.values[static_cast<std::size_t>(i)]), 1e-10 * top) << i;
        EXPECT_GT(e.values[6], 1e-4 * top);
    }

    // the rigid motions themselves: translations and small rotations about each axis
    box = small_free_box();
    p = elastic_hex(box);
    using R = std::array<double, 3>;
    const std::array<R (*)(const R&), 6> rigid{
        [](const R&) { return R{1, 0, 0}; },          [](const R&) { return R{0, 1, 0}; },
        [](const R&) { return R{0, 0, 1}; },          [](const R& r) { return R{0, -r[2], r[1]}; },
        [](const R& r) { return R{r[2], 0, -r[0]}; }, [](const R& r) { return R{-r[1], r[0], 0}; }};
    double scale = 0.0;
    for (double k : p.K) scale = std::max(scale, std::abs(k));
    for (std::size_t m = 0; m < rigid.size(); ++m) {
        const auto u = interpolate(box, rigid[m]);
        const auto f = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, p.K, u.data());
        double worst = 0.0;
        for (double v : f) worst = std::max(worst, std::abs(v));
        EXPECT_LT(worst, 1e-12 * scale) << "rigid mode " << m;
    }
}

// Trilinear elements represent every linear displacement field exactly, so the energy of a
// uniform strain is the continuum's: u^T K u = V (lambda tr(e)^2 + 2 mu e:e).
TEST(ElasticHex, UniformStrainCarriesTheContinuumEnergy) {
    const ElasticBox box = small_free_box();
    const auto p = elastic_hex(box);
    const double E = box.young, nu = box.poisson;
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
    const double volume = box.length * box.width * box.height;
    struct Case {
        const char* name;
        std::array<double, 9> e;  // symmetric strain, row by row
        double energy;            // u^T K u / V, by hand
    };
    const Case cases[] = {
        {"uniaxial stress", {1, 0, 0, 0, -nu, 0, 0, 0, -nu}, E},
        {"uniaxial strain", {0, 0, 0, 0, 1, 0, 0, 0, 0}, lambda + 2 * mu},
        {"shear xy", {0, 0.5, 0, 0.5, 0, 0, 0, 0, 0}, mu},
        {"shear yz", {0, 0, 0, 0, 0, 0.5, 0, 0.5, 0}, mu},
        {"dilatation", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 9 * lambda + 6 * mu},
    };
    for (const Case& c : cases) {
        const auto u = interpolate(box, [&](const std::array<double, 3>& r) {
            std::array<double, 3> v{};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v[a] += c.e[static_cast<std::size_t>(3 * a + b)] * r[b];
            return v;
        });
        EXPECT_NEAR(quadratic_form(p, p.K, u), c.energy * volume, 1e-11 * c.energy * volume)
            << c.name;
    }
}

// M's total mass, seen by a rigid translation of the free box, and G's axial form: for a unit
// stretch of any component along x, u^T G u = (P / A) V = P L.
TEST(ElasticHex, MassAndGeometricStiffnessIntegrateRigidAndAxialFields) {
    const ElasticBox box = small_free_box();
    const auto p = elastic_hex(box);
    const double load = 7.0;
    const auto G = elastic_hex_geometric(box, load);
    const double mass = box.density * box.length * box.width * box.height;
    for (int c = 0; c < 3; ++c) {
        const auto t = interpolate(box, [c](const std::array<double, 3>&) {
            std::array<double, 3> v{};
            v[static_cast<std::size_t>(c)] = 1.0;
            return v;
        });
        EXPECT_NEAR(quadratic_form(p, p.M, t), mass, 1e-12 * mass) << c;
        EXPECT_NEAR(quadratic_form(p, G, t), 0.0, 1e-12 * load) << c;
        const auto s = interpolate(box, [c](const std::array<double, 3>& r) {
            std::array<double, 3> v{};
            v[static_cast<std::size_t>(c)] = r[0];
            return v;
        });
        EXPECT_NEAR(quadratic_form(p, G, s), load * box.length, 1e-12 * load * box.length) << c;
        // a stretch across x is no axial stretch
        const auto across = interpolate(box, [c](const std::array<double, 3>& r) {
            std::array<double, 3> v{};
            v[static_cast<std::size_t>(c)] = r[1] + r[2];
            return v;
        });
        EXPECT_NEAR(quadratic_form(p, G, across), 0.0, 1e-12 * load) << c;
    }
}

ElasticBox steel_cantilever(int nx) {
    ElasticBox b;
    b.length = 2.0;
    b.width = 0.1;
    b.height = 0.06;
    b.nx = nx;
    b.ny = 2;
    b.nz = 2;
    b.young = 210e9;
    b.poisson = 0.3;
    b.density = 7850.0;
    return b;
}

// A beam mode: its order in its plane and the axis of its deflection (1 y, 2 z).
struct Mode {
    int order, axis;
};

// Share of the mode's displacement along `axis` (1 y, 2 z).
double share(const std::vector<double>& vectors, int n, int mode, int axis) {
    double along = 0.0, all = 0.0;
    for (int d = 0; d < n; ++d) {
        const double v = vectors[static_cast<std::size_t>(mode) * n + d];
        all += v * v;
        if (d % 3 == axis) along += v * v;
    }
    return along / all;
}

// The first four modes of a slender steel cantilever (L/h = 33, L/b = 20) are its first and
// second bending modes in the weak (z) and the strong (y) plane. Fully integrated trilinear
// hexahedra lock in bending (parasitic shear of order (hx / depth)^2, and only two elements
// through the depth): on this mesh they run up to 5% stiff in frequency, from above as a
// conforming model must; shear and rotary inertia, which Euler-Bernoulli ignores, take about
// 1% off the second modes. Refining along x brings every mode closer.
TEST(ElasticHex, CantileverBendingFrequenciesApproachEulerBernoulli) {
    const Mode modes[] = {{1, 2}, {1, 1}, {2, 2}, {2, 1}};
    std::array<double, 4> coarse{};
    for (const int nx : {50, 100}) {
        const ElasticBox box = steel_cantilever(nx);
        const auto p = elastic_hex(box);
        const auto e = lowest_generalized_eigen(p.n, dense(p, p.K), dense(p, p.M), 4);
        ASSERT_EQ(e.info, 0);
        for (int m = 0; m < 4; ++m) {
            const Mode& mode = modes[m];
            const double f =
                std::sqrt(e.values[static_cast<std::size_t>(m)]) / (2 * std::numbers::pi);
            const double ratio = f / cantilever_frequency(box, mode.order, mode.axis);
            EXPECT_GT(share(e.vectors, p.n, m, mode.axis), 0.9) << "mode " << m << " nx " << nx;
            if (nx == 50) {
                coarse[static_cast<std::size_t>(m)] = ratio;
            } else {
                EXPECT_GT(ratio, 0.98) << "mode " << m;
                EXPECT_LT(ratio, 1.06) << "mode " << m;
                EXPECT_LT(ratio, coarse[static_cast<std::size_t>(m)]) << "mode " << m;
            }
        }
    }
}

// K x = lambda G x with G for a unit compressive load: the smallest load factors are Euler's
// buckling loads of the clamped-free column, weak plane first, then the strong plane's first
// and the weak plane's second. The stiffness of the elements (see above) enters squared: up
// to 10% high on this mesh.
TEST(ElasticHex, ColumnBucklingLoadsApproachEuler) {
    const ElasticBox box = steel_cantilever(100);
    const auto p = elastic_hex(box);
    const auto G = elastic_hex_geometric(box, 1.0);
    const auto e = lowest_generalized_eigen(p.n, dense(p, p.K), dense(p, G), 3);
    ASSERT_EQ(e.info, 0);  // G is positive definite once clamped
    const Mode modes[] = {{1, 2}, {1, 1}, {2, 2}};
    for (int m = 0; m < 3; ++m) {
        const double ratio = e.values[static_cast<std::size_t>(m)] /
                             euler_buckling_load(box, modes[m].axis, modes[m].order);
        EXPECT_GT(ratio, 0.99) << m;
        EXPECT_LT(ratio, 1.11) << m;
        EXPECT_GT(share(e.vectors, p.n, m, modes[m].axis), 0.9) << m;
    }
    // the load scales the load factors inversely
    const auto G3 = elastic_hex_geometric(box, 3.0);
    for (std::size_t q = 0; q < G.size(); ++q)
        ASSERT_NEAR(G3[q], 3.0 * G[q], 1e-15 * std::abs(G3[q]));
}

TEST(ElasticHex, RejectsBoxesMeshesAndMaterialsOutOfRange) {
    struct Case {
        const char* name;
        void (*spoil)(ElasticBox&);
    };
    const Case invalid[] = {
        {"no elements along x", [](ElasticBox& b) { b.nx = 0; }},
        {"negative elements along z", [](ElasticBox& b) { b.nz = -2; }},
        {"zero width", [](ElasticBox& b) { b.width = 0.0; }},
        {"negative length", [](ElasticBox& b) { b.length = -1.0; }},
        {"infinite height", [](ElasticBox& b) { b.height = INFINITY; }},
        {"NaN stiffness", [](ElasticBox& b) { b.young = NAN; }},
        {"zero density", [](ElasticBox& b) { b.density = 0.0; }},
        {"nu of one half", [](ElasticBox& b) { b.poisson = 0.5; }},
        {"nu of minus one", [](ElasticBox& b) { b.poisson = -1.0; }},
    };
    for (const Case& c : invalid) {
        ElasticBox box = small_free_box();
        c.spoil(box);
        EXPECT_THROW(elastic_hex(box), std::invalid_argument) << c.name;
        EXPECT_THROW(elastic_hex_geometric(box, 1.0), std::invalid_argument) << c.name;
    }
    EXPECT_THROW(elastic_hex_geometric(small_free_box(), NAN), std::invalid_argument);
    // more stored entries than 32-bit indices can count, refused before anything is allocated
    ElasticBox huge = small_free_box();
    huge.nx = huge.ny = huge.nz = 1000;
    EXPECT_THROW(elastic_hex(huge), std::length_error);
    huge.nx = huge.ny = huge.nz = 2000000000;
    EXPECT_THROW(elastic_hex(huge), std::length_error);
}

TEST(BeamTheory, CantileverRootsAreTheKnownOnes) {
    const double known[] = {1.875104068711961, 4.694091132974175, 7.854757438237613,
                            10.99554073487547};
    for (int m = 1; m <= 4; ++m) EXPECT_NEAR(cantilever_root(m), known[m - 1], 1e-12) << m;
}

}  // namespace
