/*
 * Walks the row starts and columns in storage order and returns at the first broken rule, with a
 * message naming it. The checks build on each other: the length tests come first so that the row
 * loop can index the arrays they cover.
 */
#include "pattern_checks.hpp"

#include <cstddef>

namespace nsolverb::test {

::testing::AssertionResult is_upper_csr(const models::SymmetricPencil& p) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    if (p.n < 1 || p.ia.size() != n + 1 || p.ia.front() != 1)
        return ::testing::AssertionFailure() << "bad order or row starts";
    if (p.ja.size() != static_cast<std::size_t>(p.stored_entries()) || p.K.size() != p.ja.size() ||
        p.M.size() != p.ja.size())
        return ::testing::AssertionFailure() << "array lengths differ from the stored entries";
    for (std::size_t i = 0; i < n; ++i) {
        const int first = p.ia[i] - 1, last = p.ia[i + 1] - 1;
        // An empty row has no first or last entry, so this must precede the reads of both below.
        if (first >= last) return ::testing::AssertionFailure() << "row " << i + 1 << " empty";
        if (p.ja[static_cast<std::size_t>(first)] != static_cast<int>(i) + 1)
            return ::testing::AssertionFailure() << "row " << i + 1 << " starts off its diagonal";
        for (int q = first + 1; q < last; ++q)
            if (p.ja[static_cast<std::size_t>(q)] <= p.ja[static_cast<std::size_t>(q) - 1])
                return ::testing::AssertionFailure() << "row " << i + 1 << " not ascending";
        // Columns ascend strictly from the diagonal, so testing the last one bounds the whole row.
        if (p.ja[static_cast<std::size_t>(last) - 1] > p.n)
            return ::testing::AssertionFailure() << "row " << i + 1 << " column beyond n";
    }
    // Equality puts the last row's diagonal at the final stored position.
    if (p.ia[n - 1] != p.stored_entries())
        return ::testing::AssertionFailure() << "last row stores more than its diagonal";
    return ::testing::AssertionSuccess();
}

}  // namespace nsolverb::test
