/*
 * Assembles the matrix row by row in one sweep over the nodes, x fastest, appending columns in
 * ascending order so that no sorting is needed.
 */
#include "convection_diffusion.hpp"

namespace nsolverb::models {

CsrMatrix convection_diffusion_grid(int m, double peclet) {
    const double h = 1.0 / (m + 1);
    const double w[3] = {peclet, peclet / 2.0, peclet / 4.0};
    CsrMatrix a;
    a.n = m * m * m;
    a.ia.reserve(static_cast<std::size_t>(a.n) + 1);
    // Seven entries per row is an upper bound, as nodes beside the boundary have fewer: m = 2
    // stores 8 * 4 = 32 of 56.
    a.ja.reserve(static_cast<std::size_t>(a.n) * 7);
    a.values.reserve(a.ja.capacity());
    a.ia.push_back(1);
    const int stride[3] = {1, m, m * m};
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const int row = i + m * (j + m * k);
                const int at[3] = {i, j, k};
                // neighbours in ascending index order: -z, -y, -x, centre, +x, +y, +z
                for (int d = 2; d >= 0; --d)
                    if (at[d] > 0) {
                        a.ja.push_back(row - stride[d] + 1);
                        // The convection term changes sign between the two sides, which makes the
                        // matrix unsymmetric.
                        a.values.push_back(-1.0 / (h * h) - w[d] / (2.0 * h));
                    }
                a.ja.push_back(row + 1);
                a.values.push_back(6.0 / (h * h));
                for (int d = 0; d < 3; ++d)
                    if (at[d] < m - 1) {
                        a.ja.push_back(row + stride[d] + 1);
                        a.values.push_back(-1.0 / (h * h) + w[d] / (2.0 * h));
                    }
                // One-based start of the next row; the last one is the entry count plus 1.
                a.ia.push_back(static_cast<int>(a.ja.size()) + 1);
            }
    return a;
}

}  // namespace nsolverb::models
