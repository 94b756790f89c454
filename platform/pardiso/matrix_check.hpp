// The structural check of a CSR matrix that comes before anything reaches MUMPS.
#pragma once

namespace nsolverb::platform {

bool is_known_matrix_type(int mtype);
bool is_symmetric_type(int mtype);
bool is_complex_type(int mtype);

// 0 when 1 <= n < INT_MAX (the n + 1 row starts must be countable in 32 bits), ia(1) = 1,
// the row starts do not decrease, every column index is in 1..n and, for the symmetric types,
// every entry lies in the upper triangle (column >= row); otherwise -1. Reads nothing before
// n is known to be in range, then ia(1..n+1), then ja(1..ia(n+1)-1) only once the row starts
// are known to be sound. The type must be a known one.
int check_matrix_structure(int mtype, int n, const int* ia, const int* ja);

// Whether perm (n >= 1 entries, read only when not null) holds every one of 1..n once.
bool is_permutation(int n, const int* perm);

}  // namespace nsolverb::platform
