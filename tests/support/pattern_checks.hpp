// Checks of the host's sparse storage.
#pragma once

#include <gtest/gtest.h>

#include "symmetric_pencil.hpp"

namespace nsolverb::test {

// p's pattern is an upper triangle in one-based CSR: n + 1 row starts from 1, every row
// non-empty with its diagonal first and ascending columns up to n, the last row holding only
// its diagonal, and K and M with one value per stored entry.
::testing::AssertionResult is_upper_csr(const models::SymmetricPencil& p);

}  // namespace nsolverb::test
