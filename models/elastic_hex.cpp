#include "elastic_hex.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace nsolverb::models {
namespace {

constexpr int corners = 8, element_dofs = 24;
using ElementMatrix = std::array<double, element_dofs * element_dofs>;

// Corner a of the element sits at local offsets (a & 1, (a >> 1) & 1, (a >> 2) & 1).
constexpr int corner(int ox, int oy, int oz) { return ox + 2 * oy + 4 * oz; }

struct Grid {
    int nx, ny, nz;
    int i0;  // first free node layer along x
    int nodes_y, nodes_z;

    explicit Grid(const ElasticBox& box)
        : nx(box.nx),
          ny(box.ny),
          nz(box.nz),
          i0(box.clamped ? 1 : 0),
          nodes_y(box.ny + 1),
          nodes_z(box.nz + 1) {}
    bool free_node(int i, int j, int k) const {
        return i >= i0 && i <= nx && j >= 0 && j <= ny && k >= 0 && k <= nz;
    }
    int node(int i, int j, int k) const { return k + nodes_z * (j + nodes_y * (i - i0)); }
};

void check(const ElasticBox& box) {
    if (!(box.nx >= 1 && box.ny >= 1 && box.nz >= 1))
        throw std::invalid_argument("elastic_hex: element counts must be at least 1");
    if (!(box.length > 0.0 && box.width > 0.0 && box.height > 0.0) ||
        !std::isfinite(box.length * box.width * box.height))
        throw std::invalid_argument("elastic_hex: box sides must be positive and finite");
    if (!(box.young > 0.0 && std::isfinite(box.young)) ||
        !(box.density > 0.0 && std::isfinite(box.density)) ||
        !(box.poisson > -1.0 && box.poisson < 0.5))
        throw std::invalid_argument("elastic_hex: need E > 0, rho > 0 and -1 < nu < 0.5");
    // in floating point, so that no product of the counts can overflow (the bound is far
    // inside the exactly represented integers)
    const double nodes = (static_cast<double>(box.nx) + (box.clamped ? 0 : 1)) *
                         (static_cast<double>(box.ny) + 1) * (static_cast<double>(box.nz) + 1);
    // each dof row stores at most 14 blocks of 3 entries of the upper triangle, and the last
    // row start, one past the stored entries, must fit too
    if (nodes > (INT_MAX - 1) / 3 / 42)
        throw std::length_error("elastic_hex: mesh too large for 32-bit indices");
}

// The element matrices of one hx x hy x hz element by 2x2x2 Gauss quadrature, indexed
// [(3 a + c) * 24 + 3 b + d] for corners a, b and components c, d. `kind` picks
// stiffness (E, nu), mass (rho) or the x-derivative form of the geometric stiffness (scale).
enum class Kind { stiffness, mass, axial };

ElementMatrix element_matrix(Kind kind, double hx, double hy, double hz, const ElasticBox& box,
                             double scale) {
    const double g = 1.0 / std::sqrt(3.0);
    const std::array<double, 3> h{hx, hy, hz};
    const double jacobian = hx * hy * hz / 8.0;  // each Gauss weight is 1
    const double E = box.young, nu = box.poisson;
    const double lambda = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const double mu = E / (2.0 * (1.0 + nu));
    ElementMatrix m{};
    for (int q = 0; q < corners; ++q) {
        const std::array<double, 3> xi{(q & 1) ? g : -g, (q & 2) ? g : -g, (q & 4) ? g : -g};
        std::array<double, corners> N{};
        std::array<std::array<double, 3>, corners> dN{};  // physical gradients
        for (int a = 0; a < corners; ++a) {
            std::array<double, 3> s{}, f{};
            for (int axis = 0; axis < 3; ++axis) {
                s[axis] = ((a >> axis) & 1) ? 1.0 : -1.0;
                f[axis] = 0.5 * (1.0 + s[axis] * xi[axis]);
            }
            N[a] = f[0] * f[1] * f[2];
            // d/dx of 0.5 (1 + s xi) is s / h, since dxi/dx = 2 / h
            dN[a][0] = s[0] / h[0] * f[1] * f[2];
            dN[a][1] = f[0] * s[1] / h[1] * f[2];
            dN[a][2] = f[0] * f[1] * s[2] / h[2];
        }
        for (int a = 0; a < corners; ++a)
            for (int b = 0; b < corners; ++b)
                for (int c = 0; c < 3; ++c)
                    for (int d = 0; d < 3; ++d) {
                        double v = 0.0;
                        switch (kind) {
                            case Kind::stiffness:
                                v = lambda * dN[a][c] * dN[b][d] + mu * dN[a][d] * dN[b][c];
                                if (c == d)
                                    v += mu * (dN[a][0] * dN[b][0] + dN[a][1] * dN[b][1] +
                                               dN[a][2] * dN[b][2]);
                                break;
                            case Kind::mass: v = c == d ? box.density * N[a] * N[b] : 0.0; break;
                            case Kind::axial: v = c == d ? scale * dN[a][0] * dN[b][0] : 0.0; break;
                        }
                        m[static_cast<std::size_t>((3 * a + c) * element_dofs + 3 * b + d)] +=
                            v * jacobian;
                    }
    }
    return m;
}

template <std::size_t count>
using Blocks = std::array<std::array<double, 9>, count>;  // one 3x3 block per matrix

// The 3x3 blocks coupling node (i, j, k) to its neighbour (i + di, j + dj, k + dk): the sum
// over the elements that hold both (those with lower corner (ei, ej, ek) around the node).
template <std::size_t count>
void pair_blocks(const Grid& grid, int i, int j, int k, int di, int dj, int dk,
                 const std::array<const ElementMatrix*, count>& e, Blocks<count>& out) {
    for (auto& block : out) block.fill(0.0);
    for (int ei = std::max(i - 1, 0); ei <= std::min(i, grid.nx - 1); ++ei)
        for (int ej = std::max(j - 1, 0); ej <= std::min(j, grid.ny - 1); ++ej)
            for (int ek = std::max(k - 1, 0); ek <= std::min(k, grid.nz - 1); ++ek) {
                const int bx = i + di - ei, by = j + dj - ej, bz = k + dk - ek;
                if (bx < 0 || bx > 1 || by < 0 || by > 1 || bz < 0 || bz > 1) continue;
                const int a = corner(i - ei, j - ej, k - ek), b = corner(bx, by, bz);
                for (std::size_t m = 0; m < count; ++m)
                    for (int c = 0; c < 3; ++c)
                        for (int d = 0; d < 3; ++d)
                            out[m][static_cast<std::size_t>(3 * c + d)] +=
                                (*e[m])[static_cast<std::size_t>((3 * a + c) * element_dofs +
                                                                 3 * b + d)];
            }
}

// Assembles the element matrices `e` (all elements alike) row by row over the grid, writing
// the pattern into `pattern` and one value array per element matrix into `values`.
template <std::size_t count>
void assemble(const ElasticBox& box, const std::array<const ElementMatrix*, count>& e,
              SymmetricPencil& pattern, std::array<std::vector<double>*, count> values) {
    const Grid grid(box);
    const int n = elastic_hex_order(box);
    pattern.n = n;
    pattern.ia.assign(1, 1);
    pattern.ia.reserve(static_cast<std::size_t>(n) + 1);
    pattern.ja.clear();
    // an interior row stores 14 blocks, less the strictly lower part of the diagonal one
    const std::size_t estimate = static_cast<std::size_t>(n) * 41;
    pattern.ja.reserve(estimate);
    for (auto* v : values) {
        v->clear();
        v->reserve(estimate);
    }

    std::array<int, 27> neighbour{};
    std::array<Blocks<count>, 27> blocks{};
    for (int i = grid.i0; i <= grid.nx; ++i)
        for (int j = 0; j <= grid.ny; ++j)
            for (int k = 0; k <= grid.nz; ++k) {
                const int self = grid.node(i, j, k);
                std::size_t used = 0;
                // di outermost and dk innermost: the neighbours in ascending order
                for (int di = -1; di <= 1; ++di)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int dk = -1; dk <= 1; ++dk) {
                            if (!grid.free_node(i + di, j + dj, k + dk)) continue;
                            const int other = grid.node(i + di, j + dj, k + dk);
                            if (other < self) continue;
                            neighbour[used] = other;
                            pair_blocks(grid, i, j, k, di, dj, dk, e, blocks[used]);
                            ++used;
                        }
                for (int c = 0; c < 3; ++c) {
                    for (std::size_t q = 0; q < used; ++q)
                        for (int d = neighbour[q] == self ? c : 0; d < 3; ++d) {
                            pattern.ja.push_back(3 * neighbour[q] + d + 1);
                            for (std::size_t m = 0; m < count; ++m)
                                values[m]->push_back(
                                    blocks[q][m][static_cast<std::size_t>(3 * c + d)]);
                        }
                    pattern.ia.push_back(static_cast<int>(pattern.ja.size()) + 1);
                }
            }
}

