/*
 * Computes reference bending frequencies and buckling loads for a slender cantilever box. Both
 * scale with the second moment of area picked by the deflection axis; the frequency also needs a
 * root of the clamped-free equation, found by Newton iteration. A mode below 1 or an axis other
 * than 1 or 2 throws std::invalid_argument.
 */
#include "beam_theory.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace nsolverb::models {
namespace {

double second_moment(const ElasticBox& box, int axis) {
    if (axis != 1 && axis != 2) throw std::invalid_argument("beam theory: axis must be 1 or 2");
    const double b = box.width, h = box.height;
    // The side along the deflection is cubed: width 1 and height 2 give 2/12 for axis 1 and 8/12
    // for axis 2.
    return axis == 1 ? h * b * b * b / 12.0 : b * h * h * h / 12.0;
}

}  // namespace

double cantilever_root(int mode) {
    if (mode < 1) throw std::invalid_argument("beam theory: modes count from 1");
    // Newton on f(x) = 1 + cos x cosh x from (2n - 1) pi / 2, to which the roots tend
    double x = (2.0 * mode - 1.0) * std::numbers::pi / 2.0;
    // The first root, 1.8751, is still far from pi / 2 = 1.5708, so it gets a closer start.
    if (mode == 1) x = 1.9;
    for (int it = 0; it < 100; ++it) {
        const double f = 1.0 + std::cos(x) * std::cosh(x);
        const double df = -std::sin(x) * std::cosh(x) + std::cos(x) * std::sinh(x);
        const double step = f / df;
        x -= step;
        if (std::abs(step) < 1e-15 * x) break;
    }
    return x;
}

double cantilever_frequency(const ElasticBox& box, int mode, int axis) {
    const double beta = cantilever_root(mode), L = box.length;
    const double area = box.width * box.height;
    return beta * beta / (2.0 * std::numbers::pi * L * L) *
           std::sqrt(box.young * second_moment(box, axis) / (box.density * area));
}

double euler_buckling_load(const ElasticBox& box, int axis, int mode) {
    if (mode < 1) throw std::invalid_argument("beam theory: modes count from 1");
    const double L = box.length, w = (2.0 * mode - 1.0) * std::numbers::pi;
    return w * w * box.young * second_moment(box, axis) / (4.0 * L * L);
}

}  // namespace nsolverb::models
