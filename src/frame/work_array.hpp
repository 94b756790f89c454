// Work arrays of one call, sized from the host's 32-bit counts.
//
// A count that is negative, or an element count that does not fit the 32-bit integers the
// numerical routines take, cannot be allocated: it throws SizeOutOfRange, a kind of
// std::bad_alloc, so that it takes the same path as memory exhausted.
#pragma once

#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace nsolverb {

class SizeOutOfRange : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "work array size out of range"; }
};

// A 32-bit element count, computed exactly in 64 bits and checked.
inline int checked_count(std::int64_t count) {
    if (count < 0 || count > INT_MAX) throw SizeOutOfRange{};
    return static_cast<int>(count);
}

inline int checked_product(std::int64_t a, std::int64_t b) {
    if (a < 0 || b < 0) throw SizeOutOfRange{};
    if (a != 0 && b > INT_MAX / a) throw SizeOutOfRange{};
    return checked_count(a * b);
}

// n(n+1)/2, the length of a packed triangle of order n.
inline int packed_count(std::int64_t n) {
    if (n < 0) throw SizeOutOfRange{};
    return checked_count(n * (n + 1) / 2);
}

// A zero-filled array of `count` elements.
template <class T>
std::vector<T> work_array(std::int64_t count) {
    return std::vector<T>(static_cast<std::size_t>(checked_count(count)));
}

}  // namespace nsolverb
