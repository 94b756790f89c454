#include "hex_grid.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nsolverb::models {
namespace {

// A 1D linear-element matrix on `nodes` nodes, tridiagonal: entry (i, i + d) for d = -1, 0, 1.
// Stiffness (1/h) [1 -1; -1 1] and mass (h/6) [2 1; 1 2] per element; `fixed_first` drops
// node 0 (the fixed end), so node i of the result is node i + 1 of the mesh.
struct Line {
    int nodes;
    std::vector<double> k_diag, m_diag;
    double k_off, m_off;

    double k(int i, int d) const { return d == 0 ? k_diag[static_cast<std::size_t>(i)] : k_off; }
    double m(int i, int d) const { return d == 0 ? m_diag[static_cast<std::size_t>(i)] : m_off; }
};

Line line(int elements, double length, bool fixed_first) {
    const double h = length / elements;
    Line l;
    l.nodes = fixed_first ? elements : elements + 1;
    l.k_off = -1.0 / h;
    l.m_off = h / 6.0;
    l.k_diag.assign(static_cast<std::size_t>(l.nodes), 2.0 / h);
    l.m_diag.assign(static_cast<std::size_t>(l.nodes), 4.0 * h / 6.0);
    // the free ends carry one element only
    l.k_diag.back() = 1.0 / h;
    l.m_diag.back() = 2.0 * h / 6.0;
    if (!fixed_first) {
        l.k_diag.front() = 1.0 / h;
        l.m_diag.front() = 2.0 * h / 6.0;
    }
    return l;
}

std::vector<double> line_eigenvalues(int elements, double length, bool fixed_first) {
    const double h = length / elements;
    const int count = fixed_first ? elements : elements + 1;
    std::vector<double> ev;
    for (int k = 0; k < count; ++k) {
        const double t = (fixed_first ? k + 0.5 : k) * std::numbers::pi / elements;
        ev.push_back(6.0 / (h * h) * (1.0 - std::cos(t)) / (2.0 + std::cos(t)));
    }
    return ev;
}

}  // namespace

SymmetricPencil laplace_hex_grid(int nx, int ny, int nz, double lx, double ly, double lz) {
    const Line X = line(nx, lx, true), Y = line(ny, ly, false), Z = line(nz, lz, false);
    SymmetricPencil p;
    p.n = X.nodes * Y.nodes * Z.nodes;
    p.ia.reserve(static_cast<std::size_t>(p.n) + 1);
    p.ja.reserve(static_cast<std::size_t>(p.n) * 14);
    p.K.reserve(p.ja.capacity());
    p.M.reserve(p.ja.capacity());
    p.ia.push_back(1);
    // node (i, j, k) has index i + X.nodes * (j + Y.nodes * k); looping the offsets with dk
    // outermost gives ascending column indices
    for (int k = 0; k < Z.nodes; ++k)
        for (int j = 0; j < Y.nodes; ++j)
            for (int i = 0; i < X.nodes; ++i) {
                const int row = i + X.nodes * (j + Y.nodes * k);
                for (int dk = -1; dk <= 1; ++dk)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di) {
                            const int ci = i + di, cj = j + dj, ck = k + dk;
                            if (ci < 0 || ci >= X.nodes || cj < 0 || cj >= Y.nodes || ck < 0 ||
                                ck >= Z.nodes)
                                continue;
                            const int col = ci + X.nodes * (cj + Y.nodes * ck);
                            if (col < row) continue;
                            // the 1D entry between node a and a + d sits at min(a, a + d) for
                            // the off-diagonal (constant) and at a for the diagonal
                            const double kx = X.k(i, di), mx = X.m(i, di);
                            const double ky = Y.k(j, dj), my = Y.m(j, dj);
                            const double kz = Z.k(k, dk), mz = Z.m(k, dk);
                            p.ja.push_back(col + 1);
                            p.K.push_back(kx * my * mz + mx * ky * mz + mx * my * kz);
                            p.M.push_back(mx * my * mz);
                        }
                p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
            }
    return p;
}

std::vector<double> laplace_hex_grid_eigenvalues(int nx, int ny, int nz, int count, double lx,
                                                 double ly, double lz) {
    const auto ex = line_eigenvalues(nx, lx, true);
    const auto ey = line_eigenvalues(ny, ly, false);
    const auto ez = line_eigenvalues(nz, lz, false);
    // each list is ascending; only the first `count` of each can contribute
    const auto take = [count](const std::vector<double>& e) {
        return std::min(e.size(), static_cast<std::size_t>(count));
    };
    std::vector<double> all;
    for (std::size_t a = 0; a < take(ex); ++a)
        for (std::size_t b = 0; b < take(ey); ++b)
            for (std::size_t c = 0; c < take(ez); ++c) all.push_back(ex[a] + ey[b] + ez[c]);
    std::sort(all.begin(), all.end());
    all.resize(std::min(all.size(), static_cast<std::size_t>(count)));
    return all;
}

}  // namespace nsolverb::models
