// The shifted matrix A = K - sigma*S of the sparse eigen-solutions, formed over K's stored
// entries (S is M, or G in buckling form, with its values on K's pattern), and the check of
// the pattern that the products by the second matrix read.
#pragma once

#include <cstddef>
#include <vector>

namespace nsolverb::sparse_eigen {

// The number of entries combined into A: K's stored entries, Kia(n+1) - 1. Under the host's
// contract (row n stores its diagonal) this is Kia(n); when row n stores nothing it is one
// less, so neither Kval nor the second matrix's values are read past their ends. With n < 1
// there is no row, Kia is not read and the count is 0: the solver's input check then answers
// for the order. A count below zero cannot be allocated (SizeOutOfRange).
int shifted_entry_count(int n, const int* Kia);

// Aval(i) = Kval(i) - sigma * Sval(i) for every entry of Aval (real or complex values).
template <class T>
void shift(std::vector<T>& Aval, const T* Kval, const T* Sval, const T& sigma) {
    for (std::size_t i = 0; i < Aval.size(); ++i) Aval[i] = Kval[i] - sigma * Sval[i];
}

// The structural check of the pattern (Pia, Pja) over which the products read Pval: the
// solver layer's own (symmetric upper triangle, indices in range), and no more stored
// entries than K's pattern has, since Pval holds one value per entry of K. `mtype` is the
// solver layer's symmetric type of the values (real or complex). 0 or -1.
int product_pattern_status(int mtype, int n, const void* Pval, const int* Pia, const int* Pja,
                           const int* Kia);

}  // namespace nsolverb::sparse_eigen
