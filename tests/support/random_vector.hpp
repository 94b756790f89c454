// Reproducible test data: uniform values in [-1, 1) from a fixed seed.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace nsolverb::test {

inline std::vector<double> random_vector(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(size);
    for (double& e : v) e = u(rng);
    return v;
}

}  // namespace nsolverb::test