struct Spacing {
    double hx, hy, hz;
};
Spacing spacing(const ElasticBox& box) {
    return {box.length / box.nx, box.width / box.ny, box.height / box.nz};
}

}  // namespace

int elastic_hex_order(const ElasticBox& box) {
    check(box);
    return 3 * (box.nx + (box.clamped ? 0 : 1)) * (box.ny + 1) * (box.nz + 1);
}

int elastic_hex_dof(const ElasticBox& box, int i, int j, int k, int c) {
    check(box);
    const Grid grid(box);
    if (c < 0 || c > 2 || !grid.free_node(i, j, k)) return -1;
    return 3 * grid.node(i, j, k) + c;
}

SymmetricPencil elastic_hex(const ElasticBox& box) {
    check(box);
    const auto [hx, hy, hz] = spacing(box);
    const ElementMatrix Ke = element_matrix(Kind::stiffness, hx, hy, hz, box, 1.0);
    const ElementMatrix Me = element_matrix(Kind::mass, hx, hy, hz, box, 1.0);
    SymmetricPencil p;
    assemble<2>(box, {&Ke, &Me}, p, {&p.K, &p.M});
    return p;
}

std::vector<double> elastic_hex_geometric(const ElasticBox& box, double load) {
    check(box);
    if (!std::isfinite(load)) throw std::invalid_argument("elastic_hex: load must be finite");
    const auto [hx, hy, hz] = spacing(box);
    // G = -Kg with sigma_xx = -load / area
    const ElementMatrix Ge =
        element_matrix(Kind::axial, hx, hy, hz, box, load / (box.width * box.height));
    SymmetricPencil p;
    std::vector<double> G;
    assemble<1>(box, {&Ge}, p, {&G});
    return G;
}

}  // namespace nsolverb::models
